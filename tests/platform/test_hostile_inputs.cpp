// Files from outside, made hostile on purpose and small, mostly built here: every parser of the
// platform layer either takes them or refuses them with a German reason; none crashes, none writes a
// part of a result. The same inputs seed the fuzz targets (tests/fuzz).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "letters/docx_fixture.h"
#include "platform/word/word.h"

using namespace docx_fixture;

namespace {

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// inner wrapped in depth levels of open ... close.
std::string Nest(const std::string& open, const std::string& close, size_t depth, const std::string& inner) {
    return Repeat(open, depth) + inner + Repeat(close, depth);
}

// ---------------------------------------------------------------- Word documents

struct WordCase {
    const char* name;
    std::function<Entries()> package;   // the document's entries
    const char* refusal;                // part of the German reason; nullptr: the document opens
};

// The body and a last paragraph of its own, which a table put in place of it leaves behind.
Entries WithBody(const std::string& body) { return Package(body + P("Ende")); }

Entries WithMainPart(const std::string& xml) {
    Entries entries = Package(P("x"));
    for (auto& [name, data] : entries)
        if (name == "word/document.xml") data = xml;
    return entries;
}

const std::string kPlaceholder = "{{Adr.Name}}";

std::vector<WordCase> WordCases() {
    const size_t deep = 200000;
    return {
        {"CustomXmlAroundAParagraph200000Deep",
         [=] { return WithBody(Nest("<w:customXml w:element=\"x\">", "</w:customXml>", deep, P(kPlaceholder))); }, nullptr},
        {"ContentControlsAroundATable100000Deep",
         [] {
             return WithBody(Nest("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 100000,
                                  "<w:tbl><w:tr><w:tc>" + P(kPlaceholder) + "</w:tc></w:tr></w:tbl>"));
         },
         nullptr},
        {"HyperlinksInsideAParagraph200000Deep",
         [=] {
             return WithBody("<w:p>" + Nest("<w:hyperlink>", "</w:hyperlink>", deep, "<w:r><w:t>" + kPlaceholder + "</w:t></w:r>") +
                             "</w:p>");
         },
         nullptr},
        {"TablesInCells20000Deep",
         [] {
             return WithBody(Nest("<w:tbl><w:tr><w:tc>", P("") + "</w:tc></w:tr></w:tbl>", 20000, P(kPlaceholder)) + P("Ende"));
         },
         nullptr},
        {"AlternativesInAlternatives20000Deep",
         [] {
             return WithBody("<w:p><w:r>" +
                             Nest("<mc:AlternateContent><mc:Choice Requires=\"wps\">", "</mc:Choice></mc:AlternateContent>",
                                  20000, "<w:txbxContent>" + P(kPlaceholder) + "</w:txbxContent>") +
                             "</w:r></w:p>");
         },
         nullptr},
        {"TextWithInvalidUtf8", [] { return WithBody(P("Gr\xfc\xdf" "e")); }, "kein gültiges XML"},
        {"EntityExpansionThroughADtd",
         [] {
             return WithMainPart("<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\">"
                                 "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                                 "<w:document><w:body><w:p><w:r><w:t>&c;</w:t></w:r></w:p></w:body></w:document>");
         },
         "Dokumenttyp-Deklarationen"},
        {"MainPartIsNoWordText", [] { return WithMainPart("<html><body/></html>"); }, "ist kein Word-Text"},
        {"MainPartCutOff", [] { return WithMainPart(Xml("w:document", "<w:body>" + P("x")).substr(0, 300)); },
         "kein gültiges XML"},
        {"MainPartMissing",
         [] {
             Entries entries = Package(P("x"));
             std::erase_if(entries, [](const auto& e) { return e.first == "word/document.xml"; });
             return entries;
         },
         "keinen Haupttext"},
        {"RelationshipLeavesThePackage",
         [] {
             Entries entries = Package(P("x"));
             for (auto& [name, data] : entries)
                 if (name == "_rels/.rels") {
                     const size_t at = data.find("word/document.xml");
                     data.replace(at, 17, "../../../../etc/passwd");
                 }
             return entries;
         },
         "keinen Haupttext"},
        {"PartUnpacksBeyondTheLimit",
         [] { return WithBody(P("x") + "<!--" + std::string(65u << 20, 'a') + "-->"); }, "größer als 64 MB"},
        {"MoreNodesThanTheTreeTakes", [] { return WithBody(Repeat("<w:p/>", 2000001)); }, "ist zu umfangreich"},
        {"TooManyEntries",
         [] {
             Entries entries = Package(P("x"));
             for (int i = 0; i < 2001; ++i) entries.emplace_back("leer/" + std::to_string(i), "");
             return entries;
         },
         "mehr als 2000 Einträge"},
    };
}

class HostileWord : public WordTest, public ::testing::WithParamInterface<WordCase> {};

// A document that opens goes through every step a letter takes and comes out whole.
TEST_P(HostileWord, OpensWholeOrIsRefusedInGerman) {
    const WordCase& c = GetParam();
    const std::string path = MakeDocx("fremd.docx", c.package());
    const std::string saved = dir_ + "/brief.docx";
    {
        OpenDoc d(path);
        ASSERT_NE(d.app, 0) << d.reason;
        if (c.refusal) {
            EXPECT_EQ(d.doc, 0);
            EXPECT_NE(d.reason.find(c.refusal), std::string::npos) << d.reason;
            EXPECT_FALSE(fs::exists(saved));
            return;
        }
        ASSERT_NE(d.doc, 0) << d.reason;
        std::string texts;
        for (const word::TextItem& item : word::Texts(d.doc)) texts += item.text;
        EXPECT_NE(texts.find(kPlaceholder), std::string::npos);
        EXPECT_GE(word::Replace(d.doc, {{kPlaceholder, "Müller"}}, word::AREA_ALL), 1);
        const std::vector<word::ParagraphInfo> paragraphs = word::Paragraphs(d.doc);
        ASSERT_FALSE(paragraphs.empty());
        word::ReplaceInParagraph(d.doc, paragraphs.front().id, {{"Müller", "Meier"}});
        word::TableWidths widths;
        std::string reason;
        EXPECT_TRUE(word::ParagraphToTable(d.doc, paragraphs.back().id, {{50, 50}, {{{{"a"}, {"b"}}}}}, widths, reason))
            << reason;
        ASSERT_TRUE(word::SaveAs(d.doc, saved, word::FORMAT_DOCX, reason)) << reason;
    }
    OpenDoc again(saved);
    ASSERT_NE(again.doc, 0) << again.reason;
    std::string texts;
    for (const word::TextItem& item : word::Texts(again.doc)) texts += item.text;
    EXPECT_EQ(texts.find(kPlaceholder), std::string::npos);
    EXPECT_TRUE(texts.find("Müller") != std::string::npos || texts.find("Meier") != std::string::npos) << texts.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileWord, ::testing::ValuesIn(WordCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
