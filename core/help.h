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
// Marks the gadgets of a window that have a help page.
int Help_MarkWindow(int window);
// Polled by dialog loops: shows the help page of the active gadget while F1 is down.
int Help_CheckF1();
