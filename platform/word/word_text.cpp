#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/word/word_internal.h"

namespace word {

namespace {

using xml::Node;

// Elements whose content is not part of the paragraph's own text: deleted or moved-away text,
// field codes, and the drawings and boxes a run may anchor (their paragraphs are texts of their own).
bool SkippedInParagraph(const std::string& name) {
    return name == "w:pPr" || name == "w:rPr" || name == "w:del" || name == "w:moveFrom" ||
           name == "w:instrText" || name == "w:delText" || name == "w:drawing" || name == "w:pict" ||
           name == "mc:AlternateContent" || name == "w:object" || name == "w:txbxContent" ||
           name == "w:fldData" || name == "w:sdtPr" || name == "w:sdtEndPr";
}

struct Atom {
    enum Kind { TEXT, TAB, BREAK } kind;
    Node* element;
    std::string text;
    size_t start;
};

// Depth-first with an explicit stack of elements and the next child of each: the depth is the file's.
void CollectAtoms(Node* root, std::vector<Atom>& atoms, size_t& length) {
    std::vector<std::pair<Node*, size_t>> open{{root, 0}};
    while (!open.empty()) {
        Node* n = open.back().first;
        size_t& next = open.back().second;
        if (next == n->children.size()) {
            open.pop_back();
            continue;
        }
        Node* c = n->children[next++].get();
        if (c->kind != Node::ELEMENT || SkippedInParagraph(c->name)) continue;
        if (c->name == "w:t") {
            std::string t = c->Text();
            const size_t len = t.size();
            atoms.push_back({Atom::TEXT, c, std::move(t), length});
            length += len;
        } else if (c->name == "w:tab" && n->name == "w:r") {
            atoms.push_back({Atom::TAB, c, "\t", length});
            length += 1;
        } else if ((c->name == "w:br" || c->name == "w:cr") && n->name == "w:r") {
            const std::string* type = c->Attr("w:type");
            const bool page = type && (*type == "page" || *type == "column");
            atoms.push_back({Atom::BREAK, c, page ? "\f" : "\v", length});
            length += 1;
        } else if (c->name != "w:p" && c->name != "w:tbl") {
            open.emplace_back(c, 0);
        }
    }
}

std::vector<Atom> Atoms(Node* p) {
    std::vector<Atom> atoms;
    size_t length = 0;
    CollectAtoms(p, atoms, length);
    return atoms;
}

std::string Join(const std::vector<Atom>& atoms) {
    std::string s;
    for (const Atom& a : atoms) s += a.text;
    return s;
}

// Whether an element is a box's content, or the alternative of a drawing.
bool IsBox(const Node* n) { return n->name == "w:txbxContent"; }

// The mc:Choice elements below root that hold a box, found in one pass from the leaves up (asking
// each alternative on its own would walk nested alternatives again and again).
std::set<const Node*> ChoicesWithBoxes(Node* root) {
    struct Frame {
        Node* node;
        size_t next;
        bool box;
    };
    std::set<const Node*> found;
    if (root->kind != Node::ELEMENT) return found;
    std::vector<Frame> open{{root, 0, IsBox(root)}};
    while (!open.empty()) {
        Frame& f = open.back();
        if (f.next < f.node->children.size()) {
            Node* c = f.node->children[f.next++].get();
            if (c->kind == Node::ELEMENT) open.push_back({c, 0, IsBox(c)});
            continue;
        }
        const Frame done = f;
        open.pop_back();
        if (done.box && done.node->name == "mc:Choice") found.insert(done.node);
        if (done.box && !open.empty()) open.back().box = true;
    }
    return found;
}

// The boxes below root in document order; of a drawing with alternatives only the preferred one.
void FindBoxes(Node* root, std::vector<Node*>& boxes) {
    const std::set<const Node*> choicesWithBoxes = ChoicesWithBoxes(root);
    std::vector<Node*> pending{root};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        if (n->kind != Node::ELEMENT) continue;
        if (n->name == "mc:AlternateContent") {
            Node* choice = n->Child("mc:Choice");
            Node* take = (choice && choicesWithBoxes.count(choice)) ? choice : n->Child("mc:Fallback");
            if (take) pending.push_back(take);
            continue;
        }
        if (IsBox(n)) boxes.push_back(n);
        for (size_t i = n->children.size(); i-- > 0;) pending.push_back(n->children[i].get());
    }
}

// Texts of the paragraphs below container in order, each ended by "\r"; boxes are left out.
std::string ContainerText(Node* container) {
    std::string out;
    xml::Walk(container, [&](Node* n) {
        if (n->name == "w:p") {
            out += ParagraphText(n);
            out += '\r';
            return false;
        }
        return true;
    });
    return out;
}

bool IsBlockWrapper(const std::string& name) {
    return name == "w:sdt" || name == "w:sdtContent" || name == "w:customXml";
}

// Calls visit for each child element of parent that take accepts, also when content controls and
// custom XML wrap it, in document order. An explicit stack: wrappers may nest as deep as the file likes.
template <class Take, class Visit>
void VisitUnwrapped(Node* parent, Take&& take, Visit&& visit) {
    std::vector<std::pair<Node*, size_t>> open{{parent, 0}};
    while (!open.empty()) {
        Node* n = open.back().first;
        size_t& next = open.back().second;
        if (next == n->children.size()) {
            open.pop_back();
            continue;
        }
        Node* c = n->children[next++].get();
        if (c->kind != Node::ELEMENT) continue;
        if (take(c)) visit(c);
        else if (IsBlockWrapper(c->name)) open.emplace_back(c, 0);
    }
}

// Body-level blocks are w:p and w:tbl, also inside content controls and custom XML at that level.
template <class Visit>
void VisitBodyBlocks(Node* body, Visit&& visit) {
    VisitUnwrapped(body, [](const Node* c) { return c->name == "w:p" || c->name == "w:tbl"; }, visit);
}

template <class Visit>
void VisitChildrenNamed(Node* parent, const std::string& name, Visit&& visit) {
    VisitUnwrapped(parent, [&](const Node* c) { return c->name == name; }, visit);
}

// Every paragraph below root with the area it belongs to; paragraphs of every alternative count.
void ClassifyParagraphs(Node* root, bool header, std::vector<std::pair<Area, Node*>>& out) {
    struct Frame {
        Node* node;
        bool inBox;
        bool inCell;
    };
    std::vector<Frame> stack{{root, false, false}};
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        Node* n = f.node;
        if (n->kind != Node::ELEMENT || n->name == "w:del" || n->name == "w:moveFrom") continue;
        const bool inBox = f.inBox || IsBox(n);
        const bool inCell = f.inCell || n->name == "w:tc";
        if (n->name == "w:p") {
            Area area = header ? (inBox ? AREA_HEADER_BOXES : AREA_HEADER)
                               : (inBox ? AREA_BODY_BOXES : inCell ? AREA_CELLS : AREA_PARAGRAPHS);
            out.emplace_back(area, n);
        }
        for (size_t i = n->children.size(); i-- > 0;) stack.push_back({n->children[i].get(), inBox, inCell});
    }
}

