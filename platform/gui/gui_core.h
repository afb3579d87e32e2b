// The toolkit layer: numbered windows, one event queue, polled event loops, bound handlers, timers,
// keys and the hot key. Everything here runs on the interface thread unless a function says it is
// thread-safe. No Qt type appears in this header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace gui {

// A number argument of ANY asks for a fresh ("dynamic") number, which the call returns.
constexpr int ANY = -1;
// Filter value of BindEvent and friends: matches every window, object or event type.
constexpr int ALL = -2147483647;
// Position/size argument that leaves the current value unchanged.
constexpr int IGNORE = -65535;

// Starts the layer (creates the application object when there is none). Call once, first.
bool Init(int& argc, char** argv);
// Frees every window, gadget, menu, image and font the layer still holds.
void Shutdown();
bool IsInterfaceThread();

// ---------------------------------------------------------------- errors
// Using a number that does not exist is reported here (and on stderr), never a crash.
// The call then does nothing and returns its neutral value (0, "" or -1).
void ReportMisuse(const std::string& operation, const std::string& what);
std::string LastMisuse();       // the last report, "" when none
void ClearLastMisuse();
int MisuseCount();

// ---------------------------------------------------------------- events
enum EventKind : int {
    EVENT_NONE = 0,
    EVENT_CLOSE_WINDOW = 1,
    EVENT_SIZE_WINDOW = 2,
    EVENT_MOVE_WINDOW = 3,
    EVENT_ACTIVATE_WINDOW = 4,
    EVENT_DEACTIVATE_WINDOW = 5,
    EVENT_GADGET = 6,
    EVENT_MENU = 7,
    EVENT_TIMER = 8,
    EVENT_DROP = 9,
    EVENT_CHAR = 10,          // raw: a character was typed in one of our windows
    EVENT_LBUTTON_DOWN = 11,  // raw: left mouse button pressed in one of our windows
    EVENT_RBUTTON_DOWN = 12,  // raw: right mouse button pressed in one of our windows
    EVENT_HOTKEY = 13,
    EVENT_KEY = 14,           // a key pressed in one of our windows that no control, pop-up or
                              // gadget's owner took (see TakeGadgetKeys): EventKey(), EventModifiers(),
                              // EventGadget() the gadget that held the focus (-1: none)
    EVENT_FIRST_CUSTOM = 65536,  // the program's own events start here
};

// Event types of gadget events.
enum EventTypeCode : int {
    ET_NONE = 0,
    ET_LEFT_CLICK = 1,
    ET_RIGHT_CLICK = 2,
    ET_LEFT_DOUBLE_CLICK = 3,
    ET_RIGHT_DOUBLE_CLICK = 4,
    ET_FOCUS = 5,
    ET_LOST_FOCUS = 6,
    ET_CHANGE = 7,
    ET_DRAG_START = 8,
    ET_COLUMN_CLICK = 9,          // list header left click, EventData() = column
    ET_HEADER_RIGHT_CLICK = 10,   // list header right click, EventData() = column (-1 right of the last one)
    ET_MOUSE_ENTER = 11,
    ET_MOUSE_LEAVE = 12,
    ET_MOUSE_MOVE = 13,
    ET_MOUSE_WHEEL = 14,
    ET_LEFT_BUTTON_DOWN = 15,
    ET_LEFT_BUTTON_UP = 16,
    ET_RIGHT_BUTTON_DOWN = 17,
    ET_RIGHT_BUTTON_UP = 18,
    ET_MIDDLE_BUTTON_DOWN = 19,
    ET_MIDDLE_BUTTON_UP = 20,
    ET_KEY_DOWN = 21,
    ET_KEY_UP = 22,
    ET_INPUT = 23,                // a character typed into a canvas, EventCharacter()
    ET_RESIZE = 24,
};

// Drop formats and drag actions.
enum DropFormat : int { DROP_FILES = 1, DROP_TEXT = 2, DROP_PRIVATE = 3 };
enum DragAction : int { DRAG_NONE = 0, DRAG_COPY = 1, DRAG_MOVE = 2, DRAG_LINK = 4 };

