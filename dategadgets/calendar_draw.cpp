// Paints a whole calendar and records where the month name, the year, the arrows and every day went;
// the mouse handlers test against exactly these positions.
#include <cmath>
#include <string>

#include "dategadgets/calendar.h"
#include "platform/gui/gui.h"

namespace {

// Lays out and paints the month view in one pass from top to bottom: header, weekday row, six rows
// of days, then the highlighted borders, the arrows and the outer frame. Calendar_Draw takes the
// heights from the font and the canvas size, and the small date functions tell it where the month
// starts, how long it is and which day is today. It relies on the shown month and year and the
// names being set in the record. The positions it writes back are only as fresh as the last
// completed drawing.
int SX(double v) { return (int)std::lround(Calendar_ScaleX(v)); }
int SY(double v) { return (int)std::lround(Calendar_ScaleY(v)); }
// Rounds down also for negative values: -10 by 6 gives -2, where plain division gives -1. On a
// canvas too low for its rows the remainder thus still lies between 0 and 5.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Like the two helpers below, sets the drawing mode each time, since the mode stays in force from
// whatever was drawn before.
void FillBox(int64_t x, int64_t y, int64_t w, int64_t h, int64_t colour) {
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Box((int)x, (int)y, (int)w, (int)h, colour);
}
void OutlineBox(int64_t x, int64_t y, int64_t w, int64_t h, int64_t colour) {
    gui::DrawingMode(gui::DM_OUTLINED);
    gui::Box((int)x, (int)y, (int)w, (int)h, colour);
}
// Returns the x position behind the text, which the header uses to place the year after the month
// name.
int TextAt(int64_t x, int64_t y, const std::string& text, int64_t colour) {
    gui::DrawingMode(gui::DM_TRANSPARENT);
    return gui::DrawText((int)x, (int)y, text, colour);
}
Date64 MonthStart(int64_t month, int64_t year) { return Date64_Make(year, month, 1, 0, 0, 0); }

}  // namespace

int64_t Calendar_FirstWeekday(int64_t month, int64_t year) {
    // Date64_DayOfWeek counts Sunday as 0; here it becomes 7, so that Monday is the first column.
    const int64_t d = Date64_DayOfWeek(MonthStart(month, year));
    return d == 0 ? 7 : d;
}

// Goes to the first of the next month and one day back, which settles leap years without a table:
// for February 2024 that is 1 March less a day, 29.
int64_t Calendar_DaysInMonth(int64_t month, int64_t year) {
    return Date64_Day(Date64_Add(Date64_Add(MonthStart(month, year), DATE64_MONTH, 1), DATE64_DAY, -1));
}

// Steps back from the first to the Monday of its week. 1 May 2024 is a Wednesday, 3, so it goes
// back two days and gives 29. A month starting on Monday gives 1, which the grid then doesn't use.
int64_t Calendar_FirstGridDay(int64_t month, int64_t year) {
    const Date64 first = MonthStart(month, year);
    const int64_t d = Date64_DayOfWeek(first);
    return Date64_Day(Date64_Add(first, DATE64_DAY, d == 0 ? -6 : 1 - d));
}

// 0 means that today lies in another month; as no day has this number, the grid's comparison
// simply never matches.
int64_t Calendar_TodayInMonth(int64_t month, int64_t year) {
    const Date64 now = Date64_Make(-1, 0, 0, 0, 0, 0);
    return Date64_Year(now) == year && Date64_Month(now) == month ? Date64_Day(now) : 0;
}

