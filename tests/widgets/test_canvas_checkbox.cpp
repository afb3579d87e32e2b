// The canvas check box: drawing of its state and caption, toggling by click, SetState, and its
// release with its window.
#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>

#include <vector>

#include "platform/gui/gui.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "widgets/canvas_checkbox.h"

namespace {

// Events are only sent here; the tests drain the queue with GadgetEvents before they rely on the
// result. The last argument is the time in ms since the previous event. With 700 before the press,
// two calls in a row stay two single clicks, while a press after 110 ms counts as a double click
// in TwoQuickClicksToggleTwice.
void Click(int gadget, QPoint p) {
    QWidget* w = WidgetOf(gadget);
    SendMouse(w, p, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, 700);
    SendMouse(w, p, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
    SendMouse(w, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
}

// Each test gets its own window. CanvasCheckbox_Create takes no window argument, so the window has
// to be open before a test creates its boxes.
class CanvasCheckboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 20, 20, 500, 120, "Rechnungen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        ASSERT_GT(window, 0);
    }
    void TearDown() override {
        // Some tests close the window themselves, hence the check. Draining the queue last keeps
        // leftover events out of the next test.
        if (gui::IsWindow(window)) gui::CloseWindow(window);
        GadgetEvents();
    }
    // Does the canvas show the state image at (2, height/2 - 8) as it looks on white?
    bool ShowsImage(int gadget, int state, int height) {
        // The state images have an alpha channel, so the expected pixels come from blending one
        // onto a white 16x16 image and reading it back with the same Point call that reads the
        // canvas. The comparison is exact, pixel by pixel.
        int reference = gui::CreateImage(gui::ANY, 16, 16, 24, gui::RGB(255, 255, 255));
        gui::StartDrawing(gui::ImageOutput(reference));
        gui::DrawAlphaImage(gCanvasCheckboxImages[state], 0, 0);
        gui::StopDrawing();
        std::vector<int64_t> expected, shown;
        gui::StartDrawing(gui::ImageOutput(reference));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) expected.push_back(gui::Point(x, y));
        gui::StopDrawing();
        gui::StartDrawing(gui::CanvasOutput(gadget));
        // For a box of height 20 this reads x 2 to 17 and y 2 to 17, since 20 / 2 - 8 = 2. Both
        // loops run in the same order as above, or the vectors would not line up.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) shown.push_back(gui::Point(2 + x, height / 2 - 8 + y));
        gui::StopDrawing();
        gui::FreeImage(reference);
        return expected == shown;
    }
    // Rows of the canvas that hold caption pixels (anything not white right of the image).
    std::pair<int, int> InkRows(int gadget, int width, int height) {
        // Both stay -1 when no caption pixel is found, so a caller has to check top before it
        // trusts the difference of the two.
        int top = -1, bottom = -1;
        gui::StartDrawing(gui::CanvasOutput(gadget));
        // The image ends at x = 17, so starting at 23 leaves it out. A focus frame would count as
        // ink as well, because its colour is not white; the boxes measured here must not have the
        // focus.
        for (int y = 0; y < height; ++y)
            for (int x = 23; x < width; ++x)
                if (gui::Point(x, y) != gui::RGB(255, 255, 255)) {
                    if (top < 0) top = y;
                    bottom = y;
                    // One pixel is enough for a row. The break leaves only the inner loop, so
                    // bottom moves on to the last row with ink.
                    break;
                }
        gui::StopDrawing();
        return {top, bottom};
    }
    int window = 0;
};

