// History entries: the writer every module calls, loading and listing the history of an address or a
// project, the type combos, and highlighting and deleting one entry.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "activities/activities.h"
#include "activities/history.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/numbers/gadgets_activities.h"
#include "core/numbers/gadgets_addresses.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/master_types.h"
#include "users/rights.h"
#include "tests/users/user_database.h"
#include "users/users.h"

namespace {

// Runs each test on a fixed clock and with an empty entry list. The user and the rights are
// globals, so they are saved first and put back afterwards.
class History : public TagFolderDatabase {
protected:
    void SetUp() override {
        TagFolderDatabase::SetUp();
        if (HasFatalFailure()) return;
        // 5 March 2024, 09:05. Entries written through AddVerlauf therefore carry the date
        // 20240305 and the time 905.
        clk::SetManual(0, clk::MakeDate(2024, 3, 5, 9, 5, 0));
        savedNutzerID_ = gNutzerID;
        savedRechte_ = gNutzerRechte;
        // As user 0 the tests below may highlight and delete entries without setting up rights;
        // the rights test switches to user 5 for that reason.
        gNutzerID = 0;
        gVerlaufList.clear();
    }
    void TearDown() override {
        gVerlaufList.clear();
        gNutzerID = savedNutzerID_;
        gNutzerRechte = savedRechte_;
        clk::SetReal();
        TagFolderDatabase::TearDown();
    }
    // Returns -1 if the query fails, so a missing table is not mistaken for an empty one.
    static int64_t Count(const std::string& table) {
        int64_t n = -1;
        if (DB_Query(gDB, "SELECT COUNT(*) FROM " + table + ";")) {
            if (DB_NextRow(gDB)) n = DB_GetInt(gDB, 0);
            DB_Finish(gDB);
        }
        return n;
    }
    // One row written directly, so that dates, times and flags are the test's own.
    static int64_t AddRow(int64_t adr, int64_t proj, int64_t datum, int64_t zeit, int64_t typ,
                          const std::string& bemerkung, int64_t user = 0, int64_t marked = 0, int64_t addInt1 = 0) {
        // EXPECT instead of ASSERT, because a fatal assertion can be used only in functions that
        // return nothing.
        EXPECT_TRUE(DB_Update(gDB, "INSERT INTO verlauf (adrID, projID, datumISO, uhrzeitISO, verlauf_typID, "
                                   "bemerkung, userID, isMarked, addInt1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);",
                              {adr, proj, datum, zeit, typ, bemerkung, user, marked, addInt1}));
        // Must be read before another insert, which would replace the value.
        return DB_LastInsertID(gDB);
    }
    // Keeps the order of the list, so one comparison checks both the selection and the sorting.
    static std::vector<int64_t> LoadedIDs() {
        std::vector<int64_t> ids;
        for (const VerlaufData& v : gVerlaufList) ids.push_back(v.ID);
        return ids;
    }
    static VerlaufLinkData Link(const std::string& table, int64_t id) {
        VerlaufLinkData link;
        link.fTable = table;
        link.fID = id;
        return link;
    }
    int64_t savedNutzerID_ = 0;
    std::string savedRechte_;
};

// (adrID, projID, datumISO, uhrzeitISO, verlauf_typID, bemerkung, userID, isMarked, addInt1) of every row.
using Row = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, std::string, int64_t, int64_t, int64_t>;
// The columns are read by position: 0 is the ID, 1 to 9 follow in the order of Row. A column added
// in between would shift the values.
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
// Sorted by the link's own ID, which shows the order in which the links were written.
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
    // The first two cases have a reference but no type, the last two a type but neither address
    // nor project. Each passes a link, so the link table must stay empty as well.
    for (const Case& c : {Case{0, 5, 0}, Case{0, 0, 7}, Case{3, 0, 0}, Case{-1, 0, 0}}) {
        EXPECT_EQ(AddVerlauf(c.typ, c.adr, c.proj, "x", {Link("Kunden", 1)}, 0), 0) << c.typ << " " << c.adr;
    }
    EXPECT_EQ(Count("verlauf"), 0);
    EXPECT_EQ(Count("verlauf_addData"), 0);
}

