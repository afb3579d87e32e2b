// The links of a history entry: their kinds and texts, adding and deleting one, and the link dialog with
// its categories, search and the appointments it offers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/history.h"
#include "activities/history_dialog.h"
#include "activities/termine.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/numbers/gadgets_history_dialog.h"
#include "core/numbers/gadgets_termin_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "history_dialog_fixture.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/rights.h"

namespace {

// Checks how links from a history entry to other records are stored, shown, added, deleted and
// opened. A link is a row in verlauf_addData with a table name and a record ID; LoadVerlaufLinks
// turns an entry's rows into gVerlaufLinkList, and FillVerlaufLinkList puts that list into a
// gadget. Some tests call these functions directly, others play steps through the entry dialog and
// the link dialog nested in it, after inserting the records and calling LoadVerlauf. The category
// table, the appointment list and the hot key handler are global, so TearDown resets them after a
// test.
class HistoryLinks : public HistoryDialogDatabase {
protected:
    void SetUp() override {
        HistoryDialogDatabase::SetUp();
        // A failed ASSERT in the base class returns only from the base SetUp, so the failure has
        // to be asked for here before going on.
        if (HasFatalFailure()) return;
        // Pairs of category label and table name. The dialog shows the labels alphabetically, so
        // row numbers for PickCategory do not follow this list: 0 is Adressen, 1 Dokumente, 2
        // Projekte and 3 Termine.
        gVerlaufLinkTables = {{"Adressen", "Kunden"}, {"Projekte", "Projekte"}, {"Dokumente", "Dok_Archiv"},
                              {"Termine", "Termine"}};
    }
    void TearDown() override {
        // A test may install a handler that refers to its own local variables; these are gone by
        // now, so the handler must not remain set.
        gui::SetModalHotKeyHandler(nullptr);
        gVerlaufLinkTables.clear();
        gTerminList.clear();
        HistoryDialogDatabase::TearDown();
    }
    // Returns the ID of the new row. It is read straight after the insert, because another insert
    // on the connection would replace it.
    static int64_t Insert(const std::string& sql, const DbParams& params) {
        EXPECT_TRUE(DB_Update(gDB, sql, params)) << sql;
        return DB_LastInsertID(gDB);
    }
    // Creates an appointment on a single day from 9 to 10 o'clock, so datum is bound for both the
    // start and the end. The task flag is 0; a test that needs a task sets it afterwards.
    static int64_t AddTermin(const std::string& betreff, const std::string& ort, int64_t datum, int64_t kunde,
                             int64_t projekt) {
        return Insert("INSERT INTO Termine (betreff, ort, bemerkung, datum_von, datum_bis, uhrzeit_von, uhrzeit_bis, "
                      "isAufgabe, aufgabeStatus, kundenID, projID) VALUES (?, ?, '', ?, ?, 900, 1000, 0, 0, ?, ?);",
                      {betreff, ort, datum, datum, kunde, projekt});
    }
    // Looks the name up in SQLite's own schema table. The result is read to its end and finished
    // before the connection is used again.
    static bool TableExists(const std::string& name) {
        bool found = false;
        EXPECT_TRUE(DB_Query(gDB, "SELECT name FROM sqlite_master WHERE type='table' AND name=?;", {name}));
        while (DB_NextRow(gDB)) found = true;
        DB_Finish(gDB);
        return found;
    }
    // Returns the text column of the offered records from top to bottom, so tests compare content
    // and order together.
    static std::vector<std::string> Choices() {
        std::vector<std::string> rows;
        for (int item = 0; item < gui::CountGadgetItems(GAD_VERLAUF_LINK_EINTRAEGE); ++item)
            rows.push_back(gui::GetGadgetItemText(GAD_VERLAUF_LINK_EINTRAEGE, item, 1));
        return rows;
    }
    // Selecting the row in code does not stand for the user's click, so the click is sent as well.
    // The dialog handles it after the step has ended, which is why Choices is read in the next
    // step.
    static void PickCategory(int row) {
        gui::SetGadgetState(GAD_VERLAUF_LINK_KATEGORIE, row);
        ClickGadget(WIN_VERLAUF_LINK, GAD_VERLAUF_LINK_KATEGORIE);
    }
    // The change event makes the dialog filter its list again, as typing would. The result can be
    // seen from the next step on.
    static void Search(const std::string& text) {
        gui::SetGadgetText(GAD_VERLAUF_LINK_SUCHE, text);
        ClickGadget(WIN_VERLAUF_LINK, GAD_VERLAUF_LINK_SUCHE, gui::ET_CHANGE);
    }
    // Address and project are passed as 0 because the tests here open stored entries, which bring
    // their own. The cleanup closes the link dialog before the entry dialog, since the inner modal
    // loop has to end before the outer one can go on.
    static int RunDialog(int64_t verlaufID, int64_t modul, std::vector<Step> steps) {
        int result = -1;
        DriveModalSteps([&] { result = EditVerlauf(verlaufID, 0, 0, modul); }, steps, [] {
            CloseBox(WIN_VERLAUF_LINK);
            CloseBox(WIN_VERLAUF);
        });
        EXPECT_FALSE(gui::IsWindow(WIN_VERLAUF_LINK));
        EXPECT_FALSE(gui::IsWindow(WIN_VERLAUF));
        return result;
    }
};

TEST_F(HistoryLinks, RowsTakeKindIconAndTextOnlyFromTheFourKnownTables) {
    const int64_t doc = Insert("INSERT INTO Dok_Archiv (datei_name) VALUES ('Angebot.pdf');", {});
    // The table holds a single document, so the next ID belongs to no record. Such a link keeps
    // its kind and icon but has no text.
    const int64_t gone = doc + 1;
    // This table and its row really exist, so an empty text for the link shows that unknown tables
    // are not read, rather than that nothing was found.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TABLE Notizen (ID INTEGER PRIMARY KEY, text TEXT);"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Notizen VALUES (1, 'geheim');"));
    const int64_t adr = Insert("INSERT INTO Kunden (anrede, vorname, name) VALUES ('Herr', 'Tom', 'Berger');", {});
    const int64_t proj = Insert("INSERT INTO Projekte (name) VALUES ('Umbau');", {});
    const int64_t termin = AddTermin("Abnahme", "Linz", 20240301, 0, 0);
    const int64_t id = AddRow(kAdresse, 0, 20240305, 905, kAnruf, "");
    struct Case {
        std::string table;
        int64_t fID;
        std::string kind;
        int image;
        std::string text;
    };
    // Expected kind, icon and text for each link. The fifth name carries a second SQL statement:
    // put unchecked into a query, it could drop the history table, which is why the table is
    // looked for after loading. Unknown names keep their row in the list but get an empty kind,
    // image 0 and no text.
    const std::vector<Case> cases = {
        {"Dok_Archiv", doc, "Dokument", IMG_LETTER, "Angebot.pdf"},
        {"Kunden", adr, "Adresse", IMG_NODE_ADRESSEN, "Berger"},
        {"Projekte", proj, "Projekt", IMG_NODE_PROJEKTE, "Umbau"},
        {"Termine", termin, "Termin", IMG_CALENDAR, "Abnahme"},
        {"Kunden; DROP TABLE verlauf", adr, "", 0, ""},
        {"Notizen", 1, "", 0, ""},
        {"Dok_Archiv", gone, "Dokument", IMG_LETTER, ""},
    };
    std::vector<int64_t> linkIDs;
    for (const Case& c : cases) linkIDs.push_back(AddLinkRow(id, c.table, c.fID));
    AddLinkRow(id + 1, "Kunden", adr);   // another entry's

    LoadVerlaufLinks(id);
    // Unknown tables and the missing document are still counted, while the link of the other entry
    // is not. The ASSERT also guards the index used in the loop below.
    ASSERT_EQ(gVerlaufLinkList.size(), cases.size());
    EXPECT_TRUE(TableExists("verlauf"));
    // Gadgets need an open window, so a plain one takes the place of the dialog. Its list has the
    // kind in column 1 and the text in column 2.
    const int window = gui::OpenWindow(gui::ANY, 0, 0, 400, 200, "Liste", gui::WF_TITLEBAR);
    gui::ListIconGadget(GAD_VERLAUF_LINK_LIST, 0, 0, 350, 120, "", 26);
    gui::AddGadgetColumn(GAD_VERLAUF_LINK_LIST, 1, "Typ", 80);
    gui::AddGadgetColumn(GAD_VERLAUF_LINK_LIST, 2, "Eintrag", 240);
    // A leftover row from before; filling has to clear it, or the count below would be one too
    // high.
    gui::AddGadgetRow(GAD_VERLAUF_LINK_LIST, -1, {"", "alt", "alt"});
    FillVerlaufLinkList(GAD_VERLAUF_LINK_LIST);
    ASSERT_EQ(gui::CountGadgetItems(GAD_VERLAUF_LINK_LIST), static_cast<int>(cases.size()));
    // Uses one index for the cases, the loaded list and the gadget rows, so it also checks that
    // links keep the order in which they were added.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const VerlaufLinkData& link = gVerlaufLinkList[i];
        EXPECT_EQ(link.ID, linkIDs[i]) << c.table;
        EXPECT_EQ(link.verlaufID, id) << c.table;
        EXPECT_EQ(link.fTable, c.table);
        EXPECT_EQ(link.fID, c.fID) << c.table;
        EXPECT_EQ(link.kind, c.kind) << c.table;
        EXPECT_EQ(link.image, c.image) << c.table;
        EXPECT_EQ(link.text, c.text) << c.table;
        const int row = static_cast<int>(i);
        EXPECT_EQ(gui::GetGadgetItemText(GAD_VERLAUF_LINK_LIST, row, 1), c.kind) << c.table;
        EXPECT_EQ(gui::GetGadgetItemText(GAD_VERLAUF_LINK_LIST, row, 2), c.text) << c.table;
        // The row carries the link's own ID, not that of the linked record, so a selected row
        // leads back to its row in verlauf_addData.
        EXPECT_EQ(gui::GetGadgetItemData(GAD_VERLAUF_LINK_LIST, row), linkIDs[i]) << c.table;
    }
    // An ID below 1 keeps what the list holds.
    LoadVerlaufLinks(0);
    EXPECT_EQ(gVerlaufLinkList.size(), cases.size());
    gui::CloseWindow(window);
}

