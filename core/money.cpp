/*
 * Converts between typed amounts, whole cents and display texts. Money stays in integers
 * throughout, and sums or products that do not fit stop at the limits of int64_t instead of
 * wrapping. The checked parser tests the text against a pattern and then leaves the reading to the
 * tolerant one. The gross field chains the steps: read the net text, add the VAT, format the
 * result. Floating point is used only for byte sizes.
 */
#include "core/money.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "platform/gui/gui.h"
#include "platform/text/text.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Blanks that typed or pasted amounts carry: space, tab, no-break space, narrow no-break space.
const char* const kBlanks[] = {" ", "\t", "\xC2\xA0", "\xE2\x80\xAF"};
const std::string kEuro = "\xE2\x82\xAC";

bool StripPrefix(std::string& text, const std::string& prefix) {
    if (text.compare(0, prefix.size(), prefix) != 0) return false;
    text.erase(0, prefix.size());
    return true;
}

bool StripSuffix(std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    text.erase(text.size() - suffix.size());
    return true;
}

void TrimBlanks(std::string& text) {
    // Blanks of different kinds can follow each other in any order, so the passes repeat until one
    // removes nothing. When a prefix is stripped, the suffix of the same kind waits for the next
    // pass.
    for (bool again = true; again;) {
        again = false;
        for (const char* blank : kBlanks) again = StripPrefix(text, blank) || StripSuffix(text, blank) || again;
    }
}

int64_t SaturatedAdd(int64_t a, int64_t b) {
    int64_t sum;
    // A sum can only overflow when both operands have the same sign, so the sign of b tells which
    // limit was passed.
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMax : kMin;
    return sum;
}

int64_t SaturatedTimes100(int64_t a) {
    int64_t product;
    if (__builtin_mul_overflow(a, int64_t{100}, &product)) return a > 0 ? kMax : kMin;
    return product;
}

}  // namespace

int64_t ParseMoney(const std::string& input) {
    std::string text = input;
    TrimBlanks(text);
    if (StripSuffix(text, kEuro)) TrimBlanks(text);
    if (StripPrefix(text, kEuro)) TrimBlanks(text);
    if (text.empty() || text == "0") return 0;

    bool negative = false;
    // The sign is taken off here and applied to the finished sum, so "-0,50" gives -50 although
    // its whole part is 0.
    if (text[0] == '-') {
        negative = true;
        text.erase(0, 1);
        TrimBlanks(text);
    }

    // Byte offsets of the characters, so that the two places are counted in characters.
    std::vector<size_t> starts;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and start none.
    for (size_t i = 0; i < text.size(); ++i)
        if (((unsigned char)text[i] & 0xC0) != 0x80) starts.push_back(i);
    const size_t count = starts.size();
    auto placeOf = [&](size_t fromEnd) -> size_t { return count >= fromEnd ? count - fromEnd : 0; };
    auto isSeparator = [&](size_t place) {
        if (place >= count) return false;
        const char c = text[starts[place]];
        return c == ',' || c == '.';
    };
    auto charsFrom = [&](size_t place) { return place < count ? text.substr(starts[place]) : std::string(); };
    auto charsBefore = [&](size_t place) { return place < count ? text.substr(0, starts[place]) : text; };

    std::string whole = text;
    std::string cents = "00";
    const size_t thirdLast = placeOf(3);
    const size_t secondLast = placeOf(2);
    // Two cent digits: "12,34" splits into "12" and "34". In "1.234" neither tested place holds a
    // separator, so it is read as 1234 euros.
    if (isSeparator(thirdLast)) {
        whole = charsBefore(thirdLast);
        cents = charsFrom(count >= 2 ? count - 2 : 0);
    }
    // One cent digit, padded with a zero below: "1.234,5" gives "1.234" and "50", so 123450. This
    // test runs second and wins if both places hold a separator.
    if (isSeparator(secondLast)) {
        whole = charsBefore(secondLast);
        cents = charsFrom(count >= 1 ? count - 1 : 0);
    }
    while (CharCount(cents) < 2) cents += '0';

    std::string digits;
    for (char c : whole)
        if (c != '.') digits += c;

    int64_t result = SaturatedAdd(SaturatedTimes100(TextToInt(digits)), TextToInt(cents));
    // The smallest value has no positive counterpart, so it becomes the largest.
    if (negative) result = result == kMin ? kMax : -result;
    return result;
}

