// The database layer: opening, queries and their getters, bound values, one statement per update,
// scripts as one transaction, and the helpers every subsystem builds its SQL with.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "core/db.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"

namespace fs = std::filesystem;

namespace {

// A temporary folder with an open database holding a small Kunden table.
class Database : public ::testing::Test {
protected:
    // DB_Open does not create a file, so DB_CreateFile comes first. The tests rely on the table's
    // shape: five columns in this order, and IDs that count up from 1.
    void SetUp() override {
        char pattern[] = "/tmp/orvane-db-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = std::string(pattern) + "/";
        file_ = dir_ + "test.db";
        ASSERT_TRUE(DB_CreateFile(file_));
        db_ = DB_Open(file_);
        ASSERT_NE(db_, 0) << DB_ErrorText();
        ASSERT_TRUE(DB_Update(db_, "CREATE TABLE Kunden (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                                   "umsatz INT, groesse INT, bild BLOB);"));
    }
    // The connection is closed before its file is deleted. The column count cache is global and
    // would otherwise reach the next test.
    void TearDown() override {
        DB_Close(db_);
        gColumnCountCache.clear();
        fs::remove_all(dir_);
    }
    // Returns -1 when the query cannot be prepared, which the script tests use as the sign that a
    // table does not exist.
    int64_t Count(const std::string& table) {
        if (!DB_Query(db_, "SELECT count(*) FROM " + table + ";")) return -1;
        const int64_t count = DB_NextRow(db_) ? DB_GetInt(db_, 0) : -1;
        DB_Finish(db_);
        return count;
    }
    // In the order of the IDs, which is the order of insertion where no ID is given.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        EXPECT_TRUE(DB_Query(db_, "SELECT name FROM Kunden ORDER BY ID;"));
        while (DB_NextRow(db_)) names.push_back(DB_GetText(db_, 0));
        DB_Finish(db_);
        return names;
    }
    std::string dir_;
    std::string file_;
    DbHandle db_ = 0;
};

}  // namespace

TEST_F(Database, OpenNeverCreatesAFileAndRefusesWhatIsNoDatabase) {
    std::ofstream(dir_ + "text.db") << "Dies ist keine Datenbank, sondern ein Text mit genug Bytes fuer den Kopf.";
    fs::create_directory(dir_ + "ordner.db");
    // SQLite itself takes an empty path as a private temporary database, and it reads a file's
    // header only on first use. To refuse "" and text.db already at opening, the layer has to
    // check more than the result of SQLite's open call.
    const std::string paths[] = {dir_ + "fehlt.db", "", dir_ + "ordner.db", dir_ + "text.db"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(DB_Open(path), 0);
        EXPECT_FALSE(DB_ErrorText().empty());
    }
    EXPECT_FALSE(fs::exists(dir_ + "fehlt.db"));

    // An empty file is a valid, empty database, with the busy timeout set.
    ASSERT_TRUE(DB_CreateFile(dir_ + "leer.db"));
    EXPECT_EQ(fs::file_size(dir_ + "leer.db"), 0u);
    DbHandle empty = DB_Open(dir_ + "leer.db");
    ASSERT_NE(empty, 0);
    EXPECT_NE(empty, db_);
    ASSERT_TRUE(DB_Query(empty, "PRAGMA busy_timeout;"));
    ASSERT_TRUE(DB_NextRow(empty));
    // The timeout is in milliseconds, so a statement waits up to 20 seconds for another
    // connection's lock.
    EXPECT_EQ(DB_GetInt(empty, 0), 20000);
    DB_Finish(empty);
    DB_Close(empty);
    EXPECT_FALSE(DB_IsOpen(empty));
    EXPECT_TRUE(DB_IsOpen(db_));

    // Creating never empties a file that holds data, and fails where no file can be made.
    EXPECT_FALSE(DB_CreateFile(file_));
    EXPECT_GT(fs::file_size(file_), 0u);
    EXPECT_FALSE(DB_CreateFile(dir_ + "fehlt/neu.db"));
    EXPECT_FALSE(DB_CreateFile(dir_ + "ordner.db"));
}

TEST_F(Database, QuotingTrimsBlanksAndDoublesQuotes) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    const Case cases[] = {
        {"O'Neil", "O''Neil"},
        {"  O'Neil  ", "O''Neil"},
        {"'", "''"},
        {" 'Zitat' ", "''Zitat''"},
        {"''", "''''"},
        {"    ", ""},
        {"", ""},
        {"\tTab\t", "\tTab\t"},          // only spaces are trimmed
        {" Zeile\r\n", "Zeile\r\n"},
        {"Müller & Söhne", "Müller & Söhne"},
    };
    for (const Case& c : cases) EXPECT_EQ(DB_SqlText(c.text), c.quoted) << '"' << c.text << '"';

    // Between quotes the quoted text stores the trimmed text unchanged.
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        ASSERT_TRUE(DB_Update(db_, std::string("INSERT INTO Kunden (name) VALUES ('") + DB_SqlText(c.text) + "');"));
        std::string stored = c.quoted;
        // Turns each doubled quote back into one to get the text SQLite should hold. Searching on
        // from at + 1 steps over the quote that stays: "''''" shrinks to "'''" and then to "''",
        // not to a single quote.
        for (size_t at = stored.find("''"); at != std::string::npos; at = stored.find("''", at + 1))
            stored.erase(at, 1);
        expected.push_back(stored);
    }
    EXPECT_EQ(Names(), expected);
}

