// The income-surplus report: rows, totals and geometry read back from the PDF, the period and the
// filters, recurring incoming invoices, page breaks, and the dialog with its file handling.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/numbers/gadgets_dunning.h"
#include "core/numbers/windows.h"
#include "file_bytes.h"
#include "file_modes_obeyed.h"
#include "invoicing/euer.h"
#include "invoicing_fixture.h"
#include "modal_steps.h"
#include "no_desktop_opener.h"
#include "pdf_text.h"
#include "platform/process/process.h"
#include "scoped_locale.h"
#include "scripted_responder.h"
#include "widgets/select_gadget.h"

namespace {

// Fills a test database with invoices, dunning letters and incoming invoices, builds the
// income-surplus report for a period, saves it as a PDF and compares the words read back from that
// file with the expected rows, totals and positions. Most checks therefore see what a reader of
// the PDF would see, not the report's inner data. Test data has to be stored before Report() runs;
// each call overwrites the same file and the page count. The derived dialog fixture takes the same
// path through the real window, with scripted answers to the file and message boxes. The period
// globals are shared with the program, so they are saved and put back around each test.
class Euer : public InvoicingDatabase {
protected:
    // The base creates the database and the directory the rest relies on. A fatal assertion in it
    // leaves just that function, so the failure has to be asked for here before going on.
    void SetUp() override {
        InvoicingDatabase::SetUp();
        if (HasFatalFailure()) return;
        // Pins today to 2 April 2026, so that "last month" is March 2026 whenever the tests run.
        clk::SetManualDate(clk::MakeDate(2026, 4, 2));
        savedFrom_ = gPeriodFrom;
        savedTo_ = gPeriodTo;
        pdfFile_ = dir_ + "/euer.pdf";
    }
    void TearDown() override {
        gPeriodFrom = savedFrom_;
        gPeriodTo = savedTo_;
        InvoicingDatabase::TearDown();
    }
    // Amounts are in cents and dates are numbers of the form yyyymmdd: net 5000 at rate 19 goes
    // with gross 5950. The gross is stored as given, not worked out. An interval of 0 months means
    // a single invoice, an end of 0 a series without end. The bound values follow the column list,
    // whose order differs from that of the parameters.
    void AddIncoming(int64_t id, const std::string& renr, int64_t date, int64_t net, int64_t rate, int64_t gross,
                     int64_t interval = 0, int64_t end = 0, const std::string& kst = "", int64_t adrID = 0,
                     const std::string& bezeichnung = "", const std::string& adrNoID = "") {
        ASSERT_TRUE(DB_Update(gDB,
                              "INSERT INTO Rechnungen_In (ID, renr, datumISO, adrID, bezeichnung, netto, mwst, brutto, "
                              "projID, archivID, drIntervallMonat, drEndDatumISO, kst, adrNoID) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?);",
                              {id, renr, date, adrID, bezeichnung, net, rate, gross, interval, end, kst, adrNoID}))
            << DB_ErrorText();
    }
    // Writes the report of start..end and reads its lines back.
    std::vector<PdfLine> Report(int64_t start, int64_t end, const EuerAuswahl& auswahl = {}) {
        // A null document means the report could not be built. The empty result then lets the
        // calling test fail on its own comparisons instead of crashing.
        pdf::DocumentPtr doc = BuildEuerDocument(auswahl, start, end);
        EXPECT_TRUE(doc);
        if (!doc) return {};
        std::string reason;
        EXPECT_TRUE(pdf::PdfSaveToFile(*doc, pdfFile_, reason)) << reason;
        return GroupPdfLines(ReadPdfWords(pdfFile_, &pages_));
    }
    // Matches the whole line, not a part of it, and returns the first hit. The pointer leads into
    // the given vector: keep that vector alive while using it. With a temporary, as in
    // Find(Report(...), ...), the result is good for a null test within the same statement and no
    // longer.
    static const PdfLine* Find(const std::vector<PdfLine>& lines, const std::string& text) {
        for (const PdfLine& l : lines)
            if (l.text == text) return &l;
        return nullptr;
    }
    static std::vector<std::string> Texts(const std::vector<PdfLine>& lines) {
        std::vector<std::string> out;
        for (const PdfLine& l : lines) out.push_back(l.text);
        return out;
    }
    // The body rows: the lines between the column heads and the totals' rule.
    static std::vector<std::string> Body(const std::vector<PdfLine>& lines) {
        // Without the column heads the result is empty, just as for a period without rows, so a
        // test that expects no rows should check the totals as well. Rows after a page break are
        // still collected, because collecting ends at the totals' heads and not at the end of a
        // page.
        std::vector<std::string> out;
        bool in = false;
        for (const PdfLine& l : lines) {
            if (l.text == "Rechnung Einnahmen Ausgaben Datum") {
                in = true;
                continue;
            }
            if (l.text == "Einnahmen Ausgaben Summe") break;
            if (in) out.push_back(l.text);
        }
        return out;
    }
    int64_t savedFrom_ = 0, savedTo_ = 0;
    std::string pdfFile_;
    // Page count of the latest Report() call.
    int pages_ = 0;
};

// Each word lies inside the cell it was written to (±0.5 mm): x within its column, y within the row.
void ExpectInCells(const PdfLine& line, double rowTop, const std::vector<std::pair<double, double>>& columns) {
    // Rows are 4 mm high, so with the tolerance a row at 31 accepts words from 30.5 to 35.5. A
    // word has to fit into one column as a whole; one that starts in a column and runs on into the
    // next fails, which is how text too wide for its cell shows up.
    for (const PdfWord& w : line.words) {
        EXPECT_GE(w.top, rowTop - 0.5) << w.text;
        EXPECT_LE(w.bottom, rowTop + 4 + 0.5) << w.text;
        bool inside = false;
        for (auto [from, to] : columns) inside = inside || (w.left >= from - 0.5 && w.right <= to + 0.5);
        EXPECT_TRUE(inside) << w.text << " at " << w.left << ".." << w.right;
    }
}

// Left and right edges in millimetres. The rows use them for label, income, expenses and date; the
// totals put their balance into the last one.
const std::vector<std::pair<double, double>> kColumns = {{10, 75}, {75, 115}, {115, 155}, {155, 190}};

// Outgoing invoices come first, each followed by its letters, then the incoming ones. That is why
// ER-7 of 15 March stands below the letter of 20 March: the body as a whole is not sorted by date.
TEST_F(Euer, TheWorkedMonthGivesItsRowsTotalsAndGeometry) {
    // 100,00 net at 19 % gives the 119,00 of the first row.
    AddInvoice(1, "RE-1", 20260310, 10000, 19, 0, 0, RECHNUNG_BEZAHLT);
    AddLetter(1, 1, "1. Mahnung", 20260320, 20260327, 500);
    AddIncoming(7, "ER-7", 20260315, 5000, 19, 5950);
    const std::vector<PdfLine> lines = Report(20260301, 20260331);
    EXPECT_EQ(pages_, 1);
    EXPECT_EQ(Body(lines), (std::vector<std::string>{"RE-1 119,00 € 10.03.2026",
                                                     "Mahnung: 1. Mahnung 5,00 € 20.03.2026",
                                                     "ER-7 59,50 € 15.03.2026"}));
    const PdfLine* title = Find(lines, "EÜR");
    ASSERT_TRUE(title);
    EXPECT_GE(title->words[0].top, 4.0);
    EXPECT_LE(title->words[0].bottom, 14.0);
    const PdfLine* period = Find(lines, "Zeitraum: 01.03.2026 - 31.03.2026");
    ASSERT_TRUE(period) << ::testing::PrintToString(Texts(lines));
    // The period line is not bound to the columns and may use the full 210 mm width of the page.
    ExpectInCells(*period, 18, {{10, 210}});
    const PdfLine* heads = Find(lines, "Rechnung Einnahmen Ausgaben Datum");
    ASSERT_TRUE(heads);
    ExpectInCells(*heads, 26, kColumns);
    ExpectInCells(*Find(lines, "RE-1 119,00 € 10.03.2026"), 31, kColumns);
    // Letter rows are indented by 5 mm, so their first column starts at 15 instead of 10.
    ExpectInCells(*Find(lines, "Mahnung: 1. Mahnung 5,00 € 20.03.2026"), 35, {{15, 75}, {75, 115}, {115, 155}, {155, 190}});
    ExpectInCells(*Find(lines, "ER-7 59,50 € 15.03.2026"), 39, kColumns);
    // Totals: 124,00 in, 59,50 out; tax 19,00 less 9,50; net 64,50 - 9,50.
    const PdfLine* gross = Find(lines, "Gesamt brutto: 124,00 € 59,50 € 64,50 €");
    ASSERT_TRUE(gross) << ::testing::PrintToString(Texts(lines));
    ExpectInCells(*gross, 56, kColumns);
    // The fee of 5,00 is part of the 124,00 gross but carries no tax, so the income side shows
    // just the 19,00 of RE-1.
    const PdfLine* tax = Find(lines, "Steuer gesamt: 19,00 € - 9,50 € 9,50 €");
    ASSERT_TRUE(tax);
    ExpectInCells(*tax, 64, kColumns);
    const PdfLine* net = Find(lines, "Gesamt netto: 55,00 €");
    ASSERT_TRUE(net);
    ExpectInCells(*net, 72, kColumns);
}

// A period without invoices still gives a complete document; it is neither refused nor left
// without its totals block.
TEST_F(Euer, AnEmptyPeriodGivesZeroTotals) {
    const std::vector<PdfLine> lines = Report(20260301, 20260331);
    EXPECT_TRUE(Body(lines).empty());
    EXPECT_TRUE(Find(lines, "Gesamt brutto: 0,00 € 0,00 € 0,00 €"));
    EXPECT_TRUE(Find(lines, "Steuer gesamt: 0,00 € - 0,00 € 0,00 €"));
    EXPECT_TRUE(Find(lines, "Gesamt netto: 0,00 €"));
}

TEST_F(Euer, RowsBeyondTheBreakLineContinueAtTheTopOfTheNextPage) {
    // The first row is at 31 mm and each takes 4 mm, so row 61 starts at 31 + 60 * 4 = 271 and is
    // the last on page 1. Row 62 would start at 275 and goes to the top of page 2 instead. 70 rows
    // are enough to pass that point.
    for (int i = 1; i <= 70; ++i) AddInvoice(i, "RE-" + std::to_string(i), 20260310, 100, 0);
    for (const char* name : kTestLocales) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        // A locale that is not installed fails the test. Going on would repeat the run under the
        // previous locale and prove nothing.
        ASSERT_TRUE(locale.Active()) << name << " is not generated on this machine";
        // Start and end are the same day, which also shows that both ends of the period are
        // included.
        const std::vector<PdfLine> lines = Report(20260310, 20260310);
        EXPECT_EQ(pages_, 2);
        const PdfLine* row61 = Find(lines, "RE-61 1,00 € 10.03.2026");
        const PdfLine* row62 = Find(lines, "RE-62 1,00 € 10.03.2026");
        ASSERT_TRUE(row61 && row62);
        EXPECT_EQ(row61->page, 1);
        ExpectInCells(*row61, 31 + 60 * 4, kColumns);
        EXPECT_EQ(row62->page, 2);
        // The next page repeats neither title nor column heads: its first row starts at 0.
        ExpectInCells(*row62, 0, kColumns);
        EXPECT_TRUE(Find(lines, "RE-70 1,00 € 10.03.2026"));
        EXPECT_TRUE(Find(lines, "Gesamt brutto: 70,00 € 0,00 € 70,00 €"));
        EXPECT_TRUE(Find(lines, "Gesamt netto: 70,00 €"));
        const std::vector<PdfPageSize> sizes = ReadPdfPageSizes(pdfFile_);
        ASSERT_EQ(sizes.size(), 2u);
        for (const PdfPageSize& size : sizes) {   // A4, the next page as the first
            // PDF points: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89.
            EXPECT_NEAR(size.width, 595.28, 0.01);
            EXPECT_NEAR(size.height, 841.89, 0.01);
        }
    }
}

