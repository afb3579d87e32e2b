// The markdown viewer: where the renderer puts words and lines (measured in the module's fonts), the
// file reading, and the viewer in a window with its wheel, size and close handling.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/markdown.h"
#include "platform/gui/gui.h"

namespace {

namespace fs = std::filesystem;

// A fixed number lets TearDown close the window whether or not a test opened it.
constexpr int kWindow = 9401;

// Measuring needs an open drawing with the font selected, so a throwaway image serves as its
// target and nothing is drawn on it. The tests build their expected positions from these measures,
// which keeps them independent of the fonts' real pixel sizes.
int Measure(int font, const std::string& text, bool width = false) {
    const int image = gui::CreateImage(gui::ANY, 10, 10);
    EXPECT_TRUE(gui::StartDrawing(gui::ImageOutput(image)));
    gui::DrawingFont(Markdown_Font(font));
    const int value = width ? gui::TextWidth(text) : gui::TextHeight(text);
    gui::StopDrawing();
    gui::FreeImage(image);
    return value;
}
int Height(int font, const std::string& text) { return Measure(font, text); }
int Width(int font, const std::string& text) { return Measure(font, text, true); }

// The result of one rendering. Find gives the first word with exactly this text, or null, so tests
// use distinct words and assert before they dereference. The pointer is valid only as long as the
// Rendered it came from.
struct Rendered {
    int height = 0;
    std::vector<MarkdownPlacedWord> words;
    const MarkdownPlacedWord* Find(const std::string& text) const {
        for (const MarkdownPlacedWord& w : words)
            if (w.text == text) return &w;
        return nullptr;
    }
};

// Renders without any window: the view carries nothing but the lines, and the image can go at once
// because only the height and the placed words are examined.
Rendered Render(const std::vector<std::string>& lines, int width = 400) {
    MarkdownViewData view;
    view.lines = lines;
    const int image = gui::CreateImage(gui::ANY, width, 100);
    Rendered r;
    r.height = Markdown_Render(view, image, &r.words);
    gui::FreeImage(image);
    return r;
}

class MarkdownTest : public ::testing::Test {
protected:
    // The fonts come first, since both measuring and rendering use them. mkdtemp writes the final
    // name into the pattern, which therefore has to be a writable array.
    void SetUp() override {
        Markdown_InitFonts();
        char pattern[] = "/tmp/orvane-markdown-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // The view list is global; clearing it lets the next test count on finding exactly one view
    // after Markdown_Open.
    void TearDown() override {
        if (gui::IsWindow(kWindow)) gui::CloseWindow(kWindow);
        gMarkdownViewList.clear();
        fs::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of its statement, so the content is on disk
    // before the path is returned.
    std::string Write(const std::string& name, const std::string& content) {
        std::ofstream(dir + "/" + name, std::ios::binary) << content;
        return dir + "/" + name;
    }
    std::string dir;
};

}  // namespace

TEST_F(MarkdownTest, FontsAreLoadedOnceAsTheirMarkersSay) {
    // SetUp has already loaded the fonts, so this is a repeated call; it must still report 1.
    EXPECT_EQ(Markdown_InitFonts(), 1);
    for (int font = 0; font < MD_FONT_COUNT; ++font) EXPECT_TRUE(gui::IsFont(Markdown_Font(font))) << font;
    EXPECT_GT(Height(MD_FONT_H1, "Aqp"), Height(MD_FONT_H2, "Aqp"));
    EXPECT_GT(Height(MD_FONT_H5, "Aqp"), Height(MD_FONT_BASE, "Aqp"));
}

TEST_F(MarkdownTest, ClosedHeadingEndsTheLineOneHeightLowerOpenOneOneAndAHalf) {
    // Were the H1 height 30, "x" would stand at 5 + 30 = 35 below the closed heading and at 5 + 45
    // = 50 below the open one. With a base height of 16 the closed page would end at 35 + 24 = 59.
    const int h1 = Height(MD_FONT_H1, "Aqp");
    const Rendered closed = Render({"# Titel #", "x"});
    const Rendered open = Render({"# Titel", "x"});
    ASSERT_TRUE(closed.Find("Titel") && closed.Find("x") && open.Find("x"));
    EXPECT_EQ(closed.Find("Titel")->font, MD_FONT_H1);
    EXPECT_EQ(closed.Find("Titel")->y, 5);
    EXPECT_EQ(closed.Find("x")->y, 5 + h1);
    EXPECT_EQ(open.Find("x")->y, 5 + (int)std::lrint(1.5 * h1));
    EXPECT_EQ(closed.Find("x")->font, MD_FONT_BASE) << "every line starts in the base font";
    // The page ends where the last line ends; no margin below.
    EXPECT_EQ(closed.height, 5 + h1 + (int)std::lrint(1.5 * Height(MD_FONT_BASE, "Aqp")));
}

TEST_F(MarkdownTest, MarkersSwitchFontsAsWordsOfTheirOwn) {
    const int space = Width(MD_FONT_BASE, " ");
    // A marker that opens replaces the current font; one in mid-line closes to the base font.
    const Rendered r = Render({"** a * b", "# c # d", "**glued** e", "f  g"});
    struct Case {
        const char* word;
        int font;
    };
    // In "** a * b" the single star does not close the bold but replaces it with italic. In "# c #
    // d" the second marker ends the heading font. Markers count only when blanks set them apart,
    // so "**glued**" stays ordinary text, stars included.
    for (const Case& c : {Case{"a", MD_FONT_BOLD}, Case{"b", MD_FONT_ITALIC}, Case{"c", MD_FONT_H1},
                          Case{"d", MD_FONT_BASE}, Case{"**glued**", MD_FONT_BASE}, Case{"e", MD_FONT_BASE}}) {
        ASSERT_TRUE(r.Find(c.word)) << c.word;
        EXPECT_EQ(r.Find(c.word)->font, c.font) << c.word;
    }
    EXPECT_EQ(r.Find("d")->y, r.Find("c")->y) << "a closing marker in mid-line keeps the line";
    // The closing marker takes no room of its own; the one gap between the words is as wide as a
    // blank in the heading font.
    EXPECT_EQ(r.Find("d")->x, 5 + Width(MD_FONT_H1, "c") + Width(MD_FONT_H1, " "));
    EXPECT_EQ(r.Find("g")->x, 5 + Width(MD_FONT_BASE, "f") + 2 * space) << "two spaces leave two gaps";
}

TEST_F(MarkdownTest, BlankLinesAddTheHeightOfAAndWideWordsWrapEvenAtTheStart) {
    // A line of blanks adds one plain height, not the one and a half that a line of text takes.
    const Rendered blank = Render({"   ", "x"});
    ASSERT_TRUE(blank.Find("x"));
    EXPECT_EQ(blank.Find("x")->y, 5 + Height(MD_FONT_BASE, "A"));

    // Eighty wide letters cannot fit into 100 pixels. The renderer breaks before the word although
    // it is the first on its line, and then places it whole instead of splitting it.
    const std::string wide(80, 'W');
    const Rendered wrapped = Render({wide}, 100);
    ASSERT_TRUE(wrapped.Find(wide));
    EXPECT_EQ(wrapped.Find(wide)->x, 5);
    EXPECT_EQ(wrapped.Find(wide)->y, 5 + Height(MD_FONT_BASE, "Aqp")) << "an empty line above the word";
    const Rendered tab = Render({"a\tb"});
    EXPECT_TRUE(tab.Find("a\tb")) << "a tab is no separator";
}

TEST_F(MarkdownTest, ReadFileKeepsLinesAndAddsNoneForMissingOrEmptyFiles) {
    MarkdownViewData view;
    // Covers "\r\n" endings, a blank line that must survive, and a last line without a line end.
    // The carriage returns must not stay in the lines.
    Markdown_ReadFile(Write("page.md", "# Überschrift #\r\nText\r\n\r\nEnde"), view);
    EXPECT_EQ(view.lines, (std::vector<std::string>{"# Überschrift #", "Text", "", "Ende"}));
    MarkdownViewData none;
    // Both files are read into the same view, so a line added by either would show.
    Markdown_ReadFile(dir + "/missing.md", none);
    Markdown_ReadFile(Write("empty.md", ""), none);
    EXPECT_TRUE(none.lines.empty());
}

TEST_F(MarkdownTest, ViewerFillsTheWindowScrollsByWheelAndFollowsSizeAndClose) {
    std::string longPage;
    // Eighty lines make the page far taller than the canvas, without which the wheel would have
    // nothing to scroll.
    for (int i = 0; i < 80; ++i) longPage += "Zeile " + std::to_string(i) + "\n";
    gui::OpenWindow(kWindow, 0, 0, 400, 400, "Hilfe", gui::WF_TITLEBAR | gui::WF_SIZE_GADGET);
    Markdown_Open(Write("long.md", longPage));
    ASSERT_EQ(gMarkdownViewList.size(), 1u);
    // A reference into the global list, dead once the close event has removed the view.
    MarkdownViewData& view = gMarkdownViewList.back();
    EXPECT_EQ(view.window, kWindow);
    // The canvas is 30 narrower and 10 lower than the window, and the scroll bar starts 25 from
    // the right edge: 400 gives 370, 390 and 375. After the resize to 300 by 250 the same margins
    // give 270, 240 and 275.
    EXPECT_EQ(gui::GadgetWidth(view.canvas), 370);
    EXPECT_EQ(gui::GadgetHeight(view.canvas), 390);
    EXPECT_EQ(gui::GadgetX(view.scrollBar), 375);
    ASSERT_TRUE(gui::IsImage(view.image));
    EXPECT_EQ(gui::ImageWidth(view.image), 370);
    EXPECT_EQ(gui::GetGadgetAttribute(view.scrollBar, gui::ATTR_SCROLL_MAX), gui::ImageHeight(view.image));
    EXPECT_EQ(gui::GetGadgetAttribute(view.scrollBar, gui::ATTR_SCROLL_PAGE), 390);

    gui::Event wheel;
    wheel.kind = gui::EVENT_GADGET;
    wheel.window = kWindow;
    wheel.gadget = view.canvas;
    wheel.type = gui::ET_MOUSE_WHEEL;
    // Each wheel step moves the page by 10 pixels, so -3 leads to offset 30. The later +5 would
    // lead to 30 - 50 = -20 and is held at 0.
    wheel.wheelDelta = -3;   // toward the user: further down the page
    gui::PostEventFull(wheel);
    gui::FlushWindowEvents();
    EXPECT_EQ(view.scrollOffset, 30);
    EXPECT_EQ(gui::GetGadgetState(view.scrollBar), 30);
    wheel.wheelDelta = 5;
    gui::PostEventFull(wheel);
    gui::FlushWindowEvents();
    EXPECT_EQ(view.scrollOffset, 0) << "not above the top";

    gui::ResizeWindow(kWindow, gui::IGNORE, gui::IGNORE, 300, 250);
    // The test posts the size event itself and flushes, so the viewer's handler has run before the
    // new sizes are read.
    gui::PostEvent(gui::EVENT_SIZE_WINDOW, kWindow, 0);
    gui::FlushWindowEvents();
    EXPECT_EQ(gui::GadgetWidth(view.canvas), 270);
    EXPECT_EQ(gui::GadgetHeight(view.canvas), 240);
    EXPECT_EQ(gui::GadgetX(view.scrollBar), 275);
    EXPECT_EQ(gui::ImageWidth(view.image), 270);

    // Copied now, because the view is gone after the close event and the test still has to ask
    // whether its image was freed.
    const int image = view.image;
    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, kWindow, 0);
    gui::FlushWindowEvents();
    EXPECT_TRUE(gMarkdownViewList.empty());
    EXPECT_FALSE(gui::IsImage(image));
}

TEST_F(MarkdownTest, WheelOnAShortPageLeavesItWhereItIs) {
    gui::OpenWindow(kWindow, 0, 0, 400, 400, "Hilfe", gui::WF_TITLEBAR);
    Markdown_Open(Write("short.md", "# Kurz #\nnur eine Zeile\n"));
    ASSERT_EQ(gMarkdownViewList.size(), 1u);
    const MarkdownViewData& view = gMarkdownViewList.back();
    gui::Event wheel;
    wheel.kind = gui::EVENT_GADGET;
    wheel.window = kWindow;
    wheel.gadget = view.canvas;
    wheel.type = gui::ET_MOUSE_WHEEL;
    // On a long page this step would move the offset to 10; here the whole page fits into the
    // canvas.
    wheel.wheelDelta = -1;
    gui::PostEventFull(wheel);
    gui::FlushWindowEvents();
    EXPECT_EQ(view.scrollOffset, 0);
}

TEST_F(MarkdownTest, MissingFileShowsAnEmptyWhitePageFivePixelsHigh) {
    gui::OpenWindow(kWindow, 0, 0, 400, 400, "Hilfe", gui::WF_TITLEBAR);
    Markdown_Open(dir + "/fehlt.md");
    ASSERT_EQ(gMarkdownViewList.size(), 1u);
    const MarkdownViewData& view = gMarkdownViewList.back();
    EXPECT_TRUE(view.lines.empty());
    ASSERT_TRUE(gui::IsImage(view.image));
    // Only the top margin of 5 is left when there are no lines. The point tested below at 100, 100
    // therefore lies outside the page image, and its white must come from the canvas around it.
    EXPECT_EQ(gui::ImageHeight(view.image), 5);
    ASSERT_TRUE(gui::StartDrawing(gui::CanvasOutput(view.canvas)));
    EXPECT_EQ(gui::Point(100, 100), gui::RGB(255, 255, 255));
    gui::StopDrawing();
}
