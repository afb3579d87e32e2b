// Gadgets of the access window of a document, and the type combo of the document edit window.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_ARCHIVE_ACCESS_GADGETS(X) \
    X(GAD_DOKUMENT_ZUGRIFF_DATEI, 1900) /* the document's name */ \
    X(GAD_DOKUMENT_ZUGRIFF_PRIVAT, 1901) /* "Nur ich habe Zugriff auf diese Datei" */ \
    X(GAD_DOKUMENT_ZUGRIFF_GRUPPEN, 1902) /* groups with check boxes */ \
    X(GAD_DOKUMENT_ZUGRIFF_UEBERNEHMEN, 1903) \
    X(GAD_DOKUMENT_ZUGRIFF_ABBRECHEN, 1904) \
    X(GAD_DOKUMENT_EDIT_TYP, 1905) /* the document type combo of "Ablage Datei bearbeiten" */ \

ORVANE_ARCHIVE_ACCESS_GADGETS(ORVANE_DEFINE_NUMBER)
