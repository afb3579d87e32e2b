// Mails as a server may send them: parsed as the mail page does (every text that goes into the cache
// valid UTF-8, the body's HTML made plain text), every attachment extracted, the pictures the body
// shows checked, and the date read (the header's, and the whole input as one). HTML alone has a
// target of its own (fuzz_html).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/mail/mail_lib.h"

namespace {

void CheckDate(const maillib::MailDate& date) {
    FUZZ_CHECK(date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31);
    FUZZ_CHECK(date.hour >= 0 && date.hour <= 23 && date.minute >= 0 && date.minute <= 59 && date.second >= 0 && date.second <= 59);
}

// Text decoded from a header holds no control character (C0, DEL, C1) and no blank at either end.
bool IsHeaderText(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)) return false;
    }
    return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_CHECK(maillib::BindMailLibrary());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    maillib::MailDate date;
    if (maillib::ReadMailDate(raw, date)) CheckDate(date);
    maillib::ParsedMail mail;
    std::string error;
    if (!maillib::ParseMail(raw, mail, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (const std::string* text : {&mail.fromName, &mail.fromAddress, &mail.subject, &mail.date, &mail.bodyHTML, &mail.bodyPLAIN})
        FUZZ_CHECK(maillib::ValidUtf8(*text) == *text);
    for (const std::string* text : {&mail.fromName, &mail.fromAddress, &mail.subject, &mail.date}) FUZZ_CHECK(IsHeaderText(*text));
    for (const maillib::MailAttachmentInfo& attachment : mail.attachments) {
        FUZZ_CHECK(maillib::ValidUtf8(attachment.name) == attachment.name);
        FUZZ_CHECK(IsHeaderText(attachment.name));
    }
    // The synchronisation's reading differs only in leaving a text that only the HTML holds unmade.
    maillib::ParsedMail own;
    FUZZ_CHECK(maillib::ParseMailWithOwnText(raw, own, error));
    FUZZ_CHECK(own.bodyHTML == mail.bodyHTML && own.inlineParts.size() == mail.inlineParts.size());
    FUZZ_CHECK(own.bodyPLAIN.empty() || own.bodyPLAIN == mail.bodyPLAIN);
    for (size_t i = 0; i < mail.attachments.size(); ++i) {
        std::string bytes;
        if (maillib::ExtractAttachment(raw, i, bytes, error)) FUZZ_CHECK(bytes.size() == (size_t)mail.attachments[i].size);
    }
    // The pictures the body shows as "cid:" are attachments of the list, each ID once, within the bounds.
    FUZZ_CHECK(mail.inlineParts.size() <= mail.attachments.size());
    std::set<std::string> ids;
    size_t total = 0;
    for (const maillib::MailInlinePart& part : mail.inlineParts) {
        FUZZ_CHECK(!part.contentId.empty() && ids.insert(part.contentId).second);
        FUZZ_CHECK(part.mimeType.rfind("image/", 0) == 0);
        FUZZ_CHECK(part.bytes.size() <= static_cast<size_t>(maillib::kInlinePictureLimit));
        total += part.bytes.size();
    }
    FUZZ_CHECK(total <= static_cast<size_t>(maillib::kInlinePicturesPerMail));
    if (maillib::ReadMailDate(mail.date, date)) CheckDate(date);
    return 0;
}
