// Project folders: loading a project's folders with the global ones, the folder pane with the
// documents of an opened folder (only those the user may see), the display text, the chooser and the
// folder dialog.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/addresses/address_fixture.h"
#include "addresses/addresses.h"
#include "addresses/project_folders.h"
#include "windows/project_panes.h"
#include "core/db.h"
#include "core/numbers/gadgets_project_panes.h"
#include "core/numbers/gadgets_project_window.h"
#include "core/numbers/windows.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "gui_input.h"
#include "platform/gui/gui_qt.h"
#include "core/numbers/gadgets_address_choosers.h"
#include "users/rights.h"

namespace {

// Number of the bare host window that SetUp opens for the pane, so the list can be filled and read
// without opening the project window itself.
constexpr int WIN_TEST = 901;
constexpr int64_t kProj = 7;
// FillProjektAkteTab takes no gadget argument and writes to this gadget number, so SetUp has to
// create the list under exactly this number.
constexpr int kPane = GAD_PROJEKT_AKTEN_LIST;

// Project 7 has the folders 1 "Briefe" and 2 "Pläne" (address 1); 3 "Verträge" is global; 4 "Fremd"
// belongs to project 8.
class ProjectFolders : public AddressBook {
protected:
    // Runs the address fixture first, because the inserts go into its gDB and folder 2 refers to
    // address 1. A failed ASSERT there only leaves the base SetUp, hence the HasFatalFailure check
    // before going on.
    void SetUp() override {
        AddressBook::SetUp();
        if (HasFatalFailure()) return;
        // The IDs are given explicitly because the tests use them as numbers. A projID of 0 is
        // what makes folder 3 global.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekt_Akten (ID, name, projID, kundenID) VALUES (1, 'Briefe', 7, 0), "
                                   "(2, 'Pläne', 7, 1), (3, 'Verträge', 0, 0), (4, 'Fremd', 8, 0);"));
        // The user and his groups are process-wide globals that the access test overwrites, so
        // they are kept here and put back in TearDown.
        savedUser_ = gNutzerID;
        savedGroups_ = gNutzerGruppen;
        gui::OpenWindow(WIN_TEST, 0, 0, 700, 300, "Projekt", gui::WF_TITLEBAR);
        gui::ListIconGadget(kPane, 5, 5, 690, 290, "", 26, 0);
        // Counting starts at 1 because ListIconGadget has already created column 0, 26 wide and
        // without a title. PaneRows reads columns 1 to 3 accordingly.
        int column = 1;
        for (const char* title : {"Name", "", "Adresse"}) gui::AddGadgetColumn(kPane, column++, title, 100);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so the window may not
        // exist yet.
        if (gui::IsWindow(WIN_TEST)) gui::CloseWindow(WIN_TEST);
        gProjektAkten.clear();
        gNutzerID = savedUser_;
        gNutzerGruppen = savedGroups_;
        AddressBook::TearDown();
    }
    // Stores a document of project 7 with a fixed date; projAktenID is what places it in the
    // folder. The helper returns void because ASSERT_TRUE needs a plain return.
    static void AddDokument(int64_t id, const std::string& name, int64_t folder) {
        ASSERT_TRUE(DB_Update(gDB,
                              "INSERT INTO Dok_Archiv (ID, datei_name, archiv_name, datei_datum, import_datum, "
                              "datei_size, kundenID, projID, projAktenID, kundenAktenID, subArchivID, docTypID) "
                              "VALUES (?, ?, '', '01.02.2024 10:00:00', '', 0, 0, 7, ?, 0, 0, 0);",
                              {id, name, folder}));
    }
    // Adds one access row, for a group or for a user, with 0 on the side that is not meant. A
    // document without such rows is open to everyone.
    static void Restrict(int64_t doc, int64_t group, int64_t user) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO user_archive_link (archiveID, userGroupID, userID) VALUES (?, ?, ?);",
                              {doc, group, user}));
    }
    // "name|scope|address#data" of every row of the pane.
    static std::vector<std::string> PaneRows() {
        std::vector<std::string> rows;
        for (int row = 0; row < gui::CountGadgetItems(kPane); ++row)
            rows.push_back(gui::GetGadgetItemText(kPane, row, 1) + "|" + gui::GetGadgetItemText(kPane, row, 2) + "|" +
                           gui::GetGadgetItemText(kPane, row, 3) + "#" +
                           std::to_string(gui::GetGadgetItemData(kPane, row)));
        return rows;
    }
    // Reads the documents held in memory, so LoadProjektAkten and LoadProjektAkteDokumente must
    // have run before. A folder that is not loaded gives an empty list.
    static std::vector<int64_t> DocumentIds(int64_t folder) {
        std::vector<int64_t> ids;
        if (FindProjektAkte(folder))
            for (const DokumentData& d : ProjektAkteDokumente(folder)) ids.push_back(d.ID);
        return ids;
    }
    int64_t savedUser_ = 0;
    std::string savedGroups_;
    // Holds no expectations. Tests that expect a message create a responder of their own with the
    // message scripted.
    ScriptedResponder noMessages_;
};