std::unique_ptr<Node> NewTextElement(const std::string& text) {
    auto t = xml::NewElement("w:t");
    t->SetAttr("xml:space", "preserve");
    if (!text.empty()) t->Append(xml::NewText(text));
    return t;
}

void SetElementText(Node* t, const std::string& text) {
    t->children.clear();
    t->SetAttr("xml:space", "preserve");
    if (!text.empty()) t->Append(xml::NewText(text));
}

bool RunIsEmpty(const Node* run) {
    for (const auto& c : run->children)
        if (c->kind == Node::ELEMENT && c->name != "w:rPr") return false;
    return true;
}

// Puts prefix, value and tail into target and, from the value's first line break or tab on, into
// new elements (breaks, tabs, texts) for behind it. Returns the element that took the last text.
Node* PutValue(Node* target, const std::string& prefix, const std::string& value, const std::string& tail,
               std::vector<std::unique_ptr<Node>>& pieces) {
    std::string current = prefix;
    bool targetUsed = false;
    Node* holder = target;
    auto flushText = [&](bool force) {
        if (current.empty() && !force) return;
        if (!targetUsed) {
            SetElementText(target, current);
            targetUsed = true;
        } else {
            pieces.push_back(NewTextElement(current));
            holder = pieces.back().get();
        }
        current.clear();
    };
    for (char c : value) {
        if (c == '\n' || c == '\t') {
            flushText(!targetUsed);
            pieces.push_back(xml::NewElement(c == '\n' ? "w:br" : "w:tab"));
        } else {
            current += c;
        }
    }
    current += tail;
    flushText(!targetUsed);
    return holder;
}

