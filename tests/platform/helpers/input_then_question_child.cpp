// On a real X server (the parent test starts Xvfb, with metacity or with no window manager, and sets
// DISPLAY, QT_QPA_PLATFORM=xcb and ORVANE_INPUT_WM): whatever input of the user's begins the program's
// work, the keys typed right after it are for what that work asks. A user thread clicks and types
// through XTest, as a person does, so every input has the X server's time.
// - Each input of a table (Return in a field, a tick by a click or by Space, a combo box's choice by
//   Down or by the wheel, Space on a list row's box, a click on a button, a double click on a row, F5)
//   starts a handler that works while Qt runs, as a search does, until the user's input is with the X
//   server, and then asks "Ja"/"Nein". The "n" typed 30 ms after the input answers "Nein", and nothing
//   in the window took it.
// - Down typed 20 times in a long list whose every move works 20 ms moves the selection 20 rows on,
//   within a few seconds of the last key: keys that waited out the type-ahead's bound behind each move
//   would take some 40 s.
// - A button's handler sets a timer of 1.5 s and opens nothing; the user clicks into a field 0.4 s
//   later. The field gets the click before the timer ticks, and the question of the tick is the
//   program's own: an "n" typed 100 ms after it had the focus reaches the field, one at 1.5 s answers.
// - A button's handler, bound to it or the code of the loop that took its click, hands its work on for
//   later, once or twice (the work handed on hands on again), and then it asks; a wheel turn over a
//   combo box changes its choice, whose handler asks: the question is the user's own, and an "n" typed
//   300 ms after it had the focus answers it.
// Whether an input came as a case needs it is read on the X server's clock; a try where it did not
// (a busy machine) proves nothing and is made again.
// A gtest program: its exit code and output are the parent test's result; each case prints how many of
// its tries held.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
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

constexpr int WIN_MAIN = 1200, GAD_FIELD = 1201, GAD_CHECK = 1202, GAD_COMBO = 1203, GAD_LIST = 1204, GAD_BUTTON = 1205,
              TIMER_LATER = 1206;
constexpr int EVENT_SETTLE = gui::EVENT_FIRST_CUSTOM + 1200;
constexpr int kTries = 3;
constexpr const char* kFieldText = "Meier";
const std::vector<std::string> kChoices = {"Null", "Eins", "Zwei"};
constexpr int kRows = 30;
constexpr int kTickedRow = 1;   // the row selected for the table's inputs, and the one Space ticks
const QPoint kAside(1200, 60);  // on the screen's background

// The table: the handler's work before it asks, and the "n" after the input.
constexpr uint32_t kKeyAfterInputMs = 30;
// The list: the Downs, their pace, each move's work, and the wait for the last one.
constexpr int kDowns = 20;
constexpr uint32_t kDownPaceMs = 30;
constexpr int kMoveWorkMs = 20;
constexpr int kDownsDoneBoundMs = 6000;
// The click elsewhere: the button's timer, the click into the field after the button's, and the keys
// in the first second of the tick's question and after it. A click this close to the tick proves
// nothing: the program may rightly take the tick first.
constexpr int kLaterTimerMs = 1500;
constexpr int64_t kClickElsewhereAfterMs = 400;
constexpr int64_t kLatestClickBeforeTheTickMs = kLaterTimerMs - 300;
constexpr uint32_t kGuardedKeyAfterFocusMs = 100;
constexpr int64_t kFirstSecondMs = 1000, kAfterTheFirstSecondMs = 1500;
// The question some time after the input (work handed on, a wheel's choice): the "n" after it had the
// focus, in that question's first second on screen (the window manager and a busy machine take time
// between its mapping and its focus).
constexpr uint32_t kKeyAfterFocusMs = 300;
constexpr int64_t kLatestKeyAfterFocusMs = 900;

// ---------------------------------------------------------------- the program

// What the program does with the try's input.
enum class Mode { askAfterWork, moveWorks, timerLater, handedOn };

