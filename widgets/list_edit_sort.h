// ListIconGadget_Edit_and_Sort: column alignment of list icon gadgets, and, for lists switched on
// with ListEdit_Enable, in-place editing of a cell (text field or combo box laid over it) and sorting
// by a column on a click on its header, with sort keys by column type and German umlaut folding.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

constexpr int LISTEDIT_ALIGN_RIGHT = 2;
constexpr int LISTEDIT_ALIGN_CENTER = 3;

// Column flags.
constexpr int32_t LISTEDIT_COL_NO_SORT = 0x20;
constexpr int32_t LISTEDIT_COL_NO_EDIT = 0x40;
constexpr int32_t LISTEDIT_COL_INTEGER = 0x100;
constexpr int32_t LISTEDIT_COL_DECIMAL = 0x200;
constexpr int32_t LISTEDIT_COL_COMBO = 0x800;   // as the column's only flag

// Sort flags.
constexpr int32_t LISTEDIT_SORT_DATA = 0x1;
constexpr int32_t LISTEDIT_SORT_CASE = 0x2;
constexpr int32_t LISTEDIT_SORT_ASCENDING = 0x8;
constexpr int32_t LISTEDIT_SORT_DESCENDING = 0x10;
constexpr int32_t LISTEDIT_SORT_KEYNUMBER = 0x20;

struct ListEditRow {
    int64_t keyNumber = 0;   // the row's position when the store was filled
    int64_t itemData = 0;
    std::vector<std::string> cells;   // column 0 first
    std::string stringKey;
    int64_t integerKey = 0;
    float floatKey = 0;
    std::map<std::string, std::string> dataTable;
};

struct ListEditEntry {
    int32_t sortFlags = 0;
    int64_t foldMode = 0;   // 0: "Ä" -> "Ae"; 1: "Ä" -> "A"
    std::map<std::string, int32_t> columnFlags;   // column index as decimal text
    std::vector<ListEditRow> rows;                // in list order
};

// Keyed by the list's gadget number as decimal text.
extern std::map<std::string, ListEditEntry> gListEditFlagMap;

// The editing state of an enabled list.
struct ListEditRecord {
    int list = 0;
    int editGadget = 0;    // text field, hidden while nobody edits
    int comboGadget = 0;   // combo box, hidden while nobody edits
    int editRow = -1;
    int editColumn = -1;
    std::string cellText;
    int editing = 0;
    int mouseX = -1, mouseY = -1;   // last mouse position in the list's rows area
    int sortArrowColumn = -1;   // header column showing a sort arrow, -1 none
    int sortArrowDown = 0;
    std::function<void(int combo)> comboProc;                     // before the combo box is shown
    std::function<void(int list, int row, int column)> changeProc;   // after a committed edit
};
extern std::map<int, ListEditRecord> gListEditRecords;

// align 2 right, 3 centred, any other value left (low 32 bits compared); header and cells.
int ListEdit_SetColumnAlign(int list, int column, int64_t align);

// Switches editing and sorting on for a list: creates the hidden text field and combo box in the
// current gadget list (call it right after creating the list, beside it) and fills the row store.
int ListEdit_Enable(int list, int64_t foldMode = 0, int32_t sortFlags = 0);
// Frees the editors and removes every handler bound to the list's events.
int ListEdit_Disable(int list);
int ListEdit_SetColumnFlags(int list, int column, int32_t flags);
// Reads the list's rows into the row store again (after the list was refilled).
int ListEdit_ReadRows(int list);
int ListEdit_SetRowDataField(int list, int row, const std::string& name, const std::string& value);

int ListEdit_SortColumn(int list, int column, int32_t flags);
int ListEdit_SetCellText(int list, int row, const std::string& text, int column);
int ListEdit_CommitEdit(int list);
int ListEdit_CommitCombo(int list);
// Bound handlers of the list, the text field and the combo box.
void ListEdit_ListProc();
void ListEdit_EditProc();
void ListEdit_ComboProc();

int ListEdit_PrepareStringKeys(ListEditEntry& entry, int column, int32_t flags);
int ListEdit_PrepareIntegerKeys(ListEditEntry& entry, int column, int32_t flags);
int ListEdit_PrepareFloatKeys(ListEditEntry& entry, int column, int32_t flags);
int ListEdit_PrepareDataKeys(ListEditEntry& entry, int column, int32_t flags);
std::string ListEdit_StringSortKey(const std::string& cell, int64_t foldMode, int32_t flags, int64_t keyNumber);
std::string ListEdit_FoldUmlauts(const std::string& text, int64_t mode);
