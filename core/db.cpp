/*
 * Wraps SQLite behind numeric handles, which a registry shared by all threads maps to connections.
 * Rows are read in two ways: through the one current query a connection holds (DB_Query, then
 * DB_NextRow before each row, then the getters by column number), or through a DbRows object,
 * which has its own statement and finds columns by name. Writes, scripts and id lists use
 * short-lived statements of their own and leave the current query alone. Failures put a text into
 * a per-thread variable, to be read before the next failure replaces it. Actions waiting for the
 * end of a transaction are run by the functions that end it.
 */
#include "core/db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"

// 0 stands for no connection; OpenConnection gives out numbers from 1 upwards.
DbHandle gDB = 0;
DbHandle gThumbDB = 0;
DbHandle gPreviewThreadDB = 0;
DbHandle gPreviewThreadThumbDB = 0;
std::map<std::string, int> gColumnCountCache;

namespace {

// The longest wait for a lock held by another connection, 20 seconds, before a statement fails as
// busy.
constexpr int kBusyTimeoutMs = 20000;

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// sqlite3_close_v2 also accepts a connection with unfinished statements: if a DbRows outlives
// DB_Close, SQLite frees the connection when that last statement is finalized.
struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// One open connection with its current query. Members are destroyed in reverse order, so the query
// is finalized before the connection closes.
struct Connection {
    std::unique_ptr<sqlite3, ConnectionCloser> db;
    // One per connection: the next DB_Query replaces it, so nested reading loops on one connection
    // need DbRows for the inner query.
    Statement query;
    // The getters read columns only while this is true, as SQLite leaves column values undefined
    // without a row.
    bool queryOnRow = false;
    // Tells a reading loop that broke off from one that reached its end. DB_Finish leaves it set,
    // so it can still be asked for afterwards.
    bool queryStepFailed = false;
    // Run once the open transaction ends (DB_OnTransactionEnd).
    std::vector<std::function<void(bool committed)>> onTransactionEnd;
};

// The preview worker opens and uses its own connections, so the registry is shared between threads;
// each connection itself is used by one thread only.
std::mutex gConnectionsMutex;
// The lock covers finding, adding and removing entries, not the use of a connection. The pointers
// FindConnection hands out are good until DB_Close removes the entry.
std::map<DbHandle, std::unique_ptr<Connection>> gConnections;
DbHandle gLastHandle = 0;

// Counts the closes: a thread's remembered connection is good while no connection was closed since.
std::atomic<uint64_t> gCloseCount{0};

// Per thread, so an error in the worker does not replace the text the interface is about to show.
// Success does not clear it: it means something only after a call that failed.
thread_local std::string tErrorText;
thread_local std::string tScriptFailedStatement;

// The connection this thread used last: every column of a row asks for it again, and the registry's
// lock and map cost more than reading the column.
struct RememberedConnection {
    DbHandle handle = 0;
    Connection* connection = nullptr;
    // The value of gCloseCount when the pointer was looked up; a different value now makes the
    // pointer unusable.
    uint64_t closeCount = 0;
};
thread_local RememberedConnection tRemembered;

// The quick path needs no lock: same handle, and no close since. If the count was 3 at the lookup
// and another connection is closed, it is 4, so the next call goes through the map once and
// remembers 4. A closed handle fails the same test and is then missing from the map.
Connection* FindConnection(DbHandle handle) {
    const uint64_t closes = gCloseCount.load(std::memory_order_acquire);
    if (handle != 0 && tRemembered.handle == handle && tRemembered.closeCount == closes) return tRemembered.connection;
    std::lock_guard<std::mutex> lock(gConnectionsMutex);
    auto it = gConnections.find(handle);
    if (it == gConnections.end()) return nullptr;
    // Handles are never given out twice, so only a close can make the remembered one wrong.
    tRemembered = {handle, it->second.get(), gCloseCount.load(std::memory_order_relaxed)};
    return it->second.get();
}

void SetError(const std::string& text) { tErrorText = text; }

// The reasons a user can act on read in German; every other text stays as SQLite gives it.
std::string ErrorText(int code, const char* english) {
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
    // which is SQLITE_BUSY.
    switch (code & 0xFF) {
    case SQLITE_FULL: return "Die Datenbank oder der Datenträger ist voll.";
    case SQLITE_READONLY: return "Die Datenbank ist schreibgeschützt: Änderungen können nicht gespeichert werden.";
    case SQLITE_BUSY: return "Die Datenbank wird gerade an einem anderen Arbeitsplatz geändert und ist gesperrt.";
    case SQLITE_LOCKED: return "Eine Tabelle der Datenbank ist gerade gesperrt.";
    case SQLITE_CANTOPEN: return "Die Datenbank-Datei konnte nicht geöffnet werden.";
    default: return english ? english : sqlite3_errstr(code);
    }
}

// Call it directly after the failed SQLite call, since the connection describes only its most
// recent one.
void SetErrorFrom(sqlite3* db) { tErrorText = ErrorText(sqlite3_extended_errcode(db), sqlite3_errmsg(db)); }

bool IsBlankOrSemicolon(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == ';';
}

// The statement that begins at text (after blanks and empty statements): up to the first ";" that
// completes it, or the rest of the text.
std::string StatementAt(const char* text) {
    while (*text && IsBlankOrSemicolon(*text)) ++text;
    const std::string rest(text);
    // A semicolon inside a string literal or a trigger body does not end the statement. For
    // "INSERT INTO a VALUES('x;y');" the first candidate stops within the literal and is not
    // complete; the second is the whole statement.
    for (size_t end = rest.find(';'); end != std::string::npos; end = rest.find(';', end + 1)) {
        const std::string candidate = rest.substr(0, end + 1);
        if (sqlite3_complete(candidate.c_str())) return candidate;
    }
    // Reached when the last statement has no closing semicolon: the rest is returned without its
    // trailing blanks.
    size_t last = rest.find_last_not_of(" \t\r\n");
    return last == std::string::npos ? "" : rest.substr(0, last + 1);
}

// True when nothing but blanks, semicolons and comments follows the first statement.
bool NothingRunsAfter(sqlite3* db, const char* tail) {
    while (*tail && IsBlankOrSemicolon(*tail)) ++tail;
    // Comments are recognised by letting SQLite compile the tail: a piece holding only comments
    // gives SQLITE_OK and no statement. Nothing is executed by this.
    while (*tail) {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, -1, &raw, &next);
        Statement statement(raw);
        // Text that does not compile counts as a further statement too, so it leads to refusal
        // instead of being ignored.
        if (rc != SQLITE_OK || statement) return false;
        // Without progress the loop would not end.
        if (next == nullptr || next == tail) return true;
        tail = next;
    }
    return true;
}

