#include "app/popup_menus.h"

#include <climits>
#include <set>

#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_menu.h"

using gui::MenuBar;
using gui::MenuItem;

namespace {

void BuildDashboardPopup() {
    gui::CreatePopupMenu(POPUP_DASHBOARD);
    MenuItem(MENU_DASHBOARD_MODUL_HINZU, "Modul hinzufügen");
    MenuBar();
    MenuItem(MENU_DASHBOARD_MODUL_ENTFERNEN, "Modul entfernen");
}

void BuildRecordDmsPopup() {
    gui::CreatePopupMenu(POPUP_RECORD_DMS);
    MenuItem(MENU_RECORD_DMS_OEFFNEN, "Datei öffnen");
    MenuBar();
    MenuItem(MENU_RECORD_DMS_SPEICHERN_UNTER, "Speichern unter ...", IMG_SAVE);
    MenuItem(MENU_RECORD_DMS_MAIL, "Via E-Mail versenden", IMG_MAIL);
    MenuBar();
    MenuItem(MENU_RECORD_DMS_BEARBEITEN, "DMS Eintrag bearbeiten");
    MenuItem(MENU_RECORD_DMS_ZUGRIFF, "Zugriffsrecht für diesen Eintrag", IMG_ACCESS);
    MenuBar();
    MenuItem(MENU_RECORD_DMS_PDF, "In PDF umwandeln");
    MenuBar();
    MenuItem(MENU_RECORD_DMS_LOESCHEN, "Dokument aus Archiv löschen");
}

void BuildAdressAktePopup() {
    gui::CreatePopupMenu(POPUP_ADRESS_AKTE);
    MenuItem(MENU_ADRESS_AKTE_NEU, "Neue Dokumenten-Akte");
    MenuItem(MENU_ADRESS_AKTE_BEARBEITEN, "Dokumenten-Akte bearbeiten");
    MenuBar();
    MenuItem(MENU_ADRESS_AKTE_LOESCHEN, "Dokumenten-Akte löschen");
}

void BuildLizenzPopup() {
    gui::CreatePopupMenu(POPUP_LIZENZ_LIST);
    MenuItem(MENU_LIZENZ_BEARBEITEN, "Lizenz bearbeiten");
    MenuItem(MENU_LIZENZ_VERSCHIEBEN, "Lizenz an andere Adresse verschieben");
    MenuBar();
    MenuItem(MENU_LIZENZ_LOESCHEN, "Lizenz löschen");
}

void BuildProjektAktePopup() {
    gui::CreatePopupMenu(POPUP_PROJEKT_AKTE);
    MenuItem(MENU_PROJEKT_AKTE_BEARBEITEN, "Akte bearbeiten");
}

void BuildTerminePopup() {
    gui::CreatePopupMenu(POPUP_TERMINE);
    MenuItem(MENU_TERMIN_NEU, "Neuer Termin");
    MenuBar();
    gui::OpenSubMenu("Ansicht");
    MenuItem(MENU_ANSICHT_MONAT, "Monat");
    MenuItem(MENU_ANSICHT_WOCHE, "Woche");
    MenuBar();
    MenuItem(MENU_ANSICHT_LISTE, "Listenansicht");
    gui::CloseSubMenu();
}

void BuildDmsTreePopup() {
    gui::CreatePopupMenu(POPUP_DMS_TREE);
    MenuItem(MENU_DMS_ZWEIG_NEU, "Neuer Unterordner");
    MenuItem(MENU_DMS_ZWEIG_BEARBEITEN, "Bearbeiten");
    MenuBar();
    MenuItem(MENU_DMS_ZWEIG_LOESCHEN, "Löschen");
}

void BuildDmsListPopup() {
    gui::CreatePopupMenu(POPUP_DMS_LIST);
    MenuItem(MENU_DMS_OEFFNEN, "Datei öffnen");
    MenuBar();
    MenuItem(MENU_DMS_SPEICHERN_UNTER, "Speichern unter ...", IMG_SAVE);
    MenuItem(MENU_DMS_MAIL, "Via E-Mail versenden", IMG_MAIL);
    MenuItem(MENU_DMS_DASHBOARD, "Dokument auf Dashboard ablegen");
    MenuBar();
    MenuItem(MENU_DMS_VORLAGE, "Vorlage für dieses Dokument erstellen/öffnen");
    MenuItem(MENU_DMS_SCHREIBEN, "Schreiben aus Vorlage erstellen");
    MenuItem(MENU_DMS_VORLAGE_DASHBOARD, "Vorlage auf Dashboard ablegen");
    MenuBar();
    MenuItem(MENU_DMS_BEARBEITEN, "DMS Eintrag bearbeiten");
    MenuItem(MENU_DMS_ZUGRIFF, "Zugriffsrecht für diesen Eintrag", IMG_ACCESS);
    MenuBar();
    MenuItem(MENU_DMS_PDF, "In PDF umwandeln");
    MenuBar();
    MenuItem(MENU_DMS_LOESCHEN, "Dokument aus DMS löschen");
}

void BuildProjektListPopup() {
    gui::CreatePopupMenu(POPUP_PROJEKT_LIST);
    MenuItem(MENU_PROJEKT_NEU, "Neues Projekt");
    MenuItem(MENU_PROJEKT_BEARBEITEN, "Projekt bearbeiten");
    MenuBar();
    MenuItem(MENU_PROJEKT_DASHBOARD, "Auf dem Dashboard ablegen");
    MenuBar();
    MenuItem(MENU_PROJEKT_SCHREIBEN, "Schreiben erstellen", IMG_LETTER);
    MenuBar();
    MenuItem(MENU_PROJEKT_LOESCHEN, "Projekt löschen");
}

void BuildAufgabeListPopup() {
    gui::CreatePopupMenu(POPUP_AUFGABE_LIST);
    MenuItem(MENU_AUFGABE_NEU, "Neue Aufgabe", IMG_TASK);
    MenuItem(MENU_AUFGABE_BEARBEITEN, "Aufgabe bearbeiten");
    MenuBar();
    MenuItem(MENU_AUFGABE_DASHBOARD, "Auf dem Dashboard ablegen");
    MenuBar();
    MenuItem(MENU_AUFGABE_LOESCHEN, "Aufgabe löschen");
}

void BuildWareListPopup() {
    gui::CreatePopupMenu(POPUP_WARE_LIST);
    MenuItem(MENU_WARE_NEU, "Neue Ware");
    MenuItem(MENU_WARE_BEARBEITEN, "Ware bearbeiten");
    MenuBar();
    MenuItem(MENU_WARE_LOESCHEN, "Ware löschen");
}

void BuildRechnungListPopup() {
    gui::CreatePopupMenu(POPUP_RECHNUNG_LIST);
    MenuItem(MENU_RECHNUNG_NEU, "Neue Rechnung");
    MenuItem(MENU_RECHNUNG_BEARBEITEN, "Rechnung bearbeiten");
    MenuBar();
    MenuItem(MENU_RECHNUNG_SCHREIBEN, "Schreiben erstellen", IMG_LETTER);
    MenuBar();
    gui::OpenSubMenu("Mahnung");
    MenuItem(MENU_RECHNUNG_MAHNEN, "Rechnung mahnen");
    MenuBar();
    MenuItem(MENU_MAHNSTUFEN_VERWALTEN, "Mahnstufen verwalten");
    gui::CloseSubMenu();
    MenuBar();
    MenuItem(MENU_RECHNUNG_LOESCHEN, "Rechnung löschen");
}

void BuildEingangsrechnungListPopup() {
    gui::CreatePopupMenu(POPUP_EINGANGSRECHNUNG_LIST);
    MenuItem(MENU_EINGANGSRECHNUNG_NEU, "Neue Eingangsrechnung");
    MenuItem(MENU_EINGANGSRECHNUNG_BEARBEITEN, "Eingangsrechnung bearbeiten");
    MenuBar();
    MenuItem(MENU_EINGANGSRECHNUNG_LOESCHEN, "Eingangsrechnung löschen");
}

void BuildNutzerListPopup() {
    gui::CreatePopupMenu(POPUP_NUTZER_LIST);
    MenuItem(MENU_NUTZER_NEU, "Neuer Benutzer");
    MenuItem(MENU_NUTZER_BEARBEITEN, "Benutzer bearbeiten");
    MenuBar();
    MenuItem(MENU_NUTZER_LOESCHEN, "Benutzer löschen");
}

void BuildWordVorlagenPopup() {
    gui::CreatePopupMenu(POPUP_WORD_VORLAGEN);
    MenuItem(MENU_VORLAGE_EINRICHTEN, "WORD Datei als Vorlage einrichten");
    MenuItem(MENU_VORLAGE_WORD_OEFFNEN, "in WORD zum Bearbeiten öffnen");
    MenuBar();
    MenuItem(MENU_VORLAGE_LOESCHEN, "WORD Vorlage löschen");
}

void BuildModuleBarPopup() {
    gui::CreatePopupMenu(POPUP_MODULE_BAR);
    MenuItem(MENU_MODULE_BAR_BEARBEITEN, "Bearbeiten");
}

void BuildVerlaufPopup() {
    gui::CreatePopupMenu(POPUP_VERLAUF);
    MenuItem(MENU_VERLAUF_NEU, "Neuer Eintrag");
    MenuItem(MENU_VERLAUF_BEARBEITEN, "Eintrag bearbeiten");
    MenuBar();
    MenuItem(MENU_VERLAUF_MARKIEREN, "Eintrag markieren");
    MenuBar();
    MenuItem(MENU_VERLAUF_LOESCHEN, "Eintrag löschen");
}

void BuildVerlaufLinksPopup() {
    gui::CreatePopupMenu(POPUP_VERLAUF_LINKS);
    MenuItem(MENU_VERLAUF_LINK_HINZU, "Hinzufügen");
    MenuItem(MENU_VERLAUF_LINK_OEFFNEN, "Öffnen");
    MenuBar();
    MenuItem(MENU_VERLAUF_LINK_LOESCHEN, "Löschen");
}

void BuildMailListPopup() {
    gui::CreatePopupMenu(POPUP_MAIL_LIST);
    MenuItem(MENU_MAIL_ANTWORTEN, "Antworten");
    MenuItem(MENU_MAIL_WEITERLEITEN, "Weiterleiten");
    MenuBar();
    MenuItem(MENU_MAIL_ARCHIV_ADRESSE, "Zu Adresse ins Archiv speichern");
    MenuItem(MENU_MAIL_ARCHIV_ANDERE, "Im Archiv einer anderen Adresse speichern");
    MenuBar();
    MenuItem(MENU_MAIL_GELESEN, "Als gelesen markieren");
    MenuBar();
    MenuItem(MENU_MAIL_LOESCHEN, "Aus der ORVANE Datenbank löschen");
}

void BuildComposeAttachmentsPopup() {
    gui::CreatePopupMenu(POPUP_COMPOSE_ATTACHMENTS);
    MenuItem(MENU_ANHANG_LOESCHEN, "Löschen");
}

void BuildAngebotListPopup() {
    gui::CreatePopupMenu(POPUP_ANGEBOT_LIST);
    MenuItem(MENU_ANGEBOT_NEU, "Neues Angebot");
    MenuItem(MENU_ANGEBOT_BEARBEITEN, "Angebot bearbeiten");
    MenuBar();
    MenuItem(MENU_ANGEBOT_SCHREIBEN, "Schreiben erstellen");
    MenuItem(MENU_ANGEBOT_DASHBOARD, "Auf dem Dashboard ablegen");
    MenuBar();
    MenuItem(MENU_ANGEBOT_LOESCHEN, "Angebot löschen");
}

void BuildTablePlaceholdersPopup() {
    gui::CreatePopupMenu(POPUP_TABLE_PLACEHOLDERS);
    gui::OpenSubMenu("Angebots-Daten");
    MenuItem(MENU_PH_ANGEBOT_POS, "Nummer der Angebotsposition");
    MenuItem(MENU_PH_ANGEBOT_BEZEICHNUNG, "Bezeichnung der Angebotsposition");
    MenuItem(MENU_PH_ANGEBOT_TEXT, "Text der Angebotsposition");
    MenuItem(MENU_PH_ANGEBOT_MENGE, "Anzahl der angebotenen Einheiten - ohne Komma");
    MenuItem(MENU_PH_ANGEBOT_MENGE1, "Anzahl der angebotenen Einheiten - 1 Nachkommastelle");
    MenuItem(MENU_PH_ANGEBOT_MENGE2, "Anzahl der angebotenen Einheiten - 2 Nachkommastellen");
    MenuItem(MENU_PH_ANGEBOT_MENGE3, "Anzahl der angebotenen Einheiten - 3 Nachkommastellen");
    MenuItem(MENU_PH_ANGEBOT_EP_NETTO, "Netto-Einzelpreis der Position");
    MenuItem(MENU_PH_ANGEBOT_EP_MWST, "MwSt-Satz der Position");
    MenuItem(MENU_PH_ANGEBOT_EP_BRUTTO, "Brutto-Einzelpreis der Position");
    MenuItem(MENU_PH_ANGEBOT_GP_NETTO, "Netto-Gesamtbetrag der Position");
    MenuItem(MENU_PH_ANGEBOT_GP_MWST, "MwSt-Gesamt der Position");
    MenuItem(MENU_PH_ANGEBOT_GP_BRUTTO, "Brutto-Gesamtbetrag der Position");
    gui::CloseSubMenu();
    MenuBar();
    gui::OpenSubMenu("Rechnungs-Daten");
    MenuItem(MENU_PH_RECHNUNG_POS, "Nummer der Rechnungsposition");
    MenuItem(MENU_PH_RECHNUNG_BEZEICHNUNG, "Bezeichnung der Rechnungsposition");
    MenuItem(MENU_PH_RECHNUNG_MENGE, "Menge der Einheit - ohne Komma");
    MenuItem(MENU_PH_RECHNUNG_MENGE1, "Menge der Einheit - 1 Nachkommastelle");
    MenuItem(MENU_PH_RECHNUNG_MENGE2, "Menge der Einheit - 2 Nachkommastellen");
    MenuItem(MENU_PH_RECHNUNG_MENGE3, "Menge der Einheit - 3 Nachkommastellen");
    MenuItem(MENU_PH_RECHNUNG_EP_NETTO, "Netto-Einzelpreis der Rechnungsposition");
    MenuItem(MENU_PH_RECHNUNG_EP_BRUTTO, "Brutto-Einzelpreis der Rechnungsposition");
    MenuItem(MENU_PH_RECHNUNG_NETTO, "Netto-Gesamtbetrag der Rechnungsposition");
    MenuItem(MENU_PH_RECHNUNG_MWST_SATZ, "MwSt-Satz der Rechnungsposition");
    MenuItem(MENU_PH_RECHNUNG_MWST, "MwSt-Gesamtbetrag der Rechnungsposition");
    MenuItem(MENU_PH_RECHNUNG_BRUTTO, "Brutto-Gesamtbetrag der Rechnungsposition");
    gui::CloseSubMenu();
}

void BuildTableFramesPopup() {
    gui::CreatePopupMenu(POPUP_TABLE_FRAMES);
    MenuItem(MENU_RAHMEN_KEIN, "kein Rahmen");
    MenuBar();
    MenuItem(MENU_RAHMEN_EINFACH_LINKS, "Einfacher Rahmen - Links");
    MenuItem(MENU_RAHMEN_EINFACH_OBEN, "Einfacher Rahmen - Oben");
    MenuItem(MENU_RAHMEN_EINFACH_RECHTS, "Einfacher Rahmen - Rechts");
    MenuItem(MENU_RAHMEN_EINFACH_UNTEN, "Einfacher Rahmen - Unten");
    MenuBar();
    MenuItem(MENU_RAHMEN_DOPPELT_LINKS, "Doppelter Rahmen - Links");
    MenuItem(MENU_RAHMEN_DOPPELT_OBEN, "Doppelter Rahmen - Oben");
    MenuItem(MENU_RAHMEN_DOPPELT_RECHTS, "Doppelter Rahmen - Rechts");
    MenuItem(MENU_RAHMEN_DOPPELT_UNTEN, "Doppelter Rahmen - Unten");
}

void BuildZaehlerPlaceholdersPopup() {
    gui::CreatePopupMenu(POPUP_ZAEHLER_PLACEHOLDERS);
    MenuItem(MENU_ZAEHLER_PH_ZAEHLWERT, "Zähler (der eigentliche Zählwert)");
    MenuBar();
    MenuItem(MENU_ZAEHLER_PH_TAG, "Tag");
    MenuItem(MENU_ZAEHLER_PH_MONAT, "Monat");
    MenuItem(MENU_ZAEHLER_PH_JAHR2, "Jahr (2-stellig)");
    MenuItem(MENU_ZAEHLER_PH_JAHR4, "Jahr (4-stellig)");
}

void BuildZaehlerZuordnungPopup() {
    gui::CreatePopupMenu(POPUP_ZAEHLER_ZUORDNUNG);
    MenuItem(MENU_ZAEHLER_FUER_KEINE, "keine spezielle Zuordnung");
    MenuBar();
    MenuItem(MENU_ZAEHLER_FUER_RECHNUNGEN, "für Rechnungen");
    MenuItem(MENU_ZAEHLER_FUER_ANGEBOTE, "für Angebote");
}

// An image number that names no loaded image would be reported by the toolkit layer; a mark whose
// icon could not be loaded is simply listed without one.
int ExistingImage(int image) { return image > 0 && gui::IsImage(image) ? image : 0; }

}  // namespace

