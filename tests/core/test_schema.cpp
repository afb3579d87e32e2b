// The schema a new installation gets, and how the start opens, creates and initialises the two
// databases, with every failure message.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/db.h"
#include "core/db_update.h"
#include "core/open_databases.h"
#include "file_modes_obeyed.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"

namespace fs = std::filesystem;

namespace {

// Runs the database start, OpenDatabases, against real files in a temporary folder and compares
// the result code, the handles, the messages and the stored schema with what is expected. The
// fixture points global paths and switches into that folder, a test then prepares or damages files
// there, and the small query helpers read back tables, columns and version rows. Since the paths,
// handles and column cache are globals, a test that starts twice calls CloseDatabases in between,
// and the loops put back what the case before them changed. Messages go to a ScriptedResponder,
// set up before the start that is to show them.
struct ColumnDef {
    std::string name;
    std::string type;
    // Compares name and declared type as plain text, so INT and INTEGER count as different.
    // Comparing two vectors of columns rests on this operator and therefore also notices a changed
    // order or a missing column.
    bool operator==(const ColumnDef&) const = default;
};
// Needs no comparison of its own: the test puts the name into a set of expected tables and
// compares the column vector separately.
struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
};

// GoogleTest uses this operator to print a column in a failed comparison, for example "plz TEXT";
// without it the message would show raw bytes. It has to stay in the namespace of ColumnDef to be
// found.
std::ostream& operator<<(std::ostream& out, const ColumnDef& column) {
    return out << column.name << ' ' << column.type;
}