// A German locale makes the C library's number formatting write a decimal comma, which PDF syntax
// does not allow in coordinates. The data touches many paths at once: a fee, amounts with odd
// cents, a recurring invoice, detail lines and page breaks.
TEST_F(Euer, UnderTheGermanLocaleTheReportHasTheSameBytesAsUnderC) {
    AddInvoice(1, "RE-1", 20260310, 10000, 19, 0, 0, RECHNUNG_BEZAHLT);
    AddLetter(1, 1, "1. Mahnung", 20260320, 20260327, 250);
    for (int i = 2; i <= 80; ++i) AddInvoice(i, "RE-" + std::to_string(i), 20260311, 1234, 7);
    // The series starts on 31 January and repeats monthly, so what falls into March is its
    // occurrence of the 28th, not the stored invoice itself.
    AddIncoming(7, "ER-7", 20260131, 5000, 19, 5950, 1, 0, "", 0, "Miete", "Muster GmbH|Meier|Eva|Weg 1|12345|Ort|DE");
    EuerAuswahl details;
    details.details = true;
    std::string written[2];
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(kTestLocales[k]);
        ScopedLocale locale(kTestLocales[k]);
        ASSERT_TRUE(locale.Active()) << kTestLocales[k] << " is not generated on this machine";
        EXPECT_TRUE(Find(Report(20260301, 20260331, details), "Mahnung: 1. Mahnung 2,50 € 20.03.2026"));
        EXPECT_EQ(pages_, 3);
        written[k] = ReadBytes(pdfFile_);
    }
    // Two unreadable files would both come back empty and count as equal.
    ASSERT_FALSE(written[0].empty());
    // Compared inside EXPECT_TRUE so that a difference does not print two whole PDF files.
    EXPECT_TRUE(written[0] == written[1]) << "the files differ";
}

