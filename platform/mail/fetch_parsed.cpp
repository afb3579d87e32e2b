// Fetching and parsing side by side: fetchers keep their connections busy with the next batches, a
// few threads parse the batches fetched before with GMime, a whole batch each, and the caller gets the
// mails in the server's order, so that parsing and whatever the caller does with the mails cost little
// of the fetch's speed. The parse keeps the mail's own plain text and leaves the text of an HTML-only
// mail to be made when it is needed: that would cost the HTML parser more than GMime's parse of the
// whole mail. A long fetch can use a second connection: the server then works on two batches at once.
// Only a few batches are under way at once, from their fetch until the caller has them: the memory
// stays flat however many mails there are.
#include "platform/mail/mail_lib.h"
#include "platform/mail/parse_worker_internal.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace maillib {

namespace {

// GMime's parse of a batch takes longer than its fetch, so several parsers work at once, each with a
// worker process of its own where there is more than one batch (see SetMailParseWorker). Four keep up
// with the fetch; cores are left to the fetch, the caller and whatever it does with the mails. Two
// also where there are fewer cores: a parser finds a core free while the fetch waits for the server.
constexpr size_t kFewestParsers = 2;
constexpr size_t kMostParsers = 4;

// The cores this process may run on (a container or a CPU set may allow fewer than the machine has).
size_t UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return size_t(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

size_t ParserCount(size_t batches) {
    const size_t cores = UsableCores();
    const size_t wanted = std::clamp<size_t>(cores > 1 ? cores - 1 : 1, kFewestParsers, kMostParsers);
    return std::max<size_t>(1, std::min(wanted, batches));
}

// Made beforehand: a thread that runs out of memory says so without taking more.
const std::string kNoMemory = "Zu wenig Arbeitsspeicher, um die E-Mails zu lesen.";

// Batches by number on their way from the fetchers through the parsers to the caller. A fetcher
// claims the next number; a parser takes the lowest fetched batch; the caller takes the parsed ones in
// order. No number is claimed further than the window ahead of the caller, so that at most that many
// batches are held at once. A helper connection that fails gives its number back for another
// fetcher; a failure of the main connection ends the run after the batches before it: the caller
// still gets those that are fetched, in order, up to the first that is not.
class BatchFlow {
public:
    BatchFlow(size_t count, size_t window) : count_(count), window_(window) {}

    // A fetcher: false when nothing is left: every number fetched, or a number claimed by another
    // fetcher that can still give it back is waited for.
    bool Claim(size_t& index) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] {
            return !returned_.empty() || (next_ < count_ && next_ < consumed_ + window_) || (next_ >= count_ && claimed_ == 0) ||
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
    // A batch fetched after the run failed is not parsed: the caller stops before it.
    void Fetched(size_t index, std::vector<FetchedMail>&& batch) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failed_ && !gone_) fetched_.emplace(index, std::move(batch));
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
    void Fail(const std::string& error) noexcept {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failed_) SetError(error);
            failed_ = true;
        }
        changed_.notify_all();
    }

    // A parser: the lowest fetched batch; false when no batch is left to parse and none will come.
    bool TakeToParse(size_t& index, std::vector<FetchedMail>& batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !fetched_.empty() || gone_ || FetchOver(); });
        if (gone_ || fetched_.empty()) return false;
        auto it = fetched_.begin();
        parsing_.insert(it->first);   // first: it may throw
        index = it->first;
        batch = std::move(it->second);
        fetched_.erase(it);
        return true;
    }
    void Parsed(size_t index, std::vector<FetchedMail>&& batch) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!gone_) parsed_.emplace(index, std::move(batch));   // first: it may throw
            parsing_.erase(index);
        }
        changed_.notify_all();
    }
    // A parser that could not finish the batch it took (when holding): the run ends before it.
    // Nothing fetched is parsed any more: the parser may have been the last one.
    void Lost(size_t index, bool holding, const std::string& error) noexcept {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (holding) parsing_.erase(index);
            fetched_.clear();
            if (!failed_) SetError(error);
            failed_ = true;
        }
        changed_.notify_all();
    }

    // The caller: the next batch in order; false when all are taken, or the run failed before it.
    bool TakeInOrder(std::vector<FetchedMail>& batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] {
            return parsed_.count(consumed_) > 0 || consumed_ >= count_ ||
                   (failed_ && fetched_.count(consumed_) == 0 && parsing_.count(consumed_) == 0);
        });
        auto it = parsed_.find(consumed_);
        if (it == parsed_.end()) return false;
        batch = std::move(it->second);
        parsed_.erase(it);
        ++consumed_;
        lock.unlock();
        changed_.notify_all();
        return true;
    }
    // The caller leaves: every other side ends as soon as it looks.
    void Leave() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            gone_ = true;
        }
        changed_.notify_all();
    }
    bool Failed(std::string& error) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failed_) error = noMemory_ ? kNoMemory : error_;
        return failed_;
    }

