// On a real X server (the parent test starts Xvfb, with metacity or with no window manager, and sets
// DISPLAY, QT_QPA_PLATFORM=xcb and ORVANE_FOCUS_WM): where the X server's focus goes when an edit
// window over the main window closes after the program worked on the user's input. A user
// thread clicks and types through XTest, as a person does, so every input has the X server's time.
// Closing: a click on the window's button ("Schließen"), or Escape and "n" to "Änderungen speichern?"
// typed with the mouse aside.
// While the program works on the click or the "n", the user turns to another program's window (a click
// there, which a window manager answers with the focus; with none, that program takes it itself at the
// X server's time), and the program's work ends only once that program has the focus: the focus stays
// there. The control, with no other program: keys typed at once after the click
// or the "n" reach the main window's field, also when a window manager takes the click first and lets
// it through after those keys, which the X server stamped in the click's millisecond. After every try no widget of ours but a window is native.
// The question closed by its close box (the window manager's request, with the click's time) is
// "Abbrechen": the edit window stays and takes the focus back, unless the user clicked another program
// meanwhile, which keeps it; keys typed at once reach the edit window's field. A window manager that
// focuses the question again after the user typed "a" to it, before the program took the key, leaves
// the keys typed after the answer in the edit window's field. Before the cases:
// the window system's time of the last input the program read is that of a key typed, or later; and
// the edit window, closed by the program's own work while it has the focus, hands it to the main
// window before it goes (the X server never puts it back on the root or a window manager's frame).
// A gtest program: its exit code and output are the parent test's result; each case prints how many of
// its tries held.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMessageBox>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui_wait.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"
#include "platform/gui/gui_requester.h"
#include "interface_thread.h"
#include "x_program.h"
#include "x_user.h"

namespace {

constexpr int WIN_MAIN = 990, WIN_EDIT = 991;
constexpr int GAD_MAIN_FIELD = 992, GAD_EDIT_FIELD = 993, GAD_EDIT_CLOSE = 994;
constexpr int EVENT_OPEN_EDIT = gui::EVENT_FIRST_CUSTOM + 990, EVENT_CLOSE_EDIT = gui::EVENT_FIRST_CUSTOM + 991;
constexpr int kTries = 4;
constexpr const char* kTypedAtOnce = "abc";
const QPoint kAside(1200, 60);   // on the screen's background

// ---------------------------------------------------------------- the program

int gClosed = 0;          // edit windows closed by the program's answer to the user
int gQuestionsAnswered = 0, gLastAnswer = 0;   // "Änderungen speichern?" and its last answer

// The program works, taking no event, until the user has done what the case does meanwhile (turned
// to the other program, or typed): the window goes after that, however busy the machine.
std::atomic<bool> gWorking{false}, gUserActed{false};

void WorkThenClose() {
    gui::internal::SyncWithWindowSystem();   // what the program asked of the X server so far is done there
    gWorking = true;
    WaitUntilPolling("the user's input while the program works", [] { return gUserActed.load(); });
    gWorking = false;
    gui::CloseWindow(WIN_EDIT);
    ++gClosed;
}

void OpenEditWindow() {
    gui::OpenWindow(WIN_EDIT, 120, 150, 360, 140, "Neue Adresse", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_MAIN);
    gui::UseGadgetList(WIN_EDIT);
    gui::StringGadget(GAD_EDIT_FIELD, 10, 10, 300, 24, "Meier");
    gui::ButtonGadget(GAD_EDIT_CLOSE, 10, 60, 200, 26, "Schließen");
    gui::SetActiveGadget(GAD_EDIT_FIELD);
    gui::CloseWindowOnEscape(WIN_EDIT);
}

void OnEvent(int kind) {
    if (kind == EVENT_OPEN_EDIT) {
        OpenEditWindow();
    } else if (kind == EVENT_CLOSE_EDIT) {
        if (gui::IsWindow(WIN_EDIT)) gui::CloseWindow(WIN_EDIT);
    } else if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_EDIT_CLOSE && gui::EventType() == gui::ET_LEFT_CLICK) {
        WorkThenClose();
    } else if (kind == gui::EVENT_CLOSE_WINDOW && gui::EventWindow() == WIN_EDIT) {
        gLastAnswer = gui::MessageRequester(gui::kSaveChangesTitle,
                                            "Die Adresse wurde geändert. Sollen die Änderungen gespeichert werden?",
                                            gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
        ++gQuestionsAnswered;
        if (gLastAnswer == gui::ID_NO) WorkThenClose();
    }
}

// ---------------------------------------------------------------- what the user sees

int gFailures = 0;

// The last keys Qt delivered, and where, for a failure's message; the X time of the last press.
std::vector<std::string> gKeysSeen;
ulong gLastKeyTime = 0;
ulong gFirstTypedAtOnce = 0, gLastButtonRelease = 0;   // the X times of the first "a" and the last release of a button

class KeyLog : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() && watched == QApplication::focusWidget()) {
            gKeysSeen.push_back(static_cast<QWidget*>(watched)->window()->windowTitle().toStdString() + ":'" +
                                static_cast<QKeyEvent*>(event)->text().toStdString() + "'");
            if (gKeysSeen.size() > 12) gKeysSeen.erase(gKeysSeen.begin());
            gLastKeyTime = static_cast<QKeyEvent*>(event)->timestamp();
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_A && !gFirstTypedAtOnce)
            gFirstTypedAtOnce = static_cast<QKeyEvent*>(event)->timestamp();
        if (event->type() == QEvent::MouseButtonRelease) gLastButtonRelease = static_cast<QMouseEvent*>(event)->timestamp();
        return false;
    }
};

