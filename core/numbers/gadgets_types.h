// Gadgets of the master-data type windows (all in WIN_SETTINGS_DIALOG) and the mark pickers.
#pragma once

#include "core/numbers/gadgets_users.h"
#include "core/numbers/number_table.h"

#define ORVANE_TYPES_GADGETS(X) \
    X(GAD_ADRESS_TYP_LIST, 154) \
    X(GAD_DOKUMENT_TYP_LIST, 155) \
    X(GAD_PROJEKT_TYP_LIST, 156) \
    X(GAD_ADRLINK_TYP_LIST, 157) \
    X(GAD_MARKIERUNG_LIST, 158) \
    X(GAD_AUFGABE_STATUS_LIST, 159) \
    X(GAD_VERLAUF_TYP_LIST, 160) \

ORVANE_TYPES_GADGETS(ORVANE_DEFINE_NUMBER)

// The mark chooser's list; the pick lists share this number, so it is not a number of its own.
inline constexpr int GAD_MARKIERUNG_CHOOSER_LIST = GAD_CHOOSER_NUTZER_LIST;
