// Word documents: a ZIP is opened as a .docx file; any other input is taken as the main part of a
// package and goes through the steps of the template analysis and of a letter in memory. Whatever
// the layer writes back must parse again.
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/word/word.h"
#include "platform/word/word_internal.h"

namespace {

const char* kRelationships =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

const word::Replacements kPairs = {{"{{Adr.Name}}", "Müller & Söhne\nZeile\tTab"}, {"{{x}}", ""}, {"a", "{{x}}"}};

void CheckReparses(const word::xml::Document& tree) {
    word::xml::Document again;
    std::string reason;
    FUZZ_CHECK(word::xml::Parse(word::xml::Serialize(tree), again, reason));
}

void LetterInMemory(const std::string& mainPart) {
    word::Document doc;
    doc.entries.push_back({"_rels/.rels", kRelationships, 0, false});
    doc.entries.push_back({"word/document.xml", mainPart, 0, false});
    std::string reason;
    if (!word::LoadParts(doc, reason)) {
        FUZZ_CHECK(!reason.empty());
        return;
    }
    word::TextsOf(doc);
    word::UnreplacedTextsOf(doc);
    word::ReplaceIn(doc, kPairs, word::AREA_ALL & ~word::AREA_PARAGRAPHS);
    const std::vector<word::ParagraphInfo> paragraphs = word::ParagraphsOf(doc);
    for (const word::ParagraphInfo& p : paragraphs) word::ReplaceInOneParagraph(doc, p.id, kPairs);
    if (!paragraphs.empty()) {
        word::TableWidths widths;
        const word::TablePlan plan{{30, 70}, {{{{"Kopf", 1, 1, 3, 0xFF}}, true}, {{{"a\nb"}, {"c\td"}}, false}}};
        FUZZ_CHECK(word::TableInPlaceOf(doc, paragraphs.front().id, plan, widths, reason));
    }
    word::StoreParts(doc);
    CheckReparses(doc.main);
}

void DocxFile(const uint8_t* data, size_t size) {
    static int64_t app = [] {
        // Reading and writing .docx needs no LibreOffice, only something that answers the start check.
        const std::string office = FuzzFolder() + "/soffice";
        std::ofstream(office) << "#!/bin/sh\nexit 0\n";
        chmod(office.c_str(), 0700);
        word::Config config = word::GetConfig();
        config.soffice = office;
        config.tempRoot = FuzzFolder();
        word::SetConfig(config);
        std::string reason;
        return word::Start(reason);
    }();
    FUZZ_CHECK(app != 0);
    const std::string path = FuzzWriteFile("fuzz.docx", data, size);
    std::string reason;
    const int64_t doc = word::Open(app, path, reason);
    if (!doc) {
        FUZZ_CHECK(!reason.empty());
        return;
    }
    word::Texts(doc);
    word::UnreplacedTexts(doc);
    word::Replace(doc, kPairs, word::AREA_ALL);
    if (!word::SaveAs(doc, FuzzFolder() + "/brief.docx", word::FORMAT_DOCX, reason)) FUZZ_CHECK(!reason.empty());
    word::Close(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 2 && data[0] == 'P' && data[1] == 'K') DocxFile(data, size);
    else LetterInMemory(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
