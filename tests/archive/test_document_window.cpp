// "Ablage Datei bearbeiten": what it shows of a document, what it writes back, the refusals that keep it
// open, the folders that follow a new address or project, and what rights and access allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/numbers/gadgets_archive_access.h"
#include "document_window_fixture.h"
#include "scripted_responder.h"

namespace {

// Plays a user in the document window through Edit and reads the outcome from the table through
// RowOf. EditDokument takes the document from gDokumentList, so a test that changes rows directly
// has to call LoadList before it opens the window.
class DocumentWindow : public DocumentWindowFixture {
protected:
    void SetUp() override {
        DocumentWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        // 1 fully assigned with type 4; 2 without assignments and with the deleted type 7.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv (ID, datei_name, archiv_name, datei_datum, import_datum, "
                                   "datei_size, kundenID, projID, projAktenID, kundenAktenID, subArchivID, docTypID) "
                                   "VALUES (1, 'b.pdf', '00000001.pdf', '01.01.2026 08:00:00', '02.01.2026 09:30:00', "
                                   "900, 10, 20, 6, 5, 2, 4), (2, 'a.docx', '00000002.docx', '03.01.2026 08:00:00', "
                                   "'04.01.2026 09:30:00', 10, 0, 0, 0, 0, 0, 7);"));
        // Follows the INSERT, because the list is a copy of the rows as they were when it was
        // loaded.
        LoadList();
    }
    static void LoadList() { ASSERT_TRUE(QueryDokumente("Dok_Archiv.ID>0 ORDER BY Dok_Archiv.ID;", {}, gDokumentList)); }
    // Runs the window with the given steps and returns what EditDokument returned: 1 after a save,
    // 0 after a cancel or refusal. It also checks for each run that the window is closed and that
    // its select fields are no longer registered.
    static int Edit(int64_t docID, const std::vector<Step>& steps) {
        int result = -1;
        DriveModalSteps([&] { result = EditDokument(docID); }, steps, [] { CloseBox(WIN_DOKUMENT_EDIT); });
        EXPECT_FALSE(gui::IsWindow(WIN_DOKUMENT_EDIT));
        EXPECT_TRUE(gSelectGadgetList.empty()) << "select fields left behind";
        return result;
    }
    // A negative state means that no entry is selected and gives "". That differs from "keine
    // Auswahl", which is an entry of its own.
    static std::string TypeShown() {
        const int64_t item = gui::GetGadgetState(GAD_DOKUMENT_EDIT_TYP);
        return item < 0 ? "" : gui::GetGadgetItemText(GAD_DOKUMENT_EDIT_TYP, static_cast<int>(item));
    }
    // datei_name, datei_datum, kundenID, kundenAktenID, projID, projAktenID, subArchivID, docTypID
    using Row = std::tuple<std::string, std::string, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t>;
    // A row that does not exist comes back as empty texts and zeros without failing the test, so a
    // caller that expects a row has to compare its contents. The order of the columns is that of
    // Row, whose positions the tests use with std::get.
    static Row RowOf(int64_t docID) {
        Row row;
        EXPECT_TRUE(DB_Query(gDB, "SELECT datei_name, datei_datum, kundenID, kundenAktenID, projID, projAktenID, "
                                  "subArchivID, docTypID FROM Dok_Archiv WHERE ID=?;", {docID}));
        if (DB_NextRow(gDB))
            row = {DB_GetText(gDB, 0), DB_GetText(gDB, 1), DB_GetInt(gDB, 2), DB_GetInt(gDB, 3), DB_GetInt(gDB, 4),
                   DB_GetInt(gDB, 5), DB_GetInt(gDB, 6), DB_GetInt(gDB, 7)};
        DB_Finish(gDB);
        return row;
    }
};

