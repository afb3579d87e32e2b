/*
 * Supplies the context menus of the lists of goods, invoices, incoming invoices and quotes as
 * fixed tables. Each function builds its table on the first call and returns a reference to that
 * same object on later calls, so callers neither own nor free it. The order of the entries is the
 * order in the table, and the MENU_ numbers tie an entry to the code that handles it.
 */
#include "invoicing/popups.h"

#include "core/numbers/menus.h"
#include "core/numbers/resources.h"

// The trailing true stands on the entries that work on an existing record and is left off "Neue
// Ware"; a new entry should follow the same split, as in the other tables here.
const PopupTable& WareListPopup() {
    static const PopupTable table{POPUP_WARE_LIST,
                                  {
                                      PopupItem(MENU_WARE_NEU, "Neue Ware", nullptr),
                                      PopupItem(MENU_WARE_BEARBEITEN, "Ware bearbeiten", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_WARE_LOESCHEN, "Ware löschen", nullptr, true),
                                  }};
    return table;
}

// Entries between PopupSubMenu and PopupSubMenuEnd belong to "Mahnung", including the separator
// there; without the end mark, "Rechnung löschen" would land in the submenu too. Managing the
// levels needs no invoice, so that entry goes without the true.
const PopupTable& RechnungListPopup() {
    static const PopupTable table{POPUP_RECHNUNG_LIST,
                                  {
                                      PopupItem(MENU_RECHNUNG_NEU, "Neue Rechnung", nullptr),
                                      PopupItem(MENU_RECHNUNG_BEARBEITEN, "Rechnung bearbeiten", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_RECHNUNG_SCHREIBEN, "Schreiben erstellen", nullptr, true, IMG_LETTER),
                                      PopupSeparator(),
                                      PopupSubMenu("Mahnung"),
                                      PopupItem(MENU_RECHNUNG_MAHNEN, "Rechnung mahnen", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_MAHNSTUFEN_VERWALTEN, "Mahnstufen verwalten", nullptr),
                                      PopupSubMenuEnd(),
                                      PopupSeparator(),
                                      PopupItem(MENU_RECHNUNG_LOESCHEN, "Rechnung löschen", nullptr, true),
                                  }};
    return table;
}

// Has no entry for writing a letter, unlike the tables for invoices and quotes.
const PopupTable& EingangsrechnungListPopup() {
    static const PopupTable table{POPUP_EINGANGSRECHNUNG_LIST,
                                  {
                                      PopupItem(MENU_EINGANGSRECHNUNG_NEU, "Neue Eingangsrechnung", nullptr),
                                      PopupItem(MENU_EINGANGSRECHNUNG_BEARBEITEN, "Eingangsrechnung bearbeiten", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_EINGANGSRECHNUNG_LOESCHEN, "Eingangsrechnung löschen", nullptr, true),
                                  }};
    return table;
}

// The letter and dashboard entries both work on an existing quote and so carry the true; deleting
// stands apart behind its own separator.
const PopupTable& AngebotListPopup() {
    static const PopupTable table{POPUP_ANGEBOT_LIST,
                                  {
                                      PopupItem(MENU_ANGEBOT_NEU, "Neues Angebot", nullptr),
                                      PopupItem(MENU_ANGEBOT_BEARBEITEN, "Angebot bearbeiten", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_ANGEBOT_SCHREIBEN, "Schreiben erstellen", nullptr, true),
                                      PopupItem(MENU_ANGEBOT_DASHBOARD, "Auf dem Dashboard ablegen", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_ANGEBOT_LOESCHEN, "Angebot löschen", nullptr, true),
                                  }};
    return table;
}
