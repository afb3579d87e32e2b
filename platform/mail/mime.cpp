// MIME over GMime 3: the few things the mail list needs from a message.
#include "platform/mail/mail_lib.h"
#include "platform/mail/mime_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <gmime/gmime.h>
#include <gnutls/gnutls.h>
#include <gnutls/pkcs7.h>

namespace maillib {

bool BindMailLibrary() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        g_mime_init();
        ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return ready;
}

namespace {

template <typename T>
struct GObjectRef {
    T* object = nullptr;
    explicit GObjectRef(T* o) : object(o) {}
    ~GObjectRef() {
        if (object) g_object_unref(object);
    }
    GObjectRef(GObjectRef&& other) noexcept : object(other.object) { other.object = nullptr; }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
};

// A text the sender wrote as content: the body or one more text shown below it. An HTML text may
// come with the plain text its sender gave as its alternative.
struct TextPiece {
    bool html = false;
    std::string text;
    bool hasPlain = false;
    std::string plain;
};

// A part that the HTML may show as a picture: kept once the HTML is known to name it.
struct PictureCandidate {
    GMimePart* part = nullptr;
    std::string contentId;
    std::string mimeType;   // as served to the view
    int64_t size = 0;       // decoded
};

struct PartWalk {
    std::vector<TextPiece> texts;
    std::vector<MailAttachmentInfo> attachments;
    std::vector<PictureCandidate> pictures;
    std::unordered_map<GMimeObject*, GMimeObject*> plainAlternatives;   // HTML part -> its plain text part
};

int64_t DecodedSize(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return 0;
    GObjectRef<GMimeStream> sink(g_mime_stream_null_new());
    g_mime_data_wrapper_write_to_stream(content, sink.object);
    return static_cast<int64_t>(GMIME_STREAM_NULL(sink.object)->written);
}

// The transfer encoding undone, no charset conversion.
std::string DecodedBytes(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return "";
    GObjectRef<GMimeStream> sink(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, sink.object);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.object));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// The text of a text part's decoded bytes, in UTF-8.
std::string PartText(GMimePart* part, std::string bytes) {
    if (!GMIME_IS_TEXT_PART(part)) return "";
    const char* charset = g_mime_text_part_get_charset(GMIME_TEXT_PART(part));
    GMimeContentType* type = g_mime_object_get_content_type(GMIME_OBJECT(part));
    return BodyText(std::move(bytes), charset ? charset : "", type && g_mime_content_type_is_type(type, "text", "html"));
}

int PartCount(GMimeObject* object) {
    return GMIME_IS_MULTIPART(object) ? g_mime_multipart_get_count(GMIME_MULTIPART(object)) : 0;
}

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// The raw value of a header field of a part or message as sent, "" without one.
std::string RawHeader(GMimeObject* object, const char* name) {
    GMimeHeaderList* list = g_mime_object_get_header_list(object);
    GMimeHeader* header = list ? g_mime_header_list_get_header(list, name) : nullptr;
    const char* raw = header ? g_mime_header_get_raw_value(header) : nullptr;
    return raw ? raw : "";
}

// A parameter of the part's Content-Disposition or Content-Type as the sender meant it, read from the
// field as sent (the library's reading loses encoded words after one ending in padding, and converts
// RFC 2231 charsets its own way); false when the library sees no such parameter.
bool PartParameter(GMimeObject* object, bool disposition, const char* name, std::string& value) {
    GMimeContentDisposition* parsedDisposition = disposition ? g_mime_object_get_content_disposition(object) : nullptr;
    GMimeContentType* parsedType = disposition ? nullptr : g_mime_object_get_content_type(object);
    const char* parsed = parsedDisposition ? g_mime_content_disposition_get_parameter(parsedDisposition, name)
                         : parsedType     ? g_mime_content_type_get_parameter(parsedType, name)
                                          : nullptr;
    if (!parsed) return false;
    if (!ParameterValue(RawHeader(object, disposition ? "Content-Disposition" : "Content-Type"), name, value))
        value = HeaderText(ValidUtf8(parsed));
    return true;
}

// The file name the sender gave a part: its disposition's, else its type's.
std::string PartFileName(GMimeObject* object) {
    std::string name;
    if (PartParameter(object, true, "filename", name) || PartParameter(object, false, "name", name)) return name;
    return "";
}

// A part is content when it is a text part (GMime makes one also of an invalid type such as "text",
// which RFC 2045 takes as text/plain) that is not marked as an attachment and carries no file name,
// or that the sender marked inline whatever its name. Everything else is an attachment.
bool IsContentPart(GMimePart* part) {
    if (!GMIME_IS_TEXT_PART(part) || g_mime_part_is_attachment(part)) return false;
    const char* fileName = g_mime_part_get_filename(part);
    if (!fileName || !*fileName) return true;
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(GMIME_OBJECT(part));
    const char* kind = disposition ? g_mime_content_disposition_get_disposition(disposition) : nullptr;
    return kind && g_ascii_strcasecmp(kind, GMIME_DISPOSITION_INLINE) == 0;
}

bool IsHtmlPart(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    return type && g_mime_content_type_is_type(type, "text", "html");
}

// The text a multipart without parts holds: its declared boundary never occurs (or the nesting went
// deeper than the parser follows), so everything sits in its preamble.
const char* OrphanText(GMimeObject* object) {
    const char* raw = g_mime_multipart_get_prologue(GMIME_MULTIPART(object));
    return raw && *raw ? raw : nullptr;
}

// ---------------------------------------------------------------- the header blocks the parser gets
//
// What the parser is given of a mail is prepared here alone: lines before its first field are dropped,
// each line of blanks that ends a header block is made empty, an empty line is put before the line
// that ends a header block with folds when that line is no line of blanks, MIME fields a fold brings
// and the text refutes are left out, over-long header fields are cut, and a last line that may be a
// boundary gets its line end. What the parser would drop of the mail's letter comes back as a text
// of its own, shown first (see ReadMail).
//
// How a header block's end is found. A header block (the mail's own, each part's, each enclosed mail's)
// ends at its first empty line, at a boundary line of an open multipart or at the end of the text.
// Old mail programs wrote that empty line with blanks in it, and folded fields over lines of blanks,
// so a line of blanks in a header has two readings, and either can cost what the other keeps. Read as
// the end, the header's own fields after it show as text, unread. Read as an old fold (the field
// before it goes on with the indented lines after it, and the header goes on), the parser drops the
// lines after it that are neither fields nor indented. Before the first field, and where no indented
// line follows it, it is the end. Otherwise it folds where the fold costs no line of a letter, or
// where the mail itself confirms it:
// - It costs none where a field comes right after the indented lines and every line up to where the
//   header then ends is a field, an indented line, or one broken line between two fields (the rest of
//   a list wrapped without its indent, a ">From" line, a word alone), also where a line of blanks that
//   folds stands before the second. This holds also where no text follows. Indented lines with no
//   field after them, and lines of words, are the letter's own.
// - The sender, the date and the subject confirm that the lines after it are the same header. This
//   holds where the header before it lacks a From, a Date or a Subject field, and those lines hold
//   that field with a value that reads as a sender, a date or a subject.
// - The text after the header the fold gives confirms the MIME fields the fold brings: a multipart
//   whose boundary comes as a boundary line, a base64 body that holds only base64, a quoted-printable
//   body with its escapes. Fields that claim nothing of the body (a text type, MIME-Version, 7bit or
//   8bit) confirm nothing. A fold is confirmed too where the header before it declares base64 that
//   would decode the text into garbage and the header the fold gives does not.
// Nothing folds where the mail shows that the lines after it are no part of the header: where the
// header before has both a From and a Date field and they hold one of them with another value on its
// own line (another mail's header quoted in the letter), or where the fold would run into a line that
// starts with "--" and is no boundary line, neither of an open multipart nor the first of the multipart
// the header declares, unless the sender, date or subject confirm it. MIME fields after it can cost the
// letter: where the text holds lines that are no base64 under the base64 they declare, which would
// decode the letter into garbage, unless the header before does so too, or where they would put a claim
// over one of the header before that the text confirms more strongly (its multipart's parts would show
// as text; a quoted-printable escape can be the padding of a line of base64). Where the sender, date or
// subject confirm the fold, it is made and those MIME fields are left out; otherwise no fold is made.
// Where no fold is made, the line of blanks ends the header and every line after it is the text. The
// header a fold gives ends at the next line of blanks read as an end, so the lines of blanks of a
// header are decided from its last to its first.
// Neither reading drops the letter's lines in the mail's own header: the lines of words a fold passes,
// and where the end is read in place of a fold the lines before the first boundary of the multipart
// the header declares (its preamble, which the parser does not show), are the text shown first.

// GMime's parser copies a header field's whole buffer for every line it adds to it, so that a field
// of megabytes costs minutes. Mail servers discard what a header holds beyond 100 KB; here every
// field of the message's own header is cut after this many bytes, at the end of a line where it can.
constexpr size_t kHeaderFieldLimit = 64 * 1024;

