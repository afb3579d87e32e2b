// The first synchronisation of a folder whose mails give every part a Content-ID, as many mail programs
// do: each mail an HTML text with its logo (named as "cid:"), a PDF of about 100 KB and a photo of about
// 60 KB that the text does not show. Prints the time against a raw batched fetch of the same UIDs (the
// floor) and what the cache holds: its file size, the bytes of its pictures table, and, as its floor, the
// bytes of the mails' texts as stored. Every figure is the median of the runs. Needs the local test
// servers, e.g.
//   MAILENV=/tmp/orvane-mailenv tools/mail-test-env/mail-test-env.sh start
//   MAILENV=/tmp/orvane-mailenv ORVANE_MAIL_CA_FILE=/tmp/orvane-mailenv/tls/ca.crt build/tests/bench_mail_parts [mails] [runs]
// The first run fills the test account's "Sent" folder by APPEND; later runs reuse it.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/open_databases.h"
#include "core/settings.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "platform/mail/mail_lib.h"
#include "bench_mail_support.h"
#include "bench_support.h"

namespace {

const char* const kFolder = "Sent";

// Bytes that no packer shrinks, the same for the same seed.
std::string NoiseBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = static_cast<char>(state & 0xFF);
    }
    return bytes;
}

std::string Base64Lines(const std::string& bytes) {
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t line = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t a = static_cast<unsigned char>(bytes[i]);
        const uint32_t b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const uint32_t c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        const uint32_t triple = a << 16 | b << 8 | c;
        out += kAlphabet[triple >> 18 & 63];
        out += kAlphabet[triple >> 12 & 63];
        out += i + 1 < bytes.size() ? kAlphabet[triple >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[triple & 63] : '=';
        if ((line += 4) >= 76) {
            out += "\r\n";
            line = 0;
        }
    }
    return out + "\r\n";
}

std::string Part(const std::string& type, const std::string& id, const std::string& name, const std::string& bytes,
                 const char* boundary, const char* disposition) {
    return std::string("--") + boundary + "\r\nContent-Type: " + type + "; name=\"" + name + "\"\r\nContent-ID: <" + id +
           ">\r\nContent-Disposition: " + disposition + "; filename=\"" + name +
           "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(bytes);
}

std::string BenchMail(int n) {
    std::string text;
    while (text.size() < 4000) text += "Zeile " + std::to_string(text.size()) + ": anbei das Angebot und ein Foto. ";
    const std::string tag = std::to_string(n) + "@firma.example";
    return "From: Vertrieb <vertrieb@firma.example>\r\nTo: testuser@example.org\r\nSubject: Angebot " + std::to_string(n) +
           "\r\nDate: Wed, 04 Jun 2025 08:00:00 +0000\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
           "--m\r\nContent-Type: multipart/related; boundary=\"r\"; type=\"text/html\"\r\n\r\n"
           "--r\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n<html><body><p>" + text +
           "</p><p><img src=\"cid:logo." + tag + "\"></p></body></html>\r\n" +
           Part("image/png", "logo." + tag, "logo.png", NoiseBytes(15000, 1), "r", "inline") + "--r--\r\n" +
           Part("application/pdf", "angebot." + tag, "Angebot " + std::to_string(n) + ".pdf",
                NoiseBytes(100000, static_cast<uint32_t>(n) + 2), "m", "attachment") +
           Part("image/jpeg", "foto." + tag, "Foto.jpg", NoiseBytes(60000, static_cast<uint32_t>(n) + 3), "m", "attachment") +
           "--m--\r\n";
}

int64_t FileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}

int64_t SumOf(DbHandle db, const std::string& sql) {
    int64_t sum = 0;
    DbRows rows(db, sql);
    if (rows.Next()) sum = rows.Int("n");
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    const int mails = PositiveArgument(argc, argv, 1, 1000);
    const int runs = PositiveArgument(argc, argv, 2, 3);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_mail_parts")) return 1;
    maillib::BindMailLibrary();
    std::string error;
    maillib::ImapConnection imap;
    std::vector<int64_t> uids;
    if (!FillBenchFolder(imap, kFolder, mails, BenchMail, uids)) return 1;

    const std::string dir = FreshBenchDir("bench_mail_parts_" + std::to_string(getpid()));
    MailSyncRequest request = UseBenchMailAccount(dir, kFolder);


    std::vector<double> raw, sync;
    size_t bytes = 0;
    int64_t stored = 0, cacheBytes = 0;
    bool storeErrors = false;
    for (int run = 0; run < runs; ++run) {
        bytes = 0;
        raw.push_back(TimeMs([&] {
            maillib::ImapFetchMessages(*imap, uids, 100, [&](maillib::ImapMessage& m) { bytes += m.raw.size(); }, error);
        }) / 1000);
        for (const char* tail : {"", "-wal", "-shm"}) std::filesystem::remove(request.cacheFile + tail);
        if (!CreateMailCache(1)) return 1;
        MailSyncOutcome outcome;
        sync.push_back(TimeMs([&] { RunMailSync(request, outcome, nullptr); }) / 1000);
        stored = outcome.stored;
        storeErrors = storeErrors || !outcome.storeErrors.empty();
        cacheBytes = FileSize(request.cacheFile) + FileSize(request.cacheFile + "-wal");
    }
    maillib::ImapLogout(*imap);

    DbHandle cache = DB_Open(request.cacheFile);
    const int64_t parts = SumOf(cache, "SELECT COUNT(*) AS n FROM InlineParts;");
    const int64_t partBytes = SumOf(cache, "SELECT COALESCE(SUM(LENGTH(bytes)), 0) AS n FROM InlineParts;");
    const int64_t textBytes =
        SumOf(cache, "SELECT COALESCE(SUM(LENGTH(bodyHTML) + LENGTH(bodyPLAIN)), 0) AS n FROM Mails;");
    DB_Close(cache);

    BenchPrintf("%zu mails, %.1f MB on the server, %d runs (medians)\n", uids.size(), bytes / 1e6, runs);
    BenchPrintf("%-40s %7.3f s\n", "raw UID FETCH, batches of 100:", Median(raw));
    BenchPrintf("%-40s %7.3f s (%.2f x raw), %lld stored%s\n", "first sync into the cache:", Median(sync),
                Median(sync) / Median(raw), static_cast<long long>(stored), storeErrors ? ", store errors" : "");
    BenchPrintf("%-40s %7.1f MB (%.2f x the texts, %.2f x the mails)\n", "cache file after the sync:", cacheBytes / 1e6,
                static_cast<double>(cacheBytes) / static_cast<double>(std::max<int64_t>(textBytes, 1)),
                static_cast<double>(cacheBytes) / static_cast<double>(std::max<size_t>(bytes, 1)));
    BenchPrintf("%-40s %7.1f MB\n", "  the mails' texts (bodyHTML, bodyPLAIN):", textBytes / 1e6);
    BenchPrintf("%-40s %7.1f MB in %lld parts\n", "  pictures (InlineParts):", partBytes / 1e6, static_cast<long long>(parts));
    CloseMailCache();
    std::filesystem::remove_all(dir);
    return 0;
}
