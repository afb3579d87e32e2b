/*
 * Treats a yyyymmdd integer as decimal text: the parts are cut out by character position, and a
 * date is put together by joining padded texts and reading the result as a number. The calendar
 * steps take a date apart, change its parts and recompose it through the same path. The
 * conversions to and from date values and display texts use the same layout. No state is kept
 * between calls.
 */
#include "core/iso_date.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "core/helpers.h"
#include "core/month_tables.h"
#include "platform/clock/clock.h"

namespace {

// Negates in unsigned arithmetic, so even the smallest int64_t has a magnitude; a signed negation
// of it would overflow.
uint64_t Magnitude(int64_t count) { return count < 0 ? 0 - (uint64_t)count : (uint64_t)count; }

}  // namespace

int64_t mISODate_Year(int64_t date) { return TextToInt(LeftOf(std::to_string(date), 4)); }
// Positions count from 1: 20240315 gives "03" and so 3.
int64_t mISODate_Month(int64_t date) { return TextToInt(MidOf(std::to_string(date), 5, 2)); }
int64_t mISODate_Day(int64_t date) { return TextToInt(RightOf(std::to_string(date), 2)); }

int64_t mISODate_Make(int64_t year, int64_t month, int64_t day) {
    return TextToInt(std::to_string(year) + PadLeft(std::to_string(month), 2, '0') +
                     PadLeft(std::to_string(day), 2, '0'));
}

int64_t mISODate_IsLeapYear(int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 1 : 0;
}

int64_t mISODate_DaysInMonth(int64_t month, int64_t year) {
    // This check also guards the table, which is indexed directly by the month number.
    if (month < 1 || month > 12) return 0;
    if (month == 2 && mISODate_IsLeapYear(year)) return 29;
    return mISODate_MonthDays[month];
}

int64_t mISODate_Add(int64_t date, int64_t unit, int64_t count) {
    if (count == 0) return date;
    int64_t year = mISODate_Year(date);
    int64_t month = mISODate_Month(date);
    int64_t day = mISODate_Day(date);
    const int64_t step = count > 0 ? 1 : -1;
    const uint64_t times = Magnitude(count);

    if (unit == ISODATE_UNIT_YEAR) {
        year += count;
    } else if (unit == ISODATE_UNIT_MONTH) {
        for (uint64_t i = 0; i < times; ++i) {
            month += step;
            if (step > 0 && month == 13) {
                month = 1;
                ++year;
            } else if (step < 0 && month == 0) {
                month = 12;
                --year;
            }
        }
        // The day is cut back once, after the last step, so shorter months on the way leave no
        // trace: 20240131 plus one month is 20240229, plus two is 20240331.
        day = std::min(day, mISODate_DaysInMonth(month, year));
    } else if (unit == ISODATE_UNIT_DAY) {
        for (uint64_t i = 0; i < times; ++i) {
            if (step > 0) {
                if (day + 1 > mISODate_DaysInMonth(month, year)) {
                    day = 1;
                    if (month == 12) {
                        month = 1;
                        ++year;
                    } else {
                        ++month;
                    }
                } else {
                    ++day;
                }
            } else if (day - 1 == 0) {
                if (month == 1) {
                    month = 12;
                    --year;
                } else {
                    --month;
                }
                // The month has to be stepped back first, because its length gives the new day:
                // 20240301 minus one day lands on 20240229.
                day = mISODate_DaysInMonth(month, year);
            } else {
                --day;
            }
        }
    }
    return mISODate_Make(year, month, day);
}

int64_t mISODate_FromDate(int64_t dateValue) {
    if (dateValue == 0) return 0;
    return TextToInt(clk::FormatDate("%yyyy%mm%dd", dateValue));
}

int64_t mISODate_ToDate(int64_t date) {
    return clk::MakeDate((int)mISODate_Year(date), (int)mISODate_Month(date), (int)mISODate_Day(date), 0, 0, 1);
}

std::string mISODate_ToText(int64_t date) {
    if (date >= 10000000 && date <= 99999999) {
        // Lists format a date per row: the eight-digit case without the cuts' temporaries.
        char digits[8];
        // The range check guarantees exactly eight digits, so they fill the array and no
        // terminator is needed.
        std::to_chars(digits, digits + 8, date);
        return {digits[6], digits[7], '.', digits[4], digits[5], '.', digits[0], digits[1], digits[2], digits[3]};
    }
    const std::string text = std::to_string(date);
    return RightOf(text, 2) + "." + MidOf(text, 5, 2) + "." + LeftOf(text, 4);
}

std::string mISODate_TimeToText(int64_t time) {
    // The padding keeps the cuts in place: 93005 becomes "093005" and then "09:30:05".
    const std::string text = PadLeft(std::to_string(time), 6, '0');
    return LeftOf(text, 2) + ":" + MidOf(text, 3, 2) + ":" + RightOf(text, 2);
}
