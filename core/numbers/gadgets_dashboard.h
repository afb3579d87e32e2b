// Gadgets of the dashboard's module chooser.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_DASHBOARD_GADGETS(X) \
    X(GAD_MODULE_CHOOSER_HINT, 595) \
    X(GAD_MODULE_CHOOSER_LIST, 596) \
    X(GAD_MODULE_CHOOSER_SCHLIESSEN, 597) \

ORVANE_DASHBOARD_GADGETS(ORVANE_DEFINE_NUMBER)
