// The address window driven headless inside its own loop, saving with its failures, the mark
// write-back, and deleting an address with everything that hangs on it.
#include <gtest/gtest.h>



#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "activities/action_assignment.h"
#include "activities/activities.h"
#include "tests/addresses/address_fixture.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/numbers/gadgets_address_links.h"
#include "core/numbers/gadgets_address_window.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/gadgets_project_window.h"
#include "core/numbers/gadgets_types.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "tests/core/second_workplace.h"
#include "core/settings.h"
#include "mail/mail.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "platform/process/process.h"
#include "scripted_responder.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "widgets/block_toolbar.h"
#include "windows/address_window.h"
#include "windows/popups.h"
#include "windows/windows.h"
#include "gui_input.h"
#include "gui_wait.h"

namespace {

namespace fs = std::filesystem;


// Runs EditAdresse in its real modal loop and works it from inside: Run hands a list of steps to
// DriveModalSteps, a step posts events or checks gadgets, and what a posted event did is checked
// in a later step or in the database after closing. AddressWindow prepares history types, action
// assignments, rights and data fields, and an unexpected message box fails the test. DeleteAddress
// builds on it with an address that has records of many kinds attached and compares the tables
// before and after. The counter here records how often the reloadAllData hook was called, and
// SetUp sets it back to 0.
int gReloadAllCount = 0;

// Only queues the event. The window's loop handles it after the running step has returned, so its
// effect cannot be checked in the same step.
void Gadget(int gadget, int type = gui::ET_LEFT_CLICK) { gui::PostEvent(gui::EVENT_GADGET, WIN_ADRESSE, gadget, type); }

// Makes a step that is done after one run. Steps that have to wait are written as plain lambdas
// returning false until their condition holds, and are then run again.
Step Do(std::function<void()> action) {
    return [action] {
        action();
        return true;
    };
}
// The event is posted when the step runs, not when the list of steps is built; at that time the
// window does not exist yet.
Step Click(int gadget) { return Do([gadget] { Gadget(gadget); }); }

// Returns the first column of the first row. Without a row the result is -1, which keeps a missing
// record apart from a stored 0. The query is finished here, so calls can follow each other.
int64_t Count(const std::string& sql, const DbParams& params = {}) {
    EXPECT_TRUE(DB_Query(gDB, sql, params)) << DB_ErrorText();
    const int64_t value = DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : -1;
    DB_Finish(gDB);
    return value;
}

// Every row of the table as text, in ID order.
std::string Rows(const std::string& table) {
    // Each cell ends with a bar and each row with a newline, as in "1|6|Stammkunde|\n"; an empty
    // table gives an empty text. The table name goes straight into the SQL, so callers pass fixed
    // names only.
    std::string text;
    EXPECT_TRUE(DB_Query(gDB, "SELECT * FROM " + table + " ORDER BY ID;")) << DB_ErrorText();
    while (DB_NextRow(gDB)) {
        for (int column = 0; column < DB_ColumnCount(gDB); ++column) text += DB_GetText(gDB, column) + "|";
        text += "\n";
    }
    DB_Finish(gDB);
    return text;
}

class AddressWindow : public AddressBook {
protected:
    void SetUp() override {
        AddressBook::SetUp();
        if (HasFatalFailure()) return;
        if (gRechtModulList.empty()) DefineRechtModule();
        gNutzerID = 0;
        gNutzerRechte.clear();
        gReloadAllCount = 0;
        // The comma expression counts the call and then returns 0 as the hook's result.
        gRecordKinds.reloadAllData = [] { return ++gReloadAllCount, 0; };
        // History types 1 "Neu", 2 "Geändert", 3 "Gelöscht" and 4 "E-Mail", assigned to the address
        // actions of the same numbers: new, changed, deleted and the e-mail field's F4.
        for (const char* name : {"Neu", "Geändert", "Gelöscht", "E-Mail"})
            ASSERT_TRUE(DB_Update(gDB, "INSERT INTO verlauf_typs (bezeichnung, iconFile) VALUES (?, '');", {std::string(name)}));
        // The types above were inserted without IDs, so the numbers 1 to 4 rest on the order of
        // their insertion. Changing that order would assign the wrong type to an action.
        for (int64_t action : {1, 2, 3, 4})
            ASSERT_TRUE(DB_Update(gDB, "INSERT INTO actionAssignment_verlaufTyp (aaID, verlaufTypID) VALUES (?, ?);",
                                  {action, action}));
        // The types and assignments were written by plain SQL, so they are loaded only now that
        // the rows exist.
        LoadVerlaufTypen();
        ActionAssignment_Init();
        ActionAssignment_ResetContext();
        LoadDatenfelder(0);
        // The popup menu stays for the whole process, and only the first test that needs it builds
        // it.
        if (!gui::IsMenu(POPUP_VERLAUF)) BuildPopup(VerlaufPopup());
    }
    // Hook, rights, action context and data field lists are globals, so a test that left them
    // behind would change the next one. The base TearDown comes last.
    void TearDown() override {
        gRecordKinds.reloadAllData = nullptr;
        gNutzerID = 0;
        gNutzerRechte.clear();
        ActionAssignment_ResetContext();
        gDatenfeldPanelList.clear();
        gDatenfeldDefList.clear();
        gDatenfeldWertList.clear();
        gDatenfeldRefUsed.fill(0);
        AddressBook::TearDown();
    }
    // Takes user 2, because user 0 is not held back by any role. The tests pass "-" for no right
    // at all and "r" for reading only.
    static void RightsUser(const char* right) {
        gNutzerID = 2;
        gNutzerRechte = SetRolleChar("", RECHT_ADRESSEN, right);
    }
    // One data field of addresses; returns its ID.
    static int64_t AddDatenfeld(const std::string& name) {
        EXPECT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                                   "VALUES (?, 1, 1, 0, '');", {name}));
        // The ID is read directly after the insert, before another statement can change it. The
        // reload lets windows opened afterwards show an editor for the new field.
        const int64_t id = DB_LastInsertID(gDB);
        LoadDatenfelder(0);
        return id;
    }
    // The history written by the action assignment: "adrID:type" per entry, in ID order.
    static std::string Events() {
        // Two saves of address 1 read "1:2,1:2", the type being the number of the action that
        // fired. An empty text means no entry was written.
        std::string text;
        EXPECT_TRUE(DB_Query(gDB, "SELECT adrID, verlauf_typID FROM verlauf ORDER BY ID;"));
        while (DB_NextRow(gDB))
            text += (text.empty() ? "" : ",") + std::to_string(DB_GetInt(gDB, 0)) + ":" + std::to_string(DB_GetInt(gDB, 1));
        DB_Finish(gDB);
        return text;
    }
    // Holds as long as the address saved last has the highest ID, which is the case for addresses
    // inserted without an ID.
    static int64_t NewestAddress() { return Count("SELECT MAX(ID) FROM Kunden;"); }

    // A requester that no test expects fails the test instead of waiting for a click.
    ScriptedResponder unexpected_;

    // Opens the window and runs the steps from inside its loop, one per 20 ms tick. Whatever is still
    // open 3 s after the last step (or while a step waits in vain) is closed; the test fails.
    static void Run(int64_t adrID, std::vector<Step> steps) {
        // EditAdresse blocks until the window is closed, so the steps and whatever they capture by
        // reference live long enough. The last argument closes a window that the steps left open.
        DriveModalSteps([adrID] { EXPECT_EQ(EditAdresse(adrID), 0); }, steps, [] { CloseBox(WIN_ADRESSE); });
        EXPECT_FALSE(gui::IsWindow(WIN_ADRESSE));
        EXPECT_EQ(gActionAdrID, 0) << "closing resets the action context";
    }
};