// Mouse buttons and modifiers as carried by events.
enum MouseButtons : int { BUTTON_LEFT = 1, BUTTON_RIGHT = 2, BUTTON_MIDDLE = 4 };
enum Modifiers : int { MOD_ALT = 1, MOD_CONTROL = 2, MOD_SHIFT = 4 };

struct Event {
    int kind = EVENT_NONE;
    int window = -1;
    int gadget = -1;      // gadget number, or the object of a custom event
    int type = ET_NONE;
    int menuItem = 0;
    int timer = 0;
    int64_t data = 0;
    int character = 0;    // EVENT_CHAR and ET_INPUT
    int hotkey = 0;
    // drops
    int dropFormat = 0;
    int dropAction = 0;
    int dropPrivateType = 0;
    std::string dropFiles;   // file names separated by "\n"
    std::string dropText;
    int dropX = 0, dropY = 0;   // in the target gadget's (or window's) coordinates
    // canvas snapshot: mouse position in the gadget, buttons, wheel turns, key, modifiers
    int mouseX = 0, mouseY = 0;
    int buttons = 0;
    int wheelDelta = 0;
    int key = 0;          // virtual key (VK_*) of ET_KEY_DOWN / ET_KEY_UP
    int modifiers = 0;
    // An ET_RIGHT_CLICK asked for by the keyboard (the context-menu key, Shift+F10): its menu opens
    // at this point of the screen (the selected row), not at the mouse.
    bool byKeyboard = false;
    int menuScreenX = 0, menuScreenY = 0;
    // Set by the layer when the event is queued: it arose while Qt delivered the user's own input
    // (mouse, keys, a drop, the close box), so it is what the user did, not what the program's own
    // set-up caused. FlushWindowEvents keeps such events. An event posted with it set keeps it: what
    // the program queues in place of the user's input (a click for a key) is the user's too.
    bool userInput = false;
    unsigned long inputTime = 0;   // the window system's time of that input, 0 where unknown
    // Set by the layer too: the work of this event answers an input of the user's (any key, click,
    // choice, tick, drop or the close box; not text typed into a field): this event's own input, or
    // the one whose work queued it (posted it, set its timer). inputTime is then that input's time. A
    // question this work asks is the user's own, not one the program asks of itself.
    bool actsOnUserInput = false;
};

// Waits until an event for the running loop is there, at most timeoutMs (-1: no limit).
// Returns the event kind, or EVENT_NONE when the time ran out.
int WaitWindowEvent(int timeoutMs = -1);
// Takes the next event without waiting; EVENT_NONE when there is none.
int WindowEvent();
// Lets the toolkit do pending work, runs the bound handlers of the pending events and drops the
// events that the program's own work caused (changes from filling gadgets, sizes, activation).
// Timer and posted custom events stay queued for their loop, and so does what the user did: a key or
// click given while a window is set up (shown as the program works, until it next waits) stays with
// the window system until the loop that follows waits, so that it reaches the gadgets made meanwhile.
void FlushWindowEvents();
// Lets the toolkit do its pending work for at most maxMs without taking any event off the queue
// (what it delivers is queued for the loop that runs). The user's input waits while a window is set up.
void ProcessPendingInput(int maxMs);
// How many times keys typed have waited for a click that the window system held over one of our
// windows (a window manager that holds a click while it decides on the focus): for tests.
int TypeAheadWaitsForClicks();

// The event that the last WaitWindowEvent/WindowEvent returned (or whose handler runs now).
const Event& CurrentEvent();
int EventWindow();
int EventGadget();
int EventType();
int EventMenu();
int EventTimer();
int64_t EventData();
int EventCharacter();
int EventHotKey();
// The virtual key (VK_*) and modifiers (MOD_*) of EVENT_KEY and of a gadget's ET_KEY_DOWN / ET_KEY_UP.
int EventKey();
int EventModifiers();
int EventDropFormat();
int EventDropAction();
int EventDropPrivate();
std::string EventDropFiles();
std::string EventDropText();
int EventDropX();
int EventDropY();

