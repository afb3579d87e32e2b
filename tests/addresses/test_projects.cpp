// Projects: loading, the main project list with its letter groups, sorts and search, the display
// texts, the type combo and the two choosers.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <algorithm>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "core/db.h"
#include "core/numbers/gadgets_projects.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "gui_input.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "tests/users/user_database.h"
#include "users/datenfelder.h"
#include "users/master_types.h"
#include "modal_steps.h"

namespace {

// Window and gadget numbers used by this test alone. LIST is the real list's number instead,
// because SortProjektList compares the gadget it is given and leaves other lists untouched.
constexpr int WIN_TEST = 901;
constexpr int COMBO_TEST = 902;
constexpr int LIST = GAD_PROJEKT_LIST;
// White and tint alternate over the project rows, starting with white; GROUP marks the letter rows
// between them.
constexpr int64_t WHITE = gui::RGB(255, 255, 255);
constexpr int64_t TINT = gui::RGB(245, 245, 255);
constexpr int64_t GROUP = gui::RGB(220, 220, 250);

// Five projects, loaded in the query's name order:
//   2 Alpha          type 1 "Umbau",    start 01.03.2024,                Konzeption
//   3 Atlas          no type, no dates,                                  Abschluß
//   1 Bau            type 2 "Neubau",   start 15.01.2023, end 30.06.2024, in Bearbeitung
//   4 Beton          type 1 "Umbau",    start 01.01.2022, end 31.12.2022, Beendet
//   5 Konzept Halle  type 10 "Beratung", start 01.01.2025,                in Bearbeitung
// A project data field "Ort" (listed as column 5) holds "Bonn" for Atlas and "Aachen" for Beton; a
// second listed field "Leer" holds nothing.
class Projects : public InitScriptDatabase {
protected:
    // The order matters: types, projects and data fields go into the database first, then the
    // field definitions and types are loaded, and only then is the list built, because its extra
    // columns come from the loaded definitions.
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // A fatal failure inside the base SetUp only leaves that function, so it has to be asked
        // for here before the database is used.
        if (HasFatalFailure()) return;
        // These two globals outlive the fixture. Copies are kept so that TearDown can put back
        // what other tests expect.
        savedStates_ = gProjektStatusList;
        savedCapitals_ = gMarkListWCapital;
        gProjektStatusList = {{1, "in Bearbeitung"}, {2, "Konzeption"}, {3, "Abschluß"}, {4, "Beendet"}};
        gMarkListWCapital = 0;
        // Sorting changes this global and a reload keeps it, so each test has to start from the
        // name column explicitly.
        gProjektSortColumn = 1;
        // List and flag are reset together. With the flag still set, a project text would search
        // the empty list instead of loading it.
        gProjektList.clear();
        gProjekteLoaded = 0;
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekt_Typ (ID, bezeichnung) VALUES (1, 'Umbau'), (2, 'Neubau'), "
                                   "(10, 'Beratung');"));
        AddProject(1, "Bau", 2, 20230115, 20240630, 1);
        AddProject(2, "Alpha", 1, 20240301, 0, 2);
        AddProject(3, "Atlas", 0, 0, 0, 3);
        AddProject(4, "Beton", 1, 20220101, 20221231, 4);
        AddProject(5, "Konzept Halle", 10, 20250101, 0, 1);
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (ID, dfName, dfRef, dfTyp, rankInList, bedingung) "
                                   "VALUES (1, 'Ort', 2, 1, 1, ''), (2, 'Leer', 2, 1, 2, '');"));
        // Only field 1 gets values, for projects 3 and 4. Field 2 stays without any, which makes
        // its column the one that cannot be sorted.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (1, 3, 'Bonn'), "
                                   "(1, 4, 'Aachen');"));
        LoadDatenfelder(0);
        LoadProjektTypen();

        gDatenfeldListList.clear();
        gui::OpenWindow(WIN_TEST, 0, 0, 900, 600, "Projekte", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        // The gadget brings column 0, the narrow icon column, so the text columns added below
        // count from 1.
        gui::ListIconGadget(LIST, 5, 5, 880, 500, "", 26,
                            gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
        int column = 1;
        for (const char* title : {"Name", "Typ", "Status", "Projekt-Beginn"}) gui::AddGadgetColumn(LIST, column++, title, 100);
        // The field columns follow the four fixed ones, which puts "Ort" in column 5 and "Leer" in
        // column 6.
        ASSERT_EQ(AddDatenfeldColumns(LIST, DFREF_PROJEKTE), 0);
        gui::ComboBoxGadget(COMBO_TEST, 5, 510, 200, 20);
        gui::FlushWindowEvents();
    }
    // GoogleTest runs this even after a failed SetUp or test body, hence the checks whether each
    // window exists before it is closed.
    void TearDown() override {
        if (gui::IsWindow(WIN_TEST)) gui::CloseWindow(WIN_TEST);
        if (gui::IsWindow(WIN_PROJEKT_CHOOSER)) gui::CloseWindow(WIN_PROJEKT_CHOOSER);
        gui::FlushWindowEvents();
        gProjektStatusList = savedStates_;
        gMarkListWCapital = savedCapitals_;
        gProjektList.clear();
        gProjekteLoaded = 0;
        gDatenfeldListList.clear();
        gDatenfeldDefList.clear();
        gDatenfeldWertList.clear();
        FindDatenfeldWert(0, 0);   // drops the value index of this test's values
        gDatenfeldRefUsed.fill(0);
        InitScriptDatabase::TearDown();
    }
    // Dates are numbers in the form yyyymmdd, with 0 for none: 20240301 is shown as 01.03.2024.
    // The values are bound by position, so they have to follow the column order of the table. A
    // failed insert marks the test as failed but only leaves this helper.
    void AddProject(int64_t id, const std::string& name, int64_t typ, int64_t start, int64_t end, int64_t status) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekte VALUES (?, ?, ?, ?, ?, ?, 'Text');",
                              {id, name, typ, start, end, status}));
    }
    // The load replaces the records and the fill writes them into the gadget. Tests that need
    // records without type names call LoadProjekte alone.
    void LoadAndFill() {
        ASSERT_EQ(LoadProjekte(), 1);
        FillProjektList();
    }
    // Each row as its cells 1 to 5 joined by "|".
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        // Column 0 holds the icon and column 6 never has a value, so both are left out. Alpha
        // reads "Alpha|Umbau|Konzeption|01.03.2024|", ending in a bar because its "Ort" is empty.
        for (int row = 0; row < gui::CountGadgetItems(LIST); ++row) {
            std::string text = gui::GetGadgetItemText(LIST, row, 1);
            for (int column = 2; column <= 5; ++column) text += "|" + gui::GetGadgetItemText(LIST, row, column);
            rows.push_back(text);
        }
        return rows;
    }
    // The row data is the project's ID, or 0 for a letter row, so one comparison covers both the
    // order and the position of the groups.
    static std::vector<int64_t> RowData() {
        std::vector<int64_t> data;
        for (int row = 0; row < gui::CountGadgetItems(LIST); ++row) data.push_back(gui::GetGadgetItemData(LIST, row));
        return data;
    }
    // Reads the records rather than the gadget, so it also sees an order change that was not
    // drawn.
    static std::vector<int64_t> ListOrder() {
        std::vector<int64_t> ids;
        for (const ProjektData& p : gProjektList) ids.push_back(p.ID);
        return ids;
    }
    std::vector<IdTextEntry> savedStates_;
    int64_t savedCapitals_ = 0;
};

