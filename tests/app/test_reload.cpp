#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reload.h"
#include "platform/gui/gui_requester.h"
#include "scripted_responder.h"

// Types, marks and folders come before the records that show them, and every record list is
// loaded before any list is filled; the history types come last.
TEST(ReloadTest, StepsRunInTheirFixedOrder) {
    const std::vector<std::string> expected = {
        "LoadDatenfelder",  "LoadDokumentTypMap", "LoadAdressTypen",       "LoadMarkierungen", "LoadAdrLinkTypen",
        "LoadAdressAkten",  "LoadAdressen",       "LoadProjektTypen",      "LoadProjekte",     "LoadAufgabeStatus",
        "LoadTermine",      "LoadAufgaben",       "LoadDokumentZweigList", "LoadWareList",     "LoadRechnungList",
        "FillAdressList",   "FillProjektList",    "FillAufgabenList",      "FillWareList",     "FillRechnungList",
        "LoadVerlaufTypen",
    };
    std::vector<std::string> names;
    for (const ReloadStep& step : ReloadSteps()) {
        names.push_back(step.name);
        EXPECT_NE(step.run, nullptr) << step.name;
    }
    EXPECT_EQ(names, expected);
    // No database is open here: the loaders report it and the reload still runs to its end.
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Datenfeld-Definitionen konnten nicht geladen werden!", gui::ID_OK);
    EXPECT_EQ(ReloadAllData(), 0);
}
