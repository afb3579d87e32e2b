// Custom data fields: loading, the list columns with their colours, sort and search, the panel of the
// edit windows, and the definitions editor with its checks.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_datenfelder.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "scripted_responder.h"
#include "user_database.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "users/settings_windows.h"
#include "modal_steps.h"

namespace {

// Takes custom data fields from their rows in the database to the screen and back. Tests insert
// definitions and values, LoadDatenfelder turns them into global lists, and columns, colours,
// search, sort, panels and editors are then checked against gadgets or tables. The fixture makes
// both tables, stops the clock and resets the globals, which outlive a single test. Modal editors
// block their caller, so a test first arms WhenLoopRuns, then opens the window; the armed function
// fills the gadgets from inside the loop and posts the clicks that the loop handles next.
constexpr int WIN_TEST = 901;
constexpr int64_t ROT = gui::RGB(255, 0, 0);
constexpr int64_t GELB = gui::RGB(255, 255, 0);

class Datenfelder : public TempMainDatabase {
protected:
    void SetUp() override {
        TempMainDatabase::SetUp();
        // Without the base fixture's database the statements below would only add failures that
        // hide the first one.
        if (HasFatalFailure()) return;
        // CREATE TABLE without IF NOT EXISTS fails on a table that is there already, so the base
        // fixture must not bring these two. A failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(DB_Update(gDB, "CREATE TABLE datenfelder_def (ID INTEGER PRIMARY KEY AUTOINCREMENT, dfName "
                                   "VARCHAR(128), dfRef INT, dfTyp INT, rankInList INT, bedingung TEXT);"));
        // dfValue holds the three types as text: a date as yyyymmdd with "0" for none, a number as
        // its digits. No foreign key ties dfID to a definition, so a test may store values for one
        // that does not exist.
        ASSERT_TRUE(DB_Update(gDB, "CREATE TABLE datenfelder_data (ID INTEGER PRIMARY KEY AUTOINCREMENT, dfID INT, "
                                   "fID INT, dfValue VARCHAR(128));"));
        // Fixes {HEUTE} at 15 March 2024, so the rules on dates give the same result on whatever
        // day the tests run.
        clk::SetManual(0, clk::MakeDate(2024, 3, 15, 12, 0, 0));
        DefineDatenfeldRefs();
        if (gRechtModulList.empty()) DefineRechtModule();
        gNutzerID = 0;
        // Both lists are globals of the process; a panel or column left by an earlier test would
        // otherwise be counted in this one, for example where a test expects one panel.
        gDatenfeldListList.clear();
        gDatenfeldPanelList.clear();
        gui::OpenWindow(WIN_TEST, 0, 0, 800, 600, "Test", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    }
    void TearDown() override {
        if (gui::IsWindow(WIN_TEST)) gui::CloseWindow(WIN_TEST);
        // Works off what closing the window left in the queue before the clock is real again and
        // the base fixture takes the database down.
        gui::FlushWindowEvents();
        gNutzerID = 0;
        gNutzerRechte.clear();
        clk::SetReal();
        TempMainDatabase::TearDown();
    }
    // Rank 0 keeps the field out of the list columns, and an empty bedingung means no colour rule.
    // The check is an EXPECT because gtest's ASSERT needs a function that returns void. The ID
    // returned is what AddValue takes as dfID.
    int64_t AddDef(const std::string& name, int kind, int typ, int rank = 0, const std::string& bedingung = "") {
        EXPECT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                                   "VALUES (?, ?, ?, ?, ?);",
                              {name, int64_t{kind}, int64_t{typ}, int64_t{rank}, bedingung}));
        return DB_LastInsertID(gDB);
    }
    // Writes to the table alone; the value shows in the global lists after the next
    // LoadDatenfelder.
    void AddValue(int64_t dfID, int64_t fID, const std::string& value) {
        EXPECT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (?, ?, ?);",
                              {dfID, fID, value}));
    }
    int64_t Count(const std::string& sql, const DbParams& params = {}) {
        // Stays -1 when the query gives no row, so a failed query cannot pass for a count of 0.
        int64_t n = -1;
        EXPECT_TRUE(DB_Query(gDB, sql, params));
        if (DB_NextRow(gDB)) n = DB_GetInt(gDB, 0);
        DB_Finish(gDB);
        return n;
    }
    // One string for each row, its columns joined with "|". A stored rule contains the same sign,
    // so it reads as further parts: the rule "<<|5|0|1" after a name "N" gives "N|<<|5|0|1".
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        EXPECT_TRUE(DB_Query(gDB, sql));
        while (DB_NextRow(gDB)) {
            std::string row;
            for (int c = 0; c < DB_ColumnCount(gDB); ++c) row += (c ? "|" : "") + DB_GetText(gDB, c);
            rows.push_back(row);
        }
        DB_Finish(gDB);
        return rows;
    }
    // The address list's own columns: the icon column, "Name", "Anschrift", "Typ", "E-Mail".
    void AddressList(const std::vector<int64_t>& records) {
        gui::UseGadgetList(WIN_TEST);
        gui::ListIconGadget(GAD_ADRESSE_LIST, 0, 0, 780, 500, "", 26, gui::LI_FULL_ROW_SELECT);
        // ListIconGadget made column 0, the four titles take 1 to 4, and so the first custom field
        // lands in column 5, the number the tests use.
        int column = 1;
        for (const char* title : {"Name", "Anschrift", "Typ", "E-Mail"}) gui::AddGadgetColumn(GAD_ADRESSE_LIST, column++, title, 100);
        for (int64_t id : records) {
            const int row = gui::AddGadgetRow(GAD_ADRESSE_LIST, -1, {"", "Name " + std::to_string(id)});
            // FillDatenfeldColumns is given the list alone, so the record's ID has to travel with
            // the row as its item data.
            gui::SetGadgetItemData(GAD_ADRESSE_LIST, row, id);
            // White is set explicitly to give the tests a known colour to compare with when no
            // rule has coloured the row.
            gui::SetGadgetItemColor(GAD_ADRESSE_LIST, row, gui::COLOR_BACK, gui::RGB(255, 255, 255));
        }
    }
    std::string Cell(int row, int column) { return gui::GetGadgetItemText(GAD_ADRESSE_LIST, row, column); }
};

// Runs fn once the modal loop of the window (at that loop depth) has started.
void WhenLoopRuns(int window, int depth, const std::function<void()>& fn) {
    // The condition holds copies of the arguments, since it is tried again after this call has
    // returned. The depth matters for nested windows: an editor opened from the list of
    // definitions runs at depth 2, and its window may exist before its own loop does.
    WhenReady("the window's loop", [=] { return gui::IsWindow(window) && gui::ModalLoopDepth() >= depth; }, fn);
}

