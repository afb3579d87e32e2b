// Context help: the help links of dialog fields, the manuals and the help list of the main window.
#pragma once

#include <string>

#include "core/core.h"   // Help_OpenEntry

// Everything below is filled in when the help module lands.
int Help_SetFolder(const std::string& folder);
int Help_RegisterAll();
int Help_InitEntries();
// Fills GAD_HELP_LIST with the manuals.
int Help_FillList();