TEST_F(History, AddVerlaufStampsEntryAndWritesLinksInOrder) {
    gNutzerID = 7;
    // A negative address counts as a reference; only 0 means none. The apostrophe must reach the
    // table unchanged, and the links go from 12 down to 11 so that sorting by document would show.
    ASSERT_EQ(AddVerlauf(4, -3, 0, "O'Neil's Ruf", {Link("Dok_Archiv", 12), Link("Dok_Archiv", 11)}, 9), 1);
    // The time is stored as hour * 100 + minute: 00:07:59 becomes 7, with the seconds dropped.
    clk::SetManualDate(clk::MakeDate(2024, 12, 31, 0, 7, 59));
    gNutzerID = 0;
    ASSERT_EQ(AddVerlauf(VERLAUF_TYP_MARKIERUNG, 0, 2, "", {}, 0), 1);

    EXPECT_EQ(VerlaufRows(), (std::vector<Row>{{-3, 0, 20240305, 905, 4, "O'Neil's Ruf", 7, 0, 9},
                                               {0, 2, 20241231, 7, -1, "", 0, 0, 0}}));
    // AddVerlauf returns 1 for success, not the new ID, so the ID of the first entry has to be
    // fetched from the table.
    ASSERT_TRUE(DB_Query(gDB, "SELECT MIN(ID) FROM verlauf;"));
    ASSERT_TRUE(DB_NextRow(gDB));
    const int64_t firstID = DB_GetInt(gDB, 0);
    DB_Finish(gDB);
    EXPECT_EQ(LinkRows(), (std::vector<LinkRow>{{firstID, "Dok_Archiv", 12}, {firstID, "Dok_Archiv", 11}}));
}

// The entry and its links are stored together or not at all, both on their own and within a
// transaction the caller has opened.
TEST_F(History, AddVerlaufKeepsNothingWhenALinkFails) {
    // The trigger refuses a link to record 2. In SQLite, ABORT undoes just the failing statement,
    // so the entry and the links before it are still there until AddVerlauf takes them back.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER refuse_link BEFORE INSERT ON verlauf_addData WHEN NEW.fID = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'link refused'); END;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler",
                                "Die zusätzlichen Aktivitäts-Daten konnten nicht gespeichert werden!\r\rlink refused",
                                gui::ID_OK, gui::MB_ICONERROR);
        // The second of three links fails: the entry and link 1 are already written by then, and
        // link 3 must not follow.
        EXPECT_EQ(AddVerlauf(2, 5, 0, "Brief", {Link("Kunden", 1), Link("Kunden", 2), Link("Kunden", 3)}, 0), 0);
    }
    EXPECT_EQ(Count("verlauf"), 0);
    EXPECT_EQ(Count("verlauf_addData"), 0);

    // Inside a caller's transaction only the entry's own rows go; the caller's work stays and commits.
    ASSERT_TRUE(DB_Begin(gDB));
    // An entry that succeeds earlier in the same transaction. It must survive the failure of the
    // next one.
    ASSERT_EQ(AddVerlauf(2, 5, 0, "vorher", {Link("Kunden", 1)}, 0), 1);
    {
        ScriptedResponder responder;
        // Just the end of the message is given here; the responder accepts a part of the text.
        responder.ExpectMessage("DB Fehler", "link refused", gui::ID_OK, gui::MB_ICONERROR);
        EXPECT_EQ(AddVerlauf(2, 6, 0, "Brief", {Link("Kunden", 1), Link("Kunden", 2)}, 0), 0);
    }
    // The commit succeeds only if the failed entry has left the caller's transaction open.
    ASSERT_TRUE(DB_Commit(gDB));
    EXPECT_EQ(VerlaufRows(), (std::vector<Row>{{5, 0, 20240305, 905, 2, "vorher", 0, 0, 0}}));
    EXPECT_EQ(Count("verlauf_addData"), 1);

    // A caller that rolls back takes the entry with it: it was not committed on its own.
    ASSERT_TRUE(DB_Begin(gDB));
    ASSERT_EQ(AddVerlauf(2, 8, 0, "verworfen", {Link("Kunden", 1)}, 0), 1);
    DB_Rollback(gDB);
    // Still the one entry "vorher" with its one link; the rolled back entry left neither.
    EXPECT_EQ(Count("verlauf"), 1);
    EXPECT_EQ(Count("verlauf_addData"), 1);
}

