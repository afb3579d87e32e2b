#include "archive/archive.h"

#include "core/db.h"
#include "users/master_types.h"

std::vector<DokumentData> gRecordDokumentList;

int LoadDokumentTypMap() {
    if (!LoadTypeMap("Dok_Archiv_Types", "keine Auswahl", gDokumentTypMap))
        DB_ShowError("Die Dokument-Typen konnten nicht geladen werden.");
    return 0;
}
void SortDokumentList(int64_t, int64_t, int64_t) {}
int ApplyDokumentTreeSelection() { return 0; }
int UpdateDokumentZweigCommands() { return 0; }
int EditDokument(int64_t) { return 0; }
int FilterDokumentList(const std::string&) { return 0; }
int GetDokumentTreeSelection(int64_t& kundenID, int64_t& projID, int64_t& subArchivID) {
    kundenID = projID = subArchivID = 0;
    return 0;
}
int OpenDokumentImportWindow(const std::vector<std::string>&, int64_t, int64_t, int64_t, int64_t, int64_t) {
    return 0;
}
int LoadDokumentList(int64_t, int64_t, int64_t) { return 0; }
int RefreshDokumentView(int) { return 0; }

DokumentData* FindRecordDokument(int64_t docID) {
    for (DokumentData& doc : gRecordDokumentList)
        if (doc.ID == docID) return &doc;
    return nullptr;
}

int64_t CountAdressAkteDokumente(int64_t kundenAktenID) {
    if (!DB_Query(gDB, "SELECT COUNT(*) FROM Dok_Archiv WHERE kundenAktenID=?;", {kundenAktenID})) return -1;
    int64_t count = -1;
    if (DB_NextRow(gDB)) count = DB_GetInt(gDB, 0);
    if (DB_QueryFailed(gDB)) count = -1;
    DB_Finish(gDB);
    return count;
}

ORVANE_DEFINE_OPERATIONS(ArchiveOperations, gArchiveOps, kArchiveOperations, ARCHIVE_OPERATIONS)
