// The windows of the seven type tables: their layout and rows, saving and deleting through the
// row-edit dialog with the rights check, the references a delete resets, the icon chooser and the
// mark pickers.
#include <gtest/gtest.h>



#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "activities/activities.h"
#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/record_kinds.h"
#include "core/numbers/gadgets_types.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "tests/users/user_database.h"
#include "users/master_types.h"
#include "users/rights.h"
#include "users/settings_windows.h"
#include "users/type_windows.h"
#include "widgets/row_edit.h"
#include "modal_steps.h"

namespace {

namespace fs = std::filesystem;

// Seeds the type tables by SQL, loads them into memory and then either drives a type window
// through its modal loop or calls SaveTyp and DeleteTyp directly. Afterwards the tables, the maps
// in memory and this count of full reloads are compared with what is expected. The steps of a
// driven window run in order, and one that returns false is tried again, so input waits for the
// dialog it belongs to. The icon chooser tests need no database; they depend on the current
// directory instead. The mark pickers are filled in a plain window made by the test.
int gReloadAllCount = 0;


// Returns null if the list is not registered, if it has no dialog, or if the dialog's number no
// longer belongs to a window. The registration ends with the type window, so the pointer should be
// used within one step and not kept for a later one.
RowEditData* OpenDialog(int list) {
    RowEditData* r = RowEdit_Find(list);
    return r && r->dialog && gui::IsWindow((int)r->dialog) ? r : nullptr;
}

// The row-edit dialog's window and buttons are known only from its RowEditData, so both numbers
// are passed in. The click is only queued and is handled when the loop runs on.
void Click(int window, int64_t gadget) { gui::PostEvent(gui::EVENT_GADGET, window, (int)gadget, gui::ET_LEFT_CLICK); }

// The base class provides the database; this class adds a known user, a known rights string and
// its own callbacks in gRecordKinds. The tests rely on the first row inserted into a type table
// getting ID 1.
class TypeWindows : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // A failed ASSERT in the base class leaves only its own SetUp, so without this check the
        // work would go on without a database.
        if (HasFatalFailure()) return;
        // The list of modules is global and outlives a test, so it is filled only if no earlier
        // test has done so.
        if (gRechtModulList.empty()) DefineRechtModule();
        // The tests that save and delete run as user 0 with an empty rights string, which passes
        // the rights check. ReadOnlyUser is the counterpart.
        gNutzerID = 0;
        gNutzerRechte.clear();
        gReloadAllCount = 0;
        // The whole registry is kept before two of its callbacks are replaced, so that TearDown
        // can put back exactly what was there. The replacement for reloadAllData loads nothing and
        // only counts.
        savedKinds_ = gRecordKinds;
        gRecordKinds.reloadAllData = [] {
            ++gReloadAllCount;
            return 0;
        };
        gRecordKinds.markierungenLoaded = [] {};
    }
    void TearDown() override {
        gRecordKinds = savedKinds_;
        gNutzerID = 0;
        gNutzerRechte.clear();
        InitScriptDatabase::TearDown();
    }
    RecordKindRegistry savedKinds_;
    // Starts from an empty string, so the only right set is "r" for the settings. TearDown takes
    // user and rights back, so a test can call this without restoring anything.
    static void ReadOnlyUser() {
        gNutzerID = 2;
        gNutzerRechte = SetRolleChar("", RECHT_EINSTELLUNGEN, "r");
    }
    // Joins the first column of all rows with commas, so two rows with 0 and 2 give "0,2"; no rows
    // give an empty string. For a fixed result over several rows the query needs its own ORDER BY.
    static std::string Column(const std::string& sql) {
        std::string values;
        EXPECT_TRUE(DB_Query(gDB, sql)) << DB_ErrorText();
        while (DB_NextRow(gDB)) values += (values.empty() ? "" : ",") + DB_GetText(gDB, 0);
        DB_Finish(gDB);
        return values;
    }
    // Opens the kind's window and runs the steps from inside the loops, one per 20 ms tick. Whatever
    // is still open 3 s after the last step (or while a step waits in vain) is closed; the test fails.
    static void Run(int kind, std::vector<Step> steps) {
        // ShowTypeWindow returns only when its window is closed, so the steps have to end with
        // CloseWindow; otherwise the fallback closes it and the test fails.
        DriveModalSteps([kind] { EXPECT_EQ(ShowTypeWindow(kind), 0); }, steps, [] {
            // The row-edit dialogs lie above the type window, so they are closed first.
            for (RowEditData& r : gRowEditList)
                if (r.dialog) CloseBox((int)r.dialog);
            CloseBox(WIN_SETTINGS_DIALOG);
        });
        EXPECT_FALSE(gui::IsWindow(WIN_SETTINGS_DIALOG));
    }
    static Step CloseWindow() {
        // A step returns true when it is done and false to be called again on a later tick.
        return [] {
            gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_SETTINGS_DIALOG, 0);
            return true;
        };
    }
    // Selects a row (-1: none) and double-clicks the list.
    static Step OpenRow(int list, int row) {
        // Captured by value, as the step runs long after this function's parameters are gone.
        return [=] {
            // The double click carries no row number; the list's current row decides what is
            // opened, and -1 leads to a new entry.
            gui::SetGadgetState(list, row);
            gui::PostEvent(gui::EVENT_GADGET, WIN_SETTINGS_DIALOG, list, gui::ET_LEFT_DOUBLE_CLICK);
            return true;
        };
    }
    static Step InDialog(int list, std::function<void(RowEditData&)> action) {
        // Returns false until the dialog is there, so the action runs once, on an open dialog.
        // That makes it usable directly behind OpenRow, whose double click is still in the queue
        // at that time.
        return [=] {
            RowEditData* r = OpenDialog(list);
            if (!r) return false;
            action(*r);
            return true;
        };
    }
    // Also true while the dialog has not opened yet, so this step proves something only behind an
    // InDialog step.
    static Step DialogClosed(int list) {
        return [=] { return OpenDialog(list) == nullptr; };
    }
};