// True while the running loop has a queued event that it would take or drop; events kept for
// another loop do not count. Lets test drivers wait until what they posted was handled.
bool HasPendingEvent();
// Thread-safe. True when an event of that kind for that window waits in the queue (any loop's);
// lets a wait that takes no event notice, say, a close request.
bool IsEventQueued(int kind, int window);
// Thread-safe. Queues an event; it reaches the loops in the order of posting.
void PostEvent(int kind, int window, int object, int type = ET_NONE, int64_t data = 0);
void PostEventFull(const Event& ev);
// Thread-safe. Queues a timer event for the window (as worker threads hand results over).
void PostTimerEvent(int window, int timer, int64_t data = 0);

// Hands work on for later, to run once the program lets Qt work again (it waits, or a pass of its own
// work lets Qt run), as a zero timer or a queued call would. The work is still that of the user's input
// the program acts on now: it runs for that input while the user has pressed nothing since (once he
// has, it is the program's own), what it queues and hands on carries it in turn, and the keys typed
// after the input wait for it as for the rest of that input's work. Qt's own calls carry no input, so
// the program hands work on only through this. Interface thread only; false, reported, when the work
// could not be handed on.
bool HandOn(std::function<void()> work);

// Bound handlers run before any loop sees the event, in whichever loop takes it (also in
// FlushWindowEvents). The handler reads the event through CurrentEvent() and the accessors.
using Handler = std::function<void()>;
void BindEvent(int kind, const Handler& handler, int window = ALL, int object = ALL, int type = ALL);
void BindGadgetEvent(int gadget, const Handler& handler, int type = ALL);
void UnbindEvent(int kind, int window = ALL, int object = ALL, int type = ALL);
void UnbindGadgetEvent(int gadget, int type = ALL);

// A window that is modal in effect runs its own loop inside a ModalLoop. While it lives, the loop
// gets only the events of that window and of the windows it owns (and window-less events such as
// the hot key). User input aimed at other windows is dropped; timer and posted events of other
// windows stay queued until their own loop takes them. The window is modal to Qt as well: a window
// is shown once, when its loop starts or when the program next waits (see OpenWindow), already with
// its modality, so Qt gives the windows it blocks no click, focus or key, the window manager learns
// that it is modal, and what is typed as it appears reaches it. A window shown before its loop
// started, or left shown once its loop ended while the program waits, keeps the modality it was
// shown with; it is reported to the owner check, and input to the windows the loop blocks is
// refused all the same.
// The window must stand in front of what it blocks: when it blocks another window of ours (the
// window of the loop around it, or any other one shown), it names its owner to the window manager
// (see OpenWindow). One that does not is reported to the owner check (and as misuse).
class ModalLoop {
public:
    explicit ModalLoop(int window);
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;
private:
    int window_;
};
// How many windows deep the running modal loops are (a window whose set-up runs in a loop of its own
// before its event loop counts once).
int ModalLoopDepth();
// Whether the program waits for the user's next event (inside WaitWindowEvent or WindowEvent), not
// in the middle of its own work (FlushWindowEvents, ProcessPendingInput) that processes Qt's events
// too: a test acts as the user only then.
bool IsWaitingForEvents();

// Receives every window that names no owner while it blocks others: a window run by a modal loop,
// or a requester's dialog (see ModalLoop). Test programs set it to fail the running test; without
// one the report goes to stderr only. Returns the check set before.
using OwnerCheck = std::function<void(const std::string& fault)>;
OwnerCheck SetOwnerCheck(const OwnerCheck& check);

