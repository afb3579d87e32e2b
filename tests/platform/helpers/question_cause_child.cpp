// On a real X server (the parent test starts Xvfb, with metacity or with no window manager, and sets
// DISPLAY, QT_QPA_PLATFORM=xcb and ORVANE_CAUSE_WM): a question that the user's click on a button led
// to is the user's own, whichever way the program got from the click to it: in the button's handler,
// through an event the handler posted, from a timer it set, or after a nested wait for a worker thread
// it started. A user thread clicks and types through XTest, as a person does, so every input has the X
// server's time. A key typed 300 ms after the question has the X server's focus, in its first second
// on screen, answers it: "n" is "Nein", Return its default button "Ja". Nothing behind the question
// takes the key: the field stays empty, and the clicked button, which holds the focus behind, is not
// pressed again (its handler would run again and ask a second time). A question the program asks on
// its own takes no key in its first second: a try whose key came later than that, on the X server's
// clock, proves nothing and is made again. Two questions the click led to are the program's own all the
// same: one a worker thread asks while the click's handler lets Qt run (it reaches the interface thread
// in the middle of that handler), and one a timer of the click asks after the user clicked into the
// field meanwhile. The "n" at 300 ms acts behind those, as if they were not there yet (in the field,
// when the user clicked there), and an "n" at 1.5 s answers them.
// The type-ahead: with a timer that an earlier click set still pending, "x" typed 50 ms after F2 in the
// field (a key that may open a window; nothing opens) reaches the field before that timer ticks.
// A gtest program: its exit code and output are the parent test's result; each case prints how many of
// its tries held.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPoint>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gui_wait.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"
#include "platform/gui/gui_requester.h"
#include "interface_thread.h"
#include "x_program.h"
#include "x_user.h"

namespace {

constexpr int WIN_MAIN = 985, WIN_WAIT = 986, GAD_FIELD = 987, GAD_CHECK = 988, TIMER_ASK = 989, TIMER_PENDING = 990;
constexpr int EVENT_ASK = gui::EVENT_FIRST_CUSTOM + 985, EVENT_WORK_DONE = gui::EVENT_FIRST_CUSTOM + 986,
              EVENT_SETTLE = gui::EVENT_FIRST_CUSTOM + 987;
constexpr int kTries = 3;
constexpr uint32_t kKeyAfterFocusMs = 300;
// A key this long after the question had the focus comes after its first second on screen.
constexpr int64_t kAfterTheFirstSecondMs = 1500;
// A timer of the click that ticks after the user's next input: the keys and clicks that follow the click
// wait (up to the type-ahead's bound of 2 s) while its work, this timer, is pending. In the type-ahead
// case it ticks before the bound of F2 typed after that, which would let the key go.
constexpr int kLateTimerMs = 3500;
// The key must come in the question's first second on screen: with the time the window manager and a
// busy machine take between its mapping and its focus, one at most this long after the focus does.
constexpr int64_t kLatestKeyAfterFocusMs = 900;
const QPoint kAside(1200, 60);   // on the screen's background

// ---------------------------------------------------------------- the program

// How the work the button starts reaches its question; pendingTimer asks none: its timer ticks late.
enum class Route { handler, postedEvent, timer, nestedWait, workerWhileQtRuns, timerAfterAClickElsewhere, pendingTimer };

// Interface thread only, read and set by the user through InAnyPass.
Route gRoute = Route::handler;
int gHandlerRuns = 0, gSettled = 0, gTicks = 0, gF2Taken = 0;
bool gWaiting = false, gF2BeforeTheTick = false;
std::string gFieldAtTheTick;
// The question may be asked on a worker thread.
std::atomic<int> gAsked{0}, gAnswered{0}, gFirstAnswer{0};
std::atomic<bool> gAsking{false};

// The worker works until the user has seen its window: a long piece of work, on a machine of any speed.
std::atomic<bool> gWorkMayEnd{false};

void Ask() {
    gAsking = true;
    ++gAsked;
    const int answer = gui::MessageRequester("Adresse prüfen",
                                             "Diese Adresse gibt es schon. Soll sie trotzdem gespeichert werden?",
                                             gui::MB_YESNO | gui::MB_ICONQUESTION);
    if (++gAnswered == 1) gFirstAnswer = answer;
    gAsking = false;
}

// As the progress windows run their work: a small window runs its own loop until the worker is done.
void WaitForWorkerThenAsk() {
    gWaiting = true;
    gui::OpenWindow(WIN_WAIT, 0, 0, 200, 60, "Bitte warten", gui::WF_TOOL | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, WIN_MAIN);
    std::thread worker([] {
        WaitUntilPolling("the user's look at the wait window", [] { return gWorkMayEnd.load(); });
        gui::PostEvent(EVENT_WORK_DONE, -1, 0);
    });
    {
        const gui::ModalLoop modal(WIN_WAIT);
        while (gui::WaitWindowEvent(100) != EVENT_WORK_DONE) {
        }
    }
    worker.join();
    gui::CloseWindow(WIN_WAIT);
    gWaiting = false;
    Ask();
}

// As the program waits in a click's handler for a web view or a process: Qt runs meanwhile, and a
// worker's question comes through it.
void LetQtRunWhileAWorkerAsks() {
    gWaiting = true;
    std::atomic<bool> asked{false};
    std::thread worker([&asked] {
        Ask();
        asked = true;
    });
    while (!asked) {
        gui::ProcessPendingInput(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));   // paces the passes, which do not wait
    }
    worker.join();
    gWaiting = false;
}

