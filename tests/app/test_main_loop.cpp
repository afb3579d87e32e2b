// The main event loop, driven headless: events are posted or typed, the loop runs pass by pass, and
// the operations it calls are recorded through its hook table.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "addresses/type_ahead.h"
#include "app/main_loop.h"
#include "app/search_window.h"
#include "core/numbers/gadgets_app.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "dispatch_recorder.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "platform/process/process.h"
#include "scripted_responder.h"
#include "started_app.h"
#include "users/rights.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "modal_steps.h"

namespace fs = std::filesystem;

namespace {

// What the stand-ins of the seams saw.
int searchOpened = 0, searchClosed = 0, reloads = 0, watchTicks = 0, widthsSaved = 0;
// One entry per stored file: path, kunde and projekt.
std::vector<std::tuple<std::string, int64_t, int64_t>> imports;

// Gives each test an open main window and a hook table whose operations merely count or record.
// Tests put events in the queue, let MainLoopPass or RunUntilIdle handle them, and then read the
// counters. The counters are globals, so SetUp resets them, and TearDown clears windows, timer,
// queue, hooks and clock for the next test.
class MainLoopTest : public testing::Test {
protected:
    void SetUp() override {
        RestoreSubsystems();
        gui::OpenWindow(WIN_MAIN, 0, 0, 800, 500, "Main", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        searchOpened = searchClosed = reloads = watchTicks = widthsSaved = 0;
        imports.clear();
        // The comma expression counts the call and then returns the 0 that the hook's signature
        // asks for.
        gDispatch.OpenSearchWindow = [] { return ++searchOpened, 0; };
        gDispatch.CloseSearchWindow = [] { return ++searchClosed, 0; };
        gDispatch.ReloadAllData = [] { return ++reloads, 0; };
        gDispatch.ProcessWatch_OnFinished = [] { return ++watchTicks, 0; };
        gDispatch.SaveColumnWidths = [] { return ++widthsSaved, 0; };
        // The four trailing numbers are ignored, as the tests judge an import by file, kunde and
        // projekt.
        gDispatch.ImportDokument = [](const std::string& file, int64_t kunde, int64_t projekt, int64_t, int64_t,
                                        int64_t, int64_t) {
            imports.emplace_back(file, kunde, projekt);
            return int64_t{0};
        };
    }
    void TearDown() override {
        // The thread calls through the hook table, so it has to end before the hooks are restored
        // below. A test that stopped at a failed ASSERT may have left it running.
        if (gUpdateCheckThread.joinable()) gUpdateCheckThread.join();
        // The main window closes last, after the windows that may belong to it. Tests close some
        // of them themselves, hence the check.
        for (int window : {WIN_SEARCH, WIN_HINT, WIN_MAIN})
            if (gui::IsWindow(window)) gui::CloseWindow(window);
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_UPDATE_OFFER);
        // Closing windows may queue further events, so the queue is emptied after that; leftovers
        // would reach the next test.
        while (gui::WindowEvent() != gui::EVENT_NONE) {
        }
        RestoreSubsystems();
        // Harmless for tests that kept the real clock, needed after one that set a manual clock.
        clk::SetReal();
    }

    // Runs enough passes for every queued event (each pass takes one; an empty one waits 5 ms).
    static void RunUntilIdle() {
        // Twenty passes are the upper bound, so a test that queues more events has to call this
        // again. The loop also stops once the main window is gone.
        for (int pass = 0; pass < 20 && gui::IsWindow(WIN_MAIN); ++pass) MainLoopPass(5);
    }

