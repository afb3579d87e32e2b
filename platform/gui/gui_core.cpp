// Core of the toolkit layer: windows, the one event queue and its loops, bound handlers, timers,
// keys and the hot key.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QDateTime>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSize>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"

namespace gui {
using namespace internal;

namespace {

// ---------------------------------------------------------------- state

class ToplevelWindow;

struct WindowRec {
    int number = 0;
    QPointer<ToplevelWindow> widget;
    int parent = -1;
    int64_t data = 0;
    unsigned flags = 0;
    // Opened or shown by the program, and shown to the system when the program next waits or a loop
    // starts with it: by then its modality is known, and a window is shown only once with it.
    bool showDue = false;
    bool activateOnShow = false;
    InputCause showCause;   // the input the program answers with the show
    bool modalityFaultReported = false;
    QSize sizeWhenOpened;   // a size changed before the first show is told to the program at the show
};

struct TimerRec {
    int window;
    int timer;
    int periodMs;
    int64_t due;
    InputCause cause;   // of the work that set it, for its first tick; later ticks are the timer's own
};

struct Binding {
    int kind;
    int window;
    int object;
    int type;
    Handler handler;
};

struct ListContext {
    int window;
    int gadget;   // -1: the window itself
    int item;
    int openedFrom;   // the current list window when it was opened, current again once it is closed
};

std::map<int, WindowRec> gWindows;
std::vector<TimerRec> gTimers;
std::vector<Binding> gBindings;
std::vector<int> gModalStack;
std::vector<ListContext> gListStack;
int gCurrentListWindow = -1;
int gActiveWindow = -1;
bool gWaitingForEvents = false;
// A window shown in the middle of the program's own work is still being filled: its gadgets may not
// exist yet. Until the program next waits for the user, the passes of Qt's events that its work makes
// leave the user's keys and clicks in the window system's queue, for the gadgets that stand there then.
bool gWindowBeingSetUp = false;
bool gShowingForAWait = false;   // shown as the program waits: complete, the user acts now

int gToolkitPassDepth = 0;            // inside our passes of Qt's events
int gDialogsRunning = 0;              // dialogs of Qt's own that ExecDialog runs

std::mutex gQueueMutex;
std::deque<Event> gQueue;
Event gCurrent;
// The input the program's work answers now (see ActingInput): the cause of the event it took, none as
// it waits.
InputCause gActing;
// A window the program showed took the focus: the user's start of the program is answered.
bool gStartAnswered = false;
// What the work of each running modal loop answered before it, for the rest of that work after it
// (modal loops end in the order opposite to their start).
std::vector<InputCause> gCausesBeforeLoops;
ulong gLastKeyDelivered = 0;   // the window system's time of the last key Qt delivered to a window of ours
bool gKeyDelivered = false;
ulong gLastPressDelivered = 0;   // of the last key or button the user pressed on a window of ours
bool gPressDelivered = false;
// An Escape that an editor page judges for itself (it may close a menu of its own): the page reports
// later whether the window's was; until then the work of that key is still to come.
struct PageEscape {
    int window;
    ulong time;
    int64_t at;   // steady ms
};
std::vector<PageEscape> gPageEscapes;
constexpr int64_t kPageForgottenMs = 60000;   // a page that never tells (its process died)

QThread* gUiThread = nullptr;
QTimer* gWakeTimer = nullptr;
int gArgc = 1;
char gArg0[] = "orvane";
char* gArgv[] = {gArg0, nullptr};

std::mutex gMisuseMutex;
std::string gLastMisuse;
int gMisuseCount = 0;

// How deep Qt is in delivering the user's own input on this thread (see Application::notify), the
// window system's time of the input event being delivered, and whether the user asks for work with it
// (all input but text typed into a field and the pointer merely moved: see AsksForWork).
thread_local int tUserInputDepth = 0;
thread_local ulong tShortcutKeyTime = 0;   // the time of the key whose shortcut check Qt made last
thread_local ulong tUserInputTime = 0;
thread_local bool tUserInputAsks = false;
// How deep Qt is in delivering events at all, and the kind of the outermost one: a key that the
// window system queued is delivered on its own, one that a timer's or a posted call's code hands on
// is delivered inside that.
thread_local int tDeliveryDepth = 0;
thread_local QEvent::Type tOutermostDelivery = QEvent::None;


// An Escape that closed a pop-up (a combo box's list) before its key press was delivered: Qt closes
// the list on the shortcut check that comes first, and the press then reaches the window.
bool gEscapeSawPopup = false;    // set by the shortcut check of an Escape while a pop-up is open
bool gEscapeForPopup = false;    // the Escape being delivered now closed a pop-up

// The owners that take keys of their gadgets before the gadgets do (TakeGadgetKeys).
std::map<int, std::function<bool(int, int)>> gGadgetKeyTakers;

struct HotKey {
    int modifiers;
    int vk;
};
std::map<int, HotKey> gHotKeys;

// A window closed takes its lists with it; one opened under a number has none yet.
void ForgetListsOfWindow(int window) {
    std::erase_if(gListStack, [window](const ListContext& c) { return c.window == window; });
}

void WakeInterfaceThread() {
    if (!gUiThread) return;
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(gUiThread)) d->wakeUp();
}

bool IsClickType(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
}

bool DeliveringPointerInput() { return tUserInputDepth > 0 && IsClickType(tOutermostDelivery); }

InputCause CauseOf(const Event& ev) { return ev.actsOnUserInput ? InputCause{true, ev.inputTime} : InputCause{}; }

// What an event queued now answers: the user's input being delivered, unless it is text typed into a
// field (a letter asks for nothing); else, on the interface thread, what the work that queues it
// answers. A worker's event answers nothing.
InputCause CauseOfQueued() {
    if (tUserInputDepth > 0) return tUserInputAsks ? InputCause{true, tUserInputTime} : InputCause{};
    return IsInterfaceThread() ? gActing : InputCause{};
}

void Enqueue(const Event& ev) {
    // Qt delivers the user's input on the interface thread only. Whatever the work of an input that
    // asks for some does, a window or nothing, the keys typed after it wait until it is done.
    const bool opensTypeAhead = tUserInputDepth > 0 && tUserInputAsks;
    const InputCause cause = CauseOfQueued();
    const bool userInput = ev.userInput || tUserInputDepth > 0;
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        // The user moves through a list or edits a field faster than the program takes the changes: the
        // latest state wins, as a timer's ticks do, and the handler works once, on what it reads now. A
        // change with a value of its own (a spin's steps) or one the program made keeps each of its own.
        if (ev.kind == EVENT_GADGET && ev.type == ET_CHANGE && ev.data == 0 && userInput)
            std::erase_if(gQueue, [&ev](const Event& q) {
                return q.kind == EVENT_GADGET && q.type == ET_CHANGE && q.data == 0 && q.userInput && q.gadget == ev.gadget &&
                       q.window == ev.window;
            });
        gQueue.push_back(ev);
        Event& queued = gQueue.back();
        queued.userInput = userInput;
        if (tUserInputDepth > 0 && !queued.inputTime) queued.inputTime = tUserInputTime;
        if (!queued.actsOnUserInput && cause.user) {
            queued.actsOnUserInput = true;
            queued.inputTime = cause.time;
        }
    }
    if (opensTypeAhead) ArmTypeAhead(tUserInputTime, DeliveringPointerInput());
    WakeInterfaceThread();
}

// The events by which the user acts: what Qt makes of them (a button's click, typed text, a
// menu's choice, a drop) happens while Qt delivers them. A close request counts when the window
// system sends it (the close box), not when the program closes a window.
bool IsUserInputDelivery(const QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
    case QEvent::ContextMenu:
        return e->spontaneous();
    default:
        return false;
    }
}

// Text typed into a widget that takes text: a character, or Backspace and Delete, without Ctrl, Alt or
// Meta. The user writes; he asks for no work with it.
bool TypesText(const QObject* receiver, const QEvent* event) {
    if (event->type() == QEvent::InputMethod) return true;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
    if (!editing && (key->text().isEmpty() || !key->text().at(0).isPrint())) return false;
    return IsWidgetObject(receiver) && TakesText(const_cast<QObject*>(receiver));
}

// Whether the user asks for work with the input: every key, click, choice, tick, drop, wheel turn and
// the close box does, but text typed into a field and a pointer moved over a window. It begins work
// only where its delivery queues some (see Enqueue): a wheel turn that changes a value (a combo box's
// choice, a scroll bar's position) does, one that only scrolls a list does not.
bool AsksForWork(const QObject* receiver, const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::TouchUpdate:
        return false;
    default:
        return !TypesText(receiver, event);
    }
}

// What Qt delivers inside the delivery of the user's input without being part of it: a timer's tick,
// a call posted from another thread or later (a worker's question), an event the program posted.
bool ApartFromTheInput(const QEvent* event) {
    return event->type() == QEvent::Timer || event->type() == QEvent::MetaCall || event->type() >= QEvent::User;
}

InputCause StillTheLatest(const InputCause& cause);

// The time of an input that comes without one. A right click's menu: its press's, in whose delivery
// Qt sends it. A drop from another program: the time its source gave the drop, else the newest read.
ulong TimeOfInput(QEvent* event) {
    if (event->type() == QEvent::Drop) {
        if (tUserInputDepth > 1) return tUserInputTime;   // a drag of ours, ended by its button's release
        const ulong dropped = TakeDropTime();
        return dropped ? dropped : FocusRequestTime(0);
    }
    if (!event->isInputEvent()) return tUserInputTime;
    auto* input = static_cast<QInputEvent*>(event);
    if (!input->timestamp() && event->type() == QEvent::ContextMenu)
        input->setTimestamp(tUserInputDepth > 1 ? tUserInputTime : gLastPressDelivered);
    return input->timestamp();
}

