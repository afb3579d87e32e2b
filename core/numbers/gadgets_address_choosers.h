// Gadgets of the address choosers "Eine Adresse auswählen" and "Adresse auswählen". Both live in
// WIN_ADRESSE_CHOOSER and are never open together, so they share the numbers.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_ADDRESS_CHOOSERS_GADGETS(X) \
    X(GAD_ADRESSE_CHOOSER_LIST, 760) \
    X(GAD_ADRESSE_CHOOSER_SUCHE, 761) \
    X(GAD_ADRESSE_CHOOSER_UEBERNEHMEN, 762) \
    X(GAD_ADRESSE_CHOOSER_ABBRECHEN, 763) \

ORVANE_ADDRESS_CHOOSERS_GADGETS(ORVANE_DEFINE_NUMBER)
