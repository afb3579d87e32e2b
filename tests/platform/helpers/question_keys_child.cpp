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
// read on the X server's clock; a try where it did not proves nothing and is made again. A Return
// pressed at 150 ms and held while the user turns to another program, where it is let go, is not held
// on: once the question is answered by a click on "Nein" at 1.5 s, the next Return in the main window
// presses its OK.
// A gtest program: its exit code and output are the parent test's result; each case prints how many
// of its tries held.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPoint>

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
    OtherClient& other;   // another program's window, mapped
    bool windowManager;
    xcb_window_t question;
    xcb_timestamp_t told, seen;
    bool& conclusive;
    xcb_keysym_t& heldKey;   // a key the user holds down now, 0 for none
};

// Waits until the question has been on the screen for ms on the X server's clock. False when the time
// could not be read.
bool QuestionUpFor(const Moment& at, int64_t ms) {
    return WaitUntilPolling("the question's time on the X server's clock", [&] {
        const xcb_timestamp_t now = at.clock.ServerTime();
        return now != XCB_CURRENT_TIME && ServerMsBetween(at.seen, now) >= ms;
    }, 10000);
}

// What the user sent is with the X server: its time then (sent). The question came on the screen after
// told: the keys came in its first second only when they were all with the X server within a second of
// that. On a busy machine it may come late: the try proves nothing (false).
bool SentInTheFirstSecond(const Moment& at, const std::string& name, xcb_timestamp_t& sent) {
    at.user.Sync();
    sent = at.clock.ServerTime();
    if (sent == XCB_CURRENT_TIME) return Failed(name + ": the X server's time could not be read");
    if (ServerMsBetween(at.told, sent) >= kFirstSecondMs) {
        at.conclusive = false;
        return false;
    }
    return true;
}

// The keys at 200 ms, then "n" at 1.5 s.
bool TypedAtOnce(const Moment& at, const std::vector<xcb_keysym_t>& keys, const std::string& name) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (!at.user.Tap(keys[i], i == 0 ? 200 : kPaceMs)) return Failed(name + ": the keyboard has no key for a key typed");
    xcb_timestamp_t typed = 0;
    if (!SentInTheFirstSecond(at, name, typed)) return false;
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
    at.heldKey = 'n';
    xcb_timestamp_t pressed = 0;
    if (!SentInTheFirstSecond(at, name, pressed)) return false;
    // The release is 1.85 s after seen at the earliest: the X server holds it back from when it reads it.
    at.user.Release('n', (uint32_t)std::max<int64_t>(2, 1850 - ServerMsBetween(at.seen, pressed)));
    at.user.Sync();
    at.heldKey = 0;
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
    if (!QuestionUpFor(at, 1500)) return Failed(name + ": the X server's time could not be read");
    if (!at.user.SendKey(at.question, 'n')) return Failed(name + ": the key could not be sent to the question's window");
    if (!AnsweredNow()) return Failed(name + ": the \"n\" sent with no time 1.5 s after the question had the focus did not answer it" + Seen());
    return true;
}

