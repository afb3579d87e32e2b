// Custom data fields of the records ("Eigene Felder"): their kinds, definitions and values, the
// definitions window, the panel of the edit windows, and the list columns that show them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/numbers/main_window.h"

// Record kinds of custom fields.
constexpr int DFREF_ADRESSEN = 1;
constexpr int DFREF_PROJEKTE = 2;
constexpr int DFREF_TERMINE = 3;
constexpr int DFREF_AUFGABEN = 4;
constexpr int DFREF_WAREN = 5;
constexpr int DFREF_RECHNUNGEN = 6;

// Value types.
constexpr int DFTYP_TEXT = 1;
constexpr int DFTYP_ZAHL = 2;
constexpr int DFTYP_DATUM = 3;

struct DatenfeldDefData {
    int64_t ID = 0;
    std::string dfName;
    int64_t dfRef = 0;
    int64_t dfTyp = 0;
    int64_t rankInList = 0;   // 0 = no list column
    std::string bedingung;    // "op|value|text colour|background" or ""
};

struct DatenfeldWertData {
    int64_t ID = 0;
    int64_t dfID = 0;
    int64_t fID = 0;
    std::string dfValue;   // text; whole number; yyyymmdd or "0" for no date
};

struct DatenfeldRefData {
    std::string name;
    int kind = 0;
};

// Definitions in name order; values as loaded; the six kinds by name.
extern std::vector<DatenfeldDefData> gDatenfeldDefList;
extern std::vector<DatenfeldWertData> gDatenfeldWertList;
extern std::vector<DatenfeldRefData> gDatenfeldRefList;
// Index = kind 1..6 (0 unused): 1 while at least one definition of that kind exists.
extern std::array<int, 7> gDatenfeldRefUsed;

// ---------------------------------------------------------------- definitions and values
// Fills the list of the six record kinds.
int DefineDatenfeldRefs();
// mode 0: definitions and values, 1: definitions only, 2: values only.
int LoadDatenfelder(int mode);
// The kind's name, "" for any other number.
std::string GetDatenfeldRefName(int64_t kind);
// The value row of that definition and record (the first loaded), nullptr when there is none.
// Looked up through an index by (dfID, fID), rebuilt whenever gDatenfeldWertList changed size.
const DatenfeldWertData* FindDatenfeldWert(int64_t dfID, int64_t fID);
// A value as the lists show it and as their search compares it, kept from the load: the cell text
// (dates as dd.mm.yyyy, "" for none) and the search text (lower case; dates as dd.mm.yyyy, "" for 0).
struct DatenfeldShownData {
    std::string cell;
    std::string search;
    int64_t number = 0;   // the stored text as a whole number, as colour rules compare numbers and dates
};
// The shown forms of that definition's (of type dfTyp) value of the record; nullptr when none.
const DatenfeldShownData* FindDatenfeldShown(int64_t dfID, int64_t fID, int64_t dfTyp);
// Counts the builds of the values' shown forms (after a load of the values or a change of the
// definitions): what is made from them is made again when the number changes.
uint64_t DatenfeldShownBuild();
// The number of record IDs (0 up to one less) whose values of the definition are found through a table
// by ID; 0 when it has none.
size_t DatenfeldTableSize(int64_t dfID);
// The value of the record's field of that kind and name as text (dates as dd.mm.yyyy, "" for none);
// of several definitions with the name the last one with a value wins.
std::string GetDatenfeldValue(int64_t kind, const std::string& name, int64_t recordID);

// ---------------------------------------------------------------- definitions window
// "Eigene Felder definieren" is an operation of users/settings_windows.h (ShowDatenfeldDefWindow).
int FillDatenfeldRefCombo(int gadget, int64_t kind);
int FillDatenfeldDefList(int gadget);
// 1 when the definition was saved or deleted; defID 0 = a new one.
int EditDatenfeldDef(int64_t defID);
// Read the open editor's gadgets. Both need the full right on the settings.
int SaveDatenfeldDef(int64_t defID);
int DeleteDatenfeldDef(int64_t defID);

// ---------------------------------------------------------------- panel of the edit windows
struct DatenfeldPanelFieldData {
    int label = 0;
    int editor = 0;
    int64_t dfTyp = 0;
    int64_t dfID = 0;
    int64_t valueID = 0;         // the value row of valueRecordID, 0 = none known yet
    int64_t valueRecordID = 0;
    // The record whose stored value the editor showed when built (0 = none) and the editor's content
    // then: an untouched field is not written back, so a stored value the editor cannot show as it
    // stands keeps its form, and a field that showed none gets no row.
    int64_t shownRecordID = 0;
    std::string shownContent;
};

struct DatenfeldPanelData {
    int window = -1;
    int kind = 0;
    int container = 0;
    int scrollBar = 0;   // 0 = none
    int totalHeight = 0;
    int scrollPos = 0;
    std::vector<DatenfeldPanelFieldData> fields;
};

extern std::vector<DatenfeldPanelData> gDatenfeldPanelList;