TEST_F(Projects, LoadKeepsEveryColumnAndTheQueryOrder) {
    ASSERT_EQ(LoadProjekte(), 1);
    EXPECT_EQ(gProjekteLoaded, 1);
    EXPECT_EQ(ListOrder(), (std::vector<int64_t>{2, 3, 1, 4, 5}));
    // Index 2 is Bau because names sort as Alpha, Atlas, Bau; the ID 1 has no influence on the
    // position.
    const ProjektData& bau = gProjektList[2];
    EXPECT_EQ(bau.name, "Bau");
    EXPECT_EQ(bau.proj_typ, 2);
    EXPECT_EQ(bau.start_date, 20230115);
    EXPECT_EQ(bau.end_date, 20240630);
    EXPECT_EQ(bau.status, PROJEKT_STATUS_IN_BEARBEITUNG);
    EXPECT_EQ(bau.beschreibung, "Text");
    EXPECT_EQ(bau.hidden, 0);
    EXPECT_EQ(bau.typeName, "") << "named by the fill, not the load";
}

TEST_F(Projects, FillShowsTheColumnsAndLetterGroupsOfTheSortedColumn) {
    // Has to be set before the fill, since the letter rows are inserted while the list is being
    // filled.
    gMarkListWCapital = 1;
    LoadAndFill();
    // A letter row appears where the first letter differs from that of the project before. Alpha
    // and Atlas share A, Bau and Beton share B, so five projects give eight rows. The letter
    // stands in the sorted column, here column 1.
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "A||||", "Alpha|Umbau|Konzeption|01.03.2024|", "Atlas||Abschluß||Bonn", "B||||",
                          "Bau|Neubau|in Bearbeitung|15.01.2023|", "Beton|Umbau|Beendet|01.01.2022|Aachen", "K||||",
                          "Konzept Halle|Beratung|in Bearbeitung|01.01.2025|"}));
    EXPECT_EQ(RowData(), (std::vector<int64_t>{0, 2, 3, 0, 1, 4, 0, 5}));
    // Group rows have their own colour and leave the alternation of the project rows alone.
    const std::vector<int64_t> colours = {GROUP, WHITE, TINT, GROUP, WHITE, TINT, GROUP, WHITE};
    // Bau is the third project and therefore white, although it stands in row 4 behind two letter
    // rows. Counting rows instead of projects would already tint Alpha in row 1.
    for (int row = 0; row < 8; ++row) EXPECT_EQ(gui::GetGadgetItemColor(LIST, row, gui::COLOR_BACK), colours[row]) << row;

    SortProjektList(LIST, 3, 0);   // states ascending: Abschluß, Beendet, in Bearbeitung, Konzeption
    // The letter is shown as a capital, so "in Bearbeitung" stands under I, and its two projects
    // share one row. It also sorts before "Konzeption", which a plain byte comparison would
    // reverse because small letters follow capitals.
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "||A||", "Atlas||Abschluß||Bonn", "||B||", "Beton|Umbau|Beendet|01.01.2022|Aachen",
                          "||I||", "Bau|Neubau|in Bearbeitung|15.01.2023|", "Konzept Halle|Beratung|in Bearbeitung|01.01.2025|",
                          "||K||", "Alpha|Umbau|Konzeption|01.03.2024|"}));

    // The dates have to be sorted first: the field sort leaves projects without a value in the
    // order it finds, and the last check relies on that. By start the order is 3, 4, 1, 2, 5.
    // Sorting by "Ort" then moves Aachen (4) and Bonn (3) to the front and leaves 1, 2, 5 behind
    // them, so empty values come last and not first.
    for (int column : {4, 5}) {
        SCOPED_TRACE(column);
        SortProjektList(LIST, column, 0);
        EXPECT_EQ(gProjektSortColumn, column);
        const std::vector<int64_t> data = RowData();
        EXPECT_EQ(std::count(data.begin(), data.end(), 0), 0) << "no group rows";
        EXPECT_EQ(data.size(), 5u);
    }
    EXPECT_EQ(RowData(), (std::vector<int64_t>{4, 3, 1, 2, 5})) << "Aachen, Bonn, then the others by start as before";

    // The switch takes effect with the next sort, which fills the list anew; no reload is needed.
    gMarkListWCapital = 0;
    SortProjektList(LIST, 1, 0);
    EXPECT_EQ(RowData(), (std::vector<int64_t>{2, 3, 1, 4, 5})) << "no group rows without the setting";
}

