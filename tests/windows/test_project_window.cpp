// The project window: opening a new or stored project, saving it with its events and data fields,
// the failures that leave it open, cancelling, the rights, the tabs with the activities pane, and
// deleting a project with everything that points at it all or nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "activities/action_assignment.h"
#include "activities/activities.h"
#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "core/db.h"
#include "core/iso_date.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/gadgets_project_window.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "gui_input.h"
#include "modal_steps.h"
#include "tests/core/second_workplace.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_menu.h"
#include "scripted_responder.h"
#include "tests/users/blocked_datenfeld.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "tests/users/user_database.h"
#include "widgets/block_toolbar.h"
#include "windows/popups.h"
#include "windows/project_window.h"
#include "windows/windows.h"

namespace {

constexpr int WIN_TEST = 901;
constexpr int64_t TYP_NEU = 107;       // history types assigned to the project actions
constexpr int64_t TYP_UPDATE = 108;
constexpr int64_t TYP_LOESCHEN = 109;
constexpr const char* kNew = "Neues Projekt";

// Counts the calls of the reloadAllData hook that SetUp installs, so a test can tell that a full
// reload happened, how often, or that there was none.
int gReloads = 0;

// Projects 1 "Bau" (type 2, Abschluß, 15.01.2023 to 30.06.2024, "Halle 3") and 2 "Halle" (no type,
// no dates, in Bearbeitung); project types 1 "Umbau" and 2 "Neubau"; the three project actions
// assigned to history types; the main project list in a window of its own; today is 29.02.2024.
class ProjectWindow : public InitScriptDatabase {
protected:
    // Runs in a fixed order: clock, user, lists in memory, rows, then the loaders that read those
    // rows, and last the window with the main list, which FillProjektList can fill only after the
    // projects are loaded.
    void SetUp() override {
        InitScriptDatabase::SetUp();
        if (HasFatalFailure()) return;
        // The leap day is chosen for the end date: a year after 29.02.2024 there is no such day,
        // so the tests see how the field handles it.
        clk::SetManual(0, clk::MakeDate(2024, 2, 29, 10, 30, 0));
        if (gRechtModulList.empty()) DefineRechtModule();
        gNutzerID = 0;
        gNutzerRechte.clear();
        // The states are set in memory and not in the database. Their IDs are what the status
        // column holds, so project 1 with status 3 shows "Abschluß".
        gProjektStatusList = {{1, "in Bearbeitung"}, {2, "Konzeption"}, {3, "Abschluß"}, {4, "Beendet"}};
        gProjektSortColumn = 1;
        gReloads = 0;
        // Replaces the program's reload by a counter, so no test reloads everything for real.
        gRecordKinds.reloadAllData = [] { return ++gReloads; };
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekt_Typ (ID, bezeichnung) VALUES (1, 'Umbau'), (2, 'Neubau');"));
        // No column names are given, so the values follow the table's order: ID, name, type,
        // start, end, status, description. Dates are stored as whole numbers, 15.01.2023 as
        // 20230115, and 0 stands for no date.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekte VALUES (1, 'Bau', 2, 20230115, 20240630, 3, 'Halle 3'), "
                                   "(2, 'Halle', 0, 0, 0, 1, '');"));
        // Each project action gets a history type of its own, 107 to 109, so an entry in the
        // history shows by its type which action wrote it.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO actionAssignment_verlaufTyp (aaID, verlaufTypID) VALUES (?, ?), (?, ?), (?, ?);",
                              {ACTION_PROJEKT_NEU, TYP_NEU, ACTION_PROJEKT_UPDATE, TYP_UPDATE, ACTION_PROJEKT_LOESCHEN,
                               TYP_LOESCHEN}));
        ActionAssignment_Init();
        ActionAssignment_ResetContext();
        LoadDatenfelder(0);
        LoadProjektTypen();
        LoadProjekte();

        gui::OpenWindow(WIN_TEST, 0, 0, 700, 400, "Projekte", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        gui::ListIconGadget(GAD_PROJEKT_LIST, 5, 5, 680, 380, "", 26, gui::LI_FULL_ROW_SELECT);
        int column = 1;
        for (const char* title : {"Name", "Typ", "Status", "Projekt-Beginn"})
            gui::AddGadgetColumn(GAD_PROJEKT_LIST, column++, title, 100);
        FillProjektList();
        // Events caused by building this window are dropped here, so that the first modal loop of
        // the test does not start with them.
        gui::FlushWindowEvents();
    }
    // Everything set here is global and outlives the fixture: the hook, the lists, the user and
    // the clock. The list window is closed first, while the data behind it still exists.
    void TearDown() override {
        if (gui::IsWindow(WIN_TEST)) gui::CloseWindow(WIN_TEST);
        gRecordKinds.reloadAllData = nullptr;
        ActionAssignment_ResetContext();
        gNutzerID = 0;
        gNutzerRechte.clear();
        gProjektList.clear();
        gProjekteLoaded = 0;
        gDatenfeldDefList.clear();
        gDatenfeldWertList.clear();
        gDatenfeldRefUsed.fill(0);
        clk::SetReal();
        InitScriptDatabase::TearDown();
    }

    // Runs EditProjekt with the steps; once the test has failed, an open project window is closed so
    // that a broken step cannot keep the test waiting.
    int64_t Edit(int64_t projID, std::vector<Step> steps) {
        // The timer only paces the look at the state (a failure recorded, the window open); the close
        // is posted again while the window stays, as one posted before its loop runs is dropped.
        QTimer watchdog;
        watchdog.setInterval(100);
        // The timer fires inside the modal loop because that loop runs Qt's events. HasFailure
        // stays true for the rest of the test, so after one failed case the windows of the
        // following cases are closed as well.
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            if (HasFailure() && gui::IsWindow(WIN_PROJEKT)) CloseBox(WIN_PROJEKT);
        });
        watchdog.start();
        int64_t result = 0;
        // EditProjekt blocks until its window is gone, which is why the steps may capture the
        // caller's local variables by reference. The closing function lists the choosers before
        // the project window, inner dialogs first.
        DriveModalSteps([&] { result = EditProjekt(projID); }, steps, [] {
            for (int window : {WIN_PROJEKT_CHOOSER, WIN_CHOOSER, WIN_PROJEKT})
                if (gui::IsWindow(window)) CloseBox(window);
        });
        return result;
    }

    // Every row of the query, columns joined by "|".
    static std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        EXPECT_TRUE(DB_Query(gDB, sql));
        while (DB_NextRow(gDB)) {
            std::string row;
            // Empty columns still get their bar: project 2 reads "2|Halle|0|0|0|1|", with nothing
            // after the last one.
            for (int c = 0; c < DB_ColumnCount(gDB); ++c) row += (c ? "|" : "") + DB_GetText(gDB, c);
            rows.push_back(row);
        }
        // The query is finished before the rows are returned, so callers can run the next
        // statement straight away.
        DB_Finish(gDB);
        return rows;
    }
    static std::vector<std::string> Projects() { return Rows("SELECT * FROM Projekte ORDER BY ID;"); }
    // History entries as "type|project".
    static std::vector<std::string> History() { return Rows("SELECT verlauf_typID, projID FROM verlauf ORDER BY ID;"); }
    // Reads the visible list and not the table, so it shows whether the main window was refilled
    // after a save, and in which order.
    static std::vector<std::string> ListNames() {
        std::vector<std::string> names;
        for (int row = 0; row < gui::CountGadgetItems(GAD_PROJEKT_LIST); ++row)
            names.push_back(gui::GetGadgetItemText(GAD_PROJEKT_LIST, row, 1));
        return names;
    }

    static Step In(const std::string& title, std::function<void()> action) {
        return InWindow(WIN_PROJEKT, title, 1, std::move(action));
    }
    // As In, for an action that first waits for the window to have handled the last event: it
    // returns false until then and is tried again.
    static Step When(const std::string& title, std::function<bool()> action) {
        return [=] {
            // All three conditions are asked again on each try. The title keeps a step written for
            // one project from acting on the window of another.
            if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(WIN_PROJEKT) || gui::GetWindowTitle(WIN_PROJEKT) != title)
                return false;
            // The action may run many times, so it has to test its condition and return false
            // before it clicks or changes anything; otherwise the click would be repeated on each
            // try.
            return action();
        };
    }
    // Uses the check box inside the date field, as a user would. Without its tick the field reads
    // 0; with it, the field gives the day it shows.
    static void Tick(int dateGadget) {
        QCheckBox* box = WidgetOf(dateGadget) ? WidgetOf(dateGadget)->findChild<QCheckBox*>() : nullptr;
        // Returns from Tick only; the calling step goes on after a missing check box, with the
        // failure recorded.
        ASSERT_NE(box, nullptr);
        box->click();
    }
    static std::string ComboText(int combo) {
        return gui::GetGadgetItemText(combo, static_cast<int>(gui::GetGadgetState(combo)));
    }
    // The combo's state is a row number, while the item data is the ID stored in the project.
    // Comparing the data keeps a test independent of the order of the entries.
    static int64_t ComboData(int combo) {
        return gui::GetGadgetItemData(combo, static_cast<int>(gui::GetGadgetState(combo)));
    }
    // Turns the field's date into the number form of the database, so 15 January 2023 is 20230115
    // and an unticked field is 0.
    static int64_t ShownDate(int dateGadget) { return mISODate_FromDate(gui::GetGadgetState(dateGadget)); }
    // Collects the panes that are not hidden. The tests compare with a list of one, so a pane left
    // visible after a switch fails them just as a missing one does.
    static std::vector<int> VisiblePanes() {
        std::vector<int> shown;
        for (int pane : {GAD_PROJEKT_ADRESSEN_PANEL, GAD_PROJEKT_DOKUMENTE_PANEL, GAD_PROJEKT_AKTEN_PANEL,
                         GAD_PROJEKT_RECHNUNGEN_PANEL, GAD_PROJEKT_VERLAUF_PANEL, GAD_PROJEKT_FELDER_PANEL})
            if (!gui::IsGadgetHidden(pane)) shown.push_back(pane);
        return shown;
    }
    // A click on a tab as the tab bar reports it (the item is selected, then its event arrives), and
    // a wait until the window shows the pane. The switch drops the events waiting then, so the next
    // step must not post anything before it has run.
    static std::vector<Step> ClickTab(const std::string& title, int item, int pane) {
        return {In(title,
                   [item] {
                       BlockToolbar_SelectItem(GAD_PROJEKT_TABS, item);
                       ClickGadget(WIN_PROJEKT, item);
                   }),
                When(title, [pane] { return VisiblePanes() == std::vector<int>{pane}; })};
    }
    // Takes the first list by value and returns it with the second appended, so calls can be
    // nested and the caller's own lists stay as they were.
    static std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }
};

