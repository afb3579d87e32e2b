// The record panes of the address window: importing files into a folder, the folder menu with its
// right, and the projects and invoices lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/addresses/address_fixture.h"
#include "archive_folder.h"
#include "addresses/address_folders.h"
#include "windows/address_panes.h"
#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_address_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "invoicing/invoicing.h"
#include "platform/gui/gui.h"
#include "activities/activities.h"
#include "windows/address_window.h"
#include "windows/windows.h"
#include "core/numbers/gadgets_addresses.h"
#include "modal_steps.h"
#include "invoice_pane_rights.h"
#include "scripted_responder.h"
#include "users/rights.h"

namespace {

// Calls the pane functions of the address window directly and compares what lands in the list
// rows, in the tables and in the global record lists. A hidden window with bare list gadgets is
// enough for that; only the last test opens the real window through EditAdresse. The fixture gives
// address 5 one folder of its own and one that belongs to no single address, then fills the
// documents pane. Rights come from gNutzerID and gNutzerRechte, which are process-wide like the
// record lists and are therefore reset around each test. A ScriptedResponder has to exist before
// the call whose box or file dialog it answers.
class AddressPanes : public AddressBook {
protected:
    void SetUp() override {
        AddressBook::SetUp();
        // A failing ASSERT in the base SetUp only returns from that function, so the failure has
        // to be looked up here before the database is used.
        if (HasFatalFailure()) return;
        // The module list outlives a test, so it is built only when no earlier test of the process
        // has done so.
        if (gRechtModulList.empty()) DefineRechtModule();
        gNutzerID = 0;
        gNutzerRechte.clear();
        gRecordDokumentList.clear();
        archive_.emplace(dir_);
        // Folder 1 belongs to address 5 and folder 2 to no address (kundenID 0). Both appear in
        // the pane of address 5, which therefore starts with two rows.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Akten (ID, name, kundenID) VALUES (1, 'Briefe', 5), (2, 'Verträge', 0);"));
        LoadAdressAkten();
        gui::OpenWindow(WIN_ADRESSE, 0, 0, 600, 300, "Adresse", gui::WF_TITLEBAR | gui::WF_INVISIBLE);
        // Column 0 comes with the gadget. Columns 1 to 7 are added because the invoices check
        // reads that far.
        for (int list : {GAD_ADRESSE_DOKUMENT_LIST, GAD_ADRESSE_PROJEKT_LIST, GAD_ADRESSE_RECHNUNG_LIST}) {
            gui::ListIconGadget(list, 0, 0, 600, 300, "", 26);
            for (int column = 1; column <= 7; ++column) gui::AddGadgetColumn(list, column, "", 60);
        }
        FillAdressDokumentTab(5);
    }
    // The lists are globals and would carry their rows into the next test. The archive folder ends
    // before the base TearDown, the reverse of the order in SetUp.
    void TearDown() override {
        if (gui::IsWindow(WIN_ADRESSE)) gui::CloseWindow(WIN_ADRESSE);
        archive_.reset();
        gNutzerID = 0;
        gNutzerRechte.clear();
        gAdressAkten.clear();
        gRecordDokumentList.clear();
        gRechnungList.clear();
        gProjektList.clear();
        AddressBook::TearDown();
    }
    // The names of the documents the address's last load gave.
    static std::vector<std::string> Loaded() {
        std::vector<std::string> names;
        for (const DokumentData& dokument : gRecordDokumentList) names.push_back(dokument.datei_name);
        return names;
    }
    // Writes a row as its item data followed by columns 1 to last, each led by a bar: "2|Anbau||"
    // is ID 2, the name and an empty second column. Column 0 is left out.
    static std::string Cells(int list, int row, int last) {
        std::string text = std::to_string(gui::GetGadgetItemData(list, row));
        for (int column = 1; column <= last; ++column) text += "|" + gui::GetGadgetItemText(list, row, column);
        return text;
    }
    // Counts the folders in the table, whatever the pane shows. A result of -1 means the query
    // gave no row. DB_Finish ends the query before the next one uses the same connection.
    static int64_t FolderCount() {
        EXPECT_TRUE(DB_Query(gDB, "SELECT COUNT(*) FROM Kunden_Akten;"));
        const int64_t count = DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : -1;
        DB_Finish(gDB);
        return count;
    }
    // An optional, so that SetUp can build it from dir_ once the base is ready and TearDown can
    // end it before the base goes.
    std::optional<ScopedArchiveFolder> archive_;
};

TEST_F(AddressPanes, DroppedFilesGoIntoTheGivenFolderOneByOneThenTheListIsReloaded) {
    // Paths are separated by newlines alone, so the blank in "b c.txt" does not split it. The
    // blanks in front and the newline at the end must not turn into files.
    const std::string files = "  " + archive_->Source("a.pdf") + "\n" + archive_->Source("b c.txt") + "\n" +
                              archive_->Source("d.doc") + "\n";
    ImportAdresseDokumente(5, files, 2);
    // In 5/0/0/2/0/0 the 5 is the address and the 2 the folder passed in; an import without a
    // folder gives 5/0/0/0/0/0.
    EXPECT_EQ(DokumentRows(),
              (std::vector<std::string>{"a.pdf 5/0/0/2/0/0", "b c.txt 5/0/0/2/0/0", "d.doc 5/0/0/2/0/0"}));
    // The reload puts the newest document first, so the file imported last, d.doc, leads.
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"d.doc", "b c.txt", "a.pdf"}));
    ImportAdresseDokumente(5, " \n ", 0);
    EXPECT_EQ(DokumentRows().size(), 3u) << "blank text imports nothing";
}

