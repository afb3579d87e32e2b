// Fetching and parsing side by side: fetchers keep their connections busy with the next batches,
// one thread parses the batch before with GMime, and the caller hands the mails on, so that parsing
// and whatever the caller does with the mails cost little of the fetch's speed. The parse keeps the
// mail's own plain text and leaves the text of an HTML-only mail to be made when it is needed: that
// would cost the HTML parser more than GMime's parse of the whole mail. A long fetch can use a second
// connection: the server then works on two batches at once, and the batches still reach the parser
// in order. GMime's parsing stays on one thread: its objects share locks and counters between
// threads, and parsers on several threads were slower together than one alone. Only a few batches
// wait between two stages: the memory stays flat however many mails there are.
#include "platform/mail/mail_lib.h"
#include "platform/mail/handoff.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace maillib {

namespace {

// Batches by number between the fetchers and the parser: a fetcher claims the next number, the
// parser takes them in order. A fetcher claims no number further than the window ahead of the parser.
// A helper connection that fails gives its number back for another fetcher; a failure of the main
// connection ends the run after the batches before it.
class BatchOrder {
public:
    BatchOrder(size_t count, size_t window) : count_(count), window_(window) {}
    // false when nothing is left: every number fetched, or a number claimed by another fetcher that
    // can still give it back is waited for.
    bool Claim(size_t& index) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] {
            return !returned_.empty() || (next_ < count_ && next_ < taken_ + window_) || (next_ >= count_ && claimed_ == 0) ||
                   failed_ || gone_;
        });
        if (failed_ || gone_) return false;
        if (!returned_.empty()) {
            index = *returned_.begin();
            returned_.erase(returned_.begin());
        } else if (next_ < count_) {
            index = next_++;
        } else {
            return false;
        }
        ++claimed_;
        return true;
    }
    void Deliver(size_t index, std::vector<FetchedMail>&& batch) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ready_[index] = std::move(batch);
            --claimed_;
        }
        changed_.notify_all();
    }
    void GiveBack(size_t index) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            returned_.insert(index);
            --claimed_;
        }
        changed_.notify_all();
    }
    void Fail(const std::string& error) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failed_) error_ = error;
            failed_ = true;
        }
        changed_.notify_all();
    }
    // The parser: false when all batches are taken, or the run failed before the next one.
    bool Take(std::vector<FetchedMail>& batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return ready_.count(taken_) > 0 || failed_ || taken_ >= count_; });
        auto it = ready_.find(taken_);
        if (it == ready_.end()) return false;
        batch = std::move(it->second);
        ready_.erase(it);
        ++taken_;
        lock.unlock();
        changed_.notify_all();
        return true;
    }
    void Leave() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            gone_ = true;
        }
        changed_.notify_all();
    }
    bool Failed(std::string& error) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failed_) error = error_;
        return failed_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const size_t count_;
    const size_t window_;
    size_t next_ = 0;
    size_t taken_ = 0;
    size_t claimed_ = 0;   // claimed, neither delivered nor given back
    std::set<size_t> returned_;
    std::map<size_t, std::vector<FetchedMail>> ready_;
    bool failed_ = false;
    bool gone_ = false;
    std::string error_;
};

// The threads of a call; on leaving, the consumers' sides are gone and the threads are joined.
struct Threads {
    std::function<void()> leave;
    std::vector<std::thread> list;
    ~Threads() {
        leave();
        for (std::thread& thread : list)
            if (thread.joinable()) thread.join();
    }
};

// Fetches claimed batches until none is left. false when a fetch failed; the batch's number is then
// still claimed and left to the caller.
bool FetchClaimed(ImapState& imap, const std::vector<int64_t>& uids, size_t batchSize, BatchOrder& order,
                  size_t& failedIndex, std::string& error) {
    size_t index = 0;
    while (order.Claim(index)) {
        const size_t from = index * batchSize;
        std::vector<int64_t> slice(uids.begin() + from, uids.begin() + std::min(uids.size(), from + batchSize));
        std::vector<FetchedMail> batch;
        batch.reserve(slice.size());
        if (!ImapFetchMessages(imap, slice, slice.size(), [&batch](ImapMessage& m) {
                batch.emplace_back();
                batch.back().message = std::move(m);
            }, error)) {
            failedIndex = index;
            return false;
        }
        order.Deliver(index, std::move(batch));
    }
    return true;
}

}  // namespace

bool ImapFetchParsed(ImapState& imap, const std::vector<int64_t>& uids, size_t batchSize,
                     const std::function<void(FetchedMail&)>& sink, std::string& error,
                     const ImapHelperOpener& openHelper) {
    if (batchSize == 0) batchSize = 100;
    BindMailLibrary();
    const size_t batches = (uids.size() + batchSize - 1) / batchSize;
    BatchOrder order(batches, openHelper ? 3 : 2);
    Handoff<std::vector<FetchedMail>> parsed(1);
    // Set when the first connection failed: a server that stopped answering it will not answer the
    // helper either, and one time-out is enough to know.
    std::atomic<bool> helperStop{false};
    Threads threads{[&] {
        order.Leave();
        parsed.Leave();
    }, {}};
    threads.list.emplace_back([&] {
        size_t failedIndex = 0;
        std::string fetchError;
        if (FetchClaimed(imap, uids, batchSize, order, failedIndex, fetchError)) return;
        helperStop = true;
        order.Fail(fetchError);
    });
    if (openHelper && batches > 1)
        threads.list.emplace_back([&] {
            ImapConnection helper = openHelper(&helperStop);
            if (!helper) return;
            size_t failedIndex = 0;
            std::string ignored;
            if (FetchClaimed(*helper, uids, batchSize, order, failedIndex, ignored)) ImapLogout(*helper);
            else order.GiveBack(failedIndex);
        });
    threads.list.emplace_back([&] {
        std::vector<FetchedMail> batch;
        while (order.Take(batch)) {
            for (FetchedMail& mail : batch)
                mail.parsed = ParseMailWithOwnText(mail.message.raw, mail.mail, mail.parseError);
            if (!parsed.Put(std::move(batch))) break;
        }
        parsed.End();
    });
    std::vector<FetchedMail> batch;
    while (parsed.Take(batch)) {
        for (FetchedMail& mail : batch) sink(mail);
    }
    return !order.Failed(error);
}

}  // namespace maillib