// Direction 1 points left and sits at the box's left edge, any other points right and sits at the
// right edge, so both calls can pass the whole header. Colour 0 stands for the record's arrow
// colour.
int64_t Calendar_DrawArrow(CalendarData& cal, int64_t x, int64_t y, int64_t width, int64_t height,
                           int64_t direction, int64_t colour) {
    if (colour == 0) colour = cal.ArrowColor;
    cal.ArrowWidth = SX(3);
    cal.ArrowHeight = SX(6);
    cal.ArrowY = y + (height - cal.ArrowHeight) / 2;
    if (!(cal.ArrowWidth < width && cal.ArrowHeight < height)) return 0;
    const int64_t top = cal.ArrowY, bottom = cal.ArrowY + cal.ArrowHeight;
    const int64_t mid = cal.ArrowY + cal.ArrowHeight / 2;
    int64_t apexX = 0, baseX = 0;
    if (direction == 1) {
        cal.PrevArrowX = x + cal.ArrowMargin;
        apexX = cal.PrevArrowX;
        baseX = cal.PrevArrowX + cal.ArrowWidth;
    } else {
        cal.NextArrowX = x + width - cal.ArrowWidth - cal.ArrowMargin;
        apexX = cal.NextArrowX + cal.ArrowWidth;
        baseX = cal.NextArrowX;
    }
    // A filled triangle, column by column from the apex to the base.
    gui::DrawingMode(gui::DM_DEFAULT);
    const int64_t steps = cal.ArrowWidth;
    // With width 3, height 6 and ArrowY 10 the middle is 13, and the four columns are 1, 3, 5 and
    // 7 pixels high. They run right from the apex for the left arrow and left for the right one.
    for (int64_t i = 0; i <= steps; ++i) {
        const int64_t colX = apexX + (baseX > apexX ? i : -i);
        const int64_t up = mid - std::lround((double)(mid - top) * i / steps);
        const int64_t down = mid + std::lround((double)(bottom - mid) * i / steps);
        gui::Line((int)colX, (int)up, 1, (int)(down - up + 1), colour);
    }
    return 0;
}