// An empty iconColumn marks a table with names only; it decides both the insert statement and the
// expected columns. `show` is the kind's own function for opening the window, while Run goes
// through ShowTypeWindow.
struct WindowCase {
    int kind;
    std::string title;
    int width;
    int list;
    std::vector<std::pair<std::string, int>> columns;
    std::string table;
    std::string iconColumn;
    std::function<int()> show;
};

TEST_F(TypeWindows, EachWindowShowsItsTableInNameOrderWithoutTheZeroEntry) {
    const std::vector<WindowCase> cases = {
        {TYPE_ADRESS_TYP, "Adress-Typen", 310, 154, {{"Adress-Typ", 220}}, "Kunden_Typ", "", ShowAdressTypWindow},
        {TYPE_MARKIERUNG, "Adressen Markierungs-Felder", 410, 158, {{"Bezeichnung", 180}, {"Datei", 180}}, "Kunden_Tags",
         "tag_file", ShowMarkierungWindow},
        {TYPE_DOKUMENT_TYP, "Dokumenten-Typen", 410, 155, {{"Bezeichnung", 300}}, "Dok_Archiv_Types", "",
         ShowDokumentTypWindow},
        {TYPE_PROJEKT_TYP, "Projekt-Typen", 310, 156, {{"Projekt-Typ", 220}}, "Projekt_Typ", "", ShowProjektTypWindow},
        {TYPE_ADRLINK_TYP, "Adress-Verknüpfungen - Typen", 310, 157, {{"Adress-Verknüpfung", 220}}, "AdrLink_Typ", "",
         ShowAdrLinkTypWindow},
        {TYPE_AUFGABE_STATUS, "Aufgaben - Status", 310, 159, {{"Aufgaben-Status", 220}}, "Aufgaben_Status", "",
         ShowAufgabeStatusWindow},
        {TYPE_VERLAUF_TYP, "Aktivitäten - Typen", 410, 160, {{"Bezeichnung", 180}, {"Icon-Datei", 180}}, "verlauf_typs",
         "iconFile", ShowVerlaufTypWindow},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.title);
        const bool icon = !c.iconColumn.empty();
        // Inserted in this order the names get the IDs 1, 2 and 3. Sorted by name that becomes 2,
        // 1, 3, so a list left in ID order would be noticed.
        for (const char* name : {"Zeta", "Alpha", "beta"})
            ASSERT_TRUE(DB_Update(gDB, "INSERT INTO " + c.table + " (bezeichnung" + (icon ? ", " + c.iconColumn : "") +
                                           ") VALUES (?" + (icon ? ", ?" : "") + ");",
                                  icon ? DbParams{std::string(name), std::string(name) + ".png"} : DbParams{std::string(name)}));
        switch (c.kind) {   // the window shows what is in memory
        case TYPE_ADRESS_TYP: LoadAdressTypen(); break;
        case TYPE_MARKIERUNG: LoadMarkierungen(); break;
        case TYPE_DOKUMENT_TYP: LoadDokumentTypMap(); break;
        case TYPE_PROJEKT_TYP: LoadProjektTypen(); break;
        case TYPE_ADRLINK_TYP: LoadAdrLinkTypen(); break;
        case TYPE_AUFGABE_STATUS: LoadAufgabeStatus(); break;
        case TYPE_VERLAUF_TYP: LoadVerlaufTypen(); break;
        }
        bool checked = false;
        // Has to be set up before c.show(), which blocks until the window is closed. The captured
        // references stay valid because the callback runs inside that call.
        WhenReady("the type window", [] { return gui::IsWindow(WIN_SETTINGS_DIALOG); }, [&] {
            checked = true;
            EXPECT_EQ(gui::GetWindowTitle(WIN_SETTINGS_DIALOG), c.title);
            EXPECT_EQ(gui::WindowWidth(WIN_SETTINGS_DIALOG), c.width);
            EXPECT_EQ(gui::WindowHeight(WIN_SETTINGS_DIALOG), 310);
            EXPECT_EQ(gui::GadgetWidth(c.list), c.width - 10);
            EXPECT_EQ(gui::GadgetHeight(c.list), 300);
            // One column more than the case names: column 0 has no title and is 26 wide, so the
            // named columns start at 1.
            ASSERT_EQ(gui::CountGadgetColumns(c.list), (int)c.columns.size() + 1);
            EXPECT_EQ(gui::GetColumnTitle(c.list, 0), "");
            EXPECT_EQ(gui::GetColumnWidth(c.list, 0), 26);
            for (size_t i = 0; i < c.columns.size(); ++i) {
                EXPECT_EQ(gui::GetColumnTitle(c.list, (int)i + 1), c.columns[i].first);
                EXPECT_EQ(gui::GetColumnWidth(c.list, (int)i + 1), c.columns[i].second);
            }
            // Byte order, as the loaders read them: capitals first.
            ASSERT_EQ(gui::CountGadgetItems(c.list), 3);
            // "Z" is 0x5A and "b" is 0x62, so "Zeta" comes before "beta". Three rows also mean
            // that the task states do not list the entry "0" which their map holds.
            const char* names[] = {"Alpha", "Zeta", "beta"};
            const int64_t ids[] = {2, 1, 3};
            for (int row = 0; row < 3; ++row) {
                EXPECT_EQ(gui::GetGadgetItemText(c.list, row, 1), names[row]);
                EXPECT_EQ(gui::GetGadgetItemText(c.list, row, 2), icon ? std::string(names[row]) + ".png" : "");
                EXPECT_EQ(gui::GetGadgetItemData(c.list, row), ids[row]);
            }
            EXPECT_EQ(gui::GetGadgetItemColor(c.list, 1, gui::COLOR_BACK), gui::RGB(245, 245, 255));
            ASSERT_NE(RowEdit_Find(c.list), nullptr);
            // The registration does not count column 0. Its columns[0] is the list's column 1, and
            // columns[1] is column 2, the icon file.
            EXPECT_EQ(RowEdit_Find(c.list)->columns.size(), icon ? 2u : 1u);
            if (icon) {
                EXPECT_EQ(RowEdit_Find(c.list)->columns[1].fieldType, ROWEDIT_FIELD_BUTTON);
            }
            gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_SETTINGS_DIALOG, 0);
        });
        EXPECT_EQ(c.show(), 0);
        // If the callback had not run, none of its checks would have either, and the test would
        // pass without having looked at the window.
        EXPECT_TRUE(checked);
        EXPECT_FALSE(gui::IsWindow(WIN_SETTINGS_DIALOG));
        EXPECT_EQ(RowEdit_Find(c.list), nullptr) << "the registration ends with the window";
    }
}

