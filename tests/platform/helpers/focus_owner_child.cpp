// On a real X server (the parent test starts Xvfb, with a window manager or none, and sets DISPLAY,
// QT_QPA_PLATFORM=xcb and ORVANE_OWNER_WM, or for a start with a splash ORVANE_OWNER_SPLASH_WM,
// ORVANE_OWNER_SPLASH_TYPED_WM or ORVANE_OWNER_SPLASH_UNREAD_WM): the program's own windows leave the
// focus where the user is, and what the user asked for takes it.
// A user thread clicks and types through XTest, as a person does, so every input has the X server's
// time; another program's window (a connection of its own) counts the keys it receives.
// - The program starts while the other program has the focus (which it takes as this program loads,
//   before the GUI layer starts): the program's first window takes it.
// - Started so with a splash: the splash takes the focus and goes before the main window maps, and the
//   window manager gives the focus back to the other program meanwhile; the main window takes it. Where
//   the user typed into the other program after that, before the main window mapped, that program keeps
//   the focus and the keys typed then. Where the program, slow, brings the main window forward after the
//   window manager mapped it, before the program read that map or the splash's going, it takes it too.
// - The user turns to the other program, then clicks a button on a pop-up of ours that never takes the
//   focus, which brings the main window forward: the main window gets the focus.
// - A question the program's timer asks (no input began it) while the other program has the focus:
//   that program keeps the focus and the keys typed then, and the question carries the user time 0.
// - A dialog the program opens after work begun by the user's click on a button, during which the user
//   clicked into the other program: that program keeps the focus and the keys typed then.
// Each under every window manager; each start with a splash in a run of its own.
// A gtest program: its exit code and output are the parent test's result; each case prints how many of
// its tries held.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPoint>
#include <QWidget>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui_wait.h"
#include "interface_thread.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"
#include "platform/gui/gui_requester.h"
#include "x_program.h"
#include "x_user.h"

namespace {

constexpr int WIN_MAIN = 980, WIN_DIALOG = 981, WIN_POPUP = 982, WIN_SPLASH = 988;
constexpr int GAD_MAIN_FIELD = 983, GAD_MAIN_SEARCH = 984, GAD_DIALOG_FIELD = 985, GAD_POPUP_BUTTON = 986;
constexpr int TIMER_REMINDER = 987;
constexpr int EVENT_OPEN_POPUP = gui::EVENT_FIRST_CUSTOM + 980, EVENT_CLOSE_DIALOG = gui::EVENT_FIRST_CUSTOM + 981;
constexpr int kTries = 3;
// "n" answers the question "Nein" and a space presses its focused button; in a field, both are text.
const std::string kKeysForTheOther = "n ";

// ---------------------------------------------------------------- the program

// Interface thread only, read and set by the user through InAnyPass.
int gAsked = 0, gAnswered = 0, gDialogsOpened = 0, gPopupClicks = 0;
bool gAsking = false;

// The periodic timer asks its question once the user arms it.
std::atomic<bool> gAskArmed{false};
// The program works, taking no event, until the user has clicked into the other program.
std::atomic<bool> gWorking{false}, gUserActed{false};

void AskReminder() {
    gAsking = true;
    ++gAsked;
    gui::MessageRequester("Wiedervorlage", "Die Wiedervorlage für Meier ist fällig. Soll sie jetzt geöffnet werden?",
                          gui::MB_YESNO | gui::MB_ICONQUESTION);
    ++gAnswered;
    gAsking = false;
}

void WorkThenOpenDialog() {
    gui::internal::SyncWithWindowSystem();   // what the program asked of the X server so far is done there
    gWorking = true;
    WaitUntilPolling("the user's click into the other program while the program works", [] { return gUserActed.load(); });
    gWorking = false;
    gui::OpenWindow(WIN_DIALOG, 120, 150, 360, 140, "Suchergebnis", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_MAIN);
    gui::UseGadgetList(WIN_DIALOG);
    gui::StringGadget(GAD_DIALOG_FIELD, 10, 10, 300, 24, "");
    gui::SetActiveGadget(GAD_DIALOG_FIELD);
    ++gDialogsOpened;
}

void OpenPopup() {
    gui::OpenWindow(WIN_POPUP, 600, 100, 220, 60, "", gui::WF_BORDERLESS | gui::WF_NO_ACTIVATE);
    gui::UseGadgetList(WIN_POPUP);
    gui::ButtonGadget(GAD_POPUP_BUTTON, 10, 10, 200, 40, "Zum Hauptfenster");
}

void OnEvent(int kind) {
    if (kind == gui::EVENT_TIMER && gui::EventWindow() == WIN_MAIN && gui::EventTimer() == TIMER_REMINDER) {
        if (gAskArmed.exchange(false)) AskReminder();
    } else if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_MAIN_SEARCH && gui::EventType() == gui::ET_LEFT_CLICK) {
        WorkThenOpenDialog();
    } else if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_POPUP_BUTTON && gui::EventType() == gui::ET_LEFT_CLICK) {
        ++gPopupClicks;
        gui::SetActiveWindow(WIN_MAIN);
    } else if (kind == EVENT_OPEN_POPUP) {
        if (!gui::IsWindow(WIN_POPUP)) OpenPopup();
    } else if (kind == EVENT_CLOSE_DIALOG) {
        if (gui::IsWindow(WIN_DIALOG)) gui::CloseWindow(WIN_DIALOG);
    }
}

