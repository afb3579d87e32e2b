// Outgoing invoices: the period, loading with the dunning letters, the list's rows, sorts, groups and
// search, finding one invoice, and the tile of open invoices.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "activities/dashboard.h"
#include "core/int_date.h"
#include "invoicing_fixture.h"
#include "platform/gui/gui_draw.h"
#include "scripted_responder.h"

namespace {

// Checks the list of outgoing invoices from the database to the gadget: which period is loaded,
// how invoices and dunning letters become rows, and how sorting, grouping and searching change
// them. LoadRechnungList fills the global gRechnungList for the selected period, and the fill,
// sort and filter functions build the rows from it, so a load has to come before them. Row data
// tells the kinds of row apart: a positive invoice ID, a negative letter ID or 0 for a group.
// Single lookups and the dashboard tile are covered as well.
constexpr int64_t WHITE = gui::RGB(255, 255, 255);
constexpr int64_t TINT = gui::RGB(245, 245, 255);
constexpr int64_t GROUP = gui::RGB(220, 220, 250);
constexpr int64_t RED = gui::RGB(255, 0, 0);

TEST(InvoicePeriod, StepsBackWithTheDayCutAndLeavesTheFutureIn) {
    struct Case {
        int64_t entry, today, from, to;
    };
    // A day that the target month lacks is cut to its last day: one month before 31.03.2027 is
    // 28.02.2027, and in the leap year 2028 it is the 29th. A 0 means no bound on that side, so
    // invoices dated in the future stay in the relative periods.
    const Case cases[] = {
        {PERIOD_LETZTER_MONAT, 20270331, 20270228, 0},
        {PERIOD_LETZTER_MONAT, 20280331, 20280229, 0},       // leap year
        {PERIOD_LETZTE_3_MONATE, 20270531, 20270228, 0},
        {PERIOD_LETZTE_6_MONATE, 20270115, 20260715, 0},     // across the year end
        {PERIOD_LETZTE_12_MONATE, 20280229, 20270228, 0},
        {PERIOD_ALLE, 20270331, 0, 0},
        {PERIOD_BENUTZERDEFINIERT, 20270331, 20270101, 20270131},
    };
    for (const Case& c : cases) {
        // The two custom dates are passed for every entry, which shows that the other entries
        // ignore them.
        const InvoicePeriod period = InvoicePeriodFor(c.entry, c.today, 20270101, 20270131);
        EXPECT_EQ(period.from, c.from) << c.entry << " on " << c.today;
        EXPECT_EQ(period.to, c.to) << c.entry << " on " << c.today;
    }
}

class RechnungList : public InvoicingDatabase {
protected:
    // Loads with the present period and returns the IDs in list order, so one comparison covers
    // both the selection and the sorting.
    std::vector<int64_t> LoadedIDs() {
        LoadRechnungList();
        std::vector<int64_t> ids;
        for (const RechnungData& r : gRechnungList) ids.push_back(r.ID);
        return ids;
    }
};

TEST_F(RechnungList, LoadsTheInvoicesOfTheSelectedPeriodNewestFirst) {
    // Today is 31.03.2027.
    AddInvoice(1, "R-1", 20270227);
    // This is the lower bound itself, one month before today with the day cut to the 28th; R-1
    // lies one day earlier and drops out.
    AddInvoice(2, "R-2", 20270228);
    AddInvoice(3, "R-3", 20271231);   // in the future
    AddInvoice(4, "R-4", 20270131);
    AddInvoice(5, "R-5", 20270201);
    AddInvoice(6, "R-6", 20270101);
    SelectPeriod(PERIOD_LETZTER_MONAT);
    EXPECT_EQ(LoadedIDs(), (std::vector<int64_t>{3, 2}));
    SelectPeriod(PERIOD_ALLE);
    // Newest date first gives December, 28.02., 27.02., 01.02., 31.01. and 01.01.; the IDs follow
    // no such order.
    EXPECT_EQ(LoadedIDs(), (std::vector<int64_t>{3, 2, 1, 5, 4, 6}));
    SelectPeriod(PERIOD_BENUTZERDEFINIERT);
    gPeriodFrom = 20270101;
    gPeriodTo = 20270131;
    EXPECT_EQ(LoadedIDs(), (std::vector<int64_t>{4, 6}));   // both bounds in
    // A start after the end is not swapped; the period is simply empty.
    gPeriodFrom = 20270201;
    gPeriodTo = 20270101;
    EXPECT_TRUE(LoadedIDs().empty());
    // Twelve months before 29.02.2028 would be 29.02.2027, which does not exist, so the period
    // starts on the 28th and R-1 of the 27th stays out.
    clk::SetManualDate(clk::MakeDate(2028, 2, 29));
    SelectPeriod(PERIOD_LETZTE_12_MONATE);
    EXPECT_EQ(LoadedIDs(), (std::vector<int64_t>{3, 2}));   // from 28.02.2027
}

TEST_F(RechnungList, KeepsEveryInvoiceWithAllItsLettersAndListsThemInRedWithAlternatingRows) {
    // Two invoices of one day with letters of the first, the letters written in descending ID order.
    AddInvoice(7, "A", 20270310, 10000, 19, 0, 0, RECHNUNG_GEMAHNT);
    AddInvoice(3, "B", 20270310);
    AddInvoice(2, "C", 20270301);
    // Letter 9 is stored before letter 4, yet the record has to list them by ascending ID.
    AddLetter(9, 7, "2. Mahnung", 20270320, 20270401, 12345);
    AddLetter(4, 7, "1. Mahnung", 20270315, 20270325, 0);
    LoadRechnungList();
    ASSERT_EQ(gRechnungList.size(), 3u);
    EXPECT_EQ(gRechnungList[0].ID, 7);   // equal dates: the higher ID first
    ASSERT_EQ(gRechnungList[0].mahnungen.size(), 2u);
    EXPECT_EQ(gRechnungList[0].mahnungen[0].ID, 4);
    EXPECT_EQ(gRechnungList[0].mahnungen[1].betragText, "123,45");
    // Invoice 3 has the same date as invoice 7; letters have to be matched by invoice and must not
    // spill over to its neighbour.
    EXPECT_TRUE(gRechnungList[1].mahnungen.empty());

    FillRechnungList();
    ASSERT_EQ(Rows(), 5);
    // Letters follow their invoice and carry their ID negated, so letter 4 cannot be mistaken for
    // an invoice with the ID 4.
    const int64_t data[] = {7, -4, -9, 3, 2};
    // The colours alternate over the visible rows, letters included, and do not start anew with
    // each invoice.
    const int64_t back[] = {WHITE, TINT, WHITE, TINT, WHITE};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(RowData(row), data[row]) << row;
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_RECHNUNG_LIST, row, gui::COLOR_BACK), back[row]) << row;
    }
    EXPECT_EQ(gui::GetGadgetItemColor(GAD_RECHNUNG_LIST, 1, gui::COLOR_FRONT), RED);
    EXPECT_EQ(Cell(0, 9), "gemahnt");
    EXPECT_EQ(Cell(1, 1), "1. Mahnung");
    EXPECT_EQ(Cell(1, 2), "15.03.2027");
    EXPECT_EQ(Cell(1, 4), "5,00");
    // This letter has an amount of 0, which leaves the number empty and just the currency sign in
    // the cell.
    EXPECT_EQ(Cell(1, 6), " €");
    EXPECT_EQ(Cell(1, 9), "Fällig: 25.03.2027");
    EXPECT_EQ(Cell(2, 6), "123,45 €");
}

