// History entries: the writer every module calls, loading and listing the history of an address or a
// project, the type combos, and highlighting and deleting one entry.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "activities/activities.h"
#include "activities/history.h"
#include "core/db.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "users/user_database.h"

namespace {

class History : public TagFolderDatabase {
protected:
    void SetUp() override {
        TagFolderDatabase::SetUp();
        if (HasFatalFailure()) return;
        clk::SetManual(0, clk::MakeDate(2024, 3, 5, 9, 5, 0));
        savedNutzerID_ = gNutzerID;
        gNutzerID = 0;
        gVerlaufList.clear();
    }
    void TearDown() override {
        gVerlaufList.clear();
        gNutzerID = savedNutzerID_;
        clk::SetReal();
        TagFolderDatabase::TearDown();
    }
    static int64_t Count(const std::string& table) {
        int64_t n = -1;
        if (DB_Query(gDB, "SELECT COUNT(*) FROM " + table + ";")) {
            if (DB_NextRow(gDB)) n = DB_GetInt(gDB, 0);
            DB_Finish(gDB);
        }
        return n;
    }
    static VerlaufLinkData Link(const std::string& table, int64_t id) {
        VerlaufLinkData link;
        link.fTable = table;
        link.fID = id;
        return link;
    }
    int64_t savedNutzerID_ = 0;
};

// (adrID, projID, datumISO, uhrzeitISO, verlauf_typID, bemerkung, userID, isMarked, addInt1) of every row.
using Row = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, std::string, int64_t, int64_t, int64_t>;
std::vector<Row> VerlaufRows() {
    std::vector<Row> rows;
    EXPECT_TRUE(DB_Query(gDB, "SELECT * FROM verlauf ORDER BY ID;"));
    while (DB_NextRow(gDB))
        rows.emplace_back(DB_GetInt(gDB, 1), DB_GetInt(gDB, 2), DB_GetInt(gDB, 3), DB_GetInt(gDB, 4),
                          DB_GetInt(gDB, 5), DB_GetText(gDB, 6), DB_GetInt(gDB, 7), DB_GetInt(gDB, 8),
                          DB_GetInt(gDB, 9));
    DB_Finish(gDB);
    return rows;
}

// (verlaufID, fTable, fID) of every link row.
using LinkRow = std::tuple<int64_t, std::string, int64_t>;
std::vector<LinkRow> LinkRows() {
    std::vector<LinkRow> rows;
    EXPECT_TRUE(DB_Query(gDB, "SELECT verlaufID, fTable, fID FROM verlauf_addData ORDER BY ID;"));
    while (DB_NextRow(gDB)) rows.emplace_back(DB_GetInt(gDB, 0), DB_GetText(gDB, 1), DB_GetInt(gDB, 2));
    DB_Finish(gDB);
    return rows;
}

TEST_F(History, AddVerlaufWritesNothingWithoutTypeOrReference) {
    ScriptedResponder quiet;   // no box expected
    struct Case {
        int64_t typ, adr, proj;
    };
    for (const Case& c : {Case{0, 5, 0}, Case{0, 0, 7}, Case{3, 0, 0}, Case{-1, 0, 0}}) {
        EXPECT_EQ(AddVerlauf(c.typ, c.adr, c.proj, "x", {Link("Kunden", 1)}, 0), 0) << c.typ << " " << c.adr;
    }
    EXPECT_EQ(Count("verlauf"), 0);
    EXPECT_EQ(Count("verlauf_addData"), 0);
}

TEST_F(History, AddVerlaufStampsEntryAndWritesLinksInOrder) {
    gNutzerID = 7;
    ASSERT_EQ(AddVerlauf(4, -3, 0, "O'Neil's Ruf", {Link("Dok_Archiv", 12), Link("Dok_Archiv", 11)}, 9), 1);
    clk::SetManualDate(clk::MakeDate(2024, 12, 31, 0, 7, 59));
    gNutzerID = 0;
    ASSERT_EQ(AddVerlauf(VERLAUF_TYP_MARKIERUNG, 0, 2, "", {}, 0), 1);

    EXPECT_EQ(VerlaufRows(), (std::vector<Row>{{-3, 0, 20240305, 905, 4, "O'Neil's Ruf", 7, 0, 9},
                                               {0, 2, 20241231, 7, -1, "", 0, 0, 0}}));
    ASSERT_TRUE(DB_Query(gDB, "SELECT MIN(ID) FROM verlauf;"));
    ASSERT_TRUE(DB_NextRow(gDB));
    const int64_t firstID = DB_GetInt(gDB, 0);
    DB_Finish(gDB);
    EXPECT_EQ(LinkRows(), (std::vector<LinkRow>{{firstID, "Dok_Archiv", 12}, {firstID, "Dok_Archiv", 11}}));
}

TEST_F(History, AddVerlaufKeepsNothingWhenALinkFails) {
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER refuse_link BEFORE INSERT ON verlauf_addData WHEN NEW.fID = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'link refused'); END;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler",
                                "Die zusätzlichen Aktivitäts-Daten konnten nicht gespeichert werden!\r\rlink refused",
                                gui::ID_OK, gui::MB_ICONERROR);
        EXPECT_EQ(AddVerlauf(2, 5, 0, "Brief", {Link("Kunden", 1), Link("Kunden", 2), Link("Kunden", 3)}, 0), 0);
    }
    EXPECT_EQ(Count("verlauf"), 0);
    EXPECT_EQ(Count("verlauf_addData"), 0);

    // Inside a caller's transaction only the entry's own rows go; the caller's work stays and commits.
    ASSERT_TRUE(DB_Begin(gDB));
    ASSERT_EQ(AddVerlauf(2, 5, 0, "vorher", {Link("Kunden", 1)}, 0), 1);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "link refused", gui::ID_OK, gui::MB_ICONERROR);
        EXPECT_EQ(AddVerlauf(2, 6, 0, "Brief", {Link("Kunden", 1), Link("Kunden", 2)}, 0), 0);
    }
    ASSERT_TRUE(DB_Commit(gDB));
    EXPECT_EQ(VerlaufRows(), (std::vector<Row>{{5, 0, 20240305, 905, 2, "vorher", 0, 0, 0}}));
    EXPECT_EQ(Count("verlauf_addData"), 1);

    // A caller that rolls back takes the entry with it: it was not committed on its own.
    ASSERT_TRUE(DB_Begin(gDB));
    ASSERT_EQ(AddVerlauf(2, 8, 0, "verworfen", {Link("Kunden", 1)}, 0), 1);
    DB_Rollback(gDB);
    EXPECT_EQ(Count("verlauf"), 1);
    EXPECT_EQ(Count("verlauf_addData"), 1);
}

TEST_F(History, AddVerlaufReportsAFailedEntry) {
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE verlauf;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Der Aktivitäten-Eintrag konnte nicht gespeichert werden!\r\rno such table",
                            gui::ID_OK, gui::MB_ICONERROR);
    EXPECT_EQ(AddVerlauf(2, 5, 0, "Brief", {Link("Kunden", 1)}, 0), 0);
    EXPECT_EQ(Count("verlauf_addData"), 0);
}

}  // namespace