void Click(int gadget) {
    // Posted, not handled at once: the click is worked off by the loop after the current step has
    // returned. Several clicks in a row are therefore handled in their order, with the gadget
    // contents as the step left them.
    gui::PostEvent(gui::EVENT_GADGET, WIN_DATENFELD_DEF_EDIT, gadget, gui::ET_LEFT_CLICK);
}

// Builds a rule in its stored form: operator, comparison value, text colour, background colour,
// joined with "|". A rule that applies thus gives yellow text on red.
std::string Bedingung(const std::string& op, const std::string& value) {
    return op + "|" + value + "|" + std::to_string(GELB) + "|" + std::to_string(ROT);
}

// Mode 1 reads the definitions without values, mode 2 brings the values, and mode 0 reads both
// anew. The value list is emptied first so that the check after mode 1 shows what that mode did,
// not what an earlier test left.
TEST_F(Datenfelder, LoadingByModeSetsKindFlagsAndValues) {
    const int64_t ort = AddDef("Ort", DFREF_PROJEKTE, DFTYP_TEXT);
    AddDef("Anlass", DFREF_WAREN, DFTYP_TEXT);
    AddValue(ort, 7, "Bonn");
    gDatenfeldWertList.clear();
    LoadDatenfelder(1);
    // The array is indexed by the DFREF_ constants, and the two slots set belong to projects and
    // goods. These constants are not the positions in the editor's combo box, where "Projekte" is
    // item 3.
    EXPECT_EQ(gDatenfeldRefUsed, (std::array<int, 7>{0, 0, 1, 0, 0, 1, 0}));
    ASSERT_EQ(gDatenfeldDefList.size(), 2u);
    EXPECT_EQ(gDatenfeldDefList[0].dfName, "Anlass") << "in name order";
    EXPECT_TRUE(gDatenfeldWertList.empty()) << "mode 1 loads no values";
    LoadDatenfelder(2);
    EXPECT_EQ(GetDatenfeldValue(DFREF_PROJEKTE, "Ort", 7), "Bonn");
    EXPECT_EQ(GetDatenfeldValue(DFREF_PROJEKTE, "ort", 7), "") << "the name matches with its letter case";

    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM datenfelder_def;"));
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM datenfelder_data;"));
    // Both tables are empty now, so the flags must fall back to 0 and the lookup must no longer
    // find the "Bonn" loaded before.
    LoadDatenfelder(0);
    EXPECT_EQ(gDatenfeldRefUsed, (std::array<int, 7>{}));
    EXPECT_EQ(GetDatenfeldValue(DFREF_PROJEKTE, "Ort", 7), "") << "the value index follows a reload";

    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE datenfelder_def;"));
    ScriptedResponder responder;
    // A missing table has to end in one message box, which the responder answers; the load must
    // return after it.
    responder.ExpectMessage("DB Fehler", "Die Datenfeld-Definitionen konnten nicht geladen werden!", gui::ID_OK);
    LoadDatenfelder(0);
}

TEST_F(Datenfelder, DateValuesReadAsShownDatesOrNothing) {
    const int64_t a = AddDef("Termin", DFREF_ADRESSEN, DFTYP_DATUM);
    // Two definitions of the same name and kind but of different types. The lookup goes by name,
    // so for record 3 it has to pass over the date field, which has no value there, and reach the
    // text field.
    const int64_t b = AddDef("Termin", DFREF_ADRESSEN, DFTYP_TEXT);
    AddValue(a, 1, "20211231");
    AddValue(a, 2, "0");
    AddValue(b, 3, "frei");
    LoadDatenfelder(0);
    EXPECT_EQ(GetDatenfeldValue(DFREF_ADRESSEN, "Termin", 1), "31.12.2021");
    EXPECT_EQ(GetDatenfeldValue(DFREF_ADRESSEN, "Termin", 2), "");
    EXPECT_EQ(GetDatenfeldValue(DFREF_ADRESSEN, "Termin", 3), "frei") << "a namesake with the value answers";
}

TEST_F(Datenfelder, ConditionalFormatColoursTheRowWhenTheValueMeetsTheRule) {
    AddressList({1});
    // The same day as the manual clock of SetUp, written as dates are stored; the two must be
    // changed together.
    const int64_t today = 20240315;
    // For the rules with {HEUTE}-7 the limit is 20240308: 20240307 lies before it and is coloured,
    // 20240308 equals it and is not. "9" against "10" tells numbers from text, since as text "9"
    // sorts after "10". The "0" of an empty date differs from 31.12.2021, yet "!=" must not colour
    // it.
    struct Case {
        const char* what;
        int64_t typ;
        std::string bedingung, value;
        bool coloured;
    } cases[] = {
        {"text ignores case", DFTYP_TEXT, Bedingung("==", "abc"), "ABC", true},
        {"numbers compare as numbers", DFTYP_ZAHL, Bedingung("<<", "10"), "9", true},
        {"eight days ago is before a week ago", DFTYP_DATUM, Bedingung("<<", "{HEUTE}-7"), "20240307", true},
        {"seven days ago is not", DFTYP_DATUM, Bedingung("<<", "{HEUTE}-7"), "20240308", false},
        {"today or later", DFTYP_DATUM, Bedingung(">=", "{HEUTE}"), std::to_string(today), true},
        {"no date is never coloured", DFTYP_DATUM, Bedingung("!=", "31.12.2021"), "0", false},
        {"a written date", DFTYP_DATUM, Bedingung("==", "31.12.2021"), "20211231", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the whole row back (column -1), because a case that must not colour would otherwise
        // see the colours of the case before.
        gui::SetGadgetItemColor(GAD_ADRESSE_LIST, 0, gui::COLOR_BACK, gui::RGB(255, 255, 255), -1);
        gui::SetGadgetItemColor(GAD_ADRESSE_LIST, 0, gui::COLOR_FRONT, 0, -1);
        ApplyDatenfeldFormat(GAD_ADRESSE_LIST, 0, c.bedingung, c.value, c.typ);
        // Background and text are read from different columns, 3 and 1, to show that the colours
        // reach across the row.
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_ADRESSE_LIST, 0, gui::COLOR_BACK, 3), c.coloured ? ROT : gui::RGB(255, 255, 255));
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_ADRESSE_LIST, 0, gui::COLOR_FRONT, 1), c.coloured ? GELB : 0);
    }
}