TEST_F(Database, GadgetTextIsQuotedLikeAnyText) {
    const int window = gui::OpenWindow(gui::ANY, 10, 10, 300, 100, "Quote", gui::WF_TITLEBAR);
    const int gadget = gui::StringGadget(gui::ANY, 10, 10, 200, 24, "  D'Arcy  ");
    EXPECT_EQ(DB_SqlGadgetText(gadget), "D''Arcy");
    // Blanks alone are trimmed to nothing, so such a field is stored as empty text.
    gui::SetGadgetText(gadget, "   ");
    EXPECT_EQ(DB_SqlGadgetText(gadget), "");
    gui::CloseWindow(window);
}

TEST_F(Database, BoundValuesAreStoredAsTheyAre) {
    // Built into the SQL, this text would end its literal and begin a second statement. As a bound
    // value it is never parsed.
    const std::string hostile = "'; DROP TABLE Kunden; --";
    // Holds a zero byte in the middle and one at the end, so a length taken from the first zero
    // would lose bytes.
    const std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x00, 0xFF, 0x00};
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (name, umsatz, bild) VALUES (?, ?, ?);",
                          {hostile, int64_t{-5}, DbBlob{bytes}}));
    // The monostate is stored as NULL. 2.5 stays a real number in the INT column, because SQLite
    // converts to an integer only where nothing is lost. The empty DbBlob must arrive as a blob of
    // length 0 and not as NULL, which typeof tells apart below.
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (name, umsatz, bild) VALUES (?, ?, ?);",
                          {std::monostate{}, 2.5, DbBlob{}}));

    ASSERT_TRUE(DB_Query(db_, "SELECT name, umsatz, bild, typeof(bild) FROM Kunden WHERE name = ?;", {hostile}));
    ASSERT_TRUE(DB_NextRow(db_));
    EXPECT_EQ(DB_GetText(db_, 0), hostile);
    EXPECT_EQ(DB_GetInt(db_, 1), -5);
    EXPECT_EQ(DB_GetBlob(db_, 2), bytes);
    EXPECT_EQ(DB_GetText(db_, 3), "blob");
    EXPECT_FALSE(DB_NextRow(db_));
    DB_Finish(db_);
    EXPECT_EQ(Count("Kunden"), 2);

    // NULL reads as empty text and 0; an empty blob stays a blob.
    ASSERT_TRUE(DB_Query(db_, "SELECT name, umsatz, bild, typeof(bild) FROM Kunden WHERE ID = 2;"));
    ASSERT_TRUE(DB_NextRow(db_));
    EXPECT_TRUE(DB_IsNull(db_, 0));
    EXPECT_EQ(DB_GetText(db_, 0), "");
    EXPECT_EQ(DB_GetInt(db_, 0), 0);
    EXPECT_FALSE(DB_IsNull(db_, 1));
    EXPECT_DOUBLE_EQ(DB_GetDouble(db_, 1), 2.5);
    EXPECT_TRUE(DB_GetBlob(db_, 2).empty());
    EXPECT_EQ(DB_GetText(db_, 3), "blob");
    DB_Finish(db_);

    // Too few or too many values run nothing.
    EXPECT_FALSE(DB_Update(db_, "INSERT INTO Kunden (name, umsatz) VALUES (?, ?);", {std::string("x")}));
    // The statement is valid without its surplus value; the count below shows that it did not run.
    EXPECT_FALSE(DB_Update(db_, "DELETE FROM Kunden;", {int64_t{1}}));
    EXPECT_EQ(Count("Kunden"), 2);
}

