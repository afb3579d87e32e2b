/*
 * Loads the definitions and values of custom record fields from the database, then answers
 * look-ups and text searches from memory. The loads fill public vectors; the next look-up builds
 * gWertIndex over the values, with row positions, shown forms and grouped search texts. Searches
 * go through a second cache, gSearchMatches, which keeps the answer for the last kind and text and
 * is tied to the index's build number and to a hash of the definitions. The build takes types and
 * kinds from the definitions, so these are loaded before the values.
 */
#include "users/datenfelder.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/db.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "core/iso_date.h"
#include "platform/gui/gui_requester.h"

std::vector<DatenfeldDefData> gDatenfeldDefList;
std::vector<DatenfeldWertData> gDatenfeldWertList;
std::vector<DatenfeldRefData> gDatenfeldRefList;
std::array<int, 7> gDatenfeldRefUsed{};

namespace {

// The standard library has no hash for std::pair, so the map of far-off record IDs needs this one.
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
    // By position: the shown forms and the type they were made for (-1: not made yet).
    std::vector<DatenfeldShownData> shown;
    std::vector<int64_t> shownTyp;
    std::vector<uint8_t> first;   // by position: 1 for the value that look-ups find (the first loaded)
    // By position: the kind of the value's definition (0: none) and the number of its search text
    // among the distinct ones, which a search compares once each.
    std::vector<uint8_t> kindOf;
    std::vector<uint32_t> searchGroup;
    std::vector<std::string> groupTexts;
    uint64_t definitions = 0;   // DefinitionsPrint() when built
    // Goes up by one with each build, so that results derived from the index can tell they are
    // outdated.
    uint64_t buildNumber = 0;
    const DatenfeldWertData* builtFrom = nullptr;
    size_t builtSize = 0;
};
WertIndex gWertIndex;

// Hashes only the fields that the search texts and kinds depend on, so renaming a definition or
// changing its rank or colour rule leaves the index valid. The result depends on the order of the
// list too.
uint64_t DefinitionsPrint() {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const DatenfeldDefData& def : gDatenfeldDefList)
        for (int64_t value : {def.ID, def.dfRef, def.dfTyp})
            hash = (hash ^ static_cast<uint64_t>(value)) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
    return hash ^ gDatenfeldDefList.size();
}

// Overwrites the slot at this position in gWertIndex, which must already be sized to the value
// list. Recording the type in shownTyp lets a later caller see whether the forms fit the type it
// asks for.
void MakeShown(size_t position, int64_t dfTyp) {
    const std::string& value = gDatenfeldWertList[position].dfValue;
    DatenfeldShownData& shown = gWertIndex.shown[position];
    shown.number = TextToInt(value);
    if (dfTyp == DFTYP_DATUM) {
        const int64_t date = shown.number;
        // The cell is blank only for a stored "" or "0", while the search text below is blank
        // whenever the number is 0.
        shown.cell = value.empty() || value == "0" ? "" : mIntDate_ToText(date);
        shown.search = date == 0 ? "" : mISODate_ToText(date);
    } else {
        shown.cell = value;
        shown.search = LowerText(value);
    }
    gWertIndex.shownTyp[position] = dfTyp;
}

