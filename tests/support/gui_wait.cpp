#include "gui_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/gui/gui.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Wait(const std::string& what, const std::function<bool()>& ready, int boundMs,
          const std::function<void()>& pump) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        if (ready()) return true;
        if (Clock::now() >= end) break;
        pump();
    }
    if (ready()) return true;
    ADD_FAILURE() << "waited " << boundMs / 1000.0 << " s in vain for " << what;
    return false;
}

}  // namespace

bool WaitUntil(const std::string& what, const std::function<bool()>& ready, int boundMs) {
    return Wait(what, ready, boundMs, [] { gui::WaitWindowEvent(10); });
}

bool WaitUntilHandling(const std::string& what, const std::function<bool()>& ready,
                       const std::function<void(int kind)>& onEvent, int boundMs) {
    return Wait(what, ready, boundMs, [&] {
        const int kind = gui::WaitWindowEvent(10);
        if (kind != gui::EVENT_NONE) onEvent(kind);
    });
}

bool WaitForEvent(const std::string& what, const std::function<bool(int kind)>& isIt, int boundMs) {
    bool found = false;
    return WaitUntilHandling(what, [&] { return found; }, [&](int kind) { found = isIt(kind); }, boundMs);
}

bool WaitUntilPolling(const std::string& what, const std::function<bool()>& ready, int boundMs) {
    // The sleep only paces the look at ready(): what it waits for is done by another thread or
    // program, which tells nobody.
    return Wait(what, ready, boundMs, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
}

void CallWithin(const std::string& what, const std::function<void()>& call, const std::function<void()>& release,
                int boundMs) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool late = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (ended.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return done; })) return;
        late = true;
        lock.unlock();
        release();
    });
    call();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    if (late) ADD_FAILURE() << "waited " << boundMs / 1000.0 << " s in vain for " << what;
}
