// Program-wide numbers of windows, gadgets of the main window, popup menus and their items, fonts,
// images, timers, the screenshot hot key and the module bar entries. Every subsystem addresses the
// objects that another one created by these numbers, so they never change.
#pragma once

// ---------------------------------------------------------------- windows
constexpr int WIN_MAIN = 0;
// Numbers are unique only within their kind: 1 is this window, but also FONT_8, IMG_SPLASH,
// TIMER_UPDATE_CHECK, GAD_MODULE_BAR and POPUP_RECORD_DMS. Window 0 is WIN_MAIN, so zero cannot
// stand for "no window".
constexpr int WIN_SPLASH = 1;
constexpr int WIN_ADRESSE = 2;
constexpr int WIN_LIZENZ = 3;
constexpr int WIN_PROJEKT = 4;
constexpr int WIN_ADRESSE_CHOOSER = 5;
constexpr int WIN_DOKUMENT_EDIT = 6;
constexpr int WIN_PROJEKT_CHOOSER = 7;
constexpr int WIN_PROJEKT_AKTE = 8;
constexpr int WIN_PROJEKT_AKTE_CHOOSER = 9;
constexpr int WIN_ADRESS_AKTE = 10;
constexpr int WIN_SETTINGS_DIALOG = 11;
constexpr int WIN_ADRESSE_LINK = 12;
constexpr int WIN_TERMIN = 13;
constexpr int WIN_AUFGABE = 14;
constexpr int WIN_WARE = 15;
// While this window is open, ShowPage empties its text before it changes gCurrentPage, so that the
// filter is lifted from the list being left.
constexpr int WIN_SEARCH = 16;
constexpr int WIN_RECHNUNG = 17;
constexpr int WIN_RECHNUNG_POS = 18;
constexpr int WIN_DOKUMENT_ZWEIG_CHOOSER = 19;
constexpr int WIN_HINT = 20;
constexpr int WIN_LOGIN = 21;
constexpr int WIN_NUTZER_EDIT = 22;
constexpr int WIN_VORLAGE = 23;
constexpr int WIN_VORLAGE_CHOOSER = 24;
constexpr int WIN_PROGRESS = 25;
constexpr int WIN_DOKUMENT_ZUGRIFF = 26;
// ShowPage closes an open preview before it hides the old page, so the preview does not outlast a
// page change.
constexpr int WIN_PREVIEW = 27;
constexpr int WIN_MAIL_SETTINGS = 28;
constexpr int WIN_TOOLBAR_EDITOR = 29;
constexpr int WIN_CHOOSER = 30;
constexpr int WIN_VERLAUF = 31;
constexpr int WIN_VERLAUF_LINK = 32;
constexpr int WIN_ACTION_ASSIGNMENT = 33;
constexpr int WIN_ACTION_ASSIGN = 34;
// The numbers jump from 34 to 38 here and from 51 to 54 further down, so a loop over the range
// cannot expect a window behind each number.
constexpr int WIN_ANGEBOT = 38;
constexpr int WIN_ANGEBOT_POS = 39;
constexpr int WIN_DATENFELD_DEFS = 40;
constexpr int WIN_DATENFELD_DEF_EDIT = 41;
constexpr int WIN_DOKUMENT_CHOOSER = 42;
constexpr int WIN_DB_UPDATE = 43;
constexpr int WIN_FIRST_START = 44;
constexpr int WIN_TABLE_LAYOUT = 45;
constexpr int WIN_TABLE_CELL = 46;
constexpr int WIN_EINGANGSRECHNUNG = 47;
constexpr int WIN_PERIOD = 48;
constexpr int WIN_HELP = 49;
constexpr int WIN_EUER = 50;
constexpr int WIN_ADRESSE_INPUT = 51;
constexpr int WIN_MAHNSTUFE = 54;
constexpr int WIN_MAHNUNG = 55;
constexpr int WIN_ADDRESS_FILTER = 56;