TEST_F(TypeWindows, NewEntryIsSavedAsTypedAndAnEditKeepsItsID) {
    const int list = GAD_ADRESS_TYP_LIST;
    // The spaces and the apostrophe have to come back unchanged: the name is neither trimmed nor
    // able to break the SQL statement.
    Run(TYPE_ADRESS_TYP,
        {
            OpenRow(list, -1),
            InDialog(list,
                     [](RowEditData& r) {
                         EXPECT_EQ(gui::GetWindowTitle((int)r.dialog), "Neuer Eintrag");
                         gui::SetGadgetText((int)r.columns[0].fieldGadget, "  O'Brien ");
                         Click((int)r.dialog, r.saveButton);
                     }),
            DialogClosed(list),
            [&] {
                // Runs after the dialog has closed but inside the window's loop, so it sees the
                // refilled list while the window is still open.
                EXPECT_EQ(gAdressTypen.at("1"), "  O'Brien ") << "the map is reloaded";
                EXPECT_EQ(gui::CountGadgetItems(list), 1) << "and the list refilled";
                return true;
            },
            OpenRow(list, 0),
            InDialog(list,
                     [](RowEditData& r) {
                         EXPECT_EQ(gui::GetWindowTitle((int)r.dialog), "Eintrag bearbeiten");
                         gui::SetGadgetText((int)r.columns[0].fieldGadget, "Kunde");
                         Click((int)r.dialog, r.saveButton);
                     }),
            DialogClosed(list),
            CloseWindow(),
        });
    // A single row with ID 1 shows that the second save changed the entry and did not add another.
    EXPECT_EQ(Column("SELECT ID || ':' || bezeichnung FROM Kunden_Typ;"), "1:Kunde");
    EXPECT_EQ(gReloadAllCount, 0) << "saving reloads only the type's own map";
}

