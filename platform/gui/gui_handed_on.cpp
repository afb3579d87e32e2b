// Work handed on for later (HandOn): the input it carries travels in the call that Qt keeps for it,
// and the calls still to come are noted under numbers of our own, for the type-ahead to wait for. A
// call is struck off as it runs or as Qt drops it (its closure goes with the call).
#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/gui/gui_internal.h"

namespace gui {
namespace internal {

namespace {

// Interface thread only. Numbers are never given twice: a call that Shutdown forgot finds no other.
std::map<uint64_t, InputCause> gCallsToCome;
uint64_t gLastCall = 0;

// What Qt keeps for one handed-on call: moved into Qt's call, destroyed with it, run or not.
class HandedOnCall {
public:
    HandedOnCall(uint64_t number, const InputCause& cause, std::function<void()> work)
        : number_(number), cause_(cause), work_(std::move(work)) {}
    HandedOnCall(HandedOnCall&& other) noexcept
        : number_(std::exchange(other.number_, 0)), cause_(other.cause_), work_(std::move(other.work_)) {}
    HandedOnCall(const HandedOnCall&) = delete;
    HandedOnCall& operator=(const HandedOnCall&) = delete;
    HandedOnCall& operator=(HandedOnCall&&) = delete;
    ~HandedOnCall() {
        if (number_) gCallsToCome.erase(number_);
    }

    void operator()() {
        // Forgotten at Shutdown: the work of a session that ended does not run in the next one.
        if (!gCallsToCome.erase(std::exchange(number_, 0))) return;
        RunHandedOn(cause_, work_);
    }

private:
    uint64_t number_;
    InputCause cause_;
    std::function<void()> work_;
};

}  // namespace

bool HandedOnCallsOf(const std::function<bool(const InputCause&)>& ofTheInput) {
    return std::any_of(gCallsToCome.begin(), gCallsToCome.end(), [&](const auto& call) { return ofTheInput(call.second); });
}

void ForgetHandedOnCalls() { gCallsToCome.clear(); }

}  // namespace internal

bool HandOn(std::function<void()> work) {
    using namespace internal;
    if (!work) {
        ReportMisuse("HandOn", "no work to hand on");
        return false;
    }
    if (!qApp || !IsInterfaceThread()) {
        ReportMisuse("HandOn", "work is handed on from the interface thread only, after Init");
        return false;
    }
    const uint64_t number = ++gLastCall;
    const InputCause cause = ActingInput();
    gCallsToCome[number] = cause;
    // A call Qt refuses is destroyed here, and strikes itself off.
    if (QMetaObject::invokeMethod(qApp, HandedOnCall(number, cause, std::move(work)), Qt::QueuedConnection)) return true;
    ReportMisuse("HandOn", "Qt did not take the call");
    return false;
}

}  // namespace gui