TEST_F(History, AddVerlaufReportsAFailedEntry) {
    // Without the table the entry itself fails, which has its own message. No link may be written
    // for an entry that does not exist.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE verlauf;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Der Aktivitäten-Eintrag konnte nicht gespeichert werden!\r\rno such table",
                            gui::ID_OK, gui::MB_ICONERROR);
    EXPECT_EQ(AddVerlauf(2, 5, 0, "Brief", {Link("Kunden", 1)}, 0), 0);
    EXPECT_EQ(Count("verlauf_addData"), 0);
}

TEST_F(History, LoadVerlaufSelectsByAddressProjectOrBothNewestDateFirst) {
    // The rows are inserted out of date order, so the expected lists match neither the order of
    // the IDs nor its reverse.
    const int64_t a = AddRow(12, 0, 20240301, 905, 1, "a");
    const int64_t p = AddRow(0, 7, 20240310, 0, 1, "p");
    const int64_t ap = AddRow(12, 7, 20240305, 7, 1, "ap");
    const int64_t other = AddRow(13, 7, 20231231, 2359, 1, "other");
    struct Case {
        int64_t adr, proj;
        std::vector<int64_t> ids;
    };
    // A 0 leaves that side unfiltered: 12/0 takes the address, 0/7 the project, and 0/0 loads all
    // rows. With both given, a row must match both, which leaves "ap" alone.
    for (const Case& c : {Case{12, 0, {ap, a}}, Case{0, 7, {p, ap, other}}, Case{12, 7, {ap}},
                          Case{0, 0, {p, ap, a, other}}, Case{99, 0, {}}}) {
        LoadVerlauf(c.adr, c.proj);
        EXPECT_EQ(LoadedIDs(), c.ids) << c.adr << "/" << c.proj;
    }
    // The stored time has no leading zeros, so the text has to restore them: 7 becomes 00:07 and
    // 905 becomes 09:05.
    LoadVerlauf(0, 0);
    std::vector<std::string> texts;
    for (const VerlaufData& v : gVerlaufList) texts.push_back(v.dateText);
    EXPECT_EQ(texts, (std::vector<std::string>{"10.03.2024 00:00", "05.03.2024 00:07", "01.03.2024 09:05",
                                               "31.12.2023 23:59"}));
    // The pointer leads into gVerlaufList and must not be used after the list is loaded again.
    const VerlaufData* v = FindVerlauf(ap);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::tie(v->adrID, v->projID, v->datumISO, v->uhrzeitISO, v->bemerkung),
              std::make_tuple(int64_t{12}, int64_t{7}, int64_t{20240305}, int64_t{7}, std::string("ap")));

    // The list still holds the four rows of the last load. After the failed load it must be empty
    // instead of showing old entries.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE verlauf;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Der Verlaufs-Daten konnten nicht geladen werden!\r\rno such table",
                            gui::ID_OK, gui::MB_ICONERROR);
    LoadVerlauf(12, 0);
    EXPECT_TRUE(gVerlaufList.empty());
}

// IDs from the table are unique, so the list with a duplicate is built by hand. The result is the
// address of the element itself, not a copy, and nullptr for an unknown ID.
TEST_F(History, FindVerlaufTakesTheLastWithThatID) {
    gVerlaufList = {VerlaufData{}, VerlaufData{}, VerlaufData{}};
    gVerlaufList[0].ID = 4;
    gVerlaufList[1].ID = 5;
    gVerlaufList[2].ID = 4;
    EXPECT_EQ(FindVerlauf(4), &gVerlaufList[2]);
    EXPECT_EQ(FindVerlauf(5), &gVerlaufList[1]);
    EXPECT_EQ(FindVerlauf(6), nullptr);
}

