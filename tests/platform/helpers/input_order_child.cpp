// On a real X server (the parent test starts Xvfb, with metacity or with no window manager, and sets
// DISPLAY, QT_QPA_PLATFORM=xcb and ORVANE_ORDER_WM): the user's input keeps its order and its pace. A
// user thread clicks and types through XTest, as a person does.
// - A window just opened by a double click; the program is held (its interface thread blocked until the
//   user's input is with the X server) while the user clicks into its text field, types a word at 2 ms
//   a key and clicks a button of the same window whose work opens a window, opens nothing, or asks a
//   question. Once the program goes on, the word stands whole in the field, the window is open, the
//   question is up and unanswered.
// - Keys that move through a list or a form (and letters typed into a field), typed while the program
//   is busy, are taken together: the handler, which works on every change event it gets, sees the last
//   row (field, text) and works a bounded number of times, whatever the machine.
// - A letter typed right after a move whose work asks goes to the question, the program busy or idle.
// - A click held behind a key whose window closes before its release leaves no button down.
// - A click on a list right after text typed into its search lands on the list that text made.
// A try whose input did not come as the case needs it (a busy machine) proves nothing and is made again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QObject>
#include <QWidget>

#include <xcb/xcb.h>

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
#include "interface_thread.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"
#include "platform/gui/gui_requester.h"
#include "x_program.h"
#include "x_user.h"

namespace {

constexpr int WIN_MAIN = 1300, WIN_LETTER = 1301, WIN_CHOOSER = 1302;
constexpr int GAD_TEMPLATES = 1310, GAD_ROWS = 1311, GAD_FIELD_1 = 1312;   // the fields: 1312 to 1315
constexpr int GAD_SUBJECT = 1320, GAD_OTHER = 1321, GAD_CHOOSE = 1322, GAD_ADDRESSES = 1323;
constexpr int WIN_TOOL = 1303, GAD_TOOL_ROWS = 1324, GAD_SEARCH = 1325, GAD_FOUND = 1326;
constexpr int EVENT_HOLD = gui::EVENT_FIRST_CUSTOM + 1300, EVENT_END_TRY = gui::EVENT_FIRST_CUSTOM + 1301,
              EVENT_OPEN_TOOL = gui::EVENT_FIRST_CUSTOM + 1302;
constexpr int kTries = 3;
constexpr int kFields = 4, kRows = 200;
constexpr uint32_t kWordPaceMs = 2;
const std::u32string kWord = U"Angebot 4711";
const QPoint kAside(1200, 60);   // on the screen's background

TryOutcome Failed(const std::string& what) {
    ADD_FAILURE() << what;
    return TryOutcome::failed;
}

// ---------------------------------------------------------------- the program

enum class Button { opensWindow, opensNothing, asks };
Button gButton = Button::opensNothing;
std::atomic<bool> gHolding{false}, gEndTry{false}, gAsking{false};
std::atomic<int> gButtonRuns{0}, gAnswered{0}, gLettersOpened{0};

// The pace cases: what the handler shows and how long its work takes.
enum class Shows { row, focusedField, text };
Shows gShows = Shows::row;
int gWorkMs = 0;
std::string gShown;                 // what it showed last
int gWorks = 0;
std::atomic<int> gFieldPresses{0};   // the user's presses that reached the first field
std::atomic<int> gFoundPresses{0};   // and the search's list
std::atomic<bool> gLetGo{false};     // the user's input of the case is with the X server: the hold ends

// What the main loop's handlers do in the running case.
enum class Watch { none, pace, question, closeTool, search };
Watch gWatch = Watch::none;

// The question cases: the field whose leaving asks (index from the first), or the row whose reaching asks.
struct Asks {
    bool list = false;
    int at = 0;
};
Asks gAsks;
bool gAsked = false;
std::vector<int> gAnswers;

// The search case: the names of the list, and the names its search shows.
const std::vector<std::string> kNames = {"Amann", "Kaiser", "Kramer", "Kruger 1", "Kruger 2", "Neumann"};
constexpr int kSearchWorkMs = 50;

class PressCount : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) && watched->isWidgetType()) {
            const auto* to = static_cast<const QWidget*>(watched);
            const auto reached = [to](int gadget) {
                const QWidget* widget = gui::QtWidgetOfGadget(gadget);
                return widget && (to == widget || widget->isAncestorOf(to));
            };
            if (reached(GAD_FIELD_1)) ++gFieldPresses;
            if (gui::IsGadget(GAD_FOUND) && reached(GAD_FOUND)) ++gFoundPresses;
        }
        return QObject::eventFilter(watched, event);
    }
};

