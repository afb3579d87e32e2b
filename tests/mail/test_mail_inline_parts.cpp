// The pictures a mail carries for its own HTML: kept, decoded, when the HTML names them as "cid:" and
// they stay within the bounds, inside a one-part S/MIME signature too; no other part with a Content-ID
// is kept, neither after parsing nor in the cache after a synchronisation.
#include <gtest/gtest.h>

#include <QByteArray>

#include <map>
#include <string>
#include <vector>

#include "arriving_mails.h"
#include "mail_sync_fixture.h"
#include "platform/mail/mail_lib.h"

namespace {

std::string Base64Lines(const std::string& bytes) {
    const QByteArray encoded = QByteArray::fromStdString(bytes).toBase64();
    std::string lines;
    for (qsizetype at = 0; at < encoded.size(); at += 76) lines += encoded.mid(at, 76).toStdString() + "\r\n";
    return lines;
}

// A part of a multipart with boundary "r"; id "" for none.
std::string Part(const std::string& type, const std::string& id, const std::string& bytes, const std::string& fileName = "") {
    return "--r\r\nContent-Type: " + type + "\r\n" + (id.empty() ? "" : "Content-ID: <" + id + ">\r\n") +
           (fileName.empty() ? "" : "Content-Disposition: inline; filename=\"" + fileName + "\"\r\n") +
           "Content-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(bytes);
}

// An HTML text and its parts in a multipart/related.
std::string Related(const std::string& subject, const std::string& html, const std::string& parts) {
    return MailHead(subject, "multipart/related; boundary=\"r\"; type=\"text/html\"") +
           "--r\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html + "\r\n" + parts + "--r--\r\n";
}

// A PDF with a Content-ID that the HTML even links to, a picture it never names, a picture without an
// ID, a file of another kind under a named ID, and two pictures it names: one sent as
// application/octet-stream under a picture's file name, one whose ID a second part repeats.
std::string MailWithContentIds(const std::string& subject) {
    return Related(subject,
                   "<p><img src=\"cid:logo@firma.example\"> <img src=\"cid:scan@firma.example\"> "
                   "<a href=\"cid:plan@firma.example\">Plan</a> <img src=\"cid:daten@firma.example\"></p>",
                   Part("image/png", "logo@firma.example", "LOGO", "logo.png") +
                       Part("application/pdf", "plan@firma.example", "%PDF-1.4 Plan", "Plan.pdf") +
                       Part("image/gif", "fremd@firma.example", "GIF89a fremd", "fremd.gif") +
                       Part("image/jpeg", "", "JPEG ohne ID", "ohne.jpg") +
                       Part("application/octet-stream", "daten@firma.example", "DATEN", "daten.bin") +
                       Part("application/octet-stream", "scan@firma.example", "JPEG scan", "Scan.JPG") +
                       Part("image/png", "logo@firma.example", "LOGO zweimal", "logo2.png"));
}

// A named picture one byte over the bound.
std::string MailWithTooLargePicture(const std::string& subject) {
    return Related(subject, "<img src=\"cid:gross@firma.example\">",
                   Part("image/jpeg", "gross@firma.example", std::string(maillib::kInlinePictureLimit + 1, 'J'), "foto.jpg"));
}

using Kept = std::vector<std::pair<std::string, std::string>>;   // ID and type

Kept KeptOf(const maillib::ParsedMail& mail) {
    Kept kept;
    for (const maillib::MailInlinePart& part : mail.inlineParts) kept.emplace_back(part.contentId, part.mimeType);
    return kept;
}

maillib::ParsedMail Parsed(const std::string& raw) {
    maillib::ParsedMail mail;
    std::string error;
    EXPECT_TRUE(maillib::ParseMail(raw, mail, error)) << error;
    return mail;
}

}  // namespace

