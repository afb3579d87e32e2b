// The sidebar as the settings window builds it: drawing of the rows, hover, clicks that post the
// page event with the row's ID, and the registry operations.
#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gui_wait.h"
#include "platform/gui/gui.h"
#include "gui_input.h"
#include "widgets/sidebar.h"

namespace {

// Given to Sidebar_Create as the event to post; Posted uses the same number to pick the page
// events out of the queue.
constexpr int kPageEvent = 65536;
constexpr int64_t kBack = gui::RGB(0, 0, 115);
constexpr int64_t kHover = gui::RGB(0, 0, 85);
constexpr int64_t kSelected = gui::RGB(0, 0, 50);
constexpr int64_t kAccent = gui::RGB(206, 0, 0);

// Builds a bar 160 wide with two rows of 30, IDs 1 and 2, the first selected. The tests find rows
// by y: 15 is in the first, 45 in the second, 75 where a third would be.
class SidebarTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 20, 20, 600, 300, "Einstellungen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        ASSERT_GT(window, 0);
        bar = Sidebar_Create(gui::ANY, 160, kPageEvent);
        ASSERT_GT(bar, 0);
        // Suspends drawing while colour, height and rows are set; the call with 0, 1 below resumes
        // it and draws, which also makes the rows clickable.
        Sidebar_SetRedraw(bar, 1, 0);
        Sidebar_SetAccentColor(bar, kAccent);
        Sidebar_SetRowHeight(bar, 30);
        Sidebar_AddItem(bar, 1, "Allgemeines");
        Sidebar_AddItem(bar, 2, "Datenbank");
        Sidebar_SetRedraw(bar, 0, 1);
        Sidebar_SelectItem(bar, 1);
        // Empties the queue, so the tests count only events they cause themselves.
        Posted();
    }
    void TearDown() override {
        Sidebar_Free(bar);
        gui::CloseWindow(window);
        Posted();
    }
    void Mouse(int x, int y, QEvent::Type type, Qt::MouseButton button = Qt::NoButton) {
        // Qt reports the pressed button as held on the press itself, but no longer on its release.
        Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        SendMouse(WidgetOf(bar), QPoint(x, y), type, button, held, Qt::NoModifier, 700);
    }
    // A click at (x, y) of the canvas; returns the page events posted by it.
    std::vector<gui::Event> ClickAt(int y, int x = 80) {
        // The move comes first, as with a real mouse, so the row under the pointer is known by the
        // time of the press.
        Mouse(x, y, QEvent::MouseMove);
        Mouse(x, y, QEvent::MouseButtonPress, Qt::LeftButton);
        Mouse(x, y, QEvent::MouseButtonRelease, Qt::LeftButton);
        return Posted();
    }
    // Takes every event off the queue (running the sidebar's handler) and keeps the page events.
    static std::vector<gui::Event> Posted() {
        std::vector<gui::Event> page;
        // The event has to be copied while it is the current one, since the next event replaces
        // it.
        TakeEventsThereNow([&](int kind) {
            if (kind == kPageEvent) page.push_back(gui::CurrentEvent());
        });
        return page;
    }
    int64_t Pixel(int x, int y) {
        EXPECT_TRUE(gui::StartDrawing(gui::CanvasOutput(bar)));
        const int64_t c = gui::Point(x, y);
        gui::StopDrawing();
        return c;
    }
    // Returns all selected IDs in row order, so a comparison with one ID also fails when a second
    // row stayed selected. The sidebar must still be registered.
    std::vector<int64_t> Selected() {
        std::vector<int64_t> ids;
        for (const SidebarItemData& item : Sidebar_Find(bar)->items)
            if (item.selected) ids.push_back(item.itemID);
        return ids;
    }
    int window = 0, bar = 0;
};

TEST_F(SidebarTest, RowsAreDrawnThirtyPixelsHighWithTheAccentOnTheSelectedOne) {
    const SidebarData* s = Sidebar_Find(bar);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->window, window);
    // No height was passed to Sidebar_Create: 300 is the window's, taken over by the bar.
    EXPECT_EQ(s->height, 300);
    EXPECT_EQ(gui::GadgetHeight(bar), 300);
    EXPECT_EQ(gui::GadgetWidth(bar), 160);
    ASSERT_EQ(s->items.size(), 2u);
    EXPECT_EQ(s->items[0].top, 0);
    // The bottom is exclusive: 30 ends the first row and is the top of the second.
    EXPECT_EQ(s->items[0].bottom, 30);
    EXPECT_EQ(s->items[1].top, 30);
    EXPECT_EQ(s->items[1].bottom, 60);

    EXPECT_EQ(Pixel(2, 15), kAccent);
    EXPECT_EQ(Pixel(4, 29), kAccent);
    // The accent strip ends at x 4; from x 5 on the row shows the selection colour.
    EXPECT_EQ(Pixel(5, 15), kSelected);
    EXPECT_EQ(Pixel(155, 29), kSelected);
    EXPECT_EQ(Pixel(2, 30), kBack);
    EXPECT_EQ(Pixel(155, 45), kBack);
    EXPECT_EQ(Pixel(80, 250), kBack);

    // The caption starts at x 20, centred in its row.
    int first = -1, last = -1, left = 160;
    ASSERT_TRUE(gui::StartDrawing(gui::CanvasOutput(bar)));
    for (int y = 30; y < 60; ++y)
        for (int x = 0; x < 160; ++x)
            if (gui::Point(x, y) != kBack) {
                // Collects the leftmost inked column and the first and last inked line of the
                // second caption. That row is not selected, so whatever differs from the
                // background is text.
                left = std::min(left, x);
                if (first < 0) first = y;
                last = y;
            }
    gui::StopDrawing();
    EXPECT_GE(left, 20);
    ASSERT_GE(first, 30);
    EXPECT_LE(std::abs((first + last) / 2 - 45), 4);
}

