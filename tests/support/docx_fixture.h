// Small .docx files made from XML strings, read back entry by entry, and a private folder in which
// the Word layer keeps its files during a test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/word/word.h"
#include "hostile_text.h"
#include "zip_entries.h"

namespace docx_fixture {

namespace fs = std::filesystem;

using Entries = ZipEntries;

inline void WriteZip(const std::string& path, const Entries& entries) { ASSERT_TRUE(WriteZipEntries(path, entries)) << path; }

inline std::map<std::string, std::string> ReadZip(const std::string& path) {
    std::map<std::string, std::string> out;
    for (auto& [name, data] : ReadZipEntries(path)) out[name] = std::move(data);
    return out;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline size_t Count(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t pos = haystack.find(needle); pos != std::string::npos; pos = haystack.find(needle, pos + needle.size())) ++n;
    return n;
}

inline const char* kNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\"";

inline std::string Xml(const std::string& root, const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<" + root + kNamespaces + ">" + inner +
           "</" + root + ">";
}

// A paragraph of one plain run.
inline std::string P(const std::string& text) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// An anchored text box holding the paragraphs, as Word writes it: the shape and its old-style copy.
inline std::string Box(const std::string& paragraphs, const std::string& fallbackParagraphs) {
    return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wp:extent cx=\"900000\" "
           "cy=\"300000\"/><a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent>" +
           paragraphs +
           "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
           "<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>" +
           fallbackParagraphs + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

// The parts of a document with a default and a first-page header and a footer; the section's text
// is 9000 twips wide. Without titlePage the first page shows the default header too.
inline Entries Package(const std::string& body, const std::string& header = P("Kopf"),
                       const std::string& footer = P("Fuss"), bool titlePage = true) {
    const std::string sect =
        "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rIdH2\"/><w:headerReference w:type=\"default\" "
        "r:id=\"rIdH1\"/><w:footerReference w:type=\"default\" r:id=\"rIdF1\"/><w:pgSz w:w=\"11900\" w:h=\"16840\"/>"
        "<w:pgMar w:top=\"1417\" w:right=\"1450\" w:bottom=\"1134\" w:left=\"1450\" w:header=\"708\" w:footer=\"708\" "
        "w:gutter=\"0\"/>" +
        std::string(titlePage ? "<w:titlePg/>" : "") + "</w:sectPr>";
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
         "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/header1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
         "<Override PartName=\"/word/header2.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
         "<Override PartName=\"/word/footer1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {"word/_rels/document.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rIdH1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
         "Target=\"header1.xml\"/>"
         "<Relationship Id=\"rIdH2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
         "Target=\"header2.xml\"/>"
         "<Relationship Id=\"rIdF1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" "
         "Target=\"footer1.xml\"/></Relationships>"},
        {"word/document.xml", Xml("w:document", "<w:body>" + body + sect + "</w:body>")},
        {"word/header1.xml", Xml("w:hdr", header)},
        {"word/header2.xml", Xml("w:hdr", P("Erste Seite {{Adr.Name}}"))},
        {"word/footer1.xml", Xml("w:ftr", footer)},
    };
}

inline void WriteScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

// While it lives, the Word layer keeps its files in a private folder and finds a stand-in LibreOffice
// that answers the start check (work on .docx needs none); then the previous set-up comes back.
class WordStandIn {
public:
    WordStandIn() {
        char pattern[] = "/tmp/orvane_word_test_XXXXXX";
        if (!mkdtemp(pattern)) {
            ADD_FAILURE() << "no temporary folder";
            return;
        }
        dir = pattern;
        tempRoot = dir + "/tmp";
        fs::create_directory(tempRoot);
        WriteScript(dir + "/soffice", "exit 0\n");
        word::Config c = saved_;
        c.tempRoot = tempRoot;
        c.soffice = dir + "/soffice";
        word::SetConfig(c);
    }
    ~WordStandIn() {
        word::SetConfig(saved_);
        if (!dir.empty()) fs::remove_all(dir);
    }
    WordStandIn(const WordStandIn&) = delete;
    WordStandIn& operator=(const WordStandIn&) = delete;
    // A .docx of these entries in the folder.
    std::string MakeDocx(const std::string& name, const Entries& entries) const {
        const std::string path = dir + "/" + name;
        WriteZip(path, entries);
        return path;
    }

    std::string dir;        // "" when the folder could not be made
    std::string tempRoot;

private:
    word::Config saved_ = word::GetConfig();
};

// A private folder that the Word layer uses as its temporary root during the test.
class WordTest : public ::testing::Test {
protected:
    void SetUp() override {
        word_ = std::make_unique<WordStandIn>();
        ASSERT_FALSE(word_->dir.empty());
        dir_ = word_->dir;
        tempRoot_ = word_->tempRoot;
    }
    void TearDown() override { word_.reset(); }
    std::string MakeDocx(const std::string& name, const Entries& entries) { return word_->MakeDocx(name, entries); }
    bool TempRootIsEmpty() const { return fs::is_empty(tempRoot_); }

    std::unique_ptr<WordStandIn> word_;
    std::string dir_;
    std::string tempRoot_;
};

// Opens a document in a fresh application; both are closed at the end of the scope.
class OpenDoc {
public:
    explicit OpenDoc(const std::string& path) {
        app = word::Start(reason);
        if (app) doc = word::Open(app, path, reason);
    }
    ~OpenDoc() {
        word::Close(doc);
        word::Quit(app);
    }
    OpenDoc(const OpenDoc&) = delete;
    OpenDoc& operator=(const OpenDoc&) = delete;
    int64_t app = 0;
    int64_t doc = 0;
    std::string reason;
};

}  // namespace docx_fixture
