// The rights check and the merge of a user's group rights after his login.
#include <gtest/gtest.h>

#include <string>

#include "core/db.h"
#include "scripted_responder.h"
#include "user_database.h"
#include "users/rights.h"

namespace {

const char* const kNone = "Sie haben kein Berechtigung, dieses Modul zu nutzen!";
const char* const kReadOnly = "Sie haben nicht die entsprechende Berechtigung, um Einträg anzulegen oder zu bearbeiten!";

// The rights functions work on process-wide globals, so each test starts from a fresh module list
// with nobody logged in. TearDown clears the user again so that later tests in the same process
// inherit no rights.
class Rights : public ::testing::Test {
protected:
    void SetUp() override {
        gRechtModulList.clear();
        DefineRechtModule();
        gNutzerID = 0;
        gNutzerRechte.clear();
        gNutzerGruppen.clear();
    }
    void TearDown() override {
        gNutzerID = 0;
        gNutzerRechte.clear();
        gNutzerGruppen.clear();
    }
};

// The module number is a position counted from 1 in the rights string. With "xr-", module 1 reads
// 'x' and gets the full right, module 2 reads 'r' and may only read, module 3 reads '-' and gets
// nothing.
TEST_F(Rights, CheckAnswersAndRefuses) {
    struct Case {
        int64_t user;
        const char* rights;
        int64_t module;
        // The two flags are independent. msgIfNone asks for a box when there is no right at all,
        // msgIfReadOnly when there is only the reading right; module 3 with flags 0 and 1
        // therefore stays silent.
        int msgIfNone, msgIfReadOnly;
        int64_t result;
        const char* message;   // nullptr: no box
    };
    const Case cases[] = {
        {0, "---", 1, 1, 1, RECHTSTUFE_VOLL, nullptr},        // without user management everything is allowed
        {1, "", 19, 1, 1, RECHTSTUFE_VOLL, nullptr},          // the administrator too
        {5, "xr-", 1, 1, 1, RECHTSTUFE_VOLL, nullptr},
        {5, "xr-", 2, 1, 0, RECHTSTUFE_LESEN, nullptr},
        {5, "xr-", 2, 0, 1, RECHTSTUFE_LESEN, kReadOnly},
        {5, "xr-", 3, 1, 0, RECHTSTUFE_KEINE, kNone},
        {5, "xr-", 3, 0, 1, RECHTSTUFE_KEINE, nullptr},
        {5, "xr-", 3, 0, 0, RECHTSTUFE_KEINE, nullptr},
        {5, "xr-", 4, 1, 1, RECHTSTUFE_KEINE, kNone},        // beyond the end of the string
        {5, "XR", 1, 0, 0, RECHTSTUFE_KEINE, nullptr},       // only lower case grants
        {5, "XR", 2, 1, 1, RECHTSTUFE_KEINE, kNone},
        {5, "xxx", 0, 1, 1, RECHTSTUFE_KEINE, kNone},        // out of range
        {5, "xxx", 20, 0, 0, RECHTSTUFE_KEINE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "user " << c.user << " rights \"" << c.rights << "\" module " << c.module
                                        << " flags " << c.msgIfNone << c.msgIfReadOnly);
        gNutzerID = c.user;
        gNutzerRechte = c.rights;
        // A new responder for each row keeps the count of calls below limited to that row.
        ScriptedResponder responder;
        if (c.message) responder.ExpectMessage("Fehlende Berechtigung", c.message, gui::ID_OK, gui::MB_ICONERROR);
        EXPECT_EQ(CheckRecht(c.module, c.msgIfNone, c.msgIfReadOnly), c.result);
        // Rows without a message expect no call, so an unwanted box fails here even when the
        // returned right is correct.
        EXPECT_EQ(responder.Calls().size(), c.message ? 1u : 0u);
    }
}

TEST_F(Rights, ModulesInNameOrderWithDefaultsByNumber) {
    DefineRechtModule();   // a second start-up in the same process defines them again
    // SetUp has already defined the modules once. If the second call appended to the list, it
    // would hold 38 entries.
    ASSERT_EQ(gRechtModulList.size(), 19u);
    // The default string is ordered by module number, while the list is sorted by name. Building
    // it in list order would hand the grants to other modules.
    EXPECT_EQ(GetDefaultGruppenRolle(), "xxxxxxxxxxx------xx");
    const char* const firstNames[] = {"Adressen", "Aktivitäten verknüpfen", "Angebote", "Archiv",
                                      "Archiv - Adressen", "Archiv - Projekte", "Archiv - Zugriffsberechtigungen",
                                      "Archiv - Zweige", "Aufgaben"};
    for (size_t i = 0; i < std::size(firstNames); ++i) EXPECT_EQ(gRechtModulList[i].name, firstNames[i]) << i;
    EXPECT_EQ(gRechtModulList[0].position, RECHT_ADRESSEN);
    EXPECT_EQ(gRechtModulList[1].position, RECHT_AKTIVITAETEN_VERKNUEPFEN);
    EXPECT_EQ(gRechtModulList.back().name, "Waren");
    EXPECT_EQ(gRechtModulList[16].name, "Termine");
}

TEST(RightsStrings, SetRolleCharPadsAndReplaces) {
    // Position 3 of an empty string is reached by filling positions 1 and 2 with '-', which grants
    // nothing.
    EXPECT_EQ(SetRolleChar("", 3, "x"), "--x");
    EXPECT_EQ(SetRolleChar("xxx", 2, "r"), "xrx");
    EXPECT_EQ(SetRolleChar("xxx", 1, "-"), "-xx");
    EXPECT_EQ(SetRolleChar("xxx", 3, "r"), "xxr");
}

TEST(RightsStrings, MergeKeepsTheStrongestGrantInAnyOrder) {
    const std::string none(19, '-');
    // By position: 'r' and 'x' give 'x', two '-' stay '-', 'x' and '-' give 'x', and the fourth
    // character exists only in the second string and gives 'r'. The other 15 modules stay without
    // a right.
    const std::string expected = "x-xr" + std::string(15, '-');
    EXPECT_EQ(MergeGruppenRolle(MergeGruppenRolle(none, "r-x", 19), "x--r", 19), expected);
    EXPECT_EQ(MergeGruppenRolle(MergeGruppenRolle(none, "x--r", 19), "r-x", 19), expected);
    // A short string leaves the later modules as the other groups grant them; foreign characters grant nothing.
    const std::string full(19, 'x');
    // Seventeen 'r' neither weaken an 'x' nor blank positions 18 and 19.
    EXPECT_EQ(MergeGruppenRolle(full, std::string(17, 'r'), 19), full);
    EXPECT_EQ(MergeGruppenRolle(none, "rXR?", 19), "r" + std::string(18, '-'));
}

// The rights of a user read from his groups in the database.
class GroupRights : public UserDatabase {
protected:
    void SetUp() override {
        UserDatabase::SetUp();
        gRechtModulList.clear();
        DefineRechtModule();
        gNutzerID = 0;
    }
    void TearDown() override {
        UserDatabase::TearDown();
        gNutzerID = 0;
        gNutzerRechte.clear();
        gNutzerGruppen.clear();
    }
};

TEST_F(GroupRights, UserGetsTheStrongestRightOfHisGroups) {
    // The blanks around the stored string must go before the merge. With the leading one kept, the
    // result would begin with "xr-x" instead of "x-xr".
    AddGroup(1, "A", " r-x ");
    AddGroup(2, "B", "x--r");
    AddGroup(3, "C", std::string(19, 'x'));   // not his group
    Link(7, 1);
    Link(8, 3);
    Link(7, 2);
    Link(7, 9);                          // a group without a row grants nothing
    gNutzerID = 7;
    ComputeNutzerRechte();
    EXPECT_EQ(gNutzerRechte, "x-xr" + std::string(15, '-'));
    // The list of groups comes from the links, so group 9 appears although it has no row.
    EXPECT_EQ(gNutzerGruppen, "1, 2, 9");
    EXPECT_EQ(CheckRecht(RECHT_PROJEKT_AKTEN, 0, 0), RECHTSTUFE_VOLL);
    EXPECT_EQ(CheckRecht(RECHT_TERMINE, 0, 0), RECHTSTUFE_LESEN);
}

TEST_F(GroupRights, UserWithoutGroupsHasNoRights) {
    gNutzerID = 4;
    // A leftover value shows that the list is emptied and not merely left alone.
    gNutzerGruppen = "0";
    ComputeNutzerRechte();
    EXPECT_EQ(gNutzerRechte, std::string(19, '-'));
    EXPECT_EQ(gNutzerGruppen, "");
}

TEST_F(GroupRights, FailedLinkQueryIsReportedAndGrantsNothing) {
    AddGroup(1, "A", "xxx");
    Link(7, 1);
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE user_group_link;"));
    gNutzerID = 7;
    // Old rights are in place before the failing query, so the test sees whether they are
    // withdrawn or survive the error.
    gNutzerRechte = "xxx";
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Gruppenverknüpfungen für diesen Benutzer konnten nicht ermittelt werden!",
                            gui::ID_OK, gui::MB_ICONERROR);
    ComputeNutzerRechte();
    EXPECT_EQ(gNutzerRechte, std::string(19, '-'));
}

}  // namespace
