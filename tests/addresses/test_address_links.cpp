// Address links: the link dialog with its refusals, saving a link with its target's flag all or
// nothing, deleting, the link-type chooser and the links tab of the address window.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "addresses/address_marks_links.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/numbers/gadgets_address_links.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "widgets/select_gadget.h"
#include "address_fixture.h"
#include "gui_input.h"
#include "modal_steps.h"

namespace {

// Runs the real link dialog, the type chooser and the link tab's fill routine against the test
// database, then compares the stored rows with what each action should leave. A test passes steps
// to EditLink or RunWithSteps; a timer plays them inside the dialog's own loop, and the dialog's
// return value comes back once it has ended. Steps post their clicks, so the effect of one step is
// checked in a later step or after the dialog. Message boxes are answered by a ScriptedResponder,
// whose expected messages must be set before the click that raises them.
constexpr const char* kDialog = "Adresse verknüpfen mit ...";
// The type chooser uses the same window number as the address choosers, so the steps recognise it
// by this title.
constexpr const char* kTypeChooser = "Verknüpfungs-Typ auswählen";

// The tests count on the starting data: address 3 is child-only, and the one link has ID 1 and
// leads from address 1 to address 3 with type 1. The readers below query the tables directly, so
// they show what was stored and not what a gadget displays.
class AddressLinks : public AddressBook {
protected:
    // Every link as "ID:parent>child/type", in ID order.
    static std::vector<std::string> Links() {
        std::vector<std::string> links;
        EXPECT_TRUE(DB_Query(gDB, "SELECT ID, parentAdrID, childAdrID, adrLinkID FROM LinkTbl_AdrLink ORDER BY ID;"));
        while (DB_NextRow(gDB))
            links.push_back(DB_GetText(gDB, 0) + ":" + DB_GetText(gDB, 1) + ">" + DB_GetText(gDB, 2) + "/" +
                            DB_GetText(gDB, 3));
        DB_Finish(gDB);
        return links;
    }
    // Gives -1 when the address has no row, which keeps a deleted address apart from one whose
    // flag is 0.
    static int64_t ChildOnly(int64_t adrID) {
        int64_t flag = -1;
        EXPECT_TRUE(DB_Query(gDB, "SELECT isChildOnly FROM Kunden WHERE ID=?;", {adrID}));
        if (DB_NextRow(gDB)) flag = DB_GetInt(gDB, 0);
        DB_Finish(gDB);
        return flag;
    }
    // Depth 1 makes the step wait while a chooser opened from the dialog is still running at depth
    // 2. A step placed after a chooser step therefore runs only once that chooser has closed.
    static Step InDialog(std::function<void()> action) { return InWindow(WIN_ADRESSE_LINK, kDialog, 1, action); }
    // Fills the dialog's fields as the choosers would and clicks "Speichern".
    static Step Save(int64_t target, int64_t type, int childOnly) {
        // The fields are set at once but the click is only posted, so the dialog handles it after
        // this step has returned. The step succeeds even if the save is then refused; the result
        // has to be checked elsewhere.
        return InDialog([=] {
            SelectGadget_SetValue(GAD_ADRLINK_ZIEL, target);
            SelectGadget_SetValue(GAD_ADRLINK_TYP, type);
            gui::SetGadgetState(GAD_ADRLINK_NUR_VERKNUEPFUNG, childOnly);
            ClickGadget(WIN_ADRESSE_LINK, GAD_ADRLINK_SPEICHERN);
        });
    }
    static Step Cancel() {
        return InDialog([] { ClickGadget(WIN_ADRESSE_LINK, GAD_ADRLINK_ABBRECHEN); });
    }
    // A linkID of 0 opens the dialog for a new link. The tests expect 1 after a save or a
    // confirmed delete and 0 after leaving without either.
    static int64_t EditLink(int64_t parent, int64_t linkID, std::vector<Step> steps) {
        const int64_t result = RunWithSteps([=] { return EditAdrLink(parent, linkID); }, std::move(steps));
        EXPECT_FALSE(gui::IsWindow(WIN_ADRESSE_LINK));
        return result;
    }
};

TEST_F(AddressLinks, SaveRefusesNoTargetNoTypeAndTheAddressItselfAndTheDialogStays) {
    // The messages are listed in the order of the three Save steps: no target (0), no type (0),
    // then target 1, which is the parent itself.
    ScriptedResponder responder;
    responder
        .ExpectMessage("Hinweis", "Bitte wählen Sie eine gültige Adresse aus!", gui::ID_OK, gui::MB_ICONINFORMATION)
        .ExpectMessage("Hinweis", "Bitte wählen Sie eine gültige Verknüpfung aus!", gui::ID_OK, gui::MB_ICONINFORMATION)
        .ExpectMessage("Hinweis",
                       "Bitte wählen Sie eine gültige Adresse aus!\rDiese darf nicht der ursprünglichen Adressen gleichen.",
                       gui::ID_OK, gui::MB_ICONINFORMATION);
    const int64_t result = EditLink(1, 0,
                                    {InDialog([] {
                                         EXPECT_EQ(gui::WindowWidth(WIN_ADRESSE_LINK), 470);
                                         EXPECT_EQ(gui::WindowHeight(WIN_ADRESSE_LINK), 135);
                                         EXPECT_EQ(SelectGadget_GetText(GAD_ADRLINK_ZIEL), "Adresse auswählen ...");
                                         EXPECT_EQ(SelectGadget_GetText(GAD_ADRLINK_TYP), "Bitte auswählen ...");
                                         EXPECT_EQ(gui::GetGadgetState(GAD_ADRLINK_NUR_VERKNUEPFUNG), 0);
                                         // Link ID 0 has nothing to delete yet, so the button
                                         // stays hidden; the test of an existing link expects it
                                         // visible.
                                         EXPECT_TRUE(gui::IsGadgetHidden(GAD_ADRLINK_LOESCHEN)) << "a new link";
                                     }),
                                     Save(0, 1, 0), Save(2, 0, 0), Save(1, 1, 0), Cancel()});
    // Cancel can only run if the dialog survived all three refusals; had one of them closed it,
    // RunWithSteps would report steps left over.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(responder.Pending(), 0u) << "each refusal was shown while the dialog stayed open";
    EXPECT_EQ(Links(), std::vector<std::string>{"1:1>3/1"});
    // Called without steps on purpose of the check: no timer is running here that could close a
    // dialog, so the call has to return by itself.
    EXPECT_EQ(EditAdrLink(0, 0), 0) << "no dialog without a parent address";
}

TEST_F(AddressLinks, SavesSetAndClearTheTargetsChildOnlyFlag) {
    // The new link gets ID 2, and ticking the check box sets the flag on address 2, the target,
    // not on the parent.
    EXPECT_EQ(EditLink(1, 0, {Save(2, 1, 1)}), 1);
    EXPECT_EQ(ChildOnly(2), 1);
    // The flag belongs to the address and not to the link: this save from parent 5 clears it
    // although link 2 from parent 1, saved with the flag set, still points to address 2.
    EXPECT_EQ(EditLink(5, 0, {Save(2, 1, 0)}), 1);
    EXPECT_EQ(ChildOnly(2), 0);
    EXPECT_EQ(Links(), (std::vector<std::string>{"1:1>3/1", "2:1>2/1", "3:5>2/1"}));

    // An existing link shows its target, type and flag; saving changes target and type, never the parent.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO AdrLink_Typ (bezeichnung) VALUES ('Filiale');"));
    // The new type was inserted by plain SQL, so the types are loaded again before the dialog is
    // given type 2.
    LoadAdrLinkTypen();
    EXPECT_EQ(EditLink(1, 1,
                       {InDialog([] {
                            EXPECT_EQ(SelectGadget_GetValue(GAD_ADRLINK_ZIEL), 3);
                            EXPECT_EQ(SelectGadget_GetText(GAD_ADRLINK_ZIEL), "Arndt, Ben");
                            EXPECT_EQ(SelectGadget_GetValue(GAD_ADRLINK_TYP), 1);
                            EXPECT_EQ(SelectGadget_GetText(GAD_ADRLINK_TYP), "Ansprechpartner");
                            // The check box is ticked because address 3, the present target, is
                            // child-only.
                            EXPECT_EQ(gui::GetGadgetState(GAD_ADRLINK_NUR_VERKNUEPFUNG), 1);
                            EXPECT_FALSE(gui::IsGadgetHidden(GAD_ADRLINK_LOESCHEN));
                        }),
                        Save(5, 2, 1)}),
              1);
    // Only link 1 differs from the list above: 1>3/1 has become 1>5/2. Its ID and its parent stay.
    EXPECT_EQ(Links(), (std::vector<std::string>{"1:1>5/2", "2:1>2/1", "3:5>2/1"}));
    EXPECT_EQ(ChildOnly(5), 1);
    EXPECT_EQ(ChildOnly(3), 1) << "the old target keeps its flag";
}

TEST_F(AddressLinks, AFailedSaveKeepsNeitherLinkNorFlag) {
    // setUp is SQL run while the dialog is open, linkID 0 stands for a new link, and message is
    // the error the save must show.
    struct Case {
        std::string name;
        std::string setUp;
        int64_t linkID;
        int64_t target;
        std::string message;
    };
    // A save writes a link and a flag; the first two cases make one of these writes fail each, so
    // a half-done save would show in the other table. The cases share one database and their order
    // matters: the third removes address 2, which is why the fourth saves to address 4.
    const std::vector<Case> cases = {
        {"flag update fails",
         "CREATE TEMP TRIGGER fail_save BEFORE UPDATE OF isChildOnly ON Kunden BEGIN SELECT RAISE(ABORT, 'Flag gesperrt'); END;",
         0, 2, "Der Eintrag konnte nicht gespeichert werden!\rFlag gesperrt"},
        {"insert fails",
         "CREATE TEMP TRIGGER fail_save BEFORE INSERT ON LinkTbl_AdrLink BEGIN SELECT RAISE(ABORT, 'Link gesperrt'); END;",
         0, 2, "Der Eintrag konnte nicht gespeichert werden!\rLink gesperrt"},
        {"target no longer in the table", "DELETE FROM Kunden WHERE ID=2;", 0, 2,
         "Der Eintrag konnte nicht gespeichert werden!\rDie Adresse [2]"},
        {"link no longer in the table", "DELETE FROM LinkTbl_AdrLink WHERE ID=1;", 1, 4,
         "Der Eintrag konnte nicht gespeichert werden!\rDie Verknüpfung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, because an earlier case may have changed the tables for good.
        const std::vector<std::string> links = Links();
        int64_t result = -1;
        {
            ScriptedResponder responder;
            responder.ExpectMessage("DB Fehler", c.message, gui::ID_OK, gui::MB_ICONERROR);
            // The change comes while the dialog is open, as another user's would.
            result = EditLink(1, c.linkID,
                              {InDialog([&] { ASSERT_TRUE(DB_Update(gDB, c.setUp)) << DB_ErrorText(); }),
                               Save(c.target, 1, 1),
                               InDialog([] { EXPECT_TRUE(gui::IsWindow(WIN_ADRESSE_LINK)) << "the dialog stays"; }),
                               Cancel()});
        }
        // The failed save leaves the dialog open, so the 0 comes from the Cancel step that follows
        // it.
        EXPECT_EQ(result, 0);
        std::vector<std::string> expected = links;
        // This setUp removes link 1 itself. The list is in ID order, so that link is its first
        // entry and must be missing from the expected list as well.
        if (c.setUp.rfind("DELETE FROM LinkTbl_AdrLink", 0) == 0) expected.erase(expected.begin());
        EXPECT_EQ(Links(), expected);
        // The save asked for flag 1 on a target whose flag was 0, so a 1 here would be a leftover
        // of the failed save. Where the setUp deleted the address, ChildOnly finds no row and
        // gives -1.
        EXPECT_EQ(ChildOnly(c.target), c.setUp.rfind("DELETE FROM Kunden", 0) == 0 ? -1 : 0);
        // Both trigger cases use the same name, so the first trigger has to go before the second
        // is created. IF EXISTS covers the two cases that only delete a row.
        DB_Update(gDB, "DROP TRIGGER IF EXISTS temp.fail_save;");
    }
}

TEST_F(AddressLinks, DeleteNeedsAYesAndReportsAFailedDelete) {
    {
        ScriptedResponder responder;
        // No message is expected yet at this point, so a question asked for link 0 would not find
        // an answer in the script.
        EXPECT_EQ(DeleteAdrLink(0), 0) << "no question without a link";
        responder.ExpectMessage("Löschen?", "Soll der Eintrag nedgültig gelöscht werden?", gui::ID_NO,
                                gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
        // "Nein" here and "Abbrechen" below both give 0 and leave the link alone; only "Ja" goes
        // on to the delete.
        EXPECT_EQ(DeleteAdrLink(1), 0);
        responder.ExpectMessage("Löschen?", "", gui::ID_CANCEL);
        EXPECT_EQ(DeleteAdrLink(1), 0);
        // The trigger lets the question be answered with yes and then makes the delete itself
        // fail, so the question is followed by the error message and the result is still 0.
        ASSERT_TRUE(DB_Update(gDB, "CREATE TEMP TRIGGER no_delete BEFORE DELETE ON LinkTbl_AdrLink "
                                   "BEGIN SELECT RAISE(ABORT, 'Löschen gesperrt'); END;"));
        responder.ExpectMessage("Löschen?", "", gui::ID_YES)
            .ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gelöscht werden!\rLöschen gesperrt", gui::ID_OK,
                           gui::MB_ICONERROR);
        EXPECT_EQ(DeleteAdrLink(1), 0);
        // Without this the confirmed delete further down would be blocked too.
        ASSERT_TRUE(DB_Update(gDB, "DROP TRIGGER temp.no_delete;"));
    }
    EXPECT_EQ(Links(), std::vector<std::string>{"1:1>3/1"});

    // Confirmed from the dialog: the dialog ends with 1.
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen?", "", gui::ID_YES);
    // One step is enough: the confirmed delete ends the dialog, so there is no Cancel after it.
    EXPECT_EQ(EditLink(1, 1, {InDialog([] { ClickGadget(WIN_ADRESSE_LINK, GAD_ADRLINK_LOESCHEN); })}), 1);
    EXPECT_TRUE(Links().empty());
    EXPECT_EQ(ChildOnly(3), 1) << "the former target stays child-only";
}

TEST_F(AddressLinks, TypeChooserListsTypesByIdAndKeepsTheCurrentTypeWhenCancelled) {
    // "Abteilung" sorts first by name but has the higher ID.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO AdrLink_Typ (bezeichnung) VALUES ('Abteilung');"));
    // Makes the type just inserted by SQL known to the chooser, where it is expected as ID 2.
    LoadAdrLinkTypen();
    const int list = GAD_ADRLINK_TYP_CHOOSER_LIST;
    ScriptedResponder responder;
    // Exactly one hint is scripted, for the step that takes no row; the double click before it
    // must not raise one.
    responder.ExpectMessage("Hinweis", "Verknüpfungs-Typ", gui::ID_OK, gui::MB_ICONINFORMATION);
    // The chooser opens on type 2 and ends with 1, the ID of the row taken in the last step. Had
    // the double click taken the selected row, the chooser would have closed and the two later
    // steps could not run.
    EXPECT_EQ(RunWithSteps([] { return ChooseAdrLinkTyp(2, -1); },
                           {InWindow(WIN_ADRESSE_CHOOSER, kTypeChooser, 1,
                                     [&] {
                                         EXPECT_EQ(gui::WindowWidth(WIN_ADRESSE_CHOOSER), 310);
                                         EXPECT_EQ(gui::GetColumnTitle(list, 1), "Verknüpfungs-Typ");
                                         ASSERT_EQ(gui::CountGadgetItems(list), 2) << "no \"keine Auswahl\"";
                                         EXPECT_EQ(gui::GetGadgetItemText(list, 0, 1), "Ansprechpartner");
                                         EXPECT_EQ(gui::GetGadgetItemText(list, 1, 1), "Abteilung");
                                         EXPECT_EQ(gui::GetGadgetItemData(list, 1), 2);
                                         EXPECT_EQ(gui::GetGadgetItemColor(list, 0, gui::COLOR_BACK), gui::RGB(255, 255, 255));
                                         EXPECT_EQ(gui::GetGadgetItemColor(list, 1, gui::COLOR_BACK), gui::RGB(245, 245, 255));
                                         // The state is a row number counted from 0, not a type
                                         // ID: type 2 stands in row 1.
                                         EXPECT_EQ(gui::GetGadgetState(list), 1) << "the current type is selected";
                                         // A double click takes nothing: the next step still finds the chooser.
                                         ClickGadget(WIN_ADRESSE_CHOOSER, list, gui::ET_LEFT_DOUBLE_CLICK);
                                     }),
                            InWindow(WIN_ADRESSE_CHOOSER, kTypeChooser, 1,
                                     [&] {
                                         // Taking no row only asks for one.
                                         gui::SetGadgetState(list, -1);
                                         ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRLINK_TYP_CHOOSER_UEBERNEHMEN);
                                     }),
                            InWindow(WIN_ADRESSE_CHOOSER, kTypeChooser, 1,
                                     [&] {
                                         // Row 0 holds type 1, which is the value the chooser then
                                         // returns.
                                         gui::SetGadgetState(list, 0);
                                         ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRLINK_TYP_CHOOSER_UEBERNEHMEN);
                                     })}),
              1);
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "Abbrechen" : "close box");
        EXPECT_EQ(RunWithSteps([] { return ChooseAdrLinkTyp(2, -1); },
                               {InWindow(WIN_ADRESSE_CHOOSER, kTypeChooser, 1,
                                         [&] {
                                             // Another row is selected first, so the expected 2
                                             // shows that leaving the chooser ignores the
                                             // selection and gives back the type it was opened
                                             // with.
                                             gui::SetGadgetState(list, 0);
                                             if (way == 0) ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRLINK_TYP_CHOOSER_ABBRECHEN);
                                             else CloseBox(WIN_ADRESSE_CHOOSER);
                                         })}),
                  2);
    }
}

