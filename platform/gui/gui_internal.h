// Inside the toolkit layer only: how the gadget, drawing, menu and requester modules meet the core.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QMimeData;
class QDialog;
#include <string>
#include <vector>

#include "platform/gui/gui.h"

namespace gui::internal {

inline QString Q(const std::string& s) { return QString::fromUtf8(s.data(), (qsizetype)s.size()); }
inline std::string S(const QString& s) { return s.toStdString(); }
inline QColor ToQColor(int64_t rgb) { return QColor(Red(rgb), Green(rgb), Blue(rgb)); }
inline QColor ToQColorA(int64_t rgba) { return QColor(Red(rgba), Green(rgba), Blue(rgba), Alpha(rgba)); }
inline int64_t FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Kind-specific behaviour of a gadget. The defaults report the operation as one the kind lacks.
class GadgetImpl {
public:
    virtual ~GadgetImpl();
    int number = 0;
    int kind = GK_NONE;

    virtual QWidget* widget() = 0;                    // the outer widget, placed in the parent
    virtual QWidget* childParent(int item);           // parent for children (OpenGadgetList); nullptr: none
    virtual QWidget* focusWidget() { return widget(); }
    virtual QWidget* dropWidget() { return widget(); }
    virtual bool reportsFocus() { return false; }     // post ET_FOCUS / ET_LOST_FOCUS
    virtual void applyFont(const QFont& font) { widget()->setFont(font); }
    virtual void resized() {}                         // after ResizeGadget
    virtual void beforeFree() {}                      // e.g. a splitter hands its two gadgets back
    virtual void setRedraw(bool redraw) { widget()->setUpdatesEnabled(redraw); }

    virtual void setText(const std::string& text);
    virtual std::string text();
    virtual void setState(int64_t state);
    virtual int64_t state();
    virtual void setColor(int colorType, int64_t colour);
    virtual int64_t color(int colorType);
    virtual void setAttribute(int attribute, int64_t value);
    virtual int64_t attribute(int attribute);

    virtual int addItem(int position, const std::string& text, int image, int flags);
    virtual int addRow(int position, const ListCells& cells, int image);
    virtual void removeItem(int item);
    virtual void clearItems();
    virtual int countItems();
    virtual void setItemText(int item, const std::string& text, int column);
    virtual std::string itemText(int item, int column);
    virtual void setItemData(int item, int64_t value);
    virtual int64_t itemData(int item);
    virtual void setItemImage(int item, int image);
    virtual int itemImage(int item);
    virtual void setItemState(int item, int state);
    virtual int itemState(int item);
    virtual void setItemColor(int item, int colorType, int64_t colour, int column);
    virtual int64_t itemColor(int item, int colorType, int column);
    virtual void setItemAttribute(int item, int attribute, int64_t value, int column);
    virtual int64_t itemAttribute(int item, int attribute, int column);
    virtual void setRowSource(int rows, ListRowSource source);

