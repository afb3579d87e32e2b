// Gadgets of the invoice window, its position dialog and the invoice chooser (which uses the shared
// chooser list and buttons of gadgets_users.h).
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_RECHNUNG_GADGETS(X) \
    X(GAD_RECHNUNG_POS_LIST, 240) \
    X(GAD_RECHNUNG_NETTO, 241) \
    X(GAD_RECHNUNG_MWST, 242) \
    X(GAD_RECHNUNG_BRUTTO, 243) \
    X(GAD_RECHNUNG_ADRESSE, 244) \
    X(GAD_RECHNUNG_PROJEKT, 245) \
    X(GAD_RECHNUNG_DOKUMENT, 246) \
    X(GAD_RECHNUNG_STATUS, 248) \
    X(GAD_RECHNUNG_DATUM, 249) \
    X(GAD_RECHNUNG_NR, 250) \
    X(GAD_RECHNUNG_SAVE, 251) \
    X(GAD_RECHNUNG_CANCEL, 252) \
    X(GAD_RECHNUNG_DELETE, 253) \
    X(GAD_RECHNUNG_DATENFELDER, 254) \
    X(GAD_RECHNUNG_POS_WARE, 255) \
    X(GAD_RECHNUNG_POS_MENGE, 256) \
    X(GAD_RECHNUNG_POS_NETTO, 257) \
    X(GAD_RECHNUNG_POS_MWST, 258) \
    X(GAD_RECHNUNG_POS_BRUTTO, 259) \
    X(GAD_RECHNUNG_POS_DELETE, 260) \
    X(GAD_RECHNUNG_POS_OK, 261) \
    X(GAD_RECHNUNG_POS_CANCEL, 262) \
    X(GAD_RECHNUNG_CHOOSER_SUCHE, 263) /* search field of "Rechnung auswählen" */ \

ORVANE_RECHNUNG_GADGETS(ORVANE_DEFINE_NUMBER)
