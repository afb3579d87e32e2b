// The user and group editors: saves with their group links, deletions, the administrator's protection
// and the rights check.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QCursor>
#include <QPoint>
#include <QWidget>

#include "core/db.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/windows.h"
#include "gui_input.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_qt.h"
#include "scripted_responder.h"
#include "user_database.h"
#include "users/login.h"
#include "users/password_hash.h"
#include "users/rights.h"
#include "users/user_editors.h"
#include "users/users.h"
#include "modal_steps.h"

namespace {

// Fixture for editor tests against the test database. The user id 0 passes the rights check
// without a rights string, so only tests about refusals set a user. The cached lists start empty,
// and a test loads them after adding its rows. The editors and delete functions return 1 when the
// change was written and 0 when it was refused, cancelled or failed.
class NutzerEditoren : public UserDatabase {
protected:
    void SetUp() override {
        UserDatabase::SetUp();
        if (gRechtModulList.empty()) DefineRechtModule();
        gNutzerID = 0;
        gNutzerRechte.clear();
        gNutzerGruppeList.clear();
        gNutzerList.clear();
        gNutzerGruppeLinkList.clear();
    }
    void TearDown() override {
        gNutzerID = 0;
        gNutzerRechte.clear();
        UserDatabase::TearDown();
    }
    // Returns the first column of the first row, so it serves for a single ID as well as for a
    // count. The -1 remains when there is no row and cannot be mistaken for a count of 0.
    int64_t Count(const std::string& sql, const DbParams& params = {}) {
        int64_t n = -1;
        EXPECT_TRUE(DB_Query(gDB, sql, params));
        if (DB_NextRow(gDB)) n = DB_GetInt(gDB, 0);
        DB_Finish(gDB);
        return n;
    }
    std::vector<int64_t> LinkedGroups(int64_t user) {
        std::vector<int64_t> ids;
        // The sorting lets tests compare against a fixed vector, whatever order the links were
        // written in.
        EXPECT_TRUE(DB_Query(gDB, "SELECT userGroupID FROM user_group_link WHERE userID=? ORDER BY userGroupID;", {user}));
        while (DB_NextRow(gDB)) ids.push_back(DB_GetInt(gDB, 0));
        DB_Finish(gDB);
        return ids;
    }
    std::string Column(const std::string& column, int64_t user) {
        std::string text = "<none>";
        EXPECT_TRUE(DB_Query(gDB, "SELECT " + column + " FROM user_data WHERE ID=?;", {user}));
        if (DB_NextRow(gDB)) text = DB_GetText(gDB, 0);
        DB_Finish(gDB);
        return text;
    }
};

// Only queues the click. Several clicks can be posted in a row, and the loop of the open editor
// takes them in that order.
void Click(int gadget) {
    gui::PostEvent(gui::EVENT_GADGET, WIN_NUTZER_EDIT, gadget, gui::ET_LEFT_CLICK);
}

// Looks the row up by the group ID kept as item data, so tests do not depend on the order of the
// list. An ID that is not listed ticks nothing.
void TickGroup(int64_t groupID) {
    for (int row = 0; row < gui::CountGadgetItems(GAD_NUTZER_GRUPPEN_LIST); ++row)
        if (gui::GetGadgetItemData(GAD_NUTZER_GRUPPEN_LIST, row) == groupID)
            gui::SetGadgetItemState(GAD_NUTZER_GRUPPEN_LIST, row, gui::ITEM_CHECKED);
}

// Runs the user editor; once its loop runs, `fill` acts on it and the listed buttons are clicked in order.
int RunEditNutzer(int64_t userID, const std::function<void()>& fill, const std::vector<int>& buttons) {
    // The callback must be registered first, because EditNutzer runs its own loop and returns only
    // when the editor has closed. Tests that expect a refused save list the cancel button after
    // the save button, since the refusal leaves the editor open and the loop running.
    WhenReady("the user editor", [] { return gui::IsWindow(WIN_NUTZER_EDIT); }, [=] {
        fill();
        for (int button : buttons) Click(button);
    });
    return EditNutzer(userID);
}

TEST_F(NutzerEditoren, NewUserWithTwoGroupsStoresRowLinksAndSaltedHashOfThePasswordAsTyped) {
    AddGroup(1, "Vertrieb", "x");
    AddGroup(2, "Lager", "x");
    AddGroup(3, "Buchhaltung", "x");
    // SetUp emptied the group list, so the new groups are loaded before the editor opens and
    // TickGroup looks for their rows.
    LoadNutzerGruppen();
    const int result = RunEditNutzer(
        0,
        [] {
            // Blanks around the login name are dropped on saving, those around the password are
            // kept. The apostrophes check that quotes in typed text reach the database unharmed.
            gui::SetGadgetText(GAD_NUTZER_ANMELDE_NAME, "  o'neil ");
            gui::SetGadgetText(GAD_NUTZER_PASSWORT, "  geh'eim ");
            gui::SetGadgetText(GAD_NUTZER_NACHNAME, "O'Neil");
            TickGroup(1);
            TickGroup(3);
        },
        {GAD_NUTZER_SPEICHERN});
    ASSERT_EQ(result, 1);
    ASSERT_EQ(Count("SELECT COUNT(*) FROM user_data;"), 1);
    // The ID is assigned on saving, so it is read back from the only row.
    const int64_t id = Count("SELECT ID FROM user_data;");
    EXPECT_EQ(Column("anmelde_name", id), "o'neil");
    EXPECT_EQ(Column("nachname", id), "O'Neil");
    EXPECT_EQ(Column("aktiv", id), "0");   // new users stay inactive until ticked
    EXPECT_EQ(LinkedGroups(id), (std::vector<int64_t>{1, 3}));
    const std::string hash = Column("anmelde_pass", id);
    // With the start position 0, rfind can match only at the very beginning, so this means "starts
    // with the prefix".
    EXPECT_EQ(hash.rfind(PASSWORD_HASH_PREFIX, 0), 0u) << hash;
    EXPECT_TRUE(VerifyPasswort("  geh'eim ", hash));
    // The trimmed password must fail, otherwise the blanks would have been lost before hashing.
    EXPECT_FALSE(VerifyPasswort("geh'eim", hash));
}

// The editor and the login agree on the password: blanks around it are part of it.
TEST_F(NutzerEditoren, PasswordWithBlanksLogsInExactlyAsTyped) {
    AddGroup(1, "Vertrieb", "x");
    LoadNutzerGruppen();
    {
        // The block ends this responder before the second save, which should show no box.
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Bitte geben Sie einen Anmelde-Passwort", gui::ID_OK);
        EXPECT_EQ(RunEditNutzer(
                      0,
                      [] {
                          gui::SetGadgetText(GAD_NUTZER_ANMELDE_NAME, "anna");
                          gui::SetGadgetText(GAD_NUTZER_PASSWORT, "   ");
                          // Name and group are filled in so that the password is the only thing
                          // missing.
                          TickGroup(1);
                      },
                      {GAD_NUTZER_SPEICHERN, GAD_NUTZER_ABBRECHEN}),
                  0)
            << "blanks alone are no password";
    }
    ASSERT_EQ(RunEditNutzer(
                  0,
                  [] {
                      gui::SetGadgetText(GAD_NUTZER_ANMELDE_NAME, "anna");
                      gui::SetGadgetText(GAD_NUTZER_PASSWORT, " geheim ");
                      // New users are inactive until ticked, so this one is made active before the
                      // logins below.
                      gui::SetGadgetState(GAD_NUTZER_AKTIV, 1);
                      TickGroup(1);
                  },
                  {GAD_NUTZER_SPEICHERN}),
              1);
    const int64_t id = Count("SELECT ID FROM user_data;");
    struct Case {
        const char* password;
        int result;
    } cases[] = {{" geheim ", 1}, {"geheim", 0}, {" geheim", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.password + "'");
        // The first case logs in and leaves the user's ID behind. Without the reset, the refused
        // logins after it would find that ID instead of 0.
        gNutzerID = 0;
        WhenReady("the login window", [] { return gui::IsWindow(WIN_LOGIN); }, [&c] {
            gui::SetGadgetText(GAD_LOGIN_NAME, "anna");
            gui::SetGadgetText(GAD_LOGIN_PASSWORD, c.password);
            gui::PostEvent(gui::EVENT_GADGET, WIN_LOGIN, GAD_LOGIN_ANMELDEN, gui::ET_LEFT_CLICK);
        });
        EXPECT_EQ(ShowLoginDialog(), c.result);
        EXPECT_EQ(gNutzerID, c.result ? id : 0);
    }
}

TEST_F(NutzerEditoren, FailingLinkInsertLeavesNoUserRow) {
    AddGroup(1, "Vertrieb", "x");
    AddGroup(2, "Lager", "x");
    // Only the link to group 2 is refused. The user row and the link to group 1 may already be
    // written by then, so the test reaches the point where a half-finished save has to be undone.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER no_lager BEFORE INSERT ON user_group_link WHEN NEW.userGroupID=2 "
                               "BEGIN SELECT RAISE(ABORT, 'link refused'); END;"));
    LoadNutzerGruppen();
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gespeichert werden!", gui::ID_OK);
    const int result = RunEditNutzer(
        0,
        [] {
            gui::SetGadgetText(GAD_NUTZER_ANMELDE_NAME, "anna");
            gui::SetGadgetText(GAD_NUTZER_PASSWORT, "pw");
            TickGroup(1);
            TickGroup(2);
        },
        {GAD_NUTZER_SPEICHERN, GAD_NUTZER_ABBRECHEN});
    EXPECT_EQ(result, 0);
    // No user and no link may remain: the row and its links are saved together or not at all.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM user_data;"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM user_group_link;"), 0);
}

