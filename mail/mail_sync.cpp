// Synchronisation of an account's folder with its IMAP server. The worker works on copies taken on
// the interface thread and hands its result back through posted timer events; it shows and draws
// nothing. Reading never changes a flag on the server: the folder is opened read-only and bodies are
// fetched with PEEK.
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/progress_windows.h"
#include "core/numbers/mail_timers.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "mail/password_crypto.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/mail/handoff.h"
#include "platform/mail/mail_lib.h"
#include "platform/text/text.h"

namespace {

constexpr size_t kFetchBatch = 100;
// From this many batches on, a second connection is worth its login.
constexpr size_t kHelperFromBatches = 3;

// "@domain" from the first at sign on; "" when there is none or it comes first.
std::string DomainPart(const std::string& email) {
    const size_t at = email.find('@');
    if (at == std::string::npos || at == 0) return "";
    return email.substr(at);
}

// Copies the cache's write-ahead log into the file on a connection of its own, beside the writer, so
// that the disk flushes of those copies do not hold up storing. Every few batches the writer waits
// until the log is copied through, so that the log starts again from its beginning and stays small.
class LogCheckpointer {
public:
    explicit LogCheckpointer(const std::string& file) : db_(DB_Open(file)) {
        if (db_ != 0) thread_ = std::thread([this] { Run(); });
    }
    // Copies what is left, then ends.
    ~LogCheckpointer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (db_ != 0) DB_Close(db_);
    }
    bool Running() const { return db_ != 0; }
    // A batch is committed: copy it when free.
    void Committed() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++requested_;
        }
        changed_.notify_all();
    }
    // Returns once everything committed so far is copied.
    void Drain() {
        std::unique_lock<std::mutex> lock(mutex_);
        const uint64_t target = ++requested_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return copied_ >= target; });
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return requested_ > copied_ || ending_; });
            if (requested_ == copied_) return;
            const uint64_t upTo = requested_;
            lock.unlock();
            DB_Update(db_, "PRAGMA wal_checkpoint(PASSIVE);");
            lock.lock();
            copied_ = upTo;
            changed_.notify_all();
        }
    }
    DbHandle db_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t requested_ = 0;
    uint64_t copied_ = 0;
    bool ending_ = false;
};

// Batches between two waits for the log to be copied through: the log holds about as many.
constexpr int kBatchesPerLogRound = 16;

MailData ToMailData(maillib::FetchedMail& fetched, int64_t accountID, const std::string& folder) {
    MailData mail;
    mail.accountID = accountID;
    mail.UID = fetched.message.uid;
    mail.accountFolder = folder;
    mail.size = fetched.message.size;
    for (const std::string& flag : fetched.message.flags)
        if (txt::Lower(flag) == "\\seen") mail.seen = 1;
    // A mail that does not parse is kept with what there is, so that it is not fetched again and again.
    mail.from_name = std::move(fetched.mail.fromName);
    mail.from_email = std::move(fetched.mail.fromAddress);
    mail.subject = std::move(fetched.mail.subject);
    mail.datum = NormalizeMailDate(fetched.mail.date);
    mail.bodyHTML = std::move(fetched.mail.bodyHTML);
    mail.bodyPLAIN = std::move(fetched.mail.bodyPLAIN);   // "" for an HTML-only mail: made when a reply needs it
    for (const maillib::MailAttachmentInfo& info : fetched.mail.attachments) {
        MailAttachementData attachment;
        attachment.name = info.name;
        attachment.size = info.size;
        mail.attachements.push_back(attachment);
    }
    mail.numAttachements = static_cast<int64_t>(mail.attachements.size());
    mail.inlineParts = std::move(fetched.mail.inlineParts);
    return mail;
}

// ---------------------------------------------------------------- account locks
std::mutex gLockMutex;
std::condition_variable gLockFreed;
std::set<int64_t> gLockedAccounts;
std::map<int64_t, int> gLockWaiters;

