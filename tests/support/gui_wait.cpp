#include "gui_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

bool TakeEventsThereNow(const std::function<void(int kind)>& onEvent, int boundMs) {
    // A custom event of no window: every loop takes it, a window's modal one too, and its bound handler
    // runs in whichever loop takes it (also one that onEvent runs).
    constexpr int kMarker = gui::EVENT_FIRST_CUSTOM + 9990;
    static int64_t lastMark = 0;
    int64_t reached = 0;
    gui::BindEvent(kMarker, [&reached] { reached = std::max<int64_t>(reached, gui::EventData()); });
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(boundMs);
    // A round takes what was queued before its marker: what the handlers of the round before posted, and
    // what the toolkit's passes of that round delivered. The first round after one that took nothing
    // (the first round itself does not count: no pass ran before it) takes nothing either.
    bool quiet = false;
    for (int round = 0; !quiet; ++round) {
        const int64_t mark = ++lastMark;
        gui::PostEvent(kMarker, -1, 0, gui::ET_NONE, mark);
        bool took = false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (!WaitUntilHandling("a marker posted behind the events there", [&] { return reached >= mark; },
                               [&](int kind) {
                                   if (kind == kMarker) return;
                                   took = true;
                                   if (onEvent) onEvent(kind);
                               },
                               (int)std::max<int64_t>(0, left)))
            break;
        quiet = round > 0 && !took;
    }
    gui::UnbindEvent(kMarker);
    return quiet;
}

std::vector<gui::Event> EventsThereNow() {
    std::vector<gui::Event> events;
    TakeEventsThereNow([&](int) { events.push_back(gui::CurrentEvent()); });
    return events;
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
