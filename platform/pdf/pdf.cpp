#include "platform/pdf/pdf.h"

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/pdf/flate.h"
#include "platform/text/text.h"

namespace pdf {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kBreakAboveBottomMm = 20.0;   // the page-break line: 2 cm above the bottom edge
constexpr double kCellPaddingMm = 1.0;
constexpr double kLineWidthMm = 0.2;
constexpr double kA4Width = 595.28, kA4Height = 841.89;

// libharu's many small records come from big chunks and go back all at once with the document:
// malloc and free for each of them cost a fifth of a long report. Every block is 16-byte aligned
// (the library's own pool placed records at any byte). A freed block waits in a list of its size
// for the next request of that size, so that the library's growing lists stay bounded.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        for (void* chunk : chunks_) std::free(chunk);
    }

    void* Allocate(size_t size) {
        const size_t rounded = RoundUp(size);
        if (rounded > kLargestPooled) return AllocateAlone(size);
        Header* header = nullptr;
        FreeBlock*& reuse = freeLists_[rounded / kAlign];
        if (reuse != nullptr) {
            header = reinterpret_cast<Header*>(reuse) - 1;
            reuse = reuse->next;
        } else {
            const size_t needed = sizeof(Header) + rounded;
            if (needed > left_) {
                void* chunk = std::malloc(kChunkSize);
                if (chunk == nullptr) return nullptr;
                chunks_.push_back(chunk);
                next_ = static_cast<unsigned char*>(chunk);
                left_ = kChunkSize;
            }
            header = reinterpret_cast<Header*>(next_);
            next_ += needed;
            left_ -= needed;
        }
        header->arena = this;
        header->size = rounded;
        return header + 1;
    }

    // A block that did not come from an arena (made while no document's call ran) goes to free().
    static void Release(void* block) {
        if (block == nullptr) return;
        Header* header = static_cast<Header*>(block) - 1;
        if (header->arena == nullptr) {
            std::free(header);
            return;
        }
        auto* freed = static_cast<FreeBlock*>(block);
        FreeBlock*& list = header->arena->freeLists_[header->size / kAlign];
        freed->next = list;
        list = freed;
    }

    static void* AllocateAlone(size_t size) {
        auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
        if (header == nullptr) return nullptr;
        header->arena = nullptr;
        header->size = size;
        return header + 1;
    }

private:
    static constexpr size_t kAlign = 16;
    static constexpr size_t kChunkSize = size_t{1} << 20;
    static constexpr size_t kLargestPooled = 8192;
    struct alignas(kAlign) Header {
        Arena* arena;
        size_t size;
    };
    struct FreeBlock {
        FreeBlock* next;
    };
    static_assert(sizeof(Header) == kAlign);

    static size_t RoundUp(size_t size) { return size == 0 ? kAlign : (size + kAlign - 1) / kAlign * kAlign; }

    std::vector<void*> chunks_;   // malloc's blocks are 16-byte aligned on this platform
    unsigned char* next_ = nullptr;
    size_t left_ = 0;
    std::array<FreeBlock*, kLargestPooled / kAlign + 1> freeLists_{};
};

// The callbacks carry no context: the arena of the document whose call runs on this thread.
thread_local Arena* tArena = nullptr;

class UsingArena {
public:
    explicit UsingArena(Arena& arena) : previous_(tArena) { tArena = &arena; }
    ~UsingArena() { tArena = previous_; }
    UsingArena(const UsingArena&) = delete;
    UsingArena& operator=(const UsingArena&) = delete;

private:
    Arena* previous_;
};

void* HaruAllocate(HPDF_UINT size) { return tArena != nullptr ? tArena->Allocate(size) : Arena::AllocateAlone(size); }
void HaruFree(void* block) { Arena::Release(block); }

}  // namespace

// The current page's operators. Cells write straight into its free room: a std::string would fill
// each stretch with zeros before it is written.
class PageContent {
public:
    // Room for n more bytes at the end; what is written there counts once Wrote is told its end.
    char* Room(size_t n) {
        if (bytes_.size() - used_ < n) bytes_.resize(std::max(2 * bytes_.size(), used_ + n));
        return bytes_.data() + used_;
    }
    void Wrote(const char* end) { used_ = static_cast<size_t>(end - bytes_.data()); }
    void Append(std::string_view text) {
        std::memcpy(Room(text.size()), text.data(), text.size());
        used_ += text.size();
    }
    std::string_view View() const { return {bytes_.data(), used_}; }
    bool Empty() const { return used_ == 0; }
    void Clear() { used_ = 0; }

private:
    std::string bytes_ = std::string(16384, '\0');   // its size is the room, used_ what is written
    size_t used_ = 0;
};

