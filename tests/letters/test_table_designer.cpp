// The table layout designer: adding columns, the cell editor, resizing, storing and reopening, and
// the border editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/db.h"
#include "core/numbers/gadgets_designer.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "letters/border_editor.h"
#include "letters/popups.h"
#include "letters/table_designer.h"
#include "letters/word_table_layouts.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "scripted_responder.h"
#include "tests/users/user_database.h"

namespace {

constexpr const char* kDesigner = "Tabellen Layout";
constexpr const char* kCellEditor = "Zelle bearbeiten";

// Clicks aim at the middle of a rectangle because neighbouring cells share an edge: a second
// cell's left equals the first cell's right, so a click on the border could land in either one.
int CenterX(const WordTableRect& r) { return (r.left + r.right) / 2; }
int CenterY(const WordTableRect& r) { return (r.top + r.bottom) / 2; }

// The button for a new column is drawn on the canvas and is no gadget, so it is hit by position.
// Its rectangle is read at the moment of the click, because the button moves with the layout; call
// this only inside a step, while the designer is open.
void ClickAddColumn() {
    // ClickCanvasAt takes the event type between x and y, so the two coordinates do not stand side
    // by side.
    ClickCanvasAt(WIN_TABLE_LAYOUT, GAD_TABLE_CANVAS, CenterX(gWordTable.BtnColAdd), gui::ET_LEFT_CLICK,
                  CenterY(gWordTable.BtnColAdd));
}
// The cell's rectangle has to be the one last drawn. Callers therefore look up gWordTable inside
// the step's lambda and not while the list of steps is being built, when the columns do not exist
// yet.
void DoubleClickCell(const WordTableCellDef& cell) {
    ClickCanvasAt(WIN_TABLE_LAYOUT, GAD_TABLE_CANVAS, CenterX(cell.Cell), gui::ET_LEFT_DOUBLE_CLICK, CenterY(cell.Cell));
}
Step InDesigner(std::function<void()> action) { return InWindow(WIN_TABLE_LAYOUT, kDesigner, 1, std::move(action)); }
Step InCellEditor(std::function<void()> action) { return InWindow(WIN_TABLE_CELL, kCellEditor, 2, std::move(action)); }
// The clean-up handed to DriveModalSteps. The cell editor and the chooser are opened from the
// designer, so they are closed before it; each is checked first, since a run can end with neither
// of them open.
void CloseAll() {
    if (gui::IsWindow(WIN_TABLE_CELL)) CloseBox(WIN_TABLE_CELL);
    if (gui::IsWindow(WIN_CHOOSER)) CloseBox(WIN_CHOOSER);
    CloseBox(WIN_TABLE_LAYOUT);
}
// An answer given with OK. An empty text is still an OK and differs from a cancelled input: the
// first test gets a column from Typed("") and none from the cancelled requester.
gui::RequesterAnswer Typed(const std::string& text) {
    gui::RequesterAnswer answer;
    answer.button = gui::ID_OK;
    answer.text = text;
    return answer;
}

// Fixture for the designer tests, on top of a database because layouts are stored in and read from
// one. The layout being edited lives in the global gWordTable, which the steps read directly to
// see what a click has done.
class TableDesigner : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // Fonts belong to the process and not to a single test, so each is loaded only when an
        // earlier test has not done so already.
        if (!gui::IsFont(FONT_8)) gui::LoadFont(FONT_8, "Verdana", 8);
        if (!gui::IsFont(FONT_6)) gui::LoadFont(FONT_6, "Verdana", 6);
        if (!gui::IsFont(FONT_20_BOLD)) gui::LoadFont(FONT_20_BOLD, "Verdana", 20, gui::FONT_BOLD);
    }
    void TearDown() override {
        // The global table would otherwise carry the columns of a test that broke off into the
        // next one.
        gWordTable = WordTableStructure{};
        InitScriptDatabase::TearDown();
    }
    // Opens the designer, adds the columns with these titles and runs the further steps.
    void RunWithColumns(ScriptedResponder& responder, const std::vector<std::string>& titles, std::vector<Step> more) {
        // Builds one list of steps: a click per title, then the caller's steps, then the closing.
        // The answers for the title requesters are queued before the designer opens, in the order
        // of the clicks, because the requester comes up while the modal loop is already running.
        // With {"A", "B", "C"} that makes three answers and three clicks ahead of the first
        // further step.
        std::vector<Step> steps;
        for (const std::string& title : titles) {
            responder.Expect(gui::REQ_INPUT, "Neue Spalte", "Spaltentitel", Typed(title));
            steps.push_back(InDesigner([] { ClickAddColumn(); }));
        }
        // The vector was passed by value, so moving the steps out leaves the caller's own list
        // intact.
        for (Step& step : more) steps.push_back(std::move(step));
        // Whether the question comes depends on what the further steps did. After a save the
        // window holds no changes, and an answer scripted without this check would stay unused.
        steps.push_back(InDesigner([&responder] {
            // A table changed and not saved is asked about; "Nein" drops it.
            if (gui::WindowHoldsUserChanges(WIN_TABLE_LAYOUT))
                responder.ExpectMessage(gui::kSaveChangesTitle, "Die Tabelle wurde geändert.", gui::ID_NO);
            CloseBox(WIN_TABLE_LAYOUT);
        }));
        DriveModalSteps([] { WordTable_OpenDesigner(); }, steps, CloseAll);
    }
};