// The open invoice would add 238,00 and its letter 5,00. With paid invoices only, both leave the
// rows and the totals, which gives 100,00 - 10,00 = 90,00. The incoming invoice stays, as that
// filter concerns outgoing ones.
TEST_F(Euer, FiltersDecideWhatIsShownAndCounted) {
    AddInvoice(1, "PAID", 20260305, 10000, 0, 0, 0, RECHNUNG_BEZAHLT);
    AddInvoice(2, "OPEN", 20260306, 20000, 19, 0, 0, RECHNUNG_OFFEN);
    AddLetter(1, 2, "1. Mahnung", 20260307, 20260314, 500);
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Rechnungen SET kst='büro' WHERE ID=1;"));
    AddIncoming(1, "ER-1", 20260308, 1000, 0, 1000, 0, 0, "Büro");

    EuerAuswahl paidOnly;
    paidOnly.nurBezahlte = true;
    std::vector<PdfLine> lines = Report(20260301, 20260331, paidOnly);
    EXPECT_EQ(Body(lines), (std::vector<std::string>{"PAID 100,00 € 05.03.2026", "ER-1 10,00 € 08.03.2026"}));
    EXPECT_TRUE(Find(lines, "Gesamt brutto: 100,00 € 10,00 € 90,00 €"));

    // A fresh selection, so the paid filter is off again and the cost centre alone decides. PAID
    // is dropped for its lower-case name, which shows that outgoing and incoming invoices are
    // filtered by the same exact comparison.
    EuerAuswahl buero;   // names compared exactly: "büro" is another cost centre
    buero.kostenstellen = {"Büro"};
    lines = Report(20260301, 20260331, buero);
    EXPECT_EQ(Body(lines), (std::vector<std::string>{"ER-1 10,00 € 08.03.2026"}));
}

