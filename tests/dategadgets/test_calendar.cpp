// The calendar gadget headless at 96 dpi on a manual clock: layout, names, drawing, the month list,
// the year field, the arrows and limits, the day choice and the caret thread.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "dategadgets/calendar.h"
#include "dategadgets/gadget_common.h"
#include "gadget_input.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "threads_of_process.h"

namespace {

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resolution is set before the calendar is created, because its layout is scaled by
        // it.
        DateGadgets_SetDpi(96, 96);
        // Today and the calendar's initial date are the same day, 10 April 2024, so today and the
        // selection coincide until a test moves one of them.
        clk::SetManual(0, Date64_Make(2024, 4, 10, 12, 0, 0));
        window = gui::OpenWindow(gui::ANY, 10, 10, 300, 200, "Kalender", gui::WF_TITLEBAR);
        ASSERT_GT(window, 0);
        // Taken before Calendar_Create, which starts the caret thread; the caret test finds that
        // thread as the one added since.
        threadsBeforeCalendar = ThreadsOfThisProcess();
        // The two -1 sizes ask for the default, which the tests rely on being 210 by 160: seven
        // columns of 30 and a height of 160.
        canvas = (int)Calendar_Create(-1, 0, 0, -1, -1, Date64_Make(2024, 4, 10, 0, 0, 0), 0, window);
        ASSERT_GT(canvas, 0);
        // Empties the queue so that events from the creation do not count in a test.
        TakeEvents();
    }
    void TearDown() override {
        // The caret thread posts events and runs on the manual clock, so it is stopped before the
        // window closes, the queue is emptied and the real clock returns. The next Calendar_Create
        // starts it again.
        Calendar_StopCaretThread();
        gui::CloseWindow(window);
        TakeEvents();
        clk::SetReal();
    }
    CalendarData& Cal() { return *Calendar_Find(canvas); }
    void Show(int year, int month, int day) { Calendar_SetDate(canvas, Date64_Make(year, month, day, 0, 0, 0)); }
    // The centre of a day's cell of the shown month.
    std::vector<gui::Event> ClickDay(int day) {
        // A day the shown month does not have yields a cell of width 0, which the expectation
        // reports. The cell is a copy, so the click may redraw the month without disturbing the
        // coordinates.
        const CalendarDayCell cell = Cal().DayCells[std::to_string(day)];
        EXPECT_GT(cell.Width, 0) << "day " << day;
        return ClickCanvas(canvas, (int)(cell.X + cell.Width / 2), (int)(cell.Y + cell.Height / 2));
    }
    // Both arrows share one size and one Y; their X alone differs.
    std::vector<gui::Event> ClickArrow(bool next) {
        const CalendarData& c = Cal();
        const int64_t x = next ? c.NextArrowX : c.PrevArrowX;
        return ClickCanvas(canvas, (int)(x + c.ArrowWidth / 2), (int)(c.ArrowY + c.ArrowHeight / 2));
    }
    // Measured with the calendar's own grid font, since text height depends on the fonts of the
    // machine. Layout expectations are built on this value instead of fixed pixels.
    int TextHeight() {
        gui::StartDrawing(gui::CanvasOutput(canvas));
        gui::DrawingFont((int)Cal().GridFont);
        const int th = gui::TextHeight("Abc");
        gui::StopDrawing();
        return th;
    }
    int window = 0, canvas = 0;
    std::set<int64_t> threadsBeforeCalendar;
};

}  // namespace

