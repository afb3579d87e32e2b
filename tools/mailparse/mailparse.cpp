// The program's mail parse worker, run by the mail fetch from bin/ beside the program: parses the
// mails the fetch sends on stdin and answers on stdout (see platform/mail/parse_worker.cpp).
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/mail/mail_lib.h"

int main() {
    // Ends with the thread that started it, should that end without ending the worker (the program's
    // own end in the middle of a batch).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    return maillib::ServeMailParseRequests(STDIN_FILENO, STDOUT_FILENO) ? 0 : 1;
}
