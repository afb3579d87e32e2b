// Placeholders: the scan, storing and loading, the input form and the resolution into values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/addresses/address_fixture.h"
#include "core/db.h"
#include "core/numbers/gadgets_placeholder_form.h"
#include "core/numbers/windows.h"
#include "invoicing/counters.h"
#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "letters/placeholder_form.h"
#include "letters/placeholders.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "scripted_responder.h"
#include "users/datenfelder.h"
#include "tests/users/user_database.h"
#include "widgets/select_gadget.h"

namespace {

// Holds just the three fields the scan tests compare, so an expected row can be written as a short
// literal without gadget numbers, labels or values.
struct Found {
    std::string platzhalter;
    int64_t art;
    std::string refName;
};

// Starts from an empty list on each call, so the result shows the placeholders of this text alone,
// in order of first appearance. ExtractPlatzhalter returns the number of openings left unclosed;
// it is passed on only when the caller gives a pointer.
std::vector<Found> Scan(const std::string& text, int* unclosed = nullptr) {
    std::vector<PlatzhalterData> list;
    const int count = ExtractPlatzhalter(text, list);
    if (unclosed) *unclosed = count;
    std::vector<Found> found;
    for (const PlatzhalterData& p : list) found.push_back({p.platzhalter, p.art, p.refName});
    return found;
}

// EXPECT_EQ on two vectors compares their elements with this operator. It has to sit in the same
// namespace as Found to be found from inside the standard library.
bool operator==(const Found& a, const Found& b) {
    return a.platzhalter == b.platzhalter && a.art == b.art && a.refName == b.refName;
}
// GoogleTest prints the elements of a failed comparison through this; the quotes make an empty
// refName visible.
std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << f.platzhalter << " " << f.art << " '" << f.refName << "'";
}

