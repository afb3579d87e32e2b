// The program's mail parse worker, run by the mail fetch from bin/: parses the mails the fetch sends
// on stdin and answers on stdout (see platform/mail/parse_worker.cpp).
#include <unistd.h>

#include "platform/mail/mail_lib.h"

int main() { return maillib::ServeMailParseRequests(STDIN_FILENO, STDOUT_FILENO) ? 0 : 1; }
