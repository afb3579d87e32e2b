// The month calendar gadget: a canvas with a header (month name, year, two arrows), a weekday row
// and 6 × 7 day cells from Monday on; a drop-down list of the months, a year edit field with a
// blinking caret, and the day choice, which is posted to the calendar's window. One record per
// calendar in gCalendarMap, keyed by the canvas number as decimal text.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dategadgets/date64.h"

constexpr int CALENDAR_FLAG_RESIZE = 1;
constexpr int CALENDAR_FLAG_BORDERLESS = 2;
constexpr int CALENDAR_FLAG_CANVAS = 4;
constexpr int CALENDAR_MINIMUM = 1;
constexpr int CALENDAR_MAXIMUM = 2;
constexpr int CALENDAR_ARROW_MARGIN = 3;
constexpr int CALENDAR_EVENT_CARET = 65536;
constexpr int CALENDAR_EVENT_DAY = 65537;
constexpr int CALENDAR_EVENTTYPE_DAY = 262144;

struct CalendarListEntry {
    int64_t Y = 0;   // top of the row as last drawn, 0 while scrolled out above
    std::string Text;
};

struct CalendarDayCell {
    int64_t X = 0, Y = 0, Width = 0, Height = 0;
};

struct CalendarData {
    int64_t CanvasGadget = 0;
    int64_t GridFont = 0;   // the size measurements and the default of the other fonts
    int64_t RedrawOnChange = 1;
    int64_t Disabled = 0;
    int64_t DrawingSuppressed = 0;
    Date64 MinDate = 0, MaxDate = 0;   // 0: no limit
    int64_t CreateFlags = 0;
    float CreateX = 0, CreateY = 0, CreateWidth = 0, CreateHeight = 0;
    int64_t ResizeMode = 0;
    int64_t HostWindow = -1;
    float HostWindowWidth = 0, HostWindowHeight = 0;
    int64_t FrontColor = 0, BackColor = 0, BorderColor = 0, GadgetBackColor = 0, GridColor = 0;
    int64_t ArrowColor = 0, FocusColor = 0, FocusTextColor = 0, OtherMonthColor = 0, TodayColor = 0;
    int64_t DisabledFrontColor = 0, DisabledBackColor = 0;
    Date64 ShownDate = 0, SelectedDate = 0;
    int64_t ShownMonth = 0, ShownYear = 0;
    int64_t YearX = 0, YearY = 0, YearWidth = 0, YearHeight = 0;
    int64_t MonthX = 0, MonthY = 0, MonthWidth = 0;
    int64_t HeaderHeight = 0, ListTop = 0, ArrowMargin = 0;
    int64_t HeaderFont = 0;
    int64_t HeaderFrontColor = -1, HeaderBackColor = -1;
    std::map<std::string, std::string> MonthNames;
    int64_t WeekdayRowHeight = 0;
    int64_t WeekdayFont = 0;
    int64_t WeekdayFrontColor = -1, WeekdayBackColor = -1, WeekdayBorderColor = -1;
    std::map<std::string, std::string> WeekdayNames;
    int64_t PrevArrowX = 0, NextArrowX = 0, ArrowY = 0, ArrowWidth = 0, ArrowHeight = 0;
    int64_t CaretX = 0, CaretY = 0, CaretHeight = 0, CaretVisible = 0;
    int64_t CaretColor = 0, CaretBackColor = 0;
    float EditX = 0, EditY = 0, EditWidth = 0, EditHeight = 0;
    std::string EditText;
    int64_t EditCursor = 0;
    int64_t EditFont = 0;
    int64_t EditTextColor = 0;
    int64_t EditActive = 0;
    float ListX = 0, ListY = 0, ListWidth = 0, ListHeight = 0;
    int64_t ListFirst = 0, ListRowHeight = 0;
    int64_t ListFont = 0;
    int64_t ListTextColor = 0;
    int64_t ListPressed = 0, ListCurrent = 0, ListOpen = 0;
    int64_t ListScrollBar = 0, ListPlaceScrollBar = 0;
    std::vector<CalendarListEntry> ListEntries;
    std::map<std::string, CalendarDayCell> DayCells;
};