TEST_F(TypeWindows, MarkIsSavedWithItsIconFile) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Tags (bezeichnung, tag_file) VALUES ('VIP', 'alt.png');"));
    LoadMarkierungen();
    const int list = GAD_MARKIERUNG_LIST;
    Run(TYPE_MARKIERUNG, {
                             OpenRow(list, 0),
                             InDialog(list,
                                      [](RowEditData& r) {
                                          // Field 2 counts as the list's columns do and is the
                                          // same field as columns[1] below. It starts with the
                                          // stored file name.
                                          EXPECT_EQ(RowEdit_GetFieldText(GAD_MARKIERUNG_LIST, 2), "alt.png");
                                          // The icon field is a button whose text is the file
                                          // name, so setting the text has the effect of a choice
                                          // without opening the chooser. The name is not touched
                                          // and has to be saved as it was.
                                          gui::SetGadgetText((int)r.columns[1].fieldGadget, "stern.png");
                                          Click((int)r.dialog, r.saveButton);
                                      }),
                             DialogClosed(list),
                             CloseWindow(),
                         });
    EXPECT_EQ(Column("SELECT bezeichnung || '|' || tag_file FROM Kunden_Tags;"), "VIP|stern.png");
    EXPECT_EQ(gMarkierungen.at("1").tag_file, "stern.png");
}

TEST_F(TypeWindows, ReadOnlyUserGetsTheRightsMessageAndNothingIsWritten) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Typ (bezeichnung) VALUES ('Kunde');"));
    ReadOnlyUser();
    ScriptedResponder responder;
    // One message for each call below: a new entry, an edit and a delete. The third is the rights
    // message too and not the question whether to delete, so the rights are checked first. No
    // window is open, so the refusal also comes before a dialog is needed.
    responder.ExpectMessage("Fehlende Berechtigung", "anzulegen oder zu bearbeiten", gui::ID_OK)
        .ExpectMessage("Fehlende Berechtigung", "anzulegen oder zu bearbeiten", gui::ID_OK)
        .ExpectMessage("Fehlende Berechtigung", "anzulegen oder zu bearbeiten", gui::ID_OK);
    EXPECT_EQ(SaveTyp(TYPE_ADRESS_TYP, 0), 0);
    EXPECT_EQ(SaveTyp(TYPE_ADRESS_TYP, 1), 0);
    EXPECT_EQ(DeleteTyp(TYPE_ADRESS_TYP, 1), 0) << "asked before the confirmation";
    EXPECT_EQ(Column("SELECT bezeichnung FROM Kunden_Typ;"), "Kunde");
    EXPECT_EQ(gReloadAllCount, 0);
}