// Every table of the main database: its columns in order, with their declared types.
const std::vector<TableDef> kMainTables = {
    {"Settings", {{"ID", "INTEGER"}, {"set_name", "TEXT"}, {"set_value", "TEXT"}}},
    {"Kunden", {{"ID", "INTEGER"}, {"anrede", "TEXT"}, {"vorname", "TEXT"}, {"name", "TEXT"},
        {"anschrift", "TEXT"}, {"plz", "TEXT"}, {"ort", "TEXT"}, {"land", "TEXT"}, {"kundennr", "TEXT"},
        {"email", "TEXT"}, {"web", "TEXT"}, {"telefon", "TEXT"}, {"fax", "TEXT"}, {"kundentypID", "INT"},
        {"isChildOnly", "INT"}, {"kundentagID", "INT"}, {"kundentagBemerkung", "VARCHAR(128)"}}},
    {"Kunden_Bemerkung", {{"ID", "INTEGER"}, {"kundenID", "INT"}, {"bemerkung", "TEXT"}}},
    {"Kunden_Akten", {{"ID", "INTEGER"}, {"name", "TEXT"}, {"kundenID", "INT"}}},
    {"LinkTbl_AdrLink", {{"ID", "INTEGER"}, {"parentAdrID", "INT"}, {"childAdrID", "INT"}, {"adrLinkID", "INT"}}},
    {"Lizenzen", {{"ID", "INTEGER"}, {"kundenID", "INT"}, {"produkt", "TEXT"}, {"liz_code", "TEXT"},
        {"expire_date", "INT"}, {"isActive", "INT"}, {"isTestlizenz", "INT"}, {"bemerkung", "TEXT"}}},
    {"Projekte", {{"ID", "INTEGER"}, {"name", "TEXT"}, {"proj_typ", "INT"}, {"start_date", "INT"},
        {"end_date", "INT"}, {"status", "INT"}, {"beschreibung", "TEXT"}}},
    {"Projekt_Akten", {{"ID", "INTEGER"}, {"name", "TEXT"}, {"projID", "INT"}, {"kundenID", "INT"}}},
    {"LinkTbl_ProjKunden", {{"ID", "INTEGER"}, {"projID", "INT"}, {"kundenID", "INT"}}},
    {"Kunden_Typ", {{"ID", "INTEGER"}, {"bezeichnung", "TEXT"}}},
    {"Kunden_Tags", {{"ID", "INTEGER"}, {"bezeichnung", "TEXT"}, {"tag_file", "TEXT"}}},
    {"AdrLink_Typ", {{"ID", "INTEGER"}, {"bezeichnung", "TEXT"}}},
    {"Projekt_Typ", {{"ID", "INTEGER"}, {"bezeichnung", "TEXT"}}},
    {"Aufgaben_Status", {{"ID", "INTEGER"}, {"bezeichnung", "TEXT"}}},
    {"verlauf_typs", {{"ID", "INTEGER"}, {"bezeichnung", "VARCHAR(64)"}, {"iconFile", "VARCHAR(256)"}}},
    {"Dok_Archiv_Types", {{"ID", "INTEGER"}, {"bezeichnung", "TEXT"}}},
    {"user_data", {{"ID", "INTEGER"}, {"anrede", "VARCHAR(16)"}, {"vorname", "VARCHAR(64)"},
        {"nachname", "VARCHAR(128)"}, {"anmelde_name", "VARCHAR(64)"}, {"anmelde_pass", "VARCHAR(128)"},
        {"email", "VARCHAR(256)"}, {"kuerzel", "VARCHAR(8)"}, {"abteilung", "VARCHAR(32)"},
        {"telefon", "VARCHAR(32)"}, {"fax", "VARCHAR(32)"}, {"geburtstag", "VARCHAR(16)"}, {"aktiv", "INT"}}},
    {"user_groups", {{"ID", "INTEGER"}, {"group_name", "VARCHAR(64)"}, {"group_role", "VARCHAR(256)"}}},
    {"user_group_link", {{"ID", "INTEGER"}, {"userGroupID", "INT"}, {"userID", "INT"}}},
    {"datenfelder_def", {{"ID", "INTEGER"}, {"dfName", "VARCHAR(128)"}, {"dfRef", "INT"}, {"dfTyp", "INT"},
        {"rankInList", "INT"}, {"bedingung", "TEXT"}}},
    {"datenfelder_data", {{"ID", "INTEGER"}, {"dfID", "INT"}, {"fID", "INT"}, {"dfValue", "VARCHAR(128)"}}},
    {"Termine", {{"ID", "INTEGER"}, {"betreff", "TEXT"}, {"ort", "TEXT"}, {"bemerkung", "TEXT"},
        {"datum_von", "INT"}, {"datum_bis", "INT"}, {"uhrzeit_von", "INT"}, {"uhrzeit_bis", "INT"},
        {"isAufgabe", "INT"}, {"aufgabeStatus", "INT"}, {"kundenID", "INT"}, {"projID", "INT"},
        {"markAdrItemID", "INT"}}},
    {"verlauf", {{"ID", "INTEGER"}, {"adrID", "INT"}, {"projID", "INT"}, {"datumISO", "INT"},
        {"uhrzeitISO", "INT"}, {"verlauf_typID", "INT"}, {"bemerkung", "VARCHAR(256)"}, {"userID", "INT"},
        {"isMarked", "INT"}, {"addInt1", "INT"}}},
    {"verlauf_addData", {{"ID", "INTEGER"}, {"verlaufID", "INT"}, {"fTable", "VARCHAR(32)"}, {"fID", "INT"}}},
    {"actionAssignment_verlaufTyp", {{"ID", "INTEGER"}, {"aaID", "INT"}, {"verlaufTypID", "INT"}}},
    {"Dok_Archiv", {{"ID", "INTEGER"}, {"datei_name", "TEXT"}, {"archiv_name", "TEXT"}, {"datei_datum", "TEXT"},
        {"import_datum", "TEXT"}, {"datei_size", "INT"}, {"kundenID", "INT"}, {"projID", "INT"},
        {"projAktenID", "INT"}, {"kundenAktenID", "INT"}, {"subArchivID", "INT"}, {"docTypID", "INT"}}},
    {"Dok_Archiv_Sub", {{"ID", "INTEGER"}, {"bezeichnung", "TEXT"}, {"parentID", "INT"}}},
    {"user_archive_link", {{"ID", "INTEGER"}, {"archiveID", "INT"}, {"userGroupID", "INT"}, {"userID", "INT"}}},
    {"vorlagen_platzhalter", {{"ID", "INTEGER"}, {"vorlagenID", "INT"}, {"platzhalter", "VARCHAR(128)"},
        {"new_label", "VARCHAR(128)"}}},
    {"vorlagen_settings", {{"ID", "INTEGER"}, {"archivDocID", "INT"}, {"set_name", "TEXT"},
        {"set_value", "TEXT"}}},
    {"XML_Data", {{"ID", "INTEGER"}, {"titel", "TEXT"}, {"bereich", "TEXT"}, {"xml_data", "TEXT"}}},
    {"Rechnungen", {{"ID", "INTEGER"}, {"renr", "TEXT"}, {"re_datum", "INT"}, {"adrID", "INT"},
        {"netto_cent", "INT"}, {"mwst", "INT"}, {"positionen", "INT"}, {"projID", "INT"}, {"status", "INT"},
        {"archivID", "INT"}, {"kst", "TEXT"}}},
    {"Rechnung_Pos", {{"ID", "INTEGER"}, {"reID", "INT"}, {"warenID", "INT"}, {"bezeichnung", "TEXT"},
        {"menge", "REAL"}, {"netto_cent", "INT"}, {"mwst", "INT"}}},
    {"Rechnungen_In", {{"ID", "INTEGER"}, {"renr", "TEXT"}, {"datumISO", "INT"}, {"adrID", "INT"},
        {"bezeichnung", "TEXT"}, {"netto", "INT"}, {"mwst", "INT"}, {"brutto", "INT"}, {"projID", "INT"},
        {"archivID", "INT"}, {"drIntervallMonat", "INT"}, {"drEndDatumISO", "INT"}, {"kst", "TEXT"},
        {"adrNoID", "TEXT"}}},
    {"Angebote", {{"ID", "INTEGER"}, {"titel", "TEXT"}, {"nummer", "TEXT"}, {"datumISO", "INT"},
        {"adrID", "INT"}, {"projID", "INT"}, {"netto", "INT"}, {"mwst", "INT"}, {"brutto", "INT"},
        {"positionen", "INT"}, {"status", "INT"}}},
    {"Angebote_data", {{"ID", "INTEGER"}, {"angebotID", "INT"}, {"pos", "TEXT"}, {"bezeichnung", "TEXT"},
        {"angebotstext", "TEXT"}, {"warenID", "INT"}, {"anzahl", "REAL"}, {"epnetto", "INT"}, {"epmwst", "INT"},
        {"epbrutto", "INT"}, {"gpnetto", "INT"}, {"gpmwst", "INT"}, {"gpbrutto", "INT"}, {"isTitle", "INT"},
        {"inAuftrag", "INT"}}},
    {"mahnstufen", {{"ID", "INTEGER"}, {"bezeichnung", "TEXT"}, {"gebuehr", "TEXT"}, {"vorlageID", "INT"},
        {"rank", "INT"}}},
    {"mahnungen", {{"ID", "INTEGER"}, {"reID", "INT"}, {"bezeichnung", "TEXT"}, {"gebuehr", "TEXT"},
        {"vorlageID", "INT"}, {"rank", "INT"}, {"createDateISO", "INT"}, {"faelligZumISO", "INT"},
        {"mahnBetrag", "INT"}, {"archivID", "INT"}, {"adrID", "INT"}, {"projID", "INT"}, {"docType", "INT"},
        {"dmsZweig", "INT"}}},
    {"Waren", {{"ID", "INTEGER"}, {"bezeichnung", "TEXT"}, {"netto_cent", "INT"}, {"mwst", "INT"},
        {"menge", "INT"}, {"beschreibung", "TEXT"}, {"ImgArchivID", "INT"}}},
    {"Counter_data", {{"ID", "INTEGER"}, {"bezeichnung", "TEXT"}, {"placeholder", "TEXT"}, {"valueInt", "INT"},
        {"preZeros", "INT"}, {"isFor", "INT"}}},
    {"KST_data", {{"ID", "INTEGER"}, {"bezeichnung", "TEXT"}}},
    {"mail_accounts", {{"ID", "INTEGER"}, {"name", "VARCHAR(256)"}, {"imap_server", "VARCHAR(256)"},
        {"imap_port", "INT"}, {"login", "VARCHAR(256)"}, {"pass", "VARCHAR(256)"}, {"useSSL", "INT"},
        {"altInboxName", "VARCHAR(64)"}, {"altOutBoxName", "VARCHAR(64)"}, {"isActive", "INT"},
        {"useSMTP", "INT"}, {"SMTPHost", "TEXT"}, {"SMTPUser", "TEXT"}, {"SMTPPass", "TEXT"},
        {"SMTPPort", "INT"}, {"SMTPSSL", "INT"}, {"SMTPTLS", "INT"}, {"SMTPDisplayName", "TEXT"},
        {"HTMLTemplateFile", "TEXT"}, {"HTMLTemplateFileResponse", "TEXT"}, {"copy2imap", "INT"}}},
    {"LinkTbl_MailAccountUserID", {{"ID", "INTEGER"}, {"mailAccountID", "INT"}, {"userID", "INT"}}},
};

