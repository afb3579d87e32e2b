// Address folders: the documents list with folder rows, the folder text, the folder dialog and
// chooser, and the refusal to delete a folder that still holds documents.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/addresses/address_fixture.h"
#include "addresses/address_folders.h"
#include "windows/address_panes.h"
#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/numbers/gadgets_address_panes.h"
#include "core/numbers/gadgets_address_window.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"
#include "gui_input.h"
#include "platform/gui/gui_qt.h"
#include "scripted_responder.h"
#include "modal_steps.h"

namespace {

// Background of document rows listed under an open folder; Rows() turns a match into "t".
constexpr int64_t kTint = gui::RGB(225, 225, 255);

// Sets up address 5 with folders in the database, its documents in memory and an invisible address
// window with the list. The panes work on globals, gAdressAkten and gRecordDokumentList, so
// TearDown empties both before the base fixture finishes. Folder owner 0 means global, for all
// addresses.
class AddressFolders : public AddressBook {
protected:
    void SetUp() override {
        AddressBook::SetUp();
        // A fatal failure in the base SetUp ends just that function, so it has to be asked for
        // here before the database is used.
        if (HasFatalFailure()) return;
        // Folders: Briefe of address 5, Verträge global, Fremd of address 6.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Akten (ID, name, kundenID) VALUES "
                                   "(1, 'Briefe', 5), (2, 'Verträge', 0), (3, 'Fremd', 6);"));
        // Reads the folders from the table into gAdressAkten, so the rows above have to be stored
        // first.
        LoadAdressAkten();
        // One document for each situation: filed in the address's own folder, unfiled, filed in a
        // folder of address 6, and one of address 4 that shares folder 1. They exist in memory
        // alone; tests that need rows in Dok_Archiv insert their own.
        gRecordDokumentList = {Dokument(10, "brief.pdf", 5, 1), Dokument(11, "lose.txt", 5, 0),
                               Dokument(12, "fremd.doc", 5, 3), Dokument(13, "anderer.pdf", 4, 1)};
        gui::OpenWindow(WIN_ADRESSE, 0, 0, 600, 300, "Adresse", gui::WF_TITLEBAR | gui::WF_INVISIBLE);
        gui::ListIconGadget(GAD_ADRESSE_DOKUMENT_LIST, 0, 0, 600, 300, "", 26);
        for (int column = 1; column <= 3; ++column) gui::AddGadgetColumn(GAD_ADRESSE_DOKUMENT_LIST, column, "", 100);
    }
    void TearDown() override {
        if (gui::IsWindow(WIN_ADRESSE)) gui::CloseWindow(WIN_ADRESSE);
        gRecordDokumentList.clear();
        gAdressAkten.clear();
        AddressBook::TearDown();
    }
    static DokumentData Dokument(int64_t id, const std::string& name, int64_t adrID, int64_t folderID) {
        DokumentData d;
        d.ID = id;
        d.datei_name = name;
        d.kundenID = adrID;
        d.kundenAktenID = folderID;
        return d;
    }
    // "name|column 2|item data|tinted" per row.
    static std::vector<std::string> Rows() {
        // The item data tells the two kinds of row apart: a folder row carries its ID negated, a
        // document row its plain ID. Folder 1 thus reads "Briefe||-1|-" and its document, once
        // open, "brief.pdf||10|t".
        std::vector<std::string> rows;
        for (int row = 0; row < gui::CountGadgetItems(GAD_ADRESSE_DOKUMENT_LIST); ++row)
            rows.push_back(gui::GetGadgetItemText(GAD_ADRESSE_DOKUMENT_LIST, row, 1) + "|" +
                           gui::GetGadgetItemText(GAD_ADRESSE_DOKUMENT_LIST, row, 2) + "|" +
                           std::to_string(gui::GetGadgetItemData(GAD_ADRESSE_DOKUMENT_LIST, row)) + "|" +
                           (gui::GetGadgetItemColor(GAD_ADRESSE_DOKUMENT_LIST, row, gui::COLOR_BACK) == kTint ? "t" : "-"));
        return rows;
    }
    // The stored folders as "ID:name:kundenID;" in ID order, so one comparison shows a changed
    // name, a changed owner and a missing or added row.
    static std::string Folders() {
        std::string text;
        EXPECT_TRUE(DB_Query(gDB, "SELECT ID, name, kundenID FROM Kunden_Akten ORDER BY ID;"));
        while (DB_NextRow(gDB)) text += DB_GetText(gDB, 0) + ":" + DB_GetText(gDB, 1) + ":" + DB_GetText(gDB, 2) + ";";
        DB_Finish(gDB);
        return text;
    }
};

