// Popup menus and their items.
#pragma once

// ---------------------------------------------------------------- popup menus
constexpr int POPUP_RECORD_DMS = 1;
constexpr int POPUP_ADRESS_AKTE = 2;
constexpr int POPUP_PROJEKT_AKTE = 3;
constexpr int POPUP_ADRESSE_LIST = 4;
constexpr int POPUP_TERMINE = 5;
constexpr int POPUP_DMS_TREE = 6;
constexpr int POPUP_DMS_LIST = 7;
constexpr int POPUP_PROJEKT_LIST = 8;
constexpr int POPUP_AUFGABE_LIST = 9;
constexpr int POPUP_WARE_LIST = 10;
constexpr int POPUP_RECHNUNG_LIST = 11;
constexpr int POPUP_NUTZER_LIST = 12;
constexpr int POPUP_WORD_VORLAGEN = 13;
constexpr int POPUP_DASHBOARD = 14;
constexpr int POPUP_LIZENZ_LIST = 15;
constexpr int POPUP_MODULE_BAR = 16;
constexpr int POPUP_VERLAUF = 17;
constexpr int POPUP_VERLAUF_LINKS = 18;
constexpr int POPUP_MAIL_LIST = 19;
constexpr int POPUP_MAIL_ATTACHMENTS = 20;
constexpr int POPUP_COMPOSE_ATTACHMENTS = 21;
constexpr int POPUP_ANGEBOT_LIST = 22;
constexpr int POPUP_EINGANGSRECHNUNG_LIST = 23;
constexpr int POPUP_TABLE_PLACEHOLDERS = 24;
constexpr int POPUP_TABLE_FRAMES = 25;
constexpr int POPUP_ZAEHLER_PLACEHOLDERS = 26;
constexpr int POPUP_ZAEHLER_ZUORDNUNG = 27;

// ---------------------------------------------------------------- menu items
// Item numbers are unique over all popups: a menu event carries only the item.
// 24, 69 and 70 belong to no popup; 94 is not used.

// document lists of the address and project windows
constexpr int MENU_RECORD_DMS_LOESCHEN = 1;
constexpr int MENU_RECORD_DMS_OEFFNEN = 2;
constexpr int MENU_RECORD_DMS_BEARBEITEN = 3;
constexpr int MENU_RECORD_DMS_ZUGRIFF = 4;
constexpr int MENU_RECORD_DMS_PDF = 5;
constexpr int MENU_RECORD_DMS_SPEICHERN_UNTER = 6;
constexpr int MENU_RECORD_DMS_MAIL = 7;

// address folders
constexpr int MENU_ADRESS_AKTE_NEU = 8;
constexpr int MENU_ADRESS_AKTE_BEARBEITEN = 9;
constexpr int MENU_ADRESS_AKTE_LOESCHEN = 10;

// customer licence records
constexpr int MENU_LIZENZ_BEARBEITEN = 11;
constexpr int MENU_LIZENZ_LOESCHEN = 12;
constexpr int MENU_LIZENZ_VERSCHIEBEN = 13;

// project folders
constexpr int MENU_PROJEKT_AKTE_BEARBEITEN = 14;

// address list
constexpr int MENU_ADRESSE_NEU = 15;
constexpr int MENU_ADRESSE_BEARBEITEN = 16;
constexpr int MENU_ADRESSE_LOESCHEN = 17;
constexpr int MENU_ADRESSE_DASHBOARD = 18;
constexpr int MENU_ADRESSE_AUFGABE = 19;
constexpr int MENU_ADRESSE_SCHREIBEN = 20;
// Mark items lie in MENU_MARKIERUNG_FIRST..MENU_MARKIERUNG_LAST: MENU_MARKIERUNG_ENTFERNEN + the mark
// type's ID for IDs 1 to 1999, a free number of that range for any other ID (AssignMarkierungMenuItems),
// so that no mark item can reach the attachment items from MENU_ANHANG_BASE up.
constexpr int MENU_MARKIERUNG_ENTFERNEN = 10000;
constexpr int MENU_MARKIERUNG_FIRST = 10001;
constexpr int MENU_MARKIERUNG_LAST = 11999;

