// The SQL-to-list filler: rows in reverse query order, the search filter, bound values, 64-bit IDs,
// formatters, row colours, and what a missing database or a failing query leave behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/db.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "gui_input.h"
#include "widgets/db2list.h"

namespace {

// Tests that need further bindings add 1 or 2 to this number.
constexpr int64_t kBinding = 17;

// Each test works on a new database file with three rows. The list has two columns for name and
// note; the ID, the first column of the queries, is kept as the item data of the row.
class Db2ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array.
        char pattern[] = "/tmp/orvane-db2list-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_TRUE(DB_CreateFile(dir + "/t.db"));
        db = DB_Open(dir + "/t.db");
        ASSERT_NE(db, 0);
        ASSERT_TRUE(DB_Update(db, "CREATE TABLE t (ID INTEGER PRIMARY KEY, name TEXT, note TEXT);"));
        ASSERT_TRUE(DB_Update(db, "INSERT INTO t VALUES (1, 'a', 'eins'), (2, 'b', 'zwei'), (3, 'c', 'drei');"));
        window = gui::OpenWindow(gui::ANY, 20, 20, 500, 300, "Rechnung auswählen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        search = gui::StringGadget(gui::ANY, 10, 10, 200, 20, "");
        list = gui::ListIconGadget(gui::ANY, 10, 40, 480, 250, "Name", 100, gui::LI_FULL_ROW_SELECT);
        gui::AddGadgetColumn(list, 1, "Notiz", 100);
    }
    // Bindings live in a global list and would carry over into the next test. Each Free takes out
    // one binding, so the loop also clears numbers registered twice. The database is closed before
    // its directory is deleted.
    void TearDown() override {
        while (!gDb2ListList.empty()) Db2List_Free(gDb2ListList.front().id);
        gui::CloseWindow(window);
        GadgetEvents();
        DB_Close(db);
        std::filesystem::remove_all(dir);
    }
    // Each row as "data:cell0|cell1".
    std::vector<std::string> Rows() {
        // A query that yields only a name leaves the second cell empty, which reads as "1:a|".
        std::vector<std::string> rows;
        for (int i = 0; i < gui::CountGadgetItems(list); ++i)
            rows.push_back(std::to_string(gui::GetGadgetItemData(list, i)) + ":" + gui::GetGadgetItemText(list, i, 0) +
                           "|" + gui::GetGadgetItemText(list, i, 1));
        return rows;
    }
    std::string dir;
    DbHandle db = 0;
    int window = 0, search = 0, list = 0;
};

TEST_F(Db2ListTest, RowsComeInReverseOrderAndTheFilterIgnoresCaseAndBlanks) {
    // The query must work with and without its closing semicolon.
    for (const char* sql : {"SELECT ID, name, note FROM t ORDER BY ID;", "SELECT ID, name, note FROM t ORDER BY ID"}) {
        SCOPED_TRACE(sql);
        Db2List_Register(kBinding, sql, list);
        EXPECT_EQ(Db2List_Fill(kBinding, db), 0);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"3:c|drei", "2:b|zwei", "1:a|eins"}));
        EXPECT_EQ(gDb2ListList.front().columnCount, 3);
        // Needed before the next round: a second binding with the same number would stay hidden
        // behind the first.
        Db2List_Free(kBinding);
    }

    // Descending here, so that the reversed rows stand in ascending order.
    Db2List_Register(kBinding, "SELECT ID, name, note FROM t ORDER BY ID DESC;", list);
    Db2List_SetFilterGadget(kBinding, search);
    struct Case {
        const char* filter;
        std::vector<std::string> rows;
    } cases[] = {
        {" B ", {"2:b|zwei"}},
        {"EI", {"1:a|eins", "2:b|zwei", "3:c|drei"}},   // any shown cell counts
        {"3", {}},                                     // the ID column is not searched
        {"", {"1:a|eins", "2:b|zwei", "3:c|drei"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // The filter text is read at each fill, so the gadget can change without registering
        // again. Every fill also replaces the rows of the previous case.
        gui::SetGadgetText(search, c.filter);
        EXPECT_EQ(Db2List_Fill(kBinding, db), 0);
        EXPECT_EQ(Rows(), c.rows);
    }
}

TEST_F(Db2ListTest, ValuesAreBoundAndIdsAreReadWhole) {
    // 3000000000 is above 2147483647, the largest signed 32-bit number, so an ID cut to 32 bits
    // would not come back whole.
    ASSERT_TRUE(DB_Update(db, "INSERT INTO t VALUES (3000000000, 'O''Brien', 'groß'), (0, 'null', 'x');"));
    // The values fill the question marks in order: name is not b, ID is not 1. That leaves the IDs
    // 0, 3 and 3000000000.
    Db2List_Register(kBinding, "SELECT ID, name, note FROM t WHERE name <> ? AND ID <> ? ORDER BY ID;", list,
                     {std::string("b"), int64_t(1)});
    EXPECT_EQ(Db2List_Fill(kBinding, db), 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"3000000000:O'Brien|groß", "3:c|drei"}))
        << "a row with ID 0 is never listed";

    // The apostrophe must reach the filter as plain text, and the lower case still finds O'Brien.
    gui::SetGadgetText(search, "o'b");
    Db2List_SetFilterGadget(kBinding, search);
    Db2List_Fill(kBinding, db);
    EXPECT_EQ(Rows(), std::vector<std::string>{"3000000000:O'Brien|groß"});
}

