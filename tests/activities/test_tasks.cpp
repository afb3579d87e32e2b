// Tasks: loading, the state choice, the task page's list with letter groups, sorts and
// search, and the task window with saving, the mark on the address and deleting.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "activities/activities.h"
#include "activities/date_field.h"
#include "activities/tasks.h"
#include "tests/users/blocked_datenfeld.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_task_window.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/datenfelder.h"
#include "users/master_types.h"
#include "users/rights.h"
#include "tests/users/user_database.h"
#include "widgets/select_gadget.h"
#include "modal_steps.h"
#include "tests/core/second_workplace.h"

namespace {

// A plain window with this number holds the task list and the combo box, so the code under test
// finds its gadgets without the main window.
constexpr int WIN_TEST = 901;
constexpr int COMBO_TEST = 902;
constexpr int LIST = GAD_AUFGABE_LIST;
// Task rows alternate between WHITE and TINT, while rows that carry a group letter have the colour
// GROUP.
constexpr int64_t WHITE = gui::RGB(255, 255, 255);
constexpr int64_t TINT = gui::RGB(245, 245, 255);
constexpr int64_t GROUP = gui::RGB(220, 220, 250);
// Must match the ID of the mark "VIP" that SetUp inserts into Kunden_Tags.
constexpr int64_t MARK_VIP = 3;

// A step acts from inside the task window's loop; false: not ready yet, tried again at the next tick.

Step InTaskWindow(const std::string& title, std::function<void()> action) {
    // Title and action are captured by value because the step runs long after this function has
    // returned. A loop depth other than 1 means that the window is not in its loop yet or that
    // another modal loop lies on top. The title also proves whether the window opened for a new or
    // for an existing task.
    return [=] {
        if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(WIN_AUFGABE) || gui::GetWindowTitle(WIN_AUFGABE) != title)
            return false;
        action();
        return true;
    };
}

// The event is only queued, and the window handles it after the step has returned. What the click
// causes can therefore be checked in a following step or after the window has closed, but not
// right behind this call.
void Click(int gadget) { gui::PostEvent(gui::EVENT_GADGET, WIN_AUFGABE, gadget, gui::ET_LEFT_CLICK); }

// A click on a select field at x, as its button sees it.
void ClickField(int gadget, int x, int type) {
    // The short form used by Click passes no mouse position, so the event is filled in by hand to
    // carry x.
    gui::Event event;
    event.kind = gui::EVENT_GADGET;
    event.window = WIN_AUFGABE;
    event.gadget = gadget;
    event.type = type;
    event.mouseX = x;
    event.mouseY = 10;
    gui::PostEventFull(event);
}

// Runs body while the steps act one per 20 ms tick; a step that waits 3 s in vain fails the test and
// closes the window.
int64_t RunWithSteps(const std::function<int64_t()>& body, std::vector<Step> steps) {
    int64_t result = 0;
    DriveModalSteps([&] { result = body(); }, steps, [] { CloseBox(WIN_AUFGABE); });
    return result;
}

int64_t SelectedData(int gadget) {
    // Works for combo boxes and for the list alike. A state below 0 means no selection and gives
    // -1, which cannot be mixed up with item data 0, the value of the state "offen" and of group
    // rows.
    const int item = static_cast<int>(gui::GetGadgetState(gadget));
    return item < 0 ? -1 : gui::GetGadgetItemData(gadget, item);
}

std::string SelectedText(int gadget) {
    const int item = static_cast<int>(gui::GetGadgetState(gadget));
    return item < 0 ? "<none>" : gui::GetGadgetItemText(gadget, item);
}