void RunChooser() {
    gui::OpenWindow(WIN_CHOOSER, 160, 160, 300, 240, "Eine Adresse auswählen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_LETTER);
    gui::UseGadgetList(WIN_CHOOSER);
    gui::ListIconGadget(GAD_ADDRESSES, 10, 10, 280, 220, "Name", 260, gui::LI_FULL_ROW_SELECT);
    for (const char* name : {"Amann", "Berger", "Neumann"}) gui::AddGadgetItem(GAD_ADDRESSES, -1, name);
    gui::SetActiveGadget(GAD_ADDRESSES);
    const gui::ModalLoop loop(WIN_CHOOSER);
    while (gui::IsWindow(WIN_CHOOSER) && !gEndTry) {
        const int kind = gui::WaitWindowEvent(50);
        if (kind == gui::EVENT_CLOSE_WINDOW && gui::EventWindow() == WIN_CHOOSER) break;
    }
    gui::CloseWindow(WIN_CHOOSER);
}

void OnChoose() {
    ++gButtonRuns;
    switch (gButton) {
    case Button::opensWindow: RunChooser(); break;
    case Button::asks:
        gAsking = true;
        if (gui::MessageRequester("Adresse", "Soll die Adresse des Kunden übernommen werden?", gui::MB_YESNO | gui::MB_ICONQUESTION) != 0)
            ++gAnswered;
        gAsking = false;
        break;
    case Button::opensNothing: break;
    }
}

// A busy machine holds the program: it takes no event until the user's input of the case is with the
// X server (the sleep only paces the look at that state), however slowly the user's thread gets to it.
void HoldUntilLetGo() {
    gHolding = true;
    WaitUntilPolling("the user's input given while the program is held", [] { return gLetGo.load(); }, 10000);
    gHolding = false;
}

// The program is busy from now in the window's loop until LetTheProgramGo; false when it did not begin.
bool HoldTheProgram(int window = WIN_MAIN) {
    gLetGo = false;
    gui::PostEvent(EVENT_HOLD, window, 0);
    return WaitUntilPolling("the program held", [] { return gHolding.load(); }, 10000);
}

// Ends the hold once the user's input is with the X server; whether the program was held until then.
bool LetTheProgramGo() {
    const bool held = gHolding;
    gLetGo = true;
    return held;
}

// The letter window of a template, as the double click opens it: a field holds the focus, the subject
// field is the user's to click into.
void RunLetterWindow() {
    ++gLettersOpened;
    gui::OpenWindow(WIN_LETTER, 120, 120, 420, 120, "Vorlage: Angebot", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_MAIN);
    gui::UseGadgetList(WIN_LETTER);
    gui::StringGadget(GAD_OTHER, 10, 10, 300, 24, "");
    gui::StringGadget(GAD_SUBJECT, 10, 50, 300, 24, "");
    gui::ButtonGadget(GAD_CHOOSE, 320, 50, 40, 24, "…");
    gui::SetActiveGadget(GAD_OTHER);
    const gui::ModalLoop loop(WIN_LETTER);
    while (gui::IsWindow(WIN_LETTER) && !gEndTry) {
        const int kind = gui::WaitWindowEvent(50);
        if (kind == EVENT_HOLD) {
            HoldUntilLetGo();
        } else if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_CHOOSE && gui::EventType() == gui::ET_LEFT_CLICK) {
            OnChoose();
        } else if (kind == gui::EVENT_CLOSE_WINDOW && gui::EventWindow() == WIN_LETTER) {
            break;
        }
    }
    gui::CloseWindow(WIN_LETTER);
}

std::string NowShown() {
    switch (gShows) {
    case Shows::row: return std::to_string(gui::GetGadgetState(GAD_ROWS));
    case Shows::focusedField: return std::to_string(gui::GetActiveGadget());
    case Shows::text: return gui::GetGadgetText(GAD_FIELD_1);
    }
    return "";
}

