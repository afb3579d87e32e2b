// The project window's document, folder and invoice panes: which documents they list, files dropped
// on the documents list, the document items acting only on listed documents, and the invoices of the
// project.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "addresses/project_folders.h"
#include "archive/archive.h"
#include "archive_folder.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_mail_compose.h"
#include "core/numbers/gadgets_project_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "gui_input.h"
#include "invoice_pane_rights.h"
#include "invoicing/invoicing.h"
#include "mail/compose.h"
#include "mail/mail.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_menu.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "tests/users/user_database.h"
#include "widgets/block_toolbar.h"
#include "windows/popups.h"
#include "windows/project_panes.h"
#include "windows/windows.h"

namespace {

// The number and the title below repeat the 7 and 'Bau' that SetUp writes in plain SQL; the steps
// wait for exactly this title, so the three must change together.
constexpr int64_t kProj = 7;
constexpr const char* kTitle = "Projekt: Bau";

// Project 7 "Bau" with folder 1 "Briefe", the archive in the test's folder.
class ProjectPanes : public InitScriptDatabase {
protected:
    // Builds the state in the order the later calls need it: database, rights, archive folder,
    // rows, then the project list in memory. The tests start as user 0 with an empty rights
    // string, and those about restrictions set a user of their own after preparing their
    // documents.
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the inserts below would run against a database that may not be open.
        if (HasFatalFailure()) return;
        if (gRechtModulList.empty()) DefineRechtModule();
        gNutzerID = 0;
        gNutzerRechte.clear();
        // One test overwrites the groups. They are put back from this copy, while the user ID and
        // the rights are simply cleared.
        savedGroups_ = gNutzerGruppen;
        archive_.emplace(dir_);
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekte (ID, name, proj_typ, start_date, end_date, status, beschreibung) "
                                   "VALUES (7, 'Bau', 0, 0, 0, 1, '');"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekt_Akten (ID, name, projID, kundenID) VALUES (1, 'Briefe', 7, 0);"));
        // The inserts above go past the list in memory, so it is loaded only once both rows are
        // stored.
        LoadProjekte();
        BuildPopup(RecordDmsPopup());
    }
    // The archive goes before the base class tears down, and the global lists are emptied because
    // they would otherwise carry this test's records into the next one.
    void TearDown() override {
        gui::FreeMenu(POPUP_RECORD_DMS);
        archive_.reset();
        gRecordDokumentList.clear();
        gRechnungList.clear();
        gProjektAkten.clear();
        gProjektList.clear();
        gNutzerID = 0;
        gNutzerRechte.clear();
        gNutzerGruppen = savedGroups_;
        InitScriptDatabase::TearDown();
    }
    static Step In(std::function<void()> action) { return InWindow(WIN_PROJEKT, kTitle, 1, std::move(action)); }
    // A step without an action: it does nothing but hold back the steps after it until the
    // condition is true. It demands modal depth 1, so it does not pass while a message box or
    // another dialog runs on top of the project window.
    static Step Until(std::function<bool()> ready) {
        return [ready] { return gui::ModalLoopDepth() == 1 && gui::IsWindow(WIN_PROJEKT) && ready(); };
    }
    // Posts the tab click but does not wait for the pane, so its callers follow it with an Until
    // on the row count of the list they need.
    static Step Tab(int item) {
        return In([item] {
            BlockToolbar_SelectItem(GAD_PROJEKT_TABS, item);
            ClickGadget(WIN_PROJEKT, item);
        });
    }
    // The row of the list whose item data is that.
    static int RowOf(int list, int64_t data) {
        for (int row = 0; row < gui::CountGadgetItems(list); ++row)
            if (gui::GetGadgetItemData(list, row) == data) return row;
        // The tests also use -1 as the state that clears a list's selection, so passing a missing
        // row on to SetGadgetState selects nothing instead of a wrong row.
        return -1;
    }
    // Gives each row as the text of column 1 and the item data, in display order, for example
    // "angebot.pdf#31". A comparison therefore checks names, IDs and sorting at once.
    static std::vector<std::string> Names(int list) {
        std::vector<std::string> names;
        for (int row = 0; row < gui::CountGadgetItems(list); ++row)
            names.push_back(gui::GetGadgetItemText(list, row, 1) + "#" + std::to_string(gui::GetGadgetItemData(list, row)));
        return names;
    }
    // EditProjekt returns only when its window is closed, so a click on "Abbrechen" is added after
    // the caller's last step. The closing function takes the folder window before the project
    // window, since the inner dialog has to end before the outer one can.
    static void Edit(std::vector<Step> steps) {
        steps.push_back(In([] { ClickGadget(WIN_PROJEKT, GAD_PROJEKT_ABBRECHEN); }));
        DriveModalSteps([] { EditProjekt(kProj); }, steps, [] {
            for (int window : {WIN_PROJEKT_AKTE, WIN_PROJEKT})
                if (gui::IsWindow(window)) CloseBox(window);
        });
    }
    std::string savedGroups_;
    std::optional<ScopedArchiveFolder> archive_;
    // Holds no expectation of its own; a test in which a message is due creates a second responder
    // and lists the message there.
    ScriptedResponder noMessages_;
};

