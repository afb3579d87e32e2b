// Dates and times as one signed 64-bit count of seconds since 1970-01-01 00:00:00 of the local wall
// clock, over the proleptic Gregorian calendar from 1601-01-01 to 30827-12-31. Pure arithmetic: no
// time zone and no daylight saving, so the fields that go in come out unchanged. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

using Date64 = int64_t;

// The first and last representable moments; fields that cannot be composed give DATE64_REFUSED.
constexpr Date64 DATE64_FIRST = -11644473600;      // 1601-01-01 00:00:00
constexpr Date64 DATE64_LAST = 910670515199;       // 30827-12-31 23:59:59
constexpr Date64 DATE64_REFUSED = DATE64_FIRST;

// Units of Date64_Add.
enum Date64Unit : int {
    DATE64_YEAR = 0,
    DATE64_MONTH = 1,   // the day is capped at the new month's length
    DATE64_WEEK = 2,
    DATE64_DAY = 3,
    DATE64_HOUR = 4,
    DATE64_MINUTE = 5,
    DATE64_SECOND = 6,
};

// Out-of-range parts carry into the larger ones; months below 1 fold into earlier years (0 is
// December of the year before). A year below 0 gives the program clock's local time now.
Date64 Date64_Make(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);
// Getters of a date before 1601 give 0 (Date64_DayOfWeek too).
int64_t Date64_Year(Date64 date);
int64_t Date64_Month(Date64 date);
int64_t Date64_Day(Date64 date);
int64_t Date64_Hour(Date64 date);
int64_t Date64_Minute(Date64 date);
int64_t Date64_Second(Date64 date);
int64_t Date64_DayOfWeek(Date64 date);   // 0 Sunday .. 6 Saturday
// The date shifted by amount units; 0 for an unknown unit.
Date64 Date64_Add(Date64 date, int64_t unit, int64_t amount);
// Replaces "%yyyy", "%yy", "%mm", "%dd", "%hh", "%ii", "%ss" (case-sensitive) everywhere in mask.
std::string Date64_Format(const std::string& mask, Date64 date);
int64_t Date64_DaysInMonth(int64_t year, int64_t month);
int64_t Date64_IsLeapYear(int64_t year);
