// Dunning letters: the proposed amount, the window with its copies of the level, saving, the letter
// button, deletion failures, the chooser, the caption and the placeholders.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

#include "core/numbers/gadgets_dunning.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "invoicing/mahnungen.h"
#include "invoicing_fixture.h"
#include "gui_input.h"
#include "modal_steps.h"
#include "scoped_locale.h"
#include "scripted_responder.h"
#include "users/rights.h"

namespace {

// Supplies one invoice and two levels that differ in kind: level 1 has a fixed fee and template
// 77, level 2 a percentage and no template. The letter writer in the global registry is swapped
// for a recorder, so a test can see what would be written. The user and the registry are put back
// after the test.
class Mahnungen : public InvoicingDatabase {
protected:
    void SetUp() override {
        InvoicingDatabase::SetUp();
        if (HasFatalFailure()) return;
        savedUser_ = gNutzerID;
        // Copied before writeLetter is replaced below, or TearDown would put the recorder back
        // instead of the former function.
        savedRecordKinds_ = gRecordKinds;
        gNutzerID = 0;
        // The vector is static and outlives a test, so entries of an earlier one are dropped here.
        sWritten.clear();
        // Records the IDs it is handed and returns 0. It captures nothing and reaches the static
        // vector directly, so it does not depend on a fixture object.
        gRecordKinds.writeLetter = [](int64_t vorlageID, const LetterPresets& presets) {
            sWritten.push_back({vorlageID, presets.mahnungID, presets.rechnungID, presets.adresseID});
            return 0;
        };
        AddInvoice(1, "RE-1", 20270310, 10000, 19, 4, 0);   // 119,00 gross
        // The values follow the table's column order: ID, name, fee, template, rank. The doubled
        // quote is SQL's way of writing one apostrophe.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO mahnstufen VALUES (1, 'Erste O''Mahnung', '5,00 €', 77, 1), "
                                   "(2, 'Zweite', '10 %', 0, 2);"));
    }
    void TearDown() override {
        gRecordKinds = savedRecordKinds_;
        gNutzerID = savedUser_;
        InvoicingDatabase::TearDown();
    }
    // Returns the first column of the first row, which serves COUNT as well as MAX. A result of -1
    // means that the query failed or gave no row, so it cannot be taken for a count of zero.
    int64_t Count(const std::string& sql) {
        int64_t n = -1;
        if (DB_Query(gDB, sql)) {
            if (DB_NextRow(gDB)) n = DB_GetInt(gDB, 0);
            // Needed after a query that succeeded, with or without a row, and therefore outside
            // the test for the row.
            DB_Finish(gDB);
        }
        return n;
    }
    struct Written {
        int64_t vorlageID, mahnungID, rechnungID, adresseID;
        // Compares the four IDs in turn, which lets EXPECT_EQ compare whole vectors of records.
        bool operator==(const Written&) const = default;
    };
    static inline std::vector<Written> sWritten;
    int64_t savedUser_ = 0;
    RecordKindRegistry savedRecordKinds_{};
};

// A fee ending in % is worked out from the invoice's gross: 10 % of 119,00 is 11,90. A fee in
// euros is proposed as its own text, while a blank fee, a bare "10" or an unknown invoice gives
// 0,00. Half cents go to the even neighbour: 50 % of 1 cent is 0.5 and becomes 0,00, 50 % of 3
// cents is 1.5 and becomes 0,02.
TEST_F(Mahnungen, TheFeeRuleProposesTheAmount) {
    // These invoices carry a tax rate of 0, so gross equals net and the cents in the cases can be
    // read straight off.
    AddInvoice(2, "CENT-1", 20270310, 1, 0);
    AddInvoice(3, "CENT-3", 20270310, 3, 0);
    AddInvoice(4, "ZWEIHUNDERT", 20270310, 20000, 0);
    struct Case {
        const char* fee;
        int64_t rechnungID;
        const char* expected;
    };
    // The cases run under each test locale, since a locale may change the decimal sign that number
    // functions read and write. "2,5 %" and "2.5 %" must both give 5,00 of 200,00 throughout.
    for (const char* name : kTestLocales) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        // A locale that is not installed fails the test, so a run cannot pass without having tried
        // it.
        ASSERT_TRUE(locale.Active()) << name << " is not generated on this machine";
        for (const Case& c : {Case{"", 1, "0,00"}, Case{"  ", 1, "0,00"}, Case{"5,00 €", 1, "5,00 €"}, Case{"10 %", 1, "11,90"},
                              Case{"10", 1, "0,00"}, Case{"50 %", 2, "0,00"}, Case{"50 %", 3, "0,02"},
                              Case{"2,5 %", 4, "5,00"}, Case{"2.5 %", 4, "5,00"}, Case{"10 %", 99, "0,00"}}) {
            EXPECT_EQ(GetMahnungDefaultBetrag(c.fee, c.rechnungID), c.expected) << c.fee << " of " << c.rechnungID;
        }
    }
}