std::string KeysSeen() {
    std::string seen;
    InAnyPass([&] {
        for (const std::string& key : gKeysSeen) seen += " " + key;
    });
    return seen.empty() ? " (no key seen)" : " (keys seen:" + seen + ")";
}

void Fail(const std::string& what) {
    ADD_FAILURE() << what;
    ++gFailures;
}

// The question's box, up and active to Qt, with the X server's focus: its X window, else 0.
xcb_window_t QuestionFocused(XUser& user) {
    xcb_window_t id = 0;
    const bool focused = AskUntil([&] { return (id = ActiveQuestion()) != 0; }) &&
                         WaitUntilPolling("the X server's focus on the question", [&] { return user.Focus() == id; }, 10000);
    return focused ? id : 0;
}

// The user brings the main window to the front by a click into its field, and moves the mouse aside,
// off every window: a key the X server sends where the pointer is reaches no program.
bool MainWindowBack(XUser& user) {
    const QPoint field = GadgetCentreOnScreen(GAD_MAIN_FIELD);
    user.Click(field.x(), field.y());
    user.MoveTo(kAside.x(), kAside.y());
    user.Sync();
    return WindowFocused(user, WIN_MAIN);
}

std::string WindowName(xcb_window_t window, xcb_window_t other) {
    if (window == other) return "the other program's window";
    if (window == XWindowOf(WIN_MAIN)) return "the main window";
    if (window == XWindowOf(WIN_EDIT)) return "the edit window";
    if (window == 0) return "no window";
    if (window == 1) return "the window under the pointer";
    return "window " + std::to_string(window);
}

std::string NativeChildren() {
    std::string found;
    InAnyPass([&] {
        for (const QWidget* widget : QApplication::allWidgets())
            if (!widget->isWindow() && widget->internalWinId())
                found += std::string(found.empty() ? "" : ", ") + widget->metaObject()->className() + " in \"" +
                         widget->window()->windowTitle().toStdString() + "\"";
    });
    return found;
}

// ---------------------------------------------------------------- the cases

// The focus hand-over falls back on the time of the last input the program read from the window
// system: after a key typed into the main window's field, it is that key's time or later.
void CheckLastInputTime(XUser& user) {
    const std::string name = "the window system's time of the last input read";
    if (!MainWindowBack(user) || !InAnyPass([] {
            gui::SetGadgetText(GAD_MAIN_FIELD, "");
            gLastKeyTime = 0;
        }))
        return Fail(name + ": the main window is not active");
    user.Tap('q', 2);
    user.Sync();
    std::string field;
    if (!AskUntil([&] { return (field = gui::GetGadgetText(GAD_MAIN_FIELD)) == "q"; }))
        return Fail(name + ": the main window's field holds \"" + field + "\", not \"q\"" + KeysSeen());
    ulong seen = 0, key = 0;
    InAnyPass([&] {
        seen = gui::internal::LastInputTimeOfWindowSystem();
        key = gLastKeyTime;
    });
    if (key == 0) return Fail(name + ": the key reached the field with no time");
    if (seen == 0 || (int32_t)(seen - key) < 0)   // X times wrap around
        Fail(name + " is " + std::to_string(seen) + ", not the time of the key typed (" + std::to_string(key) + ") or later");
}