// How long SQLite may read the bound texts and blobs: only while the call that bound them runs
// (no copy), or beyond it, for a query whose rows are read later.
enum class ParamLife { Call, Statement };

bool BindParams(sqlite3* db, sqlite3_stmt* statement, const DbParams& params, ParamLife life) {
    // DB_Update steps and finalizes while its params still exist, so pointers are enough. The
    // caller of DB_Query may pass a temporary that is gone before the first DB_NextRow, so SQLite
    // has to copy.
    const sqlite3_destructor_type keep = life == ParamLife::Call ? SQLITE_STATIC : SQLITE_TRANSIENT;
    const int expected = sqlite3_bind_parameter_count(statement);
    // SQLite would read a parameter left unbound as NULL without any error, so a wrong count is
    // refused here. A numbered or named parameter used twice in the statement counts once.
    if (static_cast<int>(params.size()) != expected) {
        SetError("Die Anweisung erwartet " + std::to_string(expected) + " Parameter, übergeben wurden " +
                 std::to_string(params.size()) + ".");
        return false;
    }
    for (int i = 0; i < expected; ++i) {
        // SQLite numbers parameters from 1, the vector from 0.
        const int index = i + 1;
        const DbValue& value = params[i];
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(value)) {
            rc = sqlite3_bind_null(statement, index);
        } else if (const int64_t* number = std::get_if<int64_t>(&value)) {
            rc = sqlite3_bind_int64(statement, index, *number);
        } else if (const double* real = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(statement, index, *real);
        } else if (const std::string* text = std::get_if<std::string>(&value)) {
            // The explicit length keeps zero bytes inside the text. An empty string still has a
            // non-null data pointer, so it is stored as '' and not as NULL.
            rc = sqlite3_bind_text64(statement, index, text->data(), text->size(), keep, SQLITE_UTF8);
        } else if (const DbBlob* blob = std::get_if<DbBlob>(&value)) {
            // A zero-length blob bound from an empty buffer would read back as NULL.
            rc = blob->bytes.empty()
                     ? sqlite3_bind_zeroblob(statement, index, 0)
                     : sqlite3_bind_blob64(statement, index, blob->bytes.data(), blob->bytes.size(), keep);
        }
        if (rc != SQLITE_OK) {
            SetErrorFrom(db);
            return false;
        }
    }
    return true;
}