// Takes a percentage fee through proposal, storage and placeholders once per locale. 2,5 % of
// 100,00 is 2,50, stored as 250 cents, and the total is 102,50; the two filled texts must be the
// same.
TEST_F(Mahnungen, UnderTheGermanLocaleALetterIsProposedStoredAndFilledAsUnderC) {
    AddInvoice(2, "RE-2", 20270310, 10000, 0, 4, 0);   // 100,00 gross
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mahnstufen SET gebuehr='2,5 %' WHERE ID=2;"));
    LoadRechnungList();   // as the invoice page holds it
    std::vector<std::string> filled;
    for (const char* name : kTestLocales) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        ASSERT_TRUE(locale.Active()) << name << " is not generated on this machine";
        // The arguments are invoice, level and letter, and a letter of 0 asks for a new one.
        DriveModalSteps([] { EditMahnung(2, 2, 0); },
                        {InWindow(WIN_MAHNUNG, "Mahnung erstellen", 1,
                                  [] {
                                      EXPECT_EQ(gui::GetGadgetText(GAD_MAHNUNG_BETRAG), "2,50");
                                      ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SPEICHERN);
                                  }),
                         [] {
                             ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SCHLIESSEN);
                             return true;
                         }},
                        [] { CloseBox(WIN_MAHNUNG); });
        // Each pass stores one more letter, so the highest ID is the one just saved.
        const std::unique_ptr<MahnungData> m = LoadMahnung(Count("SELECT MAX(ID) FROM mahnungen;"));
        EXPECT_EQ(m->mahnBetrag, 250);
        filled.push_back(ReplaceMahnungPlatzhalter("{{Mahnung.Titel}}: {{Mahnung.Gebuehr}} of {{Mahnung.Gesamtbetrag}}", *m));
    }
    EXPECT_EQ(filled, (std::vector<std::string>{"Zweite: 2,50 of 102,50", "Zweite: 2,50 of 102,50"}));
    // The letter keeps the level's rule "2,5 %" as text beside the amount worked out from it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mahnungen WHERE mahnBetrag=250 AND gebuehr='2,5 %';"), 2);
}

// Follows a new letter through one window: proposals, first save, second save with another amount,
// then the letter button. The result must be a single row holding copies of the level's name, fee,
// template and rank.
TEST_F(Mahnungen, ANewLetterCopiesItsLevelAndEnablesTheLetterButtonOnceSaved) {
    int result = -1;
    DriveModalSteps([&] { result = EditMahnung(1, 1, 0); },
                    {InWindow(WIN_MAHNUNG, "Mahnung erstellen", 1,
                              [] {
                                  EXPECT_EQ(gui::GetGadgetText(GAD_MAHNUNG_MAHNSTUFE), "Erste O'Mahnung | 5,00 €");
                                  EXPECT_EQ(gui::GetGadgetText(GAD_MAHNUNG_BETRAG), "5,00 €");
                                  EXPECT_EQ(gui::GetGadgetText(GAD_MAHNUNG_DATUM), "31.03.2027");
                                  // The proposed due date lies seven days after the letter's date,
                                  // 31.03. to 07.04.
                                  EXPECT_EQ(gui::GetGadgetText(GAD_MAHNUNG_FAELLIG), "07.04.2027");
                                  // Searching backwards from position 0 can match just at the
                                  // start, so this checks the beginning of the text and leaves the
                                  // rest open.
                                  EXPECT_EQ(gui::GetGadgetText(GAD_MAHNUNG_RECHNUNG).rfind("RE-1 | 10.03.2027 | 119,00 € | ", 0),
                                            0u);
                                  // The writer is handed the letter's ID, which does not exist
                                  // before the first save.
                                  EXPECT_TRUE(gui::IsGadgetDisabled(GAD_MAHNUNG_SCHREIBEN));
                                  ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_LOESCHEN);   // nothing stored yet
                                  ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SPEICHERN);
                              }),
                     [] {
                         EXPECT_FALSE(gui::IsGadgetDisabled(GAD_MAHNUNG_SCHREIBEN));
                         gui::SetGadgetText(GAD_MAHNUNG_BETRAG, "7,50");
                         // The window must now know the ID from the first save, otherwise a second
                         // row would appear and the count below would be 2.
                         ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SPEICHERN);   // the same row again
                         return true;
                     },
                     [] {
                         ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SCHREIBEN);
                         return true;
                     },
                     [] {
                         ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SCHLIESSEN);
                         return true;
                     }},
                    [] { CloseBox(WIN_MAHNUNG); });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(Count("SELECT COUNT(*) FROM mahnungen;"), 1);
    std::unique_ptr<MahnungData> m = LoadMahnung(1);
    EXPECT_EQ(m->reID, 1);
    EXPECT_EQ(m->bezeichnung, "Erste O'Mahnung");
    EXPECT_EQ(m->gebuehr, "5,00 €");
    EXPECT_EQ(m->vorlageID, 77);
    EXPECT_EQ(m->rank, 1);
    EXPECT_EQ(m->createDateISO, 20270331);
    EXPECT_EQ(m->faelligZumISO, 20270407);
    // 7,50 from the second save, while gebuehr above still holds the level's "5,00 €": editing the
    // amount does not touch the copied fee.
    EXPECT_EQ(m->mahnBetrag, 750);
    EXPECT_EQ(m->adrID, 4);
    // One call, with template 77 from the level, letter 1, invoice 1 and the invoice's address 4.
    EXPECT_EQ(sWritten, (std::vector<Written>{{77, 1, 1, 4}}));
    // Later changes of the level leave the letter as it was written.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mahnstufen SET bezeichnung='Neu', vorlageID=0 WHERE ID=1;"));
    EXPECT_EQ(LoadMahnung(1)->bezeichnung, "Erste O'Mahnung");
}