// The application object: marks what is queued while the user's input is delivered.
class Application : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override {
        if (tDeliveryDepth == 0) tOutermostDelivery = event->type();
        ++tDeliveryDepth;
        struct Delivered {
            ~Delivered() { --tDeliveryDepth; }
        } delivered;
        struct Restore {
            int depth = tUserInputDepth;
            ulong time = tUserInputTime;
            bool asks = tUserInputAsks;
            ~Restore() {
                tUserInputDepth = depth;
                tUserInputTime = time;
                tUserInputAsks = asks;
            }
        };
        if (!IsUserInputDelivery(event)) {
            if (tUserInputDepth == 0 || !ApartFromTheInput(event)) return QApplication::notify(receiver, event);
            const Restore after;
            tUserInputDepth = 0;
            return QApplication::notify(receiver, event);
        }
        const Restore after;
        ++tUserInputDepth;
        // Qt sends a shortcut after its key's shortcut check, outside that delivery: the key's time.
        if (event->type() == QEvent::Shortcut) tUserInputTime = tShortcutKeyTime;
        // The close box: the time the window manager sent with its request, else the newest read.
        else if (event->type() == QEvent::Close && tUserInputDepth == 1) tUserInputTime = FocusRequestTime(TakeCloseRequestTime());
        else tUserInputTime = TimeOfInput(event);
        if (event->type() == QEvent::ShortcutOverride) tShortcutKeyTime = tUserInputTime;
        // A key's shortcut check and its press, the parts of one input, ask alike.
        tUserInputAsks = AsksForWork(receiver, event);
        return QApplication::notify(receiver, event);
    }
};

int ModifiersFromQt(Qt::KeyboardModifiers m) {
    int r = 0;
    if (m & Qt::AltModifier) r |= MOD_ALT;
    if (m & Qt::ControlModifier) r |= MOD_CONTROL;
    if (m & Qt::ShiftModifier) r |= MOD_SHIFT;
    return r;
}

// ---------------------------------------------------------------- windows

class ToplevelWindow : public QWidget {
public:
    ToplevelWindow(int number, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), number_(number) {
        setProperty("orvane_window", number);
    }
    bool ready = false;

protected:
    void closeEvent(QCloseEvent* e) override {
        // The program decides whether a window closes.
        e->ignore();
        Event ev;
        ev.kind = EVENT_CLOSE_WINDOW;
        ev.window = number_;
        Enqueue(ev);
    }
    // An Escape that no control of the window took closes the window of the running modal loop as
    // its close box does, which is its "Abbrechen": a dialog or chooser is left without a save.
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (!ready) return;
        Event ev;
        ev.kind = EVENT_SIZE_WINDOW;
        ev.window = number_;
        Enqueue(ev);
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        if (!ready) return;
        Event ev;
        ev.kind = EVENT_MOVE_WINDOW;
        ev.window = number_;
        Enqueue(ev);
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (e->type() != QEvent::ActivationChange || !ready) return;
        Event ev;
        ev.window = number_;
        if (isActiveWindow()) {
            gActiveWindow = number_;
            ev.kind = EVENT_ACTIVATE_WINDOW;
        } else {
            ev.kind = EVENT_DEACTIVATE_WINDOW;
        }
        Enqueue(ev);
    }

private:
    int number_;
};

WindowRec* FindWindowRec(int number, const char* operation) {
    auto it = gWindows.find(number);
    if (it == gWindows.end() || !it->second.widget) {
        ReportMisuse(operation, "window " + std::to_string(number) + " does not exist");
        return nullptr;
    }
    return &it->second;
}

// Whether the window or one of its owners, walking up the chain, meets the test. The walk is bounded:
// a broken chain cannot hold it.
template <typename Test>
bool OwnerChainHas(int window, const Test& test) {
    for (int guard = 0; window >= 0 && guard < 64; ++guard) {
        if (test(window)) return true;
        auto it = gWindows.find(window);
        if (it == gWindows.end()) return false;
        window = it->second.parent;
    }
    return false;
}

// Whether the window or a window that owns it is minimised (the window manager hides a dialog with
// its owner).
bool IsMinimised(int window) {
    return OwnerChainHas(window, [](int w) {
        auto it = gWindows.find(w);
        return it != gWindows.end() && it->second.widget && it->second.widget->isMinimized();
    });
}

bool IsShownOrDue(const WindowRec& rec) { return rec.widget && (rec.widget->isVisible() || rec.showDue); }

// A window the user can see (or will, once the program waits): shown and not minimised.
bool IsSeen(int window) {
    auto it = gWindows.find(window);
    return it != gWindows.end() && IsShownOrDue(it->second) && !IsMinimised(window);
}

bool WindowOwnedBy(int window, int owner) {
    return OwnerChainHas(window, [owner](int w) { return w == owner; });
}

bool BlockedByModalLoop(int window);

// ---------------------------------------------------------------- the context-menu key

bool IsContextMenuKey(const QKeyEvent* e) {
    return e->key() == Qt::Key_Menu ||
           (e->key() == Qt::Key_F10 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}

// The context-menu key and Shift+F10 open what a right click opens: the widget the key goes to (or
// the first of its parents that has a menu) gets the keyboard's context-menu event, which the list,
// tree and canvas gadgets report as their right click and a text field answers with its own menu.
// A key that no widget makes a menu of goes on as a key. The event that the window system may send
// of itself for the menu key (X11 does, besides the key) is dropped, so that one key opens one menu.
bool TakeContextMenuKey(QObject* watched, QEvent* event) {
    static int keyTaken = 0;   // the key whose press opened a menu: its release is no key either
    if (event->type() == QEvent::ContextMenu)
        return !IsWidgetObject(watched) &&
               static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !IsWidgetObject(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyRelease) {
        if (key->key() != keyTaken || keyTaken == 0) return false;
        if (!key->isAutoRepeat()) keyTaken = 0;
        return true;
    }
    if (!IsContextMenuKey(key)) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (key->isAutoRepeat() || !target->isEnabled()) return key->key() == keyTaken;
    const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at), key->modifiers());
    QCoreApplication::sendEvent(target, &menu);
    keyTaken = menu.isAccepted() ? key->key() : 0;
    if (menu.isAccepted()) ArmTypeAhead(key->timestamp());   // the keys after it are for the menu
    return menu.isAccepted();
}

// ---------------------------------------------------------------- raw input, keys, hot key

// A key pressed in a gadget whose owner takes it goes no further: it is queued as the gadget's
// ET_KEY_DOWN.
bool TakenByGadgetOwner(QWidget* receiver, int virtualKey, int modifiers) {
    if (!virtualKey || gGadgetKeyTakers.empty()) return false;
    const int gadget = GadgetNumberOf(receiver);
    auto it = gGadgetKeyTakers.find(gadget);
    if (gadget < 0 || it == gGadgetKeyTakers.end()) return false;
    // A copy: the owner may give the keys back while it is asked.
    const std::function<bool(int, int)> takes = it->second;
    if (!takes(virtualKey, modifiers)) return false;
    Event ev;
    ev.kind = EVENT_GADGET;
    ev.window = WindowNumberOf(receiver);
    ev.gadget = gadget;
    ev.type = ET_KEY_DOWN;
    ev.key = virtualKey;
    ev.modifiers = modifiers;
    ev.data = virtualKey;
    Enqueue(ev);
    return true;
}

void NotePressDelivered(ulong time) {
    if (!gPressDelivered || XTimeAfter(time, gLastPressDelivered)) gLastPressDelivered = time;
    gPressDelivered = true;
}

// The editor page's view takes every key, Escape too, and tells afterwards whether a menu of its own
// took it (see the web view's page): the widget lies in a view that says so.
bool PageJudgesEscape(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kPageJudgesEscape).toBool()) return true;
        if (w->isWindow()) break;
    }
    return false;
}

// Until the page has told, the keys typed after the Escape wait for what the program does with it (it
// may close the window, or ask first).
void AwaitPageEscape(int window, ulong time) {
    if (window < 0) return;
    std::erase_if(gPageEscapes, [](const PageEscape& p) { return SteadyMs() - p.at >= kPageForgottenMs; });
    gPageEscapes.push_back({window, time, SteadyMs()});
    ArmTypeAhead(time);
}

class ApplicationFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (IsBlockedInput(watched, event)) return true;
        if (HoldInputMethodText(watched, event)) return true;
        if (KeyNotYetForDialog(watched, event)) return true;
        if (ComposeDeadKey(watched, event)) return true;
        if (TakeContextMenuKey(watched, event)) return true;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return OnKey(watched, static_cast<QKeyEvent*>(event));
        case QEvent::ShortcutOverride:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && QApplication::activePopupWidget())
                gEscapeSawPopup = true;
            break;
        case QEvent::MouseButtonPress:
            OnMousePress(watched, static_cast<QMouseEvent*>(event));
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Qt refuses input to the windows a modal loop blocks, as each was shown with its modality; this
    // holds the rule for a window whose modality is wrong to Qt (see CheckQtModality).
    static bool IsBlockedInput(QObject* watched, QEvent* event) {
        // The receiver is looked at only for input: the web engine's own objects, built without type
        // information, get other events too.
        if (gModalStack.empty() || !IsUserInputDelivery(event) || !IsWidgetObject(watched)) return false;
        if (event->type() == QEvent::Close) return false;   // the close box asks the program, which decides
        const int window = WindowNumberOf(static_cast<QWidget*>(watched));
        return window >= 0 && BlockedByModalLoop(window);
    }

    // Qt hands one input event to several receivers (window, widget, parents); count it once.
    const QEvent* lastKey_ = nullptr;
    ulong lastKeyTime_ = 0;
    int lastKeyCode_ = 0;
    QEvent::Type lastKeyType_ = QEvent::None;
    const QEvent* lastMouse_ = nullptr;
    ulong lastMouseTime_ = 0;

    bool OnKey(QObject* watched, QKeyEvent* e) {
        if (!IsWidgetObject(watched)) return false;
        if (e == lastKey_ && e->timestamp() == lastKeyTime_ && e->key() == lastKeyCode_ && e->type() == lastKeyType_)
            return false;
        lastKey_ = e;
        lastKeyTime_ = e->timestamp();
        lastKeyCode_ = e->key();
        lastKeyType_ = e->type();
        if (e->type() == QEvent::KeyPress && !e->isAutoRepeat() && DeliveringQueuedKey()) {
            gLastKeyDelivered = e->timestamp();
            gKeyDelivered = true;
            NotePressDelivered(e->timestamp());
            if (e->key() == Qt::Key_Escape && PageJudgesEscape(static_cast<QWidget*>(watched)))
                AwaitPageEscape(WindowNumberOf(static_cast<QWidget*>(watched)), e->timestamp());
        }
        if (e->type() == QEvent::KeyPress && e->key() == Qt::Key_Escape) {
            gEscapeForPopup = gEscapeSawPopup || QApplication::activePopupWidget();
            gEscapeSawPopup = false;
        }
        if (e->type() == QEvent::KeyRelease) return false;
        const int vk = VirtualKeyFromQtKey(e->key());
        const int mods = ModifiersFromQt(e->modifiers());
        for (const auto& [id, hk] : gHotKeys) {
            if (hk.vk == vk && hk.modifiers == mods) {
                Event ev;
                ev.kind = EVENT_HOTKEY;
                ev.hotkey = id;
                Enqueue(ev);
                return true;
            }
        }
        if (!QApplication::activePopupWidget() && TakenByGadgetOwner(static_cast<QWidget*>(watched), vk, mods)) return true;
        QString text = e->text();
        const int window = WindowNumberOf(static_cast<QWidget*>(watched));
        // A letter typed into a dialog of Qt's own (a question's "n") is that dialog's alone.
        if (window >= 0 && !text.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            Event ev;
            ev.kind = EVENT_CHAR;
            ev.window = window;
            ev.gadget = GadgetNumberOf(static_cast<QWidget*>(watched));
            ev.character = (int)text.toUcs4().value(0);
            Enqueue(ev);
        }
        return false;
    }

    void OnMousePress(QObject* watched, QMouseEvent* e) {
        if (!IsWidgetObject(watched)) return;
        if (e == lastMouse_ && e->timestamp() == lastMouseTime_) return;
        lastMouse_ = e;
        lastMouseTime_ = e->timestamp();
        NotePressDeliveredForTypeAhead();
        if (e->spontaneous()) NotePressDelivered(e->timestamp());
        if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
        Event ev;
        ev.kind = e->button() == Qt::LeftButton ? EVENT_LBUTTON_DOWN : EVENT_RBUTTON_DOWN;
        ev.window = WindowNumberOf(static_cast<QWidget*>(watched));
        ev.gadget = GadgetNumberOf(static_cast<QWidget*>(watched));
        Enqueue(ev);
    }
};

ApplicationFilter* gAppFilter = nullptr;

// ---------------------------------------------------------------- queue and loops

enum Disposition { DELIVER, KEEP, DROP, DROP_AFTER_HANDLERS };

bool IsUserInput(int kind) {
    switch (kind) {
    case EVENT_CLOSE_WINDOW:
    case EVENT_GADGET:
    case EVENT_MENU:
    case EVENT_DROP:
    case EVENT_CHAR:
    case EVENT_LBUTTON_DOWN:
    case EVENT_RBUTTON_DOWN:
    case EVENT_HOTKEY:
    case EVENT_KEY:
        return true;
    default:
        return false;
    }
}

// The window of the innermost modal loop that still exists, -1 when no loop runs.
int InnermostModalWindow() {
    for (auto it = gModalStack.rbegin(); it != gModalStack.rend(); ++it)
        if (gWindows.count(*it) && gWindows[*it].widget) return *it;
    return -1;
}

bool EscapeClosesWindow(int number) {
    return number >= 0 && (number == InnermostModalWindow() || ClosesOnEscape(WindowWidget(number)));
}

void ToplevelWindow::keyPressEvent(QKeyEvent* e) {
    e->accept();
    const bool escape = e->key() == Qt::Key_Escape && !(e->modifiers() & ~Qt::KeypadModifier);
    if (escape && gEscapeForPopup) return;   // it closed a pop-up and is done
    if (escape && EscapeClosesWindow(number_)) {
        if (!e->isAutoRepeat()) internal::CloseWindowByEscape(number_);
        return;
    }
    const int vk = VirtualKeyFromQtKey(e->key());
    if (!vk || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || e->isAutoRepeat()) return;
    Event ev;
    ev.kind = EVENT_KEY;
    ev.window = number_;
    ev.gadget = GadgetNumberOf(focusWidget());
    ev.key = vk;
    ev.modifiers = ModifiersFromQt(e->modifiers());
    Enqueue(ev);
}

OwnerCheck gOwnerCheck;

// The window of ours whose Qt window is that one, -1 when none.
int WindowNumberOfHandle(const QWindow* handle) {
    if (!handle) return -1;
    for (const auto& [n, rec] : gWindows)
        if (rec.widget && rec.widget->windowHandle() == handle) return n;
    return -1;
}

// The Qt window a window names as its owner: its transient parent once its native window exists,
// before that its parent widget's window, which Qt takes as the transient parent when it creates it.
const QWindow* OwnerHandleOf(const QWidget* w) {
    if (const QWindow* handle = w->windowHandle()) return handle->transientParent();
    const QWidget* parent = w->parentWidget();
    return parent ? parent->window()->windowHandle() : nullptr;
}

bool RunsModalLoop(int window) { return std::find(gModalStack.begin(), gModalStack.end(), window) != gModalStack.end(); }

// The headless platform cannot raise windows and says so on every call.
void RaiseWindow(QWidget* w) {
    static const bool headless = QGuiApplication::platformName() == "offscreen";
    if (!headless) w->raise();
}

// The one rule of modality. While modal loops run, the innermost loop's window and the windows it
// owns take input, every other window of ours is blocked: the queue drops input to them (Classify), and
// Qt refuses it, as the window manager does, since a loop's window is shown modal to Qt.
bool BlockedByModalLoop(int window) { return !gModalStack.empty() && !WindowOwnedBy(window, gModalStack.back()); }

Qt::WindowModality QtModalityFor(int window) { return RunsModalLoop(window) ? Qt::ApplicationModal : Qt::NonModal; }

void NoteActivatedForTypeAhead(int window) { NoteShownForTypeAhead(WindowWidget(window)); }

// Qt and the window manager learn a window's modality when it is shown, and taking a shown window down
// to change it loses what is typed meanwhile and, under some window managers, its place. So a window
// is shown once, when its modality is known: when its loop starts, or when the program next waits.
// The program hears nothing of the show itself: no size or move of its own.
void ShowNow(int number, WindowRec& rec) {
    rec.showDue = false;
    ToplevelWindow* w = rec.widget;
    if (!w || w->isVisible()) return;
    w->setWindowModality(QtModalityFor(number));
    if (!w->windowHandle() && !w->parentWidget() && gWindows.count(rec.parent)) w->createWinId();   // owned as transient only (a window: no child made native)
    // The owner's native window may have been made anew since it was opened (a browser view in it
    // changes its kind): the owner the window manager learns at the show is the current one.
    if (QWindow* handle = w->windowHandle(); handle && gWindows.count(rec.parent)) {
        if (QWidget* owner = gWindows[rec.parent].widget; owner && owner->windowHandle())
            handle->setTransientParent(owner->windowHandle());
    }
    if (!gShowingForAWait) gWindowBeingSetUp = true;
    const bool ready = w->ready;
    w->ready = false;
    AwaitWithdrawal(w);
    ShowForCause(w, rec.showCause, [w] {
        if (w->windowState() & Qt::WindowMaximized) w->showMaximized();
        else w->show();
    });
    w->ready = ready;
    if (ready && w->size() != rec.sizeWhenOpened) {
        rec.sizeWhenOpened = w->size();
        Event ev;
        ev.kind = EVENT_SIZE_WINDOW;
        ev.window = number;
        Enqueue(ev);
    }
    if (rec.activateOnShow) {
        RaiseWindow(w);
        RequestFocus(w, rec.showCause, FocusWay::activate);
        gStartAnswered = true;
        gActiveWindow = number;
        NoteActivatedForTypeAhead(number);
    }
}

int OwnerDepth(int window) {
    int depth = 0;
    OwnerChainHas(window, [&depth](int) { return ++depth, false; });
    return depth;
}

// Shows the windows that are due, owners before the windows they own.
void ShowDueWindows() {
    std::vector<std::pair<int, int>> due;   // owner depth, number
    for (const auto& [number, rec] : gWindows)
        if (rec.showDue && rec.widget) due.emplace_back(OwnerDepth(number), number);
    std::sort(due.begin(), due.end());
    for (const auto& [depth, number] : due)
        if (auto it = gWindows.find(number); it != gWindows.end()) ShowNow(number, it->second);
}

// Shows the due windows as the program waits for the user (or for a page, a requester's answer): the
// program has filled them, so the input that comes now is theirs at once.
void ShowDueWindowsForAWait() {
    const bool before = gShowingForAWait;
    gShowingForAWait = true;
    ShowDueWindows();
    gShowingForAWait = before;
}

void ReportOwnerFaultOnce(WindowRec& rec, const std::string& fault) {
    if (rec.modalityFaultReported) return;
    rec.modalityFaultReported = true;
    ReportOwnerFault("ModalLoop", fault);
}

// A window shown before its loop started, or left open and shown after it, has the wrong modality to
// Qt and the window manager until it closes; it is not shown again to change it. The program's input
// filter blocks it all the same, and the owner check learns of the caller that let it happen.
void CheckQtModality() {
    for (auto& [number, rec] : gWindows) {
        if (!rec.widget || !rec.widget->isVisible()) continue;
        if (rec.widget->windowModality() == QtModalityFor(number)) {
            rec.modalityFaultReported = false;
            continue;
        }
        const std::string name = "window " + std::to_string(number) + " \"" + S(rec.widget->windowTitle()) + "\"";
        ReportOwnerFaultOnce(rec, RunsModalLoop(number) ? name + " was shown before its modal loop started"
                                                        : name + " is still shown after its modal loop ended");
    }
}

}  // namespace

