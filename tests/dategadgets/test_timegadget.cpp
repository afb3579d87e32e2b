// The time gadget headless: typed digits pending until committed, the keys, the spin buttons with
// one hour range per clock, the layout of its fields and the change events.
#include <gtest/gtest.h>

#include "dategadgets/gadget_common.h"
#include "dategadgets/timegadget.h"
#include "gadget_input.h"
#include "platform/gui/gui.h"

namespace {

// Opens a window for each test and frees the gadgets made through Create before closing it. The
// helpers read field positions from the gadget's record and send clicks, keys and digits to its
// canvas, so the tests can compare the typed, the stored and the reported time.
class TimeGadgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        DateGadgets_SetDpi(96, 96);
        window = gui::OpenWindow(gui::ANY, 40, 40, 300, 100, "Zeit", gui::WF_TITLEBAR);
        ASSERT_GT(window, 0);
        TakeEvents();
    }
    void TearDown() override {
        for (int64_t g : gadgets) TimeEx_Free(g);
        gui::CloseWindow(window);
        TakeEvents();
    }
    int Create(int64_t flags) {
        const int64_t g = TimeEx_Create(-1, 10, 10, 140, 24, flags, window);
        EXPECT_GT(g, 0);
        gadgets.push_back(g);
        TakeEvents();
        return (int)g;
    }
    // Returns the live record by reference; at() throws if no gadget has that number.
    TimeExData& Rec(int g) { return gTimeExMap.at(std::to_string(g)); }
    void SelectField(int g, int field) {
        const TimeExData& r = Rec(g);
        // Entry 0 is a filler, so that the indexes match the field numbers: 1 hour, 2 minute, 3
        // second, 4 AM/PM.
        const float xs[] = {0, r.HourX, r.MinuteX, r.SecondX, r.AmPmX};
        const float ws[] = {0, r.HourWidth, r.MinuteWidth, r.SecondWidth, r.AmPmWidth};
        ClickCanvas(g, (int)(xs[field] + ws[field] / 2), 12);
        ASSERT_EQ(Rec(g).Selected, field);
    }
    // Keeps the custom and the gadget event alike, as both carry this type; one reported change
    // therefore counts as two.
    std::vector<gui::Event> Changes(const std::vector<gui::Event>& events, int g) {
        std::vector<gui::Event> out;
        for (const gui::Event& e : events)
            if (e.gadget == g && e.type == TIMEEX_EVENTTYPE_CHANGE) out.push_back(e);
        return out;
    }
    int window = 0;
    std::vector<int64_t> gadgets;
};

}  // namespace

TEST_F(TimeGadgetTest, TypedDigitsWaitUntilCommittedAndADigitLeavingTheRangeStartsAnew) {
    const int g = Create(0);
    TimeEx_Set(g, 9, 15, 0);
    SelectField(g, 1);
    TypeCanvas(g, "7");
    EXPECT_EQ(Rec(g).Input, "7");
    EXPECT_EQ(Rec(g).Hour, 9);   // pending, not yet stored
    // The field shows the pending digits, highlighted: its top left corner lies on the highlight.
    gui::StartDrawing(gui::CanvasOutput(g));
    // TextHeight measures with the current drawing font, so the gadget's own font is set first to
    // find the top of its centred text.
    gui::DrawingFont((int)Rec(g).Font);
    const int top = (24 - gui::TextHeight("X")) / 2;
    gui::StopDrawing();
    EXPECT_EQ(PixelOf(g, (int)Rec(g).HourX, top), Rec(g).HighlightBackColor);
    EXPECT_NE(PixelOf(g, (int)Rec(g).MinuteX, top), Rec(g).HighlightBackColor);
    TypeCanvas(g, "3");
    EXPECT_EQ(Rec(g).Input, "3");   // 73 is no hour
    // Leaving the field stores the pending 3 as the hour.
    KeyCanvas(g, gui::VK_RIGHT);
    EXPECT_EQ(Rec(g).Hour, 3);
    EXPECT_EQ(Rec(g).Selected, 2);

    SelectField(g, 1);
    TypeCanvas(g, "12");
    KeyCanvas(g, gui::VK_RIGHT);
    EXPECT_EQ(Rec(g).Hour, 12);
    TypeCanvas(g, "65");
    // 65 is past 59, so the 6 is dropped and the 5 begins a new entry.
    EXPECT_EQ(Rec(g).Input, "5");
    TypeCanvas(g, "9");
    EXPECT_EQ(Rec(g).Input, "59");
    TypeCanvas(g, "4");   // a third digit starts a new pair
    EXPECT_EQ(Rec(g).Input, "4");
    // Losing the focus also stores what is pending, here minute 4, and clears the selection.
    SendCanvas(g, gui::ET_LOST_FOCUS);
    EXPECT_EQ(Rec(g).Minute, 4);
    EXPECT_EQ(Rec(g).Selected, 0);
    EXPECT_EQ(TimeEx_Get(g), 12 * 3600 + 4 * 60);
}