extern std::map<std::string, CalendarData> gCalendarMap;
extern std::string gCalendarLanguage;
extern std::map<std::string, std::string> gCalendarCustomMonthNames;
extern std::map<std::string, std::string> gCalendarCustomWeekdayNames;

// ---------------------------------------------------------------- the gadget
// gadget -1: a new number; width/height -1: 210 × 160; date below 1: now; window -1: the active one.
// The canvas number, or 0.
int64_t Calendar_Create(int64_t gadget, double x, double y, double width, double height, Date64 date,
                        int64_t flags, int64_t window);
int64_t Calendar_SetAttribute(int64_t gadget, int64_t attribute, int64_t value);
Date64 Calendar_GetDate(int64_t gadget);   // 0 for no calendar
int64_t Calendar_SetDate(int64_t gadget, Date64 date);
// Shows the month of date (ShownDate, ShownMonth, ShownYear); draws nothing.
void Calendar_ShowMonthOf(CalendarData& cal, Date64 date);
CalendarData* Calendar_Find(int64_t gadget);

// ---------------------------------------------------------------- shared by the calendar's parts
float Calendar_ScaleX(double value);   // 0 below 1
float Calendar_ScaleY(double value);
int64_t Calendar_OrDefault(int64_t value, int64_t fallback);
int64_t Calendar_UseFont(const CalendarData& cal, int64_t font);
int64_t Calendar_BlendColor(int64_t a, int64_t b, double percent);
int64_t Calendar_LoadMonthNames(CalendarData& cal, const std::string& language);
int64_t Calendar_LoadWeekdayNames(CalendarData& cal, const std::string& language);

// ---------------------------------------------------------------- drawing
int64_t Calendar_Draw(CalendarData& cal);
int64_t Calendar_DrawArrow(CalendarData& cal, int64_t x, int64_t y, int64_t width, int64_t height,
                           int64_t direction, int64_t colour);
int64_t Calendar_FirstWeekday(int64_t month, int64_t year);   // 1 Monday .. 7 Sunday
int64_t Calendar_DaysInMonth(int64_t month, int64_t year);
int64_t Calendar_FirstGridDay(int64_t month, int64_t year);
int64_t Calendar_TodayInMonth(int64_t month, int64_t year);

// ---------------------------------------------------------------- month list, year field, caret
int64_t Calendar_ShowMonthList(CalendarData& cal, int64_t state);
int64_t Calendar_DrawMonthList(CalendarData& cal);
int64_t Calendar_ShowYearEdit(CalendarData& cal, int64_t state);
int64_t Calendar_DrawYearEdit(CalendarData& cal);
std::string Calendar_DeleteChars(const std::string& text, int64_t position, int64_t count);
// The month view under the keyboard (neither the month list nor the year field open): the arrows
// move the selected day by a day or a week, Page Up and Down by a month, Home and End to the month's
// first and last day, the shown month following it; Return chooses the day as a click on it does.
// 1 when the key was one of these.
int64_t Calendar_MonthViewKey(CalendarData& cal, int64_t key);
// Handlers of the canvas's events (they read the current event).
int64_t Calendar_OnLeftDown();
int64_t Calendar_OnWheel();
int64_t Calendar_OnScrollBar();
int64_t Calendar_OnInput();
int64_t Calendar_OnKeyDown();
int64_t Calendar_OnCaretEvent();
int64_t Calendar_OnLeftUp();
int64_t Calendar_OnMouseMove();
int64_t Calendar_OnResize();
int64_t Calendar_OnWindowSize();

// The caret thread posts CALENDAR_EVENT_CARET every interval of the program clock; at most one of its
// events waits in the queue. The first calendar starts it; shutdown stops and joins it.
void Calendar_StartCaretThread(int64_t intervalMs);
void Calendar_StopCaretThread();
bool Calendar_CaretThreadRunning();
// How many times the thread has looked at the clock (lets tests wait for it).
int64_t Calendar_CaretThreadPasses();
