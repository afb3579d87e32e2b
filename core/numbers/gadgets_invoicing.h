// Gadgets of the goods dialog, the cost-centre combos and the counter windows. The pick lists of
// goods and cost centres use the shared chooser gadgets of WIN_CHOOSER (gadgets_users.h).
#pragma once

#include "core/numbers/gadgets_users.h"
#include "core/numbers/number_table.h"

#define ORVANE_INVOICING_GADGETS(X) \
    X(GAD_WARE_BEZEICHNUNG, 219) \
    X(GAD_WARE_MENGE, 220) \
    X(GAD_WARE_NETTO, 221) \
    X(GAD_WARE_MWST, 222) \
    X(GAD_WARE_BRUTTO, 223) \
    X(GAD_WARE_BESCHREIBUNG, 224) \
    X(GAD_WARE_SAVE, 225) \
    X(GAD_WARE_CANCEL, 226) \
    X(GAD_WARE_TABS, 227) \
    X(GAD_WARE_TAB_BESCHREIBUNG, 228) \
    X(GAD_WARE_TAB_FELDER, 229) \
    X(GAD_WARE_PANEL_BESCHREIBUNG, 230) \
    X(GAD_WARE_PANEL_FELDER, 231) \
    X(GAD_RECHNUNG_KST, 247) /* combo "Kostenstelle:" of the invoice window */ \
    X(GAD_EINGANGSRECHNUNG_KST, 497) /* the same in the incoming-invoice window */ \
    X(GAD_ZAEHLER_LIST, 2310) /* list of the window "Zählerliste" */ \
    X(GAD_ZAEHLER_BEZEICHNUNG, 2311) \
    X(GAD_ZAEHLER_PLATZHALTER, 2312) \
    X(GAD_ZAEHLER_PLATZHALTER_P, 2313) \
    X(GAD_ZAEHLER_WERT, 2314) \
    X(GAD_ZAEHLER_NULLEN, 2315) \
    X(GAD_ZAEHLER_VORSCHAU, 2316) \
    X(GAD_ZAEHLER_LOESCHEN, 2317) \
    X(GAD_ZAEHLER_UEBERNEHMEN, 2318) \
    X(GAD_ZAEHLER_ABBRECHEN, 2319) \

ORVANE_INVOICING_GADGETS(ORVANE_DEFINE_NUMBER)

// The shared chooser gadgets as the goods and cost-centre pick lists use them.
constexpr int GAD_WARE_CHOOSER_LIST = GAD_CHOOSER_NUTZER_LIST;
constexpr int GAD_WARE_CHOOSER_OK = GAD_CHOOSER_UEBERNEHMEN;
constexpr int GAD_WARE_CHOOSER_CANCEL = GAD_CHOOSER_ABBRECHEN;
constexpr int GAD_KST_CHOOSER_LIST = GAD_CHOOSER_NUTZER_LIST;
constexpr int GAD_KST_CHOOSER_OK = GAD_CHOOSER_UEBERNEHMEN;
constexpr int GAD_KST_CHOOSER_CANCEL = GAD_CHOOSER_ABBRECHEN;