TEST_F(TimeGadgetTest, KeysWrapAndPostNothingWhileClicksAndDigitsPostTheChange) {
    const int g = Create(0);
    TimeEx_Set(g, 23, 59, 0);
    SelectField(g, 1);
    // Up raises the value here, unlike in the date picker, and 23 wraps to 0.
    EXPECT_TRUE(Changes(KeyCanvas(g, gui::VK_UP), g).empty());
    EXPECT_EQ(Rec(g).Hour, 0);
    KeyCanvas(g, gui::VK_DOWN);
    EXPECT_EQ(Rec(g).Hour, 23);
    KeyCanvas(g, gui::VK_RIGHT);
    KeyCanvas(g, gui::VK_UP);
    EXPECT_EQ(Rec(g).Minute, 0);
    KeyCanvas(g, gui::VK_DOWN);
    EXPECT_EQ(Rec(g).Minute, 59);
    KeyCanvas(g, gui::VK_TAB);
    EXPECT_EQ(Rec(g).Selected, 3);
    KeyCanvas(g, gui::VK_TAB);
    EXPECT_EQ(Rec(g).Selected, 3);   // no AM/PM field
    KeyCanvas(g, gui::VK_TAB, gui::MOD_SHIFT);
    EXPECT_EQ(Rec(g).Selected, 2);

    // The spin buttons step the selected field and post the change: custom event, then gadget event.
    const TimeExData& r = Rec(g);
    const int bx = (int)r.ButtonX + 5;
    // Selected is still the minute, so the upper button wraps it from 59 to 0.
    const std::vector<gui::Event> up = Changes(ClickCanvas(g, bx, (int)r.UpButtonY + 2), g);
    EXPECT_EQ(Rec(g).Minute, 0);
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0].kind, TIMEEX_EVENT_CHANGE);
    EXPECT_EQ(up[1].kind, gui::EVENT_GADGET);
    EXPECT_EQ(up[1].window, window);
    ClickCanvas(g, bx, (int)(r.DownButtonY + r.ButtonHeight / 2));
    EXPECT_EQ(Rec(g).Minute, 59);
    EXPECT_EQ(Rec(g).Selected, 2);
    // A click beside every field selects none and still posts.
    EXPECT_EQ(Changes(ClickCanvas(g, (int)r.ButtonX - 3, 12), g).size(), 2u);
    EXPECT_EQ(Rec(g).Selected, 0);
    // With no field selected a digit stores nothing, yet the events are posted; a letter posts
    // none.
    EXPECT_EQ(Changes(TypeCanvas(g, "5"), g).size(), 2u);
    EXPECT_EQ(Rec(g).Minute, 59);
    EXPECT_TRUE(Changes(TypeCanvas(g, "x"), g).empty());
}