struct Document {
    Arena arena;   // declared first: it outlives the library's document
    HPDF_Doc doc = nullptr;
    HPDF_Page page = nullptr;
    HPDF_STATUS lastError = 0;
    double scale = kPointsPerMm;        // points per unit
    bool landscape = false;
    double pageWidth = kA4Width;        // points
    double pageHeight = kA4Height;
    double left = 10.0, top = 10.0, right = 10.0;   // units
    double x = 0.0, y = 0.0;            // units from the top-left corner
    // Lengths derived from the above, kept as each cell needs them.
    double breakLine = 0.0;             // units from the top: a cell ending below goes to a new page
    double padding = 0.0;               // units between a cell's edge and its text
    double baselineLift = 0.0;          // units from a cell's middle down to the baseline
    double sumPerUnit = 1.0;            // glyph width sums per unit of length
    double unitsPerSum = 1.0;           // and its inverse
    HPDF_Font font = nullptr;
    double fontSize = 12.0;
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    // What the current page's content stream has been told already.
    HPDF_Font pageFont = nullptr;
    double pageFontSize = -1.0;
    float pageRed = -1.0f, pageGreen = -1.0f, pageBlue = -1.0f;
    std::map<std::string, HPDF_Font> fonts;
    // Every page takes its fonts from one resource dictionary on the page tree's root, under these
    // names: a dictionary of each page's own cost a fifth of a long report's save.
    HPDF_Dict fontResources = nullptr;
    double rootWidth = 0.0, rootHeight = 0.0;   // points: the media box of the page tree's root, once a page is made
    std::map<HPDF_Font, std::string> fontNames;
    const char* fontName = nullptr;   // the current font's
    // Each family and style asked for so far, so that a report switching back and forth looks up nothing.
    struct Chosen {
        std::string family, style;
        HPDF_Font font;
        const char* name;
        const std::array<int, 256>* widths;
    };
    std::vector<Chosen> chosen;
    std::map<HPDF_Font, std::array<int, 256>> widths;   // glyph widths per byte, 1/1000 of the size
    const std::array<int, 256>* fontWidths = nullptr;
    std::string shown;                                  // scratch for one cell's text in CP1252
    // The current page's operators, libharu's own drawing calls taken over in their place. The page
    // is packed here and handed to libharu once, when the next page begins or the document is saved:
    // libharu would copy every byte twice and pack at its slowest level.
    PageContent content;
    std::string packed;
    std::string saved;   // the whole file while it is saved
    size_t packedBytes = 0;   // the packed content of every page so far, to size that buffer
    FlateMatches matches;
    bool pagePacked = false;   // the page's stream holds content packed before
    // Font and colour operators made before, by their values: a detail line switches back and forth
    // twice per row, and formatting the same numbers again costs more than the text.
    struct FontOperator {
        const char* name;   // the page's name of the font, kept by libharu until the document goes
        double size;
        std::string text;
    };
    struct ColourOperator {
        float red, green, blue;
        std::string text;
    };
    std::vector<FontOperator> fontOperators;
    std::vector<ColourOperator> colourOperators;
    // The page's open text object: cells follow each other inside one BT ... ET, each moved from the
    // one before in tenths of a point, so that the content stays short.
    bool inText = false;
    int64_t lineX10 = 0, lineY10 = 0;
    int pages = 0;
};

void DocumentDeleter::operator()(Document* document) const {
    if (document == nullptr) return;
    const UsingArena arena(document->arena);
    if (document->doc != nullptr) HPDF_Free(document->doc);
    delete document;
}

