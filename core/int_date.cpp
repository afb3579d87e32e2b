#include "core/int_date.h"

#include <algorithm>

#include "core/helpers.h"
#include "core/iso_date.h"
#include "core/month_tables.h"
#include "platform/clock/clock.h"

namespace {

// Texts of one character get a "0" in front (digits of a month or day).
std::string PadOneChar(const std::string& s) { return CharCount(s) == 1 ? "0" + s : s; }

uint64_t Magnitude(int64_t count) { return count < 0 ? 0 - (uint64_t)count : (uint64_t)count; }

// Field 1, 2, ... of a text cut at "."; "" for a field that is not there.
std::string FieldOf(const std::string& text, int field) {
    size_t start = 0;
    for (int i = 1; i < field; ++i) {
        const size_t dot = text.find('.', start);
        if (dot == std::string::npos) return {};
        start = dot + 1;
    }
    const size_t end = text.find('.', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Characters (code points) from..from+count-1 of a UTF-8 text, from counting from 0.
std::string CharsOf(const std::string& text, size_t from, size_t count) {
    size_t index = 0;
    size_t begin = std::string::npos;
    size_t end = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        if (((unsigned char)text[i] & 0xC0) == 0x80) continue;
        if (index == from) begin = i;
        if (index == from + count) {
            end = i;
            break;
        }
        ++index;
    }
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin);
}

}  // namespace

int64_t mIntDate_IsLeapYear(int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 1 : 0;
}

int64_t mIntDate_DaysInMonth(int64_t month, int64_t year) {
    if (month < 1 || month > 12) return 0;
    if (month == 2 && mIntDate_IsLeapYear(year)) return 29;
    return mIntDate_MonthDays[month];
}

int64_t mIntDate_Split(DateParts& parts) {
    // Eight digits, as every stored date has, split by arithmetic; the text's cut below gives the same.
    if (parts.date >= 10000000 && parts.date <= 99999999) {
        parts.year = parts.date / 10000;
        parts.month = parts.date / 100 % 100;
        parts.day = parts.date % 100;
        return 1;
    }
    const std::string text = std::to_string(parts.date);
    parts.year = TextToInt(LeftOf(text, 4));
    parts.month = TextToInt(MidOf(text, 5, 2));
    parts.day = TextToInt(RightOf(text, 2));
    return 1;
}

int64_t mIntDate_Compose(DateParts& parts) {
    if (parts.year >= 1000 && parts.year <= 9999 && parts.month >= 0 && parts.month <= 99 && parts.day >= 0 &&
        parts.day <= 99) {
        parts.date = parts.year * 10000 + parts.month * 100 + parts.day;
        return 1;
    }
    parts.date = TextToInt(std::to_string(parts.year) + PadOneChar(std::to_string(parts.month)) +
                           PadOneChar(std::to_string(parts.day)));
    return 1;
}

int64_t mIntDate_Make(int64_t year, int64_t month, int64_t day) {
    DateParts parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    mIntDate_Compose(parts);
    return parts.date;
}

int64_t mIntDate_ToDate(int64_t date) {
    DateParts parts;
    parts.date = date;
    mIntDate_Split(parts);
    return clk::MakeDate((int)parts.year, (int)parts.month, (int)parts.day, 0, 0, 0);
}

std::string mIntDate_ToText(int64_t date) {
    // Eight digits read the same in both date kinds: one formatting serves both.
    if (date >= 10000000 && date <= 99999999) return mISODate_ToText(date);
    DateParts parts;
    parts.date = date;
    mIntDate_Split(parts);
    return PadLeft(std::to_string(parts.day), 2, '0') + "." + PadLeft(std::to_string(parts.month), 2, '0') + "." +
           std::to_string(parts.year);
}

int64_t mIntDate_FromText(const std::string& text) {
    const std::string day = PadOneChar(FieldOf(text, 1));
    const std::string month = PadOneChar(FieldOf(text, 2));
    const std::string year = FieldOf(text, 3);
    return TextToInt(year + month + day);
}

