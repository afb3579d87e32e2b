// Charsets and encoded words. Texts are decoded as browsers and mail programs decode them, by the
// Encoding Standard's table of labels (GMime reads ISO-8859-1 as itself, and re-reads a whole text
// with one bad byte in a fallback charset). GMime's own decoder of encoded words joins the payloads of
// adjacent base64 words before decoding them, so that everything after a word ending in padding is
// lost, and its charset filter stops at the first sequence the charset does not allow: all of this is
// done here instead, with iconv doing the work of each charset.
#include "platform/mail/mime_text.h"

#include "platform/mail/mail_lib.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <gmime/gmime.h>

namespace maillib {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";   // U+FFFD

// How a decoder goes on after a sequence its charset does not allow.
enum class Recovery {
    Byte,          // U+FFFD, one byte skipped
    WindowsC1,     // a Windows code page: a byte 0x80-0x9F it leaves undefined is the C1 control of that value
    DoubleByte,    // a lead byte and a non-ASCII byte after it are skipped as one
    CodeUnit,      // UTF-16: the two bytes of the unit are skipped
};

// The decoders of the Encoding Standard, by the iconv charset that does the work. Unlabelled: a label
// that cannot be right for 8-bit bytes, read as text without a label is read.
enum class Decoder { Utf8, Iconv, Iso2022Jp, Unlabelled };

struct Encoding {
    Decoder decoder;
    const char* iconvName;
    Recovery recovery;
};

// The labels of the Encoding Standard, each line one encoding (its labels, blank-separated). Its
// "replacement" encoding (ISO-2022-KR, HZ, ISO-2022-CN), which a browser shows as one U+FFFD, is left
// to iconv under its own name: a mail program shows the text. Its "utf-16" (little-endian) stays
// iconv's UTF-16, which reads a text without a mark as big-endian, as RFC 2781 does.
struct LabelLine {
    Encoding encoding;
    const char* labels;
};
const LabelLine kLabels[] = {
    {{Decoder::Utf8, "UTF-8", Recovery::Byte}, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {{Decoder::Unlabelled, "", Recovery::Byte},
     "ansi_x3.4-1968 ansi_x3.4-1986 ascii cp367 csascii ibm367 iso-ir-6 iso646-us iso_646.irv:1991 us us-ascii"},
    {{Decoder::Iconv, "UTF-16LE", Recovery::CodeUnit}, "utf-16le"},
    {{Decoder::Iconv, "UTF-16BE", Recovery::CodeUnit}, "utf-16be"},
    {{Decoder::Iconv, "UTF-16", Recovery::CodeUnit}, "utf-16"},
    {{Decoder::Iconv, "IBM866", Recovery::Byte}, "866 cp866 csibm866 ibm866"},
    {{Decoder::Iconv, "ISO-8859-2", Recovery::Byte}, "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {{Decoder::Iconv, "ISO-8859-3", Recovery::Byte}, "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {{Decoder::Iconv, "ISO-8859-4", Recovery::Byte}, "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {{Decoder::Iconv, "ISO-8859-5", Recovery::Byte}, "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {{Decoder::Iconv, "ISO-8859-6", Recovery::Byte},
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i iso-ir-127 "
     "iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {{Decoder::Iconv, "ISO-8859-7", Recovery::Byte},
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {{Decoder::Iconv, "ISO-8859-8", Recovery::Byte},
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 iso_8859-8:1988 visual "
     "csiso88598i iso-8859-8-i logical"},
    {{Decoder::Iconv, "ISO-8859-10", Recovery::Byte}, "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {{Decoder::Iconv, "ISO-8859-13", Recovery::Byte}, "iso-8859-13 iso8859-13 iso885913"},
    {{Decoder::Iconv, "ISO-8859-14", Recovery::Byte}, "iso-8859-14 iso8859-14 iso885914"},
    {{Decoder::Iconv, "ISO-8859-15", Recovery::Byte}, "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {{Decoder::Iconv, "ISO-8859-16", Recovery::Byte}, "iso-8859-16"},
    {{Decoder::Iconv, "KOI8-R", Recovery::Byte}, "cskoi8r koi koi8 koi8-r koi8_r"},
    {{Decoder::Iconv, "KOI8-U", Recovery::Byte}, "koi8-ru koi8-u"},
    {{Decoder::Iconv, "MACINTOSH", Recovery::Byte}, "csmacintosh mac macintosh x-mac-roman"},
    {{Decoder::Iconv, "MAC-CYRILLIC", Recovery::Byte}, "x-mac-cyrillic x-mac-ukrainian"},
    {{Decoder::Iconv, "CP874", Recovery::WindowsC1}, "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {{Decoder::Iconv, "CP1250", Recovery::WindowsC1}, "cp1250 windows-1250 x-cp1250"},
    {{Decoder::Iconv, "CP1251", Recovery::WindowsC1}, "cp1251 windows-1251 x-cp1251"},
    {{Decoder::Iconv, "CP1252", Recovery::WindowsC1},
     "cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 "
     "windows-1252 x-cp1252"},
    {{Decoder::Iconv, "CP1253", Recovery::WindowsC1}, "cp1253 windows-1253 x-cp1253"},
    {{Decoder::Iconv, "CP1254", Recovery::WindowsC1},
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 windows-1254 x-cp1254"},
    {{Decoder::Iconv, "CP1255", Recovery::WindowsC1}, "cp1255 windows-1255 x-cp1255"},
    {{Decoder::Iconv, "CP1256", Recovery::WindowsC1}, "cp1256 windows-1256 x-cp1256"},
    {{Decoder::Iconv, "CP1257", Recovery::WindowsC1}, "cp1257 windows-1257 x-cp1257"},
    {{Decoder::Iconv, "CP1258", Recovery::WindowsC1}, "cp1258 windows-1258 x-cp1258"},
    {{Decoder::Iconv, "GB18030", Recovery::DoubleByte},
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk gb18030"},
    {{Decoder::Iconv, "BIG5-HKSCS", Recovery::DoubleByte}, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {{Decoder::Iconv, "EUC-JP-MS", Recovery::DoubleByte}, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {{Decoder::Iso2022Jp, "CP932", Recovery::DoubleByte}, "csiso2022jp iso-2022-jp"},
    {{Decoder::Iconv, "CP932", Recovery::DoubleByte}, "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {{Decoder::Iconv, "CP949", Recovery::DoubleByte},
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
};

const Encoding kWindows1252 = {Decoder::Iconv, "CP1252", Recovery::WindowsC1};

// The encoding a label names (ASCII case and blanks around it do not count), null for a label the
// table does not hold.
const Encoding* EncodingOfLabel(const std::string& label) {
    static const std::unordered_map<std::string, const Encoding*> byLabel = [] {
        std::unordered_map<std::string, const Encoding*> map;
        for (const LabelLine& line : kLabels) {
            const std::string labels = line.labels;
            for (size_t at = 0; at < labels.size();) {
                size_t end = labels.find(' ', at);
                if (end == std::string::npos) end = labels.size();
                map.emplace(labels.substr(at, end - at), &line.encoding);
                at = end + 1;
            }
        }
        return map;
    }();
    const size_t first = label.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return nullptr;
    const std::string key = AsciiLower(label.substr(first, label.find_last_not_of(" \t\r\n") - first + 1));
    const auto it = byLabel.find(key);
    return it == byLabel.end() ? nullptr : it->second;
}

struct Converter {
    iconv_t cd;
    explicit Converter(const char* charset) : cd(g_mime_iconv_open("UTF-8", charset)) {}
    ~Converter() {
        if (Open()) g_mime_iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Open() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// Whether a byte starts a two-byte sequence of the charset (Shift_JIS has single-byte katakana
// between its lead ranges).
bool IsLeadByte(const char* iconvName, unsigned char byte) {
    if (std::strcmp(iconvName, "CP932") == 0) return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    return byte >= 0x81 && byte <= 0xFE;
}

// The bytes run through the converter to their end. A sequence the charset does not allow becomes
// U+FFFD (or, for the holes of a Windows code page, the C1 control of the byte's value) and the
// conversion goes on after it; an incomplete sequence at the end becomes one U+FFFD. After a broken
// sequence the converter is set back to its initial state (a shift state of UTF-7 or ISO-2022 is a
// guess then), which first writes out the letter glibc holds back while it waits for a combining
// mark (Windows-1255, -1258): that letter comes before the broken sequence.
std::string Convert(Converter& converter, const Encoding& encoding, std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    char* in = bytes.data();
    size_t inLeft = bytes.size();
    char buffer[4096];
    bool flushed = false;
    while (!flushed) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        // With the input used up, one more call writes what a stateful charset still holds.
        const bool flushing = inLeft == 0;
        const size_t result = flushing ? iconv(converter.cd, nullptr, nullptr, &outPtr, &outLeft)
                                       : iconv(converter.cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (result != static_cast<size_t>(-1)) {
            flushed = flushing;
            continue;
        }
        if (error == E2BIG) continue;
        outPtr = buffer;
        outLeft = sizeof buffer;
        iconv(converter.cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (error == EILSEQ && inLeft > 0) {
            const auto byte = static_cast<unsigned char>(*in);
            size_t skipped = 1;
            if (encoding.recovery == Recovery::WindowsC1 && byte >= 0x80 && byte <= 0x9F) {
                out += '\xC2';
                out += static_cast<char>(byte);
            } else {
                out += kReplacement;
                if (encoding.recovery == Recovery::DoubleByte && inLeft >= 2 && IsLeadByte(encoding.iconvName, byte) &&
                    static_cast<unsigned char>(in[1]) >= 0x80)
                    skipped = 2;
                if (encoding.recovery == Recovery::CodeUnit && inLeft >= 2) skipped = 2;
            }
            in += skipped;
            inLeft -= skipped;
        } else {   // EINVAL: cut short at the end; anything else: nothing more to read
            out += kReplacement;
            inLeft = 0;
        }
    }
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    if (g_utf8_validate_len(out.data(), out.size(), nullptr)) return out;
    char* valid = g_utf8_make_valid(out.data(), static_cast<gssize>(out.size()));
    std::string result = valid ? valid : "";
    g_free(valid);
    return result;
}

// UTF-8 as the Encoding Standard decodes it: every valid sequence kept, one U+FFFD for each maximal
// part of an ill-formed one (a lead byte with the continuation bytes that may follow it). NUL bytes
// are dropped: they have no place in a mail's text.
std::string Utf8Decoded(std::string bytes) {
    if (g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) return bytes;
    std::string out;
    out.reserve(bytes.size() + 16);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    for (size_t at = 0; at < size;) {
        const char* invalid = nullptr;
        if (g_utf8_validate_len(bytes.data() + at, size - at, &invalid)) {
            out.append(bytes, at, std::string::npos);
            break;
        }
        const size_t valid = static_cast<size_t>(invalid - (bytes.data() + at));
        out.append(bytes, at, valid);
        at += valid;
        const unsigned char lead = data[at];
        size_t needed = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        size_t taken = 1;
        for (; needed > 0 && at + taken < size; --needed, ++taken) {
            if (data[at + taken] < low || data[at + taken] > high) break;
            low = 0x80;
            high = 0xBF;
        }
        if (lead != 0) out += kReplacement;
        at += taken;
    }
    return out;
}

// ISO-2022-JP as the Encoding Standard decodes it, with its index of JIS X 0208 (the NEC and IBM
// extensions included), which is the one of Windows' Shift_JIS: each two-byte character is looked up
// there. A pair that names no character is skipped whole. An escape sequence right after another one
// is U+FFFD (the standard's output flag): together they would hide what lies between them.
std::string Iso2022JpDecoded(const std::string& bytes) {
    enum class Mode { Ascii, Roman, Katakana, TwoByte };
    Converter shiftJis("CP932");
    std::string out;
    out.reserve(bytes.size() * 2);
    Mode mode = Mode::Ascii;
    bool afterEscape = false;
    const std::string_view text(bytes);
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == 0x1B) {
            const std::string_view escape = text.substr(at + 1, 2);
            const bool known = escape == "(B" || escape == "(J" || escape == "(I" || escape == "$@" || escape == "$B";
            if (known) {
                mode = escape == "(B" ? Mode::Ascii : escape == "(J" ? Mode::Roman : escape == "(I" ? Mode::Katakana : Mode::TwoByte;
                at += 3;
                if (afterEscape) out += kReplacement;
                afterEscape = true;
            } else {   // the bytes after it are read again in the current mode
                out += kReplacement;
                ++at;
                afterEscape = false;
            }
            continue;
        }
        ++at;
        afterEscape = false;
        if (byte == 0x0E || byte == 0x0F || byte > 0x7F) {
            out += kReplacement;
        } else if (mode == Mode::Ascii || (mode == Mode::Roman && byte != 0x5C && byte != 0x7E)) {
            if (byte != 0) out += static_cast<char>(byte);
        } else if (mode == Mode::Roman) {
            out += byte == 0x5C ? "\u00A5" : "\u203E";
        } else if (mode == Mode::Katakana && byte >= 0x21 && byte <= 0x5F) {
            char katakana[6];
            out.append(katakana, static_cast<size_t>(g_unichar_to_utf8(0xFF61 + byte - 0x21, katakana)));
        } else if (mode == Mode::Katakana || byte < 0x21 || byte > 0x7E) {
            out += kReplacement;
        } else {
            // A trail byte outside 0x21-0x7E is lost with its lead; an escape is read as one.
            const auto trail = at < text.size() ? static_cast<unsigned char>(text[at]) : 0x1B;
            if (trail != 0x1B) ++at;
            char decoded[8];
            size_t length = 0;
            if (trail >= 0x21 && trail <= 0x7E && shiftJis.Open()) {
                const unsigned pointer = (byte - 0x21u) * 94u + (trail - 0x21u);
                const unsigned leadIndex = pointer / 188, trailIndex = pointer % 188;
                char pair[2] = {static_cast<char>(leadIndex + (leadIndex < 0x1F ? 0x81 : 0xC1)),
                                static_cast<char>(trailIndex + (trailIndex < 0x3F ? 0x40 : 0x41))};
                char* in = pair;
                size_t inLeft = sizeof pair;
                char* outPtr = decoded;
                size_t outLeft = sizeof decoded;
                if (iconv(shiftJis.cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
                    length = static_cast<size_t>(outPtr - decoded);
            }
            if (length > 0) out.append(decoded, length);
            else out += kReplacement;
        }
    }
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsIso2022Jp(const std::string& label) {
    const Encoding* encoding = EncodingOfLabel(label);
    return encoding && encoding->decoder == Decoder::Iso2022Jp;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One encoded word "=?charset?B|Q?text?=" found in a header value.
struct EncodedWord {
    size_t begin = 0;
    size_t end = 0;   // past "?="
    std::string charset;
    std::string bytes;
};

// The word starting at raw[at] ("=?"), false when there is none. Neither charset nor text hold a blank
// or a '?', so that the search stops at the next one.
bool ReadWord(const std::string& raw, size_t at, EncodedWord& word) {
    const size_t charsetEnd = raw.find('?', at + 2);
    if (charsetEnd == std::string::npos || charsetEnd == at + 2 || charsetEnd + 2 >= raw.size()) return false;
    const char encoding = raw[charsetEnd + 1];
    if (raw[charsetEnd + 2] != '?' || (encoding != 'B' && encoding != 'b' && encoding != 'Q' && encoding != 'q'))
        return false;
    const size_t textBegin = charsetEnd + 3;
    const size_t textEnd = raw.find('?', textBegin);
    if (textEnd == std::string::npos || textEnd + 1 >= raw.size() || raw[textEnd + 1] != '=') return false;
    for (size_t i = at + 2; i < textEnd; ++i)
        if (IsBlank(raw[i])) return false;
    word.begin = at;
    word.end = textEnd + 2;
    word.charset = raw.substr(at + 2, charsetEnd - at - 2);
    if (const size_t language = word.charset.find('*'); language != std::string::npos) word.charset.resize(language);   // RFC 2231
    word.bytes.clear();
    if (encoding == 'B' || encoding == 'b') {
        unsigned bits = 0;
        int count = 0;
        for (size_t i = textBegin; i < textEnd && raw[i] != '='; ++i) {
            const int value = Base64Value(raw[i]);
            if (value < 0) continue;
            bits = (bits << 6) | static_cast<unsigned>(value);
            count += 6;
            if (count >= 8) {
                count -= 8;
                word.bytes += static_cast<char>((bits >> count) & 0xFF);
            }
        }
    } else {
        for (size_t i = textBegin; i < textEnd; ++i) {
            const int high = raw[i] == '=' && i + 2 < textEnd ? HexValue(raw[i + 1]) : -1;
            const int low = high >= 0 ? HexValue(raw[i + 2]) : -1;
            if (low >= 0) {
                word.bytes += static_cast<char>(high * 16 + low);
                i += 2;
            } else {
                word.bytes += raw[i] == '_' ? ' ' : raw[i];
            }
        }
    }
    return true;
}

// The pieces of a header value: plain text between runs of encoded words, and each run's text in
// UTF-8. Words of a run are separated by blanks at most, which are dropped; the bytes of neighbours
// in the same charset are converted together, so that a character split between them stays whole.
// ISO-2022-JP words are converted one by one: each starts and ends in ASCII (RFC 1468), and joined,
// the escape that ends one and the one that starts the next would be read as a needless pair.
struct Piece {
    bool decoded = false;
    std::string text;
};

std::vector<Piece> Pieces(const std::string& raw) {
    std::vector<Piece> pieces;
    size_t plainFrom = 0;
    size_t at = raw.find("=?");
    EncodedWord word;
    while (at != std::string::npos) {
        if (!ReadWord(raw, at, word)) {
            at = raw.find("=?", at + 1);
            continue;
        }
        if (word.begin > plainFrom) pieces.push_back({false, raw.substr(plainFrom, word.begin - plainFrom)});
        std::string run;
        std::string charset = word.charset;
        std::string bytes = std::move(word.bytes);
        size_t next = word.end;
        for (;;) {
            size_t after = next;
            while (after < raw.size() && IsBlank(raw[after])) ++after;
            if (raw.compare(after, 2, "=?") != 0 || !ReadWord(raw, after, word)) break;
            if (g_ascii_strcasecmp(word.charset.c_str(), charset.c_str()) == 0 && !IsIso2022Jp(charset)) {
                bytes += word.bytes;
            } else {
                run += CharsetToUtf8(std::move(bytes), charset);
                charset = word.charset;
                bytes = std::move(word.bytes);
            }
            next = word.end;
        }
        run += CharsetToUtf8(std::move(bytes), charset);
        pieces.push_back({true, std::move(run)});
        plainFrom = next;
        at = raw.find("=?", next);
    }
    if (plainFrom < raw.size()) pieces.push_back({false, raw.substr(plainFrom)});
    return pieces;
}

std::string DecodeWords(const std::string& raw) {
    std::string text;
    for (Piece& piece : Pieces(raw)) text += piece.decoded ? piece.text : ValidUtf8(std::move(piece.text));
    return text;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The position of the next of the stop characters from at on outside quoted strings, or the end.
size_t SkipQuoted(const std::string& raw, size_t at, const char* stops) {
    bool quoted = false;
    for (; at < raw.size(); ++at) {
        const char c = raw[at];
        if (quoted && c == '\\') ++at;
        else if (c == '"') quoted = !quoted;
        else if (!quoted && std::strchr(stops, c) && c != '\0') return at;
    }
    return raw.size();
}

// A quoted string's text, its escapes undone; one never closed runs to the end.
std::string Unquoted(const std::string& quoted) {
    std::string text;
    for (size_t i = 1; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size()) text += quoted[++i];
        else if (quoted[i] == '"') break;
        else if (quoted[i] != '\r' && quoted[i] != '\n') text += quoted[i];
    }
    return text;
}

// Adds an RFC 2231 section's bytes: %xx undone when it is encoded; a first one starts with the
// charset and the language, each followed by a "'".
void AppendSection(bool encoded, const std::string& text, bool first, std::string& charset, std::string& bytes) {
    size_t from = 0;
    if (encoded && first) {
        const size_t charsetEnd = text.find('\'');
        const size_t languageEnd = charsetEnd == std::string::npos ? std::string::npos : text.find('\'', charsetEnd + 1);
        if (languageEnd != std::string::npos) {
            charset = text.substr(0, charsetEnd);
            from = languageEnd + 1;
        }
    }
    for (size_t i = from; i < text.size(); ++i) {
        const int high = encoded && text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
}

// Decodes bytes as the Encoding Standard's decode does: a byte-order mark at their start names the
// encoding and is dropped, else the label does, from the standard's table or iconv's own names (cp850,
// utf-7). false for bytes without a mark whose label names no charset known here, or US-ASCII.
bool DecodedByLabel(std::string& bytes, const std::string& label, std::string& text) {
    static const std::pair<std::string_view, const char*> kMarks[] = {
        {"\xEF\xBB\xBF", "utf-8"}, {"\xFF\xFE", "utf-16le"}, {"\xFE\xFF", "utf-16be"}};
    const Encoding* encoding = EncodingOfLabel(label);
    for (const auto& [mark, marked] : kMarks)
        if (std::string_view(bytes).substr(0, mark.size()) == mark) {
            bytes.erase(0, mark.size());
            encoding = EncodingOfLabel(marked);
            break;
        }
    if (encoding) {
        if (encoding->decoder == Decoder::Unlabelled) {
            return false;
        } else if (encoding->decoder == Decoder::Utf8) {
            text = Utf8Decoded(std::move(bytes));
        } else if (encoding->decoder == Decoder::Iso2022Jp) {
            text = Iso2022JpDecoded(bytes);
        } else {
            Converter converter(encoding->iconvName);
            text = converter.Open() ? Convert(converter, *encoding, bytes) : Utf8Decoded(std::move(bytes));
        }
        return true;
    }
    if (label.find_first_not_of(" \t\r\n") == std::string::npos) return false;
    Converter converter(label.c_str());
    if (!converter.Open()) return false;
    text = Convert(converter, Encoding{Decoder::Iconv, "", Recovery::Byte}, bytes);
    return true;
}

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The HTML standard's "get an attribute" of its prescan: the next attribute of a tag from at on, name
// in lower case; false at the tag's '>' or the end.
bool NextHtmlAttribute(std::string_view head, size_t& at, std::string& name, std::string& value) {
    name.clear();
    value.clear();
    while (at < head.size() && (IsHtmlSpace(head[at]) || head[at] == '/')) ++at;
    if (at >= head.size() || head[at] == '>') return false;
    for (; at < head.size(); ++at) {
        const char c = head[at];
        if (c == '=' && !name.empty()) break;
        if (IsHtmlSpace(c)) {
            while (at < head.size() && IsHtmlSpace(head[at])) ++at;
            if (at >= head.size() || head[at] != '=') return true;
            break;
        }
        if (c == '/' || c == '>') return true;
        name += g_ascii_tolower(c);
    }
    if (at >= head.size()) return true;
    ++at;   // the '='
    while (at < head.size() && IsHtmlSpace(head[at])) ++at;
    if (at >= head.size()) return true;
    if (head[at] == '"' || head[at] == '\'') {
        const char quote = head[at];
        const size_t end = head.find(quote, at + 1);
        const size_t stop = end == std::string_view::npos ? head.size() : end;
        for (size_t i = at + 1; i < stop; ++i) value += g_ascii_tolower(head[i]);
        at = end == std::string_view::npos ? head.size() : end + 1;
        return true;
    }
    if (head[at] == '>') return true;
    while (at < head.size() && !IsHtmlSpace(head[at]) && head[at] != '>') value += g_ascii_tolower(head[at++]);
    return true;
}

// The charset named in the value of a <meta http-equiv="content-type" content="...">, "" for none.
std::string CharsetOfContent(const std::string& content) {
    for (size_t at = 0;;) {
        at = content.find("charset", at);   // the value is in lower case already
        if (at == std::string::npos) return "";
        at += 7;
        while (at < content.size() && IsHtmlSpace(content[at])) ++at;
        if (at >= content.size() || content[at] != '=') continue;
        ++at;
        while (at < content.size() && IsHtmlSpace(content[at])) ++at;
        if (at >= content.size()) return "";
        if (content[at] == '"' || content[at] == '\'') {
            const size_t end = content.find(content[at], at + 1);
            return end == std::string::npos ? "" : content.substr(at + 1, end - at - 1);
        }
        size_t end = at;
        while (end < content.size() && !IsHtmlSpace(content[end]) && content[end] != ';') ++end;
        return content.substr(at, end - at);
    }
}

}  // namespace

std::string CharsetToUtf8(std::string bytes, const std::string& charset) {
    std::string text;
    return DecodedByLabel(bytes, charset, text) ? text : ValidUtf8(std::move(bytes));
}

std::string ValidUtf8(std::string text) {
    if (g_utf8_validate_len(text.data(), text.size(), nullptr)) return text;
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    if (g_utf8_validate_len(text.data(), text.size(), nullptr)) return text;
    Converter converter(kWindows1252.iconvName);
    if (!converter.Open()) return Utf8Decoded(std::move(text));
    return Convert(converter, kWindows1252, text);
}

std::string BodyText(std::string bytes, const std::string& charset, bool html) {
    std::string text;
    if (DecodedByLabel(bytes, charset, text)) return text;
    if (html) {
        const std::string named = HtmlMetaCharset(bytes);
        if (!named.empty()) return CharsetToUtf8(std::move(bytes), named);
    }
    return ValidUtf8(std::move(bytes));
}

std::string HtmlMetaCharset(std::string_view html) {
    const std::string_view head = html.substr(0, 1024);
    for (size_t at = 0; at < head.size();) {
        if (head.compare(at, 4, "<!--") == 0) {
            const size_t end = head.find("-->", at + 2);
            if (end == std::string_view::npos) break;
            at = end + 3;
        } else if (head[at] == '<' && at + 5 < head.size() && g_ascii_strncasecmp(head.data() + at + 1, "meta", 4) == 0 &&
                   (IsHtmlSpace(head[at + 5]) || head[at + 5] == '/')) {
            at += 6;
            std::string charset;
            bool gotPragma = false;
            int needPragma = -1;   // unknown, no, yes
            std::vector<std::string> seen;
            std::string name, value;
            while (NextHtmlAttribute(head, at, name, value)) {
                if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
                seen.push_back(name);
                if (name == "http-equiv") {
                    gotPragma = gotPragma || AsciiLower(value) == "content-type";
                } else if (name == "content" && charset.empty()) {
                    charset = CharsetOfContent(value);
                    if (!charset.empty()) needPragma = 1;
                } else if (name == "charset") {
                    charset = value;
                    needPragma = 0;
                }
            }
            if (needPragma < 0 || (needPragma == 1 && !gotPragma)) continue;
            const std::string label = AsciiLower(Trimmed(charset));
            if (label.compare(0, 6, "utf-16") == 0) return "utf-8";
            if (label == "x-user-defined") return "windows-1252";
            if (EncodingOfLabel(label)) return label;
        } else if (head[at] == '<' && at + 1 < head.size() &&
                   (g_ascii_isalpha(head[at + 1]) || (head[at + 1] == '/' && at + 2 < head.size() && g_ascii_isalpha(head[at + 2])))) {
            // Another tag: its attributes are read past, so that a '>' inside a quoted value ends nothing.
            while (at < head.size() && !IsHtmlSpace(head[at]) && head[at] != '>') ++at;
            std::string name, value;
            while (NextHtmlAttribute(head, at, name, value)) {
            }
        } else if (head.compare(at, 2, "<!") == 0 || head.compare(at, 2, "</") == 0 || head.compare(at, 2, "<?") == 0) {
            const size_t end = head.find('>', at + 2);
            if (end == std::string_view::npos) break;
            at = end + 1;
        } else {
            ++at;
        }
    }
    return "";
}

std::string HeaderText(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += ' ';   // U+0080 to U+009F
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string DecodeHeaderText(const std::string& raw) {
    std::string unfolded;
    unfolded.reserve(raw.size());
    for (char c : raw)
        if (c != '\r' && c != '\n') unfolded += c;
    return HeaderText(DecodeWords(unfolded));
}

bool ParameterValue(const std::string& raw, const std::string& name, std::string& value) {
    const std::string wanted = AsciiLower(name);
    std::string plain;
    bool hasPlain = false;
    std::string extended;   // name*=charset'language'%xx
    bool hasExtended = false;
    std::map<int, std::pair<bool, std::string>> sections;   // name*N[*]: encoded?, text
    size_t at = SkipQuoted(raw, 0, ";");   // past the type
    while (at < raw.size()) {
        ++at;   // the ';'
        const size_t equals = SkipQuoted(raw, at, "=;");
        const std::string attribute = AsciiLower(Trimmed(raw.substr(at, equals - at)));
        if (equals == raw.size() || raw[equals] != '=') {   // no value
            at = equals;
            continue;
        }
        const size_t end = SkipQuoted(raw, equals + 1, ";");
        std::string text = Trimmed(raw.substr(equals + 1, end - equals - 1));
        at = end;
        if (text.size() >= 2 && text.front() == '"') text = Unquoted(text);
        if (attribute == wanted) {
            plain = std::move(text);
            hasPlain = true;
        } else if (attribute == wanted + "*") {
            extended = std::move(text);
            hasExtended = true;
        } else if (attribute.compare(0, wanted.size() + 1, wanted + "*") == 0) {
            std::string index = attribute.substr(wanted.size() + 1);
            const bool encoded = !index.empty() && index.back() == '*';
            if (encoded) index.pop_back();
            int number = -1;
            const auto [stop, error] = std::from_chars(index.data(), index.data() + index.size(), number);
            if (error == std::errc() && stop == index.data() + index.size() && number >= 0)
                sections.emplace(number, std::make_pair(encoded, std::move(text)));
        }
    }
    if (hasExtended || sections.count(0)) {
        // The charset comes before the first section's text; sections without '*' are taken as they are.
        std::string charset;
        std::string bytes;
        bool first = true;
        int expected = 0;
        for (auto& [number, section] : sections) {
            if (hasExtended || number != expected++) break;
            AppendSection(section.first, section.second, first, charset, bytes);
            first = false;
        }
        if (hasExtended) AppendSection(true, extended, true, charset, bytes);
        value = HeaderText(CharsetToUtf8(std::move(bytes), charset));
        return true;
    }
    if (!hasPlain) return false;
    value = HeaderText(DecodeWords(plain));
    return true;
}

std::string JoinEncodedWords(const std::string& raw) {
    if (raw.find("=?") == std::string::npos) return raw;
    std::string joined;
    joined.reserve(raw.size());
    for (const Piece& piece : Pieces(raw)) {
        if (!piece.decoded) {
            joined += piece.text;
        } else if (!piece.text.empty()) {
            gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(piece.text.data()), piece.text.size());
            joined += "=?UTF-8?B?";
            joined += encoded;
            joined += "?=";
            g_free(encoded);
        }
    }
    return joined;
}

std::string AsciiLower(std::string text) {
    for (char& c : text) c = g_ascii_tolower(c);
    return text;
}

}  // namespace maillib
