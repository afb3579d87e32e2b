// A letter's table whose source is an invoice: one row per position, the footer from the invoice.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/db.h"
#include "docx_fixture.h"
#include "invoicing/invoicing.h"
#include "tests/invoicing/invoicing_fixture.h"
#include "letters/letters.h"
#include "platform/word/word.h"

using namespace docx_fixture;

namespace {

// Writes a position table for an invoice into a docx letter and reads the saved file's XML to
// check the result. The fixture stores two invoices, points the global placeholder list at one of
// them and fills the global layout gWordTable; WordTable_Write takes the layout from there, while
// WordTable_LoadRowTexts gets it as an argument. Since those globals outlive a test, TearDown
// resets them.
WordTableCellDef Column(const std::string& text) {
    WordTableCellDef c;
    c.text = text;
    c.widthProzent = 25;
    return c;
}

class WordTableRechnung : public InvoicingDatabase {
protected:
    void SetUp() override {
        InvoicingDatabase::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the database is used.
        if (HasFatalFailure()) return;
        word_ = std::make_unique<WordStandIn>();
        ASSERT_FALSE(word_->dir.empty());
        // RE-4 with "Posten 1" to "Posten 3" (quantity i, 15,00 net each), RE-5 with a position of its own.
        AddInvoice(4, "RE-4", 20210503, 4500, 19);
        AddInvoice(5, "RE-5", 20210504, 1000, 19);
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Rechnung_Pos (reID, warenID, bezeichnung, menge, netto_cent, mwst) "
                                       "VALUES (4, 0, ?, ?, 1500, 19);",
                                  {"Posten " + std::to_string(i), static_cast<double>(i)}));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Rechnung_Pos (reID, warenID, bezeichnung, menge, netto_cent, mwst) "
                                   "VALUES (5, 0, 'Fremder Posten', 1, 1000, 19);"));
        gPlatzhalterList.clear();
        // Record 4 is what selects RE-4: WordTable_Write gets only the kind of source, not an
        // invoice number.
        gPlatzhalterList.push_back({0, "{{Rechn.renr}}", "", PLATZHALTER_RECHNUNG, 4, 0, 0, "", ""});
        gWordTable.Header = {Column("Pos."), Column("Text"), Column("Menge"), Column("Brutto")};
        gWordTable.Daten = {Column("{{Rechn.Pos.Pos}}"), Column("{{Rechn.Pos.Bezeichnung}}"), Column("{{Rechn.Pos.Menge2}}"),
                            Column("{{Rechn.Pos.Brutto}}")};
        gWordTable.Footer = {Column(""), Column("Summe {{Rechn.renr}}"), Column(""), Column("{{Rechn.GPBrutto}}")};
    }
    void TearDown() override {
        gPlatzhalterList.clear();
        gRechnungPosList.clear();
        gWordTable = WordTableStructure{};
        word_.reset();
        InvoicingDatabase::TearDown();
    }
    std::unique_ptr<WordStandIn> word_;
};

TEST_F(WordTableRechnung, InvoiceTableHasHeaderPositionsAndFooter) {
    OpenDoc d(word_->MakeDocx("vorlage.docx", Package(P("{{Tabelle.1}}"))));
    ASSERT_NE(d.doc, 0) << d.reason;
    int64_t paragraph = 0;
    // The table's place is given by paragraph ID, so the paragraph holding the marker is looked up
    // first; 0 means not found.
    for (const word::ParagraphInfo& p : word::Paragraphs(d.doc))
        if (p.text == "{{Tabelle.1}}") paragraph = p.id;
    ASSERT_NE(paragraph, 0);
    EXPECT_EQ(WordTable_Write(d.doc, paragraph, PLATZHALTER_RECHNUNG), 1);
    std::string reason;
    ASSERT_TRUE(word::SaveAs(d.doc, word_->dir + "/brief.docx", word::FORMAT_DOCX, reason)) << reason;
    const std::string body = ReadZip(word_->dir + "/brief.docx")["word/document.xml"];
    // 1 header + 3 positions + 1 footer = 5 rows. The tag is counted with and without attributes,
    // because a search for its bare prefix would also hit tags such as w:trPr.
    EXPECT_EQ(Count(body, "<w:tr>") + Count(body, "<w:tr "), 5u) << body;
    // 15,00 € and 19 %: 17,85 € a position; 45,00 € and 19 %: 53,55 € the invoice.
    for (const char* text : {">Posten 3<", ">3.00<", ">17,85<", ">Summe RE-4<", ">53,55<"})
        EXPECT_NE(body.find(text), std::string::npos) << text;
    EXPECT_EQ(body.find("Fremder Posten"), std::string::npos);   // only the chosen invoice's positions

    // An invoice that does not load writes no table.
    gPlatzhalterList[0].recordID = 9;
    WordTableRowTexts rows;
    EXPECT_EQ(WordTable_LoadRowTexts(PLATZHALTER_RECHNUNG, 9, gWordTable, rows), 0);
}

}  // namespace
