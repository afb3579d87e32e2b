/*
 * Detects that a record was changed or deleted by someone else between loading it and saving it.
 * RowGuard_Take reads the record and its child rows into a snapshot, each table as one text.
 * Before a save writes, RowGuard_SaveMayWrite has RowGuard_Check read the same rows again and
 * compare the texts; on a difference it rolls the save back and lets RowGuard_Refused tell the
 * user. The RowSnapshot_ functions serve the values of the record's first row from the snapshot,
 * without another query.
 */
#include "core/row_guard.h"

#include "platform/gui/gui_requester.h"

namespace {

const char* const kSavepoint = "row_guard_lesen";

const char* const kChangedElsewhere = "Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert.";

// The values of the columns, then all of them as one text of SQLite's literals (quote() keeps the
// type: 1, 1.0, '1' and NULL differ), the ID first.
std::string SelectSql(const GuardedRows& rows) {
    // For the columns Name and Ort this gives "SELECT Name, Ort,
    // quote(ID)||','||quote(Name)||','||quote(Ort) FROM ...". Table, key and column names become
    // part of the SQL text, and only the ID is bound. The fixed ORDER BY keeps the same rows from
    // comparing as different because they came in another order.
    std::string values, literals = "quote(ID)";
    for (const char* column : rows.columns) {
        values += std::string(column) + ", ";
        literals += std::string("||','||quote(") + column + ")";
    }
    return "SELECT " + values + literals + " FROM " + rows.table + " WHERE " + rows.key + "=? ORDER BY ID;";
}

// One table's rows into stored; the first row's values into values when asked. false on a failure.
bool ReadRows(DbHandle db, const GuardedRows& rows, int64_t id, std::string& stored,
              std::map<std::string, StoredValue>* values) {
    if (!DB_Query(db, SelectSql(rows), {id})) return false;
    // The combined text follows the single values, so its index equals their number: 2 for two
    // columns.
    const int literal = static_cast<int>(rows.columns.size());
    while (DB_NextRow(db)) {
        stored += DB_GetText(db, literal) + "\n";
        if (!values || !values->empty()) continue;
        for (int column = 0; column < literal; ++column)
            (*values)[rows.columns[column]] = {DB_GetText(db, column), DB_GetInt(db, column), DB_GetDouble(db, column)};
    }
    // The loop ends on an error as well as after the last row. Without this question a partly read
    // table would pass as complete.
    const bool failed = DB_QueryFailed(db);
    DB_Finish(db);
    return !failed;
}

RowGuardResult ReadSnapshot(DbHandle db, RowSnapshot& snapshot) {
    snapshot.taken = false;
    snapshot.gone = false;
    // One text per table, in the order of rows; a table without matching rows keeps "".
    snapshot.stored.assign(snapshot.rows.size(), "");
    snapshot.values.clear();
    // One read transaction, so that the record and its child rows are of the same moment.
    if (!DB_BeginSavepoint(db, kSavepoint)) return ROW_FAILED;
    for (size_t i = 0; i < snapshot.rows.size(); ++i)
        if (!ReadRows(db, snapshot.rows[i], snapshot.id, snapshot.stored[i], i == 0 ? &snapshot.values : nullptr)) {
            DB_RollbackSavepoint(db, kSavepoint);
            snapshot.stored.clear();
            snapshot.values.clear();
            return ROW_FAILED;
        }
    if (!DB_ReleaseSavepoint(db, kSavepoint)) {
        DB_RollbackSavepoint(db, kSavepoint);
        return ROW_FAILED;
    }
    snapshot.taken = true;
    // Only the first table decides whether the record is gone; child tables may well have no rows.
    snapshot.gone = snapshot.stored.empty() || snapshot.stored[0].empty();
    return snapshot.gone ? ROW_GONE : ROW_UNCHANGED;
}

const StoredValue* Find(const RowSnapshot& snapshot, const char* column) {
    const auto found = snapshot.values.find(column);
    return found == snapshot.values.end() ? nullptr : &found->second;
}

}  // namespace