// Addresses 12 Krause (remark "alt" on its mark column) and 7 Berger, the mark 3 "VIP", project 4
// "Umbau Nord", the task states 1 wartet, 2 erledigt, 10 abgelehnt; no tasks. Clock: 05.03.2024 14:47.
class Tasks : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // A fatal failure in the base class only ends its own SetUp; without this return the
        // inserts below would run without a working database.
        if (HasFatalFailure()) return;
        clk::SetManual(0, clk::MakeDate(2024, 3, 5, 14, 47, 0));
        // User, rights and the letter group setting are put back in TearDown. The other globals
        // are just emptied or set anew for each test.
        savedNutzerID_ = gNutzerID;
        savedRechte_ = gNutzerRechte;
        savedCapitals_ = gMarkListWCapital;
        gNutzerID = 0;
        // Group rows are off unless a test turns them on, so that row numbers in the list equal
        // positions in gAufgabenList.
        gMarkListWCapital = 0;
        // The sort column stays behind from an earlier test and decides which column ListRows
        // reads for a group letter, so it starts at the subject.
        gAufgabeSortColumn = 1;
        gAufgabenList.clear();
        // Emptied and marked as not loaded, so that a project left over from another test cannot
        // supply a name.
        gProjektList.clear();
        gProjekteLoaded = 0;
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden (ID, anrede, vorname, name, anschrift, plz, ort, land, kundennr, "
                                   "email, web, telefon, fax, kundentypID, isChildOnly, kundentagID, kundentagBemerkung) "
                                   "VALUES (12, '', 'Karl', 'Krause', '', '', 'Köln', '', '', '', '', '', '', 0, 0, 0, 'alt'), "
                                   "(7, '', '', 'Berger', '', '', '', '', '', '', '', '', '', 0, 0, 0, '');"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Tags (ID, bezeichnung, tag_file) VALUES (3, 'VIP', '');"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekte VALUES (4, 'Umbau Nord', 0, 0, 0, 1, '');"));
        // The ID 10 is there to tell orders apart: sorted as text it would come before 2, sorted
        // as a number it comes last.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Aufgaben_Status (ID, bezeichnung) VALUES (1, 'wartet'), "
                                   "(2, 'erledigt'), (10, 'abgelehnt');"));
        // These calls copy the rows inserted above into the lists in memory, so they have to come
        // after the inserts.
        LoadMarkierungen();
        LoadAdressen();
        LoadAufgabeStatus();

        gui::OpenWindow(WIN_TEST, 0, 0, 900, 600, "Aufgaben", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        gui::ListIconGadget(LIST, 5, 5, 880, 500, "", 26,
                            gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
        // Column 0 is created together with the gadget. The added ones therefore count from 1, and
        // these numbers are the ones the sort takes: 1 subject, 2 state, 3 due day, 4 address, 5
        // project.
        int column = 1;
        for (const char* title : {"Betreff", "Status", "Fällig am", "Adresse", "Projekt"})
            gui::AddGadgetColumn(LIST, column++, title, 100);
        gui::ComboBoxGadget(COMBO_TEST, 5, 510, 200, 20);
        // Events from building the window are dropped here, so that the first modal loop of a test
        // starts with an empty queue.
        gui::FlushWindowEvents();
    }
    void TearDown() override {
        // Open only when a test stopped halfway; closing both windows here keeps them out of the
        // next test.
        if (gui::IsWindow(WIN_AUFGABE)) gui::CloseWindow(WIN_AUFGABE);
        if (gui::IsWindow(WIN_TEST)) gui::CloseWindow(WIN_TEST);
        // Clicks that were posted but not handled any more would otherwise reach a window of the
        // next test with the same number.
        gui::FlushWindowEvents();
        gNutzerID = savedNutzerID_;
        gNutzerRechte = savedRechte_;
        gMarkListWCapital = savedCapitals_;
        gAufgabenList.clear();
        gAdressList.clear();
        gProjektList.clear();
        gProjekteLoaded = 0;
        gDatenfeldDefList.clear();
        gDatenfeldWertList.clear();
        FindDatenfeldWert(0, 0);   // drops the value index of this test's values
        gDatenfeldRefUsed.fill(0);
        clk::SetReal();
        InitScriptDatabase::TearDown();
    }

    // due '' stands for a task without due day, as the window stores it.
    static void AddTask(int64_t id, const std::string& betreff, const DbValue& due, const DbValue& time,
                        int64_t status = 0, int64_t adr = 0, int64_t proj = 0, int64_t mark = 0,
                        const std::string& bemerkung = "") {
        // The values go in by column position, so their order must follow the table. The 1 is
        // isAufgabe, which makes the row a task. A failed assertion only leaves this helper, and
        // the test itself goes on.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Termine VALUES (?, ?, '', ?, 0, ?, 0, ?, 1, ?, ?, ?, ?);",
                              {id, betreff, bemerkung, due, time, status, adr, proj, mark}));
    }
    // Loaded in this order (due day descending, the one without first): 3, 4, 1, 2.
    //   1 Kalkulation   10.04.2024 09:00  erledigt  Krause
    //   2 anrufen       12.03.2024 14:30  offen     project Umbau Nord, remark "Rückruf"
    //   3 Angebot       -                 wartet    Berger
    //   4 Kundenbesuch  01.05.2024 16:00  offen
    static void AddFourTasks() {
        AddTask(1, "Kalkulation", int64_t{20240410}, int64_t{900}, 2, 12);
        AddTask(2, "anrufen", int64_t{20240312}, int64_t{1430}, 0, 0, 4, 0, "Rückruf");
        // Both columns get the empty text rather than 0. SQLite ranks texts above numbers, so in
        // descending order this task comes before those with a day.
        AddTask(3, "Angebot", std::string(), std::string(), 1, 7);
        AddTask(4, "Kundenbesuch", int64_t{20240501}, int64_t{1600});
    }
    static void UseRights(const std::string& rights) {
        // A user ID other than 0 is needed for the rights string to count. Each position of the
        // string stands for one module, with x for full, r for read-only and - for no access.
        gNutzerID = 5;
        gNutzerRechte = rights;
    }
    static int64_t Count() {
        // Stays -1 when the query fails, so that a failure is not taken for an empty table.
        int64_t n = -1;
        if (DB_Query(gDB, "SELECT COUNT(*) FROM Termine;")) {
            if (DB_NextRow(gDB)) n = DB_GetInt(gDB, 0);
            DB_Finish(gDB);
        }
        return n;
    }
    // betreff, typeof(datum_bis), datum_bis, typeof(uhrzeit_bis), uhrzeit_bis, aufgabeStatus, kundenID,
    // projID, markAdrItemID of one row; betreff "<none>" when the row is missing.
    using TaskRow = std::tuple<std::string, std::string, std::string, std::string, std::string, int64_t, int64_t,
                               int64_t, int64_t>;
    static TaskRow Row(int64_t id) {
        // The text of a stored number and of the same digits stored as text look alike, which is
        // why the row also holds the types. It shows whether a due day is the integer 20240305 or
        // a text.
        TaskRow row{"<none>", "", "", "", "", 0, 0, 0, 0};
        EXPECT_TRUE(DB_Query(gDB, "SELECT betreff, typeof(datum_bis), datum_bis, typeof(uhrzeit_bis), uhrzeit_bis, "
                                  "aufgabeStatus, kundenID, projID, markAdrItemID FROM Termine WHERE ID=?;",
                             {id}));
        if (DB_NextRow(gDB))
            row = {DB_GetText(gDB, 0), DB_GetText(gDB, 1), DB_GetText(gDB, 2), DB_GetText(gDB, 3), DB_GetText(gDB, 4),
                   DB_GetInt(gDB, 5), DB_GetInt(gDB, 6), DB_GetInt(gDB, 7), DB_GetInt(gDB, 8)};
        DB_Finish(gDB);
        return row;
    }
    // Finds the task a window has just inserted, since a new row gets a higher ID than those
    // already there. With task 99 in the table, the next one is found and not 99.
    static int64_t LastID() {
        int64_t id = 0;
        if (DB_Query(gDB, "SELECT MAX(ID) FROM Termine;")) {
            if (DB_NextRow(gDB)) id = DB_GetInt(gDB, 0);
            DB_Finish(gDB);
        }
        return id;
    }
    // Each list row: its item data, or "[letter]" for a group row (the text of the sorted column).
    static std::vector<std::string> ListRows() {
        std::vector<std::string> rows;
        for (int row = 0; row < gui::CountGadgetItems(LIST); ++row) {
            // Task IDs start above 0, so item data 0 marks a row that belongs to no task.
            const int64_t data = gui::GetGadgetItemData(LIST, row);
            rows.push_back(data != 0 ? std::to_string(data)
                                     : "[" + gui::GetGadgetItemText(LIST, row, gAufgabeSortColumn) + "]");
        }
        return rows;
    }
    // Reads the list in memory and not the gadget, so group rows do not appear here and a task
    // hidden by the search still does.
    static std::vector<int64_t> ListOrder() {
        std::vector<int64_t> ids;
        for (const AufgabeData& a : gAufgabenList) ids.push_back(a.ID);
        return ids;
    }
    static void LoadAndFill() {
        // Loading fills gAufgabenList, and the gadget is then built from it. The other way round
        // the gadget would show the tasks from before.
        LoadAufgaben();
        FillAufgabenList();
    }
    static void SelectTask(int64_t id) {
        // When no row carries the ID, for example because the search hides the task, the selection
        // stays as it was.
        for (int row = 0; row < gui::CountGadgetItems(LIST); ++row)
            if (gui::GetGadgetItemData(LIST, row) == id) gui::SetGadgetState(LIST, row);
    }

    // TearDown also runs when SetUp has returned early, and it then writes these start values into
    // the globals.
    int64_t savedNutzerID_ = 0;
    std::string savedRechte_;
    int64_t savedCapitals_ = 0;
};

