// The column widths of the seven main lists, kept per user in gDataDir + "columnwidth.dat": read at
// start-up, applied once the lists are filled, written when the main event loop ends.
// Line format: key ">" then each width followed by "|", CR LF; ASCII without byte-order mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/core.h"   // SaveColumnWidths

struct ColumnWidthData {
    std::string listKey;
    std::vector<int64_t> widths;   // element 0 belongs to column 0
};

extern std::vector<ColumnWidthData> gColumnWidths;

// The key of each main list with its gadget, in the order in which the file is written.
struct ColumnWidthList {
    const char* key;
    int gadget;
};
const std::vector<ColumnWidthList>& ColumnWidthLists();

// Columns 0 to this number are stored and restored.
constexpr int COLUMN_WIDTHS_LAST_COLUMN = 30;

// Reads the file into gColumnWidths (emptied first); a missing or empty file leaves it empty.
int LoadColumnWidths();
// Sets the stored widths of columns 1 and above of the main lists (column 0 keeps its 26 pixels).
int ApplyColumnWidths();
// The file content SaveColumnWidths writes.
std::string ColumnWidthsFileContent();