TEST_F(Datenfelder, ListedFieldsTakeConsecutiveColumnsByRankThenName) {
    struct Case {
        int rankZeta, rankAlpha;
        const char* column5;
        const char* column6;
    } cases[] = {{1, 2, "Zeta", "Alpha"}, {1, 3, "Zeta", "Alpha"}, {2, 2, "Alpha", "Zeta"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rankZeta) + ", " + std::to_string(c.rankAlpha));
        // The values of the round before stay in their table but belong to no definition:
        // AUTOINCREMENT does not hand out a used ID again, so the new fields cannot pick them up.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM datenfelder_def;"));
        const int64_t zeta = AddDef("Zeta", DFREF_ADRESSEN, DFTYP_TEXT, c.rankZeta, Bedingung("==", "z"));
        const int64_t alpha = AddDef("Alpha", DFREF_ADRESSEN, DFTYP_ZAHL, c.rankAlpha);
        // Listed with rank 0, it must get no column: 5 of the list's own and 2 custom ones make
        // the 7 counted below.
        AddDef("Versteckt", DFREF_ADRESSEN, DFTYP_TEXT, 0);
        AddValue(zeta, 2, "z");
        AddValue(alpha, 2, "42");
        LoadDatenfelder(0);
        AddressList({1, 2});
        // The result is 0 when columns were added and 1 when the kind has no listed field, as the
        // call after the loop shows.
        ASSERT_EQ(AddDatenfeldColumns(GAD_ADRESSE_LIST, DFREF_ADRESSEN), 0);
        EXPECT_EQ(gui::CountGadgetColumns(GAD_ADRESSE_LIST), 7);
        EXPECT_EQ(gui::GetColumnTitle(GAD_ADRESSE_LIST, 5), c.column5);
        EXPECT_EQ(gui::GetColumnTitle(GAD_ADRESSE_LIST, 6), c.column6);
        EXPECT_EQ(gui::GetColumnWidth(GAD_ADRESSE_LIST, 5), 120);
        FillDatenfeldColumns(GAD_ADRESSE_LIST);
        const std::string zetaCell = Cell(1, c.column5 == std::string("Zeta") ? 5 : 6);
        const std::string alphaCell = Cell(1, c.column5 == std::string("Alpha") ? 5 : 6);
        EXPECT_EQ(zetaCell, "z");
        EXPECT_EQ(alphaCell, "42");
        EXPECT_EQ(Cell(0, 5), "") << "a record without values keeps its cells";
        // Filling the cells also applies the rule of Zeta, "== z", to the row of record 2; record
        // 1 has no value and stays white.
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_ADRESSE_LIST, 1, gui::COLOR_BACK, 0), ROT);
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_ADRESSE_LIST, 0, gui::COLOR_BACK, 0), gui::RGB(255, 255, 255));
    }
    EXPECT_EQ(AddDatenfeldColumns(GAD_PROJEKT_LIST, DFREF_PROJEKTE), 1) << "a kind without listed fields";
}

TEST_F(Datenfelder, DateCellsAndSearchUseTheShownDate) {
    const int64_t datum = AddDef("Stichtag", DFREF_ADRESSEN, DFTYP_DATUM, 1);
    const int64_t ort = AddDef("Ort", DFREF_ADRESSEN, DFTYP_TEXT);
    AddValue(datum, 1, "0");
    AddValue(datum, 2, "20211231");
    AddValue(ort, 1, "Königswinter");
    LoadDatenfelder(0);
    AddressList({1, 2});
    ASSERT_EQ(AddDatenfeldColumns(GAD_ADRESSE_LIST, DFREF_ADRESSEN), 0);
    // An old text in the cell shows that filling overwrites it: record 1 has a stored "0", so the
    // cell must become empty instead of keeping "alt" or showing the 0.
    gui::SetGadgetItemText(GAD_ADRESSE_LIST, 0, "alt", 5);
    FillDatenfeldColumns(GAD_ADRESSE_LIST);
    EXPECT_EQ(Cell(0, 5), "");
    EXPECT_EQ(Cell(1, 5), "31.12.2021");
    // The stored form is "20211231", so "31.12." can only be found in the date as it is shown.
    EXPECT_EQ(SearchDatenfelder(DFREF_ADRESSEN, 2, "31.12."), 1);
    EXPECT_EQ(SearchDatenfelder(DFREF_ADRESSEN, 1, "31.12."), 0);
    EXPECT_EQ(SearchDatenfelder(DFREF_ADRESSEN, 1, "königs"), 1) << "an unlisted field is searched too";
    EXPECT_EQ(SearchDatenfelder(DFREF_PROJEKTE, 1, "königs"), 0);
}

// The sort is called with this small type of the test's own, so it must get by with the record's
// ID and may ask for nothing a real record type has in addition.
struct Record {
    int64_t ID;
    std::string name;
};

// Writes the order as one word, so that {2,B}, {1,A} reads "BA".
std::string Names(const std::vector<Record>& records) {
    std::string names;
    for (const Record& r : records) names += r.name;
    return names;
}

TEST_F(Datenfelder, SortGivesTheRequestedOrderWithRecordsWithoutValueLastAsTheyWere) {
    const int64_t feld = AddDef("Code", DFREF_ADRESSEN, DFTYP_TEXT, 1);
    AddDef("Leer", DFREF_ADRESSEN, DFTYP_TEXT, 2);
    AddValue(feld, 1, "b");
    AddValue(feld, 2, "a");
    AddValue(feld, 4, "c");
    LoadDatenfelder(0);
    AddressList({1, 2, 3, 4});
    ASSERT_EQ(AddDatenfeldColumns(GAD_ADRESSE_LIST, DFREF_ADRESSEN), 0);
    // Records 5 and 3 have no value and stand here as E before C. They must come last in that same
    // order in both directions, which a plain reversal of the ascending result would break.
    const std::vector<Record> loaded = {{1, "A"}, {2, "B"}, {5, "E"}, {3, "C"}, {4, "D"}};
    std::vector<Record> records = loaded;
    // Column 5 of the list is custom field 1, hence 5 - 4; direction 2 is ascending and 3
    // descending. The values a, b, c belong to B, A, D, so ascending gives B A D and then E C.
    EXPECT_EQ(SortListByDatenfeld(GAD_ADRESSE_LIST, 5 - 4, 0 + 2, records), 1);
    EXPECT_EQ(Names(records), "BADEC");
    records = loaded;
    // Descending turns the part with values round to D A B; E and C stay behind it unturned.
    EXPECT_EQ(SortListByDatenfeld(GAD_ADRESSE_LIST, 1, 1 + 2, records), 1);
    EXPECT_EQ(Names(records), "DABEC");
    records = loaded;
    // Field 2 is "Leer", which no record has a value for: the result 0 says that nothing was
    // sorted, and the records keep the order they were loaded in.
    EXPECT_EQ(SortListByDatenfeld(GAD_ADRESSE_LIST, 2, 2, records), 0) << "a column without values";
    EXPECT_EQ(Names(records), "ABECD");
}