TEST_F(TimeGadgetTest, TheTwelveHourClockRunsFromOneToTwelveWithAnAmPmField) {
    const int g = Create(TIMEEX_FLAG_AMPM | TIMEEX_FLAG_NOSECONDS);
    // Noon is 12 PM: the field shows 12, and reading it back must give 12 hours, not 24.
    TimeEx_Set(g, 12, 0, 0);
    const TimeExData& r = Rec(g);
    EXPECT_EQ(r.Hour, 12);
    EXPECT_EQ(r.AmPm, "PM");
    EXPECT_EQ(r.SecondWidth, 0);
    EXPECT_GT(r.AmPmX, r.MinuteX + r.MinuteWidth);
    EXPECT_EQ(TimeEx_Get(g), 12 * 3600);
    SelectField(g, 1);
    // The hours run 12, 1, 2 and so on, so Up leads from 12 to 1 and two steps down lead back over
    // 12 to 11.
    KeyCanvas(g, gui::VK_UP);
    EXPECT_EQ(r.Hour, 1);
    KeyCanvas(g, gui::VK_DOWN);
    KeyCanvas(g, gui::VK_DOWN);
    EXPECT_EQ(r.Hour, 11);
    ClickCanvas(g, (int)r.ButtonX + 5, (int)r.UpButtonY + 2);
    ClickCanvas(g, (int)r.ButtonX + 5, (int)r.UpButtonY + 2);
    EXPECT_EQ(r.Hour, 1);
    TypeCanvas(g, "13");
    // 13 is past 12 on this clock, so the 3 starts anew.
    EXPECT_EQ(r.Input, "3");
    KeyCanvas(g, gui::VK_RIGHT);
    EXPECT_EQ(r.Hour, 3);
    // Without seconds, the field after the minute is AM/PM.
    KeyCanvas(g, gui::VK_RIGHT);
    EXPECT_EQ(r.Selected, 4);
    EXPECT_EQ(Changes(TypeCanvas(g, "1"), g).size(), 2u);   // a digit on AM/PM only posts
    EXPECT_EQ(r.AmPm, "PM");
    EXPECT_TRUE(Changes(KeyCanvas(g, gui::VK_DOWN), g).empty());
    EXPECT_EQ(r.AmPm, "AM");
    // The stored hour stays 3; the change from PM to AM moves the result from 15:00 to 03:00.
    EXPECT_EQ(TimeEx_Get(g), 3 * 3600);
    TimeEx_Set(g, 0, 30, 0);
    // Half past midnight shows as 12:30 AM and still reads back as 1800 seconds.
    EXPECT_EQ(r.Hour, 12);
    EXPECT_EQ(r.AmPm, "AM");
    EXPECT_EQ(TimeEx_Get(g), 30 * 60);
}

TEST_F(TimeGadgetTest, WithoutSpinButtonsTheMouseOnlySelectsOnRelease) {
    const int g = Create(TIMEEX_FLAG_NOBUTTONS);
    const TimeExData& r = Rec(g);
    EXPECT_EQ(r.ButtonX, 0);
    SendCanvas(g, gui::ET_LEFT_BUTTON_DOWN, (int)(r.MinuteX + 2), 12);
    // Pressing the button alone does not set the focus state; the selection follows on release.
    EXPECT_EQ(r.State & TIMEEX_STATE_FOCUS, 0);
    SendCanvas(g, gui::ET_LEFT_BUTTON_UP, (int)(r.MinuteX + 2), 12);
    EXPECT_EQ(r.Selected, 2);
    // Hidden: nothing is drawn and the positions stay.
    Rec(g).Hidden = 1;
    const float minuteX = r.MinuteX;
    // A real drawing with this flag would set the width of the seconds to 0, so an unchanged
    // layout shows that the hidden gadget was skipped.
    Rec(g).Flags |= TIMEEX_FLAG_NOSECONDS;
    // TimeEx_Draw takes no gadget and works on the current one.
    gTimeExCurrent = &Rec(g);
    TimeEx_Draw();
    EXPECT_EQ(r.MinuteX, minuteX);
    EXPECT_GT(r.SecondWidth, 0);
    // An unknown gadget gives -1, which differs from midnight's 0.
    EXPECT_EQ(TimeEx_Get(987654), -1);
}