TEST_F(Projects, SortsAreStableFoldOnlyAToZAndReverseOnTheSecondClick) {
    // The small-letter name gets the lower ID on purpose. The expected 7 before 6 can then only
    // come from the load order, not from the IDs.
    AddProject(6, "müller", 0, 0, 0, 1);
    AddProject(7, "Müller", 0, 0, 0, 1);
    AddProject(8, "Öko", 0, 0, 0, 1);
    AddProject(9, "Zeta", 0, 0, 0, 1);
    LoadAndFill();
    SortProjektList(LIST, 1, 0);
    // Folding A to Z makes the two Müller names equal, so the stable sort keeps them as loaded. Ö
    // is not folded or treated as O; its bytes lie above those of Z, which puts Öko last.
    EXPECT_EQ(RowData(), (std::vector<int64_t>{2, 3, 1, 4, 5, 7, 6, 9, 8}))
        << "Müller as loaded before müller; Zeta before Öko";
    // Back to the five base projects, so that the orders below can be read from the table at the
    // top of the fixture.
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Projekte WHERE ID > 5;"));
    LoadAndFill();

    // Types: Atlas none, Konzept Halle Beratung, Bau Neubau, Alpha and Beton Umbau.
    SortProjektList(LIST, 2, 0);
    // An empty type name sorts first, unlike an empty data field.
    EXPECT_EQ(RowData(), (std::vector<int64_t>{3, 5, 1, 2, 4}));
    SortProjektList(LIST, 2, 1);
    // Descending turns the comparison around, not the finished list: Alpha (2) stays before Beton
    // (4), where reversing the ascending result would give 4 before 2.
    EXPECT_EQ(RowData(), (std::vector<int64_t>{2, 4, 1, 5, 3})) << "equal types keep their order";
    SortProjektList(LIST, 4, 1);
    // Latest start first; Atlas has the date 0 and so ends up last.
    EXPECT_EQ(RowData(), (std::vector<int64_t>{5, 2, 1, 4, 3}));
    EXPECT_EQ(gProjektSortColumn, 4);

    // Nothing changes for the column "Leer" without values, the icon column or another list.
    for (const auto& [gadget, column] : std::vector<std::pair<int, int>>{{LIST, 6}, {LIST, 0}, {COMBO_TEST, 1}}) {
        SortProjektList(gadget, column, 0);
        EXPECT_EQ(ListOrder(), (std::vector<int64_t>{5, 2, 1, 4, 3})) << gadget << " " << column;
        // The remembered column has to stay too, because the next fill takes its group letters
        // from it.
        EXPECT_EQ(gProjektSortColumn, 4);
    }
}