TEST_F(AddressPanes, FolderMenuDeletesTheSelectedFolderOnlyWithTheFullRight) {
    ASSERT_EQ(gui::CountGadgetItems(GAD_ADRESSE_DOKUMENT_LIST), 2);
    // No folder row selected: "Dokumenten-Akte löschen" changes nothing and asks nothing.
    EXPECT_TRUE(AdressePanes_HandleMenu(5, MENU_ADRESS_AKTE_LOESCHEN));
    EXPECT_EQ(FolderCount(), 2);

    gui::SetGadgetState(GAD_ADRESSE_DOKUMENT_LIST, 0);   // Briefe
    gNutzerID = 2;
    gNutzerRechte = SetRolleChar("", RECHT_ADRESSEN, "r");
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "um Einträg anzulegen", gui::ID_OK);
        AdressePanes_HandleMenu(5, MENU_ADRESS_AKTE_LOESCHEN);
    }
    EXPECT_EQ(FolderCount(), 2);

    // Only the user changes back. gNutzerRechte still holds the read-only role, yet user 0 may
    // delete.
    gNutzerID = 0;
    ScriptedResponder responder;
    responder.ExpectMessage("Akte löschen?", "", gui::ID_YES);
    AdressePanes_HandleMenu(5, MENU_ADRESS_AKTE_LOESCHEN);
    EXPECT_EQ(FolderCount(), 1);
    ASSERT_EQ(gui::CountGadgetItems(GAD_ADRESSE_DOKUMENT_LIST), 1) << "folders reloaded and the list refilled";
    // Verträge was row 1 and moves up to row 0 once Briefe is gone.
    EXPECT_EQ(gui::GetGadgetItemText(GAD_ADRESSE_DOKUMENT_LIST, 0, 1), "Verträge");
    EXPECT_FALSE(AdressePanes_HandleMenu(0, MENU_ADRESS_AKTE_LOESCHEN)) << "an unsaved address has no panes";
}

TEST_F(AddressPanes, ProjectsPaneListsAssignedProjectsInListOrderWithTypeStatusAndStart) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekt_Typ (ID, bezeichnung) VALUES (1, 'Bau');"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekte VALUES (1, 'Zaun', 1, 20250301, 0, 1, ''), "
                               "(2, 'Anbau', 0, 0, 0, 4, ''), (3, 'Fremd', 0, 0, 0, 1, '');"));
    // Project 3 hangs on address 4 and must stay out of the pane of address 5.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO LinkTbl_ProjKunden (projID, kundenID) VALUES (1, 5), (2, 5), (3, 4);"));
    LoadProjektTypen();
    LoadProjekte();
    FillAdresseProjektTab(5);
    ASSERT_EQ(gui::CountGadgetItems(GAD_ADRESSE_PROJEKT_LIST), 2);
    // Type 0 and start 0 give empty cells. Project 2 stands above project 1, so the rows do not
    // follow the IDs.
    EXPECT_EQ(Cells(GAD_ADRESSE_PROJEKT_LIST, 0, 4),
              "2|Anbau||" + GetTextById(gProjektStatusList, 4) + "|");
    // The stored start 20250301 is shown as 01.03.2025, and type 1 by its name.
    EXPECT_EQ(Cells(GAD_ADRESSE_PROJEKT_LIST, 1, 4),
              "1|Zaun|Bau|" + GetTextById(gProjektStatusList, 1) + "|01.03.2025");
    // Address 2 has no project, so the refill has to take the rows of address 5 away.
    FillAdresseProjektTab(2);
    EXPECT_EQ(gui::CountGadgetItems(GAD_ADRESSE_PROJEKT_LIST), 0);
}

