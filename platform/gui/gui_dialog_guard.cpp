// A dialog the program opens on its own (a timer, a finished process, a worker's news: no input of the
// user's asked for it) takes no key until the user can have seen it: none typed before it was on the
// screen, and none in its first second there, as the user typing on into a field cannot stop at once.
// Those keys reach the widget they were typed for. A dialog the user's own input opened takes the
// keys typed after that input (the type-ahead).
//
// "On the screen" is the first exposure of its window, timed by the window system's clock that times
// the keys (X11: the server's time, read from a property change; elsewhere Qt's event clock).
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/gui_internal.h"

namespace gui::internal {

namespace {

constexpr int32_t kUnseenMs = 1000;

struct Guard;

// Notes the first exposure of the guarded dialog's window.
class ExposureWatch : public QObject {
public:
    explicit ExposureWatch(Guard& guard) : guard_(guard) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Guard& guard_;
};

struct Guard {
    QPointer<QDialog> dialog;
    QPointer<QWidget> typedFor;
    bool exposed = false;
    bool serverStamp = false;   // its time comes from the window system (ServerTimeStamped)
    ulong seenAt = 0;           // 0: not on the screen yet
    std::unique_ptr<ExposureWatch> watch;
};

std::vector<std::unique_ptr<Guard>> gGuards;

ulong EventClockNow() { return (ulong)QWindowSystemInterfacePrivate::eventTime.elapsed(); }

void NoteOnScreen(Guard& guard) {
    guard.exposed = true;
    guard.serverStamp = StampServerTime(guard.dialog);
    if (!guard.serverStamp) guard.seenAt = std::max<ulong>(1, EventClockNow());
}

bool ExposureWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && !guard_.exposed && static_cast<QWindow*>(watched)->isExposed()) NoteOnScreen(guard_);
    return QObject::eventFilter(watched, event);
}

ulong SeenAt(Guard& guard) {
    if (!guard.seenAt && guard.serverStamp) guard.seenAt = ServerTimeStamped(guard.dialog);
    return guard.seenAt;
}

Guard* GuardOf(const QWidget* window) {
    for (const auto& guard : gGuards)
        if (guard->dialog && guard->dialog == window) return guard.get();
    return nullptr;
}

ulong TypedAt(const QEvent* event, const Guard& guard) {
    if (event->type() != QEvent::InputMethod) return static_cast<const QKeyEvent*>(event)->timestamp();
    // An input method's text carries no time: it is made as its keys are read.
    return guard.serverStamp ? LastInputTimeOfWindowSystem() : EventClockNow();
}

void HandOn(const QEvent* event, QWidget* to) {
    if (event->type() == QEvent::InputMethod) {
        const std::unique_ptr<QInputMethodEvent> copy(static_cast<const QInputMethodEvent*>(event)->clone());
        QCoreApplication::sendEvent(to, copy.get());
        return;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                   key->nativeModifiers(), key->text(), key->isAutoRepeat(), (ushort)key->count());
    copy.setTimestamp(key->timestamp());
    QCoreApplication::sendEvent(to, &copy);
}

}  // namespace

void GuardDialogKeys(QDialog& dialog, QWidget* typedFor) {
    auto guard = std::make_unique<Guard>();
    guard->dialog = &dialog;
    guard->typedFor = typedFor && typedFor->window() != &dialog ? typedFor : nullptr;
    if (QWindow* handle = dialog.windowHandle(); handle && handle->isExposed()) {
        NoteOnScreen(*guard);
    } else if (handle) {
        guard->watch = std::make_unique<ExposureWatch>(*guard);
        handle->installEventFilter(guard->watch.get());
    }
    gGuards.push_back(std::move(guard));
}

void EndDialogKeyGuard(QDialog* dialog) {
    if (dialog) ForgetServerTimeStamp(dialog);
    std::erase_if(gGuards, [dialog](const std::unique_ptr<Guard>& guard) { return !guard->dialog || guard->dialog == dialog; });
}

bool KeyNotYetForDialog(QObject* watched, QEvent* event) {
    if (gGuards.empty()) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride && type != QEvent::InputMethod)
        return false;
    if (!IsWidgetObject(watched)) return false;
    Guard* guard = GuardOf(static_cast<QWidget*>(watched)->window());
    if (!guard) return false;
    const ulong seenAt = SeenAt(*guard);
    if (seenAt && (int32_t)(TypedAt(event, *guard) - seenAt) >= kUnseenMs) return false;
    event->accept();   // a shortcut of the dialog's (a button's letter) does not act on it either
    if (type == QEvent::ShortcutOverride) return true;
    if (guard->typedFor && guard->typedFor->isVisible()) HandOn(event, guard->typedFor);
    return true;
}

}  // namespace gui::internal