// ---------------------------------------------------------------- opening

TEST_F(AddressWindow, NewAddressShowsOnlyTheRemarkPaneWithLandPreset) {
    Run(0, {Do([] {
                EXPECT_EQ(gui::GetWindowTitle(WIN_ADRESSE), "Neue Adresse");
                EXPECT_EQ(gui::WindowWidth(WIN_ADRESSE), 760);
                EXPECT_EQ(gui::WindowHeight(WIN_ADRESSE), 600);
                // The country is preset for a new address only; the existing addresses below show
                // the empty one they have stored.
                EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_LAND), "Deutschland");
                EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_NAME), "");
                EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_MARK_TEXT), "Diese Adresse markieren");
                EXPECT_EQ(gui::GetGadgetState(GAD_ADRESSE_TYP), 0);
                EXPECT_EQ(gui::GetGadgetItemText(GAD_ADRESSE_TYP, 0), "keine Auswahl");
                // Without a stored address there is no ID that documents, projects or licences
                // could belong to, so the tabs stay disabled while saving is possible.
                EXPECT_TRUE(gui::IsGadgetDisabled(GAD_ADRESSE_TABS));
                EXPECT_TRUE(gui::IsGadgetDisabled(GAD_ADRESSE_LIZENZ_LIST));
                EXPECT_FALSE(gui::IsGadgetDisabled(GAD_ADRESSE_SPEICHERN));
                std::vector<BlockToolbarItemInfo> tabs;
                BlockToolbar_GetItems(GAD_ADRESSE_TABS, tabs);
                // The expected order is the one on screen, not that of the IDs: 35, Lizenzen,
                // comes fourth.
                const std::vector<std::pair<int64_t, std::string>> expected = {
                    {36, "Bemerkungen"}, {37, "Dokumente"}, {38, "Projekte"}, {35, "Lizenzen"},
                    {42, "Rechnungen"},  {39, "Adress-Verknüpfungen"}, {40, "Aktivitäten"}, {41, "Eigene Felder"}};
                // ASSERT rather than EXPECT, because the loop below reads expected with the
                // indexes of tabs.
                ASSERT_EQ(tabs.size(), expected.size());
                for (size_t i = 0; i < tabs.size(); ++i) {
                    EXPECT_EQ(tabs[i].itemID, expected[i].first);
                    EXPECT_EQ(tabs[i].text, expected[i].second);
                }
                for (int pane : {43, 59, 61, 63, 65, 67, 69}) EXPECT_TRUE(gui::IsGadgetHidden(pane)) << pane;
                EXPECT_FALSE(gui::IsGadgetHidden(GAD_ADRESSE_PANE_BEMERKUNGEN));
                // The action context also stays 0, since there is no address yet that an entry
                // could be written for.
                EXPECT_EQ(gActionAdrID, 0);
            }),
            Click(GAD_ADRESSE_ABBRECHEN)});
    EXPECT_FALSE(BlockToolbar_Find(GAD_ADRESSE_TABS)) << "the tab bar is freed with the window";
}

TEST_F(AddressWindow, ExistingAddressShowsItsFieldsMarkAndLastRemark) {
    AddAddress(6, "Vogel", "", "", "", "", 0, 0, 99);   // a mark that no longer exists
    // Address 4 gets two remarks; the window has to show the one inserted last.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Bemerkung (kundenID, bemerkung) VALUES (4, 'alt'), (4, 'zuletzt');"));
    // Address 6 was added behind the list's back, and the window finds an address through the
    // list.
    LoadAdressen();
    // One row per address to open. typeData is the item data of the chosen type, not its position
    // in the box.
    struct Case {
        int64_t adrID;
        std::string title, name, markText;
        int64_t typeData;
        std::string remark;
    };
    // Address 6 carries mark 99, which does not exist, and falls back to the text shown without a
    // mark. Address 4 shows its mark with the mark's remark in brackets.
    const std::vector<Case> cases = {
        {1, "Adresse: Albers", "Albers", "Diese Adresse markieren", 1, ""},
        {4, "Adresse: Zander", "Zander", "VIP [O'Neil's Ruf]", 0, "zuletzt"},
        {6, "Adresse: Vogel", "Vogel", "Diese Adresse markieren", 0, ""},
        {77, "Neue Adresse", "", "Diese Adresse markieren", 0, ""},   // not in the list: empty, panes usable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adrID);
        Run(c.adrID, {Do([&c] {
                          EXPECT_EQ(gui::GetWindowTitle(WIN_ADRESSE), c.title);
                          EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_NAME), c.name);
                          EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_MARK_TEXT), c.markText);
                          // The state is a row number, and only the item data of that row tells
                          // the type.
                          const int row = static_cast<int>(gui::GetGadgetState(GAD_ADRESSE_TYP));
                          EXPECT_EQ(gui::GetGadgetItemData(GAD_ADRESSE_TYP, row), c.typeData);
                          EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_BEMERKUNG), c.remark);
                          EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_LAND), "");
                          EXPECT_FALSE(gui::IsGadgetDisabled(GAD_ADRESSE_TABS));
                          EXPECT_EQ(gActionAdrID, c.adrID);
                      }),
                      Click(GAD_ADRESSE_ABBRECHEN)});
    }
    // The remaining fields are checked once for address 1. This run ends by the close box instead
    // of the button, so both ways out are used.
    Run(1, {Do([] {
                EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_VORNAME), "Anna");
                EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_ANSCHRIFT), "Hauptstr. 1");
                EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_PLZ), "10115");
                EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_ORT), "Berlin");
                EXPECT_EQ(gui::GetGadgetState(GAD_ADRESSE_MARK_ICON), 0) << "no flag image without start-up images";
            }),
            Do([] { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_ADRESSE, 0); })});
}

TEST_F(AddressWindow, ASecondOpenDoesNothing) {
    Run(1, {Do([] {
                // Called from inside the loop of the open window, the second call has to return at
                // once. Title and action context must still belong to address 1.
                EXPECT_EQ(EditAdresse(2), 0);
                EXPECT_EQ(gui::GetWindowTitle(WIN_ADRESSE), "Adresse: Albers");
                EXPECT_EQ(gActionAdrID, 1);
            }),
            Click(GAD_ADRESSE_ABBRECHEN)});
}

TEST_F(AddressWindow, RightsDecideWhetherTheWindowOpensAndSaves) {
    RightsUser("-");
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "kein Berechtigung", gui::ID_OK);
        // The guard is created before the call, so it can notice a window that opens and closes
        // again within EditAdresse.
        WindowMustNotOpen window(WIN_ADRESSE);
        EXPECT_EQ(EditAdresse(1), 0);
        EXPECT_FALSE(window.Opened());
    }
    // With the read right the window opens, but nothing in it may write.
    RightsUser("r");
    ScriptedResponder responder;   // the mark and the links need the full right
    responder.ExpectMessage("Fehlende Berechtigung", "anzulegen oder zu bearbeiten", gui::ID_OK)
        .ExpectMessage("Fehlende Berechtigung", "anzulegen oder zu bearbeiten", gui::ID_OK);
    Run(1, {Do([] {
                EXPECT_TRUE(gui::IsGadgetDisabled(GAD_ADRESSE_SPEICHERN));
                gui::SetGadgetText(GAD_ADRESSE_NAME, "Albers-Neu");
                // The button is disabled, but a posted event does not ask for that, so the save
                // handler has to refuse by itself. It does so without a box: the two expected
                // messages belong to the mark and the links.
                Gadget(GAD_ADRESSE_SPEICHERN);   // a click that reaches the loop all the same
                Gadget(GAD_ADRESSE_MARK_ICON);
                Gadget(GAD_ADRESSE_LINK_LIST, gui::ET_LEFT_DOUBLE_CLICK);
            }),
            Do([] { EXPECT_TRUE(gui::IsWindow(WIN_ADRESSE)); }), Click(GAD_ADRESSE_ABBRECHEN)});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden WHERE name='Albers' AND kundentagID=0;"), 1);
    EXPECT_EQ(Rows("LinkTbl_AdrLink"), "1|1|3|1|\n");
    EXPECT_EQ(Events(), "");
}

