// The second module for integer dates (yyyymmdd): split and compose, the texts the user types
// (d.m.yyyy) and reads (dd.mm.yyyy), date values, calendar steps, and weekday/doomsday arithmetic.
// Where it differs from mISODate: ToDate gives second 0 (not 1), ToText pads day and month and
// prints the whole year, and the year step turns 29 February into 28 February of a common year.
#pragma once

#include <cstdint>
#include <string>

struct DateParts {
    int64_t date = 0;   // yyyymmdd
    int64_t year = 0;
    int64_t month = 0;
    int64_t day = 0;
};

// Units of mIntDate_Add; any other unit returns the date recomposed from its parts.
constexpr int64_t INTDATE_UNIT_YEAR = 0;
constexpr int64_t INTDATE_UNIT_MONTH = 1;
constexpr int64_t INTDATE_UNIT_DAY = 3;

int64_t mIntDate_IsLeapYear(int64_t year);
int64_t mIntDate_DaysInMonth(int64_t month, int64_t year);
// Fills year, month and day from date by cutting its decimal text. Returns 1.
int64_t mIntDate_Split(DateParts& parts);
// date = year text + month text + day text, a one-character month or day with "0" in front. Returns 1.
int64_t mIntDate_Compose(DateParts& parts);
int64_t mIntDate_Make(int64_t year, int64_t month, int64_t day);
// The date value (clk seconds) of that day at 00:00:00.
int64_t mIntDate_ToDate(int64_t date);
// "dd.mm.yyyy": day and month padded to two characters, the year as its decimal text.
std::string mIntDate_ToText(int64_t date);
// The date a text "d.m.yyyy" stands for; the year is taken as written (24 stays 24); "" gives 0.
int64_t mIntDate_FromText(const std::string& text);
int64_t mIntDate_Add(int64_t date, int64_t unit, int64_t count);
// Signed number of days from date1 to date2; 0 when either is 0.
int64_t mIntDate_DaysBetween(int64_t date1, int64_t date2);
// Weekdays 0 (Sunday) to 6, wrapping around.
int64_t mIntDate_AddWeekday(int64_t weekday, int64_t count);
int64_t mIntDate_CenturyAnchor(int64_t year);
// The month's doomsday in that year as yyyymmdd; -1 for a month outside 1 to 12.
int64_t mIntDate_DoomsdayOfMonth(int64_t month, int64_t year);
// Short date texts of 5 (y mm dd) or 6 (yy mm dd) characters into the parts; 3 or 4 characters
// change nothing. Returns 0 and zeroes the parts for a negative date or a text of other length.
int64_t mIntDate_ParseMonthYear(DateParts& parts, const std::string& text);
// date from the parts, month and day padded to two characters. Returns 0.
int64_t mIntDate_ComposeMonthYear(DateParts& parts);
