#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/word/word_internal.h"

namespace word {

namespace {

PackageEntry* FindEntry(Document& doc, const std::string& name) {
    for (PackageEntry& e : doc.entries)
        if (e.name == name) return &e;
    return nullptr;
}

// Resolves a relationship target against the folder of the part that owns the relationships.
std::string ResolveTarget(const std::string& ownerPart, const std::string& target) {
    std::string base;
    if (!target.empty() && target[0] == '/') {
        base = target.substr(1);
    } else {
        const size_t slash = ownerPart.rfind('/');
        base = (slash == std::string::npos ? "" : ownerPart.substr(0, slash + 1)) + target;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= base.size()) {
        const size_t slash = base.find('/', start);
        const std::string seg = base.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string RelsName(const std::string& part) {
    const size_t slash = part.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return dir + "_rels/" + file + ".rels";
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Relationship {
    std::string id, type, target;   // target resolved against the owner's folder
};

// The internal relationships of a part, in file order.
std::vector<Relationship> RelationshipsOf(Document& doc, const std::string& ownerPart) {
    std::vector<Relationship> out;
    PackageEntry* rels = FindEntry(doc, RelsName(ownerPart));
    if (!rels) return out;
    xml::Document x;
    std::string ignored;
    if (!xml::Parse(rels->data, x, ignored)) return out;
    for (const auto& c : x.root->children) {
        if (c->kind != xml::Node::ELEMENT) continue;
        const std::string* mode = c->Attr("TargetMode");
        if (mode && *mode == "External") continue;
        const std::string* target = c->Attr("Target");
        const std::string* rid = c->Attr("Id");
        const std::string* type = c->Attr("Type");
        if (target) out.push_back({rid ? *rid : "", type ? *type : "", ResolveTarget(ownerPart, *target)});
    }
    return out;
}

// Target of the relationship with the given id, or of the first one whose type ends with typeTail.
std::string FindRelationship(const std::vector<Relationship>& rels, const std::string& id, const std::string& typeTail) {
    for (const Relationship& r : rels)
        if ((!id.empty() && r.id == id) || (id.empty() && EndsWith(r.type, typeTail))) return r.target;
    return "";
}

std::string FindRelationship(Document& doc, const std::string& ownerPart, const std::string& id,
                             const std::string& typeTail) {
    return FindRelationship(RelationshipsOf(doc, ownerPart), id, typeTail);
}

bool ParsePart(Document& doc, const std::string& name, xml::Document& out, std::string& reason) {
    PackageEntry* e = FindEntry(doc, name);
    if (!e) {
        reason = "Der Teil \"" + name + "\" fehlt im Dokument.";
        return false;
    }
    std::string why;
    bool tooLarge = false;
    if (!xml::Parse(e->data, out, why, &tooLarge)) {
        reason = "Der Teil \"" + name + "\" des Dokuments " +
                 (tooLarge ? "ist zu umfangreich (" + why + ") und wird nicht geöffnet."
                           : "ist kein gültiges XML (" + why + ").");
        return false;
    }
    return true;
}

// The section properties of every section in document order: a paragraph's properties end a
// section with them, the body's own come last.
std::vector<xml::Node*> SectionProperties(xml::Node* body, bool firstOnly) {
    std::vector<xml::Node*> found;
    xml::Walk(body, [&](xml::Node* n) {
        if (firstOnly && !found.empty()) return false;
        if (n->name == "w:sectPr") {
            found.push_back(n);
            return false;
        }
        return n->name != "w:tbl" && n->name != "w:r";
    });
    return found;
}

xml::Node* FirstSectionProperties(xml::Node* body) {
    const std::vector<xml::Node*> found = SectionProperties(body, true);
    return found.empty() ? nullptr : found.front();
}

// The three kinds of page a section's header or footer reference stands for.
enum PageKind { PAGE_FIRST, PAGE_DEFAULT, PAGE_EVEN, PAGE_KINDS };

// A reference's w:type; -1 for a type Word does not know. Without one it is the default.
int PageKindOf(const std::string* type) {
    if (!type || *type == "default") return PAGE_DEFAULT;
    if (*type == "first") return PAGE_FIRST;
    if (*type == "even") return PAGE_EVEN;
    return -1;
}

// An on/off property as Word reads it: on when present, unless its w:val says off.
bool IsOn(const xml::Node* property) {
    if (!property) return false;
    const std::string* val = property->Attr("w:val");
    return !val || (*val != "0" && *val != "false" && *val != "off");
}

// Whether the document's settings part turns on headers and footers of their own for even pages.
bool EvenPagesOwnHeaders(Document& doc, const std::vector<Relationship>& mainRels) {
    const std::string name = FindRelationship(mainRels, "", "/settings");
    xml::Document settings;
    std::string ignored;
    if (name.empty() || !FindEntry(doc, name) || !ParsePart(doc, name, settings, ignored) || !settings.root) return false;
    return IsOn(settings.root->Child("w:evenAndOddHeaders"));
}

std::string PlaceOf(bool header, int kind, size_t section) {
    std::string place = header ? "Kopfzeile" : "Fußzeile";
    if (kind == PAGE_FIRST) place += " der ersten Seite";
    else if (kind == PAGE_EVEN) place += " der geraden Seiten";
    if (section > 1) place += " von Abschnitt " + std::to_string(section);
    return place;
}

}  // namespace

xml::Node* Body(const Document& doc) { return doc.main.root ? doc.main.root->Child("w:body") : nullptr; }

bool LoadParts(Document& doc, std::string& reason) {
    doc.mainName = FindRelationship(doc, "", "", "/officeDocument");
    if (doc.mainName.empty() || !FindEntry(doc, doc.mainName)) {
        reason = "Das Dokument enthält keinen Haupttext (kein Word-Dokument im DOCX-Format).";
        return false;
    }
    if (!ParsePart(doc, doc.mainName, doc.main, reason)) return false;
    xml::Node* body = Body(doc);
    if (doc.main.root->name != "w:document" || !body) {
        reason = "Der Haupttext \"" + doc.mainName + "\" ist kein Word-Text.";
        return false;
    }
    doc.headerName.clear();
    if (xml::Node* sect = FirstSectionProperties(body)) {
        for (const auto& c : sect->children) {
            if (c->kind != xml::Node::ELEMENT || c->name != "w:headerReference") continue;
            const std::string* type = c->Attr("w:type");
            const std::string* rid = c->Attr("r:id");
            if (!rid || (type && *type != "default")) continue;
            doc.headerName = FindRelationship(doc, doc.mainName, *rid, "");
            break;
        }
    }
    // A header that the document names but does not hold is no header; a broken one is an error.
    if (!doc.headerName.empty() && !FindEntry(doc, doc.headerName)) doc.headerName.clear();
    if (!doc.headerName.empty() && !ParsePart(doc, doc.headerName, doc.header, reason)) return false;
    return true;
}

std::vector<PlacedText> UnreplacedTextsOf(Document& doc) {
    // Looked up once: a hostile file may name parts hundreds of thousands of times.
    const std::vector<Relationship> rels = RelationshipsOf(doc, doc.mainName);
    std::map<std::string, std::string> targets;
    for (const Relationship& r : rels) targets.emplace(r.id, r.target);
    std::vector<std::pair<std::string, std::string>> parts;   // place, part name
    std::set<std::string> seen{doc.headerName, ""};
    auto add = [&](const std::string& place, const std::string& name) {
        if (seen.insert(name).second) parts.emplace_back(place, name);
    };
    if (xml::Node* body = Body(doc)) {
        // A section shows its default header and footer, the first page's only with its title page
        // on, the even pages' only when the settings turn them on. A section that names no part of a
        // kind keeps the one of the section before it.
        const bool evenPages = EvenPagesOwnHeaders(doc, rels);
        std::string inEffect[2][PAGE_KINDS];   // [0 header, 1 footer][kind]: relationship id, "" = none
        const std::vector<xml::Node*> sections = SectionProperties(body, false);
        for (size_t i = 0; i < sections.size(); ++i) {
            bool namedHere[2][PAGE_KINDS] = {};
            for (const auto& c : sections[i]->children) {
                const bool header = c->name == "w:headerReference";
                if (c->kind != xml::Node::ELEMENT || (!header && c->name != "w:footerReference")) continue;
                const std::string* rid = c->Attr("r:id");
                const int kind = PageKindOf(c->Attr("w:type"));
                const int side = header ? 0 : 1;
                if (!rid || kind < 0 || namedHere[side][kind]) continue;
                namedHere[side][kind] = true;
                inEffect[side][kind] = *rid;
            }
            const bool titlePage = IsOn(sections[i]->Child("w:titlePg"));
            for (const bool header : {true, false}) {
                for (int kind = 0; kind < PAGE_KINDS; ++kind) {
                    const std::string& rid = inEffect[header ? 0 : 1][kind];
                    if (rid.empty() || (kind == PAGE_FIRST && !titlePage) || (kind == PAGE_EVEN && !evenPages)) continue;
                    const auto target = targets.find(rid);
                    if (target != targets.end() && !seen.count(target->second))
                        add(PlaceOf(header, kind, i + 1), target->second);
                }
            }
        }
    }
    add("Fußnoten", FindRelationship(rels, "", "/footnotes"));
    add("Endnoten", FindRelationship(rels, "", "/endnotes"));
    std::vector<PlacedText> out;
    for (const auto& [place, name] : parts) {
        xml::Document part;
        std::string ignored;
        if (!FindEntry(doc, name) || !ParsePart(doc, name, part, ignored) || !part.root) continue;
        for (std::string& text : PartTexts(part.root.get())) out.push_back({place, std::move(text)});
    }
    return out;
}

void StoreParts(Document& doc) {
    if (doc.mainDirty) {
        if (PackageEntry* e = FindEntry(doc, doc.mainName)) e->data = xml::Serialize(doc.main);
        doc.mainDirty = false;
    }
    if (doc.headerDirty && !doc.headerName.empty()) {
        if (PackageEntry* e = FindEntry(doc, doc.headerName)) e->data = xml::Serialize(doc.header);
        doc.headerDirty = false;
    }
}

}  // namespace word