// Prepares exactly one statement with its parameters; a text with a second statement is refused.
Statement PrepareOne(sqlite3* db, const std::string& sql, const DbParams& params, ParamLife life) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // The length includes the terminating zero, which spares SQLite a copy of the text.
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()) + 1, &raw, &tail) != SQLITE_OK) {
        SetErrorFrom(db);
        return nullptr;
    }
    Statement statement(raw);
    // SQLITE_OK without a statement means that the text held only blanks or comments.
    if (!statement) {
        SetError("Die SQL-Anweisung ist leer.");
        return nullptr;
    }
    // Checked before anything is stepped, so a refused text has had no effect at all.
    if (tail && !NothingRunsAfter(db, tail)) {
        SetError("Der Text enthält mehr als eine SQL-Anweisung; sie wurde nicht ausgeführt: [" + sql + "]");
        return nullptr;
    }
    if (!BindParams(db, statement.get(), params, life)) return nullptr;
    return statement;
}

bool RunToEnd(sqlite3* db, sqlite3_stmt* statement) {
    for (;;) {
        int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) return true;
        if (rc != SQLITE_ROW) {
            SetErrorFrom(db);
            return false;
        }
    }
}

bool Execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // ErrorText copies the message, which SQLite allocated, so it can be freed on the next line.
    SetError(ErrorText(sqlite3_extended_errcode(db), message ? message : sqlite3_errmsg(db)));
    sqlite3_free(message);
    return false;
}

// The current query's statement when it stands on a row and the column exists.
sqlite3_stmt* RowColumn(DbHandle handle, int column) {
    Connection* connection = FindConnection(handle);
    if (!connection || !connection->query || !connection->queryOnRow) return nullptr;
    if (column < 0 || column >= sqlite3_column_count(connection->query.get())) return nullptr;
    return connection->query.get();
}

// Unlike RowColumn it needs no current row: names and declared types are known once the query is
// prepared.
sqlite3_stmt* PreparedColumn(DbHandle handle, int column) {
    Connection* connection = FindConnection(handle);
    if (!connection || !connection->query) return nullptr;
    if (column < 0 || column >= sqlite3_column_count(connection->query.get())) return nullptr;
    return connection->query.get();
}

// SQLite gives null where there is no text, such as the declared type of an expression, and a
// std::string must not be built from null.
std::string CText(const char* text) { return text ? text : ""; }

}  // namespace

namespace {

DbHandle OpenConnection(const std::string& file, int flags) {
    std::error_code error;
    // Only an existing regular file is opened; a new one has to be made by DB_CreateFile first.
    // The error argument keeps the check from throwing.
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
        SetError(ErrorText(SQLITE_CANTOPEN, nullptr));
        return 0;
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | flags, nullptr);
    // SQLite usually hands out a connection object even when opening fails. Taking ownership
    // before looking at rc closes it on that path too, after its message was read.
    std::unique_ptr<sqlite3, ConnectionCloser> db(raw);
    if (rc != SQLITE_OK) {
        SetError(db ? ErrorText(sqlite3_extended_errcode(db.get()), sqlite3_errmsg(db.get())) : ErrorText(rc, nullptr));
        return 0;
    }
    // Set before the first statement, so that the schema read below already waits for a lock.
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // SQLite reads the file lazily; reading the schema here makes a file that is no database fail now.
    if (!Execute(db.get(), "SELECT count(*) FROM sqlite_master;")) return 0;

    auto connection = std::make_unique<Connection>();
    connection->db = std::move(db);
    // Only a connection that passed every check is registered, so a failed opening uses up no
    // handle.
    std::lock_guard<std::mutex> lock(gConnectionsMutex);
    const DbHandle handle = ++gLastHandle;
    gConnections[handle] = std::move(connection);
    return handle;
}

}  // namespace

DbHandle DB_Open(const std::string& file) { return OpenConnection(file, 0); }

// SQLite then leaves out its own locking of the connection, so no two threads may use this handle
// at the same time.
DbHandle DB_OpenForOneThread(const std::string& file) { return OpenConnection(file, SQLITE_OPEN_NOMUTEX); }

bool DB_CreateFile(const std::string& file) {
    if (file.empty()) {
        SetError("Kein Dateiname angegeben.");
        return false;
    }
    // Without O_TRUNC an existing file keeps its content. An empty file, new or already there, is
    // accepted, and SQLite opens it as a database without tables.
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(std::string(std::strerror(errno)) + " [" + file + "]");
        return false;
    }
    struct stat info {};
    const bool statOk = fstat(fd, &info) == 0;
    close(fd);
    // Never empty a file that holds data.
    if (!statOk || info.st_size > 0) {
        SetError("Die Datei ist nicht leer [" + file + "]");
        return false;
    }
    return true;
}

