// Speed of the Word layer: placeholders replaced in a long .docx and saved, a short letter made a
// PDF by LibreOffice (the first time with the set-up of the profile each conversion copies), and a
// damaged file refused. Prints figures; run by hand.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/word/word.h"
#include "tests/support/zip_entries.h"
#include "bench_support.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds with their fraction since the given point. The clock is monotonic, so a change of
// the system time during a run cannot distort a figure.
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// Starts with a blank because it is put straight behind an element name, as in "<w:document" +
// kNs.
const char* kNs = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
                  " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Returns the package's parts as name and content. Both arguments go in as raw XML, so they must
// already be well-formed block content; the section properties follow the body because they have
// to be its last element. The order matters to main, which reaches word/document.xml as entry 3.
std::vector<std::pair<std::string, std::string>> Package(const std::string& body, const std::string& header) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    return {
        {"[Content_Types].xml",
         decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
                "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                "<Override PartName=\"/word/header1.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/></Types>"},
        {"_rels/.rels",
         decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"word/document.xml\"/></Relationships>"},
        {"word/_rels/document.xml.rels",
         decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                "Id=\"rIdH1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
                "Target=\"header1.xml\"/></Relationships>"},
        {"word/document.xml",
         decl + "<w:document" + kNs + "><w:body>" + body +
             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
             "<w:pgMar w:top=\"1417\" w:right=\"1417\" w:bottom=\"1134\" w:left=\"1417\"/></w:sectPr></w:body></w:document>"},
        {"word/header1.xml", decl + "<w:hdr" + kNs + ">" + header + "</w:hdr>"},
    };
}

