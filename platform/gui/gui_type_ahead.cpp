// Type-ahead: what the user types right after an input that asks for work waits until that work is
// done, then goes to the window it opened, in the order typed, however late the program gets to it;
// where it opened none, each key goes where it was typed.
//
// What arms it: every input of the user's that asks for work, whatever that work turns out to do (a
// key or a click, a choice, a tick, a drop, the close box; not text typed into a field, nor the pointer
// moved): ArmTypeAhead is called as the first event of such an input is queued (gui_core).
//
// A question answered (its dialog closed by a key, a click or its close box) opens too: the program
// answers it with a window, or by going back to the window behind (ExecDialog in gui_core).
//
// What waits: from then until the program has answered that input, and then until the window it opened
// has the focus (at most kBoundMs), every key and every text of an input method, typed into a window
// of ours or into a dialog of Qt's own. Those the toolkit's passes have read wait in one list here, as
// the window system gave them, before Qt has read them (its shortcuts, its focus); those still with the
// window system stay there (the passes leave the user's input queued meanwhile). An input method's text
// is made as the window system's events are read and sent to the focused object at once, so it alone
// is taken into the list after Qt has read it. A window counts as opened for the
// keys when it is shown or raised with activation meanwhile: a window of ours, a requester's dialog, a
// popup menu; with none opened once the program waits, the window it gave the activation back to
// (after the question or the window that closed) counts. A dead key's character is made as the key
// that ends it is delivered (gui_dead_keys), so it goes with that key and is never held apart from it.
//
// Where it goes: to that window (the widget that has its focus, or the menu) in the order typed; with
// no window opened, where it was typed, or, when that window is gone or a modal one blocks it, to the
// one active now.
//
// The window system may also be late. Keys that arrive in a pass of the toolkit wait for the pass's
// end, and then for a click the window system still holds over one of our windows (a window manager
// that holds a click while it decides on the focus sends it on after the keys typed meanwhile), and for
// a mark sent through the window system, which comes back after everything it sent before. A click
// that arrives meanwhile first lets through the keys typed before it, so clicks keep their place.
//
// The user's input keeps its order: a click or a wheel turn that comes behind keys held for an input's
// work is held with them, before Qt has seen it, and goes on in its place once they have gone (text
// typed into a field after a click into it stands there before a later click opens a window).
//
// A click or a wheel turn also waits, while the program waits for the user, until it has taken the work
// the user's earlier input queued: it lands on the list that the text typed into its search made.
// Its release comes whatever happened meanwhile, so that no button stays down.
//
// And its pace: keys that move through a list or a form (arrows, pages, Home and End, Tab) go on
// together while the next held key is a move too, not one by one behind the work each begins; the
// list's change events merge in the queue (gui_core), so its handler works once, on the last row. Any
// other input after a move waits for what the moves' work opens (a letter may answer its question).
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputDevice>
#include <QPointer>
#include <QPointingDevice>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/gui/gui_internal.h"