// ---------------------------------------------------------------- saving

TEST_F(AddressWindow, NewAddressIsStoredAsTypedWithTrimmedRemarkAndListed) {
    // Blanks around the salutation and the first name are there on purpose, since the fields are
    // stored as typed while the remark is trimmed.
    const std::vector<std::pair<int, std::string>> typed = {
        {GAD_ADRESSE_ANREDE, " Herr "}, {GAD_ADRESSE_NAME, "O'Brien"},   {GAD_ADRESSE_VORNAME, "Seán "},
        {GAD_ADRESSE_ANSCHRIFT, "Hafenweg 2"}, {GAD_ADRESSE_PLZ, "20095"}, {GAD_ADRESSE_ORT, "Hamburg"},
        {GAD_ADRESSE_KUNDENNR, "K-1"},   {GAD_ADRESSE_EMAIL, "sean@obrien.ie"}, {GAD_ADRESSE_WEB, "obrien.ie"},
        {GAD_ADRESSE_TELEFON, "040 1"},  {GAD_ADRESSE_FAX, "040 2"}};
    // No closing step follows, because a successful save closes the window itself.
    Run(0, {Do([&] {
                for (const auto& [gadget, text] : typed) gui::SetGadgetText(gadget, text);
                gui::SetGadgetState(GAD_ADRESSE_TYP, 1);   // "Kunde"
                gui::SetGadgetText(GAD_ADRESSE_BEMERKUNG, " Stammkunde ");
                Gadget(GAD_ADRESSE_SPEICHERN);
            })});
    const int64_t id = NewestAddress();
    // The fixture holds addresses 1 to 5, so the new one gets 6.
    EXPECT_EQ(id, 6);
    ASSERT_TRUE(DB_Query(gDB, "SELECT anrede, name, vorname, anschrift, plz, ort, land, kundennr, email, web, telefon, "
                              "fax, kundentypID FROM Kunden WHERE ID=?;", {id}));
    ASSERT_TRUE(DB_NextRow(gDB));
    EXPECT_EQ(DB_GetText(gDB, 0), " Herr ");
    EXPECT_EQ(DB_GetText(gDB, 1), "O'Brien");
    EXPECT_EQ(DB_GetText(gDB, 2), "Seán ");
    // The country was not typed: the preset is saved like any other field.
    EXPECT_EQ(DB_GetText(gDB, 6), "Deutschland");
    EXPECT_EQ(DB_GetText(gDB, 8), "sean@obrien.ie");
    EXPECT_EQ(DB_GetText(gDB, 11), "040 2");
    EXPECT_EQ(DB_GetInt(gDB, 12), 1);
    DB_Finish(gDB);
    // " Stammkunde " was typed; the blanks are gone and the row carries the ID the address was
    // just given.
    EXPECT_EQ(Rows("Kunden_Bemerkung"), "1|6|Stammkunde|\n");
    ASSERT_NE(FindAdresse(id), nullptr) << "the address list was reloaded on closing";
    EXPECT_EQ(FindAdresse(id)->name, "O'Brien");
    EXPECT_EQ(Events(), "6:1") << "the new event with the new ID";
}

TEST_F(AddressWindow, EmptyNameIsRefusedButBlanksAreAName) {
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte geben Sie einen gültigen Namen ein!", gui::ID_OK, gui::MB_ICONINFORMATION);
    Run(0, {Do([] {
                // The focus is put on another field first, otherwise the later check that it moved
                // to the name would prove nothing.
                gui::SetActiveGadget(GAD_ADRESSE_ORT);
                Gadget(GAD_ADRESSE_SPEICHERN);
            }),
            Do([] {
                EXPECT_TRUE(gui::IsWindow(WIN_ADRESSE));
                EXPECT_EQ(gui::GetActiveGadget(), GAD_ADRESSE_NAME);
                // Two blanks pass, because only an empty text is refused. This save closes the
                // window.
                gui::SetGadgetText(GAD_ADRESSE_NAME, "  ");
                Gadget(GAD_ADRESSE_SPEICHERN);
            })});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden WHERE name='  ';"), 1);
    EXPECT_EQ(Events(), "6:1");
}

// A failed write of the remark or of a data field takes the new address with it: no row, no history,
// the window stays open as typed, and the retry saves one address with both.
TEST_F(AddressWindow, AFailingRemarkOrDataFieldLeavesNothingAndTheRetrySavesOneAddress) {
    const int64_t field = AddDatenfeld("Branche");
    struct Case {
        const char* table;
        std::string message;
    };
    // The trigger's text ends up at the end of each message, which shows that the database's own
    // reason reaches the user.
    const std::vector<Case> cases = {
        {"Kunden_Bemerkung", "Fehler beim Speichern der Bemerkung!\rgesperrt"},
        {"datenfelder_data", "Der Eintrag für das Datenfeld konnte nicht gespeichert werden!\r\rgesperrt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The trigger blocks inserts into this one table only. The address itself can be inserted,
        // so its row has to be rolled back when the later write fails.
        ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER sperre BEFORE INSERT ON " + std::string(c.table) +
                                       " BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
        ScriptedResponder responder;
        // Exactly one message is expected, so the retry further down has to go through without a
        // box.
        responder.ExpectMessage("DB Fehler", c.message, gui::ID_OK, gui::MB_ICONERROR);
        Run(0, {Do([] {
                    gui::SetGadgetText(GAD_ADRESSE_NAME, "O'Brien");
                    gui::SetGadgetText(GAD_ADRESSE_BEMERKUNG, "Stammkunde");
                    // The editor's gadget number is handed out when the window is built, so it is
                    // looked up in the panel list each time.
                    gui::SetGadgetText(gDatenfeldPanelList.at(0).fields.at(0).editor, "Bau");
                    Gadget(GAD_ADRESSE_SPEICHERN);
                }),
                Do([] {
                    EXPECT_TRUE(gui::IsWindow(WIN_ADRESSE));
                    EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_NAME), "O'Brien") << "the window stays as typed";
                    EXPECT_EQ(gui::GetGadgetText(gDatenfeldPanelList.at(0).fields.at(0).editor), "Bau");
                    EXPECT_EQ(gui::GetWindowTitle(WIN_ADRESSE), "Neue Adresse");
                    // These counts run on the program's own connection, which would also see rows
                    // not yet committed. Zero therefore means the insert was really taken back.
                    EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden WHERE name=?;", {std::string("O'Brien")}), 0);
                    EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden_Bemerkung;"), 0);
                    EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_data;"), 0);
                    EXPECT_EQ(Events(), "");
                    // With the trigger gone, the same open window saves again, and the texts still
                    // in its fields must be enough.
                    EXPECT_TRUE(DB_Update(gDB, "DROP TRIGGER sperre;"));
                    Gadget(GAD_ADRESSE_SPEICHERN);
                })});
        // The ID is looked up rather than assumed, because the loop inserts and deletes an address
        // per case.
        const int64_t id = NewestAddress();
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden WHERE name=?;", {std::string("O'Brien")}), 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden_Bemerkung WHERE kundenID=? AND bemerkung='Stammkunde';", {id}), 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_data WHERE dfID=? AND fID=? AND dfValue='Bau';", {field, id}), 1);
        // A single entry shows that the failed attempt left no history, even after the retry
        // succeeded.
        EXPECT_EQ(Events(), std::to_string(id) + ":1");
        // Returns the tables to the five addresses of the fixture, so that the next case starts
        // with the same counts.
        for (const char* sql : {"DELETE FROM Kunden WHERE ID>5;", "DELETE FROM Kunden_Bemerkung;",
                                "DELETE FROM datenfelder_data;", "DELETE FROM verlauf;"})
            ASSERT_TRUE(DB_Update(gDB, sql));
    }
}