// Kept apart from kMainTables because this table lives in the second database file; adding it
// there would break both the table count and the set comparison for the main database. Order
// matters here too.
const std::vector<ColumnDef> kPreviewTable = {
    {"ID", "INTEGER"}, {"archivID", "INT"}, {"file_extension", "VARCHAR(8)"}, {"file_content", "BLOB"}};

// ORVANE_TEST_BIN wins when it is set and not empty; otherwise the folder of the running test
// program is taken from the Linux /proc link. The path is relative to that folder.
std::string RunBinDir() {
    std::string tests;
    if (const char* dir = std::getenv("ORVANE_TEST_BIN"); dir && *dir)
        tests = dir;
    else
        tests = fs::read_symlink("/proc/self/exe").parent_path().string();
    // With tests = "/b/tests" this gives "/b/tests/../run/bin/". The closing slash is part of the
    // contract, since callers append file names directly.
    return tests + "/../run/bin/";
}

// The schema version, as the shipped structure file names it.
std::string ShippedVersion() {
    // Receives the reason when the structure file gives no version, so that a failure here names
    // its cause instead of showing up later as a version mismatch.
    std::string why;
    const int64_t version = DBUpdate_StructureFileVersion(RunBinDir() + DBUPDATE_STRUCTURE_FILE, why);
    // EXPECT and not ASSERT, because the fatal form returns without a value and does not compile
    // in a function that returns a string.
    EXPECT_GT(version, 0) << why;
    // Returned as text because Versions reads set_value, a TEXT column, and the two are compared
    // directly.
    return std::to_string(version);
}