namespace {

void OnHaruError(HPDF_STATUS error, HPDF_STATUS, void* userData) {
    static_cast<Document*>(userData)->lastError = error;
}

bool ParsePageSize(const std::string& size, double& width, double& height) {
    const size_t comma = size.find(',');
    if (comma == std::string::npos) return false;
    const double w = txt::LeadingNumber(size);
    const double h = txt::LeadingNumber(std::string_view(size).substr(comma + 1));
    if (w <= 0.0 || h <= 0.0) return false;
    width = w;
    height = h;
    return true;
}

void ApplyPageSize(Document& d, const std::string& orientation, const std::string& pageSize) {
    double w = kA4Width, h = kA4Height;
    ParsePageSize(pageSize, w, h);
    const bool landscape = orientation == "L" || orientation == "l";
    d.pageWidth = landscape ? std::max(w, h) : std::min(w, h);
    d.pageHeight = landscape ? std::min(w, h) : std::max(w, h);
    d.landscape = landscape;
    d.breakLine = d.pageHeight / d.scale - kBreakAboveBottomMm * kPointsPerMm / d.scale;
}

std::string BaseFontName(std::string_view family, std::string_view style) {
    std::string lower;
    for (char c : family) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool bold = style.find('B') != std::string::npos || style.find('b') != std::string::npos;
    const bool italic = style.find('I') != std::string::npos || style.find('i') != std::string::npos;
    if (lower == "courier" || lower == "curier") {
        if (bold && italic) return "Courier-BoldOblique";
        if (bold) return "Courier-Bold";
        if (italic) return "Courier-Oblique";
        return "Courier";
    }
    if (lower == "times") {
        if (bold && italic) return "Times-BoldItalic";
        if (bold) return "Times-Bold";
        if (italic) return "Times-Italic";
        return "Times-Roman";
    }
    if (bold && italic) return "Helvetica-BoldOblique";
    if (bold) return "Helvetica-Bold";
    if (italic) return "Helvetica-Oblique";
    return "Helvetica";
}

int64_t WidthSum(const Document& d, std::string_view cp1252) {
    int64_t sum = 0;
    for (unsigned char c : cp1252) sum += (*d.fontWidths)[c];
    return sum;
}

double UnitsOfSum(const Document& d, int64_t sum) { return static_cast<double>(sum) * d.unitsPerSum; }

// How each byte goes into a PDF string: 0 as it is, 1 after a backslash, 2 as octal.
constexpr std::array<unsigned char, 256> kEscape = [] {
    std::array<unsigned char, 256> how{};
    for (int c = 0; c < 256; ++c) how[c] = c < 0x20 || c >= 0x7F ? 2 : c == '(' || c == ')' || c == '\\' ? 1 : 0;
    return how;
}();

constexpr std::array<int, 256> kNoWidths{};

// The width of a text as the sum of its bytes' widths, up to its first byte beyond ASCII: gives
// where that byte lies, the text's length when there is none. plain tells whether what was read goes
// into a PDF string as it is.
size_t AsciiWidthSum(const Document& d, std::string_view text, int64_t& sum, bool& plain) {
    const std::array<int, 256>& widths = d.fontWidths != nullptr ? *d.fontWidths : kNoWidths;
    sum = 0;
    unsigned char escapes = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) break;
        escapes |= kEscape[c];
        sum += widths[c];
    }
    plain = escapes == 0;
    return i;
}

// The value rounded to decimals places, in as few characters as PDF reads it the same: no zeros
// at the end, none before the point (0.500 -> ".5", 8.0 -> "8").
void AppendNumber(std::string& out, double value, int decimals) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));
    if (text.find('.') != std::string_view::npos) {
        text.remove_suffix(text.size() - 1 - text.find_last_not_of('0'));
        if (text.back() == '.') text.remove_suffix(1);
    }
    const bool negative = !text.empty() && text.front() == '-';
    std::string_view digits = text.substr(negative ? 1 : 0);
    if (digits.size() > 1 && digits.front() == '0' && digits[1] == '.') digits.remove_prefix(1);
    if (digits == "0") {
        out += '0';
        return;
    }
    if (negative) out += '-';
    out += digits;
}

// The most bytes WritePdfString writes for a text of length bytes.
constexpr size_t PdfStringBound(size_t length) { return 4 * length + 2; }

// A literal PDF string: brackets and backslashes escaped, bytes outside printable ASCII as octal;
// plain when none of them occurs. Writes at out, which has room for PdfStringBound bytes; gives the end.
char* WritePdfString(char* out, std::string_view cp1252, bool plain) {
    *out++ = '(';
    if (plain) {
        out = std::copy(cp1252.begin(), cp1252.end(), out);
        *out++ = ')';
        return out;
    }
    for (const char byte : cp1252) {
        const unsigned char c = static_cast<unsigned char>(byte);
        const unsigned char how = kEscape[c];
        if (how == 0) {
            *out++ = byte;
        } else if (how == 1) {
            *out++ = '\\';
            *out++ = byte;
        } else {
            *out++ = '\\';
            *out++ = static_cast<char>('0' + (c >> 6));
            *out++ = static_cast<char>('0' + ((c >> 3) & 7));
            *out++ = static_cast<char>('0' + (c & 7));
        }
    }
    *out++ = ')';
    return out;
}

