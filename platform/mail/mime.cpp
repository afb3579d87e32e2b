// MIME over GMime 3: the few things the mail list needs from a message.
#include "platform/mail/mail_lib.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <gmime/gmime.h>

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
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
};

// A text the sender wrote as content: the body or one more text shown below it.
struct TextPiece {
    bool html = false;
    std::string text;
};

struct PartWalk {
    std::vector<TextPiece> texts;
    std::vector<MailAttachmentInfo> attachments;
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

std::string PartText(GMimePart* part) {
    if (!GMIME_IS_TEXT_PART(part)) return "";
    // UTF-8 and ASCII need no conversion: only the transfer encoding is undone (no iconv, no lock).
    // Without a charset the bytes are taken as they are; ValidUtf8 decodes them if they are no UTF-8.
    const char* charset = g_mime_text_part_get_charset(GMIME_TEXT_PART(part));
    if (!charset || g_ascii_strcasecmp(charset, "utf-8") == 0 || g_ascii_strcasecmp(charset, "us-ascii") == 0)
        return ValidUtf8(DecodedBytes(part));
    char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
    if (!text) return "";
    std::string result(text);
    g_free(text);
    // An unknown charset leaves the bytes unconverted.
    return ValidUtf8(std::move(result));
}

int PartCount(GMimeObject* object) {
    return GMIME_IS_MULTIPART(object) ? g_mime_multipart_get_count(GMIME_MULTIPART(object)) : 0;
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

constexpr int kHoldsHtml = 1;
constexpr int kHoldsText = 2;

// What content each part holds, itself or below it; children before their parents, without recursion.
std::unordered_map<GMimeObject*, int> ContentKinds(GMimeObject* body) {
    std::unordered_map<GMimeObject*, int> kinds;
    std::vector<std::pair<GMimeObject*, bool>> stack;   // the part, its children done
    if (body) stack.push_back({body, false});
    while (!stack.empty()) {
        const auto [object, childrenDone] = stack.back();
        stack.pop_back();
        const int count = PartCount(object);
        if (count <= 0) {
            int kind = 0;
            if (GMIME_IS_MULTIPART(object)) kind = OrphanText(object) ? kHoldsText : 0;
            else if (GMIME_IS_PART(object) && IsContentPart(GMIME_PART(object))) kind = IsHtmlPart(object) ? kHoldsHtml : kHoldsText;
            kinds[object] = kind;
            continue;
        }
        if (!childrenDone) {
            stack.push_back({object, true});
            for (int i = 0; i < count; ++i)
                if (GMimeObject* part = g_mime_multipart_get_part(GMIME_MULTIPART(object), i)) stack.push_back({part, false});
            continue;
        }
        int kind = 0;
        for (int i = 0; i < count; ++i)
            if (GMimeObject* part = g_mime_multipart_get_part(GMIME_MULTIPART(object), i)) kind |= kinds[part];
        kinds[object] = kind;
    }
    return kinds;
}

// Of the alternatives, the one that is read: the first holding HTML, else the first holding text.
int ChosenAlternative(GMimeObject* alternative, const std::unordered_map<GMimeObject*, int>& kinds) {
    const int count = PartCount(alternative);
    for (int wanted : {kHoldsHtml, kHoldsText})
        for (int i = 0; i < count; ++i) {
            GMimeObject* part = g_mime_multipart_get_part(GMIME_MULTIPART(alternative), i);
            auto it = part ? kinds.find(part) : kinds.end();
            if (it != kinds.end() && (it->second & wanted)) return i;
        }
    return -1;
}

// Calls visit(part, alternativeLeftOut) for every part below body that is no multipart with parts, in
// document order. With kinds given, the content of an alternative that is not the chosen one is left
// out: it says again what the chosen one says. An explicit stack instead of recursion: the nesting of
// a message is the sender's choice.
template <typename Visit>
void ForEachPart(GMimeObject* body, Visit visit, const std::unordered_map<GMimeObject*, int>* kinds = nullptr) {
    std::vector<std::pair<GMimeObject*, bool>> stack;
    if (body) stack.push_back({body, false});
    while (!stack.empty()) {
        const auto [object, leftOut] = stack.back();
        stack.pop_back();
        const int count = PartCount(object);
        if (count <= 0) {
            if (!visit(object, leftOut)) return;
            continue;
        }
        GMimeContentType* type = g_mime_object_get_content_type(object);
        const bool alternative = kinds && !leftOut && type && g_mime_content_type_is_type(type, "multipart", "alternative");
        const int chosen = alternative ? ChosenAlternative(object, *kinds) : -1;
        for (int i = count - 1; i >= 0; --i)
            if (GMimeObject* part = g_mime_multipart_get_part(GMIME_MULTIPART(object), i))
                stack.push_back({part, leftOut || (alternative && chosen >= 0 && i != chosen)});
    }
}

// The texts of a message and its attachments, collected part by part in document order.
void VisitPart(GMimeObject* object, bool leftOut, PartWalk& walk) {
    if (GMIME_IS_MULTIPART(object)) {   // reached only for a multipart without parts
        if (const char* raw = OrphanText(object); raw && !leftOut) walk.texts.push_back({false, ValidUtf8(raw)});
        return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {   // a forwarded mail counts as one attachment
        GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
        const char* name = disposition ? g_mime_content_disposition_get_parameter(disposition, "filename") : nullptr;
        GObjectRef<GMimeStream> sink(g_mime_stream_null_new());
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner) g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, sink.object);
        walk.attachments.push_back({name ? name : "Nachricht.eml", static_cast<int64_t>(GMIME_STREAM_NULL(sink.object)->written)});
        return;
    }
    if (!GMIME_IS_PART(object)) return;
    GMimePart* part = GMIME_PART(object);
    if (!IsContentPart(part)) {
        const char* fileName = g_mime_part_get_filename(part);
        walk.attachments.push_back({fileName ? fileName : "", DecodedSize(part)});
        return;
    }
    if (!leftOut) walk.texts.push_back({IsHtmlPart(object), PartText(part)});
}

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

std::string PieceHtml(const TextPiece& piece) { return piece.html ? piece.text : "<pre>" + EscapeHtml(piece.text) + "</pre>"; }

// The body is the first HTML text, failing that the first plain one. Every further text follows it,
// each below a rule, inside the body's HTML document when it has one.
std::string BodyHtml(const std::vector<TextPiece>& texts) {
    size_t body = texts.size();
    for (size_t i = 0; i < texts.size() && body == texts.size(); ++i)
        if (texts[i].html) body = i;
    for (size_t i = 0; i < texts.size() && body == texts.size(); ++i) body = i;
    if (body == texts.size()) return "<pre></pre>";
    std::string html = PieceHtml(texts[body]);
    std::string further;
    for (size_t i = 0; i < texts.size(); ++i)
        if (i != body && !IsBlank(texts[i].text)) further += "<hr>" + PieceHtml(texts[i]);
    if (further.empty()) return html;
    std::string lower = html;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const size_t bodyEnd = lower.rfind("</body");
    if (bodyEnd == std::string::npos) return html + further;
    return html.insert(bodyEnd, further);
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

}  // namespace

std::string ValidUtf8(std::string text) {
    if (g_utf8_validate_len(text.data(), text.size(), nullptr)) return text;
    // The library's own routine for 8-bit headers: the parser's fallback charsets, the best fit wins.
    // Its result ends at the first NUL, which has no place in a text anyway.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    char* decoded = g_mime_utils_decode_8bit(g_mime_parser_options_get_default(), text.data(), text.size());
    if (!decoded) return "";
    std::string result(decoded);
    g_free(decoded);
    if (g_utf8_validate_len(result.data(), result.size(), nullptr)) return result;
    // Never reached with the default fallbacks (ISO-8859-1 takes every byte); still, nothing invalid goes out.
    char* replaced = g_utf8_make_valid(result.data(), static_cast<gssize>(result.size()));
    result = replaced ? replaced : "";
    g_free(replaced);
    return result;
}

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

bool ParseMailWithoutText(const std::string& whole, ParsedMail& mail, std::string& error) {
    BindMailLibrary();
    mail = {};
    std::string cut;
    const std::string& raw = WithHeaderFieldsCut(whole, cut);
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
    // One parser per thread, reset for every message: its buffers are large and costly to make.
    static thread_local GObjectRef<GMimeParser> parser(g_mime_parser_new());
    g_mime_parser_init_with_stream(parser.object, stream.object);
    GObjectRef<GMimeMessage> message(g_mime_parser_construct_message(parser.object, nullptr));
    if (!message.object) {
        error = "Die Nachricht ist nicht lesbar.";
        return false;
    }
    if (InternetAddressList* from = g_mime_message_get_from(message.object)) {
        if (internet_address_list_length(from) > 0) {
            InternetAddress* address = internet_address_list_get_address(from, 0);
            if (const char* name = internet_address_get_name(address)) mail.fromName = name;
            if (INTERNET_ADDRESS_IS_MAILBOX(address))
                if (const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)))
                    mail.fromAddress = addr;
        }
    }
    if (const char* subject = g_mime_message_get_subject(message.object)) mail.subject = subject;
    if (const char* date = g_mime_object_get_header(GMIME_OBJECT(message.object), "Date")) mail.date = date;

    PartWalk walk;
    GMimeObject* body = g_mime_message_get_mime_part(message.object);
    const std::unordered_map<GMimeObject*, int> kinds = ContentKinds(body);
    ForEachPart(body, [&walk](GMimeObject* part, bool leftOut) {
        VisitPart(part, leftOut, walk);
        return true;
    }, &kinds);
    mail.attachments = std::move(walk.attachments);
    mail.bodyHTML = BodyHtml(walk.texts);
    // Header texts were decoded by the library; what it left undecoded is decoded as the bodies are.
    for (std::string* text : {&mail.fromName, &mail.fromAddress, &mail.subject, &mail.date}) *text = ValidUtf8(std::move(*text));
    for (MailAttachmentInfo& attachment : mail.attachments) attachment.name = ValidUtf8(std::move(attachment.name));
    return true;
}