void DB_Close(DbHandle db) {
    // Declared outside the block so that the waiting actions and the closing itself happen after
    // the lock is released. The mutex is not recursive: an action that looked up any connection
    // under it would block. By then the closed handle is no longer found.
    std::unique_ptr<Connection> closing;
    {
        std::lock_guard<std::mutex> lock(gConnectionsMutex);
        auto it = gConnections.find(db);
        // An unknown handle, 0, or one closed before is ignored.
        if (it == gConnections.end()) return;
        closing = std::move(it->second);
        gConnections.erase(it);
        // Under the lock: a thread that looks the handle up afterwards sees the new count.
        gCloseCount.fetch_add(1, std::memory_order_acq_rel);
    }
    // Closing rolls an open transaction back.
    for (auto& action : closing->onTransactionEnd) action(false);
}

bool DB_IsOpen(DbHandle db) { return FindConnection(db) != nullptr; }

bool DB_Query(DbHandle db, const std::string& sql, const DbParams& params) {
    Connection* connection = FindConnection(db);
    if (!connection) {
        SetError("Keine offene Datenbankverbindung.");
        return false;
    }
    // The old query goes first, even if the new text then fails to prepare. After success no row
    // is current yet; DB_NextRow has to be called before a getter.
    connection->query.reset();
    connection->queryOnRow = false;
    connection->queryStepFailed = false;
    connection->query = PrepareOne(connection->db.get(), sql, params, ParamLife::Statement);
    return connection->query != nullptr;
}

// Once it has returned false, do not call it again without a new DB_Query: SQLite starts a
// finished statement over from its first row.
bool DB_NextRow(DbHandle db) {
    Connection* connection = FindConnection(db);
    if (!connection || !connection->query) return false;
    int rc = sqlite3_step(connection->query.get());
    connection->queryOnRow = rc == SQLITE_ROW;
    connection->queryStepFailed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    if (connection->queryStepFailed) SetErrorFrom(connection->db.get());
    return connection->queryOnRow;
}

// Ask after DB_NextRow returned false, to tell an error from the end of the rows. A query that
// could not be prepared is reported by the result of DB_Query, not here.
bool DB_QueryFailed(DbHandle db) {
    Connection* connection = FindConnection(db);
    return connection && connection->queryStepFailed;
}

// Worth calling when a loop stops early: outside a transaction, a SELECT left half read keeps its
// read lock on the database.
void DB_Finish(DbHandle db) {
    Connection* connection = FindConnection(db);
    if (!connection) return;
    connection->query.reset();
    connection->queryOnRow = false;
}

std::string DB_GetText(DbHandle db, int column) {
    sqlite3_stmt* statement = RowColumn(db, column);
    if (!statement) return "";
    // The text is fetched before its byte count, as fetching may convert the value: a stored
    // number 42 becomes the text "42", and the count is then 2.
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (!text) return "";
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column));
}

// Does the same as DB_GetText but reuses the memory of out, for loops over many rows.
void DB_GetTextInto(DbHandle db, int column, std::string& out) {
    sqlite3_stmt* statement = RowColumn(db, column);
    const unsigned char* text = statement ? sqlite3_column_text(statement, column) : nullptr;
    if (!text) {
        out.clear();
        return;
    }
    out.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

int64_t DB_GetInt(DbHandle db, int column) {
    sqlite3_stmt* statement = RowColumn(db, column);
    // SQLite converts other types: NULL gives 0 and the text "12abc" gives 12. Since a missing row
    // or column gives 0 as well, use DB_IsNull where the difference matters.
    return statement ? sqlite3_column_int64(statement, column) : 0;
}

double DB_GetDouble(DbHandle db, int column) {
    sqlite3_stmt* statement = RowColumn(db, column);
    return statement ? sqlite3_column_double(statement, column) : 0.0;
}

std::vector<uint8_t> DB_GetBlob(DbHandle db, int column) {
    sqlite3_stmt* statement = RowColumn(db, column);
    if (!statement) return {};
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, column));
    // A blob of length zero also comes back as a null pointer, so it looks like NULL here;
    // DB_IsNull tells them apart.
    if (!bytes) return {};
    return std::vector<uint8_t>(bytes, bytes + sqlite3_column_bytes(statement, column));
}

bool DB_IsNull(DbHandle db, int column) {
    sqlite3_stmt* statement = RowColumn(db, column);
    // No row or no such column counts as NULL.
    return !statement || sqlite3_column_type(statement, column) == SQLITE_NULL;
}

int DB_ColumnCount(DbHandle db) {
    Connection* connection = FindConnection(db);
    return connection && connection->query ? sqlite3_column_count(connection->query.get()) : 0;
}

std::string DB_ColumnName(DbHandle db, int column) {
    sqlite3_stmt* statement = PreparedColumn(db, column);
    return statement ? CText(sqlite3_column_name(statement, column)) : "";
}