TEST_F(Datenfelder, PanelGetsAScrollBarOnlyWhenTheRowsDoNotFit) {
    // A row is 20 high and the panel 400, so 20 rows fit exactly and the 21st makes 420. The
    // second round also builds its panel in the same window without freeing the first.
    for (int fields : {20, 21}) {
        SCOPED_TRACE(fields);
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM datenfelder_def;"));
        // The letters run from A to U, so the order by name is the order of creation and fields[1]
        // is "Feld B".
        for (int i = 0; i < fields; ++i) AddDef("Feld " + std::string(1, static_cast<char>('A' + i)), DFREF_WAREN, DFTYP_TEXT);
        LoadDatenfelder(1);
        gui::UseGadgetList(WIN_TEST);
        ASSERT_EQ(CreateDatenfeldPanel(DFREF_WAREN, 0, 10, 10, 300, 400), 1);
        ASSERT_EQ(gDatenfeldPanelList.size(), 1u) << "a new panel replaces the window's old one";
        const DatenfeldPanelData& panel = gDatenfeldPanelList[0];
        EXPECT_EQ(panel.window, WIN_TEST);
        ASSERT_EQ(panel.fields.size(), static_cast<size_t>(fields));
        EXPECT_EQ(gui::GetGadgetText(panel.fields[1].label), " Feld B:");
        // Counted from the top of the panel's own area: row 1 starts at 20, although the panel
        // itself stands at 10 in the window.
        EXPECT_EQ(gui::GadgetY(panel.fields[1].editor), 20);
        if (fields == 20) {
            EXPECT_EQ(panel.scrollBar, 0);
            continue;
        }
        ASSERT_NE(panel.scrollBar, 0);
        EXPECT_EQ(gui::GetGadgetAttribute(panel.scrollBar, gui::ATTR_SCROLL_MAX), 420);
        // The bar stands right of the panel, at 10 + 300, and takes no width from it.
        EXPECT_EQ(gui::GadgetX(panel.scrollBar), 310);
        EXPECT_EQ(gui::GadgetWidth(panel.scrollBar), 15);
        gui::SetGadgetState(panel.scrollBar, 20);
        // The new state is followed by a posted change event, and FlushWindowEvents lets the panel
        // handle it. Scrolled by 20, row 0 moves to -20 and row 1 to 0.
        gui::PostEvent(gui::EVENT_GADGET, WIN_TEST, panel.scrollBar, gui::ET_CHANGE);
        gui::FlushWindowEvents();
        EXPECT_EQ(gui::GadgetY(panel.fields[0].label), -20);
        EXPECT_EQ(gui::GadgetY(panel.fields[1].editor), 0);
    }
    FreeDatenfeldPanel(WIN_TEST);
    EXPECT_TRUE(gDatenfeldPanelList.empty());
}

