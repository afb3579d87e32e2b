// Gadgets of the template window and the letter window that the placeholder form and the template
// presets fill.
#pragma once

#include "core/numbers/number_table.h"

#define ORVANE_PLACEHOLDER_FORM_GADGETS(X) \
    X(GAD_VORLAGE_ARCHIVNAME, 321) /* template window: preset name of the filed copies */ \
    X(GAD_VORLAGE_WORD2ARCHIV, 322) \
    X(GAD_VORLAGE_PDF2ARCHIV, 323) \
    X(GAD_VORLAGE_OPENWORD, 324) \
    X(GAD_VORLAGE_ARCHIVPFAD, 325) /* select gadget: archive branch */ \
    X(GAD_VORLAGE_DOCTYPE, 326) \
    X(GAD_SCHREIBEN_FORM, 328) /* letter window: scroll area of the placeholder form */ \
    X(GAD_SCHREIBEN_WORD2ARCHIV, 331) \
    X(GAD_SCHREIBEN_PDF2ARCHIV, 332) \
    X(GAD_SCHREIBEN_ARCHIVPFAD, 333) \
    X(GAD_SCHREIBEN_ADRESSAKTE, 334) \
    X(GAD_SCHREIBEN_PROJEKTAKTE, 335) \
    X(GAD_SCHREIBEN_ARCHIVNAME, 336) \
    X(GAD_SCHREIBEN_OPENWORD, 337) \
    X(GAD_SCHREIBEN_DOCTYPE, 338) \

ORVANE_PLACEHOLDER_FORM_GADGETS(ORVANE_DEFINE_NUMBER)