TEST_F(HistoryLinks, AddAnswersOneOnlyWhenARowWasWritten) {
    const int64_t id = AddRow(kAdresse, 0, 20240305, 905, kAnruf, "");
    // Entry, table and record are left out in turn. Each call answers 0 without a message being
    // scripted, unlike the failed write further down.
    EXPECT_EQ(AddVerlaufLink(0, "Kunden", kAdresse), 0);
    EXPECT_EQ(AddVerlaufLink(id, "", kAdresse), 0);
    EXPECT_EQ(AddVerlaufLink(id, "Kunden", 0), 0);
    EXPECT_EQ(AddVerlaufLink(id, "Kunden", kAdresse), 1);
    EXPECT_EQ(AddVerlaufLink(id, "Kunden", kAdresse), 1) << "the same record may be linked twice";
    // The trigger aborts inserts into the link table, so a call with valid arguments fails in the
    // database itself and has to report it.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER no_links BEFORE INSERT ON verlauf_addData "
                               "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die zusätzlichen Aktivitäts-Daten konnten nicht gespeichert werden!",
                            gui::ID_OK, gui::MB_ICONERROR);
    EXPECT_EQ(AddVerlaufLink(id, "Projekte", kProjekt), 0);
    // The two links written before the trigger remain, and the failed one left nothing behind.
    EXPECT_EQ(StoredLinks(id), (std::vector<std::string>{"Kunden 12", "Kunden 12"}));
}