TEST_F(RechnungList, ShowsGrossAmountsByTheOneVatRule) {
    struct Case {
        int64_t net, rate;
        const char* net_text;
        const char* gross;
    };
    // The tax is rounded to whole cents and added to the net: 19 % of 333 cents is 63.27, so 63,
    // which makes 3,96. Negative amounts mirror this, and a rate below 0 adds no tax.
    const Case cases[] = {
        {10000, 19, "100,00 €", "119,00 €"}, {333, 19, "3,33 €", "3,96 €"}, {-333, 19, "-3,33 €", "-3,96 €"},
        {1005, 19, "10,05 €", "11,96 €"},   {500, 0, "5,00 €", "5,00 €"},    {100, 29, "1,00 €", "1,29 €"},
        {700, -5, "7,00 €", "7,00 €"},
    };
    int64_t id = 1;
    // The date number falls by one with each ID, so the newest-first load returns the invoices in
    // table order and a row can be compared with the case of the same index.
    for (const Case& c : cases) AddInvoice(id, "R-" + std::to_string(id), 20270301 - id, c.net, c.rate), ++id;
    LoadRechnungList();
    FillRechnungList();
    ASSERT_EQ(Rows(), 7);
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(Cell(row, 4), cases[row].net_text) << row;
        EXPECT_EQ(Cell(row, 5), std::to_string(cases[row].rate) + " %") << row;
        EXPECT_EQ(Cell(row, 6), cases[row].gross) << row;
    }
}