TEST_F(ProjectPanes, DocumentsPaneListsUnfiledDocumentsAndImportsDroppedFiles) {
    // The attachment list is global and is compared as a whole at the end, so anything left from
    // elsewhere would spoil the result.
    gMailAttachmentList.clear();
    // Document 31 lies in no folder and 32 in folder 1. The pane has to show 31 alone, although
    // both belong to project 7. The fixed IDs also make the imported files 33 and 34.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv (ID, datei_name, datei_datum, datei_size, projID, projAktenID) "
                               "VALUES (31, 'angebot.pdf', '01.02.2024 10:00:00', 5, 7, 0), "
                               "(32, 'brief.pdf', '01.02.2024 10:00:00', 5, 7, 1);"));
    const std::string dropped = archive_->Source("a.txt") + "\n" + archive_->Source("b.odt");
    constexpr int kCompose = 905;
    gMailComposeWindow = kCompose;
    // The event names only the private type, not a document. Which document is meant has to be
    // remembered from the drag start in the list, and that is why the same drop can be posted
    // before, during and after a drag with different results.
    auto dropOnCompose = [] {
        gui::Event drop;
        drop.kind = gui::EVENT_DROP;
        drop.window = kCompose;
        drop.gadget = 1;
        drop.dropFormat = gui::DROP_PRIVATE;
        drop.dropAction = gui::DRAG_COPY;
        drop.dropPrivateType = DRAG_TYPE_DOKUMENT;
        gui::PostEventFull(drop);
    };
    const int list = GAD_PROJEKT_DOKUMENTE_LIST;
    Edit({Tab(GAD_PROJEKT_TAB_DOKUMENTE),
          Until([list] { return gui::CountGadgetItems(list) > 0; }),
          In([list, dropped] {
              EXPECT_EQ(Names(list), (std::vector<std::string>{"angebot.pdf#31"}));
              gui::Event drop;
              drop.kind = gui::EVENT_DROP;
              drop.window = WIN_PROJEKT;
              drop.gadget = list;
              drop.dropFormat = gui::DROP_FILES;
              drop.dropAction = gui::DRAG_COPY;
              drop.dropFiles = dropped;
              gui::PostEventFull(drop);
          }),
          Until([list] { return gui::CountGadgetItems(list) == 3; }),
          // The compose window is owned by the project window here, so that the project window's loop sees it.
          In([] {
              gui::OpenWindow(kCompose, 0, 0, 200, 100, "Neue E-Mail", gui::WF_TITLEBAR, WIN_PROJEKT);
              gui::ListIconGadget(GAD_COMPOSE_ATTACHMENTS, 0, 0, 200, 100, "", 26);
              gui::AddGadgetColumn(GAD_COMPOSE_ATTACHMENTS, 1, "", 100);
          }),
          In(dropOnCompose),   // nothing dragged yet: not an attachment
          In([list] {
              // The files were imported in the order of the dropped lines, a.txt as 33 and b.odt
              // as 34, and the list shows the highest ID first. Document 31 has moved from row 0
              // to row 2, which is why the next line looks the row up.
              EXPECT_EQ(Names(list), (std::vector<std::string>{"b.odt#34", "a.txt#33", "angebot.pdf#31"}));
              gui::SetGadgetState(list, RowOf(list, 31));
              ClickGadget(WIN_PROJEKT, list, gui::ET_DRAG_START);
          }),
          In(dropOnCompose),
          Until([] { return gui::CountGadgetItems(GAD_COMPOSE_ATTACHMENTS) == 1; }),
          In(dropOnCompose)});   // the dragged document is used up
    // The window number is global as well and must not point at window 905 once this test is over.
    gMailComposeWindow = 0;
    // The compose window is owned by the project window and may have gone with it, so it is closed
    // only if it still exists.
    if (gui::IsWindow(kCompose)) gui::CloseWindow(kCompose);
    std::vector<int64_t> attached;
    for (const MailComposeAttachment& attachment : gMailAttachmentList) attached.push_back(attachment.dokID);
    gMailAttachmentList.clear();
    // One entry proves three things: the drop before the drag added nothing, the drop after the
    // drag start added 31, and the last drop did not add it a second time.
    EXPECT_EQ(attached, std::vector<int64_t>{31});
    // The second number is the project and the third the folder: brief.pdf has 7 and 1, while the
    // two dropped files have 7 and 0 because they were dropped on the pane of unfiled documents.
    const std::vector<std::string> rows = {"angebot.pdf 0/7/0/0/0/0", "brief.pdf 0/7/1/0/0/0", "a.txt 0/7/0/0/0/0",
                                           "b.odt 0/7/0/0/0/0"};
    EXPECT_EQ(DokumentRows(), rows);

    // A project not yet saved takes no files.
    ProjektPanes_OnDrop(list, 0);
    EXPECT_EQ(DokumentRows(), rows);
}