void OnEvent(int kind) {
    if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_CHECK && gui::EventType() == gui::ET_LEFT_CLICK) {
        ++gHandlerRuns;
        switch (gRoute) {
        case Route::handler: Ask(); break;
        case Route::postedEvent: gui::PostEvent(EVENT_ASK, WIN_MAIN, 0); break;
        case Route::timer: gui::AddWindowTimer(WIN_MAIN, TIMER_ASK, 5); break;
        case Route::nestedWait: WaitForWorkerThenAsk(); break;
        case Route::workerWhileQtRuns: LetQtRunWhileAWorkerAsks(); break;
        case Route::timerAfterAClickElsewhere: gui::AddWindowTimer(WIN_MAIN, TIMER_ASK, kLateTimerMs); break;
        case Route::pendingTimer:
            gui::AddWindowTimer(WIN_MAIN, TIMER_PENDING, kLateTimerMs);
            gui::SetActiveGadget(GAD_FIELD);   // the user goes on typing there
            break;
        }
    } else if (kind == gui::EVENT_KEY && gui::EventKey() == gui::VK_F2) {
        ++gF2Taken;
        gF2BeforeTheTick = gTicks == 0;
    } else if (kind == gui::EVENT_TIMER && gui::EventWindow() == WIN_MAIN && gui::EventTimer() == TIMER_PENDING) {
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_PENDING);
        ++gTicks;
        gFieldAtTheTick = gui::GetGadgetText(GAD_FIELD);
    } else if (kind == EVENT_ASK) {
        Ask();
    } else if (kind == gui::EVENT_TIMER && gui::EventWindow() == WIN_MAIN && gui::EventTimer() == TIMER_ASK) {
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_ASK);
        Ask();
    } else if (kind == EVENT_SETTLE) {
        ++gSettled;
    }
}

// ---------------------------------------------------------------- what the user sees

int gFailures = 0;

void Fail(const std::string& what) {
    ADD_FAILURE() << what;
    ++gFailures;
}

// The window is active to Qt and has the X server's focus: its X window, else 0.
xcb_window_t Focused(XUser& user, const std::function<xcb_window_t()>& activeWindow) {
    xcb_window_t id = 0;
    const bool focused = AskUntil([&] { return (id = activeWindow()) != 0; }) &&
                         WaitUntilPolling("the X server's focus on the window", [&] { return user.Focus() == id; }, 10000);
    return focused ? id : 0;
}

xcb_window_t ActiveWaitWindow() {
    QWidget* window = gui::IsWindow(WIN_WAIT) ? gui::QtWidgetOfWindow(WIN_WAIT) : nullptr;
    return window && QApplication::activeWindow() == window ? (xcb_window_t)window->internalWinId() : 0;
}

