// The module-bar layout: "menubar.dat" read, applied and written, and the entry editor driven as a
// user would (drags, ticks, "Übernehmen", "Schließen", the close box).
#include <gtest/gtest.h>

#include <QTableView>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/toolbar_config.h"
#include "core/numbers/gadgets_toolbar.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "scripted_responder.h"
#include "widgets/block_toolbar.h"
#include "file_bytes.h"

namespace fs = std::filesystem;

namespace {

// Checks one layout in its three places: the toolbar gadget on screen, gToolbarConfig in memory
// and "menubar.dat" in a folder made for each test. A test usually writes a file, loads and
// applies it, then runs the editor or a restart and compares the places with the expected order
// and hidden flags. The editor blocks in its own loop, so a test's input is handed to RunEditor,
// which runs it from inside that loop. Gadget and window numbers, gDataDir and gToolbarConfig are
// global, so the fixture has to clear up after each test.
constexpr int LIST = GAD_TOOLBAR_EDITOR_LIST;
constexpr int kBelowLastRow = -1;

using Bar = std::vector<std::pair<int64_t, int64_t>>;   // ID, hidden

// The order is the order on the bar, not that of the IDs: "Ablage / DMS" has ID 7 and stands
// behind ID 9. BuildBar adds the items from this table, and kDefaultLine and kDefaultBar repeat
// its order, so the three have to be changed together.
const std::vector<std::pair<int, const char*>> kDefaultEntries = {
    {BAR_DASHBOARD, "Dashboard"},   {BAR_ADRESSEN, "Adressen"},           {BAR_PROJEKTE, "Projekte"},
    {BAR_TERMINE, "Termine"},       {BAR_AUFGABEN, "Aufgaben"},           {BAR_WAREN, "Waren"},
    {BAR_RECHNUNGEN, "Rechnungen"}, {BAR_ARCHIV, "Ablage / DMS"},         {BAR_ANGEBOTE, "Angebote"},
    {BAR_MAILS, "E-Mails"},         {BAR_EINSTELLUNGEN, "Einstellungen"}, {BAR_HILFE, "Hilfe"},
};

// Form of a line: the toolbar's name, a bar, then text;ID;hidden for each entry, each closed by a
// bar. The line end is added where the line is compared.
const std::string kDefaultLine =
    "main|Dashboard;2;0|Adressen;3;0|Projekte;4;0|Termine;5;0|Aufgaben;6;0|Waren;8;0|Rechnungen;9;0|"
    "Ablage / DMS;7;0|Angebote;10;0|E-Mails;13;0|Einstellungen;11;0|Hilfe;12;0|";

// No entry has ID 0, so leaving out hiddenID gives a bar with all entries visible. BarOf({3, 4},
// 3) gives {3, 1}, {4, 0}.
Bar BarOf(const std::vector<int64_t>& ids, int64_t hiddenID = 0) {
    Bar bar;
    for (int64_t id : ids) bar.emplace_back(id, id == hiddenID ? 1 : 0);
    return bar;
}

const Bar kDefaultBar = BarOf({2, 3, 4, 5, 6, 8, 9, 7, 10, 13, 11, 12});

// Reads the gadget and not gToolbarConfig, so a layout that was stored but not applied shows up as
// a difference.
Bar CurrentBar() {
    std::vector<BlockToolbarItemInfo> items;
    BlockToolbar_GetItems(GAD_MODULE_BAR, items);
    Bar bar;
    for (const BlockToolbarItemInfo& item : items) bar.emplace_back(item.itemID, item.hidden);
    return bar;
}

// Only queues the click. The editor handles it when its loop runs on, after the input function has
// returned.
void Click(int gadget) { gui::PostEvent(gui::EVENT_GADGET, WIN_TOOLBAR_EDITOR, gadget, gui::ET_LEFT_CLICK); }

// A drop point in the list's coordinates: the middle of a row, or just below the last row.
QPoint RowPoint(int row) {
    auto* view = qobject_cast<QTableView*>(WidgetOf(LIST));
    if (!view) return {};
    QPoint inViewport;
    if (row == kBelowLastRow) {
        const int last = view->model()->rowCount() - 1;
        inViewport = QPoint(60, view->rowViewportPosition(last) + view->rowHeight(last) + 4);
        // With a list filled to its lower edge the point would lie outside the viewport and the
        // drop would not test the free space.
        EXPECT_LT(inViewport.y(), view->viewport()->height()) << "the list has room below its last row";
    } else {
        inViewport = view->visualRect(view->model()->index(row, 1)).center();
    }
    // Row positions count from the viewport, which begins below the column header; without the
    // mapping the point would lie too high by the header's height.
    return view->viewport()->mapTo(view, inViewport);
}

// A drag of the list's row `from` dropped on row `onto`, as the list reports it to the editor.
void DragRow(int from, int onto) {
    // The drag event carries no row number, so the dragged row has to be the list's current one
    // before the event is posted.
    gui::SetGadgetState(LIST, from);
    gui::PostEvent(gui::EVENT_GADGET, WIN_TOOLBAR_EDITOR, LIST, gui::ET_DRAG_START);
    const QPoint at = RowPoint(onto);
    EXPECT_EQ(gui::DropOnGadgetAsUser(LIST, gui::DROP_PRIVATE, "", 12, gui::DRAG_MOVE, gui::DRAG_MOVE, at.x(), at.y()),
              gui::DRAG_MOVE);
}

// Takes effect at once, while clicks and drag starts wait in the queue. A row number given here
// therefore means the order before a drag that is posted later.
void Untick(int row) { gui::SetGadgetItemState(LIST, row, 0); }

// The default module bar in a main window of its own and a data folder of its own.
class ToolbarConfigTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/orvane-menubar-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The file name is appended directly, so the folder needs its closing slash.
        gDataDir = dir + "/";
        file = gDataDir + "menubar.dat";
        gToolbarConfig.clear();
        BuildBar();
    }
    void TearDown() override {
        if (gui::IsWindow(WIN_TOOLBAR_EDITOR)) gui::CloseWindow(WIN_TOOLBAR_EDITOR);
        FreeBar();
        gToolbarConfig.clear();
        // Window and gadget numbers are the same in each test, so an event left in the queue could
        // reach the next test's windows.
        TakeEventsThereNow();
        // With an error code remove_all does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    void BuildBar() {
        gui::OpenWindow(WIN_MAIN, 0, 0, 1000, 200, "Main", gui::WF_TITLEBAR);
        BlockToolbar_Create(GAD_MODULE_BAR, 0, 0, 1000, 26);
        for (const auto& [id, text] : kDefaultEntries) BlockToolbar_AddItem(GAD_MODULE_BAR, id, text, 0);
    }
    void FreeBar() {
        BlockToolbar_Free(GAD_MODULE_BAR);
        gui::CloseWindow(WIN_MAIN);
    }
    // The next start: the default bar built anew, then the file read and applied.
    void Restart() {
        // The memory is emptied before the file is loaded, so what the bar shows afterwards can
        // only come from the defaults and the file. The items must exist before the layout is
        // applied: it reorders and hides them, and an entry with an unknown ID adds none.
        FreeBar();
        gToolbarConfig.clear();
        BuildBar();
        LoadToolbarConfig();
        ApplyToolbarConfig(GAD_MODULE_BAR);
    }

    // Runs the editor on the module bar; `act` runs once its loop waits and posts the user's input.
    // Should the input fail to end the editor, its close box does so.
    void RunEditor(const std::function<void()>& act) {
        // EditToolbarEntries returns only when the editor is closed, so `act` cannot simply follow
        // the call. The result is 0 whichever way the editor ends.
        RunModalSteps([] { EXPECT_EQ(gDispatch.EditToolbarEntries(GAD_MODULE_BAR), 0); },
                      {{"the editor's loop", [] { return gui::IsWindow(WIN_TOOLBAR_EDITOR); }, act}},
                      [] { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_TOOLBAR_EDITOR, 0); });
        EXPECT_FALSE(gui::IsWindow(WIN_TOOLBAR_EDITOR));
    }

    std::string ReadFile() const { return ReadBytes(file); }
    void WriteFile(const std::string& bytes) const { WriteBytes(file, bytes); }

    std::string dir, file;
    ScriptedResponder responder;   // any requester not expected fails the test
};

}  // namespace

