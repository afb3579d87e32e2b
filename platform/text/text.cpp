#include "platform/text/text.h"

#include <QString>

namespace txt {

std::string Lower(const std::string& utf8) { return QString::fromStdString(utf8).toLower().toStdString(); }

std::string FromCodePoint(int codePoint) {
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return "";
    const char32_t c = (char32_t)codePoint;
    return QString::fromUcs4(&c, 1).toStdString();
}

}  // namespace txt