TEST_F(CalendarTest, TheGridFillsTheCanvasAndLaysOutTheMonthFromMonday) {
    const CalendarData& c = Cal();
    const int th = TextHeight();
    const int64_t ch = c.DayCells.at("1").Height;
    EXPECT_EQ(c.DayCells.at("1").Width, 30);
    EXPECT_EQ(c.WeekdayRowHeight, th + 4);
    EXPECT_EQ(c.HeaderHeight + c.WeekdayRowHeight + 6 * ch, 160);
    EXPECT_GE(c.HeaderHeight, th + 6);
    // Rows get whole pixels and the header takes what is left, 0 to 5. With a text height of 13:
    // 160 - 19 - 17 = 124, six rows of 20 leave 4, so the header is 19 + 4 = 23.
    EXPECT_LT(c.HeaderHeight, th + 6 + 6);
    if (th == 13) {
        EXPECT_EQ(c.HeaderHeight, 23);
        EXPECT_EQ(c.WeekdayRowHeight, 17);
        EXPECT_EQ(ch, 20);
    }
    // April 2024 begins on a Monday and runs out into 12 May.
    const int64_t top = c.HeaderHeight + c.WeekdayRowHeight;
    EXPECT_EQ(c.DayCells.at("1").X, 0);
    EXPECT_EQ(c.DayCells.at("1").Y, top);
    // With the 1st in the first column, the 30th has index 29: row 29 / 7 = 4, column 29 % 7 = 1,
    // so X is 30.
    EXPECT_EQ(c.DayCells.at("30").X, 30);
    EXPECT_EQ(c.DayCells.at("30").Y, top + 4 * ch);
    // The entry for a day the month lacks exists with zero size, so at() does not throw.
    EXPECT_EQ(c.DayCells.at("31").Width, 0);
    EXPECT_EQ(Calendar_FirstGridDay(4, 2024), 1);
    // March 2024 from 26 February; its 31st is the last cell of the fifth row, April follows.
    Show(2024, 3, 31);
    // 1 March 2024 is a Friday, weekday 5 counted from Monday as 1. Four days of the 29-day
    // February come before it, 26 to 29, and the 1st sits at 4 * 30 = 120.
    EXPECT_EQ(Calendar_FirstGridDay(3, 2024), 26);
    EXPECT_EQ(Calendar_FirstWeekday(3, 2024), 5);
    EXPECT_EQ(Cal().DayCells.at("1").X, 120);
    EXPECT_EQ(Cal().DayCells.at("31").X, 180);
    EXPECT_EQ(Cal().DayCells.at("31").Y, top + 4 * ch);
    EXPECT_EQ(Calendar_FirstGridDay(9, 2024), 26);   // a Sunday 1st: six days of August
    // After a long month, the short one leaves no stale cells behind.
    Show(2021, 1, 5);
    // Gives the 31st a real cell first; otherwise the zeros checked for February would prove
    // nothing.
    EXPECT_GT(Cal().DayCells.at("31").Width, 0);
    Show(2021, 2, 5);
    for (const char* day : {"29", "30", "31"}) {
        const CalendarDayCell cell = Cal().DayCells.at(day);
        EXPECT_EQ(cell.X + cell.Y + cell.Width + cell.Height, 0) << day;
    }
    EXPECT_EQ(Calendar_DaysInMonth(2, 2021), 28);
}

TEST_F(CalendarTest, TodayIsTintedOnlyInItsMonthAndTheSelectionOnlyInItsOwn) {
    const CalendarData& c = Cal();
    const int64_t back = c.BackColor;
    const CalendarDayCell today = c.DayCells.at("10");   // the clock says 10 April 2024
    // Today is also the selected day here; the selection's tint is drawn over today's.
    EXPECT_EQ(PixelOf(canvas, (int)today.X + 2, (int)today.Y + 2), Calendar_BlendColor(c.FocusColor, back, 10));
    Show(2024, 5, 3);   // select 3 May, show May
    const CalendarDayCell third = Cal().DayCells.at("3");
    EXPECT_EQ(PixelOf(canvas, (int)third.X + 2, (int)third.Y + 2), Calendar_BlendColor(c.FocusColor, back, 10));
    const CalendarDayCell tenth = Cal().DayCells.at("10");
    EXPECT_EQ(PixelOf(canvas, (int)tenth.X + 2, (int)tenth.Y + 2), back);   // not today in May
    // Back in April with 3 May still selected: 10 April is today, 3 April is plain.
    Cal().ShownMonth = 4;
    Calendar_Draw(Cal());
    EXPECT_EQ(PixelOf(canvas, (int)today.X + 2, (int)today.Y + 2), Calendar_BlendColor(c.TodayColor, back, 6));
    const CalendarDayCell aprilThird = Cal().DayCells.at("3");
    EXPECT_EQ(PixelOf(canvas, (int)aprilThird.X + 2, (int)aprilThird.Y + 2), back);
    // The strip right of the grid shows the gadget background.
    gui::ResizeGadget(canvas, gui::IGNORE, gui::IGNORE, 212, gui::IGNORE);
    TakeEvents();
    EXPECT_EQ(Cal().DayCells.at("1").Width, 30);
    EXPECT_EQ(PixelOf(canvas, 211, 100), c.GadgetBackColor);
}

