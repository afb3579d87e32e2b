/*
 * Checks the shared helpers for text, lookups, scaling and gadgets, mostly by running tables of
 * inputs against expected results. The text tests need no window, while the gadget tests share a
 * fixture whose window must be open before a gadget is created. What a helper draws is read back
 * pixel by pixel, and gIsDrawing has to be zero again afterwards. The dialog owner test opens and
 * closes the main window itself, because the state of that window is what decides the result.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QWidget>
#include <functional>

#include "core/helpers.h"
#include "core/numbers/windows.h"
#include "gui_input.h"
#include "platform/gui/gui.h"

namespace {

// A hidden window as the current gadget list, closed after each test.
class GadgetHelperTest : public testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 0, 0, 400, 300, "Helfer", gui::WF_INVISIBLE);
        // With gui::ANY the call returns the number it chose; 0 means that no window was made.
        ASSERT_NE(window, 0);
    }
    void TearDown() override { gui::CloseWindow(window); }

    // Opens and closes a drawing for a single pixel and gives -1 if that fails. A scan over many
    // pixels keeps one drawing open instead, as the caption test does.
    int64_t PixelOf(int canvas, int x, int y) {
        if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return -1;
        const int64_t colour = gui::Point(x, y);
        gui::StopDrawing();
        return colour;
    }

    int window = 0;
};

// The tolerance applies to each channel separately: with 8, a red of 243 still passes for 250, but
// 241 does not.
bool Near(int64_t a, int64_t b, int tolerance) {
    return std::abs(gui::Red(a) - gui::Red(b)) <= tolerance && std::abs(gui::Green(a) - gui::Green(b)) <= tolerance &&
           std::abs(gui::Blue(a) - gui::Blue(b)) <= tolerance;
}

}  // namespace

TEST(TextHelpers, SplitStringAppendsEveryField) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> fields;
        int result;
    };
    // Separators at the start, at the end or side by side give empty fields. The search goes on
    // behind the whole separator: in "aaa" the "aa" at 0 gives "", and the remaining "a" is the
    // last field. An empty separator leaves the text whole, and only an empty text adds nothing
    // and returns 0.
    const Case cases[] = {
        {"a;;b", ";", {"a", "", "b"}, 1},
        {"a;;", ";", {"a", "", ""}, 1},
        {";", ";", {"", ""}, 1},
        {"abc", "", {"abc"}, 1},
        {"abc", ";", {"abc"}, 1},
        {"", ";", {}, 0},
        {"/a/b.txt\n/c d.pdf", "\n", {"/a/b.txt", "/c d.pdf"}, 1},
        {"x<>y<><>z", "<>", {"x", "y", "", "z"}, 1},
        {"aaa", "aa", {"", "a"}, 1},
    };
    for (const Case& c : cases) {
        // The entry already in the list must survive, since SplitString appends and leaves
        // clearing to its caller.
        std::vector<std::string> list{"vorher"};
        EXPECT_EQ(SplitString(c.text, list, c.separator), c.result) << c.text;
        std::vector<std::string> expected{"vorher"};
        expected.insert(expected.end(), c.fields.begin(), c.fields.end());
        EXPECT_EQ(list, expected) << c.text;
    }
    std::vector<std::string> twice;
    SplitString("a;b", twice, ";");
    SplitString("c", twice, ";");
    EXPECT_EQ(twice, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(TextHelpers, TextToIntReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        int64_t value;
    };
    // Leading blanks and tabs are skipped, one sign is accepted, and reading stops at the first
    // character that is not a digit, so "19,5" gives 19. Without digits the value is 0. Numbers
    // beyond 64 bits stop at the nearest limit and do not wrap around.
    const Case cases[] = {
        {"42", 42}, {" \t-17x", -17}, {"+5", 5}, {"1abc", 1}, {"abc", 0}, {"", 0}, {"-", 0}, {"19,5", 19},
        {"9223372036854775807", INT64_MAX}, {"99999999999999999999", INT64_MAX},
        {"-9223372036854775808", INT64_MIN}, {"-99999999999999999999", INT64_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextHelpers, GetTextByIdLastOneWins) {
    // Id 1 appears twice, and the later "C" wins over "A". An unknown id gives an empty text, just
    // as an empty list does.
    const std::vector<IdTextEntry> list{{1, "A"}, {2, "B"}, {1, "C"}};
    EXPECT_EQ(GetTextById(list, 1), "C");
    EXPECT_EQ(GetTextById(list, 2), "B");
    EXPECT_EQ(GetTextById(list, 3), "");
    EXPECT_EQ(GetTextById({}, 1), "");
}

TEST(TextHelpers, IsPointInRectCountsAllEdges) {
    // The last two numbers are the right and bottom edge, not a width and height: x = 31 is
    // already outside, though a width of 30 would reach to 40.
    const RectData rect{10, 20, 30, 40};
    struct Case {
        int x, y, inside;
    };
    const Case cases[] = {{10, 20, 1}, {30, 40, 1}, {20, 30, 1}, {31, 40, 0}, {10, 19, 0}, {9, 30, 0}, {20, 41, 0}};
    for (const Case& c : cases) EXPECT_EQ(IsPointInRect(rect, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(TextHelpers, ScaleToWidthRoundsTiesToEven) {
    struct Case {
        int targetWidth, targetHeight, sourceWidth, sourceHeight, x, y;
    };
    // The width is taken over as it is and the height follows the source's proportions: 1414 * 200
    // / 1000 = 282.8, rounded to 283. A source width of 0 gives height 0 and no division by zero.
    const Case cases[] = {
        {200, 100, 1000, 1414, 200, 283},
        {200, 10, 400, 300, 200, 150},   // the target height does not limit
        {3, 0, 2, 1, 3, 2},              // 1.5 -> 2
        {5, 0, 2, 1, 5, 2},              // 2.5 -> 2
        {1, 0, 2, 1, 1, 0},              // 0.5 -> 0
        {200, 100, 0, 300, 200, 0},
    };
    for (const Case& c : cases) {
        // Values that no case expects, so a member that ScaleToWidth left unwritten would show.
        PointData size{-7, -7};
        ScaleToWidth(c.targetWidth, c.targetHeight, c.sourceWidth, c.sourceHeight, size);
        EXPECT_EQ(size.x, c.x);
        EXPECT_EQ(size.y, c.y) << c.targetWidth << " for " << c.sourceWidth << "x" << c.sourceHeight;
    }
}

TEST(TextHelpers, StringToMemoryHoldsZeroTerminatedUtf16) {
    // The last four bytes are one character beyond 16 bits and become the surrogate pair D83D
    // DE00. Four characters therefore need five units, plus the terminating zero.
    MemoryBlock block = StringToMemory("Aä€\xF0\x9F\x98\x80");
    ASSERT_TRUE(block);
    const char16_t expected[] = {u'A', 0x00E4, 0x20AC, 0xD83D, 0xDE00, 0};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(block[i], expected[i]) << i;
    MemoryBlock empty = StringToMemory("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty[0], 0);
    // The literal is split because the b would otherwise be read as a further hex digit of the
    // escape. The invalid byte turns into U+FFFD and the text after it is kept.
    EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), std::u16string(u"a\uFFFDb"));
}

TEST_F(GadgetHelperTest, SelectItemByDataTakesTheFirstMatch) {
    const int list = gui::ListIconGadget(gui::ANY, 0, 0, 200, 150, "Name", 100);
    const int combo = gui::ComboBoxGadget(gui::ANY, 0, 160, 200, 24);
    for (int gadget : {list, combo}) {
        // 20 stands at rows 1 and 4, so the result 1 shows that the search stops at the first
        // match.
        const int64_t data[] = {10, 20, 30, 40, 20, 50};
        for (int i = 0; i < 6; ++i) {
            gui::AddGadgetItem(gadget, -1, "Zeile " + std::to_string(i));
            gui::SetGadgetItemData(gadget, i, data[i]);
        }
        gui::SetGadgetState(gadget, 3);
        SelectItemByData(gadget, 20);
        EXPECT_EQ(gui::GetGadgetState(gadget), 1) << gadget;
        // No row carries 99, so the earlier selection has to stay instead of being cleared.
        SelectItemByData(gadget, 99);
        EXPECT_EQ(gui::GetGadgetState(gadget), 1) << gadget;
        SelectItemByData(gadget, 50);
        EXPECT_EQ(gui::GetGadgetState(gadget), 5) << gadget;
    }
    const int emptyCombo = gui::ComboBoxGadget(gui::ANY, 0, 190, 200, 24);
    // An empty list has no row to match even for 0, so the state stays -1, nothing selected.
    SelectItemByData(emptyCombo, 0);
    EXPECT_EQ(gui::GetGadgetState(emptyCombo), -1);
}

TEST_F(GadgetHelperTest, FillItemsFromIdTextReplacesTheItems) {
    const int combo = gui::ComboBoxGadget(gui::ANY, 0, 0, 200, 24);
    gui::AddGadgetItem(combo, -1, "alt");
    gui::SetGadgetState(combo, 0);
    const std::vector<IdTextEntry> states{{1, "in Bearbeitung"}, {2, "Konzeption"}, {3, "Abschluß"}, {4, "Beendet"}};
    FillItemsFromIdText(combo, states);
    ASSERT_EQ(gui::CountGadgetItems(combo), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gui::GetGadgetItemText(combo, i), states[i].text);
        EXPECT_EQ(gui::GetGadgetItemData(combo, i), states[i].id);
    }
    // Filling leaves nothing selected, even though the old item was; a caller that wants a
    // selection must set it afterwards.
    EXPECT_EQ(gui::GetGadgetState(combo), -1);
    FillItemsFromIdText(combo, {});
    EXPECT_EQ(gui::CountGadgetItems(combo), 0);

    // Cleared first, so that a text found below can only come from filling the gadget number that
    // does not exist.
    gui::ClearLastMisuse();
    FillItemsFromIdText(987654, states);
    EXPECT_NE(gui::LastMisuse(), "");
}

TEST_F(GadgetHelperTest, SeparatorFillsItsCanvas) {
    const int line = CreateSeparator(gui::ANY, 10, 50, 120, 1, 0);
    ASSERT_NE(line, 0);
    EXPECT_EQ(gui::GadgetKindOf(line), gui::GK_CANVAS);
    EXPECT_EQ(gui::GadgetWidth(line), 120);
    EXPECT_EQ(gui::GadgetHeight(line), 1);
    // The first and the last column are both black, so the colour covers the full width of 120.
    EXPECT_EQ(PixelOf(line, 0, 0), 0);
    EXPECT_EQ(PixelOf(line, 119, 0), 0);
    EXPECT_EQ(gIsDrawing.load(), 0);

    // A fixed number replaces the gadget that carries it.
    const int fixed = 4711;
    gui::ButtonGadget(fixed, 0, 0, 50, 20, "OK");
    EXPECT_EQ(CreateSeparator(fixed, 0, 100, 30, 4, gui::RGB(200, 0, 0)), fixed);
    EXPECT_EQ(gui::GadgetKindOf(fixed), gui::GK_CANVAS);
    EXPECT_EQ(PixelOf(fixed, 29, 3), gui::RGB(200, 0, 0));
}

TEST_F(GadgetHelperTest, CueBannerIsThePlaceholder) {
    const int field = gui::StringGadget(gui::ANY, 0, 0, 150, 22, "");
    SetCueBanner(field, "Suchen...");
    // Item -1 of a text field reads its placeholder. The field's own text stays empty, so the hint
    // cannot be taken for input.
    EXPECT_EQ(gui::GetGadgetItemText(field, -1), "Suchen...");
    EXPECT_EQ(gui::GetGadgetText(field), "");
}

TEST_F(GadgetHelperTest, ListCellUnderTheCursor) {
    // The cell is found from the cursor's place on the screen, so the list has to be visible and
    // laid out before the cursor is moved there.
    gui::HideWindow(window, false);
    const int list = gui::ListIconGadget(gui::ANY, 0, 0, 300, 250, "", 26, gui::LI_FULL_ROW_SELECT);
    gui::AddGadgetColumn(list, 1, "Name", 120);
    gui::AddGadgetColumn(list, 2, "Ort", 120);
    for (int i = 0; i < 3; ++i) gui::AddGadgetRow(list, -1, {"", "Name " + std::to_string(i), "Ort"});
    gui::FlushWindowEvents();
    QWidget* widget = WidgetOf(list);
    ASSERT_NE(widget, nullptr);

    // The point of row 2, column 2 as the list itself reports it.
    int foundX = -1, foundY = -1;
    // The columns are 26, 120 and 120 wide, so x = 200 falls into column 2, which spans 146 to
    // 266. The row height is not fixed here, so y is searched for.
    for (int y = 0; y < 250 && foundY < 0; ++y) {
        int row = -1, column = -1;
        if (gui::ListIconCellAt(list, 200, y, row, column) && row == 2 && column == 2) {
            foundX = 200;
            foundY = y;
        }
    }
    ASSERT_GE(foundY, 0);
    QCursor::setPos(widget->mapToGlobal(QPoint(foundX, foundY)));
    // Values the helper cannot give for a cell, so they show whether both members were written: x
    // takes the column and y the row.
    PointData cell{-5, -5};
    GetListCellAtCursor(list, cell);
    EXPECT_EQ(cell.x, 2);
    EXPECT_EQ(cell.y, 2);

    QCursor::setPos(widget->mapToGlobal(QPoint(200, 245)));   // below the last row
    GetListCellAtCursor(list, cell);
    EXPECT_EQ(cell.y, -1);
}

TEST_F(GadgetHelperTest, CaptionCanvasGradientAndCentredText) {
    // The gradient starts with the window's background colour, so a known one is set before the
    // canvas is created.
    gui::SetWindowColor(window, gui::RGB(250, 240, 200));
    const int caption = CreateCaptionCanvas(gui::ANY, 0, 0, 200, 40, "Titel", gui::RGB(200, 0, 0));
    ASSERT_NE(caption, 0);
    // Column 2 lies left of the centred text, so only the gradient is measured, at its top and
    // bottom rows.
    EXPECT_TRUE(Near(PixelOf(caption, 2, 0), gui::RGB(250, 240, 200), 8));
    EXPECT_TRUE(Near(PixelOf(caption, 2, 39), gui::RGB(210, 210, 225), 8));
    // The text lies around the middle and nowhere near the edges.
    int reddish = 0, left = 200, right = -1;
    ASSERT_TRUE(gui::StartDrawing(gui::CanvasOutput(caption)));
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 40; ++y) {
            const int64_t c = gui::Point(x, y);
            // Picks out the red text: both ends of the gradient have a green of at least 210, so
            // the background cannot count.
            if (gui::Red(c) > 150 && gui::Green(c) < 120 && gui::Blue(c) < 120) {
                ++reddish;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    gui::StopDrawing();
    EXPECT_GT(reddish, 10);
    // The middle of the leftmost and rightmost red pixel must lie within three pixels of 100, half
    // the canvas width.
    EXPECT_LE(std::abs((left + right) / 2 - 100), 3) << left << ".." << right;
    EXPECT_EQ(gIsDrawing.load(), 0);
}

// A dialog opens over a window the user can see: the main window stands in when no window of ours is
// active, but not while it is minimised or hidden; then there is no owner.
TEST(DialogOwner, TheMainWindowOwnsDialogsOnlyWhileTheUserCanSeeIt) {
    struct Case {
        const char* name;
        std::function<void()> away;
        int expected;
    };
    const Case cases[] = {
        {"shown", [] {}, WIN_MAIN},
        {"minimised", [] { gui::SetWindowState(WIN_MAIN, gui::WS_MINIMIZE); }, -1},
        {"hidden", [] { gui::HideWindow(WIN_MAIN, true); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui::OpenWindow(WIN_MAIN, 0, 0, 400, 300, "Haupt", gui::WF_TITLEBAR | gui::WF_MINIMIZE_GADGET | gui::WF_NO_ACTIVATE);
        c.away();
        EXPECT_EQ(DialogOwnerWindow(), c.expected);
        // Closed in each round, so the next case starts with a fresh window that is neither
        // minimised nor hidden.
        gui::CloseWindow(WIN_MAIN);
    }
}
