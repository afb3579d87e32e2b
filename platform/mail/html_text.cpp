// HTML read by gumbo, an HTML5 parser (the standard's tokenizer and tree builder): the plain text of a
// mail's HTML, which a reply quotes (block ends as line breaks, runs of blanks folded outside <pre>,
// nothing of scripts, styles or the head), where the body ends, where a comment stands, and which
// "cid:" addresses it uses. Each parse is bounded in the bytes it reads, the memory that all parses
// hold together and its thread's processor time (below); one past a bound reads as HTML without
// anything. Safe on any thread, but not free of side effects: the first parse of the process installs
// a handler of a real-time signal for the whole process (TimeOutSignal: one that nothing handled, and
// nothing else may use then), and the first parse of each thread makes a timer of that thread's
// processor time, kept until the thread ends, that sends the thread the signal when its parse runs
// out of time. A debugger stops at the signal at every time-out unless told to pass it on.
#include "platform/mail/mail_lib.h"

#include <glib.h>
#include <gumbo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// gumbo 0.10 sets no limit of its own: its tree builder looks through the open elements for many tags,
// and for each character of text while a formatting element such as <b> is open, so that markup nested
// n deep and then a <b> costs n for every character after it (50,000 "<object>", a "<b>" and then
// 500 KB of text took 13 to 16 s; without the "<b>", a tenth of a second), and the attributes of one
// tag cost the square of their number. So each parse is bounded here, for every input:
// - HTML past 8 MB is not read. No mail carries text that far into its HTML (what makes HTML mails
//   that large is pictures written into it as data: addresses).
// - All parses of the process together hold at most kHtmlParseMemory, counted in the pages mapped for
//   them; the parse that would pass it is given up. A well-formed 1 MB newsletter holds 12 MB.
// - A parse may take one second of its thread's processor time and half a second more for each MB,
//   several times what well-formed HTML takes (a fifth of a second for each MB). Past that it is
//   given up, whether it allocates or not: a timer of the thread's processor time signals the thread,
//   and the handler leaves the parse.
constexpr size_t kMaxHtmlBytes = size_t(8) << 20;
constexpr double kCpuSeconds = 1.0;
constexpr double kCpuSecondsPerMb = 0.5;

// ---------------------------------------------------------------- memory

// What all parses hold, and the most they held since a test last asked.
std::atomic<size_t> gParsesHold{0};
std::atomic<size_t> gParsesPeak{0};

// A parse's blocks are cut from chunks that all go with the document: gumbo frees little before its
// end (a token it drops, a buffer it outgrew; all bounded by the HTML read), a parse given up halfway
// leaves its blocks behind, and one count for each chunk keeps the shared counter out of the way of
// the threads. A parse's first chunk comes from malloc, which keeps it warm for the next parse of the
// thread; the others are pages mapped for the parse alone, so that what is counted is what the process
// holds, and goes back to the system with the document (malloc would keep freed memory in each
// thread's arena).
struct Chunk {
    Chunk* next;
    size_t bytes;   // mapped; 0 for the one from malloc
};
constexpr size_t kAlignment = alignof(std::max_align_t);
constexpr size_t kChunkHeader = (sizeof(Chunk) + kAlignment - 1) / kAlignment * kAlignment;
// A parse's shared chunks grow from the first size to the last: a small parse maps little, a large
// one maps and unmaps few times (each unmapping costs the processors a flush of their address caches).
constexpr size_t kFirstChunkBytes = size_t(64) << 10;
constexpr size_t kLastChunkBytes = size_t(2) << 20;
// A block this large gets a chunk of its own, so that little of a shared chunk is left unused.
constexpr size_t kOwnChunkFrom = size_t(64) << 10;
const size_t kPageBytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
// What malloc holds beyond a block of the first chunk's size: its header and rounding.
constexpr size_t kMallocOverhead = 4 * sizeof(size_t);

