// On a real X server (the parent test starts Xvfb, with metacity or with no window manager, and sets
// DISPLAY, QT_QPA_PLATFORM=xcb and ORVANE_QUESTION_WM): a question the program asks on its own, from a
// timer, while the user types into a field. A user thread types through XTest, as a person does, so
// every key has the X server's time. The program starts its work from a timer once the field holds
// "Projekt"; the user types " Anna" while it works (before the question is on screen) and goes on with
// " Jan Bonn", a key every 80 ms, as the question comes up and takes the focus (in its first second on
// screen; a window manager may focus it by itself, as openbox does). None of those keys answers
// the question, though a space presses its focused button and "n" and "J" are its buttons' letters:
// they all reach the field. An "n" typed more than a second after the user saw the question answers it
// "Nein". Whether the keys came in that first second is read on the X server's clock.
// A gtest program: its exit code and output are the parent test's result; the case prints how many of
// its tries held.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <chrono>

#include "gui_wait.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_requester.h"
#include "interface_thread.h"
#include "x_program.h"
#include "x_user.h"

namespace {

constexpr int WIN_MAIN = 995, GAD_FIELD = 996, TIMER_WORK = 997, WIN_SEARCH = 998, GAD_SEARCH = 999;
constexpr int EV_WORKER_DONE = gui::EVENT_FIRST_CUSTOM + 9;
constexpr int kFilterWorkMs = 20;   // what each letter typed into the search field costs the program

// Where the user types: the main window's field, whose "Projekt" starts the program's work, or the
// field of a search tool window over it, each of whose letters filters a list, while a worker's news
// starts the work (as a mail sync's end does).
struct Place {
    const char* name;
    int window;
    int field;
};
const Place kPlaces[] = {{"in the main window", WIN_MAIN, GAD_FIELD}, {"in a search tool window", WIN_SEARCH, GAD_SEARCH}};
constexpr int kTries = 3;
constexpr uint32_t kPaceMs = 40;
constexpr const char* kBeforeWork = "Projekt";
constexpr const char* kDuringWork = " Anna";
constexpr uint32_t kTypingOnPaceMs = 80;
constexpr const char* kFirstSecond = " Jan Bonn";
const std::string kWholeText = std::string(kBeforeWork) + kDuringWork + kFirstSecond;

// ---------------------------------------------------------------- the program

// Interface thread only, read and set by the user through InAnyPass.
bool gWatching = false;   // the field's "Projekt" starts the work
const Place* gPlace = &kPlaces[0];
int gAsked = 0, gAnswered = 0, gAnswer = 0;
bool gAsking = false;

// The program works, taking no event, until the user has typed what it types meanwhile.
std::atomic<bool> gWorking{false}, gUserTyped{false};

void WorkThenAsk() {
    gWorking = true;
    WaitUntilPolling("the user's keys while the program works", [] { return gUserTyped.load(); });
    gWorking = false;
    gAsking = true;
    ++gAsked;
    gAnswer = gui::MessageRequester("Bearbeitung abgeschlossen",
                                    "Die Bearbeitung des Dokuments ist abgeschlossen. Soll es wieder eingelesen werden?",
                                    gui::MB_YESNO | gui::MB_ICONQUESTION);
    ++gAnswered;
    gAsking = false;
}

void OnEvent(int kind) {
    if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_SEARCH && gui::EventType() == gui::ET_CHANGE)
        std::this_thread::sleep_for(std::chrono::milliseconds(kFilterWorkMs));
    if (kind == gui::EVENT_GADGET && gui::EventGadget() == gPlace->field && gui::EventType() == gui::ET_CHANGE && gWatching &&
        gui::GetGadgetText(gPlace->field) == kBeforeWork) {
        gWatching = false;
        if (gPlace->window == WIN_MAIN) gui::AddWindowTimer(WIN_MAIN, TIMER_WORK, 5);
        else std::thread([] { gui::PostEvent(EV_WORKER_DONE, WIN_MAIN, 0); }).detach();
    } else if (kind == gui::EVENT_TIMER && gui::EventWindow() == WIN_MAIN && gui::EventTimer() == TIMER_WORK) {
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_WORK);
        WorkThenAsk();
    } else if (kind == EV_WORKER_DONE) {
        WorkThenAsk();
    }
}