TEST_F(ToolbarConfigTest, EditorShowsTheBarAndUnchangedTakeOverWritesTheDefaultLineBesideOtherToolbars) {
    // Another toolbar's line, not in the form this program writes, must come back as it was.
    const std::string otherLine = "|Übersicht;50017;ja|Rest ohne Strich";
    // Written with a bare line feed, but expected back with "\r\n": the text of a foreign line is
    // kept, its line end is not. The line for "main" is new and goes behind it.
    WriteFile(otherLine + "\n");
    LoadToolbarConfig();
    ApplyToolbarConfig(GAD_MODULE_BAR);
    ASSERT_EQ(CurrentBar(), kDefaultBar);

    RunEditor([] {
        EXPECT_EQ(gui::GetWindowTitle(WIN_TOOLBAR_EDITOR), "Einträge bearbeiten");
        EXPECT_EQ(gui::WindowWidth(WIN_TOOLBAR_EDITOR), 220);
        EXPECT_EQ(gui::WindowHeight(WIN_TOOLBAR_EDITOR), 330);
        EXPECT_EQ(gui::GetColumnTitle(LIST, 0), "Anzeigen");
        EXPECT_EQ(gui::GetColumnWidth(LIST, 0), 26);
        EXPECT_EQ(gui::GetColumnTitle(LIST, 1), "Name");
        EXPECT_EQ(gui::GetColumnWidth(LIST, 1), 130);
        EXPECT_EQ(gui::GetGadgetText(GAD_TOOLBAR_EDITOR_UEBERNEHMEN), "Übernehmen");
        EXPECT_EQ(gui::GetGadgetText(GAD_TOOLBAR_EDITOR_SCHLIESSEN), "Schließen");
        // A failed ASSERT leaves only this lambda. The click below is then not posted, and
        // RunEditor's close box ends the editor.
        ASSERT_EQ(gui::CountGadgetItems(LIST), 12);
        for (int row = 0; row < 12; ++row) {
            EXPECT_EQ(gui::GetGadgetItemText(LIST, row, 1), kDefaultEntries[row].second);
            EXPECT_EQ(gui::GetGadgetItemData(LIST, row), kDefaultEntries[row].first);
            EXPECT_TRUE(gui::GetGadgetItemState(LIST, row) & gui::ITEM_CHECKED) << row;
        }
        Click(GAD_TOOLBAR_EDITOR_UEBERNEHMEN);
    });

    EXPECT_EQ(CurrentBar(), kDefaultBar);
    EXPECT_EQ(ReadFile(), otherLine + "\r\n" + kDefaultLine + "\r\n");
    EXPECT_FALSE(fs::exists(TempPathFor(file)));
}