TEST_F(NutzerEditoren, ExistingUserKeepsHashUnlessANewPasswordIsTyped) {
    AddGroup(1, "Vertrieb", "x");
    AddGroup(2, "Lager", "x");
    AddUser(2, "Eva", "Muster");
    Link(2, 1);
    LoadNutzerGruppen();
    LoadNutzer();
    // The password field is left untouched, which means "keep the stored hash". Group 1 stays
    // linked although only group 2 is ticked here, because the editor shows the existing link as
    // ticked.
    ASSERT_EQ(RunEditNutzer(2, [] { TickGroup(2); }, {GAD_NUTZER_SPEICHERN}), 1);
    EXPECT_EQ(Column("anmelde_pass", 2), "hash");
    EXPECT_EQ(LinkedGroups(2), (std::vector<int64_t>{1, 2}));

    // Loads the users again so that the second edit starts from the row as just saved.
    LoadNutzer();
    ASSERT_EQ(RunEditNutzer(2, [] { gui::SetGadgetText(GAD_NUTZER_PASSWORT, "neu"); }, {GAD_NUTZER_SPEICHERN}), 1);
    EXPECT_TRUE(VerifyPasswort("neu", Column("anmelde_pass", 2)));
}

// Both users are in the same group, so removing links by group instead of by user would also take
// the link of user 3.
TEST_F(NutzerEditoren, DeletingAUserRemovesHisLinksOnly) {
    AddGroup(1, "Vertrieb", "x");
    AddUser(2, "Eva", "Muster");
    AddUser(3, "Max", "Muster");
    Link(2, 1);
    Link(3, 1);
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen", "Soll der ausgewählte Benutzer gelöscht werden?", gui::ID_YES);
    EXPECT_EQ(DeleteNutzer(2), 1);
    EXPECT_EQ(Column("vorname", 2), "<none>");
    EXPECT_TRUE(LinkedGroups(2).empty());
    EXPECT_EQ(LinkedGroups(3), (std::vector<int64_t>{1}));
}