TEST_F(AddressPanes, InvoicesPaneShowsTheAddressesInvoicesOfThePeriodWithAlternatingColours) {
    // Date and amounts are ready-made texts, while the tax rate is a number that the pane itself
    // turns into "19 %".
    auto invoice = [](int64_t id, const std::string& renr, int64_t adrID) {
        RechnungData r;
        r.ID = id;
        r.renr = renr;
        r.adrID = adrID;
        r.mwst = 19;
        r.datumText = "1.2.2025";
        r.nettoText = "100,00 €";
        r.bruttoText = "119,00 €";
        r.statusText = "offen";
        return r;
    };
    // The pane works from this list in memory, so no invoice is written to the database.
    gRechnungList = {invoice(1, "R-1", 5), invoice(2, "R-2", 4), invoice(3, "R-3", 5)};
    FillAdresseRechnungTab(5);
    ASSERT_EQ(gui::CountGadgetItems(GAD_ADRESSE_RECHNUNG_LIST), 2);
    EXPECT_EQ(Cells(GAD_ADRESSE_RECHNUNG_LIST, 0, 7), "1|R-1|1.2.2025|100,00 €|19 %|119,00 €|offen|");
    // Invoice 2 belongs to address 4 and is skipped, which makes invoice 3 the second row.
    EXPECT_EQ(gui::GetGadgetItemData(GAD_ADRESSE_RECHNUNG_LIST, 1), 3);
    EXPECT_EQ(gui::GetGadgetItemColor(GAD_ADRESSE_RECHNUNG_LIST, 0, gui::COLOR_BACK), gRowColors[0]);
    // Colours go by the row shown: invoice 3 has index 2 in gRechnungList but takes gRowColors[1]
    // as the second row.
    EXPECT_EQ(gui::GetGadgetItemColor(GAD_ADRESSE_RECHNUNG_LIST, 1, gui::COLOR_BACK), gRowColors[1]);
    gRechnungList.clear();
    FillAdresseRechnungTab(5);
    EXPECT_EQ(gui::CountGadgetItems(GAD_ADRESSE_RECHNUNG_LIST), 0) << "outside the period: empty";
}

TEST_F(AddressPanes, ANewInvoiceFromThePaneNeedsTheFullAddressRightAnOpenOneAnyRight) {
    gRechnungList = {RechnungData{}};
    gRechnungList[0].ID = 3;
    gRechnungList[0].adrID = 5;
    FillAdresseRechnungTab(5);
    // 3 and 5 are the ID and the address of the invoice listed above. The double click is passed
    // as a function, so the helper decides when it happens.
    CheckNewInvoiceRights(RECHT_ADRESSEN, GAD_ADRESSE_RECHNUNG_LIST, 3, 5, 0,
                          [] { AdressePanes_HandleGadget(5, GAD_ADRESSE_RECHNUNG_LIST, gui::ET_LEFT_DOUBLE_CLICK); });
}

TEST_F(AddressPanes, DoubleClicksImportAChosenFileOrToggleAFolderRow) {
    {
        ScriptedResponder responder;
        responder.ExpectOpenFile("Datei auswählen", archive_->Source("neu.pdf"));
        // No row is selected after SetUp, so the double click asks for a file and stores it
        // without a folder.
        AdressePanes_HandleGadget(5, GAD_ADRESSE_DOKUMENT_LIST, gui::ET_LEFT_DOUBLE_CLICK);
    }
    EXPECT_EQ(DokumentRows(), std::vector<std::string>{"neu.pdf 5/0/0/0/0/0"});
    EXPECT_EQ(Loaded(), std::vector<std::string>{"neu.pdf"});

    gNutzerID = 2;
    gNutzerRechte = SetRolleChar("", RECHT_ADRESSEN, "r");
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "um Einträg anzulegen", gui::ID_OK);
        AdressePanes_HandleGadget(5, GAD_ADRESSE_DOKUMENT_LIST, gui::ET_LEFT_DOUBLE_CLICK);
    }
    EXPECT_EQ(DokumentRows().size(), 1u) << "read only: nothing imported";

    // Opening a folder is no write: a read-only user may do it.
    gui::SetGadgetState(GAD_ADRESSE_DOKUMENT_LIST, 0);
    AdressePanes_HandleGadget(5, GAD_ADRESSE_DOKUMENT_LIST, gui::ET_LEFT_DOUBLE_CLICK);
    EXPECT_EQ(FindAdressAkte(1)->expanded, 1);
    // The row is selected afresh, so the second double click meets the folder whatever the first
    // one did to the list.
    gui::SetGadgetState(GAD_ADRESSE_DOKUMENT_LIST, 0);
    AdressePanes_HandleGadget(5, GAD_ADRESSE_DOKUMENT_LIST, gui::ET_LEFT_DOUBLE_CLICK);
    EXPECT_EQ(FindAdressAkte(1)->expanded, 0);
}