TEST_F(CalendarTest, ScalingBlendingAndNames) {
    EXPECT_EQ(Calendar_ScaleX(3), 3.0f);
    EXPECT_EQ(Calendar_ScaleY(0), 0.0f);
    EXPECT_EQ(Calendar_ScaleY(-5), 0.0f);
    DateGadgets_SetDpi(144, 144);
    // 144 dpi is a factor of 1.5: 3 becomes 4.5 and is rounded to 5, while 8 becomes exactly 12.
    // Zero and negative lengths give 0.
    EXPECT_EQ(Calendar_ScaleX(3), 5.0f);
    EXPECT_EQ(Calendar_ScaleY(8), 12.0f);
    DateGadgets_SetDpi(96, 96);
    // Six percent of 0 and 94 percent of 255 make 239.7, rounded to 240. At 100 the first colour
    // remains unchanged, at 0 the second.
    EXPECT_EQ(Calendar_BlendColor(gui::RGB(255, 0, 0), gui::RGB(255, 255, 255), 6), gui::RGB(255, 240, 240));
    EXPECT_EQ(Calendar_BlendColor(gui::RGB(1, 2, 3), gui::RGB(4, 5, 6), 100), gui::RGB(1, 2, 3));
    EXPECT_EQ(Calendar_BlendColor(gui::RGB(1, 2, 3), gui::RGB(4, 5, 6), 0), gui::RGB(4, 5, 6));

    CalendarData& c = Cal();   // created with the empty language code
    EXPECT_EQ(c.MonthNames["1"], "January");
    EXPECT_EQ(c.MonthNames["12"], "December");
    EXPECT_EQ(c.ListEntries.size(), 12u);
    // The list entries count from 0 while the name tables use the keys "1" to "12", so index 2 is
    // March.
    EXPECT_EQ(c.ListEntries[2].Text, "March");
    const char* fallback[] = {"Mo.", "Tu.", "We.", "Th.", "Fr.", "Sa.", "Su."};
    for (int d = 1; d <= 7; ++d) EXPECT_EQ(c.WeekdayNames[std::to_string(d)], fallback[d - 1]);
    struct Case { const char* code; const char* january; const char* monday; const char* sunday; };
    // Codes are matched with their case: "de" is not "DE" and gets the English month names and the
    // fallback weekdays. In the weekday table Monday is "1" and Sunday "7".
    for (const Case& k : {Case{"AT", "Jänner", "Mo.", "So."}, Case{"DE", "Januar", "Mo.", "So."},
                          Case{"ES", "enero", "Lun", "Dom"}, Case{"FR", "Janvier", "Lu.", "Di."},
                          Case{"GB", "January", "Mon", "Sun"}, Case{"US", "January", "Mon", "Sun"},
                          Case{"de", "January", "Mo.", "Su."}}) {
        Calendar_LoadMonthNames(c, k.code);
        Calendar_LoadWeekdayNames(c, k.code);
        EXPECT_EQ(c.MonthNames["1"], k.january) << k.code;
        EXPECT_EQ(c.WeekdayNames["1"], k.monday) << k.code;
        EXPECT_EQ(c.WeekdayNames["7"], k.sunday) << k.code;
    }
    // A custom month table of one entry: the others become empty; the weekdays fall back.
    gCalendarCustomMonthNames = {{"1", "Eins"}};
    Calendar_LoadMonthNames(c, "XX");
    Calendar_LoadWeekdayNames(c, "XX");
    // The table is a global that outlives this test, so it is emptied as soon as both loads are
    // done.
    gCalendarCustomMonthNames.clear();
    EXPECT_EQ(c.MonthNames["1"], "Eins");
    EXPECT_EQ(c.MonthNames["2"], "");
    EXPECT_EQ(c.WeekdayNames["2"], "Tu.");
}

