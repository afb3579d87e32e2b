/*
 * Drives the template window and the template chooser through their modal loops and checks what
 * they show, store and return. Opening either window blocks until it closes, so a test hands the
 * opening call to DriveModalSteps together with steps that run inside the loop, read the gadgets
 * and send clicks or keys. Messages and input questions are answered by a ScriptedResponder, whose
 * expectations have to be set before the action that raises them. Once the loop has returned, the
 * tests look at the database, the globals or the returned ID.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/db.h"
#include "core/numbers/gadgets_placeholder_form.h"
#include "core/numbers/windows.h"
#include "gui_input.h"
#include "letter_fixture.h"
#include "letters/placeholders.h"
#include "modal_steps.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_qt.h"
#include "platform/gui/gui_requester.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

namespace {

// Each test starts with one imported and analysed document, Vorlage.docx, whose ID is in
// vorlageID_. Then expects this document's title, so tests that open another document or the
// chooser build their steps with InWindow.
class VorlagenWindow : public LetterFixture {
protected:
    void SetUp() override {
        LetterFixture::SetUp();
        if (HasFatalFailure()) return;
        vorlageID_ = ImportDocx("Vorlage.docx", TemplateEntries());
        ASSERT_EQ(AnalyseWarned(vorlageID_), 1);
        FreeVorschauImages();
    }
    // The first ID asks for an analysis before the window shows, the second names the document to
    // show; 0 stands for the one not used. The window must be gone afterwards.
    void Run(int64_t analyseID, int64_t vorlageID, const std::vector<Step>& steps) {
        DriveModalSteps([&] { OpenVorlagenWindow(analyseID, vorlageID); }, steps, [] { CloseBox(WIN_VORLAGE); });
        EXPECT_FALSE(gui::IsWindow(WIN_VORLAGE));
    }
    // Looks rows up by placeholder text, so tests need not know the list order. The first match
    // counts when a placeholder is listed twice; -1 means none.
    static int RowOf(const std::string& placeholder) {
        for (int row = 0; row < gui::CountGadgetItems(GAD_VORLAGE_PLATZHALTER_LIST); ++row)
            if (gui::GetGadgetItemText(GAD_VORLAGE_PLATZHALTER_LIST, row, 0) == placeholder) return row;
        return -1;
    }
    // The click names only the gadget, so the row has to be selected first for the window to know
    // which placeholder is meant.
    static void DoubleClickRow(const std::string& placeholder) {
        gui::SetGadgetState(GAD_VORLAGE_PLATZHALTER_LIST, RowOf(placeholder));
        ClickGadget(WIN_VORLAGE, GAD_VORLAGE_PLATZHALTER_LIST, gui::ET_LEFT_DOUBLE_CLICK);
    }
    Step Then(std::function<void()> action) {
        return InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1, std::move(action));
    }
    int64_t vorlageID_ = 0;
};

}  // namespace

TEST_F(VorlagenWindow, ShowsKindsPagesAndStoresLabels) {
    ScriptedResponder responder;
    // Just one answer is scripted: were the counter row to ask a question, it would use up the
    // answer meant for {{Betreff}}. The apostrophe checks that the label is stored intact.
    responder.ExpectInput("Anzeige als ...", "Betreff: O'Neil");
    // Canvas positions for the clicks: x = 338 lies on the side that pages forward, x = 0 on the
    // side that pages back, both at height 250.
    const int middle = 250, right = 370 - 32;
    Run(0, vorlageID_,
        {Then([&] {
             ASSERT_EQ(gui::CountGadgetItems(GAD_VORLAGE_PLATZHALTER_LIST), 7);
             EXPECT_EQ(gui::GetGadgetItemText(GAD_VORLAGE_PLATZHALTER_LIST, 0, 0), "{{Betreff}}");
             EXPECT_EQ(gui::GetGadgetItemText(GAD_VORLAGE_PLATZHALTER_LIST, 0, 1), "separate Eingabe");
             EXPECT_EQ(gui::GetGadgetItemText(GAD_VORLAGE_PLATZHALTER_LIST, RowOf("{{Adr.Name}}"), 1), "INTERN: Adressbezug");
             EXPECT_EQ(gui::GetGadgetItemText(GAD_VORLAGE_PLATZHALTER_LIST, RowOf("{{Zähler.Brief}}"), 1),
                       "INTERN: Zählerbezug");
             EXPECT_EQ(gVorschauImages.size(), 3u);
             EXPECT_EQ(gVorschauPage, 1);
             ClickCanvasAt(WIN_VORLAGE, GAD_VORSCHAU_CANVAS, right, gui::ET_LEFT_CLICK, middle);
         }),
         Then([&] {
             EXPECT_EQ(gVorschauPage, 2);
             ClickCanvasAt(WIN_VORLAGE, GAD_VORSCHAU_CANVAS, right, gui::ET_LEFT_CLICK, middle - 17);   // above the band
         }),
         Then([&] {
             // Page 3 exists, so staying on 2 means that the click at height 233 missed the band
             // and not that the pages had run out.
             EXPECT_EQ(gVorschauPage, 2);
             ClickCanvasAt(WIN_VORLAGE, GAD_VORSCHAU_CANVAS, 0, gui::ET_LEFT_CLICK, middle);
         }),
         Then([&] {
             EXPECT_EQ(gVorschauPage, 1);
             DoubleClickRow("{{Zähler.Brief}}");   // filled by the program: no question
         }),
         Then([&] { DoubleClickRow("{{Betreff}}"); }),
         Then([&] {
             EXPECT_EQ(gui::GetGadgetItemText(GAD_VORLAGE_PLATZHALTER_LIST, RowOf("{{Betreff}}"), 2), "Betreff: O'Neil");
             ClickGadget(WIN_VORLAGE, GAD_VORLAGE_SCHLIESSEN);
         })});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM vorlagen_platzhalter WHERE new_label='Betreff: O''Neil' AND platzhalter='{{Betreff}}';"), 1);
    EXPECT_TRUE(gVorschauImages.empty());
}

TEST_F(VorlagenWindow, ReadOnlyUsersOnlyView) {
    LogIn(5, "1");
    // Right number n stands at index n - 1. With 'r' the window opens for viewing, while '-'
    // further down refuses it altogether.
    gNutzerRechte[RECHT_VORLAGEN_BEARBEITEN - 1] = 'r';
    Run(0, vorlageID_, {Then([&] {
            EXPECT_EQ(gui::CountGadgetItems(GAD_VORLAGE_PLATZHALTER_LIST), 7);
            for (int gadget : {GAD_VORLAGE_SETTINGS_SPEICHERN, GAD_VORLAGE_DATEN_LOESCHEN, GAD_VORLAGE_ARCHIVNAME})
                EXPECT_TRUE(gui::IsGadgetDisabled(gadget)) << gadget;
            ClickGadget(WIN_VORLAGE, GAD_VORLAGE_SCHLIESSEN);
        })});

    // Analysing is refused with the rights message; nothing is stored.
    const int64_t other = ImportDocx("Andere.docx", TemplateEntries());
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "Sie haben nicht die entsprechende Berechtigung", gui::ID_OK);
        // Called without DriveModalSteps because the refusal returns before a modal loop starts.
        OpenVorlagenWindow(other, 0);
    }
    // The refusal has to come before the analysis writes: the document is no template and has no
    // placeholder rows.
    EXPECT_EQ(IsVorlage(other, 1), 0);
    EXPECT_TRUE(StoredPlaceholders(other).empty());

    gNutzerRechte[RECHT_VORLAGEN_BEARBEITEN - 1] = '-';
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "Sie haben kein Berechtigung", gui::ID_OK);
        OpenVorlagenWindow(0, vorlageID_);
    }
    EXPECT_FALSE(gui::IsWindow(WIN_VORLAGE));
}

TEST_F(VorlagenWindow, AnalysingFromTheWindowShowsTheTemplate) {
    const int64_t other = ImportDocx("Zweite.docx", TemplateEntries());
    ScriptedResponder responder;
    responder.ExpectMessage("Warnung", kFooterWarning, gui::ID_OK);
    // The progress window ends with its work: the warning about the outcome does not stand over it.
    bool progressUnderWarning = true;
    // Declared before SetResponder is called because the lambda captures it by reference and the
    // call returns the handler to forward to. The flag starts true, so it turns false only if a
    // message really arrives while the progress window is gone.
    gui::Responder scripted;
    scripted = gui::SetResponder([&](const gui::RequesterCall& call) {
        progressUnderWarning = gui::IsWindow(WIN_PROGRESS);
        return scripted(call);
    });
    DriveModalSteps([&] { OpenVorlagenWindow(other, 0); },
                    {InWindow(WIN_VORLAGE, "Vorlage: Zweite.docx", 1,
                              [&] {
                                  EXPECT_EQ(gVorlageDokumentID, other);
                                  EXPECT_EQ(gui::CountGadgetItems(GAD_VORLAGE_PLATZHALTER_LIST), 7);
                                  // Item data above 0 is the ID of the stored placeholder row, so
                                  // the rows shown come from an analysis that has been saved.
                                  EXPECT_GT(gui::GetGadgetItemData(GAD_VORLAGE_PLATZHALTER_LIST, 0), 0);
                                  ClickGadget(WIN_VORLAGE, GAD_VORLAGE_SCHLIESSEN);
                              })},
                    [] { CloseBox(WIN_VORLAGE); });
    // The lambda refers to locals of this test, so the earlier handler goes back in before they
    // end.
    gui::SetResponder(scripted);
    EXPECT_FALSE(progressUnderWarning);
    EXPECT_EQ(IsVorlage(other, 1), 1);
}

// Without a template loaded the presets belong to none: they cannot be changed, and Escape closes the
// window at once, with no question whose "Ja" could save nothing.
TEST_F(VorlagenWindow, WithoutATemplateThePresetsAreOffAndEscapeAsksNothing) {
    const int64_t plain = ImportDocx("Ohne.docx", TemplateEntries());
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "keine Vorlage-Daten vorhanden", gui::ID_OK);
    DriveModalSteps([&] { OpenVorlagenWindow(0, plain); },
                    {InWindow(WIN_VORLAGE, "Vorlagen", 1,
                              [] {
                                  EXPECT_TRUE(gui::IsGadgetDisabled(GAD_VORLAGE_SETTINGS_SPEICHERN));
                                  QWidget* tick = WidgetOf(GAD_VORLAGE_WORD2ARCHIV);
                                  // Eight pixels from the left edge is meant to hit the box
                                  // itself. A disabled box ignores the click, so no change is
                                  // pending when Escape arrives.
                                  LeftClick(tick, QPoint(8, tick->height() / 2));
                                  PressKeys(gui::QtWidgetOfWindow(WIN_VORLAGE), {kEscapeKey});
                              })},
                    [] { gui::CloseWindow(WIN_VORLAGE); });
    EXPECT_FALSE(gui::IsWindow(WIN_VORLAGE));
    EXPECT_EQ(responder.Pending(), 0u);
}

// The chooser with its one template and no row selected: Down selects that row and Return takes it.
TEST_F(VorlagenWindow, ChooserWithOneTemplateTakesItByDownAndReturn) {
    // Starts at -1, which neither a choice nor the 0 of a closed chooser gives.
    int64_t chosen = -1;
    DriveModalSteps([&] { chosen = ChooseVorlage(); },
                    {InWindow(WIN_VORLAGE_CHOOSER, "Vorlage auswählen ...", 1,
                              [] {
                                  ASSERT_EQ(gui::CountGadgetItems(GAD_VORLAGE_CHOOSER_LIST), 1);
                                  EXPECT_EQ(gui::GetGadgetState(GAD_VORLAGE_CHOOSER_LIST), -1);
                                  gui::SetActiveGadget(GAD_VORLAGE_CHOOSER_LIST);
                                  PressKeys(gui::QtWidgetOfWindow(WIN_VORLAGE_CHOOSER), {{Qt::Key_Down, ""}, kReturnKey});
                              })},
                    [] { CloseBox(WIN_VORLAGE_CHOOSER); });
    EXPECT_EQ(chosen, vorlageID_);
}

TEST_F(VorlagenWindow, ChooserGivesTheDoubleClickedTemplateOrNothing) {
    // Imported second and spelled with a small a, yet expected in row 0: names sort without regard
    // to case, since by byte value V (86) would come before a (97).
    const int64_t other = ImportDocx("anschreiben.docx", TemplateEntries());
    ASSERT_EQ(AnalyseWarned(other), 1);
    int64_t chosen = -1;
    DriveModalSteps([&] { chosen = ChooseVorlage(); },
                    {InWindow(WIN_VORLAGE_CHOOSER, "Vorlage auswählen ...", 1,
                              [&] {
                                  ASSERT_EQ(gui::CountGadgetItems(GAD_VORLAGE_CHOOSER_LIST), 2);
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_VORLAGE_CHOOSER_LIST, 0, 1), "anschreiben.docx");
                                  gui::SetGadgetState(GAD_VORLAGE_CHOOSER_LIST, 1);
                                  ClickGadget(WIN_VORLAGE_CHOOSER, GAD_VORLAGE_CHOOSER_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                              })},
                    [] { CloseBox(WIN_VORLAGE_CHOOSER); });
    EXPECT_EQ(chosen, vorlageID_);
    DriveModalSteps([&] { chosen = ChooseVorlage(); },
                    {InWindow(WIN_VORLAGE_CHOOSER, "Vorlage auswählen ...", 1, [] { CloseBox(WIN_VORLAGE_CHOOSER); })},
                    [] { CloseBox(WIN_VORLAGE_CHOOSER); });
    EXPECT_EQ(chosen, 0);

    // A document without a pack gets the hint and no letter window.
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bei dem gewählten Dokument handelt es sich nicht um eine Vorlage.", gui::ID_OK);
    const int64_t plain = ImportDocx("Ohne.docx", TemplateEntries());
    OpenVorlageSchreiben(plain);
    EXPECT_FALSE(gui::IsWindow(WIN_VORLAGE));
}

// The second list filler: labels and row IDs from all stored rows, the last of a template and
// placeholder counting; a failed query leaves the rows empty without a message.
TEST_F(VorlagenWindow, TheCachedListTakesLabelsAndRowsFromAllStoredPlaceholders) {
    ASSERT_TRUE(DB_Update(gDB, "UPDATE vorlagen_platzhalter SET new_label='erst' WHERE vorlagenID=? AND platzhalter='{{Betreff}}';",
                          {vorlageID_}));
    // A second row for the same template and placeholder, with a higher ID than the one labelled
    // 'erst', so this label and ID have to win.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO vorlagen_platzhalter (vorlagenID, platzhalter, new_label) VALUES (?, ?, ?);",
                          {vorlageID_, "{{Betreff}}", "Betreff: O'Neil"}));
    const int64_t laterBetreff = DB_LastInsertID(gDB);
    // The same placeholder under another template ID; its label must not appear at this template's
    // {{Absatz}}.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO vorlagen_platzhalter (vorlagenID, platzhalter, new_label) VALUES (?, ?, ?);",
                          {vorlageID_ + 100, "{{Absatz}}", "fremd"}));
    const int64_t otherTemplate = DB_LastInsertID(gDB);
    const int64_t absatz = Count("SELECT ID FROM vorlagen_platzhalter WHERE vorlagenID=? AND platzhalter='{{Absatz}}';", {vorlageID_});

    // A stale row, to show that loading replaces the list: if it appended, the size below would be
    // one higher.
    gAllePlatzhalter = {{1, 1, "alt", "alt"}};
    LoadAllPlatzhalter();
    ASSERT_EQ(gAllePlatzhalter.size(), kTemplatePlaceholders.size() + 2);
    const AllePlatzhalterRow& last = gAllePlatzhalter.back();
    EXPECT_EQ(last.ID, otherTemplate);
    EXPECT_EQ(last.vorlagenID, vorlageID_ + 100);
    EXPECT_EQ(last.platzhalter, "{{Absatz}}");
    EXPECT_EQ(last.new_label, "fremd");

    Run(0, vorlageID_, {Then([&] {
            // This placeholder exists only in memory, without a stored row, so its label stays
            // empty and its item data 0.
            PlatzhalterData mahnung;
            mahnung.platzhalter = "{{Mahnung.Stufe}}";
            mahnung.art = PLATZHALTER_MAHNUNG;
            gPlatzhalterList.push_back(mahnung);
            // Fills a list the opening window has already filled; the count below holds only if
            // the old rows are removed first.
            FillPlatzhalterListCached(vorlageID_);
            constexpr int list = GAD_VORLAGE_PLATZHALTER_LIST;
            // The template's rows, its second {{Betreff}} row and the dunning placeholder.
            ASSERT_EQ(gui::CountGadgetItems(list), static_cast<int>(kTemplatePlaceholders.size()) + 2);
            const struct {
                const char* placeholder;
                const char* kind;
                std::string label;
                int64_t itemData;
            } rows[] = {
                {"{{Betreff}}", "separate Eingabe", "Betreff: O'Neil", laterBetreff},
                {"{{Absatz}}", "separate Eingabe", "", absatz},
                {"{{Mahnung.Stufe}}", "INTERN: Mahnungsbezug", "", 0},
            };
            for (const auto& row : rows) {
                // Of the two {{Betreff}} rows this finds the first, which also has to carry the
                // later row's label and ID.
                const int at = RowOf(row.placeholder);
                ASSERT_GE(at, 0) << row.placeholder;
                EXPECT_EQ(gui::GetGadgetItemText(list, at, 1), row.kind) << row.placeholder;
                EXPECT_EQ(gui::GetGadgetItemText(list, at, 2), row.label) << row.placeholder;
                EXPECT_EQ(gui::GetGadgetItemData(list, at), row.itemData) << row.placeholder;
            }
            ClickGadget(WIN_VORLAGE, GAD_VORLAGE_SCHLIESSEN);
        })});

    // Renaming makes the query fail but keeps the rows, so the table can be put back at the end.
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE vorlagen_platzhalter RENAME TO vorlagen_platzhalter_weg;"));
    {
        ScriptedResponder responder;   // no message expected
        EXPECT_EQ(LoadAllPlatzhalter(), 0);
    }
    EXPECT_TRUE(gAllePlatzhalter.empty());
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE vorlagen_platzhalter_weg RENAME TO vorlagen_platzhalter;"));
}
