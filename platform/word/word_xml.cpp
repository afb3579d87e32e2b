/*
 * Reads XML into a tree of nodes with expat and writes such a tree back as UTF-8. During a parse
 * the callbacks share a ParseState, whose current element moves down when an element starts and
 * back up through parent when it ends. Parents own their children, and a child points back with a
 * raw parent pointer that Append, Insert and Detach keep in step; code that edits children
 * directly has to set it itself. Teardown and writing keep their own stacks, so deeply nested
 * input does not use up the call stack.
 */
#include "platform/word/word_xml.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace word::xml {

Node::~Node() {
    // Each node is taken apart before it goes, so no destructor below this one has children left.
    std::vector<std::unique_ptr<Node>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<Node> n = std::move(pending.back());
        pending.pop_back();
        for (auto& c : n->children) pending.push_back(std::move(c));
        // The moves above leave null pointers in the list. Without the clear, n's own destructor
        // would pick them up as pending nodes and dereference them.
        n->children.clear();
    }
}

// The pointer aims into attrs and may dangle once SetAttr adds an attribute. Null means absent,
// which differs from present but empty.
const std::string* Node::Attr(const std::string& key) const {
    for (const auto& a : attrs)
        if (a.first == key) return &a.second;
    return nullptr;
}

// An existing attribute keeps its place in the written tag; a new one goes last.
void Node::SetAttr(const std::string& key, const std::string& val) {
    for (auto& a : attrs)
        if (a.first == key) {
            a.second = val;
            return;
        }
    attrs.emplace_back(key, val);
}

Node* Node::Child(const std::string& elementName) const {
    for (const auto& c : children)
        if (c->kind == ELEMENT && c->name == elementName) return c.get();
    return nullptr;
}

// The returned pointer stays good when the children list grows, since only the owning pointers
// move, not the nodes.
Node* Node::Append(std::unique_ptr<Node> child) {
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}

Node* Node::Insert(size_t index, std::unique_ptr<Node> child) {
    child->parent = this;
    if (index > children.size()) index = children.size();
    return children.insert(children.begin() + (long)index, std::move(child))->get();
}

// Searches the parent's list from the front. A node without a parent also gives 0, so the result
// alone does not tell it from a first child.
size_t Node::IndexInParent() const {
    if (!parent) return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this) return i;
    return 0;
}

// Hands ownership to the caller: ignoring the result destroys the node and everything below it. A
// node without a parent gives null and stays where it is.
std::unique_ptr<Node> Node::Detach() {
    if (!parent) return nullptr;
    Node* p = parent;
    const size_t i = IndexInParent();
    std::unique_ptr<Node> self = std::move(p->children[i]);
    p->children.erase(p->children.begin() + (long)i);
    self->parent = nullptr;
    return self;
}

// Joins the direct text children only; text inside nested elements is not included. Text nodes
// hold their content in name.
std::string Node::Text() const {
    std::string out;
    for (const auto& c : children)
        if (c->kind == TEXT) out += c->name;
    return out;
}

std::unique_ptr<Node> NewElement(const std::string& name) {
    auto n = std::make_unique<Node>();
    n->name = name;
    return n;
}

std::unique_ptr<Node> NewText(const std::string& text) {
    auto n = std::make_unique<Node>();
    n->kind = Node::TEXT;
    n->name = text;
    return n;
}

