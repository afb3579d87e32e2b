// Gadgets of the project windows.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_PROJECTS_GADGETS(X) \
    X(GAD_PROJEKT_CHOOSER_LIST, 98) /* the project choosers */ \
    X(GAD_PROJEKT_CHOOSER_OK, 104) \
    X(GAD_PROJEKT_CHOOSER_CANCEL, 105) \

ORVANE_PROJECTS_GADGETS(ORVANE_DEFINE_NUMBER)