TEST_F(TableDesigner, AddColumnTitledEmptyOrCancelled) {
    ScriptedResponder responder;
    // The rows are copied out in the last step, just before the designer closes, because closing
    // empties gWordTable and the checks below run after that.
    std::vector<WordTableCellDef> header, daten, footer;
    // One requester per click, answered in this order: a title, an empty title and a cancelled
    // input. Two columns are the expected result, since only the cancelled one adds nothing.
    responder.Expect(gui::REQ_INPUT, "Neue Spalte", "", Typed("Pos."));
    responder.Expect(gui::REQ_INPUT, "Neue Spalte", "", Typed(""));
    responder.ExpectInput("Neue Spalte", "");   // cancelled
    DriveModalSteps([] { WordTable_OpenDesigner(); },
                    {InDesigner([] {
                         EXPECT_EQ(gui::GadgetWidth(GAD_TABLE_CANVAS), 800);
                         EXPECT_EQ(WordTable_DesignerTitle(), "[Neues Tabellenlayout]");
                         ClickAddColumn();
                     }),
                     InDesigner([] { ClickAddColumn(); }),
                     InDesigner([] { ClickAddColumn(); }),
                     InDesigner([&] {
                         header = gWordTable.Header;
                         daten = gWordTable.Daten;
                         footer = gWordTable.Footer;
                         // Queued ahead of CloseBox, because the question about the changed table
                         // has to find its answer as soon as the closing is handled.
                         responder.ExpectMessage(gui::kSaveChangesTitle, "Die Tabelle wurde geändert.", gui::ID_NO);
                         CloseBox(WIN_TABLE_LAYOUT);
                     })},
                    CloseAll);
    // ASSERT and not EXPECT: the loop below reads the second element of each row, which must
    // exist. The title goes to the header alone, while the column itself appears in all three
    // rows.
    ASSERT_EQ(header.size(), 2u);
    ASSERT_EQ(daten.size(), 2u);
    ASSERT_EQ(footer.size(), 2u);
    EXPECT_EQ(header[0].text, "Pos.");
    for (const auto* row : {&header, &daten, &footer}) {
        EXPECT_EQ((*row)[0].widthProzent, 20);
        EXPECT_EQ((*row)[0].widthPixel, 152);   // (800 - 40) x 20 / 100
        EXPECT_EQ((*row)[0].bgColor, -1);
        // The column with the empty title gets 5 percent where the titled one got 20, and does so
        // in the data and footer rows too, although neither of them holds the title.
        EXPECT_EQ((*row)[1].widthProzent, 5);
        EXPECT_EQ((*row)[1].Cell.left, (*row)[0].Cell.right);   // cells touch
    }
    EXPECT_TRUE(daten[0].text.empty());
    EXPECT_TRUE(gWordTable.Header.empty());   // closing drops the unsaved layout
}

