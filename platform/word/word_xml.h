// A small XML tree for the parts of a .docx: parsed with expat (prefixes kept as written, no DTD,
// no entities of its own), edited in place and written back.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace word::xml {

struct Node {
    enum Kind { ELEMENT, TEXT, COMMENT, PI } kind = ELEMENT;
    std::string name;   // element name with its prefix; the text of TEXT and COMMENT; target of PI
    std::string value;  // PI data
    std::vector<std::pair<std::string, std::string>> attrs;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;

    Node() = default;
    ~Node();   // frees the subtree without recursion: a hostile file may nest very deep
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string* Attr(const std::string& key) const;
    void SetAttr(const std::string& key, const std::string& val);
    Node* Child(const std::string& elementName) const;   // the first child element of that name
    Node* Append(std::unique_ptr<Node> child);
    Node* Insert(size_t index, std::unique_ptr<Node> child);
    size_t IndexInParent() const;
    std::unique_ptr<Node> Detach();   // takes this node out of its parent
    std::string Text() const;         // concatenated text of the TEXT children
};

std::unique_ptr<Node> NewElement(const std::string& name);
std::unique_ptr<Node> NewText(const std::string& text);

struct Document {
    std::string declaration;   // the XML declaration as read ("" = none)
    std::unique_ptr<Node> root;
};

// The most nodes (elements, texts, comments, instructions) a tree may have: a few kilobytes of
// packed XML can otherwise ask for gigabytes of tree.
constexpr size_t MAX_NODES = 2000000;

// false and a German reason for text that is not well-formed or declares a DTD; *tooLarge (when
// given) tells a tree that would pass MAX_NODES from those.
bool Parse(const std::string& data, Document& doc, std::string& reason, bool* tooLarge = nullptr);
std::string Serialize(const Document& doc);

// Calls visit(node) for every element below (and including) node in document order; visit returns
// false to skip the element's subtree. An explicit stack, not recursion: the depth is the file's.
template <class Visit>
void Walk(Node* node, Visit&& visit) {
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        if (n->kind != Node::ELEMENT || !visit(n)) continue;
        for (size_t i = n->children.size(); i-- > 0;) pending.push_back(n->children[i].get());
    }
}

}  // namespace word::xml