// ---------------------------------------------------------------- what the user sees

int gFailures = 0;

void Fail(const std::string& what) {
    ADD_FAILURE() << what;
    ++gFailures;
}

// How the program starts, told by the variable in which the parent names the window manager.
enum class Start { plain, splash, splashThenTyped, splashMappedUnread };
const std::vector<std::pair<Start, const char*>> kStartVariables = {{Start::splash, "ORVANE_OWNER_SPLASH_WM"},
                                                                    {Start::splashThenTyped, "ORVANE_OWNER_SPLASH_TYPED_WM"},
                                                                    {Start::splashMappedUnread, "ORVANE_OWNER_SPLASH_UNREAD_WM"},
                                                                    {Start::plain, "ORVANE_OWNER_WM"}};

std::pair<Start, const char*> StartNamed() {
    for (const auto& start : kStartVariables)
        if (std::getenv(start.second)) return start;
    return kStartVariables.back();
}
const Start gStart = StartNamed().first;

std::string NamedWindowManager() {
    const char* named = std::getenv(StartNamed().second);
    return named && *named ? named : "none";
}

// The user, the other program, and an unmapped window whose property changes read the X server's clock.
struct Desk {
    XUser user;
    OtherClient other{"", 800, 560, 300, 200};
    OtherClient clock{"", 0, 0, 10, 10};
    std::string windowManagerName = NamedWindowManager();
    bool windowManager = windowManagerName != "none";
};

// The question's X window while it is up, else 0.
xcb_window_t QuestionWindow() {
    xcb_window_t id = 0;
    InAnyPass([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        id = box && box->isVisible() ? XWindowOfWidget(box) : 0;
    });
    return id;
}

std::string WindowName(Desk& desk, xcb_window_t window) {
    if (window == desk.other.Window()) return "the other program's window";
    if (window == 0) return "no window";
    if (window == 1) return "the window under the pointer";
    if (window == QuestionWindow()) return "the question";
    for (const auto& [number, name] : std::vector<std::pair<int, std::string>>{
             {WIN_MAIN, "the main window"}, {WIN_DIALOG, "the dialog"}, {WIN_POPUP, "the pop-up"}})
        if (window == XWindowOf(number)) return name;
    return "window " + std::to_string(window);
}