TEST_F(AddressWindow, SavingAnAddressDeletedBehindTheWindowWritesNothing) {
    const int64_t field = AddDatenfeld("Branche");
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Der Datensatz konnte nicht gespeichert werden!\rDer Datensatz ist nicht mehr vorhanden.",
                            gui::ID_OK, gui::MB_ICONERROR);
    Run(2, {Do([] {
                // The row disappears while the window is open, so the update on saving meets no
                // record. The remark and the data field must not be written for an ID that has no
                // address.
                ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Kunden WHERE ID=2;"));
                gui::SetGadgetText(GAD_ADRESSE_BEMERKUNG, "weg");
                // Both checks protect the calls of back() and [0] below, which have no defined
                // result on an empty list.
                ASSERT_FALSE(gDatenfeldPanelList.empty());
                ASSERT_FALSE(gDatenfeldPanelList.back().fields.empty());
                gui::SetGadgetText(gDatenfeldPanelList.back().fields[0].editor, "Bau");
                Gadget(GAD_ADRESSE_SPEICHERN);
            }),
            Do([] { EXPECT_TRUE(gui::IsWindow(WIN_ADRESSE)); }), Click(GAD_ADRESSE_ABBRECHEN)});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden WHERE ID=2;"), 0);
    EXPECT_EQ(Rows("Kunden_Bemerkung"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_data WHERE dfID=?;", {field}), 0);
    EXPECT_EQ(Events(), "");
}

TEST_F(AddressWindow, SavingAnExistingAddressUpdatesItsRowsAndFiresTheChangedEvent) {
    const int64_t field = AddDatenfeld("Branche");
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Bemerkung (kundenID, bemerkung) VALUES (1, 'alt');"));
    // The first round finds an old remark but no value for the data field, the second finds both.
    // So inserting and updating are both covered for the field.
    for (const char* value : {"Bau", "Handel"}) {
        SCOPED_TRACE(value);
        Run(1, {Do([value] {
                    gui::SetGadgetText(GAD_ADRESSE_NAME, "Albers & Söhne");
                    gui::SetGadgetState(GAD_ADRESSE_TYP, 0);
                    gui::SetGadgetText(GAD_ADRESSE_BEMERKUNG, value);
                    gui::SetGadgetText(gDatenfeldPanelList.back().fields[0].editor, value);
                    Gadget(GAD_ADRESSE_SPEICHERN);
                })});
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden WHERE ID=1 AND name='Albers & Söhne' AND kundentypID=0 "
                        "AND vorname='Anna';"), 1);
        // The remark keeps its row with ID 1: "alt" is replaced and no second remark is added.
        EXPECT_EQ(Rows("Kunden_Bemerkung"), "1|1|" + std::string(value) + "|\n");
        // Still one row after the second round, so the field value was updated and not inserted
        // again.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_data WHERE dfID=? AND fID=1;", {field}), 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM datenfelder_data WHERE dfValue=?;", {std::string(value)}), 1);
    }
    // One changed entry for each of the two saves.
    EXPECT_EQ(Events(), "1:2,1:2");
    EXPECT_EQ(FindAdresse(1)->name, "Albers & Söhne");
}

// Workplace A changes "Anschrift" while B has the address open; B changes "Vorname" and saves.
TEST_F(AddressWindow, AChangeFromAnotherWorkplaceIsNeverOverwritten) {
    // The case describes one edit window for the shared check: what the other workplace writes,
    // which field is typed into here, and what has to be shown and stored afterwards. "Anna|Neue
    // Str. 5" means that the other change stays and the typed "Anne" is not written.
    const EditWindowCase address{dir_ + "/main.db",
                                 WIN_ADRESSE,
                                 [] { EditAdresse(1); },
                                 GAD_ADRESSE_SPEICHERN,
                                 "UPDATE Kunden SET anschrift='Neue Str. 5' WHERE ID=1;",
                                 GAD_ADRESSE_VORNAME,
                                 "Anne",
                                 [] { return gui::GetGadgetText(GAD_ADRESSE_ANSCHRIFT); },
                                 "Neue Str. 5",
                                 "SELECT vorname || '|' || anschrift FROM Kunden WHERE ID=1;",
                                 "Anna|Neue Str. 5",
                                 [] {
                                     int64_t id = 1;
                                     return SaveAdresse(id);
                                 }};
    ExpectOtherChangeKept(address);
    // The remark is saved with the address: a remark written elsewhere counts as well.
    EditWindowCase remark = address;
    // The same case with a remark as the other write; the fields set here replace those of the
    // copy, and the typed first name stays the same.
    remark.otherWrite = "INSERT INTO Kunden_Bemerkung (kundenID, bemerkung) VALUES (1, 'Rückruf');";
    remark.shown = [] { return gui::GetGadgetText(GAD_ADRESSE_BEMERKUNG); };
    remark.otherShown = "Rückruf";
    // The newest remark is picked by the highest ID, just as the window shows the last one.
    remark.stored = "SELECT vorname || '|' || (SELECT bemerkung FROM Kunden_Bemerkung ORDER BY ID DESC LIMIT 1) "
                    "FROM Kunden WHERE ID=1;";
    remark.storedAfterOther = "Anna|Rückruf";
    ExpectOtherChangeKept(remark);
    // A mark chosen elsewhere is no column of the window's save: it stays without an alarm.
    SecondWorkplace other(dir_ + "/main.db");
    Run(1, {Do([&other] {
                // The mark is written through the second connection while the window is open.
                // Saving must neither complain nor set it back, so "Anne|1" holds both changes.
                other.Write("UPDATE Kunden SET kundentagID=1 WHERE ID=1;");
                gui::SetGadgetText(GAD_ADRESSE_VORNAME, "Anne");
                Gadget(GAD_ADRESSE_SPEICHERN);
            })});
    EXPECT_EQ(StoredText("SELECT vorname || '|' || kundentagID FROM Kunden WHERE ID=1;"), "Anne|1");
}

TEST_F(AddressWindow, TheWindowsOwnSavesRaiseNoAlarm) {
    // NULL in the table and an empty field in the window look alike on screen. Reading NULL and
    // saving an empty text must not pass for a change made elsewhere.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Kunden SET fax=NULL, web=NULL WHERE ID=1;"));
    const EditWindowCase address{dir_ + "/main.db", WIN_ADRESSE, [] { EditAdresse(1); }, GAD_ADRESSE_SPEICHERN, "",
                                 GAD_ADRESSE_VORNAME, "Anne", nullptr, "",
                                 "SELECT vorname || '|' || quote(fax) FROM Kunden WHERE ID=1;", "",
                                 [] {
                                     int64_t id = 1;
                                     return SaveAdresse(id);
                                 }};
    // quote() tells the two apart: it gives '' for an empty text and NULL for a missing value, so
    // the result shows that the save stored an empty text.
    ExpectOwnSavesQuiet(address, "Anne 2|''");
}