TEST_F(TableDesigner, HeaderWidthCarriesToTheColumnAndDataCellsAreRestricted) {
    ScriptedResponder responder;
    RunWithColumns(responder, {"Pos."},
                   {InDesigner([] { DoubleClickCell(gWordTable.Header[0]); }),
                    InCellEditor([] {
                        EXPECT_FALSE(gui::IsGadgetDisabled(GAD_CELL_BREITE));
                        EXPECT_FALSE(gui::IsGadgetDisabled(GAD_CELL_LOESCHEN));
                        EXPECT_TRUE(gui::IsGadgetHidden(GAD_CELL_PLATZHALTER));
                        EXPECT_EQ(gui::GadgetWidth(GAD_CELL_TEXT), 200);
                        // The new values only go into the gadgets here. They reach the table
                        // through the "Übernehmen" click, whose effect is checked in the next
                        // step, once the designer is back.
                        gui::SetGadgetState(GAD_CELL_BREITE, 35);
                        gui::SetGadgetState(GAD_CELL_FORMAT, 3);
                        ClickGadget(WIN_TABLE_CELL, GAD_CELL_UEBERNEHMEN);
                    }),
                    InDesigner([] {
                        // The width belongs to the column, so 35 set in the header shows up in the
                        // data and footer cells as well. In pixels that is (800 - 40) x 35 / 100 =
                        // 266.
                        EXPECT_EQ(gWordTable.Header[0].widthProzent, 35);
                        EXPECT_EQ(gWordTable.Header[0].textFormat, 3);
                        EXPECT_EQ(gWordTable.Daten[0].widthProzent, 35);
                        EXPECT_EQ(gWordTable.Footer[0].widthProzent, 35);
                        EXPECT_EQ(gWordTable.Footer[0].widthPixel, 266);   // redrawn
                        DoubleClickCell(gWordTable.Daten[0]);
                    }),
                    InCellEditor([] {
                        // Width and deleting concern the whole column and are offered in the
                        // header cell only. A data cell has the placeholder button instead, and
                        // its text field is 25 narrower, 175 against 200.
                        EXPECT_TRUE(gui::IsGadgetDisabled(GAD_CELL_BREITE));
                        EXPECT_TRUE(gui::IsGadgetDisabled(GAD_CELL_LOESCHEN));
                        EXPECT_FALSE(gui::IsGadgetHidden(GAD_CELL_PLATZHALTER));
                        EXPECT_EQ(gui::GadgetWidth(GAD_CELL_TEXT), 175);
                        // The field is filled first, so that the next step can tell replacing from
                        // inserting: an insertion would leave the "x" beside the placeholder.
                        gui::SetGadgetText(GAD_CELL_TEXT, "x");
                        ClickGadget(WIN_TABLE_CELL, GAD_CELL_PLATZHALTER);
                        // The choice from the popup menu is posted as an event of its own.
                        // PostEventFull is used because the event must carry the menu item as well
                        // as the window.
                        gui::Event menu;
                        menu.kind = gui::EVENT_MENU;
                        menu.window = WIN_TABLE_CELL;
                        menu.menuItem = MENU_PH_RECHNUNG_POS;
                        gui::PostEventFull(menu);
                    }),
                    InCellEditor([] {
                        EXPECT_EQ(gui::GetGadgetText(GAD_CELL_TEXT), "{{Rechn.Pos.Pos}}");   // replaced, not inserted
                        EXPECT_EQ(gWordTable.Daten[0].text, "");   // only "Übernehmen" changes the cell
                        ClickGadget(WIN_TABLE_CELL, GAD_CELL_UEBERNEHMEN);
                    }),
                    InDesigner([] {
                        EXPECT_EQ(gWordTable.Daten[0].text, "{{Rechn.Pos.Pos}}");
                        DoubleClickCell(gWordTable.Footer[0]);
                    }),
                    InCellEditor([] {
                        // The footer cell has no placeholder button either. "Summe" is typed and
                        // then cancelled, and the last step finds the cell's text still empty.
                        EXPECT_TRUE(gui::IsGadgetHidden(GAD_CELL_PLATZHALTER));
                        gui::SetGadgetText(GAD_CELL_TEXT, "Summe");
                        ClickGadget(WIN_TABLE_CELL, GAD_CELL_ABBRECHEN);
                    }),
                    InDesigner([] { EXPECT_EQ(gWordTable.Footer[0].text, ""); })});
}