bool WindowTypeNamesOwner(const QWidget* w) {
    switch (w->windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Popup:
    case Qt::Tool:
    case Qt::ToolTip:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

namespace internal {

namespace {

// Asks the window to close as its close box does; with a cause, for that input of the user's that came
// to us outside Qt's delivery (the page's word on an Escape), else for what the program acts on now.
bool AskToCloseByEscape(int number, const InputCause& reportedInput) {
    if (!EscapeClosesWindow(number)) return false;
    Event ev;
    ev.kind = EVENT_CLOSE_WINDOW;
    ev.window = number;
    if (reportedInput.user) {
        ev.userInput = true;
        ev.actsOnUserInput = true;
        ev.inputTime = reportedInput.time;
    }
    Enqueue(ev);
    return true;
}

}  // namespace

bool CloseWindowByEscape(int number) { return AskToCloseByEscape(number, {}); }

void PageToldEscape(int window, bool closesTheWindow) {
    // An Escape that came to the page some other way (a script's key) is the program's own work.
    InputCause escape;
    const auto told = std::find_if(gPageEscapes.begin(), gPageEscapes.end(), [window](const PageEscape& p) { return p.window == window; });
    if (told != gPageEscapes.end()) {
        escape = {true, told->time};
        gPageEscapes.erase(told);
    }
    if (closesTheWindow) AskToCloseByEscape(window, escape);
}

bool BlocksAShownWindow(int window) {
    for (const auto& [n, rec] : gWindows) {
        if (n == window || !IsSeen(n)) continue;
        if (window >= 0 && WindowOwnedBy(n, window)) continue;
        if (rec.widget->windowType() == Qt::ToolTip) continue;   // a pop-up stands over everything
        return true;
    }
    return false;
}

int ModalWindow() { return InnermostModalWindow(); }

bool OwnedBy(int window, int owner) { return WindowOwnedBy(window, owner); }

void ReportOwnerFault(const std::string& operation, const std::string& fault) {
    ReportMisuse(operation, fault);
    if (gOwnerCheck) gOwnerCheck(operation + ": " + fault);
}

void ShowWindowsDue() { ShowDueWindowsForAWait(); }

void WakeForHeldInput() { WakeInterfaceThread(); }

WaitingForEvents::WaitingForEvents(bool waiting) : previous_(gWaitingForEvents) { gWaitingForEvents = waiting; }
WaitingForEvents::~WaitingForEvents() { gWaitingForEvents = previous_; }

void ShowWindowAndOwnersDue(int window) {
    std::vector<int> chain;
    OwnerChainHas(window, [&chain](int w) { return chain.push_back(w), false; });
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto found = gWindows.find(*it); found != gWindows.end() && found->second.showDue) ShowNow(*it, found->second);
}

void GiveActivationBack(QWidget* owner) {
    if (!owner || !owner->isVisible()) return;
    if (const int number = WindowNumberOf(owner); number >= 0) gActiveWindow = number;
    // A program that keeps the focus: the user went there since.
    if (!RequestFocus(owner, ActingInput(), FocusWay::handOn)) return;
    NoteActivationGivenBackForTypeAhead(owner);   // the keys typed after the window that went are its
    // The window that went may have been active to Qt alone, the window manager late with it.
    ConfirmFocusOnServer(owner);
}

}  // namespace internal

namespace {

// Why the window, about to run modally inside the loop of `outer` (-1: none), would not stand in
// front of the windows it blocks; "" when it would or blocks nothing.
std::string OwnerFault(int window, int outer) {
    auto it = gWindows.find(window);
    if (it == gWindows.end() || !it->second.widget) return "";
    const QWidget* w = it->second.widget;
    const bool insideOuter = outer >= 0 && outer != window;
    if (!insideOuter && !BlocksAShownWindow(window)) return "";
    const std::string name = "window " + std::to_string(window) + " \"" + S(w->windowTitle()) + "\"";
    if (!WindowTypeNamesOwner(w)) return name + " blocks other windows as a normal window, which names no owner";
    const QWindow* owner = OwnerHandleOf(w);
    if (!owner) return name + " blocks other windows and names no owner";
    if (insideOuter) {
        const int ownerNumber = WindowNumberOfHandle(owner);
        if (ownerNumber < 0 || !WindowOwnedBy(ownerNumber, outer))
            return name + " runs over window " + std::to_string(outer) + " but is not owned by it";
    }
    return "";
}

Disposition Classify(const Event& e) {
    if (e.window >= 0 && !gWindows.count(e.window)) return DROP;   // its window is gone
    if (e.window < 0 || !BlockedByModalLoop(e.window)) return DELIVER;
    if (IsUserInput(e.kind)) return DROP;
    if (e.kind == EVENT_TIMER || e.kind >= EVENT_FIRST_CUSTOM || e.kind == EVENT_HOTKEY) return KEEP;
    return DROP_AFTER_HANDLERS;   // size, move, activation of other windows: layout handlers still run
}

bool Matches(const Binding& b, const Event& e) {
    if (b.kind != e.kind) return false;
    if (b.window != ALL && b.window != e.window) return false;
    if (b.object != ALL) {
        int object = e.kind == EVENT_MENU ? e.menuItem : e.kind == EVENT_TIMER ? e.timer : e.gadget;
        if (b.object != object) return false;
    }
    if (b.type != ALL && b.type != e.type) return false;
    return true;
}

void RunHandlers(const Event& e) {
    // Copy: a handler may bind or unbind.
    std::vector<Handler> todo;
    for (const Binding& b : gBindings)
        if (Matches(b, e)) todo.push_back(b.handler);
    for (const Handler& h : todo) {
        gCurrent = e;
        gActing = CauseOf(e);
        h();
    }
    gCurrent = e;
    gActing = CauseOf(e);
}

// Runs the handlers of an event beside the one the program works on, which it works on again after.
void RunHandlersAside(const Event& e) {
    const Event saved = gCurrent;
    const InputCause acting = gActing;
    RunHandlers(e);
    gCurrent = saved;
    gActing = acting;
}

// Work handed on later (a timer's first tick, a call posted for later) answers the input of the work
// that handed it on while that is still the user's latest: once he pressed a key or a button since,
// delivered to us or not yet, it is the program's own. Keys that the type-ahead holds for what that
// input's work does are no later input; those it holds for a later input are.
InputCause StillTheLatest(const InputCause& cause) {
    if (!cause.user || (gPressDelivered && XTimeAfter(gLastPressDelivered, cause.time))) return {};
    if (ulong armedFor = 0; TypeAheadArmedFor(armedFor)) return XTimeAfter(armedFor, cause.time) ? InputCause{} : cause;
    if (const ulong made = LastPressOnWindowSystem(); made && XTimeAfter(made, cause.time)) return {};
    return cause;
}

InputCause CauseOfTick(const TimerRec& t) { return StillTheLatest(t.cause); }

// A timer set to tick at once hands the work on; one set for later is a wait, over which the user's
// keys and clicks go on where he gives them.
bool HandsWorkOn(const TimerRec& t) { return t.periodMs <= 1 || t.due <= clk::ElapsedMs(); }

void FireDueTimers() {
    if (gTimers.empty()) return;
    int64_t now = clk::ElapsedMs();
    for (TimerRec& t : gTimers) {
        if (t.due > now) continue;
        t.due = std::max(t.due + t.periodMs, now + 1);
        std::lock_guard<std::mutex> lock(gQueueMutex);
        // Like the system's timer messages: at most one pending event per timer.
        bool pending = false;
        for (const Event& q : gQueue)
            if (q.kind == EVENT_TIMER && q.window == t.window && q.timer == t.timer && q.data == 0) pending = true;
        if (pending) continue;
        Event ev;
        ev.kind = EVENT_TIMER;
        ev.window = t.window;
        ev.timer = t.timer;
        const InputCause cause = CauseOfTick(t);
        ev.actsOnUserInput = cause.user;
        ev.inputTime = cause.time;
        t.cause = {};
        gQueue.push_back(ev);
    }
}

int64_t MsUntilNextTimer() {
    if (gTimers.empty() || clk::IsManual()) return -1;
    int64_t now = clk::ElapsedMs(), best = -1;
    for (const TimerRec& t : gTimers) {
        int64_t d = std::max<int64_t>(0, t.due - now);
        if (best < 0 || d < best) best = d;
    }
    return best;
}

}  // namespace

bool IsEventQueued(int kind, int window) {
    std::lock_guard<std::mutex> lock(gQueueMutex);
    for (const Event& e : gQueue)
        if (e.kind == kind && e.window == window) return true;
    return false;
}

bool HasPendingEvent() {
    std::lock_guard<std::mutex> lock(gQueueMutex);
    for (const Event& e : gQueue)
        if (Classify(e) != KEEP) return true;
    return false;
}

namespace {

// Takes the first event the running loop gets; drops what it must drop on the way.
bool TakeNext(Event& out) {
    for (;;) {
        Event e;
        Disposition d = KEEP;
        {
            std::lock_guard<std::mutex> lock(gQueueMutex);
            auto it = gQueue.begin();
            for (; it != gQueue.end(); ++it) {
                d = Classify(*it);
                if (d != KEEP) break;
            }
            if (it == gQueue.end()) return false;
            e = std::move(*it);
            gQueue.erase(it);
        }
        if (d == DELIVER) {
            out = std::move(e);
            return true;
        }
        if (d == DROP_AFTER_HANDLERS) RunHandlersAside(e);
    }
}

// The loop's own code works on the event it took until it waits again, for the event's input, as a
// bound handler does.
int Deliver(Event&& e) {
    gCurrent = e;
    RunHandlers(e);
    gCurrent = std::move(e);
    return gCurrent.kind;
}

QEventLoop::ProcessEventsFlags PassFlags() {
    return gWindowBeingSetUp || TypeAheadHoldsInput() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
}

// A pass of Qt's events: what the window system and Qt have queued is delivered.
void RunToolkitPass(QEventLoop::ProcessEventsFlags flags, int maxMs = -1) {
    ++gToolkitPassDepth;
    if (maxMs < 0) QCoreApplication::processEvents(flags);
    else QCoreApplication::processEvents(flags, maxMs);
    WindowSystemEventsHandled();
    if (--gToolkitPassDepth == 0) TypeAheadPassEnded();
}

void ProcessPendingToolkitWork() {
    QCoreApplication::sendPostedEvents();
    RunToolkitPass(PassFlags());
}

// A window goes after an input the type-ahead waits on (the question it asked answered, a window
// closed): the keys the window system sent to it before it went come now, while it is there to take
// them, and wait with the rest. Qt drops the input of a window that is gone.
void TakeInputSentTo(const QWidget* window) {
    if (!TypeAheadHoldsInput() || !window) return;
    const uint32_t mark = SendTypeAheadMark(window);
    const int64_t until = SteadyMs() + 2000;
    while (mark && !TypeAheadMarkBack(mark)) {
        const int64_t remaining = until - SteadyMs();
        if (remaining <= 0) return;
        gWakeTimer->start((int)remaining);
        RunToolkitPass(QEventLoop::WaitForMoreEvents);
        gWakeTimer->stop();
    }
}

// The program waits for the user: what it showed is filled, and the input held meanwhile comes.
void EndSetUp() {
    if (!gWindowBeingSetUp) return;
    gWindowBeingSetUp = false;
    WakeForHeldInput();
}

}  // namespace

// ---------------------------------------------------------------- start and end

// Qt's own dialogs (file and folder requesters, standard buttons) speak the program's language.
static void LoadQtGermanTranslation() {
    static QTranslator* translator = nullptr;
    if (translator) return;
    translator = new QTranslator(qApp);
    if (translator->load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

bool Init(int& argc, char** argv) {
    PrepareWebEngine();
    if (!QApplication::instance()) {
        TakeOverDeadKeys();
        if (argc <= 0 || !argv) new Application(gArgc, gArgv);
        else new Application(argc, argv);
        StartDeadKeys();
        // Qt has set the C library's locale from the desktop. Our own conversions never depend on
        // it, but the libraries beneath (libharu, poppler, GMime, SQLite) shall write and read
        // numbers with a point on every desktop.
        std::setlocale(LC_NUMERIC, "C");
    }
    // The toolkit's own texts (the calendar of a date field, the file requester's columns) in
    // German on every desktop, as the rest of the program.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication::setQuitOnLastWindowClosed(false);
    gUiThread = QThread::currentThread();
    LoadQtGermanTranslation();
    if (!gAppFilter) {
        gAppFilter = new ApplicationFilter;
        qApp->installEventFilter(gAppFilter);
    }
    if (!gWakeTimer) {
        gWakeTimer = new QTimer;
        gWakeTimer->setSingleShot(true);
        QObject::connect(gWakeTimer, &QTimer::timeout, [] {});
    }
    clk::AddAdvanceListener(&WakeInterfaceThread);
    WatchWindowSystem();
    HandleWindowSystemInput();
    return true;
}

void Shutdown() {
    ResetTypeAhead();   // nothing typed waits for the windows that go now
    FreeImagesAndFonts();   // also ends a drawing still open on a canvas
    std::vector<int> numbers;
    for (const auto& [n, w] : gWindows) numbers.push_back(n);
    for (int n : numbers)
        if (gWindows.count(n)) CloseWindow(n);
    gTimers.clear();
    gBindings.clear();
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        gQueue.clear();
    }
    gPageEscapes.clear();
    gKeyDelivered = gPressDelivered = false;
    gLastKeyDelivered = gLastPressDelivered = 0;
    gActing = {};
    gCausesBeforeLoops.clear();
    gStartAnswered = false;
    gHotKeys.clear();
    gGadgetKeyTakers.clear();
    gEscapeSawPopup = gEscapeForPopup = false;
    ForgetHandedOnCalls();
    ResetDialogKeyGuards();
    ResetTypeAhead();
    ResetWindowSystemState();
}

bool IsInterfaceThread() { return gUiThread && QThread::currentThread() == gUiThread; }

// ---------------------------------------------------------------- misuse

void ReportMisuse(const std::string& operation, const std::string& what) {
    std::string text = operation + ": " + what;
    {
        std::lock_guard<std::mutex> lock(gMisuseMutex);
        gLastMisuse = text;
        ++gMisuseCount;
    }
    std::fprintf(stderr, "gui: %s\n", text.c_str());
}

std::string LastMisuse() {
    std::lock_guard<std::mutex> lock(gMisuseMutex);
    return gLastMisuse;
}

void ClearLastMisuse() {
    std::lock_guard<std::mutex> lock(gMisuseMutex);
    gLastMisuse.clear();
}

int MisuseCount() {
    std::lock_guard<std::mutex> lock(gMisuseMutex);
    return gMisuseCount;
}

// ---------------------------------------------------------------- events

int WaitWindowEvent(int timeoutMs) {
    const int64_t start = SteadyMs();
    const WaitingForEvents waiting(true);
    gActing = {};
    EndSetUp();
    ShowDueWindowsForAWait();
    CheckQtModality();
    for (;;) {
        AdvanceTypeAhead(true);
        ProcessPendingToolkitWork();
        FireDueTimers();
        Event e;
        if (TakeNext(e)) return Deliver(std::move(e));
        int64_t remaining = timeoutMs < 0 ? 3600000 : timeoutMs - (SteadyMs() - start);
        if (remaining <= 0) return EVENT_NONE;
        int64_t nextTimer = MsUntilNextTimer();
        if (nextTimer >= 0 && nextTimer < remaining) remaining = nextTimer;
        const int64_t typeAheadBound = MsUntilTypeAheadBound();
        if (typeAheadBound >= 0 && typeAheadBound < remaining) remaining = typeAheadBound;
        gWakeTimer->start((int)std::max<int64_t>(1, remaining));
        RunToolkitPass(QEventLoop::WaitForMoreEvents | PassFlags());
        gWakeTimer->stop();
        // A window opened by what Qt's events ran (a timer's or a view's callback) shows while the wait goes on.
        ShowDueWindowsForAWait();
    }
}

int WindowEvent() {
    const WaitingForEvents waiting(true);
    gActing = {};
    EndSetUp();
    ShowDueWindowsForAWait();
    CheckQtModality();
    AdvanceTypeAhead(true);
    ProcessPendingToolkitWork();
    FireDueTimers();
    Event e;
    if (TakeNext(e)) return Deliver(std::move(e));
    return EVENT_NONE;
}

void ProcessPendingInput(int maxMs) {
    const WaitingForEvents working(false);
    ShowDueWindows();
    // A window still being filled gets its keys once the program waits for the user.
    if (!gWindowBeingSetUp) AdvanceTypeAhead(false);
    RunToolkitPass(PassFlags(), maxMs);
}

void FlushWindowEvents() {
    const WaitingForEvents working(false);
    ProcessPendingToolkitWork();
    for (;;) {
        Event e;
        bool found = false;
        Disposition d = KEEP;
        {
            std::lock_guard<std::mutex> lock(gQueueMutex);
            for (auto it = gQueue.begin(); it != gQueue.end(); ++it) {
                if (it->kind == EVENT_TIMER || it->kind >= EVENT_FIRST_CUSTOM) continue;   // never lost
                d = Classify(*it);
                if (d == KEEP) continue;
                // What the user did is for the loop to take, never the set-up's to drop.
                if (d == DELIVER && it->userInput && IsUserInput(it->kind)) continue;
                e = std::move(*it);
                gQueue.erase(it);
                found = true;
                break;
            }
        }
        if (!found) break;
        if (d == DELIVER || d == DROP_AFTER_HANDLERS) RunHandlersAside(e);
    }
}

const Event& CurrentEvent() { return gCurrent; }
int EventWindow() { return gCurrent.window; }
int EventGadget() { return gCurrent.gadget; }
int EventType() { return gCurrent.type; }
int EventMenu() { return gCurrent.menuItem; }
int EventTimer() { return gCurrent.timer; }
int64_t EventData() { return gCurrent.data; }
int EventCharacter() { return gCurrent.character; }
int EventHotKey() { return gCurrent.hotkey; }
int EventKey() { return gCurrent.key; }
int EventModifiers() { return gCurrent.modifiers; }
int EventDropFormat() { return gCurrent.dropFormat; }
int EventDropAction() { return gCurrent.dropAction; }
int EventDropPrivate() { return gCurrent.dropPrivateType; }
std::string EventDropFiles() { return gCurrent.dropFiles; }
std::string EventDropText() { return gCurrent.dropText; }
int EventDropX() { return gCurrent.dropX; }
int EventDropY() { return gCurrent.dropY; }

void PostEvent(int kind, int window, int object, int type, int64_t data) {
    Event ev;
    ev.kind = kind;
    ev.window = window;
    ev.type = type;
    ev.data = data;
    if (kind == EVENT_MENU) ev.menuItem = object;
    else if (kind == EVENT_TIMER) ev.timer = object;
    else if (kind == EVENT_HOTKEY) ev.hotkey = object;
    else ev.gadget = object;
    Enqueue(ev);
}

void PostEventFull(const Event& ev) { Enqueue(ev); }

void PostTimerEvent(int window, int timer, int64_t data) {
    Event ev;
    ev.kind = EVENT_TIMER;
    ev.window = window;
    ev.timer = timer;
    ev.data = data;
    Enqueue(ev);
}

void BindEvent(int kind, const Handler& handler, int window, int object, int type) {
    gBindings.push_back({kind, window, object, type, handler});
}

void BindGadgetEvent(int gadget, const Handler& handler, int type) {
    gBindings.push_back({EVENT_GADGET, ALL, gadget, type, handler});
}

void UnbindEvent(int kind, int window, int object, int type) {
    std::erase_if(gBindings, [&](const Binding& b) {
        return b.kind == kind && (window == ALL || b.window == window) && (object == ALL || b.object == object) &&
               (type == ALL || b.type == type);
    });
}

void UnbindGadgetEvent(int gadget, int type) { UnbindEvent(EVENT_GADGET, ALL, gadget, type); }

ModalLoop::ModalLoop(int window) : window_(window) {
    gCausesBeforeLoops.push_back(gActing);
    const int outer = InnermostModalWindow();
    gModalStack.push_back(window);
    ShowDueWindows();
    // Shown now, the window names its owner.
    const std::string fault = OwnerFault(window, outer);
    if (!fault.empty()) ReportOwnerFault("ModalLoop", fault);
    CheckQtModality();
}

ModalLoop::~ModalLoop() {
    auto it = std::find(gModalStack.rbegin(), gModalStack.rend(), window_);
    if (it != gModalStack.rend()) gModalStack.erase(std::next(it).base());
    // The work that ran the loop goes on for what it answered before, or for the user's input that
    // ended the loop, whichever came later: not for the worker's or timer's event the loop took last.
    if (!gCausesBeforeLoops.empty()) {
        gActing = LaterCause(gCausesBeforeLoops.back(), gActing);
        gCausesBeforeLoops.pop_back();
    }
    // Events kept for the loop below may be due now.
    WakeInterfaceThread();
}

bool IsWaitingForEvents() { return gWaitingForEvents; }

int ModalLoopDepth() {
    // A window whose set-up runs inside a loop of its own before its event loop counts once.
    int depth = 0;
    for (size_t i = 0; i < gModalStack.size(); ++i)
        if (i == 0 || gModalStack[i] != gModalStack[i - 1]) ++depth;
    return depth;
}

OwnerCheck SetOwnerCheck(const OwnerCheck& check) {
    OwnerCheck previous = gOwnerCheck;
    gOwnerCheck = check;
    return previous;
}

// ---------------------------------------------------------------- windows

int OpenWindow(int number, int x, int y, int width, int height, const std::string& title, unsigned flags, int parent) {
    if (number == ANY) number = FreshNumber(FAM_WINDOW);
    else if (gWindows.count(number)) CloseWindow(number);

    // Opened while a modal loop runs, a window opens over that loop's window.
    if (parent < 0) parent = InnermostModalWindow();
    QWidget* parentWidget = nullptr;
    if (parent >= 0) {
        WindowRec* p = FindWindowRec(parent, "OpenWindow");
        if (p) parentWidget = p->widget;
        else parent = -1;
    }
    // A window opened over one that the running loop blocks would be blocked too.
    if (parent >= 0 && BlockedByModalLoop(parent))
        ReportOwnerFault("OpenWindow", "window " + std::to_string(number) + " \"" + title + "\" opens over window " +
                                           std::to_string(parent) + ", which the modal loop of window " +
                                           std::to_string(gModalStack.back()) + " blocks");
    // A window of its own standing (it has a minimise or maximise gadget) opened while a loop runs
    // stands in front of the loop's window and takes input, but may outlive it: its owner is only its
    // transient parent, and it passes to the owner's owner when that closes (see CloseWindow).
    const bool ownStanding = flags & (WF_MINIMIZE_GADGET | WF_MAXIMIZE_GADGET);
    const bool overLoop = parentWidget && !gModalStack.empty();
    // An owned window is a dialog: the window manager learns the owner of a dialog or tool window
    // only (X11 writes no WM_TRANSIENT_FOR for a normal one) and keeps it in front of its owner.
    Qt::WindowFlags wf = Qt::Window;
    if (flags & WF_TOOL) wf = Qt::Tool;
    else if (parentWidget && (!ownStanding || overLoop)) wf = Qt::Dialog;
    // A borderless window shown without activation is a popup: some platforms activate every other
    // window they show, whatever its attributes, but never one of this type.
    if ((flags & WF_BORDERLESS) && (flags & WF_NO_ACTIVATE)) wf = Qt::ToolTip;
    if (flags & WF_BORDERLESS) {
        wf |= Qt::FramelessWindowHint;
    } else {
        wf |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (flags & WF_SYSTEM_MENU) wf |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (flags & WF_MINIMIZE_GADGET) wf |= Qt::WindowMinimizeButtonHint;
        if (flags & WF_MAXIMIZE_GADGET) wf |= Qt::WindowMaximizeButtonHint;
    }
    if (flags & WF_STAY_ON_TOP) wf |= Qt::WindowStaysOnTopHint;

    auto* w = new ToplevelWindow(number, ownStanding && overLoop ? nullptr : parentWidget, wf);
    if (flags & WF_WEB_VIEW) PrepareWindowForWebEngine(w, "OpenWindow");
    w->setWindowTitle(Q(title));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (flags & WF_NO_ACTIVATE) w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFont(DefaultGadgetFont());

    QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                    : QRect(0, 0, 1024, 768);
    if (flags & WF_SCREEN_CENTERED) {
        x = screen.x() + (screen.width() - width) / 2;
        y = screen.y() + (screen.height() - height) / 2;
    } else if ((flags & WF_WINDOW_CENTERED) && parentWidget) {
        QRect pg = parentWidget->geometry();
        x = pg.x() + (pg.width() - width) / 2;
        y = pg.y() + (pg.height() - height) / 2;
    }
    if (x == IGNORE || y == IGNORE) w->resize(width, height);
    else w->setGeometry(x, y, width, height);
    if (flags & WF_MAXIMIZE) {
        // Gadgets are laid out for the maximised size, as the window will show.
        w->resize(screen.size());
        w->setWindowState(Qt::WindowMaximized);
    } else if (flags & WF_MINIMIZE) {
        w->setWindowState(Qt::WindowMinimized);
    }

    WindowRec rec;
    rec.number = number;
    rec.widget = w;
    rec.sizeWhenOpened = w->size();
    rec.parent = parent;
    rec.flags = flags;
    gWindows[number] = rec;

    // The lists another window has open stay open: its filling goes on once it is current again.
    ForgetListsOfWindow(number);
    gCurrentListWindow = number;

    if (!(flags & WF_INVISIBLE)) {
        WindowRec& stored = gWindows[number];
        stored.showDue = true;
        stored.showCause = CauseOfShow();
        stored.activateOnShow = !(flags & WF_NO_ACTIVATE);
        if (stored.activateOnShow) gActiveWindow = number;
    }
    w->ready = true;
    return number;
}

namespace {
void PassToOwnersOwner(WindowRec& rec, int newOwner) {
    QWidget* owner = gWindows.count(newOwner) ? gWindows[newOwner].widget.data() : nullptr;
    rec.parent = owner ? newOwner : -1;
    if (QWindow* handle = rec.widget->windowHandle())
        handle->setTransientParent(owner && owner->windowHandle() ? owner->windowHandle() : nullptr);
    TellOwnerToWindowManager(rec.widget, owner);
}
}  // namespace

void CloseWindow(int number) {
    auto it = gWindows.find(number);
    if (it == gWindows.end()) {
        ReportMisuse("CloseWindow", "window " + std::to_string(number) + " does not exist");
        return;
    }
    // Windows it owns go with it, but for those owned as transients only, which pass to its owner.
    std::vector<int> owned;
    for (auto& [n, rec] : gWindows) {
        if (rec.parent != number) continue;
        if (rec.widget && !rec.widget->parentWidget()) PassToOwnersOwner(rec, it->second.parent);
        else owned.push_back(n);
    }
    for (int n : owned)
        if (gWindows.count(n)) CloseWindow(n);

    it = gWindows.find(number);
    std::erase(gModalStack, number);   // a window that is gone blocks nothing
    QPointer<ToplevelWindow> w = it->second.widget;
    int parent = it->second.parent;
    ForgetGadgetsOfWindow(number);
    ForgetBindingsOf(number, -1);
    std::erase_if(gTimers, [&](const TimerRec& t) { return t.window == number; });
    gWindows.erase(it);
    if (w) {
        w->ready = false;
        w->blockSignals(true);
        for (QObject* child : w->findChildren<QObject*>()) child->blockSignals(true);
        // A window that has the focus hands it on to the window that takes it before it goes: unmapped
        // with it, the X server puts it back on the root or a frame, and a window manager parks it on a
        // window of its own before it gives it to one of ours (keys typed meanwhile are lost), or to one
        // that goes next.
        if (w->isActiveWindow() || HasWindowSystemFocus(w))
            RequestFocus(WindowWidget(gActiveWindow == number || !gWindows.count(gActiveWindow) ? parent : gActiveWindow),
                         ActingInput(), FocusWay::handOn);
        w->hide();
        TakeInputSentTo(w);
        // Program code never runs inside a Qt handler of its own windows (events are queued), so
        // the window can go at once; our loops are not Qt loops and would never run deleteLater.
        delete w.data();
    }
    if (gActiveWindow == number) gActiveWindow = parent >= 0 && gWindows.count(parent) ? parent : -1;
    ForgetListsOfWindow(number);
    if (gCurrentListWindow == number) gCurrentListWindow = parent >= 0 && gWindows.count(parent) ? parent : -1;
    if (gActiveWindow >= 0) {
        if (WindowRec* r = FindWindowRec(gActiveWindow, "CloseWindow")) internal::GiveActivationBack(r->widget);
    }
}

bool IsWindow(int number) {
    auto it = gWindows.find(number);
    return it != gWindows.end() && it->second.widget;
}

void SetWindowTitle(int number, const std::string& title) {
    if (WindowRec* r = FindWindowRec(number, "SetWindowTitle")) r->widget->setWindowTitle(Q(title));
}

std::string GetWindowTitle(int number) {
    if (WindowRec* r = FindWindowRec(number, "GetWindowTitle")) return S(r->widget->windowTitle());
    return "";
}

void HideWindow(int number, bool hide, bool noActivate) {
    WindowRec* r = FindWindowRec(number, "HideWindow");
    if (!r) return;
    if (hide) {
        r->showDue = false;
        if (!r->widget->isVisible()) return;
        AwaitTakenOn(r->widget);
        r->widget->hide();
        return;
    }
    const bool activate = !noActivate && !(r->flags & WF_NO_ACTIVATE);
    r->widget->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    if (r->widget->isVisible()) {
        if (activate) {
            RaiseWindow(r->widget);
            RequestFocus(r->widget, CauseOfShow(), FocusWay::activate);
            gActiveWindow = number;
            NoteActivatedForTypeAhead(number);
        }
        return;
    }
    r->showDue = true;
    r->showCause = CauseOfShow();
    r->activateOnShow = activate;
    if (activate) gActiveWindow = number;
}

bool IsWindowHidden(int number) {
    if (WindowRec* r = FindWindowRec(number, "IsWindowHidden")) return !IsShownOrDue(*r);
    return true;
}

void DisableWindow(int number, bool disable) {
    if (WindowRec* r = FindWindowRec(number, "DisableWindow")) r->widget->setEnabled(!disable);
}

void ResizeWindow(int number, int x, int y, int width, int height) {
    WindowRec* r = FindWindowRec(number, "ResizeWindow");
    if (!r) return;
    QRect g = r->widget->geometry();
    if (x != IGNORE) g.moveLeft(x);
    if (y != IGNORE) g.moveTop(y);
    if (width != IGNORE) g.setWidth(width);
    if (height != IGNORE) g.setHeight(height);
    r->widget->setGeometry(g);
}

int WindowX(int number) {
    if (WindowRec* r = FindWindowRec(number, "WindowX")) return r->widget->geometry().x();
    return 0;
}
int WindowY(int number) {
    if (WindowRec* r = FindWindowRec(number, "WindowY")) return r->widget->geometry().y();
    return 0;
}
int WindowWidth(int number) {
    if (WindowRec* r = FindWindowRec(number, "WindowWidth")) return r->widget->width();
    return 0;
}
int WindowHeight(int number) {
    if (WindowRec* r = FindWindowRec(number, "WindowHeight")) return r->widget->height();
    return 0;
}

void SetWindowState(int number, int state) {
    WindowRec* r = FindWindowRec(number, "SetWindowState");
    if (!r) return;
    Qt::WindowStates s = state == WS_MAXIMIZE ? Qt::WindowMaximized
                         : state == WS_MINIMIZE ? Qt::WindowMinimized
                                                : Qt::WindowNoState;
    r->widget->setWindowState(s);
}

int GetWindowState(int number) {
    WindowRec* r = FindWindowRec(number, "GetWindowState");
    if (!r) return WS_NORMAL;
    Qt::WindowStates s = r->widget->windowState();
    if (s & Qt::WindowMinimized) return WS_MINIMIZE;
    if (s & Qt::WindowMaximized) return WS_MAXIMIZE;
    return WS_NORMAL;
}

void SetWindowColor(int number, int64_t colour) {
    WindowRec* r = FindWindowRec(number, "SetWindowColor");
    if (!r) return;
    QPalette pal = r->widget->palette();
    pal.setColor(QPalette::Window, ToQColor(colour));
    r->widget->setPalette(pal);
    r->widget->setAutoFillBackground(true);
}

void SetActiveWindow(int number) {
    WindowRec* r = FindWindowRec(number, "SetActiveWindow");
    if (!r) return;
    if (r->showDue) {
        r->activateOnShow = true;
        r->showCause = LaterCause(r->showCause, CauseOfShow());
    }
    RaiseWindow(r->widget);
    RequestFocus(r->widget, CauseOfShow(), FocusWay::activate);
    gActiveWindow = number;
    if (r->widget->isVisible()) NoteActivatedForTypeAhead(number);
}

int GetActiveWindow() {
    // The window activated last, by the program or by the user through the window manager: right
    // after the program has opened or raised a window, Qt names the one before until the window
    // manager has answered, and a dialog opened meanwhile would stand over the wrong window. It stays
    // so while the user is in another program, but not once it is hidden or minimised: a dialog owned
    // by it would wait where nobody sees it.
    int active = -1;
    if (IsSeen(gActiveWindow)) active = gActiveWindow;
    else if (const int qtActive = WindowNumberOf(QApplication::activeWindow()); IsSeen(qtActive)) active = qtActive;
    const int modal = InnermostModalWindow();
    // What opens now must be owned by the loop's window for its input to reach the loop, also while
    // that window is hidden; minimised with its owner, it cannot stand behind anything.
    if (modal >= 0 && (active < 0 || !WindowOwnedBy(active, modal))) return IsMinimised(modal) ? -1 : modal;
    return active;
}

void SetWindowData(int number, int64_t value) {
    if (WindowRec* r = FindWindowRec(number, "SetWindowData")) r->data = value;
}

int64_t GetWindowData(int number) {
    if (WindowRec* r = FindWindowRec(number, "GetWindowData")) return r->data;
    return 0;
}

int WindowMouseX(int number) {
    if (WindowRec* r = FindWindowRec(number, "WindowMouseX")) return r->widget->mapFromGlobal(QCursor::pos()).x();
    return -1;
}

int WindowMouseY(int number) {
    if (WindowRec* r = FindWindowRec(number, "WindowMouseY")) return r->widget->mapFromGlobal(QCursor::pos()).y();
    return -1;
}

int ParentWindow(int number) {
    if (WindowRec* r = FindWindowRec(number, "ParentWindow")) return r->parent;
    return -1;
}

// ---------------------------------------------------------------- gadget lists

void UseGadgetList(int window) {
    if (!FindWindowRec(window, "UseGadgetList")) return;
    gCurrentListWindow = window;
}

void OpenGadgetList(int gadget, int item) {
    GadgetImpl* g = FindGadget(gadget, "OpenGadgetList");
    if (!g) return;
    if (!g->childParent(item)) {
        ReportMisuse("OpenGadgetList", "gadget " + std::to_string(gadget) + " holds no gadgets");
        return;
    }
    gListStack.push_back({WindowOfGadget(gadget), gadget, item, gCurrentListWindow});
    gCurrentListWindow = WindowOfGadget(gadget);
}

void CloseGadgetList() {
    auto innermost = std::find_if(gListStack.rbegin(), gListStack.rend(),
                                  [](const ListContext& c) { return c.window == gCurrentListWindow; });
    if (innermost == gListStack.rend()) {
        ReportMisuse("CloseGadgetList", "no gadget list is open");
        return;
    }
    const int openedFrom = innermost->openedFrom;
    gListStack.erase(std::next(innermost).base());
    if (gWindows.count(openedFrom)) gCurrentListWindow = openedFrom;
}

int CurrentGadgetListWindow() { return gWindows.count(gCurrentListWindow) ? gCurrentListWindow : -1; }

namespace internal {

QWidget* CurrentParentWidget(const char* operation) {
    for (auto c = gListStack.rbegin(); c != gListStack.rend();) {
        if (c->window != gCurrentListWindow) {
            ++c;
            continue;
        }
        if (GadgetImpl* g = PeekGadget(c->gadget)) {
            if (QWidget* p = g->childParent(c->item)) return p;
        }
        c = std::make_reverse_iterator(gListStack.erase(std::next(c).base()));   // its container is gone
    }
    auto it = gWindows.find(gCurrentListWindow);
    if (it == gWindows.end() || !it->second.widget) {
        ReportMisuse(operation, "no window is open to hold the gadget");
        return nullptr;
    }
    return it->second.widget;
}

void Post(const Event& ev) { Enqueue(ev); }

bool DeliveringUserInput() { return tUserInputDepth > 0; }

InputCause ActingInput() {
    if (tUserInputDepth > 0) return CauseOfQueued();
    return IsInterfaceThread() ? gActing : InputCause{};
}

ForNoInput::ForNoInput() : acting_(gActing), depth_(tUserInputDepth) {
    gActing = {};
    tUserInputDepth = 0;
}

ForNoInput::~ForNoInput() {
    gActing = acting_;
    tUserInputDepth = depth_;
}

// Handed on, the work goes on for its input, as a timer's first tick does; what it queues and hands
// on in turn carries that too.
void RunHandedOn(const InputCause& cause, const std::function<void()>& work) {
    const ForNoInput outside;   // no input delivered now, whatever pass of Qt's runs the call
    gActing = StillTheLatest(cause);
    work();
}

InputCause CauseOfShow() {
    const InputCause acting = ActingInput();
    return acting.user || gStartAnswered ? acting : StartCause();
}

bool KeysDeliveredSince(ulong inputTime) { return gKeyDelivered && XTimeAfter(gLastKeyDelivered, inputTime); }

__attribute__((no_sanitize("vptr"))) bool IsWidgetObject(const QObject* object) { return object->isWidgetType(); }

bool DeliveringQueuedKey() {
    return tOutermostDelivery == QEvent::KeyPress || tOutermostDelivery == QEvent::KeyRelease ||
           tOutermostDelivery == QEvent::ShortcutOverride;
}

bool InToolkitPass() { return gToolkitPassDepth > 0; }

bool DeliveringAnEvent() { return tDeliveryDepth > 0; }

bool UserWorkQueued() {
    if (gDialogsRunning > 0) return false;   // the program takes none of it before the dialog is answered
    std::lock_guard<std::mutex> lock(gQueueMutex);
    return std::any_of(gQueue.begin(), gQueue.end(), [](const Event& e) {
        if (!e.userInput) return false;
        const Disposition d = Classify(e);
        return d == DELIVER || d == DROP_AFTER_HANDLERS;
    });
}

bool WorkQueuedForUserInput(ulong inputTime) {
    if (gDialogsRunning > 0) return false;
    // Work of that input or a later one; an earlier input's is no answer to it.
    const auto ofTheInput = [inputTime](const InputCause& cause) { return cause.user && !XTimeAfter(inputTime, cause.time); };
    if (std::any_of(gTimers.begin(), gTimers.end(), [&](const TimerRec& t) { return HandsWorkOn(t) && ofTheInput(CauseOfTick(t)); }))
        return true;
    if (HandedOnCallsOf(ofTheInput)) return true;
    if (std::any_of(gPageEscapes.begin(), gPageEscapes.end(), [&](const PageEscape& p) { return ofTheInput({true, p.time}); }))
        return true;
    std::lock_guard<std::mutex> lock(gQueueMutex);
    return std::any_of(gQueue.begin(), gQueue.end(), [&](const Event& e) { return ofTheInput(CauseOf(e)) && Classify(e) != KEEP; });
}

// Answered by the user, a dialog of Qt's own hands the window system's focus on as Qt is asked to
// close its window, before Qt takes that window down: else the X server puts the focus back where the
// window manager or nothing has it, and the keys typed meanwhile reach no window of ours.
class HandFocusOnOnClose : public QObject {
public:
    explicit HandFocusOnOnClose(QDialog& dialog) : dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && tUserInputDepth > 0 && dialog_.parentWidget())
            RequestFocus(dialog_.parentWidget()->window(), {true, tUserInputTime}, FocusWay::handOn);
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog& dialog_;
};

// As QDialog::exec, in passes of ours: the type-ahead advances in them, so the keys typed after the
// input that opened the dialog reach it, and the toolkit's own loop never runs the program's input
// past the keys still held. The user's answer opens the type-ahead in turn: the keys typed after it
// are for what the program does next (a window it opens, or the one behind, once that has the focus).
int ExecDialog(QDialog& dialog) {
    // Asked for work that no input of the user's began, or that the user has typed on past since, the
    // question comes unasked for: it takes no key typed before the user can have seen it.
    const InputCause cause = CauseOfShow();
    const bool onItsOwn = !cause.user || KeysDeliveredSince(cause.time);
    QWidget* typedFor = QApplication::focusWidget();
    const WaitingForEvents waiting(true);
    // Waiting for the answer, the program works on no input: a dialog a worker asks meanwhile is its
    // own. After it, the work goes on for what it answered before, or for the user's answer.
    struct Acting {
        InputCause before;
        ~Acting() { gActing = LaterCause(before, gActing); }
    } acting{gActing};
    gActing = {};
    EndSetUp();   // the program waits for the user's answer
    const QPointer<QDialog> guard(&dialog);
    const bool wasShowModal = dialog.testAttribute(Qt::WA_ShowModal);
    dialog.setAttribute(Qt::WA_ShowModal, true);
    dialog.setResult(0);
    struct Running {
        QMetaObject::Connection answered;
        Running() { ++gDialogsRunning; }
        ~Running() {
            --gDialogsRunning;
            QObject::disconnect(answered);
        }
    } running;
    // The focus went on already, as Qt was asked to close the dialog's window (HandFocusOnOnClose).
    running.answered = QObject::connect(&dialog, &QDialog::finished, [] {
        if (tUserInputDepth == 0) return;
        ArmTypeAhead(tUserInputTime, DeliveringPointerInput());
        gActing = {true, tUserInputTime};
    });
    struct Guarded {
        bool on = false;
        QPointer<QDialog> dialog;
        ~Guarded() {
            if (on) EndDialogKeyGuard(dialog);
        }
    } guarded;
    ShowForCause(&dialog, onItsOwn ? InputCause{} : cause, [&dialog] { dialog.show(); });
    gStartAnswered = true;
    if (onItsOwn) {
        GuardDialogKeys(dialog, typedFor);
        guarded.on = true;
        guarded.dialog = &dialog;
    } else {
        NoteShownForTypeAhead(&dialog);
    }
    HandFocusOnOnClose handFocusOn(dialog);
    if (QWindow* handle = dialog.windowHandle()) handle->installEventFilter(&handFocusOn);
    while (guard && guard->isVisible()) {
        AdvanceTypeAhead(true);
        if (!guard || !guard->isVisible()) break;
        const int64_t bound = MsUntilTypeAheadBound();
        if (bound >= 0) gWakeTimer->start((int)bound);
        RunToolkitPass(QEventLoop::WaitForMoreEvents | PassFlags());
        gWakeTimer->stop();
    }
    TakeInputSentTo(guard);
    if (!guard) return QDialog::Rejected;
    dialog.setAttribute(Qt::WA_ShowModal, wasShowModal);
    return dialog.result();
}

int WindowNumberOf(const QWidget* widget) {
    if (!widget) return -1;
    const QWidget* top = widget->window();
    QVariant v = top->property("orvane_window");
    if (!v.isValid()) return -1;
    int n = v.toInt();
    return gWindows.count(n) ? n : -1;
}

QWidget* WindowWidget(int window) {
    auto it = gWindows.find(window);
    return it == gWindows.end() ? nullptr : it->second.widget.data();
}

int GadgetNumberOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property("orvane_gadget");
        if (v.isValid()) return GadgetExists(v.toInt()) ? v.toInt() : -1;
        if (w->isWindow()) break;
    }
    return -1;
}