TEST_F(ToolbarConfigTest, MovedAndHiddenEntriesAreAppliedAtOnceAndAfterARestart) {
    RunEditor([] {
        Untick(0);   // "Dashboard"; the tick travels with the row
        DragRow(0, 2);
        Click(GAD_TOOLBAR_EDITOR_UEBERNEHMEN);
    });
    // ID 2 leaves row 0, the rows behind it move up, and it is put in again at index 2: 3, 4, 2,
    // 5.
    const Bar expected = BarOf({3, 4, 2, 5, 6, 8, 9, 7, 10, 13, 11, 12}, BAR_DASHBOARD);
    EXPECT_EQ(CurrentBar(), expected);
    // rfind with position 0 can match only at the start, so this compares the beginning of the
    // file.
    EXPECT_EQ(ReadFile().rfind("main|Adressen;3;0|Projekte;4;0|Dashboard;2;1|Termine;5;0|", 0), 0u) << ReadFile();

    Restart();
    EXPECT_EQ(CurrentBar(), expected);
}

TEST_F(ToolbarConfigTest, DropsMoveTheDraggedRowOntoTheRowUnderThePoint) {
    struct Case {
        int from, onto;
        std::vector<int64_t> bar;
    };
    // The dragged row ends up with the index of the row it is dropped on. Row 3 onto 0 puts ID 5
    // first; row 11 onto 10 puts ID 12 before ID 11; below the last row it becomes the last.
    const Case cases[] = {
        {3, 0, {5, 2, 3, 4, 6, 8, 9, 7, 10, 13, 11, 12}},              // upwards
        {1, kBelowLastRow, {2, 4, 5, 6, 8, 9, 7, 10, 13, 11, 12, 3}},   // below the last row: the end
        {11, 10, {2, 3, 4, 5, 6, 8, 9, 7, 10, 13, 12, 11}},
        {2, 2, {2, 3, 4, 5, 6, 8, 9, 7, 10, 13, 11, 12}},              // onto itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.from << " onto " << c.onto);
        // The take-over of the case before left its layout in memory; each case has to start from
        // the default order.
        gToolbarConfig.clear();
        FreeBar();
        BuildBar();
        RunEditor([c] {
            DragRow(c.from, c.onto);
            Click(GAD_TOOLBAR_EDITOR_UEBERNEHMEN);
        });
        EXPECT_EQ(CurrentBar(), BarOf(c.bar));
    }
}

