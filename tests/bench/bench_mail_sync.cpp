// The first synchronisation of 10000 mails of about 5 KB into an empty cache, against a raw batched
// fetch of the same UIDs; the peak memory before and after; loading the folder's list ("Alle E-Mails")
// from the full cache; linking 10000 mails to 100000 addresses. Needs the local test servers, e.g.
//   MAILENV=/tmp/orvane-mailenv tools-dir/mail-test-env.sh start
//   MAILENV=/tmp/orvane-mailenv ORVANE_MAIL_CA_FILE=/tmp/orvane-mailenv/tls/ca.crt build/tests/bench_mail_sync [mails]
// The first run fills the test account's "Trash" folder by APPEND; later runs reuse it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "core/settings.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "platform/mail/mail_lib.h"

namespace {

const char* const kFolder = "Trash";

std::string BenchMail(int n) {
    std::string body;
    while (body.size() < 4100) body += "Zeile " + std::to_string(body.size()) + ": Grüße aus München, das Angebot folgt. ";
    return "From: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <kunde" + std::to_string(n % 500) + "@firma" + std::to_string(n % 70) +
           ".de>\r\nTo: testuser@example.org\r\nSubject: Nr. " + std::to_string(n) +
           "\r\nDate: Wed, 04 Jun 2025 08:00:00 +0000\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n<html><body><p>" + body + "</p></body></html>\r\n"
           "--b\r\nContent-Type: text/csv\r\nContent-Disposition: attachment; filename=\"liste.csv\"\r\n\r\nA,B,C\r\n--b--\r\n";
}

maillib::ServerValues TestServer() {
    maillib::ServerValues server;
    server.host = "localhost";
    server.port = 10993;
    server.login = "testuser";
    server.password = "secret";
    return server;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Peak and current resident memory in MB.
std::pair<double, double> Memory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    double peak = 0, now = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024;
        if (line.rfind("VmRSS:", 0) == 0) now = std::atof(line.c_str() + 6) / 1024;
    }
    return {peak, now};
}

}  // namespace

int main(int argc, char** argv) {
    const int mails = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 10000;
    maillib::BindMailLibrary();
    std::string error;
    maillib::ImapConnection imap = maillib::ImapConnect(TestServer(), error);
    maillib::ImapFolderInfo info;
    if (!imap || !maillib::ImapLogin(*imap, error) || !maillib::ImapOpenFolder(*imap, kFolder, false, info, error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 1;
    }
    for (int64_t n = info.exists; n < mails; ++n)
        if (!maillib::ImapAppend(*imap, kFolder, BenchMail(static_cast<int>(n)), true, error)) {
            std::fprintf(stderr, "append: %s\n", error.c_str());
            return 1;
        }
    maillib::ImapOpenFolder(*imap, kFolder, true, info, error);
    std::vector<int64_t> uids;
    maillib::ImapSearchUids(*imap, "ALL", uids, error);
    size_t bytes = 0;
    auto start = std::chrono::steady_clock::now();
    maillib::ImapFetchMessages(*imap, uids, 100, [&](maillib::ImapMessage& m) { bytes += m.raw.size(); }, error);
    const double raw = Seconds(start);
    maillib::ImapLogout(*imap);

    const std::string dir = std::filesystem::temp_directory_path().string() + "/bench_mail_sync_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    gDBFile = dir + "/main.db";
    MailAccountData account;
    account.ID = 1;
    account.name = "Bench";
    account.altInboxName = kFolder;
    gMailAccountList = {account};

    // 100000 addresses, 70 of them carrying the mails' domains.
    for (int i = 0; i < 100000; ++i) {
        AdresseData a;
        a.ID = i + 1;
        a.email = i < 70 ? "info@firma" + std::to_string(i) + ".de" : "person" + std::to_string(i) + "@anderswo.de";
        gAdressList.push_back(a);
    }

    MailSyncRequest request;
    request.accountID = 1;
    request.server = TestServer();
    request.folder = kFolder;
    request.mode = 1;
    request.cacheFile = MailCachePath(1);
    request.storeInCache = true;
    if (!CreateMailCache(1)) return 1;
    request.addresses = BuildMailAddressIndex();
    const auto before = Memory();
    MailSyncOutcome outcome;
    start = std::chrono::steady_clock::now();
    RunMailSync(request, outcome, nullptr);
    const double sync = Seconds(start);
    const auto after = Memory();

    // The same fetch, parse and link without the cache, to show what storing costs.
    MailSyncRequest memoryOnly = request;
    memoryOnly.storeInCache = false;
    memoryOnly.cacheFile.clear();
    MailSyncOutcome kept;
    start = std::chrono::steady_clock::now();
    RunMailSync(memoryOnly, kept, nullptr);
    const double unstored = Seconds(start);
    kept.mails.clear();

    OpenMailCache(1);
    gCurrentMailFolder = kFolder;
    start = std::chrono::steady_clock::now();
    LoadCachedMails(1, 1, 1);
    const double load = Seconds(start);

    std::vector<MailData> linkMails(10000);
    for (size_t i = 0; i < linkMails.size(); ++i)
        linkMails[i].from_email = "kunde" + std::to_string(i % 500) + "@firma" + std::to_string(i % 90) + ".de";
    start = std::chrono::steady_clock::now();
    auto index = BuildMailAddressIndex();
    LinkMailsToAdressen(linkMails, *index);
    const double link = Seconds(start);

    std::printf("%zu mails, %.1f MB\n", uids.size(), bytes / 1e6);
    std::printf("raw UID FETCH, batches of 100:     %.2f s\n", raw);
    std::printf("first sync into the cache:         %.2f s (%.2f x raw), %lld stored%s\n", sync, sync / raw,
                static_cast<long long>(outcome.stored), outcome.storeErrors.empty() ? "" : ", store errors");
    std::printf("the same without storing:          %.2f s\n", unstored);
    std::printf("peak memory before / after sync:   %.0f / %.0f MB (resident after: %.0f MB)\n", before.first,
                after.first, after.second);
    std::printf("load of the folder (1000 newest):  %.3f s, %zu mails\n", load, gMailAccountList[0].mails.size());
    std::printf("link 10000 mails, 100000 addresses: %.3f s\n", link);
    CloseMailCache();
    std::filesystem::remove_all(dir);
    return 0;
}
