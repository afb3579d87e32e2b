// SMTP over libcurl (GnuTLS build): implicit TLS or STARTTLS, always verified, AUTH when the server
// offers it after TLS.
#include "platform/mail/mail_lib.h"

#include <cstring>
#include <memory>

#include <curl/curl.h>

namespace maillib {

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// State that libcurl hands back to the callbacks through their data pointers. It borrows the
// server values and the message, so both must outlive the session; raw stays null for a connection
// test, which does not install ReadBody.
struct Transfer {
    const ServerValues* server = nullptr;
    const std::string* raw = nullptr;
    size_t sent = 0;
    bool inAuth = false;
};

// Hands libcurl the message in pieces, with sent as the read position. For 100000 bytes and a
// 65536-byte buffer the calls return 65536, then 34464, then 0, which ends the message. libcurl
// itself escapes leading dots, so raw goes out unchanged here.
size_t ReadBody(char* buffer, size_t size, size_t count, void* data) {
    auto* transfer = static_cast<Transfer*>(data);
    size_t left = transfer->raw->size() - transfer->sent;
    size_t n = std::min(left, size * count);
    std::memcpy(buffer, transfer->raw->data() + transfer->sent, n);
    transfer->sent += n;
    return n;
}

// libcurl calls this repeatedly during a transfer; a nonzero return aborts it with
// CURLE_ABORTED_BY_CALLBACK, which ErrorText turns into "Abgebrochen.". The stop flag is optional.
int Progress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(data);
    return transfer->server->stop && transfer->server->stop->load() ? 1 : 0;
}

int Debug(CURL*, curl_infotype type, char* text, size_t size, void* data) {
    auto* transfer = static_cast<Transfer*>(data);
    if (!transfer->server->log) return 0;
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
    std::string line(text, size);
    bool sent = type == CURLINFO_HEADER_OUT;
    // The AUTH exchange carries the credentials (base64): only its mechanism reaches the log.
    if (sent) {
        if (line.compare(0, 5, "AUTH ") == 0) {
            transfer->inAuth = true;
            size_t mechanismEnd = line.find(' ', 5);
            // "AUTH PLAIN abc" is cut at the space at index 10 and logged as "AUTH PLAIN
            // <verborgen>"; "AUTH LOGIN" alone has no second space and stays whole.
            line = mechanismEnd == std::string::npos ? line : line.substr(0, mechanismEnd) + " <verborgen>\r\n";
        } else if (transfer->inAuth) {
            line = "<verborgen>\r\n";
        }
    } else if (transfer->inAuth && line.compare(0, 3, "334") != 0) {
        // A 334 reply asks for more login data, so hiding goes on; another reply, such as 235 or
        // 535, ends the exchange and later commands are logged in full again.
        transfer->inAuth = false;
    }
    transfer->server->log(sent, line);
    return 0;
}

// Joins a German sentence for the libcurl code with libcurl's detail text and the last reply code.
// A refused login with reply 535 ends in "[535]"; codes below 400, including 0 for no reply, are
// left off.
std::string ErrorText(CURLcode code, const char* detail, const ServerValues& server, long response) {
    if (code == CURLE_ABORTED_BY_CALLBACK) return "Abgebrochen.";
    std::string text;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: text = "Der Server \"" + server.host + "\" wurde nicht gefunden."; break;
    case CURLE_COULDNT_CONNECT: text = "Verbindung zu " + server.host + ":" + std::to_string(server.port) + " fehlgeschlagen."; break;
    case CURLE_OPERATION_TIMEDOUT: text = "Zeitüberschreitung bei der Verbindung mit " + server.host + "."; break;
    case CURLE_LOGIN_DENIED: text = "Die Anmeldung wurde abgelehnt."; break;
    case CURLE_USE_SSL_FAILED: text = "Der Server bietet keine verschlüsselte Verbindung (STARTTLS) an."; break;
    case CURLE_PEER_FAILED_VERIFICATION:
        text = "Das Zertifikat des Servers wurde nicht anerkannt (unbekannte Zertifizierungsstelle, falscher Name oder abgelaufen).";
        break;
    default: text = curl_easy_strerror(code); break;
    }
    if (detail && *detail) text += " (" + std::string(detail) + ")";
    if (response >= 400) text += " [" + std::to_string(response) + "]";
    return text;
}

// Sets up what the test and the sending share; the caller adds its command and then calls Perform.
// The handle keeps pointers to transfer and errorBuffer, so callers declare both before it: they
// are then destroyed after it, and the QUIT sent at cleanup can still reach Debug. Returns null
// when libcurl gives no handle.
std::unique_ptr<CURL, CurlDeleter> NewSession(const ServerValues& server, Transfer& transfer, char* errorBuffer) {
    BindMailLibrary();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return curl;
    CURL* c = curl.get();
    std::string url = std::string(server.ssl ? "smtps://" : "smtp://") + server.host + ":" + std::to_string(server.port);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string extra = ExtraCaFile();
    if (!extra.empty()) {
        // Our CA file beside the system's store.
        curl_easy_setopt(c, CURLOPT_CAINFO, extra.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    curl_easy_setopt(c, CURLOPT_USERNAME, server.login.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(server.timeoutSeconds));
    // No limit is set on the total time, so a large message may take long; it fails when the speed
    // stays below 1 byte per second for timeoutSeconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(server.timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // libcurl calls Progress only while NOPROGRESS is off; otherwise the stop flag would go
    // unread.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Debug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_VERBOSE, server.log ? 1L : 0L);
    return curl;
}

bool Perform(CURL* curl, const ServerValues& server, const char* errorBuffer, std::string& error) {
    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) return true;
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    error = ErrorText(code, errorBuffer, server, response);
    return false;
}

}  // namespace

bool SmtpTest(const ServerValues& server, std::string& error) {
    Transfer transfer;
    transfer.server = &server;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    auto curl = NewSession(server, transfer, errorBuffer);
    if (!curl) {
        error = "Die SMTP-Verbindung konnte nicht vorbereitet werden.";
        return false;
    }
    // Only the connection and the login: NOOP, then QUIT when the handle goes.
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, "NOOP");
    // Keeps the reply to NOOP from being delivered as a body, which libcurl writes to stdout by
    // default.
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    return Perform(curl.get(), server, errorBuffer, error);
}

bool SmtpSend(const ServerValues& server, const std::string& envelopeFrom, const std::vector<std::string>& recipients,
              const std::string& raw, std::string& error) {
    if (recipients.empty()) {
        error = "Die Nachricht hat keinen Empfänger.";
        return false;
    }
    Transfer transfer;
    transfer.server = &server;
    transfer.raw = &raw;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    auto curl = NewSession(server, transfer, errorBuffer);
    if (!curl) {
        error = "Die SMTP-Verbindung konnte nicht vorbereitet werden.";
        return false;
    }
    std::unique_ptr<curl_slist, SlistDeleter> rcpt;
    curl_slist* list = nullptr;
    // curl_slist_append copies the string, so the temporary may go at once. The list itself is not
    // copied by libcurl and must live until Perform returns, which rcpt ensures.
    for (const std::string& r : recipients) list = curl_slist_append(list, ("<" + r + ">").c_str());
    rcpt.reset(list);
    std::string from = "<" + envelopeFrom + ">";
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, ReadBody);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    // With the size known, libcurl can announce it in MAIL FROM to a server that offers SIZE,
    // which may then refuse too large a message before its text is sent.
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(raw.size()));
    return Perform(curl.get(), server, errorBuffer, error);
}

}  // namespace maillib