// Kind 0 marks a text that is a placeholder but fits no known kind: a trailing space, a suffix or
// lower case is enough to turn {{Datum}} into one. For a counter, refName is the middle part
// alone, so {{Zähler.Rechnung.Jahr}} gives "Rechnung".
TEST(PlatzhalterScan, KindsRefNamesAndDistinctTexts) {
    struct Case {
        std::string text;
        // The last two rows trace where the search resumes. In "{{ÄÖ{{x}}" the inner braces begin
        // at index 4, counted in characters from the first brace, and {{x}} is found as well. In
        // "{{a{{b}}" they begin at index 3, before the resume point, so only the long text is
        // listed.
        std::vector<Found> expected;
    } cases[] = {
        {"{{}}", {}},
        {"{{x}}", {{"{{x}}", PLATZHALTER_EINGABE, ""}}},
        {"Sehr geehrte {{Adr.Anrede}} {{Adr.Name}} {{Adr.Name}}",
         {{"{{Adr.Anrede}}", PLATZHALTER_ADRESSE, ""}, {"{{Adr.Name}}", PLATZHALTER_ADRESSE, ""}}},
        {"{{Datum}} {{Datum }} {{Datum.Versand}} {{datum}}",
         {{"{{Datum}}", PLATZHALTER_DATUM, ""}, {"{{Datum }}", 0, ""}, {"{{Datum.Versand}}", 0, ""}, {"{{datum}}", 0, ""}}},
        {"{{Tabelle.3}} {{Zähler.Rechnung.Jahr}} {{Freitext.Gruss}}",
         {{"{{Tabelle.3}}", PLATZHALTER_TABELLE, "3"},
          {"{{Zähler.Rechnung.Jahr}}", PLATZHALTER_ZAEHLER, "Rechnung"},
          {"{{Freitext.Gruss}}", PLATZHALTER_FREITEXT, ""}}},
        {"{{Proj.Name}}{{Ang.Nummer}}{{Rechn.renr}}{{Mahnung.Titel}}{{Freitext2}}{{Zähler}}",
         {{"{{Proj.Name}}", PLATZHALTER_PROJEKT, ""}, {"{{Ang.Nummer}}", PLATZHALTER_ANGEBOT, ""},
          {"{{Rechn.renr}}", PLATZHALTER_RECHNUNG, ""}, {"{{Mahnung.Titel}}", PLATZHALTER_MAHNUNG, ""},
          {"{{Freitext2}}", PLATZHALTER_FREITEXT, ""}, {"{{Zähler}}", 0, ""}}},
        // The scan goes on four characters behind the opening braces, counted as characters.
        {"{{ÄÖ{{x}}", {{"{{ÄÖ{{x}}", 0, ""}, {"{{x}}", 0, ""}}},
        {"{{a{{b}}", {{"{{a{{b}}", 0, ""}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Scan(c.text), c.expected) << c.text;
}

// Several texts can be gathered into one list. {{Adr.Name}} occurs in both calls but is entered
// once, which gives two elements and not three.
TEST(PlatzhalterScan, ListIsExtendedNotCleared) {
    std::vector<PlatzhalterData> list;
    ExtractPlatzhalter("Kopf {{Adr.Name}}", list);
    ExtractPlatzhalter("Zelle {{Adr.Name}} {{Betreff}}", list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].platzhalter, "{{Betreff}}");
}

// The return value counts openings without their own closing braces, independently of how many
// placeholders reach the list. An opening can therefore be reported although the scan still made a
// placeholder out of it.
TEST(PlatzhalterScan, UnclosedBracesAreReported) {
    int unclosed = 0;
    std::vector<PlatzhalterData> list;
    std::vector<std::string> excerpts;
    // Swallowed: the grammar still reads the long placeholder, but the opening is reported.
    EXPECT_EQ(ExtractPlatzhalter("{{Adr.Name, {{Adr.Ort}}", list, &excerpts), 1);
    ASSERT_EQ(excerpts.size(), 1u);
    // The excerpt begins at the unclosed opening, so a message can show the user the place in the
    // text.
    EXPECT_EQ(excerpts[0], "{{Adr.Name, {{Adr.Ort}}");
    EXPECT_EQ(list.back().platzhalter, "{{Adr.Ort}}");

    EXPECT_EQ(Scan("Gruß {{Adr.Name", &unclosed), std::vector<Found>{});
    EXPECT_EQ(unclosed, 1);
    // One placeholder is closed; the openings before Adr.Ort and Betreff are not, hence one
    // element and a count of 2.
    EXPECT_EQ(Scan("{{Adr.Name}} und {{Adr.Ort und {{Betreff", &unclosed).size(), 1u);
    EXPECT_EQ(unclosed, 2);
    // Triple braces and an umlaut inside the name must not upset the count.
    Scan("{{Adr.Name}} {{{x}}} {{Zähler.R}}", &unclosed);
    EXPECT_EQ(unclosed, 0);
}

// Extends the address database of AddressBook with one custom field for address 1 and one counter,
// and fixes the clock. The code under test works on global lists, so TearDown has to empty them or
// the next test would start with leftovers.
class Placeholders : public AddressBook {
protected:
    void SetUp() override {
        AddressBook::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function. Without this check the
        // inserts below would run on a database that may not be usable.
        if (HasFatalFailure()) return;
        // The expected dates (01.03.2027) and the year in the counter text depend on this fixed
        // time.
        clk::SetManual(0, clk::MakeDate(2027, 3, 1, 9, 0));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                                   "VALUES ('Geburtstag', 1, 1, 0, '');"));
        // Read before the next INSERT, which would replace the last ID; the value row needs it to
        // point to its definition.
        const int64_t defID = DB_LastInsertID(gDB);
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (?, 1, '12. Mai');", {defID}));
        // Fills the global field lists from the database, so it must follow the two inserts above.
        LoadDatenfelder(0);
        // With value 7, three digits and the clock in 2027, the pattern yields "R-2027-007", the
        // text the tests expect.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Counter_data (bezeichnung, placeholder, valueInt, preZeros, isFor) "
                                   "VALUES ('Rechnung', 'R-%YYYY%-%Z%', 7, 3, 0);"));
        zaehlerID_ = DB_LastInsertID(gDB);
    }
    void TearDown() override {
        gRechnungList.clear();
        // Tests that work on the lists alone open no window. Where there is one, the form is freed
        // while its gadgets still exist, then the window is closed.
        if (gui::IsWindow(WIN_VORLAGE)) {
            FreePlatzhalterForm(GAD_SCHREIBEN_FORM);
            gui::CloseWindow(WIN_VORLAGE);
        }
        gPlatzhalterList.clear();
        gPlatzhalterZaehlerIDs.clear();
        gDatenfeldDefList.clear();
        gDatenfeldWertList.clear();
        clk::SetReal();
        // The base goes last, in reverse order of SetUp.
        AddressBook::TearDown();
    }
    // The template's placeholders as the letter window holds them, with the form built.
    void OpenForm(const std::string& templateText) {
        // ExtractPlatzhalter appends, so a second OpenForm in the same test would otherwise mix
        // two templates. The list must be complete before the form is built, because
        // BuildPlatzhalterForm stores the gadget numbers in its elements.
        gPlatzhalterList.clear();
        ExtractPlatzhalter(templateText, gPlatzhalterList);
        gui::OpenWindow(WIN_VORLAGE, 0, 0, 800, 560, "Schreiben", gui::WF_TITLEBAR);
        gui::ScrollAreaGadget(GAD_SCHREIBEN_FORM, 390, 20, 400, 500, PLATZHALTER_FORM_WIDTH,
                              PLATZHALTER_FORM_MIN_HEIGHT, 10);
        BuildPlatzhalterForm(GAD_SCHREIBEN_FORM);
        gui::ProcessPendingInput(0);   // shown, as the window's wait does
    }
    // Returns a reference into gPlatzhalterList, valid until that list is cleared or refilled. An
    // unknown text records a failure but does not stop the test; the caller goes on with an empty
    // element.
    const PlatzhalterData& Element(const std::string& text) {
        for (const PlatzhalterData& p : gPlatzhalterList)
            if (p.platzhalter == text) return p;
        // Static, so that the returned reference outlives the call.
        static PlatzhalterData none;
        ADD_FAILURE() << "no element " << text;
        return none;
    }
    // Reads the counter from the database, so it shows what was really written. A missing row
    // gives -1. The value is fetched before DB_Finish ends the query.
    int64_t StoredZaehler() {
        EXPECT_TRUE(DB_Query(gDB, "SELECT valueInt FROM Counter_data WHERE ID=?;", {zaehlerID_}));
        const int64_t value = DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : -1;
        DB_Finish(gDB);
        return value;
    }
    // Sorted by ID, so the rows come in the order they were inserted and can be compared with a
    // plain list.
    std::vector<std::pair<std::string, std::string>> Stored(int64_t vorlageID) {
        std::vector<std::pair<std::string, std::string>> rows;
        EXPECT_TRUE(DB_Query(gDB, "SELECT platzhalter, new_label FROM vorlagen_platzhalter WHERE vorlagenID=? ORDER BY ID;",
                             {vorlageID}));
        while (DB_NextRow(gDB)) rows.emplace_back(DB_GetText(gDB, 0), DB_GetText(gDB, 1));
        DB_Finish(gDB);
        return rows;
    }
    // Two address fields and a custom field share one selected address, and two placeholders use
    // the same counter, which must still advance by just one per letter.
    static constexpr const char* kTemplate =
        "{{Adr.Name}}\n{{Adr.Ort}}\nGeburtstag: {{Adr.DF.Geburtstag}}\nNr. {{Zähler.Rechnung}} "
        "(Kopie {{Zähler.Rechnung.Kopie}})\n{{Betreff}}";
    int64_t zaehlerID_ = 0;
};

