// Gadgets of the address folder dialog and chooser and of the licence dialog.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_ADDRESS_PANES_GADGETS(X) \
    X(GAD_ADRESS_AKTE_NAME, 770) /* folder dialog: the name */ \
    X(GAD_ADRESS_AKTE_GLOBAL, 771) /* "für alle Adressen" */ \
    X(GAD_ADRESS_AKTE_SPEICHERN, 772) \
    X(GAD_ADRESS_AKTE_ABBRECHEN, 773) \
    X(GAD_ADRESS_AKTE_CHOOSER_LIST, 774) /* "Eine Adress-Akte auswählen " */ \
    X(GAD_ADRESS_AKTE_CHOOSER_UEBERNEHMEN, 775) \
    X(GAD_ADRESS_AKTE_CHOOSER_ABBRECHEN, 776) \
    X(GAD_LIZENZ_PRODUKT, 777) /* licence dialog */ \
    X(GAD_LIZENZ_CODE, 778) \
    X(GAD_LIZENZ_DATUM, 779) \
    X(GAD_LIZENZ_TEST, 780) \
    X(GAD_LIZENZ_AKTIV, 781) \
    X(GAD_LIZENZ_BEMERKUNG, 782) \
    X(GAD_LIZENZ_SPEICHERN, 783) \
    X(GAD_LIZENZ_ABBRECHEN, 784) \

ORVANE_ADDRESS_PANES_GADGETS(ORVANE_DEFINE_NUMBER)
