// The archive's branches: the list, the three tree commands and the branch chooser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "archive/archive.h"
#include "archive/branches.h"
#include "core/db.h"
#include "core/numbers/gadgets_archive_branches.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "tests/users/user_database.h"

namespace {

// The fixture opens this window itself because the tree gadget needs a host; TearDown closes it
// again.
constexpr int WIN_TEST = 901;

// Branches Verträge (1, root) with 2024 (2) and Alt (3); 2024 holds the child Q1 (4). Documents: A in
// Verträge, B in 2024, C at the root. The tree shows the root with its branches, then an address part
// whose node carries address 1 as item data.
class Branches : public InitScriptDatabase {
protected:
    // The values index kTexts in Select, so both have to keep the same order. They are not used as
    // item numbers of the tree.
    enum Node { kRoot, kVertraege, k2024, kQ1, kAlt, kAdressen, kAddress };

    void SetUp() override {
        // A failed ASSERT in the base class returns only from the base's SetUp, which is why the
        // fatal state is asked for before the database is used here.
        InitScriptDatabase::SetUp();
        if (HasFatalFailure()) return;
        // The IDs are fixed so that tests can name them; the next branch created gets 5, which the
        // test for new branches relies on.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv_Sub (ID, bezeichnung, parentID) VALUES "
                                   "(1, 'Verträge', 0), (2, '2024', 1), (3, 'Alt', 1), (4, 'Q1', 2);"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv (ID, datei_name, subArchivID) VALUES "
                                   "(1, 'A', 1), (2, 'B', 2), (3, 'C', 0);"));
        savedUser_ = gNutzerID;
        savedRights_ = gNutzerRechte;
        gui::OpenWindow(WIN_TEST, 0, 0, 400, 400, "Archiv", gui::WF_TITLEBAR);
        gui::TreeGadget(GAD_DMS_TREE, 5, 5, 200, 390);
        // Depth-first order: the sublevel hangs a node below the nearest shallower one before it,
        // so Q1 (3) follows 2024 (2). Albers carries 1 as data, the same number as the branch
        // Verträge, so item data alone does not tell a branch from an address.
        const struct {
            const char* text;
            int sublevel;
            int64_t data;
        } nodes[] = {{"ABLAGE / DMS", 0, 0}, {"Verträge", 1, 1}, {"2024", 2, 2}, {"Q1", 3, 4},
                     {"Alt", 2, 3},          {"ADRESSEN", 0, 0}, {"Albers", 1, 1}};
        for (const auto& n : nodes) {
            const int item = gui::AddGadgetItem(GAD_DMS_TREE, -1, n.text, 0, n.sublevel);
            gui::SetGadgetItemData(GAD_DMS_TREE, item, n.data);
        }
        // Has to follow the INSERT, as the list is filled from the table.
        LoadDokumentZweigList();
        savedAdressen_ = gAdressList;
        AdresseData albers;
        albers.ID = 1;
        albers.name = "Albers";
        gAdressList = {albers};
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, and then the window may not
        // have been opened.
        if (gui::IsWindow(WIN_TEST)) gui::CloseWindow(WIN_TEST);
        gDokumentZweigList.clear();
        gAdressList = savedAdressen_;
        gNutzerID = savedUser_;
        gNutzerRechte = savedRights_;
        InitScriptDatabase::TearDown();
    }
    // By text: a new branch rebuilds the tree, and the nodes then stand elsewhere.
    static void Select(Node node) {
        static const char* const kTexts[] = {"ABLAGE / DMS", "Verträge", "2024", "Q1", "Alt", "ADRESSEN", "Albers"};
        // The first node with the text wins. If none is found, the ASSERT leaves just this helper;
        // the calling test is marked as failed but carries on.
        int found = -1;
        for (int item = 0; item < gui::CountGadgetItems(GAD_DMS_TREE) && found < 0; ++item)
            if (gui::GetGadgetItemText(GAD_DMS_TREE, item) == kTexts[node]) found = item;
        ASSERT_GE(found, 0) << kTexts[node];
        gui::SetGadgetState(GAD_DMS_TREE, found);
    }
    // Joins the first two columns of each row with a colon, so a whole table compares as one list,
    // e.g. "2024:1" for the branch 2024 below branch 1.
    static std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(DB_Query(gDB, sql));
        while (DB_NextRow(gDB)) rows.push_back(DB_GetText(gDB, 0) + ":" + DB_GetText(gDB, 1));
        DB_Finish(gDB);
        return rows;
    }
    // Ordered by ID, which is the order of creation here: new branches show up at the end. Parent
    // 0 is the root.
    static std::vector<std::string> BranchRows() {
        return Rows("SELECT bezeichnung, parentID FROM Dok_Archiv_Sub ORDER BY ID;");
    }
    static std::vector<std::string> DocumentRows() {
        return Rows("SELECT datei_name, subArchivID FROM Dok_Archiv ORDER BY ID;");
    }
    // Logs in user 5 with 'x' for each of the 19 modules except the branches. Module numbers count
    // from 1 and string positions from 0, hence the -1. TearDown puts the earlier user and rights
    // back.
    void WithoutBranchRight(char right) {
        gNutzerID = 5;
        gNutzerRechte = std::string(19, 'x');
        gNutzerRechte[RECHT_ARCHIV_ZWEIGE - 1] = right;
    }
    int64_t savedUser_ = 0;
    std::string savedRights_;
    std::vector<AdresseData> savedAdressen_;
};

