#include "users/datenfelder.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/db.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "platform/gui/gui_requester.h"

std::vector<DatenfeldDefData> gDatenfeldDefList;
std::vector<DatenfeldWertData> gDatenfeldWertList;
std::vector<DatenfeldRefData> gDatenfeldRefList;
std::array<int, 7> gDatenfeldRefUsed{};

namespace {

struct PairHash {
    size_t operator()(const std::pair<int64_t, int64_t>& key) const {
        return std::hash<int64_t>()(key.first * 1000003 ^ key.second);
    }
};

// (dfID, fID) -> position of the first such row in gDatenfeldWertList. The list is a public vector,
// so the index remembers what it was built from and is rebuilt when storage or size changed; the
// loader drops it outright. A list fill looks up every row's values, so each definition gets a table
// by record ID (row IDs are mostly dense: one memory access per look-up); IDs far beyond the number
// of values go to a hash instead.
struct WertIndex {
    std::unordered_map<int64_t, std::vector<uint32_t>> byRecord;   // dfID -> position + 1 by fID, 0 = none
    std::unordered_map<std::pair<int64_t, int64_t>, size_t, PairHash> rest;
    const DatenfeldWertData* builtFrom = nullptr;
    size_t builtSize = 0;
};
WertIndex gWertIndex;

void RebuildWertIndexIfStale() {
    if (gWertIndex.builtFrom == gDatenfeldWertList.data() && gWertIndex.builtSize == gDatenfeldWertList.size())
        return;
    gWertIndex.byRecord.clear();
    gWertIndex.rest.clear();
    std::unordered_map<int64_t, int64_t> counts, highest;
    for (const DatenfeldWertData& wert : gDatenfeldWertList) ++counts[wert.dfID];
    for (const DatenfeldWertData& wert : gDatenfeldWertList) {
        const auto entry = highest.emplace(wert.dfID, -1).first;
        if (wert.fID < 4 * counts[wert.dfID] + 4096) entry->second = std::max(entry->second, wert.fID);
    }
    for (const auto& [dfID, fID] : highest) gWertIndex.byRecord[dfID].assign(static_cast<size_t>(fID + 1), 0);
    for (size_t i = 0; i < gDatenfeldWertList.size(); ++i) {
        const DatenfeldWertData& wert = gDatenfeldWertList[i];
        std::vector<uint32_t>& table = gWertIndex.byRecord[wert.dfID];
        if (wert.fID >= 0 && wert.fID < static_cast<int64_t>(table.size())) {
            if (table[static_cast<size_t>(wert.fID)] == 0) table[static_cast<size_t>(wert.fID)] = static_cast<uint32_t>(i + 1);
        } else {
            gWertIndex.rest.emplace(std::make_pair(wert.dfID, wert.fID), i);
        }
    }
    gWertIndex.builtFrom = gDatenfeldWertList.data();
    gWertIndex.builtSize = gDatenfeldWertList.size();
}

void ShowLoadError(const std::string& text) {
    gui::MessageRequester("DB Fehler", text + "\r\r" + DB_ErrorText(), gui::MB_ICONERROR);
}

bool LoadDefinitions() {
    gDatenfeldRefUsed.fill(0);
    gDatenfeldDefList.clear();
    DbRows rows(gDB, "SELECT * FROM datenfelder_def ORDER BY dfName ASC;");
    while (rows.Next()) {
        DatenfeldDefData def;
        def.ID = rows.Int("ID");
        def.dfName = rows.Text("dfName");
        def.dfRef = rows.Int("dfRef");
        def.dfTyp = rows.Int("dfTyp");
        def.rankInList = rows.Int("rankInList");
        def.bedingung = rows.Text("bedingung");
        if (def.dfRef >= 1 && def.dfRef <= 6) gDatenfeldRefUsed[static_cast<size_t>(def.dfRef)] = 1;
        gDatenfeldDefList.push_back(std::move(def));
    }
    if (rows.Failed()) {
        gDatenfeldRefUsed.fill(0);
        gDatenfeldDefList.clear();
        ShowLoadError("Die Datenfeld-Definitionen konnten nicht geladen werden!");
        return false;
    }
    return true;
}

void LoadValues() {
    gDatenfeldWertList.clear();
    gWertIndex.builtFrom = nullptr;   // a reload of the same size may reuse the same storage
    DbRows rows(gDB, "SELECT * FROM datenfelder_data;");
    while (rows.Next()) {
        DatenfeldWertData wert;
        wert.ID = rows.Int("ID");
        wert.dfID = rows.Int("dfID");
        wert.fID = rows.Int("fID");
        wert.dfValue = rows.Text("dfValue");
        gDatenfeldWertList.push_back(std::move(wert));
    }
    if (rows.Failed()) {
        gDatenfeldWertList.clear();
        ShowLoadError("Die Datenfeld-Daten konnten nicht geladen werden!");
    }
}

}  // namespace

int DefineDatenfeldRefs() {
    gDatenfeldRefList = {{"Adressen", DFREF_ADRESSEN}, {"Projekte", DFREF_PROJEKTE}, {"Termine", DFREF_TERMINE},
                         {"Aufgaben", DFREF_AUFGABEN}, {"Waren", DFREF_WAREN},       {"Rechnungen", DFREF_RECHNUNGEN}};
    std::stable_sort(gDatenfeldRefList.begin(), gDatenfeldRefList.end(),
                     [](const DatenfeldRefData& a, const DatenfeldRefData& b) {
                         return LowerText(a.name) < LowerText(b.name);
                     });
    return 0;
}

int LoadDatenfelder(int mode) {
    if (mode == 0 || mode == 1)
        if (!LoadDefinitions()) return 0;
    if (mode == 0 || mode == 2) LoadValues();
    return 0;
}

std::string GetDatenfeldRefName(int64_t kind) {
    for (const DatenfeldRefData& ref : gDatenfeldRefList)
        if (ref.kind == kind) return ref.name;
    return "";
}

const DatenfeldWertData* FindDatenfeldWert(int64_t dfID, int64_t fID) {
    RebuildWertIndexIfStale();
    const auto table = gWertIndex.byRecord.find(dfID);
    if (table == gWertIndex.byRecord.end()) return nullptr;
    if (fID >= 0 && fID < static_cast<int64_t>(table->second.size())) {
        const uint32_t position = table->second[static_cast<size_t>(fID)];
        return position == 0 ? nullptr : &gDatenfeldWertList[position - 1];
    }
    const auto found = gWertIndex.rest.find({dfID, fID});
    return found == gWertIndex.rest.end() ? nullptr : &gDatenfeldWertList[found->second];
}

std::string GetDatenfeldValue(int64_t kind, const std::string& name, int64_t recordID) {
    std::string text;
    for (const DatenfeldDefData& def : gDatenfeldDefList) {
        if (def.dfRef != kind || def.dfName != name) continue;
        const DatenfeldWertData* wert = FindDatenfeldWert(def.ID, recordID);
        if (!wert) continue;
        if (def.dfTyp == DFTYP_DATUM) {
            const int64_t date = TextToInt(wert->dfValue);
            text = date == 0 ? "" : mISODate_ToText(date);
        } else {
            text = wert->dfValue;
        }
    }
    return text;
}