// The two history lists and the type combos, with marks, types, addresses and users loaded.
class HistoryWindow : public History {
protected:
    static constexpr int WIN_TEST = 901;
    // A combo that FillVerlaufTypCombo has no entries for.
    static constexpr int GAD_OTHER_COMBO = 902;
    void SetUp() override {
        History::SetUp();
        if (HasFatalFailure()) return;
        // Only these two icon files are written. The type "Brief" names fehlt.png, which does not
        // exist, so its image stays 0.
        WriteIcon("vip.png");
        WriteIcon("anruf.png");
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Tags (bezeichnung, tag_file) VALUES ('VIP', 'vip.png');"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO verlauf_typs (ID, bezeichnung, iconFile) VALUES (1, 'Telefonat', "
                                   "'anruf.png'), (2, 'Brief', 'fehlt.png');"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden (ID, anrede, vorname, name) VALUES (1, 'Herr', 'Anna', "
                                   "'Albers');"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO user_data (ID, vorname, nachname, aktiv) VALUES (7, 'Eva', "
                                   "'Schulz', 1);"));
        // The loads read the tables and the icon files, so they have to come after the inserts and
        // WriteIcon.
        LoadMarkierungen();
        LoadVerlaufTypen();
        LoadAdressen();
        // Left empty on purpose: filling a list has to get the user names by itself.
        gNutzerList.clear();
        gui::OpenWindow(WIN_TEST, 0, 0, 900, 600, "Test", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        for (int list : {GAD_ADRESSE_VERLAUF_LIST, GAD_PROJEKT_VERLAUF_LIST}) {
            // Column 0 is the narrow one for the icon. The five text columns added below follow as
            // 1 to 5, which is how Rows reads them.
            gui::ListIconGadget(list, 0, 0, 800, 200, "", 26, gui::LI_FULL_ROW_SELECT);
            for (const char* title : {"Datum", "Aktivität", "Projekt", "Bemerkung", "Mitarbeiter"})
                gui::AddGadgetColumn(list, -1, title, 100);
        }
        for (int combo : {GAD_VERLAUF_TYP, GAD_SCHREIBEN_VERLAUF_TYP, GAD_ACTION_VERLAUF_TYP, GAD_OTHER_COMBO})
            gui::ComboBoxGadget(combo, 0, 300, 200, 24, gui::COMBO_IMAGE);
    }
    void TearDown() override {
        // The window goes first, because its gadgets show the images freed below. It may not exist
        // if SetUp stopped early.
        if (gui::IsWindow(WIN_TEST)) gui::CloseWindow(WIN_TEST);
        gui::FlushWindowEvents();
        // The images belong to the entries of these global lists, so they are freed before the
        // lists are cleared. A 0 means that there is no image.
        for (auto& [key, mark] : gMarkierungen)
            if (mark.image) gui::FreeImage(mark.image);
        gMarkierungen.clear();
        for (const VerlaufTypData& typ : gVerlaufTypen)
            if (typ.image) gui::FreeImage(typ.image);
        gVerlaufTypen.clear();
        gAdressList.clear();
        gAdrLinkList.clear();
        gNutzerList.clear();
        History::TearDown();
    }
    // Row texts of a list, columns 1 to 5.
    static std::vector<std::vector<std::string>> Rows(int list) {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < gui::CountGadgetItems(list); ++i) {
            std::vector<std::string> cells;
            for (int c = 1; c <= 5; ++c) cells.push_back(gui::GetGadgetItemText(list, i, c));
            rows.push_back(cells);
        }
        return rows;
    }
    // at() fails for a missing key, while the index operator would add an empty mark to the map
    // and spoil the size check below. The key is the ID as text.
    static int MarkIcon() { return gMarkierungen.at("1").image; }
    // Returns 0 for a type without an image and -1 for an unknown type, so the two cases stay
    // apart.
    static int TypeIcon(int64_t id) {
        for (const VerlaufTypData& typ : gVerlaufTypen)
            if (typ.ID == id) return typ.image;
        return -1;
    }
};

// Row backgrounds: white and pale blue take turns, and yellow replaces either of them on a
// highlighted entry.
constexpr int64_t WHITE = gui::RGB(255, 255, 255);
constexpr int64_t BLUE = gui::RGB(245, 245, 255);
constexpr int64_t YELLOW = gui::RGB(255, 219, 3);

