// A letter's table from a table layout: its grid over the section's text width, the header, position
// and footer rows of the chosen quote, merged cells, and the paragraph that stays without a table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/db.h"
#include "docx_fixture.h"
#include "tests/invoicing/invoicing_fixture.h"
#include "letters/letters.h"
#include "platform/word/word.h"

using namespace docx_fixture;

namespace {

// The test layouts use alignment 0, 1 and 2 for left, centre and right. Format 1 is bold, 2 italic
// and 3 both. A background of -1 writes no shading, and a span counts the further columns taken
// in, so 1 covers two columns.
WordTableCellDef CellDef(const std::string& text, int64_t percent, int64_t align = 0, int64_t format = 0,
                         int64_t bg = -1, int64_t span = 0) {
    WordTableCellDef c;
    c.text = text;
    c.widthProzent = percent;
    c.textAlign = align;
    c.textFormat = format;
    c.bgColor = bg;
    c.cellSpan = span;
    return c;
}

// Widths are 20, 50 and 30 percent. Without a footer the row still has its three cells, but with
// empty texts, which is what makes the writer leave it out.
WordTableStructure ThreeColumns(bool footer) {
    WordTableStructure t;
    t.Header = {CellDef("Pos.", 20, 0, 1), CellDef("Bezeichnung", 50, 1, 2, 255), CellDef("Preis", 30, 2, 3, 0x996633)};
    t.Daten = {CellDef("{{Ang.Pos.Pos}}", 20), CellDef("{{Ang.Pos.Bezeichnung}}", 50), CellDef("{{Ang.Pos.GPNetto}}", 30, 2)};
    t.Footer = {CellDef("", 20), CellDef(footer ? "Summe" : "", 50), CellDef(footer ? "{{Ang.Netto}}" : "", 30, 2, 1)};
    return t;
}

// Stands before the placeholder in some tests and has to come through unchanged. NewTable also
// uses it as the mark behind which the written table starts.
const std::string kEarlierTable =
    "<w:tbl><w:tblGrid><w:gridCol w:w=\"9000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>alt</w:t></w:r></w:p></w:tc>"
    "</w:tr></w:tbl>";

// Quote 7 with the goods 1 to 3 at 10, 20 and 30 euros, quote 8 without positions, and invoice 7 with
// a position of its own.
constexpr int64_t kThreePositions = 7, kNoPositions = 8, kMissing = 9;

class WordTableTest : public InvoicingDatabase {
protected:
    void SetUp() override {
        InvoicingDatabase::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so without this check the
        // set-up would go on without a database.
        if (HasFatalFailure()) return;
        word_ = std::make_unique<WordStandIn>();
        ASSERT_FALSE(word_->dir.empty());
        AddQuote(kThreePositions, "A-7", "Umbau", 20270301, 6000);
        // Prices are in cents: 1000, 2000 and 3000 add up to the 6000 given to the quote, which
        // the footer shows as 60,00.
        for (int i = 1; i <= 3; ++i) AddPosition(kThreePositions, "Ware " + std::to_string(i), 1, i * 1000, 19);
        AddQuote(kNoPositions, "A-8", "Leer", 20270301);
        AddInvoice(7, "RE-7", 20270301);
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Rechnung_Pos (reID, warenID, bezeichnung, menge, netto_cent, mwst) "
                                   "VALUES (7, 0, 'Rechnungsposten', 1, 1000, 19);"));
        gPlatzhalterList.clear();
        // This entry carries the letter's chosen quote. The tests change its recordID through
        // index 0, so it has to stay first in the list.
        gPlatzhalterList.push_back({0, "{{Ang.Nummer}}", "", PLATZHALTER_ANGEBOT, kThreePositions, 0, 0, "", ""});
        gPlatzhalterList.push_back({0, "{{Ang.Datum}}", "", PLATZHALTER_ANGEBOT, 0, 0, 0, "", ""});
        gPlatzhalterList.push_back({0, "{{Tabelle.3}}", "", PLATZHALTER_TABELLE, 0, 0, 0, "", "3"});
    }
    void TearDown() override {
        // These lists and the layout are globals that outlive the test, so they are emptied to
        // keep one test's data out of the next.
        gPlatzhalterList.clear();
        gRechnungPosList.clear();
        gWordTable = WordTableStructure{};
        word_.reset();
        InvoicingDatabase::TearDown();
    }
    // Writes the table for the paragraph "{{Tabelle.3}}" and returns the saved main text.
    std::string Write(const std::string& body, int source, int* result = nullptr) {
        // The helper returns a string, and gtest's ASSERT macros work just in functions returning
        // void, so the checks here are EXPECTs and the steps go on after a failure.
        OpenDoc d(word_->MakeDocx("vorlage.docx", Package(body)));
        EXPECT_NE(d.doc, 0) << d.reason;
        int64_t paragraph = 0;
        for (const word::ParagraphInfo& p : word::Paragraphs(d.doc))
            if (p.text == "{{Tabelle.3}}") paragraph = p.id;
        EXPECT_NE(paragraph, 0);
        // The result is handed out and the document saved even when no table was written, so a
        // test can look at the paragraph that stayed.
        const int r = WordTable_Write(d.doc, paragraph, source);
        if (result) *result = r;
        std::string reason;
        EXPECT_TRUE(word::SaveAs(d.doc, word_->dir + "/brief.docx", word::FORMAT_DOCX, reason)) << reason;
        return ReadZip(word_->dir + "/brief.docx")["word/document.xml"];
    }
    std::unique_ptr<WordStandIn> word_;
};

