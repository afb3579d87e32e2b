// Gadgets of the preview popup "Vorschau" and of the document picker "Dokument auswählen".
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_ARCHIVE_PREVIEW_GADGETS(X) \
    X(GAD_PREVIEW_CANVAS, 572) /* the page of the popup */ \
    X(GAD_DOKUMENT_CHOOSER_ADRESSEN, 1920) /* the addresses offered */ \
    X(GAD_DOKUMENT_CHOOSER_DOKUMENTE, 1921) /* the documents of the selected address, with check boxes */ \
    X(GAD_DOKUMENT_CHOOSER_BUTTON, 1922) /* "... Dokument(e) ausgewählt - Übernehmen" */ \

ORVANE_ARCHIVE_PREVIEW_GADGETS(ORVANE_DEFINE_NUMBER)