// Works on every change event it gets, as the program's handlers do (the mail list shows the mail of
// the row each time).
void ShowOnEveryChange() {
    gShown = NowShown();
    std::this_thread::sleep_for(std::chrono::milliseconds(gWorkMs));
    ++gWorks;
}

void Ask() {
    gAsked = true;
    gAsking = true;
    gAnswers.push_back(gui::MessageRequester("Prüfung", "Soll weitergemacht werden?", gui::MB_YESNO | gui::MB_ICONQUESTION));
    gAsking = false;
}

void RefillFound() {
    std::this_thread::sleep_for(std::chrono::milliseconds(kSearchWorkMs));
    const std::string search = gui::GetGadgetText(GAD_SEARCH);
    gui::ClearGadgetItems(GAD_FOUND);
    for (const std::string& name : kNames)
        if (name.find(search) != std::string::npos) gui::AddGadgetItem(GAD_FOUND, -1, name);
}

void OpenToolWindow() {
    gui::OpenWindow(WIN_TOOL, 640, 300, 200, 160, "Werkzeug", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL, WIN_MAIN);
    gui::UseGadgetList(WIN_TOOL);
    gui::ListIconGadget(GAD_TOOL_ROWS, 5, 5, 190, 150, "Eintrag", 170, gui::LI_FULL_ROW_SELECT);
    for (const char* row : {"Eins", "Zwei", "Drei"}) gui::AddGadgetItem(GAD_TOOL_ROWS, -1, row);
    gui::UseGadgetList(WIN_MAIN);
}

void OnEvent(int kind) {
    if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_TEMPLATES && gui::EventType() == gui::ET_LEFT_DOUBLE_CLICK) {
        RunLetterWindow();
        return;
    }
    if (kind == EVENT_HOLD && gui::EventWindow() == WIN_MAIN) return HoldUntilLetGo();
    if (kind == EVENT_OPEN_TOOL) return OpenToolWindow();
    if (kind != gui::EVENT_GADGET) return;
    const int gadget = gui::EventGadget(), type = gui::EventType();
    switch (gWatch) {
    case Watch::pace:
        if ((gShows == Shows::row && gadget == GAD_ROWS && type == gui::ET_CHANGE) ||
            (gShows == Shows::focusedField && gadget >= GAD_FIELD_1 && gadget < GAD_FIELD_1 + kFields && type == gui::ET_FOCUS) ||
            (gShows == Shows::text && gadget == GAD_FIELD_1 && type == gui::ET_CHANGE))
            ShowOnEveryChange();
        return;
    case Watch::question:
        if (gAsked) return;
        if (gAsks.list ? gadget == GAD_ROWS && type == gui::ET_CHANGE && gui::GetGadgetState(GAD_ROWS) == gAsks.at
                       : gadget == GAD_FIELD_1 + gAsks.at && type == gui::ET_LOST_FOCUS)
            Ask();
        return;
    case Watch::closeTool:
        if (gadget == GAD_TOOL_ROWS && gui::IsWindow(WIN_TOOL)) gui::CloseWindow(WIN_TOOL);
        return;
    case Watch::search:
        if (gadget == GAD_SEARCH && type == gui::ET_CHANGE) RefillFound();
        return;
    case Watch::none: return;
    }
}

// ---------------------------------------------------------------- what the user sees

// Closes what the try left open (a question, the chooser, the letter window), back in the main loop.
bool EndTry() {
    gEndTry = true;
    gui::PostEvent(EVENT_END_TRY, WIN_MAIN, 0);
    const bool ended = AskUntil([] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
        return !gui::IsWindow(WIN_LETTER) && !gui::IsWindow(WIN_CHOOSER) && !gAsking;
    });
    gEndTry = false;
    return ended;
}

// ---------------------------------------------------------------- the order

struct OrderRow {
    std::string name;
    Button button;
};