TEST_F(Datenfelder, PanelShowsStoredValuesAndSavesARowForEachFieldTouched) {
    const int64_t name = AddDef("Name", DFREF_PROJEKTE, DFTYP_TEXT);
    const int64_t nummer = AddDef("Nummer", DFREF_PROJEKTE, DFTYP_ZAHL);
    const int64_t datum = AddDef("Start", DFREF_PROJEKTE, DFTYP_DATUM);
    AddValue(datum, 8, "20240102");
    LoadDatenfelder(0);

    gui::UseGadgetList(WIN_TEST);
    CreateDatenfeldPanel(DFREF_PROJEKTE, 0, 0, 0, 300, 200);
    // A copy, so the gadget numbers stay usable whatever later calls do to the global list. The
    // three names are in alphabetical order already, so the indexes 0 to 2 follow the order of
    // creation.
    const std::vector<DatenfeldPanelFieldData> fields = gDatenfeldPanelList.at(0).fields;
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(gui::GetGadgetState(fields[2].editor), 0) << "a new record has no date";
    // The blanks around the name must be gone in the stored value, while the apostrophe must pass
    // through the SQL unharmed.
    gui::SetGadgetText(fields[0].editor, "  O'Brien ");
    // Record 0 stands for one not saved yet: the result is 0 and nothing is written. The one row
    // counted next is the date of record 8 from the start of the test.
    EXPECT_EQ(SaveDatenfeldPanel(DFREF_PROJEKTE, 0), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_data;"), 1) << "no record yet, nothing written";
    EXPECT_EQ(SaveDatenfeldPanel(DFREF_PROJEKTE, 9), 1);
    // Saving a second time must update the row the first save made; a second insert would show as
    // two rows below.
    EXPECT_EQ(SaveDatenfeldPanel(DFREF_PROJEKTE, 9), 1);
    EXPECT_EQ(Rows("SELECT dfID, dfValue FROM datenfelder_data WHERE fID=9 ORDER BY dfID;"),
              (std::vector<std::string>{std::to_string(name) + "|O'Brien"}))
        << "the untouched fields get no row";

    CreateDatenfeldPanel(DFREF_PROJEKTE, 8, 0, 0, 300, 200);
    const DatenfeldPanelData& panel = gDatenfeldPanelList.at(0);
    EXPECT_EQ(clk::FormatDate("%dd.%mm.%yyyy", gui::GetGadgetState(panel.fields[2].editor)), "02.01.2024");
    gui::SetGadgetText(panel.fields[1].editor, "17");
    // State 0 empties the date. It had a value, so the change is stored as "0" in its existing
    // row, while the untouched name of record 8 still gets none.
    gui::SetGadgetState(panel.fields[2].editor, 0);
    SaveDatenfeldPanel(DFREF_PROJEKTE, 8);
    EXPECT_EQ(Rows("SELECT dfID, dfValue FROM datenfelder_data WHERE fID=8 ORDER BY dfID;"),
              (std::vector<std::string>{std::to_string(nummer) + "|17", std::to_string(datum) + "|0"}));
}

const std::string kValuesExist =
    "Für diese Datenfeld-Definition sind verknüpfte Daten vorhanden!\r\rReferenztyp und Datentyp können nur "
    "geändert werden, solange keine Daten hinterlegt sind.";

// A field nobody typed into gets no row, however often the record is saved; one typed into and
// emptied again is written empty. Rows holding only what an untouched field used to write ("" or a
// number's or date's "0") lock no definition: its type may change and those rows go with the change.
TEST_F(Datenfelder, UntouchedFieldsWriteNoRowAndTheirOldRowsLockNothing) {
    const int64_t notiz = AddDef("Notiz", DFREF_PROJEKTE, DFTYP_TEXT);
    const int64_t anzahl = AddDef("Anzahl", DFREF_PROJEKTE, DFTYP_ZAHL);
    const int64_t termin = AddDef("Termin", DFREF_PROJEKTE, DFTYP_DATUM);
    LoadDatenfelder(0);
    gui::UseGadgetList(WIN_TEST);
    CreateDatenfeldPanel(DFREF_PROJEKTE, 0, 0, 0, 300, 200);
    const std::vector<DatenfeldPanelFieldData> fields = gDatenfeldPanelList.at(0).fields;
    ASSERT_EQ(fields.size(), 3u);
    // Panel fields come in name order, Anzahl, Notiz, Termin, so the one wanted is found by its
    // definition, not by the order of creation.
    const auto notizField = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.dfID == notiz; });
    ASSERT_NE(notizField, fields.end());
    EXPECT_EQ(SaveDatenfeldPanel(DFREF_PROJEKTE, 9), 1);
    EXPECT_EQ(SaveDatenfeldPanel(DFREF_PROJEKTE, 9), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_data;"), 0);
    gui::SetGadgetText(notizField->editor, "x");
    EXPECT_EQ(SaveDatenfeldPanel(DFREF_PROJEKTE, 9), 1);
    // The row written with "x" has to be updated to the empty text. Skipping the field because it
    // is empty again would leave the "x" stored.
    gui::SetGadgetText(notizField->editor, "");
    EXPECT_EQ(SaveDatenfeldPanel(DFREF_PROJEKTE, 9), 1);
    EXPECT_EQ(Rows("SELECT dfID, dfValue FROM datenfelder_data;"), (std::vector<std::string>{std::to_string(notiz) + "|"}));
    FreeDatenfeldPanel(WIN_TEST);

    // Rows an older panel wrote for untouched fields.
    AddValue(anzahl, 5, "0");
    AddValue(anzahl, 6, "");
    AddValue(termin, 5, "0");
    AddValue(notiz, 5, "");
    // Arms the input before opening the editor, because EditDatenfeldDef does not return until the
    // window closes. typ is captured by value since the inner function runs later, from the loop.
    // The result is 1 when the definition was saved.
    const auto changeType = [](int64_t id, int typ) {
        WhenLoopRuns(WIN_DATENFELD_DEF_EDIT, 1, [typ] {
            SelectItemByData(GAD_DATENFELD_TYP, typ);
            Click(GAD_DATENFELD_SPEICHERN);
        });
        return EditDatenfeldDef(id);
    };
    EXPECT_EQ(changeType(anzahl, DFTYP_TEXT), 1);
    EXPECT_EQ(changeType(notiz, DFTYP_ZAHL), 1);
    EXPECT_EQ(Rows("SELECT dfName, dfTyp FROM datenfelder_def ORDER BY ID;"),
              (std::vector<std::string>{"Notiz|2", "Anzahl|1", "Termin|3"}));
    // Gone are both rows of Anzahl and both of Notiz, among them the empty one the panel wrote for
    // record 9. The "0" of Termin stays, as its type has not been changed.
    EXPECT_EQ(Rows("SELECT dfID, fID, dfValue FROM datenfelder_data ORDER BY ID;"),
              (std::vector<std::string>{std::to_string(termin) + "|5|0"}))
        << "the old empty rows would read as values of the new type";

    // A date a user entered locks the type.
    AddValue(termin, 7, "20240102");
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", kValuesExist, gui::ID_OK);
    // The refused save leaves the editor open, so the close click queued behind it is needed to
    // end the loop; without it EditDatenfeldDef would not return.
    WhenLoopRuns(WIN_DATENFELD_DEF_EDIT, 1, [] {
        SelectItemByData(GAD_DATENFELD_TYP, DFTYP_TEXT);
        Click(GAD_DATENFELD_SPEICHERN);
        Click(GAD_DATENFELD_SCHLIESSEN);
    });
    EXPECT_EQ(EditDatenfeldDef(termin), 0);
    // The "0" of record 5 and the date of record 7 are both kept: a refused change must not remove
    // the empty rows either.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_data WHERE dfID=" + std::to_string(termin) + ";"), 2);
}

TEST_F(Datenfelder, DatenfeldWindowIsAHiddenToolWindowWithThePanel) {
    AddDef("Farbe", DFREF_RECHNUNGEN, DFTYP_TEXT);
    LoadDatenfelder(0);
    // Returns the window's number at once instead of running a loop. The window is still hidden
    // then, which leaves it to the caller to show it.
    const int window = ShowDatenfeldWindow(DFREF_RECHNUNGEN, 0);
    ASSERT_TRUE(gui::IsWindow(window));
    EXPECT_EQ(gui::GetWindowTitle(window), "Datenfelder");
    EXPECT_TRUE(gui::IsWindowHidden(window));
    EXPECT_EQ(gui::WindowWidth(window), 400);
    EXPECT_EQ(gui::WindowHeight(window), 340);
    ASSERT_EQ(gDatenfeldPanelList.size(), 1u);
    EXPECT_EQ(gui::GadgetWindow(gDatenfeldPanelList[0].fields.at(0).editor), window);
    // TearDown closes WIN_TEST alone, so this window has to be closed here.
    gui::CloseWindow(window);
}