TEST_F(AddressFolders, FolderRowsOfTheAddressThenItsOtherDocumentsAndAnOpenFolderShowsItsOwnTinted) {
    ASSERT_EQ(gAdressAkten.size(), 3u);
    EXPECT_EQ(gAdressAkten[0].name, "Briefe") << "loaded by name";
    FillAdressDokumentTab(5);
    // The document in another address's folder shows with the unfiled ones instead of vanishing.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Briefe||-1|-", "Verträge|global|-2|-", "lose.txt||11|-",
                                                "fremd.doc||12|-"}));
    // Toggling changes the open state; the list is filled again before its rows are compared.
    // Document 13 is in folder 1 too but belongs to address 4, so brief.pdf is the one row added.
    ToggleAdressAkte(1);
    FillAdressDokumentTab(5);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Briefe||-1|-", "brief.pdf||10|t", "Verträge|global|-2|-",
                                                "lose.txt||11|-", "fremd.doc||12|-"}))
        << "only address 5's document of the folder";
    ToggleAdressAkte(1);
    ToggleAdressAkte(99);   // unknown: nothing
    FillAdressDokumentTab(5);
    EXPECT_EQ(Rows().size(), 4u);

    // Opens folder 1 again first, as otherwise the four rows after the reload would prove nothing.
    ToggleAdressAkte(1);
    LoadAdressAkten();
    FillAdressDokumentTab(5);
    EXPECT_EQ(Rows().size(), 4u) << "a reload closes every folder";
}

TEST_F(AddressFolders, FolderTexts) {
    // Zero and negative IDs mean that no folder is chosen and give the prompt, a global folder
    // gets a suffix, and an ID without a folder is named in the text.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "Adress-Akte auswählen ..."},
        {-3, "Adress-Akte auswählen ..."},
        {1, "Briefe"},
        {2, "Verträge [global]"},
        {42, "Adress-Akte [42] konnte nicht gefunden werden"},
    };
    for (const auto& [id, text] : cases) EXPECT_EQ(GetAdressAkteText(id), text) << id;
}

// DeleteAdressAkte returns 1 when the folder is gone and 0 when it stays, whether by refusal,
// failure or the user's answer.
TEST_F(AddressFolders, DeleteRefusesAFolderWithDocumentsOrAFailedCountAndDeletesAnEmptyOne) {
    struct Case {
        const char* name;
        int documents;   // in folder 1; folder 2 always holds one
        bool countFails;
        int answer;
        int result;
        const char* folders;
    };
    // The case that really deletes comes last, because the ones before it need folder 1 in place.
    const Case cases[] = {
        {"holds two", 2, false, gui::ID_YES, 0, "1:Briefe:5;2:Verträge:0;3:Fremd:6;"},
        {"count failed", 0, true, gui::ID_YES, 0, "1:Briefe:5;2:Verträge:0;3:Fremd:6;"},
        {"not confirmed", 0, false, gui::ID_NO, 0, "1:Briefe:5;2:Verträge:0;3:Fremd:6;"},
        {"empty", 0, false, gui::ID_YES, 1, "2:Verträge:0;3:Fremd:6;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Dok_Archiv;"));
        // A document in another folder shows that the count is taken per folder: over the whole
        // table, the first case would report 3 and the empty folder would be refused.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv (datei_name, kundenID, kundenAktenID) VALUES ('v', 0, 2);"));
        for (int n = 0; n < c.documents; ++n)
            ASSERT_TRUE(
                DB_Update(gDB, "INSERT INTO Dok_Archiv (datei_name, kundenID, kundenAktenID) VALUES ('b', 5, 1);"));
        // Without its table the count cannot be made.
        if (c.countFails) {
            // Folder 1 is empty in this case, so a failed count mistaken for zero would delete it.
            ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Dok_Archiv RENAME TO Dok_Archiv_weg;"));
        }
        ScriptedResponder responder;
        responder.ExpectMessage("Akte löschen?", "Soll die gewählte Dokumenten-Akte gelöscht werden?", c.answer,
                                gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
        // The refusal follows the confirmation, so it is expected just where the answer is yes and
        // documents are there.
        if (c.answer == gui::ID_YES && c.documents == 2)
            responder.ExpectMessage("Akte löschen",
                                    "Die Dokumenten-Akte kann nicht gelöscht werden, da sich noch 2 Dokument(e) in "
                                    "dieser befinden!",
                                    gui::ID_OK, gui::MB_ICONERROR);
        if (c.countFails) responder.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gelöscht werden!", gui::ID_OK);
        EXPECT_EQ(DeleteAdressAkte(1), c.result);
        if (c.countFails) {
            // The table gets its name back within the same pass, since the next case starts by
            // deleting from it.
            ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Dok_Archiv_weg RENAME TO Dok_Archiv;"));
        }
        EXPECT_EQ(Folders(), c.folders);
    }
}

