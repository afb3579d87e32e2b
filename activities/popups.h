// The popups of the activities windows, one table each (core/popup_table.h). Start-up builds them once;
// the windows show them. The main window's (dashboard, appointments, tasks) get their handlers from app.
#pragma once

#include "core/popup_table.h"

const PopupTable& DashboardPopup();   // POPUP_DASHBOARD
const PopupTable& TerminePopup();   // POPUP_TERMINE
const PopupTable& AufgabeListPopup();   // POPUP_AUFGABE_LIST
// The history dialog's (history_dialog.cpp).
const PopupTable& VerlaufLinksPopup();   // POPUP_VERLAUF_LINKS
