// The month view of the calendar canvas: six weeks from the Monday on or before the 1st, each day a
// cell with its appointments as bars, and the cell hit test.
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/calendar.h"
#include "core/helpers.h"
#include "core/numbers/resources.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"

// Paints six weeks as a 7 by 6 grid and, while painting, records where each day cell and each
// appointment bar lies. The mouse code tests points against these records, so they describe the
// last drawing, not the current window size. The appointments come from gTerminList, so a changed
// date needs a load before the drawing. DrawTerminMonth is the entry for the week view too and
// passes the canvas on when that view is active.
CalendarCellData gCalendarMonthCells[CALENDAR_MONTH_CELLS + 1];

namespace {

constexpr int64_t kShownMonthColour = gui::RGB(235, 235, 255);
constexpr int64_t kTodayColour = gui::RGB(175, 175, 225);
constexpr int64_t kSelectedColour = gui::RGB(200, 200, 225);
constexpr int64_t kFrameColour = gui::RGB(200, 200, 225);
constexpr int64_t kBarOuterColour = gui::RGB(225, 150, 150);
constexpr int64_t kBarInnerColour = gui::RGB(255, 225, 225);
constexpr int kBarHeight = 15;
constexpr int kBarStep = 17;

}  // namespace

// Returns 1 when the week view did the drawing, otherwise 0, also when drawing could not start; in
// that case the cells and bars of the previous drawing stay in force.
int DrawTerminMonth(int canvas) {
    if (gCalendarView == CALENDAR_VIEW_WEEK) {
        DrawTerminWeek(canvas);
        return 1;
    }
    const int w = gui::GadgetWidth(canvas);
    const int h = gui::GadgetHeight(canvas);
    const int64_t today = CalendarDay(clk::Now());
    if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return 0;
    gIsDrawing = 1;
    ClearTerminBars();
    gui::Box(0, 0, w, h, gui::RGB(255, 255, 255));

    const int month = clk::Month(gCalendarDate);
    // When the 1st is a Wednesday, cell 1 is the Monday two days earlier.
    const int64_t start = CalendarWeekStart(clk::MakeDate(clk::Year(gCalendarDate), month, 1));
    // The division drops the rest: a canvas 705 wide gives cells of 100, and the last 5 pixels
    // belong to no cell.
    const int cellW = w / 7;
    const int cellH = h / 6;
    gui::DrawingMode(gui::DM_TRANSPARENT);
    // Each bar is matched to its day once, not once per cell.
    const std::vector<std::vector<size_t>> byDay = GroupTermineByDay(start, CALENDAR_MONTH_CELLS);

    for (int i = 0; i < CALENDAR_MONTH_CELLS; ++i) {
        // Set again for each day, because the bars of the day before switched to FONT_7 and the
        // header's width is measured in the current font.
        gui::DrawingFont(FONT_8);
        const int64_t day = start + i * 86400LL;   // days are zone-free: one civil day is 86400 s
        const int x1 = (i % 7) * cellW;
        const int y1 = (i / 7) * cellH;
        const int x2 = x1 + cellW;
        const int y2 = y1 + cellH;
        gCalendarMonthCells[i + 1] = {x1, y1, x2, y2, day};

        // The fills cover one another, so the order ranks them: selected day over today, today
        // over the shown month.
        if (clk::Month(day) == month) gui::Box(x1, y1, cellW, cellH, kShownMonthColour);
        if (day == today) gui::Box(x1, y1, cellW, cellH, kTodayColour);
        if (gCalendarSelectedDate > 0 && day == gCalendarSelectedDate) gui::Box(x1, y1, cellW, cellH, kSelectedColour);
        gui::LineXY(x1, y1, x2, y1, kFrameColour);
        gui::LineXY(x2, y1, x2, y2, kFrameColour);
        gui::LineXY(x1, y1, x1, y2, kFrameColour);
        gui::LineXY(x1, y2, x2, y2, kFrameColour);

        const std::string header = clk::FormatDate("%dd.%mm.%yyyy", day);
        gui::DrawText(x1 + cellW - gui::TextWidth(header) - 5, y1 + 5, header, gui::RGB(0, 0, 0));

        gui::DrawingFont(FONT_7);
        int y = y1 + 20;
        for (size_t index : byDay[i]) {
            // A reference, so the bar's rectangle lands in gTerminList itself; it is stored even
            // for bars that are not drawn.
            TerminData& t = gTerminList[index];
            t.x1 = x1 + 2;
            t.y1 = y;
            t.x2 = x1 + 2 + (cellW - 4);
            t.y2 = y + kBarHeight;
            // Bars run on over the cells below; those starting below the canvas cannot be seen.
            if (y < h) {
                gui::RoundBox(x1 + 2, y, cellW - 4, kBarHeight, 2, 2, kBarOuterColour);
                gui::RoundBox(x1 + 2, y, cellW - 5, kBarHeight - 1, 2, 2, kBarInnerColour);
                gui::DrawText(x1 + 4, y, t.betreff, gui::RGB(0, 0, 0));
            }
            y += kBarStep;
        }
    }

    gui::DrawingFont(FONT_36_BOLD);
    const std::string name = month >= 1 && month <= 12 ? gMonthNames[month] : std::string();
    gui::DrawText(w - gui::TextWidth(name) - 10, h - gui::TextHeight(name) - 10, name, kFrameColour);
    gui::StopDrawing();
    gIsDrawing = 0;
    return 0;
}

// The right and lower edges are exclusive, so a point on a shared border belongs to one cell only.
// Before the first month drawing all rectangles are empty and the result is 0.
int GetCalendarCellAt(int64_t x, int64_t y) {
    int found = 0;
    for (int i = 1; i <= CALENDAR_MONTH_CELLS; ++i) {
        const CalendarCellData& c = gCalendarMonthCells[i];
        if (c.x1 <= x && x < c.x2 && c.y1 <= y && y < c.y2) found = i;
    }
    return found;
}