    // A key pressed and let go in the main window (or another), as the window system delivers it.
    static void TapKey(int qtKey, int window = WIN_MAIN) {
        PressKeys(gui::QtWidgetOfWindow(window), {{qtKey, ""}});
    }
};

TEST_F(MainLoopTest, TimerPostedWhileAModalWindowRunsIsHandledAfterwards) {
    gui::OpenWindow(900, 0, 0, 200, 100, "Dialog", gui::WF_TITLEBAR, WIN_MAIN);
    {
        // The inner block ends the modal loop before the dialog window itself is closed.
        gui::ModalLoop modal(900);
        gui::PostTimerEvent(WIN_MAIN, TIMER_PROCESS_WATCH);
        // Takes what the dialog's loop is offered and fails if the timer is among it. The event
        // has to stay queued, since dropping it would leave watchTicks at 0 further down.
        TakeEventsThereNow([](int kind) { EXPECT_NE(kind, gui::EVENT_TIMER) << "the dialog's loop does not take it"; });
    }
    gui::CloseWindow(900);
    EXPECT_EQ(watchTicks, 0);
    MainLoopPass(50);
    EXPECT_EQ(watchTicks, 1);
}

TEST_F(MainLoopTest, F9AsksAndReloadsOnYesOnly) {
    const std::pair<int, int> cases[] = {{gui::ID_YES, 1}, {gui::ID_NO, 0}, {gui::ID_CANCEL, 0}};
    for (const auto& [answer, expectedReloads] : cases) {
        // Each answer starts from zero, so the count shows what this answer alone caused.
        reloads = 0;
        ScriptedResponder responder;
        responder.ExpectMessage("Daten neu laden", "Sollen alle Daten neu geladen werden?", answer,
                                gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
        TapKey(Qt::Key_F9);
        RunUntilIdle();
        EXPECT_EQ(reloads, expectedReloads) << answer;
        // Nothing pending proves that the question was really asked; for No and Cancel a reload
        // count of 0 alone would not show it.
        EXPECT_EQ(responder.Pending(), 0u);
    }
    // Without a key press nothing is asked (the responder would fail the test).
    ScriptedResponder quiet;
    // The timer event gives the pass something to handle, so the check covers a working pass and
    // not just an idle one.
    gui::PostTimerEvent(WIN_MAIN, TIMER_PROCESS_WATCH);
    MainLoopPass(50);
    EXPECT_EQ(reloads, 0);
}

TEST_F(MainLoopTest, F5OpensTheSearchWindowAndEscClosesIt) {
    RestoreMainWindowOperations();   // the real search window
    TapKey(Qt::Key_F5);
    RunUntilIdle();
    ASSERT_TRUE(gui::IsWindow(WIN_SEARCH));
    EXPECT_EQ(gui::GetWindowTitle(WIN_SEARCH), "Suchen");
    // The key goes to the search window this time, so the loop must accept F5 from there without
    // closing or failing.
    TapKey(Qt::Key_F5, WIN_SEARCH);   // already open: stays as it is
    RunUntilIdle();
    EXPECT_TRUE(gui::IsWindow(WIN_SEARCH));
    TapKey(Qt::Key_Escape, WIN_SEARCH);
    RunUntilIdle();
    EXPECT_FALSE(gui::IsWindow(WIN_SEARCH));

    // The close box of the search window closes it as Esc does.
    TapKey(Qt::Key_F5);
    RunUntilIdle();
    ASSERT_TRUE(gui::IsWindow(WIN_SEARCH));
    // The event is posted directly in place of a click on the close box, so one pass is enough to
    // handle it.
    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_SEARCH, 0);
    MainLoopPass(50);
    EXPECT_FALSE(gui::IsWindow(WIN_SEARCH));
    EXPECT_TRUE(gui::IsWindow(WIN_MAIN));
}

// A key is an event of its own: a menu item before or after it neither hides nor repeats it, and a
// held key acts once.
TEST_F(MainLoopTest, AKeyActsOnceBesideMenuItemsAndWhileHeld) {
    RecordSubsystems();   // the real dispatch, with the operations it would call recorded
    for (int item : {MENU_NUTZER_BEARBEITEN, MENU_ADRESSE_NEU, MENU_ADRESSE_DASHBOARD}) {
        SCOPED_TRACE("item " + std::to_string(item));
        // Reset per menu item, so that each round expects exactly one opening from its single key
        // press.
        searchOpened = 0;
        // The same menu item is queued on both sides of the key. If the loop kept the last key
        // while handling menu events, the second item would open the search again and the count
        // would be 2.
        gui::PostEvent(gui::EVENT_MENU, WIN_MAIN, item);
        TapKey(Qt::Key_F5);
        gui::PostEvent(gui::EVENT_MENU, WIN_MAIN, item);
        RunUntilIdle();
        EXPECT_EQ(searchOpened, 1);
    }
    searchOpened = 0;
    QWidget* main = gui::QtWidgetOfWindow(WIN_MAIN);
    SendKey(main, QEvent::KeyPress, Qt::Key_F5, "");
    // One real press and three repeats, as a held key delivers them, must count as one opening.
    for (int repeat = 0; repeat < 3; ++repeat) SendKeyRepeat(main, Qt::Key_F5);
    RunUntilIdle();
    EXPECT_EQ(searchOpened, 1) << "held down";
    // Letting go is an event of its own and must not act a second time.
    SendKey(main, QEvent::KeyRelease, Qt::Key_F5, "");
    RunUntilIdle();
    EXPECT_EQ(searchOpened, 1) << "let go";
}

// One Escape does one thing. A row opened from the search (here a stand-in for the address window, a
// window with its own loop) closes by Escape, and the search window stays open with its text, whether
// the key was let go in that window or only after it closed.
TEST_F(MainLoopTest, EscapeThatClosesAWindowOpenedFromTheSearchLeavesTheSearchOpen) {
    // A constexpr constant can be used in the lambdas below without capturing it.
    constexpr int kRecordWindow = 900;
    RestoreMainWindowOperations();   // the real search window
    TapKey(Qt::Key_F5);
    RunUntilIdle();
    ASSERT_TRUE(gui::IsWindow(WIN_SEARCH));
    // The text serves as a marker: a search window that was closed and opened again would not be
    // expected to show it.
    gui::SetGadgetText(GAD_SEARCH_TEXT, "nord");
    // Stands in for opening a record: the call does not return until the window's own loop has
    // ended, so the main loop's pass is held up inside it.
    gDispatch.DispatchMainGadgetEvent = [] {
        gui::OpenWindow(kRecordWindow, 0, 0, 300, 200, "Adresse", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_MAIN);
        // The text field gets the focus, so Escape arrives while a control of the window is
        // active.
        gui::SetActiveGadget(gui::StringGadget(gui::ANY, 5, 5, 200, 20, ""));
        gui::RunModalWindow(kRecordWindow, [](int) { return true; });
        gui::CloseWindow(kRecordWindow);
    };
    for (bool letGoInTheWindow : {true, false}) {
        SCOPED_TRACE(letGoInTheWindow ? "let go in the window" : "let go after it closed");
        // The first function posts the double click and runs the pass that blocks in the record
        // window. The step then sends Escape into that window, which lets the pass return. The
        // last function closes the window.
        DriveModalSteps(
            [] {
                gui::PostEvent(gui::EVENT_GADGET, WIN_MAIN, GAD_ADRESSE_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                MainLoopPass(50);
            },
            {InWindow(kRecordWindow, "Adresse", 1, [letGoInTheWindow] {
                QWidget* window = gui::QtWidgetOfWindow(kRecordWindow);
                SendKey(window, QEvent::KeyPress, Qt::Key_Escape, "\x1b");
                if (letGoInTheWindow) SendKey(window, QEvent::KeyRelease, Qt::Key_Escape, "\x1b");
            })},
            [] { gui::CloseWindow(kRecordWindow); });
        EXPECT_FALSE(gui::IsWindow(kRecordWindow));
        // In the second round the release arrives after the record window has gone, so it reaches
        // the main window. Treating a release as an Escape would close the search here.
        if (!letGoInTheWindow) SendKey(gui::QtWidgetOfWindow(WIN_MAIN), QEvent::KeyRelease, Qt::Key_Escape, "\x1b");
        RunUntilIdle();
        EXPECT_TRUE(gui::IsWindow(WIN_SEARCH));
        EXPECT_EQ(gui::GetGadgetText(GAD_SEARCH_TEXT), "nord");
    }
    // An Escape in another window that the main loop serves (the compose window, a hint) is that
    // window's; one in the main window closes the search window.
    gui::OpenWindow(kRecordWindow, 0, 0, 300, 200, "Hinweis", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    PressKeys(gui::QtWidgetOfWindow(kRecordWindow), {{Qt::Key_Escape, "\x1b"}});
    RunUntilIdle();
    EXPECT_TRUE(gui::IsWindow(WIN_SEARCH));
    gui::CloseWindow(kRecordWindow);
    PressKeys(gui::QtWidgetOfWindow(WIN_MAIN), {{Qt::Key_Escape, "\x1b"}});
    RunUntilIdle();
    EXPECT_FALSE(gui::IsWindow(WIN_SEARCH));
}

// Walks through the two timers with a manual clock: the first starts the check on its own thread,
// the second makes the offer afterwards. No real time has to pass.
TEST_F(MainLoopTest, UpdateCheckThreadThenOneOfferTenSecondsLater) {
    clk::SetManual(0, clk::MakeDate(2024, 5, 17, 10, 0, 0));
    // Atomic because the check's thread writes it while the test thread reads it. Both counters
    // are static so that lambdas without captures can reach them, which is why they are reset by
    // hand.
    static std::atomic<int> checks;
    static int offers;
    checks = 0;
    offers = 0;
    gDispatch.CheckForUpdate = [](int) { ++checks; };   // runs on the check's own thread
    gDispatch.OfferUpdate = [] { ++offers; };
    gui::AddWindowTimer(WIN_MAIN, TIMER_UPDATE_CHECK, 30000);
    // Moves the clock exactly to the moment the timer is due.
    clk::Advance(30000);
    RunUntilIdle();
    ASSERT_TRUE(gUpdateCheckThread.joinable());
    // After the join the check has surely run, so its count can be compared without a race.
    gUpdateCheckThread.join();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(offers, 0);
    // The clock reads 40, 50, 60 and 70 seconds in turn. A check timer that kept repeating would
    // be due again at 60, and a repeating offer timer would raise offers above 1.
    for (int step = 0; step < 4; ++step) {   // 40 s more: timer 1 does not return, timer 2 fires once
        clk::Advance(10000);
        RunUntilIdle();
    }
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(offers, 1);
    // The test joined the thread above, so a joinable one here would mean that a second check was
    // started.
    EXPECT_FALSE(gUpdateCheckThread.joinable());
}

TEST_F(MainLoopTest, HotKeySavesAScreenshotOfTheWholeScreen) {
    const fs::path previous = fs::current_path();
    // The process number keeps test processes running at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("orvane_loop_shot_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The screenshot is looked for in the working directory, so the test moves into an empty
    // folder where any file found must be the new one.
    fs::current_path(folder);
    gui::PostEvent(gui::EVENT_HOTKEY, -1, HOTKEY_SCREENSHOT);
    MainLoopPass(50);
    // Restored before the first ASSERT, which could leave the test early and keep later tests in
    // the wrong directory.
    fs::current_path(previous);
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(folder)) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].extension(), ".png");
    // With ANY the library picks the number and returns it; 0 means the file could not be loaded
    // as an image.
    const int image = gui::LoadImage(gui::ANY, shots[0].string());
    ASSERT_NE(image, 0);
    EXPECT_EQ(gui::ImageWidth(image), gui::DesktopWidth());
    EXPECT_EQ(gui::ImageHeight(image), gui::DesktopHeight());
    gui::FreeImage(image);
    fs::remove_all(folder);
}

