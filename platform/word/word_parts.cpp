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

std::string PlaceOf(bool header, const std::string* type, size_t section) {
    std::string place = header ? "Kopfzeile" : "Fußzeile";
    if (type && *type == "first") place += " der ersten Seite";
    else if (type && *type == "even") place += " der geraden Seiten";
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
        const std::vector<xml::Node*> sections = SectionProperties(body, false);
        for (size_t i = 0; i < sections.size(); ++i) {
            for (const auto& c : sections[i]->children) {
                const bool header = c->name == "w:headerReference";
                if (c->kind != xml::Node::ELEMENT || (!header && c->name != "w:footerReference")) continue;
                const std::string* rid = c->Attr("r:id");
                const auto target = rid ? targets.find(*rid) : targets.end();
                if (target != targets.end()) add(PlaceOf(header, c->Attr("w:type"), i + 1), target->second);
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
