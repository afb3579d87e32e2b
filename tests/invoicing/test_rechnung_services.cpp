// The invoice services the invoice save and the quote conversion share: the unique number test, stock
// booking by goods item, the checked reading of quantities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "invoicing/rechnung_services.h"
#include "invoicing_fixture.h"

namespace {

class RechnungServices : public InvoicingDatabase {
protected:
    void AddWare(int64_t id, int64_t stock) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Waren VALUES (?, ?, 1000, 19, ?, '', 0);",
                              {id, "Ware " + std::to_string(id), stock}));
    }
    int64_t Stock(int64_t id) {
        EXPECT_TRUE(DB_Query(gDB, "SELECT menge FROM Waren WHERE ID=?;", {id}));
        EXPECT_TRUE(DB_NextRow(gDB));
        const int64_t stock = DB_GetInt(gDB, 0);
        DB_Finish(gDB);
        return stock;
    }
};

TEST_F(RechnungServices, NumberIsFreeUnlessAnotherInvoiceHasItInAnyCase) {
    AddInvoice(5, "RE-5", 20270301);
    AddInvoice(6, "Äpfel-1", 20270301);
    struct Case {
        const char* renr;
        int64_t ownID;
        int free;
    } cases[] = {
        {"re-5", 0, 0},      // new invoice, other case
        {"RE-5", 0, 0},
        {"re-5", 5, 1},      // renaming its own number
        {"RE-5", 6, 0},
        {"äPFEL-1", 0, 0},   // umlauts fold as well
        {"RE-6", 0, 1},
        {"O'Brien", 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(IsRechnungNrFree(c.renr, c.ownID), c.free) << c.renr << " " << c.ownID;
}

TEST_F(RechnungServices, FailingNumberQueryCountsAsTaken) {
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Rechnungen RENAME TO Rechnungen_alt;"));
    EXPECT_EQ(IsRechnungNrFree("R-1", 0), 0);
}

TEST_F(RechnungServices, StockMovesByWholeUnitsPerGoodsItem) {
    AddWare(1, 10);   // G
    AddWare(2, 10);   // H
    AddWare(3, -1);   // no stock kept
    AddWare(4, 3);
    bool booked = false;
    // A new invoice: 2.7 G and 1 of the untracked goods.
    ASSERT_TRUE(BookWarenBestand({{1, 2.7}, {3, 1}, {-1, 4}}, {}, booked));
    EXPECT_TRUE(booked);
    EXPECT_EQ(Stock(1), 8);
    EXPECT_EQ(Stock(3), -1);
    // Raised to 5: three more.
    ASSERT_TRUE(BookWarenBestand({{1, 5}}, {{1, 2.7}}, booked));
    EXPECT_EQ(Stock(1), 5);
    // Changed from G to H: G gets its 5 back, H gives 5.
    ASSERT_TRUE(BookWarenBestand({{2, 5}}, {{1, 5}}, booked));
    EXPECT_EQ(Stock(1), 10);
    EXPECT_EQ(Stock(2), 5);
    // Two positions of H, one deleted: only that one comes back.
    ASSERT_TRUE(BookWarenBestand({{2, 2}}, {{2, 2}, {2, 3}}, booked));
    EXPECT_EQ(Stock(2), 8);
    // Unchanged positions touch nothing.
    ASSERT_TRUE(BookWarenBestand({{2, 2}}, {{2, 2.4}}, booked));
    EXPECT_FALSE(booked);
    // Taking more than is there leaves 0, so the goods keep their stock keeping.
    ASSERT_TRUE(BookWarenBestand({{4, 5}}, {}, booked));
    EXPECT_EQ(Stock(4), 0);
}

TEST_F(RechnungServices, StoredQuantitiesOfAnInvoiceAreItsGoodsPositions) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Rechnung_Pos (reID, warenID, bezeichnung, menge, netto_cent, mwst) VALUES "
                               "(1, 7, 'G', 2.7, 100, 19), (1, -1, 'frei', 3, 100, 19), (2, 7, 'G', 9, 100, 19);"));
    std::vector<WarenMenge> list;
    ASSERT_TRUE(LoadRechnungWarenMengen(1, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].wareID, 7);
    EXPECT_DOUBLE_EQ(list[0].menge, 2.7);
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Rechnung_Pos RENAME TO Pos_alt;"));
    EXPECT_FALSE(LoadRechnungWarenMengen(1, list));
}

TEST_F(RechnungServices, ASaleIsBookedOnlyWhenTheStockHasIt) {
    AddWare(1, 3);
    AddWare(2, -1);   // no stock kept
    struct Case {
        std::vector<WarenMenge> now, before;
        int result;
        int64_t wareID, verfuegbar;
    };
    const Case cases[] = {
        {{{1, 3}}, {}, 1, 0, 0},
        {{{1, 2}, {1, 2}}, {}, 0, 1, 3},           // every position of the goods counts
        {{{1, 3.9}}, {}, 1, 0, 0},                 // whole units
        {{{1, 7}}, {{1, 4}}, 1, 0, 0},             // a saved position of 4 raised to 7 takes 3
        {{{1, 8}}, {{1, 4}}, 0, 1, 3},
        {{{1, 5}, {1, 1}}, {{1, 3}, {1, 3}}, 1, 0, 0},   // what another position gives back counts
        {{{2, 50}, {-1, 9}, {9, 1}}, {}, 1, 0, 0},  // untracked, free text and gone goods
    };
    for (const Case& c : cases) {
        WarenMangel mangel;
        EXPECT_EQ(CheckWarenBestand(c.now, c.before, mangel), c.result);
        if (c.result == 0) {
            EXPECT_EQ(mangel.wareID, c.wareID);
            EXPECT_EQ(mangel.verfuegbar, c.verfuegbar);
            EXPECT_EQ(WarenMangelText(mangel),
                      "Für die Ware [Ware 1] sind nicht mehr genügend Einheiten vorhanden!\r\r"
                      "Aktuell noch verfügbar: 3");
        }
    }
    // A sale, then its reversal: the stock is as it was.
    bool booked = false;
    ASSERT_TRUE(BookWarenBestand({{1, 3}}, {}, booked));
    EXPECT_EQ(Stock(1), 0);
    ASSERT_TRUE(BookWarenBestand({}, {{1, 3}}, booked));
    EXPECT_EQ(Stock(1), 3);
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Waren RENAME TO Waren_alt;"));
    WarenMangel mangel;
    EXPECT_EQ(CheckWarenBestand({{1, 1}}, {}, mangel), -1);
}

TEST_F(RechnungServices, QuantityTextsReadWithPointOrCommaAndNoMoreDecimalsThanAreStored) {
    struct Case {
        const char* text;
        int decimals;
        bool ok;
        double menge;
    } cases[] = {{"2,5", 2, true, 2.5},   {" 2.5 ", 2, true, 2.5}, {"3", 2, true, 3},        {"-1", 2, true, -1},
                 {"0", 2, true, 0},       {"0,33", 2, true, 0.33}, {"0,333", 2, false, 0},  {"0,333", 3, true, 0.333},
                 {"0,3333", 3, false, 0}, {"", 2, false, 0},       {"zwei", 2, false, 0},   {"2,5,1", 2, false, 0},
                 {"1.000,5", 2, false, 0}, {"2e3", 2, false, 0},   {"2,", 2, false, 0}};
    for (const Case& c : cases) {
        double menge = -99;
        EXPECT_EQ(ParseMengeChecked(c.text, menge, c.decimals), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(menge, c.menge) << c.text;
        }
    }
}

}  // namespace