// appointments
constexpr int MENU_TERMIN_NEU = 21;
constexpr int MENU_ANSICHT_MONAT = 22;
constexpr int MENU_ANSICHT_WOCHE = 23;
constexpr int MENU_ANSICHT_LISTE = 25;

// archive tree
constexpr int MENU_DMS_ZWEIG_NEU = 26;
constexpr int MENU_DMS_ZWEIG_BEARBEITEN = 27;
constexpr int MENU_DMS_ZWEIG_LOESCHEN = 28;

// archive list
constexpr int MENU_DMS_OEFFNEN = 29;
constexpr int MENU_DMS_SPEICHERN_UNTER = 30;
constexpr int MENU_DMS_MAIL = 31;
constexpr int MENU_DMS_VORLAGE = 32;
constexpr int MENU_DMS_SCHREIBEN = 33;
constexpr int MENU_DMS_BEARBEITEN = 34;
constexpr int MENU_DMS_DASHBOARD = 35;
constexpr int MENU_DMS_ZUGRIFF = 36;
constexpr int MENU_DMS_LOESCHEN = 37;
constexpr int MENU_DMS_PDF = 38;
constexpr int MENU_DMS_VORLAGE_DASHBOARD = 66;

// project list
constexpr int MENU_PROJEKT_NEU = 39;
constexpr int MENU_PROJEKT_BEARBEITEN = 40;
constexpr int MENU_PROJEKT_DASHBOARD = 41;
constexpr int MENU_PROJEKT_LOESCHEN = 42;
constexpr int MENU_PROJEKT_SCHREIBEN = 43;

// task list
constexpr int MENU_AUFGABE_NEU = 44;
constexpr int MENU_AUFGABE_BEARBEITEN = 45;
constexpr int MENU_AUFGABE_DASHBOARD = 46;
constexpr int MENU_AUFGABE_LOESCHEN = 47;

// goods list
constexpr int MENU_WARE_NEU = 48;
constexpr int MENU_WARE_BEARBEITEN = 49;
constexpr int MENU_WARE_LOESCHEN = 50;

// outgoing invoice list
constexpr int MENU_RECHNUNG_NEU = 51;
constexpr int MENU_RECHNUNG_BEARBEITEN = 52;
constexpr int MENU_RECHNUNG_SCHREIBEN = 53;
constexpr int MENU_RECHNUNG_MAHNEN = 54;
constexpr int MENU_MAHNSTUFEN_VERWALTEN = 55;
constexpr int MENU_RECHNUNG_LOESCHEN = 56;

// incoming invoice list
constexpr int MENU_EINGANGSRECHNUNG_NEU = 57;
constexpr int MENU_EINGANGSRECHNUNG_BEARBEITEN = 58;
constexpr int MENU_EINGANGSRECHNUNG_LOESCHEN = 59;

// user list
constexpr int MENU_NUTZER_NEU = 60;
constexpr int MENU_NUTZER_BEARBEITEN = 61;
constexpr int MENU_NUTZER_LOESCHEN = 62;

// Word templates
constexpr int MENU_VORLAGE_EINRICHTEN = 63;
constexpr int MENU_VORLAGE_WORD_OEFFNEN = 64;
constexpr int MENU_VORLAGE_LOESCHEN = 65;

// dashboard
constexpr int MENU_DASHBOARD_MODUL_HINZU = 67;
constexpr int MENU_DASHBOARD_MODUL_ENTFERNEN = 68;

// module bar
constexpr int MENU_MODULE_BAR_BEARBEITEN = 71;

// history lists
constexpr int MENU_VERLAUF_NEU = 72;
constexpr int MENU_VERLAUF_BEARBEITEN = 73;
constexpr int MENU_VERLAUF_LOESCHEN = 74;
constexpr int MENU_VERLAUF_MARKIEREN = 75;

// history links
constexpr int MENU_VERLAUF_LINK_HINZU = 76;
constexpr int MENU_VERLAUF_LINK_OEFFNEN = 77;
constexpr int MENU_VERLAUF_LINK_LOESCHEN = 78;

// mail list
constexpr int MENU_MAIL_ANTWORTEN = 79;
constexpr int MENU_MAIL_WEITERLEITEN = 80;
constexpr int MENU_MAIL_ARCHIV_ADRESSE = 81;
constexpr int MENU_MAIL_ARCHIV_ANDERE = 82;
constexpr int MENU_MAIL_GELESEN = 83;
constexpr int MENU_MAIL_LOESCHEN = 84;

