// A letter's table whose source is a quote: a row per stored position, the quote in the footer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "invoicing/angebote.h"
#include "tests/invoicing/invoicing_fixture.h"
#include "letters/letters.h"

namespace {

// Loads a letter table's row texts from a quote in the test database and compares them cell by
// cell. The loader is given the quote's ID and must leave the global gAngebotPosList as it found
// it, so the fixture empties that list around the test to give it a known state.
class Angebote : public InvoicingDatabase {
protected:
    void SetUp() override {
        InvoicingDatabase::SetUp();
        gAngebotPosList.clear();
    }
    void TearDown() override {
        gAngebotPosList.clear();
        InvoicingDatabase::TearDown();
    }
};

TEST_F(Angebote, AQuoteTableHasARowPerStoredPositionAndTheQuoteInItsFooter) {
    AddQuote(1, "A-1", "Umbau", 20270301, 1500);
    AddPosition(1, "Kapitel", 1, 5000, 19, 1);
    AddPosition(1, "Tisch", 1.5, 1000, 19);
    gAngebotPosList.assign(1, AngebotPosData{});   // an open window's unsaved position stays
    WordTableStructure layout;
    for (const char* text : {"{{Ang.Pos.Bezeichnung}}", "{{Ang.Pos.Anzahl}}", "{{Ang.Pos.GPBrutto}} €"}) {
        WordTableCellDef cell;
        cell.text = text;
        layout.Daten.push_back(cell);
    }
    WordTableCellDef footer;
    footer.text = "Summe {{Ang.Netto}}";
    layout.Footer = {footer, WordTableCellDef{}, WordTableCellDef{}};
    WordTableRowTexts rows;
    ASSERT_EQ(WordTable_LoadRowTexts(PLATZHALTER_ANGEBOT, 1, layout, rows), 1);
    using Row = std::vector<std::string>;
    // 1.5 x 1000 cents net is 1500; 19 % adds 285, giving 17,85 €. The Kapitel row keeps only its
    // name, losing even the literal € of its third cell.
    EXPECT_EQ(rows.daten, (std::vector<Row>{{"Kapitel", "", ""}, {"Tisch", "1.500", "17,85 €"}}));
    EXPECT_EQ(rows.footer, (Row{"Summe 15,00 €", "", ""}));
    EXPECT_EQ(gAngebotPosList.size(), 1u);
    EXPECT_EQ(WordTable_LoadRowTexts(PLATZHALTER_ANGEBOT, 9, layout, rows), 0);
}

}  // namespace
