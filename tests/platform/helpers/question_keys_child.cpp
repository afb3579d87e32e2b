// On a real X server (the parent test starts Xvfb, with metacity or with no window manager, and sets
// DISPLAY, QT_QPA_PLATFORM=xcb and ORVANE_KEYS_WM): keys typed in the first second of a question the
// program asks on its own act as if it were not there yet, in the window behind, and run no command
// there, neither then nor after the answer. The main window has two fields and a default button "OK"
// and closes on Escape (counted as a close request; it stays); the user clicked into the first field.
// The program asks "Ja"/"Nein" from a timer no input began. A user thread types through XTest, as a
// person does, so every key has the X server's time, counted from the moment the question has the X
// focus: Escape, Return, or Tab and "xy" at 200 ms, then "n" at 1.5 s, which answers "Nein": nothing
// behind was closed or pressed, and the letters after the Tab are in the second field. An "n" held
// from 150 ms to 1.85 s, which the X server repeats meanwhile, leaves the question open. An "n" sent
// with no time at 1.5 s, as `xdotool key --window` sends it, answers it. Whether a key came in time is
// read on the X server's clock; a try where it did not proves nothing and is made again.
// A gtest program: its exit code and output are the parent test's result; each case prints how many
// of its tries held.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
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

constexpr int WIN_MAIN = 980, GAD_FIRST = 981, GAD_SECOND = 982, GAD_OK = 983, TIMER_ASK = 984;
constexpr int EVENT_MARKER = gui::EVENT_FIRST_CUSTOM + 980;
constexpr int kTries = 3;
constexpr uint32_t kPaceMs = 40;
constexpr int64_t kFirstSecondMs = 1000;
constexpr const char* kFirstText = "Meier";

// ---------------------------------------------------------------- the program

// Interface thread only, read and set by the user through InAnyPass.
int gAsked = 0, gAnswered = 0, gAnswer = 0, gCloseRequests = 0, gOkPresses = 0, gMarkers = 0;
bool gAsking = false;

void Ask() {
    gAsking = true;
    ++gAsked;
    gAnswer = gui::MessageRequester("Abgleich beendet", "Der Abgleich ist beendet. Sollen die neuen Adressen übernommen werden?",
                                    gui::MB_YESNO | gui::MB_ICONQUESTION);
    ++gAnswered;
    gAsking = false;
}

void OnEvent(int kind) {
    if (kind == gui::EVENT_TIMER && gui::EventWindow() == WIN_MAIN && gui::EventTimer() == TIMER_ASK) {
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_ASK);
        Ask();
    } else if (kind == gui::EVENT_CLOSE_WINDOW && gui::EventWindow() == WIN_MAIN) {
        ++gCloseRequests;   // the window stays: the test reads the count
    } else if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_OK && gui::EventType() == gui::ET_LEFT_CLICK) {
        ++gOkPresses;
    } else if (kind == EVENT_MARKER) {
        ++gMarkers;
    }
}

// ---------------------------------------------------------------- what the user sees

int gFailures = 0;

std::string Seen() {
    std::string first, second, keys;
    int asked = 0, answered = 0, answer = 0, closes = 0, presses = 0;
    InAnyPass([&] {
        first = gui::GetGadgetText(GAD_FIRST);
        second = gui::GetGadgetText(GAD_SECOND);
        asked = gAsked;
        answered = gAnswered;
        answer = gAnswer;
        closes = gCloseRequests;
        presses = gOkPresses;
        keys = ProgramKeys().Text();
    });
    std::string what = " (the fields hold \"" + first + "\" and \"" + second + "\"; questions asked: " + std::to_string(asked) +
                       ", answered: " + std::to_string(answered);
    if (answered) what += std::string(", the last ") + (answer == gui::ID_NO ? "Nein" : answer == gui::ID_YES ? "Ja" : std::to_string(answer));
    what += "; close requests: " + std::to_string(closes) + ", OK pressed: " + std::to_string(presses) + "; keys seen:";
    return what + keys + ")";
}