// Replaces [pos, pos + len) of the paragraph's text by value (already clean). The value goes into
// the run where the match starts; the text after the match stays in its own run (and format); runs
// emptied by the match disappear, the rest stays as it was. Returns the length the value takes in
// the paragraph's text.
size_t ReplaceAt(std::vector<Atom>& atoms, size_t pos, size_t len, const std::string& value) {
    size_t i0 = 0;
    while (i0 < atoms.size() && atoms[i0].start + atoms[i0].text.size() <= pos) ++i0;
    size_t i1 = i0;
    while (i1 + 1 < atoms.size() && atoms[i1].start + atoms[i1].text.size() < pos + len) ++i1;

    Atom& first = atoms[i0];
    Node* firstRun = first.element->parent;
    Node* target = first.element;
    const std::string prefix = first.text.substr(0, pos - first.start);
    if (first.kind != Atom::TEXT) {
        // A match starting on a tab or break: the value goes into a text element in its place.
        target = firstRun->Insert(first.element->IndexInParent(), NewTextElement(""));
    }
    const Atom& last = atoms[i1];
    const std::string suffix = last.kind == Atom::TEXT ? last.text.substr(pos + len - last.start) : "";
    // Text behind a match that ends in another element keeps that element, and with it its format.
    const bool suffixStays = i1 != i0 && !suffix.empty();

    std::vector<Node*> touchedRuns;
    for (size_t k = (first.kind == Atom::TEXT ? i0 + 1 : i0); k <= i1; ++k) {
        Node* run = atoms[k].element->parent;
        if (k == i1 && suffixStays) {
            SetElementText(atoms[k].element, suffix);
            continue;
        }
        atoms[k].element->Detach();
        if (run != firstRun) touchedRuns.push_back(run);
    }

    std::vector<std::unique_ptr<Node>> pieces;
    PutValue(target, prefix, value, suffixStays ? "" : suffix, pieces);
    size_t at = target->IndexInParent() + 1;
    for (auto& piece : pieces) firstRun->Insert(at++, std::move(piece));
    if (target->children.empty() && target->parent) target->Detach();
    if (RunIsEmpty(firstRun)) touchedRuns.push_back(firstRun);

    for (Node* run : touchedRuns)
        if (run->parent && run->name == "w:r" && RunIsEmpty(run)) run->Detach();
    return value.size();
}

// The matches of one placeholder in a paragraph, applied together: each does what ReplaceAt does to
// the tree, but elements are taken out and new ones put in once at the end, so that a paragraph with
// thousands of matches is not copied for each. The text behind a match may hold the next one: it is
// carried in the element that holds it now.
class BatchReplace {
public:
    BatchReplace(std::vector<Atom>& atoms, const std::string& value) : atoms_(atoms), value_(value) {}

