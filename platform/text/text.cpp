#include "platform/text/text.h"

#include <QString>

namespace txt {

std::string Lower(const std::string& utf8) { return QString::fromStdString(utf8).toLower().toStdString(); }

std::string FromCodePoint(int codePoint) {
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return "";
    const char32_t c = (char32_t)codePoint;
    return QString::fromUcs4(&c, 1).toStdString();
}

std::vector<uint16_t> Utf16Units(const std::string& utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::vector<uint16_t> units;
    units.reserve(static_cast<size_t>(text.size()));
    for (QChar unit : text) units.push_back(unit.unicode());
    return units;
}

}  // namespace txt