TEST_F(CalendarTest, ADayChosenIsSelectedAtMidnightAndPostedToTheWindow) {
    const std::vector<gui::Event> events = ClickDay(5);
    const Date64 fifth = Date64_Make(2024, 4, 5, 0, 0, 0);
    EXPECT_EQ(Calendar_GetDate(canvas), fifth);
    std::vector<gui::Event> posted;
    // Filtered by type and not by kind, because the choice is posted twice: as a gadget event and
    // as the calendar's own event kind. The mouse events of the click have other types and drop
    // out.
    for (const gui::Event& e : events)
        if (e.type == CALENDAR_EVENTTYPE_DAY) posted.push_back(e);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].kind, gui::EVENT_GADGET);
    EXPECT_EQ(posted[1].kind, CALENDAR_EVENT_DAY);
    for (const gui::Event& e : posted) {
        EXPECT_EQ(e.window, window);
        EXPECT_EQ(e.gadget, canvas);
        EXPECT_EQ(e.data, fifth);
    }
    const CalendarDayCell cell = Cal().DayCells.at("5");
    EXPECT_EQ(PixelOf(canvas, (int)cell.X + 2, (int)cell.Y + 2), Calendar_BlendColor(Cal().FocusColor, Cal().BackColor, 10));
    // The weekday row and the strip of the next month choose nothing.
    const int64_t weekdayY = Cal().HeaderHeight + 3;
    // x = 45 is the middle of the second column, so the click lands on a weekday caption and not
    // beside the grid.
    EXPECT_TRUE(OfKind(ClickCanvas(canvas, 45, (int)weekdayY), CALENDAR_EVENT_DAY).empty());
    const CalendarDayCell last = Cal().DayCells.at("30");
    // The 30th starts at X = 30, so 45 further is x = 75, the middle of the next column, where 1
    // May is drawn.
    EXPECT_TRUE(OfKind(ClickCanvas(canvas, (int)last.X + 45, (int)last.Y + 5), CALENDAR_EVENT_DAY).empty());
    EXPECT_EQ(Calendar_GetDate(canvas), fifth);
    // An id without a calendar gives date 0.
    EXPECT_EQ(Calendar_GetDate(canvas + 1000), 0);
}

TEST_F(CalendarTest, ArrowsKeepTheDayWithinTheMonthAndStopAtTheLimits) {
    Show(2024, 3, 31);
    ClickArrow(false);
    EXPECT_EQ(Cal().ShownMonth, 2);
    // February 2024 ends on the 29th, so the 31st is cut to it. The old day is not remembered:
    // going forward again gives 29 March, not 31.
    EXPECT_EQ(Cal().ShownDate, Date64_Make(2024, 2, 29, 0, 0, 0));
    ClickArrow(true);
    EXPECT_EQ(Cal().ShownDate, Date64_Make(2024, 3, 29, 0, 0, 0));

    Calendar_SetAttribute(canvas, CALENDAR_MINIMUM, Date64_Make(2024, 3, 15, 0, 0, 0));
    Show(2024, 4, 10);   // shown and selected outside no limit check
    ClickArrow(false);
    // March may be shown although its first days lie before the limit, because it still holds days
    // from the 15th on. February has none, so the second click changes nothing.
    EXPECT_EQ(Cal().ShownMonth, 3);
    ClickArrow(false);
    EXPECT_EQ(Cal().ShownMonth, 3);
    EXPECT_EQ(Cal().ShownYear, 2024);
    // A day before the limit selects the limit itself.
    ClickDay(10);
    EXPECT_EQ(Calendar_GetDate(canvas), Date64_Make(2024, 3, 15, 0, 0, 0));

    Calendar_SetAttribute(canvas, CALENDAR_MAXIMUM, Date64_Make(2024, 6, 10, 0, 0, 0));
    Show(2024, 6, 1);
    ClickArrow(true);
    EXPECT_EQ(Cal().ShownMonth, 6);
    Show(2024, 5, 31);
    ClickArrow(true);
    // The arrow fits the day to the length of the month, 31 to 30, and not to the limit of 10
    // June. The limit takes effect when a day is chosen, as the next click shows.
    EXPECT_EQ(Cal().ShownDate, Date64_Make(2024, 6, 30, 0, 0, 0));
    ClickDay(20);
    EXPECT_EQ(Calendar_GetDate(canvas), Date64_Make(2024, 6, 10, 0, 0, 0));
}