// raw, or into storage the same with every over-long field of its header cut.
const std::string& WithHeaderFieldsCut(const std::string& raw, std::string& storage) {
    size_t fieldStart = 0;
    bool needsCut = false;
    for (size_t line = 0; line < raw.size();) {
        size_t end = raw.find('\n', line);
        end = end == std::string::npos ? raw.size() : end + 1;
        if (raw[line] == '\r' || raw[line] == '\n') break;   // the empty line ends the header
        if (raw[line] != ' ' && raw[line] != '\t') fieldStart = line;
        if (end - fieldStart > kHeaderFieldLimit) {
            needsCut = true;
            break;
        }
        line = end;
    }
    if (!needsCut) return raw;
    storage.clear();
    storage.reserve(raw.size());
    size_t line = 0;
    size_t fieldLength = 0;
    while (line < raw.size()) {
        size_t end = raw.find('\n', line);
        end = end == std::string::npos ? raw.size() : end + 1;
        if (raw[line] == '\r' || raw[line] == '\n') break;
        if (raw[line] != ' ' && raw[line] != '\t') fieldLength = 0;
        if (fieldLength + (end - line) <= kHeaderFieldLimit) {
            storage.append(raw, line, end - line);
        } else if (fieldLength == 0) {
            // One line longer than the limit: its start, with the line's end kept.
            storage.append(raw, line, kHeaderFieldLimit);
            storage += "\r\n";
        }
        fieldLength += std::min(end - line, kHeaderFieldLimit);
        line = end;
    }
    storage.append(raw, line, std::string::npos);
    return storage;
}

// Only so many nested multiparts are followed for the headers of their parts.
constexpr size_t kMultipartDepth = 64;

bool IsBlankLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Whether a line (without its line end) is the delimiter, followed by nothing but blanks, as the
// parser tells boundary lines.
bool IsDelimiterLine(std::string_view line, std::string_view delimiter, bool closing) {
    const size_t length = delimiter.size() + (closing ? 2 : 0);
    if (line.size() < length || line.compare(0, delimiter.size(), delimiter) != 0) return false;
    if (closing && line.compare(delimiter.size(), 2, "--") != 0) return false;
    return IsBlankLine(line.substr(length));
}

struct OpenMultipart {
    std::string delimiter;   // "--" and the boundary
    bool digest = false;     // its parts are mails unless they say otherwise
};

// The library's own reading of a Content-Type value, as its parser reads it for the part; null for
// none it can read.
GObjectRef<GMimeContentType> ParsedType(const std::string& value) {
    return GObjectRef<GMimeContentType>(g_mime_content_type_parse(nullptr, value.c_str()));
}

// The boundary of a multipart type, "" for any other type or a multipart without one.
std::string MultipartBoundary(GMimeContentType* type) {
    const char* boundary = g_mime_content_type_is_type(type, "multipart", "*") ? g_mime_content_type_get_parameter(type, "boundary") : nullptr;
    return boundary ? boundary : "";
}

// What follows a header block whose Content-Type value is given (hasType false: none was given).
void AfterHeader(bool hasType, const std::string& value, bool inDigest, std::vector<OpenMultipart>& open,
                 bool& nextIsHeader) {
    nextIsHeader = false;
    if (!hasType) {
        nextIsHeader = inDigest;   // a part of a digest is a mail by default
        return;
    }
    GObjectRef<GMimeContentType> type = ParsedType(value);
    if (!type.object) return;
    if (g_mime_content_type_is_type(type.object, "message", "rfc822") || g_mime_content_type_is_type(type.object, "message", "news") ||
        g_mime_content_type_is_type(type.object, "message", "global")) {
        nextIsHeader = true;
        return;
    }
    const std::string boundary = MultipartBoundary(type.object);
    if (!boundary.empty() && open.size() < kMultipartDepth)
        open.push_back({"--" + boundary, g_mime_content_type_is_type(type.object, "multipart", "digest") != 0});
}

