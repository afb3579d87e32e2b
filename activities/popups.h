// The popups of the activities windows, one table each (core/popup_table.h). Start-up builds them once;
// the windows show them.
#pragma once

#include "core/popup_table.h"

const PopupTable& DashboardPopup();   // POPUP_DASHBOARD
const PopupTable& TerminePopup();   // POPUP_TERMINE
const PopupTable& AufgabeListPopup();   // POPUP_AUFGABE_LIST
const PopupTable& VerlaufLinksPopup();   // POPUP_VERLAUF_LINKS