TEST_F(ToolbarConfigTest, DropWithoutADragFromTheListMovesNothing) {
    RunEditor([] {
        // The row is selected and the drop is the same as in DragRow; only the drag start is left
        // out. A selection alone must not be taken for the source of a move.
        gui::SetGadgetState(LIST, 0);
        const QPoint at = RowPoint(3);
        gui::DropOnGadgetAsUser(LIST, gui::DROP_PRIVATE, "", 12, gui::DRAG_MOVE, gui::DRAG_MOVE, at.x(), at.y());
        Click(GAD_TOOLBAR_EDITOR_UEBERNEHMEN);
    });
    EXPECT_EQ(CurrentBar(), kDefaultBar);
}

// "Schließen" drops what was changed; the close box asks first, and "Nein" drops it too.
TEST_F(ToolbarConfigTest, ClosingWithoutTakeOverDropsAllChanges) {
    const std::string bytes = "main|\r\n";
    WriteFile(bytes);
    LoadToolbarConfig();
    ASSERT_EQ(gToolbarConfig.size(), 1u);
    ApplyToolbarConfig(GAD_MODULE_BAR);
    ASSERT_EQ(CurrentBar(), kDefaultBar) << "a line without entries changes nothing";

    // Both rounds run on the same bar, file and memory, so the second also shows that the first
    // left nothing behind. With "Schließen" no message is expected, so a question there would fail
    // the test.
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Schließen");
        if (closeBox)
            responder.ExpectMessage(gui::kSaveChangesTitle,
                                    "Die Symbolleiste wurde geändert. Sollen die Änderungen gespeichert werden?", gui::ID_NO);
        RunEditor([closeBox] {
            Untick(4);
            DragRow(0, 5);
            if (closeBox) gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_TOOLBAR_EDITOR, 0);
            else Click(GAD_TOOLBAR_EDITOR_SCHLIESSEN);
        });
        EXPECT_EQ(responder.Pending(), 0u);
        EXPECT_EQ(CurrentBar(), kDefaultBar);
        EXPECT_EQ(ReadFile(), bytes);
        ASSERT_EQ(gToolbarConfig.size(), 1u);
        EXPECT_TRUE(gToolbarConfig[0].entries.empty());
    }
}