TEST_F(Database, IntegersAreReadAs64Bit) {
    const int64_t cents = 3'000'000'000LL;          // 30 Mio. EUR, above 2^31
    const int64_t fileSize = 5LL * 1024 * 1024 * 1024 + 7;   // above 4 GiB
    // This is -(2^32 + 1); cut to 32 bits it would read as -1.
    const int64_t negative = -4'294'967'297LL;
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (umsatz, groesse) VALUES (?, ?);", {cents, fileSize}));
    // The numbers are given as quoted text here. The INT columns turn them into integers on
    // storing, without loss at this size.
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (umsatz, groesse) VALUES ('" + std::to_string(negative) + "', '" +
                                   std::to_string(fileSize) + "');"));
    ASSERT_TRUE(DB_Query(db_, "SELECT umsatz, groesse FROM Kunden ORDER BY ID;"));
    ASSERT_TRUE(DB_NextRow(db_));
    EXPECT_EQ(DB_GetInt(db_, 0), cents);
    EXPECT_EQ(DB_GetInt(db_, 1), fileSize);
    ASSERT_TRUE(DB_NextRow(db_));
    EXPECT_EQ(DB_GetInt(db_, 0), negative);
    EXPECT_EQ(DB_GetInt(db_, 1), fileSize);
    DB_Finish(db_);

    std::list<int64_t> ids;
    // The ID list must carry the full 64 bits too: the file size is 5,368,709,127.
    EXPECT_TRUE(DB_QueryIdList(db_, "SELECT groesse FROM Kunden;", 0, ids));
    EXPECT_EQ(ids, (std::list<int64_t>{fileSize, fileSize}));
}

TEST_F(Database, QueryDescribesItsColumnsAndGettersAreSafeWithoutARow) {
    ASSERT_TRUE(DB_Query(db_, "SELECT ID, name, umsatz AS betrag FROM Kunden;"));
    EXPECT_EQ(DB_ColumnCount(db_), 3);   // known before the first step, also without rows
    EXPECT_EQ(DB_ColumnName(db_, 2), "betrag");
    // The type is the one written in CREATE TABLE, so ID gives "INTEGER" and umsatz "INT", also
    // when the query renames the column.
    EXPECT_EQ(DB_ColumnType(db_, 0), "INTEGER");
    EXPECT_EQ(DB_ColumnType(db_, 2), "INT");
    EXPECT_EQ(DB_ColumnName(db_, 3), "");
    EXPECT_EQ(DB_GetInt(db_, 0), 0);       // no row yet
    EXPECT_FALSE(DB_NextRow(db_));
    EXPECT_EQ(DB_GetText(db_, 1), "");
    DB_Finish(db_);
    // Finishing drops the statement, and the description of its columns goes with it.
    EXPECT_EQ(DB_ColumnCount(db_), 0);

    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (name) VALUES ('A');"));
    ASSERT_TRUE(DB_Query(db_, "SELECT name FROM Kunden;"));
    ASSERT_TRUE(DB_NextRow(db_));
    EXPECT_EQ(DB_GetText(db_, 1), "");     // column out of range
    EXPECT_EQ(DB_GetInt(db_, -1), 0);
    DB_Finish(db_);

    // Unknown handles do nothing.
    const DbHandle unknown = 987654;
    EXPECT_FALSE(DB_IsOpen(unknown));
    EXPECT_FALSE(DB_Query(unknown, "SELECT 1;"));
    EXPECT_FALSE(DB_NextRow(unknown));
    EXPECT_FALSE(DB_Update(unknown, "SELECT 1;"));
    EXPECT_EQ(DB_GetInt(unknown, 0), 0);
    EXPECT_EQ(DB_LastInsertID(unknown), 0);
    DB_Finish(unknown);
    DB_Close(unknown);
}