namespace gui::internal {

namespace {

constexpr int64_t kBoundMs = 2000;

enum class State {
    IDLE,
    PASS,              // input arrived in the running pass; a click arriving after it may be older
    POINTER_PENDING,   // the window system holds a click made before it
    SYNCING,           // what the window system sent before a mark of ours is still coming
    ANSWERING,         // the program has yet to answer an input that may open a window
    AWAITING_FOCUS,    // it opened gTarget, which has not got the focus yet
};

using WindowSystemEvent = QWindowSystemInterfacePrivate::WindowSystemEvent;
using WindowSystemKey = QWindowSystemInterfacePrivate::KeyEvent;
using WindowSystemMouse = QWindowSystemInterfacePrivate::MouseEvent;
using WindowSystemWheel = QWindowSystemInterfacePrivate::WheelEvent;

// The user's input held, in the order typed: a key, a click's press, release or move, or a wheel turn
// as the window system gave it, or the text an input method made of keys (a dead key and a letter).
struct HeldInput {
    std::unique_ptr<WindowSystemEvent> given;
    QPointer<QInputDevice> device;                 // the given event's, which may be unplugged meanwhile
    std::shared_ptr<QInputMethodEvent> composed;
    QPointer<QObject> receiver;                    // the object an input method's text was for
    QPointer<QWidget> window;                      // the window it was typed into when it was held
    ulong timestamp = 0;
    bool typedBeforeTheOpening = false;            // goes where it was typed even when a window opens
};

State gState = State::IDLE;
int64_t gSince = 0;                          // steady ms: when the current state began
std::vector<QPointer<QWidget>> gShown;       // windows shown or raised with activation while ANSWERING
QPointer<QWidget> gGivenBack;                // the window last given the activation back while ANSWERING
QPointer<QWidget> gTarget;
std::deque<HeldInput> gHeld;
bool gReplaying = false;
int gPressesDelivered = 0;                   // mouse presses Qt has delivered to our windows
int gPressesBeforePending = 0;
int gWaitsForClicks = 0;
uint32_t gMarkSent = 0;
ulong gArmedFor = 0;                         // the time of the input the keys wait on
ulong gLastHeldTime = 0;
ulong gClickPressed = 0;                     // the time of the press of the click delivered last
int gArms = 0;                               // how often it was armed
ulong gWorkWaitFor = 0;                      // the click that waits for the work queued before it
int64_t gWorkWaitSince = 0;

bool WaitingForClicks() { return gState == State::PASS || gState == State::POINTER_PENDING || gState == State::SYNCING; }

const WindowSystemKey* KeyOf(const HeldInput& input) {
    return input.given && input.given->type == QWindowSystemInterfacePrivate::Key ? static_cast<const WindowSystemKey*>(input.given.get())
                                                                                  : nullptr;
}

bool IsPointer(const HeldInput& input) {
    return input.given && (input.given->type == QWindowSystemInterfacePrivate::Mouse || input.given->type == QWindowSystemInterfacePrivate::Wheel);
}

const WindowSystemMouse* MouseOf(const HeldInput& input) {
    return input.given && input.given->type == QWindowSystemInterfacePrivate::Mouse ? static_cast<const WindowSystemMouse*>(input.given.get())
                                                                                    : nullptr;
}

// In the order typed: after everything held that was typed at or before it. An input method's text is
// made while the window system's events are read, before the keys read with it reach us.
void Hold(HeldInput input) {
    if (!gLastHeldTime || XTimeAfter(input.timestamp, gLastHeldTime)) gLastHeldTime = input.timestamp;
    auto at = std::find_if(gHeld.rbegin(), gHeld.rend(), [&](const HeldInput& h) { return !XTimeAfter(h.timestamp, input.timestamp); });
    gHeld.insert(at.base(), std::move(input));
}

// Whether a click or a wheel turn waits here behind held keys.
bool PointerHeld() {
    return std::any_of(gHeld.begin(), gHeld.end(), IsPointer);
}

// Whether the window system has processed a press over one of our windows that has not reached us
// yet; a button held on another client or on the window manager's frame never comes to us.
bool ClickHeldByWindowSystem() {
    if (PointerHeld()) return false;   // held here, not by the window system
    Qt::MouseButtons onServer;
    QPoint at;
    if (!PointerOnServer(onServer, at) || !(onServer & ~QGuiApplication::mouseButtons())) return false;
    return QApplication::topLevelAt(at) != nullptr;
}

// The click the window system held has come, its release too.
bool HeldClickArrived() {
    Qt::MouseButtons onServer;
    QPoint at;
    return !PointerOnServer(onServer, at) ||
           (gPressesDelivered > gPressesBeforePending && onServer == QGuiApplication::mouseButtons());
}

// The window the program opened for the keys: the last one shown or raised with activation since
// they began to wait that is still there; nullptr when none.
QWidget* OpenedWindow() {
    for (auto it = gShown.rbegin(); it != gShown.rend(); ++it)
        if (*it && (*it)->isVisible()) return *it;
    return nullptr;
}

// A window is active to Qt as soon as Qt has asked for it; the keys go there once the window system
// has given it the focus. Answered earlier, a question whose focus a window manager gives late gets it
// after the answer, and its going then leaves the focus on no window of ours: the keys typed meanwhile
// are lost.
bool HasFocus(const QWidget* window) {
    if (QApplication::activePopupWidget() == window) return true;
    return QApplication::activeWindow() == window && WindowSystemFocusIn(window);
}

// Typed before a click whose press came at pressTime: a key of that millisecond too when it came first
// (a window manager may hold the click and send it on after the keys typed next).
bool TypedBeforeClick(const HeldInput& input, ulong pressTime) {
    return XTimeAfter(pressTime, input.timestamp) || (input.timestamp == pressTime && KeysOfItsMillisecondCameFirst(pressTime));
}

// Whether keys handed to the window reach it: Qt drops those for a window that a modal one blocks.
bool TakesInput(const QWidget* window) {
    if (!window || !window->isVisible()) return false;
    QWindow* handle = window->windowHandle();
    return handle && !QGuiApplicationPrivate::instance()->isWindowBlocked(handle);
}

// Where input typed into a window goes when it is let through there: that window, or, when it has
// gone meanwhile or a modal window now blocks it, the one the user is in now.
QWidget* WhereTyped(const HeldInput& input) {
    if (TakesInput(input.window)) return input.window;
    if (QWidget* active = QApplication::activeWindow(); TakesInput(active)) return active;
    const int program = GetActiveWindow();
    if (QWidget* active = program >= 0 ? WindowWidget(program) : nullptr; TakesInput(active)) return active;
    return QApplication::activeModalWidget();
}

bool IsPress(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::NonClientAreaMouseButtonPress ||
           type == QEvent::NonClientAreaMouseButtonDblClick;
}

bool IsRelease(QEvent::Type type) { return type == QEvent::MouseButtonRelease || type == QEvent::NonClientAreaMouseButtonRelease; }

// Hands a key or an input method's text on to a window at once, as the window system hands it: the key
// through its shortcut check to the widget that has the focus (or the open popup), the text to the
// object it was for, or to the one focused there.
void Replay(HeldInput& input, QWidget* window, bool toItsReceiver) {
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle) return;
    gReplaying = true;
    if (input.composed) {
        QObject* to = toItsReceiver && input.receiver ? input.receiver.data() : handle->focusObject();
        if (to) {
            const std::unique_ptr<QInputMethodEvent> copy(input.composed->clone());
            QCoreApplication::sendEvent(to, copy.get());
        }
    } else {
        auto* key = static_cast<WindowSystemKey*>(input.given.get());
        key->window = handle;
        key->device = input.device ? input.device.data() : QInputDevice::primaryKeyboard();
        QGuiApplicationPrivate::processWindowSystemEvent(key);
    }
    gReplaying = false;
}

// A click or a wheel turn goes to the window it was made on, as the window system gave it; Qt drops it
// there when that window is gone or a modal one blocks it, as it would have then.
void ReplayPointer(HeldInput& input) {
    auto* pointer = static_cast<QWindowSystemInterfacePrivate::PointerEvent*>(input.given.get());
    const WindowSystemMouse* mouse = MouseOf(input);
    // A release whose press went on comes whatever went meanwhile: Qt would hold the button down, and
    // the next click a window manager holds would go unseen. With no window it goes where the pointer
    // is, as the window system sends it once the pressed window is gone.
    if (!pointer->window) {
        if (!mouse || !IsRelease(mouse->buttonType) || !(QGuiApplication::mouseButtons() & mouse->button)) return;
        pointer->flags |= WindowSystemEvent::NullWindow;
    }
    if (mouse && IsPress(mouse->buttonType)) gClickPressed = pointer->timestamp;
    pointer->device = input.device ? static_cast<QPointingDevice*>(input.device.data()) : QPointingDevice::primaryPointingDevice();
    gReplaying = true;
    QGuiApplicationPrivate::processWindowSystemEvent(pointer);
    gReplaying = false;
}

void ReplayWhereTyped(HeldInput& input) {
    if (IsPointer(input)) return ReplayPointer(input);
    QWidget* window = WhereTyped(input);
    Replay(input, window, window == input.window);
}

// A key that moves through a list, a combo box or a form. A letter is none: it may answer a question.
bool MovesThrough(const HeldInput& input) {
    static constexpr int kMoves[] = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp,
                                     Qt::Key_PageDown, Qt::Key_Home,   Qt::Key_End,  Qt::Key_Tab,   Qt::Key_Backtab};
    const WindowSystemKey* key = KeyOf(input);
    if (!key || key->keyType != QEvent::KeyPress) return false;
    if (key->modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return false;
    return std::find(std::begin(kMoves), std::end(kMoves), key->key) != std::end(kMoves);
}

// The next input the user began among those held (a key pressed, a click, a wheel turn; not a release)
// moves through a list or a form too; with none but releases left, nothing waits on it.
bool NextBegunMoves(const std::deque<HeldInput>& held) {
    const auto next = std::find_if(held.begin(), held.end(), [](const HeldInput& h) {
        const WindowSystemKey* key = KeyOf(h);
        return !key || key->keyType != QEvent::KeyRelease;
    });
    return next == held.end() || MovesThrough(*next);
}

// A click's press or a wheel turn: what lands on what the window shows now.
bool BeginsPointerInput(const HeldInput& input) {
    if (const WindowSystemMouse* mouse = MouseOf(input)) return IsPress(mouse->buttonType);
    return IsPointer(input);
}

// The program waits for the user and has still to take what the user's earlier input queued; a click
// that waited its bound for it goes on. In the middle of its own work the program may not take that
// for long (a progress window's button is clicked meanwhile): the click goes on as Qt gives it.
bool WorkBeforeItQueued(ulong clickTime) {
    if (!IsWaitingForEvents() || !UserWorkQueued()) return false;
    return gWorkWaitFor != clickTime || SteadyMs() - gWorkWaitSince < kBoundMs;
}

// Holds what comes next until the program has taken the work the user's earlier input queued (the
// text typed into a search refills its list), as if that input had armed the type-ahead.
void WaitForQueuedWork(ulong inputTime) {
    if (gWorkWaitFor != inputTime) gWorkWaitSince = SteadyMs();
    gWorkWaitFor = inputTime;
    gState = State::ANSWERING;
    gArmedFor = inputTime;
    gSince = SteadyMs();
    gTarget = nullptr;
    gShown.clear();
    gGivenBack = nullptr;
}

// Gives the held input on, in the order typed: to the window opened for it, else each where it was
// typed; a click where it was made, once the work the input before it queued is taken. An input among
// it that begins work in turn holds the rest for what that work opens; moves through a list or a form
// go on together while the next is a move too. The window system's held input comes at the next pass.
void Release(QWidget* target) {
    std::deque<HeldInput> held;
    held.swap(gHeld);
    gState = State::IDLE;
    gTarget = nullptr;
    gShown.clear();
    gGivenBack = nullptr;
    const QPointer<QWidget> to = target;
    while (!held.empty()) {
        if (BeginsPointerInput(held.front()) && WorkBeforeItQueued(held.front().timestamp)) {
            WaitForQueuedWork(held.front().timestamp);
            break;
        }
        HeldInput input = std::move(held.front());
        held.pop_front();
        const bool toTarget = target && !input.typedBeforeTheOpening && !IsPointer(input);
        const int armsBefore = gArms;
        if (toTarget) Replay(input, to, false);
        else ReplayWhereTyped(input);
        if (gArms == armsBefore || (MovesThrough(input) && NextBegunMoves(held))) continue;
        if (gState != State::IDLE) break;
    }
    for (HeldInput& rest : held) gHeld.push_back(std::move(rest));
    WakeForHeldInput();
}

// The keys held in a pass that were typed before a click's press go where they were typed.
void LetGoKeysTypedBefore(ulong pressTime) {
    while (WaitingForClicks() && !gHeld.empty() && !IsPointer(gHeld.front()) && TypedBeforeClick(gHeld.front(), pressTime)) {
        HeldInput input = std::move(gHeld.front());
        gHeld.pop_front();
        ReplayWhereTyped(input);
    }
}

void SyncThenRelease() {
    QWidget* window = gHeld.empty() ? nullptr : WhereTyped(gHeld.front());
    if (!SendTypeAheadMark(window)) return Release(nullptr);
    gState = State::SYNCING;
}

}  // namespace

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