TEST_F(AddressLinks, TypeFieldOpensTheChooserOnItsButtonAndClearsOnARightClick) {
    // Stays empty until the last step, as neither the choosing nor the clearing should raise a
    // message.
    ScriptedResponder responder;
    const int buttonX = 290;   // inside the 30 px button at the right end of the 300 px field
    const int64_t result = EditLink(
        1, 0,
        {InDialog([=] { ClickCanvasAt(WIN_ADRESSE_LINK, GAD_ADRLINK_TYP, 100, gui::ET_LEFT_CLICK); }),
         InDialog([=] {
             // This step needs depth 1, so a chooser opened by the first click would also hold it
             // up until RunWithSteps reports it as stuck.
             EXPECT_FALSE(gui::IsWindow(WIN_ADRESSE_CHOOSER)) << "a click on the text opens nothing";
             ClickCanvasAt(WIN_ADRESSE_LINK, GAD_ADRLINK_TYP, buttonX, gui::ET_LEFT_CLICK);
         }),
         InWindow(WIN_ADRESSE_CHOOSER, kTypeChooser, 2,
                  [] {
                      // Depth 2 shows that the chooser runs inside the dialog's loop; taking row 0
                      // brings type 1 back to the field.
                      gui::SetGadgetState(GAD_ADRLINK_TYP_CHOOSER_LIST, 0);
                      ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRLINK_TYP_CHOOSER_UEBERNEHMEN);
                  }),
         InDialog([=] {
             EXPECT_EQ(SelectGadget_GetValue(GAD_ADRLINK_TYP), 1);
             EXPECT_EQ(SelectGadget_GetText(GAD_ADRLINK_TYP), "Ansprechpartner");
             // The right click lands on the same spot that opens the chooser with the left button,
             // but it sets the field back to 0. The target field was never filled and must simply
             // keep its placeholder.
             ClickCanvasAt(WIN_ADRESSE_LINK, GAD_ADRLINK_TYP, buttonX, gui::ET_RIGHT_CLICK);
             ClickCanvasAt(WIN_ADRESSE_LINK, GAD_ADRLINK_ZIEL, buttonX, gui::ET_RIGHT_CLICK);
         }),
         InDialog([&responder] {
             EXPECT_EQ(SelectGadget_GetValue(GAD_ADRLINK_TYP), 0);
             EXPECT_EQ(SelectGadget_GetText(GAD_ADRLINK_TYP), "Bitte auswählen ...");
             EXPECT_EQ(SelectGadget_GetValue(GAD_ADRLINK_ZIEL), 0);
             EXPECT_EQ(SelectGadget_GetText(GAD_ADRLINK_ZIEL), "Adresse auswählen ...");
             // A type chosen is the user's change, also when taken away again: the close box asks.
             responder.ExpectMessage(gui::kSaveChangesTitle, "Die Verknüpfung wurde geändert.", gui::ID_NO);
             // The question comes up only when this posted event is handled, so its answer has to
             // be scripted before. "Nein" drops the change and the dialog ends with 0.
             CloseBox(WIN_ADRESSE_LINK);
         })});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_EQ(SelectGadget_Find(GAD_ADRLINK_TYP), nullptr) << "the fields are freed with the dialog";
}

