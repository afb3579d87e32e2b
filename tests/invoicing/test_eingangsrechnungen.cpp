// Incoming invoices: the list of the period with its supplier texts, the window with its free address
// dialog, the checked amounts, the save with a document and the delete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/numbers/gadgets_quotes.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "invoicing/eingangsrechnungen.h"
#include "invoicing_fixture.h"
#include "modal_steps.h"
#include "tests/core/second_workplace.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

namespace {

// Drives incoming invoices from the list through the edit window to the stored row, the archive
// and the delete. SetUp points gArchivPfad at a folder under the test directory and builds the
// list gadget that the production code fills. Window tests hand DriveModalSteps a call that opens
// the window, a sequence of steps that type and click in it, and CloseAll. Results are then
// checked in three places: the table through Stored and Count, gEingangsrechnungList, and the
// gadget cells. The list and the archive path are globals, so both are reset around each test.
class Eingangsrechnungen : public InvoicingDatabase {
protected:
    void SetUp() override {
        InvoicingDatabase::SetUp();
        if (HasFatalFailure()) return;
        gEingangsrechnungList.clear();
        // Kept so that TearDown can put the global path back; the trailing slash of the new path
        // is part of the value.
        savedArchiv_ = gArchivPfad;
        gArchivPfad = dir_ + "/Archiv/";
        std::filesystem::create_directories(gArchivPfad);
        gui::UseGadgetList(WIN_TEST);
        gui::ListIconGadget(GAD_EINGANGSRECHNUNG_LIST, 5, 540, 1180, 50, "", 26, gui::LI_FULL_ROW_SELECT);
        // Numbering starts at 1 because ListIconGadget already creates column 0. Cell therefore
        // uses 1 for the invoice number, 4 to 6 for the amounts, 7 for the address and 9 for the
        // recurrence.
        int column = 1;
        for (const char* title : {"Rechnungs-Nr.", "Datum", "Bezeichnung", "Netto", "MwSt", "Brutto", "Adresse",
                                  "Projekt", "Dauerrechnung"})
            gui::AddGadgetColumn(GAD_EINGANGSRECHNUNG_LIST, column++, title, 100);
    }
    void TearDown() override {
        gEingangsrechnungList.clear();
        gArchivPfad = savedArchiv_;
        InvoicingDatabase::TearDown();
    }
    // Inserts by position, so the values must follow the column order of Rechnungen_In. The bound
    // list has archivID before interval and adrNoID last, unlike the parameters. Amounts are in
    // cents: 10000 net plus 19 % makes 11900 gross.
    void AddIncoming(int64_t id, const std::string& renr, int64_t date, int64_t adrID = 0,
                     const std::string& adrNoID = "", int64_t interval = 0, int64_t archivID = 0) {
        ASSERT_TRUE(DB_Update(gDB,
                              "INSERT INTO Rechnungen_In VALUES (?, ?, ?, ?, 'Papier', 10000, 19, 11900, 0, ?, ?, 0, '', ?);",
                              {id, renr, date, adrID, archivID, interval, adrNoID}))
            << DB_ErrorText();
    }
    std::string Cell(int row, int column) { return gui::GetGadgetItemText(GAD_EINGANGSRECHNUNG_LIST, row, column); }
    // The column name is joined into the SQL because a placeholder can stand only for a value, not
    // for a name. A missing row gives an empty text, so a check for "" does not prove that the row
    // exists.
    std::string Stored(const std::string& column, int64_t id) {
        std::string value;
        EXPECT_TRUE(DB_Query(gDB, "SELECT " + column + " FROM Rechnungen_In WHERE ID=?;", {id}));
        if (DB_NextRow(gDB)) value = DB_GetText(gDB, 0);
        DB_Finish(gDB);
        return value;
    }
    int64_t Count(const std::string& table) {
        // -1 marks a count that could not be read, which keeps a failed query from looking like an
        // empty table.
        int64_t n = -1;
        EXPECT_TRUE(DB_Query(gDB, "SELECT COUNT(*) FROM " + table + ";"));
        if (DB_NextRow(gDB)) n = DB_GetInt(gDB, 0);
        DB_Finish(gDB);
        return n;
    }
    // Searches the archive recursively and skips directories, so folders left behind by an import
    // do not count as documents.
    int StoredFiles() {
        int files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(gArchivPfad))
            if (entry.is_regular_file()) ++files;
        return files;
    }
    static Step InWindowStep(std::function<void()> action) {
        return InWindow(WIN_EINGANGSRECHNUNG, "Eingangsrechnung", 1, std::move(action));
    }
    static Step InDialog(std::function<void()> action) {
        return InWindow(WIN_ADRESSE_INPUT, "Adresse eingeben", 2, std::move(action));
    }
    // Closes the chooser and the address dialog before the invoice window they were opened from.
    static void CloseAll() {
        CloseBox(WIN_ADRESSE_CHOOSER);
        CloseBox(WIN_ADRESSE_INPUT);
        CloseBox(WIN_EINGANGSRECHNUNG);
    }
    std::string savedArchiv_;
};