// Under the keyboard the arrows move the selected day by a day and a week, Page Up and Down by a
// month, Home and End to the month's ends, and the shown month follows; a limit holds the day. Only
// Return chooses it, as a click does.
TEST_F(CalendarTest, TheMonthViewMovesByArrowsAndPagesAndChoosesByReturn) {
    // The key strokes go to the window, so the canvas needs the focus to receive them.
    gui::SetActiveGadget(canvas);
    TakeEvents();
    QWidget* inWindow = gui::QtWidgetOfWindow(window);
    std::vector<gui::Event> events;
    // The events of all key strokes gather in one list, which lets a later check show that none of
    // the moves posted a choice.
    auto press = [&](int key, const char* text = "") {
        PressKeys(inWindow, {KeyStroke{key, text}});
        for (const gui::Event& e : TakeEvents()) events.push_back(e);
    };
    struct Step {
        const char* name;
        int key;
        Date64 expected;
    };
    // From Wednesday 10 April 2024.
    for (const Step& step : {Step{"Right", Qt::Key_Right, Date64_Make(2024, 4, 11, 0, 0, 0)},
                             Step{"Down", Qt::Key_Down, Date64_Make(2024, 4, 18, 0, 0, 0)},
                             Step{"Left", Qt::Key_Left, Date64_Make(2024, 4, 17, 0, 0, 0)},
                             Step{"Up", Qt::Key_Up, Date64_Make(2024, 4, 10, 0, 0, 0)},
                             Step{"Page Down", Qt::Key_PageDown, Date64_Make(2024, 5, 10, 0, 0, 0)},
                             Step{"End", Qt::Key_End, Date64_Make(2024, 5, 31, 0, 0, 0)},
                             Step{"Right into June", Qt::Key_Right, Date64_Make(2024, 6, 1, 0, 0, 0)},
                             Step{"Page Up", Qt::Key_PageUp, Date64_Make(2024, 5, 1, 0, 0, 0)},
                             Step{"Home", Qt::Key_Home, Date64_Make(2024, 5, 1, 0, 0, 0)},
                             Step{"Up into April", Qt::Key_Up, Date64_Make(2024, 4, 24, 0, 0, 0)}}) {
        // A step starts where the one before ended, so the order of the table matters. For
        // example, Page Up leads from 1 June to 1 May, Home stays there, and Up goes seven days
        // back to 24 April.
        press(step.key);
        EXPECT_EQ(Calendar_GetDate(canvas), step.expected) << step.name;
        EXPECT_EQ(Cal().ShownMonth, Date64_Month(step.expected)) << step.name;
    }
    Calendar_SetAttribute(canvas, CALENDAR_MINIMUM, Date64_Make(2024, 4, 20, 0, 0, 0));
    // From 24 April a week back would be the 17th; the limit holds it at the 20th.
    press(Qt::Key_Up);
    EXPECT_EQ(Calendar_GetDate(canvas), Date64_Make(2024, 4, 20, 0, 0, 0));
    // Moving by keys changes the selected day without telling the window; the event comes with
    // Return.
    EXPECT_TRUE(OfKind(events, CALENDAR_EVENT_DAY).empty());

    press(Qt::Key_Return, "\r");
    const std::vector<gui::Event> chosen = OfKind(events, CALENDAR_EVENT_DAY, canvas);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].data, Date64_Make(2024, 4, 20, 0, 0, 0));
    EXPECT_EQ(chosen[0].window, window);
}