std::string DB_ColumnType(DbHandle db, int column) {
    sqlite3_stmt* statement = PreparedColumn(db, column);
    return statement ? CText(sqlite3_column_decltype(statement, column)) : "";
}

bool DB_Update(DbHandle db, const std::string& sql, const DbParams& params) {
    Connection* connection = FindConnection(db);
    if (!connection) {
        SetError("Keine offene Datenbankverbindung.");
        return false;
    }
    // The statement is finalized on return, so the connection's current query can go on being read
    // around this call.
    Statement statement = PrepareOne(connection->db.get(), sql, params, ParamLife::Call);
    return statement && RunToEnd(connection->db.get(), statement.get());
}

// The script must not contain its own BEGIN or COMMIT: a BEGIN fails inside the transaction opened
// here, and a COMMIT ends it early, so that what ran before it can no longer be undone.
bool DB_RunScript(DbHandle db, const std::string& script) {
    tScriptFailedStatement.clear();
    Connection* connection = FindConnection(db);
    if (!connection) {
        SetError("Keine offene Datenbankverbindung.");
        return false;
    }
    sqlite3* handle = connection->db.get();
    // Inside a caller's transaction the script becomes a savepoint, so it is still all or nothing.
    const bool nested = sqlite3_get_autocommit(handle) == 0;
    if (!Execute(handle, nested ? "SAVEPOINT orvane_script;" : "BEGIN IMMEDIATE;")) return false;

    const char* rest = script.c_str();
    bool ok = true;
    // Each statement is compiled only after the previous one ran, so a script may create a table
    // and fill it in the next statement.
    while (*rest) {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        int rc = sqlite3_prepare_v2(handle, rest, -1, &raw, &next);
        Statement statement(raw);
        const char* end = next ? next : rest + std::strlen(rest);
        if (rc != SQLITE_OK || (statement && !RunToEnd(handle, statement.get()))) {
            // When stepping failed, RunToEnd has already set the text.
            if (rc != SQLITE_OK) SetErrorFrom(handle);
            tScriptFailedStatement = StatementAt(rest);
            ok = false;
            break;
        }
        // Stops when SQLite consumed nothing, which would otherwise repeat for ever.
        if (end == rest) break;
        rest = end;
    }
    if (ok) {
        // A COMMIT can fail with the transaction still open, for example while the database is
        // locked; the code below then rolls it back.
        if (Execute(handle, nested ? "RELEASE orvane_script;" : "COMMIT;")) return true;
        tScriptFailedStatement = nested ? "RELEASE" : "COMMIT";
    }
    // The statements that clean up may fail as well and would replace the reason the caller needs.
    const std::string failure = tErrorText;
    if (nested) {
        // ROLLBACK TO undoes the changes but leaves the savepoint in place; only the RELEASE after
        // it removes it. The caller's transaction stays open with its earlier changes.
        Execute(handle, "ROLLBACK TO orvane_script;");
        Execute(handle, "RELEASE orvane_script;");
    } else if (sqlite3_get_autocommit(handle) == 0) {
        // Some errors make SQLite roll back by itself, and a ROLLBACK without an open transaction
        // would be an error.
        Execute(handle, "ROLLBACK;");
    }
    tErrorText = failure;
    return false;
}

// Once no transaction is open any more, runs what waited for its end; committed tells whether the
// statement that ended it committed.
static void EndOfTransaction(Connection* connection, bool committed) {
    // Autocommit off means that a transaction is still open, as after releasing an inner
    // savepoint: the actions go on waiting.
    if (sqlite3_get_autocommit(connection->db.get()) == 0 || connection->onTransactionEnd.empty()) return;
    // Moved out before running, because an action may begin a transaction and register new
    // actions, which would change the list during the loop.
    std::vector<std::function<void(bool)>> actions = std::move(connection->onTransactionEnd);
    connection->onTransactionEnd.clear();
    const std::string kept = tErrorText;
    for (auto& action : actions) action(committed);
    tErrorText = kept;
}

// Runs one transaction statement on an open connection.
static bool ExecuteOnConnection(DbHandle db, const char* sql, bool commits) {
    Connection* connection = FindConnection(db);
    if (!connection) {
        SetError("Keine offene Datenbankverbindung.");
        return false;
    }
    // After a BEGIN or an inner RELEASE a transaction is still open, so EndOfTransaction does
    // nothing. If COMMIT fails and leaves it open, the actions stay queued for the next attempt or
    // the rollback.
    const bool ok = Execute(connection->db.get(), sql);
    // A failed COMMIT may have rolled the transaction back (a full disk, say).
    EndOfTransaction(connection, commits && ok);
    return ok;
}

// IMMEDIATE takes the write lock at once, so a conflict with another writer shows here and not
// halfway through the changes.
bool DB_Begin(DbHandle db) { return ExecuteOnConnection(db, "BEGIN IMMEDIATE;", false); }