// ---------------------------------------------------------------- fonts (all DejaVu Sans)
constexpr int FONT_8 = 1;
// The digits in a font's name are not its number: FONT_36_BOLD is 2, FONT_10 is 6 and FONT_6 is 8.
constexpr int FONT_36_BOLD = 2;
constexpr int FONT_7 = 3;
constexpr int FONT_36_HQ = 4;
constexpr int FONT_8_BOLD = 5;
constexpr int FONT_10 = 6;
constexpr int FONT_7_ALT = 7;
constexpr int FONT_6 = 8;
constexpr int FONT_5 = 9;
constexpr int FONT_20_BOLD = 10;

// ---------------------------------------------------------------- images (3, 4, 12, 13 and 24 are free)
constexpr int IMG_SPLASH = 1;
// Image numbers start at 1, because ScaleDashboardPicture reads 0 in gDashboardBGImageNr as "no
// background picture".
constexpr int IMG_DASHBOARD_LOGO = 2;
constexpr int IMG_FILE = 5;
constexpr int IMG_CALENDAR = 6;
constexpr int IMG_LIST = 7;
constexpr int IMG_NODE_ADRESSEN = 8;
constexpr int IMG_NODE_PROJEKTE = 9;
constexpr int IMG_NODE_DMS = 10;
constexpr int IMG_DOCUMENT = 11;
constexpr int IMG_ABOUT_LOGO = 14;
constexpr int IMG_HINT = 15;
constexpr int IMG_GROUP = 16;
constexpr int IMG_ADD = 17;
constexpr int IMG_ACTIVE = 18;
constexpr int IMG_INACTIVE = 19;
constexpr int IMG_PAGE_NEXT = 20;
constexpr int IMG_PAGE_PREV = 21;
constexpr int IMG_LETTER = 22;
constexpr int IMG_TASK = 23;
constexpr int IMG_ACCESS = 25;
constexpr int IMG_PREVIEW_PREV = 26;
constexpr int IMG_PREVIEW_NEXT = 27;
constexpr int IMG_FLAG = 28;
constexpr int IMG_PERSON = 29;
constexpr int IMG_ATTACHMENT = 30;
constexpr int IMG_MAIL = 31;
constexpr int IMG_PLUS = 32;
constexpr int IMG_SAVE = 33;
constexpr int IMG_LETTER_A = 34;
constexpr int IMG_LETTER_R = 35;
constexpr int IMG_REFRESH = 36;

// ---------------------------------------------------------------- timers
constexpr int TIMER_UPDATE_CHECK = 1;
constexpr int TIMER_UPDATE_OFFER = 2;
constexpr int TIMER_PROCESS_WATCH = 4;
constexpr int TIMER_MAIL_COMPOSE = 5;
constexpr int TIMER_MAIL_SYNC_DONE = 6;
constexpr int TIMER_MAIL_PROGRESS = 7;

// ---------------------------------------------------------------- hot key (Ctrl+2)
constexpr int HOTKEY_SCREENSHOT = 10;

// ---------------------------------------------------------------- module bar entries
constexpr int BAR_DASHBOARD = 2;
// Bar entries and pages are counted apart. SwitchTo needs both: GAD_PAGE_TERMINE (172) to show the
// page and BAR_TERMINE (5) to mark its entry. Both are plain int, so the compiler does not notice
// when they are swapped.
constexpr int BAR_ADRESSEN = 3;
constexpr int BAR_PROJEKTE = 4;
constexpr int BAR_TERMINE = 5;
constexpr int BAR_AUFGABEN = 6;
constexpr int BAR_ARCHIV = 7;
constexpr int BAR_WAREN = 8;
constexpr int BAR_RECHNUNGEN = 9;
constexpr int BAR_ANGEBOTE = 10;
constexpr int BAR_EINSTELLUNGEN = 11;
constexpr int BAR_HILFE = 12;
// The entries fill 2 to 13, between GAD_MODULE_BAR (1) and GAD_DASHBOARD (14), so none of them has
// the value of a gadget below. A further entry numbered 14 would.
constexpr int BAR_MAILS = 13;

