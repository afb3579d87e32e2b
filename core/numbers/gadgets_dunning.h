// Gadgets of the dunning-level windows, the dunning-letter window and its chooser, and the dialog of
// the income-surplus report. The pick lists use the shared chooser gadgets of WIN_CHOOSER.
#pragma once

#include "core/numbers/gadgets_users.h"
#include "core/numbers/number_table.h"

#define ORVANE_DUNNING_GADGETS(X) \
    X(GAD_EUER_ADRESSEN, 2891) /* 263 is taken by the invoice chooser's search field */ \
    X(GAD_EUER_PROJEKTE, 264) \
    X(GAD_EUER_KST, 265) \
    X(GAD_EUER_RECHNUNGEN, 266) \
    X(GAD_EUER_DETAILS, 267) \
    X(GAD_EUER_CREATE, 268) \
    X(GAD_EUER_CLOSE, 269) \
    X(GAD_EUER_ZEITRAUM, 2890) \
    X(GAD_MAHNSTUFEN_LIST, 2860) /* list of "Mahnstufen bearbeiten" */ \
    X(GAD_MAHNSTUFE_BEZEICHNUNG, 2861) \
    X(GAD_MAHNSTUFE_GEBUEHR, 2862) \
    X(GAD_MAHNSTUFE_VORLAGE, 2863) \
    X(GAD_MAHNSTUFE_LOESCHEN, 2864) \
    X(GAD_MAHNSTUFE_SPEICHERN, 2865) \
    X(GAD_MAHNSTUFE_ABBRECHEN, 2866) \
    X(GAD_MAHN_CHOOSER_SUCHE, 2867) /* search field of the level and letter choosers */ \
    X(GAD_MAHNUNG_RECHNUNG, 2870) \
    X(GAD_MAHNUNG_MAHNSTUFE, 2871) \
    X(GAD_MAHNUNG_DATUM, 2872) \
    X(GAD_MAHNUNG_BETRAG, 2873) \
    X(GAD_MAHNUNG_FAELLIG, 2874) \
    X(GAD_MAHNUNG_ADRESSE, 2875) \
    X(GAD_MAHNUNG_PROJEKT, 2876) \
    X(GAD_MAHNUNG_DOKTYP, 2877) \
    X(GAD_MAHNUNG_ZWEIG, 2878) \
    X(GAD_MAHNUNG_SCHREIBEN, 2879) \
    X(GAD_MAHNUNG_LOESCHEN, 2880) \
    X(GAD_MAHNUNG_SPEICHERN, 2881) \
    X(GAD_MAHNUNG_SCHLIESSEN, 2882) \

ORVANE_DUNNING_GADGETS(ORVANE_DEFINE_NUMBER)

// Private drag data: a row of the dunning-level list.
constexpr int DRAG_MAHNSTUFE = 53;