// The letters alternate between the two invoices in both ID and date, so a report that listed them
// in stored order would mix them up. An invoice repeated for each of its letters would show in the
// rows and raise the total above 10 + 1 + 3 + 20 + 2 + 4 = 40.
TEST_F(Euer, EachInvoiceIsListedOnceWithItsOwnFees) {
    AddInvoice(1, "A", 20260310, 1000, 0);
    AddInvoice(2, "B", 20260310, 2000, 0);
    AddLetter(1, 1, "M1", 20260311, 20260318, 100);
    AddLetter(2, 2, "M2", 20260312, 20260319, 200);
    AddLetter(3, 1, "M3", 20260313, 20260320, 300);
    AddLetter(4, 2, "M4", 20260314, 20260321, 400);
    const std::vector<PdfLine> lines = Report(20260301, 20260331);
    EXPECT_EQ(Body(lines), (std::vector<std::string>{
                               "A 10,00 € 10.03.2026", "Mahnung: M1 1,00 € 11.03.2026", "Mahnung: M3 3,00 € 13.03.2026",
                               "B 20,00 € 10.03.2026", "Mahnung: M2 2,00 € 12.03.2026", "Mahnung: M4 4,00 € 14.03.2026"}));
    EXPECT_TRUE(Find(lines, "Gesamt brutto: 40,00 € 0,00 € 40,00 €"));
}

