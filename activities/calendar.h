// The calendar page inside the activities subsystem: the load window of the appointments, the cell
// tables of the month and week views with their hit tests, the bar hit test and the list view.
// Other subsystems use the operations of activities/activities.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "activities/termine.h"

// One cell of the calendar canvas: covers x1 <= x < x2 and y1 <= y < y2; cellDay is the day value
// (clk seconds of that day at 00:00:01), 0 = none.
struct CalendarCellData {
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int64_t cellDay = 0;
};

constexpr int CALENDAR_MONTH_CELLS = 42;   // six weeks; index 0 of the table stays empty
constexpr int CALENDAR_WEEK_ROWS = 48;     // half hours
constexpr int CALENDAR_WEEK_DAYS = 7;
constexpr int CALENDAR_TIME_COLUMN = 50;   // width of the week view's time labels
constexpr int CALENDAR_ROW_TOP = 10;       // top of the week view's first row
constexpr int CALENDAR_ROW_HEIGHT = 14;

extern CalendarCellData gCalendarMonthCells[CALENDAR_MONTH_CELLS + 1];
extern CalendarCellData gCalendarWeekCells[CALENDAR_WEEK_ROWS][CALENDAR_WEEK_DAYS];

// The day value of a date: that day at 00:00:01.
int64_t CalendarDay(int64_t date);
// The Monday on or before the day, as a day value.
int64_t CalendarWeekStart(int64_t date);
// The first and last day (yyyymmdd) LoadTermine reads for the date: the 1st of the previous month
// to the last day of the date's month grid.
void TermineLoadWindow(int64_t date, int64_t& first, int64_t& last);
// The date moved by months, the day kept or put on the last day of a shorter month; time kept.
int64_t CalendarAddMonths(int64_t date, int months);

// Indexes into gTerminList of the appointments starting on each of the days from firstDay (a day
// value) on, in list order.
std::vector<std::vector<size_t>> GroupTermineByDay(int64_t firstDay, int days);
// Forgets the bars of the last drawing: no record is hit until it is drawn again.
void ClearTerminBars();

// Month cell (1 to 42) at the point, 0 when none.
int GetCalendarCellAt(int64_t x, int64_t y);
// Day value of the week column that holds x, 0 when none.
int64_t GetCalendarWeekDayAt(int64_t x);
// ID of the appointment whose bar of the last drawing holds the point (edges included), 0 when none.
int64_t GetTerminAt(int64_t x, int64_t y);
// Draws the week of gCalendarDate on the canvas.
int DrawTerminWeek(int canvas);
// Rebuilds the rows of GAD_TERMIN_LIST from gTerminList.
int FillTerminList();

// Week bar of an appointment: top row (0 to 47) and height in pixels, as the week view draws it.
struct WeekBarGeometry {
    int row = 0;
    int height = 0;
};
WeekBarGeometry WeekBarOf(int64_t uhrzeitVon, int64_t uhrzeitBis);