TEST_F(MainLoopTest, CharactersAndClicksReachTheTypeAheadSearch) {
    // Static, so that the lambda needs no capture. The vector outlives the test and is therefore
    // cleared before use.
    static std::vector<int> typed;
    typed.clear();
    gDispatch.TypeAheadSearch = [](int character) { typed.push_back(character); };
    // A character event is built by hand because PostEvent, as used elsewhere here, has no place
    // for the character.
    gui::Event ch;
    ch.kind = gui::EVENT_CHAR;
    ch.window = WIN_MAIN;
    ch.character = 'm';
    gui::PostEventFull(ch);
    // The replaced search hook does not touch the buffer, so it is filled by hand. It can become
    // empty only through the loop's handling of the mouse button.
    gTypeAheadBuffer = "mue";
    gui::PostEvent(gui::EVENT_RBUTTON_DOWN, WIN_MAIN, 0);
    RunUntilIdle();
    EXPECT_EQ(typed, std::vector<int>{'m'});
    EXPECT_EQ(gTypeAheadBuffer, "");
}

// On the Adressen page a row chosen with the arrow keys opens on Return, as on a double click.
TEST_F(MainLoopTest, ReturnOnAnAddressRowChosenByKeysOpensIt) {
    static std::vector<int64_t> opened;
    opened.clear();
    gDispatch.EditAdresse = [](int64_t id) { return opened.push_back(id), 0; };
    gui::UseGadgetList(WIN_MAIN);
    gui::ListIconGadget(GAD_ADRESSE_LIST, 5, 5, 600, 300, "", 26, gui::LI_FULL_ROW_SELECT);
    gui::AddGadgetColumn(GAD_ADRESSE_LIST, 1, "Name", 200);
    // The row data carries the record number: rows 0, 1 and 2 stand for 11, 12 and 13. Opening
    // must use this number and not the row index.
    for (int id : {11, 12, 13})
        gui::SetGadgetItemData(GAD_ADRESSE_LIST, gui::AddGadgetRow(GAD_ADRESSE_LIST, -1, {"", "R" + std::to_string(id)}), id);
    gui::SetActiveGadget(GAD_ADRESSE_LIST);
    RunUntilIdle();
    PressKeys(gui::QtWidgetOfWindow(WIN_MAIN), {{Qt::Key_Down, ""}, {Qt::Key_Down, ""}});
    // The row is read back instead of assumed, since two Down keys may end on row 1 or 2 depending
    // on whether the first one selects row 0.
    const int row = (int)gui::GetGadgetState(GAD_ADRESSE_LIST);
    ASSERT_GE(row, 1);
    RunUntilIdle();
    EXPECT_TRUE(opened.empty()) << "choosing a row opens nothing";
    PressKeys(gui::QtWidgetOfWindow(WIN_MAIN), {kReturnKey});
    RunUntilIdle();
    // Row 1 gives 12 and row 2 gives 13. Exactly one entry is expected, so Return must not open
    // the record twice.
    EXPECT_EQ(opened, std::vector<int64_t>{11 + row});
    gui::FreeGadget(GAD_ADRESSE_LIST);
}