RowGuardResult RowGuard_Take(DbHandle db, int64_t id, const std::vector<GuardedRows>& rows, RowSnapshot& snapshot) {
    snapshot = RowSnapshot{};
    snapshot.id = id;
    snapshot.rows = rows;
    // ID 0 has no stored row to compare with. The snapshot stays untaken, and RowGuard_Check lets
    // it pass for the same reason.
    if (id == 0 || rows.empty()) return ROW_UNCHANGED;
    return ReadSnapshot(db, snapshot);
}

// Call it inside the save's open transaction: SQLite holds the write lock only until the
// transaction ends, so outside one it would be released before the save writes.
RowGuardResult RowGuard_Check(DbHandle db, const RowSnapshot& snapshot) {
    if (snapshot.id == 0 || snapshot.rows.empty()) return ROW_UNCHANGED;
    // A write that changes nothing takes the write lock now (waiting for another workplace's save
    // to end), so that nobody writes between this check and the save's own writes.
    if (!DB_Update(db, std::string("UPDATE ") + snapshot.rows[0].table + " SET ID=ID WHERE 0;")) return ROW_FAILED;
    RowSnapshot now;
    now.id = snapshot.id;
    now.rows = snapshot.rows;
    const RowGuardResult read = ReadSnapshot(db, now);
    if (read != ROW_UNCHANGED) return read;
    // The row exists now, but there is no earlier state to compare it with, so it counts as
    // changed rather than being overwritten unseen.
    if (!snapshot.taken || snapshot.gone) return ROW_CHANGED;
    // Compares table by table, so an added, removed or edited child row counts too. A change in a
    // column not listed in rows goes unnoticed.
    return now.stored == snapshot.stored ? ROW_UNCHANGED : ROW_CHANGED;
}

// True only when the user agrees to load the stored state. "Nein" is the default button, so a
// hasty Enter keeps the input.
bool RowGuard_Refused(RowGuardResult result, const std::string& notSaved, const std::string& goneText) {
    switch (result) {
    case ROW_UNCHANGED: return false;
    case ROW_CHANGED:
        return gui::MessageRequester("Datensatz geändert",
                                     std::string(kChangedElsewhere) +
                                         "\r\rSoll der gespeicherte Stand in das Fenster geladen werden? Ihre Eingaben "
                                         "gehen dabei verloren.\rBei \"Nein\" bleibt das Fenster mit Ihren Eingaben "
                                         "offen; gespeichert wurde nichts.",
                                     gui::MB_YESNO | gui::MB_ICONWARNING | gui::MB_DEFBUTTON2) == gui::ID_YES;
    case ROW_GONE:
        gui::MessageRequester("DB Fehler", notSaved + "\r" + goneText, gui::MB_OK | gui::MB_ICONERROR);
        return false;
    case ROW_FAILED: DB_ShowError(notSaved); return false;
    }
    return false;
}

bool RowGuard_SaveMayWrite(DbHandle db, const RowSnapshot& snapshot, int64_t id, const char* savepoint,
                           const std::string& notSaved, const std::string& goneText, bool& loadStored) {
    loadStored = false;
    // A snapshot of another record says nothing about this one, so the save goes ahead unchecked.
    if (id == 0 || snapshot.id != id) return true;
    const RowGuardResult guard = RowGuard_Check(db, snapshot);
    if (guard == ROW_UNCHANGED) return true;
    // Rolled back before any message box opens, so none of the save's writes are pending while the
    // user decides. After a false result the caller has only to look at loadStored.
    DB_RollbackSavepoint(db, savepoint);
    loadStored = RowGuard_Refused(guard, notSaved, goneText);
    return false;
}

// An unknown column and a snapshot without a row both give "", just like a stored empty text;
// RowSnapshot_HasRow tells whether there was a row.
std::string RowSnapshot_Text(const RowSnapshot& snapshot, const char* column) {
    const StoredValue* value = Find(snapshot, column);
    return value ? value->text : std::string();
}

int64_t RowSnapshot_Int(const RowSnapshot& snapshot, const char* column) {
    const StoredValue* value = Find(snapshot, column);
    return value ? value->integer : 0;
}

double RowSnapshot_Double(const RowSnapshot& snapshot, const char* column) {
    const StoredValue* value = Find(snapshot, column);
    return value ? value->real : 0;
}

bool RowSnapshot_HasRow(const RowSnapshot& snapshot) { return snapshot.taken && !snapshot.gone && !snapshot.values.empty(); }
