// Helpers of the speed programs that fill a database or the address list.
#pragma once

#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"

#include "addresses/addresses.h"
#include "core/db.h"

// One statement; a failure is printed with the program's name.
inline bool Run(DbHandle db, const std::string& sql, const DbParams& params = {}) {
    if (DB_Update(db, sql, params)) return true;
    std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, sql.c_str(), DB_ErrorText().c_str());
    return false;
}

inline bool Run(const std::string& sql, const DbParams& params = {}) { return Run(gDB, sql, params); }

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
// -1 when the file or a query fails.
inline double PlainReadMs(const std::string& file, const std::vector<PlainQuery>& queries, size_t& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    rows = 0;
    std::vector<std::string> texts;
    bool ok = true;
    const double start = ProcessCpuMs();
    for (const PlainQuery& query : queries) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, query.sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ok = false;
            break;
        }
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
        ok = ok && rc == SQLITE_DONE;
        sqlite3_finalize(statement);
    }
    const double ms = ProcessCpuMs() - start;
    sqlite3_close(db);
    return ok ? ms : -1;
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
// of Kunden in name order straight from SQLite into strings; rows gets the rows read. -1 on failure.
inline double PlainAddressRead(const std::string& file, size_t& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    const double start = ProcessCpuMs();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM Kunden ORDER BY name ASC;", -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    std::vector<std::vector<std::string>> texts;
    std::vector<int64_t> numbers;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        row.reserve(13);
        for (int column = 1; column <= 16; ++column) {
            if (column >= 13 && column <= 15) {
                numbers.push_back(sqlite3_column_int64(statement, column));
                continue;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            row.emplace_back(text ? text : "");
        }
        numbers.push_back(sqlite3_column_int64(statement, 0));
        texts.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    const double ms = ProcessCpuMs() - start;
    sqlite3_close(db);
    rows = texts.size();
    return ms;
}
