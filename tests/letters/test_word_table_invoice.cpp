// A letter's table whose source is an invoice: one row per position, the footer from the invoice.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docx_fixture.h"
#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "platform/word/word.h"

using namespace docx_fixture;

namespace {

WordTableCellDef Cell(const std::string& text) {
    WordTableCellDef c;
    c.text = text;
    c.widthProzent = 25;
    return c;
}

int64_t gLoadedPositionsOf = 0;

std::unique_ptr<RechnungData> FakeRechnung(int64_t id) {
    auto r = std::make_unique<RechnungData>();
    if (id != 4) return r;
    r->ID = 4;
    r->renr = "RE-4";
    r->datumText = "03.05.2021";
    r->netto_cent = 4500;
    r->mwst = 19;
    return r;
}

int FakePositions(int64_t id) {
    gLoadedPositionsOf = id;
    gRechnungPosList.clear();
    for (int i = 1; i <= 3; ++i) {
        RechnungPosData p;
        p.ID = i;
        p.posNr = i;
        p.bezeichnung = "Posten " + std::to_string(i);
        p.menge = i;
        p.netto_cent = 1500;
        p.mwst = 19;
        gRechnungPosList.push_back(p);
    }
    return 0;
}

class WordTableRechnung : public WordTest {
protected:
    void SetUp() override {
        WordTest::SetUp();
        savedOps_ = gInvoicingOps;
        gInvoicingOps.LoadRechnung = FakeRechnung;
        gInvoicingOps.LoadRechnungPositions = FakePositions;
        gPlatzhalterList.clear();
        gPlatzhalterList.push_back({0, "{{Rechn.renr}}", "", PLATZHALTER_RECHNUNG, 4, 0, 0, "", ""});
        gWordTable.Header = {Cell("Pos."), Cell("Text"), Cell("Menge"), Cell("Brutto")};
        gWordTable.Daten = {Cell("{{Rechn.Pos.Pos}}"), Cell("{{Rechn.Pos.Bezeichnung}}"), Cell("{{Rechn.Pos.Menge2}}"),
                            Cell("{{Rechn.Pos.Brutto}}")};
        gWordTable.Footer = {Cell(""), Cell("Summe {{Rechn.renr}}"), Cell(""), Cell("{{Rechn.GPBrutto}}")};
    }
    void TearDown() override {
        gInvoicingOps = savedOps_;
        gPlatzhalterList.clear();
        gRechnungPosList.clear();
        gWordTable = WordTableStructure{};
        WordTest::TearDown();
    }
    InvoicingOperations savedOps_{};
};

TEST_F(WordTableRechnung, InvoiceTableHasHeaderPositionsAndFooter) {
    OpenDoc d(MakeDocx("vorlage.docx", Package(P("{{Tabelle.1}}"))));
    ASSERT_NE(d.doc, 0) << d.reason;
    int64_t paragraph = 0;
    for (const word::ParagraphInfo& p : word::Paragraphs(d.doc))
        if (p.text == "{{Tabelle.1}}") paragraph = p.id;
    ASSERT_NE(paragraph, 0);
    EXPECT_EQ(WordTable_Write(d.doc, paragraph, PLATZHALTER_RECHNUNG), 1);
    EXPECT_EQ(gLoadedPositionsOf, 4);
    std::string reason;
    ASSERT_TRUE(word::SaveAs(d.doc, dir_ + "/brief.docx", word::FORMAT_DOCX, reason)) << reason;
    const std::string body = ReadZip(dir_ + "/brief.docx")["word/document.xml"];
    EXPECT_EQ(Count(body, "<w:tr>") + Count(body, "<w:tr "), 5u) << body;
    for (const char* text : {">Posten 3<", ">3.00<", ">17,85<", ">Summe RE-4<", ">53,55<"})
        EXPECT_NE(body.find(text), std::string::npos) << text;

    // An invoice that does not load writes no table.
    gPlatzhalterList[0].recordID = 9;
    WordTableRowTexts rows;
    EXPECT_EQ(gLettersOps.WordTable_LoadRowTexts(PLATZHALTER_RECHNUNG, 9, gWordTable, rows), 0);
}

}  // namespace