TEST_F(HistoryWindow, AddressListShowsMarksTypesAuthorsAndHighlights) {
    // Checks the set-up first: if the icons were not loaded, the comparisons of images below would
    // compare 0 with 0 and prove nothing.
    ASSERT_GT(MarkIcon(), 0);
    ASSERT_GT(TypeIcon(1), 0);
    ASSERT_EQ(TypeIcon(2), 0);
    // addInt1 holds the ID of the mark, here 1 for "VIP". Below, 99 stands for a mark and 42 for a
    // type that do not exist; both rows must still be listed, without an image.
    const int64_t mark = AddRow(1, 0, 20240310, 1430, VERLAUF_TYP_MARKIERUNG, "O'Neil's Ruf", 7, 0, 1);
    const int64_t call = AddRow(1, 0, 20240309, 905, 1, "Rückruf", 0, 1);
    const int64_t goneMark = AddRow(1, 0, 20240308, 800, VERLAUF_TYP_MARKIERUNG, "", 0, 0, 99);
    const int64_t goneType = AddRow(1, 0, 20240307, 800, 42, "alt", 0);
    const int64_t letter = AddRow(1, 0, 20240306, 800, 2, "", 0);
    // Just after midnight on 5 March, a day before the oldest row above, so this entry ends up
    // last in the list.
    clk::SetManualDate(clk::MakeDate(2024, 3, 5, 0, 7, 0));
    ASSERT_EQ(AddVerlauf(1, 1, 0, "früh", {}, 0), 1);

    LoadVerlauf(1, 0);
    ASSERT_TRUE(gNutzerList.empty());
    FillVerlaufList(GAD_ADRESSE_VERLAUF_LIST);

    EXPECT_EQ(Rows(GAD_ADRESSE_VERLAUF_LIST),
              (std::vector<std::vector<std::string>>{
                  {"10.03.2024 14:30", "Markiert: VIP", "", "O'Neil's Ruf", "Eva Schulz"},
                  {"09.03.2024 09:05", "Telefonat", "", "Rückruf", "- ohne Zuordnung"},
                  {"08.03.2024 08:00", "Markiert: ", "", "", "- ohne Zuordnung"},
                  {"07.03.2024 08:00", "", "", "alt", "- ohne Zuordnung"},
                  {"06.03.2024 08:00", "Brief", "", "", "- ohne Zuordnung"},
                  {"05.03.2024 00:07", "Telefonat", "", "früh", "- ohne Zuordnung"}}));
    struct Expected {
        int64_t id;
        int image;
        int64_t back;
    };
    // Row 1 would be pale blue but is highlighted, hence yellow; rows 3 and 5 carry on the
    // alternation. The last ID comes from the loaded list, since AddVerlauf does not return it.
    const std::vector<Expected> expected = {{mark, MarkIcon(), WHITE},     {call, TypeIcon(1), YELLOW},
                                            {goneMark, 0, WHITE},          {goneType, 0, BLUE},
                                            {letter, 0, WHITE},            {gVerlaufList.back().ID, TypeIcon(1), BLUE}};
    ASSERT_EQ(gui::CountGadgetItems(GAD_ADRESSE_VERLAUF_LIST), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i) {
        EXPECT_EQ(gui::GetGadgetItemData(GAD_ADRESSE_VERLAUF_LIST, i), expected[i].id) << i;
        EXPECT_EQ(gui::GetGadgetItemImage(GAD_ADRESSE_VERLAUF_LIST, i), expected[i].image) << i;
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_ADRESSE_VERLAUF_LIST, i, gui::COLOR_BACK), expected[i].back) << i;
        EXPECT_EQ(gui::GetGadgetItemText(GAD_ADRESSE_VERLAUF_LIST, i, 0), "") << i;
    }
    EXPECT_EQ(gMarkierungen.size(), 1u) << "a missing mark must not be added to the map";

    // Filling from an empty list must also remove the rows shown before.
    gVerlaufList.clear();
    FillVerlaufList(GAD_ADRESSE_VERLAUF_LIST);
    EXPECT_EQ(gui::CountGadgetItems(GAD_ADRESSE_VERLAUF_LIST), 0);
}