// `reloadAll` is the number of full reloads expected: 1 where the delete changes other records, 0
// where these keep the old type ID.
struct DeleteCase {
    int kind;
    std::string setup;     // rows referring to type 1 (and others that must stay)
    std::string check;     // what remains of them
    std::string expected;
    int reloadAll;
};

TEST_F(TypeWindows, DeleteResetsOrKeepsTheReferencesAsEachTableNeeds) {
    // Three outcomes: the reference is set to 0 and the record stays (customers, projects, tasks),
    // the referring row is deleted (address links), or the old ID remains (documents, activities).
    // Where the rows with type 2 are there, they show that only references to the deleted type are
    // touched: customers with 1 and 2 end up as "0,2".
    const std::vector<DeleteCase> cases = {
        {TYPE_ADRESS_TYP, "INSERT INTO Kunden (name, kundentypID) VALUES ('a', 1), ('b', 2);",
         "SELECT kundentypID FROM Kunden ORDER BY ID;", "0,2", 1},
        {TYPE_MARKIERUNG, "INSERT INTO Kunden (name, kundentagID) VALUES ('a', 1), ('b', 2);",
         "SELECT kundentagID FROM Kunden ORDER BY ID;", "0,2", 1},
        {TYPE_DOKUMENT_TYP, "INSERT INTO Dok_Archiv (datei_name, docTypID) VALUES ('a.pdf', 1);",
         "SELECT docTypID FROM Dok_Archiv;", "1", 0},
        {TYPE_PROJEKT_TYP, "INSERT INTO Projekte (name, proj_typ) VALUES ('a', 1), ('b', 2);",
         "SELECT proj_typ FROM Projekte ORDER BY ID;", "0,2", 1},
        {TYPE_ADRLINK_TYP, "INSERT INTO LinkTbl_AdrLink (parentAdrID, childAdrID, adrLinkID) VALUES (1, 2, 1), (1, 3, 2);",
         "SELECT childAdrID FROM LinkTbl_AdrLink ORDER BY ID;", "3", 1},
        // The appointment's aufgabeStatus is its done flag and stays.
        {TYPE_AUFGABE_STATUS,
         "INSERT INTO Termine (betreff, isAufgabe, aufgabeStatus) VALUES ('Aufgabe', 1, 1), ('Termin', 0, 1);",
         "SELECT aufgabeStatus FROM Termine ORDER BY ID;", "0,1", 1},
        {TYPE_VERLAUF_TYP, "INSERT INTO verlauf (adrID, verlauf_typID) VALUES (1, 1);",
         "SELECT verlauf_typID FROM verlauf;", "1", 0},
    };
    for (const DeleteCase& c : cases) {
        // The table is looked up with the kind as the index, so the TYPE_ constants and the order
        // of TypeTables() have to match.
        const TypeTableInfo& table = TypeTables()[c.kind];
        SCOPED_TRACE(table.table);
        // "weg" gets ID 1 and is the one deleted; "bleibt" gets ID 2.
        ASSERT_TRUE(DB_Update(gDB, std::string("INSERT INTO ") + table.table + " (bezeichnung) VALUES ('weg'), ('bleibt');"));
        ASSERT_TRUE(DB_Update(gDB, c.setup)) << DB_ErrorText();
        gReloadAllCount = 0;
        {
            // The block gives each case a responder of its own, so answers left over from one case
            // cannot serve the next.
            ScriptedResponder responder;
            responder.ExpectMessage("Löschen bestätigen", "Soll dieser Eintrag endgültig gelöscht werden?", gui::ID_NO,
                                    gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION)
                .ExpectMessage("Löschen bestätigen", "", gui::ID_YES);
            // The first answer is No: the result is 0 and the entry is still there for the second
            // call, which gets Yes and returns 1. The result tells the dialog whether it may
            // close.
            EXPECT_EQ(DeleteTyp(c.kind, 1), 0) << "No keeps the dialog open";
            EXPECT_EQ(DeleteTyp(c.kind, 1), 1);
        }
        EXPECT_EQ(Column(std::string("SELECT bezeichnung FROM ") + table.table + ";"), "bleibt");
        EXPECT_EQ(Column(c.check), c.expected);
        EXPECT_EQ(gReloadAllCount, c.reloadAll);
    }
    EXPECT_EQ(gAdressTypen.count("1"), 0u) << "the type's map is reloaded";
    // The table holds only "bleibt" by now, so the entry "0" with "offen" does not come from a
    // row; the loader adds it.
    EXPECT_EQ(gAufgabeStatus.at("0"), "offen");
    ASSERT_EQ(gVerlaufTypen.size(), 1u);
    EXPECT_EQ(gVerlaufTypen[0].bezeichnung, "bleibt");
}