TEST_F(Projects, SearchFindsNameDatesTypeStateAndDataFields) {
    LoadAndFill();
    // Each case holds the search text, the expected return value and the IDs shown. A search
    // returns 0 even when it finds nothing; only the empty text, which shows all projects, returns
    // 1.
    const struct {
        std::string text;
        int result;
        std::vector<int64_t> shown;
    } cases[] = {
        {"konzeption", 0, {2}},      // the state; "Konzept Halle" only nearly
        {"2024", 0, {2, 1}},         // Alpha starts, Bau ends in 2024
        {"03.2024", 0, {2}},
        {"umbau", 0, {2, 4}},        // the type
        {"halle", 0, {5}},
        {"bonn", 0, {3}},            // the data field
        {"beendet", 0, {4}},
        {"nichts", 0, {}},
        {"", 1, {2, 3, 1, 4, 5}},
    };
    // The cases run on the same list without a reset, so each search has to start from all
    // projects. "umbau" finds Beton although "03.2024" has just hidden it. That "03.2024" matches
    // at all shows that the displayed date is searched, as the stored 20240301 does not contain
    // it.
    for (const auto& c : cases) {
        EXPECT_EQ(FilterProjektList(c.text), c.result) << c.text;
        EXPECT_EQ(RowData(), c.shown) << c.text;
    }
}