TEST_F(NutzerEditoren, FailedGroupDeletionKeepsGroupAndLinks) {
    AddGroup(1, "Vertrieb", "x");
    AddUser(2, "Eva", "Muster");
    Link(2, 1);
    // Makes each deletion of a link fail. The group must then survive too, since losing its row
    // alone would leave user 2 linked to a group that no longer exists.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER keep_links BEFORE DELETE ON user_group_link "
                               "BEGIN SELECT RAISE(ABORT, 'locked'); END;"));
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen", "Benutzergruppe gelöscht werden?", gui::ID_YES)
        .ExpectMessage("DB Fehler", "Die Benutzergruppe konnte nicht gelöscht werden!", gui::ID_OK);
    EXPECT_EQ(DeleteNutzerGruppe(1), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM user_groups;"), 1);
    EXPECT_EQ(LinkedGroups(2), (std::vector<int64_t>{1}));
}

// A failed write is no success: the editor stays open and the window does not reload.
TEST_F(NutzerEditoren, FailedGroupSaveAndUserDeletionReturnZero) {
    AddGroup(1, "Vertrieb", "x");
    AddUser(2, "Eva", "Muster");
    Link(2, 1);
    // The event text doubles as the trigger's name and contains blanks, hence the quotes: CREATE
    // TRIGGER "INSERT ON user_groups" BEFORE INSERT ON user_groups.
    for (const char* when : {"INSERT ON user_groups", "UPDATE ON user_groups", "DELETE ON user_data"})
        ASSERT_TRUE(DB_Update(gDB, std::string("CREATE TRIGGER \"") + when + "\" BEFORE " + when +
                                       " BEGIN SELECT RAISE(ABORT, 'locked'); END;"));
    LoadNutzerGruppen();
    // ID 0 creates a group and runs into the INSERT trigger, ID 1 changes the existing one and
    // runs into the UPDATE trigger.
    for (int64_t groupID : {0, 1}) {
        SCOPED_TRACE(groupID);
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gespeichert werden!", gui::ID_OK);
        // Waits for a field of the group editor and not for the window, because the user editor
        // opens under the same window number.
        WhenReady("the group editor", [] { return gui::IsGadget(GAD_GRUPPE_NAME); }, [] {
            gui::SetGadgetText(GAD_GRUPPE_NAME, "Lager");
            Click(GAD_GRUPPE_SPEICHERN);
            // The failed save leaves the editor open, so this second click is what ends
            // EditNutzerGruppe, with 0.
            Click(GAD_GRUPPE_SCHLIESSEN);
        });
        EXPECT_EQ(EditNutzerGruppe(groupID), 0);
        EXPECT_FALSE(gui::IsWindow(WIN_NUTZER_EDIT));
    }
    // The unchanged name rules out a kept update, the total below a kept insert.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM user_groups WHERE group_name='Vertrieb';"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM user_groups;"), 1);

    ScriptedResponder responder;
    responder.ExpectMessage("Löschen", "Soll der ausgewählte Benutzer gelöscht werden?", gui::ID_YES)
        .ExpectMessage("DB Fehler", "Der gewählte Benutzer konnte nicht gelöscht werden!", gui::ID_OK);
    EXPECT_EQ(DeleteNutzer(2), 0);
    EXPECT_EQ(Column("vorname", 2), "Eva");
    // The trigger blocks only the user row, not the links. That the link is still there shows that
    // a failed deletion restores what it had already removed.
    EXPECT_EQ(LinkedGroups(2), (std::vector<int64_t>{1}));
}

