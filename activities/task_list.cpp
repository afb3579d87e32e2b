// Tasks in memory and the task page's list: loading, the state names, letter groups, sorts and search.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/tasks.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "core/numbers/main_window.h"
#include "core/settings.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "users/datenfelder.h"
#include "users/master_types.h"

// Column the list was last sorted by, numbered as in SortRecords (1 to 5). 0 means not sorted by a
// column yet, and then FillAufgabenList shows no letter groups.
int gAufgabeSortColumn = 0;
// The order here is the order of the rows on screen. Clearing, loading or sorting the vector makes
// pointers obtained from FindAufgabe unusable.
std::vector<AufgabeData> gAufgabenList;

namespace {

constexpr int64_t kGroupRowColour = gui::RGB(220, 220, 250);
constexpr int kColumnCount = 5;   // Betreff, Status, Fällig am, Adresse, Projekt

// The map is keyed by the ID written as decimal text, hence the conversion. A status without an
// entry gives an empty name instead of an error.
std::string StatusName(int64_t status) {
    const auto found = gAufgabeStatus.find(std::to_string(status));
    return found == gAufgabeStatus.end() ? "" : found->second;
}

// 20240305 with 930 gives "05.03.2024 09:30"; a day of 0 or less means no due day and gives "-",
// whatever the time holds.
std::string DueText(int64_t datum_bis, int64_t uhrzeit_bis) {
    if (datum_bis <= 0) return "-";
    const int64_t date = clk::ParseDate("%yyyy%mm%dd", std::to_string(datum_bis));
    // A stored day that is no calendar day is shown by its digits rather than as some other day.
    const std::string day = date < 0 ? mISODate_ToText(datum_bis) : clk::FormatDate("%dd.%mm.%yyyy", date);
    return day + " " + AufgabeTimeText(uhrzeit_bis);
}

// The letter group key of a task for the sorted column; "" where that column has no groups.
std::string GroupKey(const AufgabeData& a, int column) {
    // The numbers are the list's columns, with 0 being the empty leading cell. The due day (3)
    // falls to the default, as a first letter would say nothing about a date.
    switch (column) {
    case 1: return FirstCharUpper(a.betreff);
    case 2: return FirstCharUpper(StatusName(a.aufgabeStatus));
    case 4: return FirstCharUpper(a.adrName);
    case 5: return FirstCharUpper(a.projName);
    default: return "";
    }
}

// Only the field is lowered, so text has to arrive in lower case to match. An empty text is found
// in every field.
bool Contains(const std::string& field, const std::string& text) {
    return LowerText(field).find(text) != std::string::npos;
}

// dueText is searched as displayed, so "05.03." finds tasks due on that day. The data fields come
// last and are asked only when tasks use them and nothing before has matched.
bool MatchesSearch(const AufgabeData& a, const std::string& text) {
    for (const std::string* field : {&a.bemerkung, &a.betreff, &a.dueText, &a.adrName, &a.projName})
        if (Contains(*field, text)) return true;
    if (Contains(StatusName(a.aufgabeStatus), text)) return true;
    return gDatenfeldRefUsed[DFREF_AUFGABEN] == 1 && SearchDatenfelder(DFREF_AUFGABEN, a.ID, text) == 1;
}

// Direction 1 sorts descending, anything else ascending. Descending swaps the arguments instead of
// negating the result: a negated "less" would be true both ways for equal keys, which
// std::stable_sort does not allow. Equal records keep their previous order in both directions, so
// sorting by due day and then by status leaves each status ordered by due day.
template <class Key>
void StableSortBy(std::vector<AufgabeData>& list, int direction, Key key) {
    std::stable_sort(list.begin(), list.end(), [direction, &key](const AufgabeData& a, const AufgabeData& b) {
        return direction == 1 ? key(b, a) : key(a, b);
    });
}

// False means the column has no sort and the list is untouched. Status is compared by its ID, not
// by the name shown; a missing due day counts as 0 and so comes first in ascending order.
bool SortRecords(std::vector<AufgabeData>& list, int column, int direction) {
    auto byText = [](std::string AufgabeData::*field) {
        return [field](const AufgabeData& a, const AufgabeData& b) { return LessText(a.*field, b.*field, true); };
    };
    auto byNumber = [](int64_t AufgabeData::*field) {
        return [field](const AufgabeData& a, const AufgabeData& b) { return a.*field < b.*field; };
    };
    switch (column) {
    case 1: StableSortBy(list, direction, byText(&AufgabeData::betreff)); return true;
    case 2: StableSortBy(list, direction, byNumber(&AufgabeData::aufgabeStatus)); return true;
    case 3: StableSortBy(list, direction, byNumber(&AufgabeData::datum_bis)); return true;
    case 4: StableSortBy(list, direction, byText(&AufgabeData::adrName)); return true;
    case 5: StableSortBy(list, direction, byText(&AufgabeData::projName)); return true;
    default: return false;
    }
}

}  // namespace

// Without the padding 930 would be cut into "93" and "30". The range is not checked here, unlike
// in TimeChoiceText.
std::string AufgabeTimeText(int64_t hhmm) {
    const std::string digits = PadLeft(std::to_string(hhmm), 4, '0');
    return LeftOf(digits, 2) + ":" + RightOf(digits, 2);
}