void Fail(const std::string& what) {
    ADD_FAILURE() << what;
    ++gFailures;
}

bool Failed(const std::string& what) {
    Fail(what);
    return false;
}

bool QuestionOpen() {
    bool open = false;
    InAnyPass([&] { open = gAnswered == 0 && qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; });
    return open;
}

bool AnsweredNow() {
    return AskUntil([] { return gAnswered > 0 && !gAsking; });
}

// The program handled all that came before: the main window has the focus back (Qt's and the X
// server's), what the X server sent it is read, and an event posted behind that is handled.
bool AllHandled(XUser& user) {
    xcb_window_t id = 0;
    if (!AskUntil([&] {
            id = (xcb_window_t)gui::QtWidgetOfWindow(WIN_MAIN)->internalWinId();
            return QApplication::activeWindow() == gui::QtWidgetOfWindow(WIN_MAIN);
        }) ||
        !WaitUntilPolling("the X server's focus back on the main window", [&] { return user.Focus() == id; }, 10000))
        return false;
    int markers = 0;
    for (int pass = 0; pass < 2; ++pass) InAnyPass([] { gui::internal::SyncWithWindowSystem(); });
    InAnyPass([&] { markers = gMarkers; });
    gui::PostEvent(EVENT_MARKER, WIN_MAIN, 0);
    return AskUntil([&] { return gMarkers > markers && !gAsking; });
}

// ---------------------------------------------------------------- the cases

// A try of a case: the question has the X server's focus since seen (on its clock), and was asked
// after told. The case's keys; false when it failed or proved nothing (conclusive false), else the
// question was answered.
struct Moment {
    XUser& user;
    OtherClient& clock;
    xcb_window_t question;
    xcb_timestamp_t told, seen;
    bool& conclusive;
    bool& keyHeld;
};

// The keys at 200 ms, then "n" at 1.5 s.
bool TypedAtOnce(const Moment& at, const std::vector<xcb_keysym_t>& keys, const std::string& name) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (!at.user.Tap(keys[i], i == 0 ? 200 : kPaceMs)) return Failed(name + ": the keyboard has no key for a key typed");
    at.user.Sync();
    const xcb_timestamp_t typed = at.clock.ServerTime();
    if (typed == XCB_CURRENT_TIME) return Failed(name + ": the X server's time could not be read");
    // The question came on the screen after told: the keys came in its first second only when they were
    // all with the X server within a second of that. On a busy machine it may come late.
    if (ServerMsBetween(at.told, typed) >= kFirstSecondMs) {
        at.conclusive = false;
        return false;
    }
    if (!AskUntil([&] { return ProgramKeys().CountFrom(at.seen, 0, true) >= (int)keys.size(); }))
        return Failed(name + ": the program never read the keys typed at 200 ms" + Seen());
    if (!QuestionOpen()) return Failed(name + ": a key typed in the question's first second answered it" + Seen());
    const int64_t wait = std::max<int64_t>(2, 1500 - ServerMsBetween(at.seen, typed));
    at.user.Tap('n', (uint32_t)wait);
    at.user.Sync();
    if (!AnsweredNow())
        return Failed(name + ": the \"n\" typed " + std::to_string(ServerMsBetween(at.seen, typed) + wait) +
                    " ms after the question had the focus did not answer it" + Seen());
    return true;
}