TEST_F(ProjectWindow, NewProjectOpensEmptyAndIsStoredAsTypedWithItsEvent) {
    // One refusal is expected although "Speichern" is clicked twice: the blank name brings the
    // message, and the second click has to save without one.
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte geben Sie mindestens einen Projekt-Namen ein!", gui::ID_OK,
                            gui::MB_ICONINFORMATION);
    const int64_t result = Edit(0, {
        In(kNew,
           [] {
               EXPECT_EQ(gui::WindowWidth(WIN_PROJEKT), 760);
               EXPECT_EQ(gui::WindowHeight(WIN_PROJEKT), 600);
               EXPECT_EQ(ComboText(GAD_PROJEKT_STATUS), "in Bearbeitung");
               EXPECT_EQ(gui::CountGadgetItems(GAD_PROJEKT_STATUS), 4);
               EXPECT_EQ(gui::GetGadgetState(GAD_PROJEKT_TYP), 0);
               EXPECT_EQ(ComboText(GAD_PROJEKT_TYP), "keine Auswahl");
               // The two stored types and "keine Auswahl", which stands in row 0 and is therefore
               // the state checked above.
               EXPECT_EQ(gui::CountGadgetItems(GAD_PROJEKT_TYP), 3);
               EXPECT_EQ(gui::GetGadgetState(GAD_PROJEKT_START), 0);
               EXPECT_EQ(gui::GetGadgetState(GAD_PROJEKT_ENDE), 0);
               EXPECT_FALSE(gui::IsGadgetDisabled(GAD_PROJEKT_SPEICHERN));
               std::vector<BlockToolbarItemInfo> tabs;
               BlockToolbar_GetItems(GAD_PROJEKT_TABS, tabs);
               std::vector<std::string> texts;
               for (const BlockToolbarItemInfo& tab : tabs) texts.push_back(tab.text);
               EXPECT_EQ(texts, (std::vector<std::string>{"Adressen", "Dokumente", "Akten", "Rechnungen",
                                                          "Aktivitäten", "Eigene Felder"}));
               EXPECT_EQ(VisiblePanes(), std::vector<int>{GAD_PROJEKT_ADRESSEN_PANEL});
               EXPECT_EQ(gActionProjID, 0);
               // A blank name is refused and the window stays.
               gui::SetGadgetText(GAD_PROJEKT_NAME, "   ");
               ClickGadget(WIN_PROJEKT, GAD_PROJEKT_SPEICHERN);
           }),
        In(kNew,
           [] {
               // After the refusal the focus is in the name field, ready for typing.
               EXPECT_EQ(gui::GetActiveGadget(), GAD_PROJEKT_NAME);
               // The outer spaces must be gone in the stored name, and the apostrophe would break
               // a statement that put the text between quotes unescaped.
               gui::SetGadgetText(GAD_PROJEKT_NAME, "  O'Brien Umbau ");
               gui::SetGadgetText(GAD_PROJEKT_BESCHREIBUNG, "Dach und Fenster");
               Tick(GAD_PROJEKT_START);
               ClickGadget(WIN_PROJEKT, GAD_PROJEKT_SPEICHERN);
           }),
    });
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(gui::IsWindow(WIN_PROJEKT));
    const std::vector<std::string> rows = Projects();
    ASSERT_EQ(rows.size(), 3u);
    // The new ID is cut off by starting at the first bar. What remains is name, type 0, the ticked
    // start date 20240229, end 0 because it was never ticked, status 1 and the description.
    EXPECT_EQ(rows[2].substr(rows[2].find('|')), "|O'Brien Umbau|0|20240229|0|1|Dach und Fenster");
    // stoll stops at the first character that is not a digit, which is the bar after the ID.
    const int64_t newID = std::stoll(rows[2]);
    // Exactly one entry: the refused first attempt must not have left any, and the entry carries
    // the new ID although the window was opened with 0.
    EXPECT_EQ(History(), std::vector<std::string>{std::to_string(TYP_NEU) + "|" + std::to_string(newID)});
    // The main list was reloaded in name order; the context is reset on closing.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Bau", "Halle", "O'Brien Umbau"}));
    // The project is also in the list in memory, not just in the table and the visible list.
    ASSERT_NE(FindProjekt(newID), nullptr);
    EXPECT_EQ(gActionProjID, 0);
}