// The letter's document type is offered from the archive's types, by name, and stored with the letter.
TEST_F(Mahnungen, TheDocumentTypeIsOfferedAndStored) {
    // The IDs run against the alphabet: "Mahnung" has ID 2 but comes first by name. Row 1 of the
    // list is therefore ID 2, and storing the row number instead of the ID would be noticed at the
    // end.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv_Types (ID, bezeichnung) VALUES (1, 'Vertrag'), (2, 'Mahnung');"));
    DriveModalSteps([] { EditMahnung(1, 1, 0); },
                    {InWindow(WIN_MAHNUNG, "Mahnung erstellen", 1,
                              [] {
                                  // Two types and the entry for no choice make three.
                                  ASSERT_EQ(gui::CountGadgetItems(GAD_MAHNUNG_DOKTYP), 3);
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_MAHNUNG_DOKTYP, 0), "keine Auswahl");
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_MAHNUNG_DOKTYP, 1), "Mahnung");
                                  gui::SetGadgetState(GAD_MAHNUNG_DOKTYP, 1);
                                  ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SPEICHERN);
                              }),
                     [] {
                         ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SCHLIESSEN);
                         return true;
                     }},
                    [] { CloseBox(WIN_MAHNUNG); });
    EXPECT_EQ(LoadMahnung(1)->docType, 2);
}