// Cuts a text wider than its room until it and "..." fit, in place; gives the width of what is left.
double FitText(const Document& d, std::string& cp1252, double room) {
    const int64_t dots = WidthSum(d, "...");
    // The longest start that fits with "...": the widths only grow with each byte. Sums well below
    // the room fit without the division; only those near it are measured exactly.
    const double surelyFits = room * d.sumPerUnit * (1.0 - 1e-9);
    int64_t sum = 0, kept = 0;
    size_t keep = 0;
    for (size_t n = 1; n < cp1252.size(); ++n) {
        sum += (*d.fontWidths)[static_cast<unsigned char>(cp1252[n - 1])];
        if (static_cast<double>(sum + dots) >= surelyFits && UnitsOfSum(d, sum + dots) > room) break;
        keep = n;
        kept = sum;
    }
    if (keep == 0) {
        cp1252.clear();
        return 0.0;
    }
    cp1252.resize(keep);
    cp1252 += "...";
    return UnitsOfSum(d, kept + dots);
}

void WriteToPage(Document& d, std::string_view operators) { d.content.Append(operators); }

// The packed content's filter, written where libharu writes a stream's entries: libharu would
// pack a stream again that carries its filter flag.
HPDF_STATUS WriteFlateFilter(HPDF_Dict, HPDF_Stream stream) {
    return HPDF_Stream_WriteStr(stream, "/Filter [ /FlateDecode ]\012");
}

HPDF_Stream PageStream(const Document& d) { return static_cast<HPDF_PageAttr>(d.page->attr)->stream; }

// The operators that libharu's own calls wrote into the page's stream, moved to the content.
void TakeHaruOperators(Document& d) {
    const HPDF_Stream stream = PageStream(d);
    const HPDF_UINT chunks = HPDF_MemStream_GetBufCount(stream);
    for (HPDF_UINT i = 0; i < chunks; ++i) {
        HPDF_UINT length = 0;
        const HPDF_BYTE* bytes = HPDF_MemStream_GetBufPtr(stream, i, &length);
        if (bytes != nullptr) d.content.Append({reinterpret_cast<const char*>(bytes), length});
    }
    HPDF_MemStream_FreeData(stream);
}

// Before libharu draws on the page: the stream is to hold only what libharu writes now.
void ReopenPage(Document& d) {
    if (!d.pagePacked) return;
    HPDF_MemStream_FreeData(PageStream(d));
    d.pagePacked = false;
}

// The page's content, packed, into its stream. The content stays, so that a page saved and then
// written on is packed whole once more.
void PackPage(Document& d) {
    if (d.page == nullptr) return;
    const HPDF_Stream stream = PageStream(d);
    HPDF_MemStream_FreeData(stream);
    d.pagePacked = true;
    if (d.content.Empty()) return;
    if (!FlatePack(d.content.View(), d.packed, d.matches)) {
        d.lastError = HPDF_FAILD_TO_ALLOC_MEM;
        return;
    }
    HPDF_Stream_Write(stream, reinterpret_cast<const HPDF_BYTE*>(d.packed.data()), static_cast<HPDF_UINT>(d.packed.size()));
    d.packedBytes += d.packed.size();
    const HPDF_Dict contents = static_cast<HPDF_PageAttr>(d.page->attr)->contents;
    contents->filter = HPDF_STREAM_FILTER_NONE;
    contents->write_fn = WriteFlateFilter;
}

// The entry of made whose key equals the key of wanted, else wanted added: a short list, so that it
// stays fast when every page names its fonts anew.
template <typename Operator, typename Same, typename Make>
const std::string& MadeOperator(std::vector<Operator>& made, Operator wanted, Same same, Make make) {
    for (const Operator& op : made)
        if (same(op, wanted)) return op.text;
    if (made.size() >= 8) made.erase(made.begin());
    make(wanted.text);
    made.push_back(std::move(wanted));
    return made.back().text;
}

void EndText(Document& d) {
    if (!d.inText || d.page == nullptr) return;
    WriteToPage(d, "ET\n");
    d.inText = false;
}

// The most bytes WriteTenths writes.
constexpr size_t kTenthsBound = 24;

// Tenths as a decimal text: 123 -> "12.3", -5 -> "-0.5", 40 -> "4". Writes at out, which has room
// for kTenthsBound bytes; gives the end.
char* WriteTenths(char* out, int64_t tenths) {
    uint64_t magnitude = static_cast<uint64_t>(tenths);
    if (tenths < 0) {
        *out++ = '-';
        magnitude = 0 - magnitude;
    }
    out = std::to_chars(out, out + kTenthsBound - 4, magnitude / 10).ptr;
    if (magnitude % 10 != 0) {
        *out++ = '.';
        *out++ = static_cast<char>('0' + magnitude % 10);
    }
    return out;
}

