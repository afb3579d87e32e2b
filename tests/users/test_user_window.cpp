// The window "Benutzer & Benutzergruppen": its views and the user-management switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/db.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "gui_input.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_qt.h"
#include "modal_steps.h"
#include "scripted_responder.h"
#include "user_database.h"
#include "users/rights.h"
#include "users/settings_windows.h"
#include "users/user_chooser.h"
#include "users/user_switch.h"
#include "users/users.h"

namespace {

// The window reads the user-management switch when it opens: off leaves the group tree and the
// user list disabled, on enables them. The tests start with it off and with user 0, who passes the
// rights check, and TearDown puts both back because they are globals.
class NutzerFenster : public UserDatabase {
protected:
    void SetUp() override {
        UserDatabase::SetUp();
        AddSettingsTable();
        if (gRechtModulList.empty()) DefineRechtModule();
        gNutzerID = 0;
        gNutzerRechte.clear();
        gNutzerverwaltungAktiv = 0;
    }
    void TearDown() override {
        gNutzerID = 0;
        gNutzerRechte.clear();
        gNutzerverwaltungAktiv = 0;
        UserDatabase::TearDown();
    }
};

// ShowNutzerWindow returns only when the window has closed, so callbacks post this click as their
// last action.
void CloseNutzerWindow() {
    gui::PostEvent(gui::EVENT_GADGET, WIN_SETTINGS_DIALOG, 273, gui::ET_LEFT_CLICK);
}

TEST_F(NutzerFenster, ShowsGroupsWithMembersAndAllUsers) {
    AddGroup(1, "Vertrieb", "x");
    AddGroup(2, "Lager", "x");
    AddUser(2, "Eva", "Muster");
    AddUser(3, "Max", "Ohne", 0);
    Link(2, 1);
    Link(2, 2);
    gNutzerverwaltungAktiv = 1;
    // The expectations stand in a callback. If it never ran, they would be skipped silently, so
    // the flag is checked after the window has closed.
    bool checked = false;
    WhenReady("the user window", [] { return gui::IsWindow(WIN_SETTINGS_DIALOG); }, [&] {
        checked = true;
        EXPECT_EQ(gui::GetWindowTitle(WIN_SETTINGS_DIALOG), "Benutzer & Benutzergruppen");
        EXPECT_EQ(gui::GetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV), 1);
        EXPECT_FALSE(gui::IsGadgetDisabled(GAD_NUTZER_LIST));
        // Groups in name order, the user in two groups under both, the one without a group under none.
        const int tree = GAD_NUTZER_GRUPPEN_TREE;
        // Five rows: two groups, Eva once under each of them, and the entry for a new group. Max
        // has no group and appears only in the user list.
        ASSERT_EQ(gui::CountGadgetItems(tree), 5);
        const char* texts[] = {"Lager", "Eva Muster", "Vertrieb", "Eva Muster", "Neue Gruppe anlegen"};
        // Group rows carry the group's ID, rows of members 0, and the entry for a new group -1, so
        // a row's kind can be told from its data.
        const int64_t data[] = {2, 0, 1, 0, -1};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(gui::GetGadgetItemText(tree, i), texts[i]) << i;
            EXPECT_EQ(gui::GetGadgetItemData(tree, i), data[i]) << i;
        }
        ASSERT_EQ(gui::CountGadgetItems(GAD_NUTZER_LIST), 2);
        EXPECT_EQ(gui::GetGadgetItemText(GAD_NUTZER_LIST, 0, 1), "Muster, Eva");
        EXPECT_EQ(gui::GetGadgetItemText(GAD_NUTZER_LIST, 0, 2), "Eva.Muster");
        // Eva belongs to two groups, but the column shows one name, here that of the group she was
        // linked to first.
        EXPECT_EQ(gui::GetGadgetItemText(GAD_NUTZER_LIST, 0, 3), "Vertrieb");
        EXPECT_EQ(gui::GetGadgetItemData(GAD_NUTZER_LIST, 1), 3);
        CloseNutzerWindow();
    });
    EXPECT_EQ(ShowNutzerWindow(), 0);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(gui::IsWindow(WIN_SETTINGS_DIALOG));
}

