// The PDF writer of platform/pdf: WinAnsi texts, alignment and cutting inside a cell, and a save that
// reports why it failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pdf_text.h"
#include "platform/pdf/pdf.h"

namespace {

class PdfWriter : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane_pdf_XXXXXX";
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
    pdf::PdfWriteCell(*doc, 60, 4, "Größe (12) \\ €", 0, 0, "L");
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
        const bool left = w.left >= 11.0 - 0.3 && w.right <= 70.0;
        const bool right = w.left >= 70.0 && w.right <= 109.0 + 0.3;
        EXPECT_TRUE(left || right) << w.text;
    }
    EXPECT_NEAR(lines[0].words.back().right, 109.0, 0.5);   // right-aligned 1 mm inside the cell
    ASSERT_FALSE(lines[1].words.empty());
    EXPECT_EQ(lines[1].text.substr(lines[1].text.size() - 3), "...");
    EXPECT_LE(lines[1].words.back().right, 19.0 + 0.3);
}

TEST_F(PdfWriter, ASaveIntoAMissingFolderFailsWithAReason) {
    pdf::DocumentPtr doc = pdf::PdfCreateDocument("P", "mm", "");
    ASSERT_TRUE(doc);
    std::string reason;
    EXPECT_FALSE(pdf::PdfSaveToFile(*doc, dir_ + "/fehlt/t.pdf", reason));
    EXPECT_EQ(reason, "Der Ordner existiert nicht.");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/fehlt"));
}

}  // namespace
