// Start-up steps of other subsystems that the entry runs at their fixed place.
#pragma once

// The date-picker module's hidden popup with its calendar gadget; created with the date gadgets.
void DateEx_Init();
// Starts the mail libraries (MIME and SMTP) once, before any thread uses them.
void BindMailLibrary();
// Hands the type windows of users/ the loaders of their maps and the reload of all data, the mark
// loader the builder of the address list's popup, and the address delete the reload of all data.
// Runs before the main window is built.
void BindTypeWindows();
// The builder handed to the mark loader: numbers the marks' popup items and rebuilds the popup.
void RebuildAdressListPopup();
