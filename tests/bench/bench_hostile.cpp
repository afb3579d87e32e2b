// Time and peak memory of the parsers of outside input on the worst inputs we know of (the largest
// a small file can ask for). Each input runs in a child process of its own, whose peak resident size
// the kernel reports. Prints figures; run by hand: bench_hostile [name part].
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/db_update.h"
#include "letters/placeholders.h"
#include "platform/imagecodec/imagecodec.h"
#include "platform/mail/mail_lib.h"
#include "platform/word/word.h"
#include "tests/support/preview_images.h"
#include "tests/support/hostile_text.h"
#include "tests/support/zip_entries.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    std::function<std::string()> run;   // the outcome in a few words
    std::function<void()> prepare = nullptr;   // run before, outside the measured child
};

std::string gDir;

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = gDir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(gDir + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------- Word

const char* kRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

// LibreOffice takes a package for a Word document only by its content types.
const char* kContentTypes =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";

std::string Docx(const std::string& name, const std::string& body) {
    const std::string path = gDir + "/" + name;
    WriteZipEntries(path, {{"[Content_Types].xml", kContentTypes},
                           {"_rels/.rels", kRels},
                           {"word/document.xml",
                            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                                body + "</w:body></w:document>"}});
    return path;
}

// Opens the document in a session of its own and hands it to the work, which tells what came of it.
std::string WithDocument(const std::string& path, const std::function<std::string(int64_t doc)>& work) {
    std::string reason;
    const int64_t app = word::Start(reason);
    if (!app) return "no session: " + reason;
    const int64_t doc = word::Open(app, path, reason);
    const std::string outcome = doc ? work(doc) : "refused: " + reason;
    word::Close(doc);
    word::Quit(app);
    return outcome;
}

std::string Saved(int64_t doc, const std::string& file, int format) {
    std::string reason;
    return word::SaveAs(doc, gDir + "/" + file, format, reason) ? ", " + file + " written" : ", no " + file + ": " + reason;
}

// Opens, reads, replaces and saves the document as a letter does.
std::string WordLetter(const std::string& path) {
    return WithDocument(path, [](int64_t doc) {
        size_t chars = 0;
        for (const word::TextItem& item : word::Texts(doc)) chars += item.text.size();
        const int replaced = word::Replace(doc, {{"{{x}}", "Wert"}}, word::AREA_ALL);
        return "opened, " + std::to_string(chars) + " chars, " + std::to_string(replaced) + " replaced" +
               Saved(doc, "out.docx", word::FORMAT_DOCX);
    });
}

// LibreOffice where it is installed, for the steps that write a PDF; the stand-in answers otherwise.
void UseRealOffice() {
    word::Config config = word::GetConfig();
    config.soffice = "soffice";
    word::SetConfig(config);
}

// Peak resident size of this process so far, in MB: the child's own share, without LibreOffice's.
std::string OwnPeak() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", usage.ru_maxrss / 1024.0);
    return std::string(", own peak ") + text + " MB";
}

// The template analysis' share of the Word layer: open, read every placeholder, write the PDF copy.
std::string WordAnalysis(const std::string& path) {
    UseRealOffice();
    const std::string outcome = WithDocument(path, [](int64_t doc) {
        std::vector<PlatzhalterData> placeholders;
        for (const word::TextItem& item : word::Texts(doc)) ExtractPlatzhalter(item.text, placeholders);
        return "opened, " + std::to_string(placeholders.size()) + " placeholder(s)" + Saved(doc, "analyse.pdf", word::FORMAT_PDF);
    });
    return outcome + OwnPeak();
}

// A letter from the template: replaced, filed as .docx and converted to PDF.
std::string WordLetterWithPdf(const std::string& path) {
    UseRealOffice();
    const std::string outcome = WithDocument(path, [](int64_t doc) {
        const int replaced = word::Replace(doc, {{"{{x}}", "Wert"}}, word::AREA_ALL);
        return std::to_string(replaced) + " replaced" + Saved(doc, "brief.docx", word::FORMAT_DOCX) +
               Saved(doc, "brief.pdf", word::FORMAT_PDF);
    });
    return outcome + OwnPeak();
}