// Every way an HTML text names a picture's address, and near misses that name another.
TEST(MailPictures, ThePictureIsKeptWhenTheHtmlNamesIt) {
    const struct {
        const char* html;
        bool kept;
    } cases[] = {
        {"<img src=\"cid:logo@firma.example\">", true},
        {"<IMG SRC='CID:Logo@Firma.Example'>", true},
        {"<table><tr><td background=cid:logo@firma.example>x</td></tr></table>", true},
        {"<div style=\"background:url(&quot;cid:logo@firma.example&quot;)\">x</div>", true},
        {"<style>p { background: url( cid:logo%40firma.example ) }</style><p>x</p>", true},
        {"<img src=\"cid:logo&#64;firma&#x2E;example?groesse=2#oben\">", true},
        {"<img src=\"cid:logo&commat;firma&period;example\">", true},
        {"<img alt=\"<x>\" src=cid:logo@firma.example>", true},
        {"<svg><image href=\"cid:logo@firma.example\"/></svg>", true},
        {"<!-- <img src=\"cid:logo@firma.example\"> --><p>Bild entfernt.</p>", false},
        {"<p>Das Bild hiess cid:logo@firma.example.</p>", false},
        {"<img src=\"cid:logo@firma.example.png\">", false},
        {"<img src=\"cid:logo@firma\">", false},
        {"<img src=\"logo@firma.example\">", false},
        {"<img src=\"xcid:logo@firma.example\">", false},
        {"<p>Kein Bild.</p>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        const maillib::ParsedMail mail =
            Parsed(Related("Logo", c.html, Part("image/png", "logo@firma.example", "PNG-DATEN", "logo.png")));
        if (!c.kept) {
            EXPECT_TRUE(mail.inlineParts.empty());
            continue;
        }
        ASSERT_EQ(mail.inlineParts.size(), 1u);
        EXPECT_EQ(mail.inlineParts[0].contentId, "logo@firma.example");
        EXPECT_EQ(mail.inlineParts[0].mimeType, "image/png");
        EXPECT_EQ(mail.inlineParts[0].bytes, "PNG-DATEN");
    }
}

// Many programs give every attachment a Content-ID: only the pictures the HTML names are kept, each
// ID once, and every part stays in the attachment list.
TEST(MailPictures, OnlyNamedPicturesAreKeptOfThePartsWithAContentId) {
    const maillib::ParsedMail mail = Parsed(MailWithContentIds("Anhänge mit ID"));
    EXPECT_EQ(KeptOf(mail), (Kept{{"logo@firma.example", "image/png"}, {"scan@firma.example", "image/jpeg"}}));
    ASSERT_EQ(mail.inlineParts.size(), 2u);
    EXPECT_EQ(mail.inlineParts[0].bytes, "LOGO");
    EXPECT_EQ(mail.inlineParts[1].bytes, "JPEG scan");
    EXPECT_EQ(mail.attachments.size(), 7u);
}

// One picture up to kInlinePictureLimit, all of a mail together up to kInlinePicturesPerMail, taken in
// document order.
TEST(MailPictures, PicturesAreKeptWithinTheBounds) {
    EXPECT_TRUE(Parsed(MailWithTooLargePicture("Zu groß")).inlineParts.empty());

    const std::string atLimit(maillib::kInlinePictureLimit, 'P');
    static_assert(maillib::kInlinePicturesPerMail == 4 * maillib::kInlinePictureLimit);
    std::string html, parts;
    for (const char* id : {"a", "b", "c", "d", "e"}) {
        html += std::string("<img src=\"cid:") + id + "@firma.example\">";
        parts += Part("image/png", std::string(id) + "@firma.example", std::string(id) == "e" ? "E" : atLimit);
    }
    const maillib::ParsedMail mail = Parsed(Related("Viele Bilder", html, parts));
    Kept expected;
    for (const char* id : {"a", "b", "c", "d"}) expected.emplace_back(std::string(id) + "@firma.example", "image/png");
    EXPECT_EQ(KeptOf(mail), expected) << "the fifth picture, of one byte, no longer fits";
    for (const maillib::MailInlinePart& part : mail.inlineParts) EXPECT_EQ(part.bytes.size(), atLimit.size());
}

// The parts of a mail signed in one part lie inside the signature's content: its picture is kept as any
// other.
TEST(MailPictures, APictureInsideAOnePartSignatureIsKept) {
    const maillib::ParsedMail mail = Parsed(SignedPictureMail("Signiert mit Siegel"));
    EXPECT_NE(mail.bodyHTML.find("Signiert mit Siegel: <img id=siegel"), std::string::npos) << mail.bodyHTML;
    ASSERT_EQ(mail.inlineParts.size(), 1u);
    EXPECT_EQ(mail.inlineParts[0].contentId, "siegel@example.net");
    EXPECT_EQ(mail.inlineParts[0].mimeType, "image/png");
    EXPECT_EQ(mail.inlineParts[0].bytes, QByteArray::fromBase64(kSiegelPngBase64).toStdString());
}

// Through the server, the synchronisation and the cache: the cache holds exactly the pictures the
// mails' HTML shows.
TEST_F(MailSyncDatabase, OnlyThePicturesTheHtmlShowsReachTheCache) {
    const std::string folder = "Kunden/Müller & Co";
    SyncPage(folder);
    const std::map<std::string, Kept> expected = {
        {"Signiert mit Siegel", {{"siegel@example.net", "image/png"}}},
        {"Anhänge mit ID", {{"logo@firma.example", "image/png"}, {"scan@firma.example", "image/jpeg"}}},
        {"Zu großes Bild", {}},
    };
    Append(folder, SignedPictureMail("Signiert mit Siegel"));
    Append(folder, MailWithContentIds("Anhänge mit ID"));
    Append(folder, MailWithTooLargePicture("Zu großes Bild"));
    SyncPage(folder);
    for (const auto& [subject, pictures] : expected) {
        SCOPED_TRACE(subject);
        const MailData* mail = nullptr;
        for (const MailData& cached : Account().mails)
            if (cached.subject == subject) mail = &cached;
        ASSERT_NE(mail, nullptr);
        Kept stored;
        DbRows rows(gMailDB, "SELECT contentId, mimeType FROM InlineParts WHERE accountFolder=? AND MailUID=? ORDER BY ID;",
                    {folder, mail->UID});
        while (rows.Next()) stored.emplace_back(rows.Text("contentId"), rows.Text("mimeType"));
        EXPECT_FALSE(rows.Failed());
        EXPECT_EQ(stored, pictures);
    }
}