void ForgetBindingsOf(int window, int gadget) {
    if (gadget >= 0) gGadgetKeyTakers.erase(gadget);
    std::erase_if(gBindings, [&](const Binding& b) {
        if (window >= 0 && b.window == window) return true;
        return gadget >= 0 && b.kind == EVENT_GADGET && b.object == gadget;
    });
}

int FreshNumber(int family) {
    static int next[5] = {1000000, 1000000, 1000000, 1000000, 1000000};
    int& n = next[family];
    for (;;) {
        int candidate = n++;
        bool used = false;
        switch (family) {
        case FAM_WINDOW: used = gWindows.count(candidate) > 0; break;
        case FAM_GADGET: used = GadgetExists(candidate); break;
        case FAM_IMAGE: used = ImageOf(candidate) != nullptr; break;
        case FAM_FONT: used = FontOf(candidate) != nullptr; break;
        case FAM_MENU: used = IsMenu(candidate); break;
        default: break;
        }
        if (!used) return candidate;
    }
}

}  // namespace internal

// ---------------------------------------------------------------- timers

void AddWindowTimer(int window, int timer, int periodMs) {
    if (!FindWindowRec(window, "AddWindowTimer")) return;
    RemoveWindowTimer(window, timer);
    gTimers.push_back({window, timer, std::max(1, periodMs), clk::ElapsedMs() + std::max(1, periodMs), ActingInput()});
    WakeInterfaceThread();
}

