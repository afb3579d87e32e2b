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
// or the "n" reach the main window's field. After every try no widget of ours but a window is native.
// A gtest program: its exit code and output are the parent test's result; each case prints how many of
// its tries held.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
#include "x_user.h"

namespace {

constexpr int WIN_MAIN = 990, WIN_EDIT = 991;
constexpr int GAD_MAIN_FIELD = 992, GAD_EDIT_FIELD = 993, GAD_EDIT_CLOSE = 994;
constexpr int EVENT_OPEN_EDIT = gui::EVENT_FIRST_CUSTOM + 990, EVENT_CLOSE_EDIT = gui::EVENT_FIRST_CUSTOM + 991;
constexpr int kTries = 4;
constexpr const char* kTypedAtOnce = "abc";
const QPoint kAside(1200, 60);   // on the screen's background

// ---------------------------------------------------------------- the program

bool gUserDone = false;   // interface thread only, set through InAnyPass
int gClosed = 0;          // edit windows closed by the program's answer to the user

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
        if (gui::MessageRequester(gui::kSaveChangesTitle, "Die Adresse wurde geändert. Sollen die Änderungen gespeichert werden?",
                                  gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) == gui::ID_NO)
            WorkThenClose();
    }
}

// ---------------------------------------------------------------- what the user sees

int gFailures = 0;

// The last keys Qt delivered, and where, for a failure's message.
std::vector<std::string> gKeysSeen;

class KeyLog : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() && watched == QApplication::focusWidget()) {
            gKeysSeen.push_back(static_cast<QWidget*>(watched)->window()->windowTitle().toStdString() + ":'" +
                                static_cast<QKeyEvent*>(event)->text().toStdString() + "'");
            if (gKeysSeen.size() > 12) gKeysSeen.erase(gKeysSeen.begin());
        }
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

QWidget* Window(int number) { return gui::QtWidgetOfWindow(number); }

xcb_window_t XWindowOf(int number) {
    xcb_window_t id = 0;
    InAnyPass([&] { id = gui::IsWindow(number) ? (xcb_window_t)Window(number)->internalWinId() : 0; });
    return id;
}

// The window is active to Qt and has the X server's focus.
bool Focused(XUser& user, int number) {
    xcb_window_t id = 0;
    return AskUntil([&] {
               id = gui::IsWindow(number) ? (xcb_window_t)Window(number)->internalWinId() : 0;
               return id && QApplication::activeWindow() == Window(number);
           }) &&
           WaitUntilPolling("the X server's focus on the window", [&] { return user.Focus() == id; }, 10000);
}

// The question's box, up and active to Qt, with the X server's focus.
bool QuestionFocused(XUser& user) {
    xcb_window_t id = 0;
    return AskUntil([&] {
               auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
               id = box && QApplication::activeWindow() == box ? (xcb_window_t)box->internalWinId() : 0;
               return id != 0;
           }) &&
           WaitUntilPolling("the X server's focus on the question", [&] { return user.Focus() == id; }, 10000);
}

QPoint CentreOnScreen(int gadget) {
    QPoint centre;
    InAnyPass([&] {
        QWidget* widget = gui::QtWidgetOfGadget(gadget);
        centre = widget->mapToGlobal(widget->rect().center());
    });
    return centre;
}

// The user brings the main window to the front by a click into its field, and moves the mouse aside,
// off every window: a key the X server sends where the pointer is reaches no program.
bool MainWindowBack(XUser& user) {
    const QPoint field = CentreOnScreen(GAD_MAIN_FIELD);
    user.Click(field.x(), field.y());
    user.MoveTo(kAside.x(), kAside.y());
    user.Sync();
    return Focused(user, WIN_MAIN);
}

// Everything the program, and then the window manager, were asked to do is done: a focus the program
// handed on late is on the X server when this returns.
bool AllDone(OtherClient& other, bool windowManager) {
    const auto sync = [] { return InAnyPass([] { gui::internal::SyncWithWindowSystem(); }); };
    if (!sync()) return false;
    if (windowManager && !other.ThroughWindowManager()) return false;
    return sync() && sync();
}