// The user brings the main window to the front by a click into its field. What failed, or "".
std::string MainWindowBack(Desk& desk) {
    const std::string notFocused = FieldFocusedByUser(desk.user, desk.clock, desk.windowManager, WIN_MAIN, GAD_MAIN_FIELD);
    return notFocused.empty() ? "" : "the user's click into the main window: " + notFocused;
}

// Waits (at most 10 s) until the window is on the screen: framed when a window manager takes it on.
bool OnScreen(Desk& desk, xcb_window_t window, bool managed) {
    const bool framed = managed && desk.windowManager;
    return window && WaitUntilPolling("the window on the screen", [&] { return desk.user.Sees(window, framed); }, 10000);
}

// The keys the user types now reach the other program. What failed, or "".
std::string KeysReachTheOther(Desk& desk) {
    desk.other.ForgetKeys();
    desk.user.Type(kKeysForTheOther);
    desk.user.Sync();
    const int typed = (int)kKeysForTheOther.size();
    if (!WaitUntilPolling("the keys at the other program", [&] { return desk.other.KeysReceived() >= typed; }, 10000))
        return "the other program received " + std::to_string(desk.other.KeysReceived()) + " of the " + std::to_string(typed) +
               " keys typed, the focus is on " + WindowName(desk, desk.user.Focus());
    return "";
}

// The other program keeps the focus once the program and the window manager are done, and the keys
// typed then reach it. What failed, or "".
std::string OtherKeepsFocusAndKeys(Desk& desk) {
    if (!ProgramAndWindowManagerDone(desk.other, desk.windowManager)) return "the program or the window manager did not answer";
    if (const xcb_window_t focus = desk.user.Focus(); focus != desk.other.Window())
        return "the focus went from the other program to " + WindowName(desk, focus);
    return KeysReachTheOther(desk);
}

// ---------------------------------------------------------------- the start

// Polls until ready() holds, at most boundMs: before the tests run, no wait may fail one.
bool HoldsWithin(int boundMs, const std::function<bool()>& ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));   // paces the questions
    }
    return true;
}

// The other program's window on the screen with the focus. What failed, or "".
std::string OtherFocusedAtStart(Desk& desk) {
    if (!desk.user.Usable() || !desk.other.Window() || !desk.clock.Window()) return "no connection to the X server";
    // The window manager has taken the screen (the parent waited for that), and the user begins once it
    // is at work: openbox drops a request made in its start, so it is asked until it answers.
    if (desk.windowManager && !HoldsWithin(kWaitBoundMs, [&] { return desk.clock.ThroughWindowManager(500); }))
        return "the window manager did not answer";
    if (!desk.other.Map() || !HoldsWithin(10000, [&] { return desk.user.Sees(desk.other.Window(), desk.windowManager); }))
        return "the other program's window is not on the screen";
    const std::string problem = TurnToOtherProgram(desk.user, desk.other, desk.windowManager);
    return problem.empty() ? "" : problem + ", the focus is on window " + std::to_string(desk.user.Focus());
}

Desk gDesk;
// The program starts (test_main's gui::Init, before the tests) while the other program has the focus:
// it takes the focus as this program is loaded, before its main(). What kept it from that, or "".
const std::string gNotFocusedAtStart = OtherFocusedAtStart(gDesk);

// The main window; hidden, it shows once the program shows it.
void OpenMainWindow(uint32_t hidden) {
    gui::OpenWindow(WIN_MAIN, 60, 60, 500, 340, "Hauptfenster", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | hidden);
    gui::UseGadgetList(WIN_MAIN);
    gui::StringGadget(GAD_MAIN_FIELD, 10, 10, 300, 24, "");
    gui::ButtonGadget(GAD_MAIN_SEARCH, 10, 50, 200, 26, "Suchen");
    gui::SetActiveGadget(GAD_MAIN_FIELD);
}

