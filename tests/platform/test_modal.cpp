// The modal window loop and the list chooser built on it, driven as the program's dialogs are.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "gui_input.h"
#include "gui_wait.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "window_owner.h"

namespace {

constexpr int WIN_DIALOG = 910;
constexpr int WIN_OTHER = 911;
constexpr int WIN_INNER = 912;
constexpr int GAD_LIST = 920, GAD_TAKE = 921, GAD_CANCEL = 922, GAD_SEARCH = 923, GAD_BUTTON = 924;
constexpr int GAD_FIRST_NAME = 925, GAD_OTHER_LIST = 926;

void CloseAll() {
    for (int window : {WIN_INNER, WIN_DIALOG, WIN_OTHER})
        if (gui::IsWindow(window)) gui::CloseWindow(window);
}

// A chooser window with three rows whose item data are 10, 20 and 30, in a list of that kind.
void OpenChooser(int owner = -1, int listKind = gui::GK_LIST_ICON, unsigned takeFlags = 0) {
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, owner);
    if (listKind == gui::GK_LIST_VIEW) gui::ListViewGadget(GAD_LIST, 5, 5, 290, 150);
    else if (listKind == gui::GK_TREE) gui::TreeGadget(GAD_LIST, 5, 5, 290, 150);
    else gui::ListIconGadget(GAD_LIST, 5, 5, 290, 150, "Name", 200, gui::LI_FULL_ROW_SELECT);
    for (int i = 1; i <= 3; ++i) gui::SetGadgetItemData(GAD_LIST, gui::AddGadgetItem(GAD_LIST, -1, "Zeile"), i * 10);
    gui::StringGadget(GAD_SEARCH, 5, 160, 100, 20, "");
    gui::ButtonGadget(GAD_TAKE, 110, 160, 80, 25, "Übernehmen", takeFlags);
    gui::ButtonGadget(GAD_CANCEL, 200, 160, 80, 25, "Abbrechen");
}

gui::ListChooser Chooser() {
    return {.window = WIN_DIALOG, .list = GAD_LIST, .takeButton = GAD_TAKE, .cancelButton = GAD_CANCEL};
}

Step Act(std::function<void()> action) { return InWindow(WIN_DIALOG, "Wahl", 1, std::move(action)); }

class ModalTest : public ::testing::Test {
protected:
    void SetUp() override { responder_ = gui::SetResponder(gui::Responder()); }
    void TearDown() override {
        gui::SetResponder(responder_);
        gui::SetModalHotKeyHandler(nullptr);
        CloseAll();
    }
    gui::Responder responder_;
};

TEST_F(ModalTest, LoopHandsOnTheWindowsGadgetsUntilTheHandlerStops) {
    gui::OpenWindow(WIN_OTHER, 10, 10, 100, 100, "Andere", gui::WF_TITLEBAR);
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_OTHER);
    gui::ButtonGadget(GAD_BUTTON, 5, 5, 80, 25, "Knopf");
    std::vector<int> seen;
    DriveModalSteps(
        [&] {
            gui::RunModalWindow(WIN_DIALOG, [&](int event) {
                seen.push_back(event == gui::EVENT_GADGET ? gui::EventGadget() : -event);
                return seen.size() < 2;
            });
        },
        {Act([] {
             gui::PostEvent(gui::EVENT_GADGET, WIN_OTHER, GAD_BUTTON, gui::ET_LEFT_CLICK);   // not its window
             gui::PostEvent(gui::EVENT_MENU, WIN_DIALOG, 5);                                 // not asked for
             ClickGadget(WIN_DIALOG, GAD_BUTTON);
         }),
         Act([] { ClickGadget(WIN_DIALOG, GAD_BUTTON); })},
        CloseAll);
    EXPECT_EQ(seen, (std::vector<int>{GAD_BUTTON, GAD_BUTTON}));
}

TEST_F(ModalTest, CloseBoxEndsTheLoopAndOtherEventsArriveWhenAskedFor) {
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    std::vector<int> seen;
    DriveModalSteps(
        [&] {
            gui::RunModalWindow(
                WIN_DIALOG,
                [&](int event) {
                    if (event == gui::EVENT_MENU) seen.push_back(gui::EventMenu());
                    return true;
                },
                gui::MODAL_GADGETS | gui::MODAL_OTHER_EVENTS);
        },
        {Act([] { gui::PostEvent(gui::EVENT_MENU, WIN_DIALOG, 7); }), Act([] { CloseBox(WIN_DIALOG); })}, CloseAll);
    EXPECT_EQ(seen, std::vector<int>{7});
}