// ---------------------------------------------------------------- page synchronisation state
std::mutex gSyncMutex;
std::thread gSyncThread;
// Said by a stop and held until StopMailSync has joined the sync: no run starts meanwhile.
std::atomic<bool> gSyncStop{false};
std::atomic<bool> gSyncRunning{false};
std::map<int64_t, MailSyncOutcome> gSyncOutcomes;        // page results waiting for timer 6
std::map<int64_t, MailSyncOutcome> gQuietOutcomes;       // tile results waiting for timer 8
std::atomic<int> gSyncProgress{0};
std::string gSyncProgressText;
std::set<int64_t> gAccountsInOutage;                      // their failure box was shown already
std::map<int64_t, MailSyncRequest> gQuietRequests;       // copies for the tile workers

std::atomic<bool> gProgressPosted{false};   // a progress event waits in the queue: no second one

void SetProgress(int percent, const std::string& text) {
    gSyncProgress = percent;
    {
        std::lock_guard<std::mutex> lock(gSyncMutex);
        gSyncProgressText = text;
    }
    if (!gProgressPosted.exchange(true)) gui::PostTimerEvent(WIN_MAIN, TIMER_MAIL_PROGRESS, 0);
}

// The newest step text for the information popup; the interface thread shows it on timer 7.
std::string gSyncInfoText;
bool gSyncInfoPending = false;

void SetInfo(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(gSyncMutex);
        gSyncInfoText = text;
        gSyncInfoPending = true;
    }
    if (!gProgressPosted.exchange(true)) gui::PostTimerEvent(WIN_MAIN, TIMER_MAIL_PROGRESS, 0);
}

void ShowPendingInfo() {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(gSyncMutex);
        if (!gSyncInfoPending) return;
        gSyncInfoPending = false;
        text = gSyncInfoText;
    }
    // Without an open popup the slide would only hold up the interface.
    InfoWin_SetText(text, 0, gInfoWinWindow == 0 ? 1 : 0);
}

MailSyncRequest RequestFor(const MailAccountData& account, std::shared_ptr<const MailAddressIndex> addresses) {
    MailSyncRequest request;
    request.accountID = account.ID;
    request.server = ImapServerValues(account);
    request.cacheFile = MailCachePath(account.ID);
    request.addresses = std::move(addresses);
    if (account.passUnreadable) request.refusal = kMailPasswordUnreadable;
    return request;
}

}  // namespace

// ---------------------------------------------------------------- dates and links

// The header's date as "dd.mm.yyyy hh:mm:ss" in the sender's own time; a header that holds no date
// the mail library reads whole is shown as written, unfolded, and cut to the cache's column for it
// (datum VARCHAR(64)).
std::string NormalizeMailDate(const std::string& text) {
    constexpr size_t kDateColumnBytes = 64;
    maillib::MailDate date;
    if (maillib::ReadMailDate(text, date))
        return clk::FormatDate("%dd.%mm.%yyyy %hh:%ii:%ss",
                               clk::MakeDate(date.year, date.month, date.day, date.hour, date.minute, date.second));
    std::string written;
    for (char c : text)
        if (c != '\r' && c != '\n') written += c == '\t' ? ' ' : c;
    return txt::Utf8Prefix(TrimSpaces(written), kDateColumnBytes);
}

std::shared_ptr<const MailAddressIndex> BuildMailAddressIndex() {
    auto index = std::make_shared<MailAddressIndex>();
    index->exact.reserve(gAdressList.size());
    for (size_t i = 0; i < gAdressList.size(); ++i) {
        const std::string& email = gAdressList[i].email;
        if (email.empty()) continue;
        index->exact.emplace(email, std::make_pair(i, gAdressList[i].ID));
        for (size_t at = email.find('@'); at != std::string::npos; at = email.find('@', at + 1))
            index->endings.emplace(email.substr(at), std::make_pair(i, gAdressList[i].ID));
    }
    return index;
}

