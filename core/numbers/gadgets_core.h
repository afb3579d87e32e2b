// Gadgets of the progress windows and the schema-update window.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_CORE_GADGETS(X) \
    X(GAD_PROGRESS_CANVAS, 571) /* covers WIN_PROGRESS */ \
    X(DBUPDATE_GADGET_LIST, 579) \
    X(DBUPDATE_GADGET_RUN, 580) \
    X(DBUPDATE_GADGET_CANCEL, 581) \

ORVANE_CORE_GADGETS(ORVANE_DEFINE_NUMBER)