TryOutcome TryOrder(XUser& user, OtherClient& clock, bool windowManager, const OrderRow& row) {
    const std::string& name = row.name;
    if (!ProgramAndWindowManagerDone(clock, windowManager)) return Failed(name + ": the program or the window manager did not answer");
    InAnyPass([&] {
        gButton = row.button;
        gButtonRuns = gAnswered = 0;
    });
    const QPoint templ = GadgetCentreOnScreen(GAD_TEMPLATES);
    const int opened = gLettersOpened;
    user.Click(templ.x(), templ.y(), 2);
    user.MoveTo(kAside.x(), kAside.y());
    user.Sync();
    if (!AskUntil([&] { return gLettersOpened > opened && gui::IsWindow(WIN_LETTER); }))
        return Failed(name + ": the double click opened no letter window");
    if (!WindowFocused(user, WIN_LETTER)) return Failed(name + ": the letter window did not get the focus");
    const QPoint subject = GadgetCentreOnScreen(GAD_SUBJECT), choose = GadgetCentreOnScreen(GAD_CHOOSE);

    // The program held; meanwhile the user clicks into the field, types, and clicks the button.
    if (!HoldTheProgram(WIN_LETTER)) return Failed(name + ": the program was not held");
    user.Click(subject.x(), subject.y());
    const bool typed = user.TypeKeystrokes(XUser::Keystrokes(kWord), kWordPaceMs);
    user.Click(choose.x(), choose.y());
    user.MoveTo(kAside.x(), kAside.y());
    user.Sync();
    const bool typedWhileHeld = LetTheProgramGo();
    if (!typed) return Failed(name + ": the keyboard lacks a key of the word");
    if (!typedWhileHeld) return TryOutcome::provedNothing;   // the input came after the hold: it proves nothing

    const std::string word = QString::fromStdU32String(kWord).toStdString();
    std::string field;
    const bool done = AskUntil([&] {
        field = gui::IsGadget(GAD_SUBJECT) ? gui::GetGadgetText(GAD_SUBJECT) : "(gone)";
        if (gButtonRuns == 0 || gui::internal::MsUntilTypeAheadBound() >= 0) return false;
        switch (row.button) {
        case Button::opensWindow: return gui::IsWindow(WIN_CHOOSER) && gui::QtWidgetOfWindow(WIN_CHOOSER)->isVisible();
        case Button::asks: return ActiveQuestion() != 0;
        case Button::opensNothing: return true;
        }
        return false;
    });
    const std::string seen = " (the field holds \"" + field + "\", the button's work ran " + std::to_string(gButtonRuns.load()) +
                             " times, the question was answered " + std::to_string(gAnswered.load()) + " times; keys seen:" +
                             [] {
                                 std::string keys;
                                 InAnyPass([&] { keys = ProgramKeys().Text(); });
                                 return keys;
                             }() + ")";
    if (!done) return Failed(name + ": the button's work did not come to its end with nothing held" + seen);
    if (field != word) return Failed(name + ": the word typed after the click into the field does not stand there whole" + seen);
    if (gAnswered > 0) return Failed(name + ": the question was answered by keys typed before it" + seen);
    if (!EndTry()) return Failed(name + ": the program did not come back to its main loop" + seen);
    return TryOutcome::held;
}

// ---------------------------------------------------------------- the user's focus

// The user clicked into the first field; then the program puts the focus on `start` once what the
// window manager did with that click is done (a click it sends on late would take the focus back).
std::string FocusFromTheUsersClick(XUser& user, OtherClient& clock, bool windowManager, int start) {
    const int pressesBefore = gFieldPresses;
    if (const std::string notReady = FieldFocusedByUser(user, clock, windowManager, WIN_MAIN, GAD_FIELD_1); !notReady.empty())
        return notReady;
    if (!AskUntil([&] { return gFieldPresses > pressesBefore && gui::internal::MsUntilTypeAheadBound() < 0; }))
        return "the click into the field did not reach it";
    if (!ProgramAndWindowManagerDone(clock, windowManager)) return "the program or the window manager did not answer";
    InAnyPass([&] {
        gui::SetGadgetState(GAD_ROWS, 0);
        for (int field = 0; field < kFields; ++field) gui::SetGadgetText(GAD_FIELD_1 + field, "");
        gui::SetActiveGadget(start);
    });
    if (!AskUntil([start] { return QApplication::focusWidget() == gui::QtWidgetOfGadget(start); }))
        return "the focus did not come to gadget " + std::to_string(start);
    return "";
}