namespace {

struct ParseState {
    XML_Parser parser = nullptr;
    Document* doc = nullptr;
    // Null before the root starts and again after it ends, because the root has no parent.
    Node* current = nullptr;
    size_t nodes = 0;
    bool tooLarge = false;
    std::string reason;
};

// Counts a node about to be made; stops the parser at the limit.
bool RoomForNode(ParseState& st) {
    // Expat may still deliver some callbacks after a stop, so later requests are refused here too.
    if (st.tooLarge) return false;
    // Node number MAX_NODES still fits; the next one stops the parse.
    if (++st.nodes <= MAX_NODES) return true;
    st.tooLarge = true;
    st.reason = "mehr als " + std::to_string(MAX_NODES) + " Elemente und Texte";
    XML_StopParser(st.parser, XML_FALSE);
    return false;
}

void AddText(ParseState& st, const std::string& text) {
    if (!st.current) return;   // whitespace outside the root
    // Expat may split one text over several calls: "a&amp;b" can arrive as "a", "&" and "b".
    // Joining them gives a single node "a&b" that counts once towards the limit.
    if (!st.current->children.empty() && st.current->children.back()->kind == Node::TEXT)
        st.current->children.back()->name += text;
    else if (RoomForNode(st))
        st.current->Append(NewText(text));
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
    auto& st = *static_cast<ParseState*>(data);
    if (!RoomForNode(st)) return;
    auto el = NewElement(name);
    // Names and values alternate in atts, and a null name ends the list.
    for (int i = 0; atts[i]; i += 2) el->attrs.emplace_back(atts[i], atts[i + 1]);
    if (!st.current) {
        el->parent = nullptr;
        st.doc->root = std::move(el);
        st.current = st.doc->root.get();
    } else {
        st.current = st.current->Append(std::move(el));
    }
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
    auto& st = *static_cast<ParseState*>(data);
    // Past the limit OnStart adds no element and does not descend, so climbing here for its end
    // would leave current one level too high.
    if (st.current && !st.tooLarge) st.current = st.current->parent;
}

void XMLCALL OnChars(void* data, const XML_Char* s, int len) {
    AddText(*static_cast<ParseState*>(data), std::string(s, (size_t)len));
}

void XMLCALL OnComment(void* data, const XML_Char* text) {
    auto& st = *static_cast<ParseState*>(data);
    // Comments outside the root are dropped, and the order of the tests keeps them out of the
    // count.
    if (!st.current || !RoomForNode(st)) return;
    auto n = std::make_unique<Node>();
    n->kind = Node::COMMENT;
    n->name = text;
    st.current->Append(std::move(n));
}

void XMLCALL OnPI(void* data, const XML_Char* target, const XML_Char* pidata) {
    auto& st = *static_cast<ParseState*>(data);
    if (!st.current || !RoomForNode(st)) return;
    auto n = std::make_unique<Node>();
    n->kind = Node::PI;
    n->name = target;
    n->value = pidata ? pidata : "";
    st.current->Append(std::move(n));
}

void XMLCALL OnXmlDecl(void* data, const XML_Char* version, const XML_Char* encoding, int standalone) {
    auto& st = *static_cast<ParseState*>(data);
    std::string d = "<?xml version=\"";
    d += version ? version : "1.0";
    d += "\" encoding=\"UTF-8\"";
    // Expat passes -1 when the declaration has no standalone part; then neither line adds one.
    if (standalone == 1) d += " standalone=\"yes\"";
    if (standalone == 0) d += " standalone=\"no\"";
    d += "?>";
    st.doc->declaration = d;
    (void)encoding;   // the tree is written back in UTF-8 whatever it was read in
}

// Office parts never carry a DTD; refusing it keeps entity expansion and outside files away.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto& st = *static_cast<ParseState*>(data);
    st.reason = "Dokumenttyp-Deklarationen werden nicht unterstützt.";
    XML_StopParser(st.parser, XML_FALSE);
}

// A parser turns literal tabs and line feeds in attribute values into spaces, and a literal
// carriage return into a line feed. Written as references they survive the next read: the
// attribute value "a", line feed, "b" becomes a&#10;b.
void EscapeInto(std::string& out, const std::string& s, bool attribute) {
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute) out += "&quot;";
            else out += c;
            break;
        case '\t':
            if (attribute) out += "&#9;";
            else out += c;
            break;
        case '\n':
            if (attribute) out += "&#10;";
            else out += c;
            break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

void WriteStartTag(std::string& out, const Node& n) {
    out += '<';
    out += n.name;
    for (const auto& a : n.attrs) {
        out += ' ';
        out += a.first;
        out += "=\"";
        EscapeInto(out, a.second, true);
        out += '"';
    }
    // A childless element is closed right here, so WriteTree must write an end tag only for
    // elements with children. An element read as an empty start and end pair comes back in the
    // short form.
    out += n.children.empty() ? "/>" : ">";
}