TEST_F(ProjectWindow, TickedDatesAreStoredAsTheDaysTheFieldsShow) {
    struct Case {
        bool start, end;
        std::string stored;   // start_date|end_date
    };
    // The end field shows the same day a year on; 29 February becomes 28 February.
    for (const Case& c : std::vector<Case>{{false, false, "0|0"}, {false, true, "0|20250228"}, {true, true, "20240229|20250228"}}) {
        SCOPED_TRACE(c.stored);
        // Removes the project of the case before, because the query below takes each row above ID
        // 2 and expects a single one.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Projekte WHERE ID>2;"));
        const int64_t result = Edit(0, {In(kNew, [c] {
                                           // Both fields start unticked. In the case that ticks
                                           // only the end, the start stays 0 while the end still
                                           // gets its day a year from the fixed date.
                                           EXPECT_EQ(ShownDate(GAD_PROJEKT_START), 0);
                                           gui::SetGadgetText(GAD_PROJEKT_NAME, "Neu");
                                           if (c.start) Tick(GAD_PROJEKT_START);
                                           if (c.end) Tick(GAD_PROJEKT_ENDE);
                                           ClickGadget(WIN_PROJEKT, GAD_PROJEKT_SPEICHERN);
                                       })});
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Rows("SELECT start_date, end_date FROM Projekte WHERE ID>2;"), std::vector<std::string>{c.stored});
    }
}

