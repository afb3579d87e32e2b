// Reads a PDF back with poppler: every word with its page and its box in millimetres from the top-left
// corner, and the words grouped into lines, for the tests of the PDF writer and the report.
#pragma once

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

struct PdfWord {
    int page = 0;
    std::string text;
    double left = 0, top = 0, right = 0, bottom = 0;   // mm
};

struct PdfLine {
    int page = 0;
    double top = 0;   // of the first word, mm
    std::string text;  // words joined by one blank, left to right
    std::vector<PdfWord> words;
};

inline std::vector<PdfWord> ReadPdfWords(const std::string& file, int* pages = nullptr) {
    constexpr double kMm = 25.4 / 72.0;
    std::vector<PdfWord> words;
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file));
    if (!doc) return words;
    if (pages) *pages = doc->pages();
    for (int p = 0; p < doc->pages(); ++p) {
        std::unique_ptr<poppler::page> page(doc->create_page(p));
        if (!page) continue;
        for (const poppler::text_box& box : page->text_list()) {
            const poppler::ustring u = box.text();
            const poppler::byte_array utf8 = u.to_utf8();
            const poppler::rectf r = box.bbox();
            words.push_back({p + 1, std::string(utf8.begin(), utf8.end()), r.left() * kMm, r.top() * kMm,
                             r.right() * kMm, r.bottom() * kMm});
        }
    }
    return words;
}

struct PdfPageSize {
    double width = 0, height = 0;   // points
};

inline std::vector<PdfPageSize> ReadPdfPageSizes(const std::string& file) {
    std::vector<PdfPageSize> sizes;
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file));
    if (!doc) return sizes;
    for (int p = 0; p < doc->pages(); ++p) {
        std::unique_ptr<poppler::page> page(doc->create_page(p));
        const poppler::rectf box = page ? page->page_rect() : poppler::rectf();
        sizes.push_back({box.width(), box.height()});
    }
    return sizes;
}

// Words whose vertical middles lie within 1 mm of each other form one line.
inline std::vector<PdfLine> GroupPdfLines(std::vector<PdfWord> words) {
    std::stable_sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        if (a.page != b.page) return a.page < b.page;
        const double ma = (a.top + a.bottom) / 2, mb = (b.top + b.bottom) / 2;
        if (std::fabs(ma - mb) > 1.0) return ma < mb;
        return a.left < b.left;
    });
    std::vector<PdfLine> lines;
    for (const PdfWord& w : words) {
        const double middle = (w.top + w.bottom) / 2;
        if (lines.empty() || lines.back().page != w.page ||
            std::fabs((lines.back().words[0].top + lines.back().words[0].bottom) / 2 - middle) > 1.0) {
            lines.push_back({w.page, w.top, "", {}});
        }
        PdfLine& line = lines.back();
        line.text += (line.text.empty() ? "" : " ") + w.text;
        line.words.push_back(w);
    }
    return lines;
}