// Three rows cover the edges: E-1 on the first day inside the period, E-2 one day too early, and
// E-3 in the future with both a supplier and a free address.
TEST_F(Eingangsrechnungen, TheListShowsThePeriodWithSupplierAndRecurrenceTexts) {
    AddAddress(4, "Schmidt", "Eva");
    AddIncoming(1, "E-1", 20270228, 0, "Beispiel GmbH|Meier|Anna|Weg 1|12345|Musterstadt|DE", 3);
    AddIncoming(2, "E-2", 20270227);
    AddIncoming(3, "E-3", 20270415, 4, "Andere|||||");   // after today, address before free address
    // One month back from 31.03. lands on 28.02., as February 2027 has no 31st. E-1 on the 28th is
    // therefore listed and E-2 on the 27th is not. E-3 on 15.04. shows that the period has no
    // upper end at today.
    SelectPeriod(PERIOD_LETZTER_MONAT);                    // today is 31.03.2027
    LoadEingangsrechnungen(nullptr);
    gRechnungListMode = 1;
    ToggleRechnungLists();
    // The mode is a global, so it is put back before the checks; a failing ASSERT further down
    // would otherwise leave it set for later tests.
    gRechnungListMode = 0;
    EXPECT_FALSE(gui::IsGadgetHidden(GAD_EINGANGSRECHNUNG_LIST));
    EXPECT_TRUE(gui::IsGadgetHidden(GAD_RECHNUNG_LIST));
    ASSERT_EQ(gui::CountGadgetItems(GAD_EINGANGSRECHNUNG_LIST), 2);
    // The newest invoice comes first, so E-3 of April stands above E-1 of February.
    EXPECT_EQ(Cell(0, 1), "E-3");
    EXPECT_EQ(Cell(0, 7), "Schmidt, Eva");
    EXPECT_EQ(Cell(0, 9), "-");
    EXPECT_EQ(Cell(1, 1), "E-1");
    // Company, first name before surname, street, then postcode and town in one part. The stored
    // order has the surname first, and the country "DE" is not shown.
    EXPECT_EQ(Cell(1, 7), "Beispiel GmbH, Anna Meier, Weg 1, 12345 Musterstadt");
    EXPECT_EQ(Cell(1, 9), "alle 3 Monate");
    EXPECT_EQ(Cell(1, 4), "100,00 €");
    EXPECT_EQ(Cell(1, 5), "19 %");
    EXPECT_EQ(Cell(1, 6), "119,00 €");
    SelectPeriod(PERIOD_ALLE);
    LoadEingangsrechnungen(nullptr);
    EXPECT_EQ(gEingangsrechnungList.size(), 3u);
}