TEST_F(SidebarTest, ClickOnARowPostsItsIDAndBelowTheRowsNothingChanges) {
    std::vector<gui::Event> posted = ClickAt(45);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].window, window);
    // The event's gadget field carries the row's ID, not the number of the canvas.
    EXPECT_EQ(posted[0].gadget, 2);
    EXPECT_EQ(Selected(), std::vector<int64_t>{2});
    EXPECT_EQ(Pixel(2, 45), kAccent);
    EXPECT_EQ(Pixel(2, 15), kBack);

    // The rows end at 60, so y 200 hits none; the earlier selection must survive.
    EXPECT_TRUE(ClickAt(200).empty());
    EXPECT_EQ(Selected(), std::vector<int64_t>{2});
    EXPECT_EQ(Pixel(2, 45), kAccent);

    // The selected row again posts its ID again.
    posted = ClickAt(31);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].gadget, 2);
}

TEST_F(SidebarTest, ARowWithIDZeroIsSelectedButPostsNothing) {
    // Becomes the third row, from 60 to 90, which the click at 75 hits.
    Sidebar_AddItem(bar, 0, "Trenner");
    EXPECT_TRUE(ClickAt(75).empty());
    EXPECT_EQ(Selected(), std::vector<int64_t>{0});
    // A click below the rows keeps even that selection.
    EXPECT_TRUE(ClickAt(200).empty());
    EXPECT_EQ(Selected(), std::vector<int64_t>{0});
}

TEST_F(SidebarTest, HoverFollowsTheMouseAndLeavesWithIt) {
    Mouse(80, 45, QEvent::MouseMove);
    Posted();
    EXPECT_EQ(Sidebar_Find(bar)->items[1].hover, 1);
    EXPECT_EQ(Pixel(155, 45), kHover);
    // The selected row under the mouse keeps its own colour.
    Mouse(80, 15, QEvent::MouseMove);
    Posted();
    EXPECT_EQ(Sidebar_Find(bar)->items[0].hover, 1);
    EXPECT_EQ(Sidebar_Find(bar)->items[1].hover, 0);
    // Selection outranks hover: the flag is set, yet the colour stays.
    EXPECT_EQ(Pixel(155, 15), kSelected);
    EXPECT_EQ(Pixel(155, 45), kBack);
    // Out of the canvas into the window.
    Mouse(300, 15, QEvent::MouseMove);
    Posted();
    // x 300 is beyond the bar's 160, so the hover flag has to be cleared although no other row
    // takes it over.
    EXPECT_EQ(Sidebar_Find(bar)->items[0].hover, 0);
}

TEST_F(SidebarTest, RowsAddedWhileSuspendedCannotBeClickedUntilDrawn) {
    Sidebar_SetRedraw(bar, 1, 0);
    Sidebar_AddItem(bar, 3, "Neu");
    // 75 is where the new row will be, but it has not been laid out yet, so the click counts as
    // one below the rows.
    EXPECT_TRUE(ClickAt(75).empty());
    EXPECT_EQ(Selected(), std::vector<int64_t>{1});
    EXPECT_EQ(Pixel(155, 75), kBack);
    Sidebar_SetRedraw(bar, 0, 1);
    std::vector<gui::Event> posted = ClickAt(75);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].gadget, 3);
}

TEST_F(SidebarTest, SelectItemPostsNothingAndAnUnknownIDUnselectsAll) {
    Sidebar_SelectItem(bar, 2);
    // Unlike a click, a selection made by the program posts no page event.
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(Selected(), std::vector<int64_t>{2});
    EXPECT_EQ(Pixel(2, 45), kAccent);
    // No row has the ID 99. The old selection is dropped all the same, and its accent disappears
    // with it.
    Sidebar_SelectItem(bar, 99);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Pixel(2, 45), kBack);
}

TEST_F(SidebarTest, UnknownNumbersAndFreedSidebarsAreIgnored) {
    const int unknown = 424242;
    EXPECT_EQ(Sidebar_AddItem(unknown, 1, "x"), 0);
    EXPECT_EQ(Sidebar_SetAccentColor(unknown, 0), 0);
    EXPECT_EQ(Sidebar_SetRowHeight(unknown, 10), 0);
    EXPECT_EQ(Sidebar_SetRedraw(unknown, 0, 1), 0);
    EXPECT_EQ(Sidebar_Find(unknown), nullptr);

    Sidebar_Free(bar);
    EXPECT_EQ(Sidebar_Find(bar), nullptr);
    EXPECT_TRUE(gui::IsGadget(bar));   // the canvas stays with its window
    // y 45 would post ID 2 on a live sidebar; after the free the canvas still takes the mouse but
    // posts nothing.
    EXPECT_TRUE(ClickAt(45).empty());
}

}  // namespace