bool DB_BeginWithoutWaiting(DbHandle db) {
    Connection* connection = FindConnection(db);
    if (!connection) {
        SetError("Keine offene Datenbankverbindung.");
        return false;
    }
    // With a timeout of 0 a locked database fails at once as busy. The usual wait is restored
    // before returning, whatever the result, since the setting belongs to the connection and not
    // to the statement.
    sqlite3_busy_timeout(connection->db.get(), 0);
    const bool ok = Execute(connection->db.get(), "BEGIN IMMEDIATE;");
    sqlite3_busy_timeout(connection->db.get(), kBusyTimeoutMs);
    return ok;
}

bool DB_Commit(DbHandle db) { return ExecuteOnConnection(db, "COMMIT;", true); }

void DB_Rollback(DbHandle db) {
    Connection* connection = FindConnection(db);
    if (!connection) return;
    // SQLite may have ended the transaction itself after an error. The actions are still run below
    // in that case, and the error text is kept, so a caller can roll back first and report the
    // original reason afterwards.
    if (sqlite3_get_autocommit(connection->db.get()) == 0) {
        const std::string kept = tErrorText;
        Execute(connection->db.get(), "ROLLBACK;");
        tErrorText = kept;
    }
    EndOfTransaction(connection, false);
}

// The name goes into the SQL unquoted, so it must be a plain identifier. Outside a transaction the
// savepoint opens one itself.
bool DB_BeginSavepoint(DbHandle db, const char* name) {
    return ExecuteOnConnection(db, ("SAVEPOINT " + std::string(name) + ";").c_str(), false);
}

// Releasing a savepoint that opened the transaction commits it and runs the waiting actions with
// true; an inner one only joins its changes to the outer transaction.
bool DB_ReleaseSavepoint(DbHandle db, const char* name) {
    return ExecuteOnConnection(db, ("RELEASE " + std::string(name) + ";").c_str(), true);
}

void DB_RollbackSavepoint(DbHandle db, const char* name) {
    Connection* connection = FindConnection(db);
    if (!connection) return;
    const std::string kept = tErrorText;
    Execute(connection->db.get(), ("ROLLBACK TO " + std::string(name) + ";").c_str());
    Execute(connection->db.get(), ("RELEASE " + std::string(name) + ";").c_str());
    tErrorText = kept;
    // Only a savepoint that opened the transaction ends it here. Otherwise actions registered
    // since the savepoint wait on and are told how the outer transaction ends.
    EndOfTransaction(connection, false);
}

void DB_OnTransactionEnd(DbHandle db, std::function<void(bool committed)> action) {
    Connection* connection = FindConnection(db);
    // Without an open transaction each change is already committed by itself, so the action runs
    // at once with true; without a connection it runs with false.
    if (!connection || sqlite3_get_autocommit(connection->db.get()) != 0) {
        action(connection != nullptr);
        return;
    }
    connection->onTransactionEnd.push_back(std::move(action));
}

// Counts the rows of the latest INSERT, UPDATE or DELETE on this connection, without those changed
// by triggers, so read it before the next such statement.
int64_t DB_ChangedRows(DbHandle db) {
    Connection* connection = FindConnection(db);
    return connection ? sqlite3_changes64(connection->db.get()) : 0;
}

// Appends this thread's last error text, so call it before another database call can fail and
// replace that text.
void DB_ShowError(const std::string& text) {
    gui::MessageRequester("DB Fehler", text + "\r" + DB_ErrorText(), gui::MB_ICONERROR);
}

std::string DB_ErrorText() { return tErrorText; }

std::string DB_ScriptFailedStatement() { return tScriptFailedStatement; }

// Trims spaces at both ends and doubles single quotes: "  it's " becomes "it''s". The enclosing
// quotes are not added; the caller's SQL has to supply them.
std::string DB_SqlText(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(' ');
    std::string quoted;
    quoted.reserve(last - first + 8);
    for (size_t i = first; i <= last; ++i) {
        quoted += text[i];
        if (text[i] == '\'') quoted += '\'';
    }
    return quoted;
}

std::string DB_SqlGadgetText(int gadget) { return DB_SqlText(gui::GetGadgetText(gadget)); }

int64_t DB_LastInsertID(DbHandle db) {
    // The connection's own value is what "SELECT last_insert_rowid()" reads, and asking for it this
    // way leaves the caller's current query alone.
    Connection* connection = FindConnection(db);
    return connection ? sqlite3_last_insert_rowid(connection->db.get()) : 0;
}