uint32_t SendTypeAheadMark(const QWidget* window) { return SendMarkThroughWindowSystem(window, ++gMarkSent) ? gMarkSent : 0; }

bool TypeAheadMarkBack(uint32_t mark) { return LastMarkSeen() == mark && QWindowSystemInterface::windowSystemEventsQueued() == 0; }

void ArmTypeAhead(ulong inputTime, bool byPointer) {
    if (WaitingForClicks())
        for (HeldInput& input : gHeld)
            input.typedBeforeTheOpening =
                byPointer ? TypedBeforeClick(input, gClickPressed ? gClickPressed : inputTime) : !XTimeAfter(input.timestamp, inputTime);
    gState = State::ANSWERING;
    ++gArms;
    gArmedFor = inputTime;
    gSince = SteadyMs();
    gTarget = nullptr;
    gShown.clear();
    gGivenBack = nullptr;
}

bool HoldInputMethodText(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::InputMethod || gReplaying) return false;
    // An input method's text: its place is among the keys held, so it waits while they do, or while it
    // arrives in a pass as they would. A dead key's character, made as the key that ends it is
    // delivered, belongs to that key, which has been held or let through already.
    if (DeliveringQueuedKey()) return false;
    auto* composed = static_cast<QInputMethodEvent*>(event);
    if (composed->commitString().isEmpty() && composed->preeditString().isEmpty()) return false;
    if (watched != QGuiApplication::focusObject()) return false;   // sent by code, not by the input method
    if (gHeld.empty() && gState == State::IDLE && !InToolkitPass()) return false;
    const QWidget* focus = QApplication::focusWidget();
    if ((!focus || WindowNumberOf(focus) < 0) && !TypeAheadHoldsInput()) return false;   // as the keys there
    if (gState == State::IDLE) gState = State::PASS;
    HeldInput input;
    input.receiver = watched;
    input.window = QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr;
    const ulong made = LastInputTimeOfWindowSystem();
    input.timestamp = made ? made : gLastHeldTime;
    input.composed.reset(composed->clone());
    Hold(std::move(input));
    composed->accept();
    return true;
}