// The line that starts at from, without its line end; next: where the line after it starts
// (text.size() after the last).
std::string_view LineAt(std::string_view text, size_t from, size_t& next) {
    const size_t newline = text.find('\n', from);
    const size_t end = newline == std::string_view::npos ? text.size() : newline;
    next = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string_view line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Where the first line at or after from starts that is no line of blanks with a blank in it
// (text.size() at the end).
size_t AfterBlankLines(std::string_view text, size_t from) {
    while (from < text.size()) {
        size_t end = from;
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
        const bool lineEnds = end == text.size() || text[end] == '\n' || (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n');
        if (end == from || !lineEnds) return from;
        const size_t newline = text.find('\n', end);
        from = newline == std::string_view::npos ? text.size() : newline + 1;
    }
    return from;
}

bool StartsIndented(std::string_view text, size_t at) { return at < text.size() && (text[at] == ' ' || text[at] == '\t'); }

// Whether a line opens a header field as the parser reads one: a name of bytes that are neither
// blanks, control characters nor the colon, blanks at most, then the colon.
bool IsFieldLine(std::string_view line) {
    size_t at = 0;
    while (at < line.size() && line[at] != ':' && static_cast<unsigned char>(line[at]) > ' ' && line[at] != '\x7F') ++at;
    if (at == 0) return false;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at < line.size() && line[at] == ':';
}

// The name of the field a line opens, without the blanks before its colon; empty where the line opens
// none.
std::string_view FieldName(std::string_view line) {
    if (!IsFieldLine(line)) return {};
    std::string_view name = line.substr(0, line.find(':'));
    while (name.back() == ' ' || name.back() == '\t') name.remove_suffix(1);
    return name;
}

bool IsNamed(std::string_view name, std::string_view wanted) {
    return name.size() == wanted.size() && g_ascii_strncasecmp(name.data(), wanted.data(), name.size()) == 0;
}

// Whether a line opens a field that decides how the mail or part is read.
bool IsMimeFieldLine(std::string_view line) {
    const std::string_view name = FieldName(line);
    return IsNamed(name, "MIME-Version") || IsNamed(name, "Content-Type") || IsNamed(name, "Content-Transfer-Encoding");
}

// Whether a line that opens no field is one a header holds broken: the rest of an address list
// wrapped without its indent, an mbox ">From " line, a word alone. Any other such line is prose.
bool IsBrokenFieldLine(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line.find('@') != std::string_view::npos || line.substr(0, 6) == ">From " || line.find_first_of(" \t") == std::string_view::npos;
}

bool IsDashLine(std::string_view line) { return line.size() >= 2 && line[0] == '-' && line[1] == '-'; }

// Whether a line is a boundary line of one of the open multiparts.
bool IsBoundaryLine(std::string_view line, const std::vector<OpenMultipart>& open) {
    if (!IsDashLine(line)) return false;
    return std::any_of(open.begin(), open.end(), [line](const OpenMultipart& multipart) {
        return IsDelimiterLine(line, multipart.delimiter, false) || IsDelimiterLine(line, multipart.delimiter, true);
    });
}

// The lines of a mail's text from a point on, as the checks that confirm a header's MIME fields read
// them: made once per mail, at its first line of blanks that may fold, so that each check is a look-up.
struct TextLines {
    bool made = false;
    std::vector<size_t> nonBlank;    // where the lines start that hold more than blanks
    std::vector<size_t> notBase64;   // where those of them start that are no line of base64
    std::vector<size_t> escapes;     // where the lines start that hold a quoted-printable escape or soft line break
    std::unordered_map<std::string, std::vector<size_t>> dashLines;   // a line that starts with "--", its trailing blanks cut -> where such lines start
};

bool HoldsEscape(std::string_view line) {
    if (!line.empty() && line.back() == '=') return true;
    for (size_t at = line.find('='); at != std::string_view::npos && at + 2 < line.size(); at = line.find('=', at + 1))
        if (g_ascii_isxdigit(line[at + 1]) && g_ascii_isxdigit(line[at + 2])) return true;
    return false;
}

void MakeTextLines(std::string_view text, size_t from, TextLines& lines) {
    lines.made = true;
    for (size_t start = from; start < text.size();) {
        size_t next = 0;
        std::string_view line = LineAt(text, start, next);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (!line.empty()) {
            lines.nonBlank.push_back(start);
            if (!std::all_of(line.begin(), line.end(), [](char c) { return g_ascii_isalnum(c) || c == '+' || c == '/' || c == '='; }))
                lines.notBase64.push_back(start);
        }
        if (HoldsEscape(line)) lines.escapes.push_back(start);
        if (IsDashLine(line)) lines.dashLines[std::string(line)].push_back(start);
        start = next;
    }
}

// Where the first of the lines starts that starts at or after from, text.size() for none.
size_t FirstLineFrom(const std::vector<size_t>& starts, size_t from, size_t textSize) {
    const auto it = std::lower_bound(starts.begin(), starts.end(), from);
    return it == starts.end() ? textSize : *it;
}

bool AnyLineIn(const std::vector<size_t>& starts, size_t from, size_t to) { return FirstLineFrom(starts, from, to) < to; }

// Where the first boundary line of a delimiter starts at or after from, text.size() for none.
size_t FirstDelimiterFrom(const TextLines& lines, const std::string& delimiter, size_t from, size_t textSize) {
    size_t first = textSize;
    for (const std::string& key : {delimiter, delimiter + "--"})
        if (auto it = lines.dashLines.find(key); it != lines.dashLines.end()) first = std::min(first, FirstLineFrom(it->second, from, textSize));
    return first;
}

// A field's value as it stands before some line: which of the block's fields of its name (-1: none)
// and how much of its value.
struct ValueBefore {
    int field = -1;
    size_t length = 0;
};

ValueBefore LastValue(const std::vector<std::string>& values) {
    return values.empty() ? ValueBefore{} : ValueBefore{static_cast<int>(values.size()) - 1, values.back().size()};
}

// A line of blanks with indented lines after it, and the lines after those up to the next such line
// or the header's end.
struct FoldingLine {
    size_t start = 0;
    bool costsNoLine = false;    // a field first, then fields, indented lines and single broken lines between fields
    bool fieldFirst = false;     // a field comes right after its indented lines
    bool brokenLast = false;     // its last line is a broken line after a field, with the next line of blanks after it
    bool bringsMime = false;     // a MIME field opens among them
    bool bringsSender = false;   // a From field whose value holds an address
    bool bringsDate = false;     // a Date field whose value reads as a date
    bool bringsSubject = false;  // a Subject field with more than blanks
    bool otherSender = false;    // a From field, whatever its value, that repeats none before it
    bool otherDate = false;
    bool senderBefore = false;   // a From field stands before the line of blanks
    bool dateBefore = false;
    bool subjectBefore = false;
    ValueBefore type;            // the Content-Type and Content-Transfer-Encoding that stand before it
    ValueBefore encoding;
};

// One reading of where a header ends: at a line of blanks that may fold, or where it ends anyway.
struct HeaderEnd {
    size_t at = 0;
    size_t textStart = 0;       // where the text after it starts
    bool runsOver = false;      // a line that starts with "--": a fold that reaches it is none
    ValueBefore type;
    ValueBefore encoding;
};

// A From, Date or Subject field of a header block: the lines of blanks before it that may fold, and
// its value.
enum class Identity { sender, date, subject };
struct IdentityField {
    size_t foldsBefore = 0;
    Identity identity = Identity::sender;
    std::string value;
    std::string ownLine;   // the value on the field's own line, before any line that folds into it
};

// A Content-Type or Content-Transfer-Encoding field with its folded lines, as [start, end) with the
// line end, and how many lines of blanks that may fold stand before it.
struct ClaimField {
    size_t foldsBefore = 0;
    size_t start = 0;
    size_t end = 0;
};

// A header block's lines from its start to where it ends anyway, as the decision between fold and end
// reads them.
struct HeaderLines {
    std::vector<std::string> types;       // the values of its Content-Type fields
    std::vector<std::string> encodings;   // of its Content-Transfer-Encoding fields
    std::vector<ClaimField> claims;       // both kinds, in the order they stand
    std::vector<FoldingLine> folding;
    HeaderEnd last;                       // where it ends anyway
};

// Marks on each line of blanks that may fold which sender, date and subject fields stand before it
// and after it.
void MarkIdentityFields(const std::vector<IdentityField>& fields, std::vector<FoldingLine>& folding) {
    // by the lines of blanks before them
    std::vector<char> senderAfter(folding.size() + 1, 0), dateAfter(folding.size() + 1, 0), subjectAfter(folding.size() + 1, 0);
    std::set<std::pair<Identity, std::string>> seen, seenInGroup;   // values before the field's line of blanks, and after it
    size_t group = 0;
    for (const IdentityField& field : fields) {
        const Identity identity = field.identity;
        (identity == Identity::date ? dateAfter : identity == Identity::sender ? senderAfter : subjectAfter)[field.foldsBefore] = 1;
        if (field.foldsBefore != group) {
            seen.merge(seenInGroup);
            seenInGroup.clear();
            group = field.foldsBefore;
        }
        std::string_view value = field.ownLine;
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        const bool repeats = seen.count({identity, std::string(value)}) > 0;
        seenInGroup.insert({identity, std::string(value)});
        if (field.foldsBefore == 0) continue;
        FoldingLine& fold = folding[field.foldsBefore - 1];
        MailDate date;
        if (identity == Identity::date) {
            fold.otherDate = fold.otherDate || !repeats;
            fold.bringsDate = fold.bringsDate || ReadMailDate(field.value, date);
        } else if (identity == Identity::sender) {
            fold.otherSender = fold.otherSender || !repeats;
            fold.bringsSender = fold.bringsSender || field.value.find('@') != std::string::npos;
        } else {
            fold.bringsSubject = fold.bringsSubject || !IsBlank(field.value);
        }
    }
    bool sender = false, date = false, subject = false;
    for (size_t i = 0; i < folding.size(); ++i) {
        sender = sender || senderAfter[i];
        date = date || dateAfter[i];
        subject = subject || subjectAfter[i];
        folding[i].senderBefore = sender;
        folding[i].dateBefore = date;
        folding[i].subjectBefore = subject;
    }
}

// Whether a line is the first boundary line of the multipart the last of a header's Content-Type
// values declares.
bool OpensDeclaredMultipart(std::string_view line, const std::vector<std::string>& types) {
    if (types.empty()) return false;
    GObjectRef<GMimeContentType> type = ParsedType(types.back());
    const std::string boundary = type.object ? MultipartBoundary(type.object) : "";
    return !boundary.empty() && IsDelimiterLine(line, "--" + boundary, false);
}

HeaderLines ReadHeaderLines(std::string_view text, size_t blockStart, const std::vector<OpenMultipart>& open) {
    HeaderLines header;
    header.last.at = header.last.textStart = text.size();
    std::vector<IdentityField> identities;
    std::string* continued = nullptr;   // the value an indented line continues
    bool inIndented = false;            // among the indented lines after a line of blanks
    bool afterBroken = false;           // the line before is a broken line past those indented lines
    bool inClaim = false;               // the line before belongs to the last of header.claims
    // A broken line with a line of blanks after it stands between two fields only where that line folds.
    auto brokenLineEnds = [&](bool atFold) {
        if (afterBroken && atFold) header.folding.back().brokenLast = true;
        if (afterBroken && !atFold) header.folding.back().costsNoLine = false;
        afterBroken = false;
    };
    for (size_t start = blockStart; start < text.size();) {
        size_t next = 0;
        const std::string_view line = LineAt(text, start, next);
        // An empty line ends the header; a line of blanks that does not stand among the indented lines
        // after another ends it or may fold.
        if (IsBlankLine(line) && (line.empty() || !inIndented)) {
            const size_t after = line.empty() ? next : AfterBlankLines(text, next);
            if (line.empty() || !StartsIndented(text, after)) {
                header.last = {start, next, false, {}, {}};
                break;
            }
            brokenLineEnds(true);
            FoldingLine fold;
            fold.start = start;
            fold.type = LastValue(header.types);
            fold.encoding = LastValue(header.encodings);
            header.folding.push_back(fold);
            inIndented = true;
            start = after;
            continue;
        }
        if (IsDashLine(line) && (IsBoundaryLine(line, open) || !IsFieldLine(line))) {
            header.last = {start, start, !IsBoundaryLine(line, open) && !OpensDeclaredMultipart(line, header.types), {}, {}};
            break;
        }
        if (line[0] == ' ' || line[0] == '\t') {
            brokenLineEnds(false);
            if (continued && !IsBlankLine(line) && continued->size() < kHeaderFieldLimit)
                continued->append(line.substr(0, kHeaderFieldLimit - continued->size()));
            if (inClaim) header.claims.back().end = next;
        } else {
            const bool field = IsFieldLine(line);
            if (!header.folding.empty()) {
                FoldingLine& fold = header.folding.back();
                if (inIndented) fold.costsNoLine = fold.fieldFirst = field;
                else if (!field && (afterBroken || !IsBrokenFieldLine(line))) fold.costsNoLine = false;
                afterBroken = !field && !inIndented;
                fold.bringsMime = fold.bringsMime || IsMimeFieldLine(line);
            }
            inIndented = false;
            continued = nullptr;
            inClaim = false;
            const std::string_view name = FieldName(line);
            const std::string_view value = field ? line.substr(line.find(':') + 1, kHeaderFieldLimit) : std::string_view();
            if (IsNamed(name, "Content-Type") || IsNamed(name, "Content-Transfer-Encoding")) {
                std::vector<std::string>& values = IsNamed(name, "Content-Type") ? header.types : header.encodings;
                continued = &values.emplace_back(value);
                header.claims.push_back({header.folding.size(), start, next});
                inClaim = true;
            } else if (IsNamed(name, "From") || IsNamed(name, "Date") || IsNamed(name, "Subject")) {
                const Identity identity = IsNamed(name, "From") ? Identity::sender : IsNamed(name, "Date") ? Identity::date : Identity::subject;
                continued = &identities.emplace_back(IdentityField{header.folding.size(), identity, std::string(value), std::string(value)}).value;
            }
        }
        start = next;
    }
    if (!header.folding.empty()) brokenLineEnds(false);
    header.last.type = LastValue(header.types);
    header.last.encoding = LastValue(header.encodings);
    MarkIdentityFields(identities, header.folding);
    return header;
}

// Where a header block ends whose line of blanks at `at`, past a field, has indented lines after it
// (see the account above): at the first line of blanks read as its end, or where it ends anyway.
size_t HeaderEndAmongFolds(std::string_view text, size_t blockStart, size_t at, const std::vector<OpenMultipart>& open,
                           TextLines& lines, std::vector<std::pair<size_t, size_t>>& setAside) {
    const HeaderLines header = ReadHeaderLines(text, blockStart, open);
    if (!lines.made) MakeTextLines(text, at, lines);
    // The part the header heads ends at the next boundary line of an open multipart.
    size_t partEnd = text.size();
    for (const OpenMultipart& multipart : open) partEnd = std::min(partEnd, FirstDelimiterFrom(lines, multipart.delimiter, header.last.at, text.size()));

    // A field's value read once for each length it is read at: the checks of one header read the same
    // field before many of its lines of blanks.
    std::map<std::pair<int, size_t>, std::string> boundaries;
    std::map<std::pair<int, size_t>, GMimeContentEncoding> encodingsRead;
    auto boundaryOf = [&](ValueBefore type) -> const std::string& {
        auto [it, added] = boundaries.try_emplace({type.field, type.length});
        if (added && type.field >= 0) {
            GObjectRef<GMimeContentType> parsed = ParsedType(header.types[type.field].substr(0, type.length));
            if (parsed.object) it->second = MultipartBoundary(parsed.object);
        }
        return it->second;
    };
    auto encodingOf = [&](ValueBefore encoding) {
        auto [it, added] = encodingsRead.try_emplace({encoding.field, encoding.length}, GMIME_CONTENT_ENCODING_DEFAULT);
        if (added && encoding.field >= 0) {
            std::string value = header.encodings[encoding.field].substr(0, encoding.length);
            it->second = g_mime_content_encoding_from_string(g_strstrip(value.data()));
        }
        return it->second;
    };
    // What the text after an end says of the header up to it: whether it confirms the multipart, base64
    // or quoted-printable that header claims, or shows that the claim would cost the letter (a base64
    // body with lines that are no base64 decodes into garbage; a multipart without its boundary lines
    // still shows its text).
    enum class Claim { unread, none, confirmed, refuted };
    auto claimOf = [&](const HeaderEnd& end) {
        const size_t to = std::max(partEnd, end.textStart);
        // A multipart's parts carry their own encodings; without its boundary lines it shows its text.
        const std::string& boundary = boundaryOf(end.type);
        if (!boundary.empty()) return FirstDelimiterFrom(lines, "--" + boundary, end.textStart, text.size()) < to ? Claim::confirmed : Claim::none;
        const GMimeContentEncoding encoding = encodingOf(end.encoding);
        if (encoding == GMIME_CONTENT_ENCODING_BASE64) {
            if (AnyLineIn(lines.notBase64, end.textStart, to)) return Claim::refuted;
            return AnyLineIn(lines.nonBlank, end.textStart, to) ? Claim::confirmed : Claim::none;
        }
        if (encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE) return AnyLineIn(lines.escapes, end.textStart, to) ? Claim::confirmed : Claim::none;
        return Claim::none;
    };

    // How strongly the text confirms a claim: a multipart's boundary lines most, then a body of base64
    // alone, then quoted-printable escapes, which the padding that ends a line of base64 can look like.
    auto strengthOf = [&](const HeaderEnd& header, Claim read) {
        if (read != Claim::confirmed) return 0;
        if (!boundaryOf(header.type).empty()) return 3;
        return encodingOf(header.encoding) == GMIME_CONTENT_ENCODING_BASE64 ? 2 : 1;
    };

    HeaderEnd end = header.last;
    FoldingLine after;   // what the lines from a line of blanks to end hold
    after.costsNoLine = true;
    Claim claim = Claim::unread;   // of the header up to end, read once
    std::vector<size_t> asideUpTo(header.claims.size(), 0);   // a claim field set aside: where the header then ended
    for (size_t i = header.folding.size(); i-- > 0;) {
        const FoldingLine& fold = header.folding[i];
        const bool brokenBeforeEnd = fold.brokenLast && (end.at == header.folding[i + 1].start || !header.folding[i + 1].fieldFirst);
        after.costsNoLine = after.costsNoLine && fold.costsNoLine && !brokenBeforeEnd;
        after.bringsMime = after.bringsMime || fold.bringsMime;
        after.bringsSender = after.bringsSender || fold.bringsSender;
        after.bringsDate = after.bringsDate || fold.bringsDate;
        after.bringsSubject = after.bringsSubject || fold.bringsSubject;
        after.otherSender = after.otherSender || fold.otherSender;
        after.otherDate = after.otherDate || fold.otherDate;
        if (after.bringsMime && claim == Claim::unread) claim = claimOf(end);
        size_t next = 0;
        LineAt(text, fold.start, next);
        const HeaderEnd atFold{fold.start, next, false, fold.type, fold.encoding};
        const bool quotesAnotherHeader = fold.senderBefore && fold.dateBefore && (after.otherSender || after.otherDate);
        const bool sameHeader = (!fold.senderBefore && after.bringsSender) || (!fold.dateBefore && after.bringsDate) ||
                                (!fold.subjectBefore && after.bringsSubject);
        const bool blocked = quotesAnotherHeader || (end.runsOver && !sameHeader);
        bool folds = !blocked && (after.costsNoLine || sameHeader || (after.bringsMime && claim == Claim::confirmed));
        // MIME fields after it weigh what each reading makes of the text. The fold costs the letter where
        // it reads the text as garbage, or puts a claim over one of the header before that the text
        // confirms more strongly; the end costs it where the header before reads the text as garbage and
        // the fold does not. Where the lines after it are the same header, the fold is made and those
        // fields are set aside.
        if (!blocked && after.bringsMime) {
            const Claim before = claimOf(atFold);
            const bool costsTheLetter =
                (claim == Claim::refuted && before != Claim::refuted) || strengthOf(atFold, before) > strengthOf(end, claim);
            if (folds && costsTheLetter && sameHeader) {
                for (size_t c = 0; c < header.claims.size(); ++c)
                    if (header.claims[c].foldsBefore > i && header.claims[c].start < end.at) asideUpTo[c] = end.at;
                end.type = fold.type;
                end.encoding = fold.encoding;
                after.bringsMime = false;
                claim = Claim::unread;
            } else if (folds) {
                folds = !costsTheLetter;
            } else {
                folds = before == Claim::refuted && claim != Claim::refuted;
            }
        }
        if (folds) continue;
        end = atFold;
        after = FoldingLine();
        after.costsNoLine = true;
        claim = Claim::unread;
    }
    for (size_t c = 0; c < header.claims.size(); ++c)
        if (header.claims[c].start < end.at && asideUpTo[c] > 0) setAside.push_back({header.claims[c].start, std::min(header.claims[c].end, asideUpTo[c])});
    return end.at;
}

// The ranges of text that are left out for the parser, in order: the blanks of each line of blanks
// that ends a header block (without its line end), and the MIME fields a fold brings that are set
// aside (with theirs); and as an empty range the start of the line that a header block whose lines of
// blanks fold runs straight into, where an empty line is put: the parser reads no multipart whose
// header has no empty line after it, and takes a "--" line for part of the header. headerProse gets
// the letter's lines the parser would drop of the mail's own header (see the account above). One pass
// over the lines (text starts with a header, not with a blank); a mail without any line of blanks is
// not looked at further.
std::vector<std::pair<size_t, size_t>> BlankHeaderEnds(std::string_view text, std::string& headerProse) {
    std::vector<std::pair<size_t, size_t>> ends;
    bool anyBlankLine = false;
    for (size_t at = text.find('\n'); at != std::string_view::npos && !anyBlankLine; at = text.find('\n', at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
        anyBlankLine = end > at + 1 && (end == text.size() || text[end] == '\n' || (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n'));
    }
    if (!anyBlankLine) return ends;

    std::vector<OpenMultipart> open;
    TextLines lines;
    bool inHeader = true;
    bool inDigest = false;       // the header block is that of a digest's part
    bool hasType = false;        // the block has a Content-Type field
    bool inTypeField = false;    // the line before belongs to that field
    bool inField = false;        // a field of the block has begun: a folded line continues it
    size_t blockStart = 0;       // where the block starts
    size_t headerEnd = std::string_view::npos;   // where it ends, once a line of blanks that may fold is met
    bool pastFold = false;       // a line of blanks of the block folded before this line
    size_t preambleStart = std::string_view::npos;   // where the text after the mail's header starts, that header a
                                                      // multipart's ended by a line of blanks that might fold
    std::vector<std::pair<size_t, size_t>> setAside;   // its claim fields that are not read, in order
    size_t nextSetAside = 0;
    std::string typeValue;
    for (size_t start = 0; start < text.size();) {
        if (nextSetAside < setAside.size() && start == setAside[nextSetAside].first) {
            ends.push_back(setAside[nextSetAside]);
            start = setAside[nextSetAside++].second;
            inTypeField = false;
            continue;
        }
        size_t next = 0;
        const std::string_view line = LineAt(text, start, next);

        // A boundary line of an open multipart, the innermost first, in a header or not.
        bool boundary = false;
        if (IsDashLine(line))
            for (size_t i = open.size(); i-- > 0 && !boundary;) {
                if (IsDelimiterLine(line, open[i].delimiter, true)) {
                    open.resize(i);
                    inHeader = false;
                    boundary = true;
                } else if (IsDelimiterLine(line, open[i].delimiter, false)) {
                    inDigest = open[i].digest;
                    open.resize(i + 1);
                    inHeader = true;
                    hasType = inTypeField = inField = false;
                    blockStart = next;
                    headerEnd = std::string_view::npos;
                    boundary = true;
                }
            }
        if (!boundary && !inHeader && open.empty()) break;   // no header block can follow
        if (boundary && preambleStart != std::string_view::npos) {   // the line of blanks made the lines up to here the text
            headerProse.append(text.substr(preambleStart, start - preambleStart));
            preambleStart = std::string_view::npos;
        }
        if (boundary || !inHeader) {
            start = next;
            continue;
        }
        if (start == headerEnd && !IsBlankLine(line)) {   // a boundary line or a "--" line, read again as what it is
            ends.push_back({start, start});
            AfterHeader(hasType, typeValue, inDigest, open, inHeader);
            inDigest = hasType = inTypeField = inField = false;
            blockStart = start;
            headerEnd = std::string_view::npos;
            continue;
        }
        if (IsBlankLine(line)) {
            if (!line.empty()) {
                if (headerEnd == std::string_view::npos && inField && StartsIndented(text, AfterBlankLines(text, next)))
                    headerEnd = HeaderEndAmongFolds(text, blockStart, start, open, lines, setAside);
                if (headerEnd != std::string_view::npos && start < headerEnd) {   // folded
                    pastFold = true;
                    start = next;
                    continue;
                }
                ends.push_back({start, start + line.size()});
            }
            bool nextIsHeader = false;
            const size_t openBefore = open.size();
            AfterHeader(hasType, typeValue, inDigest, open, nextIsHeader);
            // Only where it was read as the end in place of a fold: a preamble after a plain end is none of the letter.
            if (blockStart == 0 && !line.empty() && headerEnd != std::string_view::npos && open.size() > openBefore) preambleStart = next;
            inHeader = nextIsHeader;
            inDigest = hasType = inTypeField = inField = false;
            blockStart = next;
            headerEnd = std::string_view::npos;
        } else if (line[0] == ' ' || line[0] == '\t') {
            if (inTypeField && typeValue.size() < kHeaderFieldLimit) typeValue.append(line.substr(0, kHeaderFieldLimit - typeValue.size()));
        } else {
            if (pastFold && blockStart == 0 && !IsFieldLine(line) && !IsBrokenFieldLine(line)) headerProse.append(line).append("\n");
            inField = true;
            inTypeField = IsNamed(FieldName(line), "Content-Type");
            if (inTypeField) {   // the last such field counts, as for the parser
                hasType = true;
                typeValue.assign(line.substr(line.find(':') + 1, kHeaderFieldLimit));
            }
        }
        start = next;
    }
    return ends;
}

// Where the mail's first header field starts: the parser gives up on a whole mail whose first line
// is no field (a broken mbox "From " line, a line that starts with a blank, other junk), while it
// drops such lines further down. 0 when no field comes before the first empty line.
size_t FirstFieldStart(const std::string& raw) {
    for (size_t start = 0; start < raw.size();) {
        size_t next = 0;
        const std::string_view line = LineAt(raw, start, next);
        if (line.empty()) return 0;
        if (IsFieldLine(line)) return start;
        start = next;
    }
    return 0;
}

// raw, or into storage the same with its header blocks mended: the lines before the first field are
// dropped, the ranges BlankHeaderEnds names are left out or get an empty line, over-long header fields
// are cut. headerProse: the letter's lines of the mail's own header the parser would drop.
const std::string& WithHeadersMended(const std::string& raw, std::string& storage, std::string& headerProse) {
    const size_t start = FirstFieldStart(raw);
    const std::vector<std::pair<size_t, size_t>> blankEnds = BlankHeaderEnds(std::string_view(raw).substr(start), headerProse);
    if (start == 0 && blankEnds.empty()) return WithHeaderFieldsCut(raw, storage);
    std::string mended;
    mended.reserve(raw.size() - start);
    size_t copied = start;
    for (const auto& [blankStart, blankEnd] : blankEnds) {
        mended.append(raw, copied, start + blankStart - copied);
        if (blankStart == blankEnd) mended += start + blankStart >= 2 && raw[start + blankStart - 2] == '\r' ? "\r\n" : "\n";
        copied = start + blankEnd;
    }
    mended.append(raw, copied, std::string::npos);
    const std::string& cut = WithHeaderFieldsCut(mended, storage);
    if (&cut == &mended) storage = std::move(mended);
    return storage;
}

// text, or into storage the same with a line end after its last line when that may be a boundary
// (RFC 5322 lets a mail end without one). The parser takes the line end before a boundary to be the
// one the boundary line itself ends with, and one that has none for a bare LF: of the CRLF that ends
// the last part it would take off the LF alone and leave the CR in the part.
const std::string& WithLastLineEnded(const std::string& text, std::string& storage) {
    if (text.empty() || text.back() == '\n') return text;
    const size_t lastLine = text.rfind('\n');
    if (lastLine == std::string::npos || text.compare(lastLine + 1, 2, "--") != 0) return text;
    const char* ending = lastLine > 0 && text[lastLine - 1] == '\r' ? "\r\n" : "\n";
    if (&text != &storage) storage = text;
    storage += ending;
    return storage;
}

// raw, or into storage what the parser is given of it: header blocks mended, the last line ended.
const std::string& PreparedMail(const std::string& raw, std::string& storage, std::string& headerProse) {
    return WithLastLineEnded(WithHeadersMended(raw, storage, headerProse), storage);
}

// A one-part S/MIME mail signed without a detached signature carries its content inside the
// signature's PKCS #7 structure. That content is read as a part below the signed part, which itself
// stays an attachment. Only so many signed parts of a mail are unwrapped (each may hold the next).
constexpr size_t kSignedLayers = 4;

struct SignedContents {
    std::unordered_map<GMimeObject*, GMimeObject*> content;   // signed part -> its content, or nullptr
    std::vector<std::unique_ptr<GMimeObject, decltype(&g_object_unref)>> owned;
};

bool IsSignedData(GMimeObject* object) {
    if (!GMIME_IS_PART(object)) return false;
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type || !(g_mime_content_type_is_type(type, "application", "pkcs7-mime") ||
                   g_mime_content_type_is_type(type, "application", "x-pkcs7-mime")))
        return false;
    const char* kind = g_mime_content_type_get_parameter(type, "smime-type");
    return !kind || g_ascii_strcasecmp(kind, "signed-data") == 0;
}

// The content a signed part carries, parsed as a part; nullptr when it carries none (encrypted data,
// a detached signature, a broken structure).
GMimeObject* ParseSignedContent(GMimePart* part) {
    std::string der = DecodedBytes(part);
    if (der.empty() || der.size() > UINT32_MAX) return nullptr;
    gnutls_pkcs7_t pkcs7 = nullptr;
    if (gnutls_pkcs7_init(&pkcs7) < 0) return nullptr;
    std::unique_ptr<gnutls_pkcs7_int, decltype(&gnutls_pkcs7_deinit)> guard(pkcs7, &gnutls_pkcs7_deinit);
    const gnutls_datum_t datum{reinterpret_cast<unsigned char*>(der.data()), static_cast<unsigned>(der.size())};
    if (gnutls_pkcs7_import(pkcs7, &datum, GNUTLS_X509_FMT_DER) < 0) return nullptr;
    const char* type = gnutls_pkcs7_get_embedded_data_oid(pkcs7);
    if (!type || std::string(type) != "1.2.840.113549.1.7.1") return nullptr;   // id-data
    gnutls_datum_t data{nullptr, 0};
    if (gnutls_pkcs7_get_embedded_data(pkcs7, 0, &data) < 0) return nullptr;
    std::string inner(reinterpret_cast<const char*>(data.data), data.size);
    gnutls_free(data.data);
    std::string storage, headerProse;
    const std::string& prepared = PreparedMail(inner, storage, headerProse);
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(prepared.data(), prepared.size()));
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.object));
    return g_mime_parser_construct_part(parser.object, nullptr);
}

// The content of a signed part, unwrapped once and kept with the walk's state; nullptr for any other
// part and past the limit.
GMimeObject* SignedContentOf(GMimeObject* object, SignedContents& signedContents) {
    if (!IsSignedData(object)) return nullptr;
    if (auto it = signedContents.content.find(object); it != signedContents.content.end()) return it->second;
    GMimeObject* inner = nullptr;
    if (signedContents.owned.size() < kSignedLayers) {
        inner = ParseSignedContent(GMIME_PART(object));
        if (inner) signedContents.owned.emplace_back(inner, &g_object_unref);
    }
    signedContents.content[object] = inner;
    return inner;
}

// The parts directly below a part: a multipart's parts, the content of a signed part.
std::vector<GMimeObject*> Below(GMimeObject* object, SignedContents& signedContents) {
    std::vector<GMimeObject*> below;
    const int count = PartCount(object);
    for (int i = 0; i < count; ++i)
        if (GMimeObject* part = g_mime_multipart_get_part(GMIME_MULTIPART(object), i)) below.push_back(part);
    if (count <= 0)
        if (GMimeObject* inner = SignedContentOf(object, signedContents)) below.push_back(inner);
    return below;
}

constexpr int kHoldsHtml = 1;
constexpr int kHoldsText = 2;
constexpr int kHoldsBlankHtml = 4;
constexpr int kHoldsBlankText = 8;

// What content each part holds, itself or below it, and the text of each content part.
struct Contents {
    std::unordered_map<GMimeObject*, int> kinds;
    std::unordered_map<GMimeObject*, std::string> texts;
};

// Calls leaf(part) for every part below body without parts below it, parent(part, below) for every
// other once its parts are done: children before their parents, in document order, without recursion.
template <typename Leaf, typename Parent>
void ChildrenFirst(GMimeObject* body, SignedContents& signedContents, Leaf leaf, Parent parent) {
    std::vector<std::pair<GMimeObject*, bool>> stack;   // the part, its children done
    if (body) stack.push_back({body, false});
    while (!stack.empty()) {
        const auto [object, childrenDone] = stack.back();
        stack.pop_back();
        const std::vector<GMimeObject*> below = Below(object, signedContents);
        if (below.empty()) {
            leaf(object);
        } else if (childrenDone) {
            parent(object, below);
        } else {
            // In document order, as ForEachPart goes: both unwrap the same signed parts up to the limit.
            stack.push_back({object, true});
            for (auto part = below.rbegin(); part != below.rend(); ++part) stack.push_back({*part, false});
        }
    }
}

Contents ContentKinds(GMimeObject* body, SignedContents& signedContents) {
    Contents contents;
    ChildrenFirst(body, signedContents, [&contents](GMimeObject* object) {
        int kind = 0;
        if (GMIME_IS_MULTIPART(object)) {
            if (const char* raw = OrphanText(object)) kind = IsBlank(raw) ? kHoldsBlankText : kHoldsText;
        } else if (GMIME_IS_PART(object) && IsContentPart(GMIME_PART(object))) {
            // Judged by its text: bytes may decode to nothing (a UTF-16 byte-order mark alone).
            std::string text = PartText(GMIME_PART(object), DecodedBytes(GMIME_PART(object)));
            const bool blank = IsBlank(text);
            kind = IsHtmlPart(object) ? (blank ? kHoldsBlankHtml : kHoldsHtml) : (blank ? kHoldsBlankText : kHoldsText);
            contents.texts[object] = std::move(text);
        }
        contents.kinds[object] = kind;
    }, [&contents](GMimeObject* object, const std::vector<GMimeObject*>& below) {
        int kind = 0;
        for (GMimeObject* part : below) kind |= contents.kinds[part];
        contents.kinds[object] = kind;
    });
    return contents;
}

// Of the alternatives, the one that is read: the first holding HTML, else the first holding text;
// one whose decoded text is nothing but blanks (an HTML part whose header swallowed its text, a UTF-16
// one of a byte-order mark alone) only when all are.
int ChosenAlternative(GMimeObject* alternative, const std::unordered_map<GMimeObject*, int>& kinds) {
    const int count = PartCount(alternative);
    for (int wanted : {kHoldsHtml, kHoldsText, kHoldsBlankHtml, kHoldsBlankText})
        for (int i = 0; i < count; ++i) {
            GMimeObject* part = g_mime_multipart_get_part(GMIME_MULTIPART(alternative), i);
            auto it = part ? kinds.find(part) : kinds.end();
            if (it != kinds.end() && (it->second & wanted)) return i;
        }
    return -1;
}

// Calls visit(part, alternativeLeftOut) for every part below body that is no multipart with parts, in
// document order; a signed part is visited before its content. With kinds given, the content of an
// alternative that is not the chosen one is left out: it says again what the chosen one says. An
// explicit stack instead of recursion: the nesting of a message is the sender's choice.
template <typename Visit>
void ForEachPart(GMimeObject* body, Visit visit, SignedContents& signedContents,
                 const std::unordered_map<GMimeObject*, int>* kinds = nullptr) {
    std::vector<std::pair<GMimeObject*, bool>> stack;
    if (body) stack.push_back({body, false});
    while (!stack.empty()) {
        const auto [object, leftOut] = stack.back();
        stack.pop_back();
        const std::vector<GMimeObject*> below = Below(object, signedContents);
        if (below.empty() || !GMIME_IS_MULTIPART(object))
            if (!visit(object, leftOut)) return;
        if (below.empty()) continue;
        GMimeContentType* type = g_mime_object_get_content_type(object);
        const bool alternative = kinds && !leftOut && GMIME_IS_MULTIPART(object) && type &&
                                 g_mime_content_type_is_type(type, "multipart", "alternative");
        const int chosen = alternative ? ChosenAlternative(object, *kinds) : -1;
        for (int i = static_cast<int>(below.size()) - 1; i >= 0; --i)
            stack.push_back({below[i], leftOut || (alternative && chosen >= 0 && i != chosen)});
    }
}

// text with each line break and the blanks around it made one blank.
std::string Unfolded(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            out += text[i];
            continue;
        }
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
        while (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t' || text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
        out += ' ';
    }
    return out;
}

