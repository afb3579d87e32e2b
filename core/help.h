// Context help: the help links of dialog fields, the manuals and the help list of the main window.
// F1 in a dialog that offers help shows the page of the focused field in the window "Hilfe".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/core.h"   // Help_OpenEntry

// A dialog field and its markdown page, relative to gHilfeDir.
struct HelpLinkData {
    int64_t gadget = 0;
    std::string file;
};
// A manual of the help list, its file relative to gHelpPdfDir.
struct HelpEntryData {
    std::string title;
    std::string description;
    std::string file;
};

extern std::vector<HelpLinkData> gHelpLinks;
extern std::vector<HelpEntryData> gHelpEntries;
extern std::string gHelpPdfDir;   // the manuals' folder, always ending in "/"

// The colour of the bar that marks a field with help.
constexpr int64_t kHelpBarColour = 239 | (176 << 8);

// Sets gHelpPdfDir, adding the "/" it lacks.
int Help_SetFolder(const std::string& folder);
// Appends a link; an earlier link of the gadget stays (the last one counts).
int Help_Register(int64_t gadget, const std::string& file);
// The four links of the program's dialogs.
int Help_RegisterAll();
// Fills gHelpEntries with the seven manuals.
int Help_InitEntries();
// Fills GAD_HELP_LIST with the manuals.
int Help_FillList();
// Marks the gadgets of a window that have a help page with an orange bar at their right edge, in the
// current gadget list. Returns the number of bars.
int Help_MarkWindow(int window);
// Given each event of a dialog's loop: F1 pressed in the dialog shows the page of the gadget that had
// the focus.
int Help_CheckF1(int event);
// Shows the gadget's page in the window "Hilfe" until it is closed; nothing without a link.
int Help_Show(int64_t gadget);