TEST_F(NutzerFenster, DeletingThroughThePopupMenuReloadsTheList) {
    AddGroup(1, "Vertrieb", "x");
    AddUser(2, "Eva", "Muster");
    AddUser(3, "Max", "Muster");
    gNutzerverwaltungAktiv = 1;
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen", "Soll der ausgewählte Benutzer gelöscht werden?", gui::ID_YES);
    // Set only in the inner callback; -1 at the end would mean that it never ran.
    int rowsAfter = -1;
    WhenReady("the user window", [] { return gui::IsWindow(WIN_SETTINGS_DIALOG); }, [&] {
        // The menu command names no user. It acts on the selected row, which is Eva's here.
        gui::SetGadgetState(GAD_NUTZER_LIST, 0);
        gui::PostEvent(gui::EVENT_MENU, WIN_SETTINGS_DIALOG, MENU_NUTZER_LOESCHEN);
        // The menu event is only queued at this point. Counting at once would still find both
        // rows, so the check waits until the event has been handled.
        WhenHandled([&] {
            rowsAfter = gui::CountGadgetItems(GAD_NUTZER_LIST);
            EXPECT_EQ(gui::GetGadgetItemData(GAD_NUTZER_LIST, 0), 3);
            CloseNutzerWindow();
        });
    });
    ShowNutzerWindow();
    EXPECT_EQ(rowsAfter, 1);
}

TEST_F(NutzerFenster, TickingTheSwitchOnAnEmptyDatabaseCreatesTheAdministrator) {
    ScriptedResponder responder;
    // The answers are used in this order: the notice about the first activation, the password
    // twice, then the success message. Both inputs must be equal for the administrator to be
    // created.
    responder.ExpectMessage("Nutzerverwaltung aktivieren", "zum ersten Mal", gui::ID_OK)
        .ExpectInput("Passwort eingeben", "geheim")
        .ExpectInput("Passwort bestätigen", "geheim")
        .ExpectMessage("Erfolgreich", "Login-Name: Admin", gui::ID_OK);
    bool disabledBefore = false, enabledAfter = false;
    WhenReady("the user window", [] { return gui::IsWindow(WIN_SETTINGS_DIALOG); }, [&] {
        disabledBefore = gui::IsGadgetDisabled(GAD_NUTZER_GRUPPEN_TREE) && gui::IsGadgetDisabled(GAD_NUTZER_LIST);
        // The tick is set before the click is posted, so the handler already finds the switch
        // turned on.
        gui::SetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV, 1);
        gui::PostEvent(gui::EVENT_GADGET, WIN_SETTINGS_DIALOG, GAD_NUTZERVERWALTUNG_AKTIV, gui::ET_LEFT_CLICK);
        WhenHandled([&] {
            enabledAfter = !gui::IsGadgetDisabled(GAD_NUTZER_GRUPPEN_TREE) && !gui::IsGadgetDisabled(GAD_NUTZER_LIST);
            CloseNutzerWindow();
        });
    });
    ShowNutzerWindow();
    EXPECT_TRUE(disabledBefore);
    EXPECT_TRUE(enabledAfter);
    EXPECT_EQ(gNutzerverwaltungAktiv, 1);
    // Activation also logs the new administrator in, so the person at the screen keeps full rights
    // once the check applies.
    EXPECT_EQ(gNutzerID, NUTZER_ID_ADMIN);
    ASSERT_TRUE(DB_Query(gDB, "SELECT anmelde_name FROM user_data WHERE ID=1;"));
    ASSERT_TRUE(DB_NextRow(gDB));
    EXPECT_EQ(DB_GetText(gDB, 0), "Admin");
    DB_Finish(gDB);
}

TEST_F(NutzerFenster, DoesNotOpenWithoutAnyRight) {
    // The ID must be neither 0 nor 1, because those users pass whatever the rights string says.
    gNutzerID = 2;
    gNutzerRechte = std::string(19, '-');
    ScriptedResponder responder;
    responder.ExpectMessage("Fehlende Berechtigung", "Sie haben kein Berechtigung", gui::ID_OK);
    EXPECT_EQ(ShowNutzerWindow(), 0);
    EXPECT_FALSE(gui::IsWindow(WIN_SETTINGS_DIALOG));
}

