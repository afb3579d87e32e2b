/*
 * Sends synthetic mouse clicks to the header of a real list and compares the sort and header calls
 * that come out. The fixture opens a window with a list and digs out the Qt header behind it.
 * Registering is left to the tests, because its callbacks and its effect on the direction flags
 * are what they check. Sort calls collect in the fixture's vector, and TearDown takes the list out
 * of the registry before its window closes.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>

#include "core/list_sort.h"
#include "gui_input.h"
#include "platform/gui/gui.h"

namespace {

struct SortCall {
    int gadget, column, direction;
    bool operator==(const SortCall&) const = default;
};

class ListSortTest : public testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 0, 0, 1000, 300, "Liste", gui::WF_TITLEBAR);
        list = gui::ListIconGadget(gui::ANY, 0, 0, 1000, 300, "", 26, gui::LI_FULL_ROW_SELECT);
        for (int c = 1; c < 25; ++c) gui::AddGadgetColumn(list, c, "S" + std::to_string(c), 38);
        gui::AddGadgetRow(list, -1, {"", "a", "b"});
        gui::FlushWindowEvents();
        auto* view = qobject_cast<QTableView*>(WidgetOf(list));
        ASSERT_NE(view, nullptr);
        header = view->horizontalHeader();
        ASSERT_NE(header, nullptr);
    }
    // This also runs after a test that has already unregistered the list, so a second
    // ListHeader_Unregister must do no harm.
    void TearDown() override {
        ListHeader_Unregister(list);
        gui::CloseWindow(window);
        GadgetEvents();
    }
    // Aims at the middle of the column's header, in viewport coordinates. The 24 added columns of
    // 38 take 912 of the 1000 pixels, so column 23 is in view too.
    void ClickHeader(int column, Qt::MouseButton button = Qt::LeftButton) {
        const QPoint p(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        SendMouse(header->viewport(), p, QEvent::MouseButtonPress, button, button, Qt::NoModifier, 700);
        SendMouse(header->viewport(), p, QEvent::MouseButtonRelease, button, Qt::NoButton, Qt::NoModifier, 10);
        GadgetEvents();
    }
    // The callback holds `this`, so it must not outlive the fixture.
    ListSortCallback Recorder() {
        return [this](int g, int c, int d) { sorts.push_back({g, c, d}); };
    }

    int window = 0, list = 0;
    QHeaderView* header = nullptr;
    std::vector<SortCall> sorts;
};

}  // namespace

TEST_F(ListSortTest, HeaderClicksAlternateTheDirectionPerColumn) {
    ListHeader_Register(list, Recorder(), nullptr);
    ClickHeader(2);
    ClickHeader(2);
    ClickHeader(3);   // starts afresh and leaves column 2 alone
    ClickHeader(2);
    ClickHeader(23);  // far beyond the first 21 columns: its own flag as well
    ClickHeader(23);
    ClickHeader(3);
    const std::vector<SortCall> expected = {
        {list, 2, 0}, {list, 2, 1}, {list, 3, 0}, {list, 2, 0}, {list, 23, 0}, {list, 23, 1}, {list, 3, 1},
    };
    EXPECT_EQ(sorts, expected);
    // The flag is the direction last reported. An untouched column reads 1, so its first click
    // flips it to 0.
    EXPECT_EQ(ListHeader_DirectionFlag(list, 23), 1);
    EXPECT_EQ(ListHeader_DirectionFlag(list, 7), 1);   // never clicked
}

TEST_F(ListSortTest, RegisteringAgainStartsAfreshAndKeepsOneEntry) {
    ListHeader_Register(list, Recorder(), nullptr);
    ClickHeader(4);
    ListHeader_Register(list, Recorder(), nullptr);
    ClickHeader(4);
    ASSERT_EQ(sorts.size(), 2u);
    EXPECT_EQ(sorts[1].direction, 0);   // not 1: the new registration forgot the old flag
    EXPECT_EQ(std::count_if(gListHeaderList.begin(), gListHeaderList.end(),
                            [&](const ListHeaderData& e) { return e.gadget == list; }),
              1);

    // The count of 2 must stand: the click after unregistering reaches no callback.
    ListHeader_Unregister(list);
    EXPECT_EQ(ListHeader_Find(list), nullptr);
    ClickHeader(4);
    EXPECT_EQ(sorts.size(), 2u);
}

TEST_F(ListSortTest, WithoutSortCallbackClicksChangeNothing) {
    std::vector<std::pair<int, int>> headerCalls;
    ListHeader_Register(list, nullptr, [&](int g, int c) { headerCalls.emplace_back(g, c); });
    ClickHeader(2);
    // With a sort callback this first click would have turned the flag to 0.
    EXPECT_EQ(ListHeader_DirectionFlag(list, 2), 1);
    EXPECT_TRUE(headerCalls.empty());   // a left click is no header right click

    ClickHeader(5, Qt::RightButton);
    ClickHeader(22, Qt::RightButton);
    EXPECT_EQ(headerCalls, (std::vector<std::pair<int, int>>{{list, 5}, {list, 22}}));
    EXPECT_TRUE(sorts.empty());
}
