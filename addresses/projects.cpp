/*
 * Keeps the projects in gProjektList and shows them in the main window's list. LoadProjekte reads
 * the records, and sorting and searching then change only their order and their hidden flag before
 * FillProjektList redraws. The type and state names used as sort keys are cached in the records
 * and refreshed by each fill. A load clears these names and the hidden flags, so a fill should
 * follow it before sorting by type or state.
 */
#include "addresses/projects.h"

#include <algorithm>
#include <string>

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "core/numbers/main_window.h"
#include "core/settings.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "users/datenfelder.h"
#include "users/master_types.h"

std::vector<IdTextEntry> gProjektStatusList;
// The column of the last successful sort, 0 before the first. FillProjektList uses it to decide on
// group rows.
int gProjektSortColumn = 0;
std::vector<ProjektData> gProjektList;
// Set by LoadProjekte even when the load fails, so code that loads on demand does not repeat the
// query and its error message at each call.
int gProjekteLoaded = 0;

namespace {

constexpr int64_t kGroupRowColour = gui::RGB(220, 220, 250);

std::string ProjektTypName(int64_t typeID) {
    const auto found = gProjektTypen.find(std::to_string(typeID));
    return found == gProjektTypen.end() ? "" : found->second;
}

bool Contains(const std::string& field, const std::string& text) { return field.find(text) != std::string::npos; }

// The search's tests in order; the first that finds the text shows the record.
bool MatchesSearch(const ProjektData& p, const std::string& text) {
    if (Contains(LowerText(p.name), text)) return true;
    if (p.start_date > 0 && Contains(mISODate_ToText(p.start_date), text)) return true;
    if (p.end_date > 0 && Contains(mISODate_ToText(p.end_date), text)) return true;
    if (p.proj_typ > 0 && Contains(LowerText(ProjektTypName(p.proj_typ)), text)) return true;
    if (Contains(LowerText(GetTextById(gProjektStatusList, p.status)), text)) return true;
    // The data fields are searched last, and only when projects use them.
    return gDatenfeldRefUsed[DFREF_PROJEKTE] == 1 && SearchDatenfelder(DFREF_PROJEKTE, p.ID, text) == 1;
}

// The sort keys of every record, hidden ones too, so that a sort after a search meets no stale key.
// A record without a state or type keeps its cached name (empty after a load).
void NameTypesAndStates() {
    for (ProjektData& p : gProjektList) {
        if (p.status != 0) p.statusName = GetTextById(gProjektStatusList, p.status);
        if (p.proj_typ > 0) p.typeName = ProjektTypName(p.proj_typ);
    }
}

const std::string& GroupKeySource(const ProjektData& p, int column) {
    switch (column) {
    case 2: return p.typeName;
    case 3: return p.statusName;
    default: return p.name;
    }
}

}  // namespace

int FillProjektTypCombo(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    const auto none = gProjektTypen.find("0");
    int item = gui::AddGadgetItem(gadget, -1, none == gProjektTypen.end() ? "keine Auswahl" : none->second);
    // The item data carries the type ID, with 0 for no type, so the choice can be read back
    // whatever the order of the entries.
    gui::SetGadgetItemData(gadget, item, 0);
    for (const auto& [id, name] : TypeEntriesById(gProjektTypen)) {
        item = gui::AddGadgetItem(gadget, -1, name);
        gui::SetGadgetItemData(gadget, item, id);
    }
    return 0;
}

// Returns 1 on success and 0 on failure, which leaves the list empty. Pointers into the old list
// become invalid, and the list gadget keeps its old rows until the next fill.
int LoadProjekte() {
    gProjektList.clear();
    gProjekteLoaded = 1;
    DbRows rows(gDB, "SELECT * FROM Projekte ORDER BY name ASC;");
    while (rows.Next()) {
        ProjektData p;
        p.ID = rows.Int("ID");
        p.name = rows.Text("name");
        // The integer columns are 32-bit values in the table.
        p.proj_typ = static_cast<int32_t>(rows.Int("proj_typ"));
        p.start_date = static_cast<int32_t>(rows.Int("start_date"));
        p.end_date = static_cast<int32_t>(rows.Int("end_date"));
        p.status = static_cast<int32_t>(rows.Int("status"));
        p.beschreibung = rows.Text("beschreibung");
        gProjektList.push_back(std::move(p));
    }
    if (rows.Failed()) {
        gProjektList.clear();
        DB_ShowError("Die Projektdaten konnten nicht geladen werden!");
        return 0;
    }
    return 1;
}

