// On a real X server (the parent test starts Xvfb, with metacity or with no window manager, and sets
// DISPLAY, QT_QPA_PLATFORM=xcb and ORVANE_ORDER_WM): the user's input keeps its order and its pace. A
// user thread clicks and types through XTest, as a person does.
// - A window just opened by a double click; the program is held 0.3 s (its interface thread blocked)
//   while the user clicks into its text field, types a word at 2 ms a key and clicks a button of the
//   same window whose work opens a window, opens nothing, or asks a question. Once the program goes on,
//   the word stands whole in the field, the window is open, the question is up and unanswered.
// - Keys that move through a list or a form, typed faster than the work each begins, are taken
//   together: the handler, which works whenever what it shows changed, reaches the last row (the last
//   field, the whole text) soon after the last key, read on the X server's clock.
// A try whose input did not come as the case needs it (a busy machine) proves nothing and is made again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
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
constexpr int EVENT_HOLD = gui::EVENT_FIRST_CUSTOM + 1300, EVENT_END_TRY = gui::EVENT_FIRST_CUSTOM + 1301;
constexpr int kTries = 3;
constexpr int kFields = 4, kRows = 200;
constexpr int kHoldMs = 300;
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

// The speed cases: what the handler shows, how long its work takes, and when it last worked.
enum class Shows { row, focusedField, text };
Shows gShows = Shows::row;
int gWorkMs = 0;
bool gWatching = false;
std::string gShown;                 // what it showed last
int gWorks = 0;
int64_t gLongestWorkMs = 0;         // steady ms of its longest work: a busy machine stretches it
xcb_timestamp_t gLastWorkEnded = XCB_CURRENT_TIME;
OtherClient* gProgramClock = nullptr;
std::atomic<int> gFieldPresses{0};   // the user's presses that reached the first field

class PressCount : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) && watched->isWidgetType()) {
            const QWidget* field = gui::QtWidgetOfGadget(GAD_FIELD_1);
            const auto* to = static_cast<const QWidget*>(watched);
            if (field && (to == field || field->isAncestorOf(to))) ++gFieldPresses;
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
            gHolding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs));   // a busy machine holds the program
            gHolding = false;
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

// Works whenever what it shows has changed, as a pane that shows the selected row's details does.
void ShowWhatChanged() {
    const std::string now = NowShown();
    if (now == gShown) return;
    gShown = now;
    const int64_t began = gui::internal::SteadyMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(gWorkMs));
    gLongestWorkMs = std::max(gLongestWorkMs, gui::internal::SteadyMs() - began);
    ++gWorks;
    gLastWorkEnded = gProgramClock->ServerTime();
}

void OnEvent(int kind) {
    if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_TEMPLATES && gui::EventType() == gui::ET_LEFT_DOUBLE_CLICK) {
        RunLetterWindow();
        return;
    }
    if (!gWatching || kind != gui::EVENT_GADGET) return;
    const int gadget = gui::EventGadget(), type = gui::EventType();
    const bool watched = (gShows == Shows::row && gadget == GAD_ROWS && type == gui::ET_CHANGE) ||
                         (gShows == Shows::focusedField && gadget >= GAD_FIELD_1 && gadget < GAD_FIELD_1 + kFields && type == gui::ET_FOCUS) ||
                         (gShows == Shows::text && gadget == GAD_FIELD_1 && type == gui::ET_CHANGE);
    if (watched) ShowWhatChanged();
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
    gui::PostEvent(EVENT_HOLD, WIN_LETTER, 0);
    if (!WaitUntilPolling("the program held", [] { return gHolding.load(); }, 10000)) return Failed(name + ": the program was not held");
    user.Click(subject.x(), subject.y());
    const bool typed = user.TypeKeystrokes(XUser::Keystrokes(kWord), kWordPaceMs);
    user.Click(choose.x(), choose.y());
    user.MoveTo(kAside.x(), kAside.y());
    user.Sync();
    if (!typed) return Failed(name + ": the keyboard lacks a key of the word");
    if (!gHolding) return TryOutcome::provedNothing;   // the input came after the hold: it proves nothing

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

// ---------------------------------------------------------------- the pace

struct PaceRow {
    std::string name;
    Shows shows;
    int workMs;
    xcb_keysym_t key;   // 0: letters
    int keys;
    uint32_t paceMs;
    int boundMs;        // from the last key to the handler's last work, on the X server's clock
};

std::string Expected(const PaceRow& row) {
    switch (row.shows) {
    case Shows::row: return std::to_string(row.keys);
    case Shows::focusedField: return std::to_string(GAD_FIELD_1 + row.keys);
    case Shows::text: return std::string(row.keys, 'a');
    }
    return "";
}