// Types a word where a number belongs. The save is refused with a message, the window stays open,
// closing it returns 0 and the table stays empty.
TEST_F(Mahnungen, AnAmountThatIsNoNumberIsRefused) {
    ScriptedResponder responder;
    responder.ExpectMessage("Fehlerhafte Eingabe", "Bitte geben Sie einen gültigen Betrag ein!", gui::ID_OK);
    int result = -1;
    DriveModalSteps([&] { result = EditMahnung(1, 2, 0); },
                    {InWindow(WIN_MAHNUNG, "Mahnung erstellen", 1,
                              [] {
                                  // 10 % of the invoice's 119,00 gross.
                                  EXPECT_EQ(gui::GetGadgetText(GAD_MAHNUNG_BETRAG), "11,90");
                                  gui::SetGadgetText(GAD_MAHNUNG_BETRAG, "zwölf €");
                                  ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SPEICHERN);
                              }),
                     [] {
                         EXPECT_TRUE(gui::IsWindow(WIN_MAHNUNG));
                         CloseBox(WIN_MAHNUNG);
                         return true;
                     }},
                    [] { CloseBox(WIN_MAHNUNG); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mahnungen;"), 0);
}

// A date that is no date stores nothing (not today in its place): each field is named, the window
// stays with the typed text, and the dates once mended are stored as typed.
TEST_F(Mahnungen, ARefusedDateIsNamedAndNothingIsStored) {
    ScriptedResponder responder;
    responder.ExpectMessage("Ungültiges Datum", "Im Feld \"Datum der Mahnung\" steht kein gültiges Datum: 30.02.2027",
                            gui::ID_OK);
    responder.ExpectMessage("Ungültiges Datum",
                            "Im Feld \"Fälligkeit der Mahnung\" steht kein gültiges Datum: 31.04.2027", gui::ID_OK);
    // Reads the line edit inside the date gadget, because the test is about the text as typed,
    // which here is no date that could be read back as a value.
    const auto shown = [](int gadget) { return WidgetOf(gadget)->findChild<QLineEdit*>()->text().toStdString(); };
    int result = -1;
    DriveModalSteps([&] { result = EditMahnung(1, 1, 0); },
                    {InWindow(WIN_MAHNUNG, "Mahnung erstellen", 1,
                              [] {
                                  // February 2027 has 28 days, so this has the form of a date but
                                  // names none.
                                  TypeIntoDate(GAD_MAHNUNG_DATUM, "30.02.2027");
                                  ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SPEICHERN);
                              }),
                     [&] {
                         // Two messages are expected, so one pending means the first refusal has
                         // been shown and answered. Until then the step returns false without
                         // touching the window.
                         if (responder.Pending() != 1) return false;
                         EXPECT_EQ(shown(GAD_MAHNUNG_DATUM), "30.02.2027");
                         EXPECT_EQ(Count("SELECT COUNT(*) FROM mahnungen;"), 0);
                         TypeIntoDate(GAD_MAHNUNG_DATUM, "01.04.2027");
                         // The first date is mended and the second broken in the same step, so the
                         // next refusal must name the due date. April has 30 days.
                         TypeIntoDate(GAD_MAHNUNG_FAELLIG, "31.04.2027");
                         ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SPEICHERN);
                         return true;
                     },
                     [&] {
                         // Waits in the same way for the second message.
                         if (responder.Pending() != 0) return false;
                         EXPECT_EQ(shown(GAD_MAHNUNG_FAELLIG), "31.04.2027");
                         EXPECT_EQ(Count("SELECT COUNT(*) FROM mahnungen;"), 0);
                         TypeIntoDate(GAD_MAHNUNG_FAELLIG, "15.04.2027");
                         ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SPEICHERN);
                         return true;
                     },
                     [] {
                         ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SCHLIESSEN);
                         return true;
                     }},
                    [] { CloseBox(WIN_MAHNUNG); });
    EXPECT_EQ(result, 1);
    std::unique_ptr<MahnungData> m = LoadMahnung(1);
    // The typed dates are stored, not the proposed 31.03. and 07.04.
    EXPECT_EQ(m->createDateISO, 20270401);
    EXPECT_EQ(m->faelligZumISO, 20270415);
}

