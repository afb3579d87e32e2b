// Parsing fetched mails in worker processes. GMime's objects take GLib's process-wide locks and
// counters at every creation and disposal, so that parsers on several threads of one process spend
// more time waiting for each other than parsing: four threads parse about 1.6 times as fast as one
// for 2.5 times the processor time. Processes of their own parse side by side without that.
//
// A request is a batch: its count and each mail's raw bytes; the worker reads the whole batch before
// it answers, so that neither side waits on a full socket for the other, then answers each mail in
// order. Numbers are 8 bytes in the machine's order (both sides are this program on this machine),
// texts their length and their bytes.
//
// The worker is trusted with nothing: the batch goes out from the mails' own bytes (no copy), the
// answer must come by the batch's deadline and stay within what a parse of the batch can make. A
// worker that fails either is killed and the program parses the batch itself.
#include "platform/mail/parse_worker_internal.h"
#include "platform/mail/parse_worker.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/process/process.h"

namespace maillib {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex gWorkerLock;
std::string gWorkerProgram;
MailParseDeadlineRule gDeadline;
// The handles of the workers running now, and how often EndMailParseWorkers ended them: a fetch
// under way then starts none after.
std::set<int64_t> gRunningWorkers;
uint64_t gWorkersEnded = 0;

// More than any batch or list holds: anything beyond is a broken connection.
constexpr uint64_t kMostMailsPerRequest = 100000;
constexpr uint64_t kMostListItems = uint64_t(1) << 24;
// A mail the fetch sends is at most this long (the worker's bound on a request's texts).
constexpr uint64_t kLongestMail = uint64_t(4) << 30;
// What a parse makes of a batch: a text's HTML escapes may take six bytes for one, a charset's
// conversion three; the answer as a whole gets eight times the batch's bytes, and a little for each
// mail's own texts (the error, the markup of an empty body).
constexpr uint64_t kAnswerPerSentByte = 8;
constexpr uint64_t kAnswerPerMail = 64 * 1024;

void PutNumber(std::string& out, uint64_t number) { out.append(reinterpret_cast<const char*>(&number), sizeof number); }
void PutText(std::string& out, const std::string& text) {
    PutNumber(out, text.size());
    out += text;
}

// How often a wait looks at its stop flag: the flag comes without a wake-up.
constexpr int kStopLookMs = 50;

// Waits until fd is ready for events (or broken) by the deadline; none: no limit. false once stop is
// set, as past the deadline.
bool WaitReady(int fd, short events, const std::optional<Clock::time_point>& deadline, const std::atomic<bool>* stop) {
    for (;;) {
        if (stop && stop->load()) return false;
        int timeoutMs = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) return false;
            timeoutMs = int(std::min<int64_t>(left, INT_MAX));
        }
        if (stop) timeoutMs = timeoutMs < 0 ? kStopLookMs : std::min(timeoutMs, kStopLookMs);
        pollfd watched{fd, events, 0};
        const int n = poll(&watched, 1, timeoutMs);
        if (n > 0) return true;   // ready, or an error or hang-up the next call reports
        if (n < 0 && errno != EINTR) return false;
        // Interrupted or timed out: the next round finds the deadline passed or waits on.
    }
}

bool SendAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitReady(fd, POLLOUT, std::nullopt, nullptr)) continue;
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// Sends the pieces in their order by the deadline, unless stopped (on a descriptor that does not
// block). The pieces are used up on the way.
bool SendPieces(int fd, std::vector<iovec>& pieces, Clock::time_point deadline, const std::atomic<bool>* stop) {
    size_t first = 0;
    while (first < pieces.size()) {
        if (pieces[first].iov_len == 0) {
            ++first;
            continue;
        }
        msghdr message{};
        message.msg_iov = &pieces[first];
        message.msg_iovlen = std::min<size_t>(pieces.size() - first, IOV_MAX);
        const ssize_t n = sendmsg(fd, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitReady(fd, POLLOUT, deadline, stop)) return false;
            continue;
        }
        if (n <= 0) return false;
        for (size_t left = size_t(n); left > 0;) {
            iovec& piece = pieces[first];
            const size_t taken = std::min(left, piece.iov_len);
            piece.iov_base = static_cast<char*>(piece.iov_base) + taken;
            piece.iov_len -= taken;
            left -= taken;
            if (piece.iov_len == 0) ++first;
        }
    }
    return true;
}