// From the keyboard: Tab goes from the target field to the type field, whose Return and Space open
// the type chooser as a click on its button does; Tab then leaves it for the check box.
TEST_F(AddressLinks, TypeFieldReachedByTabOpensTheChooserOnReturnAndSpace) {
    ScriptedResponder responder;
    // The widget is looked up at each press because it exists only while the dialog is open. It is
    // the target field's widget even when the type field has the focus; the steps count on the key
    // reaching the focused field.
    auto press = [](const KeyStroke& key) { PressKeys(WidgetOf(GAD_ADRLINK_ZIEL), {key}); };
    auto chooseFirstType = [] {
        gui::SetGadgetState(GAD_ADRLINK_TYP_CHOOSER_LIST, 0);
        ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRLINK_TYP_CHOOSER_UEBERNEHMEN);
    };
    const int64_t result = EditLink(
        1, 0,
        {InDialog([=] {
             gui::SetActiveGadget(GAD_ADRLINK_ZIEL);
             press(kTabKey);
             EXPECT_EQ(gui::GetActiveGadget(), GAD_ADRLINK_TYP);
             press(kReturnKey);
         }),
         InWindow(WIN_ADRESSE_CHOOSER, kTypeChooser, 2, chooseFirstType),
         InDialog([=] {
             EXPECT_EQ(SelectGadget_GetValue(GAD_ADRLINK_TYP), 1);
             EXPECT_EQ(SelectGadget_GetText(GAD_ADRLINK_TYP), "Ansprechpartner");
             // Back to 0 first, otherwise the 1 left by the Return round would hide a Space that
             // opens nothing or a choice that is not taken over.
             SelectGadget_SetValue(GAD_ADRLINK_TYP, 0);
             gui::SetActiveGadget(GAD_ADRLINK_TYP);
             press(kSpaceKey);
         }),
         InWindow(WIN_ADRESSE_CHOOSER, kTypeChooser, 2, chooseFirstType),
         InDialog([&] {
             EXPECT_EQ(SelectGadget_GetValue(GAD_ADRLINK_TYP), 1) << "Space opened the chooser too";
             // The focus is set explicitly, so the Tab starts from the type field wherever the
             // closed chooser left it.
             gui::SetActiveGadget(GAD_ADRLINK_TYP);
             press(kTabKey);
             EXPECT_EQ(gui::GetActiveGadget(), GAD_ADRLINK_NUR_VERKNUEPFUNG);
             responder.ExpectMessage(gui::kSaveChangesTitle, "Die Verknüpfung wurde geändert.", gui::ID_NO);
             // The type was chosen through the chooser, so closing asks about the change, and
             // "Nein" gives the 0 checked below.
             CloseBox(WIN_ADRESSE_LINK);
         })});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(responder.Pending(), 0u);
}

