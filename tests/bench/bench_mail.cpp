// Mail fetching: 10000 mails of about 5 KB, fetched by UID in batches, once as raw bytes and once
// parsed (sender, subject, date, attachments, body and its plain text). Parsing should keep 80 % or
// more of the raw fetch's speed. Needs the local test servers running, e.g.
//   MAILENV=/tmp/orvane-mailenv tools-dir/mail-test-env.sh start
//   MAILENV=/tmp/orvane-mailenv ORVANE_MAIL_CA_FILE=/tmp/orvane-mailenv/tls/ca.crt build/tests/bench_mail [mails] [batch]
// The first run fills the test account's empty "Trash" folder by APPEND; later runs reuse it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/mail/mail_lib.h"
#include "bench_support.h"

namespace {

const char* const kFolder = "Trash";

// Builds mail n: an HTML text in 8-bit UTF-8 and a small base64 attachment. Only the number in the
// subject differs between mails, so each costs the parser nearly the same.
std::string BenchMail(int n) {
    // size() counts bytes, and each umlaut takes two. The first sentence is 50 bytes long, so the
    // second begins with "Zeile 50"; the loop stops once 4100 bytes are reached.
    std::string body;
    while (body.size() < 4100) body += "Zeile " + std::to_string(body.size()) + ": Grüße aus München, das Angebot folgt. ";
    std::string html = "<html><body><p>" + body + "</p><p>Mit freundlichen Grüßen</p></body></html>";
    // The headers use encoded words, so the parser has to decode them too. The number stands
    // outside the encoded word: n = 7 reads "Prüfung Nr. 7".
    return "From: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <juergen@example.org>\r\n"
           "To: testuser@example.org\r\n"
           "Subject: =?UTF-8?Q?Pr=C3=BCfung_Nr.?= " + std::to_string(n) + "\r\n"
           "Date: Wed, 04 Jun 2025 08:00:00 +0000\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + html + "\r\n"
           "--b\r\nContent-Type: text/csv\r\nContent-Disposition: attachment; filename=\"liste.csv\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n"
           "QSxCLEMKMSwyLDMKNCw1LDYKNyw4LDkKQSxCLEMKMSwyLDMKNCw1LDYKNyw4LDkKQSxCLEMKMSwyLDMKNCw1LDYKNyw4LDkK\r\n"
           "QSxCLEMKMSwyLDMKNCw1LDYKNyw4LDkKQSxCLEMKMSwyLDMKNCw1LDYKNyw4LDkKQSxCLEMKMSwyLDMKNCw1LDYKNyw4LDkK\r\n"
           "--b--\r\n";
}

maillib::ImapConnection Open(std::string& error) {
    maillib::ServerValues server;
    server.host = "localhost";
    server.port = 10993;
    server.ssl = true;
    server.login = "testuser";
    server.password = "secret";
    maillib::ImapConnection imap = maillib::ImapConnect(server, error);
    // A refused login also empties the connection, so the caller tests one value for both failures
    // and finds the reason in error.
    if (imap && !maillib::ImapLogin(*imap, error)) imap.reset();
    return imap;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Parsing alone on one thread, without the server: the median of the runs, in microseconds per mail.
void ParseAlone(int mails) {
    std::vector<std::string> raws;
    // The mails are built before any clock starts, so that only parsing is timed.
    for (int n = 0; n < mails; ++n) raws.push_back(BenchMail(n));
    std::vector<double> parse, text;
    for (int run = 0; run < 5; ++run) {
        // Declared outside the timed lambda because the HTML timing below reads the bodyHTML which
        // the parse loop leaves in it; the parse loop must therefore come first.
        maillib::ParsedMail parsed;
        std::string error;
        parse.push_back(TimeMs([&] {
            // TimeMs gives milliseconds, so times 1000 and divided by the mails makes microseconds
            // per mail: 300 ms for 2000 mails are 150 us.
            for (const std::string& raw : raws) maillib::ParseMail(raw, parsed, error);
        }) * 1000 / mails);
        text.push_back(TimeMs([&] {
            // Converts one body as often as there are mails, which is a fair measure because
            // BenchMail gives all of them the same text.
            for (int n = 0; n < mails; ++n) maillib::HtmlToText(parsed.bodyHTML);
        }) * 1000 / mails);
    }
    BenchPrintf("ParseMail on one thread:   %.1f us per mail (of which HTML to text %.1f us)\n", Median(parse), Median(text));
    // The same on two and four threads at once: what the threads cost each other.
    for (size_t threadCount : {2, 4}) {
        std::vector<double> parallel;
        for (int run = 0; run < 5; ++run)
            parallel.push_back(TimeMs([&] {
                // Starting and joining the threads is part of the measured time.
                std::vector<std::thread> threads;
                // t is captured by value, as the loop goes on changing it while the threads run.
                // raws can be shared by reference: it is only read, and it outlives the joined
                // threads.
                for (size_t t = 0; t < threadCount; ++t)
                    threads.emplace_back([&raws, t, threadCount] {
                        maillib::ParsedMail parsed;
                        std::string error;
                        // Deals the mails out in turn: of four threads, number 1 takes mails 1, 5,
                        // 9 and so on. No mail is parsed twice, and each thread writes only to its
                        // own parsed and error.
                        for (size_t i = t; i < raws.size(); i += threadCount) maillib::ParseMail(raws[i], parsed, error);
                    });
                for (std::thread& thread : threads) thread.join();
            }) * 1000 / mails);
        // This is elapsed time divided by all mails, so 120 us on one thread would become 60 us on
        // two if the threads did not hinder each other.
        BenchPrintf("ParseMail on %zu threads:   %.1f us per mail\n", threadCount, Median(parallel));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int mails = PositiveArgument(argc, argv, 1, 10000);
    const int batch = PositiveArgument(argc, argv, 2, 250);
    maillib::BindMailLibrary();
    ParseAlone(std::min(mails, 2000));
    // The word has to be the third argument, after mails and batch, as in "bench_mail 2000 250
    // offline"; it ends the run before a server is needed.
    if (argc > 3 && std::string(argv[3]) == "offline") return 0;
    std::string error;
    maillib::ImapConnection imap = Open(error);
    if (!imap) {
        std::fprintf(stderr, "no connection: %s\n", error.c_str());
        return 1;
    }
    maillib::ImapFolderInfo info;
    if (!maillib::ImapOpenFolder(*imap, kFolder, false, info, error)) {
        std::fprintf(stderr, "folder %s: %s\n", kFolder, error.c_str());
        return 1;
    }
    auto fillStart = std::chrono::steady_clock::now();
    // Starts at the number of mails already there: with 4000 present and 10000 wanted, it appends
    // numbers 4000 to 9999. An interrupted fill is thus continued, and a full folder is left
    // alone.
    for (int64_t n = info.exists; n < mails; ++n)
        if (!maillib::ImapAppend(*imap, kFolder, BenchMail(static_cast<int>(n)), true, error)) {
            std::fprintf(stderr, "append: %s\n", error.c_str());
            return 1;
        }
    if (info.exists < mails) BenchPrintf("filled %lld mails in %.1f s\n", static_cast<long long>(mails - info.exists), Seconds(fillStart));
    maillib::ImapOpenFolder(*imap, kFolder, true, info, error);
    std::vector<int64_t> uids;
    maillib::ImapSearchUids(*imap, "ALL", uids, error);
    // An earlier run may have filled the folder with more mails than are wanted now. The size test
    // matters because resize would otherwise pad a shorter list with UID 0.
    if (uids.size() > static_cast<size_t>(mails)) uids.resize(mails);

    // The starting values lie far above a real run, so the first run replaces them; after that the
    // fastest of three counts, the one least disturbed by other load.
    double raw = 1e9, parsed = 1e9;
    size_t bytes = 0, attachments = 0;
    for (int run = 0; run < 3; ++run) {
        // Set back in each run, so the size printed is that of one fetch and not of three.
        bytes = 0;
        auto start = std::chrono::steady_clock::now();
        maillib::ImapFetchMessages(*imap, uids, batch, [&](maillib::ImapMessage& m) { bytes += m.raw.size(); }, error);
        raw = std::min(raw, Seconds(start));

        attachments = 0;
        start = std::chrono::steady_clock::now();
        maillib::ImapFetchParsed(*imap, uids, batch, [&](maillib::FetchedMail& m) {
            // Mails that come without a parse result are left out of the count. BenchMail attaches
            // one file to each mail, so a total below the number of mails points to some that were
            // not parsed.
            if (m.parsed) attachments += m.mail.attachments.size();
        }, error);
        parsed = std::min(parsed, Seconds(start));
    }
    BenchPrintf("%zu mails, %.1f MB, batches of %d\n", uids.size(), bytes / 1e6, batch);
    BenchPrintf("raw UID FETCH:        %.2f s (%.0f mails/s)\n", raw, uids.size() / raw);
    BenchPrintf("fetch + parse:        %.2f s (%.0f mails/s), %zu attachments\n", parsed, uids.size() / parsed, attachments);
    // Speed is the inverse of time, hence raw over parsed: 2.0 s raw and 2.5 s with parsing give
    // 80 %.
    BenchPrintf("parsed speed / raw:   %.0f %%\n", 100.0 * raw / parsed);
    maillib::ImapLogout(*imap);
    return 0;
}
