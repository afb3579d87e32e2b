/*
 * Builds small .docx packages, runs the Word layer over them and compares the raw XML and listed
 * texts that come out. A typical test makes a package with MakeDocx, opens it through OpenDoc,
 * calls word::Replace, saves with SaveAs and reads the new archive with ReadZip. Replacements live
 * in the open document until SaveAs writes them to another path, so the source can be compared
 * afterwards. Three tests share one template with a header, a nested table, boxes and tracked
 * changes, and their expected counts and orders follow from its layout. The last test covers files
 * that must fail to open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx_fixture.h"
#include "platform/word/word.h"

using namespace docx_fixture;

namespace {

// The value mixes umlauts with & < >, so one comparison shows both that the letters come through
// and that markup characters are escaped. kValueXml is the form the saved XML must hold.
const std::string kValue = "Müller & Söhne <GmbH>";
const std::string kValueXml = "Müller &amp; Söhne &lt;GmbH&gt;";

// {{Adr.Name}} split over three runs with a spelling mark and a bookmark between them.
const std::string kSplit =
    "<w:r><w:rPr><w:color w:val=\"00FF00\"/></w:rPr><w:t>{{Adr.</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
    "<w:r><w:rPr><w:b/></w:rPr><w:t>Na</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"Marke\"/>"
    "<w:bookmarkEnd w:id=\"0\"/><w:r><w:t>me}}</w:t></w:r><w:proofErr w:type=\"spellEnd\"/>";

std::string Cell(const std::string& inner) { return "<w:tc>" + inner + "</w:tc>"; }
std::string Row(const std::string& inner) { return "<w:tr>" + inner + "</w:tr>"; }
std::string Table(const std::string& rows) { return "<w:tbl><w:tblGrid><w:gridCol w:w=\"4500\"/><w:gridCol w:w=\"4500\"/></w:tblGrid>" + rows + "</w:tbl>"; }

// Holds seven places that count: the opening paragraph, the split cell, the inner table's cell,
// the anchoring paragraph, both contents of its box and the inserted run. An eighth placeholder
// sits in w:delText and must survive. Adding or moving a placeholder here changes the counts and
// text lists expected by the tests below.
std::string TemplateBody() {
    return "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Sehr geehrte </w:t></w:r>" + kSplit +
           "<w:r><w:t>, danke.</w:t></w:r></w:p>" +
           Table(Row(Cell("<w:p>" + kSplit + "</w:p>") +
                     Cell(Table(Row(Cell(P("innen {{Adr.Name}}")) + Cell(P("x")))) + P(""))) +
                 Row(Cell(P("A2")) + Cell(P("B2")))) +
           "<w:p><w:r><w:t xml:space=\"preserve\">Anker {{Adr.Name}} </w:t></w:r>" +
           Box(P("Box {{Adr.Name}}"), P("Box {{Adr.Name}}")) + "</w:p>" +
           "<w:p><w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>{{Adr.Name}}</w:delText></w:r></w:del>"
           "<w:ins w:id=\"2\" w:author=\"A\"><w:r><w:t>{{Adr.Name}}</w:t></w:r></w:ins></w:p>";
}

// Adds three places: the paragraph and both contents of its box. One box content has the
// placeholder split over runs and the other has it whole, yet both must end up with the same
// value.
std::string TemplateHeader() {
    return "<w:p><w:r><w:t xml:space=\"preserve\">Kopf {{Adr.Name}}</w:t></w:r>" +
           Box("<w:p>" + kSplit + "</w:p>", P("{{Adr.Name}}")) + "</w:p>";
}

// Keeps the order of word::Texts, so index 0 is the first text of that area. Callers that index
// the result directly rely on at least one match.
std::vector<std::string> TextsOfArea(int64_t doc, word::Area area) {
    std::vector<std::string> out;
    for (const word::TextItem& item : word::Texts(doc))
        if (item.area == area) out.push_back(item.text);
    return out;
}

}  // namespace

class WordDocxTest : public WordTest {};

// The 10 replacements are three in the header and seven in the body. The footer has the
// placeholder too but adds nothing to the count, although the call asks for AREA_ALL.
TEST_F(WordDocxTest, SplitPlaceholderIsReplacedWhereverTheLetterCountsIt) {
    const std::string path = MakeDocx("vorlage.docx", Package(TemplateBody(), TemplateHeader(), P("Fuss {{Adr.Name}}")));
    const std::string original = ReadFile(path);
    {
        // The block ends the lifetime of d before the source and the saved copy are compared.
        OpenDoc d(path);
        ASSERT_NE(d.doc, 0) << d.reason;
        // Header, its box (both alternatives), paragraph, two cells, the anchoring paragraph and its
        // box (both alternatives), the inserted run.
        EXPECT_EQ(word::Replace(d.doc, {{"{{Adr.Name}}", kValue}}, word::AREA_ALL), 10);
        std::string reason;
        ASSERT_TRUE(word::SaveAs(d.doc, dir_ + "/brief.docx", word::FORMAT_DOCX, reason)) << reason;
    }
    // Replacing and saving under another name must leave the template's own bytes alone.
    EXPECT_EQ(ReadFile(path), original);
    auto before = ReadZip(path);
    auto after = ReadZip(dir_ + "/brief.docx");
    const std::string& body = after["word/document.xml"];
    // One run in the first run's format, the text around in its own runs, the marks kept.
    EXPECT_NE(body.find("<w:t xml:space=\"preserve\">Sehr geehrte </w:t></w:r><w:r><w:rPr><w:color w:val=\"00FF00\"/>"
                        "</w:rPr><w:t xml:space=\"preserve\">" + kValueXml + "</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
                        "<w:bookmarkStart w:id=\"0\" w:name=\"Marke\"/><w:bookmarkEnd w:id=\"0\"/><w:proofErr w:type=\"spellEnd\"/>"
                        "<w:r><w:t>, danke.</w:t></w:r>"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("<w:pPr><w:jc w:val=\"right\"/></w:pPr>"), std::string::npos);
    // The bold run of the split placeholder held just "Na". The value goes into the first run, so
    // this run is emptied and disappears with its format, in the paragraph as well as in the cell.
    EXPECT_EQ(Count(body, "<w:b/>"), 0u);
    EXPECT_EQ(Count(body, "Anker " + kValueXml), 1u);
    // Both contents of the box must carry the value, since a reader shows one or the other. The
    // drawing around them has to come through once.
    EXPECT_EQ(Count(body, "Box " + kValueXml), 2u);
    EXPECT_EQ(Count(body, "<w:drawing>"), 1u);
    EXPECT_EQ(Count(body, "innen " + kValueXml), 1u);
    // The deleted text stays as it was.
    EXPECT_EQ(Count(body, "<w:delText>{{Adr.Name}}</w:delText>"), 1u);
    // The single opening brace pair left is the one in the deleted text checked above, so no live
    // placeholder remains in the body.
    EXPECT_EQ(Count(body, "{{"), 1u);
    const std::string& header = after["word/header1.xml"];
    EXPECT_EQ(Count(header, kValueXml), 3u) << header;
    EXPECT_EQ(Count(header, "{{"), 0u);
    // Footer and the other header are other entries, untouched to the byte.
    for (const char* untouched : {"word/header2.xml", "word/footer1.xml", "[Content_Types].xml", "_rels/.rels"})
        EXPECT_EQ(after[untouched], before[untouched]) << untouched;
    // Saving neither adds nor loses an archive entry.
    EXPECT_EQ(after.size(), before.size());
}

// Only the value takes the format of the run its placeholder starts in; what follows the placeholder
// in a later run keeps that run's format.
TEST_F(WordDocxTest, TextAfterASplitPlaceholderKeepsItsOwnFormat) {
    const std::string bold = "<w:rPr><w:b/></w:rPr>", italic = "<w:rPr><w:i/></w:rPr>";
    // In the first paragraph the placeholder ends inside a plain run that also holds {{Datum}}. In
    // the second it covers three runs: bold "{{Adr.", plain "Na" and italic "me}}, Gruß".
    const std::string body =
        "<w:p><w:r>" + bold + "<w:t xml:space=\"preserve\">Briefkopf {{Adr.</w:t></w:r>"
        "<w:r><w:t xml:space=\"preserve\">Name}} und {{Datum}}</w:t></w:r></w:p>"
        "<w:p><w:r>" + bold + "<w:t>{{Adr.</w:t></w:r><w:r><w:t>Na</w:t></w:r><w:r>" + italic +
        "<w:t xml:space=\"preserve\">me}}, Gruß</w:t></w:r></w:p>";
    OpenDoc d(MakeDocx("v.docx", Package(body)));
    ASSERT_NE(d.doc, 0) << d.reason;
    // Three is the sum over both pairs: {{Adr.Name}} twice and {{Datum}} once.
    EXPECT_EQ(word::Replace(d.doc, {{"{{Adr.Name}}", "Müller"}, {"{{Datum}}", "13.12.2026"}}, word::AREA_ALL), 3);
    std::string reason;
    ASSERT_TRUE(word::SaveAs(d.doc, dir_ + "/brief.docx", word::FORMAT_DOCX, reason)) << reason;
    const std::string out = ReadZip(dir_ + "/brief.docx")["word/document.xml"];
    const std::string run = "<w:t xml:space=\"preserve\">";
    // "Name}}" is cut from the front of the plain run, and what is left of that run takes the date
    // without turning bold.
    EXPECT_NE(out.find("<w:r>" + bold + run + "Briefkopf Müller</w:t></w:r><w:r>" + run + " und 13.12.2026</w:t></w:r>"),
              std::string::npos)
        << out;
    // The plain middle run is gone, and the italic run keeps just ", Gruß".
    EXPECT_NE(out.find("<w:r>" + bold + run + "Müller</w:t></w:r><w:r>" + italic + run + ", Gruß</w:t></w:r>"),
              std::string::npos)
        << out;
    // The texts are read from the open document, which still holds the replacements after the
    // save. A paragraph's end reads as \r, and body paragraphs come last in the list, so back() is
    // the second paragraph.
    EXPECT_EQ(word::Texts(d.doc).back().text, "Müller, Gruß\r");
}

// The pairs work in list order: {{A}} first becomes {{B}}, and the last pair then turns that into
// x. The position of {{B}} after {{A}} therefore matters.
TEST_F(WordDocxTest, ValuesAreCleanedBrokenIntoLinesAndChained) {
    const std::string path = MakeDocx("v.docx", Package(P("1: {{A}}") + P("2: {{Zeilen}}.") + P("3: {{Roh}}")));
    OpenDoc d(path);
    ASSERT_NE(d.doc, 0) << d.reason;
    // A value that holds a later placeholder has it replaced too; a line end of any kind is a break;
    // characters XML cannot hold are dropped.
    word::Replace(d.doc,
                  {{"{{A}}", "{{B}}"}, {"{{Zeilen}}", "a\nb\r\nc"}, {"{{Roh}}", std::string("x\x01y\"z'\xff", 8)}, {"{{B}}", "x"}},
                  word::AREA_ALL);
    std::string reason;
    // A .docx whatever the name says; a folder that is not there is a failure with its reason.
    ASSERT_TRUE(word::SaveAs(d.doc, dir_ + "/out.doc", word::FORMAT_DOCX, reason)) << reason;
    EXPECT_FALSE(word::SaveAs(d.doc, dir_ + "/fehlt/out.docx", word::FORMAT_DOCX, reason));
    EXPECT_NE(reason.find("konnte nicht angelegt werden"), std::string::npos) << reason;
    const std::string body = ReadZip(dir_ + "/out.doc")["word/document.xml"];
    EXPECT_NE(body.find(">1: x</w:t>"), std::string::npos) << body;
    // "\r\n" counts as one line end, so "a\nb\r\nc" gives two breaks rather than three. The full
    // stop behind the placeholder joins the last line.
    EXPECT_NE(body.find(">2: a</w:t><w:br/><w:t xml:space=\"preserve\">b</w:t><w:br/><w:t xml:space=\"preserve\">c.</w:t>"),
              std::string::npos)
        << body;
    // The length 8 takes in the literal's closing NUL. The bytes 0x01, 0xFF and NUL are dropped,
    // while the quote and the apostrophe stay unescaped, as element text allows.
    EXPECT_NE(body.find(">3: xy\"z'</w:t>"), std::string::npos) << body;
    const auto paragraphs = TextsOfArea(d.doc, word::AREA_PARAGRAPHS);
    ASSERT_EQ(paragraphs.size(), 3u);
    // In listed texts a line break reads as \v and the paragraph end as \r.
    EXPECT_EQ(paragraphs[1], "2: a\vb\vc.\r");
}

// Several matches in one run, each value broken into lines: the next match is found in the text
// that the one before left behind; a run that a match empties goes.
TEST_F(WordDocxTest, ManyMatchesInOneRunAndOverRuns) {
    // The first paragraph has four matches: two in the bold run, one from the plain run into the
    // italic one, and one more in the italic run. The second paragraph has one match over three
    // runs, which makes the five counted below.
    const std::string body =
        "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>{{X}}-{{X}}</w:t></w:r><w:r><w:t>{{</w:t></w:r>"
        "<w:r><w:rPr><w:i/></w:rPr><w:t>X}}!{{X}}</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>{{</w:t></w:r><w:r><w:t>X</w:t></w:r><w:r><w:t xml:space=\"preserve\">}} Ende</w:t></w:r></w:p>";
    OpenDoc d(MakeDocx("m.docx", Package(body)));
    ASSERT_NE(d.doc, 0) << d.reason;
    EXPECT_EQ(word::Replace(d.doc, {{"{{X}}", "a\nb"}}, word::AREA_ALL), 5);
    std::string reason;
    ASSERT_TRUE(word::SaveAs(d.doc, dir_ + "/m_out.docx", word::FORMAT_DOCX, reason)) << reason;
    const std::string out = ReadZip(dir_ + "/m_out.docx")["word/document.xml"];
    const std::string t = "<w:t xml:space=\"preserve\">";
    // The plain run held just "{{" and now holds the whole value. The italic run loses "X}}" and
    // starts with the exclamation mark.
    EXPECT_NE(out.find("<w:p><w:r><w:rPr><w:b/></w:rPr>" + t + "a</w:t><w:br/>" + t + "b-a</w:t><w:br/>" + t +
                       "b</w:t></w:r><w:r>" + t + "a</w:t><w:br/>" + t + "b</w:t></w:r><w:r><w:rPr><w:i/></w:rPr>" + t +
                       "!a</w:t><w:br/>" + t + "b</w:t></w:r></w:p>"),
              std::string::npos)
        << out;
    // The middle run held nothing but "X", so it is removed instead of staying as an empty run.
    EXPECT_NE(out.find("<w:p><w:r>" + t + "a</w:t><w:br/>" + t + "b</w:t></w:r><w:r>" + t + " Ende</w:t></w:r></w:p>"),
              std::string::npos)
        << out;
}

TEST_F(WordDocxTest, TextsComeInTheLettersOrderAndSurviveASave) {
    const std::string path = MakeDocx("t.docx", Package(TemplateBody(), TemplateHeader()));
    std::vector<word::TextItem> first;
    {
        OpenDoc d(path);
        ASSERT_NE(d.doc, 0) << d.reason;
        first = word::Texts(d.doc);
        std::string reason;
        ASSERT_TRUE(word::SaveAs(d.doc, dir_ + "/copy.docx", word::FORMAT_DOCX, reason)) << reason;
    }
    // Header texts come first, then the boxes, the cells and last the paragraphs outside tables. A
    // box is listed once although it has two contents. The outer cell's text takes in its inner
    // table: "innen", "x" and the empty closing paragraph give "\rx\r\r". Deleted text is left out
    // and inserted text is listed.
    std::vector<std::pair<word::Area, std::string>> expected = {
        {word::AREA_HEADER, "Kopf {{Adr.Name}}\r"},
        {word::AREA_HEADER_BOXES, "{{Adr.Name}}\r"},
        {word::AREA_BODY_BOXES, "Box {{Adr.Name}}\r"},
        {word::AREA_CELLS, "{{Adr.Name}}\r"},
        {word::AREA_CELLS, "innen {{Adr.Name}}\rx\r\r"},
        {word::AREA_CELLS, "A2\r"},
        {word::AREA_CELLS, "B2\r"},
        {word::AREA_PARAGRAPHS, "Sehr geehrte {{Adr.Name}}, danke.\r"},
        {word::AREA_PARAGRAPHS, "Anker {{Adr.Name}} \r"},
        {word::AREA_PARAGRAPHS, "{{Adr.Name}}\r"},
    };
    ASSERT_EQ(first.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(first[i].area, expected[i].first) << i;
        EXPECT_EQ(first[i].text, expected[i].second) << i;
    }
    // Nothing changed: every entry comes back byte for byte, and so do the texts.
    EXPECT_EQ(ReadZip(dir_ + "/copy.docx"), ReadZip(path));
    // The copy is opened anew, so this also shows that a saved file can be read again.
    OpenDoc again(dir_ + "/copy.docx");
    ASSERT_NE(again.doc, 0) << again.reason;
    const auto second = word::Texts(again.doc);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(second[i].text, first[i].text);
}

TEST_F(WordDocxTest, AreasLimitTheReplacementAndParagraphsCanBeDoneOneByOne) {
    const std::string path = MakeDocx("a.docx", Package(TemplateBody(), TemplateHeader()));
    OpenDoc d(path);
    ASSERT_NE(d.doc, 0) << d.reason;
    // Two cells match: the one with the split placeholder and the outer one, whose match lies in
    // its inner table.
    EXPECT_EQ(word::Replace(d.doc, {{"{{Adr.Name}}", "N"}}, word::AREA_CELLS), 2);
    EXPECT_EQ(TextsOfArea(d.doc, word::AREA_HEADER)[0], "Kopf {{Adr.Name}}\r");
    auto paragraphs = word::Paragraphs(d.doc);
    ASSERT_EQ(paragraphs.size(), 3u);
    // word::Paragraphs gives the text without the closing \r that word::Texts adds.
    EXPECT_EQ(paragraphs[1].text, "Anker {{Adr.Name}} ");
    EXPECT_EQ(word::ReplaceInParagraph(d.doc, paragraphs[1].id, {{"{{Adr.Name}}", "N"}}), 1);
    auto now = word::Paragraphs(d.doc);
    // The id must outlast a replacement, so a caller can go on using a list it fetched earlier.
    EXPECT_EQ(now[1].id, paragraphs[1].id);
    EXPECT_EQ(now[1].text, "Anker N ");
    EXPECT_EQ(now[0].text, paragraphs[0].text);
    // The box anchored in that paragraph is not part of it.
    EXPECT_EQ(TextsOfArea(d.doc, word::AREA_BODY_BOXES)[0], "Box {{Adr.Name}}\r");
}

TEST_F(WordDocxTest, DamagedFilesGetAGermanReasonAndStayUnchanged) {
    // Swaps the main text of an otherwise good package, so a refusal can come from that part
    // alone.
    auto withDocument = [](const std::string& documentXml) {
        Entries e = Package(P("x"));
        for (auto& [name, data] : e)
            if (name == "word/document.xml") data = documentXml;
        return e;
    };
    Entries noMain = Package(P("x"));
    // Relies on Package putting word/document.xml at index 3. If its order changes, another entry
    // is removed and the expected reason no longer fits.
    noMain.erase(noMain.begin() + 3);
    Entries tooMany = Package(P("x"));
    // The 2001 added entries exceed the limit of 2000 by themselves, however many Package brings
    // along.
    for (int i = 0; i < 2001; ++i) tooMany.emplace_back("word/media/leer" + std::to_string(i) + ".txt", "");
    struct Case {
        const char* name;
        std::string file;
        const char* reasonPart;
    } cases[] = {
        {"kein ZIP", "", "kein Word-Dokument"},
        {"ohne Haupttext", MakeDocx("nomain.docx", noMain), "keinen Haupttext"},
        {"kaputtes XML", MakeDocx("xml.docx", withDocument("<w:document><w:body><w:p></w:body>")), "kein gültiges XML"},
        {"DTD", MakeDocx("dtd.docx", withDocument("<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><w:document>&e;</w:document>")),
         "Dokumenttyp"},
        {"zu viele Einträge", MakeDocx("many.docx", tooMany), "mehr als 2000"},
        {"riesiger Teil", MakeDocx("big.docx", withDocument(std::string(200u << 20, '\0'))), "größer als 64 MB"},
    };
    // This case gets its path here because its file is plain text written directly, not a package
    // from MakeDocx.
    cases[0].file = dir_ + "/text.docx";
    std::ofstream(cases[0].file) << "Dies ist kein ZIP-Archiv.";
    for (const Case& c : cases) {
        const std::string before = ReadFile(c.file);
        OpenDoc d(c.file);
        // The start has to work and just the opening may fail, otherwise the reason would be about
        // the office and not the file.
        ASSERT_NE(d.app, 0) << d.reason;
        EXPECT_EQ(d.doc, 0) << c.name;
        EXPECT_NE(d.reason.find(c.reasonPart), std::string::npos) << c.name << ": " << d.reason;
        // rfind with position 0 tests for a prefix: it gives 0 just when the message starts with
        // this text.
        EXPECT_EQ(word::OpenFailedMessage(d.reason).rfind("Beim Öffnen des Word-Documentes ist ein Fehler aufgetreten!\r\rFehler:\r", 0), 0u);
        // EXPECT_EQ would print both whole files on a mismatch, which is unwieldy for the large
        // cases.
        EXPECT_TRUE(ReadFile(c.file) == before) << c.name;
    }
    EXPECT_TRUE(TempRootIsEmpty());
}