void LinkMailsToAdressen(std::vector<MailData>& mails, const MailAddressIndex& index) {
    for (MailData& mail : mails) {
        mail.adrID = 0;
        mail.linkByEmail = 0;
        mail.linkByDomain = 0;
        if (mail.from_email.empty()) continue;
        const std::pair<size_t, int64_t>* exact = nullptr;
        const std::pair<size_t, int64_t>* domain = nullptr;
        if (auto it = index.exact.find(mail.from_email); it != index.exact.end()) exact = &it->second;
        const std::string ending = DomainPart(mail.from_email);
        if (!ending.empty())
            if (auto it = index.endings.find(ending); it != index.endings.end()) domain = &it->second;
        // The first address in list order that passes either test wins.
        if (exact && (!domain || exact->first <= domain->first)) {
            mail.adrID = exact->second;
            mail.linkByEmail = 1;
        } else if (domain) {
            mail.adrID = domain->second;
            mail.linkByDomain = 1;
        }
    }
}

// ---------------------------------------------------------------- the synchronisation

void RunMailSync(const MailSyncRequest& request, MailSyncOutcome& outcome, const MailSyncProgress& progress,
                 const MailSyncInfo& stepText) {
    auto report = [&](int percent, const std::string& text) {
        if (progress) progress(percent, text);
    };
    auto tell = [&](const std::string& text) {
        if (stepText) stepText(text);
    };
    outcome.folder = request.folder;
    tell("Erstelle Objekt");
    report(5, "Erstelle Objekt");
    tell("Verbinde zum IMAP Server");
    report(10, "Verbinde zum IMAP Server");
    std::string error;
    if (!request.refusal.empty()) {   // a login with an empty password would only be refused
        outcome.failure = MAIL_SYNC_LOGIN;
        outcome.errorText = request.refusal;
        report(0, "");
        return;
    }
    maillib::ImapConnection imap = maillib::ImapConnect(request.server, error);
    if (!imap) {
        outcome.failure = MAIL_SYNC_NO_CONNECTION;
        outcome.errorText = error;
        report(0, "");
        return;
    }
    tell("Login: " + request.server.login);
    report(15, "Login");
    if (!maillib::ImapLogin(*imap, error)) {
        outcome.failure = MAIL_SYNC_LOGIN;
        outcome.errorText = error;
        report(0, "");
        return;
    }
    tell("Verbinde zur Mailbox");
    report(20, "Verbinde zur Mailbox");
    maillib::ImapFolderInfo info;
    if (!maillib::ImapOpenFolder(*imap, request.folder, true, info, error)) {
        outcome.failure = MAIL_SYNC_FOLDER;
        outcome.errorText = error;
        maillib::ImapLogout(*imap);
        report(0, "");
        return;
    }
    if (request.listFolders) {
        if (!maillib::ImapListFolders(*imap, outcome.folders, error)) {
            outcome.folderListError = error;
            tell("Fehler: Abfrage nicht mölich");
        }
        for (size_t i = 0; i < outcome.folders.size(); ++i)
            report(static_cast<int>(i * 100 / outcome.folders.size()), "Ermittle Mailboxen");
    }

    // The starting point is the cache's own maximum, read on a connection of this thread.
    DbHandle cache = request.cacheFile.empty() ? 0 : DB_Open(request.cacheFile);
    int64_t maxUID = 0;
    if (cache != 0 && request.storeInCache) {
        // A cache can be fetched again: the write-ahead log spares a disk flush per batch and still
        // keeps the file whole when the machine stops.
        std::string tableError;
        EnsureMailCacheTables(cache, tableError);   // first: a new file takes its page size before the log
        DB_Update(cache, "PRAGMA journal_mode=WAL;");
        DB_Update(cache, "PRAGMA synchronous=NORMAL;");
        if (!CheckFolderValidity(cache, request.folder, info.uidValidity, tableError))
            outcome.storeErrors.push_back(tableError);
    }
    // A quiet run only reads the cache: its highest UID, so that it fetches what the cache lacks.
    if (cache != 0) maxUID = GetMaxCachedUID(cache, request.folder);

    tell("Ermittle E-Mails");
    report(10, "Ermittle E-Mails");
    std::vector<int64_t> uids;
    if (!maillib::ImapSearchUids(*imap, request.mode == 0 ? "UNSEEN" : "ALL", uids, error)) {
        outcome.failure = MAIL_SYNC_SEARCH;
        outcome.errorText = error;
        maillib::ImapLogout(*imap);
        if (cache != 0) DB_Close(cache);
        report(0, "");
        return;
    }
    uids.erase(std::remove_if(uids.begin(), uids.end(), [&](int64_t uid) { return uid <= maxUID; }), uids.end());
    std::sort(uids.begin(), uids.end());

    const size_t total = uids.size();
    size_t done = 0;
    // Batches are stored by a writer of their own while the next ones are fetched; at most two wait.
    maillib::Handoff<std::vector<MailData>> toWriter(2);
    std::thread writer;
    const bool storing = request.storeInCache && cache != 0;
    std::unique_ptr<LogCheckpointer> checkpointer;
    if (storing) {
        checkpointer = std::make_unique<LogCheckpointer>(request.cacheFile);
        if (checkpointer->Running()) DB_Update(cache, "PRAGMA wal_autocheckpoint=0;");
    }
    if (storing)
        writer = std::thread([&] {
            int sinceDrain = 0;
            std::vector<MailData> next;
            while (toWriter.Take(next)) {
                std::string storeError;
                const int64_t stored = StoreMailBatch(cache, request.accountID, std::move(next), storeError);
                if (checkpointer->Running()) {
                    if (++sinceDrain < kBatchesPerLogRound) {
                        checkpointer->Committed();
                    } else {
                        checkpointer->Drain();
                        sinceDrain = 0;
                    }
                }
                // Read only after the writer is joined.
                if (stored < 0) outcome.storeErrors.push_back(storeError);
                else outcome.stored += stored;
            }
        });
    std::vector<MailData> batch;
    size_t linked = 0;
    // Each batch is linked as it arrives, so that it can be stored at once; the linking steps
    // count over all mails of the run.
    auto flush = [&]() {
        if (batch.empty()) return;
        if (request.addresses) {
            if (linked == 0) tell("Prüfe Verbindungen");
            for (size_t k = 0; k < batch.size(); ++k) {
                ++linked;
                report(static_cast<int>(linked * 100 / std::max<size_t>(total, 1)), "Ermittle Verknüpfungen");
            }
            LinkMailsToAdressen(batch, *request.addresses);
        }
        if (storing) {
            toWriter.Put(std::move(batch));
        } else {
            for (MailData& mail : batch) outcome.mails.push_back(std::move(mail));
        }
        batch.clear();
    };
    // A long fetch takes a second connection beside the first, on the same folder as long as its
    // UIDVALIDITY is the same; the mails still come in order.
    maillib::ImapHelperOpener openHelper;
    if (uids.size() > kHelperFromBatches * kFetchBatch)
        openHelper = [&request, &info](const std::atomic<bool>* stop) -> maillib::ImapConnection {
            std::string ignored;
            maillib::ServerValues server = request.server;
            server.stopAlso = stop;   // the first connection's failure ends it too
            maillib::ImapConnection helper = maillib::ImapConnect(server, ignored);
            maillib::ImapFolderInfo helperInfo;
            if (!helper || !maillib::ImapLogin(*helper, ignored) ||
                !maillib::ImapOpenFolder(*helper, request.folder, true, helperInfo, ignored) ||
                helperInfo.uidValidity != info.uidValidity)
                return nullptr;
            return helper;
        };
    const bool fetched = maillib::ImapFetchParsed(*imap, uids, kFetchBatch, [&](maillib::FetchedMail& one) {
        ++done;
        report(static_cast<int>(done * 100 / std::max<size_t>(total, 1)),
               "E-Mail: " + std::to_string(done) + " / " + std::to_string(total));
        batch.push_back(ToMailData(one, request.accountID, request.folder));
        if (batch.size() >= kFetchBatch) flush();
    }, error, openHelper, request.server.stop);
    flush();
    toWriter.End();
    if (writer.joinable()) writer.join();
    checkpointer.reset();
    outcome.arrived = static_cast<int64_t>(done);
    outcome.expected = static_cast<int64_t>(total);
    if (!fetched) {
        outcome.failure = MAIL_SYNC_INTERRUPTED;
        outcome.errorText = error;
    }
    if (cache != 0) DB_Close(cache);
    report(0, "");
    maillib::ImapLogout(*imap);
}

