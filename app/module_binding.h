// Start-up steps of other subsystems that the entry runs at their fixed place.
#pragma once

// DateEx_Init, the date-picker module's start-up (its hidden popup with the calendar gadget), comes
// from the date gadgets.
#include "dategadgets/dategadgets.h"

// Starts the mail libraries (MIME and SMTP) once, before any thread uses them.
void BindMailLibrary();
// Fills every slot of the registry of core/record_kinds.h, the one way up for the parts below: the
// windows of addresses, projects, templates, quotes and mail accounts, the letter and the mail, the
// hook on deleted documents, the reload of all data and the builder of the address list's popup.
// Runs before the main window is built; start-up stops when a slot stays empty.
void BindRecordKinds();
// The builder handed to the mark loader: numbers the marks' popup items and rebuilds the popup.
void RebuildAdressListPopup();
