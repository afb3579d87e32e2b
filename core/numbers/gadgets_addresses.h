// Gadgets of the windows of addresses and projects.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_ADDRESSES_GADGETS(X) \
    X(GAD_FILTER_TEXT, 586) /* the column filter window of the address list */ \

ORVANE_ADDRESSES_GADGETS(ORVANE_DEFINE_NUMBER)
