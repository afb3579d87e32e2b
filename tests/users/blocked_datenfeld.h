// A data field whose values cannot be written, for the tests of the windows that save a record with its
// own fields: every write of a value fails with "gesperrt" until UnblockDatenfelder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/db.h"
#include "users/datenfelder.h"

// The "DB Fehler" text of the failed write.
inline constexpr const char* kDatenfeldGesperrt =
    "Der Eintrag für das Datenfeld konnte nicht gespeichert werden!\r\rgesperrt";

// One field of the kind and type, loaded as the start-up loads it.
inline void AddBlockedDatenfeld(const std::string& name, int64_t kind, int64_t typ) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                               "VALUES (?, ?, ?, 0, '');",
                          {name, kind, typ}));
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER sperre BEFORE INSERT ON datenfelder_data "
                               "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    LoadDatenfelder(0);
}

inline bool UnblockDatenfelder() { return DB_Update(gDB, "DROP TRIGGER sperre;"); }