TEST_F(TableDesigner, MergeRangesAndDeletingAColumn) {
    ScriptedResponder responder;
    // Declared before the steps because their lambdas hold a reference to it; it has to outlive
    // RunWithColumns, in which they run.
    std::vector<int64_t> maxima;
    std::vector<Step> steps;
    for (size_t i = 0; i < 3; ++i) {
        // The index is captured by value: the loop is long over when the step runs, and a
        // reference to it would dangle.
        steps.push_back(InDesigner([i] { DoubleClickCell(gWordTable.Header[i]); }));
        steps.push_back(InCellEditor([&maxima] {
            EXPECT_EQ(gui::GetGadgetAttribute(GAD_CELL_VERBINDEN, gui::ATTR_SPIN_MIN), 0);
            // A cell can merge with the columns to its right, so the upper limit is their number:
            // with A, B and C it is 2 for A, 1 for B and 0 for C, the last column.
            maxima.push_back(gui::GetGadgetAttribute(GAD_CELL_VERBINDEN, gui::ATTR_SPIN_MAX));
            ClickGadget(WIN_TABLE_CELL, GAD_CELL_ABBRECHEN);
        }));
    }
    steps.push_back(InDesigner([] { DoubleClickCell(gWordTable.Header[1]); }));
    steps.push_back(InCellEditor([] { ClickGadget(WIN_TABLE_CELL, GAD_CELL_LOESCHEN); }));
    steps.push_back(InDesigner([] {
        // Deleting from the header cell of B takes the column out of all three rows, and C moves
        // up to index 1. A failed ASSERT leaves only this lambda, which is enough to keep
        // Header[1] from being read.
        ASSERT_EQ(gWordTable.Header.size(), 2u);
        EXPECT_EQ(gWordTable.Daten.size(), 2u);
        EXPECT_EQ(gWordTable.Footer.size(), 2u);
        EXPECT_EQ(gWordTable.Header[1].text, "C");
    }));
    RunWithColumns(responder, {"A", "B", "C"}, steps);
    EXPECT_EQ(maxima, (std::vector<int64_t>{2, 1, 0}));
}

TEST_F(TableDesigner, GrowingTheWindowWidensTheCanvasAndMovesTheButtons) {
    ScriptedResponder responder;
    RunWithColumns(responder, {"Pos."},
                   {InDesigner([] {
                        gui::ResizeWindow(WIN_TABLE_LAYOUT, gui::IGNORE, gui::IGNORE, 1000, 645);
                        // The size event is posted by hand after the resize, and the layout is
                        // checked in the next step, after the designer's loop has had the event.
                        gui::PostEvent(gui::EVENT_SIZE_WINDOW, WIN_TABLE_LAYOUT, 0);
                    }),
                    InDesigner([] {
                        // The canvas takes the full width and 45 less than the height (645 - 45 =
                        // 600); the buttons stand 10 below it, at 610.
                        EXPECT_EQ(gui::GadgetWidth(GAD_TABLE_CANVAS), 1000);
                        EXPECT_EQ(gui::GadgetHeight(GAD_TABLE_CANVAS), 600);
                        for (int button : {GAD_TABLE_NEU, GAD_TABLE_OEFFNEN, GAD_TABLE_LOESCHEN, GAD_TABLE_SPEICHERN,
                                           GAD_TABLE_SCHLIESSEN})
                            EXPECT_EQ(gui::GadgetY(button), 610);
                        EXPECT_EQ(gui::GadgetX(GAD_TABLE_SCHLIESSEN), 690);
                        // The share of 20 percent stays and the pixels follow the new canvas:
                        // (1000 - 40) x 20 / 100 = 192, up from 152.
                        EXPECT_EQ(gWordTable.Header[0].widthPixel, 192);
                        EXPECT_EQ(gWordTable.BtnColAdd.left, 830);
                    })});
}

