// The window of open appointments: its rows, its layout when resized, opening an appointment from it
// with cancel and save, and the missing tile.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "activities/action_assignment.h"
#include "activities/activities.h"
#include "activities/offene_termine.h"
#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "core/db.h"
#include "core/numbers/gadgets_offene_termine.h"
#include "core/numbers/gadgets_termin_window.h"
#include "core/numbers/windows.h"
#include "modal_steps.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "tests/users/user_database.h"

namespace {

// The rows in the table carry these IDs, while the names belonging to them stand in the lists that
// SetUp fills. An ID of 0 means that an appointment has no address or no project.
constexpr int64_t kAdresse = 12;
constexpr int64_t kProjekt = 7;

// Each test stores appointments, hands their IDs to Run together with steps that act from inside
// the modal loops, and then checks the returned value and the table. The lists, the user and the
// clock are globals, so SetUp sets them and TearDown clears the lists and sets the clock back.
class OffeneTermine : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // A fatal failure in the base class only leaves its own SetUp, so without this check the
        // rest would go on without a working database.
        if (HasFatalFailure()) return;
        // The module list outlives a test, so it is defined only when no earlier test has done so.
        if (gRechtModulList.empty()) DefineRechtModule();
        clk::SetManual(0, clk::MakeDate(2021, 12, 24, 14, 47, 5));
        gNutzerID = 0;
        gNutzerRechte.clear();
        AdresseData adresse;
        adresse.ID = kAdresse;
        adresse.name = "Huber";
        adresse.vorname = "Anna";
        // Address and project are put straight into the lists in memory; this fixture writes no
        // rows for them into the database.
        gAdressList = {adresse};
        ProjektData projekt;
        projekt.ID = kProjekt;
        projekt.name = "Umbau";
        gProjektList = {projekt};
        gProjekteLoaded = 1;
        ActionAssignment_ResetContext();
    }
    void TearDown() override {
        gAdressList.clear();
        gProjektList.clear();
        gProjekteLoaded = 0;
        ActionAssignment_ResetContext();
        clk::SetReal();
        InitScriptDatabase::TearDown();
    }

    // Days are stored as YYYYMMDD and times as HHMM numbers, so 930 is 9:30. The fixed place
    // "Linz" turns up again in the titles of the appointment window. Returns the ID of the new
    // row.
    static int64_t Store(const std::string& betreff, int64_t von, int64_t bis, int64_t zeitVon, int64_t zeitBis,
                         int64_t kundenID, int64_t projID) {
        EXPECT_TRUE(DB_Update(gDB,
                              "INSERT INTO Termine (betreff, ort, bemerkung, datum_von, datum_bis, uhrzeit_von, "
                              "uhrzeit_bis, isAufgabe, aufgabeStatus, kundenID, projID) "
                              "VALUES (?, 'Linz', '', ?, ?, ?, ?, 0, 0, ?, ?);",
                              {betreff, von, bis, zeitVon, zeitBis, kundenID, projID}));
        return DB_LastInsertID(gDB);
    }
    // The list's rows as "betreff|datum|adresse|projekt #id", led by the first column's text (empty).
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int row = 0; row < gui::CountGadgetItems(GAD_OFFENE_TERMINE_LIST); ++row) {
            std::string text = gui::GetGadgetItemText(GAD_OFFENE_TERMINE_LIST, row, 0);
            // Column 1 gets no separator, so a text that wrongly appeared in column 0 would stick
            // to the subject and fail the comparison.
            for (int column = 1; column <= 4; ++column)
                text += (column == 1 ? "" : "|") + gui::GetGadgetItemText(GAD_OFFENE_TERMINE_LIST, row, column);
            rows.push_back(text + " #" + std::to_string(gui::GetGadgetItemData(GAD_OFFENE_TERMINE_LIST, row)));
        }
        return rows;
    }
    // The start value -1 differs from both results the tests expect, 0 and 1. The last callback
    // closes the appointment window before the list, because the inner modal loop has to end
    // before the outer one can.
    static int Run(const std::vector<int64_t>& ids, std::vector<Step> steps) {
        int result = -1;
        DriveModalSteps([&] { result = RunOffeneTermineWindow(ids); }, steps, [] {
            CloseBox(WIN_TERMIN);
            CloseBox(WIN_CHOOSER);
        });
        EXPECT_FALSE(gui::IsWindow(WIN_CHOOSER));
        return result;
    }
    // The list runs in the first modal loop, hence the 1; steps for the appointment window opened
    // from it pass 2.
    static Step List(std::function<void()> action) { return InWindow(WIN_CHOOSER, "offene Termine", 1, action); }
    static void DoubleClickRow(int row) {
        // The window opens the selected row, so the selection has to be set before the double
        // click is sent.
        gui::SetGadgetState(GAD_OFFENE_TERMINE_LIST, row);
        ClickGadget(WIN_CHOOSER, GAD_OFFENE_TERMINE_LIST, gui::ET_LEFT_DOUBLE_CLICK);
    }
};