// ---------------------------------------------------------------- gadgets of the main window
constexpr int GAD_MODULE_BAR = 1;
// A page without a container. ShowPage takes it like a GAD_PAGE_ number, but ResizeMainWindow
// sizes it itself, because the background picture is then scaled to the gadget's new size.
constexpr int GAD_DASHBOARD = 14;
// A page number must not be 0, since gCurrentPage 0 tells ShowPage that there is no old page to
// hide. A new page also needs its own line in LayOutPages, or it keeps its size when the window
// changes.
constexpr int GAD_PAGE_ADRESSEN = 15;
constexpr int GAD_ADRESSE_LIST = 16;
constexpr int GAD_PAGE_PROJEKTE = 75;
constexpr int GAD_PROJEKT_LIST = 76;
constexpr int GAD_PAGE_TERMINE = 172;
// Gets the same size as GAD_TERMIN_LIST, the page less 10 each way, and must be drawn again after
// each size change, which LayOutPages does through DrawTerminMonth.
constexpr int GAD_CALENDAR = 173;
constexpr int GAD_TERMIN_LIST = 174;
constexpr int GAD_PAGE_AUFGABEN = 196;
constexpr int GAD_AUFGABE_LIST = 197;
constexpr int GAD_PAGE_DMS = 214;
// Keeps its width and follows only the page's height less 10, while GAD_DMS_LIST takes the page's
// width less a fixed 225. On a page 1000 wide the list is 775 wide.
constexpr int GAD_DMS_TREE = 215;
constexpr int GAD_DMS_LIST = 216;
constexpr int GAD_PAGE_WAREN = 217;
constexpr int GAD_WARE_LIST = 218;
constexpr int GAD_PAGE_RECHNUNGEN = 233;
constexpr int GAD_RECHNUNG_AUSGANG = 234;
constexpr int GAD_RECHNUNG_EINGANG = 235;
constexpr int GAD_RECHNUNG_PERIOD = 236;
// Sized like GAD_EINGANGSRECHNUNG_LIST: a page of 1000 by 600 gives both lists 990 by 560.
constexpr int GAD_RECHNUNG_LIST = 237;
constexpr int GAD_EINGANGSRECHNUNG_LIST = 238;
constexpr int GAD_EUER_BUTTON = 239;
// Page numbers follow no order: this one is 403, while the settings, help and mail pages are 135,
// 161 and 163. Nothing may be computed from the distance between two of them.
constexpr int GAD_PAGE_ANGEBOTE = 403;
constexpr int GAD_ANGEBOT_LIST = 404;
constexpr int GAD_PAGE_EINSTELLUNGEN = 135;
constexpr int GAD_PAGE_HILFE = 161;
constexpr int GAD_HELP_LIST = 162;
constexpr int GAD_PAGE_MAIL = 163;

// settings page buttons
constexpr int GAD_BTN_EINSTELLUNGEN = 136;
constexpr int GAD_BTN_ADRESS_TYPEN = 139;
constexpr int GAD_BTN_PROJEKT_TYPEN = 140;
constexpr int GAD_BTN_ADRLINK_TYPEN = 141;
constexpr int GAD_BTN_AUFGABEN_STATUS = 142;
constexpr int GAD_BTN_MARKIERUNGEN = 143;
constexpr int GAD_BTN_NUTZER = 144;
constexpr int GAD_BTN_VERLAUF_TYPEN = 145;
constexpr int GAD_BTN_MAIL_ACCOUNTS = 147;
constexpr int GAD_BTN_DATENFELDER = 148;
constexpr int GAD_BTN_DOKUMENT_TYPEN = 149;
constexpr int GAD_BTN_TABELLEN_VORLAGEN = 150;
constexpr int GAD_BTN_ZAEHLER = 151;
// 544 lies outside the run of the other settings buttons, 136 to 151, which itself has holes at
// 137, 138 and 146. A test by range would miss this button.
constexpr int GAD_BTN_MAHNSTUFEN = 544;
constexpr int GAD_LINK_WEB = 152;
constexpr int GAD_LINK_KONTAKT = 153;