// Covers the order, the derived texts and the plain columns of a load, and then a load that fails
// while the list still holds tasks.
TEST_F(Tasks, LoadReadsColumnsInDueOrderWithDueTextsAndNames) {
    AddFourTasks();
    AddTask(5, "Termin", int64_t{20240601}, int64_t{800});
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Termine SET isAufgabe=0 WHERE ID=5;"));   // an appointment
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Termine SET markAdrItemID=3 WHERE ID=1;"));
    // No message is scripted, because a load that works has nothing to report.
    ScriptedResponder quiet;
    EXPECT_EQ(LoadAufgaben(), 0);
    EXPECT_EQ(ListOrder(), (std::vector<int64_t>{3, 4, 1, 2}));

    struct Expected {
        int64_t id;
        std::string dueText, adrName, projName;
    };
    // The number 900 becomes "09:00" with a leading zero, and a task without a due day shows "-".
    // An address is joined from name, first name and town, and empty parts leave no comma behind,
    // as with "Berger".
    for (const Expected& e : {Expected{1, "10.04.2024 09:00", "Krause, Karl, Köln", ""},
                              Expected{2, "12.03.2024 14:30", "", "Umbau Nord"}, Expected{3, "-", "Berger", ""},
                              Expected{4, "01.05.2024 16:00", "", ""}}) {
        // The assertion has to come first, since the following lines read through the pointer.
        const AufgabeData* a = FindAufgabe(e.id);
        ASSERT_NE(a, nullptr) << e.id;
        EXPECT_EQ(a->dueText, e.dueText) << e.id;
        EXPECT_EQ(a->adrName, e.adrName) << e.id;
        EXPECT_EQ(a->projName, e.projName) << e.id;
        EXPECT_EQ(a->hidden, 0);
    }
    const AufgabeData* kalkulation = FindAufgabe(1);
    EXPECT_EQ(kalkulation->betreff, "Kalkulation");
    EXPECT_EQ(kalkulation->datum_bis, 20240410);
    EXPECT_EQ(kalkulation->uhrzeit_bis, 900);
    EXPECT_EQ(kalkulation->aufgabeStatus, 2);
    EXPECT_EQ(kalkulation->kundenID, 12);
    EXPECT_EQ(kalkulation->markAdrItemID, 3);
    EXPECT_EQ(FindAufgabe(2)->bemerkung, "Rückruf");
    EXPECT_EQ(FindAufgabe(3)->datum_bis, 0) << "the stored '' reads as 0";
    EXPECT_EQ(FindAufgabe(5), nullptr);

    // With the table renamed, the query fails. The list still holds four tasks from the first
    // load, so the check for an empty list shows that no old tasks stay on display.
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Termine RENAME TO Termine_alt;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Aufgaben konnten nicht geladen werden!\rno such table", gui::ID_OK,
                            gui::MB_ICONERROR);
    LoadAufgaben();
    EXPECT_TRUE(gAufgabenList.empty());
}

// "offen" has ID 0 and is not among the rows inserted by SetUp, yet it leads the choice. The
// others follow by number, so 10 stands after 2.
TEST_F(Tasks, StateChoiceListsOffenFirstThenById) {
    FillAufgabeStatusCombo(COMBO_TEST);
    std::vector<std::string> items;
    std::vector<int64_t> data;
    for (int item = 0; item < gui::CountGadgetItems(COMBO_TEST); ++item) {
        items.push_back(gui::GetGadgetItemText(COMBO_TEST, item));
        data.push_back(gui::GetGadgetItemData(COMBO_TEST, item));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"offen", "wartet", "erledigt", "abgelehnt"}));
    EXPECT_EQ(data, (std::vector<int64_t>{0, 1, 2, 10}));
}

TEST_F(Tasks, ListShowsCellsAndAlternatingRowsInLoadOrder) {
    AddFourTasks();
    LoadAndFill();
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"3", "4", "1", "2"}));
    // Row 2 holds task 1, because the load order is 3, 4, 1, 2. Column 0 stays without text.
    const std::vector<std::string> kalkulation = {"", "Kalkulation", "erledigt", "10.04.2024 09:00", "Krause, Karl, Köln", ""};
    for (int column = 0; column <= 5; ++column)
        EXPECT_EQ(gui::GetGadgetItemText(LIST, 2, column), kalkulation[column]) << column;
    EXPECT_EQ(gui::GetGadgetItemText(LIST, 0, 3), "-");
    EXPECT_EQ(gui::GetGadgetItemText(LIST, 3, 5), "Umbau Nord");
    for (int row = 0; row < 4; ++row) EXPECT_EQ(gui::GetGadgetItemColor(LIST, row, gui::COLOR_BACK), row % 2 ? TINT : WHITE);
}

