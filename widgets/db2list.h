// incl_modul_db2listicongadget: binds an SQL query to a multi-column list and fills the list from it.
// The query's first column becomes each row's item data (the record's ID), the others its cells,
// optionally rewritten by per-column formatters, filtered by the text of a search field and given
// alternating row colours. Each row is inserted at the top, so the list shows the query's rows in
// reverse order. Values reach the query only as bound parameters. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "core/db.h"

// The cell's replacement text, or none to keep the text as it is.
using Db2ListFormatter = std::function<std::optional<std::string>(const std::string& text, int64_t userValue)>;

struct Db2ListFormatterData {
    int64_t column = 0;         // query column, 1 = the first shown one
    Db2ListFormatter procedure;
    int64_t userValue = 0;      // handed back to the procedure
};

struct Db2ListData {
    int64_t id = 0;             // the caller's number; the registry key
    std::string sql;
    DbParams params;            // bound to the query's "?" in order
    int64_t list = 0;
    int64_t columnCount = 0;    // of the last successful query
    int64_t filterGadget = 0;   // 0 = no filter
    int64_t rowLimit = 1000;
    std::vector<Db2ListFormatterData> formatters;
    int64_t zebraColors[2] = {-1, -1};   // -1 = no colour
};

extern std::list<Db2ListData> gDb2ListList;

// Appends a binding (a second one with the same id is not refused; the first one is used). Returns 0.
int Db2List_Register(int64_t id, const std::string& sql, int list, const DbParams& params = {});
// Only the first formatter of a column is used. Returns 0.
int Db2List_AddFormatter(int64_t id, int column, Db2ListFormatter procedure, int64_t userValue);
int Db2List_SetFilterGadget(int64_t id, int gadget);               // returns 0
int Db2List_SetZebraColor(int64_t id, int index, int64_t colour);  // index 0 or 1; returns 0
// Refills the list: -1 when db is no open database (the list is left alone), otherwise 0, also
// after a failed query (then the list is empty and the "DB Fehler" box was shown).
int Db2List_Fill(int64_t id, DbHandle db);
int Db2List_Free(int64_t id);   // the list keeps its rows; returns 0
std::string Db2List_FormatCell(const Db2ListData& binding, int column, const std::string& text);
// Runs a chooser window over a registered binding: filtered by the search field, rows in the zebra
// colours, the preselected row selected when selectPreselected; "Übernehmen" or a double click gives
// the row's ID, cancel the preselected one. The binding is freed; the window stays open.
int64_t Db2List_RunChooser(int64_t id, DbHandle db, int window, int list, int search, int64_t preselectedID,
                           bool selectPreselected);