void RebuildWertIndexIfStale() {
    // Only address and size are compared. A change that keeps both, such as editing a value in
    // place, goes unnoticed unless builtFrom is cleared, as LoadValues does.
    if (gWertIndex.builtFrom == gDatenfeldWertList.data() && gWertIndex.builtSize == gDatenfeldWertList.size())
        return;
    gWertIndex.byRecord.clear();
    gWertIndex.rest.clear();
    gWertIndex.shown.assign(gDatenfeldWertList.size(), DatenfeldShownData{});
    gWertIndex.shownTyp.assign(gDatenfeldWertList.size(), -1);
    gWertIndex.first.assign(gDatenfeldWertList.size(), 0);
    ++gWertIndex.buildNumber;
    std::unordered_map<int64_t, int64_t> counts, highest;
    for (const DatenfeldWertData& wert : gDatenfeldWertList) ++counts[wert.dfID];
    for (const DatenfeldWertData& wert : gDatenfeldWertList) {
        const auto entry = highest.emplace(wert.dfID, -1).first;
        // The bound keeps one huge record ID from forcing a huge table. With 10 values of a
        // definition, IDs below 4 * 10 + 4096 = 4136 count towards the table and an ID of 5000
        // goes to rest. Negative IDs never raise the starting -1.
        if (wert.fID < 4 * counts[wert.dfID] + 4096) entry->second = std::max(entry->second, wert.fID);
    }
    // A definition whose IDs are all out of bounds has highest -1 and gets an empty table, but
    // still an entry; WertPosition relies on a missing entry meaning no values at all.
    for (const auto& [dfID, fID] : highest) gWertIndex.byRecord[dfID].assign(static_cast<size_t>(fID + 1), 0);
    for (size_t i = 0; i < gDatenfeldWertList.size(); ++i) {
        const DatenfeldWertData& wert = gDatenfeldWertList[i];
        std::vector<uint32_t>& table = gWertIndex.byRecord[wert.dfID];
        if (wert.fID >= 0 && wert.fID < static_cast<int64_t>(table.size())) {
            // 0 marks a free slot, so a second row for the same definition and record never
            // replaces the first. The emplace into rest below keeps the first in the same way.
            if (table[static_cast<size_t>(wert.fID)] == 0) {
                table[static_cast<size_t>(wert.fID)] = static_cast<uint32_t>(i + 1);
                gWertIndex.first[i] = 1;
            }
        } else if (gWertIndex.rest.emplace(std::make_pair(wert.dfID, wert.fID), i).second) {
            gWertIndex.first[i] = 1;
        }
    }
    std::unordered_map<int64_t, const DatenfeldDefData*> defs;
    for (const DatenfeldDefData& def : gDatenfeldDefList) defs.emplace(def.ID, &def);
    gWertIndex.kindOf.assign(gDatenfeldWertList.size(), 0);
    gWertIndex.searchGroup.assign(gDatenfeldWertList.size(), 0);
    gWertIndex.groupTexts.clear();
    // The keys are views into shown[i].search. They stay valid because shown is not resized in
    // this loop and each text is made before its view is taken; views into groupTexts would dangle
    // when that vector grows.
    std::unordered_map<std::string_view, uint32_t> groups;
    for (size_t i = 0; i < gDatenfeldWertList.size(); ++i) {
        const auto def = defs.find(gDatenfeldWertList[i].dfID);
        // A value without a definition keeps type -1 and kind 0. Its shown forms are made only if
        // FindDatenfeldShown asks for them.
        if (def == defs.end()) continue;
        MakeShown(i, def->second->dfTyp);
        if (def->second->dfRef < 1 || def->second->dfRef > 6) continue;
        gWertIndex.kindOf[i] = static_cast<uint8_t>(def->second->dfRef);
        const std::string& search = gWertIndex.shown[i].search;
        const auto group = groups.emplace(search, static_cast<uint32_t>(gWertIndex.groupTexts.size())).first;
        // A new text was given the next free number, which equals the current size; a known one
        // has a smaller number. For "a", "b", "a" the groups are 0, 1, 0 and only two texts are
        // stored.
        if (group->second == gWertIndex.groupTexts.size()) gWertIndex.groupTexts.push_back(search);
        gWertIndex.searchGroup[i] = group->second;
    }
    gWertIndex.definitions = DefinitionsPrint();
    gWertIndex.builtFrom = gDatenfeldWertList.data();
    gWertIndex.builtSize = gDatenfeldWertList.size();
}

// Position of the (dfID, fID) value in gDatenfeldWertList, -1 when none.
int64_t WertPosition(int64_t dfID, int64_t fID) {
    RebuildWertIndexIfStale();
    const auto table = gWertIndex.byRecord.find(dfID);
    if (table == gWertIndex.byRecord.end()) return -1;
    // Slots hold position + 1, so a free slot's 0 turns into -1, the same answer as for no entry.
    if (fID >= 0 && fID < static_cast<int64_t>(table->second.size()))
        return static_cast<int64_t>(table->second[static_cast<size_t>(fID)]) - 1;
    const auto found = gWertIndex.rest.find({dfID, fID});
    return found == gWertIndex.rest.end() ? -1 : static_cast<int64_t>(found->second);
}

// The records whose values of a kind contain a search text, found in one pass over the values when the
// text or the kind changes: a list's search asks for every record in turn with the same text.
struct SearchMatches {
    bool valid = false;
    int kind = 0;
    std::string text;
    uint64_t buildNumber = 0;
    uint64_t definitions = 0;
    std::vector<uint8_t> byRecord;   // by record ID up to a bound
    std::unordered_set<int64_t> beyond;
};
SearchMatches gSearchMatches;

