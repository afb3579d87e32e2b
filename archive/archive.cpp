/*
 * Looks up a loaded record document by linear search and counts an address folder's rows directly
 * in the table, without the access filter.
 */
#include "archive/archive.h"

#include "core/db.h"
#include "users/master_types.h"

std::vector<DokumentData> gRecordDokumentList;

DokumentData* FindRecordDokument(int64_t docID) {
    for (DokumentData& doc : gRecordDokumentList)
        if (doc.ID == docID) return &doc;
    return nullptr;
}

int64_t CountAdressAkteDokumente(int64_t kundenAktenID) {
    if (!DB_Query(gDB, "SELECT COUNT(*) FROM Dok_Archiv WHERE kundenAktenID=?;", {kundenAktenID})) return -1;
    int64_t count = -1;
    if (DB_NextRow(gDB)) count = DB_GetInt(gDB, 0);
    // An error while stepping gives -1 too.
    if (DB_QueryFailed(gDB)) count = -1;
    DB_Finish(gDB);
    return count;
}