// Closes what is left open (a question not answered, or asked again) and lets the worker end, until the
// program has taken everything queued before now and is back in its main loop: then nothing of the try
// runs any more.
bool Settle() {
    int settled = 0;
    InAnyPass([&] { settled = gSettled; });
    gWorkMayEnd = true;
    gui::PostEvent(EVENT_SETTLE, WIN_MAIN, 0);
    return AskUntil([&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_PENDING);
        return gSettled > settled && !gAsking && !gWaiting;
    });
}

// What the try did: how often the button's handler ran and the question was asked, the field, where
// the keys went.
std::string Seen() {
    std::string seen;
    InAnyPass([&] {
        seen = " (the button's handler ran " + std::to_string(gHandlerRuns) + " times, the question was asked " +
               std::to_string(gAsked.load()) + " times, the field holds \"" + gui::GetGadgetText(GAD_FIELD) +
               "\", keys seen:" + ProgramKeys().Text() + ")";
    });
    return seen;
}

std::string AnswerName(int answer) { return answer == gui::ID_NO ? "Nein" : answer == gui::ID_YES ? "Ja" : std::to_string(answer); }

struct Case {
    const char* name;
    Route route;
    xcb_keysym_t key;
    const char* keyName;
    int answer;
    // The question is the program's own: the key at 300 ms acts behind it, an "n" at 1.5 s answers it.
    bool guarded = false;
    const char* field = "";   // the field after the answer
};

const std::vector<Case> kCases = {
    {"in the button's handler, \"n\"", Route::handler, 'n', "\"n\"", gui::ID_NO},
    {"in the button's handler, Return", Route::handler, XUser::kReturn, "Return", gui::ID_YES},
    {"through an event the handler posted, \"n\"", Route::postedEvent, 'n', "\"n\"", gui::ID_NO},
    {"through an event the handler posted, Return", Route::postedEvent, XUser::kReturn, "Return", gui::ID_YES},
    {"from a timer the handler set, \"n\"", Route::timer, 'n', "\"n\"", gui::ID_NO},
    {"from a timer the handler set, Return", Route::timer, XUser::kReturn, "Return", gui::ID_YES},
    {"after a nested wait for a worker, \"n\"", Route::nestedWait, 'n', "\"n\"", gui::ID_NO},
    {"after a nested wait for a worker, Return", Route::nestedWait, XUser::kReturn, "Return", gui::ID_YES},
    // The program's own: the key at 300 ms goes behind, to the clicked button (nothing) or the field.
    {"a worker's, while the handler lets Qt run, \"n\" at 300 ms and 1.5 s", Route::workerWhileQtRuns, 'n', "\"n\"",
     gui::ID_NO, true},
    {"from a timer the handler set, ticking after a click into the field, \"n\" at 300 ms and 1.5 s",
     Route::timerAfterAClickElsewhere, 'n', "\"n\"", gui::ID_NO, true, "n"},
};

// The field has the focus with no question asked (false when one came first), within 10 s.
bool FieldFocusedBeforeAQuestion() {
    bool beforeAQuestion = false;
    AskUntil([&] {
        const bool focused = QApplication::focusWidget() == gui::QtWidgetOfGadget(GAD_FIELD);
        beforeAQuestion = focused && gAsked == 0;
        return focused || gAsked > 0;
    });
    return beforeAQuestion;
}