// ---------------------------------------------------------------- windows
enum WindowFlags : unsigned {
    WF_TITLEBAR = 1u << 0,
    WF_SYSTEM_MENU = 1u << 1,      // close box
    WF_MINIMIZE_GADGET = 1u << 2,
    WF_MAXIMIZE_GADGET = 1u << 3,
    WF_SIZE_GADGET = 1u << 4,
    WF_BORDERLESS = 1u << 5,
    WF_TOOL = 1u << 6,
    WF_INVISIBLE = 1u << 7,
    WF_MAXIMIZE = 1u << 8,
    WF_MINIMIZE = 1u << 9,
    WF_SCREEN_CENTERED = 1u << 10,
    WF_WINDOW_CENTERED = 1u << 11, // centred on the parent
    WF_NO_ACTIVATE = 1u << 12,     // shown without taking the focus; with WF_BORDERLESS a popup that
                                   // is never activated
    WF_STAY_ON_TOP = 1u << 13,
    WF_WEB_VIEW = 1u << 14,        // will hold a browser-engine view (an HTML gadget, webview::OpenView):
                                   // made for the engine from the start, so that the engine's first
                                   // drawing does not make it anew. Needed once the window is shown or
                                   // maximised before its view comes
};
enum WindowState : int { WS_NORMAL = 0, WS_MAXIMIZE = 1, WS_MINIMIZE = 2 };

// Opens a window; it becomes the current gadget list and, unless invisible, the active window. It is
// shown to the system when a modal loop starts with it or the program next waits for events
// (WaitWindowEvent, WindowEvent, ProcessPendingInput, a requester), whichever comes first; until then
// it counts as shown. HideWindow(n, false) shows a hidden window the same way.
// x or y of IGNORE lets the system choose.
// Owner: parent names the window this one is opened over. With parent -1 the window opened while a
// modal loop runs is owned by that loop's window (it opens over it, and its input must reach that
// loop); with no loop running it is a window of its own (the main window, a splash, a pop-up made
// once). An owned window goes with its owner and names it to the window manager, which keeps it in
// front of its owner: it is a dialog (a tool window with WF_TOOL, a pop-up when borderless and never
// activated) with the owner as its transient parent. One with a minimise or maximise gadget stays a
// normal window, laid out by the user like the main window, which the window manager may place
// behind its owner; it must not run a modal loop.
int OpenWindow(int number, int x, int y, int width, int height, const std::string& title,
               unsigned flags, int parent = -1);
void CloseWindow(int number);
// For a window opened right before work that processes no events (a splash, a progress or
// information window), which the next wait would show only once the work is done: shows it now (and
// the due windows that own it), lets the window system map and expose it and draws it, within boundMs.
// False when it is hidden or not exposed by then. Not for the window of a modal loop: the loop shows it.
bool ShowWindowAndDraw(int number, int boundMs = 5000);
// Draws a shown window now with what changed in it (text drawn on a canvas, say), in the middle of
// work that processes no events.
void DrawWindowNow(int number);
// Runs work on a worker thread while this, the interface thread, keeps the shown windows drawn; for a
// wait of seconds (a network call, a program that converts a file). Meanwhile the program's windows
// show the busy pointer, the program's events and timers wait, and what the user does waits in the
// window system, for the program's next wait. work must not touch the interface. False when it ended
// by an exception. Called off the interface thread, it runs work there.
bool RunKeepingWindowsDrawn(const std::function<void()>& work);
// The same for a call with a result: its result, or the type's default (a failure) when it ended by
// an exception.
template <typename Call>
auto CallKeepingWindowsDrawn(const Call& call) -> decltype(call()) {
    decltype(call()) result{};
    RunKeepingWindowsDrawn([&] { result = call(); });
    return result;
}
// While one lives, the program's windows show the busy pointer, as the desktop's programs do while
// they make the user wait; nested ones balance. Interface thread only.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};
bool IsWindow(int number);
void SetWindowTitle(int number, const std::string& title);
std::string GetWindowTitle(int number);
void HideWindow(int number, bool hide, bool noActivate = false);
bool IsWindowHidden(int number);
void DisableWindow(int number, bool disable);
void ResizeWindow(int number, int x, int y, int width, int height);
int WindowX(int number);
int WindowY(int number);
int WindowWidth(int number);    // inner width
int WindowHeight(int number);   // inner height
void SetWindowState(int number, int state);
int GetWindowState(int number);
void SetWindowColor(int number, int64_t colour);
void SetActiveWindow(int number);
// The window of ours activated last, by the program (OpenWindow, SetActiveWindow ...) or by the user,
// also while the user is in another program; -1 when none, and when that window is hidden or it or
// its owner minimised: a dialog opens over a window the user can see, else over none. While a modal
// loop runs, a window it blocks does not count as active (the user may have clicked it): the loop's
// window does, so that what opens now opens over it (-1 while it is minimised with its owner).
int GetActiveWindow();
void SetWindowData(int number, int64_t value);
int64_t GetWindowData(int number);
int WindowMouseX(int number);
int WindowMouseY(int number);
int ParentWindow(int number);   // -1 when none