TEST_F(AddressWindow, CancelOrCloseBoxWriteNothingAndLeaveTheListAlone) {
    // Taken before address 9 is added, so that address has to be deleted again before the
    // comparison at the end.
    const std::string before = Rows("Kunden") + Rows("Kunden_Bemerkung");
    AddAddress(9, "Behind the list's back");   // shows up only when the list is reloaded
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Abbrechen");
        Run(1, {Do([closeBox] {
                    gui::SetGadgetText(GAD_ADRESSE_NAME, "Geändert");
                    gui::SetGadgetText(GAD_ADRESSE_BEMERKUNG, "getippt");
                    // Both ways out run with changed fields, and neither may save them or ask.
                    if (closeBox) gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_ADRESSE, 0);
                    else Gadget(GAD_ADRESSE_ABBRECHEN, gui::ET_NONE);
                })});
    }
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Kunden WHERE ID=9;"));
    EXPECT_EQ(Rows("Kunden") + Rows("Kunden_Bemerkung"), before);
    // Address 9 was in the table while both windows closed. That the list still does not know it
    // proves that no reload took place.
    EXPECT_EQ(FindAdresse(9), nullptr);
    EXPECT_EQ(Events(), "");
}

// By keys alone: Control+Tab and Tab leave "Bemerkungen" without a tab character in it, Tab reaches
// the mark flag and the pane tabs, Right shows the next pane, Space on the flag opens the mark chooser,
// and Escape leaves the chooser and then the window, as their "Abbrechen" does: nothing is saved.
TEST_F(AddressWindow, KeysLeaveTheRemarkReachTheMarkFlagAndThePaneTabsAndEscapeSavesNothing) {
    const std::string before = Rows("Kunden") + Rows("Kunden_Bemerkung");
    const KeyStroke controlTab{Qt::Key_Tab, "\t", Qt::ControlModifier};
    const KeyStroke escape{Qt::Key_Escape, "\x1b"};
    // Sends real key strokes to the window's Qt widget, so focus handling and shortcuts take part,
    // unlike with posted gadget events.
    auto keys = [](int window, const std::vector<KeyStroke>& strokes) { PressKeys(gui::QtWidgetOfWindow(window), strokes); };
    // The chooser counts as ready only when its own loop runs inside that of the address window,
    // which makes the depth 2.
    auto chooser = [] {
        return gui::ModalLoopDepth() == 2 && gui::IsWindow(WIN_CHOOSER) &&
               gui::GetWindowTitle(WIN_CHOOSER) == "Markierung auswählen";
    };
    Run(1, {Do([&] {
                gui::SetGadgetText(GAD_ADRESSE_BEMERKUNG, "Notiz");
                gui::SetActiveGadget(GAD_ADRESSE_BEMERKUNG);
                keys(WIN_ADRESSE, {controlTab});
                EXPECT_NE(gui::GetActiveGadget(), GAD_ADRESSE_BEMERKUNG);
                // Control+Tab has just left the remark, so the focus goes back there to test the
                // plain Tab as well.
                gui::SetActiveGadget(GAD_ADRESSE_BEMERKUNG);
                std::set<int> reached;
                // Thirty presses are meant to lead once around the window. The set collects the
                // gadgets passed, so the order of the tabs is left open.
                for (int i = 0; i < 30; ++i) {
                    keys(WIN_ADRESSE, {kTabKey});
                    reached.insert(gui::GetActiveGadget());
                }
                // The text is unchanged, so none of the Tab presses was typed into the remark.
                EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_BEMERKUNG), "Notiz");
                for (int gadget : {GAD_ADRESSE_NAME, GAD_ADRESSE_FAX, GAD_ADRESSE_SPEICHERN, GAD_ADRESSE_MARK_ICON,
                                   GAD_ADRESSE_TABS, GAD_ADRESSE_BEMERKUNG})
                    EXPECT_EQ(reached.count(gadget), 1u) << "gadget " << gadget;
                gui::SetActiveGadget(GAD_ADRESSE_TABS);
                keys(WIN_ADRESSE, {{Qt::Key_Right, ""}});
            }),
            [&] {
                // Waits for the pane change that the Right key caused. Returning false has the
                // step run again later instead of failing.
                if (gui::IsGadgetHidden(GAD_ADRESSE_PANE_DOKUMENTE)) return false;
                EXPECT_TRUE(gui::IsGadgetHidden(GAD_ADRESSE_PANE_BEMERKUNGEN));
                gui::SetActiveGadget(GAD_ADRESSE_MARK_ICON);
                keys(WIN_ADRESSE, {kSpaceKey});
                return true;
            },
            [&] {
                // The key must not be sent before the chooser runs, or Escape could reach the
                // address window and close it too early.
                if (!chooser()) return false;
                keys(WIN_CHOOSER, {escape});
                return true;
            },
            [&] {
                // The chooser's window and its loop both have to be gone before the second Escape,
                // which is meant for the address window.
                if (gui::IsWindow(WIN_CHOOSER) || gui::ModalLoopDepth() != 1) return false;
                EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_MARK_TEXT), "Diese Adresse markieren");
                keys(WIN_ADRESSE, {escape});
                return true;
            }});
    EXPECT_EQ(Rows("Kunden") + Rows("Kunden_Bemerkung"), before);
}

TEST_F(AddressWindow, ScreenshotHotKeyTakesTheWholeScreen) {
    // The event carries -1 as its window, because a hot key belongs to no particular one.
    Run(1, {Do([] { gui::PostEvent(gui::EVENT_HOTKEY, -1, HOTKEY_SCREENSHOT); }),
            [this] {
                // Polls the test folder until the picture is there; if it never comes, the step
                // waits in vain and the run fails.
                for (const auto& entry : fs::directory_iterator(dir_))
                    if (entry.path().extension() == ".png") return true;
                return false;
            },
            Click(GAD_ADRESSE_ABBRECHEN)});
    for (const auto& entry : fs::directory_iterator(dir_)) {
        if (entry.path().extension() != ".png") continue;
        // Loading the file shows that it is a readable picture and gives its size. An image number
        // of 0 means that loading failed.
        const int image = gui::LoadImage(gui::ANY, entry.path().string());
        ASSERT_NE(image, 0);
        EXPECT_EQ(gui::ImageWidth(image), gui::DesktopWidth());
        EXPECT_EQ(gui::ImageHeight(image), gui::DesktopHeight());
        gui::FreeImage(image);
    }
}