// The display name before the angle address of a From field's first mailbox, as mail programs show
// it: comments left out (the library keeps those between words), the blanks and line breaks between
// words one blank, a quoted string's text as it stands; encoded words joined only where nothing but
// blanks stands between them. false for a field that starts otherwise (an address alone, whose
// comment the library reads as the name, a group) or leaves a quote or comment open.
bool DisplayName(const std::string& field, std::string& name, std::string& angle) {
    std::vector<std::string> pieces;
    std::string words;   // the words since the last comment or quoted string, as written
    bool blank = false;
    auto flush = [&] {
        if (!words.empty()) pieces.push_back(DecodeHeaderText(words));
        words.clear();
        blank = false;
    };
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '(') {
            size_t depth = 1;
            while (depth > 0 && ++i < field.size()) {
                if (field[i] == '\\') ++i;
                else if (field[i] == '(') ++depth;
                else if (field[i] == ')') --depth;
            }
            if (depth > 0) return false;
            flush();
        } else if (c == '"') {
            std::string quoted;
            while (++i < field.size() && field[i] != '"') {
                if (field[i] == '\\' && i + 1 < field.size()) ++i;
                quoted += field[i];
            }
            if (i >= field.size()) return false;
            flush();
            pieces.push_back(DecodeHeaderText(quoted));
        } else if (c == '<') {
            flush();
            const size_t close = field.find('>', i);
            angle = field.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            name.clear();
            for (const std::string& piece : pieces)
                if (!piece.empty()) name += (name.empty() ? "" : " ") + piece;
            return true;
        } else if (c == ',' || c == ';' || c == ':') {
            return false;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = !words.empty();
        } else {
            if (blank) words += ' ';
            blank = false;
            words += c;
        }
    }
    return false;
}

