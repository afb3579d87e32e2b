// HTML read by gumbo, an HTML5 parser (the standard's tokenizer and tree builder): the plain text of a
// mail's HTML for the search, the previews and a reply's quote (block ends as line breaks, runs of
// blanks folded outside <pre>, nothing of scripts, styles or the head), where the body ends, where
// a comment stands, and which "cid:" addresses it uses. Pure functions, safe on any thread.
#include "platform/mail/mail_lib.h"

#include <glib.h>
#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace maillib {

namespace {

// gumbo 0.10 sets no limit of its own: its tree builder looks through the open elements for many tags, so
// markup nested n deep costs the square of n (100 KB of "<ul>" take 1.5 s), as do the attributes of one
// tag. So each parse is bounded here:
// - HTML past 8 MB is not read. A parse holds about ten bytes for each byte of dense markup and reads
//   20 MB a second; no mail carries text that far into its HTML (what makes HTML mails that large is
//   pictures written into it as data: addresses).
// - It may hold 256 MB at most (a byte of markup in attributes holds sixty).
// - It may take one second of the thread's processor time and half a second more for each MB,
//   several times what the largest well-formed HTML takes. Past that it is given up and reads as no text.
constexpr size_t kMaxHtmlBytes = size_t(8) << 20;
constexpr size_t kMaxParseBytes = size_t(256) << 20;
constexpr double kCpuSeconds = 1.0;
constexpr double kCpuSecondsPerMb = 0.5;
// The clock is read at every so many allocations (a tag takes one or more).
constexpr unsigned kAllocationsPerClockCheck = 64;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Every block of one parse, listed: a parse given up halfway leaves its blocks behind, and the whole
// tree goes at once (gumbo's own release walks it by recursion, one call for each level).
struct Block {
    Block* previous;
    Block* next;
    size_t size;
};
constexpr size_t kHeader = (sizeof(Block) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

struct ParseMemory {
    Block* blocks = nullptr;
    size_t bytes = 0;
    unsigned allocations = 0;
    double deadline = 0;
    std::jmp_buf escape{};

    ParseMemory() = default;
    ParseMemory(const ParseMemory&) = delete;
    ParseMemory& operator=(const ParseMemory&) = delete;
    ~ParseMemory() {
        while (blocks) {
            Block* next = blocks->next;
            std::free(blocks);
            blocks = next;
        }
    }
};

// Leaves the parse for ParseWithin's setjmp; only gumbo's C frames lie between, none with anything to
// release.
[[noreturn]] void GiveUp(ParseMemory& memory) { std::longjmp(memory.escape, 1); }

void* Allocate(void* userdata, size_t size) {
    auto& memory = *static_cast<ParseMemory*>(userdata);
    if (size > kMaxParseBytes - memory.bytes) GiveUp(memory);
    if (++memory.allocations % kAllocationsPerClockCheck == 0 && ThreadCpuSeconds() > memory.deadline) GiveUp(memory);
    auto* block = static_cast<Block*>(std::malloc(kHeader + size));
    if (!block) GiveUp(memory);   // gumbo does not check what it is given
    block->previous = nullptr;
    block->next = memory.blocks;
    block->size = size;
    if (memory.blocks) memory.blocks->previous = block;
    memory.blocks = block;
    memory.bytes += size;
    return reinterpret_cast<char*>(block) + kHeader;
}

void Deallocate(void* userdata, void* pointer) {
    if (!pointer) return;
    auto& memory = *static_cast<ParseMemory*>(userdata);
    auto* block = reinterpret_cast<Block*>(static_cast<char*>(pointer) - kHeader);
    if (block->previous) block->previous->next = block->next;
    else memory.blocks = block->next;
    if (block->next) block->next->previous = block->previous;
    memory.bytes -= block->size;
    std::free(block);
}

// A parsed document; its tree lives as long as it and the HTML it was read from.
struct HtmlDocument {
    ParseMemory memory;
    GumboOutput* output = nullptr;   // null when the parse was given up
    size_t read = 0;                 // the bytes of the HTML that were read
};

// setjmp's frame holds nothing that a jump back would skip the release of.
GumboOutput* ParseWithin(ParseMemory& memory, const GumboOptions& options, const char* html, size_t size) {
    if (setjmp(memory.escape) != 0) return nullptr;
    return gumbo_parse_with_options(&options, html, size);
}

void Parse(const std::string& html, HtmlDocument& document) {
    size_t size = std::min(html.size(), kMaxHtmlBytes);
    // A character cut in two would read as a wrong one.
    while (size < html.size() && size > 0 && (static_cast<unsigned char>(html[size]) & 0xC0) == 0x80) --size;
    document.read = size;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = Allocate;
    options.deallocator = Deallocate;
    options.userdata = &document.memory;
    // gumbo keeps a copy of the open elements with each error it records: nested markup made that the
    // square of the depth in memory. Nothing here reads the errors.
    options.max_errors = 0;
    document.memory.deadline = ThreadCpuSeconds() + kCpuSeconds + kCpuSecondsPerMb * static_cast<double>(size) / double(1 << 20);
    document.output = ParseWithin(document.memory, options, html.data(), size);
}

const GumboVector* ChildrenOf(const GumboNode* node) {
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT: return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: return &node->v.element.children;
    default: return nullptr;
    }
}

// Visits the tree in document order without recursion: enter(node) before a node's children (false
// leaves them out), leave(node) after them.
template <typename Enter, typename Leave>
void Walk(const GumboNode* root, Enter enter, Leave leave) {
    struct Frame {
        const GumboNode* node;
        unsigned next;
    };
    std::vector<Frame> stack;
    if (enter(root)) stack.push_back({root, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        const GumboVector* children = ChildrenOf(top.node);
        if (!children || top.next >= children->length) {
            const GumboNode* done = top.node;
            stack.pop_back();
            leave(done);
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children->data[top.next++]);
        if (enter(child)) stack.push_back({child, 0});   // top may move: not used after this
    }
}

// What no reader sees: the head, scripts and styles, templates, and what stands in for frames and
// embedded objects (a <noscript> is shown: no script runs in the mail view).
bool Unseen(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES: return true;
    default: return false;
    }
}

// Elements that begin and end a line.
bool IsBlock(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_BR:
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_SUMMARY: return true;
    default: return false;
    }
}