// mail page
constexpr int GAD_MAIL_LIST = 164;
constexpr int GAD_MAIL_BODY = 165;
// Must be resized before the mail header and body: LayOutPages reads the size of GAD_MAIL_PREVIEW
// after this step and derives both from it.
constexpr int GAD_MAIL_SPLITTER = 166;
// Its items carry the account ID as their data. RunTime_IMAP_DASHBOARD_Clicked selects by that
// data, so the position of an account in the list does not matter.
constexpr int GAD_MAIL_ACCOUNT = 167;
constexpr int GAD_MAIL_REFRESH = 168;
// Here the position does matter: the click on a mail tile sets state 0 to get the unread mails, so
// that entry has to stay first.
constexpr int GAD_MAIL_FILTER = 169;
constexpr int GAD_MAIL_FOLDERS = 170;
constexpr int GAD_MAIL_PROGRESS = 171;
constexpr int GAD_MAIL_PREVIEW = 445;
// Follows the preview's width and keeps its own height. GAD_MAIL_BODY gets the preview's height
// less 45, so a preview 400 high gives a body of 355.
constexpr int GAD_MAIL_HEADER = 446;

// column filter window of the address list
constexpr int GAD_FILTER_TEXT = 586;

// ---------------------------------------------------------------- popup menus
constexpr int POPUP_RECORD_DMS = 1;
constexpr int POPUP_ADRESS_AKTE = 2;
constexpr int POPUP_PROJEKT_AKTE = 3;
// BuildPopupMenus picks this popup out by its number and leaves it to BuildAdressListPopupMenu,
// because its mark items are not fixed.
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
// Skipped by BuildPopupMenus at start-up: its items depend on the shown mail, one for each
// attachment from MENU_ANHANG_BASE up.
constexpr int POPUP_MAIL_ATTACHMENTS = 20;
constexpr int POPUP_COMPOSE_ATTACHMENTS = 21;
constexpr int POPUP_ANGEBOT_LIST = 22;
constexpr int POPUP_EINGANGSRECHNUNG_LIST = 23;
constexpr int POPUP_TABLE_PLACEHOLDERS = 24;
constexpr int POPUP_TABLE_FRAMES = 25;
constexpr int POPUP_ZAEHLER_PLACEHOLDERS = 26;
// Popup numbers run from 1 to 27, and AllPopupTables lists 27 tables. A new popup needs a number
// here and a table there, or BuildPopupMenus does not build it.
constexpr int POPUP_ZAEHLER_ZUORDNUNG = 27;

// ---------------------------------------------------------------- menu items
// Item numbers are unique over all popups: a menu event carries only the item.
// 24, 69 and 70 belong to no popup; 94 is not used.

// document lists of the address and project windows
constexpr int MENU_RECORD_DMS_LOESCHEN = 1;
// Opening a document is 2 here and MENU_DMS_OEFFNEN (29) in the archive list. The same action
// needs its own number in each popup, as the event does not tell which popup it came from.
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
// Mark type 7 gets item 10007 and type 1999 gets 11999. Type 2000 would come to 12000, the first
// attachment item, so it takes a free number of the range instead.
constexpr int MENU_MARKIERUNG_FIRST = 10001;
// The range holds 1999 numbers, which limits how many marks can have an item of their own. It can
// only grow if MENU_ANHANG_BASE moves up with it.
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
// Belongs to the archive list although its number follows the Word template items 63 to 65, so an
// item's popup cannot be told from its number range.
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
// The first attachment is 12000 and the third 12002; the item less 12000 gives the position back.
// This block has to stay the highest, since a fixed item above it would collide once a mail has
// enough attachments.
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
// The invoice items are not the quote items shifted by a constant: the BEZEICHNUNG pair is 92 and
// 106, 14 apart, but the MENGE pair is 95 and 107, 12 apart. Map them one by one.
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
// Single and double frames list their sides in the same order, so a double frame is the single one
// plus 4: 118 and 122 are both LINKS.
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
// The highest of the low fixed items. New ones can go on from 134 and have to stay below
// MENU_MARKIERUNG_ENTFERNEN (10000).
constexpr int MENU_ZAEHLER_FUER_ANGEBOTE = 133;