TEST_F(TableDesigner, SavedLayoutShowsItsIdAndReopensThroughTheChooser) {
    ScriptedResponder responder;
    int64_t id = 0;
    RunWithColumns(responder, {"Pos."},
                   {InDesigner([&responder] {
                        responder.ExpectInput("Name eingeben", "Rechnung");
                        ClickGadget(WIN_TABLE_LAYOUT, GAD_TABLE_SPEICHERN);
                    }),
                    InDesigner([&id] {
                        // The id is read one step after the click on "Speichern", when the name
                        // has been answered and the layout stored. It is kept in a local variable,
                        // because closing the designer sets XMLDataID back to 0.
                        id = gWordTable.XMLDataID;
                        EXPECT_EQ(WordTable_DesignerTitle(), "Rechnung [" + std::to_string(id) + "]");
                    })});
    ASSERT_GT(id, 0);
    EXPECT_EQ(gWordTable.XMLDataID, 0);

    // The second run starts with an empty layout again, so whatever it shows after the chooser has
    // come from the database.
    DriveModalSteps([] { WordTable_OpenDesigner(); },
                    {InDesigner([] {
                         EXPECT_EQ(WordTable_DesignerTitle(), "[Neues Tabellenlayout]");
                         ClickGadget(WIN_TABLE_LAYOUT, GAD_TABLE_OEFFNEN);
                     }),
                     InWindow(WIN_CHOOSER, "Word-Tabellen-Vorlage öffnen", 2,
                              [] {
                                  // The entry has to be selected before "Übernehmen" is clicked.
                                  // The title with the stored id then proves that the layout saved
                                  // above was the one loaded.
                                  gui::SetGadgetState(GAD_CHOOSER_NUTZER_LIST, 0);
                                  ClickGadget(WIN_CHOOSER, GAD_CHOOSER_UEBERNEHMEN);
                              }),
                     InDesigner([&id] {
                         EXPECT_EQ(WordTable_DesignerTitle(), "Rechnung [" + std::to_string(id) + "]");
                         ASSERT_EQ(gWordTable.Header.size(), 1u);
                         EXPECT_EQ(gWordTable.Header[0].widthPixel, 152);
                         // The loaded layout has not been changed, so no question is scripted for
                         // "Neu" or for the closing after it.
                         ClickGadget(WIN_TABLE_LAYOUT, GAD_TABLE_NEU);
                     }),
                     InDesigner([] {
                         EXPECT_EQ(WordTable_DesignerTitle(), "[Neues Tabellenlayout]");
                         ClickGadget(WIN_TABLE_LAYOUT, GAD_TABLE_SCHLIESSEN);
                     })},
                    CloseAll);
}

// A column added is work: "Neu" and Escape ask before the table goes, "Abbrechen" keeps the designer
// with the column, "Nein" closes it unsaved. Without a change Escape closes the designer at once.
TEST_F(TableDesigner, AnAddedColumnIsAskedAboutBeforeNeuOrEscapeDropIt) {
    ScriptedResponder responder;
    const KeyStroke escape{Qt::Key_Escape, "\x1b"};
    const auto pressEscape = [&escape] { PressKeys(gui::QtWidgetOfWindow(WIN_TABLE_LAYOUT), {escape}); };
    DriveModalSteps([] { WordTable_OpenDesigner(); }, {InDesigner(pressEscape)}, CloseAll);
    EXPECT_FALSE(gui::IsWindow(WIN_TABLE_LAYOUT)) << "closed at once";

    // The rows are counted before the column is added and compared at the end. EXPECT is used
    // inside because the lambda returns a value, which ASSERT does not allow; -1 stands for a
    // query without a row. The query is finished before the designer works on the same connection.
    const int64_t layouts = [] {
        EXPECT_TRUE(DB_Query(gDB, "SELECT COUNT(*) FROM XML_Data;"));
        const int64_t count = DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : -1;
        DB_Finish(gDB);
        return count;
    }();
    size_t columnsKept = 0;
    responder.Expect(gui::REQ_INPUT, "Neue Spalte", "", Typed("Menge"));
    DriveModalSteps([] { WordTable_OpenDesigner(); },
                    {InDesigner([] { ClickAddColumn(); }),
                     InDesigner([&responder] {
                         responder.ExpectMessage(gui::kSaveChangesTitle,
                                                 "Die Tabelle wurde geändert. Sollen die Änderungen gespeichert werden?",
                                                 gui::ID_CANCEL);
                         ClickGadget(WIN_TABLE_LAYOUT, GAD_TABLE_NEU);
                     }),
                     InDesigner([&] {
                         // Read here, between the two questions: "Abbrechen" must have kept the
                         // column, and after the "Nein" below the table is empty in any case.
                         columnsKept = gWordTable.Header.size();
                         responder.ExpectMessage(gui::kSaveChangesTitle, "Die Tabelle wurde geändert.", gui::ID_NO);
                         pressEscape();
                     })},
                    CloseAll);
    EXPECT_EQ(columnsKept, 1u) << "Abbrechen keeps the table";
    EXPECT_FALSE(gui::IsWindow(WIN_TABLE_LAYOUT)) << "Nein closes the designer";
    EXPECT_TRUE(DB_Query(gDB, "SELECT COUNT(*) FROM XML_Data;"));
    EXPECT_EQ(DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : -1, layouts) << "nothing saved";
    DB_Finish(gDB);
    // Both questions and the title requester must have been asked, otherwise an answer would be
    // left over.
    EXPECT_EQ(responder.Pending(), 0u);
}