TEST_F(TypeWindows, FailedFollowUpKeepsTheTypeAndTheDialogOpen) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Typ (bezeichnung) VALUES ('Kunde');"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden (name, kundentypID) VALUES ('a', 1);"));
    // Makes the reset of the references fail while deleting the type itself would still work. The
    // type has to survive all the same, or the customer would refer to an entry that is gone. The
    // trigger's text turns up behind the "\r" of the message.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER no_update BEFORE UPDATE ON Kunden BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    LoadAdressTypen();
    const int list = GAD_ADRESS_TYP_LIST;
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES)
        .ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gelöscht werden!\rgesperrt", gui::ID_OK, gui::MB_ICONERROR);
    // The third step waits until both messages have been answered. Only then does finding the
    // dialog again prove that the failed delete left it open; its cancel button then closes it.
    Run(TYPE_ADRESS_TYP, {
                             OpenRow(list, 0),
                             InDialog(list, [](RowEditData& r) { Click((int)r.dialog, r.deleteButton); }),
                             [&] { return responder.Pending() == 0; },
                             InDialog(list, [](RowEditData& r) { Click((int)r.dialog, r.cancelButton); }),
                             DialogClosed(list),
                             CloseWindow(),
                         });
    EXPECT_EQ(Column("SELECT bezeichnung FROM Kunden_Typ;"), "Kunde");
    EXPECT_EQ(Column("SELECT kundentypID FROM Kunden;"), "1");
    EXPECT_EQ(gReloadAllCount, 0);
}

TEST_F(TypeWindows, FailedSaveKeepsTheDialogOpenWithTheInput) {
    // Lets each insert into this table fail with a text that the error message has to show.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER no_insert BEFORE INSERT ON Projekt_Typ BEGIN SELECT RAISE(ABORT, 'voll'); END;"));
    const int list = GAD_PROJEKT_TYP_LIST;
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gespeichert werden!\rvoll", gui::ID_OK,
                            gui::MB_ICONERROR);
    // The text is read again after the error message has been answered, so the dialog still holds
    // what was typed and the user could save again.
    Run(TYPE_PROJEKT_TYP, {
                              OpenRow(list, -1),
                              InDialog(list,
                                       [](RowEditData& r) {
                                           gui::SetGadgetText((int)r.columns[0].fieldGadget, "Intern");
                                           Click((int)r.dialog, r.saveButton);
                                       }),
                              [&] { return responder.Pending() == 0; },
                              InDialog(list,
                                       [](RowEditData& r) {
                                           EXPECT_EQ(RowEdit_GetFieldText(GAD_PROJEKT_TYP_LIST, 1), "Intern");
                                           Click((int)r.dialog, r.cancelButton);
                                       }),
                              DialogClosed(list),
                              CloseWindow(),
                          });
    EXPECT_EQ(Column("SELECT COUNT(*) FROM Projekt_Typ;"), "0");
}

