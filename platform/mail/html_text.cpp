// HTML to plain text for the mail search and previews: tags out, block ends as line breaks,
// entities decoded, runs of blanks folded (not inside <pre>). Pure function, safe on any thread.
#include "platform/mail/mail_lib.h"
#include "platform/text/text.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace maillib {

namespace {

void AppendCodePoint(std::string& out, unsigned long cp) {
    out += txt::FromCodePoint(static_cast<int>(cp));
}

struct NamedEntity {
    const char* name;
    unsigned long cp;
};
const NamedEntity kEntities[] = {
    {"amp", '&'},    {"lt", '<'},      {"gt", '>'},      {"quot", '"'},    {"apos", '\''},  {"nbsp", 0xA0},
    {"auml", 0xE4},  {"ouml", 0xF6},   {"uuml", 0xFC},   {"Auml", 0xC4},   {"Ouml", 0xD6},  {"Uuml", 0xDC},
    {"szlig", 0xDF}, {"euro", 0x20AC}, {"copy", 0xA9},   {"reg", 0xAE},    {"ndash", 0x2013}, {"mdash", 0x2014},
    {"bdquo", 0x201E}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"laquo", 0xAB}, {"raquo", 0xBB}, {"hellip", 0x2026},
};

// Decodes the entity at text[i] ('&'); returns the characters consumed, 0 when it is none.
size_t DecodeEntity(const std::string& text, size_t i, std::string& out) {
    size_t end = text.find(';', i);
    if (end == std::string::npos || end - i > 10 || end == i + 1) return 0;
    std::string name = text.substr(i + 1, end - i - 1);
    if (name[0] == '#') {
        char* stop = nullptr;
        unsigned long cp = (name.size() > 1 && (name[1] == 'x' || name[1] == 'X'))
                               ? std::strtoul(name.c_str() + 2, &stop, 16)
                               : std::strtoul(name.c_str() + 1, &stop, 10);
        if (!stop || *stop) return 0;
        AppendCodePoint(out, cp);
        return end - i + 1;
    }
    for (const NamedEntity& entity : kEntities)
        if (name == entity.name) {
            AppendCodePoint(out, entity.cp);
            return end - i + 1;
        }
    return 0;
}

std::string LowerAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsBlockTag(const std::string& name) {
    static const char* const kBlocks[] = {"br", "p", "div", "tr", "li", "h1", "h2", "h3", "h4", "h5", "h6",
                                          "table", "ul", "ol", "blockquote", "hr", "pre", "title"};
    for (const char* block : kBlocks)
        if (name == block) return true;
    return false;
}

}  // namespace

std::string HtmlToText(const std::string& html) {
    std::string out;
    out.reserve(html.size());
    int preDepth = 0;
    bool pendingBlank = false;
    auto newline = [&out, &pendingBlank] {
        pendingBlank = false;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        if (!out.empty() && out.back() != '\n') out += '\n';
    };
    size_t i = 0;
    while (i < html.size()) {
        char c = html[i];
        if (c == '<') {
            if (html.compare(i, 4, "<!--") == 0) {
                size_t end = html.find("-->", i + 4);
                i = end == std::string::npos ? html.size() : end + 3;
                continue;
            }
            size_t end = html.find('>', i);
            if (end == std::string::npos) break;
            std::string tag = html.substr(i + 1, end - i - 1);
            bool closing = !tag.empty() && tag[0] == '/';
            size_t start = closing ? 1 : 0;
            size_t stop = start;
            while (stop < tag.size() && std::isalnum(static_cast<unsigned char>(tag[stop]))) ++stop;
            std::string name = LowerAscii(tag.substr(start, stop - start));
            i = end + 1;
            if (!closing && (name == "script" || name == "style" || name == "head")) {
                size_t close = LowerAscii(html.substr(i)).find("</" + name);
                if (close == std::string::npos) break;
                size_t closeEnd = html.find('>', i + close);
                i = closeEnd == std::string::npos ? html.size() : closeEnd + 1;
                continue;
            }
            if (name == "pre") preDepth += closing ? (preDepth > 0 ? -1 : 0) : 1;
            if (IsBlockTag(name)) newline();
            else if (name == "td" || name == "th") pendingBlank = !out.empty() && out.back() != '\n';
            continue;
        }
        if (preDepth == 0 && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            pendingBlank = !out.empty() && out.back() != '\n';
            ++i;
            continue;
        }
        if (pendingBlank) {
            out += ' ';
            pendingBlank = false;
        }
        if (c == '&') {
            size_t used = DecodeEntity(html, i, out);
            if (used) {
                i += used;
                continue;
            }
        }
        if (c != '\r') out += c;
        ++i;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    size_t first = out.find_first_not_of("\n ");
    return first == std::string::npos ? std::string() : out.substr(first);
}

}  // namespace maillib