// Checks which columns get group rows and which text their letters come from. Sorting by due day
// gives none, although the setting is on.
TEST_F(Tasks, LetterGroupsFollowTheSortedColumn) {
    AddFourTasks();
    gMarkListWCapital = 1;
    struct Case {
        int column;
        std::vector<std::string> rows;
    };
    // Each from the load order 3, 4, 1, 2; "[X]" is a group row.
    const std::vector<Case> cases = {
        // Angebot and anrufen share A.
        {1, {"[A]", "3", "2", "[K]", "1", "4"}},
        // By state ID (offen 0, wartet 1, erledigt 2), not by name.
        {2, {"[O]", "4", "2", "[W]", "3", "[E]", "1"}},
        {3, {"3", "2", "1", "4"}},   // the task without due day holds 0
        // Tasks without address come first and get no group row.
        {4, {"4", "2", "[B]", "3", "[K]", "1"}},
        {5, {"3", "4", "1", "[U]", "2"}},
    };
    // The tasks are loaded anew for each case because the sort keeps the order of equal entries.
    // Without this, tasks of the same state, or those without an address, would stand in the order
    // left by the case before.
    for (const Case& c : cases) {
        LoadAufgaben();
        // This one call orders gAufgabenList, remembers the column and fills the gadget again. The
        // last argument 0 means ascending. For the subject, upper and lower case count alike:
        // "Angebot" comes before "anrufen", and both stand before "Kalkulation".
        SortAufgabenList(LIST, c.column, 0);
        EXPECT_EQ(gAufgabeSortColumn, c.column);
        EXPECT_EQ(ListRows(), c.rows) << "column " << c.column;
    }

    // Column 1 again, to look at the group rows themselves: letter in its column only, own colour,
    // and the task rows alternate as if the group rows were not there.
    LoadAufgaben();
    SortAufgabenList(LIST, 1, 0);
    for (int column : {0, 2, 3, 4, 5}) EXPECT_EQ(gui::GetGadgetItemText(LIST, 0, column), "") << column;
    // The rows are [A], 3, 2, [K], 1, 4. Counting the tasks alone gives white, tint, white, tint;
    // counted by row number, task 3 in row 1 would already be tinted.
    const std::vector<int64_t> colours = {GROUP, WHITE, TINT, GROUP, WHITE, TINT};
    for (int row = 0; row < 6; ++row) EXPECT_EQ(gui::GetGadgetItemColor(LIST, row, gui::COLOR_BACK), colours[row]) << row;

    // Turning the setting off needs no new sort. The refill takes the order still held in
    // gAufgabenList and leaves out the group rows.
    gMarkListWCapital = 0;
    FillAufgabenList();
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"3", "2", "1", "4"}));
}

TEST_F(Tasks, SortIsStableBothWaysAndKeepsTheSelection) {
    AddFourTasks();
    LoadAndFill();
    // Task 2 is followed through three sorts. The selection has to go with the task and not stay
    // at its row number.
    SelectTask(2);
    SortAufgabenList(LIST, 2, 0);   // offen 4, 2 keep their load order
    EXPECT_EQ(ListOrder(), (std::vector<int64_t>{4, 2, 3, 1}));
    EXPECT_EQ(SelectedData(LIST), 2);
    SortAufgabenList(LIST, 2, 1);   // descending: equal states still keep their order
    // The states are 2, 1, 0, 0. Simply reversing the ascending order would give 1, 3, 2, 4, with
    // the two open tasks swapped.
    EXPECT_EQ(ListOrder(), (std::vector<int64_t>{1, 3, 4, 2}));
    EXPECT_EQ(SelectedData(LIST), 2);
    // The row number has moved from 1 to 3 while the selected task is still 2.
    EXPECT_EQ(gui::GetGadgetState(LIST), 3);
    SortAufgabenList(LIST, 1, 1);
    // Descending by subject: Kundenbesuch, Kalkulation, anrufen, Angebot.
    EXPECT_EQ(ListOrder(), (std::vector<int64_t>{4, 1, 2, 3}));
    EXPECT_EQ(SelectedData(LIST), 2);

    // Columns without a sort, and other lists, change nothing.
    for (auto [gadget, column] : {std::pair<int64_t, int64_t>{LIST, 0}, {LIST, 6}, {GAD_PROJEKT_LIST, 2}}) {
        // Column 2 of the project list would be a sort of this list too, so the call must look at
        // the gadget as well as the column.
        SortAufgabenList(gadget, column, 0);
        EXPECT_EQ(ListOrder(), (std::vector<int64_t>{4, 1, 2, 3})) << gadget << " " << column;
        // The remembered column must also stay, as the next refill takes its group letters from
        // there.
        EXPECT_EQ(gAufgabeSortColumn, 1);
    }
}

TEST_F(Tasks, SearchLooksThroughEveryShownFieldAndDataFields) {
    AddFourTasks();
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (ID, dfName, dfRef, dfTyp, rankInList, bedingung) "
                               "VALUES (1, 'Farbe', 4, 1, 0, '');"));
    // The value belongs to field 1 and to task 4, which is why the search for "blau" has to find
    // that task, although no column of the list shows the word.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (1, 4, 'Blau');"));
    LoadDatenfelder(0);
    LoadAndFill();

    struct Case {
        std::string text;
        int result;
        std::vector<std::string> rows;
    };
    // Case does not matter, umlauts included: "rück" finds "Rückruf" and "köln" finds "Köln". "09"
    // fits just "10.04.2024 09:00", because no other due text holds these digits side by side. The
    // return value is 1 for an empty search text and 0 otherwise.
    const std::vector<Case> cases = {
        {"09", 0, {"1"}},            // due at nine o'clock
        {"rück", 0, {"2"}},          // remark
        {"kalk", 0, {"1"}},          // subject
        {"köln", 0, {"1"}},          // address
        {"nord", 0, {"2"}},          // project
        {"wartet", 0, {"3"}},        // state
        {"offen", 0, {"4", "2"}},
        {"blau", 0, {"4"}},          // data field
        {"-", 0, {"3"}},             // the due text of a task without due day
        {"", 1, {"3", "4", "1", "2"}},
    };
    for (const Case& c : cases) {
        // The search of the case before may have hidden task 1. Its row must be back in the list
        // before it can be selected.
        FilterAufgabenList("");
        SelectTask(1);
        EXPECT_EQ(FilterAufgabenList(c.text), c.result) << c.text;
        EXPECT_EQ(ListRows(), c.rows) << c.text;
        // The selected task stays selected while shown; hidden, nothing is selected.
        const bool shown = std::find(c.rows.begin(), c.rows.end(), "1") != c.rows.end();
        EXPECT_EQ(SelectedData(LIST), shown ? 1 : -1) << c.text;
    }
}

