/*
 * Supplies the program's time: elapsed milliseconds, the current local date, and the arithmetic,
 * formatting and parsing of dates, which are seconds since 1970-01-01 in local time. Two sources
 * stand behind it. In real mode the system clocks answer; in manual mode time stands still until
 * Advance or Delay moves it, and registered listeners are told. The date functions rest on one
 * pair of conversions between a calendar date and a day number, and both parsers share one mask
 * reader and one range check.
 */
#include "platform/clock/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace clk {
namespace {

std::atomic<bool> gManual{false};
std::atomic<int64_t> gManualMs{0};
std::atomic<int64_t> gManualDate{0};
std::mutex gListenersMutex;
std::vector<void (*)()> gAdvanceListeners;

// Calls the listeners from a copy, outside the lock: a listener may then add or remove listeners
// without blocking on the mutex. One removed meanwhile can still be called in the round that is
// running.
void TellListeners() {
    std::vector<void (*)()> listeners;
    {
        std::lock_guard<std::mutex> lock(gListenersMutex);
        listeners = gAdvanceListeners;
    }
    for (auto listener : listeners) listener();
}

const std::chrono::steady_clock::time_point gStart = std::chrono::steady_clock::now();

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // The year is counted from March, so that the leap day comes last and January and February
    // belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years too: -1 becomes -400 / 400 = -1, where plain division would
    // give era 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since 1 March. April is month 1 of this count: (153 * 1 + 2) / 5 = 31, the length of
    // March.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 moves day 0 to 1970-01-01: that date gives 4 * 146097
    // + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil with the same March year. Day 0 gives era 4, year 369 of it and day
// 306, so mp is 10: 1 January, and the year goes up by one to 1970.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = (int)(doy - (153 * mp + 2) / 5 + 1);
    m = (int)(mp < 10 ? mp + 3 : mp - 9);
    y = (int)(yoe + era * 400 + (m <= 2));
}

// Rounds towards minus infinity, as dates before 1970 need it: second -1 lies in day -1, where
// plain division says day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

int DaysInMonth(int year, int month) {
    static const int days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 0 for a month out of range also makes ValidDate's day check fail, and keeps the index inside
    // the table.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeap(year) ? 29 : days[month];
}

int64_t ElapsedMs() {
    if (gManual.load()) return gManualMs.load();
    // Uses the steady clock, so setting the system time does not make this jump.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gStart).count();
}