TEST_F(Eingangsrechnungen, FreeAddressesAreJoinedTrimmedAndEmptyWhenBlank) {
    // Seven fields always make six bars, even when only the company is filled, so a field keeps
    // its position. If nothing but blanks was typed, the result is an empty text and not six bars,
    // which lets the empty text mean "no free address".
    struct Case {
        std::string fields[7];
        const char* joined;
    };
    const Case cases[] = {
        {{" Beispiel GmbH ", "Meier", "Anna", "Weg 1", "12345", "Musterstadt", "DE"},
         "Beispiel GmbH|Meier|Anna|Weg 1|12345|Musterstadt|DE"},
        {{"Firma", "", "", "", "", "", ""}, "Firma||||||"},
        {{" ", "", "", "", "", "", ""}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinLieferantFelder(c.fields), c.joined);
    std::string split[7];
    // Only three parts are given: the empty second one keeps "Anna" at index 2, and the fields
    // after it come out empty.
    SplitLieferantAdresse("Firma||Anna", split);
    EXPECT_EQ(split[2], "Anna");
    EXPECT_EQ(split[6], "");
}

// Apostrophes in company, number and subject must reach the table as typed, while the blanks
// around the number are removed. The second round opens the stored row and saves it untouched,
// which must neither alter the texts nor add a row.
TEST_F(Eingangsrechnungen, ANewInvoiceWithAFreeAddressIsStoredAsTypedAndSavedAgainUnchanged) {
    ScriptedResponder responder;
    DriveModalSteps([] { EditEingangsrechnung(0); },
                    {InWindowStep([] { ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_ADRESSE_EINGEBEN); }),
                     InDialog([] {
                         gui::SetGadgetText(GAD_LA_FIRMA, "O'Neil");
                         gui::SetGadgetText(GAD_LA_ORT, "Musterstadt");
                         ClickGadget(WIN_ADRESSE_INPUT, GAD_LA_UEBERNEHMEN);
                     }),
                     InWindowStep([] {
                         gui::SetGadgetText(GAD_ER_RENR, " R'1 ");
                         gui::SetGadgetText(GAD_ER_BETREFF, "Papier's");
                         gui::SetGadgetText(GAD_ER_NETTO, "100,00");
                         gui::SetGadgetText(GAD_ER_MWST, "19");
                         // Does not fit 100,00 plus 19 %, which would be 119,00. The stored 5000
                         // shows that the save keeps the typed gross amount and does not work it
                         // out again.
                         gui::SetGadgetText(GAD_ER_BRUTTO, "50,00");
                         gui::SetGadgetState(GAD_ER_INTERVALL, 3);
                         ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_SPEICHERN);
                     })},
                    CloseAll);
    // Fatal, because the next line reads element 0 and an empty list would make that undefined.
    ASSERT_EQ(gEingangsrechnungList.size(), 1u);
    const int64_t id = gEingangsrechnungList[0].ID;
    // The town is the sixth field, hence five bars before it; the bar after it belongs to the
    // empty country.
    EXPECT_EQ(Stored("adrNoID", id), "O'Neil|||||Musterstadt|");
    EXPECT_EQ(Stored("renr", id), "R'1");
    EXPECT_EQ(Stored("bezeichnung", id), "Papier's");
    EXPECT_EQ(Stored("netto", id) + "/" + Stored("mwst", id) + "/" + Stored("brutto", id), "10000/19/5000");
    EXPECT_EQ(Stored("drIntervallMonat", id) + "/" + Stored("drEndDatumISO", id), "3/0");
    EXPECT_EQ(gui::GetGadgetItemText(GAD_EINGANGSRECHNUNG_LIST, 0, 9), "alle 3 Monate");

    DriveModalSteps([id] { EditEingangsrechnung(id); },
                    {InWindowStep([] {
                        EXPECT_EQ(gui::GetGadgetText(GAD_ER_RENR), "R'1");
                        ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_SPEICHERN);
                    })},
                    CloseAll);
    EXPECT_EQ(Stored("adrNoID", id), "O'Neil|||||Musterstadt|");
    EXPECT_EQ(Stored("renr", id), "R'1");
    EXPECT_EQ(Count("Rechnungen_In"), 1);
}