// Folder 2 is global and holds one document each of addresses 5 and 4; a count limited to one
// address would say 1. The documents in memory include none in folder 2, so the 2 can come from
// the table alone.
TEST_F(AddressFolders, RealCountCoversDocumentsOfEveryAddress) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv (ID, datei_name, kundenID, kundenAktenID) VALUES "
                               "(1, 'a', 5, 2), (2, 'b', 4, 2);"));
    ScriptedResponder responder;
    responder.ExpectMessage("Akte löschen?", "", gui::ID_YES)
        .ExpectMessage("Akte löschen", "da sich noch 2 Dokument(e)", gui::ID_OK);
    EXPECT_EQ(DeleteAdressAkte(2), 0);
}

// A step that runs action in the folder dialog. The title separates the two uses: "Neue
// Dokumenten-Akte" for a new folder, "Adress-Akte: " and the name for an existing one.
Step InDialog(const std::string& title, std::function<void()> action) {
    return InWindow(WIN_ADRESS_AKTE, title, 1, std::move(action));
}

// EditAdressAkte takes the address and the folder, with folder 0 for a new one, and returns 1
// after saving and 0 otherwise.
TEST_F(AddressFolders, DialogCreatesChangesAndRefusesABlankName) {
    EXPECT_EQ(EditAdressAkte(0, 0), 0) << "no address, no dialog";
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Bitte geben Sie einen gültigen Namen ein!", gui::ID_OK,
                                gui::MB_ICONINFORMATION);
        // Two steps in one run: the blank name is refused with a hint and the dialog stays open,
        // so the second step can enter a usable name in it.
        const int64_t result = RunWithSteps(
            [] { return EditAdressAkte(5, 0); },
            {InDialog("Neue Dokumenten-Akte",
                      [] {
                          EXPECT_EQ(gui::WindowWidth(WIN_ADRESS_AKTE), 330);
                          gui::SetGadgetText(GAD_ADRESS_AKTE_NAME, "   ");
                          ClickGadget(WIN_ADRESS_AKTE, GAD_ADRESS_AKTE_SPEICHERN);
                      }),
             InDialog("Neue Dokumenten-Akte",
                      [] {
                          gui::SetGadgetText(GAD_ADRESS_AKTE_NAME, " Rechnungen ");
                          gui::SetGadgetState(GAD_ADRESS_AKTE_GLOBAL, 1);
                          ClickGadget(WIN_ADRESS_AKTE, GAD_ADRESS_AKTE_SPEICHERN);
                      })});
        // The result reports success and is not the ID, for the new folder gets ID 4.
        EXPECT_EQ(result, 1);
    }
    // The blanks around the typed name are gone, and the ticked box stored owner 0 instead of
    // address 5.
    EXPECT_EQ(Folders(), "1:Briefe:5;2:Verträge:0;3:Fremd:6;4:Rechnungen:0;");

    // Unticking "für alle Adressen" makes the global folder one of this address.
    const int64_t result = RunWithSteps([] { return EditAdressAkte(5, 2); },
                                        {InDialog("Adress-Akte: Verträge", [] {
                                            EXPECT_EQ(gui::GetGadgetText(GAD_ADRESS_AKTE_NAME), "Verträge");
                                            EXPECT_EQ(gui::GetGadgetState(GAD_ADRESS_AKTE_GLOBAL), 1);
                                            gui::SetGadgetState(GAD_ADRESS_AKTE_GLOBAL, 0);
                                            ClickGadget(WIN_ADRESS_AKTE, GAD_ADRESS_AKTE_SPEICHERN);
                                        })});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Folders(), "1:Briefe:5;2:Verträge:5;3:Fremd:6;4:Rechnungen:0;");

    // The changed name is given up with the button: the result is 0 and folder 1 keeps its name.
    EXPECT_EQ(RunWithSteps([] { return EditAdressAkte(5, 1); },
                           {InDialog("Adress-Akte: Briefe", [] {
                               gui::SetGadgetText(GAD_ADRESS_AKTE_NAME, "Anders");
                               ClickGadget(WIN_ADRESS_AKTE, GAD_ADRESS_AKTE_ABBRECHEN);
                           })}),
              0);
    EXPECT_FALSE(gui::IsWindow(WIN_ADRESS_AKTE));
    EXPECT_EQ(Folders(), "1:Briefe:5;2:Verträge:5;3:Fremd:6;4:Rechnungen:0;");
}

