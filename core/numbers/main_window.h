// The module bar entries and the gadgets of the main window's pages.
#pragma once

#include "core/numbers/number_table.h"

// The module bar's height above the pages.
constexpr int MODULE_BAR_HEIGHT = 26;

// ---------------------------------------------------------------- module bar entries
constexpr int BAR_DASHBOARD = 2;
// The bar entries are plain constants outside the gadget table below, so number_check.cpp does not
// compare them with the gadgets: a gadget given a number from 2 to 13 would still compile.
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
// The next number up, 14, is already GAD_DASHBOARD, and no check would report a further entry that
// took it.
constexpr int BAR_MAILS = 13;

// Each row hands a name and a number to whatever macro is passed as X, so one list serves both the
// constants and the duplicate check. Comments between the rows must keep the block form: a line
// comment would run on through the continued lines and swallow the rows after it. The last row
// also ends in a backslash, so the blank line after it is what closes the macro.
#define ORVANE_MAIN_WINDOW_GADGETS(X) \
    X(GAD_MODULE_BAR, 1) \
    X(GAD_DASHBOARD, 14) \
    X(GAD_PAGE_ADRESSEN, 15) \
    X(GAD_ADRESSE_LIST, 16) \
    X(GAD_PAGE_PROJEKTE, 75) \
    X(GAD_PROJEKT_LIST, 76) \
    X(GAD_PAGE_TERMINE, 172) \
    X(GAD_CALENDAR, 173) \
    X(GAD_TERMIN_LIST, 174) \
    X(GAD_PAGE_AUFGABEN, 196) \
    X(GAD_AUFGABE_LIST, 197) \
    X(GAD_PAGE_DMS, 214) \
    X(GAD_DMS_TREE, 215) \
    X(GAD_DMS_LIST, 216) \
    X(GAD_PAGE_WAREN, 217) \
    X(GAD_WARE_LIST, 218) \
    X(GAD_PAGE_RECHNUNGEN, 233) \
    X(GAD_RECHNUNG_AUSGANG, 234) \
    X(GAD_RECHNUNG_EINGANG, 235) \
    X(GAD_RECHNUNG_PERIOD, 236) \
    X(GAD_RECHNUNG_LIST, 237) \
    X(GAD_EINGANGSRECHNUNG_LIST, 238) \
    X(GAD_EUER_BUTTON, 239) \
    X(GAD_PAGE_ANGEBOTE, 403) \
    X(GAD_ANGEBOT_LIST, 404) \
    X(GAD_PAGE_EINSTELLUNGEN, 135) \
    X(GAD_PAGE_HILFE, 161) \
    X(GAD_HELP_LIST, 162) \
    X(GAD_PAGE_MAIL, 163) \
    /* settings page buttons */ \
    X(GAD_BTN_EINSTELLUNGEN, 136) \
    X(GAD_BTN_ADRESS_TYPEN, 139) \
    X(GAD_BTN_PROJEKT_TYPEN, 140) \
    X(GAD_BTN_ADRLINK_TYPEN, 141) \
    X(GAD_BTN_AUFGABEN_STATUS, 142) \
    X(GAD_BTN_MARKIERUNGEN, 143) \
    X(GAD_BTN_NUTZER, 144) \
    X(GAD_BTN_VERLAUF_TYPEN, 145) \
    X(GAD_BTN_AKTIONEN, 146) \
    X(GAD_BTN_MAIL_ACCOUNTS, 147) \
    X(GAD_BTN_DATENFELDER, 148) \
    X(GAD_BTN_DOKUMENT_TYPEN, 149) \
    X(GAD_BTN_TABELLEN_VORLAGEN, 150) \
    X(GAD_BTN_ZAEHLER, 151) \
    X(GAD_BTN_MAHNSTUFEN, 544) \
    X(GAD_LINK_WEB, 152) \
    X(GAD_LINK_KONTAKT, 153) \
    /* mail page */ \
    X(GAD_MAIL_LIST, 164) \
    X(GAD_MAIL_BODY, 165) \
    X(GAD_MAIL_SPLITTER, 166) \
    X(GAD_MAIL_ACCOUNT, 167) \
    X(GAD_MAIL_REFRESH, 168) \
    X(GAD_MAIL_FILTER, 169) \
    X(GAD_MAIL_FOLDERS, 170) \
    X(GAD_MAIL_PROGRESS, 171) \
    X(GAD_MAIL_PREVIEW, 445) \
    X(GAD_MAIL_HEADER, 446) \

// Turns the first row into ORVANE_DEFINE_NUMBER(GAD_MODULE_BAR, 1), and the others likewise. The
// table macro must stay defined afterwards, because number_check.cpp expands it again.
ORVANE_MAIN_WINDOW_GADGETS(ORVANE_DEFINE_NUMBER)
