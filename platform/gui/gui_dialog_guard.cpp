// A dialog the program opens on its own (a timer, a finished process, a worker's news: no input of the
// user's asked for it) takes no key until the user can have seen it: none typed before it was on the
// screen, and none in its first second there, as the user typing on into a field cannot stop at once.
// Those keys act as if it were not there yet, in the window they were typed in: text goes to that
// window's focused field, a Tab moves its focus, and none runs a command (Escape, a Return that would
// press a button or close the window, a function key, a combination with Ctrl or Alt), neither behind
// the dialog nor after its answer, as a browser's dialog ignores keys in its first second. A key whose
// press was held back stays so, with its repeats, until it is let go. A dialog the user's own input
// opened takes the keys typed after that input (the type-ahead).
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

// A key pressed while held back, until it is let go: its repeats and its release are held back too.
// The window system repeats a key held down as a release and a press of the same time, which Qt does
// not always mark as a repeat: the key is let go by a release that no press of its time follows. A
// release that goes to another program is seen too (NoteKeyReleasedAnywhere).
struct HeldBackKey {
    quint32 code = 0;
    QPointer<QWidget> typedFor;
    QPointer<QWidget> dialog;
    bool released = false;
    ulong releasedAt = 0;
};
std::vector<HeldBackKey> gHeldBack;
bool gHandingOn = false;

quint32 CodeOf(const QKeyEvent& key) { return key.nativeScanCode() ? key.nativeScanCode() : (quint32)key.key(); }

bool EditsText(const QWidget* widget) { return widget && widget->isEnabled() && widget->testAttribute(Qt::WA_InputMethodEnabled); }

bool TakesLineBreaks(const QWidget* widget) {
    return EditsText(widget) && (widget->inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhMultiLine);
}

// What the key would do in the window it was typed in: text for its focused field, a move of the
// focus, or a command (anything else).
enum class KeyUse { text, focusMove, command };

KeyUse UseOf(const QKeyEvent& key, const QWidget* focus) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return KeyUse::command;
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return KeyUse::focusMove;
    case Qt::Key_Escape:
    case Qt::Key_Menu:
        return KeyUse::command;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TakesLineBreaks(focus) ? KeyUse::text : KeyUse::command;
    default:
        break;
    }
    if (key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F35) return KeyUse::command;
    return EditsText(focus) ? KeyUse::text : KeyUse::command;
}

// The widget a held-back key goes to: the one it was typed for, else (none had the focus as the dialog
// came, or it went since) the focused widget of the window the dialog stands over.
QWidget* HandOnTo(QWidget* typedFor, const QWidget* dialog) {
    if (typedFor && typedFor->isVisible()) {
        QWidget* focus = typedFor->window()->focusWidget();
        return focus ? focus : typedFor;
    }
    QWidget* owner = dialog && dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) return nullptr;
    return owner->focusWidget();
}

// Hands the key (or an input method's text) to the window it was typed in, as if the dialog were not
// there yet; a command goes nowhere.
void HandOn(const QEvent* event, QWidget* typedFor, const QWidget* dialog) {
    QWidget* focus = HandOnTo(typedFor, dialog);
    if (!focus) return;
    struct HandingOn {
        HandingOn() { gHandingOn = true; }
        ~HandingOn() { gHandingOn = false; }
    } handingOn;
    if (event->type() == QEvent::InputMethod) {
        if (!EditsText(focus)) return;
        const std::unique_ptr<QInputMethodEvent> copy(static_cast<const QInputMethodEvent*>(event)->clone());
        QCoreApplication::sendEvent(focus, copy.get());
        return;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (UseOf(*key, focus) == KeyUse::command) return;
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                   key->nativeModifiers(), key->text(), key->isAutoRepeat(), (ushort)key->count());
    copy.setTimestamp(key->timestamp());
    QCoreApplication::sendEvent(focus, &copy);
}

// The window the key is held back for: a key held back before, or one typed before the guarded dialog
// was seen or in its first second. Null: the key is not held back.
bool HeldBackFor(QWidget* receiver, QEvent* event, QPointer<QWidget>& typedFor, QPointer<QWidget>& dialog) {
    const QEvent::Type type = event->type();
    const auto* key = type == QEvent::InputMethod ? nullptr : static_cast<const QKeyEvent*>(event);
    if (key) {
        const auto held = std::find_if(gHeldBack.begin(), gHeldBack.end(), [&](const HeldBackKey& h) { return h.code == CodeOf(*key); });
        const bool pressedAnew = held != gHeldBack.end() && type != QEvent::KeyRelease && !key->isAutoRepeat() && held->released &&
                                 key->timestamp() != held->releasedAt;
        if (pressedAnew) {
            if (type == QEvent::KeyPress) gHeldBack.erase(held);
        } else if (held != gHeldBack.end()) {
            typedFor = held->typedFor;
            dialog = held->dialog;
            held->released = type == QEvent::KeyRelease && !key->isAutoRepeat();
            if (held->released) held->releasedAt = key->timestamp();
            return true;
        }
    }
    Guard* guard = GuardOf(receiver->window());
    if (!guard) return false;
    const ulong seenAt = SeenAt(*guard);
    if (seenAt && (int32_t)(TypedAt(event, *guard) - seenAt) >= kUnseenMs) return false;
    typedFor = guard->typedFor;
    dialog = guard->dialog.data();
    if (type == QEvent::KeyPress) gHeldBack.push_back({CodeOf(*key), guard->typedFor, guard->dialog.data()});
    return true;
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
    // With the question gone, a key let go meanwhile is held back no more; one still down stays so
    // until it is let go.
    std::erase_if(gHeldBack, [](const HeldBackKey& held) { return held.released; });
}

void ResetDialogKeyGuards() {
    gGuards.clear();
    gHeldBack.clear();
    gHandingOn = false;
}

void NoteKeyReleasedAnywhere(uint32_t keycode, ulong time) {
    // Read as the window system sends it, ahead of the keys Qt has still to deliver: the release of
    // a key typed again at once may come before that press. A release delivered already stands.
    for (HeldBackKey& held : gHeldBack) {
        if (held.code != keycode || held.released) continue;
        held.released = true;
        held.releasedAt = time;
    }
    if (gGuards.empty()) std::erase_if(gHeldBack, [](const HeldBackKey& held) { return held.released; });
}

bool KeyNotYetForDialog(QObject* watched, QEvent* event) {
    if ((gGuards.empty() && gHeldBack.empty()) || gHandingOn) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride && type != QEvent::InputMethod)
        return false;
    if (!IsWidgetObject(watched)) return false;
    QPointer<QWidget> typedFor, dialog;
    if (!HeldBackFor(static_cast<QWidget*>(watched), event, typedFor, dialog)) return false;
    event->accept();   // a shortcut of the dialog's (a button's letter) does not act on it either
    if (type == QEvent::ShortcutOverride) return true;
    HandOn(event, typedFor, dialog);
    return true;
}

}  // namespace gui::internal