// attachments: compose window, and the shown mail's items MENU_ANHANG_BASE + position (from 0), no upper end
constexpr int MENU_ANHANG_LOESCHEN = 85;
constexpr int MENU_ANHANG_BASE = 12000;

// quote list
constexpr int MENU_ANGEBOT_NEU = 86;
constexpr int MENU_ANGEBOT_BEARBEITEN = 87;
constexpr int MENU_ANGEBOT_LOESCHEN = 88;
constexpr int MENU_ANGEBOT_SCHREIBEN = 89;
constexpr int MENU_ANGEBOT_DASHBOARD = 90;

// table cell placeholders: quote positions
constexpr int MENU_PH_ANGEBOT_POS = 91;
constexpr int MENU_PH_ANGEBOT_BEZEICHNUNG = 92;
constexpr int MENU_PH_ANGEBOT_TEXT = 93;
constexpr int MENU_PH_ANGEBOT_MENGE = 95;
constexpr int MENU_PH_ANGEBOT_MENGE1 = 96;
constexpr int MENU_PH_ANGEBOT_MENGE2 = 97;
constexpr int MENU_PH_ANGEBOT_MENGE3 = 98;
constexpr int MENU_PH_ANGEBOT_EP_NETTO = 99;
constexpr int MENU_PH_ANGEBOT_EP_MWST = 100;
constexpr int MENU_PH_ANGEBOT_EP_BRUTTO = 101;
constexpr int MENU_PH_ANGEBOT_GP_NETTO = 102;
constexpr int MENU_PH_ANGEBOT_GP_MWST = 103;
constexpr int MENU_PH_ANGEBOT_GP_BRUTTO = 104;

// table cell placeholders: invoice positions
constexpr int MENU_PH_RECHNUNG_POS = 105;
constexpr int MENU_PH_RECHNUNG_BEZEICHNUNG = 106;
constexpr int MENU_PH_RECHNUNG_MENGE = 107;
constexpr int MENU_PH_RECHNUNG_MENGE1 = 108;
constexpr int MENU_PH_RECHNUNG_MENGE2 = 109;
constexpr int MENU_PH_RECHNUNG_MENGE3 = 110;
constexpr int MENU_PH_RECHNUNG_EP_NETTO = 111;
constexpr int MENU_PH_RECHNUNG_EP_BRUTTO = 112;
constexpr int MENU_PH_RECHNUNG_NETTO = 113;
constexpr int MENU_PH_RECHNUNG_MWST_SATZ = 114;
constexpr int MENU_PH_RECHNUNG_MWST = 115;
constexpr int MENU_PH_RECHNUNG_BRUTTO = 116;

// table cell frames
constexpr int MENU_RAHMEN_KEIN = 117;
constexpr int MENU_RAHMEN_EINFACH_LINKS = 118;
constexpr int MENU_RAHMEN_EINFACH_OBEN = 119;
constexpr int MENU_RAHMEN_EINFACH_RECHTS = 120;
constexpr int MENU_RAHMEN_EINFACH_UNTEN = 121;
constexpr int MENU_RAHMEN_DOPPELT_LINKS = 122;
constexpr int MENU_RAHMEN_DOPPELT_OBEN = 123;
constexpr int MENU_RAHMEN_DOPPELT_RECHTS = 124;
constexpr int MENU_RAHMEN_DOPPELT_UNTEN = 125;

// counter pattern parts
constexpr int MENU_ZAEHLER_PH_ZAEHLWERT = 126;
constexpr int MENU_ZAEHLER_PH_TAG = 127;
constexpr int MENU_ZAEHLER_PH_MONAT = 128;
constexpr int MENU_ZAEHLER_PH_JAHR2 = 129;
constexpr int MENU_ZAEHLER_PH_JAHR4 = 130;

// counter assignment
constexpr int MENU_ZAEHLER_FUER_KEINE = 131;
constexpr int MENU_ZAEHLER_FUER_RECHNUNGEN = 132;
constexpr int MENU_ZAEHLER_FUER_ANGEBOTE = 133;