// "Via E-Mail versenden" with no mail account to choose: no compose window opens, and the document is
// not kept for the next mail the user writes.
TEST_F(ProjectPanes, MailingADocumentWithoutAComposeWindowKeepsNoAttachment) {
    // The third argument is the project and the fourth the folder. Folder 0 puts the document in
    // the documents pane, where the steps below expect exactly one row.
    ASSERT_GT(ImportDokument(archive_->Source("angebot.pdf", "%PDF"), 0, kProj, 0, 0, 0, 0), 0);
    gMailAccountList.clear();
    gMailAttachmentList.clear();
    ScriptedResponder responder;
    responder.ExpectMessage("Fehlender Account", "Ihne die Angabe eines E-Mail Accounts", gui::ID_OK);
    const int list = GAD_PROJEKT_DOKUMENTE_LIST;
    Edit({Tab(GAD_PROJEKT_TAB_DOKUMENTE),
          Until([list] { return gui::CountGadgetItems(list) == 1; }),
          In([list] {
              gui::SetGadgetState(list, 0);
              ClickGadget(WIN_PROJEKT, list, gui::ET_RIGHT_CLICK);
          }),
          Until([] { return gui::LastDisplayedMenu() == POPUP_RECORD_DMS; }),
          In([] { EXPECT_TRUE(gui::ChooseMenuItem(POPUP_RECORD_DMS, MENU_RECORD_DMS_MAIL)); }),
          Until([&responder] { return responder.Pending() == 0; })});
    EXPECT_EQ(gMailComposeWindow, 0);
    EXPECT_TRUE(gMailAttachmentList.empty());
}

TEST_F(ProjectPanes, FolderPaneHidesRestrictedDocumentsAndItsItemsReachOnlyListedOnes) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv (ID, datei_name, datei_datum, projID, projAktenID) VALUES "
                               "(41, 'geheim.pdf', '', 7, 1);"));
    // The ID 42 follows from the 41 inserted just before. The import runs while the user is still
    // 0, ahead of the restrictions set further down.
    ASSERT_EQ(ImportDokument(archive_->Source("offen.pdf", "%PDF offen"), 0, kProj, 1, 0, 0, 0), 42);
    // Ties document 41 to group 2. User 6 is given group 3 below, so the folder has two documents
    // but only 42 may be listed.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO user_archive_link (archiveID, userGroupID, userID) VALUES (41, 2, 0);"));
    const std::string copy = dir_ + "/Kopie.pdf";
    ScriptedResponder responder;
    responder.ExpectSaveFile("Speichern unter", copy);
    gNutzerID = 6;
    // One character for each rights module, all 'x', so that the group link alone can hide a
    // document here and not a missing module right.
    gNutzerRechte = std::string(19, 'x');
    gNutzerGruppen = "3";
    const int list = GAD_PROJEKT_AKTEN_LIST;
    Edit({Tab(GAD_PROJEKT_TAB_AKTEN),
          Until([list] { return gui::CountGadgetItems(list) == 1; }),
          In([list] {
              gui::SetGadgetState(list, 0);
              ClickGadget(WIN_PROJEKT, list, gui::ET_LEFT_DOUBLE_CLICK);
          }),
          Until([list] { return gui::CountGadgetItems(list) == 2; }),
          In([list] {
              // The pane mixes two kinds of rows and tells them apart by sign: folder 1 carries 1,
              // document 42 carries -42. With the restricted document shown there would be three
              // rows, and the wait for two would never end.
              EXPECT_EQ(Names(list), (std::vector<std::string>{"Briefe#1", "offen.pdf#-42"}));
              gui::SetGadgetState(list, 1);
              ClickGadget(WIN_PROJEKT, list, gui::ET_RIGHT_CLICK);
          }),
          Until([] { return gui::LastDisplayedMenu() == POPUP_RECORD_DMS; }),
          In([] { EXPECT_TRUE(gui::ChooseMenuItem(POPUP_RECORD_DMS, MENU_RECORD_DMS_SPEICHERN_UNTER)); }),
          Until([copy] { return std::filesystem::exists(copy); })});
    // The content identifies the document that was saved; the file's name would not, since it
    // comes from the scripted save dialog.
    EXPECT_EQ(ReadBytes(copy), "%PDF offen");
}