std::string MailSyncFailureText(const MailSyncOutcome& outcome, const std::string& inboxName, std::string& infoText) {
    switch (outcome.failure) {
    case MAIL_SYNC_NO_CONNECTION:
        infoText = "Fehler: Keine Verbindung zum IMAP Server";
        return "Keine Verbindung zum IMAP Server\r\r" + outcome.errorText;
    case MAIL_SYNC_LOGIN:
        infoText = "Fehler: Login nicht möglich";
        return "Login nicht möglich\r\r" + outcome.errorText;
    case MAIL_SYNC_FOLDER:
        infoText = "Fehler: " + inboxName + " nicht möglich";
        return "Die " + inboxName + " Ihres Accounts konnte nicht ermittelt werden\r\r" + outcome.errorText;
    case MAIL_SYNC_INTERRUPTED:
        infoText = "Fehler: Aktualisierung unterbrochen";
        // The refresh opens the inbox again; another folder is fetched again when it is opened.
        return "Die Aktualisierung des Postfachs wurde unterbrochen: " + std::to_string(outcome.arrived) + " von " +
               std::to_string(outcome.expected) + " E-Mails sind angekommen. " +
               (outcome.folder.empty() || outcome.folder == inboxName
                    ? std::string("Die übrigen folgen bei der nächsten Aktualisierung.")
                    : "Die übrigen folgen, sobald Sie den Ordner \"" + outcome.folder + "\" wieder öffnen.") +
               "\r\r" + outcome.errorText;
    default:
        infoText.clear();
        return "";
    }
}

