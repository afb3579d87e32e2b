// Numbers as text with a point, the same under the users' German locale as under C.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/text.h"
#include "scoped_locale.h"

// Runs the same formatting and parsing checks once for each test locale, so a result that follows
// the locale's decimal comma fails under that locale's name.
TEST(TextNumbers, WrittenAndReadWithAPointUnderEveryLocale) {
    for (const char* name : kTestLocales) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        ASSERT_TRUE(locale.Active()) << name << " is not generated on this machine";
        // Shows that the locale really took effect; without a comma in force, the checks below
        // would prove nothing about German.
        ASSERT_EQ(ScopedLocale::DecimalPoint(), std::string(name) == "C" ? "." : ",");

        // Exact ties go to the even digit (2.5 gives 2, 3.5 gives 4), while -0.05 is stored
        // slightly beyond the tie and gives -0.1. Negative decimals count as 0.
        const struct {
            double value;
            int decimals;
            const char* text;
        } fixed[] = {{1.5, 3, "1.500"},   {2.5, 0, "2"},      {3.5, 0, "4"},       {0.125, 2, "0.12"},
                     {-0.05, 1, "-0.1"},  {1234567.891, 2, "1234567.89"},          {1.25, -3, "1"}};
        for (const auto& c : fixed) EXPECT_EQ(txt::FormatFixed(c.value, c.decimals), c.text) << c.value;

        EXPECT_EQ(txt::FormatShortest(595.28), "595.28");
        EXPECT_EQ(txt::FormatShortest(2.0), "2");
        EXPECT_EQ(txt::FormatShortest(-0.1), "-0.1");
        // The sum is stored as 0.30000000000000004; 15 digits drop that tail.
        EXPECT_EQ(txt::FormatSignificant(0.1 + 0.2, 15), "0.3");
        EXPECT_EQ(txt::FormatSignificant(2.5, 15), "2.5");
        EXPECT_EQ(txt::FormatSignificant(1e20, 15), "1e+20");

        // Reading stops at the first character that cannot continue the number, so "2,5 %" gives
        // 2. Text without a leading number, inf, nan and overflow give 0.
        const struct {
            const char* text;
            double value;
        } leading[] = {{"2.5 %", 2.5},  {"2,5 %", 2},   {" \t-3.25e2x", -325}, {"+4", 4},   {".5", 0.5},
                       {"595.28,841.89", 595.28},       {"", 0},               {"%", 0},    {"+-1", 0},
                       {"inf", 0},      {"nan", 0},     {"1e999", 0}};
        for (const auto& c : leading) EXPECT_EQ(txt::LeadingNumber(c.text), c.value) << '"' << c.text << '"';
        // Every text written reads back as the value it came from.
        for (double value : {595.28, 841.89, 0.1, 1.0 / 3.0, -1e-7, 123456789.125})
            EXPECT_EQ(txt::LeadingNumber(txt::FormatShortest(value)), value) << txt::FormatShortest(value);
    }
}