// Font and fill colour are written as plain operators: libharu's own calls cost more than the text
// itself when a detail line switches them twice per row.
void SyncPageState(Document& d) {
    if (d.page == nullptr) return;
    if (d.font != nullptr && (d.pageFont != d.font || d.pageFontSize != d.fontSize)) {
        const char* name = d.fontName;
        if (name != nullptr) {
            WriteToPage(d, MadeOperator(
                               d.fontOperators, Document::FontOperator{name, d.fontSize, {}},
                               [](const auto& a, const auto& b) { return a.name == b.name && a.size == b.size; },
                               [&](std::string& text) {
                                   text += '/';
                                   text += name;
                                   text += ' ';
                                   // A tenth of a point is finer than any report needs.
                                   AppendNumber(text, d.fontSize, 1);
                                   text += " Tf\n";
                               }));
            d.pageFont = d.font;
            d.pageFontSize = d.fontSize;
        }
    }
    if (d.pageRed != d.red || d.pageGreen != d.green || d.pageBlue != d.blue) {
        WriteToPage(d, MadeOperator(
                           d.colourOperators, Document::ColourOperator{d.red, d.green, d.blue, {}},
                           [](const auto& a, const auto& b) {
                               return a.red == b.red && a.green == b.green && a.blue == b.blue;
                           },
                           [&](std::string& text) {
                               // 100 of 255 stays 100 with three places.
                               if (d.red == d.green && d.red == d.blue) {
                                   AppendNumber(text, d.red, 3);
                                   text += " g\n";
                                   return;
                               }
                               for (float level : {d.red, d.green, d.blue}) {
                                   AppendNumber(text, level, 3);
                                   text += ' ';
                               }
                               text += "rg\n";
                           }));
        d.pageRed = d.red;
        d.pageGreen = d.green;
        d.pageBlue = d.blue;
    }
}

// To the nearest whole number, halves away from zero, as llround does without its call.
int64_t Rounded(double value) {
    if (!(std::fabs(value) < 4e15)) return std::llround(value);
    const auto whole = static_cast<int64_t>(value);   // towards zero
    const double rest = value - static_cast<double>(whole);
    // Without a branch: which way a position's tenth falls is as good as random.
    return whole + static_cast<int64_t>(rest >= 0.5) - static_cast<int64_t>(rest <= -0.5);
}

double PdfX(const Document& d, double x) { return x * d.scale; }
double PdfY(const Document& d, double y) { return d.pageHeight - y * d.scale; }

// The characters of CP1252's 0x80-0x9F row, by code point.
constexpr std::array<std::pair<char32_t, unsigned char>, 27> kCp1252High = {{
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}}};

void AppendCp1252(std::string& out, std::string_view utf8) {
    out.reserve(out.size() + utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            size_t end = i + 1;
            while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) ++end;
            out.append(utf8, i, end - i);
            i = end;
            continue;
        }
        const int length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        char32_t code = length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        bool valid = length > 0 && i + length <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {   // a stray byte: one "?" for it
            out += '?';
            ++i;
            continue;
        }
        i += length;
        if (code >= 0xA0 && code <= 0xFF) {
            out += static_cast<char>(code);
            continue;
        }
        char mapped = '?';
        for (const auto& [point, byte] : kCp1252High)
            if (point == code) {
                mapped = static_cast<char>(byte);
                break;
            }
        out += mapped;
    }
}

// libharu's save goes through this writer into the document's buffer: its file writer made a
// system call for every 4 KiB of page content, and its memory stream copies byte by byte.
HPDF_STATUS CollectSaved(HPDF_Stream stream, const HPDF_BYTE* bytes, HPDF_UINT length) {
    try {
        static_cast<std::string*>(stream->attr)->append(reinterpret_cast<const char*>(bytes), length);
    } catch (const std::bad_alloc&) {   // never into libharu's C code
        return HPDF_FAILD_TO_ALLOC_MEM;
    }
    return HPDF_OK;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = write(fd, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(done));
    }
    return true;
}

std::string GermanReason(int error) {
    switch (error) {
    case EACCES:
    case EPERM: return "Keine Berechtigung zum Schreiben in diesen Ordner.";
    case EROFS: return "Der Datenträger ist schreibgeschützt.";
    case ENOSPC: return "Auf dem Datenträger ist kein Platz mehr frei.";
    case ENOENT: return "Der Ordner existiert nicht.";
    case EISDIR: return "Unter diesem Namen besteht bereits ein Ordner.";
    default: return "Die Datei konnte nicht geschrieben werden (Fehler " + std::to_string(error) + ").";
    }
}

