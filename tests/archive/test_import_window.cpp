// "Datei in DMS importieren": presets from the archive tree, the refusal without an assignment, and the
// import of several files of which one is bad.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "archive/archive.h"
#include "archive/document_window.h"
#include "core/numbers/main_window.h"
#include "document_window_fixture.h"
#include "platform/gui/gui_changes.h"
#include "scripted_responder.h"

namespace {

// Runs the modal import window with scripted user input and compares its result, fields, database
// rows and archive files with what was entered. Open carries each run: it hands files and preset
// ids to the window, plays the steps while the window blocks, then checks that the window and its
// select fields are gone. Fields are read from inside a step, because they vanish with the window.
// The derived page fixture adds a tree and a document list, so that the refresh after an import
// can be followed too.
class ImportWindow : public DocumentWindowFixture {
protected:
    static int Open(const std::vector<std::string>& files, int64_t kundenID, int64_t projID, int64_t zweigID,
                    const std::vector<Step>& steps) {
        // Neither 0 nor 1, the two results the tests expect, so a call that never returned cannot
        // pass for a cancelled or a completed import.
        int result = -1;
        DriveModalSteps([&] { result = OpenDokumentImportWindow(files, kundenID, projID, zweigID); }, steps,
                        [] { CloseBox(WIN_DOKUMENT_EDIT); });
        EXPECT_FALSE(gui::IsWindow(WIN_DOKUMENT_EDIT));
        EXPECT_TRUE(gSelectGadgetList.empty()) << "select fields left behind";
        return result;
    }
    static std::vector<std::string> FilesShown() {
        std::vector<std::string> files;
        for (int row = 0; row < gui::CountGadgetItems(GAD_DOKUMENT_DATEIEN); ++row)
            files.push_back(gui::GetGadgetItemText(GAD_DOKUMENT_DATEIEN, row));
        return files;
    }
};

TEST_F(ImportWindow, PresetsComeFromTheTreeNode) {
    struct Case {
        std::string what;
        int64_t kundenID, projID, zweigID;
        Field adresse, projekt, zweig;
        std::vector<int64_t> loadedFolders;
    };
    // A field is compared as id and text together: 0 goes with the prompt, 10 with "Herr Berger,
    // Tom". A preset id whose text was not updated therefore fails.
    const Field noAdresse{0, "Adresse auswählen ..."}, noProjekt{0, "Projekt auswählen ..."},
        noZweig{0, "DMS-Zweig auswählen ..."};
    const Case cases[] = {
        {"address", 10, 0, 0, {10, "Herr Berger, Tom"}, noProjekt, noZweig, {}},
        {"project", 0, 20, 0, noAdresse, {20, "Umbau Nord"}, noZweig, {6, 9}},
        {"branch", 0, 0, 3, noAdresse, noProjekt, {3, "Alt"}, {}},
        {"top node", 0, 0, 0, noAdresse, noProjekt, noZweig, {}},
    };
    const std::vector<std::string> files = {source_ + "a.pdf", source_ + "b.pdf"};
    ScriptedResponder noMessages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is global and outlives the window. Without clearing it, the folders 6 and 9
        // from the "project" case could still be there in the "branch" case, which expects none.
        gProjektAkten.clear();
        const int result = Open(files, c.kundenID, c.projID, c.zweigID, {Check([&] {
                                    EXPECT_EQ(gui::GetWindowTitle(WIN_DOKUMENT_EDIT), "Datei in DMS importieren");
                                    EXPECT_EQ(FilesShown(), files);
                                    EXPECT_EQ(FieldOf(GAD_DOKUMENT_ADRESSE), c.adresse);
                                    EXPECT_EQ(FieldOf(GAD_DOKUMENT_ADRESS_AKTE), (Field{0, "Adress-Akte auswählen ..."}));
                                    EXPECT_EQ(FieldOf(GAD_DOKUMENT_PROJEKT), c.projekt);
                                    EXPECT_EQ(FieldOf(GAD_DOKUMENT_PROJEKT_AKTE), (Field{0, "Projekt-Akte auswählen ..."}));
                                    EXPECT_EQ(FieldOf(GAD_DOKUMENT_ZWEIG), c.zweig);
                                    EXPECT_EQ(LoadedFolders(), c.loadedFolders);
                                }),
                                Press(GAD_DOKUMENT_ABBRECHEN)});
        EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv;"), 0);
}

TEST_F(ImportWindow, WithoutAddressProjectOrBranchNothingIsImportedAndTheWindowStays) {
    const std::string file = Source("a.pdf", "%PDF");
    ScriptedResponder responder;
    // One text for both refusals: first with nothing set, then with the folders 8 and 9 set,
    // because a folder without its address or project is no assignment.
    const char* kHint = "Bitte geben Sie mindestens eine Zuordnung an für die Datei(en) an!";
    responder.ExpectMessage("Fehler", kHint, gui::ID_OK, gui::MB_ICONERROR);
    responder.ExpectMessage("Fehler", kHint, gui::ID_OK, gui::MB_ICONERROR);
    // The window has to survive both refusals, since the later steps still work on it. Closing it
    // with "Nein" gives the same 0 as the cancel button.
    const int result = Open({file}, 0, 0, 0,
                            {Press(GAD_DOKUMENT_UEBERNEHMEN),
                             // Folders alone: no chooser offers a folder before its record, so they are set.
                             Check([] {
                                 SetDokumentAdressAkteField(8);
                                 SetDokumentProjektAkteField(9);
                             }),
                             Press(GAD_DOKUMENT_UEBERNEHMEN),
                             Check([] { EXPECT_EQ(SelectGadget_GetValue(GAD_DOKUMENT_ADRESS_AKTE), 8); }),
                             // The folders set are the user's choice: the close box asks, "Nein" drops it.
                             InAnyDokumentWindow([&responder] {
                                 responder.ExpectMessage(gui::kSaveChangesTitle, "Das Dokument wurde geändert.", gui::ID_NO);
                                 CloseBox(WIN_DOKUMENT_EDIT);
                             })});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv;"), 0);
    EXPECT_TRUE(ArchiveFiles().empty());
}

TEST_F(ImportWindow, EveryGoodFileIsImportedWithTheSameAssignmentsAndNoType) {
    // The empty file stands between two good ones, so c.txt is imported only if the run goes on
    // after a failure.
    const std::vector<std::string> files = {Source("a.pdf", "%PDF-1.4"), Source("leer.txt", ""), Source("c.txt", "abc")};
    ScriptedResponder responder;
    responder.ExpectMessage("Fehler", "Ungültiger Dateigröße [0]", gui::ID_OK, gui::MB_ICONERROR);
    // Branch 3 comes in as the preset, the other four values are chosen in the window. Address 10
    // comes before its folder 5 and project 20 before its folder 6, because a folder is not
    // offered before its record.
    const int result = Open(files, 0, 0, 3,
                            {Choose(GAD_DOKUMENT_ADRESSE, 10), Choose(GAD_DOKUMENT_ADRESS_AKTE, 5),
                             Choose(GAD_DOKUMENT_PROJEKT, 20), Choose(GAD_DOKUMENT_PROJEKT_AKTE, 6),
                             Press(GAD_DOKUMENT_UEBERNEHMEN)});
    // 1 although one of the three files failed: the result does not promise that each file
    // succeeded.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(responder.Pending(), 0u);

    // datei_name, kundenID, kundenAktenID, projID, projAktenID, subArchivID, docTypID
    using Row = std::tuple<std::string, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t>;
    std::vector<Row> rows;
    ASSERT_TRUE(DB_Query(gDB, "SELECT datei_name, kundenID, kundenAktenID, projID, projAktenID, subArchivID, docTypID "
                              "FROM Dok_Archiv ORDER BY ID;"));
    while (DB_NextRow(gDB))
        rows.emplace_back(DB_GetText(gDB, 0), DB_GetInt(gDB, 1), DB_GetInt(gDB, 2), DB_GetInt(gDB, 3),
                          DB_GetInt(gDB, 4), DB_GetInt(gDB, 5), DB_GetInt(gDB, 6));
    DB_Finish(gDB);
    // Both rows carry address 10, folder 5, project 20, folder 6 and branch 3; the last value is 0
    // because no document type was chosen.
    EXPECT_EQ(rows, (std::vector<Row>{{"a.pdf", 10, 5, 20, 6, 3, 0}, {"c.txt", 10, 5, 20, 6, 3, 0}}));
    EXPECT_EQ(ArchiveFiles().size(), 2u);

    // Both are listed for the branch.
    std::vector<DokumentData> listed;
    ASSERT_TRUE(QueryDokumente("Dok_Archiv.subArchivID=? ORDER BY Dok_Archiv.ID;", {3}, listed));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].datei_name, "a.pdf");
    EXPECT_EQ(listed[1].datei_name, "c.txt");
}