void NotePressDeliveredForTypeAhead() { ++gPressesDelivered; }

void NoteShownForTypeAhead(QWidget* window) {
    if (gState == State::ANSWERING && window) gShown.push_back(window);
}

void NoteActivationGivenBackForTypeAhead(QWidget* window) {
    if (gState == State::ANSWERING && window) gGivenBack = window;
}

bool TypeAheadHoldsInput() { return gState == State::ANSWERING || gState == State::AWAITING_FOCUS; }

bool TypeAheadArmedFor(ulong& inputTime) {
    inputTime = gArmedFor;
    return TypeAheadHoldsInput();
}

void AdvanceTypeAhead(bool programWaits) {
    if (gState == State::IDLE) return;
    const int64_t now = SteadyMs();
    if (WaitingForClicks()) {
        if (now - gSince >= kBoundMs) return Release(nullptr);
        return TypeAheadPassEnded();
    }
    if (gState == State::ANSWERING) {
        QWidget* opened = OpenedWindow();
        // In the middle of its work the program has not answered yet, unless it has shown the window.
        if (!opened && !programWaits) return;
        // What the program has still to take may open one: the user's input, or the rest of the work
        // of the input the keys wait on.
        if (now - gSince < kBoundMs && (UserWorkQueued() || (!opened && WorkQueuedForUserInput(gArmedFor)))) return;
        // Waiting with none shown, it went back to the window it gave the activation back to (after a
        // question, or a window that closed): the keys are that window's once it has the focus. In the
        // middle of its work that window may still close.
        if (!opened && gGivenBack && gGivenBack->isVisible()) opened = gGivenBack;
        // Nothing opened: the keys go where they were typed, but after what the window system has still
        // to send (the second press of a double click that a window manager holds opens a window in turn).
        if (!opened && gHeld.empty()) return Release(nullptr);
        if (!opened) {
            gState = State::PASS;
            return TypeAheadPassEnded();
        }
        gTarget = opened;
        gState = State::AWAITING_FOCUS;
        gSince = now;
    }
    if (!gTarget || !gTarget->isVisible()) return Release(nullptr);
    if (HasFocus(gTarget) || now - gSince >= kBoundMs) Release(gTarget);
}