// How the edit window goes: by its button; by Escape and "n" to "Änderungen speichern?"; or not, by
// Escape and the question's close box, which is "Abbrechen".
enum class Closing { button, no, closeBox, lateFocus };

struct Case {
    const char* name;
    Closing closing;
    bool turnToOther;     // the user turns to the other program; else types at once after the input
    bool clickHeld = false;   // a window manager takes the click and lets it through after the keys
};

const std::vector<Case> kCases = {
    {"a window closed by its button after work, the other program clicked during the work", Closing::button, true},
    {"\"n\" to the question, then work, the other program clicked during the work", Closing::no, true},
    {"a window closed by its button after work, keys typed at once", Closing::button, false},
    {"a window closed by its button, the click let through after keys of its millisecond", Closing::button, false, true},
    {"\"n\" to the question, then work, keys typed at once", Closing::no, false},
    {"the question closed by its close box, the other program clicked at once", Closing::closeBox, true},
    {"the question closed by its close box, keys typed at once", Closing::closeBox, false},
    {"\"a\" to the question, which the window manager focuses again after it, then keys", Closing::lateFocus, false},
};

// The main window brought to the front, its field emptied, and the edit window opened over it.
bool EditWindowUp(XUser& user, const std::string& name) {
    if (!MainWindowBack(user) || !InAnyPass([] { gui::SetGadgetText(GAD_MAIN_FIELD, ""); })) {
        Fail(name + ": the main window is not active");
        return false;
    }
    gui::PostEvent(EVENT_OPEN_EDIT, -1, 0);
    if (!WindowFocused(user, WIN_EDIT)) {
        Fail(name + ": the edit window did not come up");
        return false;
    }
    return true;
}

// Where the user went after the input: the other program keeps the focus, or the keys typed at once
// are in the field of the window behind. True when the keys were typed and are there.
bool CheckWhereTheUserWent(XUser& user, OtherClient& other, bool windowManager, const Case& row, int field) {
    const std::string name = row.name;
    if (row.turnToOther) {
        if (!ProgramAndWindowManagerDone(other, windowManager)) Fail(name + ": the program or the window manager did not answer");
        if (const xcb_window_t focus = user.Focus(); focus != other.Window())
            Fail(name + ": the focus went from the other program to " + WindowName(focus, other.Window()));
        return false;
    }
    std::string text;
    if (AskUntil([&] { return (text = gui::GetGadgetText(field)) == kTypedAtOnce; })) return true;
    Fail(name + ": the " + (field == GAD_MAIN_FIELD ? "main" : "edit") + " window's field holds \"" + text + "\", not \"" +
         kTypedAtOnce + "\"" + KeysSeen());
    return false;
}

