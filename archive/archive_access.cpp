// Who may see which document: the access filter every document read goes through, the test of one
// document and the load and save of its restriction.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/archive.h"
#include "core/db.h"
#include "core/numbers/gadgets_archive_access.h"
#include "platform/gui/gui_gadgets.h"
#include "users/rights.h"

namespace {

// The IDs of gNutzerGruppen ("3, 5"; "0" without user management); anything that is no number is
// left out, so that nothing of the text can reach the SQL.
std::vector<int64_t> NutzerGruppenIDs() {
    std::vector<int64_t> ids;
    std::string token;
    auto take = [&] {
        size_t start = token.find_first_not_of(' ');
        size_t end = token.find_last_not_of(' ');
        const std::string number = start == std::string::npos ? "" : token.substr(start, end - start + 1);
        token.clear();
        if (number.empty() || number.size() > 18) return;
        for (char c : number)
            if (c < '0' || c > '9') return;
        ids.push_back(std::stoll(number));
    };
    for (char c : gNutzerGruppen) {
        if (c == ',') take();
        else token += c;
    }
    take();
    return ids;
}

DokumentData ReadDokumentRow() {
    DokumentData d;
    d.ID = DB_GetInt(gDB, 0);
    d.datei_name = DB_GetText(gDB, 1);
    d.archiv_name = DB_GetText(gDB, 2);
    d.datei_datum = DB_GetText(gDB, 3);
    d.import_datum = DB_GetText(gDB, 4);
    d.datei_size = DB_GetInt(gDB, 5);
    d.kundenID = DB_GetInt(gDB, 6);
    d.projID = DB_GetInt(gDB, 7);
    d.projAktenID = DB_GetInt(gDB, 8);
    d.kundenAktenID = DB_GetInt(gDB, 9);
    d.subArchivID = DB_GetInt(gDB, 10);
    d.docTypID = DB_GetInt(gDB, 11);
    return d;
}

}  // namespace

DokumentQuery BuildDokumentZugriffQuery(const std::string& condition, const DbParams& conditionParams) {
    DokumentQuery query;
    query.params.push_back(gNutzerID);
    std::string placeholders;
    for (int64_t group : NutzerGruppenIDs()) {
        placeholders += placeholders.empty() ? "?" : ", ?";
        query.params.emplace_back(group);
    }
    // An empty IN () matches nothing: a user without groups passes only as owner or where no row is.
    query.sql =
        "SELECT * FROM Dok_Archiv LEFT JOIN user_archive_link ON Dok_Archiv.ID = user_archive_link.archiveID "
        "WHERE (user_archive_link.userID=? OR user_archive_link.userGroupID IN (" +
        placeholders + ") OR user_archive_link.ID IS NULL) AND " + condition;
    query.params.insert(query.params.end(), conditionParams.begin(), conditionParams.end());
    return query;
}

bool QueryDokumente(const std::string& condition, const DbParams& conditionParams,
                    std::vector<DokumentData>& documents) {
    documents.clear();
    const DokumentQuery query = BuildDokumentZugriffQuery(condition, conditionParams);
    if (!DB_Query(gDB, query.sql, query.params)) return false;
    // A document passing through several access rows comes back once per row.
    std::unordered_set<int64_t> seen;
    while (DB_NextRow(gDB)) {
        if (seen.insert(DB_GetInt(gDB, 0)).second) documents.push_back(ReadDokumentRow());
    }
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    if (failed) documents.clear();
    return !failed;
}

int LoadDokumentZugriff(int64_t docID, DokumentZugriffData& access) {
    access = DokumentZugriffData{};
    access.archiveID = docID;
    if (docID <= 0) return 0;
    if (CheckRecht(RECHT_ARCHIV, 1, 0) == RECHTSTUFE_KEINE) return 0;
    bool ok = DB_Query(gDB, "SELECT * FROM user_archive_link WHERE archiveID=? ORDER BY ID;", {docID});
    if (ok) {
        while (DB_NextRow(gDB)) {
            const int64_t group = DB_GetInt(gDB, 2);
            const int64_t user = DB_GetInt(gDB, 3);
            if (user > 0) access.ownerUserID = user;
            if (group > 0) access.groups.push_back(group);
        }
        ok = !DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (!ok) {
        access.ownerUserID = 0;
        access.groups.clear();
        DB_ShowError("Die DMS-Zuordnung für die Datei konnte nicht ermittelt werden!");
        return 0;
    }
    return 1;
}

int CheckDokumentZugriff(int64_t docID) {
    if (gNutzerverwaltungAktiv == 0) return 1;
    DokumentZugriffData access;
    if (LoadDokumentZugriff(docID, access) == 0) return 0;
    if (access.ownerUserID == 0 && access.groups.empty()) return 1;
    if (access.ownerUserID == gNutzerID) return 1;
    const std::vector<int64_t> mine = NutzerGruppenIDs();
    for (int64_t group : access.groups)
        for (int64_t own : mine)
            if (group == own) return 1;
    return 0;
}

int FillZugriffGruppenList(int gadget, const DokumentZugriffData& access) {
    if (access.archiveID == 0) return 1;
    gui::ClearGadgetItems(gadget);
    bool ok = DB_Query(gDB, "SELECT * FROM user_groups ORDER BY group_name ASC;");
    if (ok) {
        while (DB_NextRow(gDB)) {
            const int64_t group = DB_GetInt(gDB, 0);
            const int row = gui::AddGadgetItem(gadget, -1, "\n" + DB_GetText(gDB, 1));
            gui::SetGadgetItemData(gadget, row, group);
            for (int64_t allowed : access.groups)
                if (allowed == group) gui::SetGadgetItemState(gadget, row, gui::ITEM_CHECKED);
        }
        ok = !DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (!ok) {
        // Saving an incomplete list would drop the groups that were not shown.
        gui::ClearGadgetItems(gadget);
        DB_ShowError("Die Benutzergruppen konnten nicht geladen werden!");
        return 0;
    }
    return 1;
}

int SaveDokumentZugriff(const DokumentZugriffData& access) {
    const int64_t docID = access.archiveID;
    if (docID == 0) return 0;
    // All or nothing: a failed insert must not leave the document open to everybody.
    bool ok = DB_BeginSavepoint(gDB, "dokument_zugriff") &&
              DB_Update(gDB, "DELETE FROM user_archive_link WHERE archiveID=?;", {docID});
    if (ok && gui::GetGadgetState(GAD_DOKUMENT_ZUGRIFF_PRIVAT) == 1)
        ok = DB_Update(gDB, "INSERT INTO user_archive_link (archiveID, userGroupID, userID) VALUES (?, 0, ?);",
                       {docID, gNutzerID});
    const int list = GAD_DOKUMENT_ZUGRIFF_GRUPPEN;
    for (int row = 0; ok && row < gui::CountGadgetItems(list); ++row) {
        const int64_t group = gui::GetGadgetItemData(list, row);
        if ((gui::GetGadgetItemState(list, row) & gui::ITEM_CHECKED) == 0 || group <= 0) continue;
        ok = DB_Update(gDB, "INSERT INTO user_archive_link (archiveID, userGroupID, userID) VALUES (?, ?, 0);",
                       {docID, group});
    }
    if (ok) ok = DB_ReleaseSavepoint(gDB, "dokument_zugriff");
    if (!ok) {
        DB_RollbackSavepoint(gDB, "dokument_zugriff");
        DB_ShowError("Fehler beim Speichern der DMS-Zuordnung!");
        return 0;
    }
    return 1;
}
