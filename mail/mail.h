// E-mail: the accounts, their dashboard tiles, the mail page of the main window, the compose window,
// and the operations that other parts call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/operations.h"
#include "platform/mail/mail_lib.h"

// The mail records that the main window's dispatch reads; the mail module fills them in.
struct MailAttachementData {
    std::string name;
    int64_t size = 0;
    int64_t ID = 0;   // row in the cache's Attachements, 0 when not stored
};

struct MailData {
    int64_t UID = 0;
    int64_t accountID = 0;
    std::string from_email;
    std::string subject;
    std::string bodyPLAIN;   // the mail's own text; "": read from bodyHTML when needed (maillib::MailBodyText)
    int64_t numAttachements = 0;
    int64_t adrID = 0;   // the linked address, always positive (0 = none)
    std::vector<MailAttachementData> attachements;
    int64_t ID = 0;      // row in the cache's Mails, 0 for a fetched mail not stored yet
    std::string from_name;
    std::string datum;   // dd.mm.yyyy hh:mm:ss after NormalizeMailDate, else the Date header as written
    int64_t size = 0;
    int64_t seen = 0;
    std::string bodyHTML;
    std::string accountFolder;
    int64_t answered = 0;
    int64_t linkByEmail = 0;    // adrID found by the exact sender address
    int64_t linkByDomain = 0;   // adrID found by the sender's domain
    std::string adresseText;
    int64_t hidden = 0;         // hidden by the search filter of the main window
    // The parts of a mail fetched and not stored (stored ones are read from the cache when shown).
    std::vector<maillib::MailInlinePart> inlineParts;   // what it shows as "cid:"
};

struct MailFolderData {
    int64_t ID = 0;   // row in the cache's Folders, 0 = not stored yet
    std::string name;
    int hitRect[4] = {0, 0, 0, 0};
    int hover = 0;
    int64_t accountID = 0;
    int64_t mailCount = 0;
};

// One row of mail_accounts. The passwords are held decrypted in memory only; the database keeps them
// encrypted with the database's key (mail/password_crypto.h).
struct MailAccountData {
    int64_t ID = 0;
    std::string name;
    std::string login;
    std::string pass;
    std::string imap_server;
    int64_t imap_port = 0;
    int64_t useSSL = 0;
    std::string altInboxName;
    std::string altOutBoxName;
    int64_t isActive = 0;
    int64_t useSMTP = 0;
    std::string SMTPHost;
    std::string SMTPUser;
    std::string SMTPPass;
    int64_t SMTPPort = 0;
    int64_t SMTPSSL = 0;
    int64_t SMTPTLS = 0;
    std::string SMTPDisplayName;
    std::string HTMLTemplateFile;
    std::string HTMLTemplateFileResponse;
    int64_t copy2imap = 0;
    // A stored password that no key decrypts: held as "", never used, and never stored in its place.
    bool passUnreadable = false;
    bool SMTPPassUnreadable = false;
    std::vector<int64_t> userIDs;   // empty = every user may see the account
    std::vector<MailFolderData> folders;
    std::vector<MailData> mails;    // the cached mails of the folder on view
    std::vector<MailData> fetchedMails;
};

extern std::vector<MailAccountData> gMailAccountList;

// Compose presets: recipient, subject, quote inserted when sending, UID of the answered mail and its
// folder (the UID means that mail only there). They belong to one compose window: set right before it
// opens (ComposeNewMail), read by it (the fields at opening, quote and answered mail at sending), and
// dropped when it closes or fails to open. While a window is open nothing sets them: a second reply
// would otherwise send its quote to the first one's recipient and flag the wrong mail answered.
extern std::string gMailComposeTo;
extern std::string gMailComposeSubject;
extern std::string gMailComposeQuote;
extern int64_t gMailComposeReplyUID;
extern std::string gMailComposeReplyFolder;
struct MailComposePresets {
    std::string to;
    std::string subject;
    std::string quote;
    int64_t replyUID = 0;
    std::string replyFolder;
};
// A new mail from the account (0: the user chooses) with these presets; 1 when its window opened.
// While a compose window is open it opens nothing and changes nothing of that window's mail: that
// window comes to the front and the user is told to send or close it first; 0.
int ComposeNewMail(int64_t accountID, const MailComposePresets& presets);
// A new mail of the default account to that recipient (ComposeNewMail); nothing without a default
// account (the registry's mail).
int ComposeMailTo(const std::string& to);
// Window number of the open compose window, 0 when none is open.
extern int gMailComposeWindow;
// The separate mail window (mail_window.h): its number, 0 while it is not open.
extern int gMailWindow;
// The mail cache database of the account on view, 0 when none is open.
extern DbHandle gMailDB;
// The account on view on the mail page, 0 when none.
extern int64_t gCurrentMailAccountID;
// Network time-out of the mail connections in seconds.
extern int gMailTimeoutSeconds;
// The archive document being dragged from an archive list (set at the drag's start); a drop on the
// compose window's attachment list takes it and sets it back to 0.
extern int64_t gDragDokumentID;