// The name and address of the first sender; the From fields are read as sent, 8-bit text decoded
// before the address parser sees it (it drops a mailbox with an invalid byte), each run of encoded
// words decoded whole. A field in which the parser finds no address gives its text as the name.
void ReadSender(GMimeObject* message, ParsedMail& mail) {
    GMimeHeaderList* list = g_mime_object_get_header_list(message);
    const int count = list ? g_mime_header_list_get_count(list) : 0;
    std::string unreadText;
    for (int i = 0; i < count; ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(list, i);
        const char* name = header ? g_mime_header_get_name(header) : nullptr;
        const char* raw = header ? g_mime_header_get_raw_value(header) : nullptr;
        if (!name || !raw || g_ascii_strcasecmp(name, "From") != 0) continue;
        const std::string text = ValidUtf8(raw);
        const std::string joined = JoinEncodedWords(text);
        GObjectRef<InternetAddressList> from(internet_address_list_parse(nullptr, joined.c_str()));
        if (!from.object || internet_address_list_length(from.object) <= 0) {
            if (unreadText.empty()) unreadText = DecodeHeaderText(text);
            continue;
        }
        InternetAddress* address = internet_address_list_get_address(from.object, 0);
        const char* addr = INTERNET_ADDRESS_IS_MAILBOX(address) ? internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)) : nullptr;
        if (addr) mail.fromAddress = HeaderText(addr);
        std::string displayName;
        std::string angle;
        // The parser skips a mailbox it cannot read: the name read here must be that of its address.
        if (addr && *addr && DisplayName(joined, displayName, angle) && !displayName.empty() && angle.find(addr) != std::string::npos)
            mail.fromName = std::move(displayName);
        else if (const char* display = internet_address_get_name(address))
            mail.fromName = HeaderText(Unfolded(display));
        return;
    }
    mail.fromName = std::move(unreadText);
}

