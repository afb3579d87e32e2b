/*
 * Checks how an SQLite database is brought to the structure that an XML file describes, from
 * reading and writing that XML, through listing the statements a database lacks, to running them
 * from the update window. The comparison finds its two sides by number in the shared list
 * gDBUpdateInstances, so the fixture empties that list before and after a test. No user is needed:
 * a test first scripts the answers to the requesters and queues its clicks, then calls
 * CheckDatabaseUpdate, which works through both before it returns. The outcome is judged by
 * reading structure, rows and version back from the database. The last tests send the structure
 * file and the init file of the source tree down the same path.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/db.h"
#include "core/db_update.h"
#include "platform/gui/gui.h"
#include "hostile_text.h"
#include "scripted_responder.h"

namespace fs = std::filesystem;

namespace {

// The reference schema of these tests at version 8, and an older database of version 7 that lacks
// the column Kunden.kundentagBemerkung and the table Rechnung_Pos.
const char* kReferenceSchema =
    "CREATE TABLE IF NOT EXISTS Settings (ID INTEGER PRIMARY KEY AUTOINCREMENT, set_name TEXT, set_value TEXT);\n"
    "CREATE TABLE IF NOT EXISTS Kunden (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, kundentypID INT, "
    "kundentagBemerkung VARCHAR(128));\n"
    "CREATE TABLE IF NOT EXISTS Rechnung_Pos (ID INTEGER PRIMARY KEY AUTOINCREMENT, reID INT, bezeichnung TEXT, "
    "menge REAL, bild BLOB);\n"
    "INSERT INTO Settings (set_name, set_value) VALUES ('DB_VERSION', '8');\n";

// The doubled quote stores O'Neil, so Rows gives "1|O'Neil|3" and "2|Müller GmbH|0" for this
// table.
const char* kOldKunden =
    "CREATE TABLE Kunden (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, kundentypID INT);\n"
    "INSERT INTO Kunden (name, kundentypID) VALUES ('O''Neil', 3), ('Müller GmbH', 0);\n";
// Kept apart from kOldKunden so that a test can build an old database without a Settings table.
// DB_VERSION is the second row here, not the first.
const char* kOldSettings =
    "CREATE TABLE Settings (ID INTEGER PRIMARY KEY AUTOINCREMENT, set_name TEXT, set_value TEXT);\n"
    "INSERT INTO Settings (set_name, set_value) VALUES ('USERS_ACTIVATE', '1'), ('DB_VERSION', '7');\n";

// The statements in the order in which they are listed and run: the missing parts in the table
// order of the reference, the version last. The new column becomes TEXT although the reference
// declares VARCHAR(128), because a structure keeps just the type code, 2 for both; the updated
// database therefore still compares equal.
const std::vector<std::string> kUpdateOfVersion7 = {
    "ALTER TABLE Kunden ADD kundentagBemerkung TEXT;",
    "CREATE TABLE IF NOT EXISTS Rechnung_Pos (ID INTEGER PRIMARY KEY AUTOINCREMENT, reID INT, bezeichnung TEXT, "
    "menge REAL, bild BLOB);",
    "DELETE FROM Settings WHERE set_name='DB_VERSION';",
    "INSERT INTO Settings (set_name, set_value) VALUES ('DB_VERSION', '8');",
};

// ORVANE_SOURCE_DIR must be defined by the build as a string with the root of the source tree. The
// tests read the files there and write their own to the temporary directory.
fs::path SqlResourceDir() { return fs::path(ORVANE_SOURCE_DIR) / "resources/bin/sql"; }

// Binary mode keeps carriage returns, so texts compare byte for byte. A file that cannot be opened
// gives an empty string and no error, which is why callers check the size or the parse result.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces an existing file. The text is flushed when the stream is destroyed on return, so the
// file can be read right after the call.
void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Table name -> columns as "name:typecode", in column order; the order of the tables does not count.
using Structure = std::map<std::string, std::vector<std::string>>;

Structure StructureOf(const DBUpdateInstance& instance) {
    Structure structure;
    for (const auto& table : instance.tables) {
        // Indexing creates the entry at once, so a table without columns still shows up in the
        // structure. Two tables of the same name would run together into one entry.
        auto& columns = structure[table.name];
        for (const auto& column : table.columns)
            columns.push_back(column.name + ":" + std::to_string(column.Type));
    }
    return structure;
}

// Reads the structure from the database itself. An empty XML text is the sign of failure; the text
// is not needed otherwise, because the call also fills the instance.
Structure LiveStructure(DbHandle db) {
    DBUpdateInstance instance;
    EXPECT_NE(mDBUpdate_BuildXML(instance, db), "");
    return StructureOf(instance);
}

// Every row of the table as text, columns joined by "|".
std::vector<std::string> Rows(DbHandle db, const std::string& table) {
    std::vector<std::string> rows;
    // A failed query comes back as a single row holding the error text, so a comparison fails with
    // the reason in view and a missing table is not mistaken for an empty one. Ordering by rowid
    // keeps the result stable between calls.
    if (!DB_Query(db, "SELECT * FROM " + table + " ORDER BY rowid")) return {"<" + DB_ErrorText() + ">"};
    while (DB_NextRow(db)) {
        std::string row;
        for (int i = 0; i < DB_ColumnCount(db); ++i) row += (i ? "|" : "") + DB_GetText(db, i);
        rows.push_back(row);
    }
    DB_Finish(db);
    return rows;
}

std::string DbVersion(DbHandle db) {
    std::string version = "<none>";
    if (DB_Query(db, "SELECT set_value FROM Settings WHERE set_name='DB_VERSION';")) {
        while (DB_NextRow(db)) version = DB_GetText(db, 0);
        DB_Finish(db);
    }
    return version;
}

// Structure, DB_VERSION and every row: what a failed or declined update must leave as it was.
std::string Snapshot(DbHandle db) {
    DBUpdateInstance instance;
    // This call has to come before the loop: besides returning the XML it fills instance.tables,
    // which tells the loop whose rows to add.
    std::string text = mDBUpdate_BuildXML(instance, db);
    for (const auto& table : instance.tables)
        for (const auto& row : Rows(db, table.name)) text += "\n" + table.name + ": " + row;
    return text;
}

// Puts a parsed structure at the end of the shared list under the given number. The position
// matters, as the last instance of a number is the one that mDBUpdate_Diff uses.
void AddInstance(int64_t identifier, const std::string& xml) {
    DBUpdateInstance instance;
    instance.identifier = identifier;
    EXPECT_TRUE(mDBUpdate_ParseXML(instance, xml)) << instance.lastError;
    gDBUpdateInstances.push_back(std::move(instance));
}

// Runs an action when a requester arrives, before the scripted responder answers it. Declare it after
// the ScriptedResponder so that it is removed first.
class RequesterHook {
public:
    // SetResponder hands back the responder that was in place, and the hook passes each requester
    // on to it after the action, so the scripted expectations still apply. The lambda holds this,
    // so the hook has to stay at its address while it is installed.
    explicit RequesterHook(std::function<void(const gui::RequesterCall&)> action) : action_(std::move(action)) {
        scripted_ = gui::SetResponder([this](const gui::RequesterCall& call) {
            action_(call);
            return scripted_(call);
        });
    }
    // Puts the earlier responder back. If the hook outlived its ScriptedResponder, this would
    // install the responder of an object that is already gone.
    ~RequesterHook() { gui::SetResponder(scripted_); }

private:
    std::function<void(const gui::RequesterCall&)> action_;
    gui::Responder scripted_;
};

// Only queues the click. It takes effect when a window loop fetches it, so clicks can be posted
// before the window exists, and they are handled in the order posted.
void ClickInUpdateWindow(int gadget) {
    gui::PostEvent(gui::EVENT_GADGET, DBUPDATE_WINDOW, gadget, gui::ET_LEFT_CLICK);
}

// Clicks "Abbrechen" after the test's own clicks, so that a fault ends the window's loop instead of
// hanging the test; what the loop did not take is dropped.
void ClickCancelAsSafetyNet() { ClickInUpdateWindow(DBUPDATE_GADGET_CANCEL); }

// WindowEvent takes one event from the queue per call and gives EVENT_NONE once it is empty. The
// queue outlives a single update window, so a click left in it would reach the next one.
void DropPendingEvents() {
    while (gui::WindowEvent() != gui::EVENT_NONE) {
    }
}

// Gives a test its own directory, opens databases in it and closes them at the end. Tests use the
// handles but do not close them.
class DbUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process number and test name together keep test processes running side by side out of
        // each other's files. A directory left by an earlier process with the same number is
        // removed before use.
        dir_ = fs::temp_directory_path() / ("orvane_dbupdate_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        gDBUpdateInstances.clear();
    }
    void TearDown() override {
        DropPendingEvents();
        // The databases are closed before their directory is deleted. This also runs when an
        // ASSERT has ended the test early, so tests need no cleanup of their own.
        for (DbHandle db : handles_) DB_Close(db);
        gDBUpdateInstances.clear();
        fs::remove_all(dir_);
    }

    // The name has to be new within the test, and "reference.db" is taken by MakeStructureFile. An
    // empty script leaves a database without tables. The checks do not stop the test, so after a
    // failed open the handle 0 is still stored and returned.
    DbHandle MakeDatabase(const std::string& name, const std::string& script) {
        std::string file = (dir_ / name).string();
        EXPECT_TRUE(DB_CreateFile(file));
        DbHandle db = DB_Open(file);
        EXPECT_NE(db, 0);
        handles_.push_back(db);
        if (!script.empty()) {
            EXPECT_TRUE(DB_RunScript(db, script)) << DB_ErrorText();
        }
        return db;
    }

    // The structure file of the reference schema, optionally with added statements of its own.
    std::string MakeStructureFile(const std::vector<std::string>& extraAddSQL = {}) {
        // This database is the last entry of handles_ when the method returns, so a caller can
        // fetch the reference with handles_.back() until it makes another database.
        DbHandle reference = MakeDatabase("reference.db", kReferenceSchema);
        DBUpdateInstance instance;
        EXPECT_TRUE(mDBUpdate_ParseXML(instance, DBUpdate_MakeStructureFile(reference, 8)));
        // The added statements go in front of those that set the version. With one added INSERT
        // the order is that INSERT, then DELETE and INSERT of DB_VERSION, so the new version is
        // written after everything else has succeeded.
        instance.AddSQL.insert(instance.AddSQL.begin(), extraAddSQL.begin(), extraAddSQL.end());
        std::string file = (dir_ / "orvane_sql_update.xml").string();
        WriteFile(file, mDBUpdate_FormatXML(instance, true));
        return file;
    }

    fs::path dir_;
    std::vector<DbHandle> handles_;
};

}  // namespace

// ---------------------------------------------------------------- structure XML

TEST_F(DbUpdateTest, StructureXmlWrittenAndReadBackGivesTheSameStructure) {
    // The columns cover declared types with a length, in several spellings, and none at all. By
    // the expected codes VARCHAR(64) and NVARCHAR(8) count as text, 2, DOUBLE and FLOAT as 4, and
    // a column without a type as 0.
    DbHandle db = MakeDatabase("live.db",
                               "CREATE TABLE a (ID INTEGER PRIMARY KEY AUTOINCREMENT, t TEXT, v VARCHAR(64), r REAL, "
                               "d DOUBLE, b BLOB, n, i INT, c NVARCHAR(8), f FLOAT);\n"
                               "CREATE TABLE Leer_Tabelle (x);\n"
                               "INSERT INTO a (t) VALUES ('eine Zeile');\n");
    DBUpdateInstance written;
    written.identifier = DBUPDATE_LIVE;
    ASSERT_NE(mDBUpdate_BuildXML(written, db), "");
    // The tables come from the database, while version, query and statements are set by hand, so
    // the round trip below covers both kinds of content.
    written.DBVersion = 8;
    written.DBVersionSQL = "SELECT set_value FROM Settings WHERE set_name='DB_VERSION';";
    // These texts hold what an XML attribute cannot carry as it is: angle brackets, an ampersand,
    // quotes, and a line break and tab, which an XML parser turns into spaces unless they are
    // written as character references. The empty statement in the middle must come back too, so
    // that three entries are read and not two.
    written.AddSQL = {"UPDATE Settings SET set_value='<8> & \"mehr\"' WHERE set_name='a\r\nb\tc';", "",
                      "INSERT INTO Kunden (name) VALUES ('Ä ö ü ß €');"};

    EXPECT_EQ(StructureOf(written),
              (Structure{{"a", {"ID:5", "t:2", "v:2", "r:4", "d:4", "b:6", "n:0", "i:5", "c:2", "f:4"}},
                         {"Leer_Tabelle", {"x:0"}}}));
    for (bool indented : {false, true}) {
        SCOPED_TRACE(indented ? "indented" : "one line");
        std::string xml = mDBUpdate_FormatXML(written, indented);
        // The first statement contains a line break of its own, so the one-line form passes only
        // if that break is written escaped.
        EXPECT_EQ(xml.find('\n') != std::string::npos, indented);
        DBUpdateInstance read;
        EXPECT_TRUE(mDBUpdate_ParseXML(read, xml)) << read.lastError;
        EXPECT_EQ(read.DBVersion, 8);
        EXPECT_EQ(read.DBVersionSQL, written.DBVersionSQL);
        EXPECT_EQ(read.AddSQL, written.AddSQL);
        // Tables are compared by position here, because StructureOf sorts them by name and would
        // hide a changed order. The sizes are asserted first since the loops index both sides.
        ASSERT_EQ(read.tables.size(), written.tables.size());
        for (size_t t = 0; t < read.tables.size(); ++t) {
            EXPECT_EQ(read.tables[t].name, written.tables[t].name);
            ASSERT_EQ(read.tables[t].columns.size(), written.tables[t].columns.size());
            for (size_t c = 0; c < read.tables[t].columns.size(); ++c) {
                EXPECT_EQ(read.tables[t].columns[c].name, written.tables[t].columns[c].name);
                EXPECT_EQ(read.tables[t].columns[c].Index, (int64_t)c);
                EXPECT_EQ(read.tables[t].columns[c].Type, written.tables[t].columns[c].Type);
            }
        }
    }
    // Handle 0 means no open database, and its structure is the empty text that LiveStructure
    // treats as failure.
    DBUpdateInstance closed;
    EXPECT_EQ(mDBUpdate_BuildXML(closed, 0), "");
}

TEST(DbUpdateParse, StructureTextThatIsNotWellFormedIsRefusedWhole) {
    const std::string whole = ReadFile(SqlResourceDir() / "orvane_sql_update.xml");
    // An unreadable file would give an empty text, and a third of nothing would test another case
    // than the one named.
    ASSERT_GT(whole.size(), 3000u);
    const std::pair<const char*, std::string> texts[] = {
        {"cut to a third", whole.substr(0, whole.size() / 3)},
        {"no root element", "<?xml version=\"1.0\"?>"},
    };
    for (const auto& [what, text] : texts) {
        SCOPED_TRACE(what);
        DBUpdateInstance instance;
        // A table that is there before the parse shows that a refused text changes nothing:
        // "Vorher" must remain the sole table, even though the cut text may hold whole tables
        // before the point where it breaks off.
        instance.tables.push_back({"Vorher", {}, false});
        EXPECT_FALSE(mDBUpdate_ParseXML(instance, text));
        EXPECT_NE(instance.lastError.find("(Zeile "), std::string::npos) << instance.lastError;
        EXPECT_EQ(instance.DBVersion, 0);
        EXPECT_TRUE(instance.AddSQL.empty());
        ASSERT_EQ(instance.tables.size(), 1u);
        EXPECT_EQ(instance.tables[0].name, "Vorher");
    }
}

// A structure file costs what its text holds: a huge count of added statements reads the ones that
// are there, deep elements below the columns count for nothing, entities may not multiply.
TEST(DbUpdateParse, HostileStructureTextsCostNoMoreThanTheirText) {
    // The result is ordered by number, not by place in the text: AddSQL1 comes before
    // AddSQL999999999999, which stands first. AddSQL01 is left out because of its leading zero,
    // and AddSQL1000000000000 because it lies one above the count.
    DBUpdateInstance counted;
    ASSERT_TRUE(mDBUpdate_ParseXML(counted, "<x DBVersion=\"8\" CountAddSQL=\"999999999999\" AddSQL999999999999=\"SELECT 2;\" "
                                           "AddSQL1=\"SELECT 1;\" AddSQL01=\"SELECT 3;\" AddSQL1000000000000=\"SELECT 4;\"/>"))
        << counted.lastError;
    EXPECT_EQ(counted.AddSQL, (std::vector<std::string>{"SELECT 1;", "SELECT 2;"}));

    // Tables are the children of the root and columns the children of a table. The 100000 levels
    // of y lie below the column ID, so one table with one column remains.
    DBUpdateInstance nested;
    ASSERT_TRUE(mDBUpdate_ParseXML(nested, "<x DBVersion=\"8\"><t><ID Index=\"0\" Type=\"5\">" +
                                               Nest("<y>", "</y>", 100000, "") + "</ID></t></x>"))
        << nested.lastError;
    ASSERT_EQ(nested.tables.size(), 1u);
    EXPECT_EQ(nested.tables[0].columns.size(), 1u);

    // Unlike the two texts above, this one is refused, with a position in the message and no
    // statement taken over.
    DBUpdateInstance multiplied;
    EXPECT_FALSE(mDBUpdate_ParseXML(multiplied, MultiplyingEntities("x") + "<x DBVersion=\"8\" CountAddSQL=\"1\" AddSQL1=\"&e9;\"/>"));
    EXPECT_NE(multiplied.lastError.find("(Zeile "), std::string::npos) << multiplied.lastError;
    EXPECT_TRUE(multiplied.AddSQL.empty());
}

// Upper and lower case make no difference to the code, nor does a length in parentheses: "int"
// gives 5 and "VARCHAR(128)" gives 2.
TEST(DbUpdateTypes, DeclaredTypesAndTypeCodes) {
    const std::pair<const char*, int64_t> declared[] = {
        {"INTEGER", 5}, {"int", 5}, {"NUMERIC", 5}, {"TEXT", 2}, {"VARCHAR(128)", 2}, {"clob", 2},
        {"REAL", 4},    {"DOUBLE PRECISION", 4}, {"FLOAT", 4}, {"BLOB", 6}, {"", 0},
    };
    for (const auto& [type, code] : declared) EXPECT_EQ(mDBUpdate_TypeCode(type), code) << type;
    // The way back is not the exact reverse: 1 and 5 both become INT, 3 and 4 both REAL. An
    // unknown code such as 7 gives an empty name, and the column is then created without a type.
    const std::pair<int64_t, const char*> names[] = {{1, "INT"},  {2, "TEXT"}, {3, "REAL"}, {4, "REAL"},
                                                     {5, "INT"},  {6, "BLOB"}, {0, ""},     {7, ""}};
    for (const auto& [code, name] : names) EXPECT_EQ(mDBUpdate_TypeName(code), name) << code;
}

// ---------------------------------------------------------------- comparing

TEST_F(DbUpdateTest, DiffListsMissingTablesAndColumnsThenTheAddedStatements) {
    // One comparison of two structure texts. The result is the return value of mDBUpdate_Diff: 0
    // when the versions differ and the list was made, 1 when they are equal and nothing is listed.
    struct Case {
        const char* what;
        const char* live;
        const char* reference;
        int dialect;
        std::vector<std::string> statements;
        int result;
    };
    // Columns are sorted by Index before they are compared. In the case with z at 2, ID at 0 and y
    // at 1, ID is already there, so y is added before z. Gaps do no harm, as Index 16 in the first
    // case shows. A column ID of type 5 becomes the primary key at position 0 but a plain INT at
    // position 1, and type 9 has no name, so column a is created without one.
    const std::vector<Case> cases = {
        {"missing column; extra live tables and columns stay alone",
         R"(<x DBVersion="7"><Kunden><ID Index="0" Type="5"/><name Index="1" Type="2"/><alt Index="2" Type="2"/>
            </Kunden><Alt><ID Index="0" Type="5"/></Alt></x>)",
         R"(<x DBVersion="8" CountAddSQL="1" AddSQL1="UPDATE Settings SET set_value='8';"><Kunden><ID Index="0" Type="5"/>
            <name Index="1" Type="2"/><kundentagBemerkung Index="16" Type="2"/></Kunden></x>)",
         DBUPDATE_DIALECT_SQLITE,
         {"ALTER TABLE Kunden ADD kundentagBemerkung TEXT;", "UPDATE Settings SET set_value='8';"}, 0},
        {"missing table",
         R"(<x DBVersion="7"/>)",
         R"(<x DBVersion="8"><t><ID Index="0" Type="5"/><name Index="1" Type="2"/><file_content Index="2" Type="6"/></t></x>)",
         DBUPDATE_DIALECT_SQLITE,
         {"CREATE TABLE IF NOT EXISTS t (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, file_content BLOB);"}, 0},
        {"names compare with their case",
         R"(<x DBVersion="7"><Kunden><ID Index="0" Type="5"/><Name Index="1" Type="2"/></Kunden><kunden/></x>)",
         R"(<x DBVersion="8"><Kunden><ID Index="0" Type="5"/><name Index="1" Type="2"/></Kunden><KUNDEN><ID Index="0" Type="5"/></KUNDEN></x>)",
         DBUPDATE_DIALECT_SQLITE,
         {"ALTER TABLE Kunden ADD name TEXT;", "CREATE TABLE IF NOT EXISTS KUNDEN (ID INTEGER PRIMARY KEY AUTOINCREMENT);"}, 0},
        {"columns in Index order, not in file order",
         R"(<x DBVersion="7"><k><ID Index="0" Type="5"/></k></x>)",
         R"(<x DBVersion="8"><k><z Index="2" Type="4"/><ID Index="0" Type="5"/><y Index="1" Type="1"/></k>
            <t><b Index="2" Type="3"/><ID Index="0" Type="5"/><a Index="1" Type="9"/></t></x>)",
         DBUPDATE_DIALECT_SQLITE,
         {"ALTER TABLE k ADD y INT;", "ALTER TABLE k ADD z REAL;",
          "CREATE TABLE IF NOT EXISTS t (ID INTEGER PRIMARY KEY AUTOINCREMENT, a, b REAL);"}, 0},
        {"a key column only at position 0 is the row ID",
         R"(<x DBVersion="7"/>)",
         R"(<x DBVersion="8"><t><name Index="0" Type="2"/><ID Index="1" Type="5"/></t></x>)",
         DBUPDATE_DIALECT_SQLITE, {"CREATE TABLE IF NOT EXISTS t (name TEXT, ID INT);"}, 0},
        {"a missing added statement runs nothing, however large the count",
         R"(<x DBVersion="7"/>)", R"(<x DBVersion="8" CountAddSQL="2000000000" AddSQL1="SELECT 1;"/>)",
         DBUPDATE_DIALECT_SQLITE, {"SELECT 1;"}, 0},
        {"equal versions list nothing",
         R"(<x DBVersion="8"/>)",
         R"(<x DBVersion="8" CountAddSQL="1" AddSQL1="SELECT 1;"><t><ID Index="0" Type="5"/></t></x>)",
         DBUPDATE_DIALECT_SQLITE, {}, 1},
        {"the other dialect",
         R"(<x DBVersion="7"><k><ID Index="0" Type="5"/></k></x>)",
         R"(<x DBVersion="8"><k><n Index="1" Type="2"/></k><t><ID Index="0" Type="5"/><name Index="1" Type="2"/></t></x>)",
         DBUPDATE_DIALECT_OTHER,
         {"ALTER TABLE k ADD n VARCHAR(1024);", "CREATE TABLE IF NOT EXISTS t (ID INT IDENTITY PRIMARY KEY, name VARCHAR(1024));"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The comparison receives only the two numbers and looks the instances up in the shared
        // list, so both sides are put in afresh for each case.
        gDBUpdateInstances.clear();
        AddInstance(DBUPDATE_LIVE, c.live);
        AddInstance(DBUPDATE_REFERENCE, c.reference);
        std::vector<std::string> statements;
        EXPECT_EQ(mDBUpdate_Diff(DBUPDATE_LIVE, DBUPDATE_REFERENCE, statements, c.dialect), c.result);
        EXPECT_EQ(statements, c.statements);
    }

    // The last instance of a number counts; without one nothing is listed.
    gDBUpdateInstances.clear();
    AddInstance(DBUPDATE_LIVE, R"(<x DBVersion="7"/>)");
    AddInstance(DBUPDATE_LIVE, R"(<x DBVersion="8"/>)");
    AddInstance(DBUPDATE_REFERENCE, R"(<x DBVersion="8"><t><ID Index="0" Type="5"/></t></x>)");
    std::vector<std::string> statements;
    // The second live instance, version 8, hides the first with version 7. The versions are
    // therefore equal, and the missing table t is not listed.
    EXPECT_EQ(mDBUpdate_Diff(DBUPDATE_LIVE, DBUPDATE_REFERENCE, statements), 1);
    // No instance has the number 31. The result is 0, as after a real comparison, so the empty
    // list is what shows that nothing was found to do.
    EXPECT_EQ(mDBUpdate_Diff(DBUPDATE_LIVE, 31, statements), 0);
    EXPECT_TRUE(statements.empty());
}

// ---------------------------------------------------------------- the update at start

TEST_F(DbUpdateTest, OlderDatabaseIsUpdatedAfterTheBackupQuestionAndKeepsItsRows) {
    struct Case {
        const char* what;
        std::string oldSchema;
        std::vector<std::string> statements;
    };
    // Without a Settings table the database counts as version 0, which is below 8. Its list has
    // one statement more, and that one comes first because the DELETE and INSERT of the version
    // need the table.
    const std::vector<Case> cases = {
        {"version 7", std::string(kOldSettings) + kOldKunden, kUpdateOfVersion7},
        {"without Settings table: version 0",
         kOldKunden,
         {"CREATE TABLE IF NOT EXISTS Settings (ID INTEGER PRIMARY KEY AUTOINCREMENT, set_name TEXT, set_value TEXT);",
          kUpdateOfVersion7[0], kUpdateOfVersion7[1], kUpdateOfVersion7[2], kUpdateOfVersion7[3]}},
    };
    std::string structureFile = MakeStructureFile();
    // Has to be read here, while the reference is still the last handle; the loop below appends
    // more databases.
    Structure expected = LiveStructure(handles_.back());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The distance from the start of the vector is the index of the case, giving old_0.db and
        // old_1.db. This works because the loop variable is a reference to the element and not a
        // copy.
        std::string dbFile = (dir_ / (std::string("old_") + std::to_string(&c - cases.data()) + ".db")).string();
        DbHandle db = MakeDatabase(fs::path(dbFile).filename().string(), c.oldSchema);
        std::vector<std::string> rowsBefore = Rows(db, "Kunden");

        ScriptedResponder script;
        script.ExpectMessage("DB Update vorliegend", "liegt ein Datenbankupdate vor", gui::ID_OK,
                             gui::MB_OK | gui::MB_ICONINFORMATION)
            .ExpectMessage("Datenbank gesichert?", "Sicherungskopie der Datenbankdatei [" + dbFile + "]", gui::ID_YES,
                           gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
        std::vector<std::string> listed;
        std::string title;
        // Title and list can be read only while the window is open, and the backup question
        // appears at that time. The variables captured here are declared before the hook so that
        // they outlive it.
        RequesterHook hook([&](const gui::RequesterCall& call) {
            if (call.title != "Datenbank gesichert?") return;
            title = gui::GetWindowTitle(DBUPDATE_WINDOW);
            for (int i = 0; i < gui::CountGadgetItems(DBUPDATE_GADGET_LIST); ++i)
                listed.push_back(gui::GetGadgetItemText(DBUPDATE_GADGET_LIST, i));
        });
        // Both clicks wait in the queue before the window opens. The first starts the update,
        // which closes the window on success, so the second is normally left over.
        ClickInUpdateWindow(DBUPDATE_GADGET_RUN);
        ClickCancelAsSafetyNet();

        EXPECT_EQ(CheckDatabaseUpdate(db, dbFile, structureFile), DbUpdateResult::Updated);
        // Without this the cancel click left from the first case would stand ahead of the second
        // case's run click, and that update would end as declined.
        DropPendingEvents();
        EXPECT_EQ(title, "Datenbankupdate auf Version: 8");
        EXPECT_EQ(listed, c.statements);
        EXPECT_FALSE(gui::IsWindow(DBUPDATE_WINDOW));
        EXPECT_TRUE(gDBUpdateInstances.empty());
        EXPECT_EQ(DbVersion(db), "8");
        // Columns are compared in order. ALTER TABLE appends, and kundentagBemerkung is the last
        // column of Kunden in the reference as well, so the two sides match exactly.
        EXPECT_EQ(LiveStructure(db), expected);
        std::vector<std::string> rowsAfter = Rows(db, "Kunden");
        ASSERT_EQ(rowsAfter.size(), rowsBefore.size());
        // The added column is NULL in the old rows and reads as empty text, so "1|O'Neil|3"
        // becomes "1|O'Neil|3|".
        for (size_t i = 0; i < rowsAfter.size(); ++i) EXPECT_EQ(rowsAfter[i], rowsBefore[i] + "|");
    }
}

TEST_F(DbUpdateTest, DeclinedUpdateLeavesTheDatabaseUntouched) {
    struct Case {
        const char* what;
        int answer;       // to "Datenbank gesichert?"
        bool closeWindow; // else "Abbrechen"
    };
    // Neither answer closes the window, so each case needs a second event to end the loop: the
    // button in one, the close box in the other.
    const Case cases[] = {{"No, then Abbrechen", gui::ID_NO, false}, {"Cancel, then the close box", gui::ID_CANCEL, true}};
    std::string structureFile = MakeStructureFile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = std::string("old_") + std::to_string(&c - cases) + ".db";
        DbHandle db = MakeDatabase(name, std::string(kOldSettings) + kOldKunden);
        std::string before = Snapshot(db);
        std::string bytesBefore = ReadFile(dir_ / name);

        ScriptedResponder script;
        script.ExpectMessage("DB Update vorliegend", "", gui::ID_OK)
            .ExpectMessage("Datenbank gesichert?", "", c.answer);
        ClickInUpdateWindow(DBUPDATE_GADGET_RUN);
        if (c.closeWindow)
            gui::PostEvent(gui::EVENT_CLOSE_WINDOW, DBUPDATE_WINDOW, 0);
        else
            ClickInUpdateWindow(DBUPDATE_GADGET_CANCEL);

        EXPECT_EQ(CheckDatabaseUpdate(db, (dir_ / name).string(), structureFile), DbUpdateResult::Declined);
        EXPECT_FALSE(gui::IsWindow(DBUPDATE_WINDOW));
        EXPECT_EQ(Snapshot(db), before);
        EXPECT_EQ(DbVersion(db), "7");
        // Goes further than the snapshot: a write that ends with the same content can still change
        // the bytes of an SQLite file, for instance the change counter in its header.
        EXPECT_EQ(ReadFile(dir_ / name), bytesBefore);
        DropPendingEvents();
    }
}

TEST_F(DbUpdateTest, FailedUpdateLeavesTheDatabaseAsItWasAndAnotherTryStartsClean) {
    // The added statement fails until the table it writes to exists; the test creates it after the
    // first failure. Had the first try left its ALTER behind, the second would fail on it.
    std::string structureFile = MakeStructureFile({"INSERT INTO Protokoll (eintrag) VALUES ('Update auf 8');"});
    std::string dbFile = (dir_ / "old.db").string();
    DbHandle db = MakeDatabase("old.db", std::string(kOldSettings) + kOldKunden);
    // The added INSERT runs after the ALTER and the CREATE and before the version statements. Two
    // changes have thus been made when it fails, and this state is what undoing them must restore.
    std::string before = Snapshot(db);

    ScriptedResponder script;
    // The notice comes once, while the backup question is asked again for the second try in the
    // same window.
    script.ExpectMessage("DB Update vorliegend", "", gui::ID_OK)
        .ExpectMessage("Datenbank gesichert?", "", gui::ID_YES)
        .ExpectMessage("DB Fehler", "no such table: Protokoll", gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR)
        .ExpectMessage("Datenbank gesichert?", "", gui::ID_YES);
    std::string afterFailure;
    bool windowOpenAfterFailure = false;
    // The snapshot is taken while the error requester is up, so the failed try must already be
    // undone when the message appears. The hook then creates the missing table on the same handle,
    // which lets the second try succeed.
    RequesterHook hook([&](const gui::RequesterCall& call) {
        if (call.title != "DB Fehler") return;
        afterFailure = Snapshot(db);
        windowOpenAfterFailure = gui::IsWindow(DBUPDATE_WINDOW);
        EXPECT_TRUE(DB_Update(db, "CREATE TABLE Protokoll (ID INTEGER PRIMARY KEY AUTOINCREMENT, eintrag TEXT);"));
    });
    // The first click leads to the failure, which leaves the window open; the second one starts
    // the new try.
    ClickInUpdateWindow(DBUPDATE_GADGET_RUN);
    ClickInUpdateWindow(DBUPDATE_GADGET_RUN);
    ClickCancelAsSafetyNet();

    EXPECT_EQ(CheckDatabaseUpdate(db, dbFile, structureFile), DbUpdateResult::Updated);
    EXPECT_EQ(afterFailure, before);
    EXPECT_TRUE(windowOpenAfterFailure);
    EXPECT_EQ(DbVersion(db), "8");
    // Exactly one row: the failed try left nothing behind, and the second one ran the added
    // statement once.
    EXPECT_EQ(Rows(db, "Protokoll"), (std::vector<std::string>{"1|Update auf 8"}));
    EXPECT_EQ(Rows(db, "Kunden"), (std::vector<std::string>{"1|O'Neil|3|", "2|Müller GmbH|0|"}));
}

TEST_F(DbUpdateTest, CurrentOrNewerDatabaseAsksNothing) {
    std::string structureFile = MakeStructureFile();
    struct Case {
        const char* what;
        const char* version;
    };
    const Case cases[] = {{"same version", "8"}, {"newer database: no downgrade", "9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = std::string("db_") + std::to_string(&c - cases) + ".db";
        // The full reference schema with just the version changed, so the outcome depends on
        // comparing 8 with 8 and with 9, and not on the structure.
        DbHandle db = MakeDatabase(name, std::string(kReferenceSchema) + "UPDATE Settings SET set_value='" + c.version +
                                             "' WHERE set_name='DB_VERSION';");
        std::string before = Snapshot(db);
        ScriptedResponder script;   // any requester fails the test
        EXPECT_EQ(CheckDatabaseUpdate(db, (dir_ / name).string(), structureFile), DbUpdateResult::UpToDate);
        EXPECT_TRUE(script.Calls().empty());
        EXPECT_EQ(Snapshot(db), before);
        EXPECT_TRUE(gDBUpdateInstances.empty());
    }
    // Without an open database the answer is Failed and not UpToDate, even though the structure
    // file is usable.
    EXPECT_EQ(CheckDatabaseUpdate(0, "", structureFile), DbUpdateResult::Failed);
}

// A structure file that is missing or not whole must stop the start: read in part, it still names
// its version, and an older database would get only the tables read so far and that version, after
// which no later start would ever complete it.
TEST_F(DbUpdateTest, UnusableStructureFileIsAFailureAndRunsNothing) {
    const std::string whole = ReadFile(SqlResourceDir() / "orvane_sql_update.xml");
    ASSERT_GT(whole.size(), 3000u);
    std::string damaged = whole;
    // The end tag without a start goes right behind the first line break at or after the middle,
    // on a line of its own. The text before it is intact and could be read, which is the situation
    // the test is about.
    damaged.insert(whole.find('\n', whole.size() / 2) + 1, "</kaputt>\n");
    struct Case {
        const char* what;
        std::optional<std::string> content;   // none: the file is missing
        std::string reason;                   // a part of the reason given after the file name
    };
    // A missing file and an empty one are told apart by their reasons. The last text is
    // well-formed XML, so its refusal rests on the missing DBVersion alone.
    const Case cases[] = {
        {"cut to a third", whole.substr(0, whole.size() / 3), "(Zeile "},
        {"damaged in the middle", damaged, "mismatched tag (Zeile "},
        {"empty", std::string(), "no element found (Zeile 1, Spalte 0)"},
        {"missing", std::nullopt, "\rDie Datei fehlt."},
        {"well-formed but without a version", std::string("<DBUpdateDate CountAddSQL=\"1\" AddSQL1=\"SELECT 1;\"/>"),
         "\rDie Datei nennt keine Datenbankversion."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string structureFile = (dir_ / (std::string("update_") + std::to_string(&c - cases) + ".xml")).string();
        if (c.content) WriteFile(structureFile, *c.content);
        // A database of version 7 that has only some of the tables.
        std::string name = std::string("old_") + std::to_string(&c - cases) + ".db";
        // With a usable file this database would be updated, so its unchanged state shows that no
        // statement ran.
        DbHandle db = MakeDatabase(name, std::string(kOldSettings) + kOldKunden);
        const std::string before = Snapshot(db);

        const std::string sentence = "Die SQL Update Datei [" + structureFile +
                                     "] fehlt oder ist beschädigt. Ohne sie kann die Datenbank nicht auf ein Update "
                                     "geprüft werden.\r";
        ScriptedResponder script;   // the update notice or the backup question fail the test
        script.ExpectMessage("DB Fehler", sentence, gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
        ClickCancelAsSafetyNet();

        EXPECT_EQ(CheckDatabaseUpdate(db, (dir_ / name).string(), structureFile),
                  DbUpdateResult::StructureFileUnusable);
        DropPendingEvents();
        ASSERT_EQ(script.Calls().size(), 1u);
        const std::string& text = script.Calls()[0].text;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the sentence.
        EXPECT_EQ(text.rfind(sentence, 0), 0u) << text;
        // The sentence ends with "\r", and the search starts on that character, not after it, so
        // that a reason such as "\rDie Datei fehlt." is found. The file name before it cannot
        // match by accident.
        EXPECT_NE(text.find(c.reason, sentence.size() - 1), std::string::npos) << text;
        EXPECT_FALSE(gui::IsWindow(DBUPDATE_WINDOW));
        EXPECT_EQ(Snapshot(db), before);
        EXPECT_EQ(DbVersion(db), "7");
        EXPECT_TRUE(gDBUpdateInstances.empty());
    }
}

// ---------------------------------------------------------------- the shipped structure file

namespace {

// The tables of the init file, made as the start-up makes them: every line that begins with
// "CREATE TABLE" is one statement.
std::string InitFileStatements() {
    std::ifstream in(SqlResourceDir() / "orvane_init.sql");
    std::string line, script;
    while (std::getline(in, line)) {
        // In a file with Windows line ends getline leaves the carriage return at the end of the
        // line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Other lines are skipped, among them any that insert rows, so a database made from this
        // has empty tables and no DB_VERSION. A missing file gives an empty script, which callers
        // check for.
        if (line.rfind("CREATE TABLE", 0) == 0) script += line + "\n";
    }
    return script;
}

}  // namespace

namespace {

const fs::path kShippedFile = SqlResourceDir() / "orvane_sql_update.xml";
// The structure file of the last released version, copied here at every release: the structure that
// databases in use may have at that version.
const fs::path kReleasedFile = fs::path(ORVANE_SOURCE_DIR) / "tests/core/released_orvane_sql_update.xml";

// A failed parse is reported but does not stop the test. The returned instance then has version 0,
// so a check for a version above 0 tells whether it can be used.
DBUpdateInstance ParsedFile(const fs::path& file) {
    DBUpdateInstance instance;
    EXPECT_TRUE(mDBUpdate_ParseXML(instance, ReadFile(file))) << file << ": " << instance.lastError;
    return instance;
}

// What one structure has and the other lacks or has otherwise: "+table.column:type" for b's own,
// "-table.column:type" for a's own, in table order.
std::string Differences(const Structure& a, const Structure& b) {
    std::string text;
    // Columns are compared by position, so an inserted one also reports those behind it. With a
    // holding ID:5, x:2 and b holding ID:5, y:2, x:2 in table t, the text is " -t.x:2 +t.y:2
    // +t.x:2".
    auto list = [&](const Structure& from, const Structure& other, char sign) {
        for (const auto& [table, columns] : from) {
            const auto found = other.find(table);
            // The order of the tests in the condition matters: a missing table ends it before
            // found is used, and a shorter table before its columns are indexed.
            for (size_t i = 0; i < columns.size(); ++i)
                if (found == other.end() || i >= found->second.size() || found->second[i] != columns[i])
                    text += std::string(" ") + sign + table + "." + columns[i];
        }
    };
    list(a, b, '-');
    list(b, a, '+');
    return text;
}

}  // namespace

// The structure file describes exactly the tables and columns of the init file, at its own version:
// a column added to one of them alone fails here at once.
TEST_F(DbUpdateTest, ShippedStructureFileDescribesTheInitFile) {
    std::string init = InitFileStatements();
    ASSERT_FALSE(init.empty()) << "no CREATE TABLE lines in " << SqlResourceDir() / "orvane_init.sql";
    const DBUpdateInstance shipped = ParsedFile(kShippedFile);
    ASSERT_GT(shipped.DBVersion, 0);
    DbHandle db = MakeDatabase("init.db", init);
    // Made at the version that the shipped file states, so a difference found below lies in the
    // content and not in the version.
    const std::string generated = DBUpdate_MakeStructureFile(db, shipped.DBVersion);
    const Structure fromInit = LiveStructure(db);
    EXPECT_EQ(StructureOf(shipped), fromInit)
        << "orvane_sql_update.xml (-) and orvane_init.sql (+) differ:" << Differences(StructureOf(shipped), fromInit);
    // Stricter than the comparison above, which ignores the order of the tables: here the shipped
    // file must equal the generated text byte for byte.
    if (generated != ReadFile(kShippedFile)) {
        // Written outside dir_, which TearDown deletes, so the new file is still there after the
        // run. A later run overwrites it.
        fs::path fresh = fs::temp_directory_path() / "orvane_sql_update.xml";
        WriteFile(fresh, generated);
        ADD_FAILURE() << "orvane_sql_update.xml does not match the init file at its version " << shipped.DBVersion
                      << "; the structure made from it is in " << fresh;
    }
    // Its last statements set DB_VERSION to its own version, or the update is offered at every start.
    EXPECT_EQ(shipped.AddSQL, DBUpdate_VersionStatements(shipped.DBVersion));
}

// Databases of the last released version are updated only when the shipped version is higher: a
// structure changed since then without a higher version would reach new databases alone.
TEST_F(DbUpdateTest, AStructureChangedSinceTheLastReleaseRaisesTheVersion) {
    const DBUpdateInstance released = ParsedFile(kReleasedFile);
    const DBUpdateInstance shipped = ParsedFile(kShippedFile);
    ASSERT_GT(released.DBVersion, 0);
    EXPECT_GE(shipped.DBVersion, released.DBVersion) << "the version never goes back";
    // The order of the columns counts here, so moving a column within its table also demands a
    // higher version.
    if (StructureOf(shipped) != StructureOf(released)) {
        EXPECT_GT(shipped.DBVersion, released.DBVersion)
            << "the structure differs from that of the released version " << released.DBVersion << " ("
            << Differences(StructureOf(released), StructureOf(shipped))
            << " ): raise DBVersion in orvane_sql_update.xml";
    }

    // A database made as the released version describes it is brought to the shipped structure.
    DbHandle db = MakeDatabase("released.db", "");
    // Compared with a live side that has no tables, the released structure yields a CREATE for
    // each of its tables and then its added statements, which write its version. Run as a script,
    // they build a database of that release.
    mDBUpdate_New(DBUPDATE_LIVE, 0);
    gDBUpdateInstances.push_back(released);
    // The comparison finds its sides by number, so the copy in the list is renumbered; released
    // itself stays as parsed.
    gDBUpdateInstances.back().identifier = DBUPDATE_REFERENCE;
    std::vector<std::string> create;
    ASSERT_EQ(mDBUpdate_Diff(DBUPDATE_LIVE, DBUPDATE_REFERENCE, create), 0);
    gDBUpdateInstances.clear();
    std::string script;
    for (const std::string& statement : create) script += statement + "\n";
    ASSERT_TRUE(DB_RunScript(db, script)) << DB_ErrorText();
    ASSERT_EQ(DbVersion(db), std::to_string(released.DBVersion));

    ScriptedResponder responder;
    // With equal versions no requester is expected and no click is queued, and the call must
    // report UpToDate. With a higher version the usual notice, question and update follow.
    const bool newer = shipped.DBVersion > released.DBVersion;
    if (newer) {
        responder.ExpectMessage("DB Update vorliegend", "", gui::ID_OK).ExpectMessage("Datenbank gesichert?", "", gui::ID_YES);
        ClickInUpdateWindow(DBUPDATE_GADGET_RUN);
        ClickCancelAsSafetyNet();
    }
    EXPECT_EQ(CheckDatabaseUpdate(db, (dir_ / "released.db").string(), kShippedFile.string()),
              newer ? DbUpdateResult::Updated : DbUpdateResult::UpToDate);
    // Columns added by the update stand at the end of their table: the order within a table is not compared.
    auto sorted = [](Structure structure) {
        for (auto& [table, columns] : structure) std::sort(columns.begin(), columns.end());
        return structure;
    };
    EXPECT_EQ(sorted(LiveStructure(db)), sorted(StructureOf(shipped)));
    EXPECT_EQ(DbVersion(db), std::to_string(shipped.DBVersion));
}

TEST_F(DbUpdateTest, ShippedStructureFileBringsAnOlderDatabaseUpToDate) {
    std::string init = InitFileStatements();
    ASSERT_FALSE(init.empty());
    DbHandle current = MakeDatabase("current.db", init);
    Structure expected = LiveStructure(current);
    // Pins the number of columns in Kunden, so it has to change together with the init file. Were
    // the table missing, indexing would create an empty entry and the size would be 0.
    ASSERT_EQ(expected["Kunden"].size(), 17u);

    std::string dbFile = (dir_ / "old.db").string();
    // Starts from the current tables and takes one column and one table away again, so the update
    // has to restore exactly these two.
    DbHandle db = MakeDatabase("old.db", init +
                                             "ALTER TABLE Kunden DROP COLUMN kundentagBemerkung;\n"
                                             "DROP TABLE mail_accounts;\n"
                                             "INSERT INTO Settings (set_name, set_value) VALUES ('DB_VERSION', '7');\n"
                                             "INSERT INTO Kunden (name, ort) VALUES ('O''Neil', 'Köln');\n");
    ScriptedResponder script;
    script.ExpectMessage("DB Update vorliegend", "", gui::ID_OK).ExpectMessage("Datenbank gesichert?", "", gui::ID_YES);
    ClickInUpdateWindow(DBUPDATE_GADGET_RUN);
    ClickCancelAsSafetyNet();
    EXPECT_EQ(CheckDatabaseUpdate(db, dbFile, kShippedFile.string()), DbUpdateResult::Updated);
    // The update appends the column, and the comparison keeps the column order, so this holds as
    // long as kundentagBemerkung is the last column of Kunden in the init file.
    EXPECT_EQ(LiveStructure(db), expected);
    const std::string version = std::to_string(ParsedFile(kShippedFile).DBVersion);
    EXPECT_EQ(DbVersion(db), version);
    // The row with version 7 had ID 1. It is deleted and a new one inserted, and AUTOINCREMENT
    // does not give out a used number again, hence the 2.
    EXPECT_EQ(Rows(db, "Settings"), (std::vector<std::string>{"2|DB_VERSION|" + version}));
    // The columns are selected by name, so the check of the kept row does not depend on how many
    // others Kunden has.
    ASSERT_TRUE(DB_Query(db, "SELECT name, ort FROM Kunden;"));
    ASSERT_TRUE(DB_NextRow(db));
    EXPECT_EQ(DB_GetText(db, 0) + "/" + DB_GetText(db, 1), "O'Neil/Köln");
    DB_Finish(db);
}