TEST_F(Datenfelder, EditorStoresANewDefinitionWithItsRule) {
    LoadDatenfelder(0);
    std::vector<std::string> kinds;
    // kinds may be captured by reference because EditDatenfeldDef below blocks while the function
    // runs, so the vector is still alive.
    WhenLoopRuns(WIN_DATENFELD_DEF_EDIT, 1, [&kinds] {
        for (int i = 0; i < gui::CountGadgetItems(GAD_DATENFELD_REF); ++i)
            kinds.push_back(gui::GetGadgetItemText(GAD_DATENFELD_REF, i));
        EXPECT_TRUE(gui::IsGadgetDisabled(GAD_DATENFELD_LOESCHEN));
        // The comparison value is locked as long as the rule's check box is off; the click posted
        // further down comes with the box switched on.
        EXPECT_TRUE(gui::IsGadgetDisabled(GAD_DATENFELD_VERGLEICHSWERT));
        EXPECT_EQ(gui::GetWindowTitle(WIN_DATENFELD_DEF_EDIT), "Neue Feld-Definition");
        gui::SetGadgetText(GAD_DATENFELD_NAME, " Kunde seit ");
        gui::SetGadgetState(GAD_DATENFELD_REF, 1);   // "Adressen"
        SelectItemByData(GAD_DATENFELD_TYP, DFTYP_DATUM);
        gui::SetGadgetState(GAD_DATENFELD_RANK, 3);
        gui::SetGadgetState(GAD_DATENFELD_BEDINGUNG, 1);
        // Three clicks are queued in this step: rule, background, save. They are handled after the
        // gadgets below have been filled, and the save must come last to find the chosen colour.
        gui::PostEvent(gui::EVENT_GADGET, WIN_DATENFELD_DEF_EDIT, GAD_DATENFELD_BEDINGUNG, gui::ET_LEFT_CLICK);
        gui::SetGadgetState(GAD_DATENFELD_OPERATOR, 5);
        gui::SetGadgetText(GAD_DATENFELD_VERGLEICHSWERT, "{HEUTE}-30 ");
        Click(GAD_DATENFELD_HINTERGRUND);
        Click(GAD_DATENFELD_SPEICHERN);
    });
    ScriptedResponder responder;
    // Answers the colour dialog that the click on the background opens. The text colour is never
    // chosen, which is why the stored rule has 0 before the red.
    responder.ExpectColor(ROT);
    EXPECT_EQ(EditDatenfeldDef(0), 1);
    EXPECT_EQ(kinds, (std::vector<std::string>{"Bitte auswählen ...", "Adressen", "Aufgaben", "Projekte", "Rechnungen",
                                               "Termine", "Waren"}));
    // Name and comparison value are stored without their outer blanks, and operator item 5 is
    // stored as "<<". The numbers after the name are kind 1, type 3 and rank 3.
    EXPECT_EQ(Rows("SELECT dfName, dfRef, dfTyp, rankInList, bedingung FROM datenfelder_def;"),
              (std::vector<std::string>{"Kunde seit|1|3|3|<<|{HEUTE}-30|0|" + std::to_string(ROT)}));
}


TEST_F(Datenfelder, EditorRefusesIncompleteOrHarmfulInput) {
    const int64_t id = AddDef("Umsatz", DFREF_ADRESSEN, DFTYP_ZAHL, 0, Bedingung(">>", "100"));
    AddValue(id, 1, "150");
    LoadDatenfelder(0);
    // Each refusal answers OK and the next input follows; the last one closes the editor.
    const std::vector<std::function<void()>> steps = {
        [] {
            gui::SetGadgetText(GAD_DATENFELD_NAME, "Umsatz");
            // "|" separates the parts of a stored rule, so a value containing it would shift the
            // colours behind it. The name is put back first, as the refusal before was for its
            // blanks.
            gui::SetGadgetText(GAD_DATENFELD_VERGLEICHSWERT, "1|2");
            Click(GAD_DATENFELD_SPEICHERN);
        },
        [] {
            gui::SetGadgetText(GAD_DATENFELD_VERGLEICHSWERT, "200");
            gui::SetGadgetState(GAD_DATENFELD_REF, 3);   // "Projekte"
            Click(GAD_DATENFELD_SPEICHERN);
        },
        [] {
            // The stored "150" would be read as a date of the year 0 or shown as text it never was.
            gui::SetGadgetState(GAD_DATENFELD_REF, 1);   // back to "Adressen"
            SelectItemByData(GAD_DATENFELD_TYP, DFTYP_DATUM);
            Click(GAD_DATENFELD_SPEICHERN);
        },
        [] {
            // The type is still the changed one from the step before, so the message about the
            // missing reference shows that this check comes ahead of the one for stored values.
            gui::SetGadgetState(GAD_DATENFELD_REF, 0);
            Click(GAD_DATENFELD_SPEICHERN);
        },
        [] { Click(GAD_DATENFELD_SCHLIESSEN); },
    };
    std::vector<std::string> messages;
    size_t next = 0;
    // The responder captures locals by reference, so the previous one must be back in place before
    // the test ends.
    const gui::Responder previous = gui::SetResponder([&](const gui::RequesterCall& call) {
        messages.push_back(call.title + ": " + call.text);
        // A message more than expected is recorded but triggers no further input; the comparison
        // of the whole list then shows it.
        if (next < steps.size()) steps[next++]();
        return gui::RequesterAnswer{gui::ID_OK, "", -1};
    });
    WhenLoopRuns(WIN_DATENFELD_DEF_EDIT, 1, [] {
        // The stored rule has to be taken apart into its gadgets on opening: operator, comparison
        // value and, as the button's data, the background colour.
        EXPECT_EQ(gui::GetGadgetText(GAD_DATENFELD_VERGLEICHSWERT), "100");
        EXPECT_EQ(gui::GetGadgetText(GAD_DATENFELD_OPERATOR), ">>");
        EXPECT_EQ(gui::GetGadgetData(GAD_DATENFELD_HINTERGRUND), ROT);
        EXPECT_FALSE(gui::IsGadgetDisabled(GAD_DATENFELD_VERGLEICHSWERT));
        gui::SetGadgetText(GAD_DATENFELD_NAME, "   ");
        Click(GAD_DATENFELD_SPEICHERN);
    });
    EXPECT_EQ(EditDatenfeldDef(id), 0);
    gui::SetResponder(previous);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Hinweis: Bitte geben Sie eine Bezeichnung ein!",
                            "Hinweis: Der Vergleichswert darf das Zeichen | nicht enthalten!",
                            "Hinweis: " + kValuesExist,
                            "Hinweis: " + kValuesExist,
                            "Hinweis: Bitte wählen Sie eine Referenz aus!",
                        }));
    // After five refusals the row must be as it was inserted, rule included.
    EXPECT_EQ(Rows("SELECT dfName, dfRef, dfTyp, bedingung FROM datenfelder_def;"),
              (std::vector<std::string>{"Umsatz|1|2|" + Bedingung(">>", "100")}));
}