TEST_F(OffeneTermine, RowsInTileOrderWithoutGoneAppointmentsAndTheLayoutFollowsTheSize) {
    const int64_t a = Store("Abnahme", 20211220, 20211220, 930, 1100, kAdresse, kProjekt);
    const int64_t b = Store("Messe", 20211222, 20211224, 900, 1730, 0, 0);
    const int64_t gone = Store("Weg", 20211223, 20211223, 0, 0, kAdresse, 0);
    const int64_t c = Store("Jahresabschluss", 20211224, 20211224, 0, 0, kAdresse, 0);
    // The ID stays in the vector given to Run, so the window has to skip an ID whose row no longer
    // exists.
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Termine WHERE ID=?;", {gone}));
    const std::string ia = std::to_string(a), ib = std::to_string(b), ic = std::to_string(c);

    const int result = Run(
        {a, b, gone, c},
        {List([&] {
             EXPECT_EQ(gui::WindowWidth(WIN_CHOOSER), 600);
             EXPECT_EQ(gui::WindowHeight(WIN_CHOOSER), 340);
             const std::vector<std::pair<std::string, int>> columns = {
                 {"", 26}, {"Betreff", 130}, {"Datum", 170}, {"Adresse", 120}, {"Projekt", 120}};
             ASSERT_EQ(gui::CountGadgetColumns(GAD_OFFENE_TERMINE_LIST), 5);
             for (int column = 0; column < 5; ++column) {
                 EXPECT_EQ(gui::GetColumnTitle(GAD_OFFENE_TERMINE_LIST, column), columns[column].first);
                 EXPECT_EQ(gui::GetColumnWidth(GAD_OFFENE_TERMINE_LIST, column), columns[column].second);
             }
             EXPECT_EQ(gui::GetGadgetText(GAD_OFFENE_TERMINE_SCHLIESSEN), "Schließen");
             // A single day shows once and a longer appointment as a range. Two times of 0 give
             // one "0:00" without an end, and a missing address or project leaves its cell empty.
             EXPECT_EQ(Rows(), (std::vector<std::string>{
                                   "Abnahme|20.12.2021 (9:30 - 11:00)|Huber, Anna|Umbau #" + ia,
                                   "Messe|22.12.2021 - 24.12.2021 (9:00 - 17:30)|| #" + ib,
                                   "Jahresabschluss|24.12.2021 (0:00)|Huber, Anna| #" + ic,
                               }));
             // The new size is checked in the next step, since the window's own loop must first
             // get the chance to lay out its gadgets again.
             gui::ResizeWindow(WIN_CHOOSER, gui::IGNORE, gui::IGNORE, 400, 200);
         }),
         List([] {
             // With 400 x 200 the margin is 5 on all sides: the list is 400 - 2 * 5 = 390 wide and
             // ends at 165, the button starts at 170 and ends at 195, and its right edge is 295 +
             // 100 = 395.
             EXPECT_EQ(gui::GadgetX(GAD_OFFENE_TERMINE_LIST), 5);
             EXPECT_EQ(gui::GadgetY(GAD_OFFENE_TERMINE_LIST), 5);
             EXPECT_EQ(gui::GadgetWidth(GAD_OFFENE_TERMINE_LIST), 390);
             EXPECT_EQ(gui::GadgetHeight(GAD_OFFENE_TERMINE_LIST), 160);
             EXPECT_EQ(gui::GadgetX(GAD_OFFENE_TERMINE_SCHLIESSEN), 295);
             EXPECT_EQ(gui::GadgetY(GAD_OFFENE_TERMINE_SCHLIESSEN), 170);
             EXPECT_EQ(gui::GadgetWidth(GAD_OFFENE_TERMINE_SCHLIESSEN), 100);
             EXPECT_EQ(gui::GadgetHeight(GAD_OFFENE_TERMINE_SCHLIESSEN), 25);
             CloseBox(WIN_CHOOSER);
         })});
    EXPECT_EQ(result, 0);
}

