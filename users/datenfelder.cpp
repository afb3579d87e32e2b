#include "users/datenfelder.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/db.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "platform/gui/gui_requester.h"

std::vector<DatenfeldDefData> gDatenfeldDefList;
std::vector<DatenfeldWertData> gDatenfeldWertList;
std::vector<DatenfeldRefData> gDatenfeldRefList;
std::array<int, 7> gDatenfeldRefUsed{};

namespace {

// (dfID, fID) -> position of the first such row in gDatenfeldWertList. The list is a public vector,
// so the index remembers what it was built from and is rebuilt when storage or size changed; the
// loader drops it outright.
struct WertIndex {
    std::map<std::pair<int64_t, int64_t>, size_t> rows;
    const DatenfeldWertData* builtFrom = nullptr;
    size_t builtSize = 0;
};
WertIndex gWertIndex;

void RebuildWertIndexIfStale() {
    if (gWertIndex.builtFrom == gDatenfeldWertList.data() && gWertIndex.builtSize == gDatenfeldWertList.size())
        return;
    gWertIndex.rows.clear();
    for (size_t i = 0; i < gDatenfeldWertList.size(); ++i)
        gWertIndex.rows.emplace(std::make_pair(gDatenfeldWertList[i].dfID, gDatenfeldWertList[i].fID), i);
    gWertIndex.builtFrom = gDatenfeldWertList.data();
    gWertIndex.builtSize = gDatenfeldWertList.size();
}

void ShowLoadError(const std::string& text) {
    gui::MessageRequester("DB Fehler", text + "\r\r" + DB_ErrorText(), gui::MB_ICONERROR);
}

bool LoadDefinitions() {
    gDatenfeldRefUsed.fill(0);
    gDatenfeldDefList.clear();
    if (!DB_Query(gDB, "SELECT * FROM datenfelder_def ORDER BY dfName ASC;")) {
        ShowLoadError("Die Datenfeld-Definitionen konnten nicht geladen werden!");
        return false;
    }
    while (DB_NextRow(gDB)) {
        DatenfeldDefData def;
        def.ID = DB_GetInt(gDB, 0);
        def.dfName = DB_GetText(gDB, 1);
        def.dfRef = DB_GetInt(gDB, 2);
        def.dfTyp = DB_GetInt(gDB, 3);
        def.rankInList = DB_GetInt(gDB, 4);
        def.bedingung = DB_GetText(gDB, 5);
        if (def.dfRef >= 1 && def.dfRef <= 6) gDatenfeldRefUsed[static_cast<size_t>(def.dfRef)] = 1;
        gDatenfeldDefList.push_back(std::move(def));
    }
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    if (failed) {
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
    if (!DB_Query(gDB, "SELECT * FROM datenfelder_data;")) {
        ShowLoadError("Die Datenfeld-Daten konnten nicht geladen werden!");
        return;
    }
    while (DB_NextRow(gDB)) {
        DatenfeldWertData wert;
        wert.ID = DB_GetInt(gDB, 0);
        wert.dfID = DB_GetInt(gDB, 1);
        wert.fID = DB_GetInt(gDB, 2);
        wert.dfValue = DB_GetText(gDB, 3);
        gDatenfeldWertList.push_back(std::move(wert));
    }
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    if (failed) {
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
    const auto found = gWertIndex.rows.find({dfID, fID});
    return found == gWertIndex.rows.end() ? nullptr : &gDatenfeldWertList[found->second];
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
