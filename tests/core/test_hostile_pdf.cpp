// Hostile PDF files for our page renderer: broken, deeply nested or of a huge page, each is rendered
// whole within its pixel budget or not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/pdf_pages.h"
#include "core/settings.h"
#include "hostile_text.h"
#include "pdf_fixture.h"

namespace {

std::string Cut(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

struct PdfCase {
    const char* name;
    std::function<std::string()> bytes;
    size_t pages;
};

class HostilePdf : public ::testing::TestWithParam<PdfCase> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane_hostile_pdf_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        savedTemp_ = gTempDir;
        savedBin_ = gBinDir;
        gTempDir = dir_ + "/";
        const char* tests = std::getenv("ORVANE_TEST_BIN");
        gBinDir = std::string(tests && *tests ? tests : std::filesystem::read_symlink("/proc/self/exe").parent_path().string()) +
                  "/../run/bin/";
    }
    void TearDown() override {
        gTempDir = savedTemp_;
        gBinDir = savedBin_;
        std::filesystem::remove_all(dir_);
    }
    std::string dir_, savedTemp_, savedBin_;
};

// Our page renderer writes every page of a file it takes and nothing of one it refuses.
TEST_P(HostilePdf, PagesOrNothing) {
    const PdfCase& c = GetParam();
    const std::string pdf = dir_ + "/fremd.pdf";
    ASSERT_TRUE(WriteBytes(pdf, c.bytes()));
    std::string folder;
    const std::vector<std::string> pages = RenderPdfPages(pdf, "seite", folder);
    EXPECT_EQ(pages.size(), c.pages);
    for (const std::string& page : pages) EXPECT_GT(std::filesystem::file_size(page), 0u);
    RemovePdfPageFolder(folder);
}

// The one-page grey PDF with a piece of its text replaced and its cross-reference table made anew,
// so that the change is all that is wrong with it.
std::string GreyPdfWith(const std::string& from, const std::string& to) {
    std::string pdf = MakeGreyPdf({128});
    pdf.replace(pdf.find(from), from.size(), to);
    pdf.erase(pdf.find("xref\n"));
    std::vector<size_t> offsets;
    for (size_t at = pdf.find(" 0 obj\n"); at != std::string::npos; at = pdf.find(" 0 obj\n", at + 1))
        offsets.push_back(pdf.rfind('\n', at) + 1);
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        const std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    return pdf + "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostilePdf,
    ::testing::Values(
        PdfCase{"AsMade", [] { return MakeGreyPdf({10, 200}); }, 2},
        PdfCase{"NoPdfAtAll", [] { return std::string("%PDF-1.4\nkein PDF"); }, 0},
        PdfCase{"Cut", [] { return Cut(MakeGreyPdf({10, 200})); }, 0},
        PdfCase{"ArraysNested100000Deep",
                [] { return GreyPdfWith("/MediaBox", "/Fremd " + Repeat("[", 100000) + Repeat("]", 100000) + " /MediaBox"); }, 1},
        PdfCase{"PageOf15000Points",
                [] { return GreyPdfWith("/MediaBox [0 0 200 100]", "/MediaBox [0 0 15000 15000]"); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