// Refills gSearchMatches for one kind and text. The index must be up to date with the value list
// on entry; only a change of the definitions is dealt with here.
void FindSearchMatches(int kind, const std::string& text, uint64_t definitions) {
    // Kinds or types changed since the build: the search texts are made again.
    if (gWertIndex.definitions != definitions) {
        gWertIndex.builtFrom = nullptr;
        RebuildWertIndexIfStale();
    }
    SearchMatches& matches = gSearchMatches;
    matches.valid = true;
    matches.kind = kind;
    matches.text = text;
    // Read after the possible rebuild above; the number from before it would make the next search
    // miss the cache and repeat the whole pass.
    matches.buildNumber = gWertIndex.buildNumber;
    matches.definitions = definitions;
    // The size rests on the count of all values, so it covers at least every ID held in the
    // index's tables. Larger and negative IDs go to beyond.
    matches.byRecord.assign(4 * gDatenfeldWertList.size() + 4096, 0);
    matches.beyond.clear();
    std::vector<uint8_t> groupFound(gWertIndex.groupTexts.size(), 2);   // 2: not compared yet
    for (size_t i = 0; i < gDatenfeldWertList.size(); ++i) {
        // Skipping later duplicates keeps the search in step with the look-ups, which return the
        // first row only.
        if (!gWertIndex.first[i] || gWertIndex.kindOf[i] != kind) continue;
        uint8_t& found = groupFound[gWertIndex.searchGroup[i]];
        // An empty text is found at position 0 of any string, so it matches every record that has
        // a value of this kind.
        if (found == 2) found = gWertIndex.groupTexts[gWertIndex.searchGroup[i]].find(text) != std::string::npos;
        if (!found) continue;
        const int64_t fID = gDatenfeldWertList[i].fID;
        if (fID >= 0 && fID < static_cast<int64_t>(matches.byRecord.size()))
            matches.byRecord[static_cast<size_t>(fID)] = 1;
        else
            matches.beyond.insert(fID);
    }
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
        // A definition with a kind outside 1 to 6 stays in the list but sets no flag, which also
        // keeps the array index in range.
        if (def.dfRef >= 1 && def.dfRef <= 6) gDatenfeldRefUsed[static_cast<size_t>(def.dfRef)] = 1;
        gDatenfeldDefList.push_back(std::move(def));
    }
    // Next() also ends the loop on an error, so a partly read list is thrown away together with
    // its flags.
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

// Sorting by lower-case name gives Adressen, Aufgaben, Projekte, Rechnungen, Termine, Waren. A
// position is therefore not a kind: Aufgaben stands second but has kind 4.
int DefineDatenfeldRefs() {
    gDatenfeldRefList = {{"Adressen", DFREF_ADRESSEN}, {"Projekte", DFREF_PROJEKTE}, {"Termine", DFREF_TERMINE},
                         {"Aufgaben", DFREF_AUFGABEN}, {"Waren", DFREF_WAREN},       {"Rechnungen", DFREF_RECHNUNGEN}};
    std::stable_sort(gDatenfeldRefList.begin(), gDatenfeldRefList.end(),
                     [](const DatenfeldRefData& a, const DatenfeldRefData& b) {
                         return LowerText(a.name) < LowerText(b.name);
                     });
    return 0;
}

// Returns 0 in every case; failures show only as a message and an empty list. If the definitions
// fail in mode 0, the values are not read and those loaded earlier stay.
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

// The pointer leads into gDatenfeldWertList and holds only until that vector is changed or
// reloaded.
const DatenfeldWertData* FindDatenfeldWert(int64_t dfID, int64_t fID) {
    const int64_t position = WertPosition(dfID, fID);
    return position < 0 ? nullptr : &gDatenfeldWertList[static_cast<size_t>(position)];
}

const DatenfeldShownData* FindDatenfeldShown(int64_t dfID, int64_t fID, int64_t dfTyp) {
    const int64_t position = WertPosition(dfID, fID);
    if (position < 0) return nullptr;
    const size_t at = static_cast<size_t>(position);
    // One slot serves all types, so asking with another type rewrites the object that earlier
    // pointers refer to. Searches are unaffected, as groupTexts holds copies.
    if (gWertIndex.shownTyp[at] != dfTyp) MakeShown(at, dfTyp);
    return &gWertIndex.shown[at];
}

uint64_t DatenfeldShownBuild() {
    RebuildWertIndexIfStale();
    return gWertIndex.buildNumber;
}

// The size is the highest ID within the bound plus one: values for records 3 and 17 give 18,
// though most of those slots are free.
size_t DatenfeldTableSize(int64_t dfID) {
    RebuildWertIndexIfStale();
    const auto table = gWertIndex.byRecord.find(dfID);
    return table == gWertIndex.byRecord.end() ? 0 : table->second.size();
}

std::string GetDatenfeldValue(int64_t kind, const std::string& name, int64_t recordID) {
    std::string text;
    for (const DatenfeldDefData& def : gDatenfeldDefList) {
        if (def.dfRef != kind || def.dfName != name) continue;
        const DatenfeldWertData* wert = FindDatenfeldWert(def.ID, recordID);
        // Without a value row the text found under an earlier definition of the same name is kept.
        // A row with an empty value or date 0 does replace it.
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

int SearchDatenfelder(int kind, int64_t recordID, const std::string& text) {
    // Comes before the comparison below, since a rebuild raises the build number that the cached
    // matches are checked against.
    RebuildWertIndexIfStale();
    const uint64_t definitions = DefinitionsPrint();
    // A reference, so the returns below read the matches that FindSearchMatches has just refilled.
    const SearchMatches& matches = gSearchMatches;
    if (!matches.valid || matches.kind != kind || matches.buildNumber != gWertIndex.buildNumber ||
        matches.definitions != definitions || matches.text != text)
        FindSearchMatches(kind, text, definitions);
    if (recordID >= 0 && recordID < static_cast<int64_t>(matches.byRecord.size()))
        return matches.byRecord[static_cast<size_t>(recordID)];
    return matches.beyond.count(recordID) ? 1 : 0;
}