TEST_F(AddressWindow, ChosenMarkShowsAtOnceByNameAndTheListIsReloadedOnClosing) {
    AddAddress(9, "Hinter dem Rücken");   // shows up only when the list is reloaded
    // Its own loop runs (and has dropped what was queued before it): what a step posts now reaches it.
    auto dialog = [](const char* title) {
        // Mark chooser and remark dialog use the same window number one after the other, so only
        // the title tells which one is open.
        return gui::ModalLoopDepth() == 2 && gui::IsWindow(WIN_CHOOSER) && gui::GetWindowTitle(WIN_CHOOSER) == title;
    };
    Run(2, {Click(GAD_ADRESSE_MARK_ICON),
            [&] {
                if (!dialog("Markierung auswählen")) return false;
                // The row is found by the mark's ID in the item data, so the order of the marks
                // does not matter.
                for (int row = 0; row < gui::CountGadgetItems(GAD_MARKIERUNG_CHOOSER_LIST); ++row)
                    if (gui::GetGadgetItemData(GAD_MARKIERUNG_CHOOSER_LIST, row) == 1)
                        gui::SetGadgetState(GAD_MARKIERUNG_CHOOSER_LIST, row);
                gui::PostEvent(gui::EVENT_GADGET, WIN_CHOOSER, GAD_CHOOSER_UEBERNEHMEN, gui::ET_LEFT_CLICK);
                return true;
            },
            [&] {
                if (!dialog("Adresse markieren")) return false;
                gui::SetGadgetText(GAD_MARK_BEMERKUNG_TEXT, "wichtig");
                gui::PostEvent(gui::EVENT_GADGET, WIN_CHOOSER, GAD_MARK_BEMERKUNG_UEBERNEHMEN, gui::ET_LEFT_CLICK);
                return true;
            },
            [] {
                // Only when the chooser has closed does the address window show the mark. For now
                // it is the bare name; the remark in brackets comes with the next opening.
                if (gui::IsWindow(WIN_CHOOSER)) return false;
                EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_MARK_TEXT), "VIP");
                return true;
            },
            Click(GAD_ADRESSE_ABBRECHEN)});
    // The window was left by "Abbrechen", yet the mark is stored, because choosing it writes at
    // once and does not wait for the save.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden WHERE ID=2 AND kundentagID=1 AND kundentagBemerkung='wichtig';"), 1);
    // Address 9 is known now, so the list was reloaded on closing although nothing was saved.
    EXPECT_NE(FindAdresse(9), nullptr);
    Run(2, {Do([] { EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_MARK_TEXT), "VIP [wichtig]"); }),
            Click(GAD_ADRESSE_ABBRECHEN)});
}

TEST_F(AddressWindow, LinksAndActivitiesFillOnTheirTabs) {
    // Two entries belong to address 1 and one to address 2, which must not appear. Row 0 is the
    // entry from March 2024, ahead of the one from January.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO verlauf (adrID, projID, datumISO, uhrzeitISO, verlauf_typID, bemerkung, userID, "
                               "isMarked, addInt1) VALUES (1, 0, 20240305, 905, 1, 'neuer', 0, 1, 0), "
                               "(1, 0, 20240101, 800, 2, 'älter', 0, 0, 0), (2, 0, 20240606, 0, 1, 'fremd', 0, 0, 0);"));
    // True when the given pane is visible and the others are hidden. For the links pane,
    // IsGadgetHidden has to be false for that one number and true for the remaining seven.
    auto shown = [](int container) {
        for (int pane : {43, 57, 59, 61, 63, 65, 67, 69})
            if (gui::IsGadgetHidden(pane) != (pane != container)) return false;
        return true;
    };
    ScriptedResponder responder;
    // One question is expected for the whole run. Marking and unmarking must not ask.
    responder.ExpectMessage("Eintrag löschen", "Soll der gewählte Eintrag gelöscht werden?", gui::ID_YES);
    Run(1, {Click(GAD_ADRESSE_TAB_LINKS),
            Do([&] {
                EXPECT_TRUE(shown(GAD_ADRESSE_PANE_LINKS));
                ASSERT_EQ(gui::CountGadgetItems(GAD_ADRESSE_LINK_LIST), 1);
                EXPECT_EQ(gui::GetGadgetItemText(GAD_ADRESSE_LINK_LIST, 0, 2), "Arndt, Ben");
                Gadget(GAD_ADRESSE_TAB_VERLAUF);
            }),
            Do([&] {
                EXPECT_TRUE(shown(GAD_ADRESSE_PANE_VERLAUF));
                ASSERT_EQ(gui::CountGadgetItems(GAD_ADRESSE_VERLAUF_LIST), 2);
                EXPECT_EQ(gui::GetGadgetItemText(GAD_ADRESSE_VERLAUF_LIST, 0, 4), "neuer");
                // With no row selected the menu offers only a new entry, as there is nothing to
                // edit, mark or delete.
                gui::SetGadgetState(GAD_ADRESSE_VERLAUF_LIST, -1);
                Gadget(GAD_ADRESSE_VERLAUF_LIST, gui::ET_RIGHT_CLICK);
            }),
            Do([] {
                EXPECT_EQ(gui::LastDisplayedMenu(), POPUP_VERLAUF);
                EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_VERLAUF, MENU_VERLAUF_NEU));
                for (int item : {MENU_VERLAUF_BEARBEITEN, MENU_VERLAUF_MARKIEREN, MENU_VERLAUF_LOESCHEN})
                    EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_VERLAUF, item)) << item;
                // Row 0 is the marked entry, so this time the menu item has to offer the opposite
                // and read "Markierung aufheben".
                gui::SetGadgetState(GAD_ADRESSE_VERLAUF_LIST, 0);
                Gadget(GAD_ADRESSE_VERLAUF_LIST, gui::ET_RIGHT_CLICK);
            }),
            Do([] {
                EXPECT_EQ(gui::GetMenuItemText(POPUP_VERLAUF, MENU_VERLAUF_MARKIEREN), "Markierung aufheben");
                EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_VERLAUF, MENU_VERLAUF_LOESCHEN));
                EXPECT_TRUE(gui::ChooseMenuItem(POPUP_VERLAUF, MENU_VERLAUF_MARKIEREN));
            }),
            Do([] {
                EXPECT_EQ(Count("SELECT isMarked FROM verlauf WHERE bemerkung='neuer';"), 0);
                // The selection is set again, so the right click meets the same entry whatever the
                // last action did to the list.
                gui::SetGadgetState(GAD_ADRESSE_VERLAUF_LIST, 0);
                Gadget(GAD_ADRESSE_VERLAUF_LIST, gui::ET_RIGHT_CLICK);
            }),
            Do([] {
                // The label follows the state just written: isMarked went from 1 to 0, so the
                // entry can be marked again.
                EXPECT_EQ(gui::GetMenuItemText(POPUP_VERLAUF, MENU_VERLAUF_MARKIEREN), "Eintrag markieren");
                EXPECT_TRUE(gui::ChooseMenuItem(POPUP_VERLAUF, MENU_VERLAUF_LOESCHEN));
            }),
            Do([] {
                ASSERT_EQ(gui::CountGadgetItems(GAD_ADRESSE_VERLAUF_LIST), 1);
                EXPECT_EQ(gui::GetGadgetItemText(GAD_ADRESSE_VERLAUF_LIST, 0, 4), "älter");
            }),
            Click(GAD_ADRESSE_ABBRECHEN)});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM verlauf WHERE bemerkung='neuer';"), 0);
}