TEST_F(Placeholders, StoreAndLoadKeepQuotesAndReplaceAllOrNothing) {
    std::vector<PlatzhalterData> list;
    ExtractPlatzhalter("{{O'Neil}} {{Zähler.Angebot}} {{Tabelle.4}}", list);
    list[0].label = "Kunden'nr";
    EXPECT_EQ(SavePlatzhalter(12, list), 1);
    LoadPlatzhalter(12);
    ASSERT_EQ(gPlatzhalterList.size(), 3u);
    EXPECT_EQ(gPlatzhalterList[0].platzhalter, "{{O'Neil}}");
    EXPECT_EQ(gPlatzhalterList[0].label, "Kunden'nr");
    EXPECT_GT(gPlatzhalterList[0].ID, 0);
    EXPECT_EQ(gPlatzhalterList[1].art, PLATZHALTER_ZAEHLER);
    EXPECT_EQ(gPlatzhalterList[1].refName, "Angebot");
    EXPECT_EQ(gPlatzhalterList[2].refName, "4");

    // A second save replaces the rows; other templates keep theirs.
    std::vector<PlatzhalterData> other;
    ExtractPlatzhalter("{{Andere}}", other);
    EXPECT_EQ(SavePlatzhalter(13, other), 1);
    // Keeps the first element alone, so the second save must also remove the two rows that are no
    // longer in the list.
    std::vector<PlatzhalterData> fewer(list.begin(), list.begin() + 1);
    EXPECT_EQ(SavePlatzhalter(12, fewer), 1);
    EXPECT_EQ(Stored(12), (std::vector<std::pair<std::string, std::string>>{{"{{O'Neil}}", "Kunden'nr"}}));
    EXPECT_EQ(Stored(13).size(), 1u);
    // Template ID 0 is refused and reported as 0.
    EXPECT_EQ(SavePlatzhalter(0, list), 0);

    // A failing INSERT keeps the old rows.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER refuse BEFORE INSERT ON vorlagen_platzhalter "
                               "WHEN NEW.platzhalter = '{{Tabelle.4}}' BEGIN SELECT RAISE(ABORT, 'voll'); END;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Der Platzhalter {{Tabelle.4}} konnte nicht gespeichert werden!\r\rvoll",
                                gui::ID_OK);
        // {{Tabelle.4}} is the third element, so the trigger strikes after two rows have gone in.
        // Finding the single old row afterwards proves that both the deletion and those two
        // inserts were undone.
        EXPECT_EQ(SavePlatzhalter(12, list), 0);
    }
    EXPECT_EQ(Stored(12), (std::vector<std::pair<std::string, std::string>>{{"{{O'Neil}}", "Kunden'nr"}}));

    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE vorlagen_platzhalter;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Platzhalter konnten nucht aus der Datenbank ermittelt werden!\r\r",
                            gui::ID_OK);
    // The list still holds three elements from the load above, so its being empty afterwards shows
    // that a failed load clears it.
    LoadPlatzhalter(12);
    EXPECT_TRUE(gPlatzhalterList.empty());
}

