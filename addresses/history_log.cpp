/*
 * Turns one call into a row of verlauf plus one row of verlauf_addData per link. Arguments are
 * checked first, then a savepoint encloses the inserts; each failure after it is opened rolls back
 * to it, reports the error and returns 0. The links get the new entry's ID, so the entry has to be
 * inserted first.
 */
#include "addresses/history_log.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/iso_date.h"
#include "platform/clock/clock.h"
#include "users/rights.h"

int AddVerlauf(int64_t typID, int64_t adrID, int64_t projID, const std::string& bemerkung,
               const std::vector<VerlaufLinkData>& links, int64_t addInt1) {
    // The type is compared with 0 alone, so the negative VERLAUF_TYP_MARKIERUNG passes.
    if (typID == 0 || (adrID == 0 && projID == 0)) return 0;
    // Date and time from one reading, so that an entry written at midnight does not mix two days.
    const int64_t now = clk::Now();
    const int64_t datum = mISODate_FromDate(now);
    // Hours and minutes as one number: 14:05 becomes 1405, 00:07 becomes 7.
    const int64_t uhrzeit = clk::Hour(now) * 100 + clk::Minute(now);

    // The entry and its links are one write: a caller never finds an entry with half its links.
    if (!DB_BeginSavepoint(gDB, "add_verlauf")) {
        DB_ShowError("Der Aktivitäten-Eintrag konnte nicht gespeichert werden!\r");
        return 0;
    }
    if (!DB_Update(gDB,
                   "INSERT INTO verlauf (adrID, projID, datumISO, uhrzeitISO, verlauf_typID, bemerkung, userID, "
                   "isMarked, addInt1) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?);",
                   {adrID, projID, datum, uhrzeit, typID, bemerkung, gNutzerID, addInt1})) {
        DB_RollbackSavepoint(gDB, "add_verlauf");
        DB_ShowError("Der Aktivitäten-Eintrag konnte nicht gespeichert werden!\r");
        return 0;
    }
    // Read before the loop, whose own inserts would replace the last ID.
    const int64_t verlaufID = DB_LastInsertID(gDB);
    for (const VerlaufLinkData& link : links) {
        if (!DB_Update(gDB, "INSERT INTO verlauf_addData (verlaufID, fTable, fID) VALUES (?, ?, ?);",
                       {verlaufID, link.fTable, link.fID})) {
            // Takes back the entry and the links already inserted.
            DB_RollbackSavepoint(gDB, "add_verlauf");
            DB_ShowError("Die zusätzlichen Aktivitäts-Daten konnten nicht gespeichert werden!\r");
            return 0;
        }
    }
    if (!DB_ReleaseSavepoint(gDB, "add_verlauf")) {
        DB_RollbackSavepoint(gDB, "add_verlauf");
        DB_ShowError("Der Aktivitäten-Eintrag konnte nicht gespeichert werden!\r");
        return 0;
    }
    return 1;
}