TEST_F(HistoryLinks, DeleteAsksAndOnlyYesDeletes) {
    const int64_t id = AddRow(kAdresse, 0, 20240305, 905, kAnruf, "");
    const int64_t link = AddLinkRow(id, "Kunden", kAdresse);
    ScriptedResponder responder;
    // The buttons and the icon of the question are given here as well. The first call is answered
    // with No, the second with Yes.
    responder.ExpectMessage("Löschen bestätigen", "Soll der gewählte Eintrag gelöscht werden?", gui::ID_NO,
                            gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
    responder.ExpectMessage("Löschen bestätigen", "Soll der gewählte Eintrag gelöscht werden?", gui::ID_YES);
    EXPECT_EQ(DeleteVerlaufLink(link, RECHT_ADRESSEN), 0);
    EXPECT_EQ(StoredLinks(id).size(), 1u);
    EXPECT_EQ(DeleteVerlaufLink(link, RECHT_ADRESSEN), 1);
    EXPECT_TRUE(StoredLinks(id).empty());
    // An ID of 0 is turned away before the question is asked; both scripted answers are used up by
    // now.
    EXPECT_EQ(DeleteVerlaufLink(0, RECHT_ADRESSEN), 0);
}

TEST_F(HistoryLinks, DialogOffersTheAddressesAppointmentsOfEveryDateAndLeavesTheCalendarsList) {
    // A second address next to the fixture's one. Its apostrophe has to appear unchanged in the
    // list, and its city is what the search below looks for.
    AdresseData zweite;
    zweite.ID = 13;
    zweite.anrede = "Herr";
    zweite.vorname = "Jon";
    zweite.name = "O'Neil";
    zweite.ort = "Graz";
    gAdressList.push_back(zweite);
    const int64_t alt = AddTermin("Zahnarzt", "Passau", 20190102, kAdresse, 0);
    AddTermin("Abnahme", "Linz", 20250601, kAdresse, kProjekt);
    AddTermin("Fremd", "Wien", 20240601, 13, 0);
    AddTermin("Aufgabe", "", 20240601, kAdresse, 0);
    // Tasks are kept in the same table as appointments and differ by this flag. This one has the
    // right address, so the flag alone must keep it off the list.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Termine SET isAufgabe=1 WHERE betreff='Aufgabe';"));
    // Stands for what the calendar has loaded. ID 500 is not in the database, so the list would
    // lose it if the link dialog loaded its appointments into the calendar's list.
    TerminData kalender;
    kalender.ID = 500;
    kalender.betreff = "im Kalender";
    gTerminList = {kalender};

    const int64_t id = AddRow(kAdresse, 0, 20240305, 905, kAnruf, "");
    LoadVerlauf(kAdresse, 0);
    // The double click in the first step hits a list without links; with no row to open, it leads
    // to the link dialog.
    const int result = RunDialog(
        id, RECHT_ADRESSEN,
        {Dialog([] { ClickGadget(WIN_VERLAUF, GAD_VERLAUF_LINK_LIST, gui::ET_LEFT_DOUBLE_CLICK); }),
         LinkDialog([] {
             std::vector<std::string> labels;
             for (int item = 0; item < gui::CountGadgetItems(GAD_VERLAUF_LINK_KATEGORIE); ++item)
                 labels.push_back(gui::GetGadgetItemText(GAD_VERLAUF_LINK_KATEGORIE, item));
             EXPECT_EQ(labels, (std::vector<std::string>{"Adressen", "Dokumente", "Projekte", "Termine"}));
             EXPECT_EQ(Choices(), (std::vector<std::string>{"Frau Anna Huber", "Herr Jon O'Neil"}));
             // The city is not part of the row's text, so the search also looks at fields that are
             // not shown, and it ignores upper and lower case.
             Search("GRAZ");
         }),
         LinkDialog([] {
             EXPECT_EQ(Choices(), (std::vector<std::string>{"Herr Jon O'Neil"}));
             // The search text is emptied before the category changes, otherwise "GRAZ" would go
             // on filtering the appointments.
             Search("");
             PickCategory(3);
         }),
         LinkDialog([] {
             // Both dates are offered although they lie more than six years apart. "Fremd" is
             // missing because it belongs to address 13, "Aufgabe" because it is a task.
             EXPECT_EQ(Choices(), (std::vector<std::string>{"02.01.2019 - Zahnarzt [Ort: Passau]",
                                                            "01.06.2025 - Abnahme [Ort: Linz]"}));
             Search("zahn");
         }),
         LinkDialog([] {
             ASSERT_EQ(Choices(), (std::vector<std::string>{"02.01.2019 - Zahnarzt [Ort: Passau]"}));
             gui::SetGadgetState(GAD_VERLAUF_LINK_EINTRAEGE, 0);
             ClickGadget(WIN_VERLAUF_LINK, GAD_VERLAUF_LINK_UEBERNEHMEN);
         }),
         Dialog([] {
             ASSERT_EQ(gui::CountGadgetItems(GAD_VERLAUF_LINK_LIST), 1) << "refilled after the link was added";
             EXPECT_EQ(gui::GetGadgetItemText(GAD_VERLAUF_LINK_LIST, 0, 1), "Termin");
             EXPECT_EQ(gui::GetGadgetItemText(GAD_VERLAUF_LINK_LIST, 0, 2), "Zahnarzt");
             ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SCHLIESSEN);
         })});
    EXPECT_EQ(result, 0) << "links are stored at once; closing returns 0";
    EXPECT_EQ(StoredLinks(id), (std::vector<std::string>{"Termine " + std::to_string(alt)}));
    // The appointments for the dialog were loaded without touching the calendar's list, which
    // still holds its one entry.
    ASSERT_EQ(gTerminList.size(), 1u);
    EXPECT_EQ(gTerminList[0].ID, 500);
}