// Interface thread only, read and set by the user through InAnyPass.
Mode gMode = Mode::askAfterWork;
bool (*gIsTheInput)(int kind) = nullptr;   // askAfterWork: the event of the row's input
int gHandlerRuns = 0, gTicks = 0, gSettled = 0, gKnownChoice = 0;
int gTicksAtFieldFocus = -1;   // timerLater: the ticks there were when the field got the focus, -1: never
bool gWatchFieldFocus = false, gKnownTick = false;
bool gButtonBound = false;   // the button's work runs in its bound handler, not in the loop's code
int gHops = 1;               // handedOn: how often the work is handed on before it asks
// Read by the user while the interface thread works or waits.
std::atomic<bool> gAsking{false}, gWorkEnded{false}, gTickCame{false};
std::atomic<bool> gInputGiven{false};   // the user's input of the case is with the X server
std::atomic<int> gAsked{0}, gAnswered{0}, gFirstAnswer{0};
std::atomic<int64_t> gTimerSetAt{0};   // steady ms
// The X server's time as the tick came: its question is on the screen after it.
std::atomic<xcb_timestamp_t> gTickedAt{XCB_CURRENT_TIME};
OtherClient* gProgramClock = nullptr;   // the program's reading of the X server's clock, never mapped

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Ask() {
    gAsking = true;
    ++gAsked;
    const int answer = gui::MessageRequester("Suche beendet", "Es wurden drei passende Adressen gefunden. Sollen sie markiert werden?",
                                             gui::MB_YESNO | gui::MB_ICONQUESTION);
    if (++gAnswered == 1) gFirstAnswer = answer;
    gAsking = false;
}

// As a search works through the addresses: Qt runs between its steps, the program's events wait. It
// works until done() (10 s at most).
void WorkLettingQtRun(const std::function<bool()>& done) {
    const int64_t until = SteadyMs() + 10000;
    while (!done() && SteadyMs() < until) {
        gui::ProcessPendingInput(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));   // a step of the work
    }
}

bool GadgetEvent(int kind, int gadget, int type) {
    return kind == gui::EVENT_GADGET && gui::EventGadget() == gadget && gui::EventType() == type;
}

bool KeyInWindow(int kind, int virtualKey) {
    return kind == gui::EVENT_KEY && gui::EventWindow() == WIN_MAIN && gui::EventKey() == virtualKey;
}

// The program acts on a new entry chosen in the combo box and on a tick in the list: text typed into the
// combo box, or a row selected in the list, is neither.
bool ChoiceChanged(int kind) {
    if (!GadgetEvent(kind, GAD_COMBO, gui::ET_CHANGE) || gui::GetGadgetState(GAD_COMBO) == gKnownChoice) return false;
    gKnownChoice = (int)gui::GetGadgetState(GAD_COMBO);
    return true;
}

bool TickChanged(int kind) {
    const bool ticked = (gui::GetGadgetItemState(GAD_LIST, kTickedRow) & gui::ITEM_CHECKED) != 0;
    if (!GadgetEvent(kind, GAD_LIST, gui::ET_CHANGE) || ticked == gKnownTick) return false;
    gKnownTick = ticked;
    return true;
}

void TickAsks() {
    gui::RemoveWindowTimer(WIN_MAIN, TIMER_LATER);
    ++gTicks;
    gTickedAt = gProgramClock->ServerTime();
    gTickCame = true;
    Ask();
}

// Hands the question on for later, over the hops left.
void HandOnAsking(int hops) {
    const bool handedOn = gui::HandOn([hops] {
        if (hops > 1) HandOnAsking(hops - 1);
        else Ask();
    });
    if (!handedOn) ADD_FAILURE() << "the work could not be handed on";
}

void OnButton() {
    ++gHandlerRuns;
    switch (gMode) {
    case Mode::timerLater:
        gTimerSetAt = SteadyMs();
        gui::AddWindowTimer(WIN_MAIN, TIMER_LATER, kLaterTimerMs);
        gWatchFieldFocus = true;
        break;
    case Mode::handedOn: HandOnAsking(gHops); break;
    default: break;
    }
}

void OnEvent(int kind) {
    if (kind == EVENT_SETTLE) {
        ++gSettled;
    } else if (kind == gui::EVENT_TIMER && gui::EventWindow() == WIN_MAIN && gui::EventTimer() == TIMER_LATER) {
        TickAsks();
    } else if (gMode == Mode::askAfterWork) {
        if (!gIsTheInput || !gIsTheInput(kind)) return;
        ++gHandlerRuns;
        // It works on until the user's input of the case is with the X server, however slowly the user's
        // thread gets to it: what the user gave comes while the program works.
        WorkLettingQtRun([] { return gInputGiven.load(); });
        gWorkEnded = true;
        Ask();
    } else if (gMode == Mode::moveWorks) {
        if (!GadgetEvent(kind, GAD_LIST, gui::ET_CHANGE)) return;
        ++gHandlerRuns;
        const int64_t until = SteadyMs() + kMoveWorkMs;
        WorkLettingQtRun([until] { return SteadyMs() >= until; });
    } else if (!gButtonBound && GadgetEvent(kind, GAD_BUTTON, gui::ET_LEFT_CLICK)) {
        OnButton();
    }
}