// Escape without a change closes the dialog at once; with a name typed it asks: "Abbrechen" keeps the
// dialog with the name, "Ja" stores the folder and closes it.
TEST_F(AddressFolders, EscapeAsksBeforeATypedNameGoes) {
    const auto escape = [] { PressKeys(gui::QtWidgetOfWindow(WIN_ADRESS_AKTE), {kEscapeKey}); };
    const auto closeDialog = [] { gui::CloseWindow(WIN_ADRESS_AKTE); };
    DriveModalSteps([] { EXPECT_EQ(EditAdressAkte(5, 1), 0); }, {InDialog("Adress-Akte: Briefe", escape)}, closeDialog);
    EXPECT_FALSE(gui::IsWindow(WIN_ADRESS_AKTE));

    ScriptedResponder responder;
    const std::string question = "Die Adress-Akte wurde geändert. Sollen die Änderungen gespeichert werden?";
    // Both start with values that the checks at the end reject, so a step that never ran cannot
    // pass for a success.
    bool kept = false;
    int result = -1;
    DriveModalSteps([&] { result = EditAdressAkte(5, 0); },
                    {InDialog("Neue Dokumenten-Akte",
                              [&] {
                                  ClickAndType(GAD_ADRESS_AKTE_NAME, "Angebote");
                                  // The expectation has to stand before the key is pressed,
                                  // because the question comes up in answer to it.
                                  responder.ExpectMessage(gui::kSaveChangesTitle, question, gui::ID_CANCEL);
                                  escape();
                              }),
                     [&] {
                         // The step reports false as long as the first question is unanswered.
                         // Only then does it look whether the dialog kept the name, and ask for
                         // the second question.
                         if (responder.Pending() != 0) return false;
                         kept = gui::IsWindow(WIN_ADRESS_AKTE) && gui::GetGadgetText(GAD_ADRESS_AKTE_NAME) == "Angebote";
                         responder.ExpectMessage(gui::kSaveChangesTitle, question, gui::ID_YES);
                         escape();
                         return true;
                     }},
                    closeDialog);
    EXPECT_TRUE(kept) << "Abbrechen keeps the dialog with the name";
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(gui::IsWindow(WIN_ADRESS_AKTE));
    // The box for all addresses was left alone, so the new folder belongs to address 5.
    EXPECT_EQ(Folders(), "1:Briefe:5;2:Verträge:0;3:Fremd:6;4:Angebote:5;");
}

// ChooseAdressAkte takes the address, the current folder and the parent window, and returns the
// chosen folder's ID or the current one if nothing is chosen.
TEST_F(AddressFolders, ChooserOffersEveryFolderAndKeepsTheCurrentOneOnCancel) {
    EXPECT_EQ(ChooseAdressAkte(0, 7, WIN_ADRESSE), 7) << "no address, no window";
    const auto inChooser = [](std::function<void()> action) {
        return InWindow(WIN_ADRESSE_CHOOSER, "Eine Adress-Akte auswählen ", 1, std::move(action));
    };
    // By name the rows are Briefe, Fremd and Verträge, so current folder 2 is in row 2. Choosing
    // row 1 must return 3, the ID of Fremd, which shows that the row number is not what comes
    // back.
    EXPECT_EQ(RunWithSteps([] { return ChooseAdressAkte(5, 2, WIN_ADRESSE); },
                           {inChooser([] {
                               const int list = GAD_ADRESS_AKTE_CHOOSER_LIST;
                               ASSERT_EQ(gui::CountGadgetItems(list), 3) << "the folders of all addresses";
                               EXPECT_EQ(gui::GetGadgetItemText(list, 1, 1), "Fremd") << "by name, another address's too";
                               EXPECT_EQ(gui::GetGadgetItemText(list, 2, 2), "global");
                               EXPECT_EQ(gui::GetGadgetState(list), 2) << "the current folder selected";
                               gui::SetGadgetState(list, 1);
                               ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRESS_AKTE_CHOOSER_UEBERNEHMEN);
                           })}),
              3);
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte wählen Sie eine Adress-Akte aus!", gui::ID_OK, gui::MB_ICONINFORMATION);
    // With current folder 0, accepting brings the hint and leaves the chooser open, which the
    // second step needs in order to close it; the result is then the 0 passed in.
    EXPECT_EQ(RunWithSteps([] { return ChooseAdressAkte(5, 0, WIN_ADRESSE); },
                           {inChooser([] { ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRESS_AKTE_CHOOSER_UEBERNEHMEN); }),
                            inChooser([] { CloseBox(WIN_ADRESSE_CHOOSER); })}),
              0);
}

}  // namespace