// ---------------------------------------------------------------- what the user sees

int gFailures = 0;


std::string Seen() {
    std::string field, keys;
    int answered = 0, answer = 0;
    InAnyPass([&] {
        field = gui::GetGadgetText(gPlace->field);
        answered = gAnswered;
        answer = gAnswer;
        keys = ProgramKeys().Text();
    });
    std::string seen = " (the field holds \"" + field + "\"";
    if (answered) seen += std::string(", the question answered ") + (answer == gui::ID_NO ? "Nein" : answer == gui::ID_YES ? "Ja" : std::to_string(answer));
    return seen + ", keys seen:" + keys + ")";
}

void Fail(const std::string& what) {
    ADD_FAILURE() << what;
    ++gFailures;
}

void TypePaced(XUser& user, const std::string& letters, uint32_t paceMs = kPaceMs) {
    for (const char letter : letters) user.Tap((xcb_keysym_t)(unsigned char)letter, paceMs);
    user.Sync();
}

void RunTry(XUser& user, OtherClient& clock, bool windowManager, const std::string& name, bool& conclusive) {
    conclusive = true;
    gUserTyped = false;
    if (const std::string notReady = FieldFocusedByUser(user, clock, windowManager, gPlace->window, gPlace->field); !notReady.empty())
        return Fail(name + ": " + notReady);
    InAnyPass([] {
        ProgramKeys().Clear();
        gAsked = gAnswered = gAnswer = 0;
        gWatching = true;
    });
    TypePaced(user, kBeforeWork);
    if (!AskUntil([] { return gWorking.load(); }, [](const std::function<void()>& look) { return look(), true; })) {
        std::string field;
        InAnyPass([&] { field = gui::GetGadgetText(gPlace->field); });
        if (field == kBeforeWork) return Fail(name + ": the program did not begin its work after \"" + kBeforeWork + "\"" + Seen());
        // Before any question: now and then metacity loses a key typed into the main window (also before
        // the focus rule of today). The try is made again, and the loss is shown.
        std::printf("a key of \"%s\" was lost before the question (%s)\n", kBeforeWork, Seen().c_str());
        conclusive = false;
        return;
    }

    TypePaced(user, kDuringWork);
    const xcb_timestamp_t told = clock.ServerTime();   // no question is on screen before this
    gUserTyped = true;
    // The user types on as the question comes up.
    TypePaced(user, kFirstSecond, kTypingOnPaceMs);
    const xcb_timestamp_t typed = clock.ServerTime();
    if (told == XCB_CURRENT_TIME || typed == XCB_CURRENT_TIME) return Fail(name + ": the X server's time could not be read");
    // The question was asked after told: the keys came in its first second only when they were all
    // with the X server within a second of that. On a busy machine they may not: such a try proves
    // nothing, whatever became of them, and is made again.
    if (ServerMsBetween(told, typed) >= 1000) {
        conclusive = false;
        return;
    }

    bool answered = false;
    const xcb_window_t question = QuestionUpOrAnswered([] { return gAnswered > 0; }, answered);
    if (answered)
        return Fail(name + ": the question was answered before the user could have seen it, by a key of \"" +
                    kDuringWork + kFirstSecond + "\" typed for the field" + Seen());
    if (!question) return Fail(name + ": the question did not come up" + Seen());
    // A window manager that holds the program's own question for focus stealing (metacity, while the user
    // types on in the window below) leaves it to the user's click: a look that fails no test first.
    if (!user.AwaitFocusOn(question, 10000) &&
        (!user.ClickInWindow(question, 8, 8) ||
         !WaitUntilPolling("the X server's focus on the question clicked", [&] { return user.Focus() == question; }, 10000)))
        return Fail(name + ": the question never had the X server's focus, not even clicked" + Seen());
    const xcb_timestamp_t seen = clock.ServerTime();
    if (seen == XCB_CURRENT_TIME) return Fail(name + ": the X server's time could not be read");
    bool stillOpen = false;
    InAnyPass([&] { stillOpen = gAnswered == 0 && qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; });
    if (!stillOpen)
        return Fail(name + ": the question was answered by a key of \"" + kFirstSecond + "\" typed for the field in its first second" + Seen());

    // The user has seen the question for more than a second on the X server's clock: the "n" answers it.
    constexpr uint32_t kAfterSeenMs = 1500;
    user.Tap('n', kAfterSeenMs);
    user.Sync();
    if (!AskUntil([] { return gAnswered > 0 && !gAsking; }))
        return Fail(name + ": the \"n\" typed " + std::to_string(kAfterSeenMs) + " ms after the question had the focus (" +
                    std::to_string(ServerMsBetween(told, seen)) + " ms after the question was asked) did not answer it" + Seen());
    int asked = 0, answeredTimes = 0, answer = 0;
    InAnyPass([&] {
        asked = gAsked;
        answeredTimes = gAnswered;
        answer = gAnswer;
    });
    if (asked != 1 || answeredTimes != 1 || answer != gui::ID_NO)
        Fail(name + ": the question was asked " + std::to_string(asked) + " times, answered " + std::to_string(answeredTimes) +
             " times, the last answer " + std::to_string(answer) + ", not once with \"Nein\"" + Seen());
    std::string field;
    if (!AskUntil([&] { return (field = gui::GetGadgetText(gPlace->field)) == kWholeText; }))
        Fail(name + ": the field holds \"" + field + "\", not \"" + kWholeText + "\"" + Seen());
}