    // list icon columns
    virtual void addColumn(int position, const std::string& title, int width);
    virtual void removeColumn(int column);
    virtual int countColumns();
    virtual void setColumnTitle(int column, const std::string& title);
    virtual std::string columnTitle(int column);
    virtual void setColumnWidth(int column, int width);
    virtual int columnWidth(int column);
    virtual void setColumnAlign(int column, int align);
    virtual int columnAlign(int column);
    virtual bool cellAt(int x, int y, int& row, int& column);   // x, y in gadget coordinates

protected:
    void unsupported(const char* operation);
};

// Finds a gadget; an unknown number is reported (with the operation's name) and gives nullptr.
GadgetImpl* FindGadget(int number, const char* operation);
GadgetImpl* PeekGadget(int number);   // no report
// Takes a created gadget into the registry: frees an earlier gadget of that number, places the
// widget into the current gadget list at the position, applies the default font, shows it and
// hooks up focus reports. Returns the number (the fresh one for ANY), 0 without a gadget list.
int RegisterGadget(int number, int kind, std::unique_ptr<GadgetImpl> impl, int x, int y, int width, int height);
// The parent widget for a gadget about to be created (nullptr, reported, without a gadget list).
QWidget* CurrentParentWidget(const char* operation);
int WindowOfGadget(int number);
// Number families for AllocateNumber.
enum Family : int { FAM_WINDOW = 0, FAM_GADGET, FAM_MENU, FAM_IMAGE, FAM_FONT };
int FreshNumber(int family);   // a number no object of the family carries

// Events from the modules: queue a gadget event (window filled in from the gadget's record).
void PostGadgetEvent(int gadget, int type, int64_t data = 0);
void PostGadgetEventFull(Event ev);   // ev.gadget set; window filled in
// The right click that the context-menu key or Shift+F10 stands for: the gadget's ET_RIGHT_CLICK
// (ev.gadget set), whose menu opens at the screen point given.
void PostKeyboardRightClick(Event ev, QPoint menuAt);
void Post(const Event& ev);
// Whether Qt is delivering the user's own input (a key, a click, a drop) on this thread now.
bool DeliveringUserInput();
// Work the user changed (gui_changes): a gadget event that arose from the user's input, a box in a
// list ticked by the user; whether Escape closes a window of no modal loop.
void NoteGadgetEventOfUser(int gadget, int type);
void NoteTickOfUser(int gadget);
bool ClosesOnEscape(const QWidget* window);
// An Escape that no control of the window took: the window of the innermost modal loop, or one that
// closes on Escape, is asked to close as by its close box. False when Escape does not close it.
bool CloseWindowByEscape(int window);
// A view whose page judges every Escape itself (a menu of the page's own may take it) carries this
// property: the keys typed after an Escape there wait until the page has told (PageToldEscape)
// whether it was the window's. When it was, the window is asked to close as by that key of the user's.
inline constexpr const char* kPageJudgesEscape = "orvane_page_judges_escape";
void PageToldEscape(int window, bool closesTheWindow);
// The window number that a widget belongs to (its top-level window), -1 when none of ours.
int WindowNumberOf(const QWidget* widget);
QWidget* WindowWidget(int window);
// The gadget number a widget belongs to (the widget or one of its ancestors), -1 when none.
int GadgetNumberOf(const QWidget* widget);

// Before the application object: what the browser engine reads when it starts, and our schemes.
void PrepareWebEngine();
// Makes the window of widget ready for the browser engine before its native window exists, so that
// the engine's first drawing in it does not make that window anew; a window shown before is reported
// (as operation) and left as it is.
void PrepareWindowForWebEngine(QWidget* widget, const char* operation);

QFont DefaultGadgetFont();
void SetDefaultGadgetFont(const QFont& font);

// Images and fonts (drawing module): nullptr when the number is unknown (not reported).
const QImage* ImageOf(int image);
QPixmap PixmapOf(int image);   // null pixmap for 0 or an unknown number
const QFont* FontOf(int font);
QImage* MutableImageOf(int image);              // for painting into it; nullptr when unknown
// Ends a drawing on this image (nullptr: any drawing) before the image is replaced, resized or
// destroyed; canvases call it too before they drop their backing store.
bool EndDrawingOnImage(const QImage* image);   // true when a drawing was ended
// Ends a drawing and frees every image and font (Shutdown, while the application object lives).
void FreeImagesAndFonts();

// Canvas backing store, shared by the canvas gadget and the drawing module.
QImage* CanvasImage(int gadget);
void CanvasChanged(int gadget);

// Drag and drop hooks (drag-and-drop module): installed on every gadget's drop widget on demand.
void InstallDropTarget(QWidget* target, int gadget, int window, int format, int actions, int privateType);
// The gadget from which DragFiles/DragText/DragPrivate start.
int DragSourceGadget();
// The MIME data a drag carries: files (joined by "\n") as text/uri-list, text as text/plain, or the
// private type. The caller owns the result (QDrag takes it over).
QMimeData* MakeDragMimeData(int format, const std::string& payload, int privateType = 0);
// Ends a drag over a gadget (or a window) as a real one would: DragEnter, DragMove and Drop go to the
// widget under the point (x, y in the gadget's or window's coordinates) and travel up to a target.
// proposedAction: the action the user's modifier keys ask for. Returns the action the target took,
// DRAG_NONE when nothing took the drop.
int SimulateDrop(int gadget, int format, const std::string& payload, int privateType, int actions,
                 int proposedAction, int x, int y);
int SimulateWindowDrop(int window, int format, const std::string& payload, int privateType, int actions,
                       int proposedAction, int x, int y);

// A gadget whose Qt connections end with it and whose events carry its number.
class LinkedGadget : public GadgetImpl {
public:
    ~LinkedGadget() override {
        for (auto& c : links_) QObject::disconnect(c);
    }

protected:
    void link(QMetaObject::Connection c) { links_.push_back(std::move(c)); }
    void post(int type, int64_t data = 0) {
        if (number > 0) PostGadgetEvent(number, type, data);
    }

private:
    std::vector<QMetaObject::Connection> links_;
};

// Control+Tab (Control+Shift+Tab backwards) leaves a control that keeps Tab for itself, a text
// editor or a keyboard canvas, as desktop users expect. True for such a key; forward tells the way.
inline bool IsControlTab(const QKeyEvent* key, bool& forward) {
    if (key->type() != QEvent::KeyPress || !(key->modifiers() & Qt::ControlModifier)) return false;
    if (key->modifiers() & Qt::AltModifier) return false;
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
    forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    return true;
}

// A widget that never reached a window (registration failed) is ours to delete; placed ones go
// with their parent or with FreeGadget.
inline void DeleteIfOrphan(QWidget* w) {
    if (w && !w->parent()) delete w;
}

}  // namespace gui::internal