int FillProjektList() {
    // Comes before the gadget test, so the sort keys are refreshed even when the list is not on
    // screen.
    NameTypesAndStates();
    const int list = GAD_PROJEKT_LIST;
    if (!gui::IsGadget(list)) return 0;
    gui::ClearGadgetItems(list);
    // Group rows need the setting and a sort by name, type or state; dates and data fields are not
    // grouped.
    const bool groups = gMarkListWCapital == 1 && gProjektSortColumn >= 1 && gProjektSortColumn <= 3;
    int colour = 0;
    std::string groupKey;
    for (const ProjektData& p : gProjektList) {
        // Hidden records are skipped before the group test, so a group whose records are all
        // hidden gets no group row.
        if (p.hidden != 0) continue;
        if (groups) {
            const std::string key = FirstCharUpper(GroupKeySource(p, gProjektSortColumn));
            // A group row appears whenever the key differs from that of the visible record before
            // it, which gives one row per group only while equal keys stand together. As groupKey
            // starts empty, records at the top with an empty key get no group row.
            if (key != groupKey) {
                groupKey = key;
                gui::ListCells cells(4);
                // The key goes into the sorted column. The limit to columns 1 to 3 above keeps the
                // index within the four cells.
                cells[size_t(gProjektSortColumn)] = key;
                const int row = gui::AddGadgetRow(list, -1, cells);
                // The data 0 marks a row that stands for no project, so code reading a row's ID
                // must expect 0.
                gui::SetGadgetItemData(list, row, 0);
                gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, kGroupRowColour);
            }
        }
        const std::string date = p.start_date > 0 ? mISODate_ToText(p.start_date) : "";
        const int row = gui::AddGadgetRow(list, -1, {"", p.name, p.typeName, p.statusName, date});
        gui::SetGadgetItemData(list, row, p.ID);
        gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, gRowColors[colour]);
        // Changes only after a project row, so the alternation carries on across group rows.
        colour = 1 - colour;
    }
    FillDatenfeldColumns(list);
    return 0;
}

// Sorts by one column, descending for direction 1 and ascending otherwise; an unknown column
// returns false and leaves the order alone. The sort is stable, so an earlier order survives among
// equals: sorting by name and then by state lists the names in order within each state.
bool SortProjektRecords(std::vector<ProjektData>& list, int column, int direction) {
    auto byText = [&list, direction](std::string ProjektData::*field) {
        std::stable_sort(list.begin(), list.end(), [field, direction](const ProjektData& a, const ProjektData& b) {
            // Descending swaps the operands instead of negating the result. A negated comparison
            // would call equal texts less than each other, which std::stable_sort does not allow.
            return direction == 1 ? LessText(b.*field, a.*field, true) : LessText(a.*field, b.*field, true);
        });
    };
    switch (column) {
    case 1: byText(&ProjektData::name); return true;
    case 2: byText(&ProjektData::typeName); return true;
    case 3: byText(&ProjektData::statusName); return true;
    case 4:
        std::stable_sort(list.begin(), list.end(), [direction](const ProjektData& a, const ProjektData& b) {
            // A project without a start date has 0 here and so comes first in ascending order.
            return direction == 1 ? b.start_date < a.start_date : a.start_date < b.start_date;
        });
        return true;
    default: return false;
    }
}

void SortProjektList(int64_t gadget, int64_t column, int64_t direction) {
    if (gadget != GAD_PROJEKT_LIST) return;
    bool sorted = false;
    if (column >= 1 && column <= 4) {
        sorted = SortProjektRecords(gProjektList, static_cast<int>(column), static_cast<int>(direction));
    } else if (column >= 5) {
        const int options = static_cast<int>(direction) + 2;   // the direction plus "ignore case"
        // Data field columns begin after the four fixed ones, so list column 5 is data field 1.
        // Direction 0 is passed as option 2, direction 1 as option 3.
        sorted = SortListByDatenfeld(GAD_PROJEKT_LIST, static_cast<int>(column - 4), options, gProjektList) == 1;
    }
    if (!sorted) return;
    // Must be set before the fill, which groups by this column. A sort that did not take place
    // leaves both the column and the display as they were.
    gProjektSortColumn = static_cast<int>(column);
    FillProjektList();
}

// Returns 1 when an empty text shows the whole list again and 0 after a search. Each search tests
// every record anew, hidden ones too, so it does not narrow the previous result.
int FilterProjektList(const std::string& text) {
    if (text.empty()) {
        for (ProjektData& p : gProjektList) p.hidden = 0;
        FillProjektList();
        return 1;
    }
    for (ProjektData& p : gProjektList) p.hidden = MatchesSearch(p, text) ? 0 : 1;
    FillProjektList();
    return 0;
}

// Returns a pointer into gProjektList, or nullptr. A load invalidates it, and a sort may leave it
// pointing at a different project.
ProjektData* FindProjekt(int64_t projID) {
    ProjektData* found = nullptr;
    for (ProjektData& p : gProjektList)
        if (p.ID == projID) found = &p;
    return found;
}

// Loads the projects on first use. A known project gives its name for mode 0 and an empty text for
// other modes; an unknown ID such as 12 gives "Projekt [12] konnte nicht gefunden werden", and one
// below 1 gives the prompt to choose.
std::string GetProjektText(int64_t projID, int mode) {
    if (!gProjekteLoaded) LoadProjekte();
    if (const ProjektData* p = FindProjekt(projID)) return mode == 0 ? p->name : "";
    if (projID < 1) return "Projekt auswählen ...";
    return "Projekt [" + std::to_string(projID) + "] konnte nicht gefunden werden";
}
