// The layout of block toolbars, kept per user in gDataDir + "menubar.dat": the order of the entries
// and which of them are hidden. Only the module bar (toolbar 1) has a stored layout, under the name
// "main". Read at start-up, applied once the bar's entries exist, changed in the entry editor.
// Line format: name "|" then per entry text ";" ID ";" hidden "|", CR LF; UTF-8 without byte-order mark.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_operations.h"   // EditToolbarEntries

struct ToolbarEntryConfig {
    std::string text;   // only kept for the file, never applied
    int64_t entryID = 0;
    int64_t hidden = 0;
};

struct ToolbarConfigData {
    std::string toolbarName;   // "main" for the module bar, "" for any other toolbar
    std::vector<ToolbarEntryConfig> entries;
    // The line as read (without its line end): written back as it was until the entries are
    // replaced, so that lines this program does not change survive byte for byte.
    std::string storedLine;
};

// One element per line of the file, in file order.
extern std::vector<ToolbarConfigData> gToolbarConfig;

// Reads the file into gToolbarConfig (emptied first); a missing or empty file leaves it empty.
int LoadToolbarConfig();
// Moves the stored entries of the toolbar's name to the front of the bar in the stored order and
// hides or shows them; entries without a stored place keep their order behind them.
int ApplyToolbarConfig(int toolbar);
// Takes the bar's current order and hidden flags into gToolbarConfig and replaces the file whole.
// A failed write is shown in a "Fehler" box; the bar and the list in memory keep the new layout.
int SaveToolbarConfig(int toolbar);
// The file content SaveToolbarConfig writes for gToolbarConfig.
std::string ToolbarConfigFileContent();

// Editor window: applies the list's order and ticks to the bar and saves the layout; nothing when
// the list has no rows.
int ApplyToolbarEditor(int toolbar);
// Moves a row of a two-column check-box list from index `from` to index `to` (-1: the last row),
// carrying its text, tick and item data; the rows touched are left unselected. Returns 1 when
// nothing was moved, 0 after a move.
int MoveListItem(int gadget, int from, int to);
