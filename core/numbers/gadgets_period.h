// Gadgets of the period dialog.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_PERIOD_GADGETS(X) \
    X(GAD_PERIOD_VON, 582) /* date field "von:" */ \
    X(GAD_PERIOD_BIS, 583) /* date field "bis:" */ \
    X(GAD_PERIOD_UEBERNEHMEN, 584) \
    X(GAD_PERIOD_ABBRECHEN, 585) \

ORVANE_PERIOD_GADGETS(ORVANE_DEFINE_NUMBER)