TEST_F(ProjectWindow, StoredProjectShowsItsFieldsAndIsSavedBackWithTheChangedEvent) {
    struct Case {
        std::string name;
        // Goes into the UPDATE as text, on the right of a pair of columns: "2, 3" becomes
        // (proj_typ, status) = (2, 3).
        std::string typeAndState;   // stored proj_typ, status
        int64_t shownType, shownState;
        std::string saved;
    };
    // A type or state the combos lack opens as "keine Auswahl" / "in Bearbeitung" and is saved so.
    const std::vector<Case> cases = {
        {"known", "2, 3", 2, 3, "1|Bau Nord|2|20230115|20240630|3|Halle 3"},
        {"unknown", "99, 7", 0, 1, "1|Bau Nord|0|20230115|20240630|1|Halle 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The history is emptied for each case, so the single entry expected at the end can only
        // come from this save.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM verlauf;"));
        // The first case renames the project to "Bau Nord"; the name is put back because the step
        // waits for the title "Projekt: Bau".
        ASSERT_TRUE(DB_Update(gDB, "UPDATE Projekte SET name='Bau', (proj_typ, status) = (" + c.typeAndState + ") WHERE ID=1;"));
        LoadProjekte();
        const int64_t result = Edit(1, {In("Projekt: Bau", [c] {
            EXPECT_EQ(gui::GetGadgetText(GAD_PROJEKT_NAME), "Bau");
            EXPECT_EQ(ComboData(GAD_PROJEKT_TYP), c.shownType);
            EXPECT_EQ(ComboData(GAD_PROJEKT_STATUS), c.shownState);
            EXPECT_EQ(ShownDate(GAD_PROJEKT_START), 20230115);
            EXPECT_EQ(ShownDate(GAD_PROJEKT_ENDE), 20240630);
            EXPECT_EQ(gui::GetGadgetText(GAD_PROJEKT_BESCHREIBUNG), "Halle 3");
            EXPECT_EQ(gActionProjID, 1);
            // A second window does not open while this one is there.
            EXPECT_EQ(EditProjekt(2), 0);
            EXPECT_EQ(gui::GetWindowTitle(WIN_PROJEKT), "Projekt: Bau");
            // An address window opened and closed meanwhile would have reset the context.
            ActionAssignment_ResetContext();
            gui::SetGadgetText(GAD_PROJEKT_NAME, "Bau Nord");
            ClickGadget(WIN_PROJEKT, GAD_PROJEKT_SPEICHERN);
        })});
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Projects()[0], c.saved);
        // One entry of type 108 for project 1: the changed event, not the one for a new project.
        EXPECT_EQ(History(), std::vector<std::string>{std::to_string(TYP_UPDATE) + "|1"});
        EXPECT_EQ(ListNames(), (std::vector<std::string>{"Bau Nord", "Halle"}));
    }
}

TEST_F(ProjectWindow, FailedSaveKeepsTheWindowOpenAndWritesNothing) {
    struct Case {
        std::string name;
        int64_t projID;
        std::string title;
        // Run by the step while the window is already open, so loading the project succeeds and
        // only the save meets the obstacle.
        std::string sabotage;
        std::string message;
    };
    // The case that deletes project 1 stands last because nothing puts the project back; a case
    // for it added afterwards would find no project to open. In the trigger cases the text given
    // to RAISE comes back after the "\r" in the message.
    const std::vector<Case> cases = {
        {"insert refused", 0, kNew,
         "CREATE TEMP TRIGGER no_insert BEFORE INSERT ON Projekte BEGIN SELECT RAISE(ABORT, 'Projekte gesperrt'); END;",
         "Der Eintrag konnte nicht gespeichert werden!\rProjekte gesperrt"},
        {"update refused", 1, "Projekt: Bau",
         "CREATE TEMP TRIGGER no_update BEFORE UPDATE ON Projekte BEGIN SELECT RAISE(ABORT, 'Projekte gesperrt'); END;",
         "Der Eintrag konnte nicht gespeichert werden!\rProjekte gesperrt"},
        {"project deleted behind the window", 1, "Projekt: Bau", "DELETE FROM Projekte WHERE ID=1;",
         "Der Eintrag konnte nicht gespeichert werden!\rDer Datensatz ist nicht mehr vorhanden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled inside the step after the sabotage has run. In the third case it therefore no
        // longer holds project 1, and the comparison shows that the save did not bring the project
        // back.
        std::vector<std::string> before;
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", c.message, gui::ID_OK, gui::MB_ICONERROR);
        const int64_t result = Edit(c.projID, {
            In(c.title,
               [&] {
                   ASSERT_TRUE(DB_Update(gDB, c.sabotage));
                   before = Projects();
                   gui::SetGadgetText(GAD_PROJEKT_NAME, "Geändert");
                   ClickGadget(WIN_PROJEKT, GAD_PROJEKT_SPEICHERN);
               }),
            In(c.title, [] { ClickGadget(WIN_PROJEKT, GAD_PROJEKT_ABBRECHEN); }),
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Projects(), before);
        EXPECT_TRUE(History().empty());
        // A TEMP trigger stays for as long as the connection does, so it would refuse the saves of
        // the next case. IF EXISTS lets the same two lines serve each case, including the one
        // without a trigger.
        ASSERT_TRUE(DB_Update(gDB, "DROP TRIGGER IF EXISTS temp.no_insert;"));
        ASSERT_TRUE(DB_Update(gDB, "DROP TRIGGER IF EXISTS temp.no_update;"));
    }
}

TEST_F(ProjectWindow, AChangeFromAnotherWorkplaceIsNeverOverwrittenNorOneOfItsOwnSaves) {
    // The two workplaces change different columns: the other one the description, this window the
    // name. The expected row "Bau|'Halle 4'" has the old name and the new description, so the
    // refused save wrote no part of the project.
    EditWindowCase project{dir_ + "/main.db",
                           WIN_PROJEKT,
                           [] { EditProjekt(1); },
                           GAD_PROJEKT_SPEICHERN,
                           "UPDATE Projekte SET beschreibung='Halle 4' WHERE ID=1;",
                           GAD_PROJEKT_NAME,
                           "Bau Nord",
                           [] { return gui::GetGadgetText(GAD_PROJEKT_BESCHREIBUNG); },
                           "Halle 4",
                           "SELECT name || '|' || quote(beschreibung) FROM Projekte WHERE ID=1;",
                           "Bau|'Halle 4'",
                           [] { return SaveProjekt(1); }};
    ExpectOtherChangeKept(project);
    // The description starts as NULL and the row expected below ends in '', so saving turns NULL
    // into empty text. The quote() in the query keeps the two apart, and it also keeps a NULL from
    // turning the whole joined text into NULL.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Projekte SET beschreibung=NULL WHERE ID=1;"));
    ExpectOwnSavesQuiet(project, "Bau Nord 2|''");
}

TEST_F(ProjectWindow, CancelAndCloseBoxWriteNothingAndReloadNothing) {
    // Both ways of leaving are run for a new and for a stored project, four windows in all, each
    // with a typed name and a changed start date to lose.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Abbrechen");
        const std::vector<std::string> before = Projects();
        // A record that only memory holds shows whether the list was reloaded.
        gProjektList.push_back(ProjektData{99, "Nur im Speicher"});
        for (int64_t projID : {int64_t{0}, int64_t{1}}) {
            const std::string title = projID == 0 ? kNew : "Projekt: Bau";
            EXPECT_EQ(Edit(projID, {In(title,
                                       [closeBox] {
                                           gui::SetGadgetText(GAD_PROJEKT_NAME, "Getippt");
                                           Tick(GAD_PROJEKT_START);
                                           if (closeBox) CloseBox(WIN_PROJEKT);
                                           else ClickGadget(WIN_PROJEKT, GAD_PROJEKT_ABBRECHEN);
                                       })}),
                      0);
            EXPECT_EQ(gActionProjID, 0);
        }
        EXPECT_EQ(Projects(), before);
        EXPECT_TRUE(History().empty());
        EXPECT_NE(FindProjekt(99), nullptr);
        // Reloading drops record 99 again, so the second round starts with a single copy of it and
        // its check cannot pass on the one from the first round.
        LoadProjekte();
    }
}

TEST_F(ProjectWindow, RightsDecideWhetherTheWindowOpensAndWhetherItSaves) {
    gNutzerID = 2;
    {
        // No project right: the rights message and no window.
        gNutzerRechte = SetRolleChar("", RECHT_ADRESSEN, "x");
        // The block ends this responder before the next one is created, so each set of expected
        // messages belongs to its own part of the test.
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "kein Berechtigung, dieses Modul zu nutzen", gui::ID_OK,
                                gui::MB_ICONERROR);
        WindowMustNotOpen window(WIN_PROJEKT);
        EXPECT_EQ(EditProjekt(1), 0);
        EXPECT_FALSE(window.Opened()) << "the window opened without a right";
    }
    // Read right: the window opens with "Speichern" disabled; saving and deleting are refused.
    gNutzerRechte = SetRolleChar("", RECHT_PROJEKTE, "r");
    const std::vector<std::string> before = Projects();
    const char* refusal = "um Einträg anzulegen oder zu bearbeiten";
    ScriptedResponder responder;
    // Two refusals: one for SaveProjekt, called from the step, and one for DeleteProjekt after the
    // window has closed. No question about deleting is listed, since the right is checked before
    // the user is asked.
    responder.ExpectMessage("Fehlende Berechtigung", refusal, gui::ID_OK, gui::MB_ICONERROR)
        .ExpectMessage("Fehlende Berechtigung", refusal, gui::ID_OK, gui::MB_ICONERROR);
    EXPECT_EQ(Edit(1, {In("Projekt: Bau",
                          [] {
                              EXPECT_TRUE(gui::IsGadgetDisabled(GAD_PROJEKT_SPEICHERN));
                              gui::SetGadgetText(GAD_PROJEKT_NAME, "Umbenannt");
                              // Called directly because the disabled button cannot be clicked. The
                              // function has to check the right itself and not count on the state
                              // of the button.
                              EXPECT_EQ(SaveProjekt(1), 0);
                              CloseBox(WIN_PROJEKT);
                          })}),
              0);
    EXPECT_EQ(DeleteProjekt(1), 0);
    EXPECT_EQ(Projects(), before);
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(gReloads, 0);
}