// A double click sets the right of the cell under the mouse pointer; Return on a rights row names no
// cell and changes no right, though the pointer still stands on the row's name where it was clicked.
TEST_F(NutzerEditoren, ReturnOnARightsRowChangesNoRight) {
    std::vector<std::string> before, after;
    // Reads the two rights columns of a row; column 0 holds the module's name.
    auto rights = [](int row) {
        return std::vector<std::string>{gui::GetGadgetItemText(GAD_GRUPPE_RECHTE, row, 1),
                                        gui::GetGadgetItemText(GAD_GRUPPE_RECHTE, row, 2)};
    };
    // Shared by both steps, which run while EditNutzerGruppe is still in its loop. It stays -1
    // until the row is found.
    int row = -1;
    DriveModalSteps([] { EXPECT_EQ(EditNutzerGruppe(0), 0); },
                    {InWindow(WIN_NUTZER_EDIT, "Neue Benutzergruppe", 1,
                              [&] {
                                  for (int r = 0; r < gui::CountGadgetItems(GAD_GRUPPE_RECHTE); ++r)
                                      if (gui::GetGadgetItemText(GAD_GRUPPE_RECHTE, r, 0) == "Adressen") row = r;
                                  // A failed ASSERT leaves only this lambda, not the whole test.
                                  ASSERT_GE(row, 0);
                                  before = rights(row);
                                  QWidget* list = WidgetOf(GAD_GRUPPE_RECHTE);
                                  ASSERT_NE(list, nullptr);
                                  int nameY = -1;
                                  // The height of header and rows depends on font and style, so
                                  // the position is searched: going down pixel by pixel at x = 20
                                  // until the hit test names column 0 of the wanted row.
                                  for (int y = 0; y < list->height() && nameY < 0; ++y) {
                                      int cellRow = -1, cellColumn = -1;
                                      if (gui::ListIconCellAt(GAD_GRUPPE_RECHTE, 20, y, cellRow, cellColumn) &&
                                          cellRow == row && cellColumn == 0)
                                          nameY = y;
                                  }
                                  ASSERT_GE(nameY, 0);
                                  // QCursor works in screen coordinates, while the position found
                                  // is relative to the list.
                                  QCursor::setPos(list->mapToGlobal(QPoint(20, nameY)));
                                  gui::SetGadgetState(GAD_GRUPPE_RECHTE, row);
                                  // The key goes to the focused gadget, so the list needs the
                                  // focus as well as the selected row.
                                  gui::SetActiveGadget(GAD_GRUPPE_RECHTE);
                                  PressKeys(gui::QtWidgetOfWindow(WIN_NUTZER_EDIT), {kReturnKey});
                              }),
                     InWindow(WIN_NUTZER_EDIT, "Neue Benutzergruppe", 1,
                              [&] {
                                  // Read in a step of its own, after the one that pressed Return.
                                  after = rights(row);
                                  ClickGadget(WIN_NUTZER_EDIT, GAD_GRUPPE_SCHLIESSEN);
                              })},
                    [] { CloseBox(WIN_NUTZER_EDIT); });
    // A new group starts with the first rights column of "Adressen" set and the second one clear.
    // Had Return acted like a double click, one of the two could have changed.
    EXPECT_EQ(before, (std::vector<std::string>{"x", "-"}));
    EXPECT_EQ(after, before);
}

