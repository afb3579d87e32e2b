// The database layer over SQLite 3 and its helpers. A connection is an opaque handle (0 = none) with
// one current query, as every subsystem reads its rows: query, next row, column getters, finish.
// Values from outside (typed text, file names, server data) reach SQL only as bound parameters
// or through DB_SqlText / DB_SqlGadgetText.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

using DbHandle = int64_t;

// A bound parameter: NULL, integer, floating-point, text or blob.
struct DbBlob {
    std::vector<uint8_t> bytes;
};
using DbValue = std::variant<std::monostate, int64_t, double, std::string, DbBlob>;
using DbParams = std::vector<DbValue>;

// Opens an existing file read-write (never creates one); busy timeout 20000 ms. 0 on failure.
DbHandle DB_Open(const std::string& file);
// The same for a connection that is never used by two threads at once (handing it to a thread that
// starts later is fine): SQLite then takes no lock of its own on each call.
DbHandle DB_OpenForOneThread(const std::string& file);
// Creates an empty database file (for a missing main or preview database); false on failure.
bool DB_CreateFile(const std::string& file);
void DB_Close(DbHandle db);
bool DB_IsOpen(DbHandle db);

// Prepares one statement for reading with its parameters ("?" in order); false on failure (the
// error text is then set). Nothing runs until the first DB_NextRow. Finish every successful query.
bool DB_Query(DbHandle db, const std::string& sql, const DbParams& params = {});
bool DB_NextRow(DbHandle db);
// True when the last DB_NextRow stopped on an error (a damaged file, say) rather than after the last
// row; callers that must not take a failure for "no rows" ask it before DB_Finish.
bool DB_QueryFailed(DbHandle db);
void DB_Finish(DbHandle db);
// Columns of the current row, 0-based. NULL reads as "" or 0; integers are 64-bit.
std::string DB_GetText(DbHandle db, int column);
// The same written into out, which keeps its memory: for loaders that write over the records of
// their last load.
void DB_GetTextInto(DbHandle db, int column, std::string& out);
int64_t DB_GetInt(DbHandle db, int column);
double DB_GetDouble(DbHandle db, int column);
std::vector<uint8_t> DB_GetBlob(DbHandle db, int column);
bool DB_IsNull(DbHandle db, int column);
int DB_ColumnCount(DbHandle db);
std::string DB_ColumnName(DbHandle db, int column);
std::string DB_ColumnType(DbHandle db, int column);   // declared type

// A column name as written in the code. Only a constant text is taken, so that a reader may remember
// where it found a name by the text's address.
struct DbName {
    consteval DbName(const char* name) : text(name) {}
    const char* text;
};

// One query read row by row with its columns by name, on its own statement, which it finishes when it
// leaves scope (also on an early return). A name is "column" or, where a join yields two columns of
// that name, "table.column" with the table's own name (or the column is named with AS in the query).
// Each name is looked up once per query; later rows read the column found then. A name the query
// does not have, or has twice, is an error: the read gives 0 or "", the error text names it (also on
// stderr), and the reader stops: Next answers false and Failed true.
//   DbRows rows(gDB, "SELECT * FROM Kunden WHERE ID=?;", {id});
//   while (rows.Next()) name = rows.Text("name");
//   if (rows.Failed()) DB_ShowError("...");
class DbRows {
public:
    DbRows(DbHandle db, const std::string& sql, const DbParams& params = {});
    ~DbRows();
    DbRows(const DbRows&) = delete;
    DbRows& operator=(const DbRows&) = delete;

    // The next row; false after the last one and on any failure.
    bool Next();
    // True when the query could not be prepared, a step failed or a column name was wrong.
    bool Failed() const;

    std::string Text(DbName column);
    // The same into a string that keeps its memory, for lists loaded again and again.
    void TextInto(DbName column, std::string& text);
    int64_t Int(DbName column);
    double Double(DbName column);
    std::vector<uint8_t> Blob(DbName column);
    // NULL reads as "" or 0 above; this tells it apart.
    bool IsNull(DbName column);
    // A text value: not NULL, a number or a blob.
    bool IsText(DbName column);

private:
    struct State;
    // The column index of the current row for a name; -1 after an error.
    int Column(DbName column);
    std::unique_ptr<State> state_;
};

// Runs exactly one statement with its parameters to completion; false on failure (error text set).
// A text with more than one statement is refused before anything runs.
bool DB_Update(DbHandle db, const std::string& sql, const DbParams& params = {});
// Runs a script of several statements (the init file, the schema update) in one transaction:
// all or nothing. false on failure, with the error text of the failing statement.
bool DB_RunScript(DbHandle db, const std::string& script);
// Explicit transactions for writes that change several rows.
bool DB_Begin(DbHandle db);
// DB_Begin that fails at once (busy) while another connection writes, instead of waiting for it.
bool DB_BeginWithoutWaiting(DbHandle db);
bool DB_Commit(DbHandle db);
void DB_Rollback(DbHandle db);
// A savepoint: its own transaction when none runs, else nested in the caller's, so that a write of
// several rows is all or nothing either way. The name is a fixed identifier of the caller.
bool DB_BeginSavepoint(DbHandle db, const char* name);
bool DB_ReleaseSavepoint(DbHandle db, const char* name);
// Undoes everything since the savepoint and ends it; the error text of the failure stays.
void DB_RollbackSavepoint(DbHandle db, const char* name);
// Runs action once the transaction open on db ends through these calls or DB_Close: committed is true
// only when it was committed. Without an open transaction it runs at once (true; false without a
// connection). For files that must follow the rows written with them.
void DB_OnTransactionEnd(DbHandle db, std::function<void(bool committed)> action);
// Rows changed by the last INSERT, UPDATE or DELETE on the connection.
int64_t DB_ChangedRows(DbHandle db);

// The text of the last database failure on the calling thread; a full, read-only, locked or busy
// database and a file that cannot be opened are named in German.
std::string DB_ErrorText();
// The "DB Fehler" box: text, a line break, then DB_ErrorText().
void DB_ShowError(const std::string& text);
// The statement at which the last failing DB_RunScript on the calling thread stopped.
std::string DB_ScriptFailedStatement();

// Helpers.
std::string DB_SqlText(const std::string& text);     // trim blanks, double every "'"
std::string DB_SqlGadgetText(int gadget);             // the gadget's text, as DB_SqlText
int64_t DB_LastInsertID(DbHandle db);
// Appends the column of every row to the list. True when the query ran to its end, also without
// rows; false when it could not be prepared or a step failed: then the "DB Fehler" box was shown and
// the list is unchanged, so that a failure is never taken for an empty result.
bool DB_QueryIdList(DbHandle db, const std::string& sql, int column, std::list<int64_t>& list,
                    const DbParams& params = {});
// The same with the column by name.
bool DB_QueryIdList(DbHandle db, const std::string& sql, DbName column, std::list<int64_t>& list,
                    const DbParams& params = {});
int DB_CacheColumnCount(const std::string& table);
int DB_GetColumnCount(const std::string& table);

// Connections (opened by OpenDatabases).
extern DbHandle gDB;
extern DbHandle gThumbDB;
extern DbHandle gPreviewThreadDB;
extern DbHandle gPreviewThreadThumbDB;
extern std::map<std::string, int> gColumnCountCache;