// The row disappears while the window is open. The save must notice that there is nothing left to
// update and report it; the final count of 0 shows that it does not insert the invoice again.
TEST_F(Eingangsrechnungen, SavingAnInvoiceThatIsGoneWritesNothingAndKeepsTheWindow) {
    AddIncoming(1, "E-1", 20270301);
    LoadEingangsrechnungen(nullptr);
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler",
                            "Die Eingangsrechnung konnte nicht gespeichert werden!\r\r"
                            "Der Datensatz ist nicht mehr vorhanden.",
                            gui::ID_OK);
    // The DELETE is handed to the helper and not run here, since the window has to load the row
    // before it goes.
    SaveWithTheRowGone([] { EditEingangsrechnung(1); }, WIN_EINGANGSRECHNUNG, "Eingangsrechnung",
                       "DELETE FROM Rechnungen_In;", GAD_ER_SPEICHERN);
    EXPECT_EQ(Count("Rechnungen_In"), 0);
}

TEST_F(Eingangsrechnungen, AChangeFromAnotherWorkplaceIsNeverOverwrittenNorOneOfItsOwnSaves) {
    AddIncoming(1, "E-1", 20270301);
    LoadEingangsrechnungen(nullptr);
    // The fields are filled by position. They hold the database file, the window and how to open
    // it, the save button, the other workplace's UPDATE, the own edit, and the texts expected
    // afterwards. quote() in the SELECT keeps NULL and an empty kst apart, which plain text output
    // would not.
    const EditWindowCase incoming{dir_ + "/main.db",
                                  WIN_EINGANGSRECHNUNG,
                                  [] { EditEingangsrechnung(1); },
                                  GAD_ER_SPEICHERN,
                                  "UPDATE Rechnungen_In SET bezeichnung='Toner' WHERE ID=1;",
                                  GAD_ER_RENR,
                                  "E-1a",
                                  [] { return gui::GetGadgetText(GAD_ER_BETREFF); },
                                  "Toner",
                                  "SELECT renr || '|' || bezeichnung || '|' || quote(kst) FROM Rechnungen_In WHERE ID=1;",
                                  "E-1|Toner|''",
                                  [] {
                                      // Works on a copy, so the save does not write through the
                                      // pointer into the shared list.
                                      EingangsrechnungData record = *FindEingangsrechnung(1);
                                      return SaveEingangsrechnung(record);
                                  }};
    ExpectOtherChangeKept(incoming);
    // A NULL kst is put in place and loaded again to show that it is not taken for a change by
    // someone else. The own saves must go through quietly, and the expected text shows kst as ''
    // afterwards.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Rechnungen_In SET kst=NULL WHERE ID=1;"));
    LoadEingangsrechnungen(nullptr);
    // "Toner" is still there because the first half of the test kept the other workplace's change.
    ExpectOwnSavesQuiet(incoming, "E-1a 2|Toner|''");
}

// "Übernehmen" in the address dialog hands the text to the invoice window only; the list record
// and the row change with the save of that window.
TEST_F(Eingangsrechnungen, AnAddressTakenOverButNotSavedChangesNothing) {
    AddIncoming(1, "E-1", 20270301);
    LoadEingangsrechnungen(nullptr);
    DriveModalSteps([] { EditEingangsrechnung(1); },
                    {InWindowStep([] { ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_ADRESSE_EINGEBEN); }),
                     InDialog([] {
                         gui::SetGadgetText(GAD_LA_FIRMA, "Verworfen");
                         ClickGadget(WIN_ADRESSE_INPUT, GAD_LA_UEBERNEHMEN);
                     }),
                     InWindowStep([] { ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_SCHLIESSEN); })},
                    CloseAll);
    EXPECT_EQ(gEingangsrechnungList[0].adrNoID, "");
    // Opening and saving once more proves that the discarded address is not held somewhere and
    // written with the next save.
    DriveModalSteps([] { EditEingangsrechnung(1); },
                    {InWindowStep([] { ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_SPEICHERN); })}, CloseAll);
    EXPECT_EQ(Stored("adrNoID", 1), "");
}