// Takes the mail program's start for F4 in the e-mail field instead of the desktop; restores both.
struct MailtoRecorder {
    MailtoRecorder() {
        // Sends F4 down the desktop route. The old value is already kept, since the initialiser of
        // internalMail runs before this body although the member is declared last.
        gUseInternalMail2Send = 0;
        // The lambda holds this object's address, so the recorder has to stay in place until its
        // destructor has put the old opener back. Returning true reports a successful start.
        previous = proc::SetDesktopOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~MailtoRecorder() {
        proc::SetDesktopOpener(previous);
        gUseInternalMail2Send = internalMail;
    }
    std::vector<std::string> opened;
    proc::DesktopOpener previous;
    const int64_t internalMail = gUseInternalMail2Send;
};

// F4 as the window system delivers it to the field that has the focus: pressed, held down (the
// system repeats it) and let go.
void HoldF4InTheEmailField() {
    // The address in the field is what F4 works on, and the focus decides that this field gets the
    // key.
    gui::SetGadgetText(GAD_ADRESSE_EMAIL, "anna@albers.de");
    gui::SetActiveGadget(GAD_ADRESSE_EMAIL);
    QWidget* field = gui::QtWidgetOfGadget(GAD_ADRESSE_EMAIL);
    SendKey(field, QEvent::KeyPress, Qt::Key_F4, "");
    // Two repeats stand for a key held down. The callers expect a single mail, so the repeats must
    // do nothing.
    SendKeyRepeat(field, Qt::Key_F4);
    SendKeyRepeat(field, Qt::Key_F4);
    SendKey(field, QEvent::KeyRelease, Qt::Key_F4, "");
}

TEST_F(AddressWindow, F4InTheEmailFieldActsOnceWhileHeld) {
    MailtoRecorder mail;
    std::vector<std::string>& opened = mail.opened;
    Run(1, {Do(HoldF4InTheEmailField),
            [&] { return !opened.empty(); },
            Do([] { Gadget(GAD_ADRESSE_MARK_TEXT, gui::ET_NONE); }),   // more passes of the loop
            Click(GAD_ADRESSE_ABBRECHEN)});
    EXPECT_EQ(opened, std::vector<std::string>{"mailto:anna@albers.de"});
    // Type 4 is assigned to the e-mail action, and the 1 shows that the open address was in the
    // action context.
    EXPECT_EQ(Events(), "1:4");
}

// A project opened from the "Projekte" tab resets the context when it closes; the address window
// puts its own back, so F4 still writes the address's entry.
TEST_F(AddressWindow, F4AfterAProjectWindowWasOpenedFromTheProjectsTabStillWritesTheEntry) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekte (ID, name) VALUES (1, 'Umbau');"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO LinkTbl_ProjKunden (projID, kundenID) VALUES (1, 1);"));
    LoadProjekte();
    MailtoRecorder mail;
    std::vector<std::string>& opened = mail.opened;
    Run(1, {Click(GAD_ADRESSE_TAB_PROJEKTE),
            [] {
                // The tab fills its list only after the click has been handled, so the double
                // click waits for the row.
                if (gui::CountGadgetItems(GAD_ADRESSE_PROJEKT_LIST) != 1) return false;
                gui::SetGadgetState(GAD_ADRESSE_PROJEKT_LIST, 0);
                Gadget(GAD_ADRESSE_PROJEKT_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                return true;
            },
            [] {
                // A second loop starts by dropping what was queued before it. The cancel is
                // therefore posted only once the depth shows that the project window's loop runs.
                if (!gui::IsWindow(WIN_PROJEKT) || gui::ModalLoopDepth() < 2) return false;
                gui::PostEvent(gui::EVENT_GADGET, WIN_PROJEKT, GAD_PROJEKT_ABBRECHEN, gui::ET_LEFT_CLICK);
                return true;
            },
            [] {
                if (gui::IsWindow(WIN_PROJEKT)) return false;
                gui::SetActiveWindow(WIN_ADRESSE);   // as the user's click into it does
                HoldF4InTheEmailField();
                return true;
            },
            [&] { return !opened.empty(); },
            Click(GAD_ADRESSE_ABBRECHEN)});
    EXPECT_EQ(opened, std::vector<std::string>{"mailto:anna@albers.de"});
    // If the context had stayed reset, no entry for address 1 could have been written here.
    EXPECT_EQ(Events(), "1:4");
}

// With mails written in the program and no account to send them, F4 in the e-mail field says so in a
// box, rather than nothing while the keys typed next go on into the field; no entry is written.
TEST_F(AddressWindow, F4WithInternalMailAndNoAccountSaysSo) {
    MailtoRecorder mail;
    // Has to come after the recorder, whose constructor sets the value to 0; its destructor also
    // restores the earlier one.
    gUseInternalMail2Send = 1;
    gMailAccountList.clear();
    // The hook connects the address window with the mail part. It is global, so it is cleared
    // again after the run.
    gRecordKinds.composeMail = ComposeMailTo;
    ScriptedResponder responder;
    responder.ExpectMessage("Fehlender Account",
                            "Es ist kein aktiver E-Mail Account eingerichtet, der E-Mails versendet. Die E-Mail an "
                            "anna@albers.de kann nicht geschrieben werden.",
                            gui::ID_OK, gui::MB_OK | gui::MB_ICONINFORMATION);
    Run(1, {Do(HoldF4InTheEmailField),
            [&] { return responder.Pending() == 0; },
            Click(GAD_ADRESSE_ABBRECHEN)});
    gRecordKinds.composeMail = nullptr;
    // Neither route may have been taken: no desktop start and no compose window.
    EXPECT_TRUE(mail.opened.empty());
    EXPECT_EQ(gMailComposeWindow, 0);
    EXPECT_EQ(Events(), "");
}

// ---------------------------------------------------------------- writing the mark back

TEST_F(AddressWindow, UpdateAdresseWritesOnlyTheMark) {
    // A copy with an outdated name is written back. The stored "Albers" has to survive, which
    // shows that only the mark goes into the update.
    AdresseData stale = *FindAdresse(1);
    stale.name = "Veraltet";
    stale.kundentagID = 1;
    EXPECT_EQ(UpdateAdresse(&stale), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden WHERE ID=1 AND name='Albers' AND kundentagID=1;"), 1);
    // A null pointer is refused with 0, the same result as a failed write.
    EXPECT_EQ(UpdateAdresse(nullptr), 0);

    // No address 99 exists, so the update meets no row and that is reported as an error.
    stale.ID = 99;
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Der Datensatz ist nicht mehr vorhanden.", gui::ID_OK, gui::MB_ICONERROR);
        EXPECT_EQ(UpdateAdresse(&stale), 0);
    }
    stale.ID = 1;
    stale.kundentagID = 0;
    RightsUser("r");
    EXPECT_EQ(UpdateAdresse(&stale), 0) << "quietly: no requester is expected";
    // The mark is still the 1 from the first call, so the refused write of 0 did not get through.
    EXPECT_EQ(Count("SELECT kundentagID FROM Kunden WHERE ID=1;"), 1);
    EXPECT_EQ(Events(), "") << "the write-back fires no event";
}

// ---------------------------------------------------------------- deleting