// Saves three new tasks through the window and compares value and storage type of the due columns.
// Without a due day both become empty texts, even though a time is still selected in the window.
TEST_F(Tasks, NewTaskStoresDueDayAndTimeAsNumbersOrEmptyTexts) {
    AddTask(1, "Kalkulation", int64_t{20240410}, int64_t{900});
    LoadAufgaben();
    struct Case {
        const char* name;
        bool untick;
        // Any text here makes the step pick entry 18 of the times; the text itself just shows
        // which time that is.
        const char* time;   // the choice to select, nullptr: keep the window's initial one
        std::string dueType, due, timeType, timeValue;
    };
    for (const Case& c : {Case{"due today", false, nullptr, "integer", "20240305", "integer", "1430"},
                          Case{"chosen time", false, "09:00", "integer", "20240305", "integer", "900"},
                          Case{"no due day", true, nullptr, "text", "", "text", ""}}) {
        SCOPED_TRACE(c.name);
        const int64_t result = RunWithSteps([] { return EditAufgabe(0, 0, 0); },
                                            {InTaskWindow("Neue Aufgabe", [&] {
                                                // The clock stands at 14:47 and the choices lie half
                                                // an hour apart. 15:00 would be nearer, so the time
                                                // is rounded down and not to the closest choice. By
                                                // the same spacing entry 18 is 18 * 30 = 540
                                                // minutes, or 09:00.
                                                EXPECT_EQ(SelectedText(GAD_AUFGABE_UHRZEIT), "14:30");
                                                EXPECT_EQ(GetDateField(GAD_AUFGABE_DATUM), 20240305);
                                                EXPECT_EQ(SelectedText(GAD_AUFGABE_STATUS), "offen");
                                                // A task that is not stored yet cannot be deleted,
                                                // and without an address there is nothing a mark
                                                // could be put on.
                                                EXPECT_TRUE(gui::IsGadgetHidden(GAD_AUFGABE_LOESCHEN));
                                                EXPECT_TRUE(gui::IsGadgetDisabled(GAD_AUFGABE_MARKIERUNG));
                                                // The blanks around the name must be gone in the
                                                // table, while the apostrophe, which would end an
                                                // SQL string literal, has to arrive unchanged.
                                                gui::SetGadgetText(GAD_AUFGABE_BETREFF, "  O'Brien  ");
                                                // A day of 0 takes the tick out of the date field.
                                                if (c.untick) SetDateField(GAD_AUFGABE_DATUM, 0);
                                                if (c.time)
                                                    gui::SetGadgetState(GAD_AUFGABE_UHRZEIT, 18);   // 09:00
                                                Click(GAD_AUFGABE_SPEICHERN);
                                            })});
        EXPECT_EQ(result, 1);
        const int64_t id = LastID();
        EXPECT_EQ(Row(id), TaskRow("O'Brien", c.dueType, c.due, c.timeType, c.timeValue, 0, 0, 0, 0));
        // The window reloaded and refilled the list itself.
        ASSERT_NE(FindAufgabe(id), nullptr);
        if (c.untick) {
            EXPECT_EQ(ListRows().front(), std::to_string(id)) << "no due day comes first";
            EXPECT_EQ(gui::GetGadgetItemText(LIST, 0, 3), "-");
        }
        // Each case starts again with task 1 as the only row, so the new task without a due day is
        // sure to be the one checked at the top.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Termine WHERE ID=?;", {id}));
    }
}

// A subject of blanks counts as empty. The window must stay open after the notice, as the second
// step still has to cancel it.
TEST_F(Tasks, BlankSubjectIsRefused) {
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte geben Sie einen gültigen Betreff ein!", gui::ID_OK,
                            gui::MB_ICONINFORMATION);
    const int64_t result = RunWithSteps([] { return EditAufgabe(0, 0, 0); },
                                        {InTaskWindow("Neue Aufgabe",
                                                      [] {
                                                          gui::SetGadgetText(GAD_AUFGABE_BETREFF, "   ");
                                                          Click(GAD_AUFGABE_SPEICHERN);
                                                      }),
                                         [&responder] {
                                             // Pending falls to 0 once the notice has been
                                             // answered. Until then the step returns false and is
                                             // tried again.
                                             if (responder.Pending() != 0) return false;
                                             Click(GAD_AUFGABE_ABBRECHEN);
                                             return true;
                                         }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Count(), 0);
}

