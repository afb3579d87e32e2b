// Gadgets of the window of open appointments.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_OFFENE_TERMINE_GADGETS(X) \
    X(GAD_OFFENE_TERMINE_LIST, 590) \
    X(GAD_OFFENE_TERMINE_SCHLIESSEN, 591) \

ORVANE_OFFENE_TERMINE_GADGETS(ORVANE_DEFINE_NUMBER)