TEST_F(Datenfelder, DeletingADefinitionWithValues) {
    const int64_t id = AddDef("Umsatz", DFREF_ADRESSEN, DFTYP_ZAHL);
    AddValue(id, 1, "150");
    AddValue(id, 2, "90");
    LoadDatenfelder(0);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Datenfeld-Definition löschen?", "Soll diese Datenfeld-Definition gelöscht werden?",
                                gui::ID_YES);
        // The second question comes because values exist. Answering it with no must keep the
        // definition and both values, although the first answer was yes.
        responder.ExpectMessage("Verknüpfte Daten vorhanden", "endgültig mit allen Daten", gui::ID_NO);
        EXPECT_EQ(DeleteDatenfeldDef(id), 0);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_def;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_data;"), 2);

    // With the table renamed, looking for values fails. That must not be taken for "no values", or
    // the definition would go without the second question.
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE datenfelder_data RENAME TO weg;"));
    {
        ScriptedResponder responder;
        // An empty text leaves the wording open, so here the title alone identifies the message.
        responder.ExpectMessage("Datenfeld-Definition löschen?", "", gui::ID_YES);
        responder.ExpectMessage("DB Fehler", "", gui::ID_OK);
        EXPECT_EQ(DeleteDatenfeldDef(id), 0);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_def;"), 1) << "a failed check deletes nothing";
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE weg RENAME TO datenfelder_data;"));

    // Makes the deletion of values fail after both questions were answered with yes. The
    // definition must survive it, since deleting it alone would leave values that belong to
    // nothing.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER keep BEFORE DELETE ON datenfelder_data "
                               "BEGIN SELECT RAISE(ABORT, 'values kept'); END;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Datenfeld-Definition löschen?", "", gui::ID_YES);
        responder.ExpectMessage("Verknüpfte Daten vorhanden", "", gui::ID_YES);
        responder.ExpectMessage("DB Fehler", "values kept", gui::ID_OK);
        DeleteDatenfeldDef(id);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_def;"), 1) << "definition and values go together";
    ASSERT_TRUE(DB_Update(gDB, "DROP TRIGGER keep;"));

    {
        ScriptedResponder responder;
        responder.ExpectMessage("Datenfeld-Definition löschen?", "", gui::ID_YES);
        responder.ExpectMessage("Verknüpfte Daten vorhanden", "", gui::ID_YES);
        EXPECT_EQ(DeleteDatenfeldDef(id), 1);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_def;"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_data;"), 0);
}

TEST_F(Datenfelder, ReadOnlyUserCannotSaveOrDeleteADefinition) {
    const int64_t id = AddDef("Umsatz", DFREF_ADRESSEN, DFTYP_ZAHL);
    LoadDatenfelder(0);
    gNutzerID = 2;
    // Rights are counted from 1 but the string from 0, hence the - 1. One letter per right: 'r'
    // lets the settings be read, and '-' grants nothing.
    gNutzerRechte = std::string(19, '-');
    gNutzerRechte[RECHT_EINSTELLUNGEN - 1] = 'r';
    WhenLoopRuns(WIN_DATENFELD_DEF_EDIT, 1, [] {
        gui::SetGadgetText(GAD_DATENFELD_NAME, "Neu");
        gui::SetGadgetState(GAD_DATENFELD_REF, 1);
        // The save is refused with a message and the editor stays open, so the second click closes
        // it.
        Click(GAD_DATENFELD_SPEICHERN);
        Click(GAD_DATENFELD_SCHLIESSEN);
    });
    ScriptedResponder responder;
    responder.ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK);
    EXPECT_EQ(EditDatenfeldDef(0), 0);
    // The refusal comes ahead of the question whether to delete; a question asked first would meet
    // a responder that does not expect it.
    responder.ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK);
    EXPECT_EQ(DeleteDatenfeldDef(id), 0);
    EXPECT_EQ(Rows("SELECT ID, dfName FROM datenfelder_def;"),
              (std::vector<std::string>{std::to_string(id) + "|Umsatz"}));
}

TEST_F(Datenfelder, DefinitionsWindowListsAndReloadsAfterAnEdit) {
    AddDef("Umsatz", DFREF_ADRESSEN, DFTYP_ZAHL);
    LoadDatenfelder(0);
    std::vector<std::string> before, after;
    WhenLoopRuns(WIN_DATENFELD_DEFS, 1, [&] {
        EXPECT_EQ(gui::GetWindowTitle(WIN_DATENFELD_DEFS), "Eigene Felder definieren");
        EXPECT_EQ(gui::GetColumnTitle(GAD_DATENFELD_DEF_LIST, 2), "Referenz");
        before.push_back(gui::GetGadgetItemText(GAD_DATENFELD_DEF_LIST, 0, 1) + "/" +
                         gui::GetGadgetItemText(GAD_DATENFELD_DEF_LIST, 0, 2) + "/" +
                         gui::GetGadgetItemText(GAD_DATENFELD_DEF_LIST, 0, 3));
        // Armed before the double click is posted, as the editor's loop will run inside this
        // window's loop. Depth 2 keeps the input from starting before the inner loop runs.
        WhenLoopRuns(WIN_DATENFELD_DEF_EDIT, 2, [] {
            gui::SetGadgetText(GAD_DATENFELD_NAME, "Anzahl");
            gui::SetGadgetState(GAD_DATENFELD_REF, 4);   // "Rechnungen"
            Click(GAD_DATENFELD_SPEICHERN);
        });
        // With no row selected the double click opens the editor for a new definition, not for
        // "Umsatz".
        gui::SetGadgetState(GAD_DATENFELD_DEF_LIST, -1);
        gui::PostEvent(gui::EVENT_GADGET, WIN_DATENFELD_DEFS, GAD_DATENFELD_DEF_LIST, gui::ET_LEFT_DOUBLE_CLICK);
        // Both parts are needed: the editor's window may be gone before the list has been filled
        // again, and reading the rows then would give the old state.
        const auto editorClosedWithTwoRows = [] {
            return !gui::IsWindow(WIN_DATENFELD_DEF_EDIT) && gui::CountGadgetItems(GAD_DATENFELD_DEF_LIST) == 2;
        };
        WhenReady("the editor closed and the list with two rows", editorClosedWithTwoRows, [&] {
            for (int row = 0; row < gui::CountGadgetItems(GAD_DATENFELD_DEF_LIST); ++row)
                after.push_back(gui::GetGadgetItemText(GAD_DATENFELD_DEF_LIST, row, 1));
            gui::PostEvent(gui::EVENT_GADGET, WIN_DATENFELD_DEFS, GAD_DATENFELD_DEFS_SCHLIESSEN, gui::ET_LEFT_CLICK);
        });
    });
    EXPECT_EQ(ShowDatenfeldDefWindow(), 0);
    EXPECT_EQ(before, (std::vector<std::string>{"Umsatz/Adressen/Zahl"}));
    EXPECT_EQ(after, (std::vector<std::string>{"Anzahl", "Umsatz"}));
    // The editor's save must also have reloaded the definitions, as the kind had no field when the
    // test loaded them.
    EXPECT_EQ(gDatenfeldRefUsed[DFREF_RECHNUNGEN], 1);
}

}  // namespace