TEST_F(Placeholders, FormRowsSelectorsAndTableSources) {
    OpenForm("{{Adr.Name}} {{Adr.Ort}} {{Datum}} {{Datum.Versand}} {{Betreff}} {{Zähler.Rechnung}} {{Tabelle.2}} "
             "{{Datum }} {{datum}}");
    const PlatzhalterData& name = Element("{{Adr.Name}}");
    EXPECT_NE(name.inputGadget, 0);
    // The first address placeholder owns the shared selector. {{Adr.Ort}} gets neither input nor
    // label, so its gadget numbers stay 0. Rows start at 10 and are 25 apart, which puts the date
    // row at 10 + 25 = 35.
    EXPECT_EQ(name.inputGadget, gPlatzhalterForm.adresseSelect);
    EXPECT_EQ(gui::GetGadgetText(name.labelGadget), "Adresse:");
    EXPECT_EQ(SelectGadget_GetText(name.inputGadget), "Adresse auswählen ...");
    EXPECT_EQ(Element("{{Adr.Ort}}").inputGadget, 0);
    EXPECT_EQ(Element("{{Adr.Ort}}").labelGadget, 0);
    // The shared row takes no room: the date row follows directly.
    EXPECT_EQ(gui::GadgetY(Element("{{Datum}}").inputGadget), 35);
    EXPECT_EQ(gui::GadgetKindOf(Element("{{Datum}}").inputGadget), gui::GK_DATE);
    EXPECT_EQ(gui::GadgetKindOf(Element("{{Datum.Versand}}").inputGadget), gui::GK_DATE);
    EXPECT_EQ(gui::GetGadgetText(Element("{{Datum.Versand}}").labelGadget), "{{Datum.Versand}}:");
    // The scan gives this text kind 0 because of the trailing space, yet the form still offers a
    // date input; the lower-case {{datum}} gets a plain text input.
    EXPECT_EQ(gui::GadgetKindOf(Element("{{Datum }}").inputGadget), gui::GK_DATE);
    EXPECT_EQ(gui::GadgetKindOf(Element("{{datum}}").inputGadget), gui::GK_STRING);
    EXPECT_EQ(gui::GadgetKindOf(Element("{{Betreff}}").inputGadget), gui::GK_STRING);
    EXPECT_EQ(gui::GetGadgetText(Element("{{Zähler.Rechnung}}").inputGadget), "Rechnung");
    EXPECT_EQ(gui::GetGadgetText(Element("{{Tabelle.2}}").labelGadget), "Daten Tabelle [2]:");
    ASSERT_EQ(gPlatzhalterForm.tabelleCombos.size(), 1u);
    EXPECT_EQ(gui::CountGadgetItems(gPlatzhalterForm.tabelleCombos[0]), 1);   // no quote or invoice
    EXPECT_EQ(gui::GetGadgetState(gPlatzhalterForm.tabelleCombos[0]), 0);
    // The argument 1 asks for a preview, which succeeds although no address is chosen. Date inputs
    // left untouched yield the day of the fixed clock.
    EXPECT_EQ(ResolvePlatzhalter(1), 1);
    EXPECT_EQ(Element("{{Datum}}").wert, "01.03.2027");
    EXPECT_EQ(Element("{{Datum.Versand}}").wert, "01.03.2027");
    FreePlatzhalterForm(GAD_SCHREIBEN_FORM);
    EXPECT_EQ(gPlatzhalterForm.adresseSelect, 0);
    // Freeing the form leaves the list elements in place, so the reference can still be read here;
    // the clear in the next OpenForm ends that.
    EXPECT_EQ(SelectGadget_Find(name.inputGadget), nullptr);
    EXPECT_FALSE(gui::IsGadget(Element("{{Betreff}}").inputGadget));
    gui::CloseWindow(WIN_VORLAGE);

    // A dunning letter offers invoice positions; the free-text row is 105 high.
    OpenForm("{{Freitext}} {{Adr.Name}} {{Mahnung.Titel}} {{Tabelle.2}} {{Kunde}}");
    // The free-text row comes first and pushes the address row down to 10 + 105 = 115.
    EXPECT_EQ(gui::GadgetY(Element("{{Adr.Name}}").inputGadget), 115);
    EXPECT_NE(gPlatzhalterForm.mahnungSelect, 0);
    const int combo = gPlatzhalterForm.tabelleCombos.at(0);
    ASSERT_EQ(gui::CountGadgetItems(combo), 2);
    EXPECT_EQ(gui::GetGadgetItemText(combo, 1), "Rechnung");
    EXPECT_EQ(gui::GetGadgetItemData(combo, 1), TABELLE_QUELLE_RECHNUNG);

    // Typed values: the free text with its line break, the table's shown source, the input text.
    gui::SetGadgetText(Element("{{Freitext}}").inputGadget, "Zeile 1\nZeile 2");
    gui::SetGadgetState(combo, 1);
    gui::SetGadgetText(Element("{{Kunde}}").inputGadget, "K-17");
    EXPECT_EQ(ResolvePlatzhalter(1), 1);
    EXPECT_EQ(Element("{{Freitext}}").wert, "Zeile 1\nZeile 2");
    // The value of a table placeholder is the text of the chosen entry, while the item data
    // checked above carries the source as a number.
    EXPECT_EQ(Element("{{Tabelle.2}}").wert, "Rechnung");
    EXPECT_EQ(Element("{{Kunde}}").wert, "K-17");
}