TEST_F(ProjectFolders, PaneListsOwnAndGlobalFoldersAndOpensOneWithItsDocumentsTinted) {
    // Document 13 lies in folder 2, which stays closed, so it must not turn up in any of the
    // expected rows.
    AddDokument(11, "brief.pdf", 1);
    AddDokument(12, "antwort.docx", 1);
    AddDokument(13, "plan.pdf", 2);
    LoadProjektAkten(kProj);
    FillProjektAkteTab();
    const std::string albers = GetAdresseText(1, ADRESSE_TEXT_FULL);
    // A folder row carries its ID as item data and "global" as scope only when its projID is 0.
    // Folder 4 of project 8 is left out.
    EXPECT_EQ(PaneRows(), (std::vector<std::string>{"Briefe||#1", "Pläne||" + albers + "#2", "Verträge|global|#3"}));

    // Toggling returns 1 when the folder is now open. Its documents have to be loaded before the
    // pane is filled again, or there would be no rows to show under it.
    ASSERT_EQ(ToggleProjektAkte(1), 1);
    LoadProjektAkteDokumente(1);
    FillProjektAkteTab();
    // Document rows carry their ID negated, such as -11 for document 11, so the sign tells them
    // from folder rows. The third column holds the file date instead of an address.
    EXPECT_EQ(PaneRows(), (std::vector<std::string>{"Briefe||#1", "brief.pdf||01.02.2024 10:00:00#-11",
                                                    "antwort.docx||01.02.2024 10:00:00#-12", "Pläne||" + albers + "#2",
                                                    "Verträge|global|#3"}));
    // Rows 1 and 2 are the two documents under "Briefe"; the folder row 0 above them must not have
    // the tint.
    for (int row : {1, 2}) EXPECT_EQ(gui::GetGadgetItemColor(kPane, row, gui::COLOR_BACK), gui::RGB(225, 225, 255));
    EXPECT_NE(gui::GetGadgetItemColor(kPane, 0, gui::COLOR_BACK), gui::RGB(225, 225, 255));

    // The second toggle closes the folder again. An unknown ID such as 99 also gives 0 and leaves
    // the pane at its three folder rows.
    EXPECT_EQ(ToggleProjektAkte(1), 0);
    EXPECT_EQ(ToggleProjektAkte(99), 0);
    FillProjektAkteTab();
    EXPECT_EQ(gui::CountGadgetItems(kPane), 3);
    // Project 0 means no project: even the global folder 3 is not loaded then.
    LoadProjektAkten(0);
    EXPECT_TRUE(gProjektAkten.empty());
}