// The start with a splash, in the order the program starts: the splash shown and drawn at once, which
// takes the focus; the main window made hidden and shown; the splash closed before the main window maps
// at the next wait, once the window manager has dealt with its going (and given the focus to the other
// program), and where the user types into the other program then, once it has the keys. What kept the
// start from being that, or "". Before the user begins.
// Mapped unread: the main window is shown at once without being brought forward, and the program,
// reading no event, brings it forward once the window manager has mapped it.
std::string StartWithSplash(Desk& desk, Start start) {
    const bool typed = start == Start::splashThenTyped;
    gui::OpenWindow(WIN_SPLASH, gui::IGNORE, gui::IGNORE, 300, 160, "Laden", gui::WF_BORDERLESS | gui::WF_SCREEN_CENTERED);
    if (!gui::ShowWindowAndDraw(WIN_SPLASH)) return "the splash was not drawn";
    const xcb_window_t splash = XWindowOfWidget(gui::QtWidgetOfWindow(WIN_SPLASH));
    if (!WaitUntil("the splash focused", [&] { return desk.user.Focus() == splash; }, 10000))
        return "the splash did not take the focus, which is on " + WindowName(desk, desk.user.Focus());
    OpenMainWindow(gui::WF_INVISIBLE);
    gui::HideWindow(WIN_MAIN, false, start == Start::splashMappedUnread);
    gui::CloseWindow(WIN_SPLASH);
    if (start == Start::splashMappedUnread) {
        gui::internal::ShowWindowAndOwnersDue(WIN_MAIN);
        ProgramSyncedWithTheServer();
        const xcb_window_t main = XWindowOfWidget(gui::QtWidgetOfWindow(WIN_MAIN));
        if (!main || !HoldsWithin(10000, [&] { return desk.user.Sees(main, desk.windowManager); }))
            return "the main window was not mapped";
        gui::SetActiveWindow(WIN_MAIN);
    }
    gui::internal::SyncWithWindowSystem();
    if (desk.windowManager && !desk.other.ThroughWindowManager()) return "the window manager did not answer";
    if (!typed) return "";
    if (!desk.user.AwaitFocusOn(desk.other.Window(), 10000))
        return "the focus did not go back to the other program as the splash went, it is on " + WindowName(desk, desk.user.Focus());
    const std::string notThere = KeysReachTheOther(desk);
    return notThere.empty() ? "" : "typed as the splash went: " + notThere;
}

std::string gStartProblem;   // set before the user begins

// ---------------------------------------------------------------- the cases

// The start went as the case needs it and the main window is on the screen; else the case failed.
bool MainWindowShownAtStart(Desk& desk, const std::string& name) {
    if (!gStartProblem.empty()) return Fail(name + ": " + gStartProblem), false;
    xcb_window_t main = 0;
    if (!WaitUntilPolling("the main window made", [&] { return (main = XWindowOf(WIN_MAIN)) != 0; }, 10000) ||
        !OnScreen(desk, main, true))
        return Fail(name + ": the main window is not on the screen"), false;
    return true;
}

// The program started while the other program had the focus: its first window, shown by its first
// wait for events, takes it; after a splash, the main window.
void FirstWindow(Desk& desk, const std::string& name) {
    if (!MainWindowShownAtStart(desk, name)) return;
    if (!ProgramAndWindowManagerDone(desk.other, desk.windowManager)) return Fail(name + ": the program or the window manager did not answer");
    if (!WindowFocused(desk.user, WIN_MAIN)) Fail(name + ": the focus is on " + WindowName(desk, desk.user.Focus()));
}

// After the splash went, the user typed into the other program before the main window mapped.
void MainWindowAfterTyping(Desk& desk, const std::string& name) {
    if (!MainWindowShownAtStart(desk, name)) return;
    if (const std::string problem = OtherKeepsFocusAndKeys(desk); !problem.empty()) Fail(name + ": " + problem);
}

