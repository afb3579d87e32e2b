// Gadgets of the windows of addresses and projects.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_ADDRESSES_GADGETS(X) \
    X(GAD_FILTER_TEXT, 586) /* the column filter window of the address list */ \
    X(GAD_ADRESSE_LINK_LIST, 64) /* the address window's links */ \
    X(GAD_ADRESSE_VERLAUF_LIST, 68) /* the address window's history */ \
    X(GAD_PROJEKT_VERLAUF_LIST, 102) /* the project window's history */ \

ORVANE_ADDRESSES_GADGETS(ORVANE_DEFINE_NUMBER)