TEST_F(Projects, SortAfterASearchKnowsTheTypesOfHiddenProjects) {
    // Loaded without a fill, so no record has a type name yet when the search below hides four of
    // the five.
    ASSERT_EQ(LoadProjekte(), 1);
    FilterProjektList("alpha");
    SortProjektList(LIST, 2, 0);
    FilterProjektList("");
    // Type names have to be set for hidden records as well. If only Alpha had one, the other four
    // would count as equal and empty, and the order would be 3, 1, 4, 5, 2.
    EXPECT_EQ(RowData(), (std::vector<int64_t>{3, 5, 1, 2, 4}));
}

TEST_F(Projects, ReloadRestoresNameOrderAndShowsAllButKeepsTheSortColumn) {
    gMarkListWCapital = 1;
    LoadAndFill();
    SortProjektList(LIST, 2, 1);
    FilterProjektList("umbau");
    // One U row with Alpha and Beton beneath it; letters of hidden projects get no row.
    ASSERT_EQ(RowData(), (std::vector<int64_t>{0, 2, 4}));
    LoadAndFill();   // what the reload of all data (F9) runs for projects
    EXPECT_EQ(gProjektSortColumn, 2);
    // The rows are back in name order while the letters still come from the type column. A new
    // letter row therefore starts at each change from one project to the next: U appears twice
    // because Atlas and Bau lie between Alpha and Beton, and Atlas without a type gets an empty
    // one.
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "|U|||", "Alpha|Umbau|Konzeption|01.03.2024|", "||||", "Atlas||Abschluß||Bonn", "|N|||",
                          "Bau|Neubau|in Bearbeitung|15.01.2023|", "|U|||", "Beton|Umbau|Beendet|01.01.2022|Aachen",
                          "|B|||", "Konzept Halle|Beratung|in Bearbeitung|01.01.2025|"}));
}

TEST_F(Projects, TypeComboListsKeineAuswahlThenTypesByAscendingID) {
    FillProjektTypCombo(COMBO_TEST);
    FillProjektTypCombo(COMBO_TEST);   // a second fill replaces the items
    // The types are held in a map with text keys, where "10" comes before "2". The combo has to
    // order them as numbers, which is why a type with the ID 10 is part of the data.
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {"keine Auswahl", 0}, {"Umbau", 1}, {"Neubau", 2}, {"Beratung", 10}};
    ASSERT_EQ(gui::CountGadgetItems(COMBO_TEST), 4);
    for (int item = 0; item < 4; ++item) {
        EXPECT_EQ(gui::GetGadgetItemText(COMBO_TEST, item), expected[item].first);
        EXPECT_EQ(gui::GetGadgetItemData(COMBO_TEST, item), expected[item].second);
    }
}