// The icon chooser reads "gfx/tags/" below the current directory.
class IconChooser : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane-icons-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previous_ = fs::current_path();
        // The current directory belongs to the whole process, so the old one is kept for TearDown,
        // which leaves this folder before deleting it.
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }
    // Runs the chooser; the action sees its list (the only list-icon gadget of the chooser window).
    static std::optional<std::string> Choose(const std::string& caption, std::function<void(int window, int list)> action) {
        bool ran = false;
        // The chooser's window has no fixed number, so it is recognised by its title, and only
        // while a modal loop runs.
        const auto chooserInFront = [] {
            return gui::ModalLoopDepth() > 0 && gui::GetWindowTitle(gui::GetActiveWindow()) == "Grafikdatei auswählen";
        };
        WhenReady("the icon chooser in front", chooserInFront, [&] {
            ran = true;
            const int window = gui::GetActiveWindow();
            EXPECT_EQ(gui::GetWindowTitle(window), "Grafikdatei auswählen");
            EXPECT_EQ(gui::WindowWidth(window), 400);
            EXPECT_EQ(gui::WindowHeight(window), 405);
            // Searches the dynamic numbers for a list gadget that belongs to this window and stops
            // at the first; 0 means that none was found.
            int list = 0;   // its gadgets have dynamic numbers
            for (int g = 1000000; g < 1500000 && !list; ++g)
                if (gui::GadgetKindOf(g) == gui::GK_LIST_ICON && gui::GadgetWindow(g) == window) list = g;
            action(window, list);
        });
        // Blocks until the chooser is closed; the action runs inside this call and has to end it.
        // The result is empty if the chooser was closed without a choice.
        std::optional<std::string> result = ChooseTagIcon(caption);
        EXPECT_TRUE(ran);
        return result;
    }
    std::string dir_;
    fs::path previous_;
};

TEST_F(IconChooser, ListsPngFilesByNameAndPreselectsOnlyTheExactCaption) {
    fs::create_directories(dir_ + "/gfx/tags");
    // Each stream is a temporary and is closed at the end of its statement, so the files are
    // complete before the folder is read. The extension counts in either case, so "B.PNG" is
    // listed and "c.txt" is not.
    for (const char* file : {"c.txt", "B.PNG", "a.png"}) std::ofstream(dir_ + "/gfx/tags/" + file) << "x";
    fs::create_directory(dir_ + "/gfx/tags/d.png");   // a folder, not a file
    std::vector<std::string> rows;
    // -1 is the answer for "no row", so the start value has to be another one to show that the
    // action has set it.
    int64_t selected = -2;
    auto result = Choose("b.png", [&](int window, int list) {
        for (int row = 0; row < gui::CountGadgetItems(list); ++row) rows.push_back(gui::GetGadgetItemText(list, row, 1));
        selected = gui::GetGadgetState(list);
        gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window, 0);
    });
    // "a.png" before "B.PNG" is an order that ignores case; in byte order the capital would come
    // first.
    EXPECT_EQ(rows, (std::vector<std::string>{"a.png", "B.PNG"}));
    EXPECT_EQ(selected, -1) << "a name that differs in case is not preselected";
    EXPECT_EQ(result, std::nullopt);

    // The exact caption selects row 1, and the double click returns that row's name.
    result = Choose("B.PNG", [&](int window, int list) {
        selected = gui::GetGadgetState(list);
        gui::PostEvent(gui::EVENT_GADGET, window, list, gui::ET_LEFT_DOUBLE_CLICK);
    });
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(result, "B.PNG");
}

TEST_F(IconChooser, MissingFolderIsReportedAndNothingCanBeChosen) {
    ScriptedResponder responder;
    // The path is taken from the system and not from dir_, since the two differ where the
    // temporary folder is reached through a link.
    responder.ExpectMessage("Fehler", "Das Verzeichnis " + fs::current_path().string() + "/gfx/tags/ konnte nicht ausgelesen werden!",
                            gui::ID_OK, gui::MB_ICONERROR);
    int rows = -1;
    auto result = Choose("x.png", [&](int window, int list) {
        rows = gui::CountGadgetItems(list);
        // Posted before the close event, so a choice made from the empty list would end the
        // chooser with a result and be noticed below.
        gui::PostEvent(gui::EVENT_GADGET, window, list, gui::ET_LEFT_DOUBLE_CLICK);   // no row: nothing happens
        gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window, 0);
    });
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(result, std::nullopt) << "the caption stays";
}