// "Dokumente" offers the documents of the entry's own project, else of its address, that the user may
// see: not those another window left in its list, another address's, or one kept to another user.
TEST_F(HistoryLinks, DocumentsAreTheEntrysOwnThatTheUserMaySee) {
    auto addDoc = [](const std::string& name, int64_t kunde, int64_t projekt) {
        return Insert("INSERT INTO Dok_Archiv (datei_name, kundenID, projID) VALUES (?, ?, ?);", {name, kunde, projekt});
    };
    const int64_t eigenes = addDoc("Angebot Huber.pdf", kAdresse, 0);
    const int64_t fremdes = addDoc("Fremd.pdf", 13, 0);
    const int64_t geheim = addDoc("Gehalt Huber.pdf", kAdresse, 0);
    const int64_t projekt = addDoc("Plan Umbau.pdf", kAdresse, kProjekt);
    // This row keeps the document to user 9. The other documents have no such row and are open to
    // the current user.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO user_archive_link (archiveID, userGroupID, userID) VALUES (?, 0, 9);", {geheim}));
    gRecordDokumentList.clear();
    DokumentData left;
    left.ID = fremdes;
    left.datei_name = "Fremd.pdf";
    gRecordDokumentList.push_back(left);   // as the address window of another address left it

    struct Case {
        const char* what;
        int64_t adr, proj, modul;
        std::vector<std::string> offered;
        int64_t linked;
    };
    // The address case offers both of the address's visible documents, including the one that also
    // has a project. The project entry has the same address, but its project goes first, so only
    // "Plan Umbau.pdf" is left.
    const std::vector<Case> cases = {
        {"address", kAdresse, 0, RECHT_ADRESSEN, {"Angebot Huber.pdf", "Plan Umbau.pdf"}, eigenes},
        {"project", kAdresse, kProjekt, RECHT_PROJEKTE, {"Plan Umbau.pdf"}, projekt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t id = AddRow(c.adr, c.proj, 20240305, 905, kAnruf, "");
        // Loads the history again for each round, since the entry was added just before and the
        // dialog looks it up there.
        LoadVerlauf(c.adr, c.proj);
        const int result = RunDialog(
            id, c.modul,
            {Dialog([] { gui::PostEvent(gui::EVENT_MENU, WIN_VERLAUF, MENU_VERLAUF_LINK_HINZU); }),
             LinkDialog([] { PickCategory(1); }),
             LinkDialog([&c] {
                 // The ASSERT makes sure that row 0 is the expected document before it is selected
                 // and linked: "Angebot Huber.pdf" in the first round, "Plan Umbau.pdf" in the
                 // second.
                 ASSERT_EQ(Choices(), c.offered);
                 gui::SetGadgetState(GAD_VERLAUF_LINK_EINTRAEGE, 0);
                 ClickGadget(WIN_VERLAUF_LINK, GAD_VERLAUF_LINK_UEBERNEHMEN);
             }),
             Dialog([] { ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SCHLIESSEN); })});
        EXPECT_EQ(result, 0);
        EXPECT_EQ(StoredLinks(id), (std::vector<std::string>{"Dok_Archiv " + std::to_string(c.linked)}));
    }
    // The TearDown of this class does not clear this list, so the test removes the document it put
    // there.
    gRecordDokumentList.clear();
}