void RemoveWindowTimer(int window, int timer) {
    std::erase_if(gTimers, [&](const TimerRec& t) { return t.window == window && t.timer == timer; });
    // Pending ticks of a removed timer do not arrive any more; posted timer events (with data) stay.
    std::lock_guard<std::mutex> lock(gQueueMutex);
    std::erase_if(gQueue, [&](const Event& e) {
        return e.kind == EVENT_TIMER && e.window == window && e.timer == timer && e.data == 0;
    });
}

// ---------------------------------------------------------------- keys

void TakeGadgetKeys(int gadget, std::function<bool(int virtualKey, int modifiers)> takes) {
    if (!takes) {
        gGadgetKeyTakers.erase(gadget);
        return;
    }
    if (!GadgetExists(gadget)) {
        ReportMisuse("TakeGadgetKeys", "gadget " + std::to_string(gadget) + " does not exist");
        return;
    }
    gGadgetKeyTakers[gadget] = std::move(takes);
}

namespace {

// The key of the keyboard that gives the virtual key: the first Qt key that maps to it, looked for
// among the keys with a name of their own, then the digits, letters and the space.
int QtKeyFromVirtualKey(int virtualKey) {
    const std::pair<int, int> ranges[] = {{Qt::Key_Escape, Qt::Key_F12}, {Qt::Key_0, Qt::Key_9},
                                          {Qt::Key_A, Qt::Key_Z}, {Qt::Key_Space, Qt::Key_Space}};
    for (const auto& [first, last] : ranges)
        for (int qtKey = first; qtKey <= last; ++qtKey)
            if (VirtualKeyFromQtKey(qtKey) == virtualKey) return qtKey;
    return 0;
}

Qt::KeyboardModifiers QtModifiersOf(int modifiers) {
    Qt::KeyboardModifiers m;
    if (modifiers & MOD_ALT) m |= Qt::AltModifier;
    if (modifiers & MOD_CONTROL) m |= Qt::ControlModifier;
    if (modifiers & MOD_SHIFT) m |= Qt::ShiftModifier;
    return m;
}

// The text the keyboard gives with the key, as far as it has one.
QString TextOfKey(int qtKey, int modifiers) {
    if (modifiers & (MOD_CONTROL | MOD_ALT)) return QString();
    switch (qtKey) {
    case Qt::Key_Return: return QStringLiteral("\r");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    default: break;
    }
    if (qtKey > 0xff) return QString();
    const QChar c(qtKey);
    return QString(modifiers & MOD_SHIFT ? c.toUpper() : c.toLower());
}

}  // namespace