// The user in the other program clicks the pop-up's button, whose handler brings the main window forward.
void PopupBringsMainWindowForward(Desk& desk, const std::string& name) {
    if (const std::string notReady = MainWindowBack(desk); !notReady.empty()) return Fail(name + ": " + notReady);
    gui::PostEvent(EVENT_OPEN_POPUP, -1, 0);
    xcb_window_t popup = 0;
    if (!WaitUntilPolling("the pop-up made", [&] { return (popup = XWindowOf(WIN_POPUP)) != 0; }, 10000) ||
        !OnScreen(desk, popup, false))
        return Fail(name + ": the pop-up is not on the screen");
    int clicksBefore = 0;
    InAnyPass([&] { clicksBefore = gPopupClicks; });
    if (const std::string problem = TurnToOtherProgram(desk.user, desk.other, desk.windowManager); !problem.empty())
        return Fail(name + ": " + problem + ", the focus is on " + WindowName(desk, desk.user.Focus()));
    // The click comes after the other program had the focus, not in the same millisecond.
    if (!desk.clock.PastNow()) return Fail(name + ": the X server's time could not be read");
    const QPoint button = GadgetCentreOnScreen(GAD_POPUP_BUTTON);
    desk.user.Click(button.x(), button.y());
    desk.user.Sync();
    if (!AskUntil([&] { return gPopupClicks > clicksBefore; }))
        return Fail(name + ": the click on the pop-up's button did not reach the program");
    if (!ProgramAndWindowManagerDone(desk.other, desk.windowManager)) return Fail(name + ": the program or the window manager did not answer");
    if (!WindowFocused(desk.user, WIN_MAIN)) Fail(name + ": the focus is on " + WindowName(desk, desk.user.Focus()));
}

// The program's timer asks a question while the user is in the other program.
void QuestionOfTheTimer(Desk& desk, const std::string& name) {
    if (const std::string notReady = MainWindowBack(desk); !notReady.empty()) return Fail(name + ": " + notReady);
    if (const std::string problem = TurnToOtherProgram(desk.user, desk.other, desk.windowManager); !problem.empty())
        return Fail(name + ": " + problem + ", the focus is on " + WindowName(desk, desk.user.Focus()));
    int answeredBefore = 0;
    InAnyPass([&] { answeredBefore = gAnswered; });
    gAskArmed = true;
    xcb_window_t question = 0;
    if (!WaitUntilPolling("the question up", [&] { return (question = QuestionWindow()) != 0; }, 10000) ||
        !OnScreen(desk, question, true))
        return Fail(name + ": the question is not on the screen");
    if (uint32_t time = 0; !desk.user.UserTime(question, time))
        Fail(name + ": the question carries no user time");
    else if (time != 0)
        Fail(name + ": the question carries the user time " + std::to_string(time) + ", not 0");
    if (const std::string problem = OtherKeepsFocusAndKeys(desk); !problem.empty()) return Fail(name + ": " + problem);
    int answered = 0;
    InAnyPass([&] { answered = gAnswered; });
    if (answered != answeredBefore) Fail(name + ": the question was answered by the keys typed into the other program");
}

