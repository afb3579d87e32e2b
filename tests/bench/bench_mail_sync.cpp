// The first synchronisation of 10000 mails of about 5 KB (plain text and HTML alternatives, every
// tenth with an attachment) into an empty cache, against a raw batched fetch of the same UIDs (goal:
// within 1.5 times) and against mbsync's first sync of the same folder into an empty Maildir (goal:
// at most 1.0 times); the peak memory before and after; "Alle E-Mails" over the full cache: the load
// of the folder with the list fill and the folder list drawn (goal: under 0.3 s); linking 10000 mails
// to 100000 addresses (goal: under 0.5 s). Every figure is the median of the runs. The cache and
// mbsync's Maildir lie on a RAM disk (tmpfs), so that neither waits for a disk, unless a folder is
// given to measure in. Needs the local test servers and mbsync (isync), e.g.
//   MAILENV=/tmp/orvane-mailenv tools/mail-test-env/mail-test-env.sh start
//   MAILENV=/tmp/orvane-mailenv ORVANE_MAIL_CA_FILE=/tmp/orvane-mailenv/tls/ca.crt build/tests/bench_mail_sync [mails] [runs] [folder]
// The first run fills the test account's "Trash" folder by APPEND; later runs reuse it (a folder
// that holds other mails than these, or more of them, makes the figures say nothing: start the
// servers afresh).
#include <QCoreApplication>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/numbers/main_window.h"
#include "core/open_databases.h"
#include "core/settings.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "platform/gui/gui.h"
#include "platform/mail/mail_lib.h"
#include "platform/text/text.h"
#include "bench_mail_support.h"
#include "bench_support.h"

namespace {

const char* const kFolder = "Trash";
constexpr int WIN_BENCH = 962;
constexpr int kAddresses = 100000;

// A mail as mail programs write it: its text as plain text and as HTML, every tenth with a list attached.
std::string BenchMail(int n) {
    std::string plain, html;
    for (int line = 0; plain.size() < 2000; ++line) {
        const std::string text = "Zeile " + std::to_string(line) + ": Grüße aus München, das Angebot folgt.";
        plain += text + "\r\n";
        html += "<p style=\"margin:0\">" + text + "</p>\r\n";
    }
    const std::string alternative =
        "Content-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
        "--a\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + plain +
        "--a\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
        "<html><head><meta charset=\"utf-8\"></head><body>\r\n" + html + "</body></html>\r\n--a--\r\n";
    const std::string header = "From: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <kunde" + std::to_string(n % 500) + "@firma" +
                               std::to_string(n % 70) + ".de>\r\nTo: testuser@example.org\r\nSubject: Nr. " + std::to_string(n) +
                               "\r\nDate: Wed, 04 Jun 2025 08:00:00 +0000\r\nMIME-Version: 1.0\r\n";
    if (n % 10 != 0) return header + alternative;
    return header + "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n" + alternative +
           "--b\r\nContent-Type: text/csv\r\nContent-Disposition: attachment; filename=\"liste.csv\"\r\n\r\nA,B,C\r\n--b--\r\n";
}

// mbsync's first sync of the folder into an empty Maildir, from a configuration of its own with the
// test account and the test CA; the seconds it took.
struct Mbsync {
    std::string config;
    std::string maildir;