TEST_F(Euer, RecurringIncomingInvoicesRepeatWithinThePeriod) {
    struct Case {
        const char* name;
        int64_t date, interval, end;
        std::vector<std::string> expected;
    };
    // Monthly dates are counted on from the previous occurrence: 31 January is cut to 28 February,
    // and March then gives the 28th, not the 31st. An end of 15 March cuts off that last one. The
    // quarterly series of 15 November 2025 lies before the period and reaches it once, on 15
    // February; the next would be 15 May.
    const std::vector<Case> cases = {
        {"monthly", 20260131, 1, 0, {"S 1,00 € 31.01.2026", "S 1,00 € 28.02.2026", "S 1,00 € 28.03.2026"}},
        {"ended", 20260131, 1, 20260315, {"S 1,00 € 31.01.2026", "S 1,00 € 28.02.2026"}},
        {"quarterly from before", 20251115, 3, 0, {"S 1,00 € 15.02.2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share invoice ID 1, so the row of the previous case has to go first.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Rechnungen_In;"));
        AddIncoming(1, "S", c.date, 100, 0, 100, c.interval, c.end);
        EXPECT_EQ(Body(Report(20260101, 20260331)), c.expected);
    }
}

TEST_F(Euer, StoredInvoicesAndOccurrencesOfSeriesFollowEachOtherDayByDay) {
    // A series from before the period, one that starts in it, and stored invoices between them; on a
    // shared day the stored invoice comes first, then the lower ID.
    AddIncoming(7, "A", 20251215, 100, 0, 100, 1);
    AddIncoming(3, "C", 20260110, 200, 0, 200, 1);
    AddIncoming(9, "B", 20260115, 300, 0, 300);
    AddIncoming(5, "E", 20260215, 500, 0, 500);
    AddIncoming(4, "D", 20260201, 400, 0, 400);
    AddIncoming(2, "F", 20260215, 600, 0, 600, 1, 20260301);
    EXPECT_EQ(Body(Report(20260101, 20260331)),
              (std::vector<std::string>{"C 2,00 € 10.01.2026", "B 3,00 € 15.01.2026", "A 1,00 € 15.01.2026",
                                        "D 4,00 € 01.02.2026", "C 2,00 € 10.02.2026", "F 6,00 € 15.02.2026",
                                        "E 5,00 € 15.02.2026", "A 1,00 € 15.02.2026", "C 2,00 € 10.03.2026",
                                        "A 1,00 € 15.03.2026"}));
}

// RE-1 has no address, and its detail line is still printed, as a bare dash. The free supplier is
// one text with its fields split by "|"; the line turns "Meier|Eva" into "Eva Meier", joins
// postcode and town, and leaves out the country.
TEST_F(Euer, DetailLinesNameTheAddressOrTheFreeSupplier) {
    AddInvoice(1, "RE-1", 20260310, 1000, 0);
    AddIncoming(2, "ER-2", 20260311, 1000, 0, 1000, 0, 0, "", 0, "Papier ", "Muster GmbH|Meier|Eva|Weg 1|12345|Ort|DE");
    EuerAuswahl details;
    details.details = true;
    const std::vector<PdfLine> lines = Report(20260301, 20260331, details);
    EXPECT_EQ(Body(lines), (std::vector<std::string>{"RE-1 10,00 € 10.03.2026", "-", "ER-2 Papier 10,00 € 11.03.2026",
                                                     "- Muster GmbH, Eva Meier, Weg 1, 12345 Ort"}));
}

