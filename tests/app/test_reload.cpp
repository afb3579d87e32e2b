#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reload.h"
#include "platform/gui/gui_requester.h"

// Types, marks and folders come before the records that show them, and every record list is
// loaded before any list is filled; the history types come last.
TEST(ReloadTest, StepsRunInTheirFixedOrder) {
    const std::vector<std::string> expected = {
        "LoadDatenfelder",  "LoadDokumentTypMap", "LoadAdressTypen",       "LoadMarkierungen", "LoadAdrLinkTypen",
        "LoadAdressAkten",  "LoadAdressen",       "LoadProjektTypen",      "LoadProjekte",     "LoadAufgabeStatus",
        "LoadTermine",      "LoadAufgaben",       "LoadDokumentZweigList", "LoadWareList",     "LoadRechnungList",
        "LoadMailAccountList", "FillAdressList",  "FillProjektList",       "FillAufgabenList", "FillWareList",
        "FillRechnungList", "ReloadDokumentView", "FillMailPageAccounts",
        "LoadVerlaufTypen",
    };
    std::vector<std::string> names;
    for (const ReloadStep& step : ReloadSteps()) {
        names.push_back(step.name);
        EXPECT_NE(step.run, nullptr) << step.name;
    }
    EXPECT_EQ(names, expected);

    // Without a database the loaders report their failures and the reload still runs to its end.
    std::vector<std::string> titles;
    const gui::Responder previous = gui::SetResponder([&](const gui::RequesterCall& call) {
        titles.push_back(call.title);
        gui::RequesterAnswer answer;
        answer.button = gui::ID_OK;
        return answer;
    });
    EXPECT_EQ(ReloadAllData(), 0);
    gui::SetResponder(previous);
    for (const std::string& title : titles)
        EXPECT_TRUE(title == "DB Fehler" || title == "Fehler") << title;   // the mail accounts' box says "Fehler"
}
