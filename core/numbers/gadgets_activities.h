// Gadgets of the windows of history, appointments, tasks and the dashboard.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_ACTIVITIES_GADGETS(X) \
    X(GAD_SCHREIBEN_VERLAUF_TYP, 339) /* the letter window's "Aktivität speichern:" */ \
    X(GAD_VERLAUF_TYP, 386) /* the history dialog's type */ \
    X(GAD_ACTION_VERLAUF_TYP, 400) /* the action assignment dialog's type */ \
    X(GAD_ACTION_LIST, 399) /* the action assignment window's list */ \
    X(GAD_ACTION_UEBERNEHMEN, 401) \
    X(GAD_ACTION_ABBRECHEN, 402) \

ORVANE_ACTIVITIES_GADGETS(ORVANE_DEFINE_NUMBER)