TEST_F(AddressPanes, ReadOnlyUserCannotMarkOrDeleteHistoryFromThePane) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO verlauf (adrID, projID, datumISO, uhrzeitISO, verlauf_typID, bemerkung, "
                               "userID, isMarked) VALUES (5, 0, 20250101, 900, 0, 'x', 0, 0);"));
    // SetUp makes no history list, so this test adds its own with the columns the fill needs.
    gui::ListIconGadget(GAD_ADRESSE_VERLAUF_LIST, 0, 0, 600, 300, "", 26);
    for (int column = 1; column <= 5; ++column) gui::AddGadgetColumn(GAD_ADRESSE_VERLAUF_LIST, column, "", 60);
    LoadVerlauf(5, 0);
    FillVerlaufList(GAD_ADRESSE_VERLAUF_LIST);
    ASSERT_EQ(gui::CountGadgetItems(GAD_ADRESSE_VERLAUF_LIST), 1);
    gui::SetGadgetState(GAD_ADRESSE_VERLAUF_LIST, 0);
    gNutzerID = 2;
    gNutzerRechte = SetRolleChar("", RECHT_ADRESSEN, "r");
    ScriptedResponder responder;
    responder.ExpectMessage("Fehlende Berechtigung", "um Einträg anzulegen", gui::ID_OK)
        .ExpectMessage("Fehlende Berechtigung", "um Einträg anzulegen", gui::ID_OK);
    AdressePanes_HandleMenu(5, MENU_VERLAUF_MARKIEREN);
    AdressePanes_HandleMenu(5, MENU_VERLAUF_LOESCHEN);
    // One count covers both refusals: marking would have set isMarked to 1, deleting would have
    // removed the row, and either way the result would be 0.
    EXPECT_TRUE(DB_Query(gDB, "SELECT COUNT(*) FROM verlauf WHERE isMarked=0;"));
    EXPECT_TRUE(DB_NextRow(gDB));
    EXPECT_EQ(DB_GetInt(gDB, 0), 1);
    DB_Finish(gDB);
}

TEST_F(AddressPanes, AddressWindowFillsLicencesOnOpeningAndFoldersWhenTheDocumentsTabIsShown) {
    // EditAdresse does nothing while WIN_ADRESSE is open, so the fixture's own window has to go
    // first.
    gui::CloseWindow(WIN_ADRESSE);
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Lizenzen (kundenID, produkt, liz_code, expire_date, isActive, "
                               "isTestlizenz, bemerkung) VALUES (5, 'Kasse', 'ABC', 20260315, 1, 0, '');"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv (ID, datei_name, kundenID) VALUES (9, 'lose.pdf', 5);"));
    const auto post = [](int gadget) { gui::PostEvent(gui::EVENT_GADGET, WIN_ADRESSE, gadget, gui::ET_LEFT_CLICK); };
    // Wraps an action as a step that is finished after one run. An ASSERT failing inside it leaves
    // only that action, and the later steps still close the window.
    const auto act = [](std::function<void()> action) -> Step {
        return [action] {
            action();
            return true;
        };
    };
    DriveModalSteps([] { EditAdresse(5); },
                    {act([] {
                         ASSERT_EQ(gui::CountGadgetItems(GAD_ADRESSE_LIZENZ_LIST), 1);
                         EXPECT_EQ(gui::GetGadgetItemText(GAD_ADRESSE_LIZENZ_LIST, 0, 2), "ABC");
                         EXPECT_TRUE(Loaded().empty()) << "documents wait for their tab";
                     }),
                     act([post] { post(GAD_ADRESSE_TAB_DOKUMENTE); }),
                     act([] {
                         // Two folders and the loose document make three rows. Folder 1 carries -1
                         // as item data and document 9 carries 9, so the sign keeps the two kinds
                         // apart.
                         ASSERT_EQ(gui::CountGadgetItems(GAD_ADRESSE_DOKUMENT_LIST), 3);
                         EXPECT_EQ(gui::GetGadgetItemData(GAD_ADRESSE_DOKUMENT_LIST, 0), -1);
                         EXPECT_EQ(gui::GetGadgetItemData(GAD_ADRESSE_DOKUMENT_LIST, 2), 9);
                         EXPECT_EQ(Loaded(), std::vector<std::string>{"lose.pdf"});
                     }),
                     act([post] { post(GAD_ADRESSE_ABBRECHEN); })},
                    [] { CloseBox(WIN_ADRESSE); });
    EXPECT_FALSE(gui::IsWindow(WIN_ADRESSE));
}

}  // namespace