TEST_F(DocumentWindow, ShowsTheDocumentAndWritesBackWhatTheFieldsHold) {
    // Nothing is scripted, as neither saving nor clearing a field should bring up a message.
    ScriptedResponder noMessages;
    const int saved = Edit(1, {Check([] {
                                   EXPECT_EQ(gui::GetWindowTitle(WIN_DOKUMENT_EDIT), "Ablage Datei bearbeiten");
                                   EXPECT_EQ(gui::GetGadgetText(GAD_DOKUMENT_DATEI), "b.pdf");
                                   EXPECT_EQ(gui::GetGadgetText(GAD_DOKUMENT_DATEI_DATUM), "01.01.2026 08:00:00");
                                   EXPECT_EQ(gui::GetGadgetText(GAD_DOKUMENT_IMPORT_DATUM), "02.01.2026 09:30:00");
                                   EXPECT_TRUE(gui::IsGadgetDisabled(GAD_DOKUMENT_DATEI_DATUM));
                                   EXPECT_TRUE(gui::IsGadgetDisabled(GAD_DOKUMENT_IMPORT_DATUM));
                                   EXPECT_EQ(TypeShown(), "Angebot");
                                   // A select field is compared as a pair of the stored ID and the
                                   // text shown for it; without a choice that is 0 and the prompt.
                                   EXPECT_EQ(FieldOf(GAD_DOKUMENT_ADRESSE), (Field{10, "Herr Berger, Tom"}));
                                   EXPECT_EQ(FieldOf(GAD_DOKUMENT_ADRESS_AKTE), (Field{5, "Verträge"}));
                                   EXPECT_EQ(FieldOf(GAD_DOKUMENT_PROJEKT), (Field{20, "Umbau Nord"}));
                                   EXPECT_EQ(FieldOf(GAD_DOKUMENT_PROJEKT_AKTE), (Field{6, "Pläne"}));
                                   EXPECT_EQ(FieldOf(GAD_DOKUMENT_ZWEIG), (Field{2, "2024"}));
                                   // 6 is a folder of project 20 and 9 a global one, so both can
                                   // be chosen for this project.
                                   EXPECT_EQ(LoadedFolders(), (std::vector<int64_t>{6, 9}));
                                   // Typed with an apostrophe and blanks around it; the row must
                                   // end up with exactly "O'Neil.pdf".
                                   gui::SetGadgetText(GAD_DOKUMENT_DATEI, "  O'Neil.pdf ");
                               }),
                               Choose(GAD_DOKUMENT_ZWEIG, 3), Clear(GAD_DOKUMENT_PROJEKT),
                               Check([] {
                                   EXPECT_EQ(FieldOf(GAD_DOKUMENT_ZWEIG), (Field{3, "Alt"}));
                                   EXPECT_EQ(FieldOf(GAD_DOKUMENT_PROJEKT), (Field{0, "Projekt auswählen ..."}));
                                   // Just the project was cleared. Its folder goes with it, and
                                   // the loaded folders become empty, since without a project
                                   // there is nothing to choose from.
                                   EXPECT_EQ(FieldOf(GAD_DOKUMENT_PROJEKT_AKTE), (Field{0, "Projekt-Akte auswählen ..."}));
                                   EXPECT_EQ(LoadedFolders(), std::vector<int64_t>{});
                               }),
                               Clear(GAD_DOKUMENT_ZWEIG),
                               Check([] { EXPECT_EQ(FieldOf(GAD_DOKUMENT_ZWEIG), (Field{0, "DMS-Zweig auswählen ..."})); }),
                               Choose(GAD_DOKUMENT_ZWEIG, 3), Press(GAD_DOKUMENT_UEBERNEHMEN)});
    EXPECT_EQ(saved, 1);
    // The address, its folder and the type were not touched and keep 10, 5 and 4. The project and
    // its folder are 0 after the clearing, and the branch is 3 because it was chosen again after
    // being cleared.
    EXPECT_EQ(RowOf(1), Row("O'Neil.pdf", "01.01.2026 08:00:00", 10, 5, 0, 0, 3, 4));

    // A type that was deleted meanwhile shows as none and is saved as none.
    const int savedWithoutType =
        Edit(2, {Check([] {
                     // Type 7 is not among the existing types, so the window falls back to the
                     // entry for none.
                     EXPECT_EQ(TypeShown(), "keine Auswahl");
                     EXPECT_EQ(FieldOf(GAD_DOKUMENT_ADRESSE), (Field{0, "Adresse auswählen ..."}));
                     EXPECT_EQ(FieldOf(GAD_DOKUMENT_ADRESS_AKTE), (Field{0, "Adress-Akte auswählen ..."}));
                     EXPECT_EQ(FieldOf(GAD_DOKUMENT_ZWEIG), (Field{0, "DMS-Zweig auswählen ..."}));
                 }),
                 Press(GAD_DOKUMENT_UEBERNEHMEN)});
    EXPECT_EQ(savedWithoutType, 1);
    // Position 7 is docTypID: saving without touching the field turns the stale 7 into 0.
    EXPECT_EQ(std::get<7>(RowOf(2)), 0);
}

