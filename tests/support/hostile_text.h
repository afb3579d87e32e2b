// Texts that hostile files are made of: repetition, deep nesting and entities that multiply.
#pragma once

#include <string>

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