// The text is not escaped, so it must hold no "<" or "&". Without xml:space="preserve" the blanks
// at the ends of a run, as in " " + filler, would not count as text.
std::string Run(const std::string& text, bool bold = false) {
    return std::string("<w:r>") + (bold ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// About 50 pages: 1500 paragraphs, each with one of 200 placeholders, every fifth split over runs,
// and a table of 100 rows.
std::string LongBody() {
    const std::string filler = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor. ";
    std::string body;
    for (int i = 0; i < 1500; ++i) {
        // 1500 paragraphs over 200 names: Feld0 to Feld99 occur eight times here, Feld100 to
        // Feld199 seven times.
        const std::string key = "Feld" + std::to_string(i % 200);
        body += "<w:p>" + Run(filler);
        // For i = 5 the placeholder {{Feld5}} becomes the runs "{{Fe", a bold "ld5" and "}}", with
        // a spelling mark after the first. It is found only if the text is joined across runs of
        // different formatting.
        if (i % 5 == 0) body += Run("{{" + key.substr(0, 2)) + "<w:proofErr w:type=\"spellStart\"/>" + Run(key.substr(2), true) + Run("}}");
        else body += Run("{{" + key + "}}");
        body += Run(" " + filler) + "</w:p>";
        // The table stands between two paragraphs in the middle of the body. Its rows add 100
        // placeholders, Feld0 to Feld99; with the 1500 paragraphs and the one in main's header the
        // package holds 1601.
        if (i == 700) {
            body += "<w:tbl><w:tblGrid><w:gridCol w:w=\"4500\"/><w:gridCol w:w=\"4500\"/></w:tblGrid>";
            for (int r = 0; r < 100; ++r)
                body += "<w:tr><w:tc><w:p>" + Run("{{Feld" + std::to_string(r) + "}}") + "</w:p></w:tc><w:tc><w:p>" +
                        Run(filler) + "</w:p></w:tc></w:tr>";
            body += "</w:tbl>";
        }
    }
    return body;
}

std::string LetterBody() {
    std::string body = "<w:p>" + Run("Sehr geehrte {{Anrede}} {{Name}},") + "</w:p>";
    // Each of the 110 paragraphs repeats {{Nummer}}, so one pair of the replacement list has many
    // hits while the salutation's two have one each in the body.
    for (int i = 0; i < 110; ++i)
        body += "<w:p>" + Run("Absatz " + std::to_string(i) + ": Wir bedanken uns für Ihren Auftrag {{Nummer}} und "
                              "bestätigen die Lieferung zum vereinbarten Termin.") + "</w:p>";
    return body;
}

}  // namespace

int main() {
    double load[1] = {0};
    // Printed first because other work on the machine slows every figure below. The call returns
    // the number of samples it could fetch, so anything but 1 leaves the line out.
    if (getloadavg(load, 1) == 1) BenchPrintf("load average: %.1f\n", load[0]);
    // mkdtemp writes the folder's name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/orvane_bench_word_XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    word::Config config;
    // Set before word::Start, so that the layer's temporary files go into the folder that is
    // removed at the end.
    config.tempRoot = dir;
    word::SetConfig(config);

    const std::string longDocx = dir + "/lang.docx";
    WriteZipEntries(longDocx, Package(LongBody(), "<w:p>" + Run("Kopf {{Feld1}}") + "</w:p>"));
    word::Replacements pairs;
    // The braces belong to the search text: without them "Feld1" would also match the start of
    // "Feld10" and "Feld100".
    for (int i = 0; i < 200; ++i) pairs.emplace_back("{{Feld" + std::to_string(i) + "}}", "Wert Nummer " + std::to_string(i));

    std::string reason;
    auto t = Clock::now();
    const int64_t app = word::Start(reason);
    BenchPrintf("start check (soffice --version):           %8.1f ms%s\n", Ms(t), app ? "" : (" FAILED: " + reason).c_str());
    if (!app) return 1;

    t = Clock::now();
    const int64_t doc = word::Open(app, longDocx, reason);
    const double openMs = Ms(t);
    t = Clock::now();
    const int replaced = word::Replace(doc, pairs, word::AREA_ALL);
    const double replaceMs = Ms(t);
    t = Clock::now();
    const bool saved = word::SaveAs(doc, dir + "/lang_out.docx", word::FORMAT_DOCX, reason);
    const double saveMs = Ms(t);
    // Counted after the three timed steps, so reading the texts burdens none of the figures. The
    // size is that of the text with the values already in it.
    size_t mainBytes = 0;
    for (const word::TextItem& item : word::Texts(doc)) mainBytes += item.text.size();
    BenchPrintf("50 pages (%zu KB of text): open %.1f ms, %d replacements of 200 placeholders %.1f ms, "
                "save %.1f ms; together %.1f ms%s\n",
                mainBytes / 1024, openMs, replaced, replaceMs, saveMs, openMs + replaceMs + saveMs,
                saved ? "" : " SAVE FAILED");
    word::Close(doc);
    // The saved copy must hold every value and no placeholder.
    const int64_t check = word::Open(app, dir + "/lang_out.docx", reason);
    int left = 0, values = 0;
    for (const word::TextItem& item : word::Texts(check)) {
        // The comparison adds 0 or 1, so this counts texts and not occurrences: a text with two
        // placeholders left counts once.
        left += item.text.find("{{") != std::string::npos;
        values += item.text.find("Wert Nummer") != std::string::npos;
    }
    std::printf("  saved copy: %d texts with values, %d with a placeholder left\n", values, left);
    word::Close(check);

    const std::string letter = dir + "/brief.docx";
    WriteZipEntries(letter, Package(LetterBody(), "<w:p>" + Run("Firma {{Name}}") + "</w:p>"));
    // The letter is opened afresh in each run, since the replacing has used up the placeholders of
    // the opened document. The first run bears the set-up of the profile, the second shows the
    // usual cost; the run's number keeps the two PDF files apart.
    for (int run = 0; run < 2; ++run) {
        t = Clock::now();
        const int64_t d = word::Open(app, letter, reason);
        word::Replace(d, {{"{{Anrede}}", "Frau"}, {"{{Name}}", "Müller"}, {"{{Nummer}}", "A-2026-17"}}, word::AREA_ALL);
        const bool ok = word::SaveAs(d, dir + "/brief" + std::to_string(run) + ".pdf", word::FORMAT_PDF, reason);
        // The time covers opening, replacing and converting, but not the closing below.
        BenchPrintf("3-page letter to PDF, %s:   %8.1f ms%s\n", run == 0 ? "profile set up" : "profile copied", Ms(t),
                    ok ? "" : (" FAILED: " + reason).c_str());
        word::Close(d);
    }

    // A part of 200 MB zeros: refused after the first 64 MB.
    const std::string big = dir + "/gross.docx";
    auto entries = Package("<w:p/>", "<w:p/>");
    // Entry 3 is word/document.xml, the part that opening a document cannot do without. 200u << 20
    // is 209,715,200 bytes.
    entries[3].second = std::string(200u << 20, '\0');
    WriteZipEntries(big, entries);
    t = Clock::now();
    const int64_t bad = word::Open(app, big, reason);
    BenchPrintf("damaged file with a 200 MB part refused:     %8.1f ms (%s)\n", Ms(t), bad ? "opened!" : reason.c_str());

    // The Word layer is shut down before its temporary folder is deleted.
    word::Quit(app);
    fs::remove_all(dir);
    return 0;
}