// The user clicks the main window's button, and while the program works on that, into the other program.
void DialogAfterWork(Desk& desk, const std::string& name) {
    if (const std::string notReady = MainWindowBack(desk); !notReady.empty()) return Fail(name + ": " + notReady);
    int openedBefore = 0;
    InAnyPass([&] { openedBefore = gDialogsOpened; });
    gUserActed = false;
    // A person clicks the button once the window manager has dealt with the click that brought the
    // window forward: busy, metacity lost the next click now and then.
    if (desk.windowManager && !desk.other.ThroughWindowManager()) return Fail(name + ": the window manager did not answer");
    const QPoint button = GadgetCentreOnScreen(GAD_MAIN_SEARCH);
    desk.user.Click(button.x(), button.y());
    desk.user.Sync();
    if (!WaitUntilPolling("the program at its work", [] { return gWorking.load(); }, 10000))
        return Fail(name + ": the program did not begin its work");
    // The click into the other program comes after the one on the button, not in the same millisecond.
    if (!desk.clock.PastNow()) return Fail(name + ": the X server's time could not be read");
    const std::string turned = TurnToOtherProgram(desk.user, desk.other, desk.windowManager);
    gUserActed = true;
    if (!turned.empty()) return Fail(name + ": " + turned + ", the focus is on " + WindowName(desk, desk.user.Focus()));
    xcb_window_t dialog = 0;
    if (!AskUntil([&] { return gDialogsOpened > openedBefore; }) ||
        !WaitUntilPolling("the dialog made", [&] { return (dialog = XWindowOf(WIN_DIALOG)) != 0; }, 10000) ||
        !OnScreen(desk, dialog, true))
        return Fail(name + ": the dialog is not on the screen");
    if (const std::string problem = OtherKeepsFocusAndKeys(desk); !problem.empty()) return Fail(name + ": " + problem);
    std::string field;
    InAnyPass([&] { field = gui::GetGadgetText(GAD_DIALOG_FIELD); });
    if (!field.empty()) Fail(name + ": the dialog's field holds \"" + field + "\" of the keys typed into the other program");
}

// Leaves neither the program at its work nor a question or dialog of the try behind for the next.
void CleanUp() {
    gUserActed = true;
    gAskArmed = false;
    WaitUntilPolling("the program done with its work", [] { return !gWorking.load(); }, 10000);
    AskUntil([] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) box->reject();
        return !box && !gAsking;
    });
    gui::PostEvent(EVENT_CLOSE_DIALOG, -1, 0);
    AskUntil([] { return !gui::IsWindow(WIN_DIALOG); });
}

struct Case {
    const char* name;
    void (*run)(Desk&, const std::string&);
    int tries;
    Start start;   // each start but the plain one in a run of its own
};

const std::vector<Case> kCases = {
    {"the first window of the program started while another program has the focus", FirstWindow, 1, Start::plain},
    {"the main window after a splash that went, of the program started while another program has the focus", FirstWindow, 1,
     Start::splash},
    {"the main window after a splash that went, keys typed into the other program before it mapped", MainWindowAfterTyping, 1,
     Start::splashThenTyped},
    {"the main window after a splash that went, brought forward once mapped, before the program read the map", FirstWindow, 1,
     Start::splashMappedUnread},
    {"the main window brought forward by a click on a pop-up of ours after the other program had the focus",
     PopupBringsMainWindowForward, kTries, Start::plain},
    {"a question of the program's timer while the other program has the focus", QuestionOfTheTimer, kTries, Start::plain},
    {"a dialog opened after work begun by a click, the other program clicked during the work", DialogAfterWork, kTries,
     Start::plain},
};

void RunUser(Desk& desk) {
    if (!gNotFocusedAtStart.empty()) return Fail("before the program's start: " + gNotFocusedAtStart);
    const std::string& windowManagerName = desk.windowManagerName;
    for (const Case& row : kCases) {
        if (row.start != gStart) continue;
        // Every try leaves a question or a dialog behind, held or not.
        MakeTries(row.name, windowManagerName, row.tries, [&] {
            const int before = gFailures;
            row.run(desk, row.name);
            CleanUp();
            return gFailures == before ? TryOutcome::held : TryOutcome::failed;
        }, [] {});
    }
}

TEST(FocusOwner, TheProgramsWindowsLeaveTheFocusWhereTheUserIs) {
    if (gStart == Start::plain) OpenMainWindow(0);
    else gStartProblem = StartWithSplash(gDesk, gStart);
    gui::AddWindowTimer(WIN_MAIN, TIMER_REMINDER, 20);   // set by no input
    RunProgramWithUser(OnEvent, [] { RunUser(gDesk); });
    gui::RemoveWindowTimer(WIN_MAIN, TIMER_REMINDER);
    if (gui::IsWindow(WIN_POPUP)) gui::CloseWindow(WIN_POPUP);
    gui::CloseWindow(WIN_MAIN);
}

}  // namespace
