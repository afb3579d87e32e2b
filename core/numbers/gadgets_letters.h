// Gadgets of the template window, the letter window and the template chooser.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_LETTERS_GADGETS(X) \
    X(GAD_VORSCHAU_CANVAS, 319) /* preview pages, in the template and the letter window */ \
    X(GAD_VORLAGE_PLATZHALTER_LIST, 320) \
    X(GAD_VORLAGE_SETTINGS_SPEICHERN, 327) \
    X(GAD_VORLAGE_DATEN_LOESCHEN, 329) \
    X(GAD_VORLAGE_SCHLIESSEN, 330) \
    X(GAD_SCHREIBEN_PDF_VORSCHAU, 340) \
    X(GAD_SCHREIBEN_ERSTELLEN, 341) \
    X(GAD_SCHREIBEN_SCHLIESSEN, 342) \
    X(GAD_VORLAGE_CHOOSER_LIST, 343) \
    X(GAD_VORLAGE_CHOOSER_ABBRECHEN, 344) \

ORVANE_LETTERS_GADGETS(ORVANE_DEFINE_NUMBER)
