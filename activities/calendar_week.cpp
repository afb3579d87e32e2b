// The week view of the calendar canvas: Monday to Sunday as columns of 48 half-hour rows, each
// appointment a bar in the column of its start day, placed by its start and sized by its length.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/calendar.h"
#include "core/helpers.h"
#include "core/numbers/resources.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"

CalendarCellData gCalendarWeekCells[CALENDAR_WEEK_ROWS][CALENDAR_WEEK_DAYS];

namespace {

constexpr int64_t kLineColour = gui::RGB(150, 150, 200);
constexpr int64_t kTodayColour = gui::RGB(175, 175, 225);
constexpr int64_t kSelectedColour = gui::RGB(200, 200, 225);
constexpr int64_t kBarOuterColour = gui::RGB(225, 150, 150);
constexpr int64_t kBarInnerColour = gui::RGB(255, 225, 225);
constexpr int64_t kBlack = gui::RGB(0, 0, 0);

int RowTop(int row) { return CALENDAR_ROW_TOP + row * CALENDAR_ROW_HEIGHT; }

}  // namespace

WeekBarGeometry WeekBarOf(int64_t uhrzeitVon, int64_t uhrzeitBis) {
    WeekBarGeometry bar;
    // A start outside 00:00 to 23:59 (a stored 2400, say) goes to the nearest row of the table.
    if (uhrzeitVon < 0) bar.row = 0;
    else if (uhrzeitVon > 9999) bar.row = CALENDAR_WEEK_ROWS - 1;
    else bar.row = std::clamp((int)(uhrzeitVon / 100) * 2 + (uhrzeitVon % 100 == 30 ? 1 : 0), 0, CALENDAR_WEEK_ROWS - 1);
    // A full hour is two rows, every started part of one a row.
    const int64_t diff = uhrzeitBis - uhrzeitVon;
    int64_t height = (diff / 100) * 2 * CALENDAR_ROW_HEIGHT + (diff % 100 > 0 ? CALENDAR_ROW_HEIGHT : 0);
    // Whole days (0 to 0) and ends on a later day (18:00 to 09:00) still get a visible, clickable bar,
    // and no bar runs past the last row.
    height = std::clamp<int64_t>(height, CALENDAR_ROW_HEIGHT, (CALENDAR_WEEK_ROWS - bar.row) * CALENDAR_ROW_HEIGHT);
    bar.height = (int)height;
    return bar;
}

int DrawTerminWeek(int canvas) {
    const int w = gui::GadgetWidth(canvas);
    const int h = gui::GadgetHeight(canvas);
    const int64_t today = CalendarDay(clk::Now());
    const int64_t weekStart = CalendarWeekStart(gCalendarDate);
    if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return 0;
    gIsDrawing = 1;
    ClearTerminBars();
    gui::Box(0, 0, w, h, gui::RGB(255, 255, 255));
    gui::DrawingFont(FONT_7);
    gui::DrawingMode(gui::DM_TRANSPARENT);
    const int colW = (w - CALENDAR_TIME_COLUMN) / 7;

    for (int j = 0; j < CALENDAR_WEEK_ROWS; ++j) {
        const int y1 = RowTop(j);
        for (int k = 0; k < CALENDAR_WEEK_DAYS; ++k) {
            const int x1 = CALENDAR_TIME_COLUMN + k * colW;
            gCalendarWeekCells[j][k] = {x1, y1, x1 + colW, y1 + CALENDAR_ROW_HEIGHT, 0};
        }
        char label[8];
        std::snprintf(label, sizeof label, "%02d:%s", j / 2, j % 2 ? "30" : "00");
        gui::DrawText(5, y1, label, kBlack);
        if (j == 16 || j == 34) gui::LineXY(0, y1 - 1, w, y1 - 1, kLineColour);   // 08:00 and 17:00
    }

    const std::vector<std::vector<size_t>> byDay = GroupTermineByDay(weekStart, CALENDAR_WEEK_DAYS);
    for (int k = 0; k < CALENDAR_WEEK_DAYS; ++k) {
        const int64_t day = weekStart + k * 86400LL;   // days are zone-free: one civil day is 86400 s
        gCalendarWeekCells[0][k].cellDay = day;
        const int x1 = CALENDAR_TIME_COLUMN + k * colW;
        if (day == today) gui::Box(x1, 0, colW, h, kTodayColour);
        if (gCalendarSelectedDate > 0 && day == gCalendarSelectedDate) gui::Box(x1, 0, colW, h, kSelectedColour);
        gui::LineXY(x1, 0, x1, h, kLineColour);
        gui::DrawText(x1 + 5, 0, clk::FormatDate("%dd.%mm.%yyyy", day), kBlack);

        for (size_t index : byDay[k]) {
            TerminData& t = gTerminList[index];
            const WeekBarGeometry bar = WeekBarOf(t.uhrzeit_von, t.uhrzeit_bis);
            const int y = RowTop(bar.row);
            t.x1 = x1;
            t.y1 = y;
            t.x2 = x1 + colW - 4;
            t.y2 = y + bar.height;
            if (y >= h) continue;   // below the canvas: nothing to see
            gui::RoundBox(x1 + 1, y + 2, colW - 4, bar.height, 2, 2, kBarOuterColour);
            gui::RoundBox(x1 + 1, y + 2, colW - 5, bar.height - 1, 2, 2, kBarInnerColour);
            gui::DrawText(x1 + 4, y + 2, t.betreff, kBlack);
        }
    }
    gui::StopDrawing();
    gIsDrawing = 0;
    return 0;
}

int64_t GetCalendarWeekDayAt(int64_t x) {
    int64_t day = 0;
    for (int k = 0; k < CALENDAR_WEEK_DAYS; ++k) {
        const CalendarCellData& c = gCalendarWeekCells[0][k];
        if (c.x1 <= x && x < c.x2) day = c.cellDay;
    }
    return day;
}