TEST_F(Projects, DisplayTextIsTheNameAPlaceholderOrTheNotFoundText) {
    // Zero and negative IDs count as nothing chosen and give the placeholder. A positive ID
    // without a record gives the not-found text with the ID in it, in both modes.
    const struct {
        int64_t id;
        int mode;
        std::string text;
    } cases[] = {
        {2, 0, "Alpha"},
        {2, 1, ""},
        {0, 0, "Projekt auswählen ..."},
        {-5, 0, "Projekt auswählen ..."},
        {99999, 0, "Projekt [99999] konnte nicht gefunden werden"},
        {99999, 1, "Projekt [99999] konnte nicht gefunden werden"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetProjektText(c.id, c.mode), c.text) << c.id << " " << c.mode;
    EXPECT_EQ(gProjektList.size(), 5u) << "the first text loaded the list";

    // The copy has the same ID as Alpha and is appended behind it, so a lookup that stopped at the
    // first match would still return "Alpha".
    ProjektData twin = gProjektList[0];
    twin.name = "Alpha 2";
    gProjektList.push_back(twin);
    ASSERT_NE(FindProjekt(2), nullptr);
    EXPECT_EQ(FindProjekt(2)->name, "Alpha 2") << "the last record of an ID wins";
    EXPECT_EQ(FindProjekt(6), nullptr);
}

TEST_F(Projects, TextsLoadOnlyWhileNoLoadHasRun) {
    // With no rows the first text still runs a load, which succeeds and leaves an empty list. This
    // separates "loaded but empty" from "not loaded yet".
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Projekte;"));
    EXPECT_EQ(GetProjektText(1, 0), "Projekt [1] konnte nicht gefunden werden");
    AddProject(1, "Neu", 0, 0, 0, 1);
    EXPECT_EQ(GetProjektText(1, 0), "Projekt [1] konnte nicht gefunden werden") << "an empty list is not reloaded";
    // Only an explicit load picks up the row added in between.
    ASSERT_EQ(LoadProjekte(), 1);
    EXPECT_EQ(GetProjektText(1, 0), "Neu");

    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE Projekte;"));
    // Set up before the load, because the failing load opens a message box that needs an answer.
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Projektdaten konnten nicht geladen werden!\rno such table", gui::ID_OK,
                            gui::MB_ICONERROR);
    EXPECT_EQ(LoadProjekte(), 0);
    // A failed load drops the earlier records too, so "Neu" is no longer found.
    EXPECT_TRUE(gProjektList.empty());
    // Three lookups, because a text that tried to load again would open a further box and raise
    // the call count checked below.
    for (int64_t id : {1, 2, 3}) EXPECT_EQ(GetProjektText(id, 0), "Projekt [" + std::to_string(id) + "] konnte nicht gefunden werden");
    EXPECT_EQ(responder.Calls().size(), 1u) << "one box for the reload, none for the texts";
}

// ---------------------------------------------------------------- choosers


// Runs the steps one per 20 ms tick inside the chooser's loop; whatever is still open 3 s after the
// last step is closed and the test fails.
template <class Open>
auto RunChooser(Open open, std::vector<Step> steps) {
    // Takes whatever type the chooser returns and starts at zero, so the variable is defined even
    // before the modal call has returned.
    decltype(open()) result{};
    // The chooser blocks until it closes, so the steps have to run from inside its loop. The
    // leading :: picks the shared helper that takes a window; the CloseBox() further down takes
    // nothing and only builds a step.
    DriveModalSteps([&] { result = open(); }, steps, [] { ::CloseBox(WIN_PROJEKT_CHOOSER); });
    EXPECT_FALSE(gui::IsWindow(WIN_PROJEKT_CHOOSER));
    return result;
}

// The event is posted when the step runs, not when the list of steps is built; at that point the
// chooser does not exist yet.
Step Click(int gadget) {
    return [gadget] {
        gui::PostEvent(gui::EVENT_GADGET, WIN_PROJEKT_CHOOSER, gadget, gui::ET_LEFT_CLICK);
        return true;
    };
}

// Stands for closing the window by its title bar, which the choosers have to treat like the cancel
// button.
Step CloseBox() {
    return [] {
        gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_PROJEKT_CHOOSER, 0);
        return true;
    };
}

// ASSERT macros need a function without a return value, while a step returns bool. The wrapper
// allows both, and a failed check still lets the following steps close the chooser.
Step Check(std::function<void()> check) {
    return [check] {
        check();
        return true;
    };
}