TEST_F(Placeholders, ManyRowsStayReachable) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "{{Feld" + std::to_string(i) + "}} ";
    OpenForm(text);
    const int last = Element("{{Feld30}}").inputGadget;
    // Thirty rows, the last at 10 + 29 * 25 = 735. Its bottom edge is at 755, so with a visible
    // height of 500 the position needed below is 755 - 500 + 4 = 259.
    ASSERT_EQ(gui::GadgetY(last), 10 + 29 * 25);
    // Scrolling to the last row's bottom works only when the inner area holds it.
    const int64_t needed = gui::GadgetY(last) + 20 - 500 + 4;
    gui::SetGadgetAttribute(GAD_SCHREIBEN_FORM, gui::ATTR_SCROLL_AREA_Y, needed);
    EXPECT_GE(gui::GetGadgetAttribute(GAD_SCHREIBEN_FORM, gui::ATTR_SCROLL_AREA_INNER_HEIGHT), gui::GadgetY(last) + 20);
    EXPECT_EQ(gui::GetGadgetAttribute(GAD_SCHREIBEN_FORM, gui::ATTR_SCROLL_AREA_Y), needed);
}

TEST_F(Placeholders, PreviewWithoutAddressAndRealRunIsRefused) {
    OpenForm(kTemplate);
    gui::SetGadgetText(Element("{{Betreff}}").inputGadget, "Ihre Anfrage");
    EXPECT_EQ(ResolvePlatzhalter(1), 1);
    EXPECT_EQ(Element("{{Adr.Name}}").wert, "");
    EXPECT_EQ(Element("{{Adr.DF.Geburtstag}}").wert, "");
    // The preview shows the number the letter would get, the stored 7 and not 8, and leaves the
    // database unchanged.
    EXPECT_EQ(Element("{{Zähler.Rechnung}}").wert, "R-2027-007");
    EXPECT_EQ(Element("{{Zähler.Rechnung.Kopie}}").wert, "R-2027-007");
    EXPECT_EQ(Element("{{Betreff}}").wert, "Ihre Anfrage");
    EXPECT_EQ(StoredZaehler(), 7);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Bitte füllen Sie alle Pflichtfelder (Adress- und Projektverknüpfungen) aus!",
                                gui::ID_OK);
        // The argument 0 asks for a real run, which needs the linked records and is refused
        // without an address.
        EXPECT_EQ(ResolvePlatzhalter(0), 0);
    }
    // Neither the preview nor the refused run may leave a counter waiting to be advanced.
    AdvancePlatzhalterZaehler();
    EXPECT_EQ(StoredZaehler(), 7);
}

