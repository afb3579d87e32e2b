// Who may see which document: the access filter every document read goes through, the test of one
// document and the load and save of its restriction.
#include <algorithm>
#include <cstddef>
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

// Into a record of an earlier read: its texts keep their memory.
void ReadDokumentRow(DbRows& rows, DokumentData& d) {
    d = DokumentData{};
    d.ID = rows.Int("Dok_Archiv.ID");
    rows.TextInto("Dok_Archiv.datei_name", d.datei_name);
    rows.TextInto("Dok_Archiv.archiv_name", d.archiv_name);
    rows.TextInto("Dok_Archiv.datei_datum", d.datei_datum);
    rows.TextInto("Dok_Archiv.import_datum", d.import_datum);
    d.datei_size = rows.Int("Dok_Archiv.datei_size");
    d.kundenID = rows.Int("Dok_Archiv.kundenID");
    d.projID = rows.Int("Dok_Archiv.projID");
    d.projAktenID = rows.Int("Dok_Archiv.projAktenID");
    d.kundenAktenID = rows.Int("Dok_Archiv.kundenAktenID");
    d.subArchivID = rows.Int("Dok_Archiv.subArchivID");
    d.docTypID = rows.Int("Dok_Archiv.docTypID");
}

// Document IDs: a bit each for the usual ones, a hash set for the rest.
class IdSet {
public:
    // true when the ID was not in the set yet.
    bool Insert(int64_t id) {
        if (id < 0 || id >= kDenseEnd) return others_.insert(id).second;
        const size_t word = static_cast<size_t>(id / 64);
        if (word >= bits_.size()) bits_.resize(std::max(word + 1, bits_.size() * 2), 0);
        const uint64_t bit = uint64_t{1} << (id % 64);
        const bool fresh = (bits_[word] & bit) == 0;
        bits_[word] |= bit;
        return fresh;
    }
    bool Contains(int64_t id) const {
        if (id < 0 || id >= kDenseEnd) return others_.count(id) != 0;
        const size_t word = static_cast<size_t>(id / 64);
        return word < bits_.size() && (bits_[word] & (uint64_t{1} << (id % 64))) != 0;
    }

private:
    static constexpr int64_t kDenseEnd = int64_t{1} << 26;   // 8 MB of bits at most
    std::vector<uint64_t> bits_;
    std::unordered_set<int64_t> others_;
};

// The documents of the query, each once, into the records of documents; with markPrivat a document
// is private when one of the rows that let the user see it is an owner row.
bool ReadDokumente(const std::string& condition, const DbParams& conditionParams, std::vector<DokumentData>& documents,
                   bool markPrivat) {
    const DokumentQuery query = BuildDokumentZugriffQuery(condition, conditionParams);
    DbRows rows(gDB, query.sql, query.params);
    IdSet seen, privat;
    size_t count = 0;
    while (rows.Next()) {
        const int64_t id = rows.Int("Dok_Archiv.ID");
        if (markPrivat && rows.Int("user_archive_link.userID") > 0) privat.Insert(id);
        // A document passing through several access rows comes back once per row.
        if (!seen.Insert(id)) continue;
        // The records of the previous read are filled anew: freeing tens of thousands of them and
        // making them again costs more than reading the rows.
        if (count == documents.size()) documents.emplace_back();
        ReadDokumentRow(rows, documents[count++]);
    }
    if (rows.Failed()) {
        documents.clear();
        return false;
    }
    documents.erase(documents.begin() + static_cast<std::ptrdiff_t>(count), documents.end());
    if (markPrivat)
        for (DokumentData& d : documents) d.privat = privat.Contains(d.ID) ? 1 : 0;
    return true;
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
    return ReadDokumente(condition, conditionParams, documents, false);
}

bool QueryDokumenteMitPrivat(const std::string& condition, const DbParams& conditionParams,
                             std::vector<DokumentData>& documents) {
    return ReadDokumente(condition, conditionParams, documents, true);
}

int LoadDokumentZugriff(int64_t docID, DokumentZugriffData& access) {
    access = DokumentZugriffData{};
    access.archiveID = docID;
    if (docID <= 0) return 0;
    if (CheckRecht(RECHT_ARCHIV, 1, 0) == RECHTSTUFE_KEINE) return 0;
    DbRows rows(gDB, "SELECT * FROM user_archive_link WHERE archiveID=? ORDER BY ID;", {docID});
    while (rows.Next()) {
        const int64_t group = rows.Int("userGroupID");
        const int64_t user = rows.Int("userID");
        if (user > 0) access.ownerUserID = user;
        if (group > 0) access.groups.push_back(group);
    }
    if (rows.Failed()) {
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
    DbRows rows(gDB, "SELECT * FROM user_groups ORDER BY group_name ASC;");
    while (rows.Next()) {
        const int64_t group = rows.Int("ID");
        const int row = gui::AddGadgetRow(gadget, -1, {"", rows.Text("group_name")});
        gui::SetGadgetItemData(gadget, row, group);
        for (int64_t allowed : access.groups)
            if (allowed == group) gui::SetGadgetItemState(gadget, row, gui::ITEM_CHECKED);
    }
    if (rows.Failed()) {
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
