// HTML as mails bring it, read by the HTML5 parser: its plain text, where its body ends, where a
// comment stands and which "cid:" addresses it uses. Every text is valid UTF-8 without NUL and without
// blanks at its ends; the body's end is its end tag or the end of the HTML; each comment found lies in
// the HTML as written; each address names an ID of bounded length; the parses never held more memory
// than their budget, and gave it all back. Work without a bound meets libFuzzer's time-out.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/mail/mail_lib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_CHECK(maillib::BindMailLibrary());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string html(reinterpret_cast<const char*>(data), size);
    const std::string text = maillib::HtmlToText(html);
    FUZZ_CHECK(maillib::ValidUtf8(text) == text);
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    if (!text.empty()) {
        FUZZ_CHECK(text.front() != ' ' && text.front() != '\n');
        FUZZ_CHECK(text.back() != ' ' && text.back() != '\n');
    }
    const size_t bodyEnd = maillib::HtmlBodyEnd(html);
    FUZZ_CHECK(bodyEnd <= html.size());
    if (bodyEnd < html.size()) {
        std::string tag = html.substr(bodyEnd, 6);
        std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        FUZZ_CHECK(tag == "</body");
    }
    size_t after = 0;
    for (const auto& [at, length] : maillib::HtmlCommentsReading(html, "x")) {
        FUZZ_CHECK(at >= after && length > 0 && at + length <= html.size() && html[at] == '<');
        after = at + length;
    }
    for (const std::string& id : maillib::HtmlCidReferences(html)) FUZZ_CHECK(!id.empty() && id.size() <= 2048);
    FUZZ_CHECK(maillib::TakeHtmlParsePeak() <= maillib::kHtmlParseMemory);
    FUZZ_CHECK(maillib::TakeHtmlParsePeak() == 0);   // each parse gave back what it held
    return 0;
}