std::string DeepCustomXml() {
    return Repeat("<w:customXml>", 200000) + "<w:p><w:r><w:t>{{x}}</w:t></w:r></w:p>" + Repeat("</w:customXml>", 200000);
}

std::vector<Case> WordCases() {
    const size_t partLimit = 64u << 20;
    return {
        {"docx: empty paragraphs filling a 64 MB part",
         [=] { return WordLetter(Docx("flat.docx", Repeat("<w:p/>", (partLimit - 200) / 6))); }},
        {"docx: 200000 nested w:customXml", [] { return WordLetter(Docx("deep.docx", DeepCustomXml())); }},
        {"docx: 200000 nested w:customXml, analysis with PDF", [] { return WordAnalysis(Docx("deep.docx", DeepCustomXml())); }},
        {"docx: 200000 nested w:customXml, letter with PDF",
         [] { return WordLetterWithPdf(Docx("deep.docx", DeepCustomXml())); }},
        // Each replacement reads the paragraph anew: the time grows with the square of its length.
        {"docx: one paragraph of 20000 placeholders (100 KB)",
         [] { return WordLetter(Docx("many.docx", "<w:p><w:r><w:t>" + Repeat("{{x}}", 20000) + "</w:t></w:r></w:p>")); }},
        {"docx: one paragraph of 80000 placeholders (400 KB)",
         [] { return WordLetter(Docx("many.docx", "<w:p><w:r><w:t>" + Repeat("{{x}}", 80000) + "</w:t></w:r></w:p>")); }},
    };
}

// ---------------------------------------------------------------- images

std::string Decoded(bool tga, const std::string& bytes) {
    imagecodec::RgbaImage image;
    std::string error;
    const bool ok = tga ? imagecodec::DecodeTga(bytes.data(), bytes.size(), image, &error)
                        : imagecodec::Decode(bytes.data(), bytes.size(), image, &error);
    return ok ? "decoded " + std::to_string(image.width) + " x " + std::to_string(image.height) : "refused: " + error;
}

// The largest image the decoders take, as a PNG of one colour (a few hundred kilobytes).
std::string LargestPng() {
    const int side = 11585;   // side * side just below imagecodec::MAX_PIXELS
    std::vector<uint8_t> rows(static_cast<size_t>(side) * side * 3, 0);
    const std::vector<uint8_t> png = imagecodec::EncodePngRows(side, side, rows.data(), static_cast<size_t>(side) * 3, false);
    return std::string(png.begin(), png.end());
}

// A run-length TGA of 65535 x 2048 grey pixels: two bytes per 128 pixels.
std::string LargestTga() {
    std::string tga(18, '\0');
    tga[2] = 11;
    tga[12] = tga[13] = '\xFF';
    tga[15] = 8;
    tga[16] = 8;
    const size_t packets = 65535u * 2048u / 128u;
    for (size_t i = 0; i < packets; ++i) tga += "\xFF\x80";
    return tga;
}

void PutBigEndian(std::string& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
}

// A JPEG 2000 codestream of three 8-bit components (one layer, five resolutions) whose tiles are
// tile-parts of empty packets: the first tile only, or every tile.
std::string J2kOfEmptyTiles(uint32_t width, uint32_t height, uint32_t tileWidth, uint32_t tileHeight, bool everyTile) {
    std::string j2k("\xFF\x4F\xFF\x51\x00\x2F\x00\x00", 8);
    j2k += std::string(32, '\0') + std::string("\x00\x03\x07\x01\x01\x07\x01\x01\x07\x01\x01", 11);
    for (const auto& [at, value] : {std::pair{8, width}, {12, height}, {24, tileWidth}, {28, tileHeight}}) PutBigEndian(j2k, at, value, 4);
    j2k += std::string("\xFF\x52\x00\x0C\x00\x00\x00\x01\x00\x04\x04\x04\x00\x01", 14);   // COD
    j2k += std::string("\xFF\x5C\x00\x07\x40\x40\x48\x48\x50", 9);                       // QCD
    const uint32_t tiles = everyTile ? ((width + tileWidth - 1) / tileWidth) * ((height + tileHeight - 1) / tileHeight) : 1;
    for (uint32_t i = 0; i < tiles; ++i) {
        std::string part = std::string("\xFF\x90\x00\x0A", 4) + std::string(8, '\0') + "\xFF\x93" + std::string(15, '\0');
        PutBigEndian(part, 4, i, 2);
        PutBigEndian(part, 6, static_cast<uint32_t>(part.size()), 4);
        part[11] = 1;
        j2k += part;
    }
    return j2k + "\xFF\xD9";
}