// A fresh install offers the icons the build lays out in gfx/tags/: small PNG images, every one of
// them listed with its image, and a stored caption preselected.
TEST_F(IconChooser, TheRunnableTreeShipsTagIconsThatTheChooserOffers) {
    const std::string shipped = std::string(ORVANE_SOURCE_DIR) + "/resources/gfx/tags/";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(shipped)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    // Without a minimum, an empty source folder and an empty chooser would count as equal.
    ASSERT_GE(files.size(), 10u);
    // The chooser reads the run tree, while `files` comes from the source folder, so an icon that
    // the build does not copy is missing from `rows`. TearDown goes back to the earlier directory.
    fs::current_path(RunTreeDir());
    std::vector<std::string> rows;
    int64_t selected = -2;
    const auto result = Choose("stern.png", [&](int window, int list) {
        for (int row = 0; row < gui::CountGadgetItems(list); ++row) {
            rows.push_back(gui::GetGadgetItemText(list, row, 1));
            EXPECT_GT(gui::GetGadgetItemImage(list, row), 0) << rows.back();
        }
        selected = gui::GetGadgetState(list);
        gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window, 0);
    });
    EXPECT_EQ(result, std::nullopt);
    // The chooser has an order of its own; both lists are brought into byte order, so only the
    // names are compared.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, files) << "every shipped icon is laid out and offered";
    ASSERT_GE(selected, 0);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(fs::path(file).extension(), ".png");
        // Loaded from the source folder and freed in each round; both sides have to be exactly 16
        // pixels.
        const int image = gui::LoadImage(gui::ANY, shipped + file);
        ASSERT_GT(image, 0);
        EXPECT_EQ(gui::ImageWidth(image), 16);
        EXPECT_EQ(gui::ImageHeight(image), 16);
        gui::FreeImage(image);
    }
}

TEST_F(TypeWindows, MarkChooserListsKeineAuswahlThenTheMarksByIdTheComboByName) {
    // "Wichtig" gets ID 1 and "Alt" ID 2, so the order by ID and the order by name differ.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Tags (bezeichnung, tag_file) VALUES ('Wichtig', ''), ('Alt', '');"));
    LoadMarkierungen();
    const int window = gui::OpenWindow(gui::ANY, 0, 0, 300, 300, "Test", gui::WF_TITLEBAR);
    gui::ListIconGadget(GAD_MARKIERUNG_CHOOSER_LIST, 5, 5, 240, 260, "", 26);
    gui::AddGadgetColumn(GAD_MARKIERUNG_CHOOSER_LIST, 1, "Bezeichnung", 180);
    const int combo = gui::ComboBoxGadget(gui::ANY, 5, 270, 200, 20, gui::COMBO_IMAGE);
    // This list has a number other than the chooser's and already holds a row, so an empty list at
    // the end shows that it was cleared and not merely left unfilled.
    const int other = gui::ListIconGadget(gui::ANY, 250, 5, 40, 40, "", 26);
    gui::AddGadgetItem(other, -1, "alt");

    // Writes each row as text=data, so one comparison covers the order, the names and the IDs.
    auto rows = [](int gadget, int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < gui::CountGadgetItems(gadget); ++row)
            texts.push_back(gui::GetGadgetItemText(gadget, row, column) + "=" + std::to_string(gui::GetGadgetItemData(gadget, row)));
        return texts;
    };
    // The second argument decides whether "keine Auswahl" with the ID 0 comes first. The call with
    // 0 further down also shows that a new filling replaces the old rows and is not added to them.
    FillMarkierungList(GAD_MARKIERUNG_CHOOSER_LIST, 1);
    EXPECT_EQ(rows(GAD_MARKIERUNG_CHOOSER_LIST, 1), (std::vector<std::string>{"keine Auswahl=0", "Wichtig=1", "Alt=2"}));
    FillMarkierungList(GAD_MARKIERUNG_CHOOSER_LIST, 0);
    EXPECT_EQ(rows(GAD_MARKIERUNG_CHOOSER_LIST, 1), (std::vector<std::string>{"Wichtig=1", "Alt=2"}));
    FillMarkierungCombo(combo);
    EXPECT_EQ(rows(combo, 0), (std::vector<std::string>{"keine Auswahl=0", "Alt=2", "Wichtig=1"}));
    FillMarkierungList(other, 1);
    EXPECT_EQ(gui::CountGadgetItems(other), 0) << "any other gadget is only cleared";
    gui::CloseWindow(window);
}

}  // namespace