std::string WindowName(xcb_window_t window, xcb_window_t other) {
    if (window == other) return "the other program's window";
    if (window == XWindowOf(WIN_MAIN)) return "the main window";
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

struct Case {
    const char* name;
    bool question;        // closed by Escape and "n" to the question, not by the window's button
    bool turnToOther;     // the user turns to the other program; else types at once after the input
};

const std::vector<Case> kCases = {
    {"a window closed by its button after work, the other program clicked during the work", false, true},
    {"\"n\" to the question, then work, the other program clicked during the work", true, true},
    {"a window closed by its button after work, keys typed at once", false, false},
    {"\"n\" to the question, then work, keys typed at once", true, false},
};

void RunCase(XUser& user, OtherClient& other, bool windowManager, const Case& row) {
    const std::string name = row.name;
    int closedBefore = 0;
    if (!MainWindowBack(user) || !InAnyPass([&] {
            gui::SetGadgetText(GAD_MAIN_FIELD, "");
            closedBefore = gClosed;
        }))
        return Fail(name + ": the main window is not active");
    gui::PostEvent(EVENT_OPEN_EDIT, -1, 0);
    if (!Focused(user, WIN_EDIT)) return Fail(name + ": the edit window did not come up");

    gUserActed = false;
    if (row.question) {
        user.Tap(XUser::kEscape, 2);
        user.Sync();
        if (!QuestionFocused(user)) return Fail(name + ": the question did not come up");
        user.Tap('n', 2);
    } else {
        const QPoint button = CentreOnScreen(GAD_EDIT_CLOSE);
        user.Click(button.x(), button.y());
    }
    user.Sync();
    if (row.turnToOther) {
        if (!WaitUntilPolling("the program at its work", [] { return gWorking.load(); }, 10000))
            Fail(name + ": the program did not begin its work");
        // A person turns after the window manager has dealt with the question that went: metacity
        // focuses the window below it at the time of a round trip of its own, which makes a click it has
        // not read yet too old for it, and the click is lost.
        if (windowManager && row.question && !other.ThroughWindowManager()) Fail(name + ": the window manager did not answer");
        if (windowManager) {
            user.ClickInWindow(other.Window(), 40, 40);
            user.Sync();
        } else if (!other.TakeFocus()) {
            Fail(name + ": the other program got no time from the X server");
        }
        if (!WaitUntilPolling("the other program's window focused", [&] { return user.Focus() == other.Window(); }, 10000))
            Fail(name + ": the other program never got the focus, it is on " + WindowName(user.Focus(), other.Window()));
    } else {
        user.Type(kTypedAtOnce);
        user.Sync();
    }
    gUserActed = true;

    if (!AskUntil([&] { return gClosed > closedBefore && !gui::IsWindow(WIN_EDIT) && !gui::internal::TypeAheadHoldsInput(); }))
        Fail(name + ": the program did not close the edit window and go on");
    if (row.turnToOther) {
        if (!AllDone(other, windowManager)) Fail(name + ": the program or the window manager did not answer");
        if (const xcb_window_t focus = user.Focus(); focus != other.Window())
            Fail(name + ": the focus went from the other program to " + WindowName(focus, other.Window()));
    } else {
        std::string field;
        if (!AskUntil([&] { return (field = gui::GetGadgetText(GAD_MAIN_FIELD)) == kTypedAtOnce; }))
            Fail(name + ": the main window's field holds \"" + field + "\", not \"" + kTypedAtOnce + "\"" + KeysSeen());
    }
    if (const std::string native = NativeChildren(); !native.empty()) Fail(name + ": native child widgets: " + native);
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
    if (!user.Usable() || !other.Window()) {
        Fail("no connection to the X server");
    } else if (!other.Map()) {
        Fail("the other program's window was not mapped");
    } else {
        for (const Case& row : kCases) {
            int held = 0;
            for (int attempt = 0; attempt < kTries; ++attempt) {
                const int before = gFailures;
                RunCase(user, other, windowManager, row);
                if (gFailures == before) ++held;
                else CleanUp();
            }
            std::printf("%s (%s): %d of %d\n", row.name, windowManagerName.c_str(), held, kTries);
            std::fflush(stdout);
        }
    }
    InAnyPass([] { gUserDone = true; });
}

TEST(FocusHandover, TheFocusStaysWithTheProgramTheUserTurnedTo) {
    const char* named = std::getenv("ORVANE_FOCUS_WM");
    const std::string windowManager = named && *named ? named : "none";
    const gui::Responder before = gui::SetResponder(gui::ShowRealRequester);
    gui::OpenWindow(WIN_MAIN, 60, 60, 500, 340, "Hauptfenster", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::StringGadget(GAD_MAIN_FIELD, 10, 10, 300, 24, "");
    gui::SetActiveGadget(GAD_MAIN_FIELD);
    KeyLog keyLog;
    qApp->installEventFilter(&keyLog);
    std::thread user(RunUser, windowManager);
    while (!gUserDone) OnEvent(gui::WaitWindowEvent(50));
    user.join();
    gui::CloseWindow(WIN_MAIN);
    gui::SetResponder(before);
}

}  // namespace