void RunTry(XUser& user, OtherClient& clock, bool windowManager, const Case& row, bool& conclusive) {
    const std::string name = row.name;
    conclusive = true;
    if (const std::string notReady = FieldFocusedByUser(user, clock, windowManager, WIN_MAIN, GAD_FIELD); !notReady.empty())
        return Fail(name + ": " + notReady);
    InAnyPass([&] {
        gRoute = row.route;
        gHandlerRuns = gAsked = gAnswered = gFirstAnswer = 0;
        ProgramKeys().Clear();
    });
    gWorkMayEnd = false;
    const QPoint button = GadgetCentreOnScreen(GAD_CHECK);
    user.Click(button.x(), button.y());
    user.MoveTo(kAside.x(), kAside.y());
    user.Sync();
    if (row.route == Route::timerAfterAClickElsewhere) {
        // The user clicks into the field before the timer ticks; a try where it ticked first shows nothing.
        if (!AskUntil([] { return gHandlerRuns > 0; })) return Fail(name + ": the button's handler did not run" + Seen());
        const QPoint field = GadgetCentreOnScreen(GAD_FIELD);
        user.Click(field.x(), field.y());
        user.MoveTo(kAside.x(), kAside.y());
        user.Sync();
        if (!FieldFocusedBeforeAQuestion()) {
            conclusive = false;
            return;
        }
    }
    if (row.route == Route::nestedWait) {
        if (!Focused(user, ActiveWaitWindow)) return Fail(name + ": the wait window never had the focus" + Seen());
        gWorkMayEnd = true;
    }

    const xcb_window_t question = Focused(user, [] { return gAnswered > 0 ? 0 : ActiveQuestion(); });
    bool answeredEarly = false;
    InAnyPass([&] { answeredEarly = gAnswered > 0; });
    if (answeredEarly) return Fail(name + ": the question was answered before the user typed" + Seen());
    if (!question) return Fail(name + ": the question did not come up with the X server's focus" + Seen());
    const xcb_timestamp_t focused = clock.ServerTime();
    user.Tap(row.key, kKeyAfterFocusMs);
    user.Sync();
    const xcb_timestamp_t typed = clock.ServerTime();
    if (focused == XCB_CURRENT_TIME || typed == XCB_CURRENT_TIME) return Fail(name + ": the X server's time could not be read");
    if (ServerMsBetween(focused, typed) > kLatestKeyAfterFocusMs) {
        conclusive = false;
        return;
    }

    const std::string typedWhen = std::string(row.keyName) + " typed " + std::to_string(kKeyAfterFocusMs) + " to " +
                                  std::to_string(ServerMsBetween(focused, typed)) + " ms after the question had the focus";
    if (row.guarded) {
        if (!AskUntil([&] { return ProgramKeys().CountFrom(focused, 0, true) > 0; }))
            return Fail(name + ": the program never read the " + typedWhen + Seen());
        bool open = false;
        InAnyPass([&] { open = gAnswered == 0 && qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; });
        if (!open) return Fail(name + ": the " + typedWhen + " answered it, though it is the program's own" + Seen());
        user.Tap('n', (uint32_t)std::max<int64_t>(2, kAfterTheFirstSecondMs - ServerMsBetween(focused, typed)));
        user.Sync();
    }

    int answer = 0;
    const bool answered = AskUntil([&] {
        answer = gFirstAnswer;
        return gAnswered > 0;
    });
    if (!Settle()) return Fail(name + ": the program did not come back to its main loop" + Seen());
    int handlerRuns = 0, asked = 0;
    std::string field;
    InAnyPass([&] {
        handlerRuns = gHandlerRuns;
        asked = gAsked;
        field = gui::GetGadgetText(GAD_FIELD);
    });
    const std::string answeredBy = row.guarded ? "\"n\" typed " + std::to_string(kAfterTheFirstSecondMs) + " ms after the question had the focus"
                                               : typedWhen;
    if (!answered)
        Fail(name + ": the " + answeredBy + " did not answer it; after the test closed it" + Seen());
    else if (answer != row.answer || handlerRuns != 1 || asked != 1 || field != row.field)
        Fail(name + ": the " + answeredBy + " answered it " + AnswerName(answer) + ", not " + AnswerName(row.answer) +
             " with the field holding \"" + row.field + "\" and the button not pressed again" + Seen());
}

