// The block toolbar: layout of its items, drawing, hover, clicks that post the item's gadget event,
// hidden and label items, scrolling and the registry operations.
#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>

#include <set>

#include "platform/gui/gui.h"
#include "gui_input.h"
#include "widgets/block_toolbar.h"

namespace {

class BlockToolbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 20, 20, 600, 120, "Leiste", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        ASSERT_GT(window, 0);
        // A field before the bar keeps the focus, so that the bar shows no focus frame.
        field = gui::StringGadget(gui::ANY, 10, 60, 100, 20, "");
        bar = BlockToolbar_Create(gui::ANY, 0, 0, 600, 26);
        ASSERT_GT(bar, 0);
        gui::SetActiveGadget(field);
        GadgetEvents();
    }
    void TearDown() override {
        BlockToolbar_Free(bar);
        gui::CloseWindow(window);
        GadgetEvents();
    }
    BlockToolbarItemData& Item(int index) { return BlockToolbar_Find(bar)->items.at(index); }
    // A press and release at (x, 10) of the canvas; returns the events posted for item IDs (< 60001).
    std::vector<gui::Event> ClickAt(int x, int y = 10) {
        QWidget* w = WidgetOf(bar);
        SendMouse(w, QPoint(x, y), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, 700);
        SendMouse(w, QPoint(x, y), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
        SendMouse(w, QPoint(x, y), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
        std::vector<gui::Event> posted;
        for (const gui::Event& e : GadgetEvents())
            if (e.gadget != bar) posted.push_back(e);
        return posted;
    }
    int64_t Pixel(int x, int y) {
        EXPECT_TRUE(gui::StartDrawing(gui::CanvasOutput(bar)));
        int64_t c = gui::Point(x, y);
        gui::StopDrawing();
        return c;
    }
    int TextWidth(const std::string& text) {
        gui::StartDrawing(gui::CanvasOutput(bar));
        int w = gui::TextWidth(text);
        gui::StopDrawing();
        return w;
    }
    std::vector<int64_t> Order() {
        std::vector<int64_t> ids;
        for (const auto& item : BlockToolbar_Find(bar)->items) ids.push_back(item.itemID);
        return ids;
    }
    int window = 0, bar = 0, field = 0;
};

TEST_F(BlockToolbarTest, EmptyBarDrawsLinesAndGradientAndClicksPostNothing) {
    const BlockToolbarData* t = BlockToolbar_Find(bar);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->window, window);
    EXPECT_EQ(Pixel(100, 0), gui::RGB(73, 112, 138));
    EXPECT_EQ(Pixel(100, 25), gui::RGB(128, 18, 69));
    EXPECT_EQ(Pixel(100, 1), gui::RGB(255, 255, 255));
    EXPECT_NE(Pixel(100, 20), gui::RGB(255, 255, 255));   // towards the gradient colour
    EXPECT_TRUE(ClickAt(50).empty());
}

TEST_F(BlockToolbarTest, ItemsAreLaidOutSideBySideAndTheFirstStartsSelectedWithTheNotch) {
    EXPECT_EQ(BlockToolbar_AddItem(bar, 2, "Dashboard", 0), 2);
    EXPECT_EQ(BlockToolbar_AddItem(bar, 3, "Adressen", 0), 3);
    EXPECT_EQ(BlockToolbar_AddItem(bar, 4, "Projekte", 0), 4);
    const int spacing = 10;
    int x = 0;
    const char* texts[] = {"Dashboard", "Adressen", "Projekte"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Item(i).xFrom, x) << i;
        x += TextWidth(texts[i]) + 2 * spacing;
        EXPECT_EQ(Item(i).xTo, x) << i;
        EXPECT_EQ(Item(i).selected, i == 0 ? 1 : 0);
    }
    const BlockToolbarData* t = BlockToolbar_Find(bar);
    EXPECT_EQ(t->contentEnd, Item(2).xTo);
    EXPECT_EQ(t->notchX, Item(0).xFrom + (Item(0).xTo - Item(0).xFrom) / 2 - 15);
    EXPECT_EQ(t->rightArrowShown, 0);
    // Fill of the selected item, separators, nothing filled under the others.
    EXPECT_EQ(Pixel((int)Item(0).xFrom + 3, 4), gui::RGB(208, 224, 235));
    EXPECT_EQ(Pixel((int)Item(0).xTo, 12), gui::RGB(73, 112, 138));
    EXPECT_EQ(Pixel((int)Item(1).xFrom + 3, 1), gui::RGB(255, 255, 255));
    // The notch tip shows on the bottom edge under the middle of the selected item.
    const int middle = (int)(Item(0).xFrom + Item(0).xTo) / 2;
    EXPECT_EQ(Pixel(middle, 24), gui::RGB(255, 255, 255));
}