// Gadgets are created into the current gadget list: the last opened window, or a container that
// OpenGadgetList opened (a panel with its tab index, a scroll area, a canvas with children).
// Each window keeps the lists opened in it: a window opened while another is being filled takes the
// new gadgets, and once UseGadgetList (or closing that window) goes back, the first window's innermost
// open list holds them again. CloseGadgetList closes the innermost list of the current window and goes
// back to the window that was current when it was opened.
void UseGadgetList(int window);
void OpenGadgetList(int gadget, int item = -1);
void CloseGadgetList();
int CurrentGadgetListWindow();

// ---------------------------------------------------------------- timers
// Window timers run on the program clock (platform/clock) and arrive as EVENT_TIMER.
void AddWindowTimer(int window, int timer, int periodMs);
void RemoveWindowTimer(int window, int timer);

// ---------------------------------------------------------------- keys
enum VirtualKey : int {
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
    VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
    VK_0 = 48, VK_1 = 49, VK_2 = 50, VK_A = 65,
    VK_F1 = 112, VK_F2 = 113, VK_F3 = 114, VK_F4 = 115, VK_F5 = 116, VK_F6 = 117, VK_F7 = 118,
    VK_F8 = 119, VK_F9 = 120, VK_F10 = 121, VK_F11 = 122, VK_F12 = 123,
};
// Keys arrive one way: each press is one event, taken by the first that handles it. A pop-up (a
// menu, a combo box's list, a calendar) takes the keys while it is open; then a gadget's owner that
// asked for them (TakeGadgetKeys); then the control that has the focus; then the window: Escape closes
// a window that closes on Escape (see CloseWindowOnEscape and the modal loops), and every other
// press comes as EVENT_KEY to the loop that runs the window. A key held down gives one event.
// A loop that asks whether a key was pressed asks the queue, never the keyboard's state.

// The owner of a gadget takes the keys that `takes` answers true for, before the gadget and its
// window see them (a suggestion list under a field: Down, Up, Return and Escape while it is open).
// A taken press, held-down repeats included, arrives as EVENT_GADGET of the gadget with ET_KEY_DOWN,
// for the handlers bound to it. `takes` is asked as the key arrives; an empty one gives the keys back.
void TakeGadgetKeys(int gadget, std::function<bool(int virtualKey, int modifiers)> takes);
// For a taken key that the owner, by the time it handles it, cannot use any more (its list closed
// meanwhile): the press goes on to the gadget, and from there to its window, as if the owner had
// never taken it. The owner is not asked about it again.
void PassTakenKeyOn(int gadget, int virtualKey, int modifiers);
// Whether the event a loop took (its kind) is the key, pressed without modifiers in the window (ALL:
// in any window the loop runs).
bool IsKeyPress(int event, int window, int virtualKey);
// Maps a Qt key code to a virtual key (0 when unmapped).
int VirtualKeyFromQtKey(int qtKey);

// Application-wide hot key: while any of our windows is active, the combination arrives as
// EVENT_HOTKEY with EventHotKey() = id, in whichever loop runs.
bool RegisterHotKey(int id, int modifiers, int virtualKey);
void UnregisterHotKey(int id);

// ---------------------------------------------------------------- misc
int DesktopWidth();
int DesktopHeight();
int DpiScaled(int pixels);   // device-independent pixels: Qt scales for us
// The mouse position on the screen.
int DesktopMouseX();
int DesktopMouseY();

}  // namespace gui
