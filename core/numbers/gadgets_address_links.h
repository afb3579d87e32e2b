// Gadgets of the mark remark dialog, the address link dialog and the link-type chooser.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_ADDRESS_LINKS_GADGETS(X) \
    X(GAD_MARK_BEMERKUNG_ICON, 720) /* "Adresse markieren": the mark's icon */ \
    X(GAD_MARK_BEMERKUNG_NAME, 721) /* the mark's name */ \
    X(GAD_MARK_BEMERKUNG_TEXT, 722) /* "Bemerkung (optional):" */ \
    X(GAD_MARK_BEMERKUNG_UEBERNEHMEN, 723) \
    X(GAD_MARK_BEMERKUNG_ABBRECHEN, 724) \
    X(GAD_ADRLINK_ZIEL, 725) /* "Adresse verknüpfen mit ...": the target address */ \
    X(GAD_ADRLINK_TYP, 726) /* the link type */ \
    X(GAD_ADRLINK_NUR_VERKNUEPFUNG, 727) /* "explizit nur als Verknüpfung sichtbar" */ \
    X(GAD_ADRLINK_LOESCHEN, 728) \
    X(GAD_ADRLINK_SPEICHERN, 729) \
    X(GAD_ADRLINK_ABBRECHEN, 730) \
    X(GAD_ADRLINK_TYP_CHOOSER_LIST, 731) /* "Verknüpfungs-Typ auswählen" */ \
    X(GAD_ADRLINK_TYP_CHOOSER_UEBERNEHMEN, 732) \
    X(GAD_ADRLINK_TYP_CHOOSER_ABBRECHEN, 733) \

ORVANE_ADDRESS_LINKS_GADGETS(ORVANE_DEFINE_NUMBER)