TEST_F(BlockToolbarTest, ClickSelectsAndPostsOneGadgetEventWithTheItemID) {
    BlockToolbar_AddItem(bar, 2, "Dashboard", 0);
    BlockToolbar_AddItem(bar, 3, "Adressen", 0);
    std::vector<gui::Event> posted = ClickAt((int)(Item(1).xFrom + Item(1).xTo) / 2);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].gadget, 3);
    EXPECT_EQ(posted[0].window, window);
    EXPECT_EQ(posted[0].type, gui::ET_LEFT_CLICK);
    EXPECT_EQ(Item(0).selected, 0);
    EXPECT_EQ(Item(1).selected, 1);
    // The selected item again, and right of the content: nothing.
    EXPECT_TRUE(ClickAt((int)(Item(1).xFrom + Item(1).xTo) / 2).empty());
    EXPECT_TRUE(ClickAt((int)Item(1).xTo + 30).empty());
    EXPECT_EQ(Item(1).selected, 1);
}

// Tab reaches the bar like any control, a frame shows in the selected item, and Left and Right select
// the shown item beside it as a click does; there is none beyond the ends.
TEST_F(BlockToolbarTest, TabReachesTheBarAndTheArrowsSelectTheItemBeside) {
    BlockToolbar_AddItem(bar, 2, "Dashboard", 0);
    BlockToolbar_AddItem(bar, 3, "Adressen", 0);
    BlockToolbar_AddItem(bar, 4, "Projekte", 0);
    BlockToolbar_AddItem(bar, 5, "Archiv", 0);
    BlockToolbar_HideItem(bar, 4, 1);
    GadgetEvents();
    const int frameX = (int)Item(0).xFrom + 3;
    EXPECT_EQ(Pixel(frameX, 12), gui::RGB(208, 224, 235)) << "no frame without the focus";
    PressKeys(WidgetOf(field), {kTabKey});
    GadgetEvents();
    EXPECT_EQ(gui::GetActiveGadget(), bar);
    EXPECT_EQ(Pixel(frameX, 12), gui::RGB(0, 0, 0));
    const KeyStroke right{Qt::Key_Right, ""}, left{Qt::Key_Left, ""};
    std::vector<int> chosen;
    for (const KeyStroke& key : {left, right, right, right, left}) {
        PressKeys(WidgetOf(bar), {key});
        for (const gui::Event& e : GadgetEvents())
            if (e.gadget != bar && e.window == window && e.type == gui::ET_LEFT_CLICK) chosen.push_back(e.gadget);
    }
    EXPECT_EQ(chosen, (std::vector<int>{3, 5, 3}));
    EXPECT_EQ(Item(1).selected, 1);
}