// The type a picture file name stands for, "" for any other name. Some mail programs send the pictures
// of their HTML as application/octet-stream under such a name; the view gets them under this type.
std::string PictureTypeOfName(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    const std::string ending = AsciiLower(name.substr(dot + 1));
    static const std::pair<const char*, const char*> kTypes[] = {
        {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
        {"webp", "image/webp"}, {"bmp", "image/bmp"},
    };
    for (const auto& [known, type] : kTypes)
        if (ending == known) return type;
    return "";
}

// The type under which the view gets a part as a picture: an image/* type as declared, a picture file
// name's type for application/octet-stream; "" for any other part.
std::string PictureType(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type) return "";
    if (g_mime_content_type_is_type(type, "image", "*")) {
        char* text = g_mime_content_type_get_mime_type(type);
        std::string mimeType = AsciiLower(text ? text : "");
        g_free(text);
        return mimeType;
    }
    if (!g_mime_content_type_is_type(type, "application", "octet-stream")) return "";
    return PictureTypeOfName(PartFileName(object));
}

void AddPictureCandidate(GMimePart* part, int64_t size, PartWalk& walk) {
    const char* id = g_mime_object_get_content_id(GMIME_OBJECT(part));   // the library takes the brackets off
    if (!id || !*id) return;
    std::string type = PictureType(GMIME_OBJECT(part));
    if (type.empty()) return;
    walk.pictures.push_back({part, id, std::move(type), size});
}

