// E-mail: the accounts, their dashboard tiles and the mail page of the main window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The mail records that the main window's dispatch reads; the mail module fills them in.
struct MailAttachementData {
    std::string name;
};
struct MailData {
    int64_t UID = 0;
    int64_t accountID = 0;
    std::string from_email;
    std::string subject;
    std::string bodyPLAIN;
    int64_t numAttachements = 0;
    int64_t adrID = 0;   // above 0: linked by the exact address; below 0: by the sender's domain
    std::vector<MailAttachementData> attachements;
};

struct MailAccountData {
    int64_t ID = 0;
    std::string name;
    int64_t isActive = 0;
    std::vector<int64_t> userIDs;   // empty = every user may see the account
    std::vector<MailData> mails;    // the cached mails of the folder on view
};

extern std::vector<MailAccountData> gMailAccountList;

// withUserLinks 1: also the users of each account. Filled in when the mail module lands.
int LoadMailAccountList(int withUserLinks);
// One dashboard tile per account the user may see. Filled in when the mail module lands.
int RegisterMailTiles();
// Draws the mail header canvas; accountID 0 only clears it. Filled in when the mail module lands.
int DrawMailHeader(int gadget, int64_t accountID, int64_t uid);
// Header sort callback of the mail list. Filled in when the mail module lands.
void SortMailList(int64_t gadget, int64_t column, int64_t direction);

// ---------------------------------------------------------------- calls of the main window's dispatch
// Placeholders: each is filled in when the mail module lands.

// Compose presets: recipient, subject, quote inserted when sending, UID of the answered mail.
inline std::string gMailComposeTo;
inline std::string gMailComposeSubject;
inline std::string gMailComposeQuote;
inline int64_t gMailComposeReplyUID = 0;

// The account in gMailAccountList, nullptr when none has that ID.
inline MailAccountData* FindMailAccount(int64_t accountID) {
    for (MailAccountData& account : gMailAccountList)
        if (account.ID == accountID) return &account;
    return nullptr;
}
// folder "" = the account's inbox.
inline int OpenMailAccountView(int64_t accountID, int showAll, const std::string& folder) { return 0; }
inline int ShowMailInView(int64_t accountID, int64_t uid) { return 0; }
inline int HandleMailFolderEvent(int eventType) { return 0; }
inline int OpenMailSettingsWindow() { return 0; }
inline int OpenMailAttachment(int64_t accountID, int64_t uid, const std::string& fileName, int open) { return 0; }
// adrID 0 asks for an address.
inline int ArchiveMail(int64_t uid, int64_t accountID, int64_t adrID) { return 0; }
inline int MarkMailSeen(int64_t uid, int64_t accountID) { return 0; }
inline int DeleteCachedMail(int64_t uid, int64_t accountID) { return 0; }
// text already in lower case.
inline int FilterMailList(const std::string& text) { return 0; }

// ---------------------------------------------------------------- calls of the main loop and the shutdown
// Placeholders: each is filled in when the mail module lands.
#include "core/db.h"

// Window number of the open compose window, 0 when none is open.
inline int gMailComposeWindow = 0;
// The mail cache database of the account on view, 0 when none is open.
inline DbHandle gMailDB = 0;
// Sees every event of the main loop first while a compose window is open; 1 when it closed it.
inline int HandleMailComposeEvent(int event) { return 0; }

// The mail operations that the process watch calls to send a finished document.
// Adds the archive document to the attachments of the compose window. Filled in when the mail module lands.
inline int AddMailAttachmentDokument(int64_t docID) { return 0; }
// Opens the compose window; accountID 0 lets the user choose. 1 when it is open. Filled in when the mail module lands.
inline int OpenMailComposeWindow(int64_t accountID) { return 0; }