TEST_F(RechnungList, SortsByGrossAmountAndGroupsByTheFirstLetterOfTheSortedColumn) {
    AddAddress(11, "Müller");
    AddAddress(12, "Meyer", "Eva");
    AddInvoice(1, "R-1", 20270301, 1000, 0, 11);
    AddInvoice(2, "R-2", 20270302, 900, 0, 12);
    AddInvoice(3, "R-3", 20270303, 2000, 0, 0);
    LoadRechnungList();
    // Sorting refills the gadget itself, so no FillRechnungList call is needed here.
    SortRechnungList(GAD_RECHNUNG_LIST, 6, 0);
    // The amounts are compared as numbers; as texts "10,00 €" would come before "9,00 €".
    EXPECT_EQ(Cell(0, 6), "9,00 €");
    EXPECT_EQ(Cell(1, 6), "10,00 €");
    EXPECT_EQ(gRechnungSortColumn, 6);
    SortRechnungList(GAD_RECHNUNG_LIST, 0, 0);   // the icon column changes nothing
    // A sort request for another gadget must leave the invoice list's sort column alone.
    SortRechnungList(GAD_WARE_LIST, 1, 0);
    EXPECT_EQ(gRechnungSortColumn, 6);

    // Turns on group rows, which head the records sharing a first letter in the sorted column.
    gMarkListWCapital = 1;
    SortRechnungList(GAD_RECHNUNG_LIST, 3, 0);
    ASSERT_EQ(Rows(), 4);   // none, group M, Meyer, Müller
    EXPECT_EQ(RowData(0), 3);
    // A group row has 0 as its data, so it stands for neither an invoice nor a letter. Invoice 3
    // has no address and stands before the group without a heading of its own.
    EXPECT_EQ(RowData(1), 0);
    EXPECT_EQ(Cell(1, 3), "M");
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_EQ(gui::GetGadgetItemColor(GAD_RECHNUNG_LIST, 1, gui::COLOR_BACK), GROUP);
    EXPECT_EQ(Cell(2, 3), "Meyer, Eva");
    EXPECT_EQ(gui::GetGadgetItemColor(GAD_RECHNUNG_LIST, 2, gui::COLOR_BACK), TINT);   // groups do not alternate
    EXPECT_EQ(RowData(3), 1);
}

