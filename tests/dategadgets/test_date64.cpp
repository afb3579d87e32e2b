// 64-bit dates: composing with carries, taking apart, shifting by calendar units and formatting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "dategadgets/date64.h"
#include "platform/clock/clock.h"

namespace {

// Writes a date as sortable text, so a failed check prints a readable moment. It goes through
// Date64_Format, so each test that uses it depends on formatting as well as on the function it
// checks.
std::string Text(Date64 d) { return Date64_Format("%yyyy-%mm-%dd %hh:%ii:%ss", d); }

}  // namespace

TEST(Date64, ComposeKnownMomentsAndRefuseOutsideTheRange) {
    EXPECT_EQ(Date64_Make(1970, 1, 1, 0, 0, 0), 0);
    // Values count seconds from 1970-01-01, so the low end is 134774 days of 86400 seconds before
    // it.
    EXPECT_EQ(Date64_Make(1601, 1, 1, 0, 0, 0), -11644473600);
    EXPECT_EQ(Date64_Make(2038, 1, 19, 3, 14, 8), 2147483648);
    EXPECT_EQ(Date64_Make(30827, 12, 31, 23, 59, 59), 910670515199);
    // A refused date yields the same number as 1601-01-01 00:00:00, so a caller cannot tell a
    // refusal from the lowest valid date by the value alone.
    EXPECT_EQ(Date64_Make(1600, 12, 31, 0, 0, 0), -11644473600);
    EXPECT_EQ(Date64_Make(0, 1, 1, 0, 0, 0), -11644473600);
    EXPECT_EQ(Date64_Make(30828, 1, 1, 0, 0, 0), -11644473600);
    // Each field but the seconds is in range here; second 60 carries into the year 30828, and that
    // result is refused.
    EXPECT_EQ(Date64_Make(30827, 12, 31, 23, 59, 60), -11644473600);
    EXPECT_EQ(Date64_Make(2024, 1, 1, 0, 0, 0) - Date64_Make(2023, 1, 1, 0, 0, 0), 365 * 86400);
    EXPECT_EQ(Date64_Make(2025, 1, 1, 0, 0, 0) - Date64_Make(2024, 1, 1, 0, 0, 0), 366 * 86400);
}

