// Parsing fetched mails in worker processes. GMime's objects take GLib's process-wide locks and
// counters at every creation and disposal, so that parsers on several threads of one process spend
// more time waiting for each other than parsing: four threads parse about 1.6 times as fast as one
// for 2.5 times the processor time. Processes of their own parse side by side without that.
//
// A request is a batch: its count and each mail's raw bytes; the worker reads the whole batch before
// it answers, so that neither side waits on a full socket for the other, then answers each mail in
// order. Numbers are 8 bytes in the machine's order (both sides are this program on this machine),
// texts their length and their bytes.
#include "platform/mail/parse_worker_internal.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/process/process.h"

namespace maillib {

namespace {

std::mutex gWorkerLock;
std::string gWorkerProgram;

// More than any batch, list or field holds: anything beyond is a broken connection.
constexpr uint64_t kMostMailsPerRequest = 100000;
constexpr uint64_t kMostListItems = uint64_t(1) << 24;
constexpr uint64_t kLongestField = uint64_t(4) << 30;

void PutNumber(std::string& out, uint64_t number) { out.append(reinterpret_cast<const char*>(&number), sizeof number); }
void PutText(std::string& out, const std::string& text) {
    PutNumber(out, text.size());
    out += text;
}

bool SendAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// Reads numbers and texts from a descriptor through a buffer.
class Reader {
public:
    explicit Reader(int fd) : fd_(fd) {}
    // false at the end of the input or on an error; ended() tells the first from the second when
    // nothing of the value was read.
    bool Number(uint64_t& number) {
        char bytes[sizeof number];
        if (!Bytes(bytes, sizeof bytes)) return false;
        std::memcpy(&number, bytes, sizeof number);
        return true;
    }
    bool Text(std::string& text) {
        uint64_t length = 0;
        if (!Number(length) || length > kLongestField) return false;
        text.resize(size_t(length));
        return Bytes(text.data(), text.size());
    }
    bool EndedCleanly() const { return ended_ && !partial_; }

private:
    bool Bytes(char* into, size_t count) {
        partial_ = false;
        size_t have = 0;
        while (have < count) {
            if (at_ == filled_) {
                const ssize_t n = read(fd_, buffer_, sizeof buffer_);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    ended_ = n == 0;
                    partial_ = have > 0;
                    return false;
                }
                at_ = 0;
                filled_ = size_t(n);
            }
            const size_t take = std::min(count - have, filled_ - at_);
            std::memcpy(into + have, buffer_ + at_, take);
            at_ += take;
            have += take;
        }
        return true;
    }

    int fd_;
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
    if (!in.Number(count) || count > kMostListItems) return false;
    m.attachments.resize(size_t(count));
    for (MailAttachmentInfo& attachment : m.attachments) {
        uint64_t size = 0;
        if (!in.Text(attachment.name) || !in.Number(size)) return false;
        attachment.size = int64_t(size);
    }
    if (!in.Number(count) || count > kMostListItems) return false;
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
    Reader reader(in);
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

MailParseWorker::~MailParseWorker() { End(); }

void MailParseWorker::End() {
    if (connection_ >= 0) close(connection_);   // the worker's input ends: it ends
    connection_ = -1;
    if (program_ != 0) proc::CloseProgram(program_);
    program_ = 0;
}

bool MailParseWorker::Start() {
    if (tried_) return program_ != 0;
    tried_ = true;
    std::string program;
    {
        std::lock_guard<std::mutex> lock(gWorkerLock);
        program = gWorkerProgram;
    }
    if (program.empty()) return false;
    program_ = proc::RunConnectedProgram(program, {}, connection_);
    return program_ != 0;
}

size_t MailParseWorker::Parse(std::vector<FetchedMail>& batch) {
    size_t answered = 0;
    if (Start()) {
        try {
            std::string request;
            PutNumber(request, batch.size());
            for (const FetchedMail& mail : batch) PutText(request, mail.message.raw);
            Reader reader(connection_);
            if (SendAll(connection_, request))
                while (answered < batch.size() && ReadParsed(reader, batch[answered])) ++answered;
        } catch (const std::exception&) {
        }
        if (answered < batch.size()) End();   // a worker that failed once is not asked again
    }
    for (size_t i = answered; i < batch.size(); ++i) ParseOneFetchedMail(batch[i]);
    return answered;
}

size_t ParseFetchedMails(std::vector<FetchedMail>& mails) {
    MailParseWorker worker;
    return worker.Parse(mails);
}

}  // namespace maillib