// Notes whether the timer had ticked when the field got the focus.
class FieldFocusWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && gWatchFieldFocus) {
            gWatchFieldFocus = false;
            gTicksAtFieldFocus = gTicks;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The window as a try begins: the field holds the text, nothing ticked, the combo box's first entry
// and the list's row chosen (the first for the Downs).
void SetUp(Mode mode, bool (*isTheInput)(int kind), const std::string& fieldText, bool buttonBound = false, int hops = 1) {
    gMode = mode;
    gButtonBound = buttonBound;
    gHops = hops;
    gIsTheInput = isTheInput;
    gHandlerRuns = gTicks = 0;
    gTicksAtFieldFocus = -1;
    gWatchFieldFocus = false;
    gAsked = gAnswered = gFirstAnswer = 0;
    gWorkEnded = gTickCame = gInputGiven = false;
    gTickedAt = XCB_CURRENT_TIME;
    gui::SetGadgetText(GAD_FIELD, fieldText);
    gui::SetGadgetState(GAD_CHECK, 0);
    gui::SetGadgetState(GAD_COMBO, 0);
    gKnownChoice = 0;
    gui::SetGadgetItemState(GAD_LIST, kTickedRow, 0);
    gKnownTick = false;
    gui::SetGadgetState(GAD_LIST, mode == Mode::moveWorks ? 0 : kTickedRow);
    ProgramKeys().Clear();
}

// ---------------------------------------------------------------- what the user sees

TryOutcome Failed(const std::string& what) {
    ADD_FAILURE() << what;
    return TryOutcome::failed;
}

// What the window holds.
struct Window {
    std::string field, combo;
    int64_t check = 0, listRow = -1;
    bool rowTicked = false;
};

Window Looked() {
    Window now;
    InAnyPass([&] {
        now.field = gui::GetGadgetText(GAD_FIELD);
        now.combo = gui::GetGadgetText(GAD_COMBO);
        now.check = gui::GetGadgetState(GAD_CHECK);
        now.listRow = gui::GetGadgetState(GAD_LIST);
        now.rowTicked = (gui::GetGadgetItemState(GAD_LIST, kTickedRow) & gui::ITEM_CHECKED) != 0;
    });
    return now;
}

std::string Described(const Window& window) {
    return "the field holds \"" + window.field + "\", the box is " + (window.check ? "ticked" : "not ticked") +
           ", the combo box shows \"" + window.combo + "\", the list has row " + std::to_string(window.listRow) +
           " selected and row " + std::to_string(kTickedRow) + (window.rowTicked ? " ticked" : " not ticked");
}

bool operator==(const Window& a, const Window& b) {
    return a.field == b.field && a.combo == b.combo && a.check == b.check && a.listRow == b.listRow && a.rowTicked == b.rowTicked;
}

std::string AnswerName(int answer) { return answer == gui::ID_NO ? "Nein" : answer == gui::ID_YES ? "Ja" : std::to_string(answer); }

// What the try did: the handler's runs, the questions, the window, where the keys went.
std::string Seen() {
    int runs = 0;
    std::string keys;
    InAnyPass([&] {
        runs = gHandlerRuns;
        keys = ProgramKeys().Text();
    });
    std::string seen = " (the handler ran " + std::to_string(runs) + " times, the question was asked " + std::to_string(gAsked.load()) +
                       " times";
    if (gAnswered > 0) seen += ", answered first " + AnswerName(gFirstAnswer);
    return seen + "; " + Described(Looked()) + "; keys seen:" + keys + ")";
}

// Closes what a try left open (a question not answered, one asked again) and removes the timer, until
// the program has taken everything queued before now and is back in its main loop.
bool Settle() {
    int settled = 0;
    InAnyPass([&] {
        settled = gSettled;
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_LATER);
    });
    gui::PostEvent(EVENT_SETTLE, WIN_MAIN, 0);
    return AskUntil([&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
        return gSettled > settled && !gAsking;
    });
}

// The program puts the focus on the gadget, where the user's last step left it, once what it and the
// window manager did before (the last try's question gone) is done.
bool FocusOn(OtherClient& clock, bool windowManager, int gadget) {
    if (!ProgramAndWindowManagerDone(clock, windowManager)) return false;
    InAnyPass([gadget] { gui::SetActiveGadget(gadget); });
    return AskUntil([gadget] {
        const QWidget* target = gui::QtWidgetOfGadget(gadget);
        const QWidget* focus = QApplication::focusWidget();
        return target && focus && (focus == target || target->isAncestorOf(focus));
    });
}