TEST_F(ModalTest, HotKeysGoToTheHandlerOnlyWhenAskedForAndTheLoopGoesOn) {
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::ButtonGadget(GAD_BUTTON, 5, 5, 80, 25, "Knopf");
    std::vector<int> handled;
    gui::SetModalHotKeyHandler([&](int hotKey) { handled.push_back(hotKey); });
    for (unsigned events : {unsigned{gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS}, unsigned{gui::MODAL_GADGETS}}) {
        SCOPED_TRACE(events);
        handled.clear();
        std::vector<int> seen;
        DriveModalSteps(
            [&] {
                gui::RunModalWindow(WIN_DIALOG, [&](int event) {
                    seen.push_back(event);
                    return false;
                }, events);
            },
            {Act([] {
                gui::PostEvent(gui::EVENT_HOTKEY, -1, 3);
                ClickGadget(WIN_DIALOG, GAD_BUTTON);
            })},
            CloseAll);
        EXPECT_EQ(seen, std::vector<int>{gui::EVENT_GADGET});
        EXPECT_EQ(handled, events & gui::MODAL_HOT_KEYS ? std::vector<int>{3} : std::vector<int>{});
    }
}

TEST_F(ModalTest, AfterEachWaitRunsOnEveryWaitOnceTheEventIsDealtWithAndCanEndTheLoop) {
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::ButtonGadget(GAD_BUTTON, 5, 5, 80, 25, "Knopf");
    std::vector<int> log;   // -kind: the handler had it; kind: afterEachWait had it
    int timeouts = 0;
    bool stop = false;
    DriveModalSteps(
        [&] {
            gui::RunModalWindow(
                WIN_DIALOG,
                [&](int event) {
                    log.push_back(-event);
                    return true;
                },
                gui::MODAL_GADGETS, [&](int event) {
                    if (event == gui::EVENT_NONE) ++timeouts;
                    else log.push_back(event);
                    return !stop;
                });
        },
        {Act([] {
             gui::PostEvent(gui::EVENT_MENU, -1, 5);   // window-less: not for the handler
             ClickGadget(WIN_DIALOG, GAD_BUTTON);
         }),
         Act([&] { stop = true; })},
        CloseAll);
    EXPECT_EQ(log, (std::vector<int>{gui::EVENT_MENU, -gui::EVENT_GADGET, gui::EVENT_GADGET}));
    EXPECT_GT(timeouts, 0);
    EXPECT_TRUE(gui::IsWindow(WIN_DIALOG)) << "the loop ended without the close box";
}