// A cell's text inside its padding, vertically centred, cut to its room: written straight into
// the page's open text object, moved from the cell before. A report has hundreds of thousands of
// cells, and the font and colour are mostly set on the page already.
void WriteCellText(Document& d, double width, double height, std::string_view text, bool right) {
    // Plain ASCII is the same in CP1252: most cells are shown from where their text lies.
    std::string_view shown = text;
    int64_t widthSum = 0;
    bool plain = false;
    const size_t ascii = AsciiWidthSum(d, text, widthSum, plain);
    if (ascii < text.size()) {
        d.shown.assign(text, 0, ascii);
        AppendCp1252(d.shown, text.substr(ascii));
        shown = d.shown;
        if (d.fontWidths != nullptr) widthSum += WidthSum(d, shown.substr(ascii));
        plain = false;
    }
    const double padding = d.padding;
    const double room = width - 2 * padding;
    // A left-aligned text well inside its room needs no exact width.
    double textWidth = 0.0;
    if (widthSum != 0 && (right || static_cast<double>(widthSum) >= room * d.sumPerUnit * (1.0 - 1e-9)))
        textWidth = UnitsOfSum(d, widthSum);
    if (textWidth > room && d.fontWidths != nullptr) {
        if (shown.data() != d.shown.data()) d.shown.assign(shown);
        textWidth = FitText(d, d.shown, room);
        shown = d.shown;
        plain = false;
    }
    if (shown.empty()) return;
    SyncPageState(d);
    if (!d.inText) {
        d.content.Append("BT\n");
        d.inText = true;
        d.lineX10 = d.lineY10 = 0;
    }
    const double textX = right ? d.x + width - padding - textWidth : d.x + padding;
    const double baseline = d.y + height / 2.0 + d.baselineLift;
    const int64_t x10 = Rounded(PdfX(d, textX) * 10.0);
    const int64_t y10 = Rounded(PdfY(d, baseline) * 10.0);
    // Written at the content's end in one go: appending its dozen pieces one by one cost more than
    // making them.
    char* out = WriteTenths(d.content.Room(2 * kTenthsBound + PdfStringBound(shown.size()) + 8), x10 - d.lineX10);
    *out++ = ' ';
    out = WriteTenths(out, y10 - d.lineY10);
    out = std::copy_n(" Td", 3, out);
    out = WritePdfString(out, shown, plain);
    out = std::copy_n("Tj\n", 3, out);
    d.content.Wrote(out);
    d.lineX10 = x10;
    d.lineY10 = y10;
}

}  // namespace

std::string Utf8ToCp1252(const std::string& utf8) {
    std::string out;
    AppendCp1252(out, utf8);
    return out;
}

DocumentPtr PdfCreateDocument(const std::string& orientation, const std::string& unit, const std::string& pageSize) {
    DocumentPtr d(new Document);
    const UsingArena arena(d->arena);
    // No memory pool of the library's own: it places its records at any byte, so reading one (as
    // TakeHaruOperators does) would be a misaligned access. The arena takes its place.
    d->doc = HPDF_NewEx(OnHaruError, HaruAllocate, HaruFree, 0, d.get());
    if (d->doc == nullptr) return nullptr;
    HPDF_SetCompressionMode(d->doc, HPDF_COMP_ALL);
    // The resources every page inherits, with the procedure sets libharu names on each page.
    const HPDF_MMgr mmgr = d->doc->mmgr;
    const HPDF_Dict resources = HPDF_Dict_New(mmgr);
    const HPDF_Array procSet = HPDF_Array_New(mmgr);
    d->fontResources = HPDF_Dict_New(mmgr);
    if (resources == nullptr || procSet == nullptr || d->fontResources == nullptr ||
        HPDF_Dict_Add(resources, "ProcSet", procSet) != HPDF_OK ||
        HPDF_Dict_Add(resources, "Font", d->fontResources) != HPDF_OK ||
        HPDF_Dict_Add(d->doc->root_pages, "Resources", resources) != HPDF_OK)
        return nullptr;
    for (const char* name : {"PDF", "Text", "ImageB", "ImageC", "ImageI"})
        if (HPDF_Array_Add(procSet, HPDF_Name_New(mmgr, name)) != HPDF_OK) return nullptr;
    if (unit == "pt") d->scale = 1.0;
    else if (unit == "cm") d->scale = kPointsPerMm * 10.0;
    else if (unit == "in") d->scale = 72.0;
    else d->scale = kPointsPerMm;
    d->padding = kCellPaddingMm * kPointsPerMm / d->scale;
    // One centimetre of margin until the caller sets its own, as is usual for such writers.
    d->left = d->top = d->right = 10.0 * kPointsPerMm / d->scale;
    ApplyPageSize(*d, orientation, pageSize);
    PdfSetFont(*d, "Helvetica", "", 12);
    return d;
}

