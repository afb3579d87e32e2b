// How long the placeholder scan and the replacement take on a large text: 1 MB with 10,000
// placeholders (1,000 distinct) and stray braces ("{ x }", "}}" without an opening, "{{" that the next
// "{{" meets first). Prints, in milliseconds, the best of the runs for the scan and for the
// replacement of all values. Then the Word layer's replacement in one paragraph that holds 20,000 and
// 80,000 placeholders (50 distinct, every fifth split over runs, some values with a line break), by
// process CPU time, median of the runs, beside the plain read of the paragraph's text; the work
// should grow with the paragraph, about 4 x from 20,000 to 80,000.
// Run by hand (not by ctest): build/tests/bench_placeholders [runs] [placeholders, 20000]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "letters/letters.h"
#include "letters/placeholders.h"
#include "platform/word/word.h"
#include "tests/support/zip_entries.h"
#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each of the first 10,000 turns adds a placeholder, and i % 1000 repeats every name ten times.
// These turns yield roughly half of the megabyte; the later ones add filler alone until the size
// is reached.
std::string BuildText() {
    std::string text;
    text.reserve(1100000);
    const std::string filler = "Sehr geehrte Damen und Herren, { hier } steht }} Text über Zähler und Daten. ";
    for (int i = 0; text.size() < 1000000; ++i) {
        if (i < 10000) {
            // 97 divides i at 0, 97, up to 9991, which gives 104 stray openings, each directly
            // followed by a proper placeholder.
            text += (i % 97 == 0) ? "{{offen " : "";   // an opening that the next one meets first
            text += "{{Feld" + std::to_string(i % 1000) + "}} ";
        }
        // The cut varies from 20 to 59 bytes, so the braces come and go: "{ hier }" is whole from
        // 39 bytes on, and the lone "}}" from 48, that is when i % 40 is 28 or more.
        text += filler.substr(0, 20 + i % 40);
    }
    return text;
}

// The document builder and the replacement pairs both count up to this number, so every key in the
// paragraph has a value. Changing it in one place only would leave placeholders standing.
constexpr int kDistinct = 50;