bool ParseMoneyChecked(const std::string& input, int64_t& cents) {
    std::string text = input;
    TrimBlanks(text);
    if (StripSuffix(text, kEuro)) TrimBlanks(text);
    if (StripPrefix(text, kEuro)) TrimBlanks(text);
    if (text.empty()) {
        cents = 0;
        return true;
    }
    // Both forms allow at most 15 euro digits, grouped ones as 3 + 4 × 3. Times 100 that still
    // fits into int64_t, so the parser does not reach its limits for a matching text.
    static const std::regex kAmount(R"(-?(\d{1,15}|\d{1,3}(\.\d{3}){1,4})([.,]\d{1,2})?)");
    // The whole text must match; on failure cents keeps the caller's value.
    if (!std::regex_match(text, kAmount)) return false;
    cents = ParseMoney(text);
    return true;
}

void AppendMoney(std::string& text, int64_t cents) {
    const bool negative = cents < 0;
    const uint64_t value = negative ? 0 - (uint64_t)cents : (uint64_t)cents;
    // Written once into one string: reports format hundreds of thousands of amounts.
    char digits[24] = {'0', '0', '0'};
    const size_t written = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    size_t count = written;
    if (count < 3) {   // 5 -> "005" -> "0,05"
        // Source and target overlap, so the digits are copied from the back: "12" moves one place
        // right and becomes "012", printed as "0,12".
        std::copy_backward(digits, digits + count, digits + 3);
        std::fill(digits, digits + 3 - count, '0');
        count = 3;
    }
    if (negative) text += '-';
    text.append(digits, count - 2);
    text += ',';
    text.append(digits + count - 2, 2);
}

std::string FormatMoney(int64_t cents) {
    std::string text;
    AppendMoney(text, cents);
    return text;
}

int64_t VatFromNet(int64_t netCents, int64_t ratePercent) {
    if (ratePercent < 1) return 0;
    // Integer cents, halves away from zero; 128-bit so that no product overflows.
    const __int128 product = (__int128)netCents * ratePercent;
    const __int128 magnitude = product < 0 ? -product : product;
    // Rounds the magnitude and restores the sign afterwards, so both signs round alike: 250 cents
    // at 19 percent give 4750, then 4800 / 100 = 48, and -250 gives -48.
    __int128 share = (magnitude + 50) / 100;
    if (product < 0) share = -share;
    if (share > kMax) return kMax;
    if (share < kMin) return kMin;
    return (int64_t)share;
}

int64_t GrossFromNet(int64_t netCents, int64_t ratePercent) {
    return SaturatedAdd(netCents, VatFromNet(netCents, ratePercent));
}

void UpdateBruttoField(int netGadget, int vatGadget, int targetGadget) {
    // Trimmed as the SQL text helper reads gadgets; quotes are no part of amounts or rates.
    std::string net = gui::GetGadgetText(netGadget);
    std::string vat = gui::GetGadgetText(vatGadget);
    TrimBlanks(net);
    TrimBlanks(vat);
    // Tested after trimming, so a field holding only blanks also clears the target.
    if (net.empty()) {
        gui::SetGadgetText(targetGadget, "");
        return;
    }
    const int64_t cents = ParseMoney(net);
    // Unreadable net text also reads as 0 and ends here.
    if (cents == 0) {
        gui::SetGadgetText(targetGadget, "0,00 €");
        return;
    }
    gui::SetGadgetText(targetGadget, FormatMoney(GrossFromNet(cents, TextToInt(vat))) + " €");
}

std::string FormatByteSize(int64_t bytes) {
    // Negative counts also leave here, printed as plain bytes.
    if (bytes < 1024) return std::to_string(bytes) + " B";
    double quotient;
    const char* unit;
    if (bytes < 1048576) {
        // Units step by 1024, so 1536 bytes give 1.5 and print as "1.500 kB".
        quotient = (double)bytes / 1024.0;
        unit = " kB";
    } else if (bytes < 1073741824) {
        quotient = (double)bytes / 1048576.0;
        unit = " MB";
    } else {
        quotient = (double)bytes / 1073741824.0;
        unit = " GB";
    }
    return txt::FormatFixed(quotient, 3) + unit;
}