void PdfSetFont(Document& d, std::string_view family, std::string_view style, double size) {
    for (const Document::Chosen& c : d.chosen)
        if (c.family == family && c.style == style) {
            d.font = c.font;
            d.fontName = c.name;
            d.fontSize = size > 0 ? size : 12.0;
            d.fontWidths = c.widths;
            // About a third of the font size, so that the capitals sit centred.
            d.baselineLift = 0.3 * d.fontSize / d.scale;
            d.sumPerUnit = d.scale * 1000.0 / d.fontSize;
            d.unitsPerSum = 1.0 / d.sumPerUnit;
            return;
        }
    const UsingArena arena(d.arena);
    const std::string name = BaseFontName(family, style);
    auto found = d.fonts.find(name);
    if (found == d.fonts.end()) {
        HPDF_Font font = HPDF_GetFont(d.doc, name.c_str(), "WinAnsiEncoding");
        if (font == nullptr) return;
        const std::string local = "F" + std::to_string(d.fonts.size() + 1);
        if (HPDF_Dict_Add(d.fontResources, local.c_str(), font) != HPDF_OK) return;
        found = d.fonts.emplace(name, font).first;
        d.fontNames[font] = local;
    }
    d.font = found->second;
    d.fontName = d.fontNames.at(d.font).c_str();
    d.fontSize = size > 0 ? size : 12.0;
    auto widths = d.widths.find(d.font);
    if (widths == d.widths.end()) {
        std::array<int, 256> table{};
        for (int c = 0; c < 256; ++c) {
            const HPDF_BYTE byte = static_cast<HPDF_BYTE>(c);
            table[c] = static_cast<int>(HPDF_Font_TextWidth(d.font, &byte, 1).width);
        }
        widths = d.widths.emplace(d.font, table).first;
    }
    d.fontWidths = &widths->second;
    d.baselineLift = 0.3 * d.fontSize / d.scale;
    d.sumPerUnit = d.scale * 1000.0 / d.fontSize;
    d.unitsPerSum = 1.0 / d.sumPerUnit;
    d.chosen.push_back({std::string(family), std::string(style), d.font, d.fontName, d.fontWidths});
}

void PdfSetMargins(Document& d, double left, double top, double right) {
    d.left = left;
    d.top = top;
    d.right = right;
}

void PdfAddPage(Document& d, const std::string& orientation, const std::string& pageSize) {
    const UsingArena arena(d.arena);
    EndText(d);
    PackPage(d);
    d.content.Clear();
    d.pagePacked = false;
    ApplyPageSize(d, orientation, pageSize);
    d.page = HPDF_AddPage(d.doc);
    if (d.page == nullptr) return;
    // The page's own resources would hide the shared ones.
    if (HPDF_Dict_RemoveElement(d.page, "Resources") != HPDF_OK) d.lastError = HPDF_INVALID_PAGE;
    ++d.pages;
    // Pages of the first page's size inherit their media box from the root as well.
    if (d.rootWidth == 0.0) {
        const HPDF_Box box{0.0f, 0.0f, static_cast<HPDF_REAL>(d.pageWidth), static_cast<HPDF_REAL>(d.pageHeight)};
        const HPDF_Array mediaBox = HPDF_Box_Array_New(d.doc->mmgr, box);
        if (mediaBox == nullptr || HPDF_Dict_Add(d.doc->root_pages, "MediaBox", mediaBox) != HPDF_OK)
            d.lastError = HPDF_INVALID_PAGE;
        d.rootWidth = d.pageWidth;
        d.rootHeight = d.pageHeight;
    }
    if (d.pageWidth == d.rootWidth && d.pageHeight == d.rootHeight) {
        if (HPDF_Dict_RemoveElement(d.page, "MediaBox") != HPDF_OK) d.lastError = HPDF_INVALID_PAGE;
    } else {
        HPDF_Page_SetWidth(d.page, static_cast<HPDF_REAL>(d.pageWidth));
        HPDF_Page_SetHeight(d.page, static_cast<HPDF_REAL>(d.pageHeight));
    }
    // The line width as libharu writes it, without a call into it for every page.
    static const std::string kLineWidthOperator = [] {
        std::string text;
        AppendNumber(text, kLineWidthMm * kPointsPerMm, 5);
        return text + " w\n";
    }();
    d.content.Append(kLineWidthOperator);
    d.pageFont = nullptr;
    d.pageFontSize = -1.0;
    d.pageRed = d.pageGreen = d.pageBlue = -1.0f;
    d.x = d.left;
    d.y = d.top;
}

void PdfNewLine(Document& d, double height) {
    d.x = d.left;
    d.y += height;
}

