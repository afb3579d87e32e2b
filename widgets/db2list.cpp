/*
 * Keeps query bindings in a registry and turns a binding into list rows. Db2List_Fill does the
 * work in two passes: it reads the complete result into memory, then formats, filters and inserts
 * row by row. Formatters, filter gadget and colours are looked up by id, so they must be set after
 * Db2List_Register and before the fill that is to use them. Db2List_RunChooser wraps the same
 * steps around a modal window and ends the binding's life.
 */
#include "widgets/db2list.h"

#include <utility>

#include "core/helpers.h"
#include "core/numbers/gadgets_users.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"

// A std::list, so adding or erasing one binding leaves the addresses of the others valid.
std::list<Db2ListData> gDb2ListList;

namespace {

// The first binding with that id is the one acted on.
Db2ListData* FirstBinding(int64_t id) {
    for (Db2ListData& b : gDb2ListList)
        if (b.id == id) return &b;
    return nullptr;
}

struct QueryRow {
    int64_t id = 0;
    std::vector<std::string> cells;   // query columns 1 to count - 1
};

// The rows are read whole before any formatter runs, so that a formatter may query the database
// itself without ending this query.
bool ReadRows(DbHandle db, const std::string& sql, const DbParams& params, int64_t& columnCount,
              std::vector<QueryRow>& rows) {
    if (!DB_Query(db, sql, params)) return false;
    columnCount = DB_ColumnCount(db);
    while (DB_NextRow(db)) {
        QueryRow row;
        row.id = DB_GetInt(db, 0);
        // Column 0 went into the id, so cells[0] holds query column 1.
        for (int i = 1; i < columnCount; ++i) row.cells.push_back(DB_GetText(db, i));
        rows.push_back(std::move(row));
    }
    // The loop ends alike after the last row and after an error, so the failure is asked for
    // before DB_Finish closes the query.
    const bool failed = DB_QueryFailed(db);
    DB_Finish(db);
    return !failed;
}

}  // namespace

int Db2List_Register(int64_t id, const std::string& sql, int list, const DbParams& params) {
    Db2ListData b;
    b.id = id;
    b.sql = sql;
    b.params = params;
    b.list = list;
    gDb2ListList.push_back(std::move(b));
    return 0;
}

int Db2List_AddFormatter(int64_t id, int column, Db2ListFormatter procedure, int64_t userValue) {
    if (Db2ListData* b = FirstBinding(id)) b->formatters.push_back({column, std::move(procedure), userValue});
    return 0;
}

int Db2List_SetFilterGadget(int64_t id, int gadget) {
    if (Db2ListData* b = FirstBinding(id)) b->filterGadget = gadget;
    return 0;
}

int Db2List_SetZebraColor(int64_t id, int index, int64_t colour) {
    Db2ListData* b = FirstBinding(id);
    if (b && (index == 0 || index == 1)) b->zebraColors[index] = colour;
    return 0;
}

int Db2List_Free(int64_t id) {
    for (auto it = gDb2ListList.begin(); it != gDb2ListList.end(); ++it) {
        if (it->id != id) continue;
        gDb2ListList.erase(it);
        break;
    }
    return 0;
}

std::string Db2List_FormatCell(const Db2ListData& binding, int column, const std::string& text) {
    for (const Db2ListFormatterData& f : binding.formatters) {
        // An entry without a procedure is passed over and a later one for the same column can
        // still apply. The first callable one decides, even when it returns no replacement.
        if (f.column != column || !f.procedure) continue;
        std::optional<std::string> replacement = f.procedure(text, f.userValue);
        return replacement ? *replacement : text;
    }
    return text;
}

int Db2List_Fill(int64_t id, DbHandle db) {
    if (db == 0 || !DB_IsOpen(db)) return -1;
    Db2ListData* found = FirstBinding(id);
    if (!found) return 0;
    // A copy: the formatters run the caller's code, which may free the binding.
    const Db2ListData binding = *found;
    const int list = (int)binding.list;

    gui::ClearGadgetItems(list);
    const std::string filter = binding.filterGadget ? LowerText(TrimSpaces(gui::GetGadgetText((int)binding.filterGadget))) : "";
    std::string sql = binding.sql;
    // The closing semicolon must go before the limit is appended: "SELECT a FROM t;" becomes
    // "SELECT a FROM t LIMIT 1000;". The limit counts rows before the filter, so a match beyond it
    // is not found.
    if (!sql.empty() && sql.back() == ';') sql.pop_back();
    sql += " LIMIT " + std::to_string(binding.rowLimit) + ";";

    int64_t columnCount = 0;
    std::vector<QueryRow> rows;
    if (!ReadRows(db, sql, binding.params, columnCount, rows)) {
        DB_ShowError("Fehler in der Datenbankabfrage!\r");
        return 0;
    }
    // Written to the registered binding, since the local one is a copy; a failed query keeps the
    // former count.
    if (Db2ListData* b = FirstBinding(id)) b->columnCount = columnCount;

    int zebra = 0;
    for (const QueryRow& row : rows) {
        gui::ListCells cells;
        std::string text;   // every cell, for the filter
        for (size_t i = 0; i < row.cells.size(); ++i) {
            cells.push_back(Db2List_FormatCell(binding, (int)i + 1, row.cells[i]));
            text += cells.back();
            // The line break keeps a match from running across two cells: "ab" and "cd" are not
            // found by "bc".
            if (i + 1 < row.cells.size()) text += "\n";
        }
        if (!filter.empty() && LowerText(text).find(filter) == std::string::npos) text.clear();
        // An empty text marks a row the filter refused, and also a row whose only cell is empty.
        // An id of 0 is not shown either.
        if (text.empty() || row.id == 0) continue;
        gui::AddGadgetRow(list, 0, cells);
        gui::SetGadgetItemData(list, 0, row.id);
        if (binding.zebraColors[zebra] != -1) gui::SetGadgetItemColor(list, 0, gui::COLOR_BACK, binding.zebraColors[zebra]);
        // Switched only after an insert, so skipped rows do not disturb the alternation.
        zebra = 1 - zebra;
    }
    return 0;
}

int64_t Db2List_RunChooser(int64_t id, DbHandle db, int window, int list, int search, int64_t preselectedID,
                           bool selectPreselected) {
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(window);
    Db2List_SetFilterGadget(id, search);
    Db2List_SetZebraColor(id, 0, gRowColors[0]);
    Db2List_SetZebraColor(id, 1, gRowColors[1]);
    Db2List_Fill(id, db);
    // Selected after the fill, because filling clears the list.
    if (selectPreselected && preselectedID > 0) SelectItemByData(list, preselectedID);
    const int64_t result = gui::RunListChooser({.window = window,
                                                .list = list,
                                                .takeButton = GAD_CHOOSER_UEBERNEHMEN,
                                                .cancelButton = GAD_CHOOSER_ABBRECHEN,
                                                .search = search,
                                                .refill = [id, db] { Db2List_Fill(id, db); }},
                                               preselectedID);
    // Freed only once the chooser has ended, as its refill looks the binding up by id.
    Db2List_Free(id);
    return result;
}
