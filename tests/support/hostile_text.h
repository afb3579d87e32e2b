// Texts that hostile files are made of: repetition, deep nesting and entities that multiply.
#pragma once

#include <string>
#include <vector>

inline std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// inner wrapped in depth levels of open ... close.
inline std::string Nest(const std::string& open, const std::string& close, size_t depth, const std::string& inner) {
    return Repeat(open, depth) + inner + Repeat(close, depth);
}

// A document type of nine levels of entities, each ten of the one below: "&e9;" stands for a billion
// characters, from a few hundred bytes.
inline std::string MultiplyingEntities(const std::string& root) {
    std::string dtd = "<!ENTITY e0 \"xxxxxxxxxx\">";
    for (int level = 1; level <= 9; ++level) {
        dtd += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) dtd += "&e" + std::to_string(level - 1) + ";";
        dtd += "\">";
    }
    return "<!DOCTYPE " + root + " [" + dtd + "]>";
}

// HTML that the HTML5 parser would work on for minutes (text after a <b> under elements nested 50,000
// deep costs the depth for each character, the attributes of one tag the square of their number; much of it
// without allocating), or that holds dozens of bytes for each of its own.
struct HostileHtml {
    const char* name;
    std::string html;
};
inline std::vector<HostileHtml> HostileHtmlCases() {
    std::string attributes = "<b";
    for (int i = 0; i < 200000; ++i) attributes += " a" + std::to_string(i) + "=1";
    return {
        {"html: text under 50000 nested objects", Repeat("<object>", 50000) + "<b>" + std::string(500000, 'x')},
        {"html: lists nested 50000 deep", Repeat("<ul><li>", 50000) + "x"},
        {"html: misnested formatting 100000 times", Repeat("<b><i>", 100000) + Repeat("</b></i>x", 100000)},
        {"html: 200000 attributes on one tag", attributes + ">e"},
        {"html: 8 MB of <p>x", Repeat("<p>x", 2u << 20)},
        {"html: text fostered out of 20000 nested tables", Repeat("<table><tr><td>", 20000) + Repeat("<table>x", 100000)},
        {"html: selects in 100000 nested blocks", Repeat("<div><select>", 100000) + std::string(1u << 20, 'x')},
    };
}
