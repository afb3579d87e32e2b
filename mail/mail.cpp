/*
 * Defines mail state shared through extern declarations; a window, handle or account ID of 0 means
 * none.
 */
#include "mail/mail.h"

std::vector<MailAccountData> gMailAccountList;
std::string gMailComposeTo;
std::string gMailComposeSubject;
std::string gMailComposeQuote;
int64_t gMailComposeReplyUID = 0;
std::string gMailComposeReplyFolder;
int gMailComposeWindow = 0;
DbHandle gMailDB = 0;
int64_t gCurrentMailAccountID = 0;
int gMailTimeoutSeconds = 30;
int64_t gDragDokumentID = 0;


