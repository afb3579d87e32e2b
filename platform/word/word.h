// Word documents without Word: a .docx is held in memory (its ZIP entries, its main text and the
// first section's default header parsed as XML), texts are read and replaced there, tables are
// written into it, and it is saved as .docx directly or as PDF through LibreOffice, which also turns
// .doc files into .docx on opening. An application handle stands for one flow (its private folder);
// documents belong to it. Every call reports success or a German reason; none throws.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace word {

// Where the layer puts its private folders, which LibreOffice it runs and how long one conversion
// may take before its whole process group is killed.
struct Config {
    std::string tempRoot;            // "" = the system's temporary folder
    std::string soffice = "soffice"; // searched in PATH when it holds no "/"
    int timeoutSeconds = 120;
};
void SetConfig(const Config& config);
Config GetConfig();

// Formats of SaveAs, as the letter flows number them.
constexpr int FORMAT_DOCX = 16;
constexpr int FORMAT_PDF = 17;

// The user-facing messages around a failure reason.
std::string StartFailedMessage(const std::string& reason);
std::string OpenFailedMessage(const std::string& reason);

// Checks that LibreOffice runs and makes the flow's private folder. 0 and a reason on failure.
int64_t Start(std::string& reason);
// Closes the application's documents and removes its folders. Unknown handles are ignored.
void Quit(int64_t app);

// Opens a .docx (a .doc is converted first) into memory; the file itself is never written.
int64_t Open(int64_t app, const std::string& path, std::string& reason);
// Forgets the document and removes its folder.
void Close(int64_t doc);

// Writes the document: FORMAT_DOCX as .docx whatever the name's extension (entries not changed stay
// byte for byte, the file appears atomically), FORMAT_PDF through LibreOffice (only a real PDF counts).
bool SaveAs(int64_t doc, const std::string& path, int format, std::string& reason);

// The places a text of the document can stand in.
enum Area : unsigned {
    AREA_HEADER = 1u << 0,        // the first section's default header
    AREA_HEADER_BOXES = 1u << 1,  // text boxes of that header
    AREA_BODY_BOXES = 1u << 2,    // text boxes of the body
    AREA_CELLS = 1u << 3,         // table cells of the body (nested tables included)
    AREA_PARAGRAPHS = 1u << 4,    // paragraphs of the body outside tables and boxes
    AREA_ALL = 0x1f,
};

struct TextItem {
    Area area;
    std::string text;   // each paragraph's text followed by "\r"; tab "\t", line break "\v"
};
// The header's text, its boxes, the body's boxes, the top-level tables' cells row by row, then the
// body paragraphs. Deleted text, field codes and (in a paragraph) an anchored box's text are left out.
std::vector<TextItem> Texts(int64_t doc);

// A text of a place that Replace never reaches, and that place in German words ("Kopfzeile der
// ersten Seite", "Fußzeile", "Kopfzeile von Abschnitt 2", "Fußnoten").
struct PlacedText {
    std::string place;
    std::string text;   // as TextItem's; a box of the place is a text of its own
};
// The headers and footers that the document shows, except the first section's default header (the
// one of AREA_HEADER), each part once under the first section that shows it, then the footnotes and
// endnotes. A section shows its first page's header and footer only with its title page on (w:titlePg)
// and the even pages' only when the settings turn them on (w:evenAndOddHeaders); a section that names
// none of a kind shows the previous section's. A part that cannot be read gives nothing.
std::vector<PlacedText> UnreplacedTexts(int64_t doc);

// (placeholder, value) pairs, applied in order: a value holding a later placeholder has it replaced.
using Replacements = std::vector<std::pair<std::string, std::string>>;
// Replaces every occurrence in the paragraphs of the given areas, also when the placeholder is split
// over runs; the value takes the format of the run the placeholder starts in, the text after it keeps
// its own, "\n" becomes a line break. Returns the number of replacements.
int Replace(int64_t doc, const Replacements& pairs, unsigned areas);

// The body paragraphs outside tables and boxes, as they are at the time of the call.
struct ParagraphInfo {
    int64_t id;
    std::string text;   // without the final "\r"
};
std::vector<ParagraphInfo> Paragraphs(int64_t doc);
int ReplaceInParagraph(int64_t doc, int64_t paragraph, const Replacements& pairs);

// A table to put in place of a paragraph. Cells hold their own texts; "\n" starts a new paragraph.
struct TableCell {
    std::string text;
    int span = 0;          // further grid columns merged into this cell
    int align = 0;         // 0 left, 1 centred, 2 right
    int format = 0;        // 1 bold, 2 italic, 3 both
    int64_t bgColor = -1;  // RGB with red in the low byte; below 0 none
};
struct TableRow {
    std::vector<TableCell> cells;   // by grid column; missing cells stay empty
    bool header = false;            // header cells get a thick-thin top line
};
struct TablePlan {
    std::vector<int> widthPercent;  // one per column: the number of columns
    std::vector<TableRow> rows;
};
struct TableWidths {
    std::vector<int64_t> cellPoints;    // each column as the table was first laid out (equal parts)
    std::vector<int64_t> widthPoints;   // each column's width from its percentage
};
// Replaces the paragraph by the table; a paragraph that carries a section break, ends its cell or
// the document stays, emptied, behind the table. The table spans the text width of the paragraph's
// section, first in equal whole-point columns; each column then gets its percentage of that total.
bool ParagraphToTable(int64_t doc, int64_t paragraph, const TablePlan& plan, TableWidths& widths,
                      std::string& reason);

// LibreOffice Writer on a file for the user to edit. It runs with a private profile of its own, so
// that it does not hand the file to an instance that already runs and end at once: the program ends
// when the user has left it. While the document is open LibreOffice keeps its lock file beside it;
// when the user closes the document and leaves the program's start window open, that file goes.
struct EditSession {
    int64_t program = 0;    // handle of platform/process
    std::string profile;    // the private profile folder; the caller removes it once the program ended
    std::string lockFile;   // the document's lock file while it is open
};
// false with a reason when LibreOffice could not be started (nothing is left behind then).
bool StartEditor(const std::string& path, EditSession& session, std::string& reason);

// Runs LibreOffice once on a file into the format ("pdf", "docx", "doc", ...); a PDF or .docx must
// check out, anything else must not be empty. Each run gets a private copy of a profile that the
// first conversion of the program run sets up. Thread-safe.
bool Convert(const std::string& input, const std::string& format, const std::string& output,
             std::string& reason);

}  // namespace word