// Reads numbers and texts from a descriptor through a buffer, by a deadline when one is given and
// until a stop: no text longer than longestText, all of them within the budget of bytes.
class Reader {
public:
    Reader(int fd, uint64_t longestText, uint64_t budget, std::optional<Clock::time_point> deadline = std::nullopt,
           const std::atomic<bool>* stop = nullptr)
        : fd_(fd), longestText_(longestText), budget_(budget), deadline_(deadline), stop_(stop) {}
    // false at the end of the input, on an error, past the deadline or the budget, or stopped; EndedCleanly()
    // tells the first from the others when nothing of the value was read.
    bool Number(uint64_t& number) {
        char bytes[sizeof number];
        if (!Bytes(bytes, sizeof bytes)) return false;
        std::memcpy(&number, bytes, sizeof number);
        return true;
    }
    bool Text(std::string& text) {
        uint64_t length = 0;
        if (!Number(length) || length > longestText_ || length > budget_) return false;
        budget_ -= length;
        // Room as the bytes come: a length announced is no reason to take its memory.
        text.clear();
        text.reserve(size_t(std::min<uint64_t>(length, sizeof buffer_)));
        while (text.size() < length) {
            if (at_ == filled_ && !Fill()) return false;
            const size_t take = size_t(std::min<uint64_t>(length - text.size(), filled_ - at_));
            text.append(buffer_ + at_, take);
            at_ += take;
        }
        return true;
    }
    // A count of items that each take at least itemBytes of the budget.
    bool Count(uint64_t& count, uint64_t most, uint64_t itemBytes) {
        if (!Number(count) || count > most || count > budget_ / itemBytes) return false;
        budget_ -= count * itemBytes;
        return true;
    }
    bool EndedCleanly() const { return ended_ && !partial_; }

private:
    bool Fill() {
        for (;;) {
            const ssize_t n = read(fd_, buffer_, sizeof buffer_);
            if (n > 0) {
                at_ = 0;
                filled_ = size_t(n);
                return true;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitReady(fd_, POLLIN, deadline_, stop_)) continue;
            ended_ = n == 0;
            return false;
        }
    }
    bool Bytes(char* into, size_t count) {
        partial_ = false;
        size_t have = 0;
        while (have < count) {
            if (at_ == filled_ && !Fill()) {
                partial_ = have > 0;
                return false;
            }
            const size_t take = std::min(count - have, filled_ - at_);
            std::memcpy(into + have, buffer_ + at_, take);
            at_ += take;
            have += take;
        }
        return true;
    }

    int fd_;
    const uint64_t longestText_;
    uint64_t budget_;
    std::optional<Clock::time_point> deadline_;
    const std::atomic<bool>* stop_;
    char buffer_[64 * 1024];
    size_t at_ = 0;
    size_t filled_ = 0;
    bool ended_ = false;
    bool partial_ = false;
};

void PutParsed(std::string& out, const FetchedMail& mail) {
    PutNumber(out, mail.parsed ? 1 : 0);
    PutText(out, mail.parseError);
    const ParsedMail& m = mail.mail;
    for (const std::string* text : {&m.fromName, &m.fromAddress, &m.subject, &m.date, &m.bodyHTML, &m.bodyPLAIN})
        PutText(out, *text);
    PutNumber(out, m.attachments.size());
    for (const MailAttachmentInfo& attachment : m.attachments) {
        PutText(out, attachment.name);
        PutNumber(out, uint64_t(attachment.size));
    }
    PutNumber(out, m.inlineParts.size());
    for (const MailInlinePart& part : m.inlineParts) {
        PutText(out, part.contentId);
        PutText(out, part.mimeType);
        PutText(out, part.bytes);
    }
}

bool ReadParsed(Reader& in, FetchedMail& mail) {
    uint64_t parsed = 0, count = 0;
    ParsedMail m;
    std::string error;
    if (!in.Number(parsed) || parsed > 1 || !in.Text(error)) return false;
    for (std::string* text : {&m.fromName, &m.fromAddress, &m.subject, &m.date, &m.bodyHTML, &m.bodyPLAIN})
        if (!in.Text(*text)) return false;
    if (!in.Count(count, kMostListItems, sizeof(MailAttachmentInfo))) return false;
    m.attachments.resize(size_t(count));
    for (MailAttachmentInfo& attachment : m.attachments) {
        uint64_t size = 0;
        if (!in.Text(attachment.name) || !in.Number(size)) return false;
        attachment.size = int64_t(size);
    }
    if (!in.Count(count, kMostListItems, sizeof(MailInlinePart))) return false;
    m.inlineParts.resize(size_t(count));
    for (MailInlinePart& part : m.inlineParts)
        if (!in.Text(part.contentId) || !in.Text(part.mimeType) || !in.Text(part.bytes)) return false;
    mail.mail = std::move(m);
    mail.parsed = parsed == 1;
    mail.parseError = std::move(error);
    return true;
}

}  // namespace

void SetMailParseWorker(const std::string& program) {
    std::lock_guard<std::mutex> lock(gWorkerLock);
    gWorkerProgram = program;
}

MailParseDeadlineRule SetMailParseDeadline(const MailParseDeadlineRule& rule) {
    std::lock_guard<std::mutex> lock(gWorkerLock);
    const MailParseDeadlineRule before = gDeadline;
    gDeadline = rule;
    return before;
}

std::chrono::milliseconds MailParseDeadline(uint64_t batchBytes) {
    std::lock_guard<std::mutex> lock(gWorkerLock);
    const uint64_t mib = (batchBytes + (uint64_t(1) << 20) - 1) >> 20;
    return std::chrono::milliseconds(gDeadline.baseMs + int64_t(mib) * gDeadline.perMiBMs);
}