// Addresses are found by ID whether the IDs are dense or far apart; of two records with one ID the
// first counts, as everywhere else.
TEST_F(Euer, DetailLinesNameTheFirstAddressOfTheirID) {
    // The second base does not fit into 32 bits, so an ID narrowed on its way to the lookup would
    // miss its address.
    for (const int64_t base : {int64_t{10}, int64_t{5000000000}}) {
        SCOPED_TRACE(base);
        // Addresses are emptied along with the invoices below, because each round uses the same
        // invoice IDs and expects just its own records.
        gAdressList.clear();
        AddAddress(base + 1, "Zander", "Zoe");
        AddAddress(base + 2, "Bauer");
        AddAddress(base + 1, "Zweiter");
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Rechnungen;"));
        AddInvoice(1, "RE-1", 20260310, 1000, 0, base + 1);
        AddInvoice(2, "RE-2", 20260311, 1000, 0, base + 2);
        // No address has this ID. The report names the missing one in the detail line and keeps
        // the invoice.
        AddInvoice(3, "RE-3", 20260312, 1000, 0, base + 7);
        EuerAuswahl details;
        details.details = true;
        EXPECT_EQ(Body(Report(20260301, 20260331, details)),
                  (std::vector<std::string>{"RE-1 10,00 € 10.03.2026", "- Zander, Zoe", "RE-2 10,00 € 11.03.2026",
                                            "- Bauer", "RE-3 10,00 € 12.03.2026",
                                            "- Adresse [" + std::to_string(base + 7) + "] konnte nicht gefunden werden"}));
    }
}

// The invoice page and the report may show different periods at the same time. The page's list is
// filled with January 2025 and must still hold it after a report on March 2026 has been written.
TEST_F(Euer, TheReportReadsItsPeriodFromTheDatabaseAndLeavesThePageListsAlone) {
    AddInvoice(1, "RE-MAERZ", 20260310, 1000, 0);
    AddInvoice(2, "RE-JAN", 20250110, 1000, 0);
    SelectPeriod(PERIOD_BENUTZERDEFINIERT);
    gPeriodFrom = 20250101;
    gPeriodTo = 20250131;
    LoadRechnungList();   // the page shows January 2025
    ASSERT_EQ(gRechnungList.size(), 1u);
    // The selection changes but the list is not loaded again, so a report built from the list
    // would show RE-JAN.
    SelectPeriod(PERIOD_LETZTER_MONAT);
    int64_t start = 0, end = 0;
    ASSERT_TRUE(GetEuerZeitraum(PERIOD_LETZTER_MONAT, 20260402, start, end));
    EXPECT_EQ(Body(Report(start, end)), (std::vector<std::string>{"RE-MAERZ 10,00 € 10.03.2026"}));
    ASSERT_EQ(gRechnungList.size(), 1u);
    EXPECT_EQ(gRechnungList[0].renr, "RE-JAN");
    // For "all", the start is the date of the oldest invoice, here 10 January 2025, and the end is
    // the day passed in.
    ASSERT_TRUE(GetEuerZeitraum(PERIOD_ALLE, 20260402, start, end));
    EXPECT_EQ(start, 20250110);
    EXPECT_EQ(end, 20260402);
}

TEST_F(Euer, AFailedReadShowsItsErrorAndWritesNothing) {
    AddInvoice(1, "RE-1", 20260310, 1000, 0);
    // With the table renamed, reading the incoming invoices fails while the outgoing ones can
    // still be read. The result has to be no document at all, not a report with one side missing.
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Rechnungen_In RENAME TO Rechnungen_In_weg;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Eingangsrechnungen konnten nicht geladen werden!", gui::ID_OK);
    EXPECT_FALSE(BuildEuerDocument({}, 20260301, 20260331));
}