int64_t MsUntilTypeAheadBound() {
    if (gState == State::IDLE) return -1;
    return std::max<int64_t>(1, kBoundMs - (SteadyMs() - gSince));
}

// Input that arrived in a pass waits on while the window system holds a click made before it over one
// of our windows, and until what it sent before has come (a click let go by the window manager may be
// on its way); then, unless a click among it opened a window, it goes where it was typed.
void TypeAheadPassEnded() {
    switch (gState) {
    case State::PASS:
        gSince = SteadyMs();
        if (!ClickHeldByWindowSystem()) return SyncThenRelease();
        gState = State::POINTER_PENDING;
        gPressesBeforePending = gPressesDelivered;
        ++gWaitsForClicks;
        return;
    case State::POINTER_PENDING:
        if (HeldClickArrived()) SyncThenRelease();
        return;
    case State::SYNCING:
        if (TypeAheadMarkBack(gMarkSent)) Release(nullptr);
        return;
    default:
        return;
    }
}

void ResetTypeAhead() {
    gState = State::IDLE;
    gSince = 0;
    gHeld.clear();
    gShown.clear();
    gGivenBack = nullptr;
    gTarget = nullptr;
    gReplaying = false;
    gPressesDelivered = gPressesBeforePending = gWaitsForClicks = 0;
    gMarkSent = 0;
    gArmedFor = gLastHeldTime = gClickPressed = 0;
    gArms = 0;
    gWorkWaitFor = 0;
    gWorkWaitSince = 0;
}

