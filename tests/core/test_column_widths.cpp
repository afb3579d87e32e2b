/*
 * Checks that the column widths of the main lists survive the way through columnwidth.dat and
 * back. SaveColumnWidths writes one line per list, a key followed by the widths; LoadColumnWidths
 * reads the lines into the global gColumnWidths, and ApplyColumnWidths carries them over to the
 * gadgets, so the tests load before they apply. The fixture points the global gDataDir at a fresh
 * folder for each test. Bad content, too many columns and a failed write are tried as well as the
 * normal round trip.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/column_widths.h"
#include "core/numbers/main_window.h"
#include "core/settings.h"
#include "platform/gui/gui.h"
#include "file_bytes.h"

namespace fs = std::filesystem;

namespace {

// The seven main lists in a hidden window, each with column 0 of 26 pixels and five more columns,
// and a data folder of their own.
class ColumnWidthsTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane-columns-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The slash is needed because file names are appended directly.
        gDataDir = dir + "/";
        file = gDataDir + "columnwidth.dat";
        window = gui::OpenWindow(gui::ANY, 0, 0, 800, 600, "Listen", gui::WF_INVISIBLE);
        for (const ColumnWidthList& l : ColumnWidthLists()) {
            // Creating the gadget already makes column 0 with 26 pixels; the loop below adds
            // columns 1 to 5.
            gui::ListIconGadget(l.gadget, 0, 0, 800, 600, "", 26);
            for (int c = 1; c <= 5; ++c) gui::AddGadgetColumn(l.gadget, c, "Spalte", 100);
        }
        // The list is global and would otherwise carry entries over from the test before.
        gColumnWidths.clear();
    }
    // Also called by hand for the restart test, so it has to work twice in one test. The error
    // code keeps a failed removal from throwing.
    void TearDown() override {
        gui::CloseWindow(window);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string ReadFile() { return ReadBytes(file); }
    void WriteFile(const std::string& bytes) { WriteBytes(file, bytes); }
    std::vector<int> Widths(int gadget) {
        std::vector<int> out;
        for (int c = 0; c < gui::CountGadgetColumns(gadget); ++c) out.push_back(gui::GetColumnWidth(gadget, c));
        return out;
    }

    std::string dir, file;
    int window = 0;
};

}  // namespace

TEST_F(ColumnWidthsTest, WidthsSurviveARestart) {
    gui::SetColumnWidth(GAD_ADRESSE_LIST, 1, 260);
    gui::SetColumnWidth(GAD_ADRESSE_LIST, 2, 240);
    gui::SetColumnWidth(GAD_DMS_LIST, 5, 333);
    gui::SetColumnWidth(GAD_PROJEKT_LIST, 3, 0);   // hidden: the columns after it keep their places
    SaveColumnWidths();

    const std::string text = ReadFile();
    // rfind with position 0 looks only at the start of the text, so this checks the first two
    // lines and their order.
    EXPECT_EQ(text.rfind("adresslist>26|260|240|100|100|100|\r\nprojektlist>26|100|100|0|100|100|\r\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\r\narchivlist>26|100|100|100|100|333|\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(TempPathFor(file)));

    // Restart: new lists with their built-in widths, then the file.
    const std::vector<int> adresse = Widths(GAD_ADRESSE_LIST), dms = Widths(GAD_DMS_LIST),
                           projekt = Widths(GAD_PROJEKT_LIST);
    // The new SetUp makes another folder and sets file to a path in it. The old file is gone,
    // which is why its content was kept in text and is written again below.
    TearDown();
    SetUp();
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_EQ(LoadColumnWidths(), 0);
    ASSERT_EQ(gColumnWidths.size(), 7u);
    EXPECT_EQ(gColumnWidths[0].listKey, "adresslist");
    EXPECT_EQ(gColumnWidths[0].widths, (std::vector<int64_t>{26, 260, 240, 100, 100, 100}));
    ApplyColumnWidths();
    EXPECT_EQ(Widths(GAD_ADRESSE_LIST), adresse);
    EXPECT_EQ(Widths(GAD_DMS_LIST), dms);
    EXPECT_EQ(Widths(GAD_PROJEKT_LIST), projekt);
}

TEST_F(ColumnWidthsTest, MissingOrDamagedFileKeepsTheBuiltInWidths) {
    const std::vector<int> builtIn = Widths(GAD_ADRESSE_LIST);
    struct Case {
        const char* name;
        std::string bytes;
        bool write;
    };
    // The garbage case gives its length, 13, because it begins with a zero byte that would end a
    // plain C string at once.
    const Case cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"garbage", std::string("\x00\xFF\x7Fxyz|||>>\r\n", 13), true},
        {"unknown key", "ADRESSLIST>26|300|\r\nfoo>1|2|3|\r\n", true},
        {"key only", "adresslist>\r\n", true},
        {"negative", "adresslist>26|-40|\r\n", true},
        {"no separator", "adresslist\r\n", true},
    };
    for (const Case& c : cases) {
        // Each case starts without a file, so none reads what the one before it wrote.
        fs::remove(file);
        if (c.write) WriteFile(c.bytes);
        LoadColumnWidths();
        ApplyColumnWidths();
        EXPECT_EQ(Widths(GAD_ADRESSE_LIST), builtIn) << c.name;
    }
    // Looks at what the last case loaded, so a case added behind it changes this result.
    EXPECT_TRUE(gColumnWidths.size() == 1 && gColumnWidths[0].widths.empty());   // "adresslist" without ">"
}

TEST_F(ColumnWidthsTest, ReaderTakesOnlyClosedFieldsAndNeverColumnZero) {
    // "abc" reads as 0 and "7x" as 7; the ">" in "99>junk" ends the line's fields, so the "1|"
    // behind it is dropped too. Both "\n" and "\r\n" end a line, and the last line needs neither.
    WriteFile("adresslist>50|abc|7x|180|99>junk|1|\n\nterminlist>26|210|\r\nterminlist>26|220|");
    LoadColumnWidths();
    ASSERT_EQ(gColumnWidths.size(), 3u);   // the empty line is skipped
    EXPECT_EQ(gColumnWidths[0].widths, (std::vector<int64_t>{50, 0, 7, 180}));   // "99" not closed by "|"
    ApplyColumnWidths();
    EXPECT_EQ(gui::GetColumnWidth(GAD_ADRESSE_LIST, 0), 26);
    EXPECT_EQ(gui::GetColumnWidth(GAD_ADRESSE_LIST, 1), 0);
    EXPECT_EQ(gui::GetColumnWidth(GAD_ADRESSE_LIST, 2), 7);
    EXPECT_EQ(gui::GetColumnWidth(GAD_ADRESSE_LIST, 3), 180);
    EXPECT_EQ(gui::GetColumnWidth(GAD_TERMIN_LIST, 1), 220);   // a repeated key: the later line wins
}

TEST_F(ColumnWidthsTest, ColumnsBeyondThirtyAreNeitherStoredNorRestored) {
    // Column c is 50 + c pixels wide, so column 30 has 80 and column 31 has 81, and the checks
    // below can tell them apart.
    for (int c = 6; c <= 33; ++c) gui::AddGadgetColumn(GAD_WARE_LIST, c, "Feld", 50 + c);
    SaveColumnWidths();
    LoadColumnWidths();
    ASSERT_EQ(gColumnWidths.size(), 7u);
    EXPECT_EQ(gColumnWidths[3].listKey, "warenlist");
    // Columns 0 to 30 make 31 entries, although the list now has 34 columns.
    EXPECT_EQ(gColumnWidths[3].widths.size(), 31u);
    EXPECT_EQ(gColumnWidths[3].widths[30], 80);

    std::string line = "warenlist>";
    // Writes 34 fields, so the limit is tested for a file that holds more than the program stores.
    // Column 31 must keep its 81.
    for (int c = 0; c <= 33; ++c) line += "77|";
    WriteFile(line + "\r\n");
    LoadColumnWidths();
    ApplyColumnWidths();
    EXPECT_EQ(gui::GetColumnWidth(GAD_WARE_LIST, 30), 77);
    EXPECT_EQ(gui::GetColumnWidth(GAD_WARE_LIST, 31), 81);
}

TEST_F(ColumnWidthsTest, AFailedWriteLeavesThePreviousFile) {
    WriteFile("adresslist>26|111|\r\n");
    fs::create_directory(TempPathFor(file));   // the new content cannot be written beside the file
    SaveColumnWidths();
    EXPECT_EQ(ReadFile(), "adresslist>26|111|\r\n");
    fs::remove(TempPathFor(file));
}