void WriteLeaf(std::string& out, const Node& n) {
    switch (n.kind) {
    case Node::TEXT: EscapeInto(out, n.name, false); return;
    case Node::COMMENT: out += "<!--" + n.name + "-->"; return;
    case Node::PI:
        out += "<?" + n.name;
        if (!n.value.empty()) out += " " + n.value;
        out += "?>";
        return;
    case Node::ELEMENT: WriteStartTag(out, n); return;
    }
}

// Depth-first with an explicit stack of open elements and the next child of each.
void WriteTree(std::string& out, const Node& root) {
    WriteLeaf(out, root);
    if (root.kind != Node::ELEMENT || root.children.empty()) return;
    std::vector<std::pair<const Node*, size_t>> open{{&root, 0}};
    while (!open.empty()) {
        const Node* n = open.back().first;
        size_t& next = open.back().second;
        if (next == n->children.size()) {
            out += "</";
            out += n->name;
            out += '>';
            open.pop_back();
            continue;
        }
        // The index has to advance before emplace_back below, which may move the stack's storage
        // and leave next dangling.
        const Node& c = *n->children[next++];
        WriteLeaf(out, c);
        if (c.kind == Node::ELEMENT && !c.children.empty()) open.emplace_back(&c, 0);
    }
}

}  // namespace

// Replaces whatever doc held; when expat reports an error doc is left empty. The optional tooLarge
// tells the node limit apart from other failures.
bool Parse(const std::string& data, Document& doc, std::string& reason, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    doc = Document{};
    ParseState st;
    st.doc = &doc;
    st.parser = XML_ParserCreate(nullptr);
    if (!st.parser) {
        reason = "Der XML-Leser konnte nicht angelegt werden.";
        return false;
    }
    // Frees the parser on every return below.
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> guard(st.parser, XML_ParserFree);
    XML_SetUserData(st.parser, &st);
    XML_SetElementHandler(st.parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(st.parser, OnChars);
    XML_SetCommentHandler(st.parser, OnComment);
    XML_SetProcessingInstructionHandler(st.parser, OnPI);
    XML_SetXmlDeclHandler(st.parser, OnXmlDecl);
    XML_SetStartDoctypeDeclHandler(st.parser, OnDoctype);
    XML_SetParamEntityParsing(st.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // Parse in pieces: expat takes an int length.
    const size_t chunk = 1u << 24;
    size_t pos = 0;
    // The body runs once even for empty data, so expat gets its final call and reports the missing
    // content. With 40,000,000 bytes the pieces are 16,777,216, 16,777,216 and 6,445,568, and only
    // the third is marked last.
    do {
        const size_t n = std::min(chunk, data.size() - pos);
        const bool last = pos + n >= data.size();
        if (XML_Parse(st.parser, data.data() + pos, (int)n, last) != XML_STATUS_OK) {
            // A reason set by a callback wins; otherwise expat would only report that parsing was
            // aborted.
            if (st.reason.empty())
                st.reason = "Zeile " + std::to_string(XML_GetCurrentLineNumber(st.parser)) + ": " +
                            XML_ErrorString(XML_GetErrorCode(st.parser));
            reason = st.reason;
            if (tooLarge) *tooLarge = st.tooLarge;
            doc = Document{};
            return false;
        }
        pos += n;
    } while (pos < data.size());
    if (!doc.root) {
        reason = "Kein Wurzelelement.";
        return false;
    }
    return true;
}

std::string Serialize(const Document& doc) {
    std::string out;
    out.reserve(1 << 16);
    // Whitespace between declaration and root is not kept in the tree, so the line break is
    // supplied here.
    if (!doc.declaration.empty()) out += doc.declaration + "\r\n";
    if (doc.root) WriteTree(out, *doc.root);
    return out;
}

}  // namespace word::xml