TEST_F(ModalTest, ChooserGivesTheTakenRowOrThePreselectedID) {
    struct Case {
        const char* name;
        std::function<void()> action;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {"take button", [] { gui::SetGadgetState(GAD_LIST, 1); ClickGadget(WIN_DIALOG, GAD_TAKE); }, 20},
        {"double click", [] { gui::SetGadgetState(GAD_LIST, 2); ClickGadget(WIN_DIALOG, GAD_LIST, gui::ET_LEFT_DOUBLE_CLICK); }, 30},
        {"cancel", [] { gui::SetGadgetState(GAD_LIST, 1); ClickGadget(WIN_DIALOG, GAD_CANCEL); }, 99},
        {"close box", [] { gui::SetGadgetState(GAD_LIST, 1); CloseBox(WIN_DIALOG); }, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenChooser();
        int64_t result = 0;
        DriveModalSteps([&] { result = gui::RunListChooser(Chooser(), 99); }, {Act(c.action)}, CloseAll);
        EXPECT_EQ(result, c.expected);
        CloseAll();
    }
}

// Escape, wherever the focus is in a chooser, ends it as "Abbrechen" does: a row chosen is not taken.
// Return on that row takes it, as a double click does.
TEST_F(ModalTest, EscapeLeavesAChooserAsItsCancelAndReturnTakesTheRow) {
    struct Case {
        const char* name;
        int focus;
        KeyStroke key;
        int64_t expected;
    };
    const Case cases[] = {
        {"Escape in the list", GAD_LIST, {Qt::Key_Escape, "\x1b"}, 99},
        {"Escape in the search field", GAD_SEARCH, {Qt::Key_Escape, "\x1b"}, 99},
        {"Escape on a button", GAD_TAKE, {Qt::Key_Escape, "\x1b"}, 99},
        {"Return in the list", GAD_LIST, kReturnKey, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenChooser();
        int64_t result = 0;
        DriveModalSteps([&] { result = gui::RunListChooser(Chooser(), 99); },
                        {Act([&c] {
                            gui::SetGadgetState(GAD_LIST, 1);
                            gui::SetActiveGadget(c.focus);
                            PressKeys(gui::QtWidgetOfWindow(WIN_DIALOG), {c.key});
                        })},
                        CloseAll);
        EXPECT_EQ(result, c.expected);
        CloseAll();
    }
}

// The row that shows selected is the one keys act on. A list that takes the focus with none selected
// has Qt's current row on its first row all the same: Down or Up then selects the first row, not the
// one after Qt's, and Return takes it as a double click does. In a chooser that takes no double click,
// Return goes to the default button.
TEST_F(ModalTest, DownAndReturnInAChooserTakeTheRowThatShowsSelected) {
    const KeyStroke down{Qt::Key_Down, ""}, up{Qt::Key_Up, ""};
    struct Case {
        const char* name;
        int listKind;
        int selectedRow;   // -1: none
        bool takesDoubleClick;
        std::vector<KeyStroke> keys;
        int64_t expected;
    };
    const Case cases[] = {
        {"list icon, Down", gui::GK_LIST_ICON, -1, true, {down, kReturnKey}, 10},
        {"list icon, Up", gui::GK_LIST_ICON, -1, true, {up, kReturnKey}, 10},
        {"list view, Down", gui::GK_LIST_VIEW, -1, true, {down, kReturnKey}, 10},
        {"tree, Down", gui::GK_TREE, -1, true, {down, kReturnKey}, 10},
        {"list icon, Down from the second row", gui::GK_LIST_ICON, 1, true, {down, kReturnKey}, 30},
        {"no double click: Return presses the default button", gui::GK_LIST_ICON, -1, false, {down, kReturnKey}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenChooser(-1, c.listKind, c.takesDoubleClick ? 0u : unsigned(gui::BTN_DEFAULT));
        gui::ListChooser chooser = Chooser();
        chooser.takeOnDoubleClick = c.takesDoubleClick;
        int64_t result = 0;
        DriveModalSteps([&] { result = gui::RunListChooser(chooser, 99); },
                        {Act([&c] {
                            if (c.selectedRow >= 0) gui::SetGadgetState(GAD_LIST, c.selectedRow);
                            gui::SetActiveGadget(GAD_LIST);
                            PressKeys(gui::QtWidgetOfWindow(WIN_DIALOG), c.keys);
                        })},
                        CloseAll);
        EXPECT_EQ(result, c.expected);
        CloseAll();
    }
}

// Escape in an open combo box list closes that list alone; the dialog goes on until the next Escape.
// A window that runs no loop of its own is not closed by Escape.
TEST_F(ModalTest, EscapeInAnOpenComboListClosesOnlyTheList) {
    const KeyStroke escape{Qt::Key_Escape, "\x1b"};
    OpenChooser();
    const int combo = gui::ComboBoxGadget(gui::ANY, 5, 185, 100, 20);
    for (const char* item : {"eins", "zwei"}) gui::AddGadgetItem(combo, -1, item);
    auto* box = qobject_cast<QComboBox*>(gui::QtWidgetOfGadget(combo));
    ASSERT_NE(box, nullptr);
    int64_t result = 0;
    bool listClosed = false;
    DriveModalSteps([&] { result = gui::RunListChooser(Chooser(), 99); },
                    {Act([&] {
                         gui::SetActiveGadget(combo);
                         box->showPopup();
                         ASSERT_TRUE(box->view()->isVisible());
                         PressKeys(gui::QtWidgetOfWindow(WIN_DIALOG), {escape});
                         listClosed = !box->view()->isVisible();
                     }),
                     Act([&] {
                         EXPECT_TRUE(listClosed);
                         EXPECT_TRUE(gui::IsWindow(WIN_DIALOG));
                         PressKeys(gui::QtWidgetOfWindow(WIN_DIALOG), {escape});
                     })},
                    CloseAll);
    EXPECT_EQ(result, 99);
    CloseAll();

    gui::OpenWindow(WIN_OTHER, 10, 10, 200, 100, "Andere", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::ButtonGadget(GAD_BUTTON, 5, 5, 80, 25, "Knopf");
    gui::SetActiveGadget(GAD_BUTTON);
    TakeEventsThereNow();
    PressKeys(gui::QtWidgetOfWindow(WIN_OTHER), {escape});
    bool closeAsked = false;
    for (const gui::Event& e : EventsThereNow())
        if (e.kind == gui::EVENT_CLOSE_WINDOW) closeAsked = true;
    EXPECT_FALSE(closeAsked);
}

TEST_F(ModalTest, ChooserWithoutRowHintsAndWaitsSearchRefillsAndDoubleClickCanBeOff) {
    OpenChooser();
    std::vector<std::string> hints;
    gui::SetResponder([&](const gui::RequesterCall& call) {
        hints.push_back(call.text);
        gui::RequesterAnswer answer;
        answer.button = gui::ID_OK;
        return answer;
    });
    int refills = 0;
    gui::ListChooser chooser = Chooser();
    chooser.search = GAD_SEARCH;
    chooser.refill = [&] { ++refills; };
    chooser.takeOnDoubleClick = false;
    chooser.noRowHint = "Bitte wählen Sie eine Zeile aus!";
    int64_t result = 0;
    DriveModalSteps([&] { result = gui::RunListChooser(chooser, 5); },
                    {Act([] { gui::SetGadgetState(GAD_LIST, -1); ClickGadget(WIN_DIALOG, GAD_TAKE); }),
                     Act([] {
                         ClickGadget(WIN_DIALOG, GAD_SEARCH, gui::ET_CHANGE);
                         ClickGadget(WIN_DIALOG, GAD_SEARCH, gui::ET_FOCUS);   // not a change
                     }),
                     Act([] { gui::SetGadgetState(GAD_LIST, 0); ClickGadget(WIN_DIALOG, GAD_LIST, gui::ET_LEFT_DOUBLE_CLICK); }),
                     Act([] { ClickGadget(WIN_DIALOG, GAD_TAKE); })},
                    CloseAll);
    EXPECT_EQ(result, 10);
    EXPECT_EQ(hints, std::vector<std::string>{"Bitte wählen Sie eine Zeile aus!"});
    EXPECT_EQ(refills, 1);
}

// Every window opened over another names that window to the window manager, which then keeps it in
// front: a dialog or tool window whose transient parent is its owner. Without an owner, and with a
// minimise or maximise gadget (a window laid out like the main window), it stays a normal window,
// unless it opens while a loop runs: then it must stand in front of the loop's window.
TEST_F(ModalTest, WindowsOpenedOverAnotherNameTheirOwnerToTheWindowManager) {
    struct Case {
        const char* name;
        unsigned flags;
        int parent;          // -1: none given
        bool insideLoop;     // opened while WIN_OTHER runs its modal loop
        int owner;           // -1: the window manager is told of none
        Qt::WindowType type;
    };
    constexpr unsigned kDialog = gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU;
    const Case cases[] = {
        {"given owner", kDialog, WIN_OTHER, false, WIN_OTHER, Qt::Dialog},
        {"given owner, tool window", kDialog | gui::WF_TOOL, WIN_OTHER, false, WIN_OTHER, Qt::Tool},
        {"none given inside a modal loop", kDialog, -1, true, WIN_OTHER, Qt::Dialog},
        {"none given, no loop: a window of its own", kDialog, -1, false, -1, Qt::Window},
        {"given owner, maximise gadget", kDialog | gui::WF_MAXIMIZE_GADGET, WIN_OTHER, false, -1, Qt::Window},
        {"maximise gadget inside a modal loop", kDialog | gui::WF_MAXIMIZE_GADGET, -1, true, WIN_OTHER, Qt::Dialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui::OpenWindow(WIN_OTHER, 10, 10, 400, 300, "Haupt", kDialog);
        auto open = [&] { gui::OpenWindow(WIN_DIALOG, 20, 20, 200, 100, "Wahl", c.flags, c.parent); };
        if (c.insideLoop) {
            DriveModalSteps([] { gui::RunModalWindow(WIN_OTHER, [](int) { return true; }); },
                            {InWindow(WIN_OTHER, "Haupt", 1, open),
                             InWindow(WIN_OTHER, "Haupt", 1, [] { CloseBox(WIN_OTHER); })},   // shown by the loop's wait
                            CloseAll);
        } else {
            open();
            gui::WindowEvent();   // shown once the program waits
        }
        ASSERT_TRUE(gui::IsWindow(WIN_DIALOG));
        EXPECT_EQ(gui::ParentWindow(WIN_DIALOG), c.owner == -1 ? c.parent : c.owner);
        EXPECT_EQ(gui::QtWidgetOfWindow(WIN_DIALOG)->windowType(), c.type);
        ASSERT_NE(NativeWindowOf(WIN_DIALOG), nullptr);
        EXPECT_EQ(OwnerToWindowManager(WIN_DIALOG), c.owner == -1 ? nullptr : NativeWindowOf(c.owner));
        CloseAll();
    }
}

// A window opened while another is still being set up stands over that one: the window opened last
// is the active one at once, before the window manager has answered (until then Qt names the one
// before, which a progress window opened over a new dialog would take as its owner).
TEST_F(ModalTest, TheWindowOpenedLastIsTheActiveOneAtOnce) {
    constexpr unsigned kDialog = gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU;
    gui::OpenWindow(WIN_OTHER, 10, 10, 400, 300, "Haupt", kDialog);
    while (gui::WindowEvent() != gui::EVENT_NONE) {
    }
    gui::OpenWindow(WIN_DIALOG, 20, 20, 200, 100, "Wahl", kDialog, gui::GetActiveWindow());
    EXPECT_EQ(gui::GetActiveWindow(), WIN_DIALOG);
    gui::OpenWindow(WIN_INNER, 30, 30, 100, 80, "Fortschritt", kDialog | gui::WF_TOOL, gui::GetActiveWindow());
    EXPECT_EQ(gui::ParentWindow(WIN_INNER), WIN_DIALOG);
    EXPECT_EQ(OwnerToWindowManager(WIN_INNER), NativeWindowOf(WIN_DIALOG));
    // Closing it gives the activation back to the window it stood over.
    gui::CloseWindow(WIN_INNER);
    EXPECT_EQ(gui::GetActiveWindow(), WIN_DIALOG);
}

// When a window run over another closes, the window below gets the activation back from the window
// system, which Qt delivers after its timers. The stand-in user, run from a timer, acts on the window
// below only once it has it, as a user's keys come after it: a Tab there moves the focus among its
// fields, and the field reached is the one with the focus.
TEST_F(ModalTest, AStepAfterAnInnerWindowClosedFindsTheWindowBelowActive) {
    constexpr unsigned kDialog = gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU;
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", kDialog);
    gui::StringGadget(GAD_SEARCH, 5, 5, 100, 20, "");
    gui::StringGadget(GAD_FIRST_NAME, 5, 30, 100, 20, "");
    gui::ButtonGadget(GAD_BUTTON, 5, 60, 80, 25, "Knopf");
    int focusAfterTab = -1;
    DriveModalSteps(
        [&] {
            gui::RunModalWindow(WIN_DIALOG, [&](int) {
                if (gui::EventGadget() != GAD_BUTTON) return true;
                gui::OpenWindow(WIN_INNER, 20, 20, 200, 100, "Innen", kDialog, WIN_DIALOG);
                gui::RunModalWindow(WIN_INNER, [](int) { return true; });
                gui::CloseWindow(WIN_INNER);
                // The program then fills the window below until the steps' timer is due: it fires
                // before Qt delivers the activation the window system gave back meanwhile.
                WaitUntilPolling("the next step due", [] { return ModalStepDue(); });
                return true;
            });
        },
        {Act([] { ClickGadget(WIN_DIALOG, GAD_BUTTON); }),
         InWindow(WIN_INNER, "Innen", 2, [] { CloseBox(WIN_INNER); }),
         Act([&] {
             gui::SetActiveGadget(GAD_SEARCH);
             PressKeys(gui::QtWidgetOfWindow(WIN_DIALOG), {kTabKey});
             focusAfterTab = gui::GetActiveGadget();
             CloseBox(WIN_DIALOG);
         })},
        CloseAll);
    EXPECT_EQ(focusAfterTab, GAD_FIRST_NAME);
}

// A window that runs modally over other windows of ours without naming its owner would fall behind
// them: the layer reports it (the test programs' guard fails the test then).
TEST_F(ModalTest, AModalWindowThatWouldFallBehindWhatItBlocksIsReported) {
    struct Case {
        const char* name;
        std::function<void()> open;   // opens the windows before the loop of WIN_DIALOG
        bool nested;                  // WIN_INNER runs inside WIN_DIALOG's loop, opened with parent innerParent
        int innerParent;
        int reported;
    };
    constexpr unsigned kDialog = gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU;
    auto other = [](unsigned flags) { gui::OpenWindow(WIN_OTHER, 10, 10, 400, 300, "Haupt", kDialog | flags); };
    auto dialog = [](int parent, unsigned flags) {
        gui::OpenWindow(WIN_DIALOG, 20, 20, 200, 100, "Wahl", kDialog | flags, parent);
    };
    const Case cases[] = {
        {"alone", [&] { dialog(-1, 0); }, false, -1, 0},
        {"over a shown window, no owner", [&] { other(0); dialog(-1, 0); }, false, -1, 1},
        {"over a shown window, owned", [&] { other(0); dialog(WIN_OTHER, 0); }, false, -1, 0},
        {"over a hidden window, no owner", [&] { other(gui::WF_INVISIBLE); dialog(-1, 0); }, false, -1, 0},
        {"owned, but a normal window", [&] { other(0); dialog(WIN_OTHER, gui::WF_MAXIMIZE_GADGET); }, false, -1, 1},
        {"inner dialog owned by the outer one", [&] { other(0); dialog(WIN_OTHER, 0); }, true, -1, 0},
        // Opened over a window the loop blocks, and run over the loop's window without standing in front.
        {"inner dialog owned by the window below", [&] { other(0); dialog(WIN_OTHER, 0); }, true, WIN_OTHER, 2},
    };
    std::vector<std::string> faults;
    const gui::OwnerCheck guard = gui::SetOwnerCheck([&](const std::string& fault) { faults.push_back(fault); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        faults.clear();
        c.open();
        {
            const gui::ModalLoop outer(WIN_DIALOG);
            if (c.nested) {
                gui::OpenWindow(WIN_INNER, 30, 30, 100, 80, "Innen", kDialog, c.innerParent);
                const gui::ModalLoop inner(WIN_INNER);
            }
        }
        EXPECT_EQ(faults.size(), (size_t)c.reported) << (faults.empty() ? "" : faults[0]);
        CloseAll();
    }
    gui::SetOwnerCheck(guard);
}

// A click given while a window is set up (its fields being filled, the program busy) reaches the
// window's own loop; what the set-up itself caused (the change of a filled field) does not.
TEST_F(ModalTest, AClickGivenWhileTheWindowIsSetUpReachesItsLoop) {
    gui::OpenWindow(WIN_OTHER, 10, 10, 400, 300, "Haupt", gui::WF_TITLEBAR);
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_OTHER);
    gui::ButtonGadget(GAD_BUTTON, 5, 5, 80, 25, "Knopf");
    gui::StringGadget(GAD_SEARCH, 5, 40, 100, 20, "");
    gui::SetGadgetText(GAD_SEARCH, "gefüllt");
    // Shown, already modal, while it is still being set up, as a window that fills itself slowly is.
    const gui::ModalLoop settingUp(WIN_DIALOG);
    gui::ProcessPendingInput(0);
    QWidget* button = WidgetOf(GAD_BUTTON);
    ASSERT_NE(button, nullptr);
    SendMouse(button, QPoint(10, 10), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
    SendMouse(button, QPoint(10, 10), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 50);
    ASSERT_TRUE(gui::IsEventQueued(gui::EVENT_GADGET, WIN_DIALOG));
    std::vector<std::pair<int, int>> seen;   // gadget, type
    DriveModalSteps(
        [&] {
            gui::RunModalWindow(WIN_DIALOG, [&](int) {
                seen.emplace_back(gui::EventGadget(), gui::EventType());
                return true;
            });
        },
        {Act([] { CloseBox(WIN_DIALOG); })}, CloseAll);
    const auto count = [&](int gadget, int type) { return std::count(seen.begin(), seen.end(), std::make_pair(gadget, type)); };
    EXPECT_EQ(count(GAD_BUTTON, gui::ET_LEFT_CLICK), 1);
    EXPECT_EQ(count(GAD_SEARCH, gui::ET_CHANGE), 0) << "the change the set-up made is not the user's";
}

// A window that must not open is seen also when it is shown and closed again before the test's
// timers run: the call under test opens and closes it in one go.
TEST_F(ModalTest, AWindowThatMustNotOpenIsSeenWhenItWasShownOnlyForAMoment) {
    WindowMustNotOpen mustNot(WIN_DIALOG);
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::CloseWindow(WIN_DIALOG);
    EXPECT_TRUE(mustNot.Opened());
    WindowMustNotOpen neverOpened(WIN_INNER);
    EXPECT_FALSE(neverOpened.Opened());
}

// A window of the kind the user edits, with a field and a list that a click and keys would change.
void OpenEditedWindow() {
    gui::OpenWindow(WIN_OTHER, 10, 10, 400, 300, "Adresse", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::StringGadget(GAD_FIRST_NAME, 10, 10, 200, 22, "Hans");
    gui::ListIconGadget(GAD_OTHER_LIST, 10, 40, 300, 200, "Typ", 200, gui::LI_FULL_ROW_SELECT);
    for (const char* row : {"Kunde", "Lieferant", "Quelle"}) gui::AddGadgetItem(GAD_OTHER_LIST, -1, row);
    gui::SetGadgetState(GAD_OTHER_LIST, 0);
}

// What the blocked window took of a click and keys given to its field and to its list.
std::string WhatTheEditedWindowTook() {
    ClickAndType(GAD_FIRST_NAME, "QQ");
    ClickAndType(GAD_OTHER_LIST, "Q");
    std::string took;
    if (gui::GetGadgetText(GAD_FIRST_NAME) != "Hans") took += "the field holds \"" + gui::GetGadgetText(GAD_FIRST_NAME) + "\" ";
    if (gui::GetGadgetState(GAD_OTHER_LIST) != 0) took += "the list moved to row " + std::to_string(gui::GetGadgetState(GAD_OTHER_LIST)) + " ";
    if (QApplication::focusWidget() && QApplication::focusWidget()->window() == gui::QtWidgetOfWindow(WIN_OTHER))
        took += "it holds the focus ";
    return took;
}

// A window that a modal one blocks takes no click, focus or key from the user, however the window
// system delivers them (a window manager hands the focus to the window clicked): Qt refuses them, not
// only the program's own queue. The modal window may be one of the program's, a chooser or a box of
// Qt's own; once it has closed, the window below takes input again.
TEST_F(ModalTest, AWindowBlockedByAModalOneTakesNoClickFocusOrKey) {
    struct Case {
        const char* name;
        std::function<void(std::string& took)> run;   // runs the modal window, looking from inside
    };
    const auto lookThenClose = [](std::string& took) {
        return [&took] {
            took = WhatTheEditedWindowTook();
            CloseBox(WIN_DIALOG);
        };
    };
    const Case cases[] = {
        {"a window of the program's",
         [&](std::string& took) {
             gui::OpenWindow(WIN_DIALOG, 20, 20, 200, 100, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_OTHER);
             gui::StringGadget(GAD_SEARCH, 5, 5, 100, 20, "");
             DriveModalSteps([] { gui::RunModalWindow(WIN_DIALOG, [](int) { return true; }); },
                             {Act(lookThenClose(took))}, CloseAll);
         }},
        {"a chooser",
         [&](std::string& took) {
             OpenChooser(WIN_OTHER);
             DriveModalSteps([] { gui::RunListChooser(Chooser(), 0); }, {Act(lookThenClose(took))}, CloseAll);
         }},
        {"a message box of Qt's own",
         [&](std::string& took) {
             WhenReady("the message box", [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                       [&took] {
                           took = WhatTheEditedWindowTook();
                           if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
                       });
             gui::SetActiveWindow(WIN_OTHER);
             gui::MessageRequester("Hinweis", "Gleich geht es weiter.");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenEditedWindow();
        std::string took = "nothing looked at";
        c.run(took);
        EXPECT_EQ(took, "");
        // The modal window closed, the window below is the user's again.
        if (gui::IsWindow(WIN_DIALOG)) gui::CloseWindow(WIN_DIALOG);
        TakeEventsThereNow();
        EXPECT_NE(WhatTheEditedWindowTook(), "");
        CloseAll();
    }
}

// A key the window system sends to a window that a modal one blocks (a window manager may give it the
// focus for a moment as a question over the modal window closes) reaches the modal window in front:
// Qt alone drops it, and the letter is lost.
TEST_F(ModalTest, AKeyTheWindowSystemSendsToABlockedWindowReachesTheModalOneInFront) {
    OpenEditedWindow();
    gui::OpenWindow(WIN_DIALOG, 20, 20, 200, 100, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_OTHER);
    gui::StringGadget(GAD_SEARCH, 5, 5, 100, 20, "");
    std::string inFront, behind;
    DriveModalSteps([] { gui::RunModalWindow(WIN_DIALOG, [](int) { return true; }); },
                    {Act([&] {
                        gui::SetActiveGadget(GAD_SEARCH);
                        QWindow* blocked = gui::QtWidgetOfWindow(WIN_OTHER)->windowHandle();
                        for (const char* letter : {"x", "y"})
                            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                                QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                                    blocked, type, Qt::Key_X + (letter[0] - 'x'), Qt::NoModifier, letter);
                        QWindowSystemInterface::flushWindowSystemEvents();
                        inFront = gui::GetGadgetText(GAD_SEARCH);
                        behind = gui::GetGadgetText(GAD_FIRST_NAME);
                        CloseBox(WIN_DIALOG);
                    })},
                    CloseAll);
    EXPECT_EQ(inFront, "xy");
    EXPECT_EQ(behind, "Hans");
    CloseAll();
}

// Counts a window's shows and hides and notes the modality it had when it was first shown.
class ShowCount : public QObject {
public:
    explicit ShowCount(int window) { gui::QtWidgetOfWindow(window)->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && ++shows == 1) modalityAtFirstShow = static_cast<QWidget*>(watched)->windowModality();
        if (event->type() == QEvent::Hide) ++hides;
        return false;
    }
    int shows = 0, hides = 0;
    Qt::WindowModality modalityAtFirstShow = Qt::NonModal;
};

// A modal window is shown once, and already modal to Qt when it is: Qt and the window manager learn a
// window's modality when it is shown, and a window taken down and shown again to change it loses
// what is typed meanwhile and, under some window managers, its place.
TEST_F(ModalTest, AModalWindowIsShownOnceAndAlreadyModal) {
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void()> run;
    };
    const auto runDialog = [] { gui::RunModalWindow(WIN_DIALOG, [](int) { return true; }); };
    const Case cases[] = {
        {"a dialog opened shown",
         [] { gui::OpenWindow(WIN_DIALOG, 20, 20, 200, 100, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_OTHER); },
         runDialog},
        {"a dialog opened hidden and shown before its loop",
         [] {
             gui::OpenWindow(WIN_DIALOG, 20, 20, 200, 100, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_INVISIBLE, WIN_OTHER);
             gui::HideWindow(WIN_DIALOG, false);
         },
         runDialog},
        {"a chooser", [] { OpenChooser(WIN_OTHER); }, [] { gui::RunListChooser(Chooser(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenEditedWindow();
        TakeEventsThereNow();
        c.open();
        ShowCount count(WIN_DIALOG);
        int shows = -1, hides = -1;
        Qt::WindowModality now = Qt::NonModal;
        DriveModalSteps(c.run, {Act([&] {
                            shows = count.shows;
                            hides = count.hides;
                            now = gui::QtWidgetOfWindow(WIN_DIALOG)->windowModality();
                            CloseBox(WIN_DIALOG);
                        })},
                        CloseAll);
        EXPECT_EQ(shows, 1);
        EXPECT_EQ(hides, 0);
        EXPECT_EQ(count.modalityAtFirstShow, Qt::ApplicationModal);
        EXPECT_EQ(now, Qt::ApplicationModal);
        CloseAll();
    }
}

// A window shown before its loop started keeps the modality it was shown with, rather than being
// taken down and shown again: the caller is reported, and the windows its loop blocks take no input.
TEST_F(ModalTest, AWindowShownBeforeItsLoopIsReportedAndStillBlocksTheWindowBelow) {
    OpenEditedWindow();
    gui::OpenWindow(WIN_DIALOG, 20, 20, 200, 100, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_OTHER);
    TakeEventsThereNow();
    std::vector<std::string> faults;
    const gui::OwnerCheck guard = gui::SetOwnerCheck([&](const std::string& fault) { faults.push_back(fault); });
    ShowCount count(WIN_DIALOG);
    std::string took = "nothing looked at";
    DriveModalSteps([] { gui::RunModalWindow(WIN_DIALOG, [](int) { return true; }); },
                    {Act([&] {
                        took = WhatTheEditedWindowTook();
                        CloseBox(WIN_DIALOG);
                    })},
                    CloseAll);
    gui::SetOwnerCheck(guard);
    EXPECT_EQ(took, "");
    EXPECT_EQ(count.shows + count.hides, 0);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("\"Wahl\" was shown before its modal loop started"), std::string::npos) << faults[0];
}

// A window opened over one that the running loop blocks would be blocked too: it is reported.
TEST_F(ModalTest, AWindowOpenedOverOneTheLoopBlocksIsReported) {
    OpenEditedWindow();
    gui::OpenWindow(WIN_DIALOG, 20, 20, 200, 100, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_OTHER);
    std::vector<std::string> faults;
    const gui::OwnerCheck guard = gui::SetOwnerCheck([&](const std::string& fault) { faults.push_back(fault); });
    DriveModalSteps([] { gui::RunModalWindow(WIN_DIALOG, [](int) { return true; }); },
                    {Act([] {
                        gui::OpenWindow(WIN_INNER, 30, 30, 200, 100, "E-Mail schreiben", gui::WF_TITLEBAR | gui::WF_MAXIMIZE_GADGET, WIN_OTHER);
                        gui::CloseWindow(WIN_INNER);
                        gui::OpenWindow(WIN_INNER, 30, 30, 200, 100, "E-Mail schreiben", gui::WF_TITLEBAR | gui::WF_MAXIMIZE_GADGET);
                        gui::CloseWindow(WIN_INNER);
                        CloseBox(WIN_DIALOG);
                    })},
                    CloseAll);
    gui::SetOwnerCheck(guard);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("opens over window " + std::to_string(WIN_OTHER) + ", which the modal loop of window " +
                             std::to_string(WIN_DIALOG) + " blocks"),
              std::string::npos)
        << faults[0];
}

}  // namespace