// In a project's history the third text column names the address. A mark shows neither its text
// nor its icon here, although mark 1 exists and has one.
TEST_F(HistoryWindow, ProjectListShowsTheAddressAndNoMarkTexts) {
    AddRow(1, 5, 20240310, 1000, VERLAUF_TYP_MARKIERUNG, "", 0, 0, 1);
    AddRow(1, 5, 20240309, 1000, 1, "mit Adresse", 7);
    AddRow(0, 5, 20240308, 1000, 2, "ohne Adresse", 0);
    LoadVerlauf(0, 5);
    FillVerlaufList(GAD_PROJEKT_VERLAUF_LIST);
    EXPECT_EQ(Rows(GAD_PROJEKT_VERLAUF_LIST),
              (std::vector<std::vector<std::string>>{
                  {"10.03.2024 10:00", "", "Herr Albers, Anna", "", "- ohne Zuordnung"},
                  {"09.03.2024 10:00", "Telefonat", "Herr Albers, Anna", "mit Adresse", "Eva Schulz"},
                  {"08.03.2024 10:00", "Brief", "", "ohne Adresse", "- ohne Zuordnung"}}));
    EXPECT_EQ(gui::GetGadgetItemImage(GAD_PROJEKT_VERLAUF_LIST, 0), 0);
    EXPECT_EQ(gui::GetGadgetItemImage(GAD_PROJEKT_VERLAUF_LIST, 1), TypeIcon(1));

    // The address text is kept with the entries until they are loaded again.
    gAdressList.front().name = "Albers-Neu";
    // Filled again without loading: the changed name must not appear yet. It does after the next
    // LoadVerlauf.
    FillVerlaufList(GAD_PROJEKT_VERLAUF_LIST);
    EXPECT_EQ(gui::GetGadgetItemText(GAD_PROJEKT_VERLAUF_LIST, 1, 3), "Herr Albers, Anna");
    LoadVerlauf(0, 5);
    FillVerlaufList(GAD_PROJEKT_VERLAUF_LIST);
    EXPECT_EQ(gui::GetGadgetItemText(GAD_PROJEKT_VERLAUF_LIST, 1, 3), "Herr Albers-Neu, Anna");
}

TEST_F(HistoryWindow, TypeCombosStartWithTheirNoChoiceItem) {
    struct Case {
        int combo;
        std::string first;
    };
    for (const Case& c : {Case{GAD_VERLAUF_TYP, "Bitte auswählen ..."},
                          Case{GAD_SCHREIBEN_VERLAUF_TYP, "Bitte auswählen ..."},
                          Case{GAD_ACTION_VERLAUF_TYP, "keine Zuordnung"}}) {
        // An old item is planted to show that filling empties the combo first.
        gui::AddGadgetItem(c.combo, -1, "alt");
        FillVerlaufTypCombo(c.combo);
        ASSERT_EQ(gui::CountGadgetItems(c.combo), 3) << c.combo;
        std::vector<std::tuple<std::string, int64_t, int>> items;
        for (int i = 0; i < 3; ++i)
            items.emplace_back(gui::GetGadgetItemText(c.combo, i), gui::GetGadgetItemData(c.combo, i),
                               gui::GetGadgetItemImage(c.combo, i));
        // The types are sorted by name, so "Brief" with ID 2 comes before "Telefonat" with ID 1.
        // Each item carries the ID of its type, and the first one carries 0 for no choice.
        EXPECT_EQ(items, (std::vector<std::tuple<std::string, int64_t, int>>{
                             {c.first, 0, 0}, {"Brief", 2, 0}, {"Telefonat", 1, TypeIcon(1)}}))
            << c.combo;
    }
    // For a combo without a first text of its own the old item is removed and nothing is added.
    gui::AddGadgetItem(GAD_OTHER_COMBO, -1, "alt");
    FillVerlaufTypCombo(GAD_OTHER_COMBO);
    EXPECT_EQ(gui::CountGadgetItems(GAD_OTHER_COMBO), 0);
}

TEST_F(History, ToggleVerlaufMarkFlipsTableAndMemoryTogether) {
    const int64_t id = AddRow(1, 0, 20240310, 1000, 1, "x");
    LoadVerlauf(1, 0);
    // Reads the table directly, past gVerlaufList, so the two can be compared. The -1 stands for a
    // missing row or a failed query.
    auto stored = [id] {
        int64_t marked = -1;
        if (DB_Query(gDB, "SELECT isMarked FROM verlauf WHERE ID=?;", {id})) {
            if (DB_NextRow(gDB)) marked = DB_GetInt(gDB, 0);
            DB_Finish(gDB);
        }
        return marked;
    };
    EXPECT_EQ(ToggleVerlaufMark(id, RECHT_ADRESSEN), 1);
    EXPECT_EQ(FindVerlauf(id)->isMarked, 1);
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(ToggleVerlaufMark(id, RECHT_ADRESSEN), 1);
    EXPECT_EQ(FindVerlauf(id)->isMarked, 0);
    EXPECT_EQ(stored(), 0);
    // IDs that are not in the loaded list, 0 included, change nothing and return 0.
    EXPECT_EQ(ToggleVerlaufMark(id + 1, RECHT_ADRESSEN), 0);
    EXPECT_EQ(ToggleVerlaufMark(0, RECHT_ADRESSEN), 0);

    // From here on each update of the table is refused. The highlight in memory must then stay as
    // it was, or the window would show a state that was never stored.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER refuse_mark BEFORE UPDATE ON verlauf "
                               "BEGIN SELECT RAISE(ABORT, 'mark refused'); END;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Die Änderungen konnten nicht gespeichert werden!\r\rmark refused",
                                gui::ID_OK, gui::MB_ICONERROR);
        EXPECT_EQ(ToggleVerlaufMark(id, RECHT_ADRESSEN), 0);
    }
    EXPECT_EQ(FindVerlauf(id)->isMarked, 0);
    EXPECT_EQ(stored(), 0);
}

