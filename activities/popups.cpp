/*
 * Builds the menu tables for the dashboard, the appointments and the task list, each tying a popup
 * ID to its entries in display order. Every function keeps its table in a local static, which C++
 * initialises on the first call, and hands out a reference to that same object later. The
 * reference therefore stays valid until the program ends, and callers need neither copy nor free
 * it.
 */
#include "activities/popups.h"

#include "core/numbers/menus.h"
#include "core/numbers/resources.h"

const PopupTable& DashboardPopup() {
    static const PopupTable table{POPUP_DASHBOARD,
                                  {
                                      PopupItem(MENU_DASHBOARD_MODUL_HINZU, "Modul hinzufügen", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_DASHBOARD_MODUL_ENTFERNEN, "Modul entfernen", nullptr),
                                  }};
    return table;
}

// The entries between PopupSubMenu and PopupSubMenuEnd form the submenu "Ansicht". A further view
// has to go before the end marker, otherwise it lands on the top level.
const PopupTable& TerminePopup() {
    static const PopupTable table{POPUP_TERMINE,
                                  {
                                      PopupItem(MENU_TERMIN_NEU, "Neuer Termin", nullptr),
                                      PopupSeparator(),
                                      PopupSubMenu("Ansicht"),
                                      PopupItem(MENU_ANSICHT_MONAT, "Monat", nullptr),
                                      PopupItem(MENU_ANSICHT_WOCHE, "Woche", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_ANSICHT_LISTE, "Listenansicht", nullptr),
                                      PopupSubMenuEnd(),
                                  }};
    return table;
}

const PopupTable& AufgabeListPopup() {
    static const PopupTable table{POPUP_AUFGABE_LIST,
                                  {
                                      PopupItem(MENU_AUFGABE_NEU, "Neue Aufgabe", nullptr, false, IMG_TASK),
                                      PopupItem(MENU_AUFGABE_BEARBEITEN, "Aufgabe bearbeiten", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_AUFGABE_DASHBOARD, "Auf dem Dashboard ablegen", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_AUFGABE_LOESCHEN, "Aufgabe löschen", nullptr, true),
                                  }};
    return table;
}