// Tries a deletion that the trigger aborts and then a save of a letter that has gone. Each must
// show its message and leave the window open, and closing it returns 0.
TEST_F(Mahnungen, AFailedDeletionOrAVanishedLetterKeepsTheWindowOpen) {
    AddLetter(5, 1, "Erste", 20270320, 20270327, 500);
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER keep BEFORE DELETE ON mahnungen BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    ScriptedResponder responder;
    responder.ExpectMessage("Mahnung löschen?", "", gui::ID_YES);
    responder.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gelöscht werden!", gui::ID_OK);
    responder.ExpectMessage("DB Fehler", "Die Mahnung existiert nicht mehr.", gui::ID_OK);
    int result = -1;
    // An existing letter is opened by its ID alone, with 0 for invoice and level.
    DriveModalSteps([&] { result = EditMahnung(0, 0, 5); },
                    {InWindow(WIN_MAHNUNG, "Mahnung bearbeiten", 1,
                              [] {
                                  EXPECT_EQ(gui::GetGadgetText(GAD_MAHNUNG_BETRAG), "5,00");
                                  EXPECT_TRUE(gui::IsGadgetDisabled(GAD_MAHNUNG_SCHREIBEN));   // no template
                                  ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_LOESCHEN);
                              }),
                     [] {
                         EXPECT_TRUE(gui::IsWindow(WIN_MAHNUNG));
                         // The trigger has to go first, or it would abort this test's own DELETE
                         // in the next line as well.
                         EXPECT_TRUE(DB_Update(gDB, "DROP TRIGGER keep;"));
                         EXPECT_TRUE(DB_Update(gDB, "DELETE FROM mahnungen;"));
                         ClickGadget(WIN_MAHNUNG, GAD_MAHNUNG_SPEICHERN);
                         return true;
                     },
                     [] {
                         EXPECT_TRUE(gui::IsWindow(WIN_MAHNUNG));
                         CloseBox(WIN_MAHNUNG);
                         return true;
                     }},
                    [] { CloseBox(WIN_MAHNUNG); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(EditMahnung(0, 0, 5), 0);   // gone: the window closes at once
}

// Letter 2 belongs to the other invoice and must not appear, which leaves two rows. They are
// sorted by rank from the highest down, so "Zweite" stands above "Erste".
TEST_F(Mahnungen, TheChooserListsTheInvoicesLettersHighestLevelFirst) {
    AddInvoice(2, "RE-2", 20270310);
    AddLetter(1, 1, "Erste", 20270320, 20270327, 500);
    AddLetter(2, 2, "Fremde", 20270320, 20270327, 500);
    AddLetter(3, 1, "Zweite", 20270325, 20270401, 0);
    // Sets the rank apart from the other letter's, as the expected order rests on it.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mahnungen SET rank=2 WHERE ID=3;"));
    int64_t chosen = 0;
    // The second argument is the invoice whose letters are listed. The 9 matches no stored letter,
    // so the 1 expected below has to come from the chosen row.
    DriveModalSteps([&] { chosen = ChooseMahnung(9, 1); },
                    {InWindow(WIN_CHOOSER, "Mahnung auswählen", 1,
                              [] {
                                  ASSERT_EQ(gui::CountGadgetItems(GAD_CHOOSER_NUTZER_LIST), 2);
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_CHOOSER_NUTZER_LIST, 0, 0), "Zweite");
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_CHOOSER_NUTZER_LIST, 1, 1), "20.03.2027");
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_CHOOSER_NUTZER_LIST, 1, 2), "5,00 €");
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_CHOOSER_NUTZER_LIST, 1, 3), "27.03.2027");
                                  gui::SetGadgetState(GAD_CHOOSER_NUTZER_LIST, 1);
                                  // A double click accepts the row without the button.
                                  ClickGadget(WIN_CHOOSER, GAD_CHOOSER_NUTZER_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                              })},
                    [] { CloseBox(WIN_CHOOSER); });
    EXPECT_EQ(chosen, 1);
}

// Covers three letters: one with a fee, one without, and one whose invoice 99 does not exist.
// Captions and placeholders must cope with each.
TEST_F(Mahnungen, CaptionAndPlaceholdersOfALetter) {
    AddLetter(1, 1, "Erste", 20270320, 20270327, 500);
    AddLetter(2, 1, "Ohne", 20270321, 20270328, 0);
    AddLetter(3, 99, "Verwaist", 20270321, 20270328, 100);
    EXPECT_EQ(GetMahnungCaption(1, 0), "Erste | 5,00");
    // An amount of 0 is left blank after the separator instead of being shown as 0,00.
    EXPECT_EQ(GetMahnungCaption(2, 0), "Ohne | ");
    // With 1 as second argument the caption is the name alone.
    EXPECT_EQ(GetMahnungCaption(1, 1), "Erste");
    EXPECT_EQ(GetMahnungCaption(42, 0), "Datensatz nicht gefunden");
    // The last two names are there to be left as they stand: one differs in case, the other is
    // unknown.
    const std::string text =
        "{{Mahnung.Titel}} {{Mahnung.Datum}} {{Mahnung.Gebuehr}} {{Mahnung.Faellig}} {{Mahnung.Gesamtbetrag}} "
        "{{mahnung.titel}} {{Mahnung.Zins}}";
    // The total is the invoice's gross plus the fee, 119,00 + 5,00 = 124,00.
    EXPECT_EQ(ReplaceMahnungPlatzhalter(text, *LoadMahnung(1)),
              "Erste 20.03.2027 5,00 27.03.2027 124,00 {{mahnung.titel}} {{Mahnung.Zins}}");
    // Without a fee its placeholder becomes empty, hence the two blanks in a row, and the total is
    // the bare 119,00.
    EXPECT_EQ(ReplaceMahnungPlatzhalter(text, *LoadMahnung(2)),
              "Ohne 21.03.2027  28.03.2027 119,00 {{mahnung.titel}} {{Mahnung.Zins}}");
    // With no invoice to add to, the total is left empty and does not show the fee of 1,00 alone.
    // The brackets make the empty result visible.
    EXPECT_EQ(ReplaceMahnungPlatzhalter("[{{Mahnung.Gesamtbetrag}}]", *LoadMahnung(3)), "[]");
}

}  // namespace