bool ParseMail(const std::string& raw, ParsedMail& mail, std::string& error) {
    if (!ParseMailWithoutText(raw, mail, error)) return false;
    mail.bodyPLAIN = HtmlToText(mail.bodyHTML);
    return true;
}

bool ExtractAttachment(const std::string& whole, size_t index, std::string& bytes, std::string& error) {
    BindMailLibrary();
    std::string cut;
    const std::string& raw = WithHeaderFieldsCut(whole, cut);
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.object));
    GObjectRef<GMimeMessage> message(g_mime_parser_construct_message(parser.object, nullptr));
    if (!message.object) {
        error = "Die Nachricht ist nicht lesbar.";
        return false;
    }
    AttachmentPick pick;
    pick.wanted = index;
    ForEachPart(g_mime_message_get_mime_part(message.object), [&pick](GMimeObject* part, bool) { return PickPart(part, pick); });
    if (!pick.found) {
        error = "Der Anhang ist in der Nachricht nicht enthalten.";
        return false;
    }
    bytes = std::move(pick.bytes);
    return true;
}

bool InlineParts(const std::string& whole, std::vector<MailInlinePart>& parts, std::string& error) {
    parts.clear();
    // Most messages carry no such part: they are not parsed a second time.
    static const std::string kHeader = "content-id:";
    const auto found = std::search(whole.begin(), whole.end(), kHeader.begin(), kHeader.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    if (found == whole.end()) return true;
    BindMailLibrary();
    std::string cut;
    const std::string& raw = WithHeaderFieldsCut(whole, cut);
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.object));
    GObjectRef<GMimeMessage> message(g_mime_parser_construct_message(parser.object, nullptr));
    if (!message.object) {
        error = "Die Nachricht ist nicht lesbar.";
        return false;
    }
    ForEachPart(g_mime_message_get_mime_part(message.object), [&parts](GMimeObject* object, bool) {
        if (!GMIME_IS_PART(object) || IsContentPart(GMIME_PART(object))) return true;
        const char* id = g_mime_object_get_content_id(object);   // the library takes the brackets off
        if (!id || !*id) return true;
        MailInlinePart part;
        part.contentId = id;
        if (GMimeContentType* type = g_mime_object_get_content_type(object))
            if (char* text = g_mime_content_type_get_mime_type(type)) {
                part.mimeType = text;
                g_free(text);
            }
        part.bytes = DecodedBytes(GMIME_PART(object));
        parts.push_back(std::move(part));
        return true;
    });
    return true;
}

}  // namespace maillib