// A try proves something only when the keys typed at once after the click came in its millisecond.
TryOutcome RunCase(XUser& user, OtherClient& other, OtherClient& holder, bool windowManager, const Case& row) {
    const std::string name = row.name;
    int closedBefore = 0;
    InAnyPass([&] {
        closedBefore = gClosed;
        gFirstTypedAtOnce = gLastButtonRelease = 0;
    });
    if (!EditWindowUp(user, name)) return TryOutcome::failed;

    gUserActed = false;
    if (row.closing == Closing::no) {
        user.Tap(XUser::kEscape, 2);
        user.Sync();
        if (!QuestionFocused(user)) return Fail(name + ": the question did not come up"), TryOutcome::failed;
        user.Tap('n', 2);
    } else if (row.clickHeld) {
        int waitsBefore = 0;
        InAnyPass([&] { waitsBefore = gui::TypeAheadWaitsForClicks(); });
        // metacity takes the clicks on a window itself until it has learnt that the window has the focus.
        const xcb_window_t edit = XWindowOf(WIN_EDIT);
        if (!WaitUntilPolling("the window's clicks free to take first", [&] { return holder.HoldClicksOn(edit); }, 10000))
            return Fail(name + ": the click could not be taken first"), TryOutcome::failed;
        const QPoint button = GadgetCentreOnScreen(GAD_EDIT_CLOSE);
        user.Click(button.x(), button.y());
        user.Type(kTypedAtOnce);   // no round trip between: mostly in the click's millisecond
        user.Sync();
        if (!AskUntil([&] { return gui::TypeAheadWaitsForClicks() > waitsBefore; }))
            Fail(name + ": the keys did not wait for the click held" + KeysSeen());
        if (holder.LetClickThrough() == XCB_CURRENT_TIME) Fail(name + ": the click did not come to be let through");
    } else {
        const QPoint button = GadgetCentreOnScreen(GAD_EDIT_CLOSE);
        user.Click(button.x(), button.y());
    }
    user.Sync();
    if (row.turnToOther) {
        if (!WaitUntilPolling("the program at its work", [] { return gWorking.load(); }, 10000))
            Fail(name + ": the program did not begin its work");
        if (const std::string problem = TurnToOtherProgram(user, other, windowManager); !problem.empty())
            Fail(name + ": " + problem + ", the focus is on " + WindowName(user.Focus(), other.Window()));
    } else if (!row.clickHeld) {
        user.Type(kTypedAtOnce);
        user.Sync();
    }
    gUserActed = true;

    if (!AskUntil([&] { return gClosed > closedBefore && !gui::IsWindow(WIN_EDIT) && !gui::internal::TypeAheadHoldsInput(); }))
        Fail(name + ": the program did not close the edit window and go on");
    CheckWhereTheUserWent(user, other, windowManager, row, GAD_MAIN_FIELD);
    if (const std::string native = NativeChildren(); !native.empty()) Fail(name + ": native child widgets: " + native);
    if (!row.clickHeld) return TryOutcome::held;
    bool sameMs = false;
    InAnyPass([&] { sameMs = gFirstTypedAtOnce != 0 && gFirstTypedAtOnce == gLastButtonRelease; });
    return sameMs ? TryOutcome::held : TryOutcome::provedNothing;
}

// The question's close box: the window manager asks the question's window to close, with the time of
// the click on the box, and the user goes on at once, with no wait for the program: clicks another
// program, or types.
void RunCloseBoxCase(XUser& user, OtherClient& other, OtherClient& clock, bool windowManager, const Case& row) {
    const std::string name = row.name;
    if (!EditWindowUp(user, name)) return;
    int answeredBefore = 0;
    InAnyPass([&] {
        gui::SetGadgetText(GAD_EDIT_FIELD, "");   // it holds the keys typed at once, and nothing else
        answeredBefore = gQuestionsAnswered;
    });
    gUserActed = true;   // were the answer "n", the program's work would wait for no one
    user.Tap(XUser::kEscape, 2);
    user.Sync();
    const xcb_window_t question = QuestionFocused(user);
    if (!question) return Fail(name + ": the question did not come up");
    // The user's next input comes in a later millisecond than the click on the box: the X server takes
    // a focus request of the same time as its last change of the focus.
    const xcb_timestamp_t click = clock.ServerTime();
    const auto pastClick = [&] { return (int32_t)(clock.ServerTime() - click) > 0; };
    if (click == XCB_CURRENT_TIME || !WaitUntilPolling("the X server's clock past the click", pastClick, 10000))
        return Fail(name + ": the X server's time could not be read");
    if (row.turnToOther && windowManager) {
        // The window manager has the click on the other program before the question can go: metacity
        // focuses the window below a question that goes at the time of a round trip of its own, and a
        // click it reads after that is too old for it and lost. Its request for the earlier click on the
        // box comes late, after.
        user.ClickInWindow(other.Window(), 40, 40);
        user.Sync();
        user.AskToClose(question, click);
    } else if (row.turnToOther) {
        user.AskToClose(question, click);
        if (!other.TakeFocus()) Fail(name + ": the other program got no time from the X server");
    } else {
        user.AskToClose(question, click);
        user.Type(kTypedAtOnce);
        user.Sync();
    }

    int answer = 0;
    if (!AskUntil([&] {
            answer = gLastAnswer;
            return gQuestionsAnswered > answeredBefore && !gui::internal::TypeAheadHoldsInput();
        }))
        return Fail(name + ": the program did not take the question down and go on");
    if (answer != gui::ID_CANCEL) {
        const std::string given = answer == gui::ID_NO ? "\"Nein\"" : answer == gui::ID_YES ? "\"Ja\"" : std::to_string(answer);
        Fail(name + ": the close box answered " + given + ", not \"Abbrechen\"");
    }
    if (CheckWhereTheUserWent(user, other, windowManager, row, GAD_EDIT_FIELD) && !WindowFocused(user, WIN_EDIT))
        Fail(name + ": the edit window did not get the focus back, it is on " + WindowName(user.Focus(), other.Window()));
    // "Abbrechen" left the edit window open: the program closes it for the next try.
    gui::PostEvent(EVENT_CLOSE_EDIT, -1, 0);
    if (!AskUntil([] { return !gui::IsWindow(WIN_EDIT); })) Fail(name + ": the edit window did not close");
    if (const std::string native = NativeChildren(); !native.empty()) Fail(name + ": native child widgets: " + native);
}