bool DB_QueryIdList(DbHandle db, const std::string& sql, int column, std::list<int64_t>& list,
                    const DbParams& params) {
    Connection* connection = FindConnection(db);
    bool ok = false;
    std::list<int64_t> rows;
    if (!connection) {
        SetError("Keine offene Datenbankverbindung.");
    } else if (Statement statement = PrepareOne(connection->db.get(), sql, params, ParamLife::Call)) {
        // A column number outside the result is no error: the list then gets a 0 for each row.
        const bool columnExists = column >= 0 && column < sqlite3_column_count(statement.get());
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
            rows.push_back(columnExists ? sqlite3_column_int64(statement.get(), column) : 0);
        ok = rc == SQLITE_DONE;
        if (!ok) SetErrorFrom(connection->db.get());
    }
    // The statement is already finalized here, so the query holds no lock while the message waits
    // for the user.
    if (!ok) {
        DB_ShowError("Der Request [" + sql + "] konnte nicht ausgeführt werden.");
        return false;
    }
    // Rows are added only after a complete read, behind what the list held; after a failure the
    // list is unchanged.
    list.splice(list.end(), rows);
    return true;
}

bool DB_QueryIdList(DbHandle db, const std::string& sql, DbName column, std::list<int64_t>& list,
                    const DbParams& params) {
    // Here an unknown or ambiguous name is a failure, unlike a wrong number in the version above.
    // It shows only when there is a row to read, as an empty result asks for no column.
    std::list<int64_t> rows;
    DbRows query(db, sql, params);
    while (query.Next()) rows.push_back(query.Int(column));
    if (query.Failed()) {
        DB_ShowError("Der Request [" + sql + "] konnte nicht ausgeführt werden.");
        return false;
    }
    list.splice(list.end(), rows);
    return true;
}

// Each object owns its statement, so several can be read in turn on one connection, and DB_Query
// does not disturb them.
struct DbRows::State {
    sqlite3* db = nullptr;
    Statement statement;
    bool onRow = false;
    // Stays set once it is set: Next then returns false and the getters give their defaults.
    bool failed = false;
    // The names in the order the code reads them, each with the column found at its first read.
    struct Found {
        // Only the pointer is kept, so the name's text must live as long as the DbRows object, as
        // a string literal does.
        const char* name;
        int index;
    };
    std::vector<Found> found;
    size_t nextFound = 0;
};

namespace {

// Ignores the case of ASCII letters. The null test is needed because a column computed by an
// expression has no table name.
bool SameName(const char* a, const char* b) { return a && b && sqlite3_stricmp(a, b) == 0; }

// The column of the statement that the name denotes; -1 with the error text set when there is none
// or more than one.
int FindColumn(sqlite3_stmt* statement, const char* name) {
    const int count = sqlite3_column_count(statement);
    int found = -1;
    int matches = 0;
    for (int i = 0; i < count; ++i) {
        if (SameName(sqlite3_column_name(statement, i), name)) {
            found = i;
            ++matches;
        }
    }
    // Tried only when no column bears the whole name. With two columns ID from a join of adresse
    // and projekt, "ID" matches twice and fails, while "projekt.ID" matches one. The part before
    // the last dot is compared with the real table name, not with an alias from the query.
    const char* dot = std::strrchr(name, '.');
    if (matches == 0 && dot) {
        const std::string table(name, dot);
        for (int i = 0; i < count; ++i) {
            if (SameName(sqlite3_column_name(statement, i), dot + 1) &&
                SameName(sqlite3_column_table_name(statement, i), table.c_str())) {
                found = i;
                ++matches;
            }
        }
    }
    if (matches == 1) return found;
    const std::string sql = CText(sqlite3_sql(statement));
    SetError(matches == 0 ? "Die Abfrage liefert keine Spalte [" + std::string(name) + "]: [" + sql + "]"
                          : "Die Abfrage liefert die Spalte [" + std::string(name) +
                                "] mehrmals; der Tabellenname fehlt: [" + sql + "]");
    std::fprintf(stderr, "db: %s\n", tErrorText.c_str());
    return -1;
}

}  // namespace

DbRows::DbRows(DbHandle db, const std::string& sql, const DbParams& params) : state_(std::make_unique<State>()) {
    Connection* connection = FindConnection(db);
    if (!connection) {
        SetError("Keine offene Datenbankverbindung.");
        // Marks the object unusable, so that Next does not step the statement that was not
        // prepared.
        state_->failed = true;
        return;
    }
    state_->db = connection->db.get();
    // The parameters are copied, since rows are read after the constructor's arguments may be
    // gone.
    state_->statement = PrepareOne(state_->db, sql, params, ParamLife::Statement);
    state_->failed = !state_->statement;
}

// Defined here because State is complete only in this file, and deleting it needs the complete
// type.
DbRows::~DbRows() = default;