// Nothing the user gave waits any more and the program has taken what it queued.
bool AllTaken() {
    return AskUntil([] { return gui::internal::MsUntilTypeAheadBound() < 0 && !gui::HasPendingEvent() && !gHolding; });
}

std::string KeysSeen() {
    std::string keys;
    InAnyPass([&] { keys = ProgramKeys().Text(); });
    return keys;
}

// ---------------------------------------------------------------- the pace

struct PaceRow {
    std::string name;
    Shows shows;
    int workMs;
    xcb_keysym_t key;   // 0: letters
    int keys;
    uint32_t paceMs;
};

constexpr int kMostWorks = 3;

std::string Expected(const PaceRow& row) {
    switch (row.shows) {
    case Shows::row: return std::to_string(row.keys);
    case Shows::focusedField: return std::to_string(GAD_FIELD_1 + row.keys);
    case Shows::text: return std::string(row.keys, 'a');
    }
    return "";
}

// Every key typed while the program is busy: once it goes on, the handler sees where the keys ended
// and works at most kMostWorks times, not once a key.
TryOutcome TryPace(XUser& user, OtherClient& clock, bool windowManager, const PaceRow& row) {
    const std::string& name = row.name;
    const int start = row.shows == Shows::row ? GAD_ROWS : GAD_FIELD_1;
    if (const std::string notReady = FocusFromTheUsersClick(user, clock, windowManager, start); !notReady.empty())
        return Failed(name + ": " + notReady);
    InAnyPass([&] {
        gShows = row.shows;
        gWorkMs = row.workMs;
        gShown = NowShown();
        gWorks = 0;
        gWatch = Watch::pace;
    });
    if (!HoldTheProgram()) return Failed(name + ": the program was not held");
    const xcb_timestamp_t before = clock.ServerTime();
    bool typed = true;
    for (int key = 0; key < row.keys && typed; ++key) typed = user.Tap(row.key ? row.key : 'a', key == 0 ? 2 : row.paceMs);
    user.Sync();
    const bool typedWhileHeld = LetTheProgramGo();
    if (!typed || before == XCB_CURRENT_TIME) return Failed(name + ": the keys could not be typed");
    // Every key read by the program (its release too), and what it held and queued taken.
    const int qtKey = row.key == XUser::kDown ? Qt::Key_Down : row.key == XUser::kTab ? Qt::Key_Tab : Qt::Key_A;
    const bool read = AskUntil([&] { return ProgramKeys().CountFrom(before, qtKey, true) >= row.keys; });
    const std::string expected = Expected(row);
    std::string shown, now;
    int works = 0;
    const bool reached = read && AllTaken() && AskUntil([&] {
        shown = gShown;
        now = NowShown();
        works = gWorks;
        return shown == expected && now == expected;
    });
    InAnyPass([] { gWatch = Watch::none; });
    if (!typedWhileHeld) return TryOutcome::provedNothing;   // the program went on before the last key
    const std::string seen = " (the handler worked " + std::to_string(works) + " times, showing \"" + shown +
                             "\" last; the window shows \"" + now + "\"; keys seen:" + KeysSeen() + ")";
    if (!reached) return Failed(name + ": the handler never showed " + expected + seen);
    if (works > kMostWorks) return Failed(name + ": the handler worked once a key, not on the keys together" + seen);
    return TryOutcome::held;
}

// ---------------------------------------------------------------- a letter after a move that asks

struct QuestionRow {
    std::string name;
    Asks asks;
    std::vector<xcb_keysym_t> moves;
};

struct Pace {
    std::string name;
    bool held;         // the program busy while the keys are typed; else idle
    uint32_t keyMs;
};

