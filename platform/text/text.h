// Unicode text helpers for UTF-8 strings, so that the layers above the platform need no toolkit types,
// and numbers as text independent of the process locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace txt {

// The text in lower case by the Unicode rules (Ä becomes ä).
std::string Lower(const std::string& utf8);
// The text in upper case by the Unicode rules (ö becomes Ö).
std::string Upper(const std::string& utf8);
// One code point as UTF-8; "" for a value that is no code point.
std::string FromCodePoint(int codePoint);
// At most maxBytes of the text, never ending inside a character.
std::string Utf8Prefix(const std::string& utf8, size_t maxBytes);

// Numbers in files, PDFs, SQL text, placeholders, settings and protocols: always with a point. The
// C library's conversions follow the process locale, which the toolkit takes from the desktop, and
// a German desktop wants "2,5"; these never look at it.

// The value with exactly that many decimals, rounded as printf rounds: (1.5, 3) -> "1.500".
std::string FormatFixed(double value, int decimals);
// The shortest text that reads back as the same value: 595.28 -> "595.28", 2.0 -> "2".
std::string FormatShortest(double value);
// As printf's "%.<digits>g": (0.1 + 0.2, 15) -> "0.3", (1e20, 15) -> "1e+20".
std::string FormatSignificant(double value, int digits);
// The decimal number at the start of the text, read as strtod reads it in the C locale: blanks
// before it skipped, an optional sign, a point, an exponent; reading stops at the first character
// that does not belong ("2.5 %" -> 2.5, "2,5" -> 2). 0 when no finite number starts the text.
double LeadingNumber(std::string_view text);

}  // namespace txt