    void Apply(size_t pos, size_t len) {
        // The paragraph's elements from pos on: the carried one, then the untouched atoms.
        std::vector<Slot> local;
        if (carry_.element) local.push_back(carry_);
        size_t k = next_;
        auto endOf = [](const Slot& s) { return s.start + static_cast<int64_t>(s.text->size()); };
        auto grow = [&]() {
            if (k >= atoms_.size()) return false;
            Atom& a = atoms_[k];
            local.push_back({a.kind, a.element, a.element->parent, &a.text, static_cast<int64_t>(a.start), k});
            ++k;
            return true;
        };
        const int64_t p = static_cast<int64_t>(pos), e = static_cast<int64_t>(pos + len);
        size_t i0 = 0;
        for (;;) {
            if (i0 == local.size() && !grow()) return;
            if (endOf(local[i0]) > p) break;
            ++i0;
        }
        size_t i1 = i0;
        for (;;) {
            if (i1 + 1 == local.size() && !(endOf(local[i1]) < e && grow())) break;
            if (endOf(local[i1]) >= e) break;
            ++i1;
        }

        Slot first = local[i0];
        Node* firstRun = first.run;
        Node* target = first.element;
        const std::string prefix = first.text->substr(0, static_cast<size_t>(p - first.start));
        if (first.kind != Atom::TEXT) {
            auto t = NewTextElement("");
            target = t.get();
            std::vector<std::unique_ptr<Node>>& chain = after_[first.element];
            chain.insert(chain.begin(), std::move(t));
            anchorOf_[target] = first.element;
        }
        const Slot& last = local[i1];
        const std::string suffix =
            last.kind == Atom::TEXT ? last.text->substr(static_cast<size_t>(e - last.start)) : "";
        const bool suffixStays = i1 != i0 && !suffix.empty();
        const int64_t lastEnd = endOf(last);
        const size_t lastIndex = last.index;
        Node* lastElement = last.element;
        Node* lastRun = last.run;

        for (size_t j = (first.kind == Atom::TEXT ? i0 + 1 : i0); j <= i1; ++j) {
            if (j == i1 && suffixStays) {
                SetElementText(local[j].element, suffix);
                continue;
            }
            removed_.insert(local[j].element);
            touchedRuns_.push_back(local[j].run);
        }

        std::vector<std::unique_ptr<Node>> pieces;
        Node* holder = PutValue(target, prefix, value_, suffixStays ? "" : suffix, pieces);
        if (!pieces.empty()) {
            Node* anchor = anchorOf_.count(target) ? anchorOf_[target] : target;
            std::vector<std::unique_ptr<Node>>& chain = after_[anchor];
            size_t at = 0;
            if (anchor != target)
                for (size_t j = chain.size(); j-- > 0;)
                    if (chain[j].get() == target) {
                        at = j + 1;
                        break;
                    }
            for (auto& piece : pieces) {
                anchorOf_[piece.get()] = anchor;
                chain.insert(chain.begin() + static_cast<long>(at++), std::move(piece));
            }
        }
        if (target->children.empty()) removed_.insert(target);
        touchedRuns_.push_back(firstRun);

        // What the next match may start in.
        if (lastIndex != kCarried) next_ = lastIndex + 1;
        if (suffix.empty()) {
            carry_ = Slot{};
        } else if (suffixStays) {
            carriedText_ = suffix;
            carry_ = {Atom::TEXT, lastElement, lastRun, &carriedText_, lastEnd - static_cast<int64_t>(suffix.size()),
                      kCarried};
        } else {
            carriedText_ = holder->Text();
            carry_ = {Atom::TEXT, holder, firstRun, &carriedText_,
                      lastEnd - static_cast<int64_t>(carriedText_.size()), kCarried};
        }
    }

    // Puts the new elements in and takes the removed ones out, each parent rebuilt once; then the
    // runs left without content go.
    void Finish() {
        std::unordered_set<Node*> parents;
        for (Node* n : removed_)
            if (n->parent) parents.insert(n->parent);
        for (const auto& [anchor, chain] : after_)
            if (anchor->parent) parents.insert(anchor->parent);
        Rebuild(parents);
        removed_.clear();
        after_.clear();
        parents.clear();
        for (Node* run : touchedRuns_)
            if (run->parent && run->name == "w:r" && RunIsEmpty(run) && removed_.insert(run).second)
                parents.insert(run->parent);
        Rebuild(parents);
    }

private:
    static constexpr size_t kCarried = static_cast<size_t>(-1);
    struct Slot {
        Atom::Kind kind = Atom::TEXT;
        Node* element = nullptr;
        Node* run = nullptr;
        const std::string* text = nullptr;
        int64_t start = 0;   // where the text would start in the paragraph's text before this pass
        size_t index = kCarried;
    };