// The archive page as the main window holds it: the tree and the list of the selected node's documents.
class ImportFromThePage : public ImportWindow {
protected:
    static constexpr int kPageWindow = 901;
    void SetUp() override {
        ImportWindow::SetUp();
        // A failed ASSERT in the base SetUp ends only that function, so it has to be checked here
        // before gadgets are built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        gui::OpenWindow(kPageWindow, 0, 0, 900, 400, "Archiv", gui::WF_TITLEBAR);
        gui::TreeGadget(GAD_DMS_TREE, 5, 5, 200, 390, gui::TREE_ALWAYS_SHOW_SELECTION);
        // This call makes column 0, narrow and without a title, so the titled columns start at 1
        // and the file name is in column 1, where Listed() reads it.
        gui::ListIconGadget(GAD_DMS_LIST, 215, 5, 675, 390, "", 26, gui::LI_FULL_ROW_SELECT);
        int column = 1;
        for (const char* title : {"Datei-Name", "Adresse", "Projekt", "Dokumententyp", "Größe", "Datum"})
            gui::AddGadgetColumn(GAD_DMS_LIST, column++, title, 100);
    }
    void TearDown() override {
        gui::CloseWindow(kPageWindow);
        ImportWindow::TearDown();
    }
    static std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (int row = 0; row < gui::CountGadgetItems(GAD_DMS_LIST); ++row)
            names.push_back(gui::GetGadgetItemText(GAD_DMS_LIST, row, 1));
        return names;
    }
};

