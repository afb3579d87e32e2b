// Loading users, groups and memberships, and the lookups other modules use.
#include <gtest/gtest.h>

#include <string>

#include "scripted_responder.h"
#include "user_database.h"
#include "users/users.h"

namespace {

// Runs the user module's loaders and lookups against a temporary database whose user, group and
// link tables start empty. Each test writes rows through the base fixture's helpers, calls a
// loader that copies them into global lists, and then checks those lists or the lookups that read
// them. Rows added later stay unseen until the next load. The lists outlive a test, so they are
// emptied both before and after each one.
class Users : public UserDatabase {
protected:
    void SetUp() override {
        UserDatabase::SetUp();
        ClearLists();
    }
    void TearDown() override {
        ClearLists();
        UserDatabase::TearDown();
    }
    static void ClearLists() {
        gNutzerList.clear();
        gNutzerGruppeList.clear();
        gNutzerGruppeLinkList.clear();
    }
};

TEST_F(Users, LoadsUsersAndLinksWithoutPasswordHashes) {
    AddUser(1, "Anna", "Admin");
    AddUser(3, "", "Berg", 0);
    // Links come back in the order inserted, here user 3 before user 1, not sorted by user. Group
    // 5 has no row in user_groups, and its link is loaded all the same.
    Link(3, 2);
    Link(1, 5);
    EXPECT_EQ(GetNutzerName(1, 0), "") << "nobody is known before the first load";
    LoadNutzer();
    ASSERT_EQ(gNutzerList.size(), 2u);
    // Refers into the global list, so it must not be used after the next LoadNutzer.
    const NutzerData& anna = gNutzerList[0];
    EXPECT_EQ(anna.ID, 1);
    EXPECT_EQ(anna.anrede, "Herr");
    EXPECT_EQ(anna.anmelde_name, "Anna.Admin");
    // AddUser stores 'hash' in this column, so an empty string shows that the load leaves the hash
    // out.
    EXPECT_EQ(anna.anmelde_pass, "");
    EXPECT_EQ(anna.email, "m@x.de");
    EXPECT_EQ(anna.abteilung, "Vertrieb");
    EXPECT_EQ(anna.telefon, "0711");
    EXPECT_EQ(anna.fax, "0712");
    EXPECT_EQ(anna.geburtstag, "01.01.2000");
    EXPECT_EQ(anna.aktiv, 1);
    EXPECT_EQ(gNutzerList[1].aktiv, 0);
    ASSERT_EQ(gNutzerGruppeLinkList.size(), 2u);
    EXPECT_EQ(gNutzerGruppeLinkList[0].userID, 3);
    EXPECT_EQ(gNutzerGruppeLinkList[0].userGroupID, 2);
    EXPECT_EQ(gNutzerGruppeLinkList[1].userID, 1);

    EXPECT_EQ(GetNutzerName(1, 0), "Anna Admin");
    // An empty first name keeps the separating blank, and a user with aktiv 0 is still found.
    EXPECT_EQ(GetNutzerName(3, 0), " Berg");
    EXPECT_EQ(GetNutzerName(1, 1), "");
    EXPECT_EQ(GetNutzerName(9, 0), "");
    ASSERT_NE(FindNutzer(3), nullptr);
    EXPECT_EQ(FindNutzer(3)->nachname, "Berg");
    EXPECT_EQ(FindNutzer(2), nullptr);

    // A reload replaces the snapshot.
    AddUser(4, "Carl", "Dorn");
    LoadNutzer();
    EXPECT_EQ(gNutzerList.size(), 3u);
    EXPECT_EQ(GetNutzerName(4, 0), "Carl Dorn");
}

// IDs 1, 2, 3 must come out as 3, 2, 1, so neither insertion order nor ID order would pass. Roles
// keep their outer blanks.
TEST_F(Users, GroupsComeInNameOrderAsTheDatabaseSorts) {
    AddGroup(1, "vertrieb", " x-r ");
    AddGroup(2, "Technik", "r");
    AddGroup(3, "Buchhaltung", "x");
    LoadNutzerGruppen();
    ASSERT_EQ(gNutzerGruppeList.size(), 3u);
    EXPECT_EQ(gNutzerGruppeList[0].group_name, "Buchhaltung");
    EXPECT_EQ(gNutzerGruppeList[1].group_name, "Technik");
    EXPECT_EQ(gNutzerGruppeList[2].ID, 1);
    EXPECT_EQ(gNutzerGruppeList[2].group_role, " x-r ");
}

TEST_F(Users, FailedLoadsAreReported) {
    Link(1, 1);
    LoadNutzer();
    ASSERT_EQ(gNutzerGruppeLinkList.size(), 1u);
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE user_data;"));
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE user_groups;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Die Nutzerdaten konnten nicht geladen werden!\r", gui::ID_OK,
                                gui::MB_ICONERROR);
        responder.ExpectMessage("DB Fehler", "Die Benutzergruppen konnten nicht geladen werden!\r", gui::ID_OK,
                                gui::MB_ICONERROR);
        LoadNutzer();
        LoadNutzerGruppen();
    }
    EXPECT_EQ(gNutzerGruppeLinkList.size(), 1u) << "the links stay when the users could not be read";
    // An empty table with just an ID column is enough for the user read to succeed, so this load
    // gets as far as the links.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TABLE user_data (ID INTEGER PRIMARY KEY);"));
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE user_group_link;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Nutzerverknüpfungen konnten nicht geladen werden!\r", gui::ID_OK,
                            gui::MB_ICONERROR);
    LoadNutzer();
    // A failed link read leaves the list empty, whereas a failed user read above left the old link
    // in place.
    EXPECT_TRUE(gNutzerGruppeLinkList.empty());
}

TEST_F(Users, HasNutzerTellsAFailureFromNoUsers) {
    EXPECT_EQ(HasNutzer(), 0);
    AddUser(1, "Anna", "Admin");
    EXPECT_EQ(HasNutzer(), 1);
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE user_data;"));
    // Callers must compare with 0 or 1, since -1 also counts as true.
    EXPECT_EQ(HasNutzer(), -1);
}

}  // namespace