int64_t mIntDate_Add(int64_t date, int64_t unit, int64_t count) {
    DateParts parts;
    parts.date = date;
    mIntDate_Split(parts);
    const uint64_t times = Magnitude(count);

    if (count != 0 && unit == INTDATE_UNIT_DAY) {
        for (uint64_t i = 0; i < times; ++i) {
            if (count > 0) {
                ++parts.day;
                if (parts.day > mIntDate_DaysInMonth(parts.month, parts.year)) {
                    parts.day = 1;
                    if (parts.month == 12) {
                        parts.month = 1;
                        ++parts.year;
                    } else {
                        ++parts.month;
                    }
                }
            } else {
                --parts.day;
                if (parts.day == 0) {
                    if (parts.month == 1) {
                        parts.month = 12;
                        --parts.year;
                    } else {
                        --parts.month;
                    }
                    parts.day = mIntDate_DaysInMonth(parts.month, parts.year);
                }
            }
        }
    } else if (count != 0 && unit == INTDATE_UNIT_YEAR) {
        parts.year += count;
        if (parts.month == 2 && parts.day == 29 && !mIntDate_IsLeapYear(parts.year)) parts.day = 28;
    } else if (count != 0 && unit == INTDATE_UNIT_MONTH) {
        for (uint64_t i = 0; i < times; ++i) {
            if (count > 0) {
                if (++parts.month == 13) {
                    parts.month = 1;
                    ++parts.year;
                }
            } else if (--parts.month == 0) {
                parts.month = 12;
                --parts.year;
            }
        }
        parts.day = std::min(parts.day, mIntDate_DaysInMonth(parts.month, parts.year));
    }
    mIntDate_Compose(parts);
    return parts.date;
}

int64_t mIntDate_DaysBetween(int64_t date1, int64_t date2) {
    if (date1 == 0 || date2 == 0 || date1 == date2) return 0;
    int64_t sign = 1;
    if (date2 < date1) {
        std::swap(date1, date2);
        sign = -1;
    }
    int64_t count = 0;
    for (int64_t day = date1; day < date2;) {
        const int64_t next = mIntDate_Add(day, INTDATE_UNIT_DAY, 1);
        // A later date that no calendar has is never met exactly: stop before passing it.
        if (next > date2 || next <= day) break;
        ++count;
        day = next;
    }
    return sign * count;
}

int64_t mIntDate_AddWeekday(int64_t weekday, int64_t count) {
    const int64_t steps = count % 7;
    for (int64_t i = 0; i < (steps < 0 ? -steps : steps); ++i) {
        if (steps > 0) weekday = weekday >= 6 ? 0 : weekday + 1;
        else weekday = weekday <= 0 ? 6 : weekday - 1;
    }
    return weekday;
}

int64_t mIntDate_CenturyAnchor(int64_t year) {
    if (year > 2199) year -= ((year - 2199 + 399) / 400) * 400;
    if (year < 1800) year += ((1800 - year + 399) / 400) * 400;
    if (year < 1900) return 5;
    if (year < 2000) return 3;
    if (year < 2100) return 2;
    return 0;
}

int64_t mIntDate_DoomsdayOfMonth(int64_t month, int64_t year) {
    static const char* const kDoomsdays[13] = {"",     "0103", "0228", "0307", "0404", "0509", "0606",
                                               "0711", "0808", "0905", "1010", "1107", "1212"};
    if (month < 1 || month > 12) return -1;
    const bool leap = mIntDate_IsLeapYear(year) != 0;
    std::string monthDay = kDoomsdays[month];
    if (leap && month == 1) monthDay = "0104";
    if (leap && month == 2) monthDay = "0229";
    return TextToInt(std::to_string(year) + monthDay);
}

int64_t mIntDate_ParseMonthYear(DateParts& parts, const std::string& text) {
    const size_t length = CharCount(text);
    if (parts.date < 0 || length < 3 || length > 6) {
        parts.year = parts.month = parts.day = 0;
        return 0;
    }
    if (length == 5) {
        parts.year = TextToInt(CharsOf(text, 0, 1));
        parts.month = TextToInt(CharsOf(text, 1, 2));
        parts.day = TextToInt(CharsOf(text, 3, 2));
    } else if (length == 6) {
        parts.year = TextToInt(CharsOf(text, 0, 2));
        parts.month = TextToInt(CharsOf(text, 2, 2));
        parts.day = TextToInt(CharsOf(text, 4, 2));
    }
    return 1;
}

int64_t mIntDate_ComposeMonthYear(DateParts& parts) {
    parts.date = TextToInt(std::to_string(parts.year) + PadLeft(std::to_string(parts.month), 2, '0') +
                           PadLeft(std::to_string(parts.day), 2, '0'));
    return 0;
}