// The expected order is that of the names and ignores the tree: Q1 stands before Verträge although
// it lies two levels below it. An ID without a branch, be it 0, negative or unknown, yields the
// prompt text and not an empty string.
TEST_F(Branches, ListIsByNameAndNamesFallBackToThePrompt) {
    std::vector<std::string> names;
    for (const DokumentZweigData& z : gDokumentZweigList)
        names.push_back(z.bezeichnung + ":" + std::to_string(z.parentID));
    EXPECT_EQ(names, (std::vector<std::string>{"2024:1", "Alt:1", "Q1:2", "Verträge:0"}));
    const struct {
        int64_t id;
        const char* name;
    } cases[] = {{1, "Verträge"}, {4, "Q1"}, {0, "DMS-Zweig auswählen ..."}, {-1, "DMS-Zweig auswählen ..."},
                 {99, "DMS-Zweig auswählen ..."}};
    for (const auto& c : cases) EXPECT_EQ(GetDokumentZweigName(c.id), c.name) << c.id;

    // Without the table the query fails. The list still holds four branches at this point, so the
    // final check shows that a failed load leaves it empty and does not keep old entries.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE Dok_Archiv_Sub;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die DMS - SubListen konnten nicht geladen werden!\rno such table",
                            gui::ID_OK, gui::MB_ICONERROR);
    LoadDokumentZweigList();
    EXPECT_TRUE(gDokumentZweigList.empty());
}

TEST_F(Branches, NewBranchGoesBelowTheSelectedNodeAndAsksBeforeADuplicate) {
    {
        // The root node stands for parent 0. The name is typed with blanks around it and must be
        // stored without them, and its apostrophe must reach the table intact.
        Select(kRoot);
        ScriptedResponder responder;
        responder.ExpectInput("Neuer Unterordner", "  O'Neil ");
        EXPECT_EQ(NewDokumentZweig(), 1);
    }
    {
        // The existing O'Neil lies at the root and the new one goes below 2024, and the question
        // still comes: names are compared across the tree, not just among siblings.
        Select(k2024);
        ScriptedResponder responder;
        responder.ExpectInput("Neuer Unterordner", "O'Neil")
            .ExpectMessage("Doppelter Eintrag",
                           "Es gibt bereits einen Eintrag mit dem Namen [O'Neil].\r\rSoll dieser doppelt angelegt werden?",
                           gui::ID_YES);
        EXPECT_EQ(NewDokumentZweig(), 1);
    }
    // No and Cancel count alike: result 0 and no new row. The question's full wording is checked
    // above, so the text is left empty here.
    for (int answer : {gui::ID_NO, gui::ID_CANCEL}) {
        ScriptedResponder responder;
        responder.ExpectInput("Neuer Unterordner", "O'Neil").ExpectMessage("Doppelter Eintrag", "", answer);
        EXPECT_EQ(NewDokumentZweig(), 0);
    }
    // Blank input ends the command with 0 and without a message, so none is scripted.
    for (const char* blank : {"", "   "}) {
        ScriptedResponder responder;
        responder.ExpectInput("Neuer Unterordner", blank);
        EXPECT_EQ(NewDokumentZweig(), 0);
    }
    // Just the two confirmed entries were added, as IDs 5 and 6: one with parent 0, the other with
    // parent 2, the ID of 2024.
    EXPECT_EQ(BranchRows(), (std::vector<std::string>{"Verträge:0", "2024:1", "Alt:1", "Q1:2", "O'Neil:0", "O'Neil:2"}));
    EXPECT_EQ(GetDokumentZweigName(5), "O'Neil") << "the list is reloaded after a new branch";

    // The address part of the tree carries address IDs: no command there, and no question asked.
    for (Node node : {kAdressen, kAddress}) {
        // Albers is the telling case: its item data 1 is also the ID of Verträge, so a command
        // that looked at the data alone would work on that branch.
        Select(node);
        ScriptedResponder responder;
        EXPECT_EQ(NewDokumentZweig(), 0);
        EXPECT_EQ(RenameDokumentZweig(), 0);
        EXPECT_EQ(DeleteDokumentZweig(), 0);
        EXPECT_TRUE(responder.Calls().empty());
    }
    EXPECT_EQ(BranchRows().size(), 6u);
}