TEST_F(CalendarTest, TheMonthListScrollsAndChoosesWithinTheLimits) {
    CalendarData& c = Cal();
    ClickCanvas(canvas, (int)(c.MonthX + c.MonthWidth / 2), (int)(c.MonthY + c.HeaderHeight / 2));
    ASSERT_EQ(c.ListOpen, 1);
    EXPECT_EQ(c.ListCurrent, 3);   // April
    EXPECT_EQ(c.ListHeight, 160 - c.HeaderHeight - 5);
    // The number of rows that fit, rounded. It depends on the font, so the scroll bar expectations
    // are computed from it.
    const int64_t visible = std::lround(c.ListHeight / c.ListRowHeight);
    if (TextHeight() == 13) {
        EXPECT_EQ(visible, 10);
    }
    // Scrolling can be tested only if the twelve months do not all fit.
    ASSERT_LT(visible, 12);
    const int sb = (int)c.ListScrollBar;
    EXPECT_FALSE(gui::IsGadgetHidden(sb));
    EXPECT_EQ(gui::GetGadgetAttribute(sb, gui::ATTR_SCROLL_PAGE), visible);
    gui::SetGadgetState(sb, 12);
    // The state is the first visible row, counted from 1. With 10 rows visible the last possible
    // first row is 12 - 10 + 1 = 3, so 12 is cut to 3.
    EXPECT_EQ(gui::GetGadgetState(sb), 13 - visible);
    gui::SetGadgetState(sb, 1);
    TakeEvents();
    // One wheel notch away from the user at the top changes nothing; towards the user scrolls.
    SendCanvas(canvas, gui::ET_MOUSE_WHEEL, 50, 50, 0, 0, 1);
    EXPECT_EQ(gui::GetGadgetState(sb), 1);
    SendCanvas(canvas, gui::ET_MOUSE_WHEEL, 50, 50, 0, 0, -1);
    // The wheel moves the list by one row a notch here. An entry outside the visible part has Y =
    // 0, a value no visible row has, since the list lies below the header.
    EXPECT_EQ(c.ListFirst, 2);
    EXPECT_EQ(c.ListEntries[0].Y, 0);   // January scrolled out
    SendCanvas(canvas, gui::ET_MOUSE_WHEEL, 50, 50, 0, 0, 1);
    EXPECT_EQ(c.ListFirst, 1);
    // Pressing an entry marks it; releasing on it shows that month of the shown year.
    const CalendarListEntry june = c.ListEntries[5];
    const int x = (int)c.ListX + 10;
    SendCanvas(canvas, gui::ET_LEFT_BUTTON_DOWN, x, (int)june.Y + 2);
    EXPECT_EQ(c.ListPressed, 5);
    SendCanvas(canvas, gui::ET_LEFT_BUTTON_UP, x, (int)june.Y + 2);
    EXPECT_EQ(c.ListOpen, 0);
    EXPECT_TRUE(gui::IsGadgetHidden(sb));
    EXPECT_EQ(c.ShownMonth, 6);
    // A month chosen from the list shows its 1st, whatever day was shown before.
    EXPECT_EQ(c.ShownDate, Date64_Make(2024, 6, 1, 0, 0, 0));
    // With 15 March as the limit, February shows March.
    Calendar_SetAttribute(canvas, CALENDAR_MINIMUM, Date64_Make(2024, 3, 15, 0, 0, 0));
    ClickCanvas(canvas, (int)(c.MonthX + 2), (int)(c.MonthY + c.HeaderHeight / 2));
    ASSERT_EQ(c.ListOpen, 1);
    const CalendarListEntry february = c.ListEntries[1];
    ClickCanvas(canvas, x, (int)february.Y + 2);
    EXPECT_EQ(c.ShownMonth, 3);
    // The limit corrects the month alone: the shown date becomes 1 March, although the limit is
    // the 15th.
    EXPECT_EQ(c.ShownDate, Date64_Make(2024, 3, 1, 0, 0, 0));
    // Releasing outside the list keeps the month that was shown and moves to its 1st.
    Show(2024, 3, 20);
    ClickCanvas(canvas, (int)(c.MonthX + 2), (int)(c.MonthY + c.HeaderHeight / 2));
    // This point is near the lower right corner of the 210 by 160 canvas, away from the list's
    // entries.
    ClickCanvas(canvas, 205, 150);
    EXPECT_EQ(c.ListOpen, 0);
    EXPECT_EQ(c.ShownMonth, 3);
    EXPECT_EQ(c.ShownDate, Date64_Make(2024, 3, 1, 0, 0, 0));
}

