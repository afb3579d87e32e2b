// The mail cache of an account, its synchronisation with the IMAP server and the address links of
// fetched mails: what the mail page, the tiles, the main loop and the tests call inside the mail module.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/db.h"
#include "mail/mail.h"
#include "platform/mail/mail_lib.h"

// ---------------------------------------------------------------- cache
// The folder of the database opened at the start (ending in "/"): the caches lie there.
std::string OpenedDatabaseFolder();
// 1 when the account's cache file exists and is not empty.
int MailCacheExists(int64_t accountID);
// Creates the file with its tables; 1 on success, else 0 with the file removed and a box shown.
int CreateMailCache(int64_t accountID);
// Creates the tables and indexes on an open cache (also on a connection of a worker); false on failure.
bool EnsureMailCacheTables(DbHandle db, std::string& error);
// Opens the account's cache as gMailDB (closing the one before); 1 on success.
int OpenMailCache(int64_t accountID);
void CloseMailCache();
// The highest UID stored for the folder, 0 when none.
int64_t GetMaxCachedUID(DbHandle db, const std::string& folder);
// A folder whose UIDVALIDITY changed loses its cached mails; the new value is remembered.
bool CheckFolderValidity(DbHandle db, const std::string& folder, int64_t uidValidity, std::string& error);
// Stores the mails in one transaction; a (folder, UID) already stored is left alone. The number of
// mails newly stored, -1 when the transaction failed (nothing stored). Takes the mails, since their
// bodies are moved into the statement.
int64_t StoreMailBatch(DbHandle db, int64_t accountID, std::vector<MailData> mails, std::string& error);
// Stores the folders with ID 0 and sets their IDs.
void StoreMailFolders(DbHandle db, int64_t accountID, std::vector<MailFolderData>& folders);
// Reloads the folder list and/or the 1,000 newest mails of the folder on view from gMailDB.
int LoadCachedMails(int64_t accountID, int loadMails, int reloadFolders);

// The folder on view on the mail page ("" before the first account is shown).
extern std::string gCurrentMailFolder;

// ---------------------------------------------------------------- links and dates
std::string NormalizeMailDate(const std::string& text);

// The addresses' e-mails in list order, looked up by exact address and by "@domain" ending.
struct MailAddressIndex {
    std::unordered_map<std::string, std::pair<size_t, int64_t>> exact;     // e-mail -> (position, ID)
    std::unordered_map<std::string, std::pair<size_t, int64_t>> endings;   // "@..." -> (position, ID)
};
std::shared_ptr<const MailAddressIndex> BuildMailAddressIndex();   // from gAdressList
void LinkMailsToAdressen(std::vector<MailData>& mails, const MailAddressIndex& index);

// ---------------------------------------------------------------- synchronisation
// Everything a synchronisation needs, copied on the interface thread before it starts.
struct MailSyncRequest {
    int64_t accountID = 0;
    maillib::ServerValues server;
    std::string folder;
    int mode = 1;                  // 0 = unread mails, 1 = all mails
    bool listFolders = false;
    std::string cacheFile;         // the account's cache; its highest UID is the starting point
    bool storeInCache = false;     // page: batches go to the cache; quiet: mails stay in memory
    std::string refusal;           // not "": no connection is tried, the login fails with this reason
    std::shared_ptr<const MailAddressIndex> addresses;
};

// MAIL_SYNC_INTERRUPTED: the fetch broke off; what came before is kept and the next run goes on from there.
enum MailSyncFailure {
    MAIL_SYNC_OK = 0,
    MAIL_SYNC_NO_CONNECTION,
    MAIL_SYNC_LOGIN,
    MAIL_SYNC_FOLDER,
    MAIL_SYNC_SEARCH,
    MAIL_SYNC_INTERRUPTED,
};

struct MailSyncOutcome {
    int failure = MAIL_SYNC_OK;
    std::string folder;            // the folder synchronised
    std::string errorText;
    std::vector<std::string> folders;
    std::string folderListError;   // listing failed: the reason
    int64_t stored = 0;            // mails newly stored in the cache
    int64_t arrived = 0;           // mails that came of the expected ones
    int64_t expected = 0;
    std::vector<MailData> mails;   // quiet: the fetched mails
    std::vector<std::string> storeErrors;
};