// A window manager late with the question's focus: it gives the question the focus again after the user
// typed "a" ("Abbrechen"), at its own later time, before the program takes the key. The question goes
// with the focus on it (no window manager: the focus goes to the screen's root), unless the program
// hands it on first; keys typed once the program has answered reach the edit window's field.
void RunLateFocusCase(XUser& user, OtherClient& clock, const Case& row) {
    const std::string name = row.name;
    if (!EditWindowUp(user, name)) return;
    int answeredBefore = 0;
    InAnyPass([&] {
        gui::SetGadgetText(GAD_EDIT_FIELD, "");
        answeredBefore = gQuestionsAnswered;
    });
    gUserActed = true;
    user.Tap(XUser::kEscape, 2);
    user.Sync();
    const xcb_window_t question = QuestionFocused(user);
    if (!question) return Fail(name + ": the question did not come up");
    // The program held in a pass of its own until the window manager has given the focus again.
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, released = false;
    std::thread holder([&] {
        InAnyPass([&] {
            std::unique_lock<std::mutex> lock(mutex);
            held = true;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(8), [&] { return released; });
        });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return held; })) Fail(name + ": the program could not be held");
    }
    user.Tap('a', 2);
    user.Sync();
    const bool late = clock.PastNow() && clock.GiveFocus(question);
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    holder.join();
    if (!late) return Fail(name + ": the window manager's stand-in got no time from the X server");
    if (!AskUntil([&] { return gQuestionsAnswered > answeredBefore && !gui::internal::TypeAheadHoldsInput(); }))
        return Fail(name + ": the program did not take the question down and go on");
    if (gLastAnswer != gui::ID_CANCEL) Fail(name + ": the answer was " + std::to_string(gLastAnswer) + ", not \"Abbrechen\"");
    user.Type(kTypedAtOnce);
    user.Sync();
    std::string text;
    if (!AskUntil([&] { return (text = gui::GetGadgetText(GAD_EDIT_FIELD)) == kTypedAtOnce; }))
        Fail(name + ": the edit window's field holds \"" + text + "\", not \"" + kTypedAtOnce + "\", the focus is on " +
             WindowName(user.Focus(), clock.Window()) + KeysSeen());
    gui::PostEvent(EVENT_CLOSE_EDIT, -1, 0);
    if (!AskUntil([] { return !gui::IsWindow(WIN_EDIT); })) Fail(name + ": the edit window did not close");
}

// Where the X server puts the focus as a window goes: a watcher of its own reads the focus changes of
// the window's ancestors (the root, a window manager's frame).
class FocusWatch {
public:
    explicit FocusWatch(xcb_window_t window) : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        const uint32_t focusChanges = XCB_EVENT_MASK_FOCUS_CHANGE;
        for (xcb_window_t at = window; at;) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, at), nullptr);
            if (!tree) break;
            at = tree->parent;
            std::free(tree);
            if (!at) break;
            xcb_change_window_attributes(connection_, at, XCB_CW_EVENT_MASK, &focusChanges);
            watched_.push_back(at);
        }
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    ~FocusWatch() { xcb_disconnect(connection_); }
    FocusWatch(const FocusWatch&) = delete;
    FocusWatch& operator=(const FocusWatch&) = delete;

    bool Usable() const { return !xcb_connection_has_error(connection_) && !watched_.empty(); }

    // The ancestor the focus fell back on since the watch began (after what the X server did so far),
    // 0 when none: the window went with the focus, and the X server reverted it.
    xcb_window_t FellBackTo() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        xcb_window_t fellBack = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_FOCUS_IN) {
                const auto* in = reinterpret_cast<const xcb_focus_in_event_t*>(event);
                if (in->detail == XCB_NOTIFY_DETAIL_INFERIOR || in->detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
                    in->detail == XCB_NOTIFY_DETAIL_NONE)
                    fellBack = in->event;
            }
            std::free(event);
        }
        return fellBack;
    }