    void Rebuild(const std::unordered_set<Node*>& parents) {
        for (Node* parent : parents) {
            std::vector<std::unique_ptr<Node>> old = std::move(parent->children);
            parent->children.clear();
            parent->children.reserve(old.size());
            for (auto& child : old) {
                Node* c = child.get();
                if (!removed_.count(c)) parent->children.push_back(std::move(child));
                else c->parent = nullptr;
                auto chain = after_.find(c);
                if (chain == after_.end()) continue;
                for (auto& n : chain->second)
                    if (!removed_.count(n.get())) {
                        n->parent = parent;
                        parent->children.push_back(std::move(n));
                    }
            }
        }
    }

    std::vector<Atom>& atoms_;
    const std::string& value_;
    size_t next_ = 0;   // the first atom no match has reached
    Slot carry_;
    std::string carriedText_;
    std::unordered_map<Node*, std::vector<std::unique_ptr<Node>>> after_;   // new elements behind an element
    std::unordered_map<Node*, Node*> anchorOf_;
    std::unordered_set<Node*> removed_;
    std::vector<Node*> touchedRuns_;
};

// A line break or tab put into an element that is no run does not count as text: such values take
// the match-by-match way, which reads the paragraph again after each one.
bool NeedsStepwise(const std::vector<Atom>& atoms, const std::string& value) {
    if (value.find_first_of("\n\t") == std::string::npos) return false;
    for (const Atom& a : atoms)
        if (a.element->parent->name != "w:r") return true;
    return false;
}

int ReplaceInParagraphNode(Node* p, const Replacements& pairs, const std::vector<std::string>& values) {
    int count = 0;
    std::vector<Atom> atoms = Atoms(p);
    std::string text = Join(atoms);
    for (size_t k = 0; k < pairs.size(); ++k) {
        const std::string& key = pairs[k].first;
        if (key.empty()) continue;
        size_t pos = text.find(key);
        if (pos == std::string::npos) continue;
        if (NeedsStepwise(atoms, values[k])) {
            while (pos != std::string::npos) {
                const size_t shown = ReplaceAt(atoms, pos, key.size(), values[k]);
                ++count;
                atoms = Atoms(p);
                text = Join(atoms);
                pos = text.find(key, pos + shown);
            }
            continue;
        }
        BatchReplace batch(atoms, values[k]);
        for (; pos != std::string::npos; pos = text.find(key, pos + key.size())) {
            batch.Apply(pos, key.size());
            ++count;
        }
        batch.Finish();
        atoms = Atoms(p);
        text = Join(atoms);
    }
    return count;
}

std::vector<std::string> CleanValues(const Replacements& pairs) {
    std::vector<std::string> values;
    values.reserve(pairs.size());
    for (const auto& pr : pairs) values.push_back(CleanValue(pr.second));
    return values;
}

}  // namespace

std::string ParagraphText(const Node* p) {
    std::vector<Atom> atoms;
    size_t length = 0;
    CollectAtoms(const_cast<Node*>(p), atoms, length);
    return Join(atoms);
}

std::string CleanValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    const auto* s = reinterpret_cast<const unsigned char*>(value.data());
    const size_t n = value.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        uint32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { ++i; continue; }
        if (i + len > n) break;
        bool valid = true;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) { valid = false; break; }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!valid) { ++i; continue; }
        const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        const bool allowed = !overlong && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE &&
                             cp != 0xFFFF;
        if (cp == '\r') {
            out += '\n';
            if (i + 1 < n && s[i + 1] == '\n') ++i;
        } else if (cp == '\v') {
            out += '\n';
        } else if (allowed && (cp >= 0x20 || cp == '\t' || cp == '\n')) {
            out.append(value, i, len);
        }
        i += len;
    }
    return out;
}