std::vector<Case> ImageCases() {
    return {
        {"png: 11585 x 11585 of one colour", [] { return Decoded(false, ReadFile("gross.png")); },
         [] { WriteFile("gross.png", LargestPng()); }},
        {"tga: 65535 x 2048 run-length grey", [] { return Decoded(true, LargestTga()); }},
        {"jpeg: 11585 x 11585 progressive", [] { return Decoded(false, ReadFile("gross.jpg")); },
         // libjpeg keeps all coefficients of a progressive image.
         [] { WriteFile("gross.jpg", MakeJpeg(11585, 11585, 128, 128, 128, true)); }},
        // OpenJPEG holds 4 bytes per sample: beyond the pixel limit's RGBA it decodes a lower level.
        {"j2k: 11585 x 11585 in three components, one tile (144 bytes)",
         [] { return Decoded(false, J2kOfEmptyTiles(11585, 11585, 11585, 11585, false)); }},
        {"j2k: 11585 x 11585 in 8281 tiles of 128 x 128 (240 KB)",
         [] { return Decoded(false, J2kOfEmptyTiles(11585, 11585, 128, 128, true)); }},
        {"j2k: 11032 x 248 in 57918 tiles of 8 x 6 (144 bytes)",
         [] { return Decoded(false, J2kOfEmptyTiles(11032, 248, 8, 6, false)); }},
    };
}

// ---------------------------------------------------------------- PDF

