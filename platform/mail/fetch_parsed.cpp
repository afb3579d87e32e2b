// Fetching and parsing side by side: a thread of its own keeps the connection busy with the next
// batch while the caller parses the last one and hands its mails on, so that parsing and whatever
// the caller does with the mails cost little of the fetch's speed. The parsing stays on one thread:
// GMime's objects share locks and counters between threads, and parsers on several threads were
// slower together than one alone. At most one fetched batch waits for the caller: the memory stays
// flat however many mails there are.
#include "platform/mail/mail_lib.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace maillib {

namespace {

// The fetched batches between the fetching thread and the caller.
struct BatchQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<FetchedMail>> batches;
    bool fetchEnded = false;
    bool fetchFailed = false;
    bool callerGone = false;
    std::string error;
};

}  // namespace

bool ImapFetchParsed(ImapState& imap, const std::vector<int64_t>& uids, size_t batchSize,
                     const std::function<void(FetchedMail&)>& sink, std::string& error) {
    if (batchSize == 0) batchSize = 100;
    BindMailLibrary();
    BatchQueue queue;
    std::thread fetcher([&] {
        for (size_t from = 0; from < uids.size(); from += batchSize) {
            std::vector<int64_t> slice(uids.begin() + from, uids.begin() + std::min(uids.size(), from + batchSize));
            std::vector<FetchedMail> fetched;
            fetched.reserve(slice.size());
            std::string fetchError;
            const bool ok = ImapFetchMessages(imap, slice, slice.size(), [&fetched](ImapMessage& m) {
                fetched.emplace_back();
                fetched.back().message = std::move(m);
            }, fetchError);
            std::unique_lock<std::mutex> lock(queue.mutex);
            queue.changed.wait(lock, [&] { return queue.batches.empty() || queue.callerGone; });
            if (ok && !fetched.empty()) queue.batches.push_back(std::move(fetched));
            if (!ok) {
                queue.fetchFailed = true;
                queue.error = fetchError;
            }
            if (!ok || queue.callerGone) break;
            lock.unlock();
            queue.changed.notify_all();
        }
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            queue.fetchEnded = true;
        }
        queue.changed.notify_all();
    });
    // The fetcher is ended and joined however this call is left.
    struct JoinFetcher {
        BatchQueue& queue;
        std::thread& fetcher;
        ~JoinFetcher() {
            {
                std::lock_guard<std::mutex> lock(queue.mutex);
                queue.callerGone = true;
            }
            queue.changed.notify_all();
            fetcher.join();
        }
    } joinFetcher{queue, fetcher};

    for (;;) {
        std::vector<FetchedMail> batch;
        {
            std::unique_lock<std::mutex> lock(queue.mutex);
            queue.changed.wait(lock, [&] { return !queue.batches.empty() || queue.fetchEnded; });
            if (queue.batches.empty()) break;
            batch = std::move(queue.batches.front());
            queue.batches.pop_front();
        }
        queue.changed.notify_all();
        for (FetchedMail& mail : batch) {
            mail.parsed = ParseMail(mail.message.raw, mail.mail, mail.parseError);
            sink(mail);
        }
    }
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (queue.fetchFailed) {
        error = queue.error;
        return false;
    }
    return true;
}

}  // namespace maillib
