// The popups of the windows windows, one table each (core/popup_table.h). Start-up builds them once;
// the windows show them.
#pragma once

#include "core/popup_table.h"

const PopupTable& RecordDmsPopup();   // POPUP_RECORD_DMS
const PopupTable& AdressAktePopup();   // POPUP_ADRESS_AKTE
const PopupTable& LizenzListPopup();   // POPUP_LIZENZ_LIST
const PopupTable& ProjektAktePopup();   // POPUP_PROJEKT_AKTE
const PopupTable& VerlaufPopup();   // POPUP_VERLAUF