// Runs the report through its window. The desktop opener is replaced by one that notes the path
// and reports success, so no viewer starts and opened_ tells which files would have been shown.
class EuerDialog : public Euer {
protected:
    void SetUp() override {
        Euer::SetUp();
        if (HasFatalFailure()) return;
        savedOpener_ = proc::SetDesktopOpener([this](const std::string& path) {
            opened_.push_back(path);
            return true;
        });
        // The dialog is given no dates by the tests; it works on the period selected here, March
        // 2026.
        SelectPeriod(PERIOD_BENUTZERDEFINIERT);
        gPeriodFrom = 20260301;
        gPeriodTo = 20260331;
    }
    void TearDown() override {
        // The replacement holds a pointer to this fixture, so it has to be taken out before the
        // fixture is gone.
        proc::SetDesktopOpener(savedOpener_);
        Euer::TearDown();
    }
    // Opens the dialog, sets the options, clicks "EÜR erstellen" and closes it.
    void CreateThroughDialog(bool details = false) {
        // The dialog runs modally, so its steps are handed over before it opens. Closing is a step
        // of its own after creating. The last function closes the window if the steps do not get
        // that far, as the modal call would otherwise not return.
        DriveModalSteps([] { OpenEuerDialog(); },
                        {InWindow(WIN_EUER, "EÜR Daten erfassen", 1,
                                  [details] {
                                      EXPECT_EQ(SelectGadget_GetText(GAD_EUER_KST), "Alle Kostenstellen");
                                      gui::SetGadgetState(GAD_EUER_DETAILS, details ? 1 : 0);
                                      ClickGadget(WIN_EUER, GAD_EUER_CREATE);
                                  }),
                         [] {
                             ClickGadget(WIN_EUER, GAD_EUER_CLOSE);
                             return true;
                         }},
                        [] { CloseBox(WIN_EUER); });
    }
    proc::DesktopOpener savedOpener_;
    std::vector<std::string> opened_;
};

TEST_F(EuerDialog, TheChosenNameGetsItsEndingAndTheFileOpens) {
    AddInvoice(1, "RE-1", 20260310, 10000, 19);
    {
        ScriptedResponder responder;
        // The blanks around the name are to be trimmed before ".pdf" is added; the path expected
        // below has neither.
        responder.ExpectSaveFile("EÜR speichern", " " + dir_ + "/bericht ");
        CreateThroughDialog();
    }
    ASSERT_EQ(opened_, std::vector<std::string>{dir_ + "/bericht.pdf"});
    EXPECT_EQ(Body(GroupPdfLines(ReadPdfWords(dir_ + "/bericht.pdf"))),
              (std::vector<std::string>{"RE-1 119,00 € 10.03.2026"}));
    {   // an existing file is replaced only after the question; ".PDF" stays as it is
        std::filesystem::copy_file(dir_ + "/bericht.pdf", dir_ + "/B.PDF");
        ScriptedResponder responder;
        // ".PDF" counts as the ending. Were ".pdf" added, the name would be B.PDF.pdf, which does
        // not exist, and the question about overwriting would not come.
        responder.ExpectSaveFile("EÜR speichern", dir_ + "/B.PDF");
        responder.ExpectMessage("Datei überschrieben?", "Soll diese überschrieben werden?", gui::ID_NO);
        CreateThroughDialog();
    }
    // Still the one from the first part: after "No", nothing is opened.
    EXPECT_EQ(opened_.size(), 1u);
}