// A point of the gadget on the screen, from its widget; false when the program did not tell it.
bool PointOn(int gadget, const std::function<QPoint(const QWidget&)>& where, QPoint& at) {
    bool found = false;
    return InAnyPass([&] {
        const QWidget* widget = gui::QtWidgetOfGadget(gadget);
        found = widget != nullptr;
        if (found) at = widget->mapToGlobal(where(*widget));
    }) && found;
}

QPoint RowCentre(const QWidget& widget) {
    const auto& list = static_cast<const QAbstractItemView&>(widget);
    return list.viewport()->mapTo(&widget, list.visualRect(list.model()->index(kTickedRow, 0)).center());
}

// The question up, active to Qt and with the X server's focus: its X window, else 0 (answered: none
// came, it was answered first).
xcb_window_t QuestionFocused(XUser& user, bool& answered) {
    const xcb_window_t question = QuestionUpOrAnswered([] { return gAnswered > 0; }, answered);
    if (!question || answered) return 0;
    return WaitUntilPolling("the X server's focus on the question", [&] { return user.Focus() == question; }, 10000) ? question : 0;
}

// Where the last of the "n"s typed from the time on went: it answered the question, or the question is
// still up with that many read and nothing held for them any more; noQuestion when neither came. The
// keys are counted, not timed apart: the X server's clock read by a property's change may lag behind
// the time it gives a key.
enum class KeyWent { answered, elsewhere, noQuestion };

KeyWent WhereTheKeyWent(xcb_timestamp_t typedFrom, int typed = 1) {
    KeyWent went = KeyWent::noQuestion;
    AskUntil([&] {
        // Answered, the box is hidden at once; the requester returns after its loop's last pass.
        const bool up = ActiveQuestion() && QApplication::activeModalWidget()->isVisible();
        if (gAnswered > 0) went = KeyWent::answered;
        else if (up && ProgramKeys().CountFrom(typedFrom, Qt::Key_N, true) >= typed && gui::internal::MsUntilTypeAheadBound() < 0)
            went = KeyWent::elsewhere;
        return went != KeyWent::noQuestion;
    });
    return went;
}

// After the answer: one question, answered "Nein", one run of the handler, the window as expected.
TryOutcome AnsweredNeinOnce(const std::string& name, const std::string& typed, const Window& expected) {
    if (!Settle()) return Failed(name + ": the program did not come back to its main loop" + Seen());
    int runs = 0;
    InAnyPass([&] { runs = gHandlerRuns; });
    const Window now = Looked();
    if (gAsked != 1 || gFirstAnswer != gui::ID_NO || runs != 1 || !(now == expected))
        return Failed(name + ": after the " + typed + " the question was to be asked once and answered Nein, with " + Described(expected) +
                      Seen());
    return TryOutcome::held;
}

// ---------------------------------------------------------------- an input, then its question

struct InputRow {
    std::string name;
    bool (*isTheInput)(int kind);   // the program: the event whose handler works and asks
    int focus;                      // the gadget the focus is on first (the field when -1)
    std::function<bool(XUser&)> give;   // false when it could not be given
    Window left;                        // the window as the input left it
};

std::function<bool(XUser&)> Key(xcb_keysym_t key) {
    return [key](XUser& user) { return user.Tap(key); };
}

std::function<bool(XUser&)> ClickOn(int gadget, const std::function<QPoint(const QWidget&)>& where, int times = 1) {
    return [=](XUser& user) {
        QPoint at;
        if (!PointOn(gadget, where, at)) return false;
        user.Click(at.x(), at.y(), times);
        return true;
    };
}

// A turn of the wheel towards the user over the gadget's middle: a combo box shows its next entry.
std::function<bool(XUser&)> WheelOn(int gadget) {
    return [gadget](XUser& user) {
        QPoint at;
        if (!PointOn(gadget, [](const QWidget& widget) { return widget.rect().center(); }, at)) return false;
        user.Wheel(at.x(), at.y(), false);
        return true;
    };
}

Window LeftWith(const std::function<void(Window&)>& change) {
    Window window{kFieldText, kChoices[0], 0, kTickedRow, false};
    if (change) change(window);
    return window;
}

