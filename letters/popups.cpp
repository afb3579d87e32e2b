#include "letters/popups.h"

#include "core/numbers/menus.h"
#include "core/numbers/resources.h"

const PopupTable& WordVorlagenPopup() {
    static const PopupTable table{POPUP_WORD_VORLAGEN,
                                  {
                                      PopupItem(MENU_VORLAGE_EINRICHTEN, "WORD Datei als Vorlage einrichten", nullptr),
                                      PopupItem(MENU_VORLAGE_WORD_OEFFNEN, "in WORD zum Bearbeiten öffnen", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_VORLAGE_LOESCHEN, "WORD Vorlage löschen", nullptr),
                                  }};
    return table;
}

const PopupTable& TablePlaceholdersPopup() {
    static const PopupTable table{POPUP_TABLE_PLACEHOLDERS,
                                  {
                                      PopupSubMenu("Angebots-Daten"),
                                      PopupItem(MENU_PH_ANGEBOT_POS, "Nummer der Angebotsposition", nullptr),
                                      PopupItem(MENU_PH_ANGEBOT_BEZEICHNUNG, "Bezeichnung der Angebotsposition", nullptr),
                                      PopupItem(MENU_PH_ANGEBOT_TEXT, "Text der Angebotsposition", nullptr),
                                      PopupItem(MENU_PH_ANGEBOT_MENGE, "Anzahl der angebotenen Einheiten - ohne Komma", nullptr),
                                      PopupItem(MENU_PH_ANGEBOT_MENGE1, "Anzahl der angebotenen Einheiten - 1 Nachkommastelle", nullptr),
                                      PopupItem(MENU_PH_ANGEBOT_MENGE2, "Anzahl der angebotenen Einheiten - 2 Nachkommastellen", nullptr),
                                      PopupItem(MENU_PH_ANGEBOT_MENGE3, "Anzahl der angebotenen Einheiten - 3 Nachkommastellen", nullptr),
                                      PopupItem(MENU_PH_ANGEBOT_EP_NETTO, "Netto-Einzelpreis der Position", nullptr),
                                      PopupItem(MENU_PH_ANGEBOT_EP_MWST, "MwSt-Satz der Position", nullptr),
                                      PopupItem(MENU_PH_ANGEBOT_EP_BRUTTO, "Brutto-Einzelpreis der Position", nullptr),
                                      PopupItem(MENU_PH_ANGEBOT_GP_NETTO, "Netto-Gesamtbetrag der Position", nullptr),
                                      PopupItem(MENU_PH_ANGEBOT_GP_MWST, "MwSt-Gesamt der Position", nullptr),
                                      PopupItem(MENU_PH_ANGEBOT_GP_BRUTTO, "Brutto-Gesamtbetrag der Position", nullptr),
                                      PopupSubMenuEnd(),
                                      PopupSeparator(),
                                      PopupSubMenu("Rechnungs-Daten"),
                                      PopupItem(MENU_PH_RECHNUNG_POS, "Nummer der Rechnungsposition", nullptr),
                                      PopupItem(MENU_PH_RECHNUNG_BEZEICHNUNG, "Bezeichnung der Rechnungsposition", nullptr),
                                      PopupItem(MENU_PH_RECHNUNG_MENGE, "Menge der Einheit - ohne Komma", nullptr),
                                      PopupItem(MENU_PH_RECHNUNG_MENGE1, "Menge der Einheit - 1 Nachkommastelle", nullptr),
                                      PopupItem(MENU_PH_RECHNUNG_MENGE2, "Menge der Einheit - 2 Nachkommastellen", nullptr),
                                      PopupItem(MENU_PH_RECHNUNG_MENGE3, "Menge der Einheit - 3 Nachkommastellen", nullptr),
                                      PopupItem(MENU_PH_RECHNUNG_EP_NETTO, "Netto-Einzelpreis der Rechnungsposition", nullptr),
                                      PopupItem(MENU_PH_RECHNUNG_EP_BRUTTO, "Brutto-Einzelpreis der Rechnungsposition", nullptr),
                                      PopupItem(MENU_PH_RECHNUNG_NETTO, "Netto-Gesamtbetrag der Rechnungsposition", nullptr),
                                      PopupItem(MENU_PH_RECHNUNG_MWST_SATZ, "MwSt-Satz der Rechnungsposition", nullptr),
                                      PopupItem(MENU_PH_RECHNUNG_MWST, "MwSt-Gesamtbetrag der Rechnungsposition", nullptr),
                                      PopupItem(MENU_PH_RECHNUNG_BRUTTO, "Brutto-Gesamtbetrag der Rechnungsposition", nullptr),
                                      PopupSubMenuEnd(),
                                  }};
    return table;
}

const PopupTable& TableFramesPopup() {
    static const PopupTable table{POPUP_TABLE_FRAMES,
                                  {
                                      PopupItem(MENU_RAHMEN_KEIN, "kein Rahmen", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_RAHMEN_EINFACH_LINKS, "Einfacher Rahmen - Links", nullptr),
                                      PopupItem(MENU_RAHMEN_EINFACH_OBEN, "Einfacher Rahmen - Oben", nullptr),
                                      PopupItem(MENU_RAHMEN_EINFACH_RECHTS, "Einfacher Rahmen - Rechts", nullptr),
                                      PopupItem(MENU_RAHMEN_EINFACH_UNTEN, "Einfacher Rahmen - Unten", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_RAHMEN_DOPPELT_LINKS, "Doppelter Rahmen - Links", nullptr),
                                      PopupItem(MENU_RAHMEN_DOPPELT_OBEN, "Doppelter Rahmen - Oben", nullptr),
                                      PopupItem(MENU_RAHMEN_DOPPELT_RECHTS, "Doppelter Rahmen - Rechts", nullptr),
                                      PopupItem(MENU_RAHMEN_DOPPELT_UNTEN, "Doppelter Rahmen - Unten", nullptr),
                                  }};
    return table;
}
