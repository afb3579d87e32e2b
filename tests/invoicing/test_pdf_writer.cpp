// The PDF writer of platform/pdf: WinAnsi texts, alignment and cutting inside a cell, and a save that
// reports why it failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pdf_text.h"
#include "platform/pdf/pdf.h"
#include "scoped_locale.h"

namespace {

// Draws small documents through the pdf functions, saves them into a temporary folder and reads
// the files back as words, lines and page sizes to compare them with what was drawn. SetUp makes a
// fresh folder for the test and TearDown removes it with its contents. Drawing calls act on the
// document's current page, font and cursor, so their order matters: page, font, cells, then the
// save. A save answers with a bool and puts the cause of a failure into the reason text.
class PdfWriter : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane_pdf_XXXXXX";
        // mkdtemp overwrites the six X in place, so the pattern has to be a writable array and
        // dir_ can take it only after the call.
        ASSERT_TRUE(mkdtemp(pattern));
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

TEST_F(PdfWriter, TextsAreWrittenInWinAnsiWithinTheirCells) {
    pdf::DocumentPtr doc = pdf::PdfCreateDocument("P", "mm", "595.28,841.89");
    ASSERT_TRUE(doc);
    pdf::PdfSetMargins(*doc, 0, 0, 0);
    pdf::PdfAddPage(*doc, "P", "595.28,841.89");
    pdf::PdfSetFont(*doc, "Curier", "", 8);
    pdf::PdfSetCursorX(*doc, 10);
    // This cell runs from x = 10 to 70 mm and the next one from 70 to 110. Parentheses and the
    // backslash have a meaning of their own inside PDF strings, so they come back unchanged only
    // if the writer escapes them.
    pdf::PdfWriteCell(*doc, 60, 4, "Größe (12) \\ €", 0, 0, "L");
    // WinAnsi has ó but neither ł nor ź, so "łódź" is read back as "?ód?". The 1 after the border
    // argument ends the row: the cursor drops by the 4 mm height and returns to the left margin,
    // here 0.
    pdf::PdfWriteCell(*doc, 40, 4, "łódź", 0, 1, "R");
    EXPECT_DOUBLE_EQ(pdf::PdfGetCursorY(*doc), 4.0);
    EXPECT_DOUBLE_EQ(pdf::PdfGetCursorX(*doc), 0.0);
    pdf::PdfSetFont(*doc, "Helvetica", "B", 8);
    pdf::PdfWriteCell(*doc, 20, 4, "Ein viel zu langer Text für die Zelle", 0, 1, "L");
    std::string reason;
    ASSERT_TRUE(pdf::PdfSaveToFile(*doc, dir_ + "/t.pdf", reason)) << reason;

    std::ifstream file(dir_ + "/t.pdf", std::ios::binary);
    std::string header(8, '\0');
    file.read(header.data(), 8);
    EXPECT_EQ(header, "%PDF-1.3");
    const std::vector<PdfLine> lines = GroupPdfLines(ReadPdfWords(dir_ + "/t.pdf"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Größe (12) \\ € ?ód?");
    for (const PdfWord& w : lines[0].words) {
        // The text keeps 1 mm away from the cell edges: 10 + 1 = 11 at the left and 110 - 1 = 109
        // at the right, with 0.3 mm of tolerance.
        const bool left = w.left >= 11.0 - 0.3 && w.right <= 70.0;
        const bool right = w.left >= 70.0 && w.right <= 109.0 + 0.3;
        EXPECT_TRUE(left || right) << w.text;
    }
    EXPECT_NEAR(lines[0].words.back().right, 109.0, 0.5);   // right-aligned 1 mm inside the cell
    // Fatal, because with an empty text size() - 3 below would wrap round and substr would throw.
    ASSERT_FALSE(lines[1].words.empty());
    EXPECT_EQ(lines[1].text.substr(lines[1].text.size() - 3), "...");
    // The cell is 20 mm wide from x = 0, so the shortened text including its dots has to end by 19
    // mm.
    EXPECT_LE(lines[1].words.back().right, 19.0 + 0.3);
}

TEST_F(PdfWriter, ASaveIntoAMissingFolderFailsWithAReason) {
    pdf::DocumentPtr doc = pdf::PdfCreateDocument("P", "mm", "");
    ASSERT_TRUE(doc);
    std::string reason;
    EXPECT_FALSE(pdf::PdfSaveToFile(*doc, dir_ + "/fehlt/t.pdf", reason));
    EXPECT_EQ(reason, "Der Ordner existiert nicht.");
    // The save reports the missing folder and does not create it.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/fehlt"));
    // The document is still whole: another place takes it.
    EXPECT_TRUE(pdf::PdfSaveToFile(*doc, dir_ + "/t.pdf", reason)) << reason;
    // The reason still held the message of the failed save, so a successful one has to empty it.
    EXPECT_EQ(reason, "");
}

TEST_F(PdfWriter, APageBreakKeepsThePageSizeUnderEveryLocale) {
    // The size text has a point for decimals and a comma between the two numbers, so a conversion
    // that follows the locale could misread or misprint it.
    for (const char* name : kTestLocales) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        ASSERT_TRUE(locale.Active()) << name << " is not generated on this machine";
        pdf::DocumentPtr doc = pdf::PdfCreateDocument("P", "mm", "300.5,400.25");
        ASSERT_TRUE(doc);
        pdf::PdfSetMargins(*doc, 0, 0, 0);
        pdf::PdfAddPage(*doc, "P", "300.5,400.25");
        pdf::PdfSetFont(*doc, "Helvetica", "", 8);
        // 400.25 pt are 141.2 mm; the break line lies 2 cm above the bottom: 30 rows of 4 mm fit.
        for (int row = 1; row <= 40; ++row) pdf::PdfWriteCell(*doc, 50, 4, "Zeile " + std::to_string(row), 0, 1, "L");
        const std::string file = dir_ + "/umbruch.pdf";
        std::string reason;
        ASSERT_TRUE(pdf::PdfSaveToFile(*doc, file, reason)) << reason;
        const std::vector<PdfPageSize> sizes = ReadPdfPageSizes(file);
        // Rows 31 to 40 land on a second page that no PdfAddPage call asked for; the automatic
        // break made it and has to give it the size of the first.
        ASSERT_EQ(sizes.size(), 2u);
        for (const PdfPageSize& size : sizes) {
            EXPECT_NEAR(size.width, 300.5, 0.01);
            EXPECT_NEAR(size.height, 400.25, 0.01);
        }
        const std::vector<PdfLine> lines = GroupPdfLines(ReadPdfWords(file));
        ASSERT_EQ(lines.size(), 40u);
        EXPECT_EQ(lines[29].text, "Zeile 30");
        EXPECT_EQ(lines[29].page, 1);
        EXPECT_EQ(lines[30].text, "Zeile 31");
        EXPECT_EQ(lines[30].page, 2);
        // The top margin is 0, so the first row after the break starts within the first 4 mm.
        EXPECT_LT(lines[30].top, 4.0);
    }
}

TEST_F(PdfWriter, PagesOfDifferentSizesKeepTheirSizeAndTheirFonts) {
    pdf::DocumentPtr doc = pdf::PdfCreateDocument("P", "mm", "");
    ASSERT_TRUE(doc);
    pdf::PdfSetMargins(*doc, 0, 0, 0);
    // Width and height are the expected result: "L" swaps the two numbers of the size text, so
    // 595.28,841.89 becomes a page 841.89 wide. The last entry returns to the first size with
    // another style, which would show a setting left over from the pages between.
    const struct {
        const char* orientation;
        const char* size;
        double width, height;
        const char* family;
        const char* style;
    } pages[] = {{"P", "595.28,841.89", 595.28, 841.89, "Helvetica", "B"},
                 {"L", "595.28,841.89", 841.89, 595.28, "Times", ""},
                 {"P", "300.5,400.25", 300.5, 400.25, "Curier", "I"},
                 {"P", "595.28,841.89", 595.28, 841.89, "Helvetica", ""}};
    for (size_t i = 0; i < std::size(pages); ++i) {
        pdf::PdfAddPage(*doc, pages[i].orientation, pages[i].size);
        pdf::PdfSetFont(*doc, pages[i].family, pages[i].style, 10);
        pdf::PdfWriteCell(*doc, 80, 6, "Seite " + std::to_string(i + 1), 0, 1, "L");
    }
    const std::string file = dir_ + "/groessen.pdf";
    std::string reason;
    ASSERT_TRUE(pdf::PdfSaveToFile(*doc, file, reason)) << reason;
    const std::vector<PdfPageSize> sizes = ReadPdfPageSizes(file);
    ASSERT_EQ(sizes.size(), std::size(pages));
    const std::vector<PdfLine> lines = GroupPdfLines(ReadPdfWords(file));
    ASSERT_EQ(lines.size(), std::size(pages));
    for (size_t i = 0; i < std::size(pages); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(sizes[i].width, pages[i].width, 0.01);
        EXPECT_NEAR(sizes[i].height, pages[i].height, 0.01);
        // Each page got one cell, so line i has to come from page i + 1.
        EXPECT_EQ(lines[i].page, static_cast<int>(i + 1));
        EXPECT_EQ(lines[i].text, "Seite " + std::to_string(i + 1));
    }
}

TEST_F(PdfWriter, APageTheLibraryRefusesFailsTheSave) {
    pdf::DocumentPtr doc = pdf::PdfCreateDocument("P", "mm", "");
    ASSERT_TRUE(doc);
    pdf::PdfAddPage(*doc, "P", "280000,841.89");   // beyond the largest page PDF allows
    pdf::PdfWriteCell(*doc, 50, 4, "Zeile", 0, 1, "L");
    std::string reason;
    // The refused page goes unnoticed by the calls above, which have no result checked here; the
    // failure is reported by the save.
    EXPECT_FALSE(pdf::PdfSaveToFile(*doc, dir_ + "/t.pdf", reason));
    EXPECT_EQ(reason, "Das PDF-Dokument konnte nicht erzeugt werden.");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/t.pdf"));
    // The folder has to stay empty, so no partial file under another name may remain either.
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
