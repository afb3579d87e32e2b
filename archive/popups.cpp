/*
 * Defines the context menus of the archive's tree and document list as fixed tables. Each function
 * builds its table on the first call and hands out the same one afterwards, so callers share it
 * and need not free it. An entry ties a menu number to its caption, and the order in the table is
 * the order of the entries. What a command does is decided where its menu number is handled, not
 * here.
 */
#include "archive/popups.h"

#include "core/numbers/menus.h"
#include "core/numbers/resources.h"

const PopupTable& DmsTreePopup() {
    // A local static is built once, on the first call, and lives until the program ends, so the
    // returned reference stays valid.
    static const PopupTable table{POPUP_DMS_TREE,
                                  {
                                      PopupItem(MENU_DMS_ZWEIG_NEU, "Neuer Unterordner", nullptr),
                                      PopupItem(MENU_DMS_ZWEIG_BEARBEITEN, "Bearbeiten", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_DMS_ZWEIG_LOESCHEN, "Löschen", nullptr),
                                  }};
    return table;
}

const PopupTable& DmsListPopup() {
    // Unlike in the tree popup, each command here passes true as its fourth argument; a new
    // command should be checked against its neighbours for it. The image after it is optional, and
    // only three entries have one.
    static const PopupTable table{POPUP_DMS_LIST,
                                  {
                                      PopupItem(MENU_DMS_OEFFNEN, "Datei öffnen", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_DMS_SPEICHERN_UNTER, "Speichern unter ...", nullptr, true, IMG_SAVE),
                                      PopupItem(MENU_DMS_MAIL, "Via E-Mail versenden", nullptr, true, IMG_MAIL),
                                      PopupItem(MENU_DMS_DASHBOARD, "Dokument auf Dashboard ablegen", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_DMS_VORLAGE, "Vorlage für dieses Dokument erstellen/öffnen", nullptr, true),
                                      PopupItem(MENU_DMS_SCHREIBEN, "Schreiben aus Vorlage erstellen", nullptr, true),
                                      PopupItem(MENU_DMS_VORLAGE_DASHBOARD, "Vorlage auf Dashboard ablegen", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_DMS_BEARBEITEN, "DMS Eintrag bearbeiten", nullptr, true),
                                      PopupItem(MENU_DMS_ZUGRIFF, "Zugriffsrecht für diesen Eintrag", nullptr, true, IMG_ACCESS),
                                      PopupSeparator(),
                                      PopupItem(MENU_DMS_PDF, "In PDF umwandeln", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_DMS_LOESCHEN, "Dokument aus DMS löschen", nullptr, true),
                                  }};
    return table;
}