TEST_F(BlockToolbarTest, HiddenItemsAreNotDrawnHoveredOrClickedAndLabelsUnselect) {
    BlockToolbar_AddItem(bar, 2, "Dashboard", 0);
    BlockToolbar_AddItem(bar, 3, "Adressen", 0);
    BlockToolbar_AddItem(bar, 4, "Projekte", 0);
    const int whereAdressen = (int)(Item(1).xFrom + Item(1).xTo) / 2;
    const int64_t projekteWidth = Item(2).xTo - Item(2).xFrom;
    BlockToolbar_HideItem(bar, 3, 1);
    // "Projekte" moves into the gap; a click where "Adressen" stood hits "Projekte".
    EXPECT_EQ(Item(2).xFrom, Item(0).xTo);
    EXPECT_EQ(Item(2).xTo - Item(2).xFrom, projekteWidth);
    std::vector<gui::Event> posted = ClickAt(whereAdressen);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].gadget, 4);
    EXPECT_EQ(Item(1).hover, 0);

    // Hover fills the item under the mouse; leaving the bar clears it.
    SendMouse(WidgetOf(bar), QPoint((int)Item(0).xFrom + 5, 10), QEvent::MouseMove, Qt::NoButton, Qt::NoButton,
              Qt::NoModifier, 700);
    GadgetEvents();
    EXPECT_EQ(Item(0).hover, 1);
    EXPECT_EQ(Pixel((int)Item(0).xFrom + 3, 3), gui::RGB(136, 171, 194));

    // A label: drawn in its colours, a click on it posts nothing and unselects.
    BlockToolbar_SetItemLabel(bar, 2, 1);
    EXPECT_EQ(Pixel((int)Item(0).xFrom + 3, 3), gui::RGB(225, 225, 230));
    EXPECT_TRUE(ClickAt((int)Item(0).xFrom + 5).empty());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Item(i).selected, 0) << i;
}

TEST_F(BlockToolbarTest, ArrowsScrollByTwentyFourAndNeverBeyondTheStart) {
    for (int i = 0; i < 12; ++i) BlockToolbar_AddItem(bar, 100 + i, "Eintrag Nummer " + std::to_string(i), 0);
    const BlockToolbarData* t = BlockToolbar_Find(bar);
    ASSERT_EQ(t->rightArrowShown, 1);
    EXPECT_EQ(t->leftArrowShown, 0);
    EXPECT_EQ(t->rightArrowX1, 600 - 24);
    const int64_t firstFrom = Item(0).xFrom;
    EXPECT_TRUE(ClickAt(600 - 14).empty());   // the arrow, not the item below it
    EXPECT_EQ(t->scrollOffset, -24);
    EXPECT_EQ(Item(0).xFrom, firstFrom - 24);
    EXPECT_EQ(t->leftArrowShown, 1);
    ClickAt(600 - 14);
    EXPECT_EQ(t->scrollOffset, -48);
    ClickAt(14);
    ClickAt(14);
    EXPECT_EQ(t->scrollOffset, 0);
    EXPECT_EQ(t->leftArrowShown, 0);
    EXPECT_EQ(Item(0).selected, 1);
}

