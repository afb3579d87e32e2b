// incl_lise_gadgets: a small editor for the rows of a multi-column list. For a registered list it
// opens a modal dialog with one labelled field per editable column, filled from the selected row (or
// empty for a new entry), and the buttons "Löschen", "Speichern" and "Abbrechen". The dialog writes
// nothing: the owner's save and delete procedures read the fields with RowEdit_GetFieldText, write
// their table, reload the list and say by their result whether the dialog may close.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

constexpr int ROWEDIT_FIELD_STRING = 0;
constexpr int ROWEDIT_FIELD_BUTTON = 1;
constexpr int ROWEDIT_FIELD_DATE = 21;
constexpr int ROWEDIT_FIELD_EDITOR = 22;

// rowID 0 = a new entry. 1 lets the dialog close; anything else keeps it open as it is.
using RowEditProc = std::function<int(int64_t rowID)>;
// A click on a button field: the new caption, or none to keep the caption.
using RowEditButtonProc = std::function<std::optional<std::string>(int list, int64_t rowID, const std::string& caption)>;

struct RowEditColumnData {
    std::string title;
    std::string label;
    int64_t columnIndex = 0;
    int64_t width = 0;
    int64_t labelGadget = 0;    // in the open dialog
    int64_t fieldGadget = 0;
    RowEditButtonProc buttonProc;
    int64_t fieldType = ROWEDIT_FIELD_STRING;
};

struct RowEditData {
    int64_t list = 0;               // the registry key
    std::string columnSpec;         // the editable columns, each index between two "|": "|1|2|"
    RowEditProc saveProc;           // empty = none
    RowEditProc deleteProc;         // empty = none
    int64_t window = -1;            // the owner, parent of the dialog
    int64_t columnCount = 0;        // as read at registration
    int64_t rowID = 0;              // the row being edited; 0 = new entry
    std::vector<RowEditColumnData> columns;
    int64_t fieldWidth = 0;         // of every field: the widest editable column, at least 100
    int64_t dialog = 0;             // while it is open
    int64_t deleteButton = 0, saveButton = 0, cancelButton = 0;
};

extern std::list<RowEditData> gRowEditList;

// Reads the columns once, now. Returns 0. A second registration of a list is not refused; the last
// one wins.
int RowEdit_Register(int list, const std::string& columnSpec, RowEditProc saveProc, RowEditProc deleteProc);
int RowEdit_Unregister(int list);   // drops every registration of the list; returns 0
// 1, or 0 when the list is not registered.
int RowEdit_SetFieldType(int list, int column, int type);
int RowEdit_SetButtonCallback(int list, int column, RowEditButtonProc procedure);
// Runs the dialog for the selected row (none: a new entry) until it closes: 1 when a save or delete
// procedure returned 1, else 0.
int RowEdit_ShowDialog(int list);
// The text of that column's field in the open dialog; "" when there is none.
std::string RowEdit_GetFieldText(int list, int column);
RowEditData* RowEdit_Find(int list);   // the last registration of the list, nullptr when none