// ---------------------------------------------------------------- locks

bool TryLockMailAccount(int64_t accountID) {
    std::lock_guard<std::mutex> lock(gLockMutex);
    return gLockedAccounts.insert(accountID).second;
}

void LockMailAccountWait(int64_t accountID) {
    std::unique_lock<std::mutex> lock(gLockMutex);
    ++gLockWaiters[accountID];
    gLockFreed.wait(lock, [&] { return gLockedAccounts.count(accountID) == 0; });
    if (--gLockWaiters[accountID] == 0) gLockWaiters.erase(accountID);
    gLockedAccounts.insert(accountID);
}

int MailAccountLockWaiters(int64_t accountID) {
    std::lock_guard<std::mutex> lock(gLockMutex);
    const auto found = gLockWaiters.find(accountID);
    return found == gLockWaiters.end() ? 0 : found->second;
}

void UnlockMailAccount(int64_t accountID) {
    {
        std::lock_guard<std::mutex> lock(gLockMutex);
        gLockedAccounts.erase(accountID);
    }
    gLockFreed.notify_all();
}

// ---------------------------------------------------------------- page synchronisation

bool MailSyncRunning() { return gSyncRunning.load(); }

int StartMailSync(int64_t accountID, int mode) {
    MailAccountData* account = FindMailAccount(accountID);
    if (!account || gSyncRunning.load() || gSyncStop.load()) return 0;
    if (gSyncThread.joinable()) gSyncThread.join();
    MailSyncRequest request = RequestFor(*account, BuildMailAddressIndex());
    request.mode = mode;
    request.folder = !gCurrentMailFolder.empty() && gCurrentMailFolder != account->altInboxName ? gCurrentMailFolder
                                                                                                 : account->altInboxName;
    request.listFolders = account->folders.empty();
    request.storeInCache = true;
    request.server.stop = &gSyncStop;
    account->fetchedMails.clear();
    for (int gadget : {GAD_MAIL_ACCOUNT, GAD_MAIL_REFRESH, GAD_MAIL_FILTER, GAD_MAIL_FOLDERS})
        if (gui::IsGadget(gadget)) gui::DisableGadget(gadget, true);
    gSyncRunning = true;
    gSyncThread = std::thread([request]() {
        MailSyncOutcome outcome;
        LockMailAccountWait(request.accountID);
        // A stop said while a tile held the account (the program's end) leaves the run unbegun.
        if (!gSyncStop.load()) RunMailSync(request, outcome, SetProgress, SetInfo);
        UnlockMailAccount(request.accountID);
        {
            std::lock_guard<std::mutex> lock(gSyncMutex);
            gSyncOutcomes[request.accountID] = std::move(outcome);
        }
        gSyncRunning = false;
        gui::PostTimerEvent(WIN_MAIN, TIMER_MAIL_SYNC_DONE, request.accountID);
    });
    return 1;
}