TEST_F(BlockToolbarTest, MoveItemPlacesBeforeTheItemAtThePosition) {
    struct Case {
        int id, position;
        std::vector<int64_t> expected;
    } cases[] = {
        {1, 3, {2, 1, 3, 4}}, {4, 1, {4, 1, 2, 3}}, {2, 2, {1, 2, 3, 4}}, {3, 4, {1, 2, 3, 4}},
        {1, 0, {1, 2, 3, 4}}, {1, 5, {1, 2, 3, 4}}, {9, 1, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        BlockToolbar_Find(bar)->items.clear();
        for (int id = 1; id <= 4; ++id) BlockToolbar_AddItem(bar, id, "E" + std::to_string(id), 0);
        BlockToolbar_MoveItem(bar, c.id, c.position);
        EXPECT_EQ(Order(), c.expected) << c.id << " to " << c.position;
    }
    // A stored order applied entry by entry to positions 1, 2, 3 gives that order.
    BlockToolbar_Find(bar)->items.clear();
    for (int id = 1; id <= 4; ++id) BlockToolbar_AddItem(bar, id, "E" + std::to_string(id), 0);
    int position = 1;
    for (int id : {3, 1, 4}) BlockToolbar_MoveItem(bar, id, position++);
    EXPECT_EQ(Order(), (std::vector<int64_t>{3, 1, 4, 2}));
}

TEST_F(BlockToolbarTest, SelectRemoveGetItemsAndNewIDs) {
    BlockToolbar_AddItem(bar, 2, "Dashboard", 0);
    int drawn = BlockToolbar_AddItem(bar, -1, "Plugin", 0);
    EXPECT_GE(drawn, 50000);
    EXPECT_LE(drawn, 60000);
    BlockToolbar_SelectItem(bar, drawn);
    EXPECT_EQ(Item(0).selected, 0);
    EXPECT_EQ(Item(1).selected, 1);
    BlockToolbar_SelectItem(bar, 777);
    EXPECT_EQ(Item(0).selected + Item(1).selected, 0);
    for (const gui::Event& e : GadgetEvents()) EXPECT_EQ(e.gadget, bar);   // selecting posts nothing

    BlockToolbar_HideItem(bar, 2, 1);
    std::vector<BlockToolbarItemInfo> items;
    BlockToolbar_GetItems(bar, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].itemID, 2);
    EXPECT_EQ(items[0].text, "Dashboard");
    EXPECT_EQ(items[0].hidden, 1);
    EXPECT_EQ(items[1].itemID, drawn);
    BlockToolbar_RemoveItem(bar, 2);
    EXPECT_EQ(Order(), (std::vector<int64_t>{drawn}));

    // With every random ID but one taken by some toolbar, that one is drawn.
    BlockToolbarData full;
    full.gadget = 987654;
    for (int id = 50000; id <= 60000; ++id)
        if (id != 55555) full.items.push_back({id, "x"});
    gBlockToolbarList.push_back(full);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(BlockToolbar_NewItemID(), 55555);
    BlockToolbar_Free(987654);
    EXPECT_EQ(BlockToolbar_Find(987654), nullptr);
}

TEST_F(BlockToolbarTest, FreedToolbarIgnoresOperationsAndCanvasEvents) {
    BlockToolbar_AddItem(bar, 2, "Dashboard", 0);
    BlockToolbar_AddItem(bar, 3, "Adressen", 0);
    const int x = (int)(Item(1).xFrom + Item(1).xTo) / 2;
    BlockToolbar_Free(bar);
    EXPECT_EQ(BlockToolbar_Find(bar), nullptr);
    EXPECT_EQ(BlockToolbar_AddItem(bar, 5, "X", 0), 0);
    EXPECT_EQ(BlockToolbar_SelectItem(bar, 2), 0);
    EXPECT_TRUE(gui::IsGadget(bar));
    EXPECT_TRUE(ClickAt(x).empty());
}

// The main window builds its module bar while it is still invisible and the splash is active;
// the items' events belong to the bar's own window.
TEST(BlockToolbarWindow, ItemEventsGoToTheBarsWindowEvenWhenBuiltInvisibly) {
    int splash = gui::OpenWindow(gui::ANY, 0, 0, 200, 100, "Splash", gui::WF_BORDERLESS);
    int main = gui::OpenWindow(gui::ANY, 0, 0, 500, 100, "Haupt", gui::WF_TITLEBAR | gui::WF_INVISIBLE);
    int bar = BlockToolbar_Create(gui::ANY, 0, 0, 500, 26);
    BlockToolbar_AddItem(bar, 2, "Dashboard", 0);
    BlockToolbar_AddItem(bar, 3, "Adressen", 0);
    EXPECT_EQ(BlockToolbar_Find(bar)->window, main);
    gui::HideWindow(main, false);
    gui::CloseWindow(splash);
    GadgetEvents();
    const BlockToolbarItemData& item = BlockToolbar_Find(bar)->items[1];
    QPoint p((int)(item.xFrom + item.xTo) / 2, 10);
    SendMouse(WidgetOf(bar), p, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, 700);
    SendMouse(WidgetOf(bar), p, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
    SendMouse(WidgetOf(bar), p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
    int posted = 0;
    for (const gui::Event& e : GadgetEvents()) {
        if (e.gadget != 3) continue;
        ++posted;
        EXPECT_EQ(e.window, main);
    }
    EXPECT_EQ(posted, 1);
    BlockToolbar_Free(bar);
    gui::CloseWindow(main);
}

}  // namespace
