// Helpers of the speed programs that fill a database or the address list.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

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
