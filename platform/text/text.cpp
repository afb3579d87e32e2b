#include "platform/text/text.h"

#include <QString>

namespace txt {

std::string Lower(const std::string& utf8) {
    // Plain ASCII, the usual case of searched fields, needs no conversion.
    std::string lower = utf8;
    for (char& c : lower) {
        if (static_cast<unsigned char>(c) >= 0x80) return QString::fromStdString(utf8).toLower().toStdString();
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string Upper(const std::string& utf8) { return QString::fromStdString(utf8).toUpper().toStdString(); }

std::string FromCodePoint(int codePoint) {
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return "";
    const char32_t c = (char32_t)codePoint;
    return QString::fromUcs4(&c, 1).toStdString();
}

std::string Utf8Prefix(const std::string& utf8, size_t maxBytes) {
    if (utf8.size() <= maxBytes) return utf8;
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    return utf8.substr(0, end);
}

}  // namespace txt