TEST_F(History, DeleteVerlaufAsksAndLeavesTheLinks) {
    ASSERT_EQ(AddVerlauf(1, 1, 0, "weg", {Link("Dok_Archiv", 3)}, 0), 1);
    LoadVerlauf(1, 0);
    ASSERT_EQ(gVerlaufList.size(), 1u);
    const int64_t entry = gVerlaufList.front().ID;
    // No responder is set up here: without a chosen entry the question must not be asked.
    EXPECT_EQ(DeleteVerlauf(0, RECHT_ADRESSEN), 0);
    // No and Cancel both keep the entry.
    for (int answer : {gui::ID_NO, gui::ID_CANCEL}) {
        ScriptedResponder responder;
        responder.ExpectMessage("Eintrag löschen", "Soll der gewählte Eintrag gelöscht werden?", answer,
                                gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
        EXPECT_EQ(DeleteVerlauf(entry, RECHT_ADRESSEN), 0) << answer;
    }
    EXPECT_EQ(Count("verlauf"), 1);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Eintrag löschen", "", gui::ID_YES);
        EXPECT_EQ(DeleteVerlauf(entry, RECHT_ADRESSEN), 1);
    }
    EXPECT_EQ(Count("verlauf"), 0);
    // The link row remains and still carries the ID of the deleted entry.
    EXPECT_EQ(LinkRows(), (std::vector<LinkRow>{{entry, "Dok_Archiv", 3}}));
}

TEST_F(History, HighlightAndDeleteNeedTheFullRightOfTheWindowsModule) {
    const int64_t id = AddRow(1, 0, 20240310, 1000, 1, "x");
    LoadVerlauf(1, 0);
    gNutzerID = 5;
    // Addresses read only, projects none, appointments full.
    gNutzerRechte = std::string(19, '-');
    // The rights are numbered from 1 while the characters of the string count from 0, hence the -
    // 1. Here 'r' is read only, 'x' is full and '-' is none.
    gNutzerRechte[RECHT_ADRESSEN - 1] = 'r';
    gNutzerRechte[RECHT_TERMINE - 1] = 'x';
    const std::string readOnly = "Sie haben nicht die entsprechende Berechtigung, um Einträg anzulegen";
    const std::string none = "Sie haben kein Berechtigung, dieses Modul zu nutzen!";
    {
        ScriptedResponder responder;
        // The messages are listed in the order of the four calls below: read only for the
        // addresses and none for the projects, first for the highlight, then for the deletion.
        responder.ExpectMessage("Fehlende Berechtigung", readOnly, gui::ID_OK, gui::MB_ICONERROR);
        responder.ExpectMessage("Fehlende Berechtigung", none, gui::ID_OK, gui::MB_ICONERROR);
        responder.ExpectMessage("Fehlende Berechtigung", readOnly, gui::ID_OK, gui::MB_ICONERROR);
        responder.ExpectMessage("Fehlende Berechtigung", none, gui::ID_OK, gui::MB_ICONERROR);
        EXPECT_EQ(ToggleVerlaufMark(id, RECHT_ADRESSEN), 0);
        EXPECT_EQ(ToggleVerlaufMark(id, RECHT_PROJEKTE), 0);
        EXPECT_EQ(DeleteVerlauf(id, RECHT_ADRESSEN), 0);   // refused before the question
        EXPECT_EQ(DeleteVerlauf(id, RECHT_PROJEKTE), 0);
    }
    EXPECT_EQ(FindVerlauf(id)->isMarked, 0);
    EXPECT_EQ(Count("verlauf"), 1);

    // The same entry and the same user, but a module with the full right. The module passed by the
    // caller decides, although the entry belongs to an address.
    EXPECT_EQ(ToggleVerlaufMark(id, RECHT_TERMINE), 1);
}

}  // namespace