void Delay(int ms) {
    if (ms <= 0) return;
    // In manual mode nothing sleeps: the time moves at once, and the listeners run inside this
    // call.
    if (gManual.load()) {
        Advance(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t Now() {
    if (gManual.load()) return gManualDate.load();
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // Local clock fields are packed as they are, without the zone, so Hour and Day give back local
    // values.
    return MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void SetManual(int64_t startMs, int64_t date) {
    // The flag goes last, so that a thread that sees manual mode also finds the new values.
    gManualMs = startMs;
    gManualDate = date;
    gManual = true;
    TellListeners();
}

void SetReal() {
    gManual = false;
    TellListeners();
}
bool IsManual() { return gManual.load(); }

void Advance(int64_t ms) {
    // In real mode this does nothing, and manual time does not run backwards here.
    if (!gManual.load() || ms <= 0) return;
    gManualMs += ms;
    // The date moves in whole seconds with the millisecond counter.
    int64_t before = gManualMs.load() - ms;
    // Counts the full seconds crossed, so small steps add up: from 900 ms, 200 more reach 1100 and
    // move the date by 1 second.
    gManualDate += FloorDiv(gManualMs.load(), 1000) - FloorDiv(before, 1000);
    TellListeners();
}

// Leaves the millisecond counter alone and does not tell the listeners.
void SetManualDate(int64_t date) { gManualDate = date; }
void AddAdvanceListener(void (*listener)()) {
    std::lock_guard<std::mutex> lock(gListenersMutex);
    // Adding a listener twice keeps one entry, so one removal is enough.
    if (std::find(gAdvanceListeners.begin(), gAdvanceListeners.end(), listener) == gAdvanceListeners.end())
        gAdvanceListeners.push_back(listener);
}

void RemoveAdvanceListener(void (*listener)()) {
    std::lock_guard<std::mutex> lock(gListenersMutex);
    std::erase(gAdvanceListeners, listener);
}

// Checks no ranges; the parsers do that in ValidDate before they call it.
int64_t MakeDate(int year, int month, int day, int hour, int minute, int second) {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

int Year(int64_t date) { int y, m, d; CivilFromDays(FloorDiv(date, 86400), y, m, d); return y; }
int Month(int64_t date) { int y, m, d; CivilFromDays(FloorDiv(date, 86400), y, m, d); return m; }
int Day(int64_t date) { int y, m, d; CivilFromDays(FloorDiv(date, 86400), y, m, d); return d; }
int Hour(int64_t date) { return (int)((date - FloorDiv(date, 86400) * 86400) / 3600); }
int Minute(int64_t date) { return (int)((date - FloorDiv(date, 3600) * 3600) / 60); }
int Second(int64_t date) { return (int)(date - FloorDiv(date, 60) * 60); }
int DayOfWeek(int64_t date) {
    int64_t days = FloorDiv(date, 86400);
    // Sunday is 0. Day 0 gives 11 % 7 = 4, Thursday; adding 11 keeps the sum positive for days
    // before 1970.
    return (int)(((days % 7) + 11) % 7);   // 1970-01-01 was a Thursday
}
int DayOfYear(int64_t date) {
    int y = Year(date);
    return (int)(FloorDiv(date, 86400) - DaysFromCivil(y, 1, 1) + 1);
}

std::string FormatDate(const std::string& mask, int64_t date) {
    int y, mo, d;
    CivilFromDays(FloorDiv(date, 86400), y, mo, d);
    struct Token { const char* name; int value; int width; };
    // %yyyy must stand before %yy, which is its beginning and would match first. kMaskFields needs
    // the same order.
    const Token tokens[] = {{"%yyyy", y, 4}, {"%yy", y % 100, 2}, {"%mm", mo, 2}, {"%dd", d, 2},
                            {"%hh", Hour(date), 2}, {"%ii", Minute(date), 2}, {"%ss", Second(date), 2}};
    std::string out;
    for (size_t i = 0; i < mask.size();) {
        bool matched = false;
        if (mask[i] == '%') {
            for (const Token& t : tokens) {
                size_t len = std::char_traits<char>::length(t.name);
                if (mask.compare(i, len, t.name) == 0) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "%0*d", t.width, t.value);
                    out += buf;
                    i += len;
                    matched = true;
                    break;
                }
            }
        }
        // Copies separators, and also a % that starts no known token.
        if (!matched) out += mask[i++];
    }
    return out;
}

namespace {

struct DateParts {
    int year, month, day, hour, minute, second;
};

struct MaskField {
    const char* token;
    int digits;
    int DateParts::*part;   // nullptr: %yy, read into the year
};
const MaskField kMaskFields[] = {{"%yyyy", 4, &DateParts::year},  {"%yy", 2, nullptr},
                                 {"%mm", 2, &DateParts::month},   {"%dd", 2, &DateParts::day},
                                 {"%hh", 2, &DateParts::hour},    {"%ii", 2, &DateParts::minute},
                                 {"%ss", 2, &DateParts::second}};

const MaskField* FieldAt(const std::string& mask, size_t at) {
    if (mask[at] != '%') return nullptr;
    for (const MaskField& field : kMaskFields)
        if (mask.compare(at, std::char_traits<char>::length(field.token), field.token) == 0) return &field;
    return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads text written in the mask into parts; the parts the mask has not keep their values. Typed
// text may give two-digit fields with one digit where a separator follows, or all fields' digits
// without the separators.
bool ReadInMask(const std::string& mask, const std::string& text, bool typed, DateParts& parts) {
    // Decided once for the whole text: with the mask %dd.%mm.%yyyy, typed 01022024 skips the dots,
    // while 1.2.2024 must contain them.
    bool digitsOnly = typed && !text.empty();
    for (char c : text) digitsOnly = digitsOnly && IsDigit(c);
    size_t ti = 0;
    for (size_t i = 0; i < mask.size();) {
        const MaskField* field = FieldAt(mask, i);
        if (!field) {
            if (!digitsOnly) {
                if (ti >= text.size() || text[ti] != mask[i]) return false;
                ++ti;
            }
            ++i;
            continue;
        }
        int count = 0, value = 0;
        for (; count < field->digits && ti < text.size() && IsDigit(text[ti]); ++count, ++ti)
            value = value * 10 + (text[ti] - '0');
        // One digit is enough when more text follows: in 1.2.2024 the 1 is followed by a dot. At
        // the end of the text both digits are needed.
        const bool shortAllowed = typed && !digitsOnly && field->digits == 2 && ti < text.size();
        if (count == 0 || (count < field->digits && !shortAllowed)) return false;
        if (field->part) parts.*field->part = value;
        else parts.year = value < 70 ? 2000 + value : 1900 + value;
        i += std::char_traits<char>::length(field->token);
    }
    // Text left over after the mask makes the whole input invalid.
    return ti == text.size();
}

int64_t ValidDate(const DateParts& p) {
    // The month is tested before the day, whose limit depends on month and year: 29 February
    // passes in 2000 but not in 1900.
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > DaysInMonth(p.year, p.month) || p.hour < 0 ||
        p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59)
        return -1;
    return MakeDate(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

}  // namespace

int64_t ParseDate(const std::string& mask, const std::string& text) {
    // Parts that the mask lacks become midnight on 1 January 1970.
    DateParts parts{1970, 1, 1, 0, 0, 0};
    return ReadInMask(mask, text, false, parts) ? ValidDate(parts) : -1;
}

int64_t ParseTypedDate(const std::string& mask, const std::string& text, int64_t base) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return -1;
    const std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // Missing parts come from base: with the mask %dd.%mm, 29.02 is valid only if the year of base
    // is a leap year.
    DateParts parts{Year(base), Month(base), Day(base), Hour(base), Minute(base), Second(base)};
    return ReadInMask(mask, trimmed, true, parts) ? ValidDate(parts) : -1;
}

}  // namespace clk
