// Gadgets of the document edit window "Ablage Datei bearbeiten" and the import window "Datei in DMS
// importieren". Both live in WIN_DOKUMENT_EDIT and are never open together, so they share the numbers of
// their assignment fields and buttons. The edit window's type combo is GAD_DOKUMENT_EDIT_TYP.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_ARCHIVE_WINDOWS_GADGETS(X) \
    X(GAD_DOKUMENT_DATEIEN, 107) /* import: the dropped files */ \
    X(GAD_DOKUMENT_DATEI, 108) /* edit: the document's name */ \
    X(GAD_DOKUMENT_DATEI_DATUM, 109) \
    X(GAD_DOKUMENT_IMPORT_DATUM, 110) \
    X(GAD_DOKUMENT_ADRESSE, 111) \
    X(GAD_DOKUMENT_ADRESS_AKTE, 112) \
    X(GAD_DOKUMENT_PROJEKT, 113) \
    X(GAD_DOKUMENT_PROJEKT_AKTE, 114) \
    X(GAD_DOKUMENT_ZWEIG, 115) \
    X(GAD_DOKUMENT_UEBERNEHMEN, 116) \
    X(GAD_DOKUMENT_ABBRECHEN, 117) \

ORVANE_ARCHIVE_WINDOWS_GADGETS(ORVANE_DEFINE_NUMBER)