// For each alternative whose chosen part holds one HTML text and no other: the plain text part among
// its other alternatives, the sender's own text of that HTML. An inner alternative's counts before an
// outer one's.
std::unordered_map<GMimeObject*, GMimeObject*> PlainAlternatives(GMimeObject* body, SignedContents& signedContents,
                                                                 const Contents& contents) {
    std::unordered_map<GMimeObject*, GMimeObject*> plainOf;
    std::unordered_map<GMimeObject*, GMimeObject*> soleHtml;   // a part's one HTML text, nullptr for none or several
    auto kindOf = [&contents](GMimeObject* object) {
        auto it = contents.kinds.find(object);
        return it == contents.kinds.end() ? 0 : it->second;
    };
    ChildrenFirst(body, signedContents, [&](GMimeObject* object) {
        soleHtml[object] = kindOf(object) == kHoldsHtml && GMIME_IS_PART(object) ? object : nullptr;
    }, [&](GMimeObject* object, const std::vector<GMimeObject*>& below) {
        GMimeObject* html = nullptr;
        int htmlParts = 0;
        for (GMimeObject* part : below)
            if (kindOf(part) & kHoldsHtml) {
                html = soleHtml[part];
                htmlParts += html ? 1 : 2;
            }
        soleHtml[object] = htmlParts == 1 ? html : nullptr;
        GMimeContentType* type = g_mime_object_get_content_type(object);
        if (!GMIME_IS_MULTIPART(object) || !type || !g_mime_content_type_is_type(type, "multipart", "alternative")) return;
        const int chosen = ChosenAlternative(object, contents.kinds);
        if (chosen < 0 || static_cast<size_t>(chosen) >= below.size()) return;
        GMimeObject* chosenPart = g_mime_multipart_get_part(GMIME_MULTIPART(object), chosen);
        GMimeObject* chosenHtml = chosenPart ? soleHtml[chosenPart] : nullptr;
        if (!chosenHtml || (kindOf(chosenPart) & kHoldsText)) return;
        for (int i = 0; i < PartCount(object); ++i) {
            GMimeObject* part = g_mime_multipart_get_part(GMIME_MULTIPART(object), i);
            if (i == chosen || !part || !GMIME_IS_PART(part) || !IsContentPart(GMIME_PART(part)) || IsHtmlPart(part) ||
                kindOf(part) != kHoldsText)
                continue;
            plainOf.emplace(chosenHtml, part);
            return;
        }
    });
    return plainOf;
}

// The texts of a message and its attachments, collected part by part in document order.
void VisitPart(GMimeObject* object, bool leftOut, Contents& contents, PartWalk& walk) {
    if (GMIME_IS_MULTIPART(object)) {   // reached only for a multipart without parts
        if (const char* raw = OrphanText(object); raw && !leftOut) walk.texts.push_back({false, ValidUtf8(raw), false, ""});
        return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {   // a forwarded mail counts as one attachment
        std::string name;
        if (!PartParameter(object, true, "filename", name)) name = "Nachricht.eml";
        GObjectRef<GMimeStream> sink(g_mime_stream_null_new());
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner) g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, sink.object);
        walk.attachments.push_back({std::move(name), static_cast<int64_t>(GMIME_STREAM_NULL(sink.object)->written)});
        return;
    }
    if (!GMIME_IS_PART(object)) return;
    GMimePart* part = GMIME_PART(object);
    if (!IsContentPart(part)) {
        const int64_t size = DecodedSize(part);
        walk.attachments.push_back({PartFileName(object), size});
        AddPictureCandidate(part, size, walk);
        return;
    }
    if (leftOut) return;
    auto text = contents.texts.find(object);
    TextPiece piece;
    piece.html = IsHtmlPart(object);
    piece.text = text != contents.texts.end() ? std::move(text->second) : PartText(part, DecodedBytes(part));
    if (auto plain = walk.plainAlternatives.find(object); piece.html && plain != walk.plainAlternatives.end()) {
        auto plainText = contents.texts.find(plain->second);
        piece.plain = plainText != contents.texts.end() ? plainText->second
                                                         : PartText(GMIME_PART(plain->second), DecodedBytes(GMIME_PART(plain->second)));
        piece.hasPlain = true;
    }
    walk.texts.push_back(std::move(piece));
}

// ---------------------------------------------------------------- the pictures the body shows
//
// A mail keeps for its view only the pictures its HTML names, and only up to kInlinePictureLimit each
// and kInlinePicturesPerMail together: any part may carry a Content-ID (many programs give one to
// every attachment), and what is kept lands in the cache with the mail. Logos, signatures, the pictures
// of a newsletter and a pasted screenshot lie far below 2 MB; a camera's original above it is no
// picture of the text but a photo sent along, opened from the attachment list like any attachment.
// 8 MB hold a newsletter's pictures and still keep a mail from adding more to the cache than a few
// such pictures.
//
// Which IDs the HTML names is read by the HTML parser, from the addresses of its attributes and style
// sheets as the view reads them; an ID named only in a comment or in the text shows no picture. IDs
// compare without regard to ASCII case, as the view finds them.

// The candidates whose IDs (in lower case) the HTML names, in document order, each ID once, within
// the bounds.
std::vector<MailInlinePart> ShownPictures(const std::unordered_set<std::string>& named, const std::vector<PictureCandidate>& pictures) {
    std::vector<MailInlinePart> shown;
    std::unordered_set<std::string> taken;
    int64_t total = 0;
    for (const PictureCandidate& picture : pictures) {
        if (picture.size > kInlinePictureLimit || total + picture.size > kInlinePicturesPerMail) continue;
        const std::string id = AsciiLower(picture.contentId);
        if (!named.count(id) || !taken.insert(id).second) continue;
        std::string bytes = DecodedBytes(picture.part);
        total += static_cast<int64_t>(bytes.size());
        shown.push_back({picture.contentId, picture.mimeType, std::move(bytes)});
    }
    return shown;
}

std::string PieceHtml(const TextPiece& piece) { return piece.html ? piece.text : "<pre>" + EscapeHtml(piece.text) + "</pre>"; }