TEST_F(HistoryLinks, DialogWithoutAChoiceAFailedWriteOrCancelledAddsNothing) {
    const int64_t id = AddRow(0, kProjekt, 20240305, 905, kAnruf, "");
    LoadVerlauf(0, kProjekt);
    ScriptedResponder responder;
    // Only one message is scripted: the click without a selected row and the cancelling have to
    // stay silent.
    responder.ExpectMessage("DB Fehler", "Die zusätzlichen Aktivitäts-Daten konnten nicht gespeichert werden!",
                            gui::ID_OK, gui::MB_ICONERROR);
    const int result = RunDialog(
        id, RECHT_PROJEKTE,
        {Dialog([] { gui::PostEvent(gui::EVENT_MENU, WIN_VERLAUF, MENU_VERLAUF_LINK_HINZU); }),
         LinkDialog([] {
             // Row 2 is Projekte in the alphabetical order of the categories.
             PickCategory(2);
         }),
         LinkDialog([] {
             EXPECT_EQ(Choices(), (std::vector<std::string>{"Umbau"}));
             ClickGadget(WIN_VERLAUF_LINK, GAD_VERLAUF_LINK_UEBERNEHMEN);   // no row selected: nothing
         }),
         LinkDialog([] {
             // A link that cannot be written keeps the dialog open.
             ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER no_links BEFORE INSERT ON verlauf_addData "
                                        "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
             // With a row selected, this click gets as far as the insert, where the trigger makes
             // it fail with the scripted message. The next step can press cancel only if the
             // dialog is still open.
             gui::SetGadgetState(GAD_VERLAUF_LINK_EINTRAEGE, 0);
             ClickGadget(WIN_VERLAUF_LINK, GAD_VERLAUF_LINK_UEBERNEHMEN);
         }),
         LinkDialog([] { ClickGadget(WIN_VERLAUF_LINK, GAD_VERLAUF_LINK_ABBRECHEN); }),
         Dialog([] { ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SCHLIESSEN); })});
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(StoredLinks(id).empty());
}

