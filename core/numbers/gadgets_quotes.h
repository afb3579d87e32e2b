// Gadgets of the incoming-invoice window with its address dialog, the quote window and the quote
// position dialog. The quote chooser uses the shared chooser gadgets of WIN_CHOOSER (gadgets_users.h).
#pragma once

#include "core/numbers/gadgets_users.h"
#include "core/numbers/number_table.h"

#define ORVANE_QUOTES_GADGETS(X) \
    X(GAD_ER_LIEFERANT, 4700) \
    X(GAD_ER_ADRESSE_EINGEBEN, 4701) \
    X(GAD_ER_BETREFF, 4702) \
    X(GAD_ER_RENR, 4703) \
    X(GAD_ER_DATUM, 4704) \
    X(GAD_ER_NETTO, 4705) \
    X(GAD_ER_MWST, 4706) \
    X(GAD_ER_BRUTTO, 4707) \
    X(GAD_ER_DOKUMENT, 4708) \
    X(GAD_ER_PROJEKT, 4709) \
    X(GAD_ER_INTERVALL, 4710) \
    X(GAD_ER_ENDDATUM, 4711) \
    X(GAD_ER_LOESCHEN, 4712) \
    X(GAD_ER_SPEICHERN, 4713) \
    X(GAD_ER_SCHLIESSEN, 4714) \
    X(GAD_LA_FIRMA, 4720) /* dialog "Adresse eingeben" */ \
    X(GAD_LA_NAME, 4721) \
    X(GAD_LA_VORNAME, 4722) \
    X(GAD_LA_ANSCHRIFT, 4723) \
    X(GAD_LA_PLZ, 4724) \
    X(GAD_LA_ORT, 4725) \
    X(GAD_LA_LAND, 4726) \
    X(GAD_LA_LOESCHEN, 4727) \
    X(GAD_LA_UEBERNEHMEN, 4728) \
    X(GAD_LA_ABBRECHEN, 4729) \
    X(GAD_ANG_TITEL, 4740) /* quote window */ \
    X(GAD_ANG_NUMMER, 4741) \
    X(GAD_ANG_DATUM, 4742) \
    X(GAD_ANG_ADRESSE, 4743) \
    X(GAD_ANG_PROJEKT, 4744) \
    X(GAD_ANG_STATUS, 4745) \
    X(GAD_ANG_POS_LIST, 4746) \
    X(GAD_ANG_NETTO, 4747) \
    X(GAD_ANG_MWST, 4748) \
    X(GAD_ANG_BRUTTO, 4749) \
    X(GAD_ANG_LOESCHEN, 4750) \
    X(GAD_ANG_SCHREIBEN, 4751) \
    X(GAD_ANG_RECHNUNG, 4752) \
    X(GAD_ANG_SPEICHERN, 4753) \
    X(GAD_ANG_ABBRECHEN, 4754) \
    X(GAD_AP_POS, 4760) /* dialog "Angebotsposition" */ \
    X(GAD_AP_BEZEICHNUNG, 4761) \
    X(GAD_AP_WARE, 4762) \
    X(GAD_AP_ANZAHL, 4763) \
    X(GAD_AP_EP_NETTO, 4764) \
    X(GAD_AP_EP_MWST, 4765) \
    X(GAD_AP_EP_BRUTTO, 4766) \
    X(GAD_AP_GP_NETTO, 4767) \
    X(GAD_AP_GP_MWST, 4768) \
    X(GAD_AP_GP_BRUTTO, 4769) \
    X(GAD_AP_TEXT, 4770) \
    X(GAD_AP_TITEL, 4771) \
    X(GAD_AP_LOESCHEN, 4772) \
    X(GAD_AP_UEBERNEHMEN, 4773) \
    X(GAD_AP_ABBRECHEN, 4774) \

ORVANE_QUOTES_GADGETS(ORVANE_DEFINE_NUMBER)

// The shared chooser gadgets as the quote chooser uses them.
constexpr int GAD_ANGEBOT_CHOOSER_LIST = GAD_CHOOSER_NUTZER_LIST;
constexpr int GAD_ANGEBOT_CHOOSER_OK = GAD_CHOOSER_UEBERNEHMEN;
constexpr int GAD_ANGEBOT_CHOOSER_CANCEL = GAD_CHOOSER_ABBRECHEN;
