// Gadgets of the task window "Neue Aufgabe" / "Aufgabe: ...". The tab bar's items 210 and 211 arrive
// as gadget events of their own, so they take numbers here too.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_TASK_WINDOW_GADGETS(X) \
    X(GAD_AUFGABE_BETREFF, 198) \
    X(GAD_AUFGABE_DATUM, 199) /* due day with its check box */ \
    X(GAD_AUFGABE_UHRZEIT, 200) /* due time, the half-hour choices */ \
    X(GAD_AUFGABE_STATUS, 201) \
    X(GAD_AUFGABE_ADRESSE, 202) /* select field */ \
    X(GAD_AUFGABE_MARKIERUNG, 203) /* mark to put on the address */ \
    X(GAD_AUFGABE_PROJEKT, 204) /* select field */ \
    X(GAD_AUFGABE_BEMERKUNG, 205) \
    X(GAD_AUFGABE_LOESCHEN, 206) \
    X(GAD_AUFGABE_SPEICHERN, 207) \
    X(GAD_AUFGABE_ABBRECHEN, 208) \
    X(GAD_AUFGABE_TABS, 209) /* tab bar */ \
    X(GAD_AUFGABE_TAB_BEMERKUNG, 210) /* tab item "Bemerkungen" */ \
    X(GAD_AUFGABE_TAB_DATENFELDER, 211) /* tab item "Eigene Felder" */ \
    X(GAD_AUFGABE_PAGE_BEMERKUNG, 212) \
    X(GAD_AUFGABE_PAGE_DATENFELDER, 213) \

ORVANE_TASK_WINDOW_GADGETS(ORVANE_DEFINE_NUMBER)
