// Schema update: mDBUpdate reads the structure of a live database (tables and columns), writes and
// reads that structure as XML, compares it with a reference structure and lists the SQL that brings
// the live database up to the reference (CREATE for missing tables, ALTER ... ADD for missing
// columns, then the reference's own added statements). Nothing is ever dropped or changed.
// CheckDatabaseUpdate runs the check at start and offers the update in its window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/numbers/gadgets_core.h"
#include "core/numbers/windows.h"

// Instance numbers used by the update at start.
constexpr int64_t DBUPDATE_LIVE = 20;
constexpr int64_t DBUPDATE_REFERENCE = 30;

// Dialects of mDBUpdate_Diff and modes of mDBUpdate_BuildXML; the program uses SQLite only.
constexpr int DBUPDATE_DIALECT_OTHER = 1;    // key column "INT IDENTITY PRIMARY KEY", TEXT as VARCHAR(1024)
constexpr int DBUPDATE_DIALECT_SQLITE = 2;

// The structure file below the program's bin folder.
inline constexpr const char* DBUPDATE_STRUCTURE_FILE = "sql/orvane_sql_update.xml";

// The update window; its gadgets are DBUPDATE_GADGET_* (core/numbers/gadgets_core.h).
constexpr int DBUPDATE_WINDOW = WIN_DB_UPDATE;

struct DBUpdateColumn {
    std::string name;
    int64_t Index = 0;   // position in its table, 0-based
    int64_t Type = 0;    // type code, see mDBUpdate_TypeName
    int64_t Size = 0;    // written as 0, never used
    bool missing = false;
};

struct DBUpdateTable {
    std::string name;
    std::vector<DBUpdateColumn> columns;
    bool missing = false;
};

struct DBUpdateInstance {
    int64_t identifier = 0;
    DbHandle database = 0;            // 0 for an instance read from a file
    std::vector<DBUpdateTable> tables;
    std::string DBVersionSQL;         // the query that reads the version of a live database
    int64_t DBVersion = 0;
    std::string lastError;            // error text of a failed version query or structure file
    std::vector<std::string> AddSQL;  // added statements of the version step, in order
};

// Every instance, in the order of creation.
extern std::vector<DBUpdateInstance> gDBUpdateInstances;

// Appends an instance for a live database.
void mDBUpdate_New(int64_t identifier, DbHandle db);
// Appends an instance and reads the structure file into it; false when the file cannot be read or
// is not well-formed: the instance then stays empty with version 0 and its lastError says why.
bool mDBUpdate_LoadFile(int64_t identifier, const std::string& file);
// The version that the structure file names: the schema version of this program, which a new
// database gets and an older one is updated to. 0 when the file cannot be read, is not well-formed or
// names no version; error then says why.
int64_t DBUpdate_StructureFileVersion(const std::string& file, std::string& error);
// Reads a structure text into the instance (appends its tables and added statements). A text that is
// not well-formed XML, cut short say, returns false and leaves the instance as it was apart from
// lastError: half a structure would read as a smaller reference of the same version.
bool mDBUpdate_ParseXML(DBUpdateInstance& instance, const std::string& text);
// Sets the version query of every instance with the number.
void mDBUpdate_SetVersionSQL(int64_t identifier, const std::string& sql);
// Runs the version query of every instance with the number on db; returns the value read last,
// 0 without connection, query or row. A failing query keeps its error text in lastError.
int64_t mDBUpdate_ReadVersion(int64_t identifier, DbHandle db);
// The version of the last instance with the number, 0 when there is none.
int64_t mDBUpdate_GetVersion(int64_t identifier);
// Reads the live structure of the first instance with the number from its own connection and
// returns it as structure XML; "" when there is no such instance.
std::string mDBUpdate_ExportXML(int64_t identifier, int mode = DBUPDATE_DIALECT_SQLITE);
// Reads the live structure of db into the instance and returns the whole instance as structure XML
// without indentation; "" when db is not open or the table names cannot be read.
std::string mDBUpdate_BuildXML(DBUpdateInstance& instance, DbHandle db, int mode = DBUPDATE_DIALECT_SQLITE);
// The instance as structure XML; indented puts every element on a line of its own (for the file
// that ships with the program, so that its changes read well).
std::string mDBUpdate_FormatXML(const DBUpdateInstance& instance, bool indented = false);
// Appends the statements that bring the live instance up to the reference. Returns 1 when both
// exist and their versions are equal (nothing appended), else 0.
int mDBUpdate_Diff(int64_t liveID, int64_t referenceID, std::vector<std::string>& statements,
                   int dialect = DBUPDATE_DIALECT_SQLITE);
// The SQL type of a type code; "" for an unknown code.
std::string mDBUpdate_TypeName(int64_t code, int64_t size = 0);
// The type code of a declared SQLite column type.
int64_t mDBUpdate_TypeCode(const std::string& declaredType);
// Removes every instance with the number.
void mDBUpdate_Free(int64_t identifier);

// The added statements of a version step: they set the Settings row DB_VERSION to the version,
// also in a database that lacks the row (the update itself writes no version).
std::vector<std::string> DBUpdate_VersionStatements(int64_t version);
// The structure file for the schema of referenceDb at the given version, indented.
std::string DBUpdate_MakeStructureFile(DbHandle referenceDb, int64_t version);

// ---------------------------------------------------------------- the update at start

enum class DbUpdateResult {
    UpToDate,                // nothing to do
    Updated,                 // the user confirmed the backup and every statement ran
    Declined,                // the user cancelled the update window: the caller closes the database and ends
    StructureFileUnusable,   // the structure file is missing, unreadable, not well-formed or names no
                             // version; "DB Fehler" was shown and nothing ran: the caller ends as a failure
    Failed,                  // the connection is not open
};

// Compares the database's DB_VERSION with the structure file's version. A structure file that cannot
// be used stops the check before anything runs (StructureFileUnusable); an older database gets the
// notice "DB Update vorliegend" and the update window, whose "Ausführen" runs the statements only
// after the backup question "Datenbank gesichert?" is answered Yes. The statements run as one
// transaction: a failure leaves the database as it was and the window open for another try.
// dbFile is the path shown in the backup question; structureFile the reference XML.
DbUpdateResult CheckDatabaseUpdate(DbHandle db, const std::string& dbFile, const std::string& structureFile);

// The update window; true when the update ran, false when the user cancelled. An empty list
// returns true at once without a window.
bool ShowDatabaseUpdateWindow(const std::vector<std::string>& statements, int64_t targetVersion,
                              DbHandle db, const std::string& dbFile);
// The backup question, then every statement in one transaction; true when all ran. A failure is
// shown in the "DB Fehler" box.
bool RunDatabaseUpdate(const std::vector<std::string>& statements, DbHandle db, const std::string& dbFile);
