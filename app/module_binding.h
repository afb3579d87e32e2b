// Start-up steps of other subsystems that the entry runs at their fixed place.
#pragma once

// DateEx_Init, the date-picker module's start-up (its hidden popup with the calendar gadget), comes
// from the date gadgets.
#include "dategadgets/dategadgets.h"

// Starts the mail libraries (MIME and SMTP) once, before any thread uses them.
void BindMailLibrary();
// Hands the type windows of users/ the loaders of their maps and the reload of all data, the mark
// loader the builder of the address list's popup, and the address delete the reload of all data.
// Runs before the main window is built.
void BindTypeWindows();
// Fills the registry of core/record_kinds.h, the one way up for the parts below: the windows of
// addresses, projects, templates, quotes and mail accounts, the letter and the mail, and the hook
// on deleted documents. Runs before the main window is built.
void BindRecordKinds();
// The builder handed to the mark loader: numbers the marks' popup items and rebuilds the popup.
void RebuildAdressListPopup();
