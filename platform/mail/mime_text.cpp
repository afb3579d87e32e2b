// Charsets and encoded words. GMime's own decoder joins the payloads of adjacent base64 words before
// decoding them, so that everything after a word ending in padding is lost, and its charset filter
// stops at the first sequence the charset does not allow: both are done here instead.
#include "platform/mail/mime_text.h"

#include "platform/mail/mail_lib.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <vector>

#include <gmime/gmime.h>

namespace maillib {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";   // U+FFFD

bool IsUtf8OrAscii(const std::string& charset) {
    const char* canonical = g_mime_charset_canon_name(charset.c_str());
    if (!canonical) return false;
    return g_ascii_strcasecmp(canonical, "utf-8") == 0 || g_ascii_strcasecmp(canonical, "us-ascii") == 0 ||
           g_ascii_strcasecmp(canonical, "ascii") == 0;
}

struct Converter {
    iconv_t cd;
    explicit Converter(const std::string& charset) : cd(g_mime_iconv_open("UTF-8", charset.c_str())) {}
    ~Converter() {
        if (Open()) g_mime_iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Open() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// The bytes run through the converter to their end: U+FFFD for each byte that starts no sequence
// the charset allows, one for an incomplete sequence at the end.
std::string Convert(Converter& converter, std::string& bytes) {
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
        out += kReplacement;
        if (error == EILSEQ && inLeft > 0) {
            ++in;
            --inLeft;
        } else {   // EINVAL: cut short at the end; anything else: nothing more to read
            inLeft = 0;
        }
        // Back to the initial state: after a broken sequence a shift state (UTF-7, ISO-2022) is a guess.
        iconv(converter.cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    if (g_utf8_validate_len(out.data(), out.size(), nullptr)) return out;
    char* valid = g_utf8_make_valid(out.data(), static_cast<gssize>(out.size()));
    std::string result = valid ? valid : "";
    g_free(valid);
    return result;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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
            if (g_ascii_strcasecmp(word.charset.c_str(), charset.c_str()) == 0) {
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

}  // namespace

std::string CharsetToUtf8(std::string bytes, const std::string& charset) {
    if (charset.empty() || IsUtf8OrAscii(charset)) return ValidUtf8(std::move(bytes));
    Converter converter(charset);
    if (!converter.Open()) return ValidUtf8(std::move(bytes));
    return Convert(converter, bytes);
}

std::string DecodeHeaderText(const std::string& raw) {
    std::string unfolded;
    unfolded.reserve(raw.size());
    for (char c : raw)
        if (c != '\r' && c != '\n') unfolded += c;
    const std::string text = DecodeWords(unfolded);
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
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
        value = CharsetToUtf8(std::move(bytes), charset);
        return true;
    }
    if (!hasPlain) return false;
    value = DecodeWords(plain);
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