    Mbsync(const std::string& dir, const char* folder) : config(dir + "/mbsyncrc"), maildir(dir + "/maildir") {
        const std::string ca = maillib::ExtraCaFile();
        if (ca.empty()) BenchFail("ORVANE_MAIL_CA_FILE names no CA for mbsync");
        const maillib::ServerValues server = BenchMailServer();
        std::ofstream out(config);
        // No flush of every mail file to the disk: the cache is not flushed for every mail either.
        out << "FSync no\n\nIMAPAccount bench\nHost " << server.host << "\nPort " << server.port << "\nUser " << server.login
            << "\nPass " << server.password << "\nSSLType IMAPS\nCertificateFile " << ca
            << "\n\nIMAPStore bench-far\nAccount bench\n\nMaildirStore bench-near\nPath " << maildir
            << "/\nSubFolders Verbatim\n\nChannel bench\nFar :bench-far:\nNear :bench-near:\nPatterns " << folder
            << "\nCreate Near\nSync Pull\nSyncState *\n";
        if (!out.flush()) BenchFail("%s could not be written", config.c_str());
    }
    double Run() const {
        std::filesystem::remove_all(maildir);
        std::filesystem::create_directories(maildir);
        int status = 0;
        const double ms = TimeMs([&] { status = std::system(("mbsync -q -c '" + config + "' bench").c_str()); });
        if (status != 0) BenchFail("mbsync failed (status %d)", status);
        return ms / 1000;
    }
    // The mails it stored.
    size_t Stored(const char* folder) const {
        size_t files = 0;
        for (const char* sub : {"/cur", "/new"}) {
            std::error_code error;
            for (std::filesystem::directory_iterator it(maildir + "/" + folder + sub, error), end; !error && it != end; it.increment(error))
                ++files;
        }
        return files;
    }
};

bool OnRamDisk(const std::string& folder) {
    struct statfs fs {};
    return statfs(folder.c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

// A new folder of the bench below the folder given, else below a RAM disk: /dev/shm, else the user's
// runtime folder.
std::string BenchFolder(int argc, char** argv) {
    std::string below = argc > 3 ? argv[3] : "";
    if (below.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        for (const std::string& candidate : {std::string("/dev/shm"), std::string(runtime ? runtime : "")})
            if (!candidate.empty() && access(candidate.c_str(), W_OK) == 0 && OnRamDisk(candidate)) {
                below = candidate;
                break;
            }
        if (below.empty()) BenchFail("no RAM disk found (/dev/shm, $XDG_RUNTIME_DIR): give a folder to measure in");
    }
    const std::filesystem::path dir = std::filesystem::path(below) / ("bench_mail_sync_" + std::to_string(getpid()));
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    if (!std::filesystem::create_directories(dir, error)) BenchFail("%s could not be made", dir.c_str());
    return dir.string();
}

// Peak and current resident memory in MB.
std::pair<double, double> Memory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    double peak = 0, now = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) peak = txt::LeadingNumber(line.c_str() + 6) / 1024;
        if (line.rfind("VmRSS:", 0) == 0) now = txt::LeadingNumber(line.c_str() + 6) / 1024;
    }
    return {peak, now};
}

// 100000 addresses spread over the list: every 1400th carries one of the mails' 70 domains, every
// 997th from the 50th on the exact address of one of the 500 senders, so that lookups walk the list.
void FillAddresses() {
    gAdressList.clear();
    gAdressList.reserve(kAddresses);
    for (int i = 0; i < kAddresses; ++i) {
        AdresseData a;
        a.ID = i + 1;
        a.name = "Name " + std::to_string(i);
        a.vorname = "Vorname";
        a.anrede = "Herr";
        if (i % 1400 == 0 && i / 1400 < 70) a.email = "info@firma" + std::to_string(i / 1400) + ".de";
        else if (i % 997 == 50) a.email = "kunde" + std::to_string(i / 997 * 7 % 500) + "@firma" + std::to_string(i / 997 * 7 % 70) + ".de";
        else a.email = "person" + std::to_string(i) + "@anderswo.de";
        gAdressList.push_back(a);
    }
}

void DropEvents() {
    QCoreApplication::processEvents();
    while (gui::WindowEvent() != gui::EVENT_NONE) {
    }
}