// A one-page PDF whose page is side x side points: a few hundred bytes asking for a huge raster.
std::string HugePagePdf(int side) {
    const std::string content = "0.5 g 0 0 100 100 re f";
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(side) + " " + std::to_string(side) +
            "] /Contents 4 0 R /Resources << >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < std::size(objects); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    return pdf + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// bin/pdftopng as the preview worker and the template analysis start it.
std::string PdfToPng(const std::string& pdf) {
    const std::string tool = fs::read_symlink("/proc/self/exe").parent_path().string() + "/../run/bin/pdftopng";
    const std::string root = gDir + "/seite";
    const pid_t pid = fork();
    if (pid == 0) {
        execl(tool.c_str(), tool.c_str(), "-q", pdf.c_str(), root.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    imagecodec::RgbaImage page;
    const std::string png = ReadFile("seite-000001.png");
    imagecodec::DecodePng(png.data(), png.size(), page);
    char text[96];
    std::snprintf(text, sizeof text, "exit %d, page %d x %d px, tool's peak %.1f MB", WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                  page.width, page.height, usage.ru_maxrss / 1024.0);
    return text;
}

std::vector<Case> PdfCases() {
    return {
        {"pdftopng: one page of 10800 x 10800 pt (22500 px at 150 dpi)",
         [] { return PdfToPng(WriteFile("riesig.pdf", HugePagePdf(10800))); }},
        {"pdftopng: one page of 200000 x 200000 pt", [] { return PdfToPng(WriteFile("riesig.pdf", HugePagePdf(200000))); }},
    };
}

// ---------------------------------------------------------------- mails, structure file

std::string NestedMultiparts(int depth) {
    std::string open;
    for (int i = 0; i < depth; ++i)
        open += "Content-Type: multipart/mixed; boundary=\"b" + std::to_string(i) + "\"\r\n\r\n--b" + std::to_string(i) + "\r\n";
    return "From: a@b\r\nMIME-Version: 1.0\r\n" + open + "Content-Type: text/plain\r\n\r\nTief\r\n";
}

std::string ParsedMail(const std::string& raw) {
    maillib::ParsedMail mail;
    std::string error;
    if (!maillib::ParseMail(raw, mail, error)) return "refused: " + error;
    return "read, " + std::to_string(mail.bodyPLAIN.size()) + " chars of text";
}

// The text of an HTML body, against the parse's bounds: the processor time that one parse of html may
// take (as html_text.cpp sets it) and the memory that all parses may hold.
std::string HtmlText(const std::string& html) {
    const size_t text = maillib::HtmlToText(html).size();
    const double read = static_cast<double>(std::min(html.size(), size_t(8) << 20)) / double(1 << 20);
    char bounds[96];
    std::snprintf(bounds, sizeof bounds, "; bounds %.2f s, %zu MB; held %.1f MB", 1.0 + 0.5 * read, maillib::kHtmlParseMemory >> 20,
                  static_cast<double>(maillib::TakeHtmlParsePeak()) / double(1 << 20));
    return (text ? "read, text of " + std::to_string(text) + " chars" : std::string("given up, no text")) + bounds;
}

std::vector<Case> HtmlCases() {
    std::vector<Case> cases = {{"html: 16 MB of '&'", [] { return HtmlText(std::string(16u << 20, '&')); }}};
    for (HostileHtml& hostile : HostileHtmlCases())
        cases.push_back({hostile.name, [html = std::move(hostile.html)] { return HtmlText(html); }});
    return cases;
}

std::vector<Case> OtherCases() {
    return {
        {"mime: 20000 nested multiparts", [] { return ParsedMail(NestedMultiparts(20000)); }},
        {"structure file: CountAddSQL 999999999999",
         [] {
             DBUpdateInstance instance;
             const bool ok = mDBUpdate_ParseXML(instance, "<x DBVersion=\"8\" CountAddSQL=\"999999999999\" AddSQL1=\"SELECT 1;\"/>");
             return ok ? "read, " + std::to_string(instance.AddSQL.size()) + " statements" : "refused: " + instance.lastError;
         }},
    };
}

// ---------------------------------------------------------------- running

struct Figures {
    double ms = 0;
    double cpuMs = 0;
    long peakKb = 0;
    int status = 0;
};

Figures RunInChild(const Case& c, std::string& outcome) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const std::string text = c.run();
        (void)!write(pipeFds[1], text.data(), text.size());
        _exit(0);
    }
    close(pipeFds[1]);
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) outcome.append(buffer, (size_t)n);
    close(pipeFds[0]);
    Figures f;
    rusage usage{};
    wait4(pid, &f.status, 0, &usage);
    f.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    f.peakKb = usage.ru_maxrss;
    f.cpuMs = (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec)) / 1e3;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/orvane_bench_hostile_XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    gDir = pattern;
    // The Word layer's start check needs a LibreOffice; reading and writing .docx needs none.
    const std::string office = WriteFile("soffice", "#!/bin/sh\nexit 0\n");
    fs::permissions(office, fs::perms::owner_all);
    word::Config config = word::GetConfig();
    config.soffice = office;
    config.tempRoot = gDir;
    word::SetConfig(config);

    std::vector<Case> cases = WordCases();
    for (auto* more : {ImageCases, PdfCases, HtmlCases, OtherCases})
        for (Case& c : more()) cases.push_back(std::move(c));
    const std::string filter = argc > 1 ? argv[1] : "";
    std::printf("%-60s %10s %10s %10s  %s\n", "input", "ms", "cpu ms", "peak MB", "outcome");
    for (const Case& c : cases) {
        if (!filter.empty() && std::string(c.name).find(filter) == std::string::npos) continue;
        if (c.prepare) c.prepare();
        std::string outcome;
        const Figures f = RunInChild(c, outcome);
        if (!WIFEXITED(f.status) || WEXITSTATUS(f.status) != 0)
            outcome = "CRASHED (" + std::to_string(WIFSIGNALED(f.status) ? WTERMSIG(f.status) : WEXITSTATUS(f.status)) + ") " + outcome;
        std::printf("%-60s %10.0f %10.0f %10.1f  %s\n", c.name, f.ms, f.cpuMs, f.peakKb / 1024.0, outcome.c_str());
        std::fflush(stdout);
    }
    fs::remove_all(gDir);
    return 0;
}
