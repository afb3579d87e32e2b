#include "mail/mail.h"

std::vector<MailAccountData> gMailAccountList;

int LoadMailAccountList(int) { return 0; }
int RegisterMailTiles() { return 0; }
int DrawMailHeader(int, int64_t, int64_t) { return 0; }
void SortMailList(int64_t, int64_t, int64_t) {}