// The text goes into the XML unescaped, so callers must not pass & or <. The preserve attribute
// keeps the blanks at the ends of a run, which would otherwise be open to trimming.
std::string Run(const std::string& text, bool bold = false) {
    return std::string("<w:r>") + (bold ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space=\"preserve\">" + text +
           "</w:t></w:r>";
}

// The placeholder count is part of the file name, so the small and the large document can lie in
// the same folder.
std::string OneParagraphDocx(const std::string& dir, int placeholders) {
    std::string paragraph = "<w:p>";
    paragraph.reserve(static_cast<size_t>(placeholders) * 120);
    for (int i = 0; i < placeholders; ++i) {
        const std::string key = "Feld" + std::to_string(i % kDistinct);
        // For i = 5 the key "Feld5" is spread over three runs: "{{Fe", a bold "ld5" and "}} und ".
        // As 50 is a multiple of 5, a key is either split at every occurrence or whole at every
        // occurrence.
        if (i % 5 == 0) paragraph += Run("{{" + key.substr(0, 2)) + Run(key.substr(2), true) + Run("}} und ");
        else paragraph += Run("Text {{" + key + "}} davor und danach, ");
    }
    paragraph += "</w:p>";
    const std::string path = dir + "/absatz" + std::to_string(placeholders) + ".docx";
    // Three parts are written: the content types, the relationship that leads to the main
    // document, and the document itself with its single paragraph.
    WriteZipEntries(path,
                    {{"[Content_Types].xml",
                      "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                      "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                      "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+"
                      "xml\"/></Types>"},
                     {"_rels/.rels",
                      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                      "officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                      "</Relationships>"},
                     {"word/document.xml",
                      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                          paragraph + "</w:body></w:document>"}});
    return path;
}

// The zeros stand when a document cannot be opened, and the caller checks for them before it
// divides.
struct ParagraphFigures {
    double readMs = 0, replaceMs = 0;
    int replaced = 0;
    bool placeholderLeft = false;
};

// Opens a fresh copy for each run: the replacement changes the document.
ParagraphFigures TimeOneParagraph(int64_t app, const std::string& path, int runs) {
    // Values with a line break go to Feld0, Feld10, Feld20, Feld30 and Feld40. Their numbers are
    // multiples of 5, so these are also keys that the builder splits over runs.
    word::Replacements pairs;
    for (int i = 0; i < kDistinct; ++i)
        pairs.emplace_back("{{Feld" + std::to_string(i) + "}}",
                           i % 10 == 0 ? "Zeile eins\nZeile zwei" : "Wert " + std::to_string(i));
    std::vector<double> reads, replaces;
    ParagraphFigures figures;
    std::string reason;
    for (int run = 0; run < runs; ++run) {
        const int64_t doc = word::Open(app, path, reason);
        // A failed open gives up the remaining runs and drops the times taken so far, since the
        // medians are only filled in after the loop.
        if (!doc) {
            std::printf("cannot open %s: %s\n", path.c_str(), reason.c_str());
            return figures;
        }
        size_t chars = 0;
        // The read comes before the replacement, so it sees the paragraph with its placeholders
        // still in place.
        reads.push_back(CpuMs([&] {
            for (const word::TextItem& item : word::Texts(doc)) chars += item.text.size();
        }));
        replaces.push_back(CpuMs([&] { figures.replaced = word::Replace(doc, pairs, word::AREA_ALL); }));
        // The check reads the texts again outside the timed part. Once a placeholder is found the
        // flag stays set, so one bad run among several still shows in the output.
        for (const word::TextItem& item : word::Texts(doc))
            figures.placeholderLeft = figures.placeholderLeft || item.text.find("{{Feld") != std::string::npos;
        word::Close(doc);
    }
    figures.readMs = Median(reads);
    figures.replaceMs = Median(replaces);
    return figures;
}

void BenchOneParagraph(int runs, int smallCount) {
    char pattern[] = "/tmp/orvane_bench_placeholders_XXXXXX";
    if (!mkdtemp(pattern)) return;
    const std::string dir = pattern;
    // The session's temporary files are directed into the bench's own folder, which has to be
    // configured before the session starts and is removed after it has quit.
    word::Config config;
    config.tempRoot = dir;
    word::SetConfig(config);
    std::string reason;
    const int64_t app = word::Start(reason);
    if (!app) {
        std::printf("no Word session: %s\n", reason.c_str());
        std::filesystem::remove_all(dir);
        return;
    }
    double small = 0;
    for (const int placeholders : {smallCount, 4 * smallCount}) {
        // The document is built while the arguments are evaluated, so writing it does not enter
        // the measured times.
        const ParagraphFigures f = TimeOneParagraph(app, OneParagraphDocx(dir, placeholders), runs);
        BenchPrintf("one paragraph, %d placeholders: read %.1f ms, replace (%d) %.1f ms = %.1f x the read%s\n",
                    placeholders, f.readMs, f.replaced, f.replaceMs, f.readMs > 0 ? f.replaceMs / f.readMs : 0.0,
                    f.placeholderLeft ? ", PLACEHOLDER LEFT" : "");
        // The small time stays 0 if the first document could not be opened, and then no growth
        // factor is printed for the second.
        if (placeholders == smallCount) small = f.replaceMs;
        else if (small > 0) BenchPrintf("replace %d -> %d: %.1f x (linear: 4 x)\n", smallCount, placeholders, f.replaceMs / small);
    }
    word::Quit(app);
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    double load[1] = {0};
    // The load average is printed first so that a reader can judge how far other work on the
    // machine may have disturbed the wall-clock times below.
    if (getloadavg(load, 1) == 1) BenchPrintf("load average: %.1f\n", load[0]);
    const std::string text = BuildText();
    double bestScan = 1e9, bestReplace = 1e9;
    size_t found = 0, unclosed = 0, length = 0;
    for (int run = 0; run < runs; ++run) {
        std::vector<PlatzhalterData> list;
        const Clock::time_point start = Clock::now();
        unclosed = static_cast<size_t>(ExtractPlatzhalter(text, list));
        bestScan = std::min(bestScan, MillisecondsSince(start));
        // The count is taken before the list is moved away, as the final output needs it.
        found = list.size();
        for (PlatzhalterData& element : list) element.wert = "Wert";
        // ReplacePlatzhalter is passed only the text, so the values reach it through this global
        // list, which must be filled before the call. The move happens before the second clock
        // starts and is not timed.
        gPlatzhalterList = std::move(list);
        const Clock::time_point replaceStart = Clock::now();
        length = ReplacePlatzhalter(text).size();
        bestReplace = std::min(bestReplace, MillisecondsSince(replaceStart));
    }
    std::printf("text %zu bytes: %zu distinct placeholders, %zu unclosed openings\n", text.size(), found, unclosed);
    BenchPrintf("scan (ExtractPlatzhalter): %.2f ms\n", bestScan);
    BenchPrintf("replace (ReplacePlatzhalter, %zu values): %.2f ms, result %zu bytes\n", found, bestReplace, length);
    BenchOneParagraph(runs, argc > 2 ? std::max(1, atoi(argv[2])) : 20000);
    return 0;
}
