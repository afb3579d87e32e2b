// Gadgets of the archive's branch chooser.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_ARCHIVE_BRANCHES_GADGETS(X) \
    X(GAD_ZWEIG_CHOOSER_LIST, 118) \
    X(GAD_ZWEIG_CHOOSER_OK, 119) \
    X(GAD_ZWEIG_CHOOSER_CANCEL, 120) \

ORVANE_ARCHIVE_BRANCHES_GADGETS(ORVANE_DEFINE_NUMBER)