void BuildPopupMenus() {
    BuildDashboardPopup();
    BuildRecordDmsPopup();
    BuildAdressAktePopup();
    BuildLizenzPopup();
    BuildProjektAktePopup();
    BuildAdressListPopupMenu({});
    BuildTerminePopup();
    BuildDmsTreePopup();
    BuildDmsListPopup();
    BuildProjektListPopup();
    BuildAufgabeListPopup();
    BuildWareListPopup();
    BuildRechnungListPopup();
    BuildEingangsrechnungListPopup();
    BuildNutzerListPopup();
    BuildWordVorlagenPopup();
    BuildModuleBarPopup();
    BuildVerlaufPopup();
    BuildVerlaufLinksPopup();
    BuildMailListPopup();
    BuildComposeAttachmentsPopup();
    BuildAngebotListPopup();
    BuildTablePlaceholdersPopup();
    BuildTableFramesPopup();
    BuildZaehlerPlaceholdersPopup();
    BuildZaehlerZuordnungPopup();
}

std::vector<int> AssignMarkierungMenuItems(const std::vector<int64_t>& markIds) {
    const int64_t directLimit = MENU_MARKIERUNG_LAST - MENU_MARKIERUNG_ENTFERNEN;   // IDs 1..1999
    std::set<int> taken;
    for (int64_t id : markIds)
        if (id >= 1 && id <= directLimit)
            taken.insert(MENU_MARKIERUNG_ENTFERNEN + (int)id);
    std::vector<int> items;
    items.reserve(markIds.size());
    int nextFree = MENU_MARKIERUNG_FIRST;
    for (int64_t id : markIds) {
        if (id >= 1 && id <= directLimit) {
            items.push_back(MENU_MARKIERUNG_ENTFERNEN + (int)id);
            continue;
        }
        while (nextFree <= MENU_MARKIERUNG_LAST && taken.count(nextFree))
            ++nextFree;
        if (nextFree > MENU_MARKIERUNG_LAST) {
            items.push_back(0);
            continue;
        }
        taken.insert(nextFree);
        items.push_back(nextFree);
    }
    return items;
}

