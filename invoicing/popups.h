// The popups of the invoicing windows, one table each (core/popup_table.h). Start-up builds them once;
// the windows show them. The main window's lists get their handlers from app.
#pragma once

#include "core/popup_table.h"

const PopupTable& WareListPopup();   // POPUP_WARE_LIST
const PopupTable& RechnungListPopup();   // POPUP_RECHNUNG_LIST
const PopupTable& EingangsrechnungListPopup();   // POPUP_EINGANGSRECHNUNG_LIST
const PopupTable& AngebotListPopup();   // POPUP_ANGEBOT_LIST
// The counter windows' (counter_window.cpp).
const PopupTable& ZaehlerPlaceholdersPopup();   // POPUP_ZAEHLER_PLACEHOLDERS
const PopupTable& ZaehlerZuordnungPopup();   // POPUP_ZAEHLER_ZUORDNUNG
