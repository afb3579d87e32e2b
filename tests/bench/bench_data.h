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