namespace {

// The top-level widget of ours whose window it is, for the mark sent ahead of the input held there.
QWidget* WidgetOfWindow(const QWindow* window) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window) return top;
    return nullptr;
}

// The window system's event as it gave it, to be handed on later: Qt deletes its own once delivered.
HeldInput Given(const WindowSystemEvent& event, QWidget* window) {
    using Private = QWindowSystemInterfacePrivate;
    HeldInput input;
    if (event.type == Private::Key) input.given = std::make_unique<WindowSystemKey>(static_cast<const WindowSystemKey&>(event));
    else if (event.type == Private::Mouse) input.given = std::make_unique<WindowSystemMouse>(static_cast<const WindowSystemMouse&>(event));
    else input.given = std::make_unique<WindowSystemWheel>(static_cast<const WindowSystemWheel&>(event));
    const auto& user = static_cast<const Private::InputEvent&>(event);
    input.device = const_cast<QInputDevice*>(user.device);
    input.timestamp = user.timestamp;
    input.window = window;
    return input;
}

// A key the window system sends in a pass of ours waits here, before Qt has read it (its shortcuts, the
// focus), for what the pass may still bring: a click made before it, the work of an input before it.
// One that comes in a loop an event's receiver runs (a drag) is for that loop. A dialog or popup of
// Qt's own takes its keys, but for those typed after an input that is being answered: they are for
// what the program does with it.
bool HoldKey(WindowSystemEvent* event) {
    if (event->type != QWindowSystemInterfacePrivate::Key || !InToolkitPass() || DeliveringAnEvent()) return false;
    auto* key = static_cast<WindowSystemKey*>(event);
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* window = popup ? popup : WidgetOfWindow(key->window);
    if (WindowNumberOf(window) < 0 && !TypeAheadHoldsInput()) return false;
    if (gState == State::IDLE) gState = State::PASS;
    Hold(Given(*event, window));
    return true;
}