TEST_F(NutzerFenster, ChooserReplacesTheListOnlyOnUebernehmen) {
    AddUser(2, "Eva", "Muster");
    AddUser(3, "", "Ohne", 0);
    struct Case {
        int button;
        int untick;   // user id whose row is unticked before the click, 0 = none
        std::vector<int64_t> expected;
    };
    // The start list {3, 99, 2} names a user 99 who does not exist. Accepting rebuilds it from the
    // ticked rows in display order, giving {2, 3} and dropping 99; with user 3 unticked only {2}
    // remains. Cancelling must return the list untouched, including its order and the unknown ID.
    for (const Case& c : {Case{GAD_CHOOSER_UEBERNEHMEN, 0, {2, 3}}, Case{GAD_CHOOSER_UEBERNEHMEN, 3, {2}},
                          Case{GAD_CHOOSER_ABBRECHEN, 3, {3, 99, 2}}}) {
        std::vector<int64_t> ids = {3, 99, 2};
        WhenReady("the user chooser", [] { return gui::IsGadget(GAD_CHOOSER_NUTZER_LIST); }, [&] {
            ASSERT_EQ(gui::CountGadgetItems(GAD_CHOOSER_NUTZER_LIST), 2);
            // An empty first name leaves the comma and the blank in place.
            EXPECT_EQ(gui::GetGadgetItemText(GAD_CHOOSER_NUTZER_LIST, 1, 1), "Ohne, ");
            for (int row = 0; row < 2; ++row)
                if (gui::GetGadgetItemData(GAD_CHOOSER_NUTZER_LIST, row) == c.untick)
                    gui::SetGadgetItemState(GAD_CHOOSER_NUTZER_LIST, row, 0);
            gui::PostEvent(gui::EVENT_GADGET, WIN_CHOOSER, c.button, gui::ET_LEFT_CLICK);
        });
        // The result is 0 for both buttons, so only the list tells accepting from cancelling.
        EXPECT_EQ(ChooseNutzer(ids), 0);
        EXPECT_EQ(ids, c.expected) << c.button << " " << c.untick;
        EXPECT_FALSE(gui::IsWindow(WIN_CHOOSER));
    }
}

// The chooser takes no double click: Return on a selected row presses "Übernehmen", which takes the
// ticked users.
TEST_F(NutzerFenster, ReturnOnARowOfTheChooserPressesUebernehmen) {
    AddUser(2, "Eva", "Muster");
    AddUser(3, "", "Ohne", 0);
    // User 3 is ticked from the start and user 2 is added below. The expected {2, 3} differs from
    // this list, so closing without accepting would be noticed, and so would Return removing the
    // tick of user 2.
    std::vector<int64_t> ids = {3};
    DriveModalSteps([&] { EXPECT_EQ(ChooseNutzer(ids), 0); },
                    {InWindow(WIN_CHOOSER, "Benutzer auswählen", 1,
                              [] {
                                  ASSERT_EQ(gui::GetGadgetItemData(GAD_CHOOSER_NUTZER_LIST, 0), 2);
                                  // Ticked and selected are separate states set in one call: the
                                  // tick decides who is taken, the selection gives Return a row to
                                  // act on.
                                  gui::SetGadgetItemState(GAD_CHOOSER_NUTZER_LIST, 0, gui::ITEM_CHECKED | gui::ITEM_SELECTED);
                                  gui::SetActiveGadget(GAD_CHOOSER_NUTZER_LIST);
                                  PressKeys(gui::QtWidgetOfWindow(WIN_CHOOSER), {kReturnKey});
                              })},
                    [] { CloseBox(WIN_CHOOSER); });
    EXPECT_EQ(ids, (std::vector<int64_t>{2, 3}));
    EXPECT_FALSE(gui::IsWindow(WIN_CHOOSER));
}

}  // namespace