TEST(Date64, OutOfRangeFieldsCarry) {
    struct Case { int64_t y, mo, d, h, mi, s; const char* expected; };
    // Month 0 is December of the year before, and day 0 the last day of the month before. So day
    // -40 of March 2024 is forty days before 29 February, which is 20 January, and month -12 is
    // twelve months before December 2023. The last row takes an hour, a minute and a second from
    // midnight.
    const Case cases[] = {
        {2024, 2, 30, 0, 0, 0, "2024-03-01 00:00:00"},
        {2024, 3, 0, 0, 0, 0, "2024-02-29 00:00:00"},
        {2024, 1, 0, 0, 0, 0, "2023-12-31 00:00:00"},
        {2024, 0, 15, 0, 0, 0, "2023-12-15 00:00:00"},
        {2024, 13, 1, 0, 0, 0, "2025-01-01 00:00:00"},
        {2024, 3, -40, 0, 0, 0, "2024-01-20 00:00:00"},
        {2024, 1, 1, 0, 0, -1, "2023-12-31 23:59:59"},
        {2024, 1, 1, 25, 0, 0, "2024-01-02 01:00:00"},
        {2024, -1, 10, 0, 0, 0, "2023-11-10 00:00:00"},   // below 0 folds on into earlier years
        {2024, -12, 1, 0, 0, 0, "2022-12-01 00:00:00"},
        {2023, 12, 31, 23, 30, 45 * 60, "2024-01-01 00:15:00"},
        {2024, 1, 1, -1, -1, -1, "2023-12-31 22:58:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Date64_Make(c.y, c.mo, c.d, c.h, c.mi, c.s)), c.expected)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
}

TEST(Date64, ANegativeYearIsTheProgramClocksNow) {
    const int64_t moment = Date64_Make(2024, 5, 6, 7, 8, 9);
    clk::SetManual(0, moment);
    // The other fields are far out of range to show that they play no part once the year is
    // negative.
    EXPECT_EQ(Date64_Make(-1, 99, 99, 99, 99, 99), moment);
    // The clock is shared by the whole program, so leaving it pinned would affect later tests.
    clk::SetReal();
}

TEST(Date64, GettersTakeApartAndReadZeroBeforeTheRange) {
    const Date64 d = Date64_Make(2024, 3, 5, 7, 8, 9);
    EXPECT_EQ(Date64_Year(d), 2024);
    EXPECT_EQ(Date64_Month(d), 3);
    EXPECT_EQ(Date64_Day(d), 5);
    EXPECT_EQ(Date64_Hour(d), 7);
    EXPECT_EQ(Date64_Minute(d), 8);
    EXPECT_EQ(Date64_Second(d), 9);
    EXPECT_EQ(Date64_DayOfWeek(d), 2);   // a Tuesday
    EXPECT_EQ(Date64_DayOfWeek(0), 4);
    // Days before 1970 have negative values, and the weekday must still count back from Thursday,
    // 4, to Wednesday, 3.
    EXPECT_EQ(Date64_DayOfWeek(-86400), 3);
    EXPECT_EQ(Date64_Year(-11644473601), 0);
    EXPECT_EQ(Date64_DayOfWeek(-11644473601), 0);
    EXPECT_EQ(Date64_Year(-11644473600), 1601);
    EXPECT_EQ(Date64_DayOfWeek(-11644473600), 1);   // 1601-01-01 was a Monday
    EXPECT_EQ(Text(910670515199), "30827-12-31 23:59:59");
    // Every day of four centuries goes through composing and taking apart unchanged.
    for (Date64 day = Date64_Make(1900, 1, 1, 0, 0, 0); day < Date64_Make(2300, 1, 1, 0, 0, 0); day += 86400)
        ASSERT_EQ(Date64_Make(Date64_Year(day), Date64_Month(day), Date64_Day(day), 12, 0, 0), day + 43200);
}

TEST(Date64, AddShiftsByUnitsAndCapsMonths) {
    const Date64 jan31 = Date64_Make(2024, 1, 31, 0, 0, 0);
    struct Case { Date64 date; int unit; int64_t amount; const char* expected; };
    // Months keep the day and cap it at the target month's length: 31 January 2024 less 25 months
    // is 31 December 2021, less 2 is 30 November 2023. Years do not cap: 29 February 2024 plus one
    // year runs over to 1 March 2025.
    const Case cases[] = {
        {jan31, DATE64_MONTH, 1, "2024-02-29 00:00:00"},
        {Date64_Make(2023, 1, 31, 0, 0, 0), DATE64_MONTH, 1, "2023-02-28 00:00:00"},
        {Date64_Make(2023, 12, 31, 0, 0, 0), DATE64_MONTH, 2, "2024-02-29 00:00:00"},
        {Date64_Make(2024, 1, 15, 0, 0, 0), DATE64_MONTH, -1, "2023-12-15 00:00:00"},
        {jan31, DATE64_MONTH, -2, "2023-11-30 00:00:00"},
        {jan31, DATE64_MONTH, -25, "2021-12-31 00:00:00"},
        {Date64_Make(2024, 2, 29, 0, 0, 0), DATE64_YEAR, 1, "2025-03-01 00:00:00"},
        {Date64_Make(2024, 3, 10, 0, 0, 0), DATE64_DAY, -40, "2024-01-30 00:00:00"},
        {Date64_Make(2024, 3, 1, 0, 0, 0), DATE64_DAY, -1, "2024-02-29 00:00:00"},
        {Date64_Make(2024, 3, 1, 0, 0, 0), DATE64_WEEK, 2, "2024-03-15 00:00:00"},
        {Date64_Make(2024, 3, 1, 23, 30, 0), DATE64_MINUTE, 45, "2024-03-02 00:15:00"},
        {Date64_Make(2024, 3, 1, 0, 0, 0), DATE64_HOUR, -1, "2024-02-29 23:00:00"},
        {Date64_Make(2024, 3, 1, 0, 0, 0), DATE64_SECOND, 86401, "2024-03-02 00:00:01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Date64_Add(c.date, c.unit, c.amount)), c.expected) << Text(c.date) << " unit " << c.unit;
    // An unknown unit gives 0, which is also the value of 1970-01-01.
    EXPECT_EQ(Date64_Add(jan31, 7, 1), 0);
    EXPECT_EQ(Date64_Add(jan31, -1, 1), 0);
    EXPECT_EQ(Date64_Add(Date64_Make(1601, 1, 1, 0, 0, 0), DATE64_DAY, -1), -11644473600);
    // 2024 - 3000 is -976, and Date64_Make takes a negative year as a request for the current
    // time, so the shift has to end at the low bound instead.
    EXPECT_EQ(Date64_Add(jan31, DATE64_YEAR, -3000), -11644473600);   // never "now"
}

TEST(Date64, LeapYearsAndMonthLengths) {
    // 1500 counts as a leap year although 400 does not divide it, while 1700 and 1900 do not.
    struct Case { int64_t year; int64_t leap; };
    for (const Case& c : {Case{1500, 1}, Case{1600, 1}, Case{1700, 0}, Case{1900, 0}, Case{2000, 1},
                          Case{2023, 0}, Case{2024, 1}})
        EXPECT_EQ(Date64_IsLeapYear(c.year), c.leap) << c.year;
    // Months outside 1 to 12 move the year too: month 14 of 2023 is February 2024, hence 29 days.
    EXPECT_EQ(Date64_DaysInMonth(2023, 14), 29);
    EXPECT_EQ(Date64_DaysInMonth(2024, 0), 31);
    EXPECT_EQ(Date64_DaysInMonth(2024, -1), 30);   // November 2023
    EXPECT_EQ(Date64_DaysInMonth(2100, 2), 28);
    EXPECT_EQ(Date64_DaysInMonth(2024, 4), 30);
}

TEST(Date64, FormatReplacesTokensAndWritesZerosForNoDate) {
    const Date64 d = 1709622489;   // 2024-03-05 07:08:09
    EXPECT_EQ(Date64_Format("%dd.%mm.%yyyy %hh:%ii:%ss", d), "05.03.2024 07:08:09");
    EXPECT_EQ(Date64_Format("%yy", d), "24");
    EXPECT_EQ(Date64_Format("%YYYY", d), "%YYYY");
    // Repeated tokens are all replaced, and %yyyy must win over the %yy it begins with, or the
    // year would come out as "24yy".
    EXPECT_EQ(Date64_Format("%dd/%dd %yyyy%yy", d), "05/05 202424");
    EXPECT_EQ(Date64_Format("%yyyy %yy", Date64_Make(10000, 1, 1, 0, 0, 0)), "10000 00");
    EXPECT_EQ(Date64_Format("%yyyy-%yy-%mm-%dd %hh:%ii:%ss", -11644473601), "0000-00-00-00 00:00:00");
}

TEST(Date64, NoTimeZoneOrDaylightSavingApplies) {
    const char* old = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer from getenv; afterwards the pointer
    // serves just to tell whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const Date64 d = Date64_Make(2024, 3, 31, 2, 30, 0);   // a local time that Berlin skips
    EXPECT_EQ(Date64_Format("%hh:%ii", d), "02:30");
    EXPECT_EQ(Date64_Hour(Date64_Make(2024, 10, 27, 2, 30, 0)), 2);
    // An unset TZ and an empty one mean different things to the C library, so the variable is
    // removed if it was absent before.
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}
