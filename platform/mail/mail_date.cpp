// The date of a mail's Date header, read by GMime's reader of RFC 5322 dates and their obsolete
// forms. The text is prepared for it first where old mail programs wrote forms it misreads, and what
// it reads is checked against the day, month, year and time the text holds: where it guesses (a time
// it cannot read becomes midnight, numbers alone become some date), the date counts as unread.
#include "platform/mail/mail_lib.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gmime/gmime.h>

namespace maillib {

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

int Number(std::string_view digits) {
    int value = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() ? value : -1;
}

// Comments (nested, with quoted pairs; an unclosed one runs to the end) become blanks: a comment is
// white space to a date, and one holding digits or a colon would be read as part of it.
std::string WithoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (depth == 0) {
            if (c == '(') depth = 1;
            else out += c;
            continue;
        }
        if (c == '\\') ++i;
        else if (c == '(') ++depth;
        else if (c == ')' && --depth == 0) out += ' ';
    }
    if (depth > 0) out += ' ';
    return out;
}

// The words of a date: split at blanks and commas (a comma is a word of its own), with the blanks
// that the obsolete form allows around the colons of the time taken out ("11 : 36" is "11:36").
std::vector<std::string> DateWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    for (size_t i = 0; i < text.size();) {
        if (IsBlankChar(text[i])) {
            size_t next = i;
            while (next < text.size() && IsBlankChar(text[next])) ++next;
            const bool nextToColon = (!word.empty() && word.back() == ':') || (next < text.size() && text[next] == ':');
            if (!nextToColon) flush();
            i = next;
            continue;
        }
        if (text[i] == ',') {
            flush();
            words.emplace_back(",");
        } else {
            word += text[i];
        }
        ++i;
    }
    flush();
    return words;
}

// A time with its zone written onto it ("11:36:12+0000", "11:36:12GMT") made two words: the reader
// takes such a word for no time at all.
void SplitZoneFromTime(std::vector<std::string>& words) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.empty() || !IsDigit(word[0]) || word.find(':') == std::string::npos) continue;
        size_t end = 0;
        while (end < word.size() && (IsDigit(word[end]) || word[end] == ':')) ++end;
        if (end == word.size() || !(word[end] == '+' || word[end] == '-' || IsLetter(word[end]))) continue;
        std::string zone = word.substr(end);
        words[i].resize(end);
        words.insert(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(zone));
        ++i;
    }
}

// 1 to 12 for a month's name (its first three letters, any case, the rest letters or a closing dot),
// else 0.
int MonthOf(std::string_view word) {
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (word.size() < 3) return 0;
    for (size_t i = 3; i < word.size(); ++i)
        if (!IsLetter(word[i]) && !(word[i] == '.' && i + 1 == word.size())) return 0;
    for (int m = 0; m < 12; ++m)
        if (Upper(word[0]) == kMonths[m][0] && Upper(word[1]) == kMonths[m][1] && Upper(word[2]) == kMonths[m][2]) return m + 1;
    return 0;
}

// A date written with dashes ("26-Aug-2005" as IMAP's INTERNALDATE writes it, "06-Nov-94" as Usenet's
// old dates) made the three words the reader reads.
void SplitDashedDate(std::vector<std::string>& words) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string word = words[i];
        const size_t first = word.find('-');
        const size_t second = first == std::string::npos ? first : word.find('-', first + 1);
        if (second == std::string::npos) continue;
        std::string day = word.substr(0, first);
        std::string month = word.substr(first + 1, second - first - 1);
        std::string year = word.substr(second + 1);
        if (!AllDigits(day) || day.size() > 2 || MonthOf(month) == 0 || !AllDigits(year) || year.size() < 2 || year.size() > 4) continue;
        words[i] = std::move(day);
        words.insert(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, {std::move(month), std::move(year)});
        i += 2;
    }
}

// The hour, minute and second of a time word "h:mm" or "h:mm:ss" (hours of one or two digits).
bool TimeOf(std::string_view word, int& hour, int& minute, int& second) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t colon = word.find(':', start);
        parts.push_back(word.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos || parts.size() > 3) break;
        start = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return false;
    for (size_t i = 0; i < parts.size(); ++i)
        if (!AllDigits(parts[i]) || parts[i].size() > 2 || (i > 0 && parts[i].size() != 2)) return false;
    hour = Number(parts[0]);
    minute = Number(parts[1]);
    second = parts.size() == 3 ? Number(parts[2]) : 0;
    return true;
}

}  // namespace