// Files dropped while the top node "ABLAGE / DMS" shows, or no node is selected (the page as it
// opens), are listed once imported, as the main window refreshes after the window; F9 lists what
// another workplace imported.
TEST_F(ImportFromThePage, ImportedFilesAreListedWithTheTopNodeOrNoNodeSelected) {
    ASSERT_GT(ImportDokument(Source("alt.pdf", "%PDF alt"), 12, 0, 0, 0, 0, 0), 0);
    LoadDokumentList(0, 0, 0);   // the page opens
    RefreshDokumentView(0);
    ASSERT_EQ(gui::GetGadgetItemText(GAD_DMS_TREE, 0), "ABLAGE / DMS");
    ASSERT_EQ(Listed(), std::vector<std::string>{"alt.pdf"});
    const struct {
        const char* what;
        int node;
        std::string file;
        std::vector<std::string> listed;
    } cases[] = {
        {"no node", -1, "neu1.pdf", {"alt.pdf", "neu1.pdf"}},
        {"top node", 0, "neu2.pdf", {"alt.pdf", "neu1.pdf", "neu2.pdf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gui::SetGadgetState(GAD_DMS_TREE, c.node);
        // Started at -1 so that an id the call does not set reaches the window as -1 and not as a
        // plausible 0.
        int64_t kundenID = -1, projID = -1, zweigID = -1;
        GetDokumentTreeSelection(kundenID, projID, zweigID);
        // Neither selection gives an assignment of its own, so an address has to be chosen or the
        // window would refuse the file.
        EXPECT_EQ(Open({Source(c.file, "%PDF neu")}, kundenID, projID, zweigID,
                       {Choose(GAD_DOKUMENT_ADRESSE, 10), Press(GAD_DOKUMENT_UEBERNEHMEN)}),
                  1);
        ApplyDokumentTreeSelection();
        RefreshDokumentView(1);
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(gui::GetGadgetState(GAD_DMS_TREE), c.node);
    }

    // Imported past the window and without a refresh, so the list can learn of it only through the
    // reload. It is the last import yet stands second, because the expected order is by name.
    ASSERT_GT(ImportDokument(Source("anderswo.pdf", "%PDF"), 12, 0, 0, 0, 0, 0), 0);
    ReloadDokumentView();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"alt.pdf", "anderswo.pdf", "neu1.pdf", "neu2.pdf"}));
    EXPECT_EQ(gui::GetGadgetState(GAD_DMS_TREE), 0) << "the node stays selected";
}

TEST_F(ImportWindow, NoFilesOpensNoWindow) {
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Es wurden keine Dateien übergeben, die dem DMS zugeordnet werden können.",
                            gui::ID_OK, gui::MB_ICONERROR);
    // Address 10 is given, so the empty file list is the only reason for the refusal. No steps are
    // passed, as no window is to appear.
    EXPECT_EQ(Open({}, 10, 0, 0, {}), 0);
}

}  // namespace
