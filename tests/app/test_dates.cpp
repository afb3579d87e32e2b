/*
 * Pins the results of two families of functions, mISODate and mIntDate, that hold a date as a
 * decimal number such as 20240131. Both convert to and from text and clock dates and add days,
 * months or years, but they differ in details: a year added to 29 February keeps the 29th in the
 * first and gives the 28th in the second. DateParts carries year, month and day between splitting
 * and composing. The fixture runs InitGlobalState before each test, because the month lengths come
 * from tables filled there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/entry.h"
#include "core/int_date.h"
#include "core/iso_date.h"
#include "platform/clock/clock.h"

namespace {

// The month tables are filled by the program entry, as at start.
class DateTest : public testing::Test {
protected:
    void SetUp() override { InitGlobalState(); }
};

// Shared by the tests of both families; count may be negative, and unit takes the constants of the
// family under test.
struct AddCase {
    int64_t date, unit, count, expected;
};

}  // namespace

TEST_F(DateTest, IsoTextsCutTheDecimalText) {
    // Year is the first four characters, month the next two, day the last two. So 1000101 gives
    // "1000", "10" and "01", and 0 gives an empty month because its text has one character.
    EXPECT_EQ(mISODate_ToText(20240131), "31.01.2024");
    EXPECT_EQ(mISODate_ToText(0), "0..0");
    EXPECT_EQ(mISODate_ToText(10000101), "01.01.1000");
    EXPECT_EQ(mISODate_ToText(99991231), "31.12.9999");
    EXPECT_EQ(mISODate_ToText(1000101), "01.10.1000");
    EXPECT_EQ(mISODate_ToText(123456789), "89.56.1234");
    // Times are padded to six digits before cutting: 93000 becomes 093000.
    EXPECT_EQ(mISODate_TimeToText(93000), "09:30:00");
    EXPECT_EQ(mISODate_TimeToText(143015), "14:30:15");
    EXPECT_EQ(mISODate_TimeToText(5), "00:00:05");
    EXPECT_EQ(mISODate_Year(20240229), 2024);
    EXPECT_EQ(mISODate_Month(20240229), 2);
    EXPECT_EQ(mISODate_Day(20240229), 29);
    EXPECT_EQ(mISODate_Make(2024, 2, 9), 20240209);
    // Composing does not consult the calendar; 2025 has no 29 February.
    EXPECT_EQ(mISODate_Make(2025, 2, 29), 20250229);
}

TEST_F(DateTest, IsoDateValues) {
    EXPECT_EQ(mISODate_FromDate(0), 0);
    EXPECT_EQ(mISODate_FromDate(clk::MakeDate(2024, 1, 31, 23, 59, 59)), 20240131);
    // The clock date lies one second past midnight, unlike mIntDate_ToDate, which gives midnight
    // itself. The way back drops the time of day.
    EXPECT_EQ(mISODate_ToDate(20240131), clk::MakeDate(2024, 1, 31, 0, 0, 1));
    EXPECT_EQ(mISODate_FromDate(mISODate_ToDate(19991231)), 19991231);
}

TEST_F(DateTest, IsoMonthLengthsAndLeapYears) {
    // 1900 is divisible by 100 but not by 400, so it is no leap year; 2000 is.
    EXPECT_EQ(mISODate_DaysInMonth(2, 1900), 28);
    EXPECT_EQ(mISODate_DaysInMonth(2, 2000), 29);
    EXPECT_EQ(mISODate_DaysInMonth(2, 2024), 29);
    EXPECT_EQ(mISODate_DaysInMonth(2, 2023), 28);
    EXPECT_EQ(mISODate_DaysInMonth(4, 2024), 30);
    EXPECT_EQ(mISODate_DaysInMonth(12, 2024), 31);
    // A month outside 1 to 12 has length 0 rather than raising an error.
    EXPECT_EQ(mISODate_DaysInMonth(13, 2024), 0);
    EXPECT_EQ(mISODate_DaysInMonth(0, 2024), 0);
}

TEST_F(DateTest, IsoAdd) {
    // Month steps carry over years and shorten the day to the target month: November 2024 plus 14
    // is January 2026, and 31 January plus one month is 29 February 2024. An unknown unit returns
    // the date unchanged.
    const AddCase cases[] = {
        {20240131, ISODATE_UNIT_MONTH, 1, 20240229},
        {20240331, ISODATE_UNIT_MONTH, -1, 20240229},
        {20240115, ISODATE_UNIT_MONTH, -13, 20221215},
        {20241115, ISODATE_UNIT_MONTH, 14, 20260115},
        {20241231, ISODATE_UNIT_DAY, 1, 20250101},
        {20240301, ISODATE_UNIT_DAY, -1, 20240229},
        {20250101, ISODATE_UNIT_DAY, -1, 20241231},
        {20240101, ISODATE_UNIT_DAY, 366, 20250101},
        {20240229, ISODATE_UNIT_YEAR, 1, 20250229},   // the year step keeps the 29th
        {20240229, ISODATE_UNIT_YEAR, -4, 20200229},
        {20240131, 2, 1, 20240131},                    // unknown unit
        {20240131, ISODATE_UNIT_MONTH, 0, 20240131},
    };
    for (const AddCase& c : cases)
        EXPECT_EQ(mISODate_Add(c.date, c.unit, c.count), c.expected) << c.date << " unit " << c.unit << " count " << c.count;
}

TEST_F(DateTest, IntTextsPadDayAndMonth) {
    EXPECT_EQ(mIntDate_ToText(20240131), "31.01.2024");
    EXPECT_EQ(mIntDate_ToText(20240209), "09.02.2024");
    // Day and month are padded to two digits, the year is not.
    EXPECT_EQ(mIntDate_ToText(0), "00.00.0");
    EXPECT_EQ(mIntDate_FromText("1.2.2024"), 20240201);
    // 24, 12 and 31 join to 241231; no century is added.
    EXPECT_EQ(mIntDate_FromText("31.12.24"), 241231);   // the year stays as typed
    EXPECT_EQ(mIntDate_FromText("09.11.2023"), 20231109);
    EXPECT_EQ(mIntDate_FromText(""), 0);
    EXPECT_EQ(mIntDate_FromText("abc"), 0);
    EXPECT_EQ(mIntDate_Make(2024, 2, 9), 20240209);
    EXPECT_EQ(mIntDate_ToDate(20240131), clk::MakeDate(2024, 1, 31, 0, 0, 0));
}

TEST_F(DateTest, IntSplitAndCompose) {
    DateParts parts;
    parts.date = 20240229;
    EXPECT_EQ(mIntDate_Split(parts), 1);
    EXPECT_EQ(parts.year, 2024);
    EXPECT_EQ(parts.month, 2);
    EXPECT_EQ(parts.day, 29);
    parts.month = 3;
    parts.day = 5;
    // Reuses the year 2024 left by the split, so changing month and day is enough to reach
    // 20240305.
    EXPECT_EQ(mIntDate_Compose(parts), 1);
    EXPECT_EQ(parts.date, 20240305);

    // Any number splits as its decimal text cut into 4, 2 and the last 2 digits, and parts join as
    // their texts do, month and day padded to two digits.
    struct SplitCase {
        int64_t date, year, month, day;
    };
    // With seven digits the pieces overlap: the month of 9999999 is characters 5 and 6, the day
    // characters 6 and 7.
    for (const SplitCase& c : {SplitCase{10000000, 1000, 0, 0}, SplitCase{99999999, 9999, 99, 99},
                               SplitCase{20241340, 2024, 13, 40}, SplitCase{9999999, 9999, 99, 99},
                               SplitCase{123456789, 1234, 56, 89}, SplitCase{0, 0, 0, 0}}) {
        DateParts split;
        split.date = c.date;
        mIntDate_Split(split);
        EXPECT_EQ((std::vector<int64_t>{split.year, split.month, split.day}), (std::vector<int64_t>{c.year, c.month, c.day}))
            << c.date;
    }
    struct ComposeCase {
        int64_t year, month, day, date;
    };
    // Joining as text matters once a part is too wide: 2024, 100 and 1 give "2024" "100" "01",
    // whereas multiplying by powers of ten would give 20250001.
    for (const ComposeCase& c : {ComposeCase{1000, 1, 1, 10000101}, ComposeCase{9999, 12, 31, 99991231},
                                 ComposeCase{2024, 13, 40, 20241340}, ComposeCase{2024, 0, 0, 20240000},
                                 ComposeCase{999, 1, 1, 9990101}, ComposeCase{10000, 1, 1, 100000101},
                                 ComposeCase{2024, 100, 1, 202410001}})
        EXPECT_EQ(mIntDate_Make(c.year, c.month, c.day), c.date) << c.year << "-" << c.month << "-" << c.day;
}

TEST_F(DateTest, IntAdd) {
    // Here the year step shortens the day as the month step does, so 29 February 2024 plus one
    // year is 28 February 2025, and plus four years stays on the 29th.
    const AddCase cases[] = {
        {20240229, INTDATE_UNIT_YEAR, 1, 20250228},   // differs from mISODate
        {20240229, INTDATE_UNIT_YEAR, 4, 20280229},
        {20240131, INTDATE_UNIT_MONTH, 1, 20240229},
        {20240331, INTDATE_UNIT_MONTH, -1, 20240229},
        {20240115, INTDATE_UNIT_MONTH, -13, 20221215},
        {20241231, INTDATE_UNIT_DAY, 1, 20250101},
        {20240301, INTDATE_UNIT_DAY, -1, 20240229},
        {20240101, INTDATE_UNIT_DAY, 366, 20250101},
        {20240101, INTDATE_UNIT_DAY, -1, 20231231},
        {20240131, 2, 7, 20240131},
        {20240131, INTDATE_UNIT_DAY, 0, 20240131},
    };
    for (const AddCase& c : cases)
        EXPECT_EQ(mIntDate_Add(c.date, c.unit, c.count), c.expected) << c.date << " unit " << c.unit << " count " << c.count;
}

TEST_F(DateTest, IntDaysBetween) {
    // 31 days of January and 29 of February make 60; swapping the dates changes the sign.
    EXPECT_EQ(mIntDate_DaysBetween(20240101, 20240301), 60);
    EXPECT_EQ(mIntDate_DaysBetween(20240301, 20240101), -60);
    // A date of 0 on either side gives 0, the same result as for two equal dates.
    EXPECT_EQ(mIntDate_DaysBetween(20240101, 0), 0);
    EXPECT_EQ(mIntDate_DaysBetween(0, 20240101), 0);
    EXPECT_EQ(mIntDate_DaysBetween(20240101, 20240101), 0);
    EXPECT_EQ(mIntDate_DaysBetween(20231231, 20250101), 367);
    EXPECT_EQ(mIntDate_DaysBetween(20240227, 20240231), 2);   // a day no calendar has is not passed
}

TEST_F(DateTest, IntWeekdaysAndDoomsdays) {
    // Weekdays wrap within 0 to 6. For 3 - 15 = -12 the C++ remainder is -5, so a negative result
    // has to be brought back into range: 2.
    EXPECT_EQ(mIntDate_AddWeekday(6, 1), 0);
    EXPECT_EQ(mIntDate_AddWeekday(0, -1), 6);
    EXPECT_EQ(mIntDate_AddWeekday(3, 15), 4);
    EXPECT_EQ(mIntDate_AddWeekday(3, -15), 2);
    // The anchor weekday depends on the century and repeats every 400 years. With 0 as Sunday, the
    // 2000s have Tuesday.
    for (int64_t year : {2024, 1600, 2400, 2099}) EXPECT_EQ(mIntDate_CenturyAnchor(year), 2) << year;
    EXPECT_EQ(mIntDate_CenturyAnchor(1850), 5);
    EXPECT_EQ(mIntDate_CenturyAnchor(1999), 3);
    EXPECT_EQ(mIntDate_CenturyAnchor(2150), 0);
    EXPECT_EQ(mIntDate_CenturyAnchor(2200), 5);
    // Each month has a date that falls on the year's doomsday weekday. January and February move
    // by one day in leap years: the 4th instead of the 3rd, the 29th instead of the 28th.
    EXPECT_EQ(mIntDate_DoomsdayOfMonth(5, 2024), 20240509);
    EXPECT_EQ(mIntDate_DoomsdayOfMonth(2, 2023), 20230228);
    EXPECT_EQ(mIntDate_DoomsdayOfMonth(2, 2024), 20240229);
    EXPECT_EQ(mIntDate_DoomsdayOfMonth(1, 2024), 20240104);
    EXPECT_EQ(mIntDate_DoomsdayOfMonth(1, 2023), 20230103);
    EXPECT_EQ(mIntDate_DoomsdayOfMonth(12, 2023), 20231212);
    // Months outside 1 to 12 give -1, which cannot be mistaken for a date.
    EXPECT_EQ(mIntDate_DoomsdayOfMonth(13, 2024), -1);
    EXPECT_EQ(mIntDate_DoomsdayOfMonth(0, 2024), -1);
}

TEST_F(DateTest, IntShortDateTexts) {
    struct Case {
        int64_t date;
        const char* text;
        int64_t result, year, month, day;
    };
    const Case cases[] = {
        {0, "41231", 1, 4, 12, 31},
        {0, "241231", 1, 24, 12, 31},
        {0, "1234", 1, 7, 7, 7},      // 3 or 4 characters change nothing
        {0, "12", 0, 0, 0, 0},
        {0, "2412310", 0, 0, 0, 0},
        {-1, "241231", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DateParts parts;
        parts.date = c.date;
        // The prefilled 7 tells fields left alone from fields set to 0. "1234" returns 1 and keeps
        // the sevens, while "12" returns 0 and clears them.
        parts.year = parts.month = parts.day = 7;
        // The last four characters are month and day, and what precedes them is the year: "41231"
        // gives 4, 12 and 31. A date of -1 makes even a well-formed text fail.
        EXPECT_EQ(mIntDate_ParseMonthYear(parts, c.text), c.result) << c.text;
        EXPECT_EQ(parts.year, c.year) << c.text;
        EXPECT_EQ(parts.month, c.month) << c.text;
        EXPECT_EQ(parts.day, c.day) << c.text;
    }
    DateParts parts;
    parts.year = 24;
    parts.month = 2;
    parts.day = 9;
    // Returns 0 although the date is filled in, unlike mIntDate_Compose, which returns 1; the
    // result is no sign of failure here.
    EXPECT_EQ(mIntDate_ComposeMonthYear(parts), 0);
    EXPECT_EQ(parts.date, 240209);
}