bool TakeFromBudget(size_t bytes) {
    const size_t after = gParsesHold.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (after > kHtmlParseMemory || after < bytes) {
        gParsesHold.fetch_sub(bytes, std::memory_order_relaxed);
        return false;
    }
    size_t peak = gParsesPeak.load(std::memory_order_relaxed);
    while (peak < after && !gParsesPeak.compare_exchange_weak(peak, after, std::memory_order_relaxed)) {
    }
    return true;
}

void ReturnToBudget(size_t bytes) { gParsesHold.fetch_sub(bytes, std::memory_order_relaxed); }

struct ParseMemory {
    Chunk* chunks = nullptr;
    char* unused = nullptr;   // the rest of the newest shared chunk
    char* end = nullptr;
    size_t nextChunkBytes = kFirstChunkBytes;
    size_t holds = 0;         // taken from the budget
    sigjmp_buf escape{};

    ParseMemory() = default;
    ParseMemory(const ParseMemory&) = delete;
    ParseMemory& operator=(const ParseMemory&) = delete;
    ~ParseMemory() {
        while (chunks) {
            Chunk* next = chunks->next;
            if (chunks->bytes) munmap(chunks, chunks->bytes);
            else std::free(chunks);
            chunks = next;
        }
        ReturnToBudget(holds);
    }
};

// A new chunk of at least bytes, counted; null when the budget or the system refuses it.
char* NewChunk(ParseMemory& memory, size_t bytes) {
    if (bytes > kHtmlParseMemory) return nullptr;
    const bool first = memory.chunks == nullptr && bytes == kFirstChunkBytes;
    const size_t holds = first ? bytes + kMallocOverhead : (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
    if (!TakeFromBudget(holds)) return nullptr;
    // Mapped filled: one call, not a fault for each page.
    void* pages = first ? std::malloc(bytes) : mmap(nullptr, holds, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (!pages || pages == MAP_FAILED) {
        ReturnToBudget(holds);
        return nullptr;
    }
    auto* chunk = static_cast<Chunk*>(pages);
    chunk->next = memory.chunks;
    chunk->bytes = first ? 0 : holds;
    memory.chunks = chunk;
    memory.holds += holds;
    return static_cast<char*>(pages) + kChunkHeader;
}

// ---------------------------------------------------------------- time

// What the time-out's signal handler may see of this thread's parse.
struct RunningParse {
    sigjmp_buf* escape;                 // null while the thread runs no parse
    volatile sig_atomic_t inAllocator;  // adding a chunk: no jump
    volatile sig_atomic_t outOfTime;
};
constinit thread_local RunningParse tRunning{};

// Leaves the parse for ParseWithin's sigsetjmp. Only gumbo's C frames lie between, none with anything
// to release, no lock held (gumbo calls no function that takes one). Only while a chunk is added,
// which must be counted and listed whole, the handler merely marks the parse, and the allocator gives
// up on its way out.
void OnParseOutOfTime(int) {
    if (!tRunning.escape) return;
    tRunning.outOfTime = 1;
    if (!tRunning.inAllocator) siglongjmp(*tRunning.escape, 1);
}

[[noreturn]] void GiveUp(ParseMemory& memory) { siglongjmp(memory.escape, 1); }

void* Allocate(void* userdata, size_t size) {
    auto& memory = *static_cast<ParseMemory*>(userdata);
    if (size > kHtmlParseMemory) GiveUp(memory);
    size = std::max<size_t>(1, (size + kAlignment - 1) / kAlignment * kAlignment);
    if (size <= static_cast<size_t>(memory.end - memory.unused)) {
        void* block = memory.unused;
        memory.unused += size;
        return block;
    }
    tRunning.inAllocator = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    char* block = nullptr;
    if (size >= kOwnChunkFrom) {
        block = NewChunk(memory, kChunkHeader + size);
    } else if ((block = NewChunk(memory, memory.nextChunkBytes))) {
        memory.unused = block + size;
        memory.end = block - kChunkHeader + memory.nextChunkBytes;
        memory.nextChunkBytes = std::min(2 * memory.nextChunkBytes, kLastChunkBytes);
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    tRunning.inAllocator = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!block || tRunning.outOfTime) GiveUp(memory);   // gumbo does not check what it is given
    return block;
}

// A block goes with its chunk.
void Deallocate(void*, void*) {}

// A real-time signal that nothing else in the process handles (Qt and the libraries use none), with
// the handler set once. SA_NODEFER: the jump out of the handler leaves the thread's mask as it was.
int TimeOutSignal() {
    static const int chosen = [] {
        for (int candidate = SIGRTMAX - 1; candidate >= SIGRTMIN; --candidate) {
            struct sigaction present {};
            if (sigaction(candidate, nullptr, &present) != 0 || (present.sa_flags & SA_SIGINFO) || present.sa_handler != SIG_DFL)
                continue;
            struct sigaction action {};
            action.sa_handler = OnParseOutOfTime;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART | SA_NODEFER;
            if (sigaction(candidate, &action, nullptr) == 0) return candidate;
        }
        return 0;
    }();
    return chosen;
}

// The timer of this thread's processor time, made at its first parse; it signals this thread alone.
struct ThreadTimer {
    timer_t id{};
    bool made = false;

    ThreadTimer() = default;
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;
    ~ThreadTimer() {
        if (made) timer_delete(id);
    }
    bool Make() {
        const int signal = TimeOutSignal();
        if (signal == 0) return false;
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = signal;
        event._sigev_un._tid = gettid();
        if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &id) != 0) return false;
        made = true;
        // A thread may have been started with the signal blocked.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        return pthread_sigmask(SIG_UNBLOCK, &set, nullptr) == 0;
    }
    // Signals when the thread has run seconds more.
    bool Arm(double seconds) {
        if (!made && !Make()) return false;
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(seconds);
        when.it_value.tv_nsec = static_cast<long>((seconds - static_cast<double>(when.it_value.tv_sec)) * 1e9);
        return timer_settime(id, 0, &when, nullptr) == 0;
    }
    void Disarm() {
        const itimerspec never{};
        timer_settime(id, 0, &never, nullptr);
    }
};
thread_local ThreadTimer tTimer;