// A click (or double click) of the mouse on a row of the chooser's list.
Step MouseOnRow(int row, bool twice = false) {
    return [row, twice] {
        auto* view = qobject_cast<QAbstractItemView*>(WidgetOf(GAD_PROJEKT_CHOOSER_LIST));
        EXPECT_NE(view, nullptr);
        // Reports the step as done although the view is missing; the failure is already recorded
        // and waiting would not bring the view back.
        if (!view) return true;
        QWidget* vp = view->viewport();
        // Aims at the middle of the name cell in column 1.
        const QPoint p = view->visualRect(view->model()->index(row, 1)).center();
        SendMouse(vp, p, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
        SendMouse(vp, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
        // Qt delivers a double click as press, release, double click, release; the double click
        // event takes the place of the second press.
        if (twice) {
            SendMouse(vp, p, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 10);
            SendMouse(vp, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
        }
        return true;
    };
}

// Sets the ticks directly, in the order given. Passing rows out of order shows whether the chooser
// returns them by row or by time of ticking.
Step Tick(std::vector<int> rows) {
    return [rows] {
        for (int row : rows) gui::SetGadgetItemState(GAD_PROJEKT_CHOOSER_LIST, row, gui::ITEM_CHECKED);
        return true;
    };
}

// A negative state means that no row is selected. It becomes 0, the same value the choosers use
// for no project.
int64_t SelectedID() {
    const int64_t row = gui::GetGadgetState(GAD_PROJEKT_CHOOSER_LIST);
    return row < 0 ? 0 : gui::GetGadgetItemData(GAD_PROJEKT_CHOOSER_LIST, static_cast<int>(row));
}

// Tests the tick as one bit of the state, since a row can be selected at the same time, and
// collects the IDs from top to bottom.
std::vector<int64_t> TickedIDs() {
    std::vector<int64_t> ids;
    for (int row = 0; row < gui::CountGadgetItems(GAD_PROJEKT_CHOOSER_LIST); ++row)
        if (gui::GetGadgetItemState(GAD_PROJEKT_CHOOSER_LIST, row) & gui::ITEM_CHECKED)
            ids.push_back(gui::GetGadgetItemData(GAD_PROJEKT_CHOOSER_LIST, row));
    return ids;
}

TEST_F(Projects, ChooserOffersHiddenProjectsAndCancelKeepsTheCurrentOne) {
    LoadAndFill();
    // Hides all but Beton in the main list; the chooser still has to offer all five.
    FilterProjektList("beton");
    const int64_t chosen = RunChooser([] { return ChooseProjekt(4, WIN_TEST); },
                                      {Check([] {
                                           EXPECT_EQ(gui::GetWindowTitle(WIN_PROJEKT_CHOOSER), "Ein Projekt auswählen");
                                           EXPECT_EQ(gui::WindowWidth(WIN_PROJEKT_CHOOSER), 310);
                                           EXPECT_EQ(gui::WindowHeight(WIN_PROJEKT_CHOOSER), 480);
                                           const int list = GAD_PROJEKT_CHOOSER_LIST;
                                           // Guards the row reads below: with a wrong count it
                                           // leaves the check at once.
                                           ASSERT_EQ(gui::CountGadgetItems(list), 5);
                                           const std::vector<std::string> names = {"Alpha", "Atlas", "Bau", "Beton", "Konzept Halle"};
                                           for (int row = 0; row < 5; ++row) {
                                               EXPECT_EQ(gui::GetGadgetItemText(list, row, 1), names[row]);
                                               EXPECT_EQ(gui::GetGadgetItemColor(list, row, gui::COLOR_BACK),
                                                         row % 2 ? TINT : WHITE);
                                           }
                                           EXPECT_EQ(SelectedID(), 4);
                                       }),
                                       MouseOnRow(0),
                                       Check([] { EXPECT_EQ(SelectedID(), 2); }),
                                       Click(GAD_PROJEKT_CHOOSER_CANCEL)});
    // The click had moved the selection to Alpha (2), yet cancelling gives back the 4 passed in.
    EXPECT_EQ(chosen, 4);
}

TEST_F(Projects, ChooserReturnsTheTakenRowAndAsksForOneWhenNoneIsSelected) {
    ASSERT_EQ(LoadProjekte(), 1);
    {
        // The inner block ends the responder before the next choosers open, which are expected to
        // show no message.
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Bitte wählen Sie ein Projekt aus!", gui::ID_OK, gui::MB_ICONINFORMATION);
        // The first OK has no row to take, so the message appears and the chooser stays open. The
        // step without a helper holds back the rest until the message is answered; row 1 is then
        // Atlas, ID 3.
        const int64_t chosen =
            RunChooser([] { return ChooseProjekt(0, WIN_TEST); },
                       {Check([] { EXPECT_EQ(SelectedID(), 0); }), Click(GAD_PROJEKT_CHOOSER_OK),
                        [&responder] { return responder.Pending() == 0; }, MouseOnRow(1), Click(GAD_PROJEKT_CHOOSER_OK)});
        EXPECT_EQ(chosen, 3);
    }
    // No project has the ID 7, and the chooser opens all the same. The double click takes row 2,
    // Bau, without OK.
    EXPECT_EQ(RunChooser([] { return ChooseProjekt(7, WIN_TEST); }, {MouseOnRow(2, true)}), 1) << "double click";
    EXPECT_EQ(RunChooser([] { return ChooseProjekt(0, WIN_TEST); }, {MouseOnRow(2), CloseBox()}), 0);
}

TEST_F(Projects, MultiChooserTicksTheGivenProjectsAndReturnsTheTickedOnesInRowOrder) {
    ASSERT_EQ(LoadProjekte(), 1);
    std::list<int64_t> ids;
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte wählen Sie mindestens ein Projekt aus!", gui::ID_OK,
                            gui::MB_ICONINFORMATION);
    // OK without a tick gives the message and keeps the window open, as in the single chooser. The
    // return value 1 means taken, 0 cancelled.
    EXPECT_EQ(RunChooser([&ids] { return ChooseProjekte(ids); },
                         {Check([] {
                              EXPECT_EQ(gui::GetWindowTitle(WIN_PROJEKT_CHOOSER), "Projekte auswählen");
                              EXPECT_EQ(TickedIDs(), std::vector<int64_t>{});
                          }),
                          Click(GAD_PROJEKT_CHOOSER_OK), [&responder] { return responder.Pending() == 0; },
                          Tick({3, 1}), Click(GAD_PROJEKT_CHOOSER_OK)}),
              1);
    EXPECT_EQ(ids, (std::list<int64_t>{3, 4})) << "Atlas and Beton in row order";

    // 99 has no project and so no row to tick. Cancelling must leave the caller's list exactly as
    // it was, including that 99.
    ids = {4, 99};
    EXPECT_EQ(RunChooser([&ids] { return ChooseProjekte(ids); },
                         {Check([] { EXPECT_EQ(TickedIDs(), std::vector<int64_t>{4}); }), Tick({0}),
                          Click(GAD_PROJEKT_CHOOSER_CANCEL)}),
              0);
    EXPECT_EQ(ids, (std::list<int64_t>{4, 99}));
    EXPECT_EQ(RunChooser([&ids] { return ChooseProjekte(ids); }, {Tick({2}), CloseBox()}), 0);
    EXPECT_EQ(ids, (std::list<int64_t>{4, 99}));
}

TEST_F(Projects, ChooserLoadsOnlyWhileNoLoadHasRun) {
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE Projekte;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Projektdaten konnten nicht geladen werden!", gui::ID_OK);
    // The first run tries the load and shows the error; the second finds that a load has already
    // run and opens with an empty list. Cancelling returns the given 3 both times, although no
    // such record is loaded.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(RunChooser([] { return ChooseProjekt(3, WIN_TEST); },
                             {Check([] { EXPECT_EQ(gui::CountGadgetItems(GAD_PROJEKT_CHOOSER_LIST), 0); }),
                              Click(GAD_PROJEKT_CHOOSER_CANCEL)}),
                  3);
    }
    EXPECT_EQ(responder.Calls().size(), 1u);
}

}  // namespace
