/*
 * Replaces one paragraph of a loaded document with a table built from a plan of rows and column
 * percentages. The text width of the paragraph's section is split into column widths, the table is
 * assembled as a separate tree from them, and only then is it inserted and the paragraph removed
 * or emptied. The checks that can return false come before any change to the document tree. At the
 * end the main part is marked dirty, which is what makes StoreParts serialize it.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/word/word_internal.h"

namespace word {

namespace {

using xml::Node;

// Page width minus margins (and gutter) of the section the paragraph belongs to, in twips.
int64_t SectionTextWidth(Node* body, Node* paragraph) {
    // Section properties stand at the end of their section, so the wanted ones are the first met
    // once the paragraph has been passed. The paragraph is tested before its children, so one that
    // carries its own w:sectPr gets exactly that.
    Node* section = nullptr;
    bool passed = false;
    xml::Walk(body, [&](Node* n) {
        if (section) return false;
        if (n == paragraph) passed = true;
        if (n->name == "w:sectPr") {
            if (passed) section = n;
            return false;
        }
        return n->name != "w:tbl" && n->name != "w:r";
    });
    // A missing element, a missing attribute and a value stoll rejects all give the fallback.
    // stoll stops at the first non-digit, so "12240.5" counts as 12240.
    auto number = [](Node* el, const char* attr, int64_t fallback) {
        const std::string* v = el ? el->Attr(attr) : nullptr;
        if (!v) return fallback;
        try {
            return (int64_t)std::stoll(*v);
        } catch (...) {
            return fallback;
        }
    };
    // A4 with 2.5 cm margins when the section says nothing.
    Node* size = section ? section->Child("w:pgSz") : nullptr;
    Node* margins = section ? section->Child("w:pgMar") : nullptr;
    // With all fallbacks this is 11906 - 1417 - 1417 - 0 = 9072 twips.
    const int64_t width = number(size, "w:w", 11906) - number(margins, "w:left", 1417) -
                          number(margins, "w:right", 1417) - number(margins, "w:gutter", 0);
    // Margins wider than the page must not yield a zero or negative width.
    return width > 0 ? width : 1;
}

std::unique_ptr<Node> Element(const std::string& name, std::initializer_list<std::pair<std::string, std::string>> attrs) {
    auto el = xml::NewElement(name);
    for (const auto& a : attrs) el->attrs.emplace_back(a.first, a.second);
    return el;
}

// Red sits in the lowest byte, while the result is in RRGGBB order: 0x0000FF becomes "FF0000".
// Eight bytes hold the six digits and the terminator.
std::string FillColor(int64_t bgr) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", (unsigned)(bgr & 0xFF), (unsigned)((bgr >> 8) & 0xFF),
                  (unsigned)((bgr >> 16) & 0xFF));
    return buf;
}

// The cell's text as paragraphs with its alignment and font style.
void AppendCellParagraphs(Node* tc, const TableCell& cell, bool always) {
    const std::string text = CleanValue(cell.text);
    // A table cell needs at least one paragraph, so its own text is written even when empty; empty
    // texts of merged cells add nothing.
    if (text.empty() && !always) return;
    size_t start = 0;
    for (;;) {
        // Each newline starts a new paragraph: "a\n\nb" gives three, the middle one without a run.
        const size_t nl = text.find('\n', start);
        const std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        Node* p = tc->Append(xml::NewElement("w:p"));
        Node* pPr = p->Append(xml::NewElement("w:pPr"));
        static const char* const kJc[] = {"left", "center", "right"};
        // An alignment outside 0 to 2 falls back to left.
        pPr->Append(Element("w:jc", {{"w:val", kJc[(cell.align >= 0 && cell.align <= 2) ? cell.align : 0]}}));
        if (!line.empty()) {
            Node* r = p->Append(xml::NewElement("w:r"));
            // Bit 1 is bold and bit 2 italic, so 3 sets both; other bits have no effect here.
            if (cell.format & 3) {
                Node* rPr = r->Append(xml::NewElement("w:rPr"));
                if (cell.format & 1) rPr->Append(xml::NewElement("w:b"));
                if (cell.format & 2) rPr->Append(xml::NewElement("w:i"));
            }
            size_t from = 0;
            for (;;) {
                // Tabs become elements between the text pieces of one run: "a\tb" gives w:t,
                // w:tab, w:t.
                const size_t tab = line.find('\t', from);
                const std::string piece = line.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
                if (!piece.empty()) {
                    Node* t = r->Append(xml::NewElement("w:t"));
                    // Without this, leading and trailing spaces of the piece could be dropped on
                    // reading.
                    t->SetAttr("xml:space", "preserve");
                    t->Append(xml::NewText(piece));
                }
                if (tab == std::string::npos) break;
                r->Append(xml::NewElement("w:tab"));
                from = tab + 1;
            }
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

std::unique_ptr<Node> BuildRow(const TableRow& row, const std::vector<int64_t>& twips) {
    auto tr = xml::NewElement("w:tr");
    const size_t columns = twips.size();
    // Stands in for cells a short row lacks. It is static so that the reference returned by cellAt
    // stays valid.
    static const TableCell kEmpty;
    auto cellAt = [&](size_t c) -> const TableCell& { return c < row.cells.size() ? row.cells[c] : kEmpty; };
    for (size_t c = 0; c < columns;) {
        const TableCell& cell = cellAt(c);
        // A span reaches grid columns of the layout; one running past the last column merges nothing.
        size_t span = cell.span > 0 && c + (size_t)cell.span < columns ? (size_t)cell.span : 0;
        int64_t width = 0;
        // The span counts additional columns: with twips of 3020 each, a span of 1 gives a width
        // of 6040 and a gridSpan of 2.
        for (size_t k = c; k <= c + span; ++k) width += twips[k];
        Node* tc = tr->Append(xml::NewElement("w:tc"));
        Node* tcPr = tc->Append(xml::NewElement("w:tcPr"));
        // The schema fixes the order of these children: width, gridSpan, borders, shading.
        tcPr->Append(Element("w:tcW", {{"w:w", std::to_string(width)}, {"w:type", "dxa"}}));
        if (span) tcPr->Append(Element("w:gridSpan", {{"w:val", std::to_string(span + 1)}}));
        if (row.header) {
            Node* borders = tcPr->Append(xml::NewElement("w:tcBorders"));
            borders->Append(Element("w:top", {{"w:val", "thickThinSmallGap"}, {"w:sz", "12"}, {"w:space", "0"}, {"w:color", "auto"}}));
        }
        if (cell.bgColor >= 0)
            tcPr->Append(Element("w:shd", {{"w:val", "clear"}, {"w:color", "auto"}, {"w:fill", FillColor(cell.bgColor)}}));
        AppendCellParagraphs(tc, cell, true);
        // Merged cells bring their texts along as paragraphs of their own.
        for (size_t k = c + 1; k <= c + span; ++k) AppendCellParagraphs(tc, cellAt(k), false);
        // Skips the merged columns, whose own spans and colours are therefore not looked at.
        c += span + 1;
    }
    return tr;
}

// True when no paragraph, table or w:sdt follows within a cell or the body. A trailing w:sectPr
// does not count; in any other container the answer is false.
bool LastParagraphOfContainer(Node* p) {
    Node* parent = p->parent;
    if (!parent || (parent->name != "w:tc" && parent->name != "w:body")) return false;
    for (size_t i = p->IndexInParent() + 1; i < parent->children.size(); ++i) {
        const Node* c = parent->children[i].get();
        if (c->kind == Node::ELEMENT && (c->name == "w:p" || c->name == "w:tbl" || c->name == "w:sdt")) return false;
    }
    return true;
}

}  // namespace

// The widths are reset first, so they are empty after a failure. On success the paragraph's id
// stays valid only if the paragraph was emptied rather than removed.
bool TableInPlaceOf(Document& doc, int64_t paragraph, const TablePlan& plan, TableWidths& widths,
                    std::string& reason) {
    widths = TableWidths{};
    auto it = doc.paragraphIds.find(paragraph);
    if (it == doc.paragraphIds.end() || !it->second->parent) {
        reason = "Der Absatz für die Tabelle wurde nicht gefunden.";
        return false;
    }
    const size_t columns = plan.widthPercent.size();
    if (columns == 0) {
        reason = "Die Tabelle hat keine Spalten.";
        return false;
    }
    Node* p = it->second;
    const int64_t textPoints = SectionTextWidth(Body(doc), p) / 20;
    // Widths are rounded down to whole points: 9072 twips are 453 points, four columns get 113
    // each and the total is 452. A 30 percent column then takes 135 points, or 2700 twips.
    const int64_t cellPoints = textPoints / (int64_t)columns;
    const int64_t total = cellPoints * (int64_t)columns;
    std::vector<int64_t> twips;
    for (int percent : plan.widthPercent) {
        widths.cellPoints.push_back(cellPoints);
        widths.widthPoints.push_back(total * percent / 100);
        twips.push_back(widths.widthPoints.back() * 20);
    }

    auto tbl = xml::NewElement("w:tbl");
    Node* tblPr = tbl->Append(xml::NewElement("w:tblPr"));
    // The pct type counts fiftieths of a percent, so 5000 is the full width.
    tblPr->Append(Element("w:tblW", {{"w:w", "5000"}, {"w:type", "pct"}}));
    Node* borders = tblPr->Append(xml::NewElement("w:tblBorders"));
    for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"})
        borders->Append(Element(side, {{"w:val", "single"}, {"w:sz", "4"}, {"w:space", "0"}, {"w:color", "auto"}}));
    Node* grid = tbl->Append(xml::NewElement("w:tblGrid"));
    for (int64_t w : twips) grid->Append(Element("w:gridCol", {{"w:w", std::to_string(w)}}));
    for (const TableRow& row : plan.rows) tbl->Append(BuildRow(row, twips));

    Node* parent = p->parent;
    parent->Insert(p->IndexInParent(), std::move(tbl));
    Node* pPr = p->Child("w:pPr");
    // A section break, a cell's or the document's last paragraph must stay: it is emptied instead.
    if ((pPr && pPr->Child("w:sectPr")) || LastParagraphOfContainer(p)) {
        // Runs backwards so that erasing does not shift the indices still to be visited. The
        // paragraph properties stay because they may hold the section break.
        for (size_t i = p->children.size(); i-- > 0;)
            if (p->children[i].get() != pPr) p->children.erase(p->children.begin() + (long)i);
    } else {
        // The id goes together with the node, so the map keeps no pointer to a paragraph that has
        // left the tree.
        doc.paragraphIds.erase(it);
        p->Detach();
    }
    doc.mainDirty = true;
    return true;
}

}  // namespace word