TEST_F(CanvasCheckboxTest, ClickTogglesStateAndImageWhileTheLoopSeesTheNewState) {
    int out = CanvasCheckbox_Create(gui::ANY, 31, 7, 200, 20, "Ausgangsrechnungen", 1);
    int in = CanvasCheckbox_Create(gui::ANY, 250, 7, 200, 20, "Eingangsrechnungen", 0);
    ASSERT_GT(out, 0);
    EXPECT_EQ(CanvasCheckbox_GetState(out), 1);
    EXPECT_EQ(CanvasCheckbox_GetState(in), 0);
    EXPECT_TRUE(ShowsImage(out, 1, 20));
    EXPECT_TRUE(ShowsImage(in, 0, 20));
    // Proves that ShowsImage can tell the two states apart; with identical images the checks above
    // would pass for either state.
    EXPECT_FALSE(ShowsImage(in, 1, 20));

    // The main window keeps the pair exclusive: on the click event it reads the clicked one's state.
    Click(in, QPoint(5, 10));
    int clicks = 0;
    for (const gui::Event& e : GadgetEvents(in)) {
        if (e.type != gui::ET_LEFT_CLICK) continue;
        ++clicks;
        EXPECT_EQ(CanvasCheckbox_GetState(in), 1);
        // The clicked box reads 1 here, so the other one gets 1 - 1 = 0.
        CanvasCheckbox_SetState(out, 1 - CanvasCheckbox_GetState(in));
    }
    // Without this count the checks inside the loop could be skipped unnoticed when no click event
    // arrives.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(CanvasCheckbox_GetState(out), 0);
    EXPECT_TRUE(ShowsImage(in, 1, 20));
    EXPECT_TRUE(ShowsImage(out, 0, 20));   // SetState draws at once

    Click(in, QPoint(120, 10));   // on the caption counts too
    GadgetEvents();
    EXPECT_EQ(CanvasCheckbox_GetState(in), 0);
    EXPECT_TRUE(ShowsImage(in, 0, 20));
}

