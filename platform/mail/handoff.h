// Batches handed from one thread to another with room for only a few: a producer that runs ahead
// waits, so that the memory stays bounded however much passes through.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace maillib {

template <typename T>
class Handoff {
public:
    explicit Handoff(size_t room) : room_(room) {}
    // The producer: waits for room; false when the consumer has left.
    bool Put(T&& item) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return items_.size() < room_ || consumerGone_; });
        if (consumerGone_) return false;
        items_.push_back(std::move(item));
        lock.unlock();
        changed_.notify_all();
        return true;
    }
    // The producer has no more.
    void End() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }
    // The consumer: false when the producer ended and nothing waits.
    bool Take(T& item) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !items_.empty() || ended_; });
        if (items_.empty()) return false;
        item = std::move(items_.front());
        items_.pop_front();
        lock.unlock();
        changed_.notify_all();
        return true;
    }
    // The consumer leaves: a waiting or later Put returns false.
    void Leave() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            consumerGone_ = true;
        }
        changed_.notify_all();
    }

private:
    const size_t room_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> items_;
    bool ended_ = false;
    bool consumerGone_ = false;
};

}  // namespace maillib