using MailSyncProgress = std::function<void(int percent, const std::string& text)>;
using MailSyncInfo = std::function<void(const std::string& text)>;
// Runs on any thread; touches no global state, shows nothing. Step texts for the information popup go
// to info, which must hand them to the interface thread.
void RunMailSync(const MailSyncRequest& request, MailSyncOutcome& outcome, const MailSyncProgress& progress,
                 const MailSyncInfo& info = nullptr);

// The message box of a failed synchronisation; "" when it succeeded.
std::string MailSyncFailureText(const MailSyncOutcome& outcome, const std::string& inboxName, std::string& infoText);

// One lock per account: false when a synchronisation of the account already runs.
bool TryLockMailAccount(int64_t accountID);
void LockMailAccountWait(int64_t accountID);
// How many threads wait in LockMailAccountWait for that account now.
int MailAccountLockWaiters(int64_t accountID);
void UnlockMailAccount(int64_t accountID);

// Page synchronisation: runs in its own thread; progress on timer 7, the end on timer 6.
int StartMailSync(int64_t accountID, int mode);
// Timer 6: stores the folders, reloads the list, enables the page's controls.
void HandleMailSyncDone(int64_t accountID);
// Timer 7.
int DrawMailSyncProgress();
// Ends and joins a running page synchronisation (shutdown).
void StopMailSync();
bool MailSyncRunning();

// Quiet synchronisation of an account's inbox (tiles): the unread mails above the cache's maximum,
// on the copy of the account that the interface thread took. Skips its turn (0) while the account
// syncs, and while it has no copy; the result is handed over on timer 8.
// RefreshMailQuietRequest takes the copy of one account (a tile's registration); RefreshMailQuietRequests
// takes every copy anew after the account list was loaded, and drops those of deleted accounts, so that
// each turn works with the account as it is.
void RefreshMailQuietRequest(int64_t accountID);
void RefreshMailQuietRequests();
// stop: set by another thread, it ends the run at once (a tile's worker asked to end).
int SyncMailAccountQuiet(int64_t accountID, const std::atomic<bool>* stop = nullptr);
// Timer 8: the tile's counts, or one failure box per outage.
void HandleMailQuietSyncDone(int64_t accountID);

// ---------------------------------------------------------------- one connection per action
// The account's IMAP connection values.
maillib::ServerValues ImapServerValues(const MailAccountData& account);
// Every call to a mail server made on the interface thread goes through here: call runs on a worker
// while the windows stay drawn and show the busy pointer, since a server that stalls keeps it up to
// the mail time-out. Its result, false when it ended by an exception. call must not touch the
// interface.
bool CallServerKeepingWindowsDrawn(const std::function<bool()>& call);
// Connected, logged in and the folder opened (readOnly: examined); nullptr on failure, with the reason
// in error when one is given.
maillib::ImapConnection ConnectToFolder(const MailAccountData& account, const std::string& folder, bool readOnly,
                                        std::string* error = nullptr);
// Logs out and drops the connection.
void LogOutKeepingWindowsDrawn(maillib::ImapConnection& imap);

// ---------------------------------------------------------------- page and tiles
// Fills the mail list from the account's mails (showAll 1) or its last fetched unread mails (0).
int FillMailList(int gadget, int64_t accountID, int showAll);
// The mail window's list: all of the account's mails (read or hidden by the page's search), the sender
// from column 1 on, the link colour in column 0, no alternating row colours.
int FillMailWindowList(int gadget, int64_t accountID);
int DrawMailFolderList(int64_t accountID);
// Rebuilds the account's tile image and redraws the dashboard (interface thread).
void RedrawMailTile(int64_t accountID);
// The tile's three counts of the last fetched mails: exact address, domain, none.
struct MailTileCounts {
    int64_t byEmail = 0;
    int64_t byDomain = 0;
    int64_t unlinked = 0;
};
MailTileCounts CountMailTile(int64_t accountID);
// The tile's image: name, rule, and the three counts on their coloured squares.
struct DashboardItemData;
int PaintMailTile(DashboardItemData& tile);
// Shows the mail's body in an HTML view with the mail's own "cid:" parts: those it holds, else those
// stored with it in the cache on view. The view loads nothing else.
void ShowMailBody(int gadget, const MailData& mail);
// The last part of a file name from a mail, safe to create in a folder of ours.
std::string SafeAttachmentFileName(const std::string& name);
// A fresh folder of our own in the program's temporary folder (see core/temp_folders.h), readable by
// the user only; "" on failure.
std::string NewPrivateFolder();
// Writes a new file (never an existing one or through a link), readable by the user only.
bool WritePrivateFile(const std::string& path, const std::string& bytes);
