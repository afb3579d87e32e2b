/*
 * Changes the case of UTF-8 text, builds and cuts it, and converts between doubles and text.
 * Unicode work goes through QString, while numbers use std::to_chars and std::from_chars, which
 * ignore the locale. The functions share no state.
 */
#include "platform/text/text.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace txt {

std::string Lower(const std::string& utf8) {
    // Plain ASCII, the usual case of searched fields, needs no conversion.
    std::string lower = utf8;
    for (char& c : lower) {
        // The half-converted copy is dropped and the untouched original goes to Qt.
        if (static_cast<unsigned char>(c) >= 0x80) return QString::fromStdString(utf8).toLower().toStdString();
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string Upper(const std::string& utf8) { return QString::fromStdString(utf8).toUpper().toStdString(); }

std::string FromCodePoint(int codePoint) {
    // D800 to DFFF are halves of UTF-16 pairs, not characters.
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return "";
    const char32_t c = (char32_t)codePoint;
    return QString::fromUcs4(&c, 1).toStdString();
}

namespace {

std::string Chars(double value, std::chars_format format, int precision) {
    // Room for the 309 digits of the largest double, the sign, the point and the decimals.
    char buffer[512];
    // to_chars writes no terminating zero, so the text is built from its end pointer.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    // The upper limit keeps the longest text, 1 + 309 + 1 + 100 = 411 characters, inside the
    // buffer of Chars.
    return Chars(value, std::chars_format::fixed, std::clamp(decimals, 0, 100));
}

std::string FormatShortest(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string FormatSignificant(double value, int digits) {
    return Chars(value, std::chars_format::general, std::clamp(digits, 1, 100));
}

double LeadingNumber(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    // from_chars takes a minus but no plus.
    if (at < text.size() && text[at] == '+' && (at + 1 == text.size() || text[at + 1] != '-')) ++at;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // "1e999" fails as out of range, while "inf" is parsed and only dropped by isfinite.
    return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

std::string Utf8Prefix(const std::string& utf8, size_t maxBytes) {
    if (utf8.size() <= maxBytes) return utf8;
    // utf8[end] is the first byte cut off. For "aä" (61 C3 A4) and 2 bytes it is A4, a
    // continuation byte, so end steps back to 1 and "a" remains.
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    return utf8.substr(0, end);
}

}  // namespace txt
