// Gadgets of the module-bar entry editor.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_TOOLBAR_GADGETS(X) \
    X(GAD_TOOLBAR_EDITOR_LIST, 382) \
    X(GAD_TOOLBAR_EDITOR_UEBERNEHMEN, 383) \
    X(GAD_TOOLBAR_EDITOR_SCHLIESSEN, 384) \

ORVANE_TOOLBAR_GADGETS(ORVANE_DEFINE_NUMBER)