// Both questions are answered "Nein", one for each direction: first a free address typed over a
// chosen supplier, then a supplier chosen over a typed address. Neither entry is dropped, so the
// saved invoice carries both.
TEST_F(Eingangsrechnungen, ASupplierAndAFreeAddressReplaceEachOtherOnlyWhenConfirmed) {
    AddAddress(4, "Schmidt", "Eva");
    ScriptedResponder responder;
    // Expectations are listed in the order the steps raise them; this one belongs to taking over
    // "Frei GmbH" while supplier 4 is already chosen.
    responder.ExpectMessage("Gewählten Lieferant ersetzen", "bereits einen Lieferanten ausgewählt", gui::ID_NO);
    // The typed address goes on "Ja": Return keeps it.
    responder.ExpectMessage("Lieferant ersetzen?", "bereits ein Lieferant eingegeben", gui::ID_NO,
                            gui::MB_YESNO | gui::MB_ICONQUESTION | gui::MB_DEFBUTTON2);
    DriveModalSteps([] { EditEingangsrechnung(0); },
                    {InWindowStep([] { ClickCanvasAt(WIN_EINGANGSRECHNUNG, GAD_ER_LIEFERANT, 190, gui::ET_LEFT_CLICK); }),
                     TakeAddress(2, 4),
                     InWindowStep([] {
                         EXPECT_EQ(SelectGadget_GetValue(GAD_ER_LIEFERANT), 4);
                         EXPECT_EQ(SelectGadget_GetText(GAD_ER_LIEFERANT), "Schmidt, Eva");
                         ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_ADRESSE_EINGEBEN);
                     }),
                     InDialog([] {
                         gui::SetGadgetText(GAD_LA_FIRMA, "Frei GmbH");
                         ClickGadget(WIN_ADRESSE_INPUT, GAD_LA_UEBERNEHMEN);
                     }),
                     InWindowStep([] { ClickCanvasAt(WIN_EINGANGSRECHNUNG, GAD_ER_LIEFERANT, 190, gui::ET_LEFT_CLICK); }),
                     TakeAddress(2, 4),
                     InWindowStep([] {
                         gui::SetGadgetText(GAD_ER_RENR, "E-1");
                         ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_SPEICHERN);
                     })},
                    CloseAll);
    ASSERT_EQ(gEingangsrechnungList.size(), 1u);
    EXPECT_EQ(gEingangsrechnungList[0].adrID, 4);
    EXPECT_EQ(gEingangsrechnungList[0].adrNoID, "Frei GmbH||||||");
    // With both stored, the list shows the supplier from the address table and not the free text.
    EXPECT_EQ(gui::GetGadgetItemText(GAD_EINGANGSRECHNUNG_LIST, 0, 7), "Schmidt, Eva");
}

// The bar separates the fields in the stored address, so "A|B" as a name would shift the fields
// behind it by one when the text is split again.
TEST_F(Eingangsrechnungen, ABarInAnAddressFieldAndAnAmountThatIsNoNumberAreRefused) {
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Das Zeichen | ist in den Adressfeldern nicht erlaubt!", gui::ID_OK);
    responder.ExpectMessage("Hinweis", "Bitte geben Sie einen gültigen Betrag ein!", gui::ID_OK);
    DriveModalSteps([] { EditEingangsrechnung(0); },
                    {InWindowStep([] { ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_ADRESSE_EINGEBEN); }),
                     InDialog([] {
                         gui::SetGadgetText(GAD_LA_NAME, "A|B");
                         ClickGadget(WIN_ADRESSE_INPUT, GAD_LA_UEBERNEHMEN);
                     }),
                     InDialog([] {   // still open after the hint
                         ClickGadget(WIN_ADRESSE_INPUT, GAD_LA_ABBRECHEN);
                     }),
                     InWindowStep([] {
                         gui::SetGadgetText(GAD_ER_RENR, "E-9");
                         // The refused save leaves the invoice window open, which is why another
                         // step has to close it. The count of 0 confirms that no row was written.
                         gui::SetGadgetText(GAD_ER_NETTO, "zwölf");
                         ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_SPEICHERN);
                     }),
                     InWindowStep([] { ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_SCHLIESSEN); })},
                    CloseAll);
    EXPECT_EQ(Count("Rechnungen_In"), 0);
}