// The table written after the earlier one.
std::string NewTable(const std::string& body) {
    // Without the earlier table the search starts at the beginning. The 8 added at the end is the
    // length of "</w:tbl>", so the closing tag is part of the result. No table gives an empty
    // string.
    const size_t after = body.find(kEarlierTable);
    const size_t start = body.find("<w:tbl>", after == std::string::npos ? 0 : after + kEarlierTable.size());
    const size_t end = body.find("</w:tbl>", start);
    return start == std::string::npos ? "" : body.substr(start, end + 8 - start);
}

}  // namespace

TEST_F(WordTableTest, LayoutBecomesATableOverTheSectionsTextWidth) {
    gWordTable = ThreeColumns(true);
    int result = 0;
    const std::string body = Write(P("Vorher") + kEarlierTable + P("{{Tabelle.3}}") + P("Nachher"), PLATZHALTER_ANGEBOT, &result);
    EXPECT_EQ(result, 1);
    EXPECT_NE(body.find(kEarlierTable), std::string::npos);
    EXPECT_EQ(body.find("{{Tabelle.3}}"), std::string::npos);
    EXPECT_LT(body.find(">Vorher<"), body.find("<w:gridCol w:w=\"1800\"/>"));
    // find gives npos when nothing matches, so being less than npos means the text was found.
    // "Nachher" follows the table directly, so the placeholder's paragraph was replaced and not
    // just emptied.
    EXPECT_LT(body.find("</w:tbl><w:p><w:r><w:t xml:space=\"preserve\">Nachher"), std::string::npos);
    const std::string table = NewTable(body);
    // 9000 twips are three columns of 150 pt; 20/50/30 % of 450 pt.
    EXPECT_NE(table.find("<w:tblW w:w=\"5000\" w:type=\"pct\"/>"), std::string::npos) << table;
    // The table is as wide as the text, as 5000 fiftieths of a percent are 100 percent, and it has
    // lines between its columns.
    EXPECT_NE(table.find("<w:insideV w:val=\"single\""), std::string::npos);
    EXPECT_NE(table.find("<w:tblGrid><w:gridCol w:w=\"1800\"/><w:gridCol w:w=\"4500\"/><w:gridCol w:w=\"2700\"/></w:tblGrid>"),
              std::string::npos);
    // Writing also stores widths back into the global layout. wordCellWidth is the even share,
    // 9000 twips / 20 / 3 = 150 pt, while widthPixel follows the percentage: 50 percent of 450 pt
    // is 225 and 30 percent is 135.
    EXPECT_EQ(gWordTable.Header[0].wordCellWidth, 150);
    EXPECT_EQ(gWordTable.Header[1].widthPixel, 225);
    EXPECT_EQ(gWordTable.Header[2].widthPixel, 135);
    // Header: thick-thin top line, alignment, bold/italic, background with red in the low byte.
    EXPECT_NE(table.find("<w:tc><w:tcPr><w:tcW w:w=\"1800\" w:type=\"dxa\"/><w:tcBorders><w:top w:val=\"thickThinSmallGap\""),
              std::string::npos);
    EXPECT_NE(table.find("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/></w:tcPr><w:p><w:pPr><w:jc w:val=\"center\"/>"
                         "</w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">Bezeichnung</w:t>"),
              std::string::npos)
        << table;
    // The colour 0x996633 has red 33 in its low byte, then green 66 and blue 99, so the fill reads
    // 336699.
    EXPECT_NE(table.find("w:fill=\"336699\"/></w:tcPr><w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:rPr><w:b/><w:i/>"
                         "</w:rPr><w:t xml:space=\"preserve\">Preis"),
              std::string::npos);
    // One for each header cell: position and footer rows do not get this line.
    EXPECT_EQ(Count(table, "thickThinSmallGap"), 3u);
    EXPECT_NE(table.find(">Ware 3</w:t>"), std::string::npos);   // the chosen quote's positions
    // Bold at the right with 60,00 can be just the footer cell, as the position cells have no
    // format.
    EXPECT_NE(table.find("<w:tcW w:w=\"2700\" w:type=\"dxa\"/></w:tcPr><w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:rPr>"
                         "<w:b/></w:rPr><w:t xml:space=\"preserve\">60,00"),
              std::string::npos);
}

TEST_F(WordTableTest, RowsAreHeaderPositionsAndFooterWhenItHasText) {
    // Rows are one header, one per position and one footer if it has text: 1 + 3 + 1 = 5, without
    // footer text 4, without positions 2, and the header alone 1.
    struct Case {
        int positions;
        bool footer;
        size_t rows;
    } cases[] = {{3, true, 5}, {3, false, 4}, {0, true, 2}, {0, false, 1}};
    for (const Case& c : cases) {
        // The layout is built anew for each case, because writing a table changes its widths.
        gWordTable = ThreeColumns(c.footer);
        gPlatzhalterList[0].recordID = c.positions == 3 ? kThreePositions : kNoPositions;
        const std::string table = NewTable(Write(kEarlierTable + P("{{Tabelle.3}}"), PLATZHALTER_ANGEBOT));
        EXPECT_EQ(Count(table, "<w:tr>"), c.rows) << c.positions << " " << c.footer;
    }
}

TEST_F(WordTableTest, SpansMergeTheLayoutsGridColumns) {
    // Spans at columns 1 and 3 of 5 merge 1-2 and 3-4; a span past the last column merges nothing.
    gWordTable.Header = {CellDef("A", 20, 0, 0, -1, 1), CellDef("", 20), CellDef("C", 20, 0, 0, -1, 1), CellDef("D", 20),
                         CellDef("E", 20, 0, 0, -1, 3)};
    gWordTable.Daten = {CellDef("", 20), CellDef("", 20, 0, 0, -1, 1), CellDef("", 20), CellDef("", 20), CellDef("", 20)};
    // The footer copies data cells that are all empty, so no footer row is written. The table has
    // the header and the rows of quote 7.
    gWordTable.Footer = gWordTable.Daten;
    const std::string table = NewTable(Write(P("{{Tabelle.3}}"), PLATZHALTER_ANGEBOT));
    const std::string header = table.substr(table.find("<w:tr>"), table.find("</w:tr>") - table.find("<w:tr>"));
    // Five columns of 90 pt: 20 % of 450 pt is 90 pt, 1800 twips.
    EXPECT_EQ(Count(header, "<w:tc>"), 3u) << header;
    // Columns 1-2 and 3-4 each give 2 × 1800 = 3600 twips. The next check finds E with 1800 twips
    // and no gridSpan, although its span of 3 would reach past the end.
    EXPECT_EQ(Count(header, "<w:tcW w:w=\"3600\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/>"), 2u) << header;
    EXPECT_NE(header.find("<w:tcW w:w=\"1800\" w:type=\"dxa\"/><w:tcBorders>"), std::string::npos);
    // The merged cell keeps the text of the cell merged into it as a paragraph of its own.
    EXPECT_NE(header.find(">C</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:t xml:space=\"preserve\">D"),
              std::string::npos)
        << header;
    // The data row: cell 2 spans into 3.
    const size_t dataStart = table.find("<w:tr>", table.find("</w:tr>"));
    // The second row is cut out by searching from the end of the first. Its five cells become
    // four, and the plain first cell must come before the merged one.
    const std::string data = table.substr(dataStart, table.find("</w:tr>", dataStart) - dataStart);
    EXPECT_EQ(Count(data, "<w:tc>"), 4u);
    EXPECT_LT(data.find("<w:tcW w:w=\"1800\""), data.find("<w:gridSpan w:val=\"2\"/>"));
}

TEST_F(WordTableTest, WithoutLayoutOrChosenRecordTheParagraphStays) {
    // Quote 7 and invoice 7 both have positions: a table written from the wrong record would show.
    struct Case {
        const char* name;
        bool header;
        int source;
        int64_t quote;   // the letter's chosen quote
    } cases[] = {
        {"no header cells", false, PLATZHALTER_ANGEBOT, kThreePositions},
        {"no chosen invoice", true, PLATZHALTER_RECHNUNG, kThreePositions},
        {"no chosen quote", true, PLATZHALTER_ANGEBOT, 0},
        {"record does not load", true, PLATZHALTER_ANGEBOT, kMissing},
    };
    for (const Case& c : cases) {
        gWordTable = c.header ? ThreeColumns(true) : WordTableStructure{};
        gPlatzhalterList[0].recordID = c.quote;
        // Starts at -1 so that the 0 expected below must come from WordTable_Write and not from
        // the initial value.
        int result = -1;
        const std::string body = Write(P("{{Tabelle.3}}"), c.source, &result);
        EXPECT_EQ(result, 0) << c.name;
        // The paragraph must keep its text too, so the placeholder stays visible in the letter.
        EXPECT_NE(body.find(">{{Tabelle.3}}</w:t>"), std::string::npos) << c.name;
        EXPECT_EQ(body.find("<w:tbl>"), std::string::npos) << c.name;
    }
}

TEST_F(WordTableTest, ASectionBreakParagraphStaysEmptiedAndGivesItsWidth) {
    // A landscape first section (14002 twips of text, two columns of 350 pt), then the document's own.
    const std::string sectionBreak =
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/><w:pgMar w:left=\"1418\" "
        "w:right=\"1418\"/></w:sectPr></w:pPr><w:r><w:t>{{Tabelle.3}}</w:t></w:r></w:p>";
    gWordTable.Header = {CellDef("L", 50), CellDef("R", 50)};
    gWordTable.Daten = gWordTable.Header;
    // Without positions and with an empty footer the table is the header row alone, which is
    // enough to check the grid.
    gPlatzhalterList[0].recordID = kNoPositions;
    int result = 0;
    const std::string body = Write(sectionBreak + P("Zweiter Abschnitt"), PLATZHALTER_ANGEBOT, &result);
    EXPECT_EQ(result, 1);
    // Half of 700.1 pt is taken as 350 pt, or 7000 twips, so the grid adds up to 14000 and not
    // 14002. The width comes from the paragraph's own section and not from the document's last
    // one.
    EXPECT_NE(body.find("<w:tblGrid><w:gridCol w:w=\"7000\"/><w:gridCol w:w=\"7000\"/></w:tblGrid>"), std::string::npos) << body;
    // The table goes in front of the break, which keeps it inside the landscape section.
    EXPECT_NE(body.find("</w:tbl><w:p><w:pPr><w:sectPr><w:pgSz w:w=\"16838\""), std::string::npos);
    // Nothing follows the properties, so the run with the placeholder is gone and just the break
    // is left.
    EXPECT_NE(body.find("</w:sectPr></w:pPr></w:p>"), std::string::npos);
    EXPECT_EQ(body.find("{{Tabelle.3}}"), std::string::npos);
}