// Where the element keeps its text as written.
bool KeepsBlanks(GumboTag tag) {
    return tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_LISTING || tag == GUMBO_TAG_XMP || tag == GUMBO_TAG_PLAINTEXT;
}

struct TextWriter {
    std::string out;
    int keepBlanks = 0;
    bool pendingBlank = false;

    void LineEnd() {
        pendingBlank = false;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        if (!out.empty() && out.back() != '\n') out += '\n';
    }
    void Blank() { pendingBlank = !out.empty() && out.back() != '\n'; }
    void Text(const char* text) {
        for (const char* at = text; *at; ++at) {
            const char c = *at;
            if (keepBlanks == 0 && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')) {
                Blank();
                continue;
            }
            if (pendingBlank) {
                out += ' ';
                pendingBlank = false;
            }
            if (c != '\r') out += c;
        }
    }
    // The start and the end of an element.
    void Tag(GumboTag tag, bool start) {
        if (KeepsBlanks(tag)) keepBlanks += start ? 1 : -1;
        if (IsBlock(tag)) LineEnd();
        else if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) Blank();
    }
};

const GumboNode* BodyOf(const GumboOutput& output) {
    if (!output.root || output.root->type != GUMBO_NODE_ELEMENT) return nullptr;
    const GumboVector& children = output.root->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY) return child;
    }
    return nullptr;
}

bool IsHtmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// An address in an attribute or in CSS ends at a quote, a bracket or a blank; the view leaves off its
// query and fragment.
bool EndsCidAddress(char c) {
    return c == '"' || c == '\'' || c == '<' || c == '>' || c == '(' || c == ')' || c == '?' || c == '#' || IsHtmlBlank(c) ||
           c == '\v';
}

bool IsSchemeCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

// A reference longer than this names no ID of a real mail.
constexpr size_t kMaxCidAddress = 2048;

// Adds the ID of every "cid:" address in text (an attribute's value as the parser decoded it, or a
// style sheet), its percent escapes undone, as the view reads the address.
void CollectCidAddresses(const char* text, size_t size, std::vector<std::string>& ids) {
    auto isCid = [&](size_t at) {
        return at + 4 <= size && (text[at] | 0x20) == 'c' && (text[at + 1] | 0x20) == 'i' && (text[at + 2] | 0x20) == 'd' &&
               text[at + 3] == ':' && (at == 0 || !IsSchemeCharacter(text[at - 1]));
    };
    for (size_t at = 0; at < size; ++at) {
        if (!isCid(at)) continue;
        size_t end = at + 4;
        while (end < size && !EndsCidAddress(text[end])) ++end;
        if (end - (at + 4) <= kMaxCidAddress) {
            std::string id;
            for (size_t i = at + 4; i < end; ++i) {
                unsigned value = 0;
                if (text[i] == '%' && i + 3 <= end &&
                    std::from_chars(text + i + 1, text + i + 3, value, 16).ptr == text + i + 3) {
                    id += static_cast<char>(value);
                    i += 2;
                } else {
                    id += text[i];
                }
            }
            if (!id.empty()) ids.push_back(std::move(id));
        }
        at = end - 1;
    }
}

}  // namespace

std::string HtmlToText(const std::string& html) { return ReadMailHtml(html, kReadHtmlText).text; }

size_t HtmlBodyEnd(const std::string& html) { return ReadMailHtml(html, kReadHtmlBodyEnd).bodyEnd; }