// Tests the border editor without the designer and without a database: the fixture builds the
// popup menu, the window and the canvas itself, and no window loop runs. Events are therefore
// taken from the queue by the test and passed to the handlers by hand.
class BorderEditor : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui::IsFont(FONT_8)) gui::LoadFont(FONT_8, "Verdana", 8);
        BuildPopup(TableFramesPopup());
        gui::OpenWindow(WIN_TABLE_BORDER, 0, 0, 400, 250, "Rahmen", gui::WF_TITLEBAR);
        gui::CanvasGadget(GAD_BORDER_CANVAS, 0, 0, 400, 250);
        // One header cell is put in so that the test can show that the chosen borders stay in
        // CellClicked and do not reach the cell.
        gWordTable = WordTableStructure{};
        WordTableCellDef header;
        header.text = "Pos.";
        gWordTable.Header = {header};
    }
    void TearDown() override {
        gui::CloseWindow(WIN_TABLE_BORDER);
        gui::FreeMenu(POPUP_TABLE_FRAMES);
        gWordTable = WordTableStructure{};
    }
    void ClickAt(int x, int y) {
        // Posts the click, waits until it is the current event and then calls the handler with its
        // type. The handler must come after the wait, because EventGadget and EventType describe
        // the event last taken from the queue. A failed ASSERT leaves ClickAt only, not the
        // calling test.
        ClickCanvasAt(WIN_TABLE_BORDER, GAD_BORDER_CANVAS, x, gui::ET_LEFT_CLICK, y);
        // Past what the canvas reported of itself before.
        ASSERT_TRUE(WaitForEvent("the click on the border canvas", [](int kind) {
            return kind == gui::EVENT_GADGET && gui::EventType() == gui::ET_LEFT_CLICK;
        }));
        ASSERT_EQ(gui::EventGadget(), GAD_BORDER_CANVAS);
        WordTable_OnBorderClick(gui::EventType());
    }
};

TEST_F(BorderEditor, SidesAreHitAndTheMenuItemChoosesTheSide) {
    // The drawing has to come first: it sets the rectangles of the sides against which the clicks
    // are tested.
    WordTable_DrawBorderEditor();
    const WordTableClickBorder& clicked = gWordTable.CellClicked;
    EXPECT_EQ(clicked.TOP.right, 350);
    EXPECT_EQ(clicked.RIGHT.left, 348);

    struct Case {
        int x, y;
        int64_t selection;
    };
    // The sides count 1 left, 2 top, 3 right and 4 bottom. (50,130) is a corner, with the x of the
    // left side and the y of the top, and the top wins. (200,155) lies inside and gives 0; as the
    // last case it leaves nothing selected, which the menu call after the loop relies on.
    for (const Case& c : {Case{50, 150, 1}, Case{200, 130, 2}, Case{350, 150, 3}, Case{200, 180, 4}, Case{50, 130, 2},
                          Case{200, 155, 0}}) {
        ClickAt(c.x, c.y);
        EXPECT_EQ(clicked.currentSelection, c.selection) << c.x << "," << c.y;
    }
    WordTable_OnBorderMenu(MENU_RAHMEN_DOPPELT_OBEN);   // nothing selected: no change
    EXPECT_EQ(clicked.BorderData.top, 0);

    ClickAt(50, 150);   // the left side, but the item names the top
    EXPECT_EQ(gui::LastDisplayedMenu(), POPUP_TABLE_FRAMES);
    WordTable_OnBorderMenu(MENU_RAHMEN_DOPPELT_OBEN);
    // The selection outlasts a menu choice, so a second item works without another click. The item
    // decides both side and style: the double line is stored as 7, the single one as 1, and the
    // left side that was clicked stays 0.
    WordTable_OnBorderMenu(MENU_RAHMEN_EINFACH_RECHTS);
    EXPECT_EQ(clicked.BorderData.top, 7);
    EXPECT_EQ(clicked.BorderData.right, 1);
    EXPECT_EQ(clicked.BorderData.left, 0);
    EXPECT_EQ(gWordTable.Header[0].BorderData.top, 0);   // nothing reaches a cell
    // This item clears the sides set before, and not just the one that was clicked.
    WordTable_OnBorderMenu(MENU_RAHMEN_KEIN);
    EXPECT_EQ(clicked.BorderData.top, 0);
    EXPECT_EQ(clicked.BorderData.right, 0);
}

}  // namespace
