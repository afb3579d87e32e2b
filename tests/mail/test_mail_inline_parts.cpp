// The parts a mail carries for its own HTML: taken out by their Content-ID, decoded, the texts left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mail/mail_lib.h"

TEST(MailInlineParts, PartsWithAContentIdAreTakenOutDecoded) {
    const std::string related =
        "From: a@b.de\r\nSubject: Bild\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"r\"\r\n\r\n"
        "--r\r\nContent-Type: text/html\r\nContent-ID: <text@mail>\r\n\r\n<img src=\"cid:bild@mail\">\r\n"
        "--r\r\nContent-Type: image/png\r\ncontent-id: <bild@mail>\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        "UE5HREFUQQ==\r\n"
        "--r\r\nContent-Type: application/pdf; name=\"a.pdf\"\r\nContent-ID: plan\r\n\r\n%PDF\r\n"
        "--r\r\nContent-Type: image/gif\r\n\r\nGIF89a\r\n--r--\r\n";
    std::vector<maillib::MailInlinePart> parts;
    std::string error;
    ASSERT_TRUE(maillib::InlineParts(related, parts, error)) << error;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].contentId, "bild@mail");
    EXPECT_EQ(parts[0].mimeType, "image/png");
    EXPECT_EQ(parts[0].bytes, "PNGDATA");
    EXPECT_EQ(parts[1].contentId, "plan");
    EXPECT_EQ(parts[1].bytes, "%PDF");

    parts.push_back({});
    ASSERT_TRUE(maillib::InlineParts("From: a@b.de\r\nSubject: Ohne\r\n\r\nText\r\n", parts, error));
    EXPECT_TRUE(parts.empty());
}
