// Unicode text helpers for UTF-8 strings, so that the layers above the platform need no toolkit types.
#pragma once

#include <cstddef>
#include <string>

namespace txt {

// The text in lower case by the Unicode rules (Ä becomes ä).
std::string Lower(const std::string& utf8);
// The text in upper case by the Unicode rules (ö becomes Ö).
std::string Upper(const std::string& utf8);
// One code point as UTF-8; "" for a value that is no code point.
std::string FromCodePoint(int codePoint);
// At most maxBytes of the text, never ending inside a character.
std::string Utf8Prefix(const std::string& utf8, size_t maxBytes);

}  // namespace txt