// Files dropped on a list are stored with the record of the row they were let go on.
TEST_F(MainLoopTest, FilesDroppedOnAListGoToTheRowUnderTheDropPoint) {
    for (int list : {GAD_ADRESSE_LIST, GAD_PROJEKT_LIST}) {
        SCOPED_TRACE(list);
        imports.clear();
        gui::UseGadgetList(WIN_MAIN);
        gui::ListIconGadget(list, 5, 5, 600, 300, "", 26, gui::LI_FULL_ROW_SELECT);
        gui::AddGadgetColumn(list, 1, "Name", 200);
        for (int id : {11, 12, 13})
            gui::SetGadgetItemData(list, gui::AddGadgetRow(list, -1, {"", "R" + std::to_string(id)}), id);
        // Row 0 holds record 11 and the files are dropped on row 2 with record 13. A handler that
        // went by the selection would store them under 11.
        gui::SetGadgetState(list, 0);   // the selected row is another one
        // Pending window work is done first, so that the rows have their positions before they are
        // searched for.
        gui::FlushWindowEvents();
        int dropY = -1;
        // Row heights depend on style and font, so the test looks for the first y whose cell lies
        // in row 2 instead of computing it. If none is found, dropY stays -1 and the ASSERT below
        // stops the test.
        for (int y = 0; y < 300 && dropY < 0; ++y) {
            int row = -1, column = -1;
            if (gui::ListIconCellAt(list, 50, y, row, column) && row == 2) dropY = y;
        }
        ASSERT_GE(dropY, 0);

        gui::Event drop;
        drop.kind = gui::EVENT_DROP;
        drop.window = WIN_MAIN;
        drop.gadget = list;
        drop.dropFormat = gui::DROP_FILES;
        // Several files arrive in one string, separated by line breaks, and each becomes an import
        // of its own.
        drop.dropFiles = "/tmp/a.pdf\n/tmp/b.txt";
        drop.dropX = 50;
        drop.dropY = dropY;
        gui::PostEventFull(drop);
        // The same event is posted again with another height. The expected list has two entries,
        // so this drop must add none.
        drop.dropY = 290;   // below the last row: nothing
        gui::PostEventFull(drop);
        RunUntilIdle();

        // The record number goes to one side and the other is 0: kunde 13 for the address list,
        // projekt 13 for the project list.
        const int64_t kunde = list == GAD_ADRESSE_LIST ? 13 : 0, projekt = list == GAD_PROJEKT_LIST ? 13 : 0;
        const std::vector<std::tuple<std::string, int64_t, int64_t>> expected = {{"/tmp/a.pdf", kunde, projekt},
                                                                                  {"/tmp/b.txt", kunde, projekt}};
        EXPECT_EQ(imports, expected);
        gui::FreeGadget(list);
    }
}

