// Work that the work of the user's input hands on to Qt for later (a zero timer, a queued call) is
// still that input's: the posted call carries it. Qt keeps no cause with what is posted, so the calls
// posted while such work runs are noted by their events in the thread's list of posted events.
#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "platform/gui/gui_internal.h"

namespace gui::internal {

namespace {

struct PostedCall {
    const QObject* receiver = nullptr;
    InputCause cause;
};

// By the event that carries it; an event delivered or dropped goes from here as it is found gone. Only
// the interface thread's work carries input; the threads of Qt's that deliver events see none.
thread_local std::map<const QEvent*, PostedCall> gPostedCalls;

std::vector<QPostEvent> PostedNow() {
    std::vector<QPostEvent> posted;
    // By the application object's private part: QThread's own is not exported for type checks.
    QThreadData* data = qApp ? QObjectPrivate::get(qApp)->threadData.loadRelaxed() : nullptr;
    if (!data) return posted;
    QMutexLocker locker(&data->postEventList.mutex);
    for (const QPostEvent& entry : data->postEventList)
        if (entry.event) posted.push_back(entry);
    return posted;
}

bool Among(const std::vector<QPostEvent>& posted, const QEvent* event) {
    return std::any_of(posted.begin(), posted.end(), [event](const QPostEvent& p) { return p.event == event; });
}

}  // namespace

CarryPostedCalls::CarryPostedCalls(const InputCause& cause) : cause_(cause) {
    if (!cause_.user) return;
    for (const QPostEvent& entry : PostedNow()) before_.push_back(entry.event);
}

CarryPostedCalls::~CarryPostedCalls() {
    if (!cause_.user) return;
    const std::vector<QPostEvent> posted = PostedNow();
    std::erase_if(gPostedCalls, [&](const auto& call) { return !Among(posted, call.first); });
    for (const QPostEvent& entry : posted) {
        if (entry.event->type() != QEvent::MetaCall) continue;
        if (std::find(before_.begin(), before_.end(), entry.event) != before_.end()) continue;
        gPostedCalls[entry.event] = {entry.receiver, cause_};
    }
}

bool TakeCauseOfPostedCall(const QObject* receiver, const QEvent* event, InputCause& cause) {
    if (gPostedCalls.empty() || event->type() != QEvent::MetaCall) return false;
    const auto it = gPostedCalls.find(event);
    if (it == gPostedCalls.end()) return false;
    const PostedCall call = it->second;
    gPostedCalls.erase(it);
    if (call.receiver != receiver) return false;   // another event where a dropped one was
    cause = call.cause;
    return true;
}

bool PostedCallsOf(const std::function<bool(const InputCause&)>& ofTheInput) {
    if (gPostedCalls.empty()) return false;
    const std::vector<QPostEvent> posted = PostedNow();
    return std::any_of(gPostedCalls.begin(), gPostedCalls.end(),
                       [&](const auto& call) { return Among(posted, call.first) && ofTheInput(call.second.cause); });
}

void ForgetPostedCalls() { gPostedCalls.clear(); }

}  // namespace gui::internal