TEST_F(Db2ListTest, WithoutADatabaseTheListIsLeftAloneAndAFailingQueryEmptiesIt) {
    // A row put in by hand shows whether a fill has touched the list.
    gui::AddGadgetRow(list, -1, {"bleibt", "da"});
    gui::SetGadgetItemData(list, 0, 99);
    Db2List_Register(kBinding, "SELECT ID, name FROM t;", list);
    // The handle 0 and a number that belongs to no open database both give -1, the only result
    // here that reports a failure.
    EXPECT_EQ(Db2List_Fill(kBinding, 0), -1);
    EXPECT_EQ(Db2List_Fill(kBinding, 987654), -1);
    EXPECT_EQ(Rows(), std::vector<std::string>{"99:bleibt|da"});
    EXPECT_EQ(Db2List_Fill(4242, db), 0) << "no binding: nothing happens";
    EXPECT_EQ(Rows(), std::vector<std::string>{"99:bleibt|da"});

    Db2List_Register(kBinding + 1, "SELECT ID, name FROM t LIMIT 2;", list);
    ScriptedResponder responder;
    // The answer has to be queued before the fill, which shows the message while it runs.
    responder.ExpectMessage("DB Fehler", "Fehler in der Datenbankabfrage!\r\r", gui::ID_OK);
    // A failing query still returns 0, so the caller cannot tell it from success by the result;
    // the message and the empty list are the only signs.
    EXPECT_EQ(Db2List_Fill(kBinding + 1, db), 0);
    EXPECT_TRUE(Rows().empty());
    ASSERT_EQ(responder.Calls().size(), 1u);
    EXPECT_NE(responder.Calls()[0].text.find("LIMIT"), std::string::npos) << "the database's error text follows";
}

TEST_F(Db2ListTest, FormattersRewriteCellsBeforeTheFilterAndZebraColoursFollowInsertion) {
    Db2List_Register(kBinding, "SELECT ID, name, note FROM t ORDER BY ID;", list);
    int secondCalls = 0;
    // Column 2 counts the ID as 0, so this is the note. The user value 5 comes from the
    // registration and turns "eins" into "eins-5".
    Db2List_AddFormatter(kBinding, 2, [](const std::string& text, int64_t user) -> std::optional<std::string> {
        if (text == "zwei") return std::nullopt;   // keeps the text
        return text + "-" + std::to_string(user);
    }, 5);
    // Only the first formatter of a column is asked, even for "zwei", where it returns nothing;
    // secondCalls must therefore stay 0.
    Db2List_AddFormatter(kBinding, 2, [&](const std::string&, int64_t) -> std::optional<std::string> {
        ++secondCalls;
        return "nie";
    }, 0);
    Db2List_SetZebraColor(kBinding, 0, gui::RGB(240, 240, 255));
    Db2List_SetZebraColor(kBinding, 1, gui::RGB(255, 255, 255));
    Db2List_SetZebraColor(kBinding, 2, gui::RGB(1, 2, 3));   // no such index
    Db2List_Fill(kBinding, db);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"3:c|drei-5", "2:b|zwei", "1:a|eins-5"}));
    EXPECT_EQ(secondCalls, 0);
    auto back = [&](int row) { return gui::GetGadgetItemColor(list, row, gui::COLOR_BACK); };
    // IDs 1, 2 and 3 are read in this order and get the colours 0, 1, 0. As the list is reversed,
    // ID 1 stands in row 2.
    EXPECT_EQ(back(2), gui::RGB(240, 240, 255)) << "the first row read gets colour 0";
    EXPECT_EQ(back(1), gui::RGB(255, 255, 255));
    EXPECT_EQ(back(0), gui::RGB(240, 240, 255));

    // Skipped rows do not switch the colour; the filter sees the formatted text.
    Db2List_SetFilterGadget(kBinding, search);
    // Only formatted notes contain "-5", so ID 2 drops out. ID 1 then takes colour 0 and ID 3
    // colour 1, where it had colour 0 before.
    gui::SetGadgetText(search, "-5");
    Db2List_Fill(kBinding, db);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"3:c|drei-5", "1:a|eins-5"}));
    EXPECT_EQ(back(1), gui::RGB(240, 240, 255));
    EXPECT_EQ(back(0), gui::RGB(255, 255, 255));
}

TEST_F(Db2ListTest, TheFirstBindingOfAnIdIsUsedAndFreeKeepsTheRows) {
    Db2List_Register(kBinding, "SELECT ID, name FROM t WHERE ID = 1;", list);
    Db2List_Register(kBinding, "SELECT ID, name FROM t WHERE ID = 2;", list);
    Db2List_Fill(kBinding, db);
    EXPECT_EQ(Rows(), std::vector<std::string>{"1:a|"});
    // Removes only the first binding of the number; the second, for ID 2, takes over at the next
    // fill.
    Db2List_Free(kBinding);
    EXPECT_EQ(Rows(), std::vector<std::string>{"1:a|"});
    Db2List_Fill(kBinding, db);
    EXPECT_EQ(Rows(), std::vector<std::string>{"2:b|"});
    // A single column shows nothing; an empty only cell drops its row.
    Db2List_Register(kBinding + 1, "SELECT ID FROM t;", list);
    Db2List_Fill(kBinding + 1, db);
    EXPECT_TRUE(Rows().empty());
    // With name as the only shown column, the row of ID 3 now has nothing to show and is left out.
    ASSERT_TRUE(DB_Update(db, "UPDATE t SET name = '' WHERE ID = 3;"));
    Db2List_Register(kBinding + 2, "SELECT ID, name FROM t ORDER BY ID;", list);
    Db2List_Fill(kBinding + 2, db);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2:b|", "1:a|"}));
}

}  // namespace