namespace gui::internal {
// Core bookkeeping when a window closes: its gadgets' records and bindings go.
void ForgetGadgetsOfWindow(int window);
void ForgetBindingsOf(int window, int gadget);
// Walks every registered gadget (the drag-and-drop and tests may need it).
bool GadgetExists(int number);
}  // namespace gui::internal

namespace gui::internal {
// Owners (see OpenWindow and ModalLoop): whether a window of ours other than `window` and those it
// owns is shown and not minimised (pop-ups aside); the window of the innermost modal loop, -1 when none runs; whether
// `window` is `owner` or owned by it; a window that blocks others without naming its owner is
// reported as misuse and to the owner check.
bool BlocksAShownWindow(int window);
int ModalWindow();
bool OwnedBy(int window, int owner);
void ReportOwnerFault(const std::string& operation, const std::string& fault);
// Activates the window again that a dialog of Qt's own stood over (nullptr or hidden: nothing), as
// CloseWindow does for the window that one of ours stood over.
void GiveActivationBack(QWidget* owner);
// Shows the windows that the program opened or showed since it last waited (see OpenWindow), as a
// dialog of Qt's own does before it stands over them.
void ShowWindowsDue();
// Marks what the program does while it lets Qt process events (see IsWaitingForEvents): waiting for
// the user (true), or its own work (false).
class WaitingForEvents {
public:
    explicit WaitingForEvents(bool waiting);
    ~WaitingForEvents();
    WaitingForEvents(const WaitingForEvents&) = delete;
    WaitingForEvents& operator=(const WaitingForEvents&) = delete;

private:
    bool previous_;
};
// After passes of Qt's events that left the user's input queued: the next pass takes it only when the
// event dispatcher is woken for it.
void WakeForHeldInput();
// Shows the window now when it is due, and before it the due windows that own it.
void ShowWindowAndOwnersDue(int window);
// Waits until the window system has done what was asked of it so far (X11: a round trip; elsewhere
// nothing), so that what another client reads of our windows is what we drew.
void SyncWithWindowSystem();
// Around hiding a window that may be shown again soon (X11 only; elsewhere they return at once):
// before the hide, waits briefly until the window manager has taken the shown window on; before the
// next show, until it has let the hidden window go. Else it may lose the window's states or the window.
void AwaitTakenOn(const QWidget* window);
void AwaitWithdrawal(const QWidget* window);
// A shown window's owner changed: the window manager learns it now, not only at the next show (X11
// only; elsewhere nothing).
void TellOwnerToWindowManager(const QWidget* window, const QWidget* owner);
// Qt learns the focus from the X server's FocusIn events, but takes its own request to activate a
// window as done at once. Such a window that goes before the window manager moved the focus to it
// leaves the focus where it was, so no FocusIn follows, and Qt's wait for one ends with no window of
// ours active (inactive colours, no caret) while the keys go to the window behind. When the server's
// focus is on `window`, tells Qt so as the server would (X11 only; elsewhere nothing).
void ConfirmFocusOnServer(const QWidget* window);
// Whether the window system has given the window the keyboard focus (X11: the server's focus is on its
// X window or one inside it), whatever Qt takes for done; elsewhere true.
bool WindowSystemFocusIn(const QWidget* window);
// The same, but false where no window system says so.
bool HasWindowSystemFocus(const QWidget* window);

// Whose input the program's work answers: the user's input that began it (a key pressed or let go, a
// click, a choice in a list or combo, a tick, a drop, the close box; not text typed into a field), with
// that input's window system time; or none (user false), for work no such input began: a timer of its
// own, a worker's news, a finished process. The work carries it with what it queues (gui_core:
// ActingInput).
struct InputCause {
    bool user = false;
    ulong time = 0;
};
// Whether one window system time is later than another, across the wrap of the 32-bit clock (X11
// time wraps after 49.7 days of a display).
inline bool XTimeAfter(ulong later, ulong earlier) { return (int32_t)((uint32_t)later - (uint32_t)earlier) > 0; }
// The later of two causes: a user's input before none, the later of two inputs.
inline InputCause LaterCause(const InputCause& a, const InputCause& b) {
    if (!b.user) return a;
    if (!a.user || XTimeAfter(b.time, a.time)) return b;
    return a;
}
// The input the program acts on now: the one being delivered, else the cause of the work it does.
InputCause ActingInput();
// Work handed on for later (HandOn, gui_handed_on.cpp) runs for the cause it carries while that is still
// the user's latest input (RunHandedOn, gui_core.cpp); HandedOnCallsOf: whether such a call of a cause
// the predicate takes is still to come. Shutdown forgets them: they run nothing after it.
void RunHandedOn(const InputCause& cause, const std::function<void()>& work);
bool HandedOnCallsOf(const std::function<bool(const InputCause&)>& ofTheInput);
void ForgetHandedOnCalls();
// The window system's time of the user's latest press of a key or a button that it made, wherever it
// went and whether or not Qt has read it yet (X11: the input extension's raw events); 0 where unknown.
ulong LastPressOnWindowSystem();
// Work of another thread's that the interface thread does in the middle of other work (a worker's
// question): it answers no input of the user's while it runs.
class ForNoInput {
public:
    ForNoInput();
    ~ForNoInput();
    ForNoInput(const ForNoInput&) = delete;
    ForNoInput& operator=(const ForNoInput&) = delete;

private:
    InputCause acting_;
    int depth_;
};
// The user started the program (the window system's time then): what it shows first, before any
// window of its own took the focus, is for that (CauseOfShow: else the input it acts on).
InputCause StartCause();
InputCause CauseOfShow();
// Whether a key typed after the input reached a window of ours: the user typed on meanwhile, so a
// question the input led to comes as unasked for as the program's own.
bool KeysDeliveredSince(ulong inputTime);

// The one rule of the program's focus requests, also of those Qt makes of itself (its activation of a
// window as it maps, of every modal window, of a window clicked): the window takes the focus at the
// time of the user's input it acts on (FocusRequestTime), without a server grab, so that the window
// system refuses it where the user gave the focus elsewhere since. While another program has the
// focus, only what the user asked for takes it: work of the user's input made after the focus went
// there (the program's start counts as one). A focus that the window manager gave another program as a
// window of ours went (the splash, a question answered) is not the user's going there: until the user
// presses a key or a button elsewhere, the program's work takes it back. Handed on (a window or question
// went), the focus is set at once; a window activated (brought to the front) is asked of the window
// manager where one manages it. A window not on the screen yet takes it as it maps. Elsewhere than X11,
// Qt's activation. False when another program keeps the focus.
enum class FocusWay { handOn, activate };
bool RequestFocus(QWidget* window, const InputCause& cause, FocusWay way);
// The time a focus request carries: the input's own (or a later key or click of the user's that we
// read since), else (0) the newest time read from the window system.
ulong FocusRequestTime(ulong inputTime);
// Shows a top-level window for the cause (X11: the user time it maps with, EWMH's _NET_WM_USER_TIME,
// is the time of the user's input, 0 for the program's own; Qt's activation at its map follows the
// rule with the cause). `show` shows it.
void ShowForCause(QWidget* window, const InputCause& cause, const std::function<void()>& show);
// A pass of Qt's events is over: Qt is done with the window system's events it read in it.
void WindowSystemEventsHandled();
// The time of the window manager's last request to close a window of ours (the close box), read and
// forgotten; 0 where it sent none (X11 only).
ulong TakeCloseRequestTime();
// The time that the source of a drop from another program gave the drop (XDND's drop message carries
// it), read and forgotten; 0 where none came (X11 only).
ulong TakeDropTime();
// Asks the window system for its time, stamped on the window (X11: a property appended with nothing);
// ServerTimeStamped gives it once it has come, 0 before. False where it cannot be asked.
bool StampServerTime(const QWidget* window);
ulong ServerTimeStamped(const QWidget* window);
void ForgetServerTimeStamp(const QWidget* window);
// A dialog the program opens on its own takes no key typed before it was on the screen or in its first
// second there: those go to `typedFor` (gui_dialog_guard.cpp). Guarded as it is shown, until it is
// answered (or gone: nullptr). The application's filter offers every event to KeyNotYetForDialog, true
// when it took it.
void GuardDialogKeys(QDialog& dialog, QWidget* typedFor);
void EndDialogKeyGuard(QDialog* dialog);
bool KeyNotYetForDialog(QObject* watched, QEvent* event);
// Shutdown: no dialog guarded, no key held back.
void ResetDialogKeyGuards();
// The window system let a key go (its key code and time), wherever the focus was: also in another
// program (X11: every key the user lets go on the X server).
void NoteKeyReleasedAnywhere(uint32_t keycode, ulong time);
// The mouse buttons the window system holds down now, for the pointer events it has processed, which
// may be more than those delivered to us (a window manager that holds a click while it decides on the
// focus sends it on later, after keys typed meanwhile), and where the pointer is on the screen. False
// where it cannot be asked (not X11).
bool PointerOnServer(Qt::MouseButtons& buttons, QPoint& at);
// The window system's time of the last input event Qt has read from it (X11), 0 where unknown.
ulong LastInputTimeOfWindowSystem();
// Keys and a mouse press of one millisecond: whether the keys came before the press. The window system
// stamps in milliseconds, and a window manager may hold a click and send it on after keys typed next;
// X11 tells by the order in which the X server made the raw events. True where it is not known (no
// press of that millisecond read, not X11).
bool KeysOfItsMillisecondCameFirst(ulong pressTime);
// Sends a mark through the window system to the window: it comes back after every event the window
// system sent before it, and LastMarkSeen() is its serial once Qt has taken it. False where it cannot
// be sent (not X11).
bool SendMarkThroughWindowSystem(const QWidget* window, uint32_t serial);
// Starts reading the window system's events before Qt (X11 only; elsewhere nothing): a key sent to a
// window of ours that is gone goes where the focus is now.
void WatchWindowSystem();
uint32_t LastMarkSeen();

// Whether an object that an event goes to is a widget, read from QObject's own flags: valid for every
// QObject, also for the web engine's own, which carry no type information that UndefinedBehaviorSanitizer
// could check a member call against (it would report every such call).
bool IsWidgetObject(const QObject* object);

// The type-ahead (gui_type_ahead.cpp): keys typed right after an input that asks for work wait until
// that work is done, and go to the window it opened. Such an input was queued (its window system
// time); the application's filter offers every event, true when it held an input method's text; a
// mouse press was delivered; a window was shown or raised with activation, a requester's dialog or a
// popup menu shown; a window was given the activation back after a dialog or a window that went;
// whether the passes of Qt's events leave the user's input with the window system now. byPointer: the
// input is the click being delivered, and the keys typed after its press are after it.
void ArmTypeAhead(ulong inputTime, bool byPointer = false);
// Takes the window system's input before Qt does: keys, clicks and wheel turns wait there while the
// type-ahead holds them, and keys sent to a window that a modal one blocks go to the modal window.
void HandleWindowSystemInput();
bool HoldInputMethodText(QObject* watched, QEvent* event);
void NotePressDeliveredForTypeAhead();
void NoteShownForTypeAhead(QWidget* window);
void NoteActivationGivenBackForTypeAhead(QWidget* window);
bool TypeAheadHoldsInput();
// Whether it holds input for the work of an input, and that input's time.
bool TypeAheadArmedFor(ulong& inputTime);
// At every wait: the held input goes on once the window opened for it has the focus. programWaits is
// false for a wait in the middle of the program's own work, which has not answered the input yet
// unless it has shown a window.
void AdvanceTypeAhead(bool programWaits);
// A mark of the type-ahead sent through the window system to the window (0: none could be sent), and
// whether Qt has delivered everything the window system sent before it.
uint32_t SendTypeAheadMark(const QWidget* window);
bool TypeAheadMarkBack(uint32_t mark);
// How long a wait may sleep before the type-ahead's bound is up; -1: no bound.
int64_t MsUntilTypeAheadBound();
// The outermost pass of Qt's events ended.
void TypeAheadPassEnded();
void ResetTypeAhead();
// For it, from the core: inside a pass of ours; Qt delivers a key the window system queued (not one
// that code hands on); Qt delivers an event now (what the window system sends meanwhile comes in a
// loop run by that event's receiver: a drag, a menu's own); the queue holds input of the user that the
// running loop will take (a key, a click, a change of a field's text or a list's row).
bool InToolkitPass();
bool DeliveringQueuedKey();
bool DeliveringAnEvent();
bool UserWorkQueued();
// The work of the user's input (at that time, or a later one) goes on through what it queued (an
// event it posted, a timer it set, an Escape the editor page has still to judge) that the program has
// still to take.
bool WorkQueuedForUserInput(ulong inputTime);
// Dead keys (gui_dead_keys.cpp), composed as keys are delivered. Before the application object: Qt's
// own compose step stays off where ours takes its place (X11, no other input method chosen); after it,
// the setting the user had comes back and ours starts. The application's filter offers every event
// that the type-ahead did not hold; true when a dead key took it.
bool TakeOverDeadKeys();
void StartDeadKeys();
bool ComposeDeadKey(QObject* watched, QEvent* event);
// Milliseconds of the steady clock.
int64_t SteadyMs();
// Whether the object takes text from an input method (a text field, the editor), as Qt asks it.
bool TakesText(QObject* focus);
// Runs a dialog of Qt's own as QDialog::exec does, in a wait of ours that lets the type-ahead reach it.
int ExecDialog(QDialog& dialog);

}  // namespace gui::internal

namespace gui::internal {
// The X11 part's state (gui_x11_*.cpp) back to before WatchWindowSystem: Shutdown clears it.
void ResetWindowSystemState();
}  // namespace gui::internal