TEST_F(AddressLinks, TabListsTheAddressesOwnLinksWithTheirTargets) {
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Kunden SET email='anna@albers.de' WHERE ID=1;"));
    // With link 1 already there, these rows get the IDs 2, 3 and 4. Address 99 does not exist, and
    // address 3 has no street or town, which gives the two odd rows expected below.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO LinkTbl_AdrLink (parentAdrID, childAdrID, adrLinkID) "
                               "VALUES (2, 1, 1), (2, 99, 1), (2, 3, 1);"));
    // The e-mail address was written by SQL, so the addresses are loaded again before the tab
    // shows it.
    LoadAdressen();
    // FillAdrLinkTab finds its list by gadget number, so an invisible window with that one list
    // can stand in for the address window.
    const int window = gui::OpenWindow(gui::ANY, 0, 0, 900, 200, "Adresse", gui::WF_INVISIBLE);
    gui::ListIconGadget(GAD_ADRESSE_LINK_LIST, 0, 0, 900, 200, "", 26);
    for (const char* title : {"Verknüpfung", "Name", "Anschrift", "Typ", "E-Mail"})
        gui::AddGadgetColumn(GAD_ADRESSE_LINK_LIST, gui::CountGadgetColumns(GAD_ADRESSE_LINK_LIST), title, 100);
    // Each row becomes its item data, the link ID, followed by its six cells. The first column is
    // empty, hence the double bar in "2||Ansprechpartner".
    auto rows = [] {
        std::vector<std::string> all;
        for (int row = 0; row < gui::CountGadgetItems(GAD_ADRESSE_LINK_LIST); ++row) {
            std::string cells = std::to_string(gui::GetGadgetItemData(GAD_ADRESSE_LINK_LIST, row));
            for (int column = 0; column < 6; ++column) cells += "|" + gui::GetGadgetItemText(GAD_ADRESSE_LINK_LIST, row, column);
            all.push_back(cells);
        }
        return all;
    };

    FillAdrLinkTab(2);
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "2||Ansprechpartner|Albers, Anna|Hauptstr. 1, 10115 Berlin|Kunde|anna@albers.de",
                          "3||Ansprechpartner|Adresse [99] konnte nicht gefunden werden|||",
                          "4||Ansprechpartner|Arndt, Ben|,  ||",
                      }));
    // Address 0 has no links; the three rows of the call before must be gone.
    FillAdrLinkTab(0);
    EXPECT_TRUE(rows().empty());

    // Address 1 is the parent of link 1 and the target of link 2; only link 1 may appear.
    FillAdrLinkTab(1);
    ASSERT_EQ(rows().size(), 1u) << "only the links of which the address is the parent";
    // The list still holds one row as the table disappears, so the empty list at the end shows
    // that a failed load clears the old rows as well.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE LinkTbl_AdrLink;"));
    {
        ScriptedResponder responder;
        // SQLite's own message goes on with the name of the table; only its beginning is given
        // here.
        responder.ExpectMessage("DB Fehler", "Die Verknüpfungs-Daten konnten nicht geladen werden!\rno such table",
                                gui::ID_OK, gui::MB_ICONERROR);
        FillAdrLinkTab(1);
    }
    EXPECT_TRUE(rows().empty());
    gui::CloseWindow(window);
}

}  // namespace