// The type-ahead waits for the work of the input the keys follow, not for an earlier click's: with that
// click's timer pending, "x" typed 50 ms after F2 in the field is there before the timer ticks. Read as
// an order, not in milliseconds: keys that wait for that timer's work are let go as its tick has been
// handled, so the key in the field as the tick comes did not wait for it; a bound of milliseconds would
// fail on a busy machine.
TryOutcome RunPendingTimerTry(XUser& user, OtherClient& clock, bool windowManager, const std::string& name) {
    if (const std::string notReady = FieldFocusedByUser(user, clock, windowManager, WIN_MAIN, GAD_FIELD); !notReady.empty()) {
        Fail(name + ": " + notReady);
        return TryOutcome::failed;
    }
    InAnyPass([] {
        gRoute = Route::pendingTimer;
        gHandlerRuns = gTicks = gF2Taken = 0;
        gAsked = gAnswered = 0;
        gFieldAtTheTick.clear();
        ProgramKeys().Clear();
    });
    const QPoint button = GadgetCentreOnScreen(GAD_CHECK);
    user.Click(button.x(), button.y());
    user.MoveTo(kAside.x(), kAside.y());
    user.Sync();
    // The user types on once the keys that follow the click no longer wait for its work (up to the
    // type-ahead's bound): F2 and "x" then follow F2 alone.
    if (!AskUntil([] {
            return gHandlerRuns > 0 && !gui::internal::TypeAheadHoldsInput() &&
                   QApplication::focusWidget() == gui::QtWidgetOfGadget(GAD_FIELD);
        })) {
        Fail(name + ": the field did not have the focus back after the click" + Seen());
        return TryOutcome::failed;
    }
    user.Tap(XUser::kF2, 2);
    user.Tap('x', 50);
    user.Sync();
    bool f2First = false;
    if (!AskUntil([&] {
            f2First = gF2BeforeTheTick;
            return gF2Taken > 0;
        })) {
        Fail(name + ": the program never took F2" + Seen());
        return TryOutcome::failed;
    }
    if (!f2First) return TryOutcome::provedNothing;
    std::string atTheTick;
    if (!AskUntil([&] {
            atTheTick = gFieldAtTheTick;
            return gTicks > 0 && gui::GetGadgetText(GAD_FIELD) == "x";
        })) {
        Fail(name + ": the timer did not tick, or \"x\" never reached the field" + Seen());
        return TryOutcome::failed;
    }
    if (atTheTick != "x") {
        Fail(name + ": the field held \"" + atTheTick + "\" as the earlier click's timer ticked: \"x\" waited for it" + Seen());
        return TryOutcome::failed;
    }
    return TryOutcome::held;
}

void RunUser(const std::string& windowManagerName) {
    XUser user;
    OtherClient clock("", 0, 0, 10, 10);   // never mapped: its property changes read the X server's clock
    if (!user.Usable() || !clock.Window()) return Fail("no connection to the X server");
    for (const Case& row : kCases) {
        // Tries whose key came in the question's first second count; a few more are made for those
        // that did not. A failed try ends its case: the next would wait out the same bounds.
        int held = 0, counted = 0;
        for (int attempt = 0; attempt < kTries * 4 && counted < kTries && held == counted; ++attempt) {
            const int before = gFailures;
            bool conclusive = true;
            RunTry(user, clock, windowManagerName != "none", row, conclusive);
            counted += conclusive;
            if (conclusive && gFailures == before) ++held;
            if (!Settle()) Fail(std::string(row.name) + ": the program did not come back to its main loop" + Seen());
        }
        if (counted == 0) Fail(std::string(row.name) + ": in no try did the key come in the question's first second");
        std::printf("%s (%s): %d of %d\n", row.name, windowManagerName.c_str(), held, counted);
        std::fflush(stdout);
    }
    const std::string pending = "a click's timer pending, \"x\" 50 ms after F2 in the field";
    MakeTries(pending, windowManagerName, kTries,
              [&] { return RunPendingTimerTry(user, clock, windowManagerName != "none", pending); }, [] { Settle(); });
}

TEST(QuestionCause, AQuestionTheUsersClickLedToTakesTheUsersKeysAtOnce) {
    const char* named = std::getenv("ORVANE_CAUSE_WM");
    const std::string windowManager = named && *named ? named : "none";
    gui::OpenWindow(WIN_MAIN, 60, 60, 500, 340, "Hauptfenster", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::StringGadget(GAD_FIELD, 10, 10, 300, 24, "");
    gui::ButtonGadget(GAD_CHECK, 10, 60, 200, 26, "Prüfen");
    gui::SetActiveGadget(GAD_FIELD);
    RunProgramWithUser(OnEvent, [&] { RunUser(windowManager); });
    gui::CloseWindow(WIN_MAIN);
}

}  // namespace
