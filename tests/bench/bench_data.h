// Helpers of the speed programs that fill a database or the address list.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/open_databases.h"

// A step that must not fail: a failure ends the bench, naming the step and the database's error.
inline void BenchCheck(bool ok, const std::string& step) {
    if (!ok) BenchFail("%s: %s", step.c_str(), DB_ErrorText().c_str());
}

// One statement; a failure ends the bench, naming the statement.
inline void Run(DbHandle db, const std::string& sql, const DbParams& params = {}) {
    BenchCheck(DB_Update(db, sql, params), sql);
}

inline void Run(const std::string& sql, const DbParams& params = {}) { Run(gDB, sql, params); }

// The runnable tree that the build lays out beside the test programs (build/run/).
inline std::string BenchRunTree() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/../run/";
}

// A new database file with the tables the program makes in a new one, from its init file (DB_INIT_FILE,
// or DB_THUMBS_INIT_FILE for the preview images) in the runnable tree; opened for one thread or for
// several. Ends the bench when it cannot be made. A bench fills the tables by column name, so that a
// column added to a table changes nothing for it.
inline DbHandle NewBenchDatabase(const std::string& file, const char* initFile = DB_INIT_FILE, bool oneThread = false) {
    const std::string init = BenchRunTree() + "bin/" + initFile;
    std::ifstream in(init);
    if (!in) BenchFail("%s is missing: build the target orvane_resources", init.c_str());
    std::stringstream script;
    script << in.rdbuf();
    BenchCheck(DB_CreateFile(file), "the database file " + file);
    const DbHandle db = oneThread ? DB_OpenForOneThread(file) : DB_Open(file);
    BenchCheck(db != 0, "opening " + file);
    BenchCheck(DB_RunScript(db, script.str()), init + " [" + DB_ScriptFailedStatement() + "]");
    return db;
}

// count companies "Kunde 1" ... with IDs from 1, as the invoice and quote lists show them.
inline void FillFirmAddresses(int64_t count) {
    for (int64_t i = 1; i <= count; ++i) {
        AdresseData a;
        a.ID = i;
        a.anrede = "Firma";
        a.name = "Kunde " + std::to_string(i);
        gAdressList.push_back(std::move(a));
    }
}

// A query of the yardstick: its SQL and integer parameters.
struct PlainQuery {
    std::string sql;
    std::vector<int64_t> params;
};

// The yardstick of a task: the process CPU milliseconds of reading the queries' rows from the file
// straight through SQLite, every column into a string, nothing else done; rows gets the rows read.
// A failure of the file or a query ends the bench.
inline double PlainReadMs(const std::string& file, const std::vector<PlainQuery>& queries, size_t& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        BenchFail("%s: %s", file.c_str(), db ? sqlite3_errmsg(db) : "no memory");
    rows = 0;
    std::vector<std::string> texts;
    const double start = ProcessCpuMs();
    for (const PlainQuery& query : queries) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, query.sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            BenchFail("%s: %s", query.sql.c_str(), sqlite3_errmsg(db));
        for (size_t i = 0; i < query.params.size(); ++i)
            sqlite3_bind_int64(statement, static_cast<int>(i + 1), query.params[i]);
        const int columns = sqlite3_column_count(statement);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int column = 0; column < columns; ++column) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                texts.emplace_back(text ? text : "");
            }
            ++rows;
        }
        if (rc != SQLITE_DONE) BenchFail("%s: %s", query.sql.c_str(), sqlite3_errmsg(db));
        sqlite3_finalize(statement);
    }
    const double ms = ProcessCpuMs() - start;
    sqlite3_close(db);
    return ms;
}

// The address book of the address and start benches: addresses (every tenth child-only and linked
// below the one before it, every twentieth marked with a remark), three types, two marks, two link types.
constexpr int kBenchChildEvery = 10;
constexpr int kBenchMarkEvery = 20;