std::vector<InputRow> InputRows() {
    const auto ticked = [](Window& w) { w.check = 1; };
    return {
        {"Return in a field of a window without a default button", [](int kind) { return KeyInWindow(kind, gui::VK_RETURN); }, GAD_FIELD,
         Key(XUser::kReturn), LeftWith(nullptr)},
        {"a tick by a click", [](int kind) { return GadgetEvent(kind, GAD_CHECK, gui::ET_LEFT_CLICK); }, -1,
         // The box itself, not the label right of it.
         ClickOn(GAD_CHECK, [](const QWidget& box) { return QPoint(8, box.height() / 2); }), LeftWith(ticked)},
        {"a tick by Space", [](int kind) { return GadgetEvent(kind, GAD_CHECK, gui::ET_LEFT_CLICK); }, GAD_CHECK, Key(' '),
         LeftWith(ticked)},
        {"a combo box's choice by Down", ChoiceChanged, GAD_COMBO, Key(XUser::kDown), LeftWith([](Window& w) { w.combo = kChoices[1]; })},
        {"a combo box's choice by a turn of the wheel", ChoiceChanged, -1, WheelOn(GAD_COMBO),
         LeftWith([](Window& w) { w.combo = kChoices[1]; })},
        {"Space on a list row's box", TickChanged, GAD_LIST, Key(' '), LeftWith([](Window& w) { w.rowTicked = true; })},
        {"a click on a button", [](int kind) { return GadgetEvent(kind, GAD_BUTTON, gui::ET_LEFT_CLICK); }, -1,
         ClickOn(GAD_BUTTON, [](const QWidget& button) { return button.rect().center(); }), LeftWith(nullptr)},
        {"a double click on a list row", [](int kind) { return GadgetEvent(kind, GAD_LIST, gui::ET_LEFT_DOUBLE_CLICK); }, -1,
         ClickOn(GAD_LIST, RowCentre, 2), LeftWith(nullptr)},
        {"F5 in the window", [](int kind) { return KeyInWindow(kind, gui::VK_F5); }, GAD_FIELD, Key(XUser::kF5), LeftWith(nullptr)},
    };
}

TryOutcome TryInput(XUser& user, OtherClient& clock, bool windowManager, const InputRow& row) {
    const std::string& name = row.name;
    if (const std::string notReady = FieldFocusedByUser(user, clock, windowManager, WIN_MAIN, GAD_FIELD); !notReady.empty())
        return Failed(name + ": " + notReady);
    if (!InAnyPass([&] { SetUp(Mode::askAfterWork, row.isTheInput, kFieldText); }))
        return Failed(name + ": the program did not set the window up");
    if (row.focus >= 0 && !FocusOn(clock, windowManager, row.focus))
        return Failed(name + ": the focus did not come to gadget " + std::to_string(row.focus));
    const xcb_timestamp_t before = clock.ServerTime();
    if (before == XCB_CURRENT_TIME) return Failed(name + ": the X server's time could not be read");
    const bool given = row.give(user) && user.Tap('n', kKeyAfterInputMs);
    user.MoveTo(kAside.x(), kAside.y());
    user.Sync();
    gInputGiven = true;
    if (!given) return Failed(name + ": the input or the \"n\" could not be given");
    // The "n" is with the X server now: after the work it would prove nothing.
    if (gWorkEnded) return TryOutcome::provedNothing;

    const std::string typed = "\"n\" typed " + std::to_string(kKeyAfterInputMs) + " ms after the input";
    switch (WhereTheKeyWent(before)) {
    case KeyWent::noQuestion: return Failed(name + ": no question came up after the input" + Seen());
    case KeyWent::elsewhere:
        return Failed(name + ": the " + typed + " did not answer the question its work asked; it went to the window behind" + Seen());
    case KeyWent::answered: break;
    }
    return AnsweredNeinOnce(name, typed, row.left);
}

// ---------------------------------------------------------------- Downs in a long list