std::vector<std::string> PartTexts(Node* root) {
    std::vector<std::string> texts{ContainerText(root)};
    std::vector<Node*> boxes;
    FindBoxes(root, boxes);
    for (Node* b : boxes) texts.push_back(ContainerText(b));
    return texts;
}

std::vector<TextItem> TextsOf(Document& doc) {
    std::vector<TextItem> items;
    if (doc.header.root) {
        const std::vector<std::string> texts = PartTexts(doc.header.root.get());
        for (size_t i = 0; i < texts.size(); ++i) items.push_back({i == 0 ? AREA_HEADER : AREA_HEADER_BOXES, texts[i]});
    }
    Node* body = Body(doc);
    if (!body) return items;
    std::vector<Node*> boxes;
    FindBoxes(body, boxes);
    for (Node* b : boxes) items.push_back({AREA_BODY_BOXES, ContainerText(b)});
    VisitBodyBlocks(body, [&](Node* block) {
        if (block->name != "w:tbl") return;
        VisitChildrenNamed(block, "w:tr", [&](Node* row) {
            VisitChildrenNamed(row, "w:tc", [&](Node* cell) { items.push_back({AREA_CELLS, ContainerText(cell)}); });
        });
    });
    VisitBodyBlocks(body, [&](Node* block) {
        if (block->name == "w:p") items.push_back({AREA_PARAGRAPHS, ParagraphText(block) + "\r"});
    });
    return items;
}

int ReplaceIn(Document& doc, const Replacements& pairs, unsigned areas) {
    const std::vector<std::string> values = CleanValues(pairs);
    int count = 0;
    if (doc.header.root && (areas & (AREA_HEADER | AREA_HEADER_BOXES))) {
        std::vector<std::pair<Area, Node*>> ps;
        ClassifyParagraphs(doc.header.root.get(), true, ps);
        int here = 0;
        for (auto& [area, p] : ps)
            if (areas & area) here += ReplaceInParagraphNode(p, pairs, values);
        if (here) doc.headerDirty = true;
        count += here;
    }
    if (Node* body = Body(doc); body && (areas & (AREA_BODY_BOXES | AREA_CELLS | AREA_PARAGRAPHS))) {
        std::vector<std::pair<Area, Node*>> ps;
        ClassifyParagraphs(body, false, ps);
        int here = 0;
        for (auto& [area, p] : ps)
            if (areas & area) here += ReplaceInParagraphNode(p, pairs, values);
        if (here) doc.mainDirty = true;
        count += here;
    }
    return count;
}

std::vector<ParagraphInfo> ParagraphsOf(Document& doc) {
    std::vector<ParagraphInfo> out;
    Node* body = Body(doc);
    if (!body) return out;
    // Ids stay with their paragraph for the document's life.
    std::map<Node*, int64_t> known;
    for (const auto& [id, node] : doc.paragraphIds) known[node] = id;
    VisitBodyBlocks(body, [&](Node* block) {
        if (block->name != "w:p") return;
        int64_t id = 0;
        if (auto it = known.find(block); it != known.end()) id = it->second;
        else {
            id = doc.nextParagraphId++;
            doc.paragraphIds[id] = block;
        }
        out.push_back({id, ParagraphText(block)});
    });
    return out;
}

int ReplaceInOneParagraph(Document& doc, int64_t paragraph, const Replacements& pairs) {
    auto it = doc.paragraphIds.find(paragraph);
    if (it == doc.paragraphIds.end()) return 0;
    const int count = ReplaceInParagraphNode(it->second, pairs, CleanValues(pairs));
    if (count) doc.mainDirty = true;
    return count;
}

}  // namespace word
