// Bounded waits for tests. A test waits for the state it needs (an event handled, a window shown, a
// file written), never for a fixed time; every wait ends after a bound of seconds and then fails the
// test, naming what it waited for, so a broken code path fails fast instead of hanging.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/gui_core.h"

// Generous enough for a machine whose every core is busy with other work.
constexpr int kWaitBoundMs = 20000;

// Lets the interface work (Qt's events, the program's timers, bound handlers) until ready() holds.
// Events the test's own loop would take are taken and dropped, as a plain wait loop does. Returns
// false, after failing the test with "waited for <what>", when the bound passes first.
bool WaitUntil(const std::string& what, const std::function<bool()>& ready, int boundMs = kWaitBoundMs);

// As WaitUntil, but every event taken goes to onEvent(kind), e.g. a window's event handler.
bool WaitUntilHandling(const std::string& what, const std::function<bool()>& ready,
                       const std::function<void(int kind)>& onEvent, int boundMs = kWaitBoundMs);

// Takes events (and drops them, as WaitUntil does) until one that isIt(kind) accepts is the current
// event, e.g. one the test posted behind the events a window reported of itself.
bool WaitForEvent(const std::string& what, const std::function<bool(int kind)>& isIt, int boundMs = kWaitBoundMs);

// Takes every event there is now, each to onEvent(kind) (none: dropped, as a plain wait loop does):
// those queued, those the toolkit still holds for the program, and those that taking them brings (what
// their handlers post), round by round up to a marker posted behind them, until a round finds nothing
// in front of its marker. What did not come by then is not there: no time is waited for more. Returns
// false, after failing the test, when that takes longer than the bound.
bool TakeEventsThereNow(const std::function<void(int kind)>& onEvent = {}, int boundMs = kWaitBoundMs);
// The events there are now, in order (see TakeEventsThereNow).
std::vector<gui::Event> EventsThereNow();

// Waits without taking the interface's events (for a test that has no interface or runs on a worker
// thread): polls ready() every few milliseconds.
bool WaitUntilPolling(const std::string& what, const std::function<bool()>& ready, int boundMs = kWaitBoundMs);

// Runs call() on this thread; when it has not returned within the bound, fails the test naming what it
// waited for and calls release() from another thread, which must make call() return (say, by closing
// the connection it waits on). For calls that would hang for ever when the code under test is broken.
void CallWithin(const std::string& what, const std::function<void()>& call, const std::function<void()>& release,
                int boundMs = kWaitBoundMs);