TryOutcome TryDowns(XUser& user, OtherClient& clock, bool windowManager, const std::string& name) {
    if (const std::string notReady = FieldFocusedByUser(user, clock, windowManager, WIN_MAIN, GAD_FIELD); !notReady.empty())
        return Failed(name + ": " + notReady);
    if (!InAnyPass([] { SetUp(Mode::moveWorks, nullptr, ""); })) return Failed(name + ": the program did not set the window up");
    if (!FocusOn(clock, windowManager, GAD_LIST)) return Failed(name + ": the focus did not come to the list");
    const xcb_timestamp_t before = clock.ServerTime();
    if (before == XCB_CURRENT_TIME) return Failed(name + ": the X server's time could not be read");
    bool typed = true;
    for (int down = 0; down < kDowns && typed; ++down) typed = user.Tap(XUser::kDown, kDownPaceMs);
    user.Sync();
    if (!typed) return Failed(name + ": the keyboard has no Down");
    int64_t row = -1;
    int read = 0, runs = 0;
    const bool moved = WaitUntilPolling("the list's selection " + std::to_string(kDowns) + " rows on after the last Down", [&] {
        InAnyPass([&] {
            row = gui::GetGadgetState(GAD_LIST);
            read = ProgramKeys().CountFrom(before, Qt::Key_Down, true);
            runs = gHandlerRuns;
        });
        return row == kDowns && read == kDowns;
    }, kDownsDoneBoundMs);
    if (!moved)
        return Failed(name + ": " + std::to_string(kDownsDoneBoundMs / 1000) + " s after the last Down the list has row " +
                      std::to_string(row) + " selected, not " + std::to_string(kDowns) + "; the program read " + std::to_string(read) +
                      " Downs and the move's handler ran " + std::to_string(runs) + " times");
    if (!Settle()) return Failed(name + ": the program did not come back to its main loop" + Seen());
    return TryOutcome::held;
}

// ---------------------------------------------------------------- a click elsewhere before a timer

TryOutcome TryClickElsewhere(XUser& user, OtherClient& clock, bool windowManager, const std::string& name) {
    if (const std::string notReady = FieldFocusedByUser(user, clock, windowManager, WIN_MAIN, GAD_FIELD); !notReady.empty())
        return Failed(name + ": " + notReady);
    if (!InAnyPass([] { SetUp(Mode::timerLater, nullptr, ""); })) return Failed(name + ": the program did not set the window up");
    const QPoint button = GadgetCentreOnScreen(GAD_BUTTON), field = GadgetCentreOnScreen(GAD_FIELD);
    user.Click(button.x(), button.y());
    user.MoveTo(kAside.x(), kAside.y());
    user.Sync();
    const xcb_timestamp_t clicked = clock.ServerTime();
    if (clicked == XCB_CURRENT_TIME) return Failed(name + ": the X server's time could not be read");
    // The click on the button took the focus from the field.
    if (!AskUntil([] { return gHandlerRuns > 0 && QApplication::focusWidget() != gui::QtWidgetOfGadget(GAD_FIELD); }))
        return Failed(name + ": the button's handler did not run, or the field kept the focus" + Seen());
    xcb_timestamp_t now = XCB_CURRENT_TIME;
    if (!WaitUntilPolling("the X server's clock past the user's pause", [&] {
            now = clock.ServerTime();
            return now != XCB_CURRENT_TIME && ServerMsBetween(clicked, now) >= kClickElsewhereAfterMs;
        }, 10000))
        return Failed(name + ": the X server's time could not be read");
    user.Click(field.x(), field.y());
    user.MoveTo(kAside.x(), kAside.y());
    user.Sync();
    if (gTickCame || SteadyMs() - gTimerSetAt > kLatestClickBeforeTheTickMs) return TryOutcome::provedNothing;

    int ticksAtFocus = -1;
    if (!AskUntil([&] {
            ticksAtFocus = gTicksAtFieldFocus;
            return gTicks > 0;
        }))
        return Failed(name + ": the timer did not tick" + Seen());
    if (ticksAtFocus != 0)
        return Failed(name + ": the click into the field, " + std::to_string(kClickElsewhereAfterMs) + " ms after the button's, " +
                      (ticksAtFocus < 0 ? "never gave it the focus" : "gave it the focus only after the timer ticked") + Seen());

    bool answered = false;
    const xcb_window_t question = QuestionFocused(user, answered);
    if (answered) return Failed(name + ": the tick's question was answered before the user typed" + Seen());
    if (!question) return Failed(name + ": the tick's question did not come up with the X server's focus" + Seen());
    const xcb_timestamp_t focused = clock.ServerTime();
    const bool early = user.Tap('n', kGuardedKeyAfterFocusMs);
    user.Sync();
    if (!early) return Failed(name + ": the keyboard has no \"n\"");
    const xcb_timestamp_t typed = clock.ServerTime(), told = gTickedAt;
    if (told == XCB_CURRENT_TIME || focused == XCB_CURRENT_TIME || typed == XCB_CURRENT_TIME)
        return Failed(name + ": the X server's time could not be read");
    // The key came in the question's first second only when it was with the X server within a second
    // of the tick.
    if (ServerMsBetween(told, typed) >= kFirstSecondMs) return TryOutcome::provedNothing;
    const std::string first =
        "\"n\" typed " + std::to_string(ServerMsBetween(focused, typed)) + " ms after the tick's question had the focus";
    switch (WhereTheKeyWent(focused)) {
    case KeyWent::noQuestion: return Failed(name + ": the program never read the " + first + Seen());
    case KeyWent::answered:
        return Failed(name + ": the " + first + " answered it, though the user had clicked elsewhere before the tick" + Seen());
    case KeyWent::elsewhere: break;
    }
    std::string fieldText;
    if (!AskUntil([&] { return (fieldText = gui::GetGadgetText(GAD_FIELD)) == "n"; }))
        return Failed(name + ": the " + first + " did not reach the field" + Seen());

    // Seen for longer than a second, the question takes the "n".
    const bool late = user.Tap('n', (uint32_t)std::max<int64_t>(2, kAfterTheFirstSecondMs - ServerMsBetween(focused, typed)));
    user.Sync();
    if (!late) return Failed(name + ": the keyboard has no \"n\"");
    const std::string second = "\"n\" typed " + std::to_string(kAfterTheFirstSecondMs) + " ms after the tick's question had the focus";
    if (WhereTheKeyWent(focused, 2) != KeyWent::answered) return Failed(name + ": the " + second + " did not answer it" + Seen());
    Window expected = LeftWith(nullptr);
    expected.field = "n";
    return AnsweredNeinOnce(name, second, expected);
}