int64_t Calendar_Draw(CalendarData& cal) {
    if (cal.DrawingSuppressed) return 0;
    const int canvas = (int)cal.CanvasGadget;
    if (!gui::IsGadget(canvas)) return 0;
    const int64_t W = std::lround(Calendar_ScaleX(gui::GadgetWidth(canvas)));
    const int64_t H = std::lround(Calendar_ScaleY(gui::GadgetHeight(canvas)));
    // From here on there must be no return before StopDrawing, or the drawing would stay open.
    if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return 0;

    // Local copies, so that the disabled look can replace them without losing the record's
    // colours.
    int64_t front = cal.FrontColor, back = cal.BackColor, frame = cal.BorderColor, lines = cal.GridColor;
    int64_t headerBack = cal.HeaderBackColor, weekdayBack = cal.WeekdayBackColor;
    if (cal.Disabled) {
        front = frame = lines = cal.DisabledFrontColor;
        back = headerBack = weekdayBack = Calendar_BlendColor(cal.DisabledBackColor, cal.GadgetBackColor, 10);
    }
    // Columns are whole pixels: a width of 215 gives 30 each and a grid of 210, and the 5 pixels
    // left over at the right keep the gadget's background.
    const int64_t cw = FloorDiv(W, 7), gw = 7 * cw;

    Calendar_UseFont(cal, cal.GridFont);
    // Measured in the grid font before the others are chosen, so a larger header or weekday font
    // doesn't raise its row.
    const int64_t th = gui::TextHeight("Abc");
    cal.YearHeight = th + SY(6);
    cal.HeaderHeight = th + SY(6);
    cal.WeekdayRowHeight = th + SY(4);
    const int64_t rest = H - cal.HeaderHeight - cal.WeekdayRowHeight;
    const int64_t ch = FloorDiv(rest, 6);
    // The header takes the pixels that six equal rows can't use up. With H 160, header 22 and
    // weekday row 20, 118 remain: rows of 19 and 4 left over, so the header becomes 26 and
    // everything adds up to 160 again.
    cal.HeaderHeight += rest - 6 * ch;

    FillBox(0, 0, W, H, cal.GadgetBackColor);
    FillBox(0, 0, gw, H, back);

    const int64_t m = cal.ShownMonth, yr = cal.ShownYear;
    const int64_t f = Calendar_FirstWeekday(m, yr);
    const int64_t days = Calendar_DaysInMonth(m, yr);
    int64_t p = Calendar_FirstGridDay(m, yr);
    int64_t s = Date64_Day(cal.SelectedDate);
    int64_t t = Calendar_TodayInMonth(m, yr);
    // The day counter starts at 1, so 0 switches both highlights off.
    if (cal.Disabled) s = t = 0;
    // s is only a day number and would match in every month; this ties it to the selected month
    // and year.
    const bool selectionShown = Date64_Month(cal.SelectedDate) == m && Date64_Year(cal.SelectedDate) == yr;
    int64_t n = 1, q = 0, y0 = 0;

    // Header: month name and year, centred together.
    Calendar_UseFont(cal, cal.HeaderFont);
    const std::string name = cal.MonthNames[std::to_string(m)];
    const std::string yearText = std::to_string(yr);
    const int64_t nameWidth = gui::TextWidth(name), yearWidth = gui::TextWidth(yearText);
    // Name, gap and year are centred as one group: 210 wide with 40, 5 and 28 leaves 137, so the
    // name starts at 69.
    int64_t x = std::lround((double)(gw - nameWidth - SX(5) - yearWidth) / 2.0);
    const int64_t headerOffset = (cal.HeaderHeight - th) / 2;
    const int64_t headerText = cal.Disabled ? front : Calendar_OrDefault(cal.HeaderFrontColor, front);
    if (cal.HeaderBackColor != -1) FillBox(0, y0, gw, cal.HeaderHeight, headerBack);
    cal.MonthX = x;
    cal.MonthY = y0;
    cal.MonthWidth = nameWidth;
    cal.ListTop = y0 + headerOffset + th + SY(1);
    x = TextAt(x, y0 + headerOffset, name, headerText) + SX(5);
    cal.YearX = x;
    cal.YearY = y0;
    cal.YearWidth = yearWidth;
    TextAt(x, y0 + headerOffset, yearText, headerText);
    // One pixel (scaled) higher than the header, so its lower line falls on the upper line of the
    // weekday row.
    OutlineBox(0, y0, gw, cal.HeaderHeight + SY(1), lines);
    y0 += cal.HeaderHeight;

    // Weekday row, Monday first.
    Calendar_UseFont(cal, cal.WeekdayFont);
    const int64_t th2 = gui::TextHeight("Abc");
    const int64_t weekdayOffset = (cal.WeekdayRowHeight - th2) / 2;
    const int64_t captionColour = cal.Disabled ? front : Calendar_OrDefault(cal.WeekdayFrontColor, cal.FrontColor);
    if (cal.WeekdayBackColor != -1) FillBox(0, y0, gw, cal.WeekdayRowHeight, weekdayBack);
    for (int c = 1; c <= 7; ++c) {
        const int64_t cx = (c - 1) * cw;
        const std::string caption = cal.WeekdayNames[std::to_string(c)];
        TextAt(cx + (cw - gui::TextWidth(caption)) / 2 + SY(1), y0 + weekdayOffset, caption, captionColour);
        const int64_t cellLines = cal.Disabled ? lines : Calendar_OrDefault(cal.WeekdayBorderColor, lines);
        OutlineBox(cx, y0, c < 7 ? cw + SX(1) : cw, cal.WeekdayRowHeight + SY(1), cellLines);
    }
    y0 += cal.WeekdayRowHeight;

    // Six rows of days; neighbouring cells share their border line.
    const int64_t w33 = gui::TextWidth("33");
    const int64_t dayOffset = (ch - th2) / 2;
    // Right-aligns the numbers within a centred two-digit field. With a cell of 30, "33" 14 wide
    // and a digit 7 wide, "25" starts at 8 and "5" at 15.
    auto numberX = [&](int64_t number) { return (cw - w33) / 2 + w33 - gui::TextWidth(std::to_string(number)); };
    bool todayShown = false, selectedShown = false;
    int64_t todayBox[4] = {0, 0, 0, 0}, selectedBox[4] = {0, 0, 0, 0};
    for (int row = 1; row <= 6; ++row) {
        for (int c = 1; c <= 7; ++c) {
            const int64_t cx = (c - 1) * cw;
            const int64_t bw = c < 7 ? cw + SX(1) : cw;
            const int64_t bh = row < 6 ? ch + SY(1) : ch;
            // Before the first, n stays 1 and p counts the previous month's last days. For May
            // 2024, f is 3 and p starts at 29: the columns show 29, 30 and then 1. Once n has
            // passed 1 this branch can't be taken again.
            if (n == 1 && c != f) {
                TextAt(cx + numberX(p), y0 + dayOffset, std::to_string(p), cal.OtherMonthColor);
                ++p;
                OutlineBox(cx, y0, cw + SX(1), ch + SY(1), lines);
            } else if (n <= days) {
                if (!cal.Disabled) front = cal.FrontColor, back = cal.BackColor;
                if (n == t) {
                    FillBox(cx, y0, bw, bh, Calendar_BlendColor(cal.TodayColor, back, 6));
                    todayShown = true;
                    todayBox[0] = cx, todayBox[1] = y0, todayBox[2] = bw, todayBox[3] = bh;
                }
                // Comes after today's fill and so covers it when today is the selected day.
                if (n == s && selectionShown) {
                    FillBox(cx, y0, bw, bh, Calendar_BlendColor(cal.FocusColor, back, 10));
                    selectedShown = true;
                    selectedBox[0] = cx, selectedBox[1] = y0, selectedBox[2] = bw, selectedBox[3] = bh;
                }
                TextAt(cx + numberX(n), y0 + dayOffset, std::to_string(n), front);
                cal.DayCells[std::to_string(n)] = {cx, y0, cw, ch};
                if (n == days) q = 1;
                ++n;
                OutlineBox(cx, y0, bw, bh, lines);
            } else {
                // n runs on past the month's end and empties the cells of days this month lacks.
                // After a month of 31 days, February 2023 clears 29 to 40; otherwise 29 to 31
                // would keep their old places and could still be hit by the mouse.
                cal.DayCells[std::to_string(n)] = {};
                TextAt(cx + numberX(q) + SY(1), y0 + dayOffset, std::to_string(q), cal.OtherMonthColor);
                ++q;
                ++n;
                OutlineBox(cx, y0, bw, bh, lines);
            }
        }
        y0 += ch;
    }
    // Drawn after the whole grid, since the neighbours' outlines share these lines and would paint
    // over them; the selection comes last and wins where both meet.
    if (t != 0 && todayShown)
        OutlineBox(todayBox[0], todayBox[1], todayBox[2], todayBox[3], Calendar_BlendColor(cal.TodayColor, lines, 40));
    if (selectedShown)
        OutlineBox(selectedBox[0], selectedBox[1], selectedBox[2], selectedBox[3],
                   Calendar_BlendColor(cal.FocusColor, lines, 60));

    // Needs the final header height, including the spare pixels added above, to centre the arrows.
    Calendar_DrawArrow(cal, 0, 0, gw, cal.HeaderHeight, 1, 0);
    Calendar_DrawArrow(cal, 0, 0, gw, cal.HeaderHeight, 2, 0);
    OutlineBox(0, 0, gw, H, lines);
    if (!(cal.CreateFlags & CALENDAR_FLAG_BORDERLESS))
        OutlineBox(0, 0, gw, H, cal.Disabled ? cal.DisabledFrontColor : cal.BorderColor);
    gui::StopDrawing();
    return 0;
}
