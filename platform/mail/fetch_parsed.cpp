// Fetching and parsing side by side: the server's answer for the next batch is awaited while worker
// threads parse the last one, so that parsing costs little of the fetch's speed. The workers live for
// the whole call, so that their parsers and memory are reused from batch to batch.
#include "platform/mail/mail_lib.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace maillib {

namespace {

class ParsePool {
public:
    explicit ParsePool(size_t workers) {
        for (size_t i = 0; i < workers; ++i) threads_.emplace_back([this, i] { Work(i); });
    }
    ~ParsePool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    // Hands the batch to the workers; Wait() returns once every mail of it is parsed.
    void Start(std::vector<FetchedMail>* batch) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            batch_ = batch;
            ++generation_;
            busy_ = threads_.size();
        }
        wake_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        batch_ = nullptr;
    }

private:
    void Work(size_t index) {
        size_t seen = 0;
        for (;;) {
            std::vector<FetchedMail>* batch;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) return;
                seen = generation_;
                batch = batch_;
            }
            for (size_t i = index; i < batch->size(); i += threads_.size()) {
                FetchedMail& mail = (*batch)[i];
                mail.parsed = ParseMail(mail.message.raw, mail.mail, mail.parseError);
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (--busy_ == 0) done_.notify_all();
            }
        }
    }
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<FetchedMail>* batch_ = nullptr;
    size_t generation_ = 0;
    size_t busy_ = 0;
    bool stopping_ = false;
};

}  // namespace

bool ImapFetchParsed(ImapState& imap, const std::vector<int64_t>& uids, size_t batchSize,
                     const std::function<void(FetchedMail&)>& sink, std::string& error) {
    if (batchSize == 0) batchSize = 100;
    BindMailLibrary();
    ParsePool pool(std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    std::vector<FetchedMail> parsing;
    bool pending = false;
    auto deliver = [&] {
        if (!pending) return;
        pool.Wait();
        pending = false;
        for (FetchedMail& mail : parsing) sink(mail);
    };
    for (size_t from = 0; from < uids.size(); from += batchSize) {
        std::vector<int64_t> slice(uids.begin() + from, uids.begin() + std::min(uids.size(), from + batchSize));
        std::vector<FetchedMail> fetched;
        fetched.reserve(slice.size());
        const bool ok = ImapFetchMessages(imap, slice, slice.size(), [&fetched](ImapMessage& m) {
            fetched.emplace_back();
            fetched.back().message = std::move(m);
        }, error);
        deliver();
        if (!ok) return false;
        parsing = std::move(fetched);
        pool.Start(&parsing);
        pending = true;
    }
    deliver();
    return true;
}

}  // namespace maillib