TEST_F(CalendarTest, TheYearFieldOverwritesDigitsAndTakesOnlyYearsFrom1601To2099) {
    CalendarData& c = Cal();
    ClickCanvas(canvas, (int)(c.YearX + 2), (int)(c.YearY + c.HeaderHeight / 2));
    ASSERT_EQ(c.EditActive, 1);
    EXPECT_EQ(c.EditText, "2024");
    EXPECT_EQ(c.EditCursor, 0);
    const int64_t red = gui::RGB(255, 0, 0);
    TypeCanvas(canvas, "1");
    // The cursor starts before the first digit, and a typed digit replaces the one behind it and
    // moves on. 1024 is red because it is below 1601.
    EXPECT_EQ(c.EditText, "1024");
    EXPECT_EQ(c.EditTextColor, red);
    TypeCanvas(canvas, "x9");
    // The x is dropped and does not move the cursor, so the 9 still replaces the second digit:
    // 1024 becomes 1924, a valid year in the normal colour.
    EXPECT_EQ(c.EditText, "1924");
    EXPECT_EQ(c.EditTextColor, c.FrontColor);
    KeyCanvas(canvas, gui::VK_RETURN);
    EXPECT_EQ(c.EditActive, 0);
    EXPECT_EQ(c.ShownYear, 1924);
    EXPECT_EQ(c.ShownMonth, 4);

    struct Case { const char* year; bool taken; };
    // The years on both sides of each limit: the last one refused and the first one taken below,
    // the reverse above.
    for (const Case& k : {Case{"1600", false}, Case{"2100", false}, Case{"1601", true}, Case{"2099", true}}) {
        ClickCanvas(canvas, (int)(c.YearX + 2), (int)(c.YearY + c.HeaderHeight / 2));
        ASSERT_EQ(c.EditActive, 1);
        // Home makes the four typed digits replace the whole year, wherever the cursor stands.
        KeyCanvas(canvas, gui::VK_HOME);
        TypeCanvas(canvas, k.year);
        EXPECT_EQ(c.EditText, k.year);
        KeyCanvas(canvas, gui::VK_RETURN);
        EXPECT_EQ(c.EditActive, k.taken ? 0 : 1) << k.year;
        if (k.taken) EXPECT_EQ(c.ShownYear, std::stoi(k.year));
        else EXPECT_EQ(c.EditTextColor, red) << k.year;
        if (!k.taken) {
            // A year cut to three digits is refused as well; the field stays open and red.
            KeyCanvas(canvas, gui::VK_END);
            KeyCanvas(canvas, gui::VK_BACK);
            EXPECT_EQ(c.EditText.size(), 3u);
            KeyCanvas(canvas, gui::VK_RETURN);
            EXPECT_EQ(c.EditActive, 1);
            EXPECT_EQ(c.EditTextColor, red);
            KeyCanvas(canvas, gui::VK_HOME);
            // Three digits are left here: the first three typed replace them and the fourth is
            // appended. Return then closes the field, so the next round can open it afresh.
            TypeCanvas(canvas, "2000");
            KeyCanvas(canvas, gui::VK_RETURN);
            ASSERT_EQ(c.EditActive, 0);
        }
    }
    // The position counts from 0. At or past the end the last character goes, so 4 and 9 give the
    // same result.
    EXPECT_EQ(Calendar_DeleteChars("1924", 4, 1), "192");
    EXPECT_EQ(Calendar_DeleteChars("1924", 0, 1), "924");
    EXPECT_EQ(Calendar_DeleteChars("1924", 9, 1), "192");
}

TEST_F(CalendarTest, TheCaretThreadKeepsAtMostOneEventWaitingAndBlinksAnOpenYearField) {
    ASSERT_TRUE(Calendar_CaretThreadRunning());
    auto tick = [] {
        // Two passes are awaited because the first may have begun before the clock moved; the
        // second has surely seen the new time.
        const int64_t passes = Calendar_CaretThreadPasses();
        clk::Advance(100);
        WaitUntilPolling("two passes of the caret thread", [passes] { return Calendar_CaretThreadPasses() >= passes + 2; });
    };
    auto carets = [] { return OfKind(TakeEvents(), CALENDAR_EVENT_CARET).size(); };
    carets();
    size_t taken = 0;
    for (int i = 0; i < 31; ++i) {
        tick();
        taken += carets();
    }
    // 31 steps of 100 ms are 3100 ms, and a caret event falls due every 600 ms, which makes five
    // when each is taken at once.
    EXPECT_EQ(taken, 5u);
    for (int i = 0; i < 31; ++i) tick();
    // The same time passes without the queue being read, and one event is waiting instead of five:
    // no further one is posted until the first is taken.
    EXPECT_EQ(carets(), 1u);

    CalendarData& c = Cal();
    ClickCanvas(canvas, (int)(c.YearX + 2), (int)(c.YearY + c.HeaderHeight / 2));
    ASSERT_EQ(c.EditActive, 1);
    EXPECT_EQ(c.CaretVisible, 1);
    for (int expected : {0, 1, 0}) {
        // Six steps are 600 ms, one caret period, so one event arrives per round and the caret
        // changes once.
        for (int i = 0; i < 6; ++i) tick();
        EXPECT_EQ(carets(), 1u);
        EXPECT_EQ(c.CaretVisible, expected);
        // The drawn pixel is compared as well, because CaretVisible alone would not show that the
        // canvas was repainted.
        EXPECT_EQ(PixelOf(canvas, (int)c.CaretX, (int)c.CaretY + 1), expected ? c.CaretColor : c.CaretBackColor);
    }

    // The first calendar started one thread; a second calendar starts no second one.
    const int64_t caretThread = TheOneUnnamedThreadSince(threadsBeforeCalendar);
    ASSERT_NE(caretThread, 0);
    ASSERT_NE(caretThread, (int64_t)::gettid());
    const int64_t second = Calendar_Create(-1, 0, 0, 100, 100, 0, 0, window);
    ASSERT_GT(second, 0);
    // The same id is still the single thread added since the snapshot, so the second calendar
    // shares the running thread.
    EXPECT_EQ(TheOneUnnamedThreadSince(threadsBeforeCalendar), caretThread);
    EXPECT_EQ(Date64_Day(Calendar_GetDate(second)), 10);   // date 0: now

    // The stop ends it: the join returns as the thread ends, the kernel drops its entry a moment later.
    Calendar_StopCaretThread();
    EXPECT_FALSE(Calendar_CaretThreadRunning());
    EXPECT_TRUE(WaitUntilPolling("the caret thread gone from the process",
                                 [caretThread] { return !ThreadsOfThisProcess().count(caretThread); }));

    // After the stop the next calendar starts a thread again, one only, however often it is asked.
    const std::set<int64_t> beforeRestart = ThreadsOfThisProcess();
    ASSERT_GT(Calendar_Create(-1, 0, 0, 100, 100, 0, 0, window), 0);
    // Calendar_Create has already started the thread, so this call must not add another.
    Calendar_StartCaretThread(600);
    EXPECT_TRUE(Calendar_CaretThreadRunning());
    EXPECT_NE(TheOneUnnamedThreadSince(beforeRestart), 0);
}

