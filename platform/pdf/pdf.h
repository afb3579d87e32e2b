// A small PDF 1.3 writer over libharu for reports: pages, the standard fonts, text cells placed by a
// cursor, lines and a text colour. Lengths are in the document's unit, measured from the top-left
// corner of the page; texts are UTF-8 and are written in WinAnsi (CP1252), other characters as "?".
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pdf {

struct Document;
struct DocumentDeleter {
    void operator()(Document* document) const;
};
using DocumentPtr = std::unique_ptr<Document, DocumentDeleter>;

// orientation "P" or "L"; unit "mm", "pt", "cm" or "in"; pageSize "width,height" in points
// ("595.28,841.89" is A4), "" for A4. nullptr when libharu cannot make a document.
DocumentPtr PdfCreateDocument(const std::string& orientation, const std::string& unit, const std::string& pageSize);
// family "Helvetica", "Arial", "Times" or "Courier" ("Curier" and unknown families give Courier and
// Helvetica); style "", "B", "I" or "BI"; size in points.
void PdfSetFont(Document& document, std::string_view family, std::string_view style, double size);
// The left margin is where a line break puts x, the top margin where y starts on a new page; the
// right margin is kept for completeness.
void PdfSetMargins(Document& document, double left, double top, double right);
void PdfAddPage(Document& document, const std::string& orientation, const std::string& pageSize);
// x to the left margin, y down by height.
void PdfNewLine(Document& document, double height);
void PdfSetCursorX(Document& document, double x);
double PdfGetCursorX(const Document& document);
double PdfGetCursorY(const Document& document);
// A cell at the cursor: the text 1 unit-mm inside its edges, vertically centred, aligned "L" or "R"
// (anything else left), a text too wide cut and ended with "...". border 1 draws its frame.
// lineMode 0 moves x to the cell's right end; 1 moves to the left margin of the next line.
// A cell that would end less than 2 cm above the bottom edge goes to the top of a new page first,
// at the same x.
void PdfWriteCell(Document& document, double width, double height, std::string_view text, int border,
                  int lineMode, std::string_view align);
// A line in the default width (0.2 mm).
void PdfDrawLine(Document& document, double x1, double y1, double x2, double y2);
// Components 0 to 255; green and blue -1 give the grey level red.
void PdfSetTextColor(Document& document, int red, int green = -1, int blue = -1);
int PdfPageCount(const Document& document);
// Writes the document beside the target and renames it into place, so that a failure leaves an
// existing file as it was. false with a German reason on failure.
bool PdfSaveToFile(Document& document, const std::string& path, std::string& reason);

// UTF-8 to Windows-1252: characters without a place there become "?".
std::string Utf8ToCp1252(const std::string& utf8);

}  // namespace pdf