class DeleteAddress : public AddressWindow {
protected:
    // Address A = 1 with everything that can hang on it; B = 2 and C = 5 around it.
    void SetUp() override {
        AddressWindow::SetUp();
        if (HasFatalFailure()) return;
        // Folder F belongs to address 1, G to none and H to address 2. The documents combine own
        // and foreign addresses with these folders, so that each rule for clearing a reference has
        // a row that shows it.
        const char* const statements[] = {
            "INSERT INTO Lizenzen (kundenID, produkt) VALUES (1, 'Suite'), (2, 'Suite');",
            "INSERT INTO Kunden_Bemerkung (kundenID, bemerkung) VALUES (1, 'A'), (2, 'B');",
            "INSERT INTO Kunden_Akten (ID, name, kundenID) VALUES (1, 'F', 1), (2, 'G', 0), (3, 'H', 2);",
            "INSERT INTO Projekte (ID, name) VALUES (1, 'P');",
            "INSERT INTO Projekt_Akten (ID, name, projID, kundenID) VALUES (1, 'P-A', 1, 1), (2, 'P-B', 1, 2);",
            "INSERT INTO Dok_Archiv (ID, datei_name, kundenID, projID, projAktenID, kundenAktenID) VALUES "
            "(1, 'a.pdf', 1, 0, 1, 1), (2, 'b.pdf', 2, 0, 0, 1), (3, 'g.pdf', 1, 0, 0, 2), (4, 'h.pdf', 2, 0, 0, 3);",
            "INSERT INTO LinkTbl_AdrLink (parentAdrID, childAdrID, adrLinkID) VALUES (1, 2, 1), (5, 1, 1), (2, 5, 1);",
            "INSERT INTO LinkTbl_ProjKunden (projID, kundenID) VALUES (1, 1), (1, 2);",
            "INSERT INTO Termine (betreff, isAufgabe, kundenID) VALUES ('Termin A', 0, 1), ('Aufgabe A', 1, 1), "
            "('Termin B', 0, 2);",
            "INSERT INTO verlauf (adrID, projID, datumISO, uhrzeitISO, verlauf_typID, bemerkung, userID, isMarked, addInt1) "
            "VALUES (1, 0, 20240305, 905, 1, 'Anruf', 0, 0, 0);",
        };
        for (const char* sql : statements) ASSERT_TRUE(DB_Update(gDB, sql)) << sql << ": " << DB_ErrorText();
    }
    // Covers each table that deleting touches, plus invoices and history. Equal texts mean that no
    // row was added, changed or lost in them.
    static std::string Snapshot() {
        std::string text;
        for (const char* table : {"Kunden", "Lizenzen", "Kunden_Bemerkung", "Kunden_Akten", "Projekt_Akten", "Dok_Archiv",
                                  "LinkTbl_AdrLink", "LinkTbl_ProjKunden", "Termine", "Rechnungen", "verlauf"})
            text += std::string(table) + ":\n" + Rows(table);
        return text;
    }
    // Joins the first column of the result with commas, so a whole table fits into one
    // expectation.
    static std::string Column(const std::string& sql) {
        std::string values;
        EXPECT_TRUE(DB_Query(gDB, sql)) << DB_ErrorText();
        while (DB_NextRow(gDB)) values += (values.empty() ? "" : ",") + DB_GetText(gDB, 0);
        DB_Finish(gDB);
        return values;
    }
};

TEST_F(DeleteAddress, RemovesTheAddressWithWhatHangsOnItAndKeepsTheRest) {
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen bestätigen", "Soll die gewählte Adresse gelöscht werden?", gui::ID_YES,
                            gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
    EXPECT_EQ(DeleteAdresse(1), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden WHERE ID=1;"), 0);
    EXPECT_EQ(Column("SELECT kundenID FROM Lizenzen ORDER BY ID;"), "2");
    EXPECT_EQ(Column("SELECT bemerkung FROM Kunden_Bemerkung ORDER BY ID;"), "B");
    EXPECT_EQ(Column("SELECT name FROM Kunden_Akten ORDER BY ID;"), "G,H") << "own folder gone, global folder stays";
    // The project folder belongs to the project, so it stays and only loses the address: P-A
    // changes from 1 to 0, P-B keeps 2.
    EXPECT_EQ(Column("SELECT name || ':' || kundenID FROM Projekt_Akten ORDER BY ID;"), "P-A:0,P-B:2");
    // a.pdf: A's own document in F loses address and folder, keeps its project folder; b.pdf: B's in F
    // keeps B; g.pdf: A's in the global folder loses both; h.pdf is untouched.
    EXPECT_EQ(Column("SELECT datei_name || ':' || kundenID || ':' || kundenAktenID || ':' || projAktenID "
                     "FROM Dok_Archiv ORDER BY ID;"),
              "a.pdf:0:0:1,b.pdf:2:0:0,g.pdf:0:0:0,h.pdf:2:3:0");
    // Links go whichever side the address stands on: 1>2 and 5>1 both disappear, only 2>5 remains.
    EXPECT_EQ(Column("SELECT parentAdrID || '>' || childAdrID FROM LinkTbl_AdrLink ORDER BY ID;"), "2>5");
    EXPECT_EQ(Column("SELECT kundenID FROM LinkTbl_ProjKunden ORDER BY ID;"), "2");
    // Appointments and tasks share the table, and both kinds of address 1 are gone.
    EXPECT_EQ(Column("SELECT betreff FROM Termine ORDER BY ID;"), "Termin B");
    EXPECT_EQ(Column("SELECT adrID || ':' || verlauf_typID FROM verlauf ORDER BY ID;"), "1:1,1:3")
        << "the history stays, with the deleted entry";
    EXPECT_EQ(gReloadAllCount, 1);
}

TEST_F(DeleteAddress, RefusalsAndFailuresLeaveEverythingAsItWas) {
    // expect is a function rather than a list of messages, so a case can also change the user's
    // rights just before the deletion.
    struct Case {
        std::string what;
        std::string setup;
        std::function<void(ScriptedResponder&)> expect;
    };
    const std::vector<Case> cases = {
        {"invoice", "INSERT INTO Rechnungen (renr, adrID) VALUES ('R-1', 1);",
         [](ScriptedResponder& r) {
             // The invoice check comes before the question: this case expects no confirmation box
             // at all.
             r.ExpectMessage("Adresse löschen",
                             "Die Adresse kann nicht gelöscht werden, da ihr noch Rechnungen zugeordnet sind.", gui::ID_OK,
                             gui::MB_ICONWARNING);
         }},
        {"appointment delete fails",
         "CREATE TRIGGER keep_termine BEFORE DELETE ON Termine BEGIN SELECT RAISE(ABORT, 'Termine gesperrt'); END;",
         [](ScriptedResponder& r) {
             // The user has agreed and the deletion is under way when the trigger stops it. The
             // other tables must then be back as they were.
             r.ExpectMessage("Löschen bestätigen", "", gui::ID_YES)
                 .ExpectMessage("DB Fehler", "Beim Löschen der Daten ist ein Fehler aufgetreten!\rTermine gesperrt",
                                gui::ID_OK, gui::MB_ICONERROR);
         }},
        {"No", "", [](ScriptedResponder& r) { r.ExpectMessage("Löschen bestätigen", "", gui::ID_NO); }},
        {"Cancel", "", [](ScriptedResponder& r) { r.ExpectMessage("Löschen bestätigen", "", gui::ID_CANCEL); }},
        {"read right", "",
         [](ScriptedResponder& r) {
             RightsUser("r");
             r.ExpectMessage("Fehlende Berechtigung", "anzulegen oder zu bearbeiten", gui::ID_OK);
         }},
        {"no right", "",
         [](ScriptedResponder& r) {
             RightsUser("-");
             r.ExpectMessage("Fehlende Berechtigung", "kein Berechtigung", gui::ID_OK);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.setup.empty()) {
            ASSERT_TRUE(DB_Update(gDB, c.setup)) << DB_ErrorText();
        }
        // Taken after the setup, so the invoice of the first case belongs to the expected state.
        const std::string before = Snapshot();
        {
            ScriptedResponder responder;
            c.expect(responder);
            // The result is 0 for a completed deletion too, so it does not tell success from
            // refusal; the tables and the reload counter do.
            EXPECT_EQ(DeleteAdresse(1), 0);
        }
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(gReloadAllCount, 0);
        // Rights, invoices and the trigger are cleared for each case, used or not, so that no
        // refusal is caused by the case before it.
        gNutzerID = 0;
        gNutzerRechte.clear();
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Rechnungen;"));
        ASSERT_TRUE(DB_Update(gDB, "DROP TRIGGER IF EXISTS keep_termine;"));
    }
}

}  // namespace