// A click or a wheel turn that the window system sends while keys typed before it are held for an
// input's work, or while the work the user's earlier input queued is still to be taken (text typed
// into a search, whose change refills the list), waits behind them, before Qt has taken it (its
// buttons, its place, a double click), and so does every pointer event after it until it has gone on.
// One that goes on first lets the keys typed before its press go where they were typed, before Qt moves
// the focus to what is clicked.
bool HoldBehindHeldInput(WindowSystemEvent* event) {
    using Private = QWindowSystemInterfacePrivate;
    if (event->type != Private::Mouse && event->type != Private::Wheel) return false;
    auto* pointerEvent = static_cast<Private::PointerEvent*>(event);
    if (!PointerHeld()) {
        const QEvent::Type type = event->type == Private::Mouse ? static_cast<Private::MouseEvent*>(event)->buttonType : QEvent::Wheel;
        if (IsPress(type)) gClickPressed = pointerEvent->timestamp;
        // A move or a release whose press went on before stays Qt's: nothing of a click waits here.
        if (type != QEvent::Wheel && !IsPress(type)) {
            if (IsRelease(type)) LetGoKeysTypedBefore(gClickPressed ? gClickPressed : pointerEvent->timestamp);
            return false;
        }
        // Keys typed before it in this pass go first, to where they were typed, and queue their work.
        LetGoKeysTypedBefore(pointerEvent->timestamp);
        const bool behindKeys = !gHeld.empty() && TypeAheadHoldsInput();
        if (!behindKeys) {
            if (TypeAheadHoldsInput() || !WorkBeforeItQueued(pointerEvent->timestamp)) return false;
            WaitForQueuedWork(pointerEvent->timestamp);
        }
    }
    Hold(Given(*event, WidgetOfWindow(pointerEvent->window)));
    return true;
}

// What the window system sends, before Qt takes it: the user's keys, clicks and wheel turns wait here
// (above); a key sent to a window that a modal one blocks goes to the modal window in front of it, where
// Qt would drop it. A window manager gives such a window the focus for a moment when a question over a
// modal window closes (it picks the next window before it learns where the program put the focus), and
// the keys typed then would be lost.
class WindowSystemInput : public QWindowSystemEventHandler {
public:
    explicit WindowSystemInput(QWindowSystemEventHandler* next) : next_(next) {}
    bool sendEvent(WindowSystemEvent* event) override {
        if (event->type == QWindowSystemInterfacePrivate::Key) {
            auto* key = static_cast<WindowSystemKey*>(event);
            const QGuiApplicationPrivate* application = QGuiApplicationPrivate::instance();
            QWindow* modal = QGuiApplication::modalWindow();
            if (key->window && modal && modal != key->window && modal->isVisible() &&
                application->isWindowBlocked(key->window) && !application->isWindowBlocked(modal))
                key->window = modal;
        }
        if (!gReplaying && (HoldKey(event) || HoldBehindHeldInput(event))) return true;
        return next_ ? next_->sendEvent(event) : QWindowSystemEventHandler::sendEvent(event);
    }

private:
    QWindowSystemEventHandler* next_;
};

}  // namespace

void HandleWindowSystemInput() {
    static WindowSystemInput* handler = nullptr;   // lives as long as the application
    if (handler) return;
    handler = new WindowSystemInput(QWindowSystemInterfacePrivate::eventHandler);
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(handler);
}

}  // namespace gui::internal

namespace gui {

int TypeAheadWaitsForClicks() { return internal::gWaitsForClicks; }

}  // namespace gui
