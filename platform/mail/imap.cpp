// IMAP over libetpan. We open the TCP connection ourselves (time-out and stop flag while connecting),
// hand the socket to libetpan, and check the certificate before the login.
#include "platform/mail/mail_lib.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <libetpan/libetpan.h>

namespace maillib {

struct ImapState {
    ServerValues server;
    mailimap* imap = nullptr;
    // A second descriptor of the connection's socket, ours alone: the watcher shuts the socket down
    // through it, which ends any wait on it (the TLS handshake included), and it stays valid whenever
    // the library closes its own descriptor.
    int stopSocket = -1;
    std::atomic<bool> finished{false};
    std::thread watcher;
    // When the read that waits now began (steady clock, ms), 0 between reads. The library waits for
    // the rest of a TLS record and then once more for the socket, each up to the time-out: the
    // watcher ends a read that waited the time-out in all.
    std::atomic<int64_t> readSince{0};
    std::string answerRefused;   // why the connection was ended for an answer beyond the limits
    // A wait ended without an answer (time-out, cut, stop): the connection is of no further use, and
    // a goodbye on it would only wait out the time-out once more.
    bool broken = false;
};

namespace {

std::string ResponseText(mailimap* imap, const std::string& fallback) {
    if (imap && imap->imap_response && *imap->imap_response) return imap->imap_response;
    return fallback;
}

std::string LibraryError(int code) {
    switch (code) {
    case MAILIMAP_ERROR_STREAM: return "Die Verbindung zum Server wurde unterbrochen oder hat zu lange gedauert.";
    case MAILIMAP_ERROR_PARSE: return "Die Antwort des Servers ist nicht lesbar.";
    case MAILIMAP_ERROR_MEMORY: return "Zu wenig Speicher.";
    case MAILIMAP_ERROR_BAD_STATE: return "Der Server ist nicht im erwarteten Zustand.";
    default: return "IMAP-Fehler " + std::to_string(code) + ".";
    }
}

bool Stopped(const ServerValues& server) {
    return (server.stop && server.stop->load()) || (server.stopAlso && server.stopAlso->load());
}

bool Failed(int rc) { return rc != MAILIMAP_NO_ERROR && rc != MAILIMAP_NO_ERROR_AUTHENTICATED && rc != MAILIMAP_NO_ERROR_NON_AUTHENTICATED; }

// The server's words when it answered, else what the library knows.
std::string CommandError(ImapState& state, int rc) {
    if (rc == MAILIMAP_ERROR_STREAM || rc == MAILIMAP_ERROR_PARSE || !state.answerRefused.empty()) state.broken = true;
    if (Stopped(state.server)) return "Abgebrochen.";
    if (!state.answerRefused.empty()) return state.answerRefused;
    if (rc == MAILIMAP_ERROR_STREAM || rc == MAILIMAP_ERROR_PARSE || rc == MAILIMAP_ERROR_MEMORY) return LibraryError(rc);
    return ResponseText(state.imap, LibraryError(rc));
}

void Logger(mailimap*, int logType, const char* buffer, size_t size, void* context) {
    auto* state = static_cast<ImapState*>(context);
    if (!state->server.log) return;
    // Passwords travel as the private type: they never reach a log.
    if (logType == MAILSTREAM_LOG_TYPE_DATA_SENT_PRIVATE) {
        state->server.log(true, "<verborgen>");
        return;
    }
    if (logType != MAILSTREAM_LOG_TYPE_DATA_SENT && logType != MAILSTREAM_LOG_TYPE_DATA_RECEIVED) return;
    state->server.log(logType == MAILSTREAM_LOG_TYPE_DATA_SENT, std::string(buffer, size));
}

void SetServerName(struct mailstream_ssl_context* context, void* data) {
    mailstream_ssl_set_server_name(context, static_cast<char*>(data));
}

bool IsLoopback(const sockaddr* address) {
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family == AF_INET6)
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return false;
}


// A connected blocking socket, or -1 with the reason.
int ConnectSocket(const ServerValues& server, bool& loopback, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(server.port);
    if (getaddrinfo(server.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        error = "Der Server \"" + server.host + "\" wurde nicht gefunden.";
        return -1;
    }
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(found, freeaddrinfo);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(server.timeoutSeconds);
    error = "Keine Antwort von " + server.host + ":" + port + ".";
    for (addrinfo* a = found; a; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        int rc = connect(fd, a->ai_addr, a->ai_addrlen);
        bool connected = rc == 0;
        if (!connected && errno == EINPROGRESS) {
            while (true) {
                if (Stopped(server)) {
                    close(fd);
                    error = "Abgebrochen.";
                    return -1;
                }
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
                if (left <= 0) {
                    error = "Zeitüberschreitung beim Verbinden mit " + server.host + ":" + port + ".";
                    break;
                }
                pollfd p{fd, POLLOUT, 0};
                int n = poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
                if (n > 0) {
                    int soError = 0;
                    socklen_t len = sizeof soError;
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                    if (soError == 0) connected = true;
                    else error = "Verbindung zu " + server.host + ":" + port + " fehlgeschlagen: " + std::strerror(soError) + ".";
                    break;
                }
            }
        } else if (!connected) {
            error = "Verbindung zu " + server.host + ":" + port + " fehlgeschlagen: " + std::strerror(errno) + ".";
        }
        if (connected) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            loopback = IsLoopback(a->ai_addr);
            return fd;
        }
        close(fd);
    }
    return -1;
}

std::string CheckPeer(mailstream* stream, const std::string& host) {
    carray* chain = mailstream_get_certificate_chain(stream);
    std::vector<std::string> der;
    if (chain) {
        for (unsigned i = 0; i < carray_count(chain); ++i) {
            auto* cert = static_cast<MMAPString*>(carray_get(chain, i));
            der.emplace_back(cert->str, cert->len);
        }
        mailstream_certificate_chain_free(chain);
    }
    return VerifyCertificateChain(der, host);
}

bool HasCapability(mailimap* imap, const char* name) {
    // libetpan answers with a copy of the capabilities it last heard of; after a server that named
    // none, neither in its greeting nor in the answer, it would read through the missing list.
    if (imap->imap_connection_info && !imap->imap_connection_info->imap_capability) {
        clist* none = clist_new();
        imap->imap_connection_info->imap_capability = none ? mailimap_capability_data_new(none) : nullptr;
        if (!imap->imap_connection_info->imap_capability) {
            if (none) clist_free(none);
            return false;
        }
    }
    mailimap_capability_data* caps = nullptr;
    if (mailimap_capability(imap, &caps) != MAILIMAP_NO_ERROR || !caps) return false;
    bool found = false;
    for (clistiter* it = clist_begin(caps->cap_list); it; it = clist_next(it)) {
        auto* cap = static_cast<struct mailimap_capability*>(clist_content(it));
        if (cap->cap_type == MAILIMAP_CAPABILITY_NAME && strcasecmp(cap->cap_data.cap_name, name) == 0) found = true;
    }
    mailimap_capability_data_free(caps);
    return found;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void StartWatcher(ImapState& state, int socket) {
    state.stopSocket = fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (state.stopSocket < 0) return;
    state.watcher = std::thread([&state] {
        const int64_t timeoutMs = int64_t(std::max(state.server.timeoutSeconds, 1)) * 1000;
        while (!state.finished.load()) {
            const int64_t since = state.readSince.load();
            if (Stopped(state.server) || (since != 0 && NowMs() - since >= timeoutMs)) {
                shutdown(state.stopSocket, SHUT_RDWR);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

void EndWatcher(ImapState& state) {
    state.finished = true;
    if (state.watcher.joinable()) state.watcher.join();
    if (state.stopSocket >= 0) close(state.stopSocket);
    state.stopSocket = -1;
}

// The reason a step failed: the stop when it came, else the step's own.
std::string Reason(const ServerValues& server, const std::string& own) { return Stopped(server) ? "Abgebrochen." : own; }

// A layer between libetpan and the connection that guards libetpan against three kinds of answer.
// Its reader of literals ("{n}" and n bytes) takes a connection that ends on the way for "no bytes
// yet" and spins for ever: the end is reported as the error it is. It reserves a literal's memory
// as soon as the size is announced: a literal beyond any mail's size ends the connection. Its parser
// of parenthesised lists (BODYSTRUCTURE and the like) recurses once per level: a response line
// nested deeper than any mail needs ends the connection before libetpan sees it. Everything else
// passes through.
constexpr int kMaxAnswerNesting = 1000;
constexpr uint64_t kMaxLiteralBytes = uint64_t(1) << 30;

struct AnswerGuard {
    mailstream_low* inner = nullptr;
    ImapState* state = nullptr;
    bool failed = false;   // a read failed: the connection gives nothing more
    // Where the reading stands: open parentheses of the current line, inside a quoted string (and
    // after its backslash), reading a literal's size, its line end to come, its bytes to come.
    int depth = 0;
    bool quoted = false;
    bool escaped = false;
    bool inSize = false;
    bool sizeRead = false;
    uint64_t size = 0;
    uint64_t literalLeft = 0;
};

AnswerGuard& Guard(mailstream_low* s) { return *static_cast<AnswerGuard*>(s->data); }

bool RefuseNesting(AnswerGuard& g) {
    g.state->answerRefused = "Die Antwort des Servers ist zu tief verschachtelt und wird nicht gelesen.";
    return false;
}

// Bytes inside a literal, where only the parentheses of each line count (the rest of the reading
// stands still until the literal ends). A mail's bytes are most of what a connection reads: they are
// passed from one "(" to the next.
bool FollowLiteral(AnswerGuard& g, const char* bytes, size_t count) {
    const char* at = bytes;
    const char* const end = bytes + count;
    for (;;) {
        const char* open = static_cast<const char*>(std::memchr(at, '(', size_t(end - at)));
        const char* upTo = open ? open : end;
        if (const char* newline = static_cast<const char*>(memrchr(at, '\n', size_t(upTo - at)))) {
            g.depth = 0;
            at = newline + 1;
        }
        const auto closed = std::count(at, upTo, ')');
        g.depth = g.depth > closed ? int(g.depth - closed) : 0;
        if (!open) return true;
        if (++g.depth > kMaxAnswerNesting) return RefuseNesting(g);
        at = open + 1;
    }
}

// false, with the reason, when the bytes go beyond a limit. A literal's bytes are counted by their
// lines too, without quotes: what libetpan takes for a list cannot hide in what looks like a literal.
bool FollowAnswers(AnswerGuard& g, const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (g.literalLeft > 1) {
            // The literal's bytes in one run, but for its last, which ends it below.
            const size_t run = size_t(std::min<uint64_t>(g.literalLeft - 1, count - i));
            if (!FollowLiteral(g, bytes + i, run)) return false;
            g.literalLeft -= run;
            i += run;
            if (i == count) break;
        }
        const char c = bytes[i];
        const bool inLiteral = g.literalLeft > 0;
        if (inLiteral) --g.literalLeft;
        if (c == '\n') {
            if (!inLiteral && g.sizeRead) g.literalLeft = g.size;
            g.depth = 0;
            g.quoted = g.escaped = g.inSize = g.sizeRead = false;
            continue;
        }
        if (!inLiteral) {
            if (g.sizeRead) {
                if (c != '\r') g.sizeRead = false;   // "{n}" ends its line, or it was text
                continue;
            }
            if (g.inSize) {
                if (c >= '0' && c <= '9') g.size = std::min<uint64_t>(g.size * 10 + (uint64_t)(c - '0'), uint64_t(1) << 62);
                else g.sizeRead = c == '}';
                if (c < '0' || c > '9') g.inSize = false;
                // libetpan reserves the memory as soon as it has read the "}".
                if (g.sizeRead && g.size > kMaxLiteralBytes) {
                    g.state->answerRefused = "Der Server kündigt eine Antwort von mehr als " + std::to_string(kMaxLiteralBytes >> 30) +
                                 " GB an; sie wird nicht gelesen.";
                    return false;
                }
                continue;
            }
            if (g.quoted) {
                if (g.escaped) g.escaped = false;
                else if (c == '\\') g.escaped = true;
                else if (c == '"') g.quoted = false;
                continue;
            }
            if (c == '"') g.quoted = true;
            if (c == '{') {
                g.inSize = true;
                g.size = 0;
            }
        }
        if (c == '(' && ++g.depth > kMaxAnswerNesting) return RefuseNesting(g);
        if (c == ')' && g.depth > 0) --g.depth;
    }
    return true;
}

ssize_t GuardedRead(mailstream_low* s, void* buffer, size_t count) {
    AnswerGuard& g = Guard(s);
    // After a failed read the library may read again, and wait the time-out once more.
    if (g.failed) return -1;
    g.state->readSince = NowMs();
    const ssize_t n = mailstream_low_read(g.inner, buffer, count);
    g.state->readSince = 0;
    if ((n <= 0 && count > 0) || (n > 0 && !FollowAnswers(g, static_cast<const char*>(buffer), (size_t)n))) {
        g.failed = true;
        return -1;
    }
    return n;
}
ssize_t PassWrite(mailstream_low* s, const void* buffer, size_t count) { return mailstream_low_write(Guard(s).inner, buffer, count); }
int PassClose(mailstream_low* s) { return mailstream_low_close(Guard(s).inner); }
int PassGetFd(mailstream_low* s) { return mailstream_low_get_fd(Guard(s).inner); }
void PassFree(mailstream_low* s) {
    mailstream_low_free(Guard(s).inner);
    delete &Guard(s);
    free(s);   // as libetpan's own drivers do: the low stream is the driver's to free
}
void PassCancel(mailstream_low* s) { mailstream_low_cancel(Guard(s).inner); }
struct mailstream_cancel* PassGetCancel(mailstream_low* s) { return mailstream_low_get_cancel(Guard(s).inner); }
carray* PassCertificates(mailstream_low* s) { return mailstream_low_get_certificate_chain(Guard(s).inner); }
int PassIdle(mailstream_low*) { return -1; }   // IDLE is not used

mailstream_low_driver gGuardDriver = {GuardedRead, PassWrite,     PassClose,        PassGetFd, PassFree, PassCancel,
                                      PassGetCancel, PassCertificates, PassIdle,  PassIdle,  PassIdle};

// Puts the guard over the stream's connection; the protocol log moves up to it, so that each line
// is logged once (and a password as private).
void GuardAnswers(ImapState& state, mailstream* stream) {
    mailstream_low* inner = mailstream_get_low(stream);
    if (!inner) return;
    auto* guard = new AnswerGuard;
    guard->inner = inner;
    guard->state = &state;
    mailstream_low* low = mailstream_low_new(guard, &gGuardDriver);
    if (!low) {
        delete guard;
        return;
    }
    low->timeout = inner->timeout;
    low->privacy = inner->privacy;
    low->logger = inner->logger;
    low->logger_context = inner->logger_context;
    mailstream_set_low(stream, low);
    inner->logger = nullptr;
    inner->logger_context = nullptr;
}

mailimap_set* UidSet(const std::vector<int64_t>& uids, size_t from, size_t to) {
    mailimap_set* set = mailimap_set_new_empty();
    // Runs of consecutive UIDs as intervals keep the command short.
    size_t i = from;
    while (i < to) {
        size_t j = i;
        while (j + 1 < to && uids[j + 1] == uids[j] + 1) ++j;
        if (j == i) mailimap_set_add_single(set, static_cast<uint32_t>(uids[i]));
        else mailimap_set_add_interval(set, static_cast<uint32_t>(uids[i]), static_cast<uint32_t>(uids[j]));
        i = j + 1;
    }
    return set;
}

std::string FlagText(mailimap_flag* flag) {
    switch (flag->fl_type) {
    case MAILIMAP_FLAG_ANSWERED: return "\\Answered";
    case MAILIMAP_FLAG_FLAGGED: return "\\Flagged";
    case MAILIMAP_FLAG_DELETED: return "\\Deleted";
    case MAILIMAP_FLAG_SEEN: return "\\Seen";
    case MAILIMAP_FLAG_DRAFT: return "\\Draft";
    case MAILIMAP_FLAG_KEYWORD: return flag->fl_data.fl_keyword ? flag->fl_data.fl_keyword : "";
    case MAILIMAP_FLAG_EXTENSION: return std::string("\\") + (flag->fl_data.fl_extension ? flag->fl_data.fl_extension : "");
    default: return "";
    }
}

mailimap_flag* NewFlag(const std::string& flag) {
    if (strcasecmp(flag.c_str(), "\\Seen") == 0) return mailimap_flag_new_seen();
    if (strcasecmp(flag.c_str(), "\\Answered") == 0) return mailimap_flag_new_answered();
    if (strcasecmp(flag.c_str(), "\\Flagged") == 0) return mailimap_flag_new_flagged();
    if (strcasecmp(flag.c_str(), "\\Deleted") == 0) return mailimap_flag_new_deleted();
    if (strcasecmp(flag.c_str(), "\\Draft") == 0) return mailimap_flag_new_draft();
    return mailimap_flag_new_flag_keyword(strdup(flag.c_str()));
}

}  // namespace

void ImapDeleter::operator()(ImapState* state) const {
    // The TLS goodbye waits for the server's answer: on a connection that stopped answering, the
    // socket is shut first, so that it fails at once.
    if (state->broken && state->stopSocket >= 0) shutdown(state->stopSocket, SHUT_RDWR);
    EndWatcher(*state);
    if (state->imap) mailimap_free(state->imap);
    delete state;
}

ImapConnection ImapConnect(const ServerValues& server, std::string& error) {
    // The library writes with plain send(): a server gone (or a connection shut down by the stop) must
    // fail that write, not end the program with SIGPIPE.
    static std::once_flag ignorePipe;
    std::call_once(ignorePipe, [] { signal(SIGPIPE, SIG_IGN); });
    ImapConnection state(new ImapState);
    state->server = server;
    bool loopback = false;
    int fd = ConnectSocket(server, loopback, error);
    if (fd < 0) return nullptr;
    StartWatcher(*state, fd);

    state->imap = mailimap_new(0, nullptr);
    if (!state->imap) {
        close(fd);
        error = LibraryError(MAILIMAP_ERROR_MEMORY);
        return nullptr;
    }
    mailimap_set_timeout(state->imap, server.timeoutSeconds);
    if (server.log) mailimap_set_logger(state->imap, Logger, state.get());

    std::string host = server.host;
    mailstream* stream = nullptr;
    if (server.ssl) {
        stream = mailstream_ssl_open_with_callback_timeout(fd, server.timeoutSeconds, SetServerName, host.data());
        if (!stream) {
            close(fd);
            error = Reason(server, "Die verschlüsselte Verbindung zu " + host + " kam nicht zustande.");
            return nullptr;
        }
        std::string reason = CheckPeer(stream, host);
        if (!reason.empty()) {
            mailstream_close(stream);
            error = reason;
            return nullptr;
        }
    } else {
        stream = mailstream_socket_open_timeout(fd, server.timeoutSeconds);
        if (!stream) {
            close(fd);
            error = LibraryError(MAILIMAP_ERROR_MEMORY);
            return nullptr;
        }
    }
    mailstream_low_set_timeout(mailstream_get_low(stream), server.timeoutSeconds);
    GuardAnswers(*state, stream);
    int rc = mailimap_connect(state->imap, stream);
    if (Failed(rc)) {
        error = CommandError(*state, rc);
        return nullptr;
    }
    if (!server.ssl) {
        if (!HasCapability(state->imap, "STARTTLS")) {
            if (!loopback) {
                error = "Der Server bietet keine verschlüsselte Verbindung (STARTTLS) an.";
                return nullptr;
            }
            return state;
        }
        rc = mailimap_socket_starttls_with_callback(state->imap, SetServerName, host.data());
        if (Failed(rc)) {
            error = "STARTTLS ist fehlgeschlagen: " + CommandError(*state, rc);
            return nullptr;
        }
        std::string reason = CheckPeer(state->imap->imap_stream, host);
        if (!reason.empty()) {
            error = reason;
            return nullptr;
        }
        mailstream_low_set_timeout(mailstream_get_low(state->imap->imap_stream), server.timeoutSeconds);
        GuardAnswers(*state, state->imap->imap_stream);
    }
    return state;
}

bool ImapLogin(ImapState& state, std::string& error) {
    int rc = mailimap_login(state.imap, state.server.login.c_str(), state.server.password.c_str());
    if (Failed(rc)) {
        error = CommandError(state, rc);
        return false;
    }
    return true;
}

bool ImapListFolders(ImapState& state, std::vector<std::string>& folders, std::string& error) {
    clist* list = nullptr;
    int rc = mailimap_list(state.imap, "", "*", &list);
    if (Failed(rc)) {
        error = CommandError(state, rc);
        return false;
    }
    if (!list) return true;
    for (clistiter* it = clist_begin(list); it; it = clist_next(it)) {
        auto* box = static_cast<mailimap_mailbox_list*>(clist_content(it));
        if (box->mb_name) folders.push_back(FolderFromWire(box->mb_name));
    }
    mailimap_list_result_free(list);
    return true;
}

bool ImapOpenFolder(ImapState& state, const std::string& folder, bool readOnly, ImapFolderInfo& info,
                    std::string& error) {
    std::string wire = FolderToWire(folder);
    int rc = readOnly ? mailimap_examine(state.imap, wire.c_str()) : mailimap_select(state.imap, wire.c_str());
    if (Failed(rc)) {
        error = CommandError(state, rc);
        return false;
    }
    info = {};
    if (mailimap_selection_info* sel = state.imap->imap_selection_info) {
        info.exists = sel->sel_exists;
        info.uidValidity = sel->sel_uidvalidity;
        info.uidNext = sel->sel_uidnext;
    }
    return true;
}

bool ImapSearchUids(ImapState& state, const std::string& criterion, std::vector<int64_t>& uids, std::string& error) {
    mailimap_search_key* key = nullptr;
    if (strcasecmp(criterion.c_str(), "UNSEEN") == 0)
        key = mailimap_search_key_new(MAILIMAP_SEARCH_KEY_UNSEEN, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
    else
        key = mailimap_search_key_new_all();
    clist* result = nullptr;
    int rc = mailimap_uid_search(state.imap, nullptr, key, &result);
    mailimap_search_key_free(key);
    if (Failed(rc)) {
        error = CommandError(state, rc);
        return false;
    }
    if (result) {
        for (clistiter* it = clist_begin(result); it; it = clist_next(it))
            uids.push_back(*static_cast<uint32_t*>(clist_content(it)));
        mailimap_search_result_free(result);
    }
    return true;
}

bool ImapFetchMessages(ImapState& state, const std::vector<int64_t>& uids, size_t batchSize,
                       const std::function<void(ImapMessage&)>& sink, std::string& error, bool headersOnly) {
    if (batchSize == 0) batchSize = 100;
    for (size_t from = 0; from < uids.size(); from += batchSize) {
        size_t to = std::min(uids.size(), from + batchSize);
        mailimap_fetch_type* type = mailimap_fetch_type_new_fetch_att_list_empty();
        mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_uid());
        mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_flags());
        mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_rfc822_size());
        mailimap_section* section = headersOnly ? mailimap_section_new_header() : mailimap_section_new(nullptr);
        mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_body_peek_section(section));
        mailimap_set* set = UidSet(uids, from, to);
        clist* result = nullptr;
        int rc = mailimap_uid_fetch(state.imap, set, type, &result);
        mailimap_set_free(set);
        mailimap_fetch_type_free(type);
        if (Failed(rc)) {
            error = CommandError(state, rc);
            return false;
        }
        if (!result) continue;
        for (clistiter* it = clist_begin(result); it; it = clist_next(it)) {
            auto* att = static_cast<mailimap_msg_att*>(clist_content(it));
            ImapMessage message;
            for (clistiter* ai = clist_begin(att->att_list); ai; ai = clist_next(ai)) {
                auto* item = static_cast<mailimap_msg_att_item*>(clist_content(ai));
                if (item->att_type == MAILIMAP_MSG_ATT_ITEM_DYNAMIC) {
                    if (!item->att_data.att_dyn->att_list) continue;
                    for (clistiter* fi = clist_begin(item->att_data.att_dyn->att_list); fi; fi = clist_next(fi)) {
                        auto* fetched = static_cast<mailimap_flag_fetch*>(clist_content(fi));
                        if (fetched->fl_type == MAILIMAP_FLAG_FETCH_OTHER && fetched->fl_flag)
                            message.flags.push_back(FlagText(fetched->fl_flag));
                        else if (fetched->fl_type == MAILIMAP_FLAG_FETCH_RECENT)
                            message.flags.push_back("\\Recent");
                    }
                } else if (item->att_type == MAILIMAP_MSG_ATT_ITEM_STATIC) {
                    mailimap_msg_att_static* st = item->att_data.att_static;
                    if (st->att_type == MAILIMAP_MSG_ATT_UID) message.uid = st->att_data.att_uid;
                    else if (st->att_type == MAILIMAP_MSG_ATT_RFC822_SIZE) message.size = st->att_data.att_rfc822_size;
                    else if (st->att_type == MAILIMAP_MSG_ATT_BODY_SECTION && st->att_data.att_body_section->sec_body_part)
                        message.raw.assign(st->att_data.att_body_section->sec_body_part,
                                           st->att_data.att_body_section->sec_length);
                }
            }
            sink(message);
        }
        mailimap_fetch_list_free(result);
    }
    return true;
}

bool ImapStoreFlag(ImapState& state, int64_t uid, const std::string& flag, bool set, std::string& error) {
    mailimap_flag_list* flags = mailimap_flag_list_new_empty();
    mailimap_flag_list_add(flags, NewFlag(flag));
    mailimap_store_att_flags* att =
        set ? mailimap_store_att_flags_new_add_flags_silent(flags) : mailimap_store_att_flags_new_remove_flags_silent(flags);
    mailimap_set* uidSet = mailimap_set_new_single(static_cast<uint32_t>(uid));
    int rc = mailimap_uid_store(state.imap, uidSet, att);
    mailimap_set_free(uidSet);
    mailimap_store_att_flags_free(att);
    if (Failed(rc)) {
        error = CommandError(state, rc);
        return false;
    }
    return true;
}

bool ImapAppend(ImapState& state, const std::string& folder, const std::string& raw, bool seen, std::string& error) {
    std::string wire = FolderToWire(folder);
    mailimap_flag_list* flags = nullptr;
    if (seen) {
        flags = mailimap_flag_list_new_empty();
        mailimap_flag_list_add(flags, mailimap_flag_new_seen());
    }
    int rc = mailimap_append(state.imap, wire.c_str(), flags, nullptr, raw.data(), raw.size());
    if (flags) mailimap_flag_list_free(flags);
    if (Failed(rc)) {
        error = CommandError(state, rc);
        return false;
    }
    return true;
}

void ImapLogout(ImapState& state) {
    if (!state.broken && state.imap && state.imap->imap_stream) mailimap_logout(state.imap);
}

}  // namespace maillib