void RequestMailSyncStop() {
    gSyncStop = true;   // the sync's connections and parse workers end at once
}

void StopMailSync() {
    RequestMailSyncStop();
    if (gSyncThread.joinable()) gSyncThread.join();
    gSyncRunning = false;
    gSyncStop = false;   // joined: a later start is a new sync
}

void HandleMailSyncDone(int64_t accountID) {
    if (gSyncThread.joinable() && !gSyncRunning.load()) gSyncThread.join();
    MailSyncOutcome outcome;
    {
        std::lock_guard<std::mutex> lock(gSyncMutex);
        auto it = gSyncOutcomes.find(accountID);
        if (it == gSyncOutcomes.end()) return;
        outcome = std::move(it->second);
        gSyncOutcomes.erase(it);
    }
    for (int gadget : {GAD_MAIL_ACCOUNT, GAD_MAIL_REFRESH, GAD_MAIL_FILTER, GAD_MAIL_FOLDERS})
        if (gui::IsGadget(gadget)) gui::DisableGadget(gadget, false);
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) return;
    std::string infoText;
    const std::string failure = MailSyncFailureText(outcome, account->altInboxName, infoText);
    if (!infoText.empty()) InfoWin_SetText(infoText, 0, gInfoWinWindow == 0 ? 1 : 0);
    if (!failure.empty()) gui::MessageRequester("Fehler", failure, gui::MB_OK | gui::MB_ICONERROR);
    if (!outcome.folderListError.empty())
        gui::MessageRequester("Fehler", "Die Abfrage der Mailboxes war nicht möglich!\r\r" + outcome.folderListError,
                              gui::MB_OK | gui::MB_ICONERROR);
    if (!outcome.storeErrors.empty()) {
        std::string text = "Beim Speichern der E-Mails sind folgende Fehler aufgetreten:\r";
        for (const std::string& e : outcome.storeErrors) text += e + "\r";
        gui::MessageRequester("DB Fehler", text, gui::MB_OK | gui::MB_ICONERROR);
    }
    if (accountID != gCurrentMailAccountID || gMailDB == 0) return;
    for (const std::string& name : outcome.folders) {
        MailFolderData folder;
        folder.name = name;
        folder.accountID = accountID;
        account->folders.push_back(folder);
    }
    StoreMailFolders(gMailDB, accountID, account->folders);
    if (outcome.stored > 0) {
        LoadCachedMails(accountID, 1, 0);
        FillMailList(GAD_MAIL_LIST, accountID, gui::IsGadget(GAD_MAIL_FILTER) ? (int)gui::GetGadgetState(GAD_MAIL_FILTER) : 1);
    }
    DrawMailFolderList(accountID);
}

int DrawMailSyncProgress() {
    gProgressPosted = false;
    ShowPendingInfo();
    if (!gui::IsGadget(GAD_MAIL_PROGRESS) || !gui::StartDrawing(gui::CanvasOutput(GAD_MAIL_PROGRESS))) return 0;
    const int width = gui::OutputWidth(), height = gui::OutputHeight();
    std::string text;
    {
        std::lock_guard<std::mutex> lock(gSyncMutex);
        text = gSyncProgressText;
    }
    gui::Box(0, 0, width, height, gui::RGB(225, 225, 225));
    gui::Box(1, 1, width - 2, height - 2, gui::RGB(255, 255, 255));
    const int bar = static_cast<int>((gSyncProgress.load() * (width - 2) + 50) / 100);
    if (bar > 0) gui::Box(1, 1, bar, height - 2, gui::RGB(40, 235, 27));
    gui::DrawingMode(gui::DM_TRANSPARENT);
    gui::DrawingFont(FONT_8);
    gui::DrawText(5, 3, text, gui::RGB(0, 0, 0));
    gui::StopDrawing();
    return 0;
}