// The moves, then "n": the work of the last move asks, and the "n" answers "Nein", as it does when the
// program keeps up.
TryOutcome TryLetterAfterMove(XUser& user, OtherClient& clock, bool windowManager, const QuestionRow& row, const Pace& pace) {
    const std::string name = row.name + ", " + pace.name;
    const int start = row.asks.list ? GAD_ROWS : GAD_FIELD_1;
    if (const std::string notReady = FocusFromTheUsersClick(user, clock, windowManager, start); !notReady.empty())
        return Failed(name + ": " + notReady);
    InAnyPass([&] {
        gAsks = row.asks;
        gAsked = false;
        gAnswers.clear();
        gWatch = Watch::question;
    });
    if (pace.held && !HoldTheProgram()) return Failed(name + ": the program was not held");
    bool typed = true;
    for (size_t key = 0; key < row.moves.size() && typed; ++key) typed = user.Tap(row.moves[key], key == 0 ? 2 : pace.keyMs);
    typed = typed && user.Tap('n', pace.keyMs);
    user.Sync();
    const bool typedWhileHeld = !pace.held || LetTheProgramGo();
    if (!typed) return Failed(name + ": the keys could not be typed");
    std::vector<int> answers;
    std::string texts;
    const bool ended = AskUntil([&] {
        answers = gAnswers;
        texts.clear();
        for (int field = 0; field < kFields; ++field) texts += "\"" + gui::GetGadgetText(GAD_FIELD_1 + field) + "\" ";
        return gAsked && !gAsking && gui::internal::MsUntilTypeAheadBound() < 0;
    });
    const std::string seen = " (answers given: " + std::to_string(answers.size()) + ", the fields hold " + texts + "; keys seen:" +
                             KeysSeen() + ")";
    InAnyPass([] { gWatch = Watch::none; });
    if (!typedWhileHeld) {
        EndTry();
        return TryOutcome::provedNothing;
    }
    if (!ended) return Failed(name + ": the question was not answered by the \"n\" typed after the move" + seen);
    if (answers != std::vector<int>{gui::ID_NO}) return Failed(name + ": the question was not answered \"Nein\"" + seen);
    if (texts.find('n') != std::string::npos) return Failed(name + ": the \"n\" went into a field as well" + seen);
    return TryOutcome::held;
}

// ---------------------------------------------------------------- a click whose window goes

// The program busy, the user clicks into the field (which asks for work), types "x" and clicks a row
// of a tool window whose work closes it. Once all went on, no button is down and the "x" stands there.
TryOutcome TryClickIntoWindowThatGoes(XUser& user, OtherClient& clock, bool windowManager) {
    const std::string name = "a click on a tool window that closes it, behind a key held for a click's work";
    gui::PostEvent(EVENT_OPEN_TOOL, WIN_MAIN, 0);
    xcb_window_t tool = 0;
    if (!AskUntil([] { return gui::IsWindow(WIN_TOOL) && gui::QtWidgetOfWindow(WIN_TOOL)->isVisible(); }) ||
        !(tool = XWindowOf(WIN_TOOL)) ||
        !WaitUntilPolling("the tool window on the screen", [&] { return user.Sees(tool, windowManager); }, 10000))
        return Failed(name + ": the tool window did not come up");
    // The user is back in the main window before the program gets busy, the focus in the second field:
    // the click into the first moves it, and so asks for work.
    if (const std::string notReady = FocusFromTheUsersClick(user, clock, windowManager, GAD_FIELD_1 + 1); !notReady.empty())
        return Failed(name + ": " + notReady);
    const QPoint row = RowCentreOnScreen(GAD_TOOL_ROWS, 1);
    InAnyPass([] { gWatch = Watch::closeTool; });
    const QPoint field = GadgetCentreOnScreen(GAD_FIELD_1);
    if (!HoldTheProgram()) return Failed(name + ": the program was not held");
    user.Click(field.x(), field.y());
    const bool typed = user.Tap('x', 5);
    user.Click(row.x(), row.y());   // and the pointer stays there: a move would tell Qt the buttons anew
    user.Sync();
    const bool typedWhileHeld = LetTheProgramGo();
    if (!typed) return Failed(name + ": the key could not be typed");
    std::string text;
    Qt::MouseButtons buttons;
    const bool gone = AskUntil([&] {
        text = gui::GetGadgetText(GAD_FIELD_1);
        return !gui::IsWindow(WIN_TOOL) && gui::internal::MsUntilTypeAheadBound() < 0;
    });
    AskUntil([&] { return (buttons = QGuiApplication::mouseButtons()) == Qt::NoButton; });
    user.MoveTo(kAside.x(), kAside.y());
    InAnyPass([] {
        gWatch = Watch::none;
        if (gui::IsWindow(WIN_TOOL)) gui::CloseWindow(WIN_TOOL);
    });
    if (!typedWhileHeld) return TryOutcome::provedNothing;
    const std::string seen = " (the field holds \"" + text + "\"; keys seen:" + KeysSeen() + ")";
    if (!gone) return Failed(name + ": the click on the tool window's row did not close it" + seen);
    if (buttons != Qt::NoButton) return Failed(name + ": the left button is still down to the program after the click" + seen);
    if (text != "x") return Failed(name + ": the key typed after the click into the field is not there" + seen);
    return TryOutcome::held;
}