TEST_F(CalendarTest, TakingOverACanvasNeedsAnExistingOne) {
    // With CALENDAR_FLAG_CANVAS the first argument names a canvas to take over. If there is none,
    // the result is 0 and no calendar is registered under that id.
    EXPECT_EQ(Calendar_Create(987654, 0, 0, -1, -1, 0, CALENDAR_FLAG_CANVAS, window), 0);
    EXPECT_EQ(Calendar_Find(987654), nullptr);
    const int existing = gui::CanvasGadget(gui::ANY, 0, 0, 140, 100, gui::CANVAS_KEYBOARD);
    EXPECT_EQ(Calendar_Create(existing, 0, 0, 140, 100, 0, CALENDAR_FLAG_CANVAS | CALENDAR_FLAG_BORDERLESS, window),
              existing);
    // The canvas keeps its width of 140, which makes seven columns of 20.
    EXPECT_EQ(Calendar_Find(existing)->DayCells.at("1").Width, 20);
}

TEST_F(CalendarTest, ThePointerShowsTheHandOverWhatCanBeClicked) {
    const CalendarData& c = Cal();
    // The pointer shape is set while the mouse move is handled. SendCanvas has run the handlers
    // when it returns, so the attribute can be read straight away.
    auto cursorAt = [&](int64_t x, int64_t y) {
        SendCanvas(canvas, gui::ET_MOUSE_MOVE, (int)x, (int)y);
        return gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_CURSOR);
    };
    EXPECT_EQ(cursorAt(c.MonthX + 2, c.MonthY + c.HeaderHeight / 2), gui::CURSOR_HAND);
    EXPECT_EQ(cursorAt(45, c.HeaderHeight + 3), gui::CURSOR_DEFAULT);   // a weekday caption
    EXPECT_EQ(cursorAt(c.PrevArrowX + 1, c.ArrowY + c.ArrowHeight / 2), gui::CURSOR_HAND);
    const CalendarDayCell day = c.DayCells.at("17");
    EXPECT_EQ(cursorAt(day.X + 3, day.Y + 3), gui::CURSOR_HAND);
    const CalendarDayCell last = c.DayCells.at("30");
    EXPECT_EQ(cursorAt(last.X + 45, last.Y + 5), gui::CURSOR_DEFAULT);   // 1 May
}

TEST_F(CalendarTest, ACalendarMadeToResizeFollowsItsWindow) {
    const int64_t resizing = Calendar_Create(-1, 0, 0, 140, 120, 0, CALENDAR_FLAG_RESIZE, window);
    ASSERT_GT(resizing, 0);
    gui::ResizeWindow(window, gui::IGNORE, gui::IGNORE, 370, 230);
    // The resize handling runs while the queue is drained, so the sizes are read after this.
    TakeEvents();
    // The window grows from 300 by 200 to 370 by 230, and the calendar by the same 70 and 30: 140
    // + 70 = 210 and 120 + 30 = 150. The columns widen to 210 / 7 = 30.
    EXPECT_EQ(gui::GadgetWidth((int)resizing), 210);
    EXPECT_EQ(gui::GadgetHeight((int)resizing), 150);
    EXPECT_EQ(Calendar_Find(resizing)->DayCells.at("1").Width, 30);
    // 210 is this calendar's width from the start; growing with the window would have made it 280.
    EXPECT_EQ(gui::GadgetWidth(canvas), 210);   // made without the flag
}