// Runs the same drop on the archive list under different rights and tree selections. What counts
// is the right for the kind of node selected: a read-only project archive blocks a drop on project
// 7 but not one on address 5.
TEST_F(MainLoopTest, ArchiveDropChecksTheRightsOfTheSelectedTreeNode) {
    struct Case {
        const char* what;
        std::string rights;   // "" = no user management
        int64_t kunde, projekt, zweig;
        std::vector<std::string> messages;   // titles of CheckRecht's boxes
        bool imports;
    };
    std::string projectReadOnly(19, 'x');
    // Rights are numbered from 1 and string positions from 0, hence the minus one. The other 18
    // places keep 'x'.
    projectReadOnly[RECHT_ARCHIV_PROJEKTE - 1] = 'r';
    const Case cases[] = {
        {"full rights, project", "", 0, 7, 0, {}, true},
        {"project archive read-only", projectReadOnly, 0, 7, 0, {"Fehlende Berechtigung"}, false},
        {"project archive read-only, address selected", projectReadOnly, 5, 0, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // User 0 with an empty rights string stands for a program without user management; user 5
        // is bound by the string.
        gNutzerID = c.rights.empty() ? 0 : 5;
        gNutzerRechte = c.rights;
        // Static variables let the hook lambdas work without captures. They keep their values
        // between rounds, so each round sets them anew.
        static const Case* selected;
        static std::vector<std::tuple<int64_t, int64_t, int64_t, size_t>> windows;
        static int refreshed;
        selected = &c;
        windows.clear();
        refreshed = 0;
        gDispatch.GetDokumentTreeSelection = [](int64_t& k, int64_t& p, int64_t& z) {
            k = selected->kunde, p = selected->projekt, z = selected->zweig;
            return 0;
        };
        gDispatch.OpenDokumentImportWindow = [](const std::vector<std::string>& files, int64_t k, int64_t p,
                                                  int64_t z) {
            windows.emplace_back(k, p, z, files.size());
            return 1;
        };
        // Adding the argument instead of counting calls tests both at once: one call with 1 gives
        // 1, while a call with 0 would leave it at 0.
        gDispatch.RefreshDokumentView = [](int listOnly) { return refreshed += listOnly, 0; };
        ScriptedResponder responder;
        // For cases without messages nothing is registered, so an unexpected box fails the test.
        for (const std::string& title : c.messages) responder.ExpectMessage(title, "", gui::ID_OK);
        gui::Event drop;
        drop.kind = gui::EVENT_DROP;
        drop.window = WIN_MAIN;
        drop.gadget = GAD_DMS_LIST;
        drop.dropFormat = gui::DROP_FILES;
        drop.dropFiles = "/tmp/a.pdf\n\n/tmp/b.pdf\n";   // empty names are skipped
        gui::PostEventFull(drop);
        RunUntilIdle();
        if (c.imports) {
            ASSERT_EQ(windows.size(), 1u);
            // The string holds four parts, two of them empty, so two files must arrive, together
            // with the numbers of the selected node.
            EXPECT_EQ(windows[0], std::make_tuple(c.kunde, c.projekt, c.zweig, size_t{2}));
            EXPECT_EQ(refreshed, 1);
        } else {
            EXPECT_TRUE(windows.empty());
        }
    }
    // TearDown does not reset these two globals, so a later test would otherwise run with the last
    // case's rights.
    gNutzerID = 0;
    gNutzerRechte.clear();
}

TEST_F(MainLoopTest, HintWindowCloseBoxClosesOnlyIt) {
    gui::OpenWindow(WIN_HINT, 0, 0, 200, 100, "Hinweis zur Bedienung", gui::WF_SYSTEM_MENU, WIN_MAIN);
    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_HINT, 0);
    // False means that the loop goes on; closing the hint must not end the program.
    EXPECT_FALSE(MainLoopPass(50));
    EXPECT_FALSE(gui::IsWindow(WIN_HINT));
    EXPECT_TRUE(gui::IsWindow(WIN_MAIN));
}