TEST_F(RechnungList, SearchesTheInvoiceTextsAndItsLetters) {
    AddAddress(11, "Schulz");
    AddProject(5, "Anbau West");
    AddInvoice(1, "R-100", 20270301, 1000, 19, 11);
    AddInvoice(2, "R-200", 20270302, 1000, 7);
    AddInvoice(3, "R-300", 20270303, 1000, 7, 0, 5);
    AddLetter(8, 2, "Letzte Erinnerung", 20270310, 20270320, 0);
    LoadRechnungList();
    // Collects the visible invoices: negative row data belongs to letters and 0 to group rows, so
    // both are skipped.
    auto shown = [this]() {
        std::vector<int64_t> ids;
        for (int row = 0; row < Rows(); ++row)
            if (RowData(row) > 0) ids.push_back(RowData(row));
        return ids;
    };
    // Just the first invoice has a rate of 19 %. The filter returns 0 while a search text is
    // active and 1 once it is empty.
    EXPECT_EQ(FilterRechnungList("19"), 0);
    EXPECT_EQ(shown(), (std::vector<int64_t>{1}));
    FilterRechnungList("schulz");
    EXPECT_EQ(shown(), (std::vector<int64_t>{1}));
    // The word stands in a letter of invoice 2; a hit there keeps the invoice itself visible.
    FilterRechnungList("erinnerung");
    EXPECT_EQ(shown(), (std::vector<int64_t>{2}));
    FilterRechnungList("anbau west");
    EXPECT_EQ(shown(), (std::vector<int64_t>{3}));
    FilterRechnungList("20.03.2027");   // the letter's due date
    EXPECT_EQ(shown(), (std::vector<int64_t>{2}));
    EXPECT_EQ(FilterRechnungList(""), 1);
    EXPECT_EQ(shown(), (std::vector<int64_t>{3, 2, 1}));
}

TEST_F(RechnungList, FindsInvoicesOutsideThePeriodAndNoneForAnUnknownID) {
    AddProject(4, "Umbau Nord");
    AddInvoice(1, "R-1", 20270330, 1000, 19, 0, 4);
    AddInvoice(2, "R-alt", 20200101, 2500, 7, 0, 4, RECHNUNG_BEZAHLT);
    AddInvoice(3, "R-0", 0);
    AddLetter(5, 2, "Mahnung", 20200201, 20200215, 0);
    SelectPeriod(PERIOD_LETZTER_MONAT);
    LoadRechnungList();
    ASSERT_EQ(gRechnungList.size(), 1u);
    // For a loaded invoice the pointer leads into gRechnungList itself, not to a copy.
    EXPECT_EQ(FindRechnung(1), &gRechnungList[0]);

    // This invoice lies outside the period, so it is fetched separately, complete with project
    // name and letters and with its texts formatted like those of the list: 25,00 plus 7 % is
    // 26,75.
    RechnungData* old = FindRechnung(2);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->renr, "R-alt");
    EXPECT_EQ(old->datumText, "01.01.2020");
    EXPECT_EQ(old->bruttoText, "26,75 €");
    EXPECT_EQ(old->statusText, "bezahlt");
    EXPECT_EQ(old->projektName, "Umbau Nord");
    ASSERT_EQ(old->mahnungen.size(), 1u);
    EXPECT_EQ(FindRechnung(2), old);   // kept until the next load

    EXPECT_EQ(FindRechnung(99), nullptr);
    EXPECT_EQ(FindRechnung(0), nullptr);
    // LoadRechnung answers an unknown ID with a record whose ID is 0, whereas FindRechnung returns
    // nullptr.
    EXPECT_EQ(LoadRechnung(99)->ID, 0);
    EXPECT_EQ(LoadRechnung(3)->datumText, "0");
}