// Saved, but no program can show the PDF (no opener, or one that finds no program): a box says so and
// where the file lies, rather than nothing happening after the save.
TEST_F(EuerDialog, ASavedReportThatNoProgramShowsIsSaidSo) {
    AddInvoice(1, "RE-1", 20260310, 10000, 19);
    for (const auto kind : {NoDesktopOpener::NONE_ON_PATH, NoDesktopOpener::FINDS_NO_PROGRAM}) {
        SCOPED_TRACE(kind == NoDesktopOpener::NONE_ON_PATH ? "no opener" : "the opener ends with 3");
        // Takes the place of the recording opener for this round, which is why opened_ stays empty
        // at the end.
        NoDesktopOpener noOpener(kind, dir_ + "/opener" + std::to_string(kind));
        // A name for each kind, so that the second round does not meet the first one's file and
        // the question about replacing it.
        const std::string file = dir_ + "/bericht" + std::to_string(kind) + ".pdf";
        ScriptedResponder responder;
        responder.ExpectSaveFile("EÜR speichern", file);
        responder.ExpectMessage("Fehler",
                                "Die EÜR wurde gespeichert, konnte aber nicht angezeigt werden, weil kein passendes "
                                "Programm gestartet werden konnte.\r\r" + file,
                                gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
        CreateThroughDialog();
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    EXPECT_TRUE(opened_.empty());
}

TEST_F(EuerDialog, ChosenAddressesNarrowTheReportUntilTheSelectionIsCleared) {
    AddInvoice(1, "RE-A", 20260310, 1000, 0, 3);
    AddInvoice(2, "RE-B", 20260311, 1000, 0, 5);
    AddInvoice(3, "RE-C", 20260312, 1000, 0, 7);
    AddAddress(3, "Adler");
    AddAddress(5, "Berger");
    AddAddress(7, "Conrad");
    std::string chosenText, clearedText;
    ScriptedResponder responder;
    responder.ExpectSaveFile("EÜR speichern", dir_ + "/auswahl.pdf");
    // The order matters: choose two addresses, create the report, then clear the selection with a
    // right click. The file is written while the selection holds, so clearing it later changes the
    // dialog's text but not the PDF.
    DriveModalSteps([] { OpenEuerDialog(); },
                    {InWindow(WIN_EUER, "EÜR Daten erfassen", 1,
                              [] { ClickCanvasAt(WIN_EUER, GAD_EUER_ADRESSEN, 240, gui::ET_LEFT_CLICK); }),
                     InWindow(WIN_ADRESSE_CHOOSER, "Adresse auswählen", 2,
                              [] {
                                  for (int row = 0; row < gui::CountGadgetItems(GAD_ADRESSE_CHOOSER_LIST); ++row) {
                                      // Rows are picked by the address ID they carry, so the test
                                      // does not depend on how the chooser sorts them.
                                      const int64_t adrID = gui::GetGadgetItemData(GAD_ADRESSE_CHOOSER_LIST, row);
                                      if (adrID == 3 || adrID == 7)
                                          gui::SetGadgetItemState(GAD_ADRESSE_CHOOSER_LIST, row, gui::ITEM_CHECKED);
                                  }
                                  ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRESSE_CHOOSER_UEBERNEHMEN);
                              }),
                     InWindow(WIN_EUER, "EÜR Daten erfassen", 1,
                              [&] {
                                  chosenText = SelectGadget_GetText(GAD_EUER_ADRESSEN);
                                  ClickGadget(WIN_EUER, GAD_EUER_CREATE);
                              }),
                     [] {
                         ClickCanvasAt(WIN_EUER, GAD_EUER_ADRESSEN, 240, gui::ET_RIGHT_CLICK);
                         return true;
                     },
                     [&] {
                         clearedText = SelectGadget_GetText(GAD_EUER_ADRESSEN);
                         CloseBox(WIN_EUER);
                         return true;
                     }},
                    [] {
                        // The chooser lies on top of the dialog and is closed first.
                        CloseBox(WIN_ADRESSE_CHOOSER);
                        CloseBox(WIN_EUER);
                    });
    EXPECT_EQ(chosenText, "2 ausgewählt");
    EXPECT_EQ(clearedText, "Alle Adressen");
    EXPECT_EQ(Body(GroupPdfLines(ReadPdfWords(dir_ + "/auswahl.pdf"))),
              (std::vector<std::string>{"RE-A 10,00 € 10.03.2026", "RE-C 10,00 € 12.03.2026"}));
}

// The folder is read-only, but the file in it could still be written in place. The expected
// failure thus shows that saving needs a new entry in the folder, and that the old content is not
// touched until the new file is complete.
TEST_F(EuerDialog, AFailedWriteKeepsTheExistingFileAndOpensNothing) {
    const std::string folder = dir_ + "/nur_lesen";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/alt.pdf";
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // folder is locked.
    std::ofstream(file) << "alter Inhalt";
    chmod(folder.c_str(), 0555);
    {
        ScriptedResponder responder;
        responder.ExpectSaveFile("EÜR speichern", file);
        responder.ExpectMessage("Datei überschrieben?", "", gui::ID_YES);
        responder.ExpectMessage("Fehler", "Die EÜR konnte nicht gespeichert werden!\r\r", gui::ID_OK);
        // The superuser may write everywhere: the attempt is held to the file modes.
        FileModesObeyed modesObeyed;
        ASSERT_TRUE(modesObeyed.Active());
        CreateThroughDialog();
    }
    // Write permission comes back so that the folder's content can be removed after the test.
    chmod(folder.c_str(), 0755);
    EXPECT_TRUE(opened_.empty());
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "alter Inhalt");
    // Just alt.pdf is left: the failed attempt leaves no partial file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

}  // namespace
