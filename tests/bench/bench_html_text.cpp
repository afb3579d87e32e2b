// HTML to text of a 1 MB HTML mail (a newsletter: tables, styled spans, links, references, a style in
// the head) and of the 5 KB body that bench_mail syncs: the HTML5 parser that reads it now against the
// hand-written reader it replaced (kept here only, copied as it was), with the floor of a plain scan of
// the same bytes (a copy and a count of its '<'), all in one process. Process CPU time, median of the
// runs.
//   build/tests/bench_html_text [runs]
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mail/mail_lib.h"
#include "platform/text/text.h"
#include "bench_support.h"

namespace old_reader {

namespace {

// "&#0;" stands for no character: a NUL would end the text early for whoever reads it as C text.
void AppendCodePoint(std::string& out, unsigned long cp) {
    if (cp != 0) out += txt::FromCodePoint(static_cast<int>(cp));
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
    // Its ';' is among the next ten characters; searching further would make a text of many '&' and
    // no ';' cost the square of its length.
    const size_t limit = std::min(text.size(), i + 11);
    size_t end = i + 1;
    while (end < limit && text[end] != ';') ++end;
    if (end == limit || end == i + 1) return 0;
    std::string name = text.substr(i + 1, end - i - 1);
    if (name[0] == '#') {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const char* digits = name.data() + (hex ? 2 : 1);
        const char* digitsEnd = name.data() + name.size();
        unsigned long cp = 0;
        const auto [stop, error] = std::from_chars(digits, digitsEnd, cp, hex ? 16 : 10);
        if (error != std::errc() || stop != digitsEnd) return 0;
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

// The longest tag name that matters here ("blockquote").
constexpr size_t kLongestName = 10;

// The lowered name of a tag; "" when it is longer than any name that matters (no copy of the tag).
struct TagName {
    char text[kLongestName + 1] = {};
    size_t length = 0;
    bool Is(const char* name) const { return std::strcmp(text, name) == 0; }
};

bool IsBlockTag(const TagName& name) {
    static const char* const kBlocks[] = {"br", "p", "div", "tr", "li", "h1", "h2", "h3", "h4", "h5", "h6",
                                          "table", "ul", "ol", "blockquote", "hr", "pre", "title"};
    for (const char* block : kBlocks)
        if (name.Is(block)) return true;
    return false;
}

// Where "</name" begins at or after from, case ignored; npos when nowhere.
size_t FindClosingTag(const std::string& html, size_t from, const TagName& name) {
    for (size_t at = html.find("</", from); at != std::string::npos; at = html.find("</", at + 1)) {
        if (html.size() - at - 2 < name.length) return std::string::npos;
        size_t k = 0;
        while (k < name.length &&
               std::tolower(static_cast<unsigned char>(html[at + 2 + k])) == static_cast<unsigned char>(name.text[k]))
            ++k;
        if (k == name.length) return at;
    }
    return std::string::npos;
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
            const bool closing = end > i + 1 && html[i + 1] == '/';
            size_t stop = i + (closing ? 2 : 1);
            TagName name;
            while (stop < end && std::isalnum(static_cast<unsigned char>(html[stop]))) {
                if (name.length < kLongestName)
                    name.text[name.length] = static_cast<char>(std::tolower(static_cast<unsigned char>(html[stop])));
                ++name.length;
                ++stop;
            }
            if (name.length > kLongestName) name = TagName();   // no name that matters is this long
            i = end + 1;
            if (!closing && (name.Is("script") || name.Is("style") || name.Is("head"))) {
                const size_t close = FindClosingTag(html, i, name);
                if (close == std::string::npos) break;
                size_t closeEnd = html.find('>', close);
                i = closeEnd == std::string::npos ? html.size() : closeEnd + 1;
                continue;
            }
            if (name.Is("pre")) preDepth += closing ? (preDepth > 0 ? -1 : 0) : 1;
            if (IsBlockTag(name)) newline();
            else if (name.Is("td") || name.Is("th")) pendingBlank = !out.empty() && out.back() != '\n';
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

}  // namespace old_reader

namespace {

std::string Newsletter(size_t bytes) {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Neuigkeiten</title>"
        "<style>td{font:12px Arial}.c{padding:4px}</style></head><body><!-- Kopf -->"
        "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\">";
    for (int n = 1; html.size() < bytes; ++n) {
        const std::string number = std::to_string(n);
        html += "<tr><td class=\"c\" style=\"padding:4px;color:#333\"><a href=\"https://example.org/a?id=" + number +
                "&amp;x=1\">Artikel " + number +
                "</a></td><td><span style=\"font-weight:bold\">Gr&uuml;&szlig;e aus M&uuml;nchen &ndash; das "
                "Angebot</span> folgt &amp; mehr Text, der etwas l&auml;nger ist.<br>Zeile zwei &euro; 12,50</td></tr>\n";
    }
    return html + "</table><p>Abmelden: <a href=\"https://example.org/ab\">hier</a></p></body></html>";
}

std::string SyncBody() {
    std::string body;
    while (body.size() < 4100) body += "Zeile " + std::to_string(body.size()) + ": Grüße aus München, das Angebot folgt. ";
    return "<html><body><p>" + body + "</p><p>Mit freundlichen Grüßen</p></body></html>";
}

struct Figures {
    double floor = 0, oldReader = 0, newReader = 0;
    size_t oldChars = 0, newChars = 0;
};

Figures Measure(const std::string& html, int repeat, int runs) {
    std::vector<double> floor, oldTimes, newTimes;
    Figures figures;
    size_t sink = 0;
    for (int run = 0; run < runs; ++run) {
        floor.push_back(CpuMs([&] {
            for (int i = 0; i < repeat; ++i) {
                const std::string copy = html;
                sink += static_cast<size_t>(std::count(copy.begin(), copy.end(), '<'));
            }
        }) / repeat);
        oldTimes.push_back(CpuMs([&] {
            for (int i = 0; i < repeat; ++i) figures.oldChars = old_reader::HtmlToText(html).size();
        }) / repeat);
        newTimes.push_back(CpuMs([&] {
            for (int i = 0; i < repeat; ++i) figures.newChars = maillib::HtmlToText(html).size();
        }) / repeat);
    }
    if (sink == 0) std::fprintf(stderr, "no '<' counted\n");
    figures.floor = Median(floor);
    figures.oldReader = Median(oldTimes);
    figures.newReader = Median(newTimes);
    return figures;
}

void Print(const char* what, size_t bytes, const Figures& f) {
    BenchPrintf("%s (%zu bytes):\n", what, bytes);
    BenchPrintf("  floor, copy and scan:  %9.3f ms\n", f.floor);
    BenchPrintf("  old reader:            %9.3f ms  %7.1f x the floor  (%zu bytes of text)\n", f.oldReader, f.oldReader / f.floor, f.oldChars);
    BenchPrintf("  HTML5 parser:          %9.3f ms  %7.1f x the floor  (%zu bytes of text)  %.1f x the old reader\n",
                f.newReader, f.newReader / f.floor, f.newChars, f.newReader / f.oldReader);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = PositiveArgument(argc, argv, 1, 5);
    const std::string big = Newsletter(1u << 20);
    Print("HTML mail of 1 MB", big.size(), Measure(big, 3, runs));
    const std::string small = SyncBody();
    Print("body of a synced mail", small.size(), Measure(small, 2000, runs));
    return 0;
}