// A save stores the mark in the task and, with the full right for addresses, in the address too.
// The three cases are a user with that right, one who may only read addresses, and a task whose
// address is cleared before saving.
TEST_F(Tasks, MarkChangesOnlyTheAddressMarkAndNeedsTheFullAddressRight) {
    struct Case {
        const char* name;
        std::string rights;   // "" = no user management; positions 1 addresses, 5 tasks
        bool clearAddress;    // right click on the address field's button before saving
        int64_t addressMark;
        int64_t taskAddress;
        bool refused;         // the user is told that the mark needs the full address right
    };
    for (const Case& c : {Case{"full right", "", false, MARK_VIP, 12, false},
                          Case{"read-only address right", "r---x", false, 0, 12, true},
                          Case{"address cleared", "", true, 0, 0, false}}) {
        SCOPED_TRACE(c.name);
        // The case before leaves its mark and the changed name on the address, so both are set
        // back before loading.
        ASSERT_TRUE(DB_Update(gDB, "UPDATE Kunden SET kundentagID=0, name='Krause' WHERE ID=12;"));
        LoadAdressen();
        // Changed by someone else after the addresses were loaded: the mark must not write it back.
        ASSERT_TRUE(DB_Update(gDB, "UPDATE Kunden SET name='Krause-Neu' WHERE ID=12;"));
        // Without this the user of the second case would still be set in the third.
        gNutzerID = 0;
        if (!c.rights.empty()) UseRights(c.rights);
        ScriptedResponder responder;
        if (c.refused)
            responder.ExpectMessage("Fehlende Berechtigung",
                                    "Sie haben nicht die entsprechende Berechtigung, um Einträg anzulegen oder zu bearbeiten!",
                                    gui::ID_OK, gui::MB_ICONERROR);

        // The address passed to EditAufgabe is already filled in, which is why the choice of marks
        // is enabled here, unlike for a new task without an address.
        std::vector<Step> steps = {InTaskWindow("Neue Aufgabe", [&c] {
            EXPECT_EQ(SelectGadget_GetValue(GAD_AUFGABE_ADRESSE), 12);
            EXPECT_EQ(SelectGadget_GetText(GAD_AUFGABE_ADRESSE), "Krause, Karl, Köln");
            EXPECT_FALSE(gui::IsGadgetDisabled(GAD_AUFGABE_MARKIERUNG));
            EXPECT_EQ(SelectedText(GAD_AUFGABE_MARKIERUNG), "keine Auswahl");
            gui::SetGadgetText(GAD_AUFGABE_BETREFF, "Anruf");
            SelectItemByData(GAD_AUFGABE_MARKIERUNG, MARK_VIP);
            // The right click is only queued. A save in the same step would come before the window
            // has shown the result, so in this case the next step does the saving.
            if (c.clearAddress) ClickField(GAD_AUFGABE_ADRESSE, 290, gui::ET_RIGHT_CLICK);
            else Click(GAD_AUFGABE_SPEICHERN);
        })};
        if (c.clearAddress)
            steps.push_back([] {
                // Waits until the window has handled the right click and the field has lost its
                // address.
                if (SelectGadget_GetValue(GAD_AUFGABE_ADRESSE) != 0) return false;
                EXPECT_EQ(SelectGadget_GetText(GAD_AUFGABE_ADRESSE), "Adresse auswählen ...");
                EXPECT_TRUE(gui::IsGadgetDisabled(GAD_AUFGABE_MARKIERUNG));
                Click(GAD_AUFGABE_SPEICHERN);
                return true;
            });
        // The result is 1 in all three cases: a refused mark on the address does not stop the task
        // from being saved.
        EXPECT_EQ(RunWithSteps([] { return EditAufgabe(0, 12, 0); }, steps), 1);

        // The task keeps the chosen mark even where the address does not get it, and also when it
        // no longer has an address.
        EXPECT_EQ(Row(LastID()), TaskRow("Anruf", "integer", "20240305", "integer", "1430", 0, c.taskAddress, 0, MARK_VIP));
        ASSERT_TRUE(DB_Query(gDB, "SELECT name, kundentagID, kundentagBemerkung FROM Kunden WHERE ID=12;"));
        ASSERT_TRUE(DB_NextRow(gDB));
        // The list in memory still held "Krause" when saving. Writing the whole address from there
        // would undo the new name, so the mark has to be stored on its own.
        EXPECT_EQ(DB_GetText(gDB, 0), "Krause-Neu");
        EXPECT_EQ(DB_GetInt(gDB, 1), c.addressMark);
        EXPECT_EQ(DB_GetText(gDB, 2), "alt");
        DB_Finish(gDB);
        ASSERT_NE(FindAdresse(12), nullptr);
        // The list must agree with the table: it shows the mark after a successful save and none
        // after a refused one.
        EXPECT_EQ(FindAdresse(12)->kundentagID, c.addressMark);
    }
}