// Return pressed at 150 ms and held while the user turns to another program, which takes its release;
// "Nein" clicked at 1.5 s; then Return typed in the main window's field.
bool HeldIntoAnotherProgram(const Moment& at, const std::string& name) {
    at.user.Press(XUser::kReturn, 150);
    at.heldKey = XUser::kReturn;
    xcb_timestamp_t pressed = 0;
    if (!SentInTheFirstSecond(at, name, pressed)) return false;
    if (!AskUntil([&] { return ProgramKeys().CountFrom(at.seen, Qt::Key_Return, false) > 0; }))
        return Failed(name + ": the program never read the press of Return" + Seen());
    if (const std::string notTurned = TurnToOtherProgram(at.user, at.other, at.windowManager); !notTurned.empty())
        return Failed(name + ": " + notTurned + Seen());
    const xcb_timestamp_t away = at.clock.ServerTime();
    at.user.Release(XUser::kReturn, 2);
    at.user.Sync();
    at.heldKey = 0;
    if (away == XCB_CURRENT_TIME) return Failed(name + ": the X server's time could not be read");
    if (!QuestionOpen()) return Failed(name + ": the held Return answered the question" + Seen());
    if (!QuestionUpFor(at, 1500)) return Failed(name + ": the X server's time could not be read");
    QPoint no;
    InAnyPass([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        for (QAbstractButton* button : box ? box->buttons() : QList<QAbstractButton*>{})
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Nein")) no = button->mapToGlobal(button->rect().center());
    });
    if (no.isNull()) return Failed(name + ": the question has no \"Nein\"" + Seen());
    if (at.windowManager && !at.other.ThroughWindowManager()) return Failed(name + ": the window manager did not answer");
    at.user.Click(no.x(), no.y());
    at.user.Sync();
    // A window manager that takes a click on a window without the focus lets it through later: the
    // pointer moved before that would take the button's press away from it.
    if (!at.user.WaitForButtonsUp()) return Failed(name + ": the window manager kept the click on \"Nein\"" + Seen());
    at.user.MoveTo(1200, 60);   // on the screen's background
    at.user.Sync();
    if (!AnsweredNow()) return Failed(name + ": the click on \"Nein\" did not answer the question" + Seen());
    if (!AllHandled(at.user)) return Failed(name + ": the main window did not take the focus back after the answer" + Seen());
    // The release went to the other program, unless the program read one after the turn.
    int releasesRead = 0;
    InAnyPass([&] { releasesRead = ProgramKeys().CountFrom(away, Qt::Key_Return, true); });
    if (releasesRead > 0) {
        at.conclusive = false;
        return false;
    }
    const xcb_timestamp_t before = at.clock.ServerTime();
    at.user.Tap(XUser::kReturn, 2);
    at.user.Sync();
    if (before == XCB_CURRENT_TIME) return Failed(name + ": the X server's time could not be read");
    if (!AskUntil([&] { return ProgramKeys().CountFrom(before, Qt::Key_Return, true) > 0; }))
        return Failed(name + ": the program never read the Return typed after the answer" + Seen());
    return true;
}

struct Case {
    std::string name;
    std::function<bool(const Moment&, const std::string&)> keys;
    const char* first;    // the fields' texts after the answer; nullptr: not looked at
    const char* second;
    int okPresses = 0;    // how often the main window's OK was pressed, after the answer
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
        {"Return held from 150 ms and let go in another program, \"Nein\" clicked at 1.5 s, Return again",
         HeldIntoAnotherProgram, kFirstText, "", 1},
    };
    return cases;
}

void RunTry(XUser& user, OtherClient& clock, OtherClient& other, bool windowManager, const Case& which, bool& conclusive,
            xcb_keysym_t& heldKey) {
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

    if (!which.keys(Moment{user, clock, other, windowManager, question, told, seen, conclusive, heldKey}, name)) return;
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
    if (presses != which.okPresses)
        Fail(name + ": the main window's OK was pressed " + std::to_string(presses) + " times, not " + std::to_string(which.okPresses) + Seen());
    if ((which.first && first != which.first) || (which.second && second != which.second))
        Fail(name + ": the fields do not hold \"" + (which.first ? which.first : first.c_str()) + "\" and \"" +
             (which.second ? which.second : second.c_str()) + "\"" + Seen());
}

// Leaves neither a held key nor the question of a failed try behind for the next.
void CleanUp(XUser& user, xcb_keysym_t& heldKey) {
    if (heldKey) user.Release(heldKey);
    user.Sync();
    heldKey = 0;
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
    OtherClient other("", 800, 560, 300, 200);
    if (!user.Usable() || !clock.Window() || !other.Window()) {
        Fail("no connection to the X server");
    } else if (!other.Map()) {
        Fail("the other program's window was not mapped");
    } else {
        for (const Case& which : Cases()) {
            xcb_keysym_t heldKey = 0;
            MakeTries(which.name, windowManagerName, kTries, [&] {
                const int before = gFailures;
                bool conclusive = true;
                RunTry(user, clock, other, windowManagerName != "none", which, conclusive, heldKey);
                return !conclusive ? TryOutcome::provedNothing : gFailures != before ? TryOutcome::failed : TryOutcome::held;
            }, [&] { CleanUp(user, heldKey); });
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