TEST_F(RechnungList, AColumnAddedToTheInvoiceTableLeavesEveryDunningFigureRight) {
    // Columns before and after the joined ones, as a later version of the file may have.
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Rechnungen ADD COLUMN bemerkung TEXT;"));
    AddInvoice(7, "R-7", 20270310, 10000, 19, 3, 4, RECHNUNG_GEMAHNT);
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Rechnungen SET bemerkung='x' WHERE ID=7;"));
    // The numbers differ from field to field, so a value read from a wrong column cannot pass
    // unnoticed.
    ASSERT_TRUE(DB_Update(gDB,
                          "INSERT INTO mahnungen (ID, reID, bezeichnung, gebuehr, vorlageID, rank, createDateISO, "
                          "faelligZumISO, mahnBetrag, archivID, adrID, projID, docType, dmsZweig) "
                          "VALUES (21, 7, '2. Mahnung', '10 %', 31, 2, 20270320, 20270403, 119000, 41, 51, 61, 71, 81);"))
        << DB_ErrorText();
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE mahnungen ADD COLUMN notiz TEXT;"));
    SelectPeriod(PERIOD_ALLE);
    LoadRechnungList();
    ASSERT_EQ(gRechnungList.size(), 1u);
    std::unique_ptr<RechnungData> single = LoadRechnung(7);
    // The list load and the single load have to read the same values, so both records go through
    // the same checks.
    const RechnungData* loaded[] = {&gRechnungList[0], single.get()};
    for (const RechnungData* r : loaded) {
        EXPECT_EQ(r->ID, 7);
        EXPECT_EQ(r->renr, "R-7");
        EXPECT_EQ(r->adrID, 3);
        EXPECT_EQ(r->projID, 4);
        EXPECT_EQ(r->status, RECHNUNG_GEMAHNT);
        ASSERT_EQ(r->mahnungen.size(), 1u);
        const MahnungData& m = r->mahnungen[0];
        EXPECT_EQ(m.ID, 21);
        EXPECT_EQ(m.reID, 7);
        EXPECT_EQ(m.bezeichnung, "2. Mahnung");
        EXPECT_EQ(m.gebuehr, "10 %");
        EXPECT_EQ(m.vorlageID, 31);
        EXPECT_EQ(m.rank, 2);
        EXPECT_EQ(m.createDateISO, 20270320);
        EXPECT_EQ(m.faelligZumISO, 20270403);
        EXPECT_EQ(m.mahnBetrag, 119000);
        // 119000 cents are written without a thousands separator.
        EXPECT_EQ(m.betragText, "1190,00");
        EXPECT_EQ(m.archivID, 41);
        EXPECT_EQ(m.adrID, 51);
        EXPECT_EQ(m.projID, 61);
        EXPECT_EQ(m.docType, 71);
        EXPECT_EQ(m.dmsZweig, 81);
    }
}

TEST_F(RechnungList, AFailingLoadSaysSoAndLeavesTheListEmpty) {
    AddInvoice(1, "R-1", 20270330);
    LoadRechnungList();
    ASSERT_EQ(gRechnungList.size(), 1u);
    // The invoice table stays intact; losing the letters alone has to fail the load, as a list
    // without them would look complete.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE mahnungen;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Rechnungsdaten konnten nicht geladen werden!", 0);
    LoadRechnungList();
    // The invoice of the first load must be gone too, so that no outdated list remains on show.
    EXPECT_TRUE(gRechnungList.empty());
}

TEST_F(RechnungList, TheTileCountsTheOpenInvoicesAndIsAtLeast120PixelsWide) {
    DashboardItemData tile;
    tile.name = "Rechnungen";
    const int empty = PaintRechnungTile(tile);
    ASSERT_NE(empty, 0);
    EXPECT_GE(gui::ImageWidth(empty), 120);
    EXPECT_EQ(gui::ImageHeight(empty), 36);
    // The drawing counter has to be back at 0 once the tile is painted.
    EXPECT_EQ(gIsDrawing.load(), 0);
    // The tile counts the elements of rows, so empty ones are enough.
    tile.rows.resize(1000000);   // a count seven digits long widens the line
    const int many = PaintRechnungTile(tile);
    ASSERT_NE(many, 0);
    // If the empty tile is wider than 120 pixels, the long count has to widen it further. If it
    // stands at the minimum, the long line may still fit, so 120 is enough.
    EXPECT_GT(gui::ImageWidth(many), gui::ImageWidth(empty) > 120 ? gui::ImageWidth(empty) : 119);
    // The painted images belong to the caller, who has to free them.
    gui::FreeImage(empty);
    gui::FreeImage(many);
}

}  // namespace