private:
    void SetError(const std::string& error) noexcept {
        try {
            error_ = error;
        } catch (const std::bad_alloc&) {
            noMemory_ = true;
        }
    }
    // No batch will be fetched any more. The lock is held.
    bool FetchOver() const { return failed_ || (next_ >= count_ && claimed_ == 0 && returned_.empty()); }

    std::mutex mutex_;
    std::condition_variable changed_;
    const size_t count_;
    const size_t window_;
    size_t next_ = 0;       // the next number never claimed
    size_t consumed_ = 0;   // the next number the caller takes
    size_t claimed_ = 0;    // claimed, neither fetched nor given back
    std::set<size_t> returned_;
    std::map<size_t, std::vector<FetchedMail>> fetched_;
    std::set<size_t> parsing_;
    std::map<size_t, std::vector<FetchedMail>> parsed_;
    bool failed_ = false;
    bool gone_ = false;
    std::string error_;
    bool noMemory_ = false;   // error_ could not be kept
};

// The threads of a call; on leaving, the caller's side is gone and the threads are joined.
struct Threads {
    BatchFlow& flow;
    std::vector<std::thread> list;
    ~Threads() {
        flow.Leave();
        for (std::thread& thread : list)
            if (thread.joinable()) thread.join();
    }
};

// Fetches claimed batches until none is left. false when a fetch failed; the batch's number is then
// still claimed and left to the caller.
bool FetchClaimed(ImapState& imap, const std::vector<int64_t>& uids, size_t batchSize, BatchFlow& flow,
                  size_t& failedIndex, std::string& error) {
    size_t index = 0;
    while (flow.Claim(index)) {
        bool fetched = false;
        std::vector<FetchedMail> batch;
        try {
            const size_t from = index * batchSize;
            const std::vector<int64_t> slice(uids.begin() + from, uids.begin() + std::min(uids.size(), from + batchSize));
            batch.reserve(slice.size());
            fetched = ImapFetchMessages(imap, slice, slice.size(), [&batch](ImapMessage& m) {
                batch.emplace_back();
                batch.back().message = std::move(m);
            }, error);
        } catch (const std::exception&) {
            error = kNoMemory;
        }
        if (!fetched) {
            failedIndex = index;
            return false;
        }
        flow.Fetched(index, std::move(batch));
    }
    return true;
}

// Parses fetched batches until none is left, in a worker process when apart. A mail whose parse
// throws is kept unparsed, as one that does not parse; a batch that cannot be handed on ends the run
// before it. The stop kills the worker at once: what is fetched is parsed here.
void ParseFetched(BatchFlow& flow, bool apart, const std::atomic<bool>* stop) noexcept {
    size_t index = 0;
    bool holding = false;
    try {
        MailParseWorker worker;
        std::vector<FetchedMail> batch;
        while (flow.TakeToParse(index, batch)) {
            holding = true;
            if (apart) worker.Parse(batch, stop);
            else
                for (FetchedMail& mail : batch) ParseOneFetchedMail(mail);
            flow.Parsed(index, std::move(batch));
            holding = false;
            batch.clear();
        }
    } catch (const std::exception&) {
        flow.Lost(index, holding, kNoMemory);
    }
}

}  // namespace

bool ImapFetchParsed(ImapState& imap, const std::vector<int64_t>& uids, size_t batchSize,
                     const std::function<void(FetchedMail&)>& sink, std::string& error,
                     const ImapHelperOpener& openHelper, const std::atomic<bool>* stop) {
    if (batchSize == 0) batchSize = 100;
    BindMailLibrary();
    const size_t batches = (uids.size() + batchSize - 1) / batchSize;
    const bool helped = openHelper && batches > 1;
    const size_t parsers = ParserCount(batches);
    // Each fetcher and each parser at work on a batch of its own, and one parsed batch ready for the caller.
    BatchFlow flow(batches, (helped ? 2 : 1) + parsers + 1);
    // Set when the first connection failed: a server that stopped answering it will not answer the
    // helper either, and one time-out is enough to know.
    std::atomic<bool> helperStop{false};
    Threads threads{flow, {}};
    try {
        threads.list.reserve(2 + parsers);
        threads.list.emplace_back([&]() noexcept {
            try {
                size_t failedIndex = 0;
                std::string fetchError;
                if (FetchClaimed(imap, uids, batchSize, flow, failedIndex, fetchError)) return;
                helperStop = true;
                flow.Fail(fetchError);
            } catch (const std::exception&) {
                helperStop = true;
                flow.Fail(kNoMemory);
            }
        });
        if (helped)
            threads.list.emplace_back([&]() noexcept {
                try {
                    ImapConnection helper = openHelper(&helperStop);
                    if (!helper) return;
                    size_t failedIndex = 0;
                    std::string ignored;
                    if (FetchClaimed(*helper, uids, batchSize, flow, failedIndex, ignored)) ImapLogout(*helper);
                    else flow.GiveBack(failedIndex);
                } catch (const std::exception&) {
                    flow.Fail(kNoMemory);
                }
            });
        // A worker costs a process's start: worth it where there is more than one batch.
        for (size_t i = 0; i < parsers; ++i) threads.list.emplace_back([&] { ParseFetched(flow, batches > 1, stop); });
    } catch (const std::exception&) {
        // The threads already started end with the flow.
        error = "Die E-Mails können nicht gelesen werden: das System startet keinen weiteren Thread.";
        return false;
    }
    std::vector<FetchedMail> batch;
    while (flow.TakeInOrder(batch)) {
        for (FetchedMail& mail : batch) sink(mail);
    }
    return !flow.Failed(error);
}

}  // namespace maillib