TEST_F(Datenfelder, APanelSaveIsAllOrNothingAndReportsItsFailure) {
    const int64_t name = AddDef("Name", DFREF_PROJEKTE, DFTYP_TEXT);
    AddDef("Nummer", DFREF_PROJEKTE, DFTYP_ZAHL);
    AddValue(name, 9, "alt");
    LoadDatenfelder(0);
    gui::UseGadgetList(WIN_TEST);
    CreateDatenfeldPanel(DFREF_PROJEKTE, 9, 0, 0, 300, 200);
    const std::vector<DatenfeldPanelFieldData> fields = gDatenfeldPanelList.at(0).fields;
    ASSERT_EQ(fields.size(), 2u);
    // "Name" has a row for record 9 and is updated, while "Nummer" has none and is inserted. The
    // trigger stops inserts alone, so the failure comes after a write that had succeeded.
    gui::SetGadgetText(fields[0].editor, "neu");
    gui::SetGadgetText(fields[1].editor, "5");
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER kaputt BEFORE INSERT ON datenfelder_data BEGIN SELECT RAISE(ABORT, "
                               "'Platte voll'); END;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Der Eintrag für das Datenfeld konnte nicht gespeichert werden!\r\rPlatte voll",
                                gui::ID_OK);
        EXPECT_EQ(SaveDatenfeldPanel(DFREF_PROJEKTE, 9), 0);
    }
    EXPECT_EQ(Rows("SELECT dfValue FROM datenfelder_data WHERE fID=9;"), (std::vector<std::string>{"alt"}))
        << "the first field's update went with the second one's failure";

    // Inside a caller's transaction that is undone afterwards the panel's rows go, too; the next save
    // writes them again rather than updating rows that are no longer there.
    ASSERT_TRUE(DB_Update(gDB, "DROP TRIGGER kaputt;"));
    ASSERT_TRUE(DB_Begin(gDB));
    // SQLite does not allow a BEGIN within an open transaction, so the panel has to write inside
    // the caller's and leave its end to the caller.
    EXPECT_EQ(SaveDatenfeldPanel(DFREF_PROJEKTE, 9), 1);
    DB_Rollback(gDB);
    EXPECT_EQ(Rows("SELECT dfValue FROM datenfelder_data WHERE fID=9;"), (std::vector<std::string>{"alt"}));
    // The fields must still count as touched after a save that reported success, because the
    // rollback took its rows away.
    EXPECT_EQ(SaveDatenfeldPanel(DFREF_PROJEKTE, 9), 1);
    EXPECT_EQ(Rows("SELECT dfValue FROM datenfelder_data WHERE fID=9 ORDER BY dfID;"),
              (std::vector<std::string>{"neu", "5"}));
}

// Without stored values the type may change; the editor closes as saved.
TEST_F(Datenfelder, EditorChangesTheTypeOfADefinitionWithoutValues) {
    const int64_t id = AddDef("Umsatz", DFREF_ADRESSEN, DFTYP_ZAHL);
    // Uses the next ID, which no definition has, to show that the check for stored values looks at
    // the definition being edited and not at the whole table.
    AddValue(id + 1, 1, "150");   // another definition's value
    LoadDatenfelder(0);
    WhenLoopRuns(WIN_DATENFELD_DEF_EDIT, 1, [] {
        SelectItemByData(GAD_DATENFELD_TYP, DFTYP_TEXT);
        Click(GAD_DATENFELD_SPEICHERN);
    });
    EXPECT_EQ(EditDatenfeldDef(id), 1);
    EXPECT_EQ(Rows("SELECT dfName, dfRef, dfTyp FROM datenfelder_def;"), (std::vector<std::string>{"Umsatz|1|1"}));
}

// A stored value that does not fit its field's type (written before the type changed, or by another
// program) keeps its form while the user does not touch the field; a touched field is written.
TEST_F(Datenfelder, APanelSaveRewritesOnlyTheFieldsTheUserTouched) {
    struct Case {
        const char* name;
        int typ;
        std::string stored;
    };
    // Each value would change if the panel wrote back what its editor shows: text in a number or
    // date field, "42" as a date, outer blanks that a save trims, and an empty number that could
    // become "0".
    const std::vector<Case> cases = {
        {"Strasse als Zahl", DFTYP_ZAHL, "Musterstraße 5"},
        {"Strasse als Datum", DFTYP_DATUM, "Musterstraße 5"},
        {"Zahl als Datum", DFTYP_DATUM, "42"},
        {"Text", DFTYP_TEXT, " Rand "},
        {"Leer als Zahl", DFTYP_ZAHL, ""},
    };
    std::vector<int64_t> ids;
    for (const Case& c : cases) {
        ids.push_back(AddDef(c.name, DFREF_PROJEKTE, c.typ));
        AddValue(ids.back(), 9, c.stored);
    }
    // "Zz" sorts behind the names of the cases, which makes this field the last of the panel, so
    // fields.back() finds it.
    const int64_t getippt = AddDef("Zz getippt", DFREF_PROJEKTE, DFTYP_ZAHL);
    AddValue(getippt, 9, "Musterstraße 5");
    LoadDatenfelder(0);
    gui::UseGadgetList(WIN_TEST);
    CreateDatenfeldPanel(DFREF_PROJEKTE, 9, 0, 0, 300, 200);
    const std::vector<DatenfeldPanelFieldData> fields = gDatenfeldPanelList.at(0).fields;
    ASSERT_EQ(fields.size(), cases.size() + 1);
    gui::SetGadgetText(fields.back().editor, "17");
    EXPECT_EQ(SaveDatenfeldPanel(DFREF_PROJEKTE, 9), 1);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Rows("SELECT dfValue FROM datenfelder_data WHERE dfID=" + std::to_string(ids[i]) + ";"),
                  std::vector<std::string>{cases[i].stored})
            << cases[i].name;
    EXPECT_EQ(Rows("SELECT dfValue FROM datenfelder_data WHERE dfID=" + std::to_string(getippt) + ";"),
              std::vector<std::string>{"17"});

    // Saved for another record, every field gets its row there.
    EXPECT_EQ(SaveDatenfeldPanel(DFREF_PROJEKTE, 10), 1);
    // The panel was loaded for record 9, so leaving untouched fields out holds for that record
    // alone. Record 10 gets 5 + 1 rows, one of them for the field whose stored value is empty.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_data WHERE fID=10;"), static_cast<int64_t>(cases.size() + 1));
}
