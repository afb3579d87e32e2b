// Gadgets of the search window and the first-start wizard.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_APP_GADGETS(X) \
    X(GAD_SEARCH_TEXT, 232) \
    X(GAD_FIRST_START_BOX, 512) \
    X(GAD_FIRST_START_CANVAS, 513) \
    X(GAD_FIRST_START_STEPS, 514) \
    X(GAD_FIRST_START_WEITER, 515) \

ORVANE_APP_GADGETS(ORVANE_DEFINE_NUMBER)