// A data field that cannot be written takes the new task with it; the window stays open as typed,
// and the retry stores both.
TEST_F(Tasks, AFailingDataFieldKeepsTheWindowOpenAndStoresNothing) {
    // This field makes the save fail after the user has entered everything, until
    // UnblockDatenfelder is called in the second step.
    AddBlockedDatenfeld("Kosten", DFREF_AUFGABEN, DFTYP_ZAHL);
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", kDatenfeldGesperrt, gui::ID_OK, gui::MB_ICONERROR);
    // Looks the editor up at each call, because the panels exist only once the window has been
    // built.
    auto editor = [] { return gDatenfeldPanelList.at(0).fields.at(0).editor; };
    const int64_t result = RunWithSteps([] { return EditAufgabe(0, 0, 0); },
                                        {InTaskWindow("Neue Aufgabe",
                                                      [&] {
                                                          // Without this check a missing panel would make the
                                                          // lookup with at(0) throw inside the window's loop.
                                                          ASSERT_EQ(gDatenfeldPanelList.size(), 1u);
                                                          gui::SetGadgetText(editor(), "250");
                                                          gui::SetGadgetText(GAD_AUFGABE_BETREFF, "Angebot");
                                                          Click(GAD_AUFGABE_SPEICHERN);
                                                      }),
                                         [&] {
                                             if (responder.Pending() != 0) return false;
                                             EXPECT_TRUE(gui::IsWindow(WIN_AUFGABE));
                                             EXPECT_EQ(gui::GetGadgetText(GAD_AUFGABE_BETREFF), "Angebot");
                                             EXPECT_EQ(gui::GetGadgetText(editor()), "250");
                                             // No task may remain from the failed attempt.
                                             // Otherwise the retry below would leave two rows, and
                                             // the final count of 1 would fail.
                                             EXPECT_EQ(Count(), 0);
                                             EXPECT_TRUE(UnblockDatenfelder());
                                             Click(GAD_AUFGABE_SPEICHERN);
                                             return true;
                                         }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Count(), 1);
    // The value has to hang on the ID that the task received in the second attempt.
    EXPECT_EQ(GetDatenfeldValue(DFREF_AUFGABEN, "Kosten", LastID()), "250");
}

// The time 915 lies between the half-hour choices. The window can select none, and a save that
// took its time from the empty selection would lose it.
TEST_F(Tasks, ExistingTaskOpensWithItsValuesAndKeepsATimeThatIsNoChoice) {
    AddTask(1, "Kalkulation", int64_t{20240410}, int64_t{915}, 10, 12, 4, MARK_VIP, "Notiz");
    AddTask(2, "Ohne Tag", std::string(), std::string());
    LoadAufgaben();
    ScriptedResponder quiet;

    EXPECT_EQ(RunWithSteps([] { return EditAufgabe(1, 0, 0); },
                           {InTaskWindow("Aufgabe: Kalkulation",
                                         [] {
                                             EXPECT_FALSE(gui::IsGadgetHidden(GAD_AUFGABE_LOESCHEN));
                                             EXPECT_EQ(gui::GetGadgetText(GAD_AUFGABE_BETREFF), "Kalkulation");
                                             EXPECT_EQ(GetDateField(GAD_AUFGABE_DATUM), 20240410);
                                             // State -1 means that no entry is selected. The
                                             // stored row below must still hold 915.
                                             EXPECT_EQ(gui::GetGadgetState(GAD_AUFGABE_UHRZEIT), -1) << "09:15";
                                             EXPECT_EQ(SelectedData(GAD_AUFGABE_STATUS), 10);
                                             EXPECT_EQ(SelectGadget_GetValue(GAD_AUFGABE_ADRESSE), 12);
                                             EXPECT_FALSE(gui::IsGadgetDisabled(GAD_AUFGABE_MARKIERUNG));
                                             EXPECT_EQ(SelectedData(GAD_AUFGABE_MARKIERUNG), MARK_VIP);
                                             EXPECT_EQ(SelectGadget_GetValue(GAD_AUFGABE_PROJEKT), 4);
                                             EXPECT_EQ(SelectGadget_GetText(GAD_AUFGABE_PROJEKT), "Umbau Nord");
                                             EXPECT_EQ(gui::GetGadgetText(GAD_AUFGABE_BEMERKUNG), "Notiz");
                                             gui::SetGadgetText(GAD_AUFGABE_BETREFF, "Kalkulation neu");
                                             Click(GAD_AUFGABE_SPEICHERN);
                                         })}),
              1);
    // Only the subject has changed. Time, state, address, project and mark come back as they were
    // loaded.
    EXPECT_EQ(Row(1), TaskRow("Kalkulation neu", "integer", "20240410", "integer", "915", 10, 12, 4, MARK_VIP));
    EXPECT_EQ(FindAdresse(12)->kundentagID, MARK_VIP) << "every save puts the mark on";

    // Without due day the time choice is disabled; giving a day stores the time it shows.
    EXPECT_EQ(RunWithSteps([] { return EditAufgabe(2, 0, 0); },
                           {InTaskWindow("Aufgabe: Ohne Tag",
                                         [] {
                                             EXPECT_EQ(GetDateField(GAD_AUFGABE_DATUM), 0);
                                             EXPECT_TRUE(gui::IsGadgetDisabled(GAD_AUFGABE_UHRZEIT));
                                             // The time shown comes from the clock, 14:47 rounded
                                             // down, as for a new task. It is stored only because
                                             // a day is given below.
                                             EXPECT_EQ(SelectedText(GAD_AUFGABE_UHRZEIT), "14:30");
                                             SetDateField(GAD_AUFGABE_DATUM, 20240320);
                                             Click(GAD_AUFGABE_SPEICHERN);
                                         })}),
              1);
    EXPECT_EQ(Row(2), TaskRow("Ohne Tag", "integer", "20240320", "integer", "1430", 0, 0, 0, 0));
}

TEST_F(Tasks, AChangeFromAnotherWorkplaceIsNeverOverwrittenNorOneOfItsOwnSaves) {
    // The task is changed in the database from elsewhere while its window is open here. The case
    // describes the window, the change from outside, the text typed here and the row expected
    // afterwards.
    AddFourTasks();
    LoadAufgaben();
    // Task 3 has no due day: both columns hold the empty text, as the window writes them.
    const EditWindowCase task{dir_ + "/main.db",
                              WIN_AUFGABE,
                              [] { EditAufgabe(3, 0, 0); },
                              GAD_AUFGABE_SPEICHERN,
                              "UPDATE Termine SET bemerkung='Preise prüfen' WHERE ID=3;",
                              GAD_AUFGABE_BETREFF,
                              "Angebot Berger",
                              [] { return gui::GetGadgetText(GAD_AUFGABE_BEMERKUNG); },
                              "Preise prüfen",
                              "SELECT betreff || '|' || bemerkung || '|' || quote(datum_bis) FROM Termine WHERE ID=3;",
                              "Angebot|Preise prüfen|''",
                              [] { return SaveAufgabe(3); }};
    // The expected row holds the old subject and the new remark, so the typed "Angebot Berger"
    // must not have been stored over it. quote() makes the empty due day visible as '' and tells
    // it from 0 and NULL.
    ExpectOtherChangeKept(task);
    // Brings the remark from the other workplace into the list, so that the next part starts from
    // the current row.
    LoadAufgaben();
    // The window's own saves also change the row. They must not be taken for a change from
    // elsewhere, so the last typed subject ends up in the table.
    ExpectOwnSavesQuiet(task, "Angebot Berger 2|Preise prüfen|''");
}

// Covers two ways in which window and table can disagree: the row disappears while the window is
// open, or it exists but was never loaded into the list.
TEST_F(Tasks, NoRowIsBlankedWhenTheTaskIsGoneFromTableOrList) {
    AddTask(1, "Kalkulation", int64_t{20240410}, int64_t{900});
    LoadAufgaben();
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler",
                                "Der Eintrag konnte nicht gespeichert werden!\rDie Aufgabe ist nicht mehr vorhanden.",
                                gui::ID_OK, gui::MB_ICONERROR);
        const int64_t result = RunWithSteps([] { return EditAufgabe(1, 0, 0); },
                                            {InTaskWindow("Aufgabe: Kalkulation",
                                                          [] {
                                                              // The row goes away behind the open window. An
                                                              // update then matches no row, which SQL does not
                                                              // treat as an error, so the save has to notice it by
                                                              // itself.
                                                              ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Termine;"));
                                                              Click(GAD_AUFGABE_SPEICHERN);
                                                          }),
                                             [&responder] {
                                                 if (responder.Pending() != 0) return false;
                                                 EXPECT_TRUE(gui::IsWindow(WIN_AUFGABE));
                                                 // The window stays open after the message, so the
                                                 // test has to close it; closing without a save gives
                                                 // 0.
                                                 gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_AUFGABE, 0);
                                                 return true;
                                             }});
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Count(), 0);
    }

    // A row that is not in the loaded list: the window opens as new and saving inserts.
    AddTask(99, "Fremd", int64_t{20240101}, int64_t{800});
    ScriptedResponder quiet;
    EXPECT_EQ(RunWithSteps([] { return EditAufgabe(99, 0, 0); },
                           {InTaskWindow("Neue Aufgabe",
                                         [] {
                                             EXPECT_TRUE(gui::IsGadgetHidden(GAD_AUFGABE_LOESCHEN));
                                             EXPECT_EQ(gui::GetGadgetText(GAD_AUFGABE_BETREFF), "");
                                             gui::SetGadgetText(GAD_AUFGABE_BETREFF, "Neu");
                                             Click(GAD_AUFGABE_SPEICHERN);
                                         })}),
              1);
    // One row is task 99 and the other the newly inserted one. The ID asked for must not be used
    // for the save, or "Fremd" would be replaced by what was typed into an empty window.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Row(99), TaskRow("Fremd", "integer", "20240101", "integer", "800", 0, 0, 0, 0));
    EXPECT_EQ(std::get<0>(Row(LastID())), "Neu");
}

