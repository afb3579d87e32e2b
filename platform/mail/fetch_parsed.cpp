// Fetching and parsing side by side: one thread keeps the connection busy with the next batch,
// another parses the batch before with GMime, and the caller makes the bodies' plain text and hands
// the mails on, so that parsing and whatever the caller does with the mails cost little of the
// fetch's speed. GMime's parsing stays on one thread: its objects share locks and counters between
// threads, and parsers on several threads were slower together than one alone. At most one batch
// waits between two stages: the memory stays flat however many mails there are.
#include "platform/mail/mail_lib.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace maillib {

namespace {

// Takes batches from one stage and hands them to the next; at most one waits between two stages.
class Stage {
public:
    template <typename Work>
    void Run(Work work) {
        thread_ = std::thread(std::move(work));
    }
    // The producer: false when the consumer is gone.
    bool Put(std::vector<FetchedMail>&& batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return batches_.empty() || consumerGone_; });
        if (consumerGone_) return false;
        batches_.push_back(std::move(batch));
        lock.unlock();
        changed_.notify_all();
        return true;
    }
    void End(bool failed, const std::string& error) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
            failed_ = failed;
            error_ = error;
        }
        changed_.notify_all();
    }
    // The consumer: false when the producer ended and nothing waits.
    bool Take(std::vector<FetchedMail>& batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !batches_.empty() || ended_; });
        if (batches_.empty()) return false;
        batch = std::move(batches_.front());
        batches_.pop_front();
        lock.unlock();
        changed_.notify_all();
        return true;
    }
    bool Failed(std::string& error) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failed_) error = error_;
        return failed_;
    }
    // The consumer leaves; the producer's thread is joined.
    ~Stage() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            consumerGone_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<FetchedMail>> batches_;
    bool ended_ = false;
    bool failed_ = false;
    bool consumerGone_ = false;
    std::string error_;
};

}  // namespace

bool ImapFetchParsed(ImapState& imap, const std::vector<int64_t>& uids, size_t batchSize,
                     const std::function<void(FetchedMail&)>& sink, std::string& error) {
    if (batchSize == 0) batchSize = 100;
    BindMailLibrary();
    // Three stages on three threads: fetching, GMime's parsing, and on the caller's thread the plain
    // text of the body and the sink. Declared in this order, they end from the last stage back.
    Stage fetched;
    Stage parsed;
    fetched.Run([&] {
        for (size_t from = 0; from < uids.size(); from += batchSize) {
            std::vector<int64_t> slice(uids.begin() + from, uids.begin() + std::min(uids.size(), from + batchSize));
            std::vector<FetchedMail> batch;
            batch.reserve(slice.size());
            std::string fetchError;
            const bool ok = ImapFetchMessages(imap, slice, slice.size(), [&batch](ImapMessage& m) {
                batch.emplace_back();
                batch.back().message = std::move(m);
            }, fetchError);
            if (!ok) {
                fetched.End(true, fetchError);
                return;
            }
            if (!batch.empty() && !fetched.Put(std::move(batch))) break;
        }
        fetched.End(false, "");
    });
    parsed.Run([&] {
        std::vector<FetchedMail> batch;
        while (fetched.Take(batch)) {
            for (FetchedMail& mail : batch)
                mail.parsed = ParseMailWithoutText(mail.message.raw, mail.mail, mail.parseError);
            if (!parsed.Put(std::move(batch))) break;
        }
        parsed.End(false, "");
    });
    std::vector<FetchedMail> batch;
    while (parsed.Take(batch))
        for (FetchedMail& mail : batch) {
            if (mail.parsed) mail.mail.bodyPLAIN = HtmlToText(mail.mail.bodyHTML);
            sink(mail);
        }
    return !fetched.Failed(error);
}

}  // namespace maillib