TEST_F(ToolbarConfigTest, FailedWriteIsShownAndLeavesTheFileWhileTheBarKeepsTheNewLayout) {
    // The stored line moves "Hilfe" to the front, so row 0 in the editor is ID 12 and not
    // "Dashboard".
    const std::string old = "main|Hilfe;12;0|\r\n";
    WriteFile(old);
    LoadToolbarConfig();
    ApplyToolbarConfig(GAD_MODULE_BAR);
    // A folder under the temporary name cannot be opened as a file for writing, so the save fails
    // before it touches "menubar.dat".
    fs::create_directory(TempPathFor(file));   // the new file cannot be written next to the old one

    responder.ExpectMessage("Fehler", "menubar.dat", gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
    RunEditor([] {
        Untick(0);   // "Hilfe"
        Click(GAD_TOOLBAR_EDITOR_UEBERNEHMEN);
    });

    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_EQ(ReadFile(), old);
    EXPECT_EQ(CurrentBar(), BarOf({12, 2, 3, 4, 5, 6, 8, 9, 7, 10, 13, 11}, BAR_HILFE));
    ASSERT_EQ(gToolbarConfig.size(), 1u);
    // The file named one entry; the take-over stores all twelve rows of the editor.
    ASSERT_EQ(gToolbarConfig[0].entries.size(), 12u);
    EXPECT_EQ(gToolbarConfig[0].entries[0].hidden, 1) << "the layout in memory is the new one";
}

// One line of 10000 entries whose IDs name no item: past 64 bits, negative, beyond 32 bits.
std::string HugeLine() {
    std::string line = "main|";
    // 4294967298 is 2^32 + 2. Cut to 32 bits it would become 2, the ID of "Dashboard", and the
    // flag 1 would hide that entry.
    const char* ids[] = {"99999999999999999999999", "-7", "4294967298", "x"};
    for (int i = 0; i < 10000; ++i) line += std::string("Alt;") + ids[i % 4] + ";1|";
    return line + "\r\n";
}

TEST_F(ToolbarConfigTest, ReadingTheFile) {
    struct Case {
        const char* name;
        std::string bytes;
        Bar bar;
    };
    // An entry's index in its line is the item's place on the bar. In "Alt;99;0|Hilfe;12;0|" the
    // unknown ID takes index 0, so "Hilfe" goes to index 1, behind ID 2. Lines of the same name
    // are applied one after the other: "Hilfe" goes to the front, then "Waren" does, which gives
    // 8, 12, 2. The flag "ja" counts as 0, and "Projekte;4;1" has no closing bar and is ignored,
    // so ID 4 stays visible.
    const Case cases[] = {
        {"line feeds alone", "main|Termine;5;0|Hilfe;12;1|\n", BarOf({5, 12, 2, 3, 4, 6, 8, 9, 7, 10, 13, 11}, 12)},
        {"unknown ID keeps its place", "main|Alt;99;0|Hilfe;12;0|\r\n", BarOf({2, 12, 3, 4, 5, 6, 8, 9, 7, 10, 13, 11})},
        {"ID beyond 32 bits names no entry", "main|Alt;4294967298;1|\r\n", kDefaultBar},
        {"empty lines, a flag that is no number, text after the last bar",
         "\r\n\r\nmain|Hilfe;12;ja|Projekte;4;1\r\n", BarOf({12, 2, 3, 4, 5, 6, 8, 9, 7, 10, 13, 11})},
        {"another toolbar's line", "|Hilfe;12;1|\r\nkunden|Waren;8;1|\r\n", kDefaultBar},
        {"every line of the name, in order", "main|Hilfe;12;0|\r\nmain|Waren;8;1|\r\n",
         BarOf({8, 12, 2, 3, 4, 5, 6, 9, 7, 10, 13, 11}, 8)},
        {"10000 entries of no item, and numbers of any length", HugeLine(), kDefaultBar},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBFmain|Hilfe;12;1|\r\n", BarOf({12, 2, 3, 4, 5, 6, 8, 9, 7, 10, 13, 11}, 12)},
        {"byte-order marks behind empty lines", "\n\r\n\xEF\xBB\xBF\r\n\xEF\xBB\xBFmain|Hilfe;12;1|\r\n",
         BarOf({12, 2, 3, 4, 5, 6, 8, 9, 7, 10, 13, 11}, 12)},
        {"empty file", "", kDefaultBar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.bytes);
        Restart();
        EXPECT_EQ(CurrentBar(), c.bar);
    }

    // A missing file is no error: no message is expected, the memory stays empty and the bar keeps
    // its defaults.
    fs::remove(file);
    Restart();
    EXPECT_TRUE(gToolbarConfig.empty());
    EXPECT_EQ(CurrentBar(), kDefaultBar);
}