// A child made by fork has no timers: its thread makes one anew.
const int gForgetTimerInChild = pthread_atfork(nullptr, nullptr, [] { tTimer.made = false; });

// A parsed document; its tree lives as long as it and the HTML it was read from.
struct HtmlDocument {
    ParseMemory memory;
    GumboOutput* output = nullptr;   // null when the parse was given up
    size_t read = 0;                 // the bytes of the HTML that were read
};

// Null when the parse was given up; so is a parse that could not be timed.
GumboOutput* ParseWithin(ParseMemory& memory, const GumboOptions& options, const char* html, size_t size, double seconds) {
    ThreadTimer& timer = tTimer;
    if (sigsetjmp(memory.escape, 0) != 0) {
        tRunning.escape = nullptr;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        timer.Disarm();
        return nullptr;
    }
    tRunning.inAllocator = 0;
    tRunning.outOfTime = 0;
    tRunning.escape = &memory.escape;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!timer.Arm(seconds)) {
        tRunning.escape = nullptr;
        return nullptr;
    }
    GumboOutput* output = gumbo_parse_with_options(&options, html, size);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    tRunning.escape = nullptr;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    timer.Disarm();
    return output;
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
    const double seconds = kCpuSeconds + kCpuSecondsPerMb * static_cast<double>(size) / double(1 << 20);
    document.output = ParseWithin(document.memory, options, html.data(), size, seconds);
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

size_t TakeHtmlParsePeak() { return gParsesPeak.exchange(gParsesHold.load(std::memory_order_relaxed), std::memory_order_relaxed); }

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