TEST_F(ProjectFolders, FolderDocumentsFollowTheAccessRules) {
    AddDokument(21, "offen.pdf", 1);        // no access rows: everyone
    AddDokument(22, "fremd.pdf", 1);        // group 2 only
    AddDokument(23, "gruppe.pdf", 1);       // group 3 and the user himself: listed once
    AddDokument(24, "eigen.pdf", 1);        // the user himself
    AddDokument(25, "anderswo.pdf", 2);
    Restrict(22, 2, 0);
    Restrict(23, 3, 0);
    Restrict(23, 0, 5);
    Restrict(24, 0, 5);
    struct Case {
        int64_t user;
        std::string groups;
        std::vector<int64_t> shown;
    };
    // User 5 sees 23 and 24 through his own rows even without groups, while user 6 needs group 3
    // for 23. The groups "12, 2" let him see 22, so an entry after a comma and a blank counts too.
    const std::vector<Case> cases = {
        {5, "1, 3", {21, 23, 24}},
        {5, "", {21, 23, 24}},
        {6, "3", {21, 23}},
        {6, "", {21}},
        {6, "12, 2", {21, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("user " + std::to_string(c.user) + " groups '" + c.groups + "'");
        // User and groups are set before the reload, because the lists in memory still hold what
        // the previous case loaded.
        gNutzerID = c.user;
        gNutzerGruppen = c.groups;
        LoadProjektAkten(kProj);
        LoadProjektAkteDokumente(1);
        EXPECT_EQ(DocumentIds(1), c.shown);
    }
}

TEST_F(ProjectFolders, DisplayTextOfFolders) {
    LoadProjektAkten(kProj);
    struct Case {
        int64_t folder;
        int mode;
        std::string text;
    };
    // IDs of 0 and below give the prompt. Folder 4 exists in the table but belongs to project 8,
    // so it is not among the loaded folders and gives the "not found" text.
    const std::vector<Case> cases = {
        {0, 0, "Projekt-Akte auswählen ..."},
        {-3, 0, "Projekt-Akte auswählen ..."},
        {3, 0, "Verträge [global]"},
        {1, 0, "Briefe"},
        {1, 1, ""},
        {4, 0, "Projekt-Akte [4] konnte nicht gefunden werden"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetProjektAkteText(c.folder, c.mode), c.text) << c.folder;
}

Step InChooser(std::function<void()> action) {
    return InWindow(WIN_PROJEKT_AKTE_CHOOSER, "Eine Projekt-Akte auswählen", 1, std::move(action));
}

TEST_F(ProjectFolders, ChooserOffersTheProjectsFoldersAndNeedsASelection) {
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Bitte wählen Sie erst ein gültiges Projekt aus!", gui::ID_OK);
        // Without a project the chooser gives the message and returns 0, not the current folder 2
        // that was passed in.
        EXPECT_EQ(ChooseProjektAkte(0, 2, -1), 0);
        EXPECT_FALSE(gui::IsWindow(WIN_PROJEKT_AKTE_CHOOSER));
    }
    const int list = GAD_PROJEKT_AKTE_CHOOSER_LIST;
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte wählen Sie eine Projekt-Akte aus!", gui::ID_OK);
    int64_t chosen = -1;
    // The first OK comes without a selection, so it brings the message and leaves the chooser open
    // for the second step. Starting from -1 shows that the result was really set.
    DriveModalSteps([&] { chosen = ChooseProjektAkte(kProj, 0, -1); },
                    {InChooser([&] {
                         std::vector<std::string> rows;
                         for (int row = 0; row < gui::CountGadgetItems(list); ++row)
                             rows.push_back(gui::GetGadgetItemText(list, row, 1) + "|" +
                                            gui::GetGadgetItemText(list, row, 2));
                         // The chooser marks the project's own folders with "-", where the pane
                         // leaves the scope empty.
                         EXPECT_EQ(rows, (std::vector<std::string>{"Briefe|-", "Pläne|-", "Verträge|global"}));
                         EXPECT_EQ(gui::GetGadgetState(list), -1);
                         ClickGadget(WIN_PROJEKT_AKTE_CHOOSER, GAD_PROJEKT_AKTE_CHOOSER_OK);
                     }),
                     InChooser([&] {
                         // Rows count from 0, so row 2 is "Verträge" and the chooser returns its
                         // ID, 3.
                         gui::SetGadgetState(list, 2);
                         ClickGadget(WIN_PROJEKT_AKTE_CHOOSER, GAD_PROJEKT_AKTE_CHOOSER_OK);
                     })},
                    [] { CloseBox(WIN_PROJEKT_AKTE_CHOOSER); });
    EXPECT_EQ(chosen, 3);

    // The current folder comes up selected; cancelling keeps it.
    DriveModalSteps([&] { chosen = ChooseProjektAkte(kProj, 2, -1); },
                    {InChooser([&] {
                        EXPECT_EQ(gui::GetGadgetState(list), 1);
                        // Moves the selection to folder 1 before cancelling, so a result of 2 can
                        // only be the folder passed in, not the selected row.
                        gui::SetGadgetState(list, 0);
                        ClickGadget(WIN_PROJEKT_AKTE_CHOOSER, GAD_PROJEKT_AKTE_CHOOSER_CANCEL);
                    })},
                    [] { CloseBox(WIN_PROJEKT_AKTE_CHOOSER); });
    EXPECT_EQ(chosen, 2);
}

// The title is the same for an existing folder: the run that edits folder 3 uses this helper too.
Step InDialog(std::function<void()> action) {
    return InWindow(WIN_PROJEKT_AKTE, "Neue Projekt-Akte", 1, std::move(action));
}

TEST_F(ProjectFolders, DialogNeedsANameStoresItTrimmedAndMakesAGlobalFolderLocal) {
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte geben Sie einen gültigen Namen ein!", gui::ID_OK);
    int result = -1;
    // A name of blanks only is refused and the dialog stays open for the second step. " O'Neil "
    // also checks that an apostrophe survives the way into the database.
    DriveModalSteps([&] { result = EditProjektAkte(kProj, 0); },
                    {InDialog([] {
                         gui::SetGadgetText(GAD_PROJEKT_AKTE_NAME, "   ");
                         ClickGadget(WIN_PROJEKT_AKTE, GAD_PROJEKT_AKTE_SPEICHERN);
                     }),
                     InDialog([] {
                         gui::SetGadgetText(GAD_PROJEKT_AKTE_NAME, " O'Neil ");
                         ClickGadget(WIN_PROJEKT_AKTE, GAD_PROJEKT_AKTE_SPEICHERN);
                     })},
                    [] { CloseBox(WIN_PROJEKT_AKTE); });
    EXPECT_EQ(result, 1);

    // Verträge, global, edited from project 7 with the tick taken off.
    LoadProjektAkten(kProj);
    // The tick mirrors projID 0. Taking it off stores the project passed in, so the folder's
    // projID goes from 0 to 7.
    DriveModalSteps([&] { result = EditProjektAkte(kProj, 3); },
                    {InDialog([] {
                        EXPECT_EQ(gui::GetGadgetText(GAD_PROJEKT_AKTE_NAME), "Verträge");
                        EXPECT_EQ(gui::GetGadgetState(GAD_PROJEKT_AKTE_GLOBAL), 1);
                        gui::SetGadgetState(GAD_PROJEKT_AKTE_GLOBAL, 0);
                        ClickGadget(WIN_PROJEKT_AKTE, GAD_PROJEKT_AKTE_SPEICHERN);
                    })},
                    [] { CloseBox(WIN_PROJEKT_AKTE); });
    EXPECT_EQ(result, 1);

    std::vector<std::string> rows;
    // Read from the table rather than from gProjektAkten, to check what was stored. The new folder
    // has ID 5, the next one after the four from SetUp.
    ASSERT_TRUE(DB_Query(gDB, "SELECT name, projID, kundenID FROM Projekt_Akten WHERE ID IN (3, 5) ORDER BY ID;"));
    while (DB_NextRow(gDB)) rows.push_back(DB_GetText(gDB, 0) + "|" + DB_GetText(gDB, 1) + "|" + DB_GetText(gDB, 2));
    DB_Finish(gDB);
    EXPECT_EQ(rows, (std::vector<std::string>{"Verträge|7|0", "O'Neil|7|0"}));
}

// The close box asks before a typed name goes: "Nein" closes without a folder. An address choice
// that was cancelled changes nothing: Escape then closes at once.
TEST_F(ProjectFolders, TheCloseBoxAsksBeforeATypedNameGoesAndACancelledChoiceIsNoChange) {
    // Closes the address chooser before the dialog it was opened from, and skips a window that is
    // already gone.
    const auto closeAll = [] {
        for (int window : {WIN_ADRESSE_CHOOSER, WIN_PROJEKT_AKTE})
            if (gui::IsWindow(window)) gui::CloseWindow(window);
    };
    LoadProjektAkten(kProj);
    const int64_t folders = gProjektAkten.size();
    {
        ScriptedResponder responder;
        DriveModalSteps([] { EXPECT_EQ(EditProjektAkte(kProj, 0), 0); },
                        {InDialog([&] {
                            ClickAndType(GAD_PROJEKT_AKTE_NAME, "Pläne");
                            // Scripted inside the step, just before the close box is used. The
                            // Pending check after the run then proves that the question was really
                            // asked.
                            responder.ExpectMessage(gui::kSaveChangesTitle,
                                                    "Die Projekt-Akte wurde geändert. Sollen die Änderungen gespeichert "
                                                    "werden?",
                                                    gui::ID_NO);
                            CloseBox(WIN_PROJEKT_AKTE);
                        })},
                        closeAll);
        EXPECT_EQ(responder.Pending(), 0u);
    }
    EXPECT_FALSE(gui::IsWindow(WIN_PROJEKT_AKTE));
    // Loads the list again from the database, since a folder stored by mistake would not show in
    // the old list.
    LoadProjektAkten(kProj);
    EXPECT_EQ(static_cast<int64_t>(gProjektAkten.size()), folders) << "Nein stores nothing";

    // No message is scripted for this run, because cancelling the address chooser must not count
    // as a change. Escape then has to close the dialog without the question.
    DriveModalSteps([] { EditProjektAkte(kProj, 0); },
                    {InDialog([] { ClickCanvasAt(WIN_PROJEKT_AKTE, GAD_PROJEKT_AKTE_ADRESSE, 150, gui::ET_LEFT_CLICK); }),
                     InWindow(WIN_ADRESSE_CHOOSER, "Eine Adresse auswählen", 2,
                              [] { ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRESSE_CHOOSER_ABBRECHEN); }),
                     InDialog([] { PressKeys(gui::QtWidgetOfWindow(WIN_PROJEKT_AKTE), {kEscapeKey}); })},
                    closeAll);
    EXPECT_FALSE(gui::IsWindow(WIN_PROJEKT_AKTE));
}

}  // namespace