void EndMailParseWorkers() {
    std::lock_guard<std::mutex> lock(gWorkerLock);
    ++gWorkersEnded;
    for (int64_t program : gRunningWorkers) proc::KillProgramAtOnce(program);
}

void ParseOneFetchedMail(FetchedMail& mail) {
    try {
        mail.parsed = ParseMailWithOwnText(mail.message.raw, mail.mail, mail.parseError);
    } catch (const std::exception&) {
        mail.mail = {};
        mail.parsed = false;
        mail.parseError = "Die Nachricht ist nicht lesbar.";
    }
}

bool ServeMailParseRequests(int in, int out) {
    Reader reader(in, kLongestMail, UINT64_MAX);
    try {
        for (;;) {
            uint64_t count = 0;
            if (!reader.Number(count)) return reader.EndedCleanly();
            if (count > kMostMailsPerRequest) return false;
            std::vector<FetchedMail> batch(static_cast<size_t>(count));
            for (FetchedMail& mail : batch)
                if (!reader.Text(mail.message.raw)) return false;
            std::string answer;
            for (FetchedMail& mail : batch) {
                ParseOneFetchedMail(mail);
                mail.message.raw.clear();
                mail.message.raw.shrink_to_fit();
                PutParsed(answer, mail);
                mail.mail = {};
            }
            if (!SendAll(out, answer)) return false;
        }
    } catch (const std::exception&) {
        return false;   // out of memory: the program parses the rest itself
    }
}

namespace {
uint64_t WorkersEndedSoFar() {
    std::lock_guard<std::mutex> lock(gWorkerLock);
    return gWorkersEnded;
}
}  // namespace

MailParseWorker::MailParseWorker() : endedBefore_(WorkersEndedSoFar()) {}

MailParseWorker::~MailParseWorker() { End(); }

// Killed, not asked to end: a worker that hangs would outlive the fetch, and one that is idle loses
// nothing. Reaped before the handle is let go of.
void MailParseWorker::End() {
    if (connection_ >= 0) close(connection_);
    connection_ = -1;
    if (program_ == 0) return;
    {
        std::lock_guard<std::mutex> lock(gWorkerLock);
        gRunningWorkers.erase(program_);
    }
    proc::KillProgramAtOnce(program_);
    proc::CloseProgram(program_);
    program_ = 0;
}

bool MailParseWorker::Start() {
    if (tried_) return program_ != 0;
    tried_ = true;
    {
        // Started and known in one step: EndMailParseWorkers misses none that runs.
        std::lock_guard<std::mutex> lock(gWorkerLock);
        if (gWorkerProgram.empty() || gWorkersEnded != endedBefore_) return false;
        program_ = proc::RunConnectedProgram(gWorkerProgram, {}, connection_);
        if (program_ == 0) return false;
        gRunningWorkers.insert(program_);
    }
    const int flags = fcntl(connection_, F_GETFL);
    if (flags < 0 || fcntl(connection_, F_SETFL, flags | O_NONBLOCK) != 0) {
        End();
        return false;
    }
    return true;
}

size_t MailParseWorker::Parse(std::vector<FetchedMail>& batch, const std::atomic<bool>* stop) {
    auto stopped = [stop] { return stop && stop->load(); };
    size_t answered = 0;
    if (!stopped() && Start()) {
        try {
            // The count, then each mail's length and its own bytes.
            std::vector<uint64_t> numbers;
            numbers.reserve(batch.size() + 1);
            numbers.push_back(batch.size());
            std::vector<iovec> pieces;
            pieces.reserve(2 * batch.size() + 1);
            pieces.push_back({&numbers.back(), sizeof(uint64_t)});
            uint64_t sent = 0;
            for (FetchedMail& mail : batch) {
                numbers.push_back(mail.message.raw.size());
                pieces.push_back({&numbers.back(), sizeof(uint64_t)});
                pieces.push_back({mail.message.raw.data(), mail.message.raw.size()});
                sent += mail.message.raw.size();
            }
            const Clock::time_point deadline = Clock::now() + MailParseDeadline(sent);
            const uint64_t answerBound = kAnswerPerSentByte * sent + kAnswerPerMail * batch.size();
            Reader reader(connection_, answerBound, answerBound, deadline, stop);
            if (SendPieces(connection_, pieces, deadline, stop))
                while (answered < batch.size() && ReadParsed(reader, batch[answered])) ++answered;
        } catch (const std::exception&) {
        }
        if (answered < batch.size()) {
            End();   // a worker that failed once, or was stopped, is not asked again
            answered = 0;
        }
    }
    for (size_t i = answered; i < batch.size(); ++i) ParseOneFetchedMail(batch[i]);
    return answered;
}

size_t ParseFetchedMails(std::vector<FetchedMail>& mails) {
    MailParseWorker worker;
    return worker.Parse(mails);
}

}  // namespace maillib