// ---------------------------------------------------------------- a click after a search

// The user clicks into the search, types a name and at once clicks the list's first row: the row is
// the first of the list the name made, and it stays selected.
TryOutcome TryClickAfterSearch(XUser& user, OtherClient& clock, bool windowManager) {
    const std::string name = "a click on the first row at once after a name typed into the list's search";
    if (const std::string notReady = FocusFromTheUsersClick(user, clock, windowManager, GAD_FIELD_1); !notReady.empty())
        return Failed(name + ": " + notReady);
    InAnyPass([] {
        gui::SetGadgetText(GAD_SEARCH, "");
        gui::ClearGadgetItems(GAD_FOUND);
        for (const std::string& row : kNames) gui::AddGadgetItem(GAD_FOUND, -1, row);
    });
    const QPoint first = RowCentreOnScreen(GAD_FOUND, 0);
    if (!AllTaken()) return Failed(name + ": the program did not take its own events");
    InAnyPass([] { gWatch = Watch::search; });
    const QPoint search = GadgetCentreOnScreen(GAD_SEARCH);
    const int pressesBefore = gFoundPresses;
    user.Click(search.x(), search.y());
    const bool typed = user.TypeKeystrokes(XUser::Keystrokes(U"Kruger"), 5);
    user.Click(first.x(), first.y());
    user.MoveTo(kAside.x(), kAside.y());
    user.Sync();
    if (!typed) return Failed(name + ": the keyboard lacks a key of the name");
    std::string searched, firstRow;
    int64_t selected = -2;
    // The click reached the list, and what it and the typing queued is taken.
    const bool done = AskUntil([&] { return gFoundPresses > pressesBefore; }) && AllTaken() && AskUntil([&] {
        searched = gui::GetGadgetText(GAD_SEARCH);
        firstRow = gui::CountGadgetItems(GAD_FOUND) > 0 ? gui::GetGadgetItemText(GAD_FOUND, 0) : "(none)";
        selected = gui::GetGadgetState(GAD_FOUND);
        return searched == "Kruger" && selected >= 0;
    });
    InAnyPass([] { gWatch = Watch::none; });
    const std::string seen = " (the search holds \"" + searched + "\", the first row is \"" + firstRow + "\", row " +
                             std::to_string(selected) + " is selected; keys seen:" + KeysSeen() + ")";
    if (!done) return Failed(name + ": the click selected no row of the list the name made" + seen);
    if (selected != 0 || firstRow != "Kruger 1") return Failed(name + ": the click selected another row" + seen);
    return TryOutcome::held;
}

// ---------------------------------------------------------------- the cases

std::string WindowManagerName() {
    const char* named = std::getenv("ORVANE_ORDER_WM");
    return named && *named ? named : "none";
}