// Returns the columns in the order the table declares them. An unknown table gives no rows and a
// failed query returns early, so both yield an empty vector, which differs from every expected
// column list in this test.
std::vector<ColumnDef> ColumnsOf(DbHandle db, const std::string& table) {
    std::vector<ColumnDef> columns;
    if (!DB_Query(db, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid;", {table})) return columns;
    while (DB_NextRow(db)) columns.push_back({DB_GetText(db, 0), DB_GetText(db, 1)});
    // The query is finished once its last row is read, before the caller runs the next one on the
    // same handle.
    DB_Finish(db);
    return columns;
}

// Leaves out SQLite's own tables, such as sqlite_sequence, which appears as soon as a table uses
// AUTOINCREMENT. A failed query also gives an empty set, so tests that expect no tables first
// assert that the handle was opened.
std::set<std::string> TablesOf(DbHandle db) {
    std::set<std::string> tables;
    if (!DB_Query(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%';"))
        return tables;
    while (DB_NextRow(db)) tables.insert(DB_GetText(db, 0));
    DB_Finish(db);
    return tables;
}

// Returns every DB_VERSION row instead of the first one. Comparing with a vector of one element
// thus fails for a missing row and for a doubled one, not just for a wrong value.
std::vector<std::string> Versions(DbHandle db) {
    std::vector<std::string> versions;
    if (!DB_Query(db, "SELECT set_value FROM Settings WHERE set_name = 'DB_VERSION';")) return versions;
    while (DB_NextRow(db)) versions.push_back(DB_GetText(db, 0));
    DB_Finish(db);
    return versions;
}

// Replaces earlier content, and empty content leaves a file of 0 bytes, which some tests need.
// Binary mode writes "\r\n" and partial XML exactly as given. The parent folder must exist
// already.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// A fresh data folder for each test; the settings point into it, the init files come from the
// program's runnable tree unless a test gives its own bin folder.
class StartDatabases : public ::testing::Test {
protected:
    // The globals outlive a single test, so each one the tests rely on is set again here. A failed
    // assertion in this method keeps the test body from running.
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/orvane-start-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // Ends with a slash because file names are appended to it directly; the test that uses a
        // folder as database path passes it as it is.
        dir_ = std::string(pattern) + "/";
        gDBFile = dir_ + "OrVaNeDatenbank.db";
        gThumbDBFile = dir_ + "OrVaNeThumbs.db";
        // Off by default, so that a start opens no worker connections; tests that are about them
        // switch it to 1 themselves.
        gThumbnailService = 0;
        gBinDir = RunBinDir();
        // Column counts remembered from another test's database would otherwise satisfy the checks
        // here, and the check on the number of cached entries would depend on the order of the
        // tests.
        gColumnCountCache.clear();
        ASSERT_TRUE(fs::exists(gBinDir + DB_INIT_FILE)) << "the runnable tree is missing: " << gBinDir;
    }
    // Also runs after a failed assertion in a test body. The connections are closed before their
    // files are deleted.
    void TearDown() override {
        CloseDatabases();
        fs::remove_all(dir_);
    }
    // A bin folder of the test's own with the given init file and the shipped preview init file and
    // structure file.
    void UseOwnInitFile(const std::string& content) {
        const std::string bin = dir_ + "bin/";
        fs::create_directories(bin + "sql");
        // Copies from RunBinDir() and not from gBinDir, which may already point to the test's own
        // folder after an earlier call. Overwriting is needed because loops call this method once
        // per case, and a case may have removed or changed a copy.
        for (const char* file : {DB_THUMBS_INIT_FILE, DBUPDATE_STRUCTURE_FILE})
            fs::copy_file(RunBinDir() + file, bin + file, fs::copy_options::overwrite_existing);
        WriteFile(bin + DB_INIT_FILE, content);
        // Stays in force until the next SetUp, or until a test sets gBinDir back itself.
        gBinDir = bin;
    }
    std::string dir_;
};

}  // namespace

// Checks both directions: the loop finds a missing table or a changed column, the set comparison
// afterwards finds a table that nobody listed. A schema change therefore has to be entered in
// kMainTables and in the count.
TEST_F(StartDatabases, NewInstallationGetsTheWholeSchemaAtTheStructureFilesVersion) {
    ScriptedResponder responder;   // no requester may show
    ASSERT_EQ(OpenDatabases(), OpenDatabasesResult::Ready);
    ASSERT_TRUE(DB_IsOpen(gDB));
    ASSERT_TRUE(DB_IsOpen(gThumbDB));
    EXPECT_EQ(gOpenedDBFile, gDBFile);
    EXPECT_GT(fs::file_size(gDBFile), 0u);
    EXPECT_GT(fs::file_size(gThumbDBFile), 0u);

    std::set<std::string> expectedTables;
    for (const TableDef& table : kMainTables) {
        expectedTables.insert(table.name);
        EXPECT_EQ(ColumnsOf(gDB, table.name), table.columns) << table.name;
    }
    // Guards the expected list itself, so that dropping a table from the schema and from the list
    // together is still noticed.
    EXPECT_EQ(kMainTables.size(), 43u);
    EXPECT_EQ(TablesOf(gDB), expectedTables);
    EXPECT_EQ(Versions(gDB), std::vector<std::string>{ShippedVersion()});

    EXPECT_EQ(TablesOf(gThumbDB), (std::set<std::string>{"archiv_preview_data", "thumb_owner"}));
    EXPECT_EQ(ColumnsOf(gThumbDB, "archiv_preview_data"), kPreviewTable);

    // Joined rows are read by offset: the counts the invoice and archive lists rely on.
    EXPECT_EQ(DB_GetColumnCount("Dok_Archiv"), 12);
    EXPECT_EQ(DB_GetColumnCount("Rechnungen"), 11);
    EXPECT_EQ(DB_GetColumnCount("mahnungen"), 14);
    // One entry for each of the three tables asked for above. This holds because SetUp emptied the
    // cache and the start itself adds nothing to it.
    EXPECT_EQ(gColumnCountCache.size(), 3u);

    // The preview service is off: no worker connections.
    EXPECT_EQ(gPreviewThreadDB, 0);
    EXPECT_EQ(gPreviewThreadThumbDB, 0);
}

// Reads rows by position, as SELECT * delivers them, so a column inserted in the middle of a table
// fails here even if its name is right.
TEST_F(StartDatabases, ColumnPositionsHoldForWholeAndJoinedRows) {
    ASSERT_EQ(OpenDatabases(), OpenDatabasesResult::Ready);
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden (name, kundentagBemerkung) VALUES ('Muster', 'VIP');"));
    ASSERT_TRUE(DB_Query(gDB, "SELECT * FROM Kunden;"));
    ASSERT_TRUE(DB_NextRow(gDB));
    // Positions count from 0: with 17 columns the name is at 3 and the last one,
    // kundentagBemerkung, at 16.
    EXPECT_EQ(DB_ColumnCount(gDB), 17);
    EXPECT_EQ(DB_GetText(gDB, 3), "Muster");
    EXPECT_EQ(DB_GetText(gDB, 16), "VIP");
    DB_Finish(gDB);

    // Quoted integers and the empty text in INT columns read back as numbers.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Termine (betreff, datum_bis, isAufgabe) VALUES ('Aufgabe', '', '0');"));
    ASSERT_TRUE(DB_Query(gDB, "SELECT datum_bis, isAufgabe, typeof(isAufgabe) FROM Termine;"));
    ASSERT_TRUE(DB_NextRow(gDB));
    EXPECT_EQ(DB_GetInt(gDB, 0), 0);
    EXPECT_EQ(DB_GetInt(gDB, 1), 0);
    // A column declared INT has integer affinity in SQLite, so '0' is converted when it is stored.
    // The empty text cannot be converted and stays text; it becomes 0 only when DB_GetInt reads
    // it.
    EXPECT_EQ(DB_GetText(gDB, 2), "integer");
    DB_Finish(gDB);

    // Invoice 1 has two dunning letters, invoice 2 none.
    ASSERT_TRUE(DB_RunScript(gDB,
                             "INSERT INTO Rechnungen (renr, kst) VALUES ('R-1', 'Vertrieb');"
                             "INSERT INTO Rechnungen (renr, kst) VALUES ('R-2', 'Technik');"
                             "INSERT INTO mahnungen (reID, bezeichnung, dmsZweig) VALUES (1, '1. Mahnung', 4);"
                             "INSERT INTO mahnungen (reID, bezeichnung, dmsZweig) VALUES (1, '2. Mahnung', 5);"));
    // In the joined row the invoice fills positions 0 to 10, so the first column of mahnungen
    // stands at 11, which is exactly the column count of Rechnungen.
    const int offset = DB_GetColumnCount("Rechnungen");
    ASSERT_EQ(offset, 11);
    // The LEFT JOIN keeps invoice 2 although no dunning letter belongs to it. Sorting by both IDs
    // makes the row order certain, which the comparison below depends on.
    ASSERT_TRUE(DB_Query(gDB, "SELECT * FROM Rechnungen LEFT JOIN mahnungen ON mahnungen.reID = Rechnungen.ID "
                              "ORDER BY Rechnungen.ID, mahnungen.ID;"));
    std::vector<std::tuple<std::string, std::string, int64_t, int64_t>> rows;
    // Position 10 is kst, the last invoice column. With offset 11, reID is at 12, bezeichnung at
    // 13 and dmsZweig at 24, the last column of the joined row.
    while (DB_NextRow(gDB))
        rows.emplace_back(DB_GetText(gDB, 10), DB_GetText(gDB, offset + 2), DB_GetInt(gDB, offset + 1),
                          DB_GetInt(gDB, offset + 13));
    DB_Finish(gDB);
    using Row = std::tuple<std::string, std::string, int64_t, int64_t>;
    // Invoice 1 appears twice, once per letter. For invoice 2 the columns of mahnungen are NULL
    // and read back as empty text and 0.
    EXPECT_EQ(rows, (std::vector<Row>{{"Vertrieb", "1. Mahnung", 1, 4},
                                      {"Vertrieb", "2. Mahnung", 1, 5},
                                      {"Technik", "", 0, 0}}));
}

// The first start creates both files and the second must leave them alone: a marker row in each
// database survives, and the version is still there exactly once.
TEST_F(StartDatabases, ExistingDatabaseIsOpenedAsItIs) {
    ASSERT_EQ(OpenDatabases(), OpenDatabasesResult::Ready);
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden (name) VALUES ('Bestand');"));
    ASSERT_TRUE(DB_Update(gThumbDB, "INSERT INTO archiv_preview_data (archivID) VALUES (7);"));
    CloseDatabases();
    // Makes the count at the end of the test come from the reopened database and not from what an
    // earlier start remembered.
    gColumnCountCache.clear();

    ScriptedResponder responder;
    ASSERT_EQ(OpenDatabases(), OpenDatabasesResult::Ready);
    EXPECT_EQ(Versions(gDB), std::vector<std::string>{ShippedVersion()});
    ASSERT_TRUE(DB_Query(gDB, "SELECT name FROM Kunden;"));
    ASSERT_TRUE(DB_NextRow(gDB));
    EXPECT_EQ(DB_GetText(gDB, 0), "Bestand");
    DB_Finish(gDB);
    ASSERT_TRUE(DB_Query(gThumbDB, "SELECT archivID FROM archiv_preview_data;"));
    ASSERT_TRUE(DB_NextRow(gThumbDB));
    EXPECT_EQ(DB_GetInt(gThumbDB, 0), 7);
    DB_Finish(gThumbDB);
    EXPECT_EQ(DB_GetColumnCount("mahnungen"), 14);
}

// A database whose changes cannot be kept is named once at the start, and a save then says why in
// German. The superuser may write everywhere: the start runs held to the file modes.
TEST_F(StartDatabases, ADatabaseThatCannotKeepChangesIsNamedOnceAtTheStart) {
    const std::string folder = dir_ + "nurlesen";
    struct Case {
        const char* what;
        std::string file;
        mode_t fileMode, folderMode;
        std::string message;
    };
    // The two cases take away different things. Mode 0444 forbids writing to the file itself; in
    // the second case the file is writable, but mode 0555 on its folder keeps SQLite from creating
    // its journal beside it. The expected message names the file in one case and the folder in the
    // other.
    const Case cases[] = {
        {"read-only file", dir_ + "OrVaNeDatenbank.db", 0444, 0755,
         "Die Datenbank-Datei [" + dir_ + "OrVaNeDatenbank.db] ist schreibgeschützt. Änderungen können nicht "
         "gespeichert werden!"},
        {"read-only folder", folder + "/OrVaNeDatenbank.db", 0644, 0555,
         "Im Ordner [" + folder + "] der Datenbank-Datei können keine Dateien angelegt werden. Änderungen können "
         "nicht gespeichert werden!"},
    };
    fs::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gDBFile = c.file;
        // This first start still has its write permission and creates a complete database. The
        // modes are changed only after closing it, so the second start meets an existing database
        // and not a new one.
        ASSERT_EQ(OpenDatabases(), OpenDatabasesResult::Ready);
        EXPECT_TRUE(DatabaseChangesCanBeKept());
        CloseDatabases();
        chmod(c.file.c_str(), c.fileMode);
        chmod(fs::path(c.file).parent_path().c_str(), c.folderMode);
        {
            ScriptedResponder responder;
            responder.ExpectMessage("Warnung", c.message, gui::ID_OK, gui::MB_ICONWARNING);
            // Both results are declared outside the inner block, so that they can be checked after
            // the file modes guard has ended.
            OpenDatabasesResult result;
            bool saved;
            {
                FileModesObeyed modesObeyed;
                ASSERT_TRUE(modesObeyed.Active());
                result = OpenDatabases();
                // The insert is tried only after a successful start. A false value alone could
                // therefore also mean a failed start, which is why the result is checked
                // separately.
                saved = result == OpenDatabasesResult::Ready &&
                        DB_Update(gDB, "INSERT INTO Kunden (name) VALUES ('Neu');");
            }
            EXPECT_EQ(result, OpenDatabasesResult::Ready);
            EXPECT_EQ(responder.Pending(), 0u);
            EXPECT_FALSE(saved);
            EXPECT_FALSE(DatabaseChangesCanBeKept()) << "the start leaves out its repairs";
            EXPECT_EQ(DB_ErrorText(), "Die Datenbank ist schreibgeschützt: Änderungen können nicht gespeichert werden.");
        }
        CloseDatabases();
        // Gives the folder its write permission back; without it, an ordinary user could not
        // delete the database in it and the removal in TearDown would fail. The mode of the file
        // itself does not matter for deleting.
        chmod(fs::path(c.file).parent_path().c_str(), 0755);
    }
}

// A file can exist without holding a database worth keeping. Both forms must get the full schema
// and one version row, without any message.
TEST_F(StartDatabases, EmptyMainFileAndDatabaseWithoutTablesCountAsNew) {
    for (bool withHeader : {false, true}) {
        SCOPED_TRACE(withHeader ? "database without tables" : "0-byte file");
        fs::remove(gDBFile);
        WriteFile(gDBFile, "");
        if (withHeader) {
            DbHandle db = DB_Open(gDBFile);
            // Setting user_version makes SQLite write its header page, so the file is no longer
            // empty and yet has no table. The size check below confirms that this case really
            // differs from the 0-byte one.
            ASSERT_TRUE(DB_Update(db, "PRAGMA user_version = 3;"));
            DB_Close(db);
            ASSERT_GT(fs::file_size(gDBFile), 0u);
        }
        ScriptedResponder responder;
        ASSERT_EQ(OpenDatabases(), OpenDatabasesResult::Ready);
        EXPECT_EQ(TablesOf(gDB).size(), kMainTables.size());
        EXPECT_EQ(Versions(gDB), std::vector<std::string>{ShippedVersion()});
        CloseDatabases();
    }
}

// Covers a path where no file can be created and a file that is no database. Each must give one
// message, no open main handle and no preview database.
TEST_F(StartDatabases, UnusableMainDatabaseEndsTheStart) {
    struct Case {
        const char* what;
        std::string file;
        std::string content;   // written to file when not empty
        std::string title;
        std::string text;
    };
    const std::string inMissingFolder = dir_ + "fehlt/OrVaNeDatenbank.db";
    const std::string garbage = dir_ + "kaputt.db";
    const Case cases[] = {
        {"folder missing", inMissingFolder, "", "Fehler",
         "Die Datenbank-Datei [" + inMissingFolder + "] konnte nicht erstellt werden!"},
        {"path names a folder", dir_, "", "Fehler", "Die Datenbank-Datei [" + dir_ + "] konnte nicht erstellt werden!"},
        {"empty path", "", "", "Fehler", "Die Datenbank-Datei [] konnte nicht erstellt werden!"},
        {"not a database", garbage, std::string(4096, 'x'), "DB Fehler",
         "Die Datenbank konnte nicht geöffnet werden!\rfile is not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the garbage case has content. The other paths are left untouched, since creating
        // something there would remove the very condition under test.
        if (!c.content.empty()) WriteFile(c.file, c.content);
        gDBFile = c.file;
        ScriptedResponder responder;
        responder.ExpectMessage(c.title, c.text, gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
        EXPECT_EQ(OpenDatabases(), OpenDatabasesResult::MainUnusable);
        EXPECT_EQ(gDB, 0);
        EXPECT_FALSE(fs::exists(gThumbDBFile));   // the start ends before the preview database
        ASSERT_EQ(responder.Calls().size(), 1u);
        // Compares the recorded text as a whole, including the line break and the reason given by
        // SQLite.
        EXPECT_EQ(responder.Calls()[0].text, c.text);
        CloseDatabases();
    }
    // The refused file still has its 4096 bytes: a file that is not a database must not be
    // replaced by a new one.
    EXPECT_EQ(fs::file_size(garbage), 4096u);
}

TEST_F(StartDatabases, FailedInitialisationEndsTheStartAndTheNextStartRetries) {
    // A line without ";" still ends its statement; a line with a leading blank is no statement.
    const std::string settings = "CREATE TABLE Settings (ID INTEGER PRIMARY KEY, set_name TEXT, set_value TEXT)";
    // The failing case lists this statement twice. The first run creates the table and the second
    // fails with "table Kunden already exists", after other statements have already succeeded.
    const std::string kunden = "CREATE TABLE Kunden (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);";
    const std::string indented = " CREATE TABLE Eingerueckt (x INT);";
    const std::string missingText = "Die SQL Init Datei [" + dir_ + "bin/" + DB_INIT_FILE +
                                    "] konnte nicht gefunden werden. Durch das Fehlen dieser Datei kann die "
                                    "Datenbank nicht initialisiert werden.";
    struct Case {
        const char* what;
        std::optional<std::string> initFile;   // none: the file is missing
        std::string title;
        std::string text;
    };
    // A missing and an empty init file share one message. The third case must report just the
    // repeated line: the lines before it are valid, although one lacks its semicolon, and the
    // indented one is skipped.
    const Case cases[] = {
        {"init file missing", std::nullopt, "Fehler", missingText},
        {"init file empty", std::string(), "Fehler", missingText},
        {"a failing line", "-- Kopf\r\n" + settings + "\r\n" + kunden + "\r\n" + kunden + "\r\n" + indented + "\r\n",
         "DB Fehler",
         "Bei der Initialiserung der Datenbank-Tabellen sind folgende Fehler aufgetreten: \r"
         "table Kunden already exists [" + kunden + "]\r"
         "Von einer Nutzung der Software wird abgeraten!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called for the missing file as well, because the rest of the bin folder is still needed;
        // the empty init file it writes is then removed again.
        UseOwnInitFile(c.initFile.value_or(""));
        if (!c.initFile) fs::remove(gBinDir + DB_INIT_FILE);
        fs::remove(gDBFile);
        // Switched on so that the check for a closed worker connection below means something: with
        // the service off, the handle would be 0 anyway.
        gThumbnailService = 1;
        ScriptedResponder responder;
        responder.ExpectMessage(c.title, c.text, gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
        EXPECT_EQ(OpenDatabases(), OpenDatabasesResult::SchemaFailed);
        ASSERT_EQ(responder.Calls().size(), 1u);
        EXPECT_EQ(responder.Calls()[0].text, c.text);
        EXPECT_EQ(gDB, 0);
        EXPECT_FALSE(fs::exists(gThumbDBFile));   // the start ends before the preview database
        EXPECT_EQ(gPreviewThreadDB, 0);
        // Nothing of the init file stays behind.
        DbHandle db = DB_Open(gDBFile);
        ASSERT_NE(db, 0) << DB_ErrorText();
        // In the failing case Settings and the first Kunden had been created before the error, so
        // an empty set shows that they were taken back. It also lets the next start treat the file
        // as new.
        EXPECT_TRUE(TablesOf(db).empty());
        DB_Close(db);
        CloseDatabases();
    }

    // The file the failed start left is initialised at the next one.
    UseOwnInitFile(settings + "\n" + kunden + "\n" + indented + "\n");
    ScriptedResponder responder;
    EXPECT_EQ(OpenDatabases(), OpenDatabasesResult::Ready);
    // Eingerueckt is absent because its line begins with a blank, and Settings exists although its
    // line has no semicolon. The init text inserts no version row, so the version checked next was
    // written by the start.
    EXPECT_EQ(TablesOf(gDB), (std::set<std::string>{"Settings", "Kunden"}));
    EXPECT_EQ(Versions(gDB), std::vector<std::string>{ShippedVersion()});
}

// The structure file alone holds the schema version: a new database takes the version it names, and
// without a usable one no database is made that a later start could take for an older or newer one.
TEST_F(StartDatabases, ANewDatabaseTakesItsVersionFromTheStructureFile) {
    // The shipped init file is used unchanged, so the structure file is the one thing that differs
    // from a normal installation.
    std::ifstream in(RunBinDir() + DB_INIT_FILE, std::ios::binary);
    const std::string init((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    UseOwnInitFile(init);
    const std::string structure = gBinDir + DBUPDATE_STRUCTURE_FILE;
    WriteFile(structure, R"(<DBUpdateDate identifier="30" DBVersion="12"/>)");
    {
        ScriptedResponder responder;
        ASSERT_EQ(OpenDatabases(), OpenDatabasesResult::Ready);
        // The version is 12, the DBVersion attribute, and not 30, the identifier beside it.
        EXPECT_EQ(Versions(gDB), std::vector<std::string>{"12"});
        EXPECT_EQ(TablesOf(gDB).size(), kMainTables.size());
        CloseDatabases();
    }

    struct Case {
        const char* what;
        std::optional<std::string> content;   // none: the file is missing
        std::string reason;
    };
    // In the second case the version could be read, but the element is not closed and the file is
    // refused as a whole. The text is 45 characters long, so the reported column 45 is its end.
    const Case cases[] = {
        {"missing", std::nullopt, "Die Datei fehlt."},
        {"cut short", R"(<DBUpdateDate identifier="30" DBVersion="12">)", "no element found (Zeile 1, Spalte 45)"},
        {"without a version", R"(<DBUpdateDate identifier="30"/>)", "Die Datei nennt keine Datenbankversion."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(gDBFile);
        // Removed before each case, so that the "missing" case finds no structure file and the
        // others start from a new one.
        fs::remove(structure);
        if (c.content) WriteFile(structure, *c.content);
        const std::string text = "Die SQL Update Datei [" + structure +
                                 "] fehlt oder ist beschädigt; sie nennt die Version der Datenbank. Durch das Fehlen "
                                 "dieser Datei kann die Datenbank nicht initialisiert werden.\r" + c.reason;
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", text, gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
        EXPECT_EQ(OpenDatabases(), OpenDatabasesResult::SchemaFailed);
        ASSERT_EQ(responder.Calls().size(), 1u);
        EXPECT_EQ(responder.Calls()[0].text, text);
        DbHandle db = DB_Open(gDBFile);
        ASSERT_NE(db, 0) << DB_ErrorText();
        // A database with tables but no version could not be placed by a later start, so no table
        // may remain after the refusal.
        EXPECT_TRUE(TablesOf(db).empty()) << "the next start initialises it again";
        DB_Close(db);
        CloseDatabases();
    }
}

TEST_F(StartDatabases, UnusableStructureFileEndsTheStartOfAnExistingDatabase) {
    ASSERT_EQ(OpenDatabases(), OpenDatabasesResult::Ready);
    // A recognisable value that must still be there at the end, which shows that the failed check
    // changed nothing.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Settings SET set_value = '7' WHERE set_name = 'DB_VERSION';"));
    CloseDatabases();
    // The first start created this file. With it gone, its absence later shows that the second
    // start ended before the preview database.
    fs::remove(gThumbDBFile);

    // The shipped structure file, cut short.
    const std::string shipped = RunBinDir() + DBUPDATE_STRUCTURE_FILE;
    std::ifstream in(shipped, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes sure that the third kept below is still at least 1000 characters of real content, so
    // the case is a truncated file and not an almost empty one.
    ASSERT_GT(whole.size(), 3000u) << shipped;
    // An existing database needs no init file, so an empty one does no harm here. The call has to
    // come before the structure file is cut, because it copies the shipped one into the folder.
    UseOwnInitFile("");
    WriteFile(gBinDir + DBUPDATE_STRUCTURE_FILE, whole.substr(0, whole.size() / 3));

    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die SQL Update Datei [" + gBinDir + DBUPDATE_STRUCTURE_FILE + "]",
                            gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
    // Should the update window open after all, this ends it instead of hanging the test.
    gui::PostEvent(gui::EVENT_GADGET, DBUPDATE_WINDOW, DBUPDATE_GADGET_CANCEL, gui::ET_LEFT_CLICK);
    EXPECT_EQ(OpenDatabases(), OpenDatabasesResult::UpdateCheckFailed);
    // Empties the queue, so that the cancel click posted above cannot reach a window of a later
    // test.
    while (gui::WindowEvent() != gui::EVENT_NONE) {
    }
    EXPECT_EQ(gDB, 0);
    EXPECT_FALSE(fs::exists(gThumbDBFile));
    DbHandle db = DB_Open(gDBFile);
    ASSERT_NE(db, 0);
    EXPECT_EQ(Versions(db), std::vector<std::string>{"7"});
    EXPECT_EQ(TablesOf(db).size(), kMainTables.size());
    DB_Close(db);
}

// Unlike the main database, a preview database that cannot be used does not stop the start: the
// result stays Ready, the main handle is open, and one warning is shown.
TEST_F(StartDatabases, UnusablePreviewDatabaseOnlyWarnsAndSwitchesTheServiceOff) {
    const std::string service = " Der entsprechende Dienst kann daher nicht genutzt werden!";
    struct Case {
        const char* what;
        std::string thumbFile;
        std::string content;
        bool withoutThumbsInitFile;
        std::string text;
    };
    const std::string inMissingFolder = dir_ + "fehlt/OrVaNeThumbs.db";
    const std::string garbage = dir_ + "kaputt-thumbs.db";
    const Case cases[] = {
        {"cannot be created", inMissingFolder, "", false,
         "Die Datenbank-Datei für die Vorschaubilder [" + inMissingFolder + "] konnte nicht erstellt werden." +
             service},
        {"cannot be opened", garbage, std::string(4096, 'x'), false,
         "Die Datenbank-Datei für die Vorschaubilder konnte nicht geöffnet werden." + service +
             "\r\rfile is not a database"},
        {"cannot be given its table", dir_ + "neu-thumbs.db", "", true,
         "Die Datenbank-Datei für die Vorschaubilder konnte nicht initialisiert werden." + service +
             "\r\rDie Datei [" + dir_ + "bin/" + DB_THUMBS_INIT_FILE + "] fehlt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.content.empty()) WriteFile(c.thumbFile, c.content);
        gThumbDBFile = c.thumbFile;
        if (c.withoutThumbsInitFile) {
            // Holds just the Settings table, which is enough for the main database to start. The
            // tables of the joined lists do not exist in this case, so their column counts are not
            // checked below.
            UseOwnInitFile("CREATE TABLE Settings (ID INTEGER PRIMARY KEY, set_name TEXT, set_value TEXT);");
            fs::remove(gBinDir + DB_THUMBS_INIT_FILE);
        }
        gThumbnailService = 1;
        gColumnCountCache.clear();
        // Each case builds the main database anew, so the last one gets its schema from the test's
        // own init file and not from the case before it.
        fs::remove(gDBFile);
        ScriptedResponder responder;
        responder.ExpectMessage("Warnung", c.text, gui::ID_OK, gui::MB_OK | gui::MB_ICONWARNING);
        EXPECT_EQ(OpenDatabases(), OpenDatabasesResult::Ready);
        ASSERT_EQ(responder.Calls().size(), 1u);
        EXPECT_EQ(responder.Calls()[0].text, c.text);
        EXPECT_TRUE(DB_IsOpen(gDB));
        // The start itself must have set this back from 1 to 0, so that later code sees the
        // service as off.
        EXPECT_EQ(gThumbnailService, 0);
        EXPECT_EQ(gPreviewThreadDB, 0);
        EXPECT_EQ(gPreviewThreadThumbDB, 0);
        EXPECT_FALSE(PreviewWorkerConnectionsOpen());
        if (!c.withoutThumbsInitFile) {
            // The joined lists still find their offsets.
            EXPECT_EQ(DB_GetColumnCount("Dok_Archiv"), 12);
            EXPECT_EQ(DB_GetColumnCount("Rechnungen"), 11);
            EXPECT_EQ(DB_GetColumnCount("mahnungen"), 14);
        }
        CloseDatabases();
        // Returns to the shipped files, in case this round switched to a bin folder of the test's
        // own.
        gBinDir = RunBinDir();
    }
}

// With the service on, the worker gets a second pair of connections beside the main ones. The
// handles must differ from those of the interface, and the table sets prove that the two files
// were not mixed up.
TEST_F(StartDatabases, PreviewServiceGetsTheWorkersOwnConnections) {
    gThumbnailService = 1;
    ASSERT_EQ(OpenDatabases(), OpenDatabasesResult::Ready);
    EXPECT_TRUE(PreviewWorkerConnectionsOpen()) << "the worker is started once both of its connections opened";
    EXPECT_EQ(gThumbnailService, 1);
    ASSERT_TRUE(DB_IsOpen(gPreviewThreadDB));
    ASSERT_TRUE(DB_IsOpen(gPreviewThreadThumbDB));
    EXPECT_NE(gPreviewThreadDB, gDB);
    EXPECT_NE(gPreviewThreadThumbDB, gThumbDB);
    // Each worker connection reaches its own file.
    EXPECT_EQ(TablesOf(gPreviewThreadThumbDB), (std::set<std::string>{"archiv_preview_data", "thumb_owner"}));
    EXPECT_EQ(TablesOf(gPreviewThreadDB).size(), kMainTables.size());
}
