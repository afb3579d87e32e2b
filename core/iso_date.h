// Integer dates (yyyymmdd) of the database to and from texts and date values, and calendar steps.
// Splitting cuts the date's decimal text: year = the first four characters, month = characters 5
// and 6, day = the last two. Meant for eight-digit dates; the cutting is the rule for all values.
#pragma once

#include <cstdint>
#include <string>

// Units of mISODate_Add; any other unit leaves the date as it is.
constexpr int64_t ISODATE_UNIT_YEAR = 0;
constexpr int64_t ISODATE_UNIT_MONTH = 1;
constexpr int64_t ISODATE_UNIT_DAY = 3;

int64_t mISODate_Year(int64_t date);
int64_t mISODate_Month(int64_t date);
int64_t mISODate_Day(int64_t date);
// The year's decimal text followed by month and day, each padded with "0" to two characters.
int64_t mISODate_Make(int64_t year, int64_t month, int64_t day);
int64_t mISODate_IsLeapYear(int64_t year);
// From the month table (0 for a month outside 1 to 12); 29 for February of a leap year.
int64_t mISODate_DaysInMonth(int64_t month, int64_t year);
// Moves the date by count units. The year step keeps 29 February even in a year without it.
int64_t mISODate_Add(int64_t date, int64_t unit, int64_t count);
// 0 for 0; else the day of the date value (clk seconds) as yyyymmdd.
int64_t mISODate_FromDate(int64_t dateValue);
// The date value (clk seconds) of that day at 00:00:01.
int64_t mISODate_ToDate(int64_t date);
// "dd.mm.yyyy" cut from the date's text: the last two characters, 5 and 6, the first four.
std::string mISODate_ToText(int64_t date);
// hhmmss (no leading zero needed) as "hh:mm:ss".
std::string mISODate_TimeToText(int64_t time);