// "n" held from 150 ms to 1.85 s, then typed again.
bool HeldThroughTheFirstSecond(const Moment& at, const std::string& name) {
    at.user.Press('n', 150);
    at.keyHeld = true;
    at.user.Sync();
    const xcb_timestamp_t pressed = at.clock.ServerTime();
    if (pressed == XCB_CURRENT_TIME) return Failed(name + ": the X server's time could not be read");
    // The release is 1.85 s after seen at the earliest: the X server holds it back from when it reads it.
    at.user.Release('n', (uint32_t)std::max<int64_t>(2, 1850 - ServerMsBetween(at.seen, pressed)));
    at.user.Sync();
    at.keyHeld = false;
    if (ServerMsBetween(at.told, pressed) >= kFirstSecondMs) {
        at.conclusive = false;
        return false;
    }
    if (!AskUntil([&] { return ProgramKeys().CountFrom(at.seen + 1850, Qt::Key_N, true) > 0; }))
        return Failed(name + ": the program never read the release of the held \"n\"" + Seen());
    // The X server repeats a held key (Xvfb: after 660 ms, every 40 ms); a try without a repeat after
    // the first second shows nothing of them.
    int repeats = 0;
    InAnyPass([&] { repeats = ProgramKeys().CountFrom((xcb_timestamp_t)(at.seen + kFirstSecondMs), Qt::Key_N, false); });
    if (repeats == 0) {
        std::printf("%s: the X server repeated the held key in no press after the first second%s\n", name.c_str(), Seen().c_str());
        at.conclusive = false;
        return false;
    }
    if (!QuestionOpen())
        return Failed(name + ": the \"n\" pressed in the question's first second and held answered it by one of its " +
                    std::to_string(repeats) + " repeats after that second" + Seen());
    at.user.Tap('n', 2);
    at.user.Sync();
    if (!AnsweredNow()) return Failed(name + ": an \"n\" typed after the held one was let go did not answer it" + Seen());
    return true;
}

// "n" sent to the question's window with no time at 1.5 s.
bool SentWithoutTime(const Moment& at, const std::string& name) {
    if (!WaitUntilPolling("1.5 s of the question on the X server's clock", [&] {
            const xcb_timestamp_t now = at.clock.ServerTime();
            return now != XCB_CURRENT_TIME && ServerMsBetween(at.seen, now) >= 1500;
        }, 10000))
        return Failed(name + ": the X server's time could not be read");
    if (!at.user.SendKey(at.question, 'n')) return Failed(name + ": the key could not be sent to the question's window");
    if (!AnsweredNow()) return Failed(name + ": the \"n\" sent with no time 1.5 s after the question had the focus did not answer it" + Seen());
    return true;
}

struct Case {
    std::string name;
    std::function<bool(const Moment&, const std::string&)> keys;
    const char* first;    // the fields' texts after the answer; nullptr: not looked at
    const char* second;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"Escape at 200 ms, \"n\" at 1.5 s", [](const Moment& at, const std::string& name) { return TypedAtOnce(at, {XUser::kEscape}, name); },
         kFirstText, ""},
        {"Return at 200 ms, \"n\" at 1.5 s", [](const Moment& at, const std::string& name) { return TypedAtOnce(at, {XUser::kReturn}, name); },
         kFirstText, ""},
        {"Tab and \"xy\" at 200 ms, \"n\" at 1.5 s",
         [](const Moment& at, const std::string& name) { return TypedAtOnce(at, {XUser::kTab, 'x', 'y'}, name); }, kFirstText, "xy"},
        {"\"n\" held from 150 ms to 1.85 s", HeldThroughTheFirstSecond, nullptr, ""},
        {"\"n\" sent with no time at 1.5 s", SentWithoutTime, kFirstText, ""},
    };
    return cases;
}

