// MIME over GMime 3: the few things the mail list needs from a message.
#include "platform/mail/mail_lib.h"

#include <mutex>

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

struct PartWalk {
    std::string html;
    std::string text;
    bool haveHtml = false;
    bool haveText = false;
    std::vector<MailAttachmentInfo> attachments;
};

int64_t DecodedSize(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return 0;
    GObjectRef<GMimeStream> sink(g_mime_stream_null_new());
    g_mime_data_wrapper_write_to_stream(content, sink.object);
    return static_cast<int64_t>(GMIME_STREAM_NULL(sink.object)->written);
}

std::string PartText(GMimePart* part) {
    if (!GMIME_IS_TEXT_PART(part)) return "";
    // UTF-8 and ASCII need no conversion: only the transfer encoding is undone (no iconv, no lock).
    const char* charset = g_mime_text_part_get_charset(GMIME_TEXT_PART(part));
    if (!charset || g_ascii_strcasecmp(charset, "utf-8") == 0 || g_ascii_strcasecmp(charset, "us-ascii") == 0) {
        GMimeDataWrapper* content = g_mime_part_get_content(part);
        if (!content) return "";
        GObjectRef<GMimeStream> sink(g_mime_stream_mem_new());
        g_mime_data_wrapper_write_to_stream(content, sink.object);
        GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.object));
        return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
    }
    char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
    if (!text) return "";
    std::string result(text);
    g_free(text);
    return result;
}

void VisitPart(GMimeObject*, GMimeObject* object, gpointer data) {
    auto* walk = static_cast<PartWalk*>(data);
    if (GMIME_IS_MESSAGE_PART(object)) {   // a forwarded mail counts as one attachment
        GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
        const char* name = disposition ? g_mime_content_disposition_get_parameter(disposition, "filename") : nullptr;
        GObjectRef<GMimeStream> sink(g_mime_stream_null_new());
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner) g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, sink.object);
        walk->attachments.push_back({name ? name : "Nachricht.eml", static_cast<int64_t>(GMIME_STREAM_NULL(sink.object)->written)});
        return;
    }
    if (!GMIME_IS_PART(object)) return;
    GMimePart* part = GMIME_PART(object);
    const char* fileName = g_mime_part_get_filename(part);
    GMimeContentType* type = g_mime_object_get_content_type(object);
    bool isText = type && g_mime_content_type_is_type(type, "text", "*");
    if (g_mime_part_is_attachment(part) || (fileName && *fileName) || !isText) {
        walk->attachments.push_back({fileName ? fileName : "", DecodedSize(part)});
        return;
    }
    if (g_mime_content_type_is_type(type, "text", "html")) {
        if (!walk->haveHtml) {
            walk->html = PartText(part);
            walk->haveHtml = true;
        }
    } else if (!walk->haveText) {
        walk->text = PartText(part);
        walk->haveText = true;
    }
}

// Finds the attachment at a position of the list ParseMail gives and writes its decoded bytes.
struct AttachmentPick {
    size_t wanted = 0;
    size_t seen = 0;
    bool found = false;
    std::string bytes;
};

void PickPart(GMimeObject*, GMimeObject* object, gpointer data) {
    auto* pick = static_cast<AttachmentPick*>(data);
    if (pick->found) return;
    GObjectRef<GMimeStream> sink(g_mime_stream_mem_new());
    if (GMIME_IS_MESSAGE_PART(object)) {
        if (pick->seen++ != pick->wanted) return;
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner) g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, sink.object);
    } else {
        if (!GMIME_IS_PART(object)) return;
        GMimePart* part = GMIME_PART(object);
        const char* fileName = g_mime_part_get_filename(part);
        GMimeContentType* type = g_mime_object_get_content_type(object);
        const bool isText = type && g_mime_content_type_is_type(type, "text", "*");
        if (!(g_mime_part_is_attachment(part) || (fileName && *fileName) || !isText)) return;
        if (pick->seen++ != pick->wanted) return;
        if (GMimeDataWrapper* content = g_mime_part_get_content(part))
            g_mime_data_wrapper_write_to_stream(content, sink.object);
    }
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.object));
    pick->bytes.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    pick->found = true;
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

bool ParseMailWithoutText(const std::string& raw, ParsedMail& mail, std::string& error) {
    BindMailLibrary();
    mail = {};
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
    if (body) {
        if (GMIME_IS_MULTIPART(body)) g_mime_multipart_foreach(GMIME_MULTIPART(body), VisitPart, &walk);
        else VisitPart(nullptr, body, &walk);
    }
    mail.attachments = std::move(walk.attachments);
    mail.bodyHTML = walk.haveHtml ? std::move(walk.html) : "<pre>" + EscapeHtml(walk.text) + "</pre>";
    return true;
}

bool ParseMail(const std::string& raw, ParsedMail& mail, std::string& error) {
    if (!ParseMailWithoutText(raw, mail, error)) return false;
    mail.bodyPLAIN = HtmlToText(mail.bodyHTML);
    return true;
}

bool ExtractAttachment(const std::string& raw, size_t index, std::string& bytes, std::string& error) {
    BindMailLibrary();
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.object));
    GObjectRef<GMimeMessage> message(g_mime_parser_construct_message(parser.object, nullptr));
    if (!message.object) {
        error = "Die Nachricht ist nicht lesbar.";
        return false;
    }
    AttachmentPick pick;
    pick.wanted = index;
    GMimeObject* body = g_mime_message_get_mime_part(message.object);
    if (body) {
        if (GMIME_IS_MULTIPART(body)) g_mime_multipart_foreach(GMIME_MULTIPART(body), PickPart, &pick);
        else PickPart(nullptr, body, &pick);
    }
    if (!pick.found) {
        error = "Der Anhang ist in der Nachricht nicht enthalten.";
        return false;
    }
    bytes = std::move(pick.bytes);
    return true;
}

}  // namespace maillib