// The mail page's list and folder canvas on a window of their own.
void OpenPageGadgets() {
    gui::OpenWindow(WIN_BENCH, 10, 10, 1400, 800, "E-Mails", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::CanvasGadget(GAD_MAIL_FOLDERS, 5, 35, 245, 760);
    gui::ListIconGadget(GAD_MAIL_LIST, 255, 35, 1140, 760, "", 10,
                        gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    int column = 1;
    for (auto [title, width] : {std::pair{"Absender", 260}, {"Betreff", 300}, {"Datum", 150}, {"Adresse", 180}})
        gui::AddGadgetColumn(GAD_MAIL_LIST, column++, title, width);
    DropEvents();
}

// Storing alone: the mails in batches of 100 into a new cache, as the synchronisation's writer does,
// with the log copied into the file on the same connection.
double StoreAlone(const std::string& file, const std::vector<MailData>& mails) {
    std::filesystem::remove(file);
    std::filesystem::remove(file + "-wal");
    std::filesystem::remove(file + "-shm");
    if (!DB_CreateFile(file)) BenchFail("%s could not be made", file.c_str());
    DbHandle db = DB_Open(file);
    std::string error;
    // The tables first, so that the file gets the cache's page size.
    if (!db || !EnsureMailCacheTables(db, error)) BenchFail("the cache's tables: %s", error.c_str());
    for (const char* pragma : {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=NORMAL;"})
        if (!DB_Update(db, pragma)) BenchFail("%s %s", pragma, DB_ErrorText().c_str());
    int64_t stored = 0;
    const double ms = TimeMs([&] {
        for (size_t from = 0; from < mails.size() && stored >= 0; from += 100) {
            std::vector<MailData> batch(mails.begin() + from, mails.begin() + std::min(mails.size(), from + 100));
            const int64_t added = StoreMailBatch(db, 1, std::move(batch), error);
            stored = added < 0 ? -1 : stored + added;
        }
    });
    if (stored < 0) BenchFail("storing a batch failed: %s", error.c_str());
    DB_Close(db);
    return ms / 1000;
}

void Print(const char* what, const std::vector<double>& seconds, const char* tail = "") {
    BenchPrintf("%-40s %7.3f s%s\n", what, Median(seconds), tail);
}

}  // namespace

int main(int argc, char** argv) {
    const int mails = PositiveArgument(argc, argv, 1, 10000);
    const int runs = PositiveArgument(argc, argv, 2, 5);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_mail_sync")) return 1;
    maillib::BindMailLibrary();
    std::string error;
    maillib::ImapConnection imap;
    std::vector<int64_t> uids;
    if (!FillBenchFolder(imap, kFolder, mails, BenchMail, uids)) return 1;

    const std::string dir = BenchFolder(argc, argv);
    MailSyncRequest request = UseBenchMailAccount(dir, kFolder);
    FillAddresses();
    request.addresses = BuildMailAddressIndex();

    // Raw fetches and first synchronisations in turns, so that a busy spell of the machine hits both.
    const Mbsync mbsync(dir, kFolder);
    std::vector<double> raw, rawFromScratch, sync, mbsyncRuns;
    size_t bytes = 0;
    int64_t stored = 0;
    const auto before = Memory();
    for (int run = 0; run < runs; ++run) {
        bytes = 0;
        raw.push_back(TimeMs([&] {
            maillib::ImapFetchMessages(*imap, uids, 100, [&](maillib::ImapMessage& m) { bytes += m.raw.size(); }, error);
        }) / 1000);
        // The same fetch as the sync meets it: its own connection, login, folder and search first.
        rawFromScratch.push_back(TimeMs([&] {
            std::string reason;
            maillib::ImapConnection own = maillib::ImapConnect(BenchMailServer(), reason);
            maillib::ImapFolderInfo ownInfo;
            std::vector<int64_t> ownUids;
            if (!own || !maillib::ImapLogin(*own, reason) || !maillib::ImapOpenFolder(*own, kFolder, true, ownInfo, reason) ||
                !maillib::ImapSearchUids(*own, "ALL", ownUids, reason))
                return;
            if (ownUids.size() > uids.size()) ownUids.resize(uids.size());
            maillib::ImapFetchMessages(*own, ownUids, 100, [](maillib::ImapMessage&) {}, reason);
            maillib::ImapLogout(*own);
        }) / 1000);
        CloseMailCache();
        std::filesystem::remove(request.cacheFile);
        std::filesystem::remove(request.cacheFile + "-wal");
        std::filesystem::remove(request.cacheFile + "-shm");
        if (!CreateMailCache(1)) BenchFail("the mail cache could not be made");
        MailSyncOutcome outcome;
        sync.push_back(TimeMs([&] { RunMailSync(request, outcome, nullptr); }) / 1000);
        if (outcome.failure != MAIL_SYNC_OK) BenchFail("the sync failed: %s", outcome.errorText.c_str());
        if (!outcome.storeErrors.empty()) BenchFail("the sync could not store: %s", outcome.storeErrors.front().c_str());
        stored = outcome.stored;
        mbsyncRuns.push_back(mbsync.Run());
    }
    const size_t mbsyncStored = mbsync.Stored(kFolder);
    const auto after = Memory();

    // The writer's share: the same mails, parsed beforehand, stored without the server.
    std::vector<MailData> parsedMails;
    for (int n = 0; n < mails; ++n) {
        maillib::ParsedMail parsed;
        maillib::ParseMail(BenchMail(n), parsed, error);
        MailData mail;
        mail.UID = n + 1;
        mail.accountFolder = kFolder;
        mail.from_name = parsed.fromName;
        mail.from_email = parsed.fromAddress;
        mail.subject = parsed.subject;
        mail.datum = NormalizeMailDate(parsed.date);
        mail.bodyHTML = parsed.bodyHTML;
        mail.bodyPLAIN = parsed.bodyPLAIN;
        for (const maillib::MailAttachmentInfo& info : parsed.attachments) mail.attachements.push_back({info.name, info.size});
        mail.numAttachements = static_cast<int64_t>(mail.attachements.size());
        parsedMails.push_back(std::move(mail));
    }
    std::vector<double> storeAlone;
    for (int run = 0; run < runs; ++run) storeAlone.push_back(StoreAlone(dir + "/store_alone.db", parsedMails));
    parsedMails.clear();
    parsedMails.shrink_to_fit();

    // Fetch and parse alone, and the synchronisation without the cache, to show what each step costs.
    std::vector<double> parsed, unstored;
    for (int run = 0; run < runs; ++run) {
        parsed.push_back(TimeMs([&] {
            maillib::ImapFetchParsed(*imap, uids, 100, [](maillib::FetchedMail&) {}, error);
        }) / 1000);
        MailSyncRequest memoryOnly = request;
        memoryOnly.storeInCache = false;
        memoryOnly.cacheFile.clear();
        MailSyncOutcome kept;
        unstored.push_back(TimeMs([&] { RunMailSync(memoryOnly, kept, nullptr); }) / 1000);
    }
    maillib::ImapLogout(*imap);

    // "Alle E-Mails": what the page does on showing the folder, without the synchronisation it starts.
    OpenPageGadgets();
    gCurrentMailFolder = kFolder;
    std::vector<double> allMails, load, fill;
    for (int run = 0; run < runs; ++run) {
        allMails.push_back(TimeMs([] {
            OpenMailCache(1);
            LoadCachedMails(1, 1, 1);
            FillMailList(GAD_MAIL_LIST, 1, 1);
            DrawMailFolderList(1);
            QCoreApplication::processEvents();
        }) / 1000);
        load.push_back(TimeMs([] { LoadCachedMails(1, 1, 0); }) / 1000);
        fill.push_back(TimeMs([] {
            FillMailList(GAD_MAIL_LIST, 1, 1);
            QCoreApplication::processEvents();
        }) / 1000);
    }
    const int rows = gui::CountGadgetItems(GAD_MAIL_LIST);

    std::vector<MailData> linkMails(10000);
    for (size_t i = 0; i < linkMails.size(); ++i)
        linkMails[i].from_email = "kunde" + std::to_string(i % 500) + "@firma" + std::to_string(i % 90) + ".de";
    std::vector<double> link;
    for (int run = 0; run < runs; ++run)
        link.push_back(TimeMs([&] {
            auto index = BuildMailAddressIndex();
            LinkMailsToAdressen(linkMails, *index);
        }) / 1000);

    BenchPrintf("%zu mails, %.1f MB, %d runs (medians), in %s (%s)\n", uids.size(), bytes / 1e6, runs, dir.c_str(),
                OnRamDisk(dir) ? "RAM disk" : "no RAM disk");
    Print("raw UID FETCH, batches of 100:", raw);
    Print("  the same with connect, login, search:", rawFromScratch);
    char ratio[128];
    BenchSnprintf(ratio, sizeof ratio, " (%.2f x raw, %.2f x raw with connect), %lld stored", Median(sync) / Median(raw),
                  Median(sync) / Median(rawFromScratch), static_cast<long long>(stored));
    Print("first sync into the cache:", sync, ratio);
    BenchSnprintf(ratio, sizeof ratio, " (first sync: %.2f x mbsync), %zu stored", Median(sync) / Median(mbsyncRuns), mbsyncStored);
    Print("mbsync, first sync into a Maildir:", mbsyncRuns, ratio);
    Print("fetch + parse alone:", parsed);
    Print("storing alone (log copies inline):", storeAlone);
    Print("the sync without storing:", unstored);
    BenchPrintf("%-40s %.0f / %.0f MB (resident after: %.0f MB)\n", "peak memory before / after syncs:", before.first,
                after.first, after.second);
    std::snprintf(ratio, sizeof ratio, ", %d rows", rows);
    Print("\"Alle E-Mails\" (load + list + folders):", allMails, ratio);
    Print("  load of the folder (1000 newest):", load);
    Print("  list fill:", fill);
    Print("link 10000 mails, 100000 addresses:", link);
    CloseMailCache();
    gui::CloseWindow(WIN_BENCH);
    std::filesystem::remove_all(dir);
    return 0;
}