// ---------------------------------------------------------------- a question some time after the input

struct LaterQuestionRow {
    std::string name;
    Mode mode;
    bool (*isTheInput)(int kind);       // askAfterWork: the event whose handler asks
    bool bound;                         // handedOn: from the button's bound handler, else from the loop's code
    int hops;                           // handedOn: how often the work is handed on before it asks
    std::function<bool(XUser&)> give;   // false when it could not be given
    Window left;                        // the window as the input left it
};

TryOutcome TryLaterQuestion(XUser& user, OtherClient& clock, bool windowManager, const LaterQuestionRow& row) {
    const std::string& name = row.name;
    if (const std::string notReady = FieldFocusedByUser(user, clock, windowManager, WIN_MAIN, GAD_FIELD); !notReady.empty())
        return Failed(name + ": " + notReady);
    if (!InAnyPass([&] { SetUp(row.mode, row.isTheInput, kFieldText, row.bound, row.hops); }))
        return Failed(name + ": the program did not set the window up");
    const bool given = row.give(user);
    user.MoveTo(kAside.x(), kAside.y());
    user.Sync();
    gInputGiven = true;
    if (!given) return Failed(name + ": the input could not be given");
    bool answered = false;
    const xcb_window_t question = QuestionFocused(user, answered);
    if (answered) return Failed(name + ": the question was answered before the user typed" + Seen());
    if (!question) return Failed(name + ": the question did not come up with the X server's focus" + Seen());
    const xcb_timestamp_t focused = clock.ServerTime();
    const bool key = user.Tap('n', kKeyAfterFocusMs);
    user.Sync();
    if (!key) return Failed(name + ": the keyboard has no \"n\"");
    const xcb_timestamp_t typed = clock.ServerTime();
    if (focused == XCB_CURRENT_TIME || typed == XCB_CURRENT_TIME) return Failed(name + ": the X server's time could not be read");
    if (ServerMsBetween(focused, typed) > kLatestKeyAfterFocusMs) return TryOutcome::provedNothing;
    const std::string when = "\"n\" typed " + std::to_string(ServerMsBetween(focused, typed)) + " ms after the question had the focus";
    switch (WhereTheKeyWent(focused)) {
    case KeyWent::noQuestion: return Failed(name + ": the program never read the " + when + Seen());
    case KeyWent::elsewhere: return Failed(name + ": the " + when + " did not answer it: it was taken for the program's own" + Seen());
    case KeyWent::answered: break;
    }
    return AnsweredNeinOnce(name, when, row.left);
}

// ---------------------------------------------------------------- the cases

std::string WindowManagerName() {
    const char* named = std::getenv("ORVANE_INPUT_WM");
    return named && *named ? named : "none";
}

