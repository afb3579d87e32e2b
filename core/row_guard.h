// The stored state of a record as its edit window loaded it: the columns its save writes, of its own
// row and of child rows saved with it. The save compares it with the rows as they are now, inside its
// own transaction and before it writes, so that a change made at another workplace meanwhile is never
// overwritten without a word. Values are compared as SQLite stores them (type and value), before and
// after, so the form in which a window writes a value never counts as a change.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/db.h"

// Rows of one table that a window loads and saves: the record's own row (key "ID") or its child
// rows (key: the column naming the record). Table and column names are the program's own.
struct GuardedRows {
    const char* table;
    const char* key;
    std::vector<const char*> columns;
};

// A column of the record's own row as the loaders read it.
struct StoredValue {
    std::string text;
    int64_t integer = 0;
    double real = 0;
};

struct RowSnapshot {
    int64_t id = 0;                  // 0: a new record, nothing to compare
    bool taken = false;              // false: the rows could not be read
    bool gone = false;               // the record's own row was missing
    std::vector<GuardedRows> rows;   // the first: the record's own row
    std::vector<std::string> stored; // per entry of rows, every row as SQLite stores it
    std::map<std::string, StoredValue> values;   // the record's own row, by column
};

enum RowGuardResult { ROW_UNCHANGED = 0, ROW_CHANGED, ROW_GONE, ROW_FAILED };

// Reads the rows of the record into the snapshot (all in one read). ROW_GONE when its own row is
// missing, ROW_FAILED when a read failed (the snapshot is then not taken; its check says changed,
// so that the window offers to load the stored state).
RowGuardResult RowGuard_Take(DbHandle db, int64_t id, const std::vector<GuardedRows>& rows, RowSnapshot& snapshot);

// Inside the save's transaction, before its first write: takes the write lock, so that no other
// connection writes between the check and the save, then compares. A snapshot of ID 0 passes.
RowGuardResult RowGuard_Check(DbHandle db, const RowSnapshot& snapshot);

// After the save rolled back on a failed check: tells the user that nothing was written. Changed:
// "Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert." with the question whether
// to load the stored state; true when the user wants it loaded. Gone: "DB Fehler" with notSaved and
// goneText. Failed: the "DB Fehler" box with notSaved and the database's error.
bool RowGuard_Refused(RowGuardResult result, const std::string& notSaved, const std::string& goneText);

// The check of a save that runs in the savepoint of that name, for the record of that ID (0: a new
// one): true when the save may write. Otherwise the savepoint is rolled back, the user is told as by
// RowGuard_Refused, and loadStored holds the answer. A snapshot of another record does not check.
bool RowGuard_SaveMayWrite(DbHandle db, const RowSnapshot& snapshot, int64_t id, const char* savepoint,
                           const std::string& notSaved, const std::string& goneText, bool& loadStored);

// A column of the record's own row: "" or 0 when it is NULL or not in the snapshot.
std::string RowSnapshot_Text(const RowSnapshot& snapshot, const char* column);
int64_t RowSnapshot_Int(const RowSnapshot& snapshot, const char* column);
double RowSnapshot_Double(const RowSnapshot& snapshot, const char* column);
// True when the snapshot holds the record's own row.
bool RowSnapshot_HasRow(const RowSnapshot& snapshot);

// A column of a record's own row and the member of the record's struct that holds it.
template <class Record>
struct RecordColumn {
    const char* column;
    std::string Record::*text = nullptr;
    int64_t Record::*number = nullptr;
};

// The record's own row of that table, with those columns.
template <class Record>
GuardedRows RecordRows(const char* table, const std::vector<RecordColumn<Record>>& columns) {
    GuardedRows rows{table, "ID", {}};
    for (const RecordColumn<Record>& c : columns) rows.columns.push_back(c.column);
    return rows;
}

// The record's members as the snapshot holds the row; unchanged without the row.
template <class Record>
void RowSnapshot_Load(const RowSnapshot& snapshot, const std::vector<RecordColumn<Record>>& columns, Record& record) {
    if (!RowSnapshot_HasRow(snapshot)) return;
    for (const RecordColumn<Record>& c : columns) {
        if (c.text) record.*c.text = RowSnapshot_Text(snapshot, c.column);
        if (c.number) record.*c.number = RowSnapshot_Int(snapshot, c.column);
    }
}