TEST_F(OffeneTermine, CancelInTheAppointmentWindowKeepsTheListASaveClosesItForAReload) {
    const int64_t a = Store("Abnahme", 20211220, 20211220, 930, 1100, kAdresse, 0);
    const int64_t b = Store("Messe", 20211222, 20211222, 900, 0, 0, 0);
    // Filled in the first step and compared in a later one, so it has to live outside the steps.
    std::vector<std::string> before;
    const int result = Run(
        {a, b},
        {List([&] {
             before = Rows();
             // A double click without a selected row opens nothing.
             gui::SetGadgetState(GAD_OFFENE_TERMINE_LIST, -1);
             ClickGadget(WIN_CHOOSER, GAD_OFFENE_TERMINE_LIST, gui::ET_LEFT_DOUBLE_CLICK);
         }),
         List([] {
             EXPECT_FALSE(gui::IsWindow(WIN_TERMIN));
             DoubleClickRow(1);
         }),
         InWindow(WIN_TERMIN, "Termin: Messe - Linz", 2, [] {
             EXPECT_EQ(gui::GetGadgetText(GAD_TERMIN_BETREFF), "Messe");
             // The changed subject is what a cancel that still stored something would leave in the
             // table; the query at the end would find it.
             gui::SetGadgetText(GAD_TERMIN_BETREFF, "verworfen");
             ClickGadget(WIN_TERMIN, GAD_TERMIN_ABBRECHEN);
         }),
         List([&] {
             EXPECT_FALSE(gui::IsWindow(WIN_TERMIN));
             EXPECT_EQ(Rows(), before);
             DoubleClickRow(0);
         }),
         InWindow(WIN_TERMIN, "Termin: Abnahme - Linz", 2, [] {
             // No step closes the list after this save. Run comes back because the list closes
             // itself, and the result 1 tells this apart from closing without a change.
             gui::SetGadgetText(GAD_TERMIN_BETREFF, "Abnahme Halle 2");
             ClickGadget(WIN_TERMIN, GAD_TERMIN_SPEICHERN);
         })});
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(gui::IsWindow(WIN_TERMIN));
    ASSERT_TRUE(DB_Query(gDB, "SELECT betreff FROM Termine ORDER BY ID;"));
    std::vector<std::string> stored;
    while (DB_NextRow(gDB)) stored.push_back(DB_GetText(gDB, 0));
    DB_Finish(gDB);
    EXPECT_EQ(stored, (std::vector<std::string>{"Abnahme Halle 2", "Messe"}));
}

TEST_F(OffeneTermine, TheButtonClosesWithoutReload) {
    const int64_t a = Store("Abnahme", 20211220, 20211220, 930, 1100, 0, 0);
    EXPECT_EQ(Run({a}, {List([] { ClickGadget(WIN_CHOOSER, GAD_OFFENE_TERMINE_SCHLIESSEN); })}), 0);
}

// No tile has been made, so 0 leads to no instance. The scripted answer takes the error box, and
// as no modal window opens, no steps are needed.
TEST_F(OffeneTermine, WithoutTheTileOnlyTheErrorShows) {
    ScriptedResponder responder;
    responder.ExpectMessage("Fehler", "Die Instanz der Termine konnte nicht initialisiert werden!", gui::ID_OK,
                            gui::MB_ICONERROR);
    ShowOffeneTermine(0);
    EXPECT_FALSE(gui::IsWindow(WIN_CHOOSER));
}

}  // namespace