bool ReadMailDate(const std::string& text, MailDate& date) {
    BindMailLibrary();
    std::vector<std::string> words = DateWords(WithoutComments(text));
    SplitZoneFromTime(words);
    SplitDashedDate(words);

    size_t monthWord = words.size();
    for (size_t i = 0; i < words.size() && monthWord == words.size(); ++i)
        if (MonthOf(words[i]) > 0) monthWord = i;
    int hour = -1, minute = -1, second = -1;
    bool timeFound = false;
    for (size_t i = 0; i < words.size() && !timeFound; ++i) timeFound = TimeOf(words[i], hour, minute, second);
    if (monthWord == words.size() || !timeFound) return false;

    // The obsolete years of two and three digits after "day month": 00 to 49 are 2000 to 2049, 50 to
    // 99 and every three-digit year count from 1900. The reader itself counts 50 to 69 as 2050 to
    // 2069 and refuses three digits.
    if (monthWord > 0 && monthWord + 1 < words.size() && AllDigits(words[monthWord - 1]) && words[monthWord - 1].size() <= 2) {
        std::string& year = words[monthWord + 1];
        if (AllDigits(year) && (year.size() == 2 || year.size() == 3)) {
            const int written = Number(year);
            char digits[8];
            const auto [end, error] =
                std::to_chars(digits, digits + sizeof digits, year.size() == 2 && written < 50 ? 2000 + written : 1900 + written);
            if (error == std::errc()) year.assign(digits, end);
        }
    }

    // The reader refuses years before 1969. The calendar repeats itself every 400 years, weekdays
    // included: such a year is read 400 years later and given back.
    constexpr int kCalendarCycle = 400;
    int yearShift = 0;
    for (std::string& word : words) {
        if (word.size() != 4 || !AllDigits(word) || Number(word) >= 1970) continue;
        char digits[8];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, Number(word) + kCalendarCycle);
        if (error != std::errc()) continue;
        word.assign(digits, end);
        yearShift = kCalendarCycle;
    }

    // The reader takes month names in their usual case only when the form is not quite the standard
    // one, and zone names in capitals only ("est" would pass for UTC). A comma stays on its word.
    std::string prepared;
    bool afterTime = false;
    for (const std::string& word : words) {
        if (!prepared.empty() && word != ",") prepared += ' ';
        const bool name = !word.empty() && std::all_of(word.begin(), word.end() - (word.back() == '.' ? 1 : 0), IsLetter);
        for (size_t i = 0; i < word.size(); ++i)
            prepared += !name ? word[i] : afterTime || i == 0 ? Upper(word[i]) : Lower(word[i]);
        int ignored = 0;
        afterTime = afterTime || TimeOf(word, ignored, ignored, ignored);
    }
    GDateTime* read = g_mime_utils_header_decode_date(prepared.c_str());
    if (!read) return false;
    MailDate result;
    result.year = g_date_time_get_year(read);
    result.month = g_date_time_get_month(read);
    result.day = g_date_time_get_day_of_month(read);
    result.hour = g_date_time_get_hour(read);
    result.minute = g_date_time_get_minute(read);
    result.second = g_date_time_get_second(read);
    result.zoneMinutes = static_cast<int>(g_date_time_get_utc_offset(read) / G_TIME_SPAN_MINUTE);
    g_date_time_unref(read);
    bool dayWritten = false, yearWritten = false;
    for (const std::string& word : words) {
        if (!AllDigits(word)) continue;
        dayWritten = dayWritten || (word.size() <= 2 && Number(word) == result.day);
        yearWritten = yearWritten || (word.size() == 4 && Number(word) == result.year);
    }
    if (!dayWritten || !yearWritten || result.month != MonthOf(words[monthWord]) || result.hour != hour ||
        result.minute != minute || result.second != second)
        return false;
    result.year -= yearShift;
    date = result;
    return true;
}

}  // namespace maillib