std::vector<std::pair<size_t, size_t>> HtmlCommentsReading(const std::string& html, const std::string& text) {
    std::vector<std::pair<size_t, size_t>> found;
    HtmlDocument document;
    Parse(html, document);
    if (!document.output) return found;
    Walk(document.output->document,
         [&](const GumboNode* node) {
             if (node->type != GUMBO_NODE_COMMENT) return node->type == GUMBO_NODE_DOCUMENT || node->type == GUMBO_NODE_ELEMENT ||
                                                           node->type == GUMBO_NODE_TEMPLATE;
             std::string own = node->v.text.text;
             const size_t first = std::find_if_not(own.begin(), own.end(), IsHtmlBlank) - own.begin();
             const size_t last = std::find_if_not(own.rbegin(), own.rend(), IsHtmlBlank) - own.rbegin();
             const GumboStringPiece& written = node->v.text.original_text;
             if (first + last < own.size() && own.compare(first, own.size() - first - last, text) == 0 &&
                 written.length > 0 && written.data >= html.data() && written.data + written.length <= html.data() + document.read)
                 found.emplace_back(static_cast<size_t>(written.data - html.data()), written.length);
             return false;
         },
         [](const GumboNode*) {});
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> HtmlCidReferences(const std::string& html) {
    return ReadMailHtml(html, kReadHtmlCidReferences).cidReferences;
}

namespace {

// Where the body's end tag stands in the HTML the document was read from; html.size() without one.
size_t BodyEndOf(const HtmlDocument& document, const std::string& html) {
    const GumboNode* body = BodyOf(*document.output);
    if (!body) return html.size();
    const GumboStringPiece& end = body->v.element.original_end_tag;
    if (end.length == 0 || end.data < html.data() || end.data + end.length > html.data() + document.read) return html.size();
    // gumbo 0.10 counts an end tag it ignored ("</>") into the next one's text: the body's end tag is
    // the last "</body" of it.
    const size_t from = static_cast<size_t>(end.data - html.data());
    for (size_t at = from + end.length; at-- > from;)
        if (at + 6 <= from + end.length && html[at] == '<' && html[at + 1] == '/' &&
            g_ascii_strncasecmp(html.data() + at + 2, "body", 4) == 0)
            return at;
    return html.size();
}

// The IDs of the "cid:" addresses in an element's attributes and, for a style sheet, in its text.
void CollectElementCids(const GumboNode* node, std::vector<std::string>& ids) {
    const GumboVector& attributes = node->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        CollectCidAddresses(attribute->value, std::strlen(attribute->value), ids);
    }
    if (node->v.element.tag != GUMBO_TAG_STYLE) return;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
            CollectCidAddresses(child->v.text.text, std::strlen(child->v.text.text), ids);
    }
}

// The written text made valid and without blank lines at both ends.
std::string FinishedText(std::string out) {
    // gumbo 0.10 writes a numeric reference past the last code point (&#16666666666;) as a stray byte,
    // where HTML reads U+FFFD.
    if (!g_utf8_validate_len(out.data(), out.size(), nullptr)) {
        char* valid = g_utf8_make_valid(out.data(), static_cast<gssize>(out.size()));
        out = valid ? valid : "";
        g_free(valid);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    const size_t first = out.find_first_not_of("\n ");
    return first == std::string::npos ? std::string() : out.substr(first);
}

}  // namespace

HtmlReading ReadMailHtml(const std::string& html, int wanted) {
    HtmlReading reading;
    reading.bodyEnd = html.size();
    if ((wanted & (kReadHtmlBodyEnd | kReadHtmlCidReferences | kReadHtmlText)) == 0) return reading;
    HtmlDocument document;
    Parse(html, document);
    if (!document.output) return reading;
    if (wanted & kReadHtmlBodyEnd) reading.bodyEnd = BodyEndOf(document, html);
    const bool cids = (wanted & kReadHtmlCidReferences) != 0;
    const bool text = (wanted & kReadHtmlText) != 0;
    if (!cids && !text) return reading;
    TextWriter writer;
    if (text) writer.out.reserve(document.read / 2);
    // The elements entered inside one that no reader sees: the text leaves them out, the addresses not.
    size_t unseenDepth = 0;
    Walk(document.output->document,
         [&](const GumboNode* node) {
             switch (node->type) {
             case GUMBO_NODE_DOCUMENT: return true;
             case GUMBO_NODE_ELEMENT:
             case GUMBO_NODE_TEMPLATE: {
                 if (cids) CollectElementCids(node, reading.cidReferences);
                 const bool unseen = unseenDepth > 0 || Unseen(node->v.element.tag);
                 if (unseen && !cids) return false;
                 if (unseen) ++unseenDepth;
                 else if (text) writer.Tag(node->v.element.tag, true);
                 return true;
             }
             case GUMBO_NODE_TEXT:
             case GUMBO_NODE_CDATA:
             case GUMBO_NODE_WHITESPACE:
                 if (text && unseenDepth == 0) writer.Text(node->v.text.text);
                 return false;
             default: return false;
             }
         },
         [&](const GumboNode* node) {
             if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return;
             if (unseenDepth > 0) --unseenDepth;
             else if (text) writer.Tag(node->v.element.tag, false);
         });
    if (text) reading.text = FinishedText(std::move(writer.out));
    return reading;
}

}  // namespace maillib