// Status 0 is added first, so that selecting item 0 in a new task means that status when it
// exists. Each item carries its status ID as data, which is what the task window reads back when
// saving.
int FillAufgabeStatusCombo(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    const auto open = gAufgabeStatus.find("0");
    if (open != gAufgabeStatus.end()) {
        const int item = gui::AddGadgetItem(gadget, -1, open->second);
        gui::SetGadgetItemData(gadget, item, 0);
    }
    for (const auto& [id, name] : TypeEntriesById(gAufgabeStatus)) {
        const int item = gui::AddGadgetItem(gadget, -1, name);
        gui::SetGadgetItemData(gadget, item, id);
    }
    return 0;
}

// Runs in two passes, rows first and names second. After a failed query the rows read so far stay
// in the list, and the result is 0 either way.
int LoadAufgaben() {
    gAufgabenList.clear();
    // A task without due day holds '' in datum_bis; as text it sorts before every number here.
    DbRows rows(gDB, "SELECT * FROM Termine WHERE isAufgabe=1 ORDER BY datum_bis DESC;");
    while (rows.Next()) {
        AufgabeData a;
        a.ID = rows.Int("ID");
        a.betreff = rows.Text("betreff");
        a.bemerkung = rows.Text("bemerkung");
        a.datum_bis = rows.Int("datum_bis");
        a.uhrzeit_bis = rows.Int("uhrzeit_bis");
        a.aufgabeStatus = rows.Int("aufgabeStatus");
        a.kundenID = rows.Int("kundenID");
        a.projID = rows.Int("projID");
        a.markAdrItemID = rows.Int("markAdrItemID");
        // Built once per load, so that the list and the search work on the same text.
        a.dueText = DueText(a.datum_bis, a.uhrzeit_bis);
        gAufgabenList.push_back(std::move(a));
    }
    if (rows.Failed()) DB_ShowError("Die Aufgaben konnten nicht geladen werden!");
    // The names after the query is finished: naming may load addresses or projects on gDB.
    for (AufgabeData& a : gAufgabenList) {
        if (a.kundenID > 0) a.adrName = GetAdresseText(a.kundenID, ADRESSE_TEXT_FULL);
        if (a.projID > 0) a.projName = GetProjektText(a.projID, 0);
    }
    return 0;
}

// The loop runs to the end, so the last match would win if an ID occurred twice. Null when the
// task is not loaded; the pointer aims into gAufgabenList.
AufgabeData* FindAufgabe(int64_t aufgabeID) {
    AufgabeData* found = nullptr;
    for (AufgabeData& a : gAufgabenList)
        if (a.ID == aufgabeID) found = &a;
    return found;
}

// Rebuilds the rows from gAufgabenList in its present order, leaves out those a search has hidden
// and selects the same task again.
int FillAufgabenList() {
    const int list = GAD_AUFGABE_LIST;
    if (!gui::IsGadget(list)) return 0;
    // The selection has to be read before the items are cleared. It is remembered by task ID
    // because the row number may change; a selected group row yields 0 and is not restored.
    const int selected = static_cast<int>(gui::GetGadgetState(list));
    const int64_t keep = selected >= 0 ? gui::GetGadgetItemData(list, selected) : 0;
    gui::ClearGadgetItems(list);

    const int column = gAufgabeSortColumn;
    const bool groups = gMarkListWCapital == 1 && (column == 1 || column == 2 || column == 4 || column == 5);
    std::string lastKey;
    int colour = 0;
    int reselect = -1;
    for (const AufgabeData& a : gAufgabenList) {
        if (a.hidden != 0) continue;
        if (groups) {
            const std::string key = GroupKey(a, column);
            // A heading is added whenever the key differs from the previous task's. "Angebot",
            // "Anruf", "Brief" sorted by Betreff give heading A, two tasks, heading B, one task.
            // lastKey starts empty, so leading tasks with an empty key get no heading.
            if (key != lastKey) {
                lastKey = key;
                gui::ListCells cells(size_t(kColumnCount) + 1);
                if (column >= 1 && column <= kColumnCount) cells[size_t(column)] = key;
                const int row = gui::AddGadgetRow(list, -1, cells);
                // Data 0 tells a heading from a task row, whose data is the task's ID.
                gui::SetGadgetItemData(list, row, 0);
                gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, kGroupRowColour);
            }
        }
        const int row = gui::AddGadgetRow(list, -1, {"", a.betreff, StatusName(a.aufgabeStatus), a.dueText, a.adrName,
                                                     a.projName});
        gui::SetGadgetItemData(list, row, a.ID);
        gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, gRowColors[colour]);
        if (keep > 0 && reselect < 0 && a.ID == keep) reselect = row;
        // Flipped per task row only, so headings do not disturb the alternating colours.
        colour = 1 - colour;
    }
    FillDatenfeldColumns(list);
    if (reselect >= 0) gui::SetGadgetState(list, reselect);
    return 0;
}

// A column that SortRecords refuses leaves the order, the remembered column and the rows as they
// were. The records themselves are reordered, so later refills keep the order.
void SortAufgabenList(int64_t gadget, int64_t column, int64_t direction) {
    if (gadget != GAD_AUFGABE_LIST) return;
    if (!SortRecords(gAufgabenList, static_cast<int>(column), static_cast<int>(direction))) return;
    gAufgabeSortColumn = static_cast<int>(column);
    FillAufgabenList();
}

// Marks the records and lets FillAufgabenList skip the hidden ones. Returns 1 when an empty text
// lifted the search, 0 when a search was applied.
int FilterAufgabenList(const std::string& text) {
    if (text.empty()) {
        for (AufgabeData& a : gAufgabenList) a.hidden = 0;
        FillAufgabenList();
        return 1;
    }
    for (AufgabeData& a : gAufgabenList) a.hidden = MatchesSearch(a, text) ? 0 : 1;
    FillAufgabenList();
    return 0;
}