// Leaves neither the program at its work nor a question of a failed try behind for the next.
void CleanUp() {
    gUserTyped = true;
    AskUntil([] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) box->reject();
        gWatching = false;
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_WORK);
        return !box && !gAsking;
    });
    WaitUntilPolling("the program done with its work", [] { return !gWorking.load(); }, 10000);
}

// Both windows are on the screen, and a window manager has done what their showing asked of it, before
// the user's first click: else it may activate the tool window only after that click.
bool WindowsOnScreen(XUser& user, OtherClient& clock, bool windowManager) {
    for (const int window : {(int)WIN_MAIN, (int)WIN_SEARCH}) {
        const xcb_window_t id = XWindowOf(window);
        if (!id || !WaitUntilPolling("the window on the screen", [&] { return user.Sees(id, windowManager); }, 10000)) return false;
    }
    return !windowManager || clock.ThroughWindowManager();
}

void RunUser(const std::string& windowManagerName) {
    XUser user;
    OtherClient clock("", 0, 0, 10, 10);   // never mapped: its property changes read the X server's clock
    const std::string name = "keys typed before and in the first second of a question the program asks on its own";
    if (!user.Usable() || !clock.Window()) {
        Fail("no connection to the X server");
    } else if (!WindowsOnScreen(user, clock, windowManagerName != "none")) {
        Fail("the main window and the search tool window did not come up");
    } else {
        // A try counts when its keys all came in the question's first second.
        for (const Place& place : kPlaces) {
            InAnyPass([&] { gPlace = &place; });
            const std::string named = name + " " + place.name;
            MakeTries(named, windowManagerName, kTries, [&] {
                const int before = gFailures;
                bool conclusive = true;
                RunTry(user, clock, windowManagerName != "none", named, conclusive);
                return !conclusive ? TryOutcome::provedNothing : gFailures != before ? TryOutcome::failed : TryOutcome::held;
            }, CleanUp);
        }
    }
}

TEST(QuestionGuard, KeysTypedForTheFieldDoNotAnswerAQuestionTheProgramAsksOnItsOwn) {
    const char* named = std::getenv("ORVANE_QUESTION_WM");
    const std::string windowManager = named && *named ? named : "none";
    gui::OpenWindow(WIN_MAIN, 60, 60, 500, 340, "Hauptfenster", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::StringGadget(GAD_FIELD, 10, 10, 300, 24, "");
    gui::OpenWindow(WIN_SEARCH, 60, 460, 280, 30, "Suchen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL, WIN_MAIN);
    gui::StringGadget(GAD_SEARCH, 5, 5, 270, 20, "");
    gui::UseGadgetList(WIN_MAIN);
    gui::SetActiveGadget(GAD_FIELD);
    RunProgramWithUser(OnEvent, [&] { RunUser(windowManager); });
    gui::CloseWindow(WIN_SEARCH);
    gui::CloseWindow(WIN_MAIN);
}

}  // namespace