TEST_F(NutzerEditoren, AdministratorIsProtected) {
    AddUser(1, "", "Administrator");
    AddUser(2, "Eva", "Muster");
    LoadNutzer();
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Der Administrator kann nicht gelöscht werden!", gui::ID_OK);
        EXPECT_EQ(DeleteNutzer(1), 0);
        EXPECT_EQ(Column("nachname", 1), "Administrator");
    }
    {   // user 2 with every right still may not open the administrator
        gNutzerID = 2;
        // All rights are granted, so the refusal can only come from the protection of the
        // administrator's record and not from the rights check.
        gNutzerRechte = std::string(19, 'x');
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Nur der Administrator darf diesen Datensatz bearbeiten!", gui::ID_OK);
        EXPECT_EQ(EditNutzer(1), 0);
        EXPECT_FALSE(gui::IsWindow(WIN_NUTZER_EDIT));
    }
    {   // without a login the record opens, but saving is refused
        // User 0 passes the rights check and the check on opening. Saving therefore needs its own
        // test of who is logged in, and this case reaches it.
        gNutzerID = 0;
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Nur der Administrator darf seine eigenen Daten ändern!", gui::ID_OK);
        EXPECT_EQ(RunEditNutzer(1, [] { gui::SetGadgetText(GAD_NUTZER_NACHNAME, "X"); },
                                {GAD_NUTZER_SPEICHERN, GAD_NUTZER_ABBRECHEN}),
                  0);
        EXPECT_EQ(Column("nachname", 1), "Administrator");
    }
    {   // the administrator saves his own record without any group
        // Both the logged-in user and the record are ID 1 here. No group exists in this test, so
        // the save must accept a record without any link.
        gNutzerID = 1;
        EXPECT_EQ(RunEditNutzer(1, [] { gui::SetGadgetText(GAD_NUTZER_NACHNAME, "Chef"); }, {GAD_NUTZER_SPEICHERN}), 1);
        EXPECT_EQ(Column("nachname", 1), "Chef");
    }
}

TEST_F(NutzerEditoren, WithoutFullRightForUserManagementEverythingIsRefused) {
    AddGroup(1, "Vertrieb", "x");
    AddUser(2, "Eva", "Muster");
    Link(2, 1);
    // An ordinary user is needed, because users 0 and 1 have full rights whatever the string says.
    gNutzerID = 2;
    // The calls share one signature, so each runs against both levels of right. For all of them 0
    // means that nothing was done.
    const std::vector<std::function<int()>> operations = {
        [] { return EditNutzer(0); },        [] { return DeleteNutzer(2); }, [] { return EditNutzerGruppe(0); },
        [] { return DeleteNutzerGruppe(1); }, [] { return SaveNutzerGruppe(1, "x"); }};
    struct Case {
        char recht;
        const char* message;
    };
    for (const Case& c : {Case{'r', "Sie haben nicht die entsprechende Berechtigung"},
                          Case{'-', "Sie haben kein Berechtigung, dieses Modul zu nutzen!"}}) {
        gNutzerRechte = std::string(19, 'x');
        // Module numbers count from 1 and string indexes from 0. The other modules keep 'x', so
        // the outcome hangs on this one character.
        gNutzerRechte[RECHT_BENUTZERVERWALTUNG - 1] = c.recht;
        for (size_t i = 0; i < operations.size(); ++i) {
            ScriptedResponder responder;
            responder.ExpectMessage("Fehlende Berechtigung", c.message, gui::ID_OK);
            EXPECT_EQ(operations[i](), 0) << c.recht << " operation " << i;
            // The refusal has to come before the editor opens, not when saving.
            EXPECT_FALSE(gui::IsWindow(WIN_NUTZER_EDIT));
        }
    }
    // The operations ran twice each; the one user, the one group and their link show that none of
    // them wrote anything.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM user_data;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM user_groups;"), 1);
    EXPECT_EQ(LinkedGroups(2), (std::vector<int64_t>{1}));
}

}  // namespace