TEST_F(Database, UpdateAndQueryRunExactlyOneStatement) {
    struct Case {
        const char* sql;
        bool accepted;
    };
    // Preparing compiles only the first statement and leaves the rest of the text over. A rest of
    // semicolons, blanks or a comment is accepted, another statement is not. The "; " in 'g; h'
    // belongs to the literal, so looking for semicolons alone would refuse a valid update.
    const Case cases[] = {
        {"INSERT INTO Kunden (name) VALUES ('a'); INSERT INTO Kunden (name) VALUES ('b');", false},
        {"INSERT INTO Kunden (name) VALUES ('c'); DROP TABLE Kunden", false},
        {"INSERT INTO Kunden (name) VALUES ('d'); CREATE TABLE Neu (x INT); INSERT INTO Neu VALUES (1);", false},
        {"INSERT INTO Kunden (name) VALUES ('e');;  \r\n", true},
        {"INSERT INTO Kunden (name) VALUES ('f'); -- Kommentar", true},
        {"INSERT INTO Kunden (name) VALUES ('g; h')", true},
        {"", false},
        {";", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DB_Update(db_, c.sql), c.accepted) << c.sql;
    // The names a, c and d are missing: a refused text does not run its first statement either.
    EXPECT_EQ(Names(), (std::vector<std::string>{"e", "f", "g; h"}));
    EXPECT_FALSE(DB_Query(db_, "SELECT name FROM Kunden; DROP TABLE Kunden;"));
    EXPECT_FALSE(DB_ErrorText().empty());
    // The table can still be counted, so the DROP behind the query did not run.
    EXPECT_EQ(Count("Kunden"), 3);

    // An update between the rows of a query leaves the query where it was.
    ASSERT_TRUE(DB_Query(db_, "SELECT ID FROM Kunden ORDER BY ID;"));
    std::vector<int64_t> seen;
    while (DB_NextRow(db_)) {
        seen.push_back(DB_GetInt(db_, 0));
        // The update needs a statement of its own beside the open query on the same connection. It
        // changes a column that neither selects nor orders the rows, so each ID is seen once.
        ASSERT_TRUE(DB_Update(db_, "UPDATE Kunden SET umsatz = ? WHERE ID = ?;", {int64_t{100}, seen.back()}));
    }
    DB_Finish(db_);
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(Database, ScriptRunsAllOrNothing) {
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (name) VALUES ('vorher');"));
    // The fourth statement fails after a new table, a row and an update have gone through, so
    // there is something of each kind to undo. The semicolon in 'P; 1' must not split the script.
    const std::string failing =
        "CREATE TABLE Projekte (ID INTEGER PRIMARY KEY, name TEXT);\n"
        "INSERT INTO Projekte (name) VALUES ('P; 1');\n"
        "UPDATE Kunden SET name = 'geaendert';\n"
        "INSERT INTO Fehlt (x) VALUES (1);\n"
        "INSERT INTO Kunden (name) VALUES ('danach');\n";
    EXPECT_FALSE(DB_RunScript(db_, failing));
    EXPECT_EQ(DB_ErrorText(), "no such table: Fehlt");
    // The failed statement is reported with its semicolon but without the line breaks around it.
    EXPECT_EQ(DB_ScriptFailedStatement(), "INSERT INTO Fehlt (x) VALUES (1);");
    EXPECT_EQ(Names(), std::vector<std::string>{"vorher"});
    // -1 means that the table is gone: the rollback covers CREATE TABLE as well as the rows.
    EXPECT_EQ(Count("Projekte"), -1);

    // A retry starts from the clean state.
    std::string fixed = failing;
    // The statement has 33 characters and its line break makes 34, so the whole line disappears.
    fixed.replace(fixed.find("INSERT INTO Fehlt (x) VALUES (1);\n"), 34, "");
    // The script creates Projekte again, which would fail had the first attempt left the table
    // behind.
    ASSERT_TRUE(DB_RunScript(db_, fixed)) << DB_ErrorText();
    EXPECT_EQ(Names(), (std::vector<std::string>{"geaendert", "danach"}));
    EXPECT_EQ(Count("Projekte"), 1);

    // Inside the caller's transaction the script is undone alone, and the caller's rollback undoes the rest.
    ASSERT_TRUE(DB_Begin(db_));
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (name) VALUES ('in Transaktion');"));
    // SQLite allows no second BEGIN inside a transaction, so undoing the script alone takes a
    // savepoint. Its first insert succeeds and is undone; the caller's own row stays, which makes
    // two rows plus one.
    EXPECT_FALSE(DB_RunScript(db_, "INSERT INTO Kunden (name) VALUES ('Skript'); SELECT * FROM Fehlt;"));
    EXPECT_EQ(Count("Kunden"), 3);
    ASSERT_TRUE(DB_RunScript(db_, "INSERT INTO Kunden (name) VALUES ('Skript');"));
    EXPECT_EQ(Count("Kunden"), 4);
    // Takes back the successful script as well: four rows become the two from before DB_Begin.
    DB_Rollback(db_);
    EXPECT_EQ(Names(), (std::vector<std::string>{"geaendert", "danach"}));

    ASSERT_TRUE(DB_Begin(db_));
    ASSERT_TRUE(DB_Update(db_, "DELETE FROM Projekte;"));
    ASSERT_TRUE(DB_Commit(db_));
    EXPECT_EQ(Count("Projekte"), 0);

    // A syntax error in the middle also applies nothing.
    EXPECT_FALSE(DB_RunScript(db_, "DELETE FROM Kunden; DELETE FROM WHERE;"));
    EXPECT_EQ(DB_ScriptFailedStatement(), "DELETE FROM WHERE;");
    EXPECT_EQ(Count("Kunden"), 2);
}

TEST_F(Database, LastInsertIdIsTheNewRowsId) {
    EXPECT_EQ(DB_LastInsertID(db_), 0);
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (ID, name) VALUES (41, 'a');"));
    // Without an ID the new row gets the largest one so far plus one, here 41 + 1.
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (name) VALUES ('b');"));
    EXPECT_EQ(DB_LastInsertID(db_), 42);
    // Another connection's insert does not change it.
    DbHandle other = DB_Open(file_);
    ASSERT_TRUE(DB_Update(other, "INSERT INTO Kunden (name) VALUES ('c');"));
    // The new row continues the table's count across connections, but each connection remembers
    // only its own last insert.
    EXPECT_EQ(DB_LastInsertID(other), 43);
    EXPECT_EQ(DB_LastInsertID(db_), 42);
    DB_Close(other);
}

TEST_F(Database, IdListAppendsAndTellsAFailureFromAnEmptyResult) {
    // Gives the rows 1, 2 and 3 with umsatz 5, 7 and NULL.
    ASSERT_TRUE(DB_RunScript(db_, "INSERT INTO Kunden (umsatz) VALUES (5); INSERT INTO Kunden (umsatz) VALUES (7);"
                                  "INSERT INTO Kunden (umsatz) VALUES (NULL);"));
    std::list<int64_t> list = {99};
    // The 1 picks the second column, so the list receives 5 and 7 and not the IDs. NULL > 4 is not
    // true, so row 3 drops out. The 99 stays in front, since results are appended.
    EXPECT_TRUE(DB_QueryIdList(db_, "SELECT ID, umsatz FROM Kunden WHERE umsatz > ? ORDER BY ID;", 1, list,
                               {int64_t{4}}));
    EXPECT_EQ(list, (std::list<int64_t>{99, 5, 7}));
    EXPECT_TRUE(DB_QueryIdList(db_, "SELECT ID FROM Kunden ORDER BY ID DESC;", 0, list));
    EXPECT_EQ(list, (std::list<int64_t>{99, 5, 7, 3, 2, 1}));

    struct Case {
        const char* what;
        std::string sql;
        bool ok;
        const char* error;   // the database's text in the "DB Fehler" box
    };
    // abs() fails on the smallest 64-bit integer because it has no positive counterpart. That
    // number is written as a subtraction because SQLite would read 9223372036854775808 as a
    // floating-point value.
    const Case cases[] = {
        {"no rows", "SELECT ID FROM Kunden WHERE umsatz > 100;", true, nullptr},
        {"prepare fails", "SELECT ID FROM Nirgends;", false, "no such table: Nirgends"},
        // Two rows come back before the third step fails: none of them may reach the list.
        {"a step fails after rows",
         "SELECT abs(x) FROM (SELECT 1 AS x UNION ALL SELECT 2 UNION ALL SELECT -9223372036854775807 - 1);", false,
         "integer overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::list<int64_t> ids = {42};
        const std::string text =
            "Der Request [" + c.sql + "] konnte nicht ausgeführt werden.\r" + (c.error ? c.error : "");
        // A new responder for each case, so the number of calls below counts this case alone.
        ScriptedResponder responder;
        if (!c.ok) {
            responder.ExpectMessage("DB Fehler", text, gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
        }
        EXPECT_EQ(DB_QueryIdList(db_, c.sql, 0, ids), c.ok);
        // The 42 must stand alone in each case. For the failing step this means that rows are
        // collected apart and appended only once the query has reached its end.
        EXPECT_EQ(ids, std::list<int64_t>{42});
        ASSERT_EQ(responder.Calls().size(), c.ok ? 0u : 1u);
        if (!c.ok) {
            EXPECT_EQ(responder.Calls()[0].text, text);
        }
    }
}

TEST_F(Database, ColumnCountCacheReadsTheMainDatabaseOnly) {
    // DB_CacheColumnCount takes no handle and reads through gDB, so the test puts its own
    // connection there and restores the old one afterwards. DB_GetColumnCount then answers from
    // the cache.
    DbHandle saved = gDB;
    gDB = db_;
    DB_CacheColumnCount("Kunden");
    DB_CacheColumnCount("Fehlt");   // silently not cached
    gDB = saved;
    EXPECT_EQ(DB_GetColumnCount("Kunden"), 5);
    // The cache compares names exactly, unlike SQLite, which would find the table under either
    // spelling.
    EXPECT_EQ(DB_GetColumnCount("kunden"), 0);
    EXPECT_EQ(DB_GetColumnCount("Fehlt"), 0);
    // Checked after the lookup of "Fehlt", so asking for an unknown table must not add an entry
    // either.
    EXPECT_EQ(gColumnCountCache.count("Fehlt"), 0u);

    // A later count replaces the cached one; without gDB nothing changes.
    gDB = db_;
    ASSERT_TRUE(DB_Update(db_, "ALTER TABLE Kunden ADD COLUMN neu TEXT;"));
    DB_CacheColumnCount("Kunden");
    // With no main database the call must leave the cached 6 alone instead of clearing it or
    // setting it to 0.
    gDB = 0;
    DB_CacheColumnCount("Kunden");
    gDB = saved;
    EXPECT_EQ(DB_GetColumnCount("Kunden"), 6);
}

TEST_F(Database, ErrorTextBelongsToTheThread) {
    EXPECT_FALSE(DB_Update(db_, "SELECT * FROM Hauptfaden;"));
    const std::string mine = DB_ErrorText();
    EXPECT_EQ(mine, "no such table: Hauptfaden");
    std::string workers;
    std::thread worker([&] {
        // The worker opens its own connection, so both the connection and the error text are
        // separate from the main thread's.
        DbHandle own = DB_Open(file_);
        EXPECT_FALSE(DB_Update(own, "SELECT * FROM Arbeiter;"));
        workers = DB_ErrorText();
        DB_Close(own);
    });
    // The worker writes to the shared string, so it may be read only after the join.
    worker.join();
    EXPECT_EQ(workers, "no such table: Arbeiter");
    EXPECT_EQ(DB_ErrorText(), mine);
}

TEST_F(Database, RowsAreReadByNameWithNullAsEmpty) {
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (name, umsatz, groesse, bild) VALUES ('Anna', 5000000000, 7, ?);",
                          {DbBlob{{1, 2}}}));
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (name) VALUES (NULL);"));
    // The reader prepares its query on construction and stands before the first row, so Next has
    // to come before the first value.
    DbRows rows(db_, "SELECT * FROM Kunden ORDER BY ID;");
    ASSERT_TRUE(rows.Next());
    // Read in another order than the table's, and with the name in other letter case.
    EXPECT_EQ(rows.Int("umsatz"), 5000000000);
    EXPECT_EQ(rows.Text("NAME"), "Anna");
    EXPECT_EQ(rows.Blob("bild"), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(rows.Double("groesse"), 7.0);
    EXPECT_FALSE(rows.IsNull("name"));
    ASSERT_TRUE(rows.Next());
    // The second row skips a column and reads the rest out of the first row's order.
    EXPECT_EQ(rows.Text("name"), "");
    // Starts with a text so that the check can see NULL overwrite it; leaving the target untouched
    // would keep "alt".
    std::string kept = "alt";
    rows.TextInto("name", kept);
    EXPECT_EQ(kept, "");
    EXPECT_TRUE(rows.IsNull("name"));
    EXPECT_EQ(rows.Blob("bild"), std::vector<uint8_t>{});
    EXPECT_EQ(rows.Int("umsatz"), 0);
    EXPECT_EQ(rows.Int("ID"), 2);
    EXPECT_FALSE(rows.Next());
    // Next also returns false after an error. Only Failed tells the end of the rows from a query
    // that broke off.
    EXPECT_FALSE(rows.Failed());
}

TEST_F(Database, AnUnknownOrAmbiguousColumnFailsTheReader) {
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (name, umsatz) VALUES ('Anna', 3), ('Bert', 4);"));
    ASSERT_TRUE(DB_Update(db_, "CREATE TABLE Notiz (ID INTEGER PRIMARY KEY, kundenID INT, name TEXT);"));
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Notiz (kundenID, name) VALUES (1, 'n');"));
    struct Case {
        const char* sql;
        bool onSecondRow;   // a name read only from the second row on
    };
    // The join matches Anna's one note, so it gives a single row, and "umsatz" is still clear
    // there because only Kunden has it.
    for (const Case c : {Case{"SELECT * FROM Kunden ORDER BY ID;", false}, Case{"SELECT * FROM Kunden ORDER BY ID;", true},
                         Case{"SELECT * FROM Kunden JOIN Notiz ON Notiz.kundenID = Kunden.ID;", false}}) {
        SCOPED_TRACE(c.sql);
        const bool join = std::string(c.sql).find("JOIN") != std::string::npos;
        DbRows rows(db_, c.sql);
        ASSERT_TRUE(rows.Next());
        EXPECT_EQ(rows.Int("umsatz"), 3);
        if (c.onSecondRow) {
            // On the second row "umsatz" has already been read once while "nachname" is new, so a
            // name that first turns up on a later row must be checked as well.
            ASSERT_TRUE(rows.Next());
        }
        // Unknown here; in the join, "name" is in both tables.
        EXPECT_EQ(join ? rows.Text("name") : rows.Text("nachname"), "");
        // The text returned is empty, as it is for NULL, so the caller learns of the wrong name
        // only through Failed and the error text.
        EXPECT_TRUE(rows.Failed());
        EXPECT_NE(DB_ErrorText().find(join ? "[name]" : "[nachname]"), std::string::npos) << DB_ErrorText();
        // The reader stops: no further row, and names it knew read nothing.
        EXPECT_EQ(rows.Int("umsatz"), 0);
        EXPECT_FALSE(rows.Next());
    }
    // A query that cannot be prepared fails the same way.
    DbRows broken(db_, "SELECT * FROM Fehlt;");
    // Construction reports nothing by itself; the failure shows at the first Next.
    EXPECT_FALSE(broken.Next());
    EXPECT_TRUE(broken.Failed());
    EXPECT_EQ(broken.Text("name"), "");
    // So does a step that fails after rows.
    DbRows overflow(db_, "SELECT abs(x) AS y FROM (SELECT 1 AS x UNION ALL SELECT -9223372036854775807 - 1);");
    // The first row is good and can be read before the second step overflows. A loop over Next
    // therefore has to ask Failed afterwards, or it would take part of the rows for the whole
    // result.
    ASSERT_TRUE(overflow.Next());
    EXPECT_EQ(overflow.Int("y"), 1);
    EXPECT_FALSE(overflow.Next());
    EXPECT_TRUE(overflow.Failed());
}

TEST_F(Database, JoinedColumnsOfOneNameAreReadAsTheQueryNamesThem) {
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (ID, name) VALUES (7, 'Anna'), (8, 'Bert');"));
    ASSERT_TRUE(DB_Update(db_, "CREATE TABLE Notiz (ID INTEGER PRIMARY KEY, kundenID INT, name TEXT);"));
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Notiz (ID, kundenID, name) VALUES (70, 7, 'Anruf');"));
    // The left join keeps Bert, who has no note, and fills his Notiz columns with NULL. Both
    // tables have an ID and a name, so only the table's name in front makes them clear.
    const char* sql = "SELECT * FROM Kunden LEFT JOIN Notiz ON Notiz.kundenID = Kunden.ID ORDER BY Kunden.ID;";
    struct Row {
        int64_t kunde;
        std::string kundeName;
        int64_t notiz;
        std::string notizName;
        bool notizNull;
    };
    std::vector<Row> read;
    // The same query text runs twice. In the first pass Notiz.ID is at index 5, behind the five
    // columns of Kunden; in the second it is at 6. Positions kept from the first pass would read
    // the wrong column.
    for (int pass = 0; pass < 2; ++pass) {
        // A column added to the left table moves every column of the right one.
        if (pass == 1) {
            ASSERT_TRUE(DB_Update(db_, "ALTER TABLE Kunden ADD COLUMN extra TEXT;"));
        }
        read.clear();
        DbRows rows(db_, sql);
        while (rows.Next())
            read.push_back({rows.Int("Kunden.ID"), rows.Text("kunden.name"), rows.Int("Notiz.ID"),
                            rows.Text("Notiz.name"), rows.IsNull("Notiz.ID")});
        EXPECT_FALSE(rows.Failed()) << DB_ErrorText();
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[0].kunde, 7);
        EXPECT_EQ(read[0].kundeName, "Anna");
        EXPECT_EQ(read[0].notiz, 70);
        EXPECT_EQ(read[0].notizName, "Anruf");
        EXPECT_FALSE(read[0].notizNull);
        EXPECT_EQ(read[1].kunde, 8);
        EXPECT_EQ(read[1].kundeName, "Bert");
        // A NULL ID reads as 0, so IsNull is what tells a missing note from a stored value.
        EXPECT_EQ(read[1].notiz, 0);
        EXPECT_TRUE(read[1].notizNull);
    }
    // A name given with AS is read by that name.
    DbRows aliased(db_, "SELECT k.ID AS kunde, n.ID AS notiz FROM Kunden k JOIN Notiz n ON n.kundenID = k.ID;");
    ASSERT_TRUE(aliased.Next());
    // Both columns are called ID in their tables; the names given with AS keep them apart without
    // a table name.
    EXPECT_EQ(aliased.Int("kunde"), 7);
    EXPECT_EQ(aliased.Int("notiz"), 70);
    EXPECT_FALSE(aliased.Failed());
}

TEST_F(Database, RowReaderFinishesItsStatementWhenLeftEarly) {
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (name) VALUES ('Anna'), ('Bert');"));
    {
        DbRows rows(db_, "SELECT * FROM Kunden;");
        ASSERT_TRUE(rows.Next());
        // While the statement stands on a row, the table cannot be dropped.
        EXPECT_FALSE(DB_Update(db_, "DROP TABLE Kunden;"));
    }
    // The reader's destructor has finished the statement at the end of the block, though one row
    // was still unread.
    EXPECT_TRUE(DB_Update(db_, "DROP TABLE Kunden;")) << DB_ErrorText();
}

TEST_F(Database, IdListByColumnName) {
    ASSERT_TRUE(DB_Update(db_, "INSERT INTO Kunden (name, umsatz) VALUES ('Anna', 11), ('Bert', 12);"));
    std::list<int64_t> ids{1};
    // Here the column is given by name instead of by index, so SELECT * works wherever umsatz
    // stands in the table.
    EXPECT_TRUE(DB_QueryIdList(db_, "SELECT * FROM Kunden ORDER BY ID;", "umsatz", ids));
    EXPECT_EQ(ids, (std::list<int64_t>{1, 11, 12}));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Abfrage liefert keine Spalte [fehlt]", gui::ID_OK);
    EXPECT_FALSE(DB_QueryIdList(db_, "SELECT * FROM Kunden;", "fehlt", ids));
    // The unknown column adds nothing, and the values collected before stay.
    EXPECT_EQ(ids, (std::list<int64_t>{1, 11, 12}));
}

// What a user can act on reads in German; other failures keep SQLite's own text.
TEST_F(Database, TheCommonReasonsReadInGerman) {
    // Plays the other workplace: a second connection to the same file, which can hold the lock.
    const DbHandle other = DB_Open(file_);
    ASSERT_NE(other, 0);
    struct Case {
        const char* what;
        // Returns whether the operation succeeded, so the loop below expects false from each case.
        std::function<bool()> fails;
        std::string text;
    };
    const Case cases[] = {
        {"busy",
         [&] {
             EXPECT_TRUE(DB_Begin(other));
             // Returns at once, where waiting for the lock would take the 20 seconds of the busy
             // timeout.
             const bool begun = DB_BeginWithoutWaiting(db_);
             // Frees the file for the cases that follow. The error text is compared only after
             // this call, so a successful rollback must leave it standing.
             DB_Rollback(other);
             return begun;
         },
         "Die Datenbank wird gerade an einem anderen Arbeitsplatz geändert und ist gesperrt."},
        {"read-only",
         [&] {
             // Makes this connection refuse writes without touching the file's rights. It is
             // switched off again below because the next case has to get as far as writing.
             EXPECT_TRUE(DB_Update(db_, "PRAGMA query_only=1;"));
             const bool written = DB_Update(db_, "INSERT INTO Kunden (name) VALUES ('x');");
             EXPECT_TRUE(DB_Update(db_, "PRAGMA query_only=0;"));
             return written;
         },
         "Die Datenbank ist schreibgeschützt: Änderungen können nicht gespeichert werden."},
        {"full",
         [&] {
             // With SQLite's default pages of 4096 bytes, eight pages hold 32 KB, so a text of 64
             // KB cannot fit. The limit stays on the connection; the cases after this one write
             // nothing.
             EXPECT_TRUE(DB_Update(db_, "PRAGMA max_page_count=8;"));
             return DB_Update(db_, "INSERT INTO Kunden (name) VALUES (?);", {std::string(64 * 1024, 'x')});
         },
         "Die Datenbank oder der Datenträger ist voll."},
        {"not found", [&] { return DB_Open(dir_ + "fehlt.db") != 0; }, "Die Datenbank-Datei konnte nicht geöffnet werden."},
        {"other", [&] { return DB_Update(db_, "INSERT INTO Fehlt (x) VALUES (1);"); }, "no such table: Fehlt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.fails());
        EXPECT_EQ(DB_ErrorText(), c.text);
    }
    DB_Close(other);
}

// Files that follow a transaction: removed when it is rolled back, kept when it is committed, also
// when the commit comes from the outermost of nested savepoints or the connection closes.
TEST_F(Database, ActionsRunOnceTheTransactionEnds) {
    std::vector<std::string> ended;
    // Builds an action that notes its name and how the transaction ended. The name is captured by
    // value because it has to outlive this call; the list is captured by reference, so it must
    // exist until the last action has run.
    auto record = [&](const std::string& name) {
        return [&ended, name](bool committed) { ended.push_back(name + (committed ? " committed" : " rolled back")); };
    };
    // With no transaction open there is nothing to wait for, so the action runs at once and counts
    // as committed.
    DB_OnTransactionEnd(db_, record("none open"));
    ASSERT_TRUE(DB_BeginSavepoint(db_, "aussen"));
    ASSERT_TRUE(DB_BeginSavepoint(db_, "innen"));
    DB_OnTransactionEnd(db_, record("inner"));
    // Releasing the inner savepoint only hands its changes to the outer one, which could still
    // undo them. The action therefore waits, and the list checked next has no new entry.
    ASSERT_TRUE(DB_ReleaseSavepoint(db_, "innen"));
    EXPECT_EQ(ended, std::vector<std::string>{"none open committed"});
    // This is the outermost savepoint, so its release commits and "inner" runs now.
    ASSERT_TRUE(DB_ReleaseSavepoint(db_, "aussen"));
    ASSERT_TRUE(DB_BeginSavepoint(db_, "wieder"));
    DB_OnTransactionEnd(db_, record("rolled"));
    DB_RollbackSavepoint(db_, "wieder");
    ASSERT_TRUE(DB_Begin(db_));
    DB_OnTransactionEnd(db_, record("begun"));
    DB_Rollback(db_);
    ASSERT_TRUE(DB_Begin(db_));
    DB_OnTransactionEnd(db_, record("closed"));
    // Closing with a transaction open rolls it back, and its action has to be told so instead of
    // being dropped.
    DB_Close(db_);
    // TearDown closes db_, so it gets a valid connection again.
    db_ = DB_Open(file_);
    EXPECT_EQ(ended, (std::vector<std::string>{"none open committed", "inner committed", "rolled rolled back",
                                               "begun rolled back", "closed rolled back"}));
}