// The user's double click on the first row of a list, as Qt delivers it.
void DoubleClickFirstRow(int list) {
    auto* view = qobject_cast<QAbstractItemView*>(WidgetOf(list));
    ASSERT_NE(view, nullptr);
    // The rectangle is in viewport coordinates, so the events go to the viewport and the global
    // position is mapped from it too.
    const QPointF at = view->visualRect(view->model()->index(0, 0)).center();
    // Qt reports a double click as press, release, double click, release, with the double click
    // taking the place of the second press.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        // sendEvent handles the event before it returns, whereas a posted click waits in the
        // queue. The test below depends on that difference.
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
}

// A double click on a folder given while the click on another tab waits in the queue was given to
// the tab that is left: it opens no folder there. Given to the shown tab, it opens it.
TEST_F(ProjectPanes, InputGivenToTheTabLeftActsOnNothing) {
    // The folder needs a document: an opened folder shows two rows and a closed one shows one, so
    // the row count tells whether it was opened.
    ASSERT_GT(ImportDokument(archive_->Source("brief.pdf", "%PDF"), 0, kProj, 1, 0, 0, 0), 0);
    const int list = GAD_PROJEKT_AKTEN_LIST;
    Edit({Tab(GAD_PROJEKT_TAB_AKTEN),
          Until([list] { return gui::CountGadgetItems(list) == 1; }),
          In([list] {
              BlockToolbar_SelectItem(GAD_PROJEKT_TABS, GAD_PROJEKT_TAB_DOKUMENTE);
              ClickGadget(WIN_PROJEKT, GAD_PROJEKT_TAB_DOKUMENTE);
              // The tab click posted above has not been handled at this moment, so the old list is
              // still there to take the mouse events.
              DoubleClickFirstRow(list);
          }),
          In([list] { EXPECT_EQ(gui::CountGadgetItems(list), 1) << "the folder left behind stays closed"; }),
          Tab(GAD_PROJEKT_TAB_AKTEN),
          Until([list] { return gui::CountGadgetItems(list) == 1; }),
          In([list] { DoubleClickFirstRow(list); }),
          Until([list] { return gui::CountGadgetItems(list) == 2; })});
}

TEST_F(ProjectPanes, InvoicesPaneShowsTheProjectsInvoicesWithTheRate) {
    // FillProjektRechnungTab reaches the list by its gadget number alone, so a plain window
    // holding that gadget is enough and no modal project window has to run.
    gui::OpenWindow(901, 0, 0, 700, 300, "Rechnungen", gui::WF_TITLEBAR);
    const int list = GAD_PROJEKT_RECHNUNGEN_LIST;
    gui::ListIconGadget(list, 5, 5, 690, 290, "", 26, 0);
    for (int column = 1; column <= 7; ++column) gui::AddGadgetColumn(list, column, "", 60);
    RechnungData a;
    a.ID = 5;
    a.renr = "R-1";
    a.projID = kProj;
    a.mwst = 19;
    a.datumText = "1.2.2024";
    a.nettoText = "100,00 €";
    a.bruttoText = "119,00 €";
    a.statusText = "offen";
    a.adresseName = "Albers";
    RechnungData other = a;
    // The copy differs in ID and project only. It stands between the two invoices of project 7, so
    // a fill without the project filter would give three rows.
    other.ID = 6;
    other.projID = 8;
    RechnungData b = a;
    b.ID = 7;
    b.renr = "R-2";
    b.mwst = 7;
    gRechnungList = {a, other, b};
    FillProjektRechnungTab(kProj);
    ASSERT_EQ(gui::CountGadgetItems(list), 2);
    std::string row;
    for (int column = 1; column <= 7; ++column) row += (column > 1 ? "|" : "") + gui::GetGadgetItemText(list, 0, column);
    EXPECT_EQ(row, "R-1|1.2.2024|100,00 €|19 %|119,00 €|offen|Albers");
    EXPECT_EQ(gui::GetGadgetItemText(list, 1, 4), "7 %");
    EXPECT_EQ(gui::GetGadgetItemData(list, 1), 7);
    // Neighbouring rows have different background colours; the two invoices sit in rows 0 and 1
    // although they are entries 0 and 2 of the list in memory.
    EXPECT_NE(gui::GetGadgetItemColor(list, 0, gui::COLOR_BACK), gui::GetGadgetItemColor(list, 1, gui::COLOR_BACK));
    FillProjektRechnungTab(0);   // a project not yet saved leaves the list as it is
    EXPECT_EQ(gui::CountGadgetItems(list), 2);
    gui::CloseWindow(901);
}