bool DbRows::Next() {
    State& s = *state_;
    s.onRow = false;
    if (s.failed) return false;
    const int rc = sqlite3_step(s.statement.get());
    if (rc == SQLITE_ROW) {
        s.onRow = true;
        // Each row starts again with the name that was read first.
        s.nextFound = 0;
        return true;
    }
    // The end of the rows is not remembered as a failure; as with DB_NextRow, a further call after
    // it would start the query over.
    if (rc != SQLITE_DONE) {
        SetErrorFrom(s.db);
        s.failed = true;
    }
    return false;
}

bool DbRows::Failed() const { return state_->failed; }

int DbRows::Column(DbName column) {
    State& s = *state_;
    if (s.failed) return -1;
    // Rows are read field by field in the same order, so the next name is almost always the one
    // after the last.
    int index = -1;
    // Addresses are compared, not letters. If a loop reads ID and then name, the first row looks
    // both up by text and fills found; from the second row on, each read hits here at positions 0
    // and 1.
    if (s.nextFound < s.found.size() && s.found[s.nextFound].name == column.text) {
        index = s.found[s.nextFound++].index;
    } else {
        // Reads in another order are searched for here, and the expected position moves behind the
        // one found.
        for (size_t i = 0; i < s.found.size() && index < 0; ++i) {
            if (s.found[i].name == column.text) {
                index = s.found[i].index;
                s.nextFound = i + 1;
            }
        }
    }
    if (index < 0) {
        index = FindColumn(s.statement.get(), column.text);
        if (index < 0) {
            // A wrong name ends the whole read: Next returns false and Failed reports it, so a
            // loop does not go on with default values.
            s.failed = true;
            s.onRow = false;
            return -1;
        }
        s.found.push_back({column.text, index});
        s.nextFound = s.found.size();
    }
    // A column that exists still gives -1 before the first Next and after the last row, so the
    // getters return their defaults.
    return s.onRow ? index : -1;
}

std::string DbRows::Text(DbName column) {
    const int index = Column(column);
    if (index < 0) return "";
    sqlite3_stmt* statement = state_->statement.get();
    const unsigned char* text = sqlite3_column_text(statement, index);
    if (!text) return "";
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, index));
}

void DbRows::TextInto(DbName column, std::string& text) {
    const int index = Column(column);
    sqlite3_stmt* statement = state_->statement.get();
    // Column must succeed before the statement is touched, as the statement is null when preparing
    // failed.
    const unsigned char* value = index < 0 ? nullptr : sqlite3_column_text(statement, index);
    if (!value) {
        text.clear();
        return;
    }
    text.assign(reinterpret_cast<const char*>(value), static_cast<size_t>(sqlite3_column_bytes(statement, index)));
}

int64_t DbRows::Int(DbName column) {
    const int index = Column(column);
    return index < 0 ? 0 : sqlite3_column_int64(state_->statement.get(), index);
}

double DbRows::Double(DbName column) {
    const int index = Column(column);
    return index < 0 ? 0.0 : sqlite3_column_double(state_->statement.get(), index);
}

std::vector<uint8_t> DbRows::Blob(DbName column) {
    const int index = Column(column);
    if (index < 0) return {};
    sqlite3_stmt* statement = state_->statement.get();
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, index));
    if (!bytes) return {};
    return std::vector<uint8_t>(bytes, bytes + sqlite3_column_bytes(statement, index));
}

bool DbRows::IsNull(DbName column) {
    const int index = Column(column);
    return index < 0 || sqlite3_column_type(state_->statement.get(), index) == SQLITE_NULL;
}

// Looks at how this row's value is stored, not at the declared column type. Ask before reading the
// value by another getter, since SQLite does not define the type after a conversion.
bool DbRows::IsText(DbName column) {
    const int index = Column(column);
    return index >= 0 && sqlite3_column_type(state_->statement.get(), index) == SQLITE_TEXT;
}

int DB_CacheColumnCount(const std::string& table) {
    Connection* connection = FindConnection(gDB);
    if (!connection) return 0;
    // The query is only prepared, not run: the column count is known by then, even for an empty
    // table. The table name goes into the SQL unquoted. If preparing fails, an earlier count stays
    // in the cache.
    Statement statement = PrepareOne(connection->db.get(), "SELECT * FROM " + table + " LIMIT 1;", {}, ParamLife::Call);
    if (statement) gColumnCountCache[table] = sqlite3_column_count(statement.get());
    return 0;
}

int DB_GetColumnCount(const std::string& table) {
    auto it = gColumnCountCache.find(table);
    // A table that was not cached gives 0; nothing is looked up in the database here.
    return it == gColumnCountCache.end() ? 0 : it->second;
}