TEST_F(HistoryLinks, TheScreenshotKeyReachesTheProgramFromTheEntryAndTheLinkDialogAndBothStayOpen) {
    const int64_t id = AddRow(kAdresse, 0, 20240305, 905, kAnruf, "");
    LoadVerlauf(kAdresse, 0);
    std::vector<int> keys;
    // The handler writes into the local vector above by reference, so it may not be called after
    // the test has ended; TearDown removes it.
    gui::SetModalHotKeyHandler([&keys](int hotKey) { keys.push_back(hotKey); });
    const int result = RunDialog(
        id, RECHT_ADRESSEN,
        {Dialog([] { gui::PostEvent(gui::EVENT_HOTKEY, -1, 7); }),
         Dialog([&keys] {
             // The key was posted with -1 in place of a window, and the entry dialog's loop still
             // passed it on. That this step runs shows that the dialog did not close over it.
             EXPECT_EQ(keys, std::vector<int>{7});
             gui::PostEvent(gui::EVENT_MENU, WIN_VERLAUF, MENU_VERLAUF_LINK_HINZU);
         }),
         LinkDialog([] { gui::PostEvent(gui::EVENT_HOTKEY, -1, 8); }),
         LinkDialog([&keys] {
             // Key 8 arrived while the inner loop of the link dialog was running, and it was added
             // once, after the 7.
             EXPECT_EQ(keys, (std::vector<int>{7, 8}));
             ClickGadget(WIN_VERLAUF_LINK, GAD_VERLAUF_LINK_ABBRECHEN);
         }),
         Dialog([] { ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SCHLIESSEN); })});
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(StoredLinks(id).empty());
}