// Everything but FindMailAccount is filled in when the mail modules land.
#define MAIL_OPERATIONS(OP, FN)                                                                        \
    /* withUserLinks 1: also the users of each account. Records are refreshed in place by ID. */    \
    FN(int, LoadMailAccountList, (int withUserLinks))                                                 \
    FN(int, LoadMailAccountUsers, (int64_t accountID))                                                \
    /* field 0 name, 1 login, 2 HTMLTemplateFile; "" otherwise. */                                    \
    OP(std::string, GetMailAccountText, (int64_t accountID, int field))                               \
    /* The sending account the user picks; 0 when none or cancelled. */                              \
    OP(int64_t, ChooseMailAccount, ())                                                                \
    /* The settings window's list or the chooser's list. */                                           \
    FN(int, FillMailAccountList, (int gadget))                                                        \
    /* The E-Mails page's account list from gMailAccountList: the accounts the user may see; the     \
       chosen one stays chosen while it is among them. */                                             \
    FN(int, FillMailPageAccounts, ())                                                                 \
    /* The account's mail cache file: the opened main database's folder + "MailData_<ID>.db". */      \
    FN(std::string, MailCachePath, (int64_t accountID))                                               \
    /* One dashboard tile per account the user may see; a double click runs onClick (account ID). */  \
    FN(int, RegisterMailTiles, (void (*onClick)(int64_t accountID)))                                  \
    /* Draws the mail header canvas; accountID 0 only clears it. */                                   \
    FN(int, DrawMailHeader, (int gadget, int64_t accountID, int64_t uid))                             \
    /* Header sort callback of the mail list. */                                                      \
    FN(void, SortMailList, (int64_t gadget, int64_t column, int64_t direction))                       \
    /* The account in gMailAccountList, nullptr when none has that ID. */                             \
    OP(MailAccountData*, FindMailAccount, (int64_t accountID))                                        \
    /* folder "" = the account's inbox. */                                                            \
    OP(int, OpenMailAccountView, (int64_t accountID, int showAll, const std::string& folder))         \
    OP(int, ShowMailInView, (int64_t accountID, int64_t uid))                                         \
    /* A link clicked in a mail's body view: a web or mail address goes to the desktop's opener. */  \
    OP(int, OpenMailBodyLink, (int gadget))                                                           \
    OP(int, HandleMailFolderEvent, (int eventType))                                                   \
    OP(int, OpenMailSettingsWindow, ())                                                               \
    /* accountID 0: the new-account defaults. */                                                      \
    FN(int, FillMailSettingsForm, (int64_t accountID))                                                \
    /* The saved account's ID, 0 when refused or failed. */                                           \
    FN(int64_t, SaveMailAccount, (int64_t accountID))                                                 \
    /* 1 when deleted. */                                                                             \
    FN(int, DeleteMailAccount, (int64_t accountID))                                                   \
    /* The three connection tests of the settings window's form. */                                   \
    FN(int, TestImapSettings, ())                                                                     \
    FN(int, FetchImapFolders, ())                                                                     \
    FN(int, TestSmtpSettings, ())                                                                     \
    /* The attachment at that position of the cached mail's list, saved into a private folder and, \
       with open 1, opened there; 1 when saved. */                                                   \
    OP(int, OpenMailAttachment, (int64_t accountID, int64_t uid, int64_t index, int open))            \
    /* adrID 0 asks for an address. */                                                               \
    OP(int, ArchiveMail, (int64_t uid, int64_t accountID, int64_t adrID))                             \
    OP(int, MarkMailSeen, (int64_t uid, int64_t accountID))                                           \
    /* Flags a replied mail in its folder as answered on the server; silent on failure. */          \
    FN(int, SetMailAnswered, (int64_t accountID, int64_t uid, const std::string& folder))              \
    OP(int, DeleteCachedMail, (int64_t uid, int64_t accountID))                                       \
    /* Runs an item of the mail list's or the attachment popup (mail/popups.h) for the mail of     \
       the account (uid 0: none chosen); 1 when the item is one of theirs. */                          \
    OP(int, RunMailPopupItem, (int item, int64_t accountID, int64_t uid))                             \
    /* Main-loop timers: 6 the page synchronisation ended, 7 its progress, 8 a tile's result. */     \
    OP(void, HandleMailSyncDone, (int64_t accountID))                                                 \
    OP(int, DrawMailSyncProgress, ())                                                                 \
    OP(void, HandleMailQuietSyncDone, (int64_t accountID))                                            \
    /* Says stop to the page synchronisation without waiting for it (shutdown, before anything is  \
       waited for): it starts no run until StopMailSync has joined it. */                            \
    OP(void, RequestMailSyncStop, ())                                                                 \
    /* Ends and joins a running page synchronisation (shutdown, before gMailDB closes). */           \
    OP(void, StopMailSync, ())                                                                        \
    /* text already in lower case. */                                                                 \
    FN(int, FilterMailList, (const std::string& text))                                                \
    /* Sees every event of the main loop first while a compose window is open; 1 when it closed it. */ \
    OP(int, HandleMailComposeEvent, (int event))                                                      \
    /* Adds the archive document to the attachments of the open compose window; nothing while none \
       is open. */                                                                                    \
    FN(int, AddMailAttachmentDokument, (int64_t docID))                                               \
    /* "E-Mail" on an archive document: attaches it to the open compose window, else opens one (the \
       user chooses the account) and attaches it there; no window, no attachment. 1 when attached. */ \
    OP(int, ComposeMailWithDokument, (int64_t docID))                                                 \
    /* Opens the compose window with the presets as they stand; accountID 0 lets the user choose.    \
       1 when it opened; while one is open, as ComposeNewMail. */                                     \
    OP(int, OpenMailComposeWindow, (int64_t accountID))                                              \
    /* The account to send with: the first active one sending by SMTP that the user may use; 0 = none. */ \
    FN(int64_t, GetDefaultMailAccount, ())                                                            \
    /* Every event of the window gMailWindow while it is open; 1 when it closed the window. */       \
    OP(int, HandleMailWindowEvent, (int event))

ORVANE_DECLARE_FUNCTIONS(MAIL_OPERATIONS)