// Covers the same name, the same name with blanks around it and an empty one: each returns 0. A
// changed name returns 1 and leaves the parent as it was.
TEST_F(Branches, RenameWritesOnlyAChangedName) {
    Select(kAlt);
    for (const char* same : {"Alt", "  Alt ", ""}) {
        ScriptedResponder responder;
        responder.ExpectInput("Neuer Namen", same);
        EXPECT_EQ(RenameDokumentZweig(), 0) << same;
    }
    {
        ScriptedResponder responder;
        // Verträge already exists, yet no question about duplicates is scripted: renaming does not
        // ask, unlike creating.
        responder.ExpectInput("Neuer Namen", "Verträge");
        EXPECT_EQ(RenameDokumentZweig(), 1) << "another branch's name is allowed";
        EXPECT_EQ(responder.Calls().at(0).text, "Geben Sie einen neuen Namen ein:");
    }
    // The root is no row of the table, so there is nothing to rename and the input box does not
    // appear.
    Select(kRoot);
    {
        ScriptedResponder responder;
        EXPECT_EQ(RenameDokumentZweig(), 0);
    }
    EXPECT_EQ(BranchRows(), (std::vector<std::string>{"Verträge:0", "2024:1", "Verträge:1", "Q1:2"}));
}

// Verträge is the branch to delete because it has both a document (A) and children (2024 and Alt).
TEST_F(Branches, DeleteMovesDocumentsToTheRootAndChildrenUpOrChangesNothing) {
    Select(kVertraege);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Löschen bestätigen", "", gui::ID_NO);
        EXPECT_EQ(DeleteDokumentZweig(), 0);
    }
    EXPECT_EQ(BranchRows().size(), 4u);

    // A failing move of the documents takes the branch's deletion back with it.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER block BEFORE UPDATE ON Dok_Archiv BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    {
        ScriptedResponder responder;
        // Two messages in this order: the confirmation, then the error raised by the trigger,
        // whose own text "gesperrt" ends the message.
        responder.ExpectMessage("Löschen bestätigen",
                                "Soll der gewählte Eintrag [Verträge] gelöscht werden?\r\rHinweis:\rAlle dem Punkt "
                                "zugewiesenen DMS-Dokumente werden nun dem DMS-Root zugewiesen!",
                                gui::ID_YES)
            .ExpectMessage("DB Fehler", "Beim Umschreiben der DMS-Einträge ist folgender Fehler aufgetreten:\rgesperrt",
                           gui::ID_OK);
        // The result is 1 here as well, although both tables stay as they were; what became of the
        // branch has to be read from the rows.
        EXPECT_EQ(DeleteDokumentZweig(), 1);
    }
    EXPECT_EQ(BranchRows(), (std::vector<std::string>{"Verträge:0", "2024:1", "Alt:1", "Q1:2"}));
    EXPECT_EQ(DocumentRows(), (std::vector<std::string>{"A:1", "B:2", "C:0"}));

    // With the trigger gone the same command goes through. Verträge is still the selected node, so
    // it is not selected again.
    ASSERT_TRUE(DB_Update(gDB, "DROP TRIGGER block;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES);
        EXPECT_EQ(DeleteDokumentZweig(), 1);
    }
    // 2024 and Alt move from parent 1 to 0, the parent of the deleted branch. Q1 keeps parent 2,
    // as its own parent still exists.
    EXPECT_EQ(BranchRows(), (std::vector<std::string>{"2024:0", "Alt:0", "Q1:2"}));
    // A moves from 1 to 0. B hangs on 2024 and not on the deleted branch itself, so it stays where
    // it is.
    EXPECT_EQ(DocumentRows(), (std::vector<std::string>{"A:0", "B:2", "C:0"}));
}

