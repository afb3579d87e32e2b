#include "mail/mail.h"

std::vector<MailAccountData> gMailAccountList;
std::string gMailComposeTo;
std::string gMailComposeSubject;
std::string gMailComposeQuote;
int64_t gMailComposeReplyUID = 0;
int gMailComposeWindow = 0;
DbHandle gMailDB = 0;
int64_t gCurrentMailAccountID = 0;
int gMailTimeoutSeconds = 30;

int RegisterMailTiles() { return 0; }
int DrawMailHeader(int, int64_t, int64_t) { return 0; }
void SortMailList(int64_t, int64_t, int64_t) {}
int OpenMailAccountView(int64_t, int, const std::string&) { return 0; }
int ShowMailInView(int64_t, int64_t) { return 0; }
int HandleMailFolderEvent(int) { return 0; }
int OpenMailAttachment(int64_t, int64_t, const std::string&, int) { return 0; }
int ArchiveMail(int64_t, int64_t, int64_t) { return 0; }
int MarkMailSeen(int64_t, int64_t) { return 0; }
int DeleteCachedMail(int64_t, int64_t) { return 0; }
int FilterMailList(const std::string&) { return 0; }
int HandleMailComposeEvent(int) { return 0; }
int AddMailAttachmentDokument(int64_t) { return 0; }
int OpenMailComposeWindow(int64_t) { return 0; }

ORVANE_DEFINE_OPERATIONS(MailOperations, gMailOps, kMailOperations, MAIL_OPERATIONS)