// ---------------------------------------------------------------- quiet synchronisation (tiles)

namespace {

bool SameServer(const maillib::ServerValues& a, const maillib::ServerValues& b) {
    return a.host == b.host && a.port == b.port && a.ssl == b.ssl && a.login == b.login && a.password == b.password;
}

// The tile's copy of the account as it is now; none once the account is gone. gSyncMutex is held.
// Changed connection values end an outage: a failure with the new ones is told again.
void RefreshQuietRequestLocked(int64_t accountID, const std::shared_ptr<const MailAddressIndex>& addresses) {
    const MailAccountData* account = FindMailAccount(accountID);
    auto old = gQuietRequests.find(accountID);
    if (!account) {
        if (old != gQuietRequests.end()) gQuietRequests.erase(old);
        gAccountsInOutage.erase(accountID);
        return;
    }
    MailSyncRequest request = RequestFor(*account, addresses);
    request.folder = account->altInboxName;
    request.mode = 0;
    if (old == gQuietRequests.end() || !SameServer(old->second.server, request.server) ||
        old->second.refusal != request.refusal)
        gAccountsInOutage.erase(accountID);
    gQuietRequests[accountID] = std::move(request);
}

}  // namespace

void RefreshMailQuietRequest(int64_t accountID) {
    const std::shared_ptr<const MailAddressIndex> addresses = BuildMailAddressIndex();
    std::lock_guard<std::mutex> lock(gSyncMutex);
    RefreshQuietRequestLocked(accountID, addresses);
}

void RefreshMailQuietRequests() {
    std::vector<int64_t> accounts;
    {
        std::lock_guard<std::mutex> lock(gSyncMutex);
        for (const auto& [accountID, request] : gQuietRequests) accounts.push_back(accountID);
    }
    if (accounts.empty()) return;
    const std::shared_ptr<const MailAddressIndex> addresses = BuildMailAddressIndex();
    std::lock_guard<std::mutex> lock(gSyncMutex);
    for (int64_t accountID : accounts) RefreshQuietRequestLocked(accountID, addresses);
}

int SyncMailAccountQuiet(int64_t accountID, const std::atomic<bool>* stop) {
    MailSyncRequest request;
    {
        std::lock_guard<std::mutex> lock(gSyncMutex);
        auto it = gQuietRequests.find(accountID);
        if (it == gQuietRequests.end()) return 0;
        request = it->second;
    }
    request.server.stop = stop;
    if (!TryLockMailAccount(accountID)) return 0;
    MailSyncOutcome outcome;
    RunMailSync(request, outcome, nullptr);
    UnlockMailAccount(accountID);
    if (stop && stop->load()) return 1;   // ended on purpose: nothing to tell
    {
        std::lock_guard<std::mutex> lock(gSyncMutex);
        gQuietOutcomes[accountID] = std::move(outcome);
    }
    gui::PostTimerEvent(WIN_MAIN, TIMER_MAIL_QUIET_DONE, accountID);
    return 1;
}

void HandleMailQuietSyncDone(int64_t accountID) {
    MailSyncOutcome outcome;
    {
        std::lock_guard<std::mutex> lock(gSyncMutex);
        auto it = gQuietOutcomes.find(accountID);
        if (it == gQuietOutcomes.end()) return;
        outcome = std::move(it->second);
        gQuietOutcomes.erase(it);
    }
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) return;
    std::string infoText;
    const std::string failure = MailSyncFailureText(outcome, account->altInboxName, infoText);
    if (!failure.empty()) {
        // One box per outage, not one a minute.
        if (gAccountsInOutage.insert(accountID).second)
            gui::MessageRequester("Fehler", failure, gui::MB_OK | gui::MB_ICONERROR);
        // A fetch cut off midway still counts the mails that came.
        if (outcome.failure != MAIL_SYNC_INTERRUPTED) return;
    } else {
        gAccountsInOutage.erase(accountID);
    }
    for (MailData& mail : outcome.mails) mail.seen = 0;
    account->fetchedMails = std::move(outcome.mails);
    RefreshMailQuietRequest(accountID);   // a changed password or address list counts from the next turn
    RedrawMailTile(accountID);
}
