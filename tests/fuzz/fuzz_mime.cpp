// Mails as a server may send them: parsed as the mail page does, every attachment extracted, and
// the body's HTML made plain text.
#include <cstdint>
#include <string>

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
    for (size_t i = 0; i < mail.attachments.size(); ++i) {
        std::string bytes;
        if (maillib::ExtractAttachment(raw, i, bytes, error)) FUZZ_CHECK(bytes.size() == (size_t)mail.attachments[i].size);
    }
    maillib::HtmlToText(raw);
    return 0;
}