TryOutcome TryPace(XUser& user, OtherClient& clock, bool windowManager, const PaceRow& row) {
    const std::string& name = row.name;
    const int start = row.shows == Shows::row ? GAD_ROWS : GAD_FIELD_1;
    const int pressesBefore = gFieldPresses;
    if (const std::string notReady = FieldFocusedByUser(user, clock, windowManager, WIN_MAIN, GAD_FIELD_1); !notReady.empty())
        return Failed(name + ": " + notReady);
    // The program focused the field before the click came: on a busy machine the click arrives later,
    // and would take the focus back from where the keys begin.
    if (!AskUntil([&] { return gFieldPresses > pressesBefore && gui::internal::MsUntilTypeAheadBound() < 0; }))
        return Failed(name + ": the click into the field did not reach it");
    // The program puts the focus where the keys begin once what the window manager did with the user's
    // click is done: a click it sends on late would take the focus back to the field.
    if (!ProgramAndWindowManagerDone(clock, windowManager)) return Failed(name + ": the program or the window manager did not answer");
    InAnyPass([&] {
        gui::SetGadgetState(GAD_ROWS, 0);
        gui::SetGadgetText(GAD_FIELD_1, "");
        gui::SetActiveGadget(start);
        gShows = row.shows;
        gWorkMs = row.workMs;
        gShown = NowShown();
        gWorks = 0;
        gLongestWorkMs = 0;
        gLastWorkEnded = XCB_CURRENT_TIME;
        gWatching = true;
    });
    if (!AskUntil([start] { return QApplication::focusWidget() == gui::QtWidgetOfGadget(start); }))
        return Failed(name + ": the focus did not come to gadget " + std::to_string(start));
    const xcb_timestamp_t before = clock.ServerTime();
    bool typed = true;
    for (int key = 0; key < row.keys && typed; ++key) typed = user.Tap(row.key ? row.key : 'a', key == 0 ? 2 : row.paceMs);
    user.Sync();
    const xcb_timestamp_t lastKey = clock.ServerTime();
    if (!typed || before == XCB_CURRENT_TIME || lastKey == XCB_CURRENT_TIME) return Failed(name + ": the keys could not be typed");
    const std::string expected = Expected(row);
    std::string shown, now;
    int works = 0;
    int64_t longest = 0;
    xcb_timestamp_t ended = XCB_CURRENT_TIME;
    const bool reached = WaitUntilPolling("the handler showing " + expected, [&] {
        InAnyPass([&] {
            shown = gShown;
            now = NowShown();
            works = gWorks;
            longest = gLongestWorkMs;
            ended = gLastWorkEnded;
        });
        return shown == expected && now == expected;
    }, 10000);
    std::string keys;
    InAnyPass([&] {
        gWatching = false;
        keys = ProgramKeys().Text();
    });
    const std::string seen = " (the handler worked " + std::to_string(works) + " times, showing \"" + shown + "\" last; the window shows \"" +
                             now + "\"; keys seen:" + keys + ")";
    if (!reached) return Failed(name + ": the handler never showed " + expected + seen);
    // The X server typed at the pace asked; a machine that stretched the handler's work proves nothing.
    if (ServerMsBetween(before, lastKey) > (int64_t)row.paceMs * row.keys * 3 / 2 + 200 || longest > row.workMs * 3 / 2)
        return TryOutcome::provedNothing;
    const int64_t behind = ServerMsBetween(lastKey, ended);
    std::printf("%s: shown %lld ms after the last key, the handler worked %d times\n", name.c_str(), (long long)behind, works);
    if (behind > row.boundMs)
        return Failed(name + ": the handler showed " + expected + " only " + std::to_string(behind) + " ms after the last key, not within " +
                      std::to_string(row.boundMs) + seen);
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
    gui::SetActiveGadget(GAD_FIELD_1);
    PressCount presses;
    qApp->installEventFilter(&presses);
    OtherClient programClock("", 0, 0, 10, 10);
    gProgramClock = &programClock;
    const std::string windowManager = WindowManagerName();
    RunProgramWithUserAtTheServer(OnEvent, [&](XUser& user, OtherClient& clock) { cases(user, clock, windowManager != "none", windowManager); });
    gProgramClock = nullptr;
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

TEST(InputOrder, KeysThatMoveThroughAListOrAFormGoOnTogether) {
    RunCases([](XUser& user, OtherClient& clock, bool windowManager, const std::string& wm) {
        const std::vector<PaceRow> rows = {
            {"Down 30 times at 40 ms, the row's work 60 ms", Shows::row, 60, XUser::kDown, 30, 40, 200},
            {"Down 50 times at 3 ms, the row's work 20 ms", Shows::row, 20, XUser::kDown, 50, 3, 200},
            {"Tab through four fields at 3 ms, the field's work 20 ms", Shows::focusedField, 20, XUser::kTab, kFields - 1, 3, 80},
            {"40 letters at 3 ms into a field, the text's work 20 ms", Shows::text, 20, 0, 40, 3, 80},
        };
        for (const PaceRow& row : rows)
            MakeTries(row.name, wm, kTries, [&] { return TryPace(user, clock, windowManager, row); }, [] { InAnyPass([] { gWatching = false; }); });
    });
}

}  // namespace
