// Modified UTF-7 of IMAP folder names: printable ASCII stands for itself ("&" as "&-"), everything
// else is UTF-16 in a base64 variant ("," for "/") between "&" and "-".
#include "platform/mail/mail_lib.h"
#include "platform/text/text.h"

namespace maillib {

namespace {

// Converts folder names between UTF-8 and the form IMAP sends. FolderToWire splits the name into
// code points, collects those outside printable ASCII as UTF-16 units in pending, and has
// FlushBase64 write each such stretch as one "&...-" section. FolderFromWire goes the other way,
// gathering 6 bits per character until a 16-bit unit is complete. AlphabetIndex must stay the
// exact inverse of kAlphabet, or names would not survive the round trip.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";

int AlphabetIndex(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == ',') return 63;
    return -1;
}

// Code points of a UTF-8 text; a broken byte stands for itself.
std::u32string Decode(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        // The lead byte tells how many bytes follow, and each adds 6 bits: E2 82 AC gives 2, then
        // 0x82, then 0x20AC.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        if (extra && i + extra >= utf8.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    out += txt::FromCodePoint(static_cast<int>(cp));
}

void FlushBase64(std::string& out, std::u16string& pending) {
    if (pending.empty()) return;
    out += '&';
    unsigned bits = 0, count = 0;
    for (char16_t unit : pending) {
        // At most 4 bits are left over from the unit before, so the bits still needed fit easily;
        // older ones above them are masked off on output.
        bits = (bits << 16) | unit;
        count += 16;
        while (count >= 6) {
            count -= 6;
            out += kAlphabet[(bits >> count) & 0x3F];
        }
    }
    // Pads the last character with zero bits: U+00E4 gives A, O and the remaining bits 0100, which
    // become 010000 = Q, so "&AOQ-".
    if (count > 0) out += kAlphabet[(bits << (6 - count)) & 0x3F];
    out += '-';
    pending.clear();
}

}  // namespace

std::string FolderToWire(const std::string& utf8) {
    std::string out;
    std::u16string pending;
    for (char32_t cp : Decode(utf8)) {
        if (cp >= 0x20 && cp <= 0x7E) {
            // Pending units must go out before this character, or the order of the name would
            // change.
            FlushBase64(out, pending);
            out += cp == '&' ? std::string("&-") : std::string(1, static_cast<char>(cp));
        } else if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
            cp -= 0x10000;
            pending.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            pending.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            pending.push_back(static_cast<char16_t>(cp));
        }
    }
    // A name may end in non-ASCII characters, which are still pending here.
    FlushBase64(out, pending);
    return out;
}

std::string FolderFromWire(const std::string& wire) {
    std::string out;
    for (size_t i = 0; i < wire.size(); ++i) {
        if (wire[i] != '&') {
            out += wire[i];
            continue;
        }
        size_t end = wire.find('-', i + 1);
        if (end == std::string::npos) {   // not ours to judge: keep it as sent
            out += wire.substr(i);
            break;
        }
        // An empty section, "&-", is the escaped ampersand.
        if (end == i + 1) {
            out += '&';
            i = end;
            continue;
        }
        unsigned bits = 0, count = 0;
        char16_t high = 0;
        for (size_t k = i + 1; k < end; ++k) {
            int v = AlphabetIndex(wire[k]);
            if (v < 0) continue;
            bits = (bits << 6) | static_cast<unsigned>(v);
            count += 6;
            // Bits that do not fill a unit by the end of the section are padding and are dropped:
            // "AOQ" has 18 bits, giving 0x00E4 and 2 to spare.
            if (count >= 16) {
                count -= 16;
                char16_t unit = static_cast<char16_t>((bits >> count) & 0xFFFF);
                // A high surrogate is held back until its low half arrives; D83D with DE00 makes
                // 0x1F600 again.
                if (unit >= 0xD800 && unit < 0xDC00) high = unit;
                else if (unit >= 0xDC00 && unit < 0xE000 && high) {
                    AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                    high = 0;
                } else AppendUtf8(out, unit);
            }
        }
        i = end;
    }
    return out;
}

}  // namespace maillib