TEST_F(ProjectWindow, ActivitiesTabShowsTheProjectsHistoryWithItsPopup) {
    BuildPopup(VerlaufPopup());
    // Entries 1 and 2 belong to project 1 and entry 3 to project 2, so the pane must show two
    // rows. Entry 1 is older and marked, which the steps below use to tell it from entry 2.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO verlauf (ID, adrID, projID, datumISO, uhrzeitISO, verlauf_typID, bemerkung, "
                               "userID, isMarked, addInt1) VALUES (1, 0, 1, 20240110, 900, 0, 'alt', 0, 1, 0), "
                               "(2, 0, 1, 20240220, 900, 0, 'neu', 0, 0, 0), (3, 0, 2, 20240221, 900, 0, 'anderes', 0, 0, 0);"));
    const int list = GAD_PROJEKT_VERLAUF_LIST;
    // Finds the row by the entry's ID each time it is needed, since marking and deleting refill
    // the list.
    auto rowOf = [list](int64_t entry) {
        for (int row = 0; row < gui::CountGadgetItems(list); ++row)
            if (gui::GetGadgetItemData(list, row) == entry) return row;
        return -1;
    };
    ScriptedResponder responder;
    responder.ExpectMessage("Eintrag löschen", "Soll der gewählte Eintrag gelöscht werden?", gui::ID_YES);
    const std::string title = "Projekt: Bau";
    // The first step finds the list empty although the project has history: the pane is filled
    // when its tab is opened, not when the window is.
    EXPECT_EQ(Edit(1, Then(Then({In(title, [list] { EXPECT_EQ(gui::CountGadgetItems(list), 0); })},
                                ClickTab(title, GAD_PROJEKT_TAB_AKTIVITAETEN, GAD_PROJEKT_VERLAUF_PANEL)), {
                       In(title,
                          [list] {
                              ASSERT_EQ(gui::CountGadgetItems(list), 2);
                              EXPECT_EQ(gui::GetGadgetItemData(list, 0), 2);   // newest first
                              EXPECT_EQ(gui::GetGadgetItemText(list, 1, 4), "alt");
                              // Without a selected entry the popup can offer nothing but a new
                              // one; the next step checks the other three items for being
                              // disabled.
                              gui::SetGadgetState(list, -1);
                              ClickGadget(WIN_PROJEKT, list, gui::ET_RIGHT_CLICK);
                          }),
                       When(title,
                          [list, rowOf] {
                              // Waits until the right click has been handled. Only then do the
                              // item states belong to this click, and only then may the next one
                              // be posted.
                              if (gui::LastDisplayedMenu() != POPUP_VERLAUF) return false;
                              EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_VERLAUF, MENU_VERLAUF_NEU));
                              for (int item : {MENU_VERLAUF_BEARBEITEN, MENU_VERLAUF_MARKIEREN, MENU_VERLAUF_LOESCHEN})
                                  EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_VERLAUF, item)) << item;
                              gui::SetGadgetState(list, rowOf(1));
                              ClickGadget(WIN_PROJEKT, list, gui::ET_RIGHT_CLICK);
                              return true;
                          }),
                       In(title,
                          [] {
                              // Entry 1 is stored as marked, so the item offers to take the mark
                              // away.
                              EXPECT_EQ(gui::GetMenuItemText(POPUP_VERLAUF, MENU_VERLAUF_MARKIEREN), "Markierung aufheben");
                              EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_VERLAUF, MENU_VERLAUF_LOESCHEN));
                              EXPECT_TRUE(gui::ChooseMenuItem(POPUP_VERLAUF, MENU_VERLAUF_MARKIEREN));
                          }),
                       When(title,
                          [list, rowOf] {
                              // The mark is stored and the list refilled with it.
                              if (Rows("SELECT isMarked FROM verlauf WHERE ID=1;") != std::vector<std::string>{"0"})
                                  return false;
                              // Without its mark, entry 1 has the plain colour of its place: it is
                              // in row 1, below the newer entry 2, and so gets gRowColors[1].
                              EXPECT_EQ(gui::GetGadgetItemColor(list, rowOf(1), gui::COLOR_BACK), gRowColors[1]);
                              gui::SetGadgetState(list, rowOf(1));   // the refill dropped the selection
                              ClickGadget(WIN_PROJEKT, list, gui::ET_RIGHT_CLICK);
                              return true;
                          }),
                       In(title,
                          [] {
                              // The text has changed with the mark, which shows that the popup is
                              // prepared anew for each right click.
                              EXPECT_EQ(gui::GetMenuItemText(POPUP_VERLAUF, MENU_VERLAUF_MARKIEREN), "Eintrag markieren");
                              EXPECT_TRUE(gui::ChooseMenuItem(POPUP_VERLAUF, MENU_VERLAUF_LOESCHEN));
                          }),
                       When(title,
                          [list] {
                              // Counts down from two once the confirmed deletion has refilled the
                              // list. The window is left only after that, so the deletion cannot
                              // be cut off by the closing.
                              if (gui::CountGadgetItems(list) != 1) return false;
                              EXPECT_EQ(gui::GetGadgetItemData(list, 0), 2);
                              ClickGadget(WIN_PROJEKT, GAD_PROJEKT_ABBRECHEN);
                              return true;
                          })})),
              0);
    // Entry 3 of the other project is still there; only the chosen entry was deleted.
    EXPECT_EQ(Rows("SELECT ID FROM verlauf ORDER BY ID;"), (std::vector<std::string>{"2", "3"}));
}