// Opens the window, runs the program's main loop while the user makes the tries of each case, and
// closes it.
void RunCases(const std::function<void(XUser&, OtherClient&, const std::string& windowManager)>& cases) {
    gui::OpenWindow(WIN_MAIN, 60, 60, 520, 420, "Adressen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::StringGadget(GAD_FIELD, 10, 10, 300, 24, "");
    gui::CheckBoxGadget(GAD_CHECK, 10, 44, 200, 24, "Nur Firmen");
    gui::ComboBoxGadget(GAD_COMBO, 10, 76, 200, 26, gui::COMBO_EDITABLE);
    for (const std::string& choice : kChoices) gui::AddGadgetItem(GAD_COMBO, -1, choice);
    gui::ButtonGadget(GAD_BUTTON, 230, 76, 140, 26, "Suchen");
    gui::ListIconGadget(GAD_LIST, 10, 112, 300, 290, "Name", 280, gui::LI_CHECKBOXES | gui::LI_FULL_ROW_SELECT);
    // A row beginning with "N": an "n" that reached the list would choose it.
    for (int row = 0; row < kRows; ++row) gui::AddGadgetItem(GAD_LIST, -1, row == 3 ? "Neumann" : "Kunde " + std::to_string(row + 1));
    gui::SetActiveGadget(GAD_FIELD);
    gui::BindGadgetEvent(GAD_BUTTON, [] {
        if (gButtonBound) OnButton();
    }, gui::ET_LEFT_CLICK);
    FieldFocusWatch watch;
    gui::QtWidgetOfGadget(GAD_FIELD)->installEventFilter(&watch);
    OtherClient programClock("", 0, 0, 10, 10);
    gProgramClock = &programClock;
    const std::string windowManager = WindowManagerName();
    RunProgramWithUserAtTheServer(OnEvent, [&](XUser& user, OtherClient& clock) { cases(user, clock, windowManager); });
    gProgramClock = nullptr;
    gui::CloseWindow(WIN_MAIN);
}

TEST(InputThenQuestion, TheKeyTypedAfterAnyInputAnswersTheQuestionItsWorkAsks) {
    RunCases([](XUser& user, OtherClient& clock, const std::string& windowManager) {
        for (const InputRow& row : InputRows())
            MakeTries(row.name, windowManager, kTries, [&] { return TryInput(user, clock, windowManager != "none", row); },
                      [] { Settle(); });
    });
}

TEST(InputThenQuestion, DownsInAListWhoseMovesWorkAreTakenAsTyped) {
    RunCases([](XUser& user, OtherClient& clock, const std::string& windowManager) {
        const std::string name = std::to_string(kDowns) + " Downs in a list whose every move works " + std::to_string(kMoveWorkMs) + " ms";
        MakeTries(name, windowManager, kTries, [&] { return TryDowns(user, clock, windowManager != "none", name); }, [] { Settle(); });
    });
}

TEST(InputThenQuestion, AClickElsewhereComesBeforeTheTimerOfTheClickBefore) {
    RunCases([](XUser& user, OtherClient& clock, const std::string& windowManager) {
        const std::string name = "a click into the field 0.4 s after a button that set a timer of 1.5 s";
        MakeTries(name, windowManager, kTries, [&] { return TryClickElsewhere(user, clock, windowManager != "none", name); },
                  [] { Settle(); });
    });
}

TEST(InputThenQuestion, WorkHandedOnAndAWheelsChoiceAskTheUsersQuestion) {
    RunCases([](XUser& user, OtherClient& clock, const std::string& windowManager) {
        const auto click = ClickOn(GAD_BUTTON, [](const QWidget& button) { return button.rect().center(); });
        const std::vector<LaterQuestionRow> rows = {
            {"a button's work handed on once, set by a click's handler", Mode::handedOn, nullptr, true, 1, click, LeftWith(nullptr)},
            {"a button's work handed on twice, set by a click's handler", Mode::handedOn, nullptr, true, 2, click, LeftWith(nullptr)},
            {"a button's work handed on once, by the loop's code", Mode::handedOn, nullptr, false, 1, click, LeftWith(nullptr)},
            {"a button's work handed on twice, by the loop's code", Mode::handedOn, nullptr, false, 2, click, LeftWith(nullptr)},
            {"a combo box's choice by a turn of the wheel", Mode::askAfterWork, ChoiceChanged, false, 1, WheelOn(GAD_COMBO),
             LeftWith([](Window& w) { w.combo = kChoices[1]; })},
        };
        for (const LaterQuestionRow& row : rows)
            MakeTries(row.name, windowManager, kTries, [&] { return TryLaterQuestion(user, clock, windowManager != "none", row); },
                      [] { Settle(); });
    });
}

}  // namespace
