// The record selectors of the letter window: the quote, invoice and dunning choosers of the invoicing
// seam fill them, a dunning letter is chosen for the selected invoice, and a cancelled chooser
// changes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/numbers/gadgets_placeholder_form.h"
#include "core/numbers/windows.h"
#include "docx_fixture.h"
#include "invoicing/invoicing.h"
#include "letter_fixture.h"
#include "letters/letters.h"
#include "letters/placeholder_form.h"
#include "modal_steps.h"
#include "scripted_responder.h"
#include "widgets/select_gadget.h"

namespace {

std::vector<std::string> gChooserCalls;
int64_t gChooserAnswer = 0;

class LetterSelectors : public LetterFixture {
protected:
    void SetUp() override {
        LetterFixture::SetUp();
        if (HasFatalFailure()) return;
        using docx_fixture::P;
        vorlageID_ = ImportDocx("Vorlage.docx",
                                TemplateEntries(P("{{Ang.Nummer}}") + P("{{Rechn.Nummer}}") + P("{{Mahnung.Betrag}}")));
        ASSERT_EQ(AnalyseVorlage(vorlageID_), 1);
        FreeVorschauImages();
        gChooserCalls.clear();
        gChooserAnswer = 0;
        gInvoicingOps.ChooseAngebot = [](int64_t current) {
            gChooserCalls.push_back("ChooseAngebot(" + std::to_string(current) + ")");
            return gChooserAnswer;
        };
        gInvoicingOps.GetAngebotCaption = [](int64_t id, int mode) {
            return "Angebot " + std::to_string(id) + "/" + std::to_string(mode);
        };
        gInvoicingOps.ChooseRechnung = [](int64_t current) {
            gChooserCalls.push_back("ChooseRechnung(" + std::to_string(current) + ")");
            return gChooserAnswer;
        };
        gInvoicingOps.LoadRechnung = [](int64_t id) {
            auto rechnung = std::make_unique<RechnungData>();
            rechnung->ID = id;
            rechnung->renr = "R-" + std::to_string(id);
            rechnung->datumText = "01.02.2025";
            rechnung->adresseName = "Albers";
            return rechnung;
        };
        gInvoicingOps.ChooseMahnung = [](int64_t current, int64_t rechnungID) {
            gChooserCalls.push_back("ChooseMahnung(" + std::to_string(current) + ", " + std::to_string(rechnungID) + ")");
            return gChooserAnswer;
        };
        gInvoicingOps.LoadMahnung = [](int64_t id) {
            auto mahnung = std::make_unique<MahnungData>();
            mahnung->ID = id;
            mahnung->bezeichnung = "1. Mahnung";
            mahnung->mahnBetrag = 1250;
            return mahnung;
        };
    }
    void TearDown() override {
        gInvoicingOps = kInvoicingOperations;
        LetterFixture::TearDown();
    }
    // A step in the letter window that answers the next chooser with answer and clicks the selector at x
    // (its button area is the right end of the 200 pixels).
    static Step Click(int64_t art, int64_t answer, int x = 195) {
        return InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1, [art, answer, x] {
            gChooserAnswer = answer;
            ClickCanvasAt(WIN_VORLAGE, *PlatzhalterFormSelector(art), x, gui::ET_LEFT_CLICK);
        });
    }
    static Step Expect(std::function<void()> check) {
        return InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1, std::move(check));
    }
    static std::string Shown(int64_t art) {
        const int selector = *PlatzhalterFormSelector(art);
        return std::to_string(SelectGadget_GetValue(selector)) + " " + SelectGadget_GetText(selector);
    }

    int64_t vorlageID_ = 0;
};

TEST_F(LetterSelectors, ChoosersFillTheSelectorsAndACancelledOneChangesNothing) {
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte wählen Sie erst die Rechnung aus", gui::ID_OK);
    std::vector<Step> steps = {
        Expect([] {
            ASSERT_NE(gPlatzhalterForm.rechnungSelect, 0);
            ASSERT_NE(gPlatzhalterForm.mahnungSelect, 0);
            EXPECT_EQ(Shown(PLATZHALTER_RECHNUNG), "0 Rechnung auswählen ...");
        }),
        // A dunning letter needs the invoice first: the hint, no chooser.
        Click(PLATZHALTER_MAHNUNG, 7),
        // A click left of the button opens nothing.
        Click(PLATZHALTER_RECHNUNG, 42, 20),
        Expect([] { EXPECT_TRUE(gChooserCalls.empty()); }),
        Click(PLATZHALTER_RECHNUNG, 42),
        Expect([] { EXPECT_EQ(Shown(PLATZHALTER_RECHNUNG), "42 R-42 | 01.02.2025 | Albers"); }),
        Click(PLATZHALTER_RECHNUNG, 0),
        Expect([] { EXPECT_EQ(Shown(PLATZHALTER_RECHNUNG), "42 R-42 | 01.02.2025 | Albers"); }),
        Click(PLATZHALTER_MAHNUNG, 7),
        Expect([] { EXPECT_EQ(Shown(PLATZHALTER_MAHNUNG), "7 1. Mahnung | 12,50 €"); }),
        Click(PLATZHALTER_MAHNUNG, 0),
        Expect([] { EXPECT_EQ(Shown(PLATZHALTER_MAHNUNG), "7 1. Mahnung | 12,50 €"); }),
        Click(PLATZHALTER_ANGEBOT, 3),
        Click(PLATZHALTER_ANGEBOT, 0),
        Expect([] {
            EXPECT_EQ(Shown(PLATZHALTER_ANGEBOT), "3 Angebot 3/0");
            CloseBox(WIN_VORLAGE);
        }),
    };
    DriveModalSteps([this] { OpenSchreibenWindow(vorlageID_); }, steps, [] { CloseBox(WIN_VORLAGE); });
    EXPECT_FALSE(gui::IsWindow(WIN_VORLAGE));
    EXPECT_EQ(gChooserCalls, (std::vector<std::string>{"ChooseRechnung(0)", "ChooseRechnung(42)", "ChooseMahnung(0, 42)",
                                                       "ChooseMahnung(0, 42)", "ChooseAngebot(0)", "ChooseAngebot(3)"}));
}

}  // namespace