TEST_F(ProjectWindow, NewProjectHasNoHistoryAndNoHistoryPopup) {
    // This entry has project 0, the same number a new project's window works with. A query for the
    // window's ID would show it as the new project's history.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO verlauf (adrID, projID, datumISO, uhrzeitISO, verlauf_typID, bemerkung, "
                               "userID, isMarked, addInt1) VALUES (0, 0, 20240110, 900, 0, 'ohne Projekt', 0, 0, 0);"));
    // Preparing the popup would enable "Neuer Eintrag".
    BuildPopup(VerlaufPopup());
    gui::DisableMenuItem(POPUP_VERLAUF, MENU_VERLAUF_NEU, true);
    std::vector<Step> steps = ClickTab(kNew, GAD_PROJEKT_TAB_AKTIVITAETEN, GAD_PROJEKT_VERLAUF_PANEL);
    steps.push_back(In(kNew, [] {
        EXPECT_EQ(gui::CountGadgetItems(GAD_PROJEKT_VERLAUF_LIST), 0);
        ClickGadget(WIN_PROJEKT, GAD_PROJEKT_VERLAUF_LIST, gui::ET_RIGHT_CLICK);
    }));
    // Besides visiting another tab, this makes sure the right click was handled: the tab click is
    // queued behind it, and the steps go on only when the invoices pane is shown.
    steps = Then(steps, ClickTab(kNew, GAD_PROJEKT_TAB_RECHNUNGEN, GAD_PROJEKT_RECHNUNGEN_PANEL));
    steps.push_back(In(kNew, [] { CloseBox(WIN_PROJEKT); }));
    EXPECT_EQ(Edit(0, steps), 0);
    // The item was disabled by hand above, and still being so proves that the right click never
    // prepared the popup.
    EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_VERLAUF, MENU_VERLAUF_NEU));
}

TEST_F(ProjectWindow, DataFieldsTypedIntoANewProjectAreStoredUnderItsNewID) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (ID, dfName, dfRef, dfTyp, rankInList, bedingung) "
                               "VALUES (1, 'Ort', 2, 1, 0, '');"));
    // SetUp loaded the definitions before this one was inserted, so they are loaded again;
    // otherwise the window would have no field to fill.
    LoadDatenfelder(0);
    ASSERT_EQ(gDatenfeldRefUsed[DFREF_PROJEKTE], 1);
    EXPECT_EQ(Edit(0, Then(ClickTab(kNew, GAD_PROJEKT_TAB_FELDER, GAD_PROJEKT_FELDER_PANEL), {
                       In(kNew,
                          [] {
                              // The editor has no fixed gadget number. It is found through the
                              // panel that belongs to the project window.
                              const DatenfeldPanelData* panel = nullptr;
                              for (const DatenfeldPanelData& p : gDatenfeldPanelList)
                                  if (p.window == WIN_PROJEKT) panel = &p;
                              ASSERT_NE(panel, nullptr);
                              ASSERT_EQ(panel->fields.size(), 1u);
                              gui::SetGadgetText(panel->fields[0].editor, "Bonn");
                              gui::SetGadgetText(GAD_PROJEKT_NAME, "Mit Ort");
                              ClickGadget(WIN_PROJEKT, GAD_PROJEKT_SPEICHERN);
                          })})),
              1);
    // at() throws when no row came back, so a missing project fails the test here instead of
    // reading past the end of the vector.
    const std::string newID = Rows("SELECT ID FROM Projekte WHERE name='Mit Ort';").at(0);
    // The value was typed while the project had no ID yet, and it is stored under the one given on
    // saving.
    EXPECT_EQ(Rows("SELECT dfID, fID, dfValue FROM datenfelder_data;"), std::vector<std::string>{"1|" + newID + "|Bonn"});
    // The panel went with the window, and the values in memory were reloaded.
    for (const DatenfeldPanelData& p : gDatenfeldPanelList) EXPECT_NE(p.window, WIN_PROJEKT);
    EXPECT_NE(FindDatenfeldWert(1, std::stoll(newID)), nullptr);
}

