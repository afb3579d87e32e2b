// What reading by column name costs: 100,000 rows of a 17-column table read whole, three ways, each
// timed as the median of its runs, in milliseconds:
//   - SQLite's own calls on one statement (the floor),
//   - the connection's query with its getters by position (DB_GetText(gDB, 3)),
//   - DbRows by name, and its ratio to the floor.
// Run by hand (not by ctest): build/tests/bench_rows_by_name [rows] [runs]
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/db.h"
#include "bench_data.h"
#include "bench_support.h"

namespace {

// Fills the table Kunden and reads it back in three ways that build the same vector of Row, so
// that the times differ by the access to the columns and not by what is kept. Floor uses a
// read-only connection of its own, while ByPosition and ByName take turns on gDB. Each returns its
// row count, and main prints figures only when all three counts match the number of rows inserted.
struct Row {
    int64_t ID = 0;
    std::string texts[12];
    int64_t typ = 0, child = 0, tag = 0;
    std::string remark;
};

// Shared by all three readers, so sorting costs each of them the same. With SELECT * the positions
// follow the table's column order: 0 is the ID, 1 to 12 the texts, 13 to 15 the numbers, 16 the
// remark. A column added in between would shift Floor and ByPosition, but not ByName.
const char* const kSelect = "SELECT * FROM Kunden ORDER BY name ASC;";

// Stops at the first INSERT that fails and then returns false without committing. The ID is left
// to the database. Row 5 becomes "Müller 5" with number "K-5" and type 5 % 4 = 1.
bool Fill(int rows) {
    bool ok = DB_Begin(gDB);
    for (int id = 1; ok && id <= rows; ++id) {
        const std::string n = std::to_string(id);
        ok = DB_Update(gDB,
                       "INSERT INTO Kunden (anrede, vorname, name, anschrift, plz, ort, land, kundennr, email, web, "
                       "telefon, fax, kundentypID, isChildOnly, kundentagID, kundentagBemerkung) VALUES ('Herr', "
                       "'Anna', ?, ?, '50667', 'Köln', 'Deutschland', ?, ?, '', ?, '', ?, 0, 0, '');",
                       {"Müller " + n, "Hauptstraße " + n, "K-" + n, "post" + n + "@beispiel.de", "0221 " + n,
                        int64_t{id % 4}});
    }
    return ok && DB_Commit(gDB);
}

// If the prepare fails, the statement stays null, the first step yields no row and the result is
// 0, which main's count check catches.
size_t Floor(sqlite3* db) {
    std::vector<Row> list;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &statement, nullptr);
    // The text is copied at once, as SQLite's pointer holds only until the next step. The byte
    // count is asked for after the text, so it fits the UTF-8 form; NULL becomes an empty string.
    auto text = [statement](int column) {
        const unsigned char* value = sqlite3_column_text(statement, column);
        return value ? std::string(reinterpret_cast<const char*>(value), sqlite3_column_bytes(statement, column))
                     : std::string();
    };
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // The reference is used only within this pass, since the next emplace_back may move the
        // rows.
        Row& r = list.emplace_back();
        r.ID = sqlite3_column_int64(statement, 0);
        for (int i = 0; i < 12; ++i) r.texts[i] = text(i + 1);
        r.typ = sqlite3_column_int64(statement, 13);
        r.child = sqlite3_column_int64(statement, 14);
        r.tag = sqlite3_column_int64(statement, 15);
        r.remark = text(16);
    }
    sqlite3_finalize(statement);
    return list.size();
}

size_t ByPosition() {
    std::vector<Row> list;
    if (!DB_Query(gDB, kSelect)) return 0;
    while (DB_NextRow(gDB)) {
        Row& r = list.emplace_back();
        r.ID = DB_GetInt(gDB, 0);
        for (int i = 0; i < 12; ++i) r.texts[i] = DB_GetText(gDB, i + 1);
        r.typ = DB_GetInt(gDB, 13);
        r.child = DB_GetInt(gDB, 14);
        r.tag = DB_GetInt(gDB, 15);
        r.remark = DB_GetText(gDB, 16);
    }
    // Ends the query on the shared connection before ByName starts its own there.
    DB_Finish(gDB);
    return list.size();
}

// Names a column in every getter call, for each row again; that is the cost compared with
// ByPosition.
size_t ByName() {
    std::vector<Row> list;
    DbRows rows(gDB, kSelect);
    while (rows.Next()) {
        Row& r = list.emplace_back();
        r.ID = rows.Int("ID");
        r.texts[0] = rows.Text("anrede");
        r.texts[1] = rows.Text("vorname");
        r.texts[2] = rows.Text("name");
        r.texts[3] = rows.Text("anschrift");
        r.texts[4] = rows.Text("plz");
        r.texts[5] = rows.Text("ort");
        r.texts[6] = rows.Text("land");
        r.texts[7] = rows.Text("kundennr");
        r.texts[8] = rows.Text("email");
        r.texts[9] = rows.Text("web");
        r.texts[10] = rows.Text("telefon");
        r.texts[11] = rows.Text("fax");
        r.typ = rows.Int("kundentypID");
        r.child = rows.Int("isChildOnly");
        r.tag = rows.Int("kundentagID");
        r.remark = rows.Text("kundentagBemerkung");
    }
    // A read that broke off counts as 0 rows, so it can't pass for a fast one.
    return rows.Failed() ? 0 : list.size();
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = PositiveArgument(argc, argv, 1, 100000);
    const int runs = PositiveArgument(argc, argv, 2, 7);
    // A writable array, because mkdtemp replaces the X characters in place; afterwards it holds
    // the folder's name.
    char pattern[] = "/tmp/orvane-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string file = std::string(pattern) + "/main.db";
    sqlite3* plain = nullptr;
    gDB = NewBenchDatabase(file);
    // The second connection is opened only after Fill has committed, so it sees all rows.
    if (!Fill(rows) ||
        sqlite3_open_v2(file.c_str(), &plain, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench_rows_by_name: the database could not be prepared: %s\n", DB_ErrorText().c_str());
        return 1;
    }
    std::vector<double> floor, position, name;
    size_t counts[3] = {};
    // The three ways alternate within each run, so a slow spell of the machine touches them all.
    // TimeMs takes wall time, which includes growing and freeing the vector.
    for (int run = 0; run < runs; ++run) {
        floor.push_back(TimeMs([&] { counts[0] = Floor(plain); }));
        position.push_back(TimeMs([&] { counts[1] = ByPosition(); }));
        name.push_back(TimeMs([&] { counts[2] = ByName(); }));
    }
    // The counts are those of the last run, as each run overwrites them.
    if (counts[0] != static_cast<size_t>(rows) || counts[1] != counts[0] || counts[2] != counts[0]) {
        std::fprintf(stderr, "bench_rows_by_name: rows read %zu / %zu / %zu of %d\n", counts[0], counts[1], counts[2],
                     rows);
        return 1;
    }
    const double floorMs = Median(floor);
    BenchPrintf("%d rows of 17 columns, median of %d runs\n", rows, runs);
    BenchPrintf("  SQLite alone (floor):      %8.1f ms\n", floorMs);
    BenchPrintf("  by position (DB_Get*):     %8.1f ms  (%.2f x floor)\n", Median(position), Median(position) / floorMs);
    BenchPrintf("  by name (DbRows):          %8.1f ms  (%.2f x floor)\n", Median(name), Median(name) / floorMs);
    sqlite3_close(plain);
    DB_Close(gDB);
    // The file goes first, because remove deletes a folder only when it is empty.
    std::remove(file.c_str());
    std::remove(pattern);
    return 0;
}
