#include "dategadgets/date64.h"

#include <cstdio>

#include "platform/clock/clock.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Beyond these the fields cannot come back into the valid range; refusing them early also keeps the
// day arithmetic below free of overflow.
constexpr int64_t kYearBound = 10000000;
constexpr int64_t kDayBound = 4000000000;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Fields {
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, dayOfWeek = 0;
};

Fields CivilFromDate(Date64 date) {
    Fields f;
    if (date < DATE64_FIRST) return f;   // no such time: every field reads 0
    int64_t z = FloorDiv(date, kSecondsPerDay);
    const int64_t secs = date - z * kSecondsPerDay;
    f.dayOfWeek = ((z % 7) + 11) % 7;   // 1970-01-01 was a Thursday
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    f.day = doy - (153 * mp + 2) / 5 + 1;
    f.month = mp < 10 ? mp + 3 : mp - 9;
    f.year = yoe + era * 400 + (f.month <= 2);
    f.hour = secs / 3600;
    f.minute = secs / 60 % 60;
    f.second = secs % 60;
    return f;
}

// Folds a month outside 1..12 into the year: 13 is January of the next year, 0 December and -1
// November of the year before.
void FoldMonth(int64_t& year, int64_t& month) {
    const int64_t index = month - 1;
    year += FloorDiv(index, 12);
    month = index - FloorDiv(index, 12) * 12 + 1;
}

std::string Padded(int64_t value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, (long long)value);
    return buf;
}

void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

}  // namespace

int64_t Date64_IsLeapYear(int64_t year) {
    if (year < 1600) return year % 4 == 0 ? 1 : 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0;
}

int64_t Date64_DaysInMonth(int64_t year, int64_t month) {
    FoldMonth(year, month);
    static const int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 ? 28 + Date64_IsLeapYear(year) : kDays[month];
}

Date64 Date64_Make(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    if (year < 0) return clk::Now();
    // Carry seconds into minutes, minutes into hours, hours into days; remainders keep the sign
    // of the dividend and are then lifted into range.
    minute += second / 60;
    second %= 60;
    if (second < 0) second += 60, minute -= 1;
    hour += minute / 60;
    minute %= 60;
    if (minute < 0) minute += 60, hour -= 1;
    day += hour / 24;
    hour %= 24;
    if (hour < 0) hour += 24, day -= 1;
    if (year > kYearBound || month > kYearBound * 12 || month < -kYearBound * 12 || day > kDayBound ||
        day < -kDayBound)
        return DATE64_REFUSED;
    FoldMonth(year, month);
    // Days beyond the month run into the next months, days below 1 back into the earlier ones.
    const int64_t days = DaysFromCivil(year, month, 1) + day - 1;
    const Date64 date = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    if (date < DATE64_FIRST || date > DATE64_LAST) return DATE64_REFUSED;
    return date;
}

int64_t Date64_Year(Date64 date) { return CivilFromDate(date).year; }
int64_t Date64_Month(Date64 date) { return CivilFromDate(date).month; }
int64_t Date64_Day(Date64 date) { return CivilFromDate(date).day; }
int64_t Date64_Hour(Date64 date) { return CivilFromDate(date).hour; }
int64_t Date64_Minute(Date64 date) { return CivilFromDate(date).minute; }
int64_t Date64_Second(Date64 date) { return CivilFromDate(date).second; }
int64_t Date64_DayOfWeek(Date64 date) { return CivilFromDate(date).dayOfWeek; }

Date64 Date64_Add(Date64 date, int64_t unit, int64_t amount) {
    if (unit < DATE64_YEAR || unit > DATE64_SECOND) return 0;
    if (amount > kDayBound * 100000 || amount < -kDayBound * 100000) return DATE64_REFUSED;
    Fields f = CivilFromDate(date);
    switch (unit) {
    case DATE64_YEAR: f.year += amount; break;
    case DATE64_MONTH: {
        f.month += amount;
        const int64_t length = Date64_DaysInMonth(f.year, f.month);
        if (f.day > length) f.day = length;
        break;
    }
    case DATE64_WEEK: f.day += 7 * amount; break;
    case DATE64_DAY: f.day += amount; break;
    case DATE64_HOUR: f.hour += amount; break;
    case DATE64_MINUTE: f.minute += amount; break;
    case DATE64_SECOND: f.second += amount; break;
    default: return 0;
    }
    // A year shifted below 0 must not read as "now".
    if (f.year < 0) return DATE64_REFUSED;
    return Date64_Make(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

std::string Date64_Format(const std::string& mask, Date64 date) {
    const Fields f = CivilFromDate(date);
    std::string out = mask;
    // The full year first, so that "%yyyy" never turns into the short year followed by "yy". A year
    // of five digits is written whole.
    ReplaceAll(out, "%yyyy", Padded(f.year, 4));
    const std::string year = Padded(f.year, 2);
    ReplaceAll(out, "%yy", year.substr(year.size() - 2));
    ReplaceAll(out, "%mm", Padded(f.month, 2));
    ReplaceAll(out, "%dd", Padded(f.day, 2));
    ReplaceAll(out, "%hh", Padded(f.hour, 2));
    ReplaceAll(out, "%ii", Padded(f.minute, 2));
    ReplaceAll(out, "%ss", Padded(f.second, 2));
    return out;
}