// A data field that cannot be written takes the new project and its history entry with it; the
// window stays open as typed, and the retry stores both.
TEST_F(ProjectWindow, AFailingDataFieldKeepsTheWindowOpenAndStoresNothing) {
    AddBlockedDatenfeld("Ort", DFREF_PROJEKTE, DFTYP_TEXT);
    const std::vector<std::string> before = Projects();
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", kDatenfeldGesperrt, gui::ID_OK, gui::MB_ICONERROR);
    // Looks the editor up at each call and gives 0 when the window has no panel or the panel has
    // no field; the first step checks for that before typing.
    auto editor = [] {
        for (const DatenfeldPanelData& p : gDatenfeldPanelList)
            if (p.window == WIN_PROJEKT && !p.fields.empty()) return p.fields[0].editor;
        return 0;
    };
    EXPECT_EQ(Edit(0, {In(kNew,
                          [&] {
                              ASSERT_NE(editor(), 0);
                              gui::SetGadgetText(editor(), "Bonn");
                              gui::SetGadgetText(GAD_PROJEKT_NAME, "Mit Ort");
                              ClickGadget(WIN_PROJEKT, GAD_PROJEKT_SPEICHERN);
                          }),
                       When(kNew,
                            [&] {
                                // The message is pending until the failed save has shown it, and
                                // the step also waits for depth 1. The checks below thus see the
                                // state after the box was closed.
                                if (responder.Pending() != 0) return false;
                                EXPECT_EQ(gui::GetGadgetText(GAD_PROJEKT_NAME), "Mit Ort");
                                EXPECT_EQ(gui::GetGadgetText(editor()), "Bonn");
                                // The field is refused although the project itself could be
                                // written, so the unchanged table shows that the project's insert
                                // was taken back along with it.
                                EXPECT_EQ(Projects(), before);
                                EXPECT_TRUE(History().empty());
                                // Only the obstacle is removed; nothing is typed again. The retry
                                // has to work with what the window still holds.
                                EXPECT_TRUE(UnblockDatenfelder());
                                ClickGadget(WIN_PROJEKT, GAD_PROJEKT_SPEICHERN);
                                return true;
                            })}),
              1);
    const std::string newID = Rows("SELECT ID FROM Projekte WHERE name='Mit Ort';").at(0);
    EXPECT_EQ(Rows("SELECT dfID, fID, dfValue FROM datenfelder_data;"), std::vector<std::string>{"1|" + newID + "|Bonn"});
    // A single entry after two attempts: the failed one left none behind, and the retry did not
    // write a second.
    EXPECT_EQ(History(), std::vector<std::string>{std::to_string(TYP_NEU) + "|" + newID});
}

// Project 1 "Bau" with an appointment, an invoice, an address assignment, a folder of its own holding
// one of its documents and one of project 2, a document in the global folder and a history entry;
// project 2 with the same of its own.
class ProjectDelete : public ProjectWindow {
protected:
    void SetUp() override {
        ProjectWindow::SetUp();
        // This time the failure may come from either of the two SetUp functions below this one in
        // the class chain.
        if (HasFatalFailure()) return;
        for (const char* sql : {
                 "INSERT INTO Projekt_Akten (ID, name, projID, kundenID) VALUES (1, 'Pläne', 1, 0), (2, 'Verträge', 0, 0), "
                 "(3, 'Halle', 2, 0);",
                 "INSERT INTO Dok_Archiv (ID, datei_name, projID, projAktenID) VALUES (1, 'a.pdf', 1, 1), (2, 'b.pdf', 2, 1), "
                 "(3, 'c.pdf', 1, 2), (4, 'd.pdf', 2, 3), (5, 'e.pdf', 1, 0);",
                 "INSERT INTO Termine (ID, betreff, isAufgabe, projID) VALUES (1, 'Abnahme', 0, 1), (2, 'Aufgabe', 1, 1), "
                 "(3, 'Halle', 0, 2);",
                 "INSERT INTO Rechnungen (ID, renr, projID) VALUES (1, 'R-1', 1), (2, 'R-2', 2);",
                 "INSERT INTO LinkTbl_ProjKunden (projID, kundenID) VALUES (1, 5), (2, 5);",
                 "INSERT INTO verlauf (adrID, projID, datumISO, uhrzeitISO, verlauf_typID, bemerkung, userID, isMarked, "
                 "addInt1) VALUES (0, 1, 20240101, 800, 0, 'bleibt', 0, 0, 0);",
             })
            ASSERT_TRUE(DB_Update(gDB, sql));
    }
    // Reads each table that refers to projects as one list, with the query itself as a heading
    // before its rows. The headings keep rows such as "1|0" from being taken for those of another
    // table when a comparison fails or rows move.
    static std::vector<std::string> Snapshot() {
        std::vector<std::string> all;
        for (const char* sql : {"SELECT ID, name FROM Projekte", "SELECT ID, projID FROM Projekt_Akten",
                                "SELECT ID, projID, projAktenID FROM Dok_Archiv", "SELECT ID, projID FROM Termine",
                                "SELECT ID, projID FROM Rechnungen", "SELECT projID, kundenID FROM LinkTbl_ProjKunden",
                                "SELECT verlauf_typID, projID, bemerkung FROM verlauf"}) {
            all.push_back(std::string(sql) + ":");
            // Sorted by the first two columns, so the result does not depend on the order in which
            // the database returns the rows.
            for (const std::string& row : Rows(std::string(sql) + " ORDER BY 1, 2;")) all.push_back(row);
        }
        return all;
    }
};