void PdfSetCursorX(Document& d, double x) { d.x = x; }
double PdfGetCursorX(const Document& d) { return d.x; }
double PdfGetCursorY(const Document& d) { return d.y; }

void PdfWriteCell(Document& d, double width, double height, std::string_view text, int border, int lineMode,
                  std::string_view align) {
    if (d.page == nullptr) PdfAddPage(d, d.landscape ? "L" : "P", "");
    if (d.y + height > d.breakLine) {
        const double x = d.x;
        PdfAddPage(d, d.landscape ? "L" : "P", txt::FormatShortest(d.pageWidth) + "," + txt::FormatShortest(d.pageHeight));
        d.x = x;
    }
    if (d.page != nullptr) {
        if (border == 1) {
            const UsingArena arena(d.arena);
            EndText(d);
            ReopenPage(d);
            HPDF_Page_Rectangle(d.page, static_cast<HPDF_REAL>(PdfX(d, d.x)), static_cast<HPDF_REAL>(PdfY(d, d.y + height)),
                                static_cast<HPDF_REAL>(width * d.scale), static_cast<HPDF_REAL>(height * d.scale));
            HPDF_Page_Stroke(d.page);
            TakeHaruOperators(d);
        }
        if (!text.empty() && d.font != nullptr) WriteCellText(d, width, height, text, align == "R" || align == "r");
    }
    if (lineMode == 1) {
        d.x = d.left;
        d.y += height;
    } else {
        d.x += width;
    }
}

void PdfDrawLine(Document& d, double x1, double y1, double x2, double y2) {
    const UsingArena arena(d.arena);
    if (d.page == nullptr) return;
    EndText(d);
    ReopenPage(d);
    HPDF_Page_MoveTo(d.page, static_cast<HPDF_REAL>(PdfX(d, x1)), static_cast<HPDF_REAL>(PdfY(d, y1)));
    HPDF_Page_LineTo(d.page, static_cast<HPDF_REAL>(PdfX(d, x2)), static_cast<HPDF_REAL>(PdfY(d, y2)));
    HPDF_Page_Stroke(d.page);
    TakeHaruOperators(d);
}

void PdfSetTextColor(Document& d, int red, int green, int blue) {
    auto level = [](int v) { return static_cast<float>(std::clamp(v, 0, 255)) / 255.0f; };
    if (green < 0 || blue < 0) green = blue = red;
    d.red = level(red);
    d.green = level(green);
    d.blue = level(blue);
}

int PdfPageCount(const Document& d) { return d.pages; }

bool PdfSaveToFile(Document& d, const std::string& path, std::string& reason) {
    const UsingArena arena(d.arena);
    reason.clear();
    if (path.empty()) {
        reason = "Es wurde kein Dateiname angegeben.";
        return false;
    }
    if (d.pages == 0) PdfAddPage(d, d.landscape ? "L" : "P", "");
    EndText(d);
    PackPage(d);
    // A page or a drawing that libharu refused leaves a document that lacks part of its content.
    if (d.lastError != 0) {
        reason = "Das PDF-Dokument konnte nicht erzeugt werden.";
        return false;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string temp = folder + "/.orvane-pdf-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        reason = GermanReason(errno);
        return false;
    }
    // The finished file gets the rights of the one it replaces, else the usual ones of a new file.
    struct stat existing {};
    mode_t mode = 0;
    if (stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    // libharu saves into the stream the document holds, when it holds one.
    if (d.doc->stream == nullptr) d.doc->stream = HPDF_CallbackWriter_New(d.doc->mmgr, CollectSaved, &d.saved);
    d.saved.clear();
    // Room for the pages' content and their objects, so that the buffer is rarely moved.
    d.saved.reserve(d.packedBytes + static_cast<size_t>(d.pages) * 512 + 65536);
    errno = 0;
    bool saved = d.doc->stream != nullptr && HPDF_SaveToStream(d.doc) == HPDF_OK && d.lastError == 0 &&
                 WriteAll(fd, d.saved);
    int error = saved ? 0 : errno;
    std::string().swap(d.saved);
    if (close(fd) != 0 && saved) {
        saved = false;
        error = errno;
    }
    if (!saved) {
        std::remove(temp.c_str());
        reason = error != 0 ? GermanReason(error) : "Das PDF-Dokument konnte nicht erzeugt werden.";
        // A failed write leaves the content whole: another try, to another place, may succeed.
        d.lastError = 0;
        HPDF_ResetError(d.doc);
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temp.c_str());
        reason = GermanReason(error);
        return false;
    }
    return true;
}

}  // namespace pdf