inline bool FillAddressBook(DbHandle db, int addresses) {
    static const char* const names[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner",
                                        "Becker", "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter",
                                        "Klein", "Wolf", "Schröder", "Neumann", "Schwarz", "Zimmermann", "Öztürk",
                                        "Braun", "Krüger", "Hofmann"};
    static const char* const firstNames[] = {"Anna", "Ben", "Clara", "David", "Emma", "Felix", "", "Hanna", "Jonas", "Lea"};
    static const char* const towns[] = {"Berlin", "Hamburg", "München", "Köln", "Frankfurt", "Stuttgart", "Düsseldorf", "Bonn"};
    if (!DB_Begin(db)) return false;
    bool ok = DB_Update(db, "INSERT INTO Kunden_Typ (bezeichnung) VALUES ('Kunde'), ('Lieferant'), ('Partner');") &&
              DB_Update(db, "INSERT INTO Kunden_Tags (bezeichnung, tag_file) VALUES ('VIP', 'vip.png'), "
                            "('Mahnung', 'mahnung.png');") &&
              DB_Update(db, "INSERT INTO AdrLink_Typ (bezeichnung) VALUES ('Ansprechpartner'), ('Filiale');");
    for (int id = 1; ok && id <= addresses; ++id) {
        const std::string n = std::to_string(id);
        const std::string name = std::string(names[id % 24]) + " " + n;
        const bool child = id % kBenchChildEvery == 0;
        const bool marked = id % kBenchMarkEvery == 7;
        ok = DB_Update(db,
                       "INSERT INTO Kunden (ID, anrede, vorname, name, anschrift, plz, ort, land, kundennr, email, web, "
                       "telefon, fax, kundentypID, isChildOnly, kundentagID, kundentagBemerkung) "
                       "VALUES (?, 'Herr', ?, ?, ?, ?, ?, 'Deutschland', ?, ?, '', ?, '', ?, ?, ?, ?);",
                       {int64_t{id}, firstNames[id % 10], name, "Hauptstraße " + std::to_string(id % 200),
                        std::to_string(10000 + id % 89999), towns[id % 8], "K-" + n, "post" + n + "@beispiel.de",
                        "0221 " + n, int64_t{id % 4}, int64_t{child ? 1 : 0}, int64_t{marked ? 1 + id % 2 : 0},
                        marked ? "Rückruf bis Freitag " + n : ""});
        if (ok && child)
            ok = DB_Update(db, "INSERT INTO LinkTbl_AdrLink (parentAdrID, childAdrID, adrLinkID) VALUES (?, ?, ?);",
                           {int64_t{id - 1}, int64_t{id}, int64_t{1 + id % 2}});
    }
    return ok && DB_Commit(db);
}

// Three listed address data fields (text, number with a colour rule, date) with a value for every address.
inline bool AddAddressDataFields(DbHandle db, int addresses) {
    if (!DB_Begin(db)) return false;
    bool ok = DB_Update(db, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) VALUES "
                            "('Branche', 1, 1, 1, ''), ('Mitarbeiter', 1, 2, 2, '>>|100|0|255'), "
                            "('Kunde seit', 1, 3, 3, '');");
    for (int id = 1; ok && id <= addresses; ++id)
        ok = DB_Update(db, "INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (1, ?, ?), (2, ?, ?), (3, ?, ?);",
                       {int64_t{id}, "Branche " + std::to_string(id % 37), int64_t{id}, std::to_string(id % 250),
                        int64_t{id}, std::to_string(20000101 + id % 28)});
    return ok && DB_Commit(db);
}

// The yardstick of the address benches: the process CPU milliseconds of reading every row and column
// of Kunden in name order straight from SQLite, numbers as numbers and the rest into strings; rows gets
// the rows read. A failure ends the bench.
inline double PlainAddressRead(const std::string& file, size_t& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        BenchFail("%s: %s", file.c_str(), db ? sqlite3_errmsg(db) : "no memory");
    const char* const sql = "SELECT * FROM Kunden ORDER BY name ASC;";
    const double start = ProcessCpuMs();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) BenchFail("%s: %s", sql, sqlite3_errmsg(db));
    const int columns = sqlite3_column_count(statement);
    std::vector<std::vector<std::string>> texts;
    std::vector<int64_t> numbers;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<std::string> row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column) {
            if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
                numbers.push_back(sqlite3_column_int64(statement, column));
                continue;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            row.emplace_back(text ? text : "");
        }
        texts.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) BenchFail("%s: %s", sql, sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    const double ms = ProcessCpuMs() - start;
    sqlite3_close(db);
    rows = texts.size();
    return ms;
}