TEST_F(MainLoopTest, ClosingTheMainWindowWritesTheWidthsAndEndsTheLoop) {
    gui::RegisterHotKey(HOTKEY_SCREENSHOT, gui::MOD_CONTROL, gui::VK_2);
    // Queued ahead of the close event, so the tick count shows that the loop works through the
    // queue in order before it ends.
    gui::PostTimerEvent(WIN_MAIN, TIMER_PROCESS_WATCH);
    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_MAIN, 0);
    // Runs the full loop and not single passes. It returns because the close event is already
    // queued; without it the test would hang here.
    RunMainEventLoop();
    EXPECT_EQ(watchTicks, 1) << "events before the close are still handled";
    EXPECT_EQ(widthsSaved, 1);
    EXPECT_FALSE(gui::IsWindow(WIN_MAIN));
}

// The whole program in a child process: started, its main window closed, it ends with exit code 0
// and leaves the column widths file.
TEST(MainLoopRunTest, ProgramEndsWithExitCodeZeroAfterTheMainWindowCloses) {
    const fs::path tests = started_app::TestBinDir();
    const started_app::FreshDataFolder data("orvane-loop-run");
    ASSERT_FALSE(data.root.empty()) << "no temporary folder";
    int64_t child = 0;
    {
        // Covers the launch alone and is gone before the wait, while the data folder itself lives
        // until the test ends.
        const started_app::ScopedAppData appData(data.root);
        child = proc::RunProgram((tests / "main_loop_child").string(), {data.root + "/requesters.txt"},
                                 started_app::RunDir());
    }
    ASSERT_NE(child, 0);
    int exitCode = -1;
    // A child that does not end within 60 seconds is killed, and exitCode stays -1, so the
    // comparison with 0 fails instead of the test hanging.
    if (proc::WaitProgram(child, 60000)) exitCode = proc::ProgramExitCode(child);
    else proc::KillProgram(child);
    proc::CloseProgram(child);
    std::ifstream in(data.root + "/requesters.txt", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string requesters((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(exitCode, 0) << requesters;
    // A missing file reads as empty too, so this check means something together with the exit code
    // above.
    EXPECT_EQ(requesters, "");
    EXPECT_TRUE(fs::exists(data.dataDir + "columnwidth.dat"));
    EXPECT_GT(fs::file_size(data.dataDir + "columnwidth.dat"), 0u);
}

}  // namespace