TEST_F(DocumentWindow, RefusedSavesKeepTheWindowOpenAndTheRowAsItWas) {
    struct Case {
        std::string what;
        std::string name;
        // Deletes row 1 while the window is open, so the save finds nothing left to update.
        bool deleteRow;
        std::string title, text;
        int icon;
    };
    const Case cases[] = {
        {"blank name", "   ", false, "Hinweis", "Bitte geben Sie einen gültigen Dateinamen ein!", gui::MB_ICONINFORMATION},
        {"row deleted meanwhile", "neu.pdf", true, "DB Fehler",
         "Der Eintrag konnte nicht gespeichert werden!\rDer Eintrag existiert nicht mehr.", gui::MB_ICONERROR},
    };
    // The order counts: the second case removes row 1 for good, so the blank name has to be tried
    // before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Row before = RowOf(1);
        ScriptedResponder responder;
        responder.ExpectMessage(c.title, c.text, gui::ID_OK, c.icon);
        // The third step proves that the refusal kept the window open, since Cancel can only be
        // pressed there. It also makes the result 0.
        const int result = Edit(1, {Check([&] {
                                        gui::SetGadgetText(GAD_DOKUMENT_DATEI, c.name);
                                        if (c.deleteRow) {
                                            ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Dok_Archiv WHERE ID=1;"));
                                        }
                                    }),
                                    Press(GAD_DOKUMENT_UEBERNEHMEN), Press(GAD_DOKUMENT_ABBRECHEN)});
        EXPECT_EQ(result, 0);
        // Nothing may be left in the script; otherwise the expected refusal was never shown.
        EXPECT_EQ(responder.Pending(), 0u);
        if (!c.deleteRow) {
            EXPECT_EQ(RowOf(1), before);
        }
        // Saving must not bring the deleted document back as a new row under the name just typed.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv WHERE datei_name='neu.pdf';"), 0);
    }
}

TEST_F(DocumentWindow, AnotherAddressOrProjectKeepsOnlyAGlobalFolder) {
    // The field is the address or project to change and folderField the folder that depends on it;
    // folder is the value stored before the window opens and folderAfter the one expected in the
    // window and in the row.
    struct Case {
        std::string what;
        int field, folderField;
        int64_t folder, choice;   // choice 0: the chooser is cancelled
        int64_t folderAfter;
    };
    // Folder 5 belongs to address 10 and folder 6 to project 20, while 8 and 9 are global. A
    // folder bound to one record falls back to 0 when another record is chosen, a global one
    // stays, and a cancelled chooser changes nothing.
    const Case cases[] = {
        {"address 10 -> 12, folder of 10", GAD_DOKUMENT_ADRESSE, GAD_DOKUMENT_ADRESS_AKTE, 5, 12, 0},
        {"address 10 -> 12, global folder", GAD_DOKUMENT_ADRESSE, GAD_DOKUMENT_ADRESS_AKTE, 8, 12, 8},
        {"address chooser cancelled", GAD_DOKUMENT_ADRESSE, GAD_DOKUMENT_ADRESS_AKTE, 5, 0, 5},
        {"project 20 -> 21, folder of 20", GAD_DOKUMENT_PROJEKT, GAD_DOKUMENT_PROJEKT_AKTE, 6, 21, 0},
        {"project 20 -> 21, global folder", GAD_DOKUMENT_PROJEKT, GAD_DOKUMENT_PROJEKT_AKTE, 9, 21, 9},
    };
    // A folder is dropped without a question or a notice, so no message is scripted.
    ScriptedResponder noMessages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the folder under test and puts 0 in the other one, so that each case starts with a
        // single folder.
        ASSERT_TRUE(DB_Update(gDB, "UPDATE Dok_Archiv SET kundenAktenID=?, projAktenID=? WHERE ID=1;",
                              {c.folderField == GAD_DOKUMENT_ADRESS_AKTE ? c.folder : 0,
                               c.folderField == GAD_DOKUMENT_PROJEKT_AKTE ? c.folder : 0}));
        // Without reloading, the window would still open with the folder from the earlier list.
        LoadList();
        const Row before = RowOf(1);
        const int64_t recordBefore = c.field == GAD_DOKUMENT_ADRESSE ? std::get<2>(before) : std::get<4>(before);
        // With choice 0 the chooser is cancelled, so the field must keep the value read from the
        // row.
        const int64_t recordAfter = c.choice > 0 ? c.choice : recordBefore;
        const int result = Edit(1, {c.choice > 0 ? Choose(c.field, c.choice) : Cancel(c.field), Check([&] {
                                        // Checked before saving: the folder has to follow at once
                                        // in the open window, not just when the row is written.
                                        EXPECT_EQ(SelectGadget_GetValue(c.field), recordAfter);
                                        EXPECT_EQ(SelectGadget_GetValue(c.folderField), c.folderAfter);
                                    }),
                                    Press(GAD_DOKUMENT_UEBERNEHMEN)});
        // This holds for the cancelled chooser too, as it ends only the chooser and the document
        // itself is still saved.
        EXPECT_EQ(result, 1);
        const Row row = RowOf(1);
        // Position 3 is the address folder and position 5 the project folder.
        EXPECT_EQ(c.folderField == GAD_DOKUMENT_ADRESS_AKTE ? std::get<3>(row) : std::get<5>(row), c.folderAfter);
    }
}

