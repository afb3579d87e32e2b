// The outgoing message over GMime 3.
#include "platform/mail/mail_build.h"

#include <fstream>
#include <sstream>

#include <gmime/gmime.h>

#include "platform/mail/mail_lib.h"

namespace maillib {

namespace {

// Drops its reference at the end of the scope.
struct Unref {
    gpointer object;
    explicit Unref(gpointer o) : object(o) {}
    ~Unref() {
        // g_object_unref must not be called on null, so an empty holder does nothing.
        if (object) g_object_unref(object);
    }
    // Two copies would drop the same single reference twice.
    Unref(const Unref&) = delete;
    Unref& operator=(const Unref&) = delete;
};

// Everything we write is UTF-8 and says so. Left to itself GMime picks the smallest charset that fits,
// ISO-8859-1 for German text.
const char* const kCharset = "utf-8";

void AddAddresses(InternetAddressList* list, const std::vector<MailAddress>& addresses) {
    for (const MailAddress& address : addresses) {
        InternetAddress* mailbox =
            internet_address_mailbox_new(address.name.empty() ? nullptr : address.name.c_str(), address.email.c_str());
        internet_address_set_charset(mailbox, kCharset);
        internet_address_list_add(list, mailbox);
        // The list took its own reference when the mailbox was added, so the one from creation is
        // given back here.
        g_object_unref(mailbox);
    }
}

// Supplies the right-hand side of the Message-ID. The last '@' counts, since a quoted local part
// may hold one itself. For "a@b" at is 1 and "b" comes back; for "a@" at + 1 equals the size 2, so
// the fallback is used, as it is without an '@'.
std::string DomainOf(const std::string& email) {
    const size_t at = email.rfind('@');
    if (at == std::string::npos || at + 1 >= email.size()) return "localhost.localdomain";
    return email.substr(at + 1);
}

// The bytes as they are (g_mime_text_part_set_text would convert them to the smallest charset).
void SetContent(GMimePart* part, const std::string& bytes) {
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    // DEFAULT marks these bytes as not yet encoded; the transfer encoding set on the part later is
    // applied when the message is written.
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(part, content);
    g_object_unref(content);
    g_object_unref(stream);
}

GMimeObject* HtmlPart(const std::string& html) {
    GMimeTextPart* part = g_mime_text_part_new_with_subtype("html");
    SetContent(GMIME_PART(part), html);
    g_mime_text_part_set_charset(part, kCharset);
    g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return GMIME_OBJECT(part);
}

// Does nothing when the list or the parameter is missing, so the parameter must be set before this
// is called.
void SetParameterCharset(GMimeParamList* list, const char* name) {
    if (GMimeParam* param = list ? g_mime_param_list_get_parameter(list, name) : nullptr)
        g_mime_param_set_charset(param, kCharset);
}

GMimeObject* AttachmentPart(const std::string& name, const std::string& bytes) {
    GMimePart* part = g_mime_part_new_with_type("application", "octet-stream");
    SetContent(part, bytes);
    // Stores the name twice, as "filename" of the disposition and "name" of the content type. Both
    // must exist before their charset can be set below.
    g_mime_part_set_filename(part, name.c_str());
    SetParameterCharset(g_mime_content_disposition_get_parameters(g_mime_object_get_content_disposition(GMIME_OBJECT(part))),
                        "filename");
    SetParameterCharset(g_mime_content_type_get_parameters(g_mime_object_get_content_type(GMIME_OBJECT(part))), "name");
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

}  // namespace

bool ReadAttachmentFile(const std::string& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        error = "Die Datei \"" + path + "\" konnte nicht geöffnet werden.";
        return false;
    }
    std::ostringstream out;
    // An empty file sets the fail bit on out, not on in, so it passes as an attachment of zero
    // bytes.
    out << in.rdbuf();
    if (in.bad()) {
        error = "Die Datei \"" + path + "\" konnte nicht gelesen werden.";
        return false;
    }
    bytes = out.str();
    return true;
}

bool BuildMessage(const OutgoingMail& mail, std::string& raw, std::string& error, size_t* failedAttachment) {
    BindMailLibrary();
    // All files are read before any GMime object exists, so a failure here has nothing to release
    // and leaves raw untouched. contents[i] belongs to attachments[i].
    std::vector<std::string> contents(mail.attachments.size());
    for (size_t i = 0; i < mail.attachments.size(); ++i) {
        if (!ReadAttachmentFile(mail.attachments[i].path, contents[i], error)) {
            // Written only here: when writing the message fails further down, the caller's value
            // stays as it was.
            if (failedAttachment) *failedAttachment = i;
            return false;
        }
    }
    GMimeMessage* message = g_mime_message_new(TRUE);
    Unref messageRef(message);
    AddAddresses(g_mime_message_get_from(message), {mail.from});
    AddAddresses(g_mime_message_get_to(message), mail.to);
    AddAddresses(g_mime_message_get_cc(message), mail.cc);
    g_mime_message_set_subject(message, mail.subject.c_str(), kCharset);
    // The instant is mail.date; the local zone only decides the hour and offset shown in the
    // header.
    GDateTime* date = g_date_time_new_from_unix_local(mail.date);
    g_mime_message_set_date(message, date);
    g_date_time_unref(date);
    char* id = g_mime_utils_generate_message_id(DomainOf(mail.from.email).c_str());
    g_mime_message_set_message_id(message, id);
    g_free(id);

    GMimeObject* body = HtmlPart(mail.html);
    if (!mail.attachments.empty()) {
        GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
        g_mime_multipart_add(mixed, body);
        g_object_unref(body);
        for (size_t i = 0; i < mail.attachments.size(); ++i) {
            GMimeObject* part = AttachmentPart(mail.attachments[i].name, contents[i]);
            g_mime_multipart_add(mixed, part);
            g_object_unref(part);
        }
        // From here body names the outermost part, either the lone HTML part or the multipart, and
        // in both cases holds one reference of ours, released after the message has taken its own.
        body = GMIME_OBJECT(mixed);
    }
    g_mime_message_set_mime_part(message, body);
    g_object_unref(body);

    // A copy of the default options, so that CRLF applies to this message alone. It is no GObject,
    // so Unref cannot hold it and both paths below free it by hand.
    GMimeFormatOptions* options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GMimeStream* stream = g_mime_stream_mem_new();
    Unref streamRef(stream);
    if (g_mime_object_write_to_stream(GMIME_OBJECT(message), options, stream) < 0) {
        g_mime_format_options_free(options);
        error = "Die Nachricht konnte nicht erstellt werden.";
        return false;
    }
    g_mime_format_options_free(options);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    // The array belongs to the stream, so it is copied before streamRef lets go, and by length
    // because it has no terminating null.
    raw.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    return true;
}

}  // namespace maillib