TEST_F(Placeholders, WithAddressValuesFillAndTheCounterAdvancesOnce) {
    OpenForm(kTemplate);
    // One selection by record ID serves the address placeholders and the custom field together.
    SelectGadget_SetValue(gPlatzhalterForm.adresseSelect, 1);
    EXPECT_EQ(ResolvePlatzhalter(0), 1);
    EXPECT_EQ(Element("{{Adr.Name}}").wert, "Albers");
    EXPECT_EQ(Element("{{Adr.Ort}}").wert, "Berlin");
    EXPECT_EQ(Element("{{Adr.DF.Geburtstag}}").wert, "12. Mai");
    EXPECT_EQ(Element("{{Adr.Name}}").recordID, 1);
    EXPECT_EQ(Element("{{Adr.Ort}}").recordID, 1);
    EXPECT_EQ(gSchreibenAblage.adrID, 1);
    EXPECT_EQ(StoredZaehler(), 7);   // not before the letter is filed
    // Replaces repeated occurrences too. A placeholder that is not in gPlatzhalterList, such as
    // {{Unbekannt}}, stays in the text as it is.
    EXPECT_EQ(ReplacePlatzhalter("An {{Adr.Name}}, {{Adr.Ort}} ({{Adr.Name}}) Nr. {{Zähler.Rechnung}} {{Unbekannt}}"),
              "An Albers, Berlin (Albers) Nr. R-2027-007 {{Unbekannt}}");
    AdvancePlatzhalterZaehler();
    EXPECT_EQ(StoredZaehler(), 8);
    AdvancePlatzhalterZaehler();   // each counter once per letter
    EXPECT_EQ(StoredZaehler(), 8);

    // Deleted after choosing: refused, and nothing of it reaches the letter.
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Kunden WHERE ID=1;"));
    // Refreshes the loaded addresses so that the deletion is noticed; the selector was set to 1
    // before it.
    LoadAdressen();
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Bitte füllen Sie alle Pflichtfelder", gui::ID_OK);
        EXPECT_EQ(ResolvePlatzhalter(0), 0);
    }
    // "Albers" from the successful run must be wiped, and the filing address with it, or a refused
    // letter would keep old data.
    EXPECT_EQ(Element("{{Adr.Name}}").wert, "");
    EXPECT_EQ(gSchreibenAblage.adrID, 0);
    EXPECT_EQ(ResolvePlatzhalter(1), 1);
    // A listed placeholder without a value is replaced by nothing, unlike an unlisted one, which
    // stays visible.
    EXPECT_EQ(ReplacePlatzhalter("An {{Adr.Name}}"), "An ");
}

TEST_F(Placeholders, UnknownCounterIsRefusedInARealRun) {
    OpenForm("{{Zähler.Gibtsnicht}} {{Zähler.Rechnung}}");
    EXPECT_EQ(ResolvePlatzhalter(1), 1);
    EXPECT_EQ(Element("{{Zähler.Gibtsnicht}}").wert, "");
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Der Zähler [Gibtsnicht] konnte nicht gefunden werden!", gui::ID_OK);
        EXPECT_EQ(ResolvePlatzhalter(0), 0);
    }
    // {{Zähler.Rechnung}} is valid, but the unknown counter beside it refused the whole run, so
    // this one must not advance either.
    AdvancePlatzhalterZaehler();
    EXPECT_EQ(StoredZaehler(), 7);
}