TEST_F(Branches, CommandsNeedTheFullBranchRight) {
    for (char right : {'-', 'r'}) {
        WithoutBranchRight(right);
        // A real branch is selected, so the refusals below can come just from the right and not
        // from the node.
        Select(kAlt);
        ScriptedResponder responder;
        // One refusal for each of the three commands. No input and no confirmation is scripted, as
        // the right is checked before the user is asked for anything.
        responder.ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK)
            .ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK)
            .ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK);
        EXPECT_EQ(NewDokumentZweig(), 0);
        EXPECT_EQ(RenameDokumentZweig(), 0);
        EXPECT_EQ(DeleteDokumentZweig(), 0);
    }
    EXPECT_EQ(BranchRows().size(), 4u);
}

// Binds an action to the chooser window as one step for DriveModalSteps. The actions below capture
// by reference, so what they use has to outlive that call.
Step InChooser(std::function<void()> action) {
    return InWindow(WIN_DOKUMENT_ZWEIG_CHOOSER, "DMS-Zweig auswählen", 1, std::move(action));
}

TEST_F(Branches, ChooserListsEveryBranchFlatAndNeedsASelection) {
    const int list = GAD_ZWEIG_CHOOSER_LIST;
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte wählen Sie einen DMS-Zweig aus!", gui::ID_OK);
    int64_t chosen = -1;
    // ChooseDokumentZweig returns only after its window has closed, so the steps act while this
    // call is still running. The first presses OK without a selection, which brings the message
    // and leaves the window open for the second.
    DriveModalSteps([&] { chosen = ChooseDokumentZweig(99); },
                    {InChooser([&] {
                         std::vector<std::string> rows;
                         for (int row = 0; row < gui::CountGadgetItems(list); ++row)
                             rows.push_back(gui::GetGadgetItemText(list, row, 1));
                         EXPECT_EQ(rows, (std::vector<std::string>{"2024", "Alt", "Q1", "Verträge"}));
                         EXPECT_EQ(gui::GetGadgetState(list), -1) << "an unknown branch preselects nothing";
                         ClickGadget(WIN_DOKUMENT_ZWEIG_CHOOSER, GAD_ZWEIG_CHOOSER_OK);
                     }),
                     InChooser([&] {
                         gui::SetGadgetState(list, 2);
                         ClickGadget(WIN_DOKUMENT_ZWEIG_CHOOSER, list, gui::ET_LEFT_DOUBLE_CLICK);
                     })},
                    [] { CloseBox(WIN_DOKUMENT_ZWEIG_CHOOSER); });
    // Row 2 is Q1 and Q1 has ID 4: the result is the branch's ID, not its row.
    EXPECT_EQ(chosen, 4);
    EXPECT_FALSE(gui::IsWindow(WIN_DOKUMENT_ZWEIG_CHOOSER));

    // Branch 3 is Alt and so preselects row 1. The step then moves to row 0 (2024, ID 2); leaving
    // by Cancel or by the close box must still return the 3 that was passed in, not 2.
    for (bool viaCloseBox : {false, true}) {
        DriveModalSteps([&] { chosen = ChooseDokumentZweig(3); },
                        {InChooser([&] {
                            EXPECT_EQ(gui::GetGadgetState(list), 1);
                            gui::SetGadgetState(list, 0);
                            if (viaCloseBox) CloseBox(WIN_DOKUMENT_ZWEIG_CHOOSER);
                            else ClickGadget(WIN_DOKUMENT_ZWEIG_CHOOSER, GAD_ZWEIG_CHOOSER_CANCEL);
                        })},
                        [] { CloseBox(WIN_DOKUMENT_ZWEIG_CHOOSER); });
        EXPECT_EQ(chosen, 3);
    }

    // A read-only right may choose; no right at all gives 0 without a window.
    WithoutBranchRight('r');
    DriveModalSteps([&] { chosen = ChooseDokumentZweig(0); },
                    {InChooser([&] {
                        // Row 3 is Verträge, ID 1. The right 'r', which is not enough for the
                        // three commands, is enough here.
                        gui::SetGadgetState(list, 3);
                        ClickGadget(WIN_DOKUMENT_ZWEIG_CHOOSER, GAD_ZWEIG_CHOOSER_OK);
                    })},
                    [] { CloseBox(WIN_DOKUMENT_ZWEIG_CHOOSER); });
    EXPECT_EQ(chosen, 1);
    WithoutBranchRight('-');
    ScriptedResponder denied;
    denied.ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK);
    // Called without steps because no window opens. The result is 0 and not the 3 passed in, so a
    // refusal differs from a cancelled choice.
    EXPECT_EQ(ChooseDokumentZweig(3), 0);
    EXPECT_FALSE(gui::IsWindow(WIN_DOKUMENT_ZWEIG_CHOOSER));
}

}  // namespace