void RunTry(XUser& user, OtherClient& clock, bool windowManager, const Case& which, bool& conclusive, bool& keyHeld) {
    conclusive = true;
    const std::string& name = which.name;
    if (const std::string notReady = FieldFocusedByUser(user, clock, windowManager, WIN_MAIN, GAD_FIRST); !notReady.empty())
        return Fail(name + ": " + notReady + Seen());
    InAnyPass([] {
        gui::SetGadgetText(GAD_FIRST, kFirstText);
        gui::SetGadgetText(GAD_SECOND, "");
        gAsked = gAnswered = gAnswer = gCloseRequests = gOkPresses = 0;
        ProgramKeys().Clear();
    });

    const xcb_timestamp_t told = clock.ServerTime();   // no question is on screen before this
    // A timer no input of the user's set: the question is the program's own.
    InAnyPass([] { gui::AddWindowTimer(WIN_MAIN, TIMER_ASK, 5); });
    bool answered = false;
    const xcb_window_t question = QuestionUpOrAnswered([] { return gAnswered > 0; }, answered);
    if (answered) return Fail(name + ": the question was answered before it reached the user" + Seen());
    if (!question) return Fail(name + ": the question did not come up" + Seen());
    if (!WaitUntilPolling("the X server's focus on the question", [&] { return user.Focus() == question; }, 10000))
        return Fail(name + ": the question never had the X server's focus" + Seen());
    const xcb_timestamp_t seen = clock.ServerTime();
    if (told == XCB_CURRENT_TIME || seen == XCB_CURRENT_TIME) return Fail(name + ": the X server's time could not be read");

    if (!which.keys(Moment{user, clock, question, told, seen, conclusive, keyHeld}, name)) return;
    if (!AllHandled(user)) return Fail(name + ": the main window did not take the focus back after the answer" + Seen());
    int asked = 0, answeredTimes = 0, answer = 0, closes = 0, presses = 0;
    std::string first, second;
    InAnyPass([&] {
        asked = gAsked, answeredTimes = gAnswered, answer = gAnswer, closes = gCloseRequests, presses = gOkPresses;
        first = gui::GetGadgetText(GAD_FIRST);
        second = gui::GetGadgetText(GAD_SECOND);
    });
    if (asked != 1 || answeredTimes != 1 || answer != gui::ID_NO) Fail(name + ": the question was not asked once and answered \"Nein\"" + Seen());
    if (closes != 0) Fail(name + ": the main window behind the question was asked to close" + Seen());
    if (presses != 0) Fail(name + ": the main window's OK behind the question was pressed" + Seen());
    if ((which.first && first != which.first) || (which.second && second != which.second))
        Fail(name + ": the fields do not hold \"" + (which.first ? which.first : first.c_str()) + "\" and \"" +
             (which.second ? which.second : second.c_str()) + "\"" + Seen());
}

// Leaves neither a held key nor the question of a failed try behind for the next.
void CleanUp(XUser& user, bool& keyHeld) {
    if (keyHeld) user.Release('n');
    user.Sync();
    keyHeld = false;
    AskUntil([] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) box->reject();
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_ASK);
        return !box && !gAsking;
    });
    AllHandled(user);
}

void RunUser(const std::string& windowManagerName) {
    XUser user;
    OtherClient clock("", 0, 0, 10, 10);   // never mapped: its property changes read the X server's clock
    if (!user.Usable() || !clock.Window()) {
        Fail("no connection to the X server");
    } else {
        for (const Case& which : Cases()) {
            bool keyHeld = false;
            MakeTries(which.name, windowManagerName, kTries, [&] {
                const int before = gFailures;
                bool conclusive = true;
                RunTry(user, clock, windowManagerName != "none", which, conclusive, keyHeld);
                return !conclusive ? TryOutcome::provedNothing : gFailures != before ? TryOutcome::failed : TryOutcome::held;
            }, [&] { CleanUp(user, keyHeld); });
        }
    }
}

TEST(QuestionKeys, KeysTypedInTheFirstSecondOfAQuestionTheProgramAsksOnItsOwnRunNoCommand) {
    const char* named = std::getenv("ORVANE_KEYS_WM");
    const std::string windowManager = named && *named ? named : "none";
    gui::OpenWindow(WIN_MAIN, 60, 60, 500, 340, "Hauptfenster", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::StringGadget(GAD_FIRST, 10, 10, 300, 24, kFirstText);
    gui::StringGadget(GAD_SECOND, 10, 44, 300, 24, "");
    gui::ButtonGadget(GAD_OK, 10, 90, 120, 28, "OK", gui::BTN_DEFAULT);
    gui::SetActiveGadget(GAD_FIRST);
    gui::CloseWindowOnEscape(WIN_MAIN);
    RunProgramWithUser(OnEvent, [&] { RunUser(windowManager); });
    gui::CloseWindow(WIN_MAIN);
}

}  // namespace
