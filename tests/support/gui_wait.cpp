#include "gui_wait.h"

#include <gtest/gtest.h>

#include <chrono>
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

bool WaitUntilPolling(const std::string& what, const std::function<bool()>& ready, int boundMs) {
    return Wait(what, ready, boundMs, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
}