TEST_F(ProjectPanes, ANewInvoiceFromThePaneNeedsTheFullProjectRightAnOpenOneAnyRight) {
    gui::OpenWindow(901, 0, 0, 700, 300, "Rechnungen", gui::WF_TITLEBAR);
    const int list = GAD_PROJEKT_RECHNUNGEN_LIST;
    gui::ListIconGadget(list, 5, 5, 690, 290, "", 26, 0);
    gRechnungList = {RechnungData{}};
    gRechnungList[0].ID = 3;
    gRechnungList[0].projID = kProj;
    FillProjektRechnungTab(kProj);
    // The double click handler is called directly with the project's ID, so the rights can be
    // checked again and again without opening a project window for each.
    CheckNewInvoiceRights(RECHT_PROJEKTE, list, 3, 0, kProj,
                          [list] { ProjektPanes_OnGadget(list, gui::ET_LEFT_DOUBLE_CLICK, kProj); });
    gui::CloseWindow(901);
}

}  // namespace

namespace {

TEST_F(ProjectPanes, ReadOnlyUserCannotAssignAddressesOrCreateFolders) {
    gNutzerID = 6;
    // The second character is the project right, here 'r' for reading; the other eighteen are 'x'.
    // Reading is enough to open the window, so the refusals come from the actions inside it.
    gNutzerRechte = "xrx" + std::string(16, 'x');
    ScriptedResponder responder;
    // One message for each of the two double clicks below, first on the addresses and then on the
    // folders.
    responder.ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK);
    responder.ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK);
    // Runs at once to take the count before the window opens. If no row comes back, -1 makes the
    // comparison at the end fail. EXPECT is used because gtest's ASSERT macros cannot return from
    // a function with a result.
    const int64_t before = [] {
        EXPECT_TRUE(DB_Query(gDB, "SELECT COUNT(*) FROM Projekt_Akten;"));
        const int64_t n = DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : -1;
        DB_Finish(gDB);
        return n;
    }();
    Edit({In([] {
              // With the selection cleared, the double click concerns no existing row and asks for
              // a new assignment; the same is done with the folder list further down.
              gui::SetGadgetState(GAD_PROJEKT_ADRESSEN_LIST, -1);
              ClickGadget(WIN_PROJEKT, GAD_PROJEKT_ADRESSEN_LIST, gui::ET_LEFT_DOUBLE_CLICK);
          }),
          In([] { EXPECT_FALSE(gui::IsWindow(WIN_ADRESSE_CHOOSER)); }),
          Tab(GAD_PROJEKT_TAB_AKTEN),
          Until([] { return gui::CountGadgetItems(GAD_PROJEKT_AKTEN_LIST) == 1; }),
          In([] {
              gui::SetGadgetState(GAD_PROJEKT_AKTEN_LIST, -1);
              ClickGadget(WIN_PROJEKT, GAD_PROJEKT_AKTEN_LIST, gui::ET_LEFT_DOUBLE_CLICK);
          }),
          In([] { EXPECT_FALSE(gui::IsWindow(WIN_PROJEKT_AKTE)); })});
    EXPECT_TRUE(DB_Query(gDB, "SELECT COUNT(*) FROM Projekt_Akten;"));
    EXPECT_TRUE(DB_NextRow(gDB));
    EXPECT_EQ(DB_GetInt(gDB, 0), before);
    DB_Finish(gDB);
}

}  // namespace