TEST_F(ProjectDelete, DeletedProjectLeavesNoReferenceBehindAndReloadsEverything) {
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen bestätigen",
                            "Soll das gewählte Projekt gelöscht werden?\r\rHinweis:\rAlle Verknüpfungen dieses Projektes "
                            "werden zurückgesetzt!",
                            gui::ID_YES, gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
    EXPECT_EQ(DeleteProjekt(1), 1);
    // Document 2 shows the two rules side by side: it keeps its project 2 but goes from folder 1
    // to 0. The old history entry keeps the deleted project's number, and the new one of type 109
    // has project 1 and an empty remark.
    const std::vector<std::string> expected = {
        "SELECT ID, name FROM Projekte:", "2|Halle",
        // Own folders go, the global one and the other project's stay.
        "SELECT ID, projID FROM Projekt_Akten:", "2|0", "3|2",
        // Documents lose the project, and whatever lay in its folders loses the folder.
        "SELECT ID, projID, projAktenID FROM Dok_Archiv:", "1|0|0", "2|2|0", "3|0|2", "4|2|3", "5|0|0",
        "SELECT ID, projID FROM Termine:", "1|0", "2|0", "3|2",
        "SELECT ID, projID FROM Rechnungen:", "1|0", "2|2",
        "SELECT projID, kundenID FROM LinkTbl_ProjKunden:", "2|5",
        "SELECT verlauf_typID, projID, bemerkung FROM verlauf:", "0|1|bleibt", std::to_string(TYP_LOESCHEN) + "|1|",
    };
    EXPECT_EQ(Snapshot(), expected);
    // One reload for the whole deletion, not one for each table touched.
    EXPECT_EQ(gReloads, 1);
}

TEST_F(ProjectDelete, AnythingButYesOrAFailingStepChangesNothing) {
    struct Case {
        std::string name;
        int answer;
        std::string trigger;   // "" for none
        std::string message;   // "" when no failure box is expected
    };
    // Builds a trigger that aborts one kind of statement, for example "BEFORE DELETE ON Projekte".
    // All share one name, so a single DROP at the end of the loop removes whichever was made.
    auto refuse = [](const std::string& when) {
        return "CREATE TEMP TRIGGER sabotage " + when + " BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;";
    };
    // The common end of several messages, with the trigger's own text after the "\r", which shows
    // that the database's error reaches the user.
    const std::string links = "konnte der Projekt-Verknüpfung nicht gelöscht werden!\rgesperrt";
    // The answers "No" and "Cancel" need no trigger, as nothing may be started. The remaining
    // cases each stop a different statement. The documents appear twice because their project and
    // their folder are reset separately: UPDATE OF fires only for a statement that sets the named
    // column, so each trigger hits one of them.
    const std::vector<Case> cases = {
        {"No", gui::ID_NO, "", ""},
        {"Cancel", gui::ID_CANCEL, "", ""},
        {"project row", gui::ID_YES, refuse("BEFORE DELETE ON Projekte"),
         "Der Eintrag konnte nicht gelöscht werden!\rgesperrt"},
        {"appointments", gui::ID_YES, refuse("BEFORE UPDATE ON Termine"), "Bei einem oder mehreren Terminen " + links},
        {"invoices", gui::ID_YES, refuse("BEFORE UPDATE ON Rechnungen"), "Bei einer oder mehreren Rechnungen " + links},
        {"documents", gui::ID_YES, refuse("BEFORE UPDATE OF projID ON Dok_Archiv"),
         "Bei einem oder mehreren Archiv-Dokumenten " + links},
        {"documents in its folders", gui::ID_YES, refuse("BEFORE UPDATE OF projAktenID ON Dok_Archiv"),
         "Bei einem oder mehreren Archiv-Dokumenten " + links},
        {"assignments", gui::ID_YES, refuse("BEFORE DELETE ON LinkTbl_ProjKunden"),
         "Der Eintrag konnte nicht gelöscht werden!\rgesperrt"},
        {"folders", gui::ID_YES, refuse("BEFORE DELETE ON Projekt_Akten"),
         "Der Eintrag konnte nicht gelöscht werden!\rgesperrt"},
    };
    // Taken once for all cases. Since none of them may change anything, each case also starts from
    // exactly this state.
    const std::vector<std::string> before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.trigger.empty()) {
            ASSERT_TRUE(DB_Update(gDB, c.trigger));
        }
        {
            ScriptedResponder responder;
            // Only the first sentence of the question is given here, while the test above lists
            // the whole text; a part of the message is enough for a match.
            responder.ExpectMessage("Löschen bestätigen", "Soll das gewählte Projekt gelöscht werden?", c.answer);
            if (!c.message.empty()) responder.ExpectMessage("DB Fehler", c.message, gui::ID_OK, gui::MB_ICONERROR);
            EXPECT_EQ(DeleteProjekt(1), 0);
        }
        // Whichever statement fails, those that ran before it must be undone too, so the same
        // snapshot holds for an early and a late failure.
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(gReloads, 0);
        // The trigger would otherwise still refuse its statement in the next case, which would
        // then fail with the wrong message.
        ASSERT_TRUE(DB_Update(gDB, "DROP TRIGGER IF EXISTS temp.sabotage;"));
    }
    // No project, no question.
    EXPECT_EQ(DeleteProjekt(0), 0);
}

}  // namespace