TEST_F(DocumentWindow, RightsAndAccessDecideWhatOpensAndWhatCanBeChanged) {
    // Right letters by module number: 8 archive, 9 branches, 10 archive addresses, 11 archive projects.
    auto rights = [](char archiv, char zweige, char adressen, char projekte) {
        std::string r(19, 'x');
        // Module numbers count from 1, hence the -1. For example, rights('r', '-', 'r', 'x') gives
        // 'r', '-', 'r' at positions 7 to 9 and 'x' everywhere else.
        r[RECHT_ARCHIV - 1] = archiv, r[RECHT_ARCHIV_ZWEIGE - 1] = zweige;
        r[RECHT_ARCHIV_ADRESSEN - 1] = adressen, r[RECHT_ARCHIV_PROJEKTE - 1] = projekte;
        return r;
    };
    struct Case {
        std::string what;
        std::string rights;
        int64_t docID;
        std::string title, text;   // the refusal; "" opens the window
        std::vector<int> disabled;
    };
    // An 'r' for the archive disables saving but still lets the window open, whereas '-' refuses
    // it. An 'r' for the archive addresses leaves their fields usable; it takes '-' to disable
    // them.
    const Case cases[] = {
        {"read-only archive, no branch right", rights('r', '-', 'r', 'x'), 1, "", "", {GAD_DOKUMENT_UEBERNEHMEN, GAD_DOKUMENT_ZWEIG}},
        {"no archive-address or -project right", rights('x', 'x', '-', '-'), 1, "", "",
         {GAD_DOKUMENT_ADRESSE, GAD_DOKUMENT_ADRESS_AKTE, GAD_DOKUMENT_PROJEKT, GAD_DOKUMENT_PROJEKT_AKTE}},
        {"no archive right", rights('-', 'x', 'x', 'x'), 1, "Fehlende Berechtigung", "dieses Modul zu nutzen!", {}},
        {"another user's private document", rights('x', 'x', 'x', 'x'), 2, "Fehlende Berechtigung",
         "Sie haben nicht die Berechtigung, diese Datei zu öffnen bzw. zu bearbeiten!", {}},
    };
    // Document 2 becomes private to user 7, while the cases run as user 5. Full module rights do
    // not help there, as the last case shows.
    Restrict(2, 0, 7);
    // The cases compare each of these fields with their disabled list, so a field that is disabled
    // without need fails as well as one that stays usable.
    const std::vector<int> all = {GAD_DOKUMENT_UEBERNEHMEN, GAD_DOKUMENT_ADRESSE, GAD_DOKUMENT_ADRESS_AKTE,
                                  GAD_DOKUMENT_PROJEKT, GAD_DOKUMENT_PROJEKT_AKTE, GAD_DOKUMENT_ZWEIG};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogIn(5, "2");
        // Set after the login, so that the letters of the case are the ones in force when the
        // window opens.
        gNutzerRechte = c.rights;
        ScriptedResponder responder;
        if (!c.title.empty()) {
            responder.ExpectMessage(c.title, c.text, gui::ID_OK, gui::MB_ICONERROR);
            // No steps are given because a refusal comes before any window is opened.
            EXPECT_EQ(Edit(c.docID, {}), 0);
            continue;
        }
        const int result = Edit(c.docID, {Check([&] {
                                              for (int gadget : all) {
                                                  const bool off = std::find(c.disabled.begin(), c.disabled.end(),
                                                                             gadget) != c.disabled.end();
                                                  EXPECT_EQ(gui::IsGadgetDisabled(gadget), off) << gadget;
                                              }
                                          }),
                                          Press(GAD_DOKUMENT_ABBRECHEN)});
        EXPECT_EQ(result, 0);
    }
    // A document that is not in the list it is opened from.
    LogOff();
    // Row 1 is still in the table. The message therefore shows that the document is looked up in
    // the list and is not fetched from the database when missing there.
    gDokumentList.clear();
    ScriptedResponder responder;
    responder.ExpectMessage("Fehler", "Der Eintrag mit der ID [1] konnte nicht geladen werden!", gui::ID_OK, gui::MB_OK);
    EXPECT_EQ(Edit(1, {}), 0);
}

}  // namespace
