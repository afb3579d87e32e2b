// The popups of the address and project windows, one table each (core/popup_table.h). Start-up builds
// them once; the windows show them and run the chosen item through the table.
#pragma once

#include <cstdint>

#include "core/popup_table.h"

// What the popups that both windows show act on: the window hands in its record and pane before it
// runs the chosen item (RunRecordPopupItem).
struct RecordPopupContext {
    int64_t adrID = 0;
    int64_t projID = 0;
    int64_t recht = 0;                        // the right the history entries are checked against
    int64_t (*dokument)() = nullptr;          // the document the document popup is for; 0: none
    bool (*fullRight)() = nullptr;            // the window's full right, for editing and deleting
    // After a document changed (edited, its access) or the documents changed (converted, deleted).
    void (*dokumentChanged)(bool listChanged) = nullptr;
    int64_t (*verlaufEntry)() = nullptr;      // the history entry of the selected row; 0: none
    void (*reloadVerlauf)() = nullptr;        // the history loaded and listed anew
    void (*refillVerlauf)() = nullptr;        // the history listed anew (a mark changed)
};
// Runs an item of the document or the history popup for the window's record: true when it is theirs.
bool RunRecordPopupItem(const RecordPopupContext& context, int item);

const PopupTable& RecordDmsPopup();   // POPUP_RECORD_DMS
const PopupTable& VerlaufPopup();   // POPUP_VERLAUF
// The address window's (address_panes.cpp).
const PopupTable& AdressAktePopup();   // POPUP_ADRESS_AKTE
const PopupTable& LizenzListPopup();   // POPUP_LIZENZ_LIST
// The project window's (project_panes.cpp).
const PopupTable& ProjektAktePopup();   // POPUP_PROJEKT_AKTE