void RunCases(const std::function<void(XUser&, OtherClient&, bool windowManager, const std::string& name)>& cases) {
    gui::OpenWindow(WIN_MAIN, 60, 60, 560, 460, "Vorlagen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::ListIconGadget(GAD_TEMPLATES, 10, 10, 240, 120, "Vorlage", 220, gui::LI_FULL_ROW_SELECT);
    gui::AddGadgetItem(GAD_TEMPLATES, -1, "Angebot");
    gui::ListIconGadget(GAD_ROWS, 10, 140, 240, 300, "Adresse", 220, gui::LI_FULL_ROW_SELECT);
    for (int row = 0; row < kRows; ++row) gui::AddGadgetItem(GAD_ROWS, -1, "Kunde " + std::to_string(row + 1));
    for (int field = 0; field < kFields; ++field) gui::StringGadget(GAD_FIELD_1 + field, 270, 10 + 40 * field, 260, 24, "");
    gui::StringGadget(GAD_SEARCH, 270, 180, 260, 24, "");
    gui::ListIconGadget(GAD_FOUND, 270, 214, 260, 226, "Name", 240, gui::LI_FULL_ROW_SELECT);
    gui::SetActiveGadget(GAD_FIELD_1);
    PressCount presses;
    qApp->installEventFilter(&presses);
    const std::string windowManager = WindowManagerName();
    RunProgramWithUserAtTheServer(OnEvent, [&](XUser& user, OtherClient& clock) { cases(user, clock, windowManager != "none", windowManager); });
    gui::CloseWindow(WIN_MAIN);
}

TEST(InputOrder, TextTypedAfterAClickIntoAFieldStandsThereBeforeALaterClicksWork) {
    RunCases([](XUser& user, OtherClient& clock, bool windowManager, const std::string& wm) {
        const std::vector<OrderRow> rows = {
            {"a click into the field, a word, a click on a button that opens a window, the program held", Button::opensWindow},
            {"a click into the field, a word, a click on a button that opens nothing, the program held", Button::opensNothing},
            {"a click into the field, a word, a click on a button that asks, the program held", Button::asks},
        };
        for (const OrderRow& row : rows)
            MakeTries(row.name, wm, kTries, [&] { return TryOrder(user, clock, windowManager, row); }, [] { EndTry(); });
    });
}

TEST(InputOrder, KeysTypedWhileTheProgramIsBusyBringTheHandlerOnce) {
    RunCases([](XUser& user, OtherClient& clock, bool windowManager, const std::string& wm) {
        const std::vector<PaceRow> rows = {
            {"Down 30 times at 40 ms, the row's work 60 ms on every change", Shows::row, 60, XUser::kDown, 30, 40},
            {"Down 50 times at 3 ms, the row's work 20 ms on every change", Shows::row, 20, XUser::kDown, 50, 3},
            {"Tab through four fields at 3 ms, the field's work 20 ms on every focus", Shows::focusedField, 20, XUser::kTab, kFields - 1, 3},
            {"40 letters at 3 ms into a field, the text's work 20 ms on every change", Shows::text, 20, 0, 40, 3},
        };
        for (const PaceRow& row : rows)
            MakeTries(row.name, wm, kTries, [&] { return TryPace(user, clock, windowManager, row); },
                      [] { InAnyPass([] { gWatch = Watch::none; }); });
    });
}

TEST(InputOrder, ALetterTypedAfterAMoveWhoseWorkAsksAnswersTheQuestion) {
    RunCases([](XUser& user, OtherClient& clock, bool windowManager, const std::string& wm) {
        const std::vector<QuestionRow> rows = {
            {"Tab n (leaving the first field asks)", {false, 0}, {XUser::kTab}},
            {"Tab Tab n (leaving the second field asks)", {false, 1}, {XUser::kTab, XUser::kTab}},
            {"Down n (row 1 asks)", {true, 1}, {XUser::kDown}},
            {"Down Down n (row 2 asks)", {true, 2}, {XUser::kDown, XUser::kDown}},
        };
        const std::vector<Pace> paces = {
            {"the program busy, 5 ms a key", true, 5},
            {"the program idle, 30 ms a key", false, 30},
            {"the program idle, 2 ms a key", false, 2},
        };
        for (const Pace& pace : paces)
            for (const QuestionRow& row : rows)
                MakeTries(row.name + ", " + pace.name, wm, kTries,
                          [&] { return TryLetterAfterMove(user, clock, windowManager, row, pace); }, [] { EndTry(); });
    });
}

TEST(InputOrder, AClickComesOutWholeAndAfterTheWorkOfWhatWasTypedBeforeIt) {
    RunCases([](XUser& user, OtherClient& clock, bool windowManager, const std::string& wm) {
        MakeTries("a click on a tool window that closes it", wm, kTries,
                  [&] { return TryClickIntoWindowThatGoes(user, clock, windowManager); }, [] { InAnyPass([] { gWatch = Watch::none; }); });
        MakeTries("a click on the first row after a search", wm, kTries, [&] { return TryClickAfterSearch(user, clock, windowManager); },
                  [] { InAnyPass([] { gWatch = Watch::none; }); });
    });
}

}  // namespace