// Two clicks within the double-click time are two clicks, as on the toolkit's own check box: the
// second toggles the box back, and the window's loop hears of it as a click.
TEST_F(CanvasCheckboxTest, TwoQuickClicksToggleTwice) {
    const int box = CanvasCheckbox_Create(gui::ANY, 250, 7, 200, 20, "Eingangsrechnungen", 0);
    ASSERT_GT(box, 0);
    GadgetEvents();
    QWidget* w = WidgetOf(box);
    const QPoint p(5, 10);
    // Presses and releases without a mouse move, so that the time before the press is the only
    // thing that differs between calls. Other event types of the box are filtered out, and the
    // order of the remaining ones is kept.
    const auto typesAfter = [&](int pressAfterMs) {
        SendMouse(w, p, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, pressAfterMs);
        SendMouse(w, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
        std::vector<int> types;
        for (const gui::Event& e : GadgetEvents(box))
            if (e.type == gui::ET_LEFT_CLICK || e.type == gui::ET_LEFT_DOUBLE_CLICK) types.push_back(e.type);
        return types;
    };
    SendMouse(w, p, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, 700);
    EXPECT_EQ(typesAfter(700), std::vector<int>{gui::ET_LEFT_CLICK});
    EXPECT_EQ(CanvasCheckbox_GetState(box), 1);
    // The second press yields two events, but only one may toggle: the state goes 0, 1, 0. If the
    // double click toggled as well, the box would end at 1 again.
    EXPECT_EQ(typesAfter(110), (std::vector<int>{gui::ET_LEFT_DOUBLE_CLICK, gui::ET_LEFT_CLICK}));
    EXPECT_EQ(CanvasCheckbox_GetState(box), 0);
    EXPECT_TRUE(ShowsImage(box, 0, 20));
}

// Between two text fields: Tab reaches the check box and leaves it, and Space toggles it with the
// click a window gets from the mouse, the new state already set when the loop sees it.
TEST_F(CanvasCheckboxTest, TabReachesTheCheckBoxAndSpaceTogglesItWithItsClick) {
    const KeyStroke tab = kTabKey, backTab = kBackTabKey, space = kSpaceKey, enter = kReturnKey,
                    letter{Qt::Key_X, "x"}, down{Qt::Key_Down, ""};
    // The tab order expected below is the order of creation: field, check box, field.
    const int before = gui::StringGadget(gui::ANY, 5, 40, 100, 20, "");
    const int box = CanvasCheckbox_Create(gui::ANY, 120, 40, 200, 20, "Eingangsrechnungen", 0);
    const int after = gui::StringGadget(gui::ANY, 330, 40, 100, 20, "");
    gui::SetActiveWindow(window);
    // Activation may take effect only later, and the focus checks depend on an active window, so
    // the test waits for it.
    ASSERT_TRUE(WaitUntil("the test window is active", [&] { return WidgetOf(box)->window()->isActiveWindow(); }));
    // The values index the array focused below, so both must keep the same order.
    enum Where { BEFORE, BOX, AFTER };
    struct Case {
        const char* name;
        std::vector<KeyStroke> keys;
        Where focus;
        // One entry for each click event of the box, holding the state read while that event was
        // being handled.
        std::vector<int> statesSeenOnClicks;
    };
    const Case cases[] = {
        {"Tab", {tab}, BOX, {}},
        {"Tab, Tab", {tab, tab}, AFTER, {}},
        {"Tab, Tab, Shift+Tab", {tab, tab, backTab}, BOX, {}},
        {"Tab, Shift+Tab", {tab, backTab}, BEFORE, {}},
        {"Tab, Space", {tab, space}, BOX, {1}},
        {"Tab, Space, Space", {tab, space, space}, BOX, {1, 0}},
        {"Tab, Return, x, Down", {tab, enter, letter, down}, BOX, {}},
        {"Space in the field before", {space}, BEFORE, {}},
        {"Tab, Tab, Space in the field after", {tab, tab, space}, AFTER, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from state 0 with the focus in the first field. The queue is emptied
        // before the keys are pressed, so that seen holds only what the keys caused.
        CanvasCheckbox_SetState(box, 0);
        gui::SetActiveGadget(before);
        GadgetEvents();
        PressKeys(WidgetOf(box), c.keys);
        std::vector<int> seen;
        // The state is read inside the callback, while the event is current. For Tab, Space, Space
        // that gives 1 and then 0; reading it after the queue was empty would give 0 twice.
        TakeEventsThereNow([&](int kind) {
            if (kind == gui::EVENT_GADGET && gui::EventGadget() == box && gui::EventType() == gui::ET_LEFT_CLICK)
                seen.push_back(CanvasCheckbox_GetState(box));
        });
        const int focused[] = {before, box, after};
        EXPECT_EQ(gui::GetActiveGadget(), focused[c.focus]);
        EXPECT_EQ(seen, c.statesSeenOnClicks);
        EXPECT_EQ(CanvasCheckbox_GetState(box), seen.empty() ? 0 : seen.back());
        EXPECT_TRUE(ShowsImage(box, CanvasCheckbox_GetState(box), 20));
        gui::StartDrawing(gui::CanvasOutput(box));
        // The point lies in the top row, well away from the state image, where the focus frame
        // runs.
        const int64_t mark = gui::Point(100, 0);
        gui::StopDrawing();
        // Compares two truth values, so the frame must be there when the box has the focus and
        // must be missing when it has not.
        EXPECT_EQ(mark == gui::RGB(60, 90, 140), c.focus == BOX) << "the focus frame";
    }
}

TEST_F(CanvasCheckboxTest, SetStateRaisesNoEventAndUnknownNumbersAreIgnored) {
    int box = CanvasCheckbox_Create(gui::ANY, 5, 5, 200, 20, "Option", 0);
    GadgetEvents();
    // The result is -1 for a known box and for an unknown number alike, so only GetState shows
    // whether the state was set.
    EXPECT_EQ(CanvasCheckbox_SetState(box, 1), -1);
    EXPECT_EQ(CanvasCheckbox_GetState(box), 1);
    EXPECT_TRUE(GadgetEvents(box).empty());
    EXPECT_EQ(CanvasCheckbox_GetState(424242), -1);
    EXPECT_EQ(CanvasCheckbox_SetState(424242, 1), -1);
}

TEST_F(CanvasCheckboxTest, CaptionLinesAreCentredAsABlock) {
    int one = CanvasCheckbox_Create(gui::ANY, 5, 5, 300, 60, "Eine sehr lange Zeile ohne Umbruch, die nicht passt", 0);
    // The caption holds a backslash followed by the letter n, not a newline character; the check
    // box splits its lines at this pair.
    int three = CanvasCheckbox_Create(gui::ANY, 5, 5, 300, 60, "Erste\\nZweite\\nDritte", 0);
    auto lineCount = [](int gadget) {
        for (const CanvasCheckboxData& r : gCanvasCheckboxList)
            if (r.gadget == gadget) return r.lineCount;
        return int64_t(-1);
    };
    // A caption without a separator has the line count 0, not 1.
    EXPECT_EQ(lineCount(one), 0);
    EXPECT_EQ(lineCount(three), 3);
    gui::StartDrawing(gui::CanvasOutput(three));
    const int lineHeight = gui::TextHeight("Erste");
    gui::StopDrawing();
    auto [oneTop, oneBottom] = InkRows(one, 300, 60);
    auto [top, bottom] = InkRows(three, 300, 60);
    // With no ink both rows would be -1 and their difference 0, which would pass the next check.
    ASSERT_GE(oneTop, 0);
    EXPECT_LT(oneBottom - oneTop, lineHeight);
    EXPECT_GE(oneTop, 30 - lineHeight / 2);
    // Three lines: the block runs from 30 - 3h/2 to 30 + 3h/2 and spans more than two lines.
    EXPECT_GE(top, 30 - (3 * lineHeight) / 2);
    // With a line height of 16, for example, the block runs from 30 - 24 = 6 to 54, and the ink
    // must span more than 32 rows.
    EXPECT_LT(bottom, 30 - (3 * lineHeight) / 2 + 3 * lineHeight);
    EXPECT_GT(bottom - top, 2 * lineHeight);
}

TEST_F(CanvasCheckboxTest, ClosingTheWindowFreesAllItsCheckBoxes) {
    int a = CanvasCheckbox_Create(gui::ANY, 5, 5, 200, 20, "A", 1);
    int b = CanvasCheckbox_Create(gui::ANY, 5, 30, 200, 20, "B", 0);
    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window, -1);
    // The boxes are released when the close event is handled, not when it is posted.
    GadgetEvents();
    EXPECT_EQ(CanvasCheckbox_GetState(a), -1);
    EXPECT_EQ(CanvasCheckbox_GetState(b), -1);
    EXPECT_FALSE(gui::IsGadget(a));
    EXPECT_FALSE(gui::IsGadget(b));
}

// A dialog closed by the program (no close event) and opened again with the same gadget number.
TEST_F(CanvasCheckboxTest, WindowClosedByTheProgramLeavesNoStaleCheckBox) {
    const int fixed = 4711;
    CanvasCheckbox_Create(fixed, 5, 5, 200, 20, "Alt", 1);
    gui::CloseWindow(window);
    // No events are handled between closing and reading, so the box must be gone without the help
    // of the event loop.
    EXPECT_EQ(CanvasCheckbox_GetState(fixed), -1);
    window = gui::OpenWindow(gui::ANY, 20, 20, 300, 100, "Wieder", gui::WF_TITLEBAR);
    // The old box had state 1 and the new one starts with 0, so a leftover entry under the same
    // number would show up as 1.
    CanvasCheckbox_Create(fixed, 5, 5, 200, 20, "Neu", 0);
    EXPECT_EQ(CanvasCheckbox_GetState(fixed), 0);
    Click(fixed, QPoint(5, 10));
    GadgetEvents();
    EXPECT_EQ(CanvasCheckbox_GetState(fixed), 1);
}

// The main window is built invisibly behind the splash; its check boxes must outlive the splash.
TEST(CanvasCheckboxWindow, CheckBoxesBelongToTheirOwnWindowNotTheActiveOne) {
    int splash = gui::OpenWindow(gui::ANY, 0, 0, 200, 100, "Splash", gui::WF_BORDERLESS);
    int main = gui::OpenWindow(gui::ANY, 0, 0, 500, 100, "Haupt", gui::WF_TITLEBAR | gui::WF_INVISIBLE);
    int box = CanvasCheckbox_Create(gui::ANY, 31, 7, 200, 20, "Ausgangsrechnungen", 1);
    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, splash, -1);
    // The splash's close event is handled while the box already exists; it must release the boxes
    // of the splash only. The same event for the other window then releases the box.
    GadgetEvents();
    gui::CloseWindow(splash);
    EXPECT_EQ(CanvasCheckbox_GetState(box), 1);
    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, main, -1);
    GadgetEvents();
    EXPECT_EQ(CanvasCheckbox_GetState(box), -1);
    gui::CloseWindow(main);
}

}  // namespace