// The document is imported before the row is written, so a failing row would leave an archive
// entry and a file that no invoice refers to. Both must be gone after the failure, and the retry
// must import the document exactly once.
TEST_F(Eingangsrechnungen, AFailedRowWriteRemovesTheImportedDocumentAndARetryImportsOnce) {
    const std::string file = dir_ + "/rechnung.pdf";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the window reads it.
    std::ofstream(file) << "%PDF-1.3 Rechnung";
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER kaputt BEFORE INSERT ON Rechnungen_In "
                               "BEGIN SELECT RAISE(ABORT, 'Platte voll'); END;"));
    ScriptedResponder responder;
    // One file choice is scripted for two saves: the window has to remember the chosen file after
    // the failure.
    responder.ExpectOpenFile("Rechnungsdatei auswählen", file);
    responder.ExpectMessage("DB Fehler", "Platte voll", gui::ID_OK);
    DriveModalSteps([] { EditEingangsrechnung(0); },
                    {InWindowStep([] {
                         gui::SetGadgetText(GAD_ER_RENR, "E-5");
                         ClickCanvasAt(WIN_EINGANGSRECHNUNG, GAD_ER_DOKUMENT, 190, gui::ET_LEFT_CLICK);
                     }),
                     InWindowStep([] { ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_SPEICHERN); }),
                     InWindowStep([this] {
                         EXPECT_EQ(Count("Dok_Archiv"), 0);
                         EXPECT_EQ(StoredFiles(), 0);
                         // Removing the trigger while the window is still open lets the same
                         // window save again. If this ASSERT fails, it leaves just this step, and
                         // the click below is skipped.
                         ASSERT_TRUE(DB_Update(gDB, "DROP TRIGGER kaputt;"));
                         ClickGadget(WIN_EINGANGSRECHNUNG, GAD_ER_SPEICHERN);
                     })},
                    CloseAll);
    EXPECT_EQ(Count("Dok_Archiv"), 1);
    EXPECT_EQ(StoredFiles(), 1);
    ASSERT_EQ(gEingangsrechnungList.size(), 1u);
    EXPECT_GT(gEingangsrechnungList[0].archivID, 0);
    // The archive ID must be the same in memory and in the row, or the list would point to another
    // document until the next load.
    EXPECT_EQ(Stored("archivID", gEingangsrechnungList[0].ID), std::to_string(gEingangsrechnungList[0].archivID));
}

// E-1 has archive ID 0 and E-2 has 77, so just the second delete may ask about a document. The
// return value is 1 when the invoice was deleted and 0 when it was not.
TEST_F(Eingangsrechnungen, DeletingAsksAndOffersTheDocumentOnlyWhenThereIsOne) {
    AddIncoming(1, "E-1", 20270301);
    AddIncoming(2, "E-2", 20270302, 0, "", 0, 77);
    LoadEingangsrechnungen(nullptr);
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen?", "endgültig gelöscht", gui::ID_NO);
    // The invoice is looked up again for each call, because a pointer into the list may no longer
    // be valid after a delete.
    EXPECT_EQ(DeleteEingangsrechnung(FindEingangsrechnung(1)), 0);
    EXPECT_EQ(Count("Rechnungen_In"), 2);
    responder.ExpectMessage("Löschen?", "", gui::ID_YES);
    EXPECT_EQ(DeleteEingangsrechnung(FindEingangsrechnung(1)), 1);
    responder.ExpectMessage("Löschen?", "", gui::ID_YES);
    // "Nein" here refers to the document alone; the invoice itself is still deleted and the call
    // returns 1.
    responder.ExpectMessage("Dokument löschen", "Dokument im Archiv hinterlegt", gui::ID_NO);
    EXPECT_EQ(DeleteEingangsrechnung(FindEingangsrechnung(2)), 1);
    EXPECT_EQ(Count("Rechnungen_In"), 0);
    // Null, as for an invoice that is not in the list, returns 0 without a question.
    EXPECT_EQ(DeleteEingangsrechnung(nullptr), 0);
}

}  // namespace