TEST_F(Tasks, DeleteAsksAndAFailedDeleteKeepsTheWindowOpen) {
    AddTask(1, "Kalkulation", int64_t{20240410}, int64_t{900});
    AddTask(2, "anrufen", int64_t{20240312}, int64_t{1430});
    LoadAndFill();
    // The question comes with three buttons, and both No and Cancel have to leave the task in
    // place.
    constexpr int kQuestion = gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION;
    {
        ScriptedResponder responder;
        for (int answer : {gui::ID_NO, gui::ID_CANCEL}) {
            responder.ExpectMessage("Löschen bestätigen", "Soll diese Aufgabe endgültig gelöscht werden?", answer, kQuestion);
            EXPECT_EQ(DeleteAufgabe(2), 0) << answer;
        }
        // For ID 0 no further question is scripted; the call returns at once with 0.
        EXPECT_EQ(DeleteAufgabe(0), 0);
        EXPECT_EQ(Count(), 2);
    }

    // The trigger makes SQLite refuse the delete with the text "gesperrt", which the error message
    // has to pass on.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER keep BEFORE DELETE ON Termine BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    ScriptedResponder responder;
    // The expected order is the question, the error from the blocked delete, and the question
    // again for the second attempt.
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES, kQuestion)
        .ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gelöscht werden!\rgesperrt", gui::ID_OK, gui::MB_ICONERROR)
        .ExpectMessage("Löschen bestätigen", "", gui::ID_YES, kQuestion);
    const int64_t result = RunWithSteps([] { return EditAufgabe(1, 0, 0); },
                                        {InTaskWindow("Aufgabe: Kalkulation", [] { Click(GAD_AUFGABE_LOESCHEN); }),
                                         [&responder] {
                                             // Three messages are scripted. One left means that
                                             // the question and the error have been answered and
                                             // the first attempt is over.
                                             if (responder.Pending() != 1) return false;
                                             EXPECT_TRUE(gui::IsWindow(WIN_AUFGABE));
                                             // The trigger has to be gone before the second click,
                                             // or that delete would fail as well.
                                             EXPECT_TRUE(DB_Update(gDB, "DROP TRIGGER keep;"));
                                             Click(GAD_AUFGABE_LOESCHEN);
                                             return true;
                                         }});
    // A delete returns 1 just as a save does, and so differs from a cancelled window.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::get<0>(Row(1)), "<none>");
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"2"})) << "the window refilled the list";
}

TEST_F(Tasks, RightsDecideWhetherTheWindowOpensAndWhatItAllows) {
    AddTask(1, "Kalkulation", int64_t{20240410}, int64_t{900}, 0, 12, 4);
    LoadAufgaben();
    {
        // The last position stands for the tasks and is empty of rights here. The call must end
        // with the message and 0 before a window opens.
        UseRights("xx---");
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "kein Berechtigung", gui::ID_OK, gui::MB_ICONERROR);
        EXPECT_EQ(EditAufgabe(1, 0, 0), 0);
        EXPECT_FALSE(gui::IsWindow(WIN_AUFGABE));
    }
    // Tasks read only, no address right, projects read only.
    UseRights("-r--r");
    ScriptedResponder quiet;
    EXPECT_EQ(RunWithSteps([] { return EditAufgabe(1, 0, 0); },
                           {InTaskWindow("Aufgabe: Kalkulation",
                                         [] {
                                             EXPECT_TRUE(gui::IsGadgetDisabled(GAD_AUFGABE_SPEICHERN));
                                             // Delete is disabled but still visible, because it is
                                             // hidden just for tasks that are not stored yet.
                                             EXPECT_TRUE(gui::IsGadgetDisabled(GAD_AUFGABE_LOESCHEN));
                                             EXPECT_FALSE(gui::IsGadgetHidden(GAD_AUFGABE_LOESCHEN));
                                             EXPECT_TRUE(gui::IsGadgetDisabled(GAD_AUFGABE_ADRESSE));
                                             EXPECT_TRUE(gui::IsGadgetDisabled(GAD_AUFGABE_MARKIERUNG));
                                             // Reading projects is enough to choose one, while
                                             // without any right for addresses that field is
                                             // disabled.
                                             EXPECT_FALSE(gui::IsGadgetDisabled(GAD_AUFGABE_PROJEKT));
                                             // The disabled field still holds the task's address,
                                             // so the missing right does not clear the link.
                                             EXPECT_EQ(SelectGadget_GetValue(GAD_AUFGABE_ADRESSE), 12);
                                             // With saving disabled the window is closed by its
                                             // box, and the result is 0.
                                             gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_AUFGABE, 0);
                                         })}),
              0);
}

}  // namespace