// A plain text with the characters the view shows of it in <pre>: its line ends read as the view reads
// them, no NUL (the view leaves it out), no line ends before it, no blanks or line ends after it.
std::string ShownPlainText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    // Line by line: a mail's lines end in CR LF.
    for (size_t from = 0; from < text.size();) {
        size_t cr = text.find('\r', from);
        if (cr == std::string::npos) cr = text.size();
        for (size_t at = from; at < cr;) {
            const void* nul = std::memchr(text.data() + at, '\0', cr - at);
            const size_t upTo = nul ? size_t(static_cast<const char*>(nul) - text.data()) : cr;
            shown.append(text, at, upTo - at);
            at = upTo + 1;
        }
        if (cr == text.size()) break;
        shown += '\n';
        from = cr + (cr + 1 < text.size() && text[cr + 1] == '\n' ? 2 : 1);
    }
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' ' || shown.back() == '\t')) shown.pop_back();
    const size_t first = shown.find_first_not_of('\n');
    return first == std::string::npos ? std::string() : shown.substr(first);
}

// The body is the first HTML text, failing that the first plain one. Every further text follows it,
// each below a rule, inside the body's HTML document when it has one; the text of each in the same
// order. Each HTML is read at most once and only for what is needed: where the body ends when texts
// follow it, the IDs it names when there are pictures, its text when asked and its sender gave none.
// Without the text of an HTML, bodyPLAIN stays empty.
void ComposeBody(const std::vector<TextPiece>& texts, const std::vector<PictureCandidate>& pictures, bool makeText,
                 ParsedMail& mail) {
    size_t body = texts.size();
    for (size_t i = 0; i < texts.size() && body == texts.size(); ++i)
        if (texts[i].html) body = i;
    for (size_t i = 0; i < texts.size() && body == texts.size(); ++i) body = i;
    if (body == texts.size()) {
        mail.bodyHTML = "<pre></pre>";
        return;
    }
    std::vector<size_t> shown{body};
    for (size_t i = 0; i < texts.size(); ++i)
        if (i != body && !IsBlank(texts[i].text)) shown.push_back(i);
    std::unordered_set<std::string> named;
    std::string text;
    bool textKnown = true;
    size_t bodyEnd = std::string::npos;
    for (size_t k = 0; k < shown.size(); ++k) {
        const TextPiece& piece = texts[shown[k]];
        std::string pieceText;
        if (piece.html) {
            int wanted = 0;
            if (k == 0 && shown.size() > 1) wanted |= kReadHtmlBodyEnd;
            if (!pictures.empty()) wanted |= kReadHtmlCidReferences;
            if (makeText && !piece.hasPlain) wanted |= kReadHtmlText;
            HtmlReading reading = ReadMailHtml(piece.text, wanted);
            if (k == 0) bodyEnd = reading.bodyEnd;
            for (std::string& id : reading.cidReferences) named.insert(AsciiLower(std::move(id)));
            if (piece.hasPlain) pieceText = ShownPlainText(piece.plain);
            else if (makeText) pieceText = std::move(reading.text);
            else textKnown = false;
        } else {
            pieceText = ShownPlainText(piece.text);
        }
        if (!pieceText.empty()) text += (text.empty() ? "" : "\n") + pieceText;
    }
    mail.bodyHTML = PieceHtml(texts[body]);
    std::string further;
    for (size_t k = 1; k < shown.size(); ++k) further += "<hr>" + PieceHtml(texts[shown[k]]);
    // Read as HTML: "</body" in a comment, a script or an attribute is no end of the body.
    if (!further.empty()) mail.bodyHTML.insert(std::min(bodyEnd, mail.bodyHTML.size()), further);
    if (textKnown) mail.bodyPLAIN = std::move(text);
    if (!pictures.empty()) mail.inlineParts = ShownPictures(named, pictures);
}

// Finds the attachment at a position of the list ParseMail gives and writes its decoded bytes.
struct AttachmentPick {
    size_t wanted = 0;
    size_t seen = 0;
    bool found = false;
    std::string bytes;
};

// false once the attachment is found.
bool PickPart(GMimeObject* object, AttachmentPick& pick) {
    GObjectRef<GMimeStream> sink(g_mime_stream_mem_new());
    if (GMIME_IS_MESSAGE_PART(object)) {
        if (pick.seen++ != pick.wanted) return true;
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner) g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, sink.object);
    } else {
        if (!GMIME_IS_PART(object)) return true;
        GMimePart* part = GMIME_PART(object);
        if (IsContentPart(part)) return true;
        if (pick.seen++ != pick.wanted) return true;
        if (GMimeDataWrapper* content = g_mime_part_get_content(part))
            g_mime_data_wrapper_write_to_stream(content, sink.object);
    }
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.object));
    pick.bytes.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    pick.found = true;
    return false;
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

bool ReadMail(const std::string& whole, bool makeText, ParsedMail& mail, std::string& error) {
    BindMailLibrary();
    mail = {};
    std::string prepared, headerProse;
    const std::string& raw = PreparedMail(whole, prepared, headerProse);
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
    // One parser per thread, reset for every message: its buffers are large and costly to make.
    static thread_local GObjectRef<GMimeParser> parser(g_mime_parser_new());
    g_mime_parser_init_with_stream(parser.object, stream.object);
    GObjectRef<GMimeMessage> message(g_mime_parser_construct_message(parser.object, nullptr));
    if (!message.object) {
        // Its text is shown as it came, as other mail readers show what they cannot read as a mail.
        std::string text = ValidUtf8(whole);
        if (IsBlank(text)) {
            error = "Die Nachricht ist nicht lesbar.";
            return false;
        }
        ComposeBody({TextPiece{false, std::move(text), false, ""}}, {}, makeText, mail);
        return true;
    }
    ReadSender(GMIME_OBJECT(message.object), mail);
    mail.subject = DecodeHeaderText(RawHeader(GMIME_OBJECT(message.object), "Subject"));
    mail.date = DecodeHeaderText(RawHeader(GMIME_OBJECT(message.object), "Date"));

    PartWalk walk;
    GMimeObject* body = g_mime_message_get_mime_part(message.object);
    SignedContents signedContents;
    Contents contents = ContentKinds(body, signedContents);
    walk.plainAlternatives = PlainAlternatives(body, signedContents, contents);
    ForEachPart(body, [&](GMimeObject* part, bool leftOut) {
        VisitPart(part, leftOut, contents, walk);
        return true;
    }, signedContents, &contents.kinds);
    mail.attachments = std::move(walk.attachments);
    // Prose among the fields of a header whose lines of blanks fold is the letter's: it comes first.
    if (!IsBlank(headerProse)) walk.texts.insert(walk.texts.begin(), TextPiece{false, ShownPlainText(ValidUtf8(std::move(headerProse))), false, ""});
    ComposeBody(walk.texts, walk.pictures, makeText, mail);
    // What is left undecoded (the address, the date, 8-bit text outside encoded words) is decoded as the bodies are.
    for (std::string* text : {&mail.fromName, &mail.fromAddress, &mail.subject, &mail.date}) *text = ValidUtf8(std::move(*text));
    for (MailAttachmentInfo& attachment : mail.attachments) attachment.name = ValidUtf8(std::move(attachment.name));
    return true;
}

}  // namespace

bool ParseMail(const std::string& raw, ParsedMail& mail, std::string& error) { return ReadMail(raw, true, mail, error); }

bool ParseMailWithOwnText(const std::string& raw, ParsedMail& mail, std::string& error) {
    return ReadMail(raw, false, mail, error);
}

std::string MailBodyText(const std::string& bodyHTML, const std::string& bodyPLAIN) {
    return bodyPLAIN.empty() ? HtmlToText(bodyHTML) : bodyPLAIN;
}

namespace {

// The message of a whole mail as the readers of single parts see it; null when it cannot be read.
GObjectRef<GMimeMessage> MessageOfWholeMail(const std::string& whole, std::string& error) {
    BindMailLibrary();
    std::string prepared, headerProse;
    const std::string& raw = PreparedMail(whole, prepared, headerProse);
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.object));
    GObjectRef<GMimeMessage> message(g_mime_parser_construct_message(parser.object, nullptr));
    if (!message.object) error = "Die Nachricht ist nicht lesbar.";
    return message;
}

}  // namespace

bool ExtractAttachment(const std::string& whole, size_t index, std::string& bytes, std::string& error) {
    GObjectRef<GMimeMessage> message = MessageOfWholeMail(whole, error);
    if (!message.object) return false;
    AttachmentPick pick;
    pick.wanted = index;
    SignedContents signedContents;
    ForEachPart(g_mime_message_get_mime_part(message.object), [&pick](GMimeObject* part, bool) { return PickPart(part, pick); },
                signedContents);
    if (!pick.found) {
        error = "Der Anhang ist in der Nachricht nicht enthalten.";
        return false;
    }
    bytes = std::move(pick.bytes);
    return true;
}

}  // namespace maillib
