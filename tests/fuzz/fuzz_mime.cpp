// Mails as a server may send them: parsed as the mail page does (every text that goes into the cache
// valid UTF-8, the body's HTML made plain text), every attachment extracted, the parts the body shows
// taken out. HTML alone has a target of its own (fuzz_html).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/mail/mail_lib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_CHECK(maillib::BindMailLibrary());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    maillib::ParsedMail mail;
    std::string error;
    if (!maillib::ParseMail(raw, mail, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (const std::string* text : {&mail.fromName, &mail.fromAddress, &mail.subject, &mail.date, &mail.bodyHTML, &mail.bodyPLAIN})
        FUZZ_CHECK(maillib::ValidUtf8(*text) == *text);
    for (const maillib::MailAttachmentInfo& attachment : mail.attachments)
        FUZZ_CHECK(maillib::ValidUtf8(attachment.name) == attachment.name);
    for (size_t i = 0; i < mail.attachments.size(); ++i) {
        std::string bytes;
        if (maillib::ExtractAttachment(raw, i, bytes, error)) FUZZ_CHECK(bytes.size() == (size_t)mail.attachments[i].size);
    }
    // The parts the body shows as "cid:" pictures are attachments of the list, each named by its ID.
    std::vector<maillib::MailInlinePart> parts;
    if (maillib::InlineParts(raw, parts, error)) {
        FUZZ_CHECK(parts.size() <= mail.attachments.size());
        for (const maillib::MailInlinePart& part : parts) FUZZ_CHECK(!part.contentId.empty() && part.bytes.size() <= raw.size());
    }
    return 0;
}
