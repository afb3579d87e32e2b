/*
 * Reloads the program's in-memory data and refills its lists by walking one fixed table of steps.
 * Each row pairs a name with a function, and the reload runs the functions from top to bottom, so
 * a row's position is what lets a loader or filler find its data ready. A new step belongs after
 * whatever it reads.
 */
#include "app/reload.h"

#include "activities/activities.h"
#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "archive/archive.h"
#include "core/numbers/main_window.h"
#include "invoicing/invoicing.h"
#include "mail/mail.h"
#include "users/datenfelder.h"

// The table is built on the first call and then shared by reference. Functions that need an
// argument are wrapped in lambdas that fix it, because run takes none; the others are stored
// directly.
const std::vector<ReloadStep>& ReloadSteps() {
    static const std::vector<ReloadStep> steps = {
        {"LoadDatenfelder", [] { return LoadDatenfelder(0); }},   // definitions and values
        {"LoadDokumentTypMap", LoadDokumentTypMap},
        {"LoadAdressTypen", LoadAdressTypen},
        {"LoadMarkierungen", LoadMarkierungen},
        {"LoadAdrLinkTypen", LoadAdrLinkTypen},
        {"LoadAdressAkten", LoadAdressAkten},
        {"LoadAdressen", LoadAdressen},
        {"LoadProjektTypen", LoadProjektTypen},
        {"LoadProjekte", LoadProjekte},
        {"LoadAufgabeStatus", LoadAufgabeStatus},
        {"LoadTermine", [] { return LoadTermine(-1); }},          // around gCalendarDate
        {"LoadAufgaben", LoadAufgaben},
        {"LoadDokumentZweigList", LoadDokumentZweigList},
        {"LoadWareList", LoadWareList},
        {"LoadRechnungList", LoadRechnungList},
        {"LoadMailAccountList", [] { return LoadMailAccountList(1); }},
        {"FillAdressList", FillAdressList},
        {"FillProjektList", FillProjektList},
        {"FillAufgabenList", FillAufgabenList},
        {"FillWareList", [] { return FillWareList(GAD_WARE_LIST); }},
        {"FillRechnungList", FillRechnungList},
        // The archive page: its tree with the folders and records loaded above, and the documents of
        // the node it shows, imports of other workplaces among them.
        {"ReloadDokumentView", ReloadDokumentView},
        {"FillMailPageAccounts", FillMailPageAccounts},
        {"LoadVerlaufTypen", LoadVerlaufTypen},
    };
    return steps;
}

int ReloadAllData() {
    for (const ReloadStep& step : ReloadSteps()) step.run();
    return 0;
}