// Builds the panel of the record's fields (recordID 0: a new record) in the current gadget list,
// recorded under the active window. Returns 1 (the Build variant 0).
int CreateDatenfeldPanel(int kind, int64_t recordID, int x, int y, int width, int height);
int BuildDatenfeldPanel(int kind, int64_t recordID, int x, int y, int width, int height);
// Bound to the panel's scroll bar.
void ScrollDatenfeldPanel();
// Writes the open panel's values of that kind for the stored record, one row per (dfID, fID), all or
// none (a savepoint, nested in the caller's transaction); a stored value the user left untouched is
// not rewritten. 1 when written or no panel of the kind is
// open; 0 after a failure, shown in the "DB Fehler" box, or for no record.
int SaveDatenfeldPanel(int kind, int64_t recordID);
// Ends a record's save that runs in the savepoint: writes the open panel of the kind for the stored
// record when the kind has data fields, then releases the savepoint. On a failure everything since the
// savepoint is undone and false returned: the panel shows its own failure, a failed release is shown
// as failText in the "DB Fehler" box.
bool FinishSaveWithDatenfelder(int kind, int64_t recordID, const char* savepoint, const std::string& failText);
int FreeDatenfeldPanel(int window);
// A hidden window "Datenfelder" with the panel; its number, 0 when it could not be opened.
int ShowDatenfeldWindow(int kind, int64_t recordID);

// ---------------------------------------------------------------- list columns
// A colour rule "op|value|text colour|background" taken apart once for every row it is applied to.
struct DatenfeldRuleData {
    int op = 0;                // 0: none (never matches), else one of "==" "!=" ">=" "<=" ">>" "<<"
    std::string lowerValue;    // text fields
    int64_t number = 0;        // number fields, and dates given as d.m.yyyy
    bool today = false;        // dates: "{HEUTE}" with number days added
    int64_t front = 0, back = 0;
};

struct DatenfeldColumnData {
    int64_t dfID = 0;
    int64_t rankInList = 0;
    int64_t dfTyp = 0;
    std::string bedingung;
    DatenfeldRuleData rule;   // bedingung taken apart
    int column = 0;           // index of the column in the list
};

struct DatenfeldListData {
    int list = 0;
    int kind = 0;
    uint64_t number = 0;   // each binding made by AddDatenfeldColumns has a number of its own
    int firstColumn = 0;   // the first empty column when bound
    std::vector<DatenfeldColumnData> columns;   // in column order
};

extern std::vector<DatenfeldListData> gDatenfeldListList;

// Adds the kind's listed fields as 120 px columns from the list's first empty column, ordered by
// rankInList, then name. 0 when columns were added, 1 when the kind has no listed field.
int AddDatenfeldColumns(int list, int kind);
// Writes the data-field cells (and conditional colours) of every record row of the list.
int FillDatenfeldColumns(int list);
// For row builders that write a row's cells at once: appends the record's data-field cells to a row's
// cells (empty cells up to each bound column). FillDatenfeldColumns does that and colours the row by
// the columns' rules for every row of a filled list.
void AppendDatenfeldCells(int list, int64_t recordID, std::vector<std::string>& cells);
void ApplyDatenfeldFormats(int list, int row, int64_t recordID);
// The colours that ApplyDatenfeldFormats gives the record's row, for a row builder that sets them as it
// adds the row; false when no rule colours it.
bool DatenfeldRowColours(int list, int64_t recordID, int64_t& front, int64_t& back);
// Colours the whole row when the value meets the rule "op|value|text colour|background".
int ApplyDatenfeldFormat(int list, int row, const std::string& bedingung, const std::string& value, int64_t dfTyp);
// 1 when the record has a data-field value of that kind containing text (already lower case).
int SearchDatenfelder(int kind, int64_t recordID, const std::string& text);

// The record IDs of the list's rows that have a value in the data-field column at place (1 = the
// first data-field column), ordered by value text; options bit 0: descending, 2: ignore case.
std::vector<int64_t> DatenfeldSortOrder(int list, int place, int options);

// Reorders the records of the address list (16) or project list (76): those with a value in the
// column in the requested order, then the others in their previous order. Record needs a field ID.
// 1 when reordered, 0 when no row has a value there (nothing changes).
template <class Record>
int SortListByDatenfeld(int list, int place, int options, std::vector<Record>& records) {
    if (list != GAD_ADRESSE_LIST && list != GAD_PROJEKT_LIST) return 0;
    const std::vector<int64_t> order = DatenfeldSortOrder(list, place, options);
    if (order.empty()) return 0;
    std::unordered_map<int64_t, size_t> rank;
    for (size_t i = 0; i < order.size(); ++i) rank.emplace(order[i], i);
    auto rankOf = [&rank, &order](const Record& record) {
        const auto found = rank.find(record.ID);
        return found == rank.end() ? order.size() : found->second;
    };
    std::stable_sort(records.begin(), records.end(),
                     [&rankOf](const Record& a, const Record& b) { return rankOf(a) < rankOf(b); });
    return 1;
}
