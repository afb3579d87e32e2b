// Core services that the main window's gadget and menu dispatch call and whose modules are not
// built yet. Each placeholder moves to its module's header when that module lands.
#pragma once

#include <cstdint>
#include <string>

// The settings window. Filled in when the settings window lands.
inline int ShowSettingsDialog() { return 0; }
// Lets the user pick a period; writes both dates (yyyymmdd) only when accepted. Filled in when the period dialog lands.
inline int SelectPeriodDialog(int64_t& from, int64_t& to) { return 0; }
// Opens the manual of that row of the help list. Filled in when the help module lands.
inline int Help_OpenEntry(int index) { return 0; }
// The image of a file extension (without the dot), 0 when none. Filled in when the file-type icon module lands.
inline int GetExtensionImage(const std::string& extension) { return 0; }
// The entry editor of the module bar. Filled in when the module-bar layout module lands.
inline int EditToolbarEntries(int toolbar) { return 0; }
