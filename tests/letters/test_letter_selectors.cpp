// The record selectors of the letter window: the quote, invoice and dunning choosers of invoicing fill
// them, a dunning letter is chosen among those of the selected invoice, and a cancelled chooser changes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/numbers/gadgets_placeholder_form.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/windows.h"
#include "docx_fixture.h"
#include "invoicing/angebote.h"
#include "invoicing/invoicing.h"
#include "letter_fixture.h"
#include "letters/letters.h"
#include "letters/placeholder_form.h"
#include "modal_steps.h"
#include "scripted_responder.h"
#include "widgets/select_gadget.h"

namespace {

// What each chooser showed: its title, the preselected record (0: none) and the records of its rows.
std::vector<std::string> gChooserCalls;

class LetterSelectors : public LetterFixture {
protected:
    void SetUp() override {
        LetterFixture::SetUp();
        if (HasFatalFailure()) return;
        using docx_fixture::P;
        vorlageID_ = ImportDocx("Vorlage.docx",
                                TemplateEntries(P("{{Ang.Nummer}}") + P("{{Rechn.Nummer}}") + P("{{Mahnung.Betrag}}")));
        ASSERT_EQ(AnalyseWarned(vorlageID_), 1);
        FreeVorschauImages();
        gChooserCalls.clear();
        // Invoice 42 of Albers with the dunning letter 7, invoice 43 with a letter of its own, quotes 3 and 4.
        AdresseData albers;
        albers.ID = 5;
        albers.name = "Albers";
        gAdressList.push_back(albers);
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Rechnungen (ID, renr, re_datum, adrID, netto_cent, mwst, positionen, projID, "
                                   "status, archivID, kst) VALUES (42, 'R-42', 20250201, 5, 1000, 19, 1, 0, 0, 0, ''), "
                                   "(43, 'R-43', 20250301, 0, 2000, 19, 1, 0, 0, 0, '');"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO mahnungen (ID, reID, bezeichnung, gebuehr, vorlageID, rank, createDateISO, "
                                   "faelligZumISO, mahnBetrag, archivID, adrID, projID, docType, dmsZweig) VALUES "
                                   "(7, 42, '1. Mahnung', '', 0, 1, 20250301, 20250315, 1250, 0, 0, 0, 0, 0), "
                                   "(8, 43, 'Fremde Mahnung', '', 0, 1, 20250401, 20250415, 900, 0, 0, 0, 0, 0);"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Angebote VALUES (3, 'Umbau', 'A-3', 20250110, 0, 0, 1000, 190, 1190, 1, 0), "
                                   "(4, 'Anbau', 'A-4', 20250111, 0, 0, 1000, 190, 1190, 1, 0);"));
        LoadAngebotList();
    }
    void TearDown() override {
        gAngebotList.clear();
        gAdressList.clear();
        LetterFixture::TearDown();
    }
    // A step in the letter window that clicks the selector at x (its button area is the right end of the
    // 200 pixels).
    static Step Click(int64_t art, int x = 195) {
        return InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1,
                        [art, x] { ClickCanvasAt(WIN_VORLAGE, *PlatzhalterFormSelector(art), x, gui::ET_LEFT_CLICK); });
    }
    // The chooser's step: notes what it shows, then takes the row of the record answer (0: closes it).
    static Step Answer(const std::string& title, int64_t answer) {
        return InWindow(WIN_CHOOSER, title, 2, [title, answer] {
            const int list = GAD_CHOOSER_NUTZER_LIST;
            const int selected = static_cast<int>(gui::GetGadgetState(list));
            std::vector<int64_t> records;
            for (int row = 0; row < gui::CountGadgetItems(list); ++row) records.push_back(gui::GetGadgetItemData(list, row));
            std::sort(records.begin(), records.end());
            std::string seen = title + " " + std::to_string(selected >= 0 ? gui::GetGadgetItemData(list, selected) : 0) + ":";
            for (int64_t record : records) seen += " " + std::to_string(record);
            gChooserCalls.push_back(seen);
            if (answer == 0) {
                CloseBox(WIN_CHOOSER);
                return;
            }
            for (int row = 0; row < gui::CountGadgetItems(list); ++row)
                if (gui::GetGadgetItemData(list, row) == answer) gui::SetGadgetState(list, row);
            ClickGadget(WIN_CHOOSER, GAD_CHOOSER_UEBERNEHMEN);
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
    const std::string rechnung = "Rechnung auswählen", mahnung = "Mahnung auswählen", angebot = "Angebot auswählen";
    std::vector<Step> steps = {
        Expect([] {
            ASSERT_NE(gPlatzhalterForm.rechnungSelect, 0);
            ASSERT_NE(gPlatzhalterForm.mahnungSelect, 0);
            EXPECT_EQ(Shown(PLATZHALTER_RECHNUNG), "0 Rechnung auswählen ...");
        }),
        // A dunning letter needs the invoice first: the hint, no chooser.
        Click(PLATZHALTER_MAHNUNG),
        // A click left of the button opens nothing.
        Click(PLATZHALTER_RECHNUNG, 20),
        Expect([] {
            EXPECT_TRUE(gChooserCalls.empty());
            EXPECT_FALSE(gui::IsWindow(WIN_CHOOSER));
        }),
        Click(PLATZHALTER_RECHNUNG),
        Answer(rechnung, 42),
        Expect([] { EXPECT_EQ(Shown(PLATZHALTER_RECHNUNG), "42 R-42 | 01.02.2025 | Albers"); }),
        Click(PLATZHALTER_RECHNUNG),
        Answer(rechnung, 0),
        Expect([] { EXPECT_EQ(Shown(PLATZHALTER_RECHNUNG), "42 R-42 | 01.02.2025 | Albers"); }),
        Click(PLATZHALTER_MAHNUNG),
        Answer(mahnung, 7),
        Expect([] { EXPECT_EQ(Shown(PLATZHALTER_MAHNUNG), "7 1. Mahnung | 12,50 €"); }),
        Click(PLATZHALTER_MAHNUNG),
        Answer(mahnung, 0),
        Expect([] { EXPECT_EQ(Shown(PLATZHALTER_MAHNUNG), "7 1. Mahnung | 12,50 €"); }),
        Click(PLATZHALTER_ANGEBOT),
        Answer(angebot, 3),
        Click(PLATZHALTER_ANGEBOT),
        Answer(angebot, 0),
        Expect([&responder] {
            EXPECT_EQ(Shown(PLATZHALTER_ANGEBOT), "3 A-3 | Umbau");
            // The records chosen are the user's work: the close box asks before they go.
            responder.ExpectMessage(gui::kDropChangesTitle, "Das Schreiben wurde geändert.", gui::ID_YES);
            CloseBox(WIN_VORLAGE);
        }),
    };
    DriveModalSteps([this] { OpenSchreibenWindow(vorlageID_); }, steps, [] {
        if (gui::IsWindow(WIN_CHOOSER)) CloseBox(WIN_CHOOSER);
        CloseBox(WIN_VORLAGE);
    });
    EXPECT_FALSE(gui::IsWindow(WIN_VORLAGE));
    // The dunning chooser lists only the letters of the chosen invoice.
    EXPECT_EQ(gChooserCalls, (std::vector<std::string>{rechnung + " 0: 42 43", rechnung + " 42: 42 43", mahnung + " 0: 7",
                                                       mahnung + " 0: 7", angebot + " 0: 3 4", angebot + " 3: 3 4"}));
}

}  // namespace