void PassTakenKeyOn(int gadget, int virtualKey, int modifiers) {
    GadgetImpl* g = FindGadget(gadget, "PassTakenKeyOn");
    const int qtKey = QtKeyFromVirtualKey(virtualKey);
    if (!g || !qtKey) return;
    QWidget* target = g->focusWidget();
    // The owner is left out for this one press and keeps the keys that come after it.
    auto owner = gGadgetKeyTakers.extract(gadget);
    QKeyEvent press(QEvent::KeyPress, qtKey, QtModifiersOf(modifiers), TextOfKey(qtKey, modifiers));
    // A stamp no press of the window system carries (those count from the start of the program or of
    // the display), so that the press is not taken for one already seen.
    press.setTimestamp(static_cast<ulong>(QDateTime::currentMSecsSinceEpoch()));
    QCoreApplication::sendEvent(target, &press);
    if (!owner.empty() && GadgetExists(gadget) && !gGadgetKeyTakers.count(gadget)) gGadgetKeyTakers.insert(std::move(owner));
}

bool IsKeyPress(int event, int window, int virtualKey) {
    return event == EVENT_KEY && gCurrent.key == virtualKey && gCurrent.modifiers == 0 &&
           (window == ALL || gCurrent.window == window);
}

int VirtualKeyFromQtKey(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + (qtKey - Qt::Key_F1);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_0 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return VK_A + (qtKey - Qt::Key_A);
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;   // Shift+Tab: the shift is among the modifiers
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // Shifted digits on a German keyboard still name the digit key.
    case Qt::Key_QuoteDbl: return VK_2;
    default: return 0;
    }
}

bool RegisterHotKey(int id, int modifiers, int virtualKey) {
    gHotKeys[id] = {modifiers, virtualKey};
    return true;
}

void UnregisterHotKey(int id) { gHotKeys.erase(id); }

// ---------------------------------------------------------------- misc

int DesktopWidth() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int DesktopHeight() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

int DpiScaled(int pixels) { return pixels; }
int DesktopMouseX() { return QCursor::pos().x(); }
int DesktopMouseY() { return QCursor::pos().y(); }

}  // namespace gui
