#include "windows/popups.h"

#include "core/numbers/menus.h"
#include "core/numbers/resources.h"

const PopupTable& RecordDmsPopup() {
    static const PopupTable table{POPUP_RECORD_DMS,
                                  {
                                      PopupItem(MENU_RECORD_DMS_OEFFNEN, "Datei öffnen", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_RECORD_DMS_SPEICHERN_UNTER, "Speichern unter ...", nullptr, false, IMG_SAVE),
                                      PopupItem(MENU_RECORD_DMS_MAIL, "Via E-Mail versenden", nullptr, false, IMG_MAIL),
                                      PopupSeparator(),
                                      PopupItem(MENU_RECORD_DMS_BEARBEITEN, "DMS Eintrag bearbeiten", nullptr),
                                      PopupItem(MENU_RECORD_DMS_ZUGRIFF, "Zugriffsrecht für diesen Eintrag", nullptr, false, IMG_ACCESS),
                                      PopupSeparator(),
                                      PopupItem(MENU_RECORD_DMS_PDF, "In PDF umwandeln", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_RECORD_DMS_LOESCHEN, "Dokument aus Archiv löschen", nullptr),
                                  }};
    return table;
}

const PopupTable& AdressAktePopup() {
    static const PopupTable table{POPUP_ADRESS_AKTE,
                                  {
                                      PopupItem(MENU_ADRESS_AKTE_NEU, "Neue Dokumenten-Akte", nullptr),
                                      PopupItem(MENU_ADRESS_AKTE_BEARBEITEN, "Dokumenten-Akte bearbeiten", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_ADRESS_AKTE_LOESCHEN, "Dokumenten-Akte löschen", nullptr),
                                  }};
    return table;
}

const PopupTable& LizenzListPopup() {
    static const PopupTable table{POPUP_LIZENZ_LIST,
                                  {
                                      PopupItem(MENU_LIZENZ_BEARBEITEN, "Lizenz bearbeiten", nullptr),
                                      PopupItem(MENU_LIZENZ_VERSCHIEBEN, "Lizenz an andere Adresse verschieben", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_LIZENZ_LOESCHEN, "Lizenz löschen", nullptr),
                                  }};
    return table;
}

const PopupTable& ProjektAktePopup() {
    static const PopupTable table{POPUP_PROJEKT_AKTE,
                                  {
                                      PopupItem(MENU_PROJEKT_AKTE_BEARBEITEN, "Akte bearbeiten", nullptr),
                                  }};
    return table;
}

const PopupTable& VerlaufPopup() {
    static const PopupTable table{POPUP_VERLAUF,
                                  {
                                      PopupItem(MENU_VERLAUF_NEU, "Neuer Eintrag", nullptr),
                                      PopupItem(MENU_VERLAUF_BEARBEITEN, "Eintrag bearbeiten", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_VERLAUF_MARKIEREN, "Eintrag markieren", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_VERLAUF_LOESCHEN, "Eintrag löschen", nullptr),
                                  }};
    return table;
}