private:
    xcb_connection_t* connection_;
    std::vector<xcb_window_t> watched_;
};

// The program closes the edit window, which has the focus, by work of its own (no input of the user's):
// it hands the focus to the main window before the window goes. Unmapped with the focus, the X server
// puts it back on the root or the window manager's frame, and a window manager parks it on a window of
// its own before it gives it on: keys typed meanwhile reach no program.
void RunProgramClosesCase(XUser& user, const std::string& name) {
    if (!EditWindowUp(user, name)) return;
    FocusWatch watch(XWindowOf(WIN_EDIT));
    if (!watch.Usable()) return Fail(name + ": the focus cannot be watched");
    gui::PostEvent(EVENT_CLOSE_EDIT, -1, 0);
    if (!AskUntil([] { return !gui::IsWindow(WIN_EDIT); })) return Fail(name + ": the edit window did not close");
    if (const xcb_window_t fellBack = watch.FellBackTo())
        Fail(name + ": the X server put the focus back on window " + std::to_string(fellBack) + " as the edit window went");
    if (!WindowFocused(user, WIN_MAIN)) Fail(name + ": the main window did not get the focus");
}

// Leaves no question or edit window of a failed try behind for the next.
void CleanUp() {
    InAnyPass([] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
    });
    gui::PostEvent(EVENT_CLOSE_EDIT, -1, 0);
    AskUntil([] { return !gui::IsWindow(WIN_EDIT); });
}

void RunUser(const std::string& windowManagerName) {
    const bool windowManager = windowManagerName != "none";
    XUser user;
    OtherClient other("", 800, 560, 300, 200);
    OtherClient clock("", 0, 0, 10, 10);   // never mapped: its property changes read the X server's clock
    OtherClient holder("", 0, 0, 10, 10);  // never mapped: the window manager's stand-in that takes a click first
    if (!user.Usable() || !other.Window() || !clock.Window() || !holder.Window()) {
        Fail("no connection to the X server");
    } else if (!other.Map()) {
        Fail("the other program's window was not mapped");
    } else {
        CheckLastInputTime(user);
        const std::string programCloses = "a window with the focus closed by the program's own work";
        MakeTries(programCloses, windowManagerName, kTries, [&] {
            const int before = gFailures;
            RunProgramClosesCase(user, programCloses);
            return gFailures != before ? TryOutcome::failed : TryOutcome::held;
        }, CleanUp);
        for (const Case& row : kCases) {
            MakeTries(row.name, windowManagerName, kTries, [&] {
                const int before = gFailures;
                TryOutcome outcome = TryOutcome::held;
                if (row.closing == Closing::closeBox) RunCloseBoxCase(user, other, clock, windowManager, row);
                else if (row.closing == Closing::lateFocus) RunLateFocusCase(user, clock, row);
                else outcome = RunCase(user, other, holder, windowManager, row);
                return gFailures != before ? TryOutcome::failed : outcome;
            }, CleanUp);
        }
    }
}

TEST(FocusHandover, TheFocusStaysWithTheProgramTheUserTurnedTo) {
    const char* named = std::getenv("ORVANE_FOCUS_WM");
    const std::string windowManager = named && *named ? named : "none";
    gui::OpenWindow(WIN_MAIN, 60, 60, 500, 340, "Hauptfenster", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::StringGadget(GAD_MAIN_FIELD, 10, 10, 300, 24, "");
    gui::SetActiveGadget(GAD_MAIN_FIELD);
    KeyLog keyLog;
    qApp->installEventFilter(&keyLog);
    RunProgramWithUser(OnEvent, [&] { RunUser(windowManager); });
    gui::CloseWindow(WIN_MAIN);
}

}  // namespace