bool IsMarkierungMenuItem(int item) { return item >= MENU_MARKIERUNG_FIRST && item <= MENU_MARKIERUNG_LAST; }

void BuildAdressListPopupMenu(const std::vector<MarkMenuItem>& marks) {
    gui::CreatePopupMenu(POPUP_ADRESSE_LIST);
    MenuItem(MENU_ADRESSE_NEU, "Neue Adresse");
    MenuItem(MENU_ADRESSE_BEARBEITEN, "Adresse bearbeiten");
    MenuBar();
    MenuItem(MENU_ADRESSE_SCHREIBEN, "Schreiben erstellen", IMG_LETTER);
    MenuItem(MENU_ADRESSE_AUFGABE, "Aufgabe erstellen", IMG_TASK);
    MenuBar();
    MenuItem(MENU_ADRESSE_DASHBOARD, "Auf dem Dashboard ablegen");
    MenuBar();
    gui::OpenSubMenu("Markierungen");
    MenuItem(MENU_MARKIERUNG_ENTFERNEN, "Markierung entfernen");
    MenuBar();
    for (const MarkMenuItem& mark : marks)
        if (IsMarkierungMenuItem(mark.item))
            MenuItem(mark.item, mark.name, ExistingImage(mark.image));
    gui::CloseSubMenu();
    MenuBar();
    MenuItem(MENU_ADRESSE_LOESCHEN, "Adresse löschen");
}

bool BuildMailAttachmentsPopupMenu(const std::vector<AttachmentMenuItem>& attachments) {
    if (gui::IsMenu(POPUP_MAIL_ATTACHMENTS))
        gui::FreeMenu(POPUP_MAIL_ATTACHMENTS);
    if (attachments.empty())
        return false;
    gui::CreatePopupMenu(POPUP_MAIL_ATTACHMENTS);
    // The item numbers have no upper end but must stay positive ints.
    const size_t most = (size_t)(INT_MAX - MENU_ANHANG_BASE) + 1;
    for (size_t i = 0; i < attachments.size() && i < most; ++i)
        MenuItem(MENU_ANHANG_BASE + (int)i, attachments[i].name, ExistingImage(attachments[i].image));
    return true;
}

int AttachmentIndexOfMenuItem(int item) { return item >= MENU_ANHANG_BASE ? item - MENU_ANHANG_BASE : -1; }