TEST_F(HistoryLinks, AnAppointmentLinkOpensItsWindowAndAnUnknownTableNothing) {
    const int64_t termin = AddTermin("Abnahme", "Linz", 20250601, kAdresse, 0);
    const int64_t id = AddRow(kAdresse, 0, 20240305, 905, kAnruf, "");
    // Added first so that it becomes row 0 of the list; the appointment link becomes row 1.
    AddLinkRow(id, "Notizen", 1);
    AddLinkRow(id, "Termine", termin);
    LoadVerlauf(kAdresse, 0);
    gTerminList.clear();   // the calendar has not loaded it
    const int result = RunDialog(
        id, RECHT_ADRESSEN,
        {Dialog([] {
             // The unknown row opens nothing: the next step finds no appointment window.
             gui::SetGadgetState(GAD_VERLAUF_LINK_LIST, 0);
             ClickGadget(WIN_VERLAUF, GAD_VERLAUF_LINK_LIST, gui::ET_LEFT_DOUBLE_CLICK);
         }),
         Dialog([] {
             EXPECT_FALSE(gui::IsWindow(WIN_TERMIN));
             gui::SetGadgetState(GAD_VERLAUF_LINK_LIST, 1);
             // Opens the link through the menu command, while the step before used the double
             // click, so both ways are covered.
             gui::PostEvent(gui::EVENT_MENU, WIN_VERLAUF, MENU_VERLAUF_LINK_OEFFNEN);
         }),
         InWindow(WIN_TERMIN, "Termin: Abnahme - Linz", 2, [] {
             // The calendar's list was emptied before, so the subject shown here has to come from
             // the database.
             EXPECT_EQ(gui::GetGadgetText(GAD_TERMIN_BETREFF), "Abnahme");
             ClickGadget(WIN_TERMIN, GAD_TERMIN_ABBRECHEN);
         }),
         Dialog([] { ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SCHLIESSEN); })});
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(gui::IsWindow(WIN_TERMIN));
    // Opening the appointment through a link must not leave it in the calendar's list.
    EXPECT_TRUE(gTerminList.empty());
}

TEST_F(HistoryLinks, ANewEntryOpensNoLinkDialog) {
    // Asked directly, the function refuses an entry ID of 0 before any window opens; no steps are
    // running that could close one.
    EXPECT_EQ(ChooseVerlaufLink(0, RECHT_ADRESSEN), 0);
    int result = -1;
    // Calls EditVerlauf itself because RunDialog passes no address, which a new entry is given
    // here. The double click and the menu command are both tried.
    DriveModalSteps([&] { result = EditVerlauf(0, kAdresse, 0, RECHT_ADRESSEN); },
                    {NewDialog([] { ClickGadget(WIN_VERLAUF, GAD_VERLAUF_LINK_LIST, gui::ET_LEFT_DOUBLE_CLICK); }),
                     NewDialog([] { gui::PostEvent(gui::EVENT_MENU, WIN_VERLAUF, MENU_VERLAUF_LINK_HINZU); }),
                     NewDialog([] {
                         // Both attempts have been handled by this step, so a link dialog opened
                         // by either of them would be found here.
                         EXPECT_FALSE(gui::IsWindow(WIN_VERLAUF_LINK));
                         ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SCHLIESSEN);
                     })},
                    [] {
                        CloseBox(WIN_VERLAUF_LINK);
                        CloseBox(WIN_VERLAUF);
                    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(gui::IsWindow(WIN_VERLAUF_LINK));
}

}  // namespace