TEST_F(Placeholders, ProjectValues) {
    // Set by hand, not loaded; status 2 of the project below resolves to "Konzeption".
    gProjektStatusList = {{1, "in Bearbeitung"}, {2, "Konzeption"}, {3, "Abschluß"}, {4, "Beendet"}};
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekt_Typ (bezeichnung) VALUES ('Bau');"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekte (ID, name, proj_typ, start_date, end_date, status, beschreibung) "
                               "VALUES (6, 'Zaun', 1, 0, 20270315, 2, 'Holz');"));
    // The number in dfRef ties a field to a kind of record: 1 is used for the address field in
    // SetUp, 2 for this project field and 6 for the invoice field in the last test.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                               "VALUES ('Länge', 2, 1, 0, '');"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (?, 6, '40 m');",
                          {DB_LastInsertID(gDB)}));
    // The form and the resolution work on loaded lists, so the loads follow the inserts and
    // precede OpenForm.
    LoadDatenfelder(0);
    LoadProjektTypen();
    LoadProjekte();
    OpenForm("{{Proj.Name}} {{Proj.Typ}} {{Proj.Status}} {{Proj.Start}} {{Proj.Ende}} {{Proj.Beschreibung}} "
             "{{Proj.DF.Länge}} {{Proj.Foo}}");
    SelectGadget_SetValue(gPlatzhalterForm.projektSelect, 6);
    EXPECT_EQ(ResolvePlatzhalter(0), 1);
    // The start date 0 becomes an empty text, hence the two bars in a row, and 20270315 becomes
    // 15.03.2027. {{Proj.Foo}} names no known field; it is in the list, so it vanishes instead of
    // staying in the text.
    EXPECT_EQ(ReplacePlatzhalter("{{Proj.Name}}|{{Proj.Typ}}|{{Proj.Status}}|{{Proj.Start}}|{{Proj.Ende}}|"
                                 "{{Proj.Beschreibung}}|{{Proj.DF.Länge}}|{{Proj.Foo}}"),
              "Zaun|Bau|Konzeption||15.03.2027|Holz|40 m|");
    EXPECT_EQ(gSchreibenAblage.projID, 6);
    EXPECT_EQ(gSchreibenAblage.adrID, 0);
    // TearDown does not empty this list, so the test does it itself.
    gProjektList.clear();
}

TEST_F(Placeholders, InvoiceValuesAndRecordsThatAreNotFound) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                               "VALUES ('Name', 6, 1, 0, '');"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (?, 44, 'Sammelrechnung');",
                          {DB_LastInsertID(gDB)}));
    LoadDatenfelder(0);
    OpenForm("{{Rechn.renr}} {{Rechn.Datum}} {{Rechn.MwSt}} {{Rechn.DF.Name}} {{Ang.Nummer}} {{Ang.DF.Name}}");
    // Both selectors are given IDs for which no record exists yet, so the real run below must be
    // refused although something is chosen.
    SelectGadget_SetValue(gPlatzhalterForm.rechnungSelect, 44);
    SelectGadget_SetValue(gPlatzhalterForm.angebotSelect, 3);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Bitte füllen Sie alle Pflichtfelder", gui::ID_OK);
        EXPECT_EQ(ResolvePlatzhalter(0), 0);   // no invoicing records yet
    }
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Rechnungen (ID, renr, re_datum, adrID, netto_cent, mwst, positionen, projID, "
                               "status, archivID, kst) VALUES (44, 'R-44', 20270203, 0, 1000, 19, 1, 0, 0, 0, '');"));
    LoadRechnungList();   // as the invoice page holds it
    // Quote 3 still does not exist, so this is a preview: the invoice fields fill while the quote
    // fields stay empty.
    EXPECT_EQ(ResolvePlatzhalter(1), 1);
    EXPECT_EQ(Element("{{Rechn.renr}}").wert, "R-44");
    EXPECT_EQ(Element("{{Rechn.Datum}}").wert, "03.02.2027");
    EXPECT_EQ(Element("{{Rechn.MwSt}}").wert, "19");
    EXPECT_EQ(Element("{{Rechn.DF.Name}}").wert, "Sammelrechnung");
    // The custom field "Name" is defined for invoices alone, so its value must not show up under
    // the quote's placeholder of the same name.
    EXPECT_EQ(Element("{{Ang.DF.Name}}").wert, "");
    EXPECT_EQ(Element("{{Rechn.renr}}").recordID, 44);
    // An ID that leads to no record is stored as 0, although the selector was set to 3.
    EXPECT_EQ(Element("{{Ang.Nummer}}").recordID, 0);
}

}  // namespace
