#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "arriving_mails.h"
#include "fake_parse_workers.h"
#include "file_bytes.h"
#include "header_grid.h"
#include "gui_wait.h"
#include "mail_env.h"
#include "relay_proxy.h"

using namespace maillib;

namespace {

// text with every CRLF made a bare LF, as a mail stored by a Unix program ends its lines.
std::string LfOnly(std::string text) {
    std::string lf;
    lf.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
    return lf;
}

// The count of logins the server logged so far, and whether the last one ran over TLS.
int LoginCount(const std::string& log) {
    int n = 0;
    for (size_t at = log.find("Login: user=<testuser>"); at != std::string::npos; at = log.find("Login: user=<testuser>", at + 1)) ++n;
    return n;
}

std::string LastLoginLine(const std::string& log) {
    size_t at = log.rfind("Login: user=<testuser>");
    if (at == std::string::npos) return "";
    return log.substr(at, log.find('\n', at) - at);
}

std::string PemToDer(const std::string& pem) {
    size_t begin = pem.find("-----BEGIN CERTIFICATE-----");
    size_t end = pem.find("-----END CERTIFICATE-----");
    if (begin == std::string::npos || end == std::string::npos) return "";
    begin += 27;
    QByteArray b64 = QByteArray::fromStdString(pem.substr(begin, end - begin));
    return QByteArray::fromBase64(b64.simplified().replace(' ', "")).toStdString();
}

// Reads a mail as ParseMail does (ownText: as ParseMailWithOwnText); a failure of the test, naming the
// reason, where it cannot.
bool Parsed(const std::string& raw, ParsedMail& mail, bool ownText = false) {
    std::string error;
    if (ownText ? ParseMailWithOwnText(raw, mail, error) : ParseMail(raw, mail, error)) return true;
    ADD_FAILURE() << error;
    return false;
}

struct LoggedSession {
    std::string log;
    ServerValues server;
    explicit LoggedSession(ServerValues s) : server(std::move(s)) {
        server.log = [this](bool sent, const std::string& line) { log += (sent ? "C: " : "S: ") + line; };
    }
};

}  // namespace

TEST(MailFolderNames, ModifiedUtf7BothWays) {
    const std::map<std::string, std::string> cases = {
        {"INBOX", "INBOX"},
        {"Entwürfe", "Entw&APw-rfe"},
        {"Kunden/Müller & Co", "Kunden/M&APw-ller &- Co"},
        {"Ärger Öl", "&AMQ-rger &ANY-l"},
        {"日本語", "&ZeVnLIqe-"},
        {"Mail 😀", "Mail &2D3eAA-"},
    };
    for (const auto& [utf8, wire] : cases) {
        EXPECT_EQ(FolderToWire(utf8), wire) << utf8;
        EXPECT_EQ(FolderFromWire(wire), utf8) << wire;
    }
}

TEST(MailHtmlToText, TagsBlocksEntitiesAndPre) {
    const std::map<std::string, std::string> cases = {
        {"<p>Hallo <b>Welt</b></p><p>zwei</p>", "Hallo Welt\nzwei"},
        {"a<br>b", "a\nb"},
        {"<html><head><title>x</title><style>p{}</style></head><body>Gr&uuml;&szlig;e &amp; &#8364; &#x41;</body></html>",
         "Grüße & € A"},
        {"<script>var a = '<p>';</script>sichtbar", "sichtbar"},
        {"<pre>  zwei  Blanks\nZeile</pre>", "zwei  Blanks\nZeile"},
        {"viel    \n\t Raum", "viel Raum"},
        {"<!-- <p>weg</p> -->da", "da"},
        {"5 &lt; 6 &unbekannt; &", "5 < 6 &unbekannt; &"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c<td>d</table><ul><li>eins<ul><li>zwei</ul><li>drei</ul>",
         "a b\nc d\neins\nzwei\ndrei"},
    };
    for (const auto& [html, text] : cases) EXPECT_EQ(HtmlToText(html), text) << html;
}

// HTML read as the HTML standard reads it: every named reference, numbers 128 to 159 as Windows-1252,
// tags that end where the tokenizer ends them, a head or a script that ends as the tree builder says.
TEST(MailHtmlToText, ReadAsTheHtmlStandardReadsIt) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<p>caf&eacute; &bull; &ccedil;a</p>", "café • ça"},
        {"&#151; &#128;&#x96;&#159;", "— €–Ÿ"},
        {"<p>&#16666666666666666666;x &#x110000;y</p>", "\uFFFDx \uFFFDy"},   // past the last code point
        {"I'm &notit; &copy 2025 Gr&uumlsse", "I'm ¬it; © 2025 Grüsse"},   // old names need no ';'
        {"a <a title=\"<x@example.com>\" href=\"#\">link</a> b", "a link b"},
        {"<img alt='1 > 0'>Bild", "Bild"},
        {"Preis < 5 € <b>heute</b>", "Preis < 5 € heute"},   // a '<' that opens no tag is text
        {"a<!-->b<!-- c -->d", "abd"},
        {"x<!-- y --!>z", "xz"},
        {"<html><head><title>Titel</title><body>Text", "Text"},   // a head never closed
        {"<head><p>Absatz</p></head>", "Absatz"},
        {"<script><!-- document.write(\"<script></script>\"); --></script>danach", "danach"},
        {"<iframe><p>Ersatz</p></iframe>sichtbar", "sichtbar"},
        {"x<pre>\ny  z\rw</pre>", "x\ny  z\nw"},   // the line break after <pre> is none; CR is one
        {"<dl><dt>Name<dd>Wert</dl><center>Mitte</center>Ende", "Name\nWert\nMitte\nEnde"},
    };
    for (const auto& [html, text] : cases) EXPECT_EQ(HtmlToText(html), text) << html;
}

// Further texts go where the body's end tag stands, as the parser reads the HTML.
TEST(MailHtmlBodyEnd, IsWhereTheBodysEndTagStands) {
    const std::vector<std::pair<std::string, size_t>> cases = {
        {"<p>a</p></body></html>", 8},
        {"<p>a</p></BODY >", 8},
        {"<p>a</></body>", 7},   // an ignored end tag before it
        {"<p>a<!-- </body> --></p>", std::string::npos},
        {"<p>a</p>", std::string::npos},
    };
    for (const auto& [html, at] : cases) EXPECT_EQ(maillib::HtmlBodyEnd(html), at == std::string::npos ? html.size() : at) << html;
}

// One reading of an HTML for all a mail needs gives what each reading alone gives, also where the
// addresses lie in what no reader sees (the head, a template, a style sheet, a script).
TEST(MailHtmlReading, OneParseGivesWhatEachReadingGives) {
    const std::vector<std::string> cases = {
        "<html><head><style>p{background:url(cid:kopf)}</style><title>T</title></head>"
        "<body><p>Hallo <img src=\"cid:bild\"> Welt</p><template><img src=cid:vorlage>weg</template>"
        "<script>x = '<img src=cid:skript>'</script><pre> a  b </pre></body></html><!-- </body> -->",
        "<p>a</></body><iframe><img src=cid:rahmen>Ersatz</iframe>danach",
        "",
    };
    for (const std::string& html : cases) {
        const HtmlReading all = ReadMailHtml(html, kReadHtmlBodyEnd | kReadHtmlCidReferences | kReadHtmlText);
        EXPECT_EQ(all.bodyEnd, HtmlBodyEnd(html)) << html;
        EXPECT_EQ(all.cidReferences, HtmlCidReferences(html)) << html;
        EXPECT_EQ(all.text, HtmlToText(html)) << html;
        const HtmlReading none = ReadMailHtml(html, 0);
        EXPECT_EQ(none.bodyEnd, html.size());
        EXPECT_TRUE(none.cidReferences.empty() && none.text.empty());
    }
    const HtmlReading first = ReadMailHtml(cases[0], kReadHtmlCidReferences | kReadHtmlText);
    EXPECT_EQ(first.cidReferences, (std::vector<std::string>{"kopf", "bild", "vorlage"}));
    EXPECT_EQ(first.text, "Hallo Welt\n a  b");
}

// The zone of a date as its sender gave it, named in any case, as a number, or written onto the time
// (a name not known: UTC); the time itself stays the sender's.
TEST(MailDate, ZonesAreReadAsTheSenderGaveThem) {
    const std::pair<const char*, int> cases[] = {
        {"Mon, 12 Apr 2021 23:59:59 EST", -300},
        {"Mon, 12 Apr 2021 23:59:59 est", -300},
        {"Mon, 12 Apr 2021 23:59:59 pdt (Kalifornien)", -420},
        {"Mon, 12 Apr 2021 23:59:59-0530", -330},
        {"Mon, 12 Apr 2021 23:59:59 +0530", 330},
        {"Mon, 12 Apr 2021 23:59:59 GMT", 0},
        {"Mon, 12 Apr 2021 23:59:59 GDT", 0},
        {"12-Apr-2021 23:59:59 GDT", 0},
    };
    for (const auto& [text, minutes] : cases) {
        MailDate date;
        ASSERT_TRUE(ReadMailDate(text, date)) << text;
        EXPECT_EQ(date.zoneMinutes, minutes) << text;
        EXPECT_EQ(std::vector<int>({date.day, date.month, date.year, date.hour, date.minute, date.second}),
                  std::vector<int>({12, 4, 2021, 23, 59, 59}))
            << text;
    }
}

TEST(MailCertificates, ServerCertificateCheckedForHostName) {
    std::string der = PemToDer(ReadWholeFile(MailEnvDir() + "/tls/server.crt"));
    ASSERT_FALSE(der.empty());
    EXPECT_EQ(VerifyCertificateChain({der}, "localhost"), "");
    EXPECT_EQ(VerifyCertificateChain({der}, "127.0.0.1"), "");
    EXPECT_EQ(VerifyCertificateChain({der}, "mail.example.org"),
              "Das Zertifikat des Servers gilt nicht für mail.example.org.");
    ScopedEnv other("ORVANE_MAIL_CA_FILE", MailEnvDir() + "/tls/other-ca.crt");
    EXPECT_EQ(VerifyCertificateChain({der}, "localhost"),
              "Das Zertifikat des Servers stammt von einer unbekannten Zertifizierungsstelle.");
}

TEST(MailImap, LoginOverTlsAndStartTls) {
    for (bool ssl : {true, false}) {
        LoggedSession session(TestImap(ssl));
        int before = LoginCount(DovecotLog());
        std::string error;
        ImapConnection imap = ImapConnect(session.server, error);
        ASSERT_TRUE(imap) << error;
        ASSERT_TRUE(ImapLogin(*imap, error)) << error;
        ImapLogout(*imap);
        imap.reset();
        // The server writes its log line a moment after answering.
        std::string log;
        WaitUntilPolling("the server's log line of the login", [&] { return LoginCount(log = DovecotLog()) != before; });
        EXPECT_EQ(LoginCount(log), before + 1);
        EXPECT_NE(LastLoginLine(log).find("TLS"), std::string::npos) << LastLoginLine(log);
        if (!ssl) {
            EXPECT_NE(session.log.find("STARTTLS"), std::string::npos);
        }
        EXPECT_EQ(session.log.find("secret"), std::string::npos) << session.log;
        EXPECT_NE(session.log.find("C: <verborgen>"), std::string::npos) << session.log;
    }
}

TEST(MailImap, WrongPasswordGivesServerReasonAndStaysOutOfTheLog) {
    LoggedSession session(TestImap());
    session.server.password = "falsch";
    std::string error;
    ImapConnection imap = ImapConnect(session.server, error);
    ASSERT_TRUE(imap) << error;
    EXPECT_FALSE(ImapLogin(*imap, error));
    EXPECT_NE(error.find("Authentication failed."), std::string::npos) << error;
    EXPECT_EQ(session.log.find("falsch"), std::string::npos) << session.log;
}

TEST(MailImap, UnknownCaRefusedBeforeLogin) {
    ScopedEnv other("ORVANE_MAIL_CA_FILE", MailEnvDir() + "/tls/other-ca.crt");
    int before = LoginCount(DovecotLog());
    for (bool ssl : {true, false}) {
        LoggedSession session(TestImap(ssl));
        std::string error;
        ImapConnection imap = ImapConnect(session.server, error);
        EXPECT_FALSE(imap);
        EXPECT_EQ(error, "Das Zertifikat des Servers stammt von einer unbekannten Zertifizierungsstelle.");
        EXPECT_EQ(session.log.find("C: <verborgen>"), std::string::npos);
    }
    EXPECT_EQ(LoginCount(DovecotLog()), before);
}

TEST(MailImap, ClosedPortSilentListenerAndStopFlag) {
    SilentListener closedProbe;
    int closedPort = closedProbe.port;
    close(closedProbe.fd);
    closedProbe.fd = socket(AF_INET, SOCK_STREAM, 0);   // the port is free again: nothing listens
    ServerValues server = TestImap();
    server.port = closedPort;
    std::string error;
    EXPECT_FALSE(ImapConnect(server, error));
    EXPECT_NE(error.find("fehlgeschlagen"), std::string::npos) << error;

    SilentListener silent;
    server.port = silent.port;
    server.timeoutSeconds = 1;
    error.clear();
    EXPECT_FALSE(ImapConnect(server, error));
    EXPECT_FALSE(error.empty());

    // Without TLS the greeting is awaited: the stop flag ends that wait long before the time-out (a
    // stop that does not work ends with the time-out's error).
    std::atomic<bool> stop{false};
    server.ssl = false;
    server.timeoutSeconds = kWaitBoundMs / 1000;
    server.stop = &stop;
    silent.Accepted();   // the earlier attempt's connection
    std::thread stopper([&stop, &silent] {
        pollfd waiting{silent.fd, POLLIN, 0};
        WaitUntilPolling("the connection to the silent server", [&] { return poll(&waiting, 1, 50) == 1; });
        stop = true;
    });
    error.clear();
    EXPECT_FALSE(ImapConnect(server, error));
    stopper.join();
    EXPECT_EQ(error, "Abgebrochen.");
}

TEST(MailImap, FoldersFetchFlagsAndAppend) {
    std::string error;
    ImapConnection imap = ImapConnect(TestImap(), error);
    ASSERT_TRUE(imap) << error;
    ASSERT_TRUE(ImapLogin(*imap, error)) << error;
    std::vector<std::string> folders;
    ASSERT_TRUE(ImapListFolders(*imap, folders, error)) << error;
    EXPECT_EQ(folders.size(), 7u);
    for (const char* name : {"INBOX", "Sent", "Drafts", "Trash", "Entwürfe", "Kunden", "Kunden/Müller & Co"})
        EXPECT_NE(std::find(folders.begin(), folders.end(), name), folders.end()) << name;

    ImapFolderInfo before, info;
    ASSERT_TRUE(ImapOpenFolder(*imap, "Kunden/Müller & Co", true, before, error)) << error;
    EXPECT_FALSE(ImapOpenFolder(*imap, "Gibt es nicht", true, info, error));

    ASSERT_TRUE(ImapAppend(*imap, "Kunden/Müller & Co", "Subject: Abgelegt\r\nFrom: a@b.de\r\n\r\nText\r\n", true, error)) << error;
    ASSERT_TRUE(ImapOpenFolder(*imap, "Kunden/Müller & Co", false, info, error)) << error;
    EXPECT_EQ(info.exists, before.exists + 1);
    std::vector<int64_t> all, unseen;
    ASSERT_TRUE(ImapSearchUids(*imap, "ALL", all, error)) << error;
    ASSERT_TRUE(ImapSearchUids(*imap, "UNSEEN", unseen, error)) << error;
    ASSERT_EQ(all.size(), static_cast<size_t>(info.exists));
    int64_t uid = all.back();
    EXPECT_EQ(std::count(unseen.begin(), unseen.end(), uid), 0);   // appended as seen
    ASSERT_TRUE(ImapStoreFlag(*imap, uid, "\\Seen", false, error)) << error;
    ASSERT_TRUE(ImapStoreFlag(*imap, uid, "\\Answered", true, error)) << error;
    std::vector<ImapMessage> fetched;
    ASSERT_TRUE(ImapFetchMessages(*imap, {uid}, 10, [&](ImapMessage& m) { fetched.push_back(m); }, error)) << error;
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].uid, uid);
    EXPECT_EQ(fetched[0].raw.find("Subject: Abgelegt"), 0u);
    EXPECT_EQ(fetched[0].size, static_cast<int64_t>(fetched[0].raw.size()));
    EXPECT_NE(std::find(fetched[0].flags.begin(), fetched[0].flags.end(), "\\Answered"), fetched[0].flags.end());
    EXPECT_EQ(std::find(fetched[0].flags.begin(), fetched[0].flags.end(), "\\Seen"), fetched[0].flags.end());
    // The fetch peeks: the mail stays unseen.
    unseen.clear();
    ASSERT_TRUE(ImapSearchUids(*imap, "UNSEEN", unseen, error)) << error;
    EXPECT_EQ(std::count(unseen.begin(), unseen.end(), uid), 1);
    ImapLogout(*imap);
}

namespace {

// A connection logged in and on the seeded INBOX, read-only; null with the reason on failure.
ImapConnection OpenInbox(const ServerValues& server, std::string& error) {
    ImapConnection imap = ImapConnect(server, error);
    ImapFolderInfo info;
    if (!imap || !ImapLogin(*imap, error) || !ImapOpenFolder(*imap, "INBOX", true, info, error)) return nullptr;
    return imap;
}

}  // namespace

TEST(MailMime, SeedMailsParsed) {
    std::string error;
    ImapConnection imap = OpenInbox(TestImap(), error);
    ASSERT_TRUE(imap) << error;
    std::vector<int64_t> uids;
    ASSERT_TRUE(ImapSearchUids(*imap, "ALL", uids, error)) << error;
    ASSERT_EQ(uids.size(), 4u);
    // Batches of three: the second batch is fetched while the first is parsed; the order stays.
    std::vector<ParsedMail> mails;
    std::vector<int64_t> order;
    ASSERT_TRUE(ImapFetchParsed(*imap, uids, 3, [&](FetchedMail& m) {
        EXPECT_TRUE(m.parsed) << m.parseError;
        order.push_back(m.message.uid);
        mails.push_back(m.mail);
    }, error)) << error;
    ASSERT_EQ(mails.size(), 4u);
    EXPECT_EQ(order, uids);

    EXPECT_EQ(mails[0].subject, "Grüße aus München – Ärger");
    EXPECT_EQ(mails[0].fromName, "Jürgen Müller");
    EXPECT_FALSE(mails[0].date.empty());

    EXPECT_EQ(mails[1].subject, "Report with two attachments");
    EXPECT_EQ(mails[1].fromName, "Schmidt, Anna");
    EXPECT_EQ(mails[1].fromAddress, "anna@example.org");
    ASSERT_EQ(mails[1].attachments.size(), 2u);
    EXPECT_EQ(mails[1].attachments[0].name, "Prüfbericht Änderungen.pdf");
    EXPECT_EQ(mails[1].attachments[0].size, 3000);
    EXPECT_EQ(mails[1].attachments[1].name, "Zahlungsübersicht.csv");
    EXPECT_EQ(mails[1].attachments[1].size, 40);
    EXPECT_NE(mails[1].bodyHTML.find("<b>report</b>"), std::string::npos);
    EXPECT_EQ(mails[1].bodyPLAIN, "Please find the report attached.");   // its own text, not its HTML's

    EXPECT_EQ(mails[2].bodyHTML.rfind("<pre>", 0), 0u) << mails[2].bodyHTML;
    EXPECT_EQ(mails[2].bodyHTML.substr(mails[2].bodyHTML.size() - 6), "</pre>");
    EXPECT_TRUE(mails[2].attachments.empty());

    EXPECT_EQ(mails[3].subject, "Ihr Angebot – 99 €");
    // HTML alone: its text is made when it is needed, not with the fetch.
    EXPECT_EQ(mails[3].bodyPLAIN, "");
    EXPECT_EQ(MailBodyText(mails[3].bodyHTML, mails[3].bodyPLAIN), "Angebot\nPreis: 99\u00A0€ – gültig bis Freitag.");
}

// Several parsers work on batches at once and finish them in any order: a large first mail keeps one
// busy while the small ones behind it are parsed. The mails still reach the caller in the server's
// order, each with its own parse, and a mail that does not parse takes its place among them.
TEST(MailMime, ParsedBatchesReachTheCallerInTheServersOrder) {
    const char* const folder = "Kunden";
    std::string error;
    ImapConnection imap = ImapConnect(TestImap(), error);
    ASSERT_TRUE(imap) << error;
    ASSERT_TRUE(ImapLogin(*imap, error)) << error;
    std::vector<std::string> subjects;
    std::string large = "From: a@b.de\r\nSubject: Gross\r\n\r\n";
    while (large.size() < (size_t(4) << 20)) large += std::string(76, 'x') + "\r\n";
    ASSERT_TRUE(ImapAppend(*imap, folder, large, true, error)) << error;
    subjects.push_back("Gross");
    for (int i = 0; i < 24; ++i) {
        const bool broken = i == 9;
        const std::string subject = broken ? "" : "Klein " + std::to_string(i);
        ASSERT_TRUE(ImapAppend(*imap, folder, broken ? "x" : "From: a@b.de\r\nSubject: " + subject + "\r\n\r\nText\r\n", true, error))
            << error;
        subjects.push_back(subject);
    }
    ImapFolderInfo info;
    std::vector<int64_t> uids;
    ASSERT_TRUE(ImapOpenFolder(*imap, folder, true, info, error)) << error;
    ASSERT_TRUE(ImapSearchUids(*imap, "ALL", uids, error)) << error;
    ASSERT_GE(uids.size(), subjects.size());
    uids.erase(uids.begin(), uids.end() - static_cast<std::ptrdiff_t>(subjects.size()));

    std::vector<int64_t> order;
    std::vector<std::string> arrived;
    ASSERT_TRUE(ImapFetchParsed(*imap, uids, 1, [&](FetchedMail& m) {
        order.push_back(m.message.uid);
        arrived.push_back(m.mail.subject);
    }, error)) << error;
    EXPECT_EQ(order, uids);
    EXPECT_EQ(arrived, subjects);
    ImapLogout(*imap);
}

// A second connection fetches beside the first; one cut off after its first fetch gives its batch
// back. Either way every mail comes once, in order, and none is marked read. The four mails are asked
// for ten times over, one per batch; the first connection holds its first fetch until the helper has
// fetched, so that the helper's part does not hang on who wins the race.
TEST(MailMime, FetchParsedWithHelperConnection) {
    std::string error;
    std::atomic<int> helperFetches{0};
    std::atomic<bool> holdMain{false};
    ServerValues mainServer = TestImap();
    mainServer.log = [&](bool sent, const std::string& line) {
        if (!sent || line.find("FETCH") == std::string::npos || !holdMain.exchange(false)) return;
        WaitUntilPolling("the helper connection's first fetch", [&] { return helperFetches.load() > 0; });
    };
    ImapConnection imap = OpenInbox(mainServer, error);
    ASSERT_TRUE(imap) << error;
    std::vector<int64_t> seeded, unseenBefore;
    ASSERT_TRUE(ImapSearchUids(*imap, "ALL", seeded, error)) << error;
    ASSERT_TRUE(ImapSearchUids(*imap, "UNSEEN", unseenBefore, error)) << error;
    ASSERT_EQ(seeded.size(), 4u);
    std::vector<int64_t> uids;
    for (int round = 0; round < 10; ++round) uids.insert(uids.end(), seeded.begin(), seeded.end());

    enum Helper { WORKING, CUT_OFF, NONE };
    for (Helper kind : {WORKING, CUT_OFF, NONE}) {
        SCOPED_TRACE(kind);
        int opened = 0;
        helperFetches = 0;
        holdMain = kind != NONE;
        std::atomic<bool> cut{false};
        std::atomic<bool> helperLoggedIn{false};
        auto openHelper = [&](const std::atomic<bool>*) -> ImapConnection {
            ++opened;
            if (kind == NONE) return nullptr;
            ServerValues server = TestImap();
            server.stop = &cut;
            server.log = [&](bool sent, const std::string& line) {
                if (!sent || line.find("FETCH") == std::string::npos) return;
                ++helperFetches;
                if (kind == CUT_OFF) cut = true;   // its connection is cancelled shortly after
            };
            std::string helperError;
            ImapConnection helper = OpenInbox(server, helperError);
            EXPECT_TRUE(helper) << helperError;
            helperLoggedIn = helper != nullptr;
            return helper;
        };
        std::vector<int64_t> order;
        std::vector<std::string> subjects;
        ASSERT_TRUE(ImapFetchParsed(*imap, uids, 1, [&](FetchedMail& m) {
            EXPECT_TRUE(m.parsed) << m.parseError;
            order.push_back(m.message.uid);
            subjects.push_back(m.mail.subject);
        }, error, openHelper)) << error;
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(order, uids) << "every mail once, in order";
        ASSERT_EQ(subjects.size(), uids.size());
        EXPECT_EQ(subjects[37], "Report with two attachments");
        EXPECT_EQ(subjects[39], "Ihr Angebot – 99 €");
        if (kind != NONE) {
            EXPECT_TRUE(helperLoggedIn.load());
            EXPECT_GE(helperFetches.load(), 1) << "the first connection waited for the helper's fetch";
        }
    }
    holdMain = false;
    std::vector<int64_t> unseenAfter;
    ASSERT_TRUE(ImapSearchUids(*imap, "UNSEEN", unseenAfter, error)) << error;
    EXPECT_EQ(unseenAfter, unseenBefore);
    ImapLogout(*imap);
}

// A server that freezes in the middle of a fetch, a command unanswered, is waited for once: its time-out
// ends the fetch, ends the helper connection's wait at once (here a handshake with a server that never
// answers, which alone would hold the fetch for ever) and is not waited out again for a goodbye: the
// client sends nothing more after that command.
TEST(MailMime, AFrozenServerCostsOneTimeOut) {
    RelayProxy relay(10993, 60000, RelayProxy::FREEZE);
    ServerValues server = TestImap();
    server.port = relay.port;
    server.timeoutSeconds = 3;
    std::string error;
    ImapConnection imap = OpenInbox(server, error);
    ASSERT_TRUE(imap) << error;
    std::vector<int64_t> seeded;
    ASSERT_TRUE(ImapSearchUids(*imap, "ALL", seeded, error)) << error;
    std::vector<int64_t> uids;
    for (int round = 0; round < 100; ++round) uids.insert(uids.end(), seeded.begin(), seeded.end());
    SilentListener silent;
    bool helperAsked = false;
    auto openHelper = [&](const std::atomic<bool>* stop) -> ImapConnection {
        helperAsked = true;
        ServerValues helperServer = TestImap();
        helperServer.port = silent.port;
        helperServer.timeoutSeconds = 3000;
        helperServer.stopAlso = stop;
        std::string helperError;
        return OpenInbox(helperServer, helperError);
    };
    size_t arrived = 0;
    bool fetched = true;
    // A wait that nothing ends is ended by closing both servers' connections.
    CallWithin("the end of the fetch from the frozen server",
               [&] { fetched = ImapFetchParsed(*imap, uids, 4, [&](FetchedMail&) { ++arrived; }, error, openHelper); },
               [&] {
                   relay.Release();
                   silent.Accepted();
               },
               server.timeoutSeconds * 1000 + kWaitBoundMs);
    EXPECT_FALSE(fetched);
    ImapLogout(*imap);
    imap.reset();
    ASSERT_TRUE(relay.failed);
    EXPECT_TRUE(helperAsked);
    EXPECT_LT(arrived, uids.size());
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(WaitUntilPolling("the closed connection at the relay", [&] { return relay.clientClosed.load(); }));
    EXPECT_EQ(relay.sentAfterFreeze.load(), 0u) << "a goodbye to the frozen server, whose answer it waits for";
}

TEST(MailSmtp, TestAndSendOverTlsAndStartTls) {
    for (bool ssl : {true, false}) {
        LoggedSession session(TestSmtp(ssl));
        std::string error;
        EXPECT_TRUE(SmtpTest(session.server, error)) << error;
        EXPECT_EQ(session.log.find("secret"), std::string::npos);
        EXPECT_EQ(session.log.find("c2VjcmV0"), std::string::npos);   // base64 of the password
        EXPECT_NE(session.log.find("AUTH"), std::string::npos) << session.log;

        session.server.password = "falsch";
        EXPECT_FALSE(SmtpTest(session.server, error));
        EXPECT_FALSE(error.empty());
    }
    std::string out = MailEnvDir() + "/smtp-out/";
    int sentBefore = 0;
    while (!ReadWholeFile(out + std::to_string(sentBefore + 1) + ".json").empty()) ++sentBefore;
    std::string number = std::to_string(sentBefore + 1);
    std::string raw = "From: Test <testuser@example.org>\r\nTo: x@example.org\r\nSubject: Probe\r\n\r\nZeile 1\r\n.Punkt\r\n";
    std::string error;
    ASSERT_TRUE(SmtpSend(TestSmtp(false), "testuser@example.org", {"x@example.org", "y@example.org"}, raw, error)) << error;
    std::string envelope = ReadWholeFile(out + number + ".json");
    EXPECT_NE(envelope.find("\"auth_login\": \"testuser\""), std::string::npos) << envelope;
    EXPECT_NE(envelope.find("\"starttls\": true"), std::string::npos) << envelope;
    EXPECT_NE(envelope.find("y@example.org"), std::string::npos);
    EXPECT_NE(ReadWholeFile(out + number + ".eml").find(".Punkt"), std::string::npos);

    ScopedEnv other("ORVANE_MAIL_CA_FILE", MailEnvDir() + "/tls/other-ca.crt");
    EXPECT_FALSE(SmtpTest(TestSmtp(true), error));
    EXPECT_NE(error.find("Zertifikat"), std::string::npos) << error;
}

// Texts read as browsers and mail programs read them: the Encoding Standard's labels (ISO-8859-1 as
// Windows-1252, US-ASCII too where the bytes are no UTF-8, ISO-8859-9 as Windows-1254, GB2312 as GBK,
// Shift_JIS and ISO-2022-JP with Windows' extensions), unlabelled text as UTF-8 where it is valid and else as Windows-1252, an HTML
// part without a charset by its own <meta>. Only what the charset does not allow becomes U+FFFD: one
// for each broken UTF-8 sequence, one for a broken pair of a two-byte charset.
TEST(MailMime, CharsetsAndTransferEncodingsEndInUtf8) {
    struct Case {
        std::string headers;
        std::string body;
        std::string text;   // in the body's HTML as it is (an HTML part) or escaped (a plain one)
    };
    const std::vector<Case> cases = {
        {"Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n", "Gr=FC=DFe & <Tag>",
         "Grüße & <Tag>"},
        {"Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n", "R3LDvMOfZQ==", "Grüße"},
        {"Content-Type: text/html; charset=windows-1252\r\nContent-Transfer-Encoding: 8bit\r\n", "<p>\x80 5</p>", "€ 5"},
        {"", "plain ascii", "plain ascii"},
        {"Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n", "=D0=97=D0=B4=AA", "Зд\uFFFD"},
        {"Content-Type: text/plain; charset=utf-8\r\n", "a\xE2\x82 b\xF0\x9F\x98 c\xED\xA0\x80 d\xC3\xBC", "a\uFFFD b\uFFFD c\uFFFD\uFFFD\uFFFD dü"},
        {"", "Unencoded Euro Sign: \x80", "Unencoded Euro Sign: €"},
        {"Content-Type: text/plain; charset=iso-8859-1\r\n", "\x84Gr\xFC\xDF Gott\x93 \x96 \x80 5", "„Grüß Gott“ – € 5"},
        {"Content-Type: text/plain; charset=us-ascii\r\n", "\x80 5", "€ 5"},
        {"Content-Type: text/plain; charset=\"ISO-8859-9\"\r\n", "\xDD\xFE \x80", "İş €"},
        {"Content-Type: text/plain; charset=tis-620\r\n", "\x80 \xA1", "€ ก"},
        {"Content-Type: text/plain; charset=ks_c_5601-1987\r\n", "\xC7\xD1\xB1\xDB \x81\x41", "한글 갂"},
        {"Content-Type: text/plain; charset=gb2312\r\n", "\xC4\xE3 \x81\x40", "你 丂"},
        {"Content-Type: text/plain; charset=x-sjis\r\n", "\x87\x40 \x82\xA0", "① あ"},
        {"Content-Type: text/plain; charset=iso-2022-jp\r\n", "\x1B$B-!$\"\x1B(B x", "①あ x"},
        {"Content-Type: text/plain; charset=iso-2022-jp\r\n", "\x1B(I\x31\x1B(J\\~\x1B(B\\~", "\uFF71\u00A5\u203E\\~"},
        // The holes of Windows-1252 are the C1 controls of the same value.
        {"Content-Type: text/plain; charset=windows-1252\r\n", "a\x81" "b und mehr", "a\u0081b und mehr"},
        // A sequence the charset does not allow becomes U+FFFD, and the text goes on to its end; a broken
        // pair goes whole, an ASCII byte after a lead byte stays.
        {"Content-Type: text/plain; charset=shift_jis\r\n", "\x82\xA0 ok \x82 Ende \x85\x90!", "\u3042 ok \uFFFD Ende \uFFFD!"},
        {"Content-Type: text/plain; charset=iso-2022-jp\r\n", "\x1B$B\"/$\"\x1B(B", "\uFFFDあ"},
        {"Content-Type: text/plain; charset=UTF-7\r\n", "a+2D3- b +AOQ-", "a\uFFFD b \u00E4"},
        // HTML without a charset of its type: the one its <meta> names in its first 1024 bytes.
        {"Content-Type: text/html\r\n", "<html><head><meta charset=\"koi8-r\"></head><body>\xF0\xD2\xC9\xD7\xC5\xD4</body></html>",
         "Привет"},
        {"Content-Type: text/html\r\n",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"><p title='a>b'>\xCF\xF0\xE8\xE2\xE5\xF2</p>",
         "Привет"},
        {"Content-Type: text/html\r\n", "<!-- <meta charset=koi8-r> --><p>\xE4</p>", "<p>ä</p>"},
        {"Content-Type: text/html\r\n", "<p>" + std::string(1100, 'x') + "</p><meta charset=koi8-r>\xE4", "\u00E4"},
        {"Content-Type: text/html; charset=utf-8\r\n", "<meta charset=koi8-r><p>\xC3\xA4</p>", "<p>ä</p>"},
        {"Content-Type: text/html\r\n", "<meta charset=utf-16><p>\xC3\xA4</p>", "<p>ä</p>"},
    };
    for (const Case& c : cases) {
        const std::string raw = "From: a@b.de\r\nSubject: =?ISO-8859-1?Q?=C4rger?=\r\nMIME-Version: 1.0\r\n" + c.headers + "\r\n" + c.body + "\r\n";
        ParsedMail mail;
        std::string error;
        ASSERT_TRUE(ParseMail(raw, mail, error)) << error;
        EXPECT_EQ(mail.subject, "Ärger");
        const bool html = c.headers.find("text/html") != std::string::npos;
        EXPECT_NE(mail.bodyHTML.find(html ? c.text : EscapeHtml(c.text)), std::string::npos) << c.headers << c.body << "\n" << mail.bodyHTML;
        EXPECT_TRUE(mail.attachments.empty());
    }

    // Header fields: encoded words each decoded in its charset, neighbours joined, text between words
    // that are no neighbours kept; 8-bit text outside them read as unlabelled text. A control
    // character of any decoded header text is a blank (a line break would split the row of a list); a NUL
    // byte, as in any text, is dropped.
    // An address with an 8-bit byte keeps its mailbox; a From field without an address gives its text
    // as the name.
    struct Field {
        std::string line;
        std::string ParsedMail::*member;
        std::string text;
    };
    const std::vector<Field> fields = {
        {"Subject: =?windows-1252?Q?a=81b?= =?UTF-7?Q?+2D3-x?=", &ParsedMail::subject, "a b\uFFFDx"},
        {"Subject: =?utf-8?B?w7w=?==?utf-8?B?w7w=?=", &ParsedMail::subject, "\u00FC\u00FC"},
        {"Subject: =?utf-8*de?Q?Gr=C3=BC=C3=9Fe?= und =?x-unbekannt?Q?K=F6ln?=", &ParsedMail::subject, "Grüße und Köln"},
        {"Subject: Gr\xFC\xDF" "e =?utf-8?Q?K=C3=B6ln?= =?broken", &ParsedMail::subject, "Grüße Köln =?broken"},
        {"Subject:   x =?utf-8?q?a?=\r\n\t=?utf-8?q?b?= y=?utf-8?q?c?=z  ", &ParsedMail::subject, "x ab yc" "z"},
        {"Subject: =?iso-2022-jp?B?GyRCLSEbKEI=?= x", &ParsedMail::subject, "① x"},
        {"Subject: =?iso-2022-jp?Q?=1B$B\"/$\"=1B(B?=", &ParsedMail::subject, "\uFFFDあ"},
        {"Subject: =?iso-8859-1?Q?=80_=93Zitat=94?=", &ParsedMail::subject, "€ “Zitat”"},
        {"Subject: Preis: 5 \x80", &ParsedMail::subject, "Preis: 5 €"},
        {"Subject: =?utf-8?q?Hallo=0A?=", &ParsedMail::subject, "Hallo"},
        {"Subject: a\x7F" "b\tc =?utf-8?q?d=C2=85e=0D=0Af=00g?=", &ParsedMail::subject, "a b c d e  fg"},
        {"From: Tom SixPack <Tom\xe1@football.example.com>", &ParsedMail::fromName, "Tom SixPack"},
        {"From: Tom SixPack <Tom\xe1@football.example.com>", &ParsedMail::fromAddress, "Tom\u00E1@football.example.com"},
        {"From: =?utf-8?q?Zeile=0Azwei?= <a@b.de>", &ParsedMail::fromName, "Zeile zwei"},
        {"From: Gr\xFC\xDF" "e vom Amt", &ParsedMail::fromName, "Grüße vom Amt"},
        {"Date: Mon, 12 Apr 2021\x01" "23:59:59 +0200", &ParsedMail::date, "Mon, 12 Apr 2021 23:59:59 +0200"},
    };
    for (const Field& field : fields) {
        ParsedMail mail;
        std::string error;
        const bool hasFrom = field.line.compare(0, 5, "From:") == 0;
        ASSERT_TRUE(ParseMail((hasFrom ? "" : "From: a@b.de\r\n") + field.line + "\r\n\r\nText\r\n", mail, error)) << error;
        EXPECT_EQ(mail.*field.member, field.text) << field.line;
    }
}

// What senders get wrong still shows as text, in valid UTF-8: a multipart whose boundary never comes,
// 8-bit bodies without a charset or with a wrong one (decoded as the headers are), 8-bit names.
TEST(MailMime, BrokenStructureAndUndeclaredCharsetsKeepTheText) {
    const std::string latin1 = "Sch\xF6ne Gr\xFC\xDF" "e";
    const char lineEnds[] = "\r\n\r\nA\0B\rC\r\n\0\r\nD \t\r\n";   // bare CR, NUL, blank lines around
    struct Case {
        std::string headers;
        std::string body;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"Content-Type: multipart/mixed; boundary=\"kommt-nie\"\r\n", "Hallo Welt,\r\nbis bald.", "Hallo Welt,\nbis bald."},
        {"Content-Type: text/plain\r\nContent-Transfer-Encoding: 8bit\r\n", latin1, "Schöne Grüße"},
        {"Content-Transfer-Encoding: 8bit\r\n", latin1, "Schöne Grüße"},
        {"Content-Type: text/plain; charset=utf-8\r\n", latin1, "Sch\uFFFDne Gr\uFFFD\uFFFDe"},
        {"Content-Type: text/plain; charset=x-unbekannt\r\n", latin1, "Schöne Grüße"},
        {"Content-Type: text/html\r\n", "<p>" + latin1 + "</p>", "Schöne Grüße"},
        {"Content-Type: text/plain\r\n", std::string(lineEnds, sizeof lineEnds - 1), "AB\nC\n\nD"},
    };
    for (const Case& c : cases) {
        const std::string raw = "From: J\xFCrgen <a@b.de>\r\nSubject: " + latin1 + "\r\nMIME-Version: 1.0\r\n" + c.headers +
                                "\r\n" + c.body + "\r\n";
        ParsedMail mail;
        std::string error;
        ASSERT_TRUE(ParseMail(raw, mail, error)) << error;
        EXPECT_EQ(mail.subject, "Schöne Grüße") << c.headers;
        EXPECT_EQ(mail.fromName, "Jürgen") << c.headers;
        EXPECT_EQ(mail.bodyPLAIN, c.text) << c.headers;
    }

    const std::string withAttachment =
        "From: a@b.de\r\nSubject: Anhang\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"g\"\r\n\r\n"
        "--g\r\nContent-Type: text/plain\r\n\r\nText\r\n--g\r\nContent-Type: application/octet-stream\r\n"
        "Content-Disposition: attachment; filename=\"Pr\xFC" "fung.pdf\"\r\n\r\n%PDF\r\n--g--\r\n";
    ParsedMail mail;
    std::string error;
    ASSERT_TRUE(ParseMail(withAttachment, mail, error)) << error;
    ASSERT_EQ(mail.attachments.size(), 1u);
    EXPECT_EQ(mail.attachments[0].name, "Prüfung.pdf");
    EXPECT_EQ(mail.bodyPLAIN, "Text");
    std::string bytes;
    ASSERT_TRUE(ExtractAttachment(withAttachment, 0, bytes, error)) << error;
    EXPECT_EQ(bytes, "%PDF");
}

// A header that is not quite a header costs its broken lines, never the mail: lines before the first
// field that are no fields are dropped; a line of blanks continues a field (obsolete folding) where
// indented lines and then only fields (and single broken lines between fields) follow it up to the
// header's end, text or none after it, or where a greeting or prose stand among them and a sender or
// date the header lacks, or the text after the header, confirms the fold; elsewhere it ends the header
// and every line of the letter stays its text; what still does not parse shows its raw text.
TEST(MailMime, ABrokenHeaderCostsOnlyItsBrokenLines) {
    struct Case {
        const char* name;
        std::string raw;
        std::string fromName;
        std::string subject;
        std::string date;
        std::string text;
        std::vector<std::pair<std::string, int64_t>> attachments = {};   // name, decoded size
        bool htmlOnly = false;   // where the program keeps its own text, it makes the plain one only for a reply
    };
    const std::string rest = "From: A <a@b.c>\r\nSubject: x\r\n\r\nHi\r\n";
    const std::string folded = "Subject: s\r\nReferences: <a@b>\r\n";
    const std::string after = "\t<c@d>\r\nFrom: A <a@b.c>\r\nDate: 21 Nov 2002 15:22:57 +1300\r\n\r\nBody\r\n";
    // A header folded the old way, MIME fields below it, and the mail's parts.
    const std::string bareFold = "From: A <a@b.c>\r\nSubject: Bericht\r\n \r\n fortgesetzt\r\n";
    const std::string oldFold = bareFold + "X-Mailer: Alt 1.0\r\n";
    const std::string mime = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n";
    const std::string pdf = "Content-Type: application/pdf; name=\"a.pdf\"\r\nContent-Disposition: attachment; filename=\"a.pdf\"\r\n"
                            "Content-Transfer-Encoding: base64\r\n";
    const std::string parts = "\r\n--b\r\nContent-Type: text/plain\r\n\r\nText\r\n--b\r\n" + pdf + "\r\nJVBERi0=\r\n--b--\r\n";
    const std::vector<std::pair<std::string, int64_t>> thePdf = {{"a.pdf", 5}};
    // A Received field folded over a line of blanks, and the header's own fields after it.
    const std::string date = "Mon, 3 Feb 1997 10:00:00 +0100";
    const std::string received = "Received: from alt.example.com\r\n \r\n\tby mx.example.org; " + date + "\r\n";
    const std::string identity = "From: Anna Weber <anna@example.com>\r\nSubject: Termin morgen\r\nDate: " + date + "\r\n";
    const std::string offer = received + "To: a@example.com, b@example.com,\r\nc@example.com\r\nFrom: Anna Weber <anna@example.com>\r\n"
                              "Subject: Angebot 4711\r\nDate: " + date + "\r\n";
    const std::string offerMime = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=iso-8859-1\r\n";
    const std::string offerText = "\r\nSehr geehrte Damen und Herren,\r\nanbei das Angebot f\xFCr Sie.\r\n";
    const std::vector<Case> cases = {
        {"junk first line", "001\r\n" + rest, "A", "x", "", "Hi"},
        {"junk lines of every kind", ">From a@b.c Mon Jan  1 00:00:00 2001\r\nX Y: z\r\n\x01:\r\n:x\r\n  \r\n 001\r\n" + rest, "A", "x", "", "Hi"},
        {"junk before a field with blanks before its colon", "001\nFrom : A <a@b.c>\nSubject: x\n\nHi\n", "A", "x", "", "Hi"},
        {"tab-only line inside a field", folded + "\t\r\n" + after, "A", "s", "21 Nov 2002 15:22:57 +1300", "Body"},
        {"blank-only lines inside a field", folded + " \r\n \t\r\n" + after, "A", "s", "21 Nov 2002 15:22:57 +1300", "Body"},
        {"a field folded twice after blank-only lines", folded + " \r\n\t<x@y>\r\n \r\n" + after, "A", "s", "21 Nov 2002 15:22:57 +1300", "Body"},
        {"blank line before the text", "From: A <a@b.c>\r\nSubject: s\r\n \r\nText\r\n", "A", "s", "", "Text"},
        {"blank line before an indented greeting",
         "From: A <a@b.c>\r\nSubject: Hallo\r\n \r\n    Sehr geehrte Damen und Herren,\r\n\r\nText.\r\n", "A", "Hallo", "",
         "    Sehr geehrte Damen und Herren,\n\nText."},
        {"blank line before a table indented to its end", "From: A <a@b.c>\r\nSubject: Tabelle\r\n \r\n\tA\t1\r\n\tB\t2\r\n", "A",
         "Tabelle", "", "\tA\t1\n\tB\t2"},
        {"blank line before indented lines and a line that is no field",
         "From: A <a@b.c>\r\nSubject: s\r\n\t\r\n eingerückt\r\nkein Feld\r\n", "A", "s", "", " eingerückt\nkein Feld"},
        {"blank line before an indented greeting, a line like a field and text",
         "From: A <a@b.c>\r\nSubject: Angebot\r\n \r\n    Sehr geehrte Damen und Herren,\r\nBetreff: Ihre Anfrage\r\n"
         "Mit freundlichen Gruessen\r\n", "A", "Angebot", "",
         "    Sehr geehrte Damen und Herren,\nBetreff: Ihre Anfrage\nMit freundlichen Gruessen"},
        {"blank line before a table, its sum and text", "From: A <a@b.c>\r\nSubject: Tabelle\r\n \r\n\tA\t1\r\n\tB\t2\r\nSumme: 3\r\n"
         "Ende der Liste\r\n", "A", "Tabelle", "", "\tA\t1\n\tB\t2\nSumme: 3\nEnde der Liste"},
        {"blank line folding where a part's header ends at its boundary",
         "From: A <a@b.c>\r\nSubject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nX-A: 1\r\n \r\n 2\r\n"
         "Content-Type: text/plain\r\n--b\r\n\r\nTeil\r\n--b--\r\n", "A", "s", "", "Teil"},
        {"blank line before an empty one", "From: A <a@b.c>\r\nSubject: s\r\n \r\n\r\nText\r\n", "A", "s", "", "Text"},
        {"blank line opening a part's header", "From: A <a@b.c>\r\nSubject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
         "--b\r\n \r\n  eingerückt\r\n--b--\r\n", "A", "s", "", "  eingerückt"},
        // A line of words among the fields may as well be the letter's prose: it is kept, ahead of the text.
        {"an old fold, a broken line and the MIME fields", oldFold + "kaputte Zeile ohne Doppelpunkt\r\n" + mime + parts, "A",
         "Bericht  fortgesetzt", "", "kaputte Zeile ohne Doppelpunkt\nText", thePdf},
        {"an old fold, an address wrapped without an indent and the MIME fields",
         oldFold + "To: x@y.z, u@v.w,\r\nq@r.s\r\n" + mime + parts, "A", "Bericht  fortgesetzt", "", "Text", thePdf},
        {"an old fold, an mbox From line and the MIME fields",
         oldFold + ">From a@b.c Mon Jan  1 00:00:00 2001\r\n" + mime + parts, "A", "Bericht  fortgesetzt", "", "Text", thePdf},
        {"an old fold, a broken line, a second old fold and the MIME fields",
         oldFold + "kaputt\r\n\t\r\n weiter\r\n" + mime + parts, "A", "Bericht  fortgesetzt", "", "Text", thePdf},
        {"an old fold, a broken line and a second old fold before the subject",
         "From: A <a@b.c>\r\nX-Mailer: Alt 1.0\r\n \r\n fortgesetzt\r\nTo: x@y.z\r\nkaputt\r\n\t\r\n weiter\r\nSubject: Bericht\r\n\r\n"
         "Text\r\n", "A", "Bericht", "", "Text"},
        {"an old fold, a broken line and a second line of blanks before indented text",
         "From: A <a@b.c>\r\nX-Mailer: Alt 1.0\r\n \r\n fortgesetzt\r\nTo: x@y.z\r\nkaputt\r\n\t\r\n Gruss A\r\n", "A", "", "",
         " fortgesetzt\nTo: x@y.z\nkaputt\n\t\n Gruss A"},
        // A header with folds that runs straight into its multipart's first boundary line ends there.
        {"an old fold, then the multipart's fields and its first boundary line without an empty line",
         bareFold + mime + parts.substr(2), "A", "Bericht  fortgesetzt", "", "Text", thePdf},
        {"base64 above an old fold, then the subject, the multipart's fields and its first boundary line",
         "From: A <a@b.c>\r\nContent-Transfer-Encoding: base64\r\n \r\n fortgesetzt\r\nSubject: Bericht\r\n" + mime + parts.substr(2),
         "A", "Bericht", "", "Text", thePdf},
        {"an old fold, a broken line and a part's MIME fields",
         "From: A <a@b.c>\r\nSubject: Teil\r\n" + mime + "\r\n--b\r\nContent-Type: text/plain\r\n\r\nText\r\n--b\r\n"
         "Content-Disposition: attachment;\r\n \r\n filename=\"a.pdf\"\r\nkaputt\r\nContent-Type: application/pdf\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0=\r\n--b--\r\n", "A", "Teil", "", "Text", thePdf},
        // A broken line right after the indented lines may be a letter's first line, and a text type
        // confirms nothing: the letter keeps every line, the old header's rest shows with it.
        {"MIME fields after an old fold, then a line of blanks, a greeting, a line like a field and text",
         "From: A <a@b.c>\r\nSubject: Angebot\r\n \r\n fortgesetzt\r\nkaputt\r\nContent-Type: text/plain\r\n \r\n"
         "    Sehr geehrte Damen und Herren,\r\nBetreff: Ihre Anfrage\r\nMit freundlichen Gruessen\r\n", "A", "Angebot", "",
         " fortgesetzt\nkaputt\nContent-Type: text/plain\n \n    Sehr geehrte Damen und Herren,\nBetreff: Ihre Anfrage\n"
         "Mit freundlichen Gruessen"},
        {"an old fold before an indented preamble and the first part",
         "From: A <a@b.c>\r\nSubject: s\r\n" + mime + " \r\n Vorwort\r\n--b\r\nContent-Type: text/plain\r\n\r\nText\r\n--b\r\n" + pdf +
         "\r\nJVBERi0=\r\n--b--\r\n", "A", "s", "", " Vorwort\nText", thePdf},
        // A letter after a line of blanks that quotes the fields a mail is read by stays the letter
        // where the text after them does not confirm them.
        {"a line of blanks, a greeting and a letter that quotes MIME fields",
         "From: A <a@b.c>\r\nSubject: Frage zu Kopfzeilen\r\n \r\n  Hallo Herr Meier,\r\nunser Server schickt diese Zeilen mit:\r\n"
         "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: base64\r\n\r\nKoennen Sie das pruefen?\r\n"
         "Gruss A\r\n", "A", "Frage zu Kopfzeilen", "",
         "  Hallo Herr Meier,\nunser Server schickt diese Zeilen mit:\nContent-Type: text/plain; charset=iso-8859-1\n"
         "Content-Transfer-Encoding: base64\n\nKoennen Sie das pruefen?\nGruss A"},
        {"a part's text after a line of blanks that quotes a MIME-Version line",
         "From: A <a@b.c>\r\nSubject: Anleitung\r\n" + mime + "\r\n--b\r\nContent-Type: text/plain; charset=utf-8\r\n \r\n  Hallo,\r\n"
         "bitte schreiben Sie über jede Mail\r\nMIME-Version: 1.0\r\nund dann die Felder.\r\n--b\r\n" + pdf + "\r\nJVBERi0=\r\n--b--\r\n",
         "A", "Anleitung", "", "  Hallo,\nbitte schreiben Sie über jede Mail\nMIME-Version: 1.0\nund dann die Felder.", thePdf},
        {"a letter whose second paragraph after a line of blanks quotes a Content-Type",
         "From: A <a@b.c>\r\nSubject: Rueckfrage\r\n \r\n  Guten Tag Frau Schulz,\r\nvielen Dank fuer Ihre Antwort.\r\n \r\n"
         "  Eine Frage noch: in Ihrer Mail steht\r\nContent-Type: text/html\r\nobwohl sie nur Text enthaelt.\r\n", "A", "Rueckfrage", "",
         "  Guten Tag Frau Schulz,\nvielen Dank fuer Ihre Antwort.\n \n  Eine Frage noch: in Ihrer Mail steht\nContent-Type: text/html\n"
         "obwohl sie nur Text enthaelt."},
        {"a whole MIME header, a line of blanks and a letter that quotes a Content-Transfer-Encoding",
         "From: A <a@b.c>\r\nSubject: Zeichensatz\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: 8bit\r\n \r\n  Guten Tag,\r\nin Ihrer Mail stand zuletzt:\r\nContent-Transfer-Encoding: base64\r\n"
         "\r\nViele Grüße\r\n", "A", "Zeichensatz", "",
         "  Guten Tag,\nin Ihrer Mail stand zuletzt:\nContent-Transfer-Encoding: base64\n\nViele Grüße"},
        {"an old fold, a field, then a line of blanks, a greeting and a letter that quotes MIME fields",
         oldFold + " \r\n  Hallo Herr Meier,\r\nunser Server schickt:\r\n" + mime + "\r\nText\r\n", "A", "Bericht  fortgesetzt", "",
         "  Hallo Herr Meier,\nunser Server schickt:\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\nText"},
        // An old fold that broken lines follow is a fold where the text after the header confirms
        // its MIME fields.
        {"a fold in To, a name and address wrapped without an indent, and a multipart with a PDF",
         "From: Anna Alt <anna@alt.de>\r\nTo: x@y.z,\r\n   \r\n u@v.w,\r\nErika Muster <e@x.de>\r\nSubject: Rechnung Mai\r\n" + mime +
             parts, "Anna Alt", "Rechnung Mai", "", "Text", thePdf},
        {"a comment folded the old way, a Received line without its indent and a quoted-printable text",
         "X-Comment: erste Zeile\r\n   \r\n  Fortsetzung der Kommentarzeile\r\nReceived by relay with ESMTP id 4711\r\n"
         "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
         "Gr=C3=BC=C3=9Fe aus dem alten Kopf.\r\n", "", "", "", "Received by relay with ESMTP id 4711\nGrüße aus dem alten Kopf."},
        {"an old fold followed straight by a broken line and a multipart",
         bareFold + "kaputte Zeile ohne Doppelpunkt\r\n" + mime + parts, "A", "Bericht  fortgesetzt", "", "kaputte Zeile ohne Doppelpunkt\nText",
         thePdf},
        {"an old fold followed straight by an mbox From line and a multipart",
         bareFold + ">From a@b.c Mon Jan  1 00:00:00 2001\r\n" + mime + parts, "A", "Bericht  fortgesetzt", "", "Text", thePdf},
        {"an old fold followed straight by a subject line that lost its indent and a multipart",
         bareFold + "und der Rest des Betreffs\r\n" + mime + parts, "A", "Bericht  fortgesetzt", "", "und der Rest des Betreffs\nText", thePdf},
        {"an old fold, a broken line and a base64 text",
         bareFold + "kaputt\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
         "R3LDvMOfZSBhdXMgQmVybGlu\r\n", "A", "Bericht  fortgesetzt", "", "Grüße aus Berlin"},
        // An indented greeting and quoted fields, then anything but a confirming text.
        {"an indented greeting, quoted fields and no empty line",
         "Subject: Frage\r\n   \r\n    Hallo Herr Meier,\r\nContent-Type: text/plain\r\nMIME-Version: 1.0\r\nstanden oben in Ihrer Mail.\r\n"
         "Gruss Clara\r\n", "", "Frage", "",
         "    Hallo Herr Meier,\nContent-Type: text/plain\nMIME-Version: 1.0\nstanden oben in Ihrer Mail.\nGruss Clara"},
        {"an indented greeting, a one-word line and quoted fields",
         "Subject: Frage\r\n \r\n    Hallo Herr Meier,\r\nDanke!\r\nContent-Type: text/plain\r\nMIME-Version: 1.0\r\n"
         "standen oben in Ihrer Mail.\r\nGruss Clara\r\n", "", "Frage", "",
         "    Hallo Herr Meier,\nDanke!\nContent-Type: text/plain\nMIME-Version: 1.0\nstanden oben in Ihrer Mail.\nGruss Clara"},
        {"an indented greeting, a line that opens like a field, quoted fields and a second paragraph",
         "Subject: Frage\r\n \r\n    Hallo Herr Meier,\r\nHinweis: bitte beachten Sie\r\nContent-Type: text/plain\r\nMIME-Version: 1.0\r\n"
         "standen oben in Ihrer Mail.\r\n\r\nGruss Clara\r\n", "", "Frage", "",
         "    Hallo Herr Meier,\nHinweis: bitte beachten Sie\nContent-Type: text/plain\nMIME-Version: 1.0\nstanden oben in Ihrer Mail.\n\n"
         "Gruss Clara"},
        {"an indented greeting, a line of blanks and quoted fields",
         "Subject: Frage\r\n \r\n    Hallo Herr Meier,\r\n \r\nContent-Type: text/plain\r\nMIME-Version: 1.0\r\n"
         "standen oben in Ihrer Mail.\r\nGruss Clara\r\n", "", "Frage", "",
         "    Hallo Herr Meier,\n \nContent-Type: text/plain\nMIME-Version: 1.0\nstanden oben in Ihrer Mail.\nGruss Clara"},
        {"an indented greeting, prose, a quoted text type and a second paragraph",
         "Subject: Frage\r\n \r\n  Hallo Herr Meier,\r\nunser Server schickt:\r\nContent-Type: text/plain\r\n\r\nKoennen Sie das pruefen?\r\n",
         "", "Frage", "", "  Hallo Herr Meier,\nunser Server schickt:\nContent-Type: text/plain\n\nKoennen Sie das pruefen?"},
        // Fields that claim nothing do not outweigh a multipart above the line of blanks whose parts follow.
        {"a multipart above a line of blanks, a greeting, a quoted text type, a second line of blanks and the parts",
         "From: A <a@b.c>\r\nSubject: Frage\r\n" + mime + " \r\n    Hallo Herr Meier,\r\nunser Server schickt:\r\nContent-Type: text/html\r\n"
         " \r\n  Gruss A\r\n" + parts, "A", "Frage", "", "    Hallo Herr Meier,\nunser Server schickt:\nContent-Type: text/html\n \n  Gruss A\nText", thePdf},
        {"a line of blanks that ends a multipart's header before the usual preamble",
         "From: A <a@b.c>\r\nSubject: s\r\n" + mime + " \r\nThis is a multi-part message in MIME format.\r\n" + parts, "A", "s", "",
         "Text", thePdf},
        // The header's own fields after a line of blanks: a fold that drops nothing folds also where no
        // text follows, and a sender and a date the header before lacks confirm one that drops a
        // broken line, whatever MIME fields come with them.
        {"a fold over a line of blanks and the sender, subject and date, no text", received + identity, "Anna Weber", "Termin morgen",
         date, ""},
        {"the same with LF line ends and a last empty line", LfOnly(received + identity + "\r\n"), "Anna Weber", "Termin morgen", date, ""},
        {"a subject folded over a line of blanks, then its date, no text",
         "From: A <a@b.c>\r\nSubject: Hallo\r\n \r\n  Welt\r\nDate: " + date + "\r\n", "A", "Hallo   Welt", date, ""},
        {"a fold, a recipient list wrapped without an indent and an 8-bit text", offer + offerMime + "Content-Transfer-Encoding: 8bit\r\n" +
         offerText, "Anna Weber", "Angebot 4711", date, "Sehr geehrte Damen und Herren,\nanbei das Angebot f\u00fcr Sie."},
        {"the same with LF line ends", LfOnly(offer + offerMime + "Content-Transfer-Encoding: 8bit\r\n" + offerText), "Anna Weber",
         "Angebot 4711", date, "Sehr geehrte Damen und Herren,\nanbei das Angebot f\u00fcr Sie."},
        {"the same with a quoted-printable text without escapes",
         offer + "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: quoted-printable\r\n"
         "\r\nSehr geehrte Damen und Herren,\r\nanbei das Angebot.\r\n", "Anna Weber", "Angebot 4711", date,
         "Sehr geehrte Damen und Herren,\nanbei das Angebot."},
        {"the same with MIME-Version alone", offer + "MIME-Version: 1.0\r\n\r\nSehr geehrte Damen und Herren,\r\nanbei das Angebot.\r\n",
         "Anna Weber", "Angebot 4711", date, "Sehr geehrte Damen und Herren,\nanbei das Angebot."},
        {"the same with an HTML text",
         offer + "MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Sehr geehrte Damen und Herren,</p>\r\n", "Anna Weber",
         "Angebot 4711", date, "Sehr geehrte Damen und Herren,", {}, true},
        // A letter whose paragraphs start indented after lines of blanks and that quotes fields keeps
        // every line: a text type confirms no fold that drops prose.
        {"a letter in indented paragraphs that quotes a Content-Type",
         "From: A <a@b.c>\r\nSubject: Brief\r\nDate: " + date + "\r\n \r\n  Sehr geehrte Damen und Herren,\r\n"
         "wir haben Ihre Anfrage erhalten.\r\n \r\n  Unser Server meldet seit Montag:\r\nServer: mail.example.org\r\n"
         "Content-Type: text/plain\r\nund wir wissen nicht, warum.\r\n \r\n  Mit freundlichen Gruessen\r\nA\r\n", "A", "Brief", date,
         "  Sehr geehrte Damen und Herren,\nwir haben Ihre Anfrage erhalten.\n \n  Unser Server meldet seit Montag:\n"
         "Server: mail.example.org\nContent-Type: text/plain\nund wir wissen nicht, warum.\n \n  Mit freundlichen Gruessen\nA"},
        // A subject the header before lacks confirms the fold too; a prose line the fold passes is kept
        // ahead of the text, and a MIME field after it that the text refutes, or that would hide the
        // multipart the text confirms, is set aside rather than costing the header its fields.
        {"a subject the header before lacks, after a fold and a line of prose",
         "From: A <a@b.c>\r\nDate: " + date + "\r\nReceived: from x.example.com\r\n \r\n\tby y.example.com\r\n"
         "Danke fuer Ihre Antwort.\r\nSubject: Angebot\r\nX-Mailer: Alt 1.0\r\n\r\nText\r\n", "A", "Angebot", date,
         "Danke fuer Ihre Antwort.\nText"},
        {"a sender after a fold with a base64 field over a plain text",
         "Subject: Frage\r\nReceived: from x.example.com\r\n \r\n\tby y.example.com\r\nFrom: Anna Weber <anna@example.com>\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\nHallo Herr Meier,\r\nbitte pruefen.\r\n", "Anna Weber", "Frage", "",
         "Hallo Herr Meier,\nbitte pruefen."},
        {"a date after a fold with a text type over a multipart whose parts follow",
         "From: A <a@b.c>\r\nSubject: s\r\n" + mime + "Received: from x.example.com\r\n \r\n\tby y.example.com\r\n"
         "Content-Type: text/html\r\nDate: " + date + "\r\n" + parts, "A", "s", date, "Text", thePdf},
        {"a subject after a fold, the header running into a line with two dashes",
         "From: A <a@b.c>\r\nX-Mailer: Alt 1.0\r\n \r\n fortgesetzt\r\nSubject: Angebot\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
         "Text\r\n--b--\r\n", "A", "Angebot", "", "--b\nContent-Type: text/plain\n\nText\n--b--"},
        {"a date after a fold with quoted-printable over a multipart whose parts follow",
         "From: A <a@b.c>\r\nSubject: s\r\n" + mime + "Received: from x.example.com\r\n \r\n\tby y.example.com\r\nDate: " + date +
         "\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n" + parts, "A", "s", date, "Text", thePdf},
        {"the header's own sender again after a fold that continues it",
         "Date: " + date + "\r\nFrom: A <a@b.c>\r\n \r\n  (Ihr Angebot)\r\nSubject: Angebot\r\nFrom: A <a@b.c>\r\n\r\nText\r\n", "A",
         "Angebot", date, "Text"},
        {"the header's own sender again after a line of blanks",
         "From: A <a@b.c>\r\nDate: " + date + "\r\nReceived: from x.example.com\r\n \r\n\tby y.example.com\r\nFrom: A <a@b.c>\r\n"
         "Subject: Angebot\r\n\r\nText\r\n", "A", "Angebot", date, "Text"},
        // A sender and a date after a line of blanks that the header before already has are another
        // mail's header, quoted in the letter.
        {"a forwarded mail's header quoted below an indented line",
         "From: A <a@b.c>\r\nSubject: Fwd: Termin\r\nDate: " + date + "\r\n \r\n  ---- Weitergeleitete Nachricht ----\r\n"
         "From: Bernd Koch <bernd@example.org>\r\nDate: " + date + "\r\nSubject: Termin\r\n\r\nHallo Anna,\r\nbis morgen.\r\n", "A",
         "Fwd: Termin", date, "  ---- Weitergeleitete Nachricht ----\nFrom: Bernd Koch <bernd@example.org>\nDate: " + date +
         "\nSubject: Termin\n\nHallo Anna,\nbis morgen."},
        {"no header field at all", "Hallo Welt,\r\nkein Kopf.\r\n\r\nText\r\n", "", "", "", "Hallo Welt,\nkein Kopf.\n\nText"},
        {"junk before the empty line", "001\r\n\r\nFrom: A <a@b.c>\r\n", "", "", "", "001\n\nFrom: A <a@b.c>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool ownText : {false, true}) {
            ParsedMail mail;
            if (!Parsed(c.raw, mail, ownText)) continue;
            EXPECT_EQ(mail.fromName, c.fromName);
            EXPECT_EQ(mail.subject, c.subject);
            EXPECT_EQ(mail.date, c.date);
            EXPECT_EQ(mail.bodyPLAIN, c.htmlOnly && ownText ? "" : c.text);
            EXPECT_EQ(HtmlToText(mail.bodyHTML), c.text.substr(std::min(c.text.size(), c.text.find_first_not_of(' '))));   // as the view shows it
            std::vector<std::pair<std::string, int64_t>> attachments;
            for (const MailAttachmentInfo& attachment : mail.attachments) attachments.emplace_back(attachment.name, attachment.size);
            EXPECT_EQ(attachments, c.attachments);
        }
    }
    // Nothing to show: refused with the reason.
    ParsedMail mail;
    std::string error;
    EXPECT_FALSE(ParseMail("", mail, error));
    EXPECT_EQ(error, "Die Nachricht ist nicht lesbar.");
}

// Every shape old mail programs give a header with a line of blanks reads whole: each kind of old
// fold, with and without a broken line, every kind of MIME fields and text, the sender and date before
// or after the fold, the header ended by an empty line, a line of blanks or the mail's end, both line
// ends. And every letter that starts after a line of blanks stays the letter, whatever it quotes.
TEST(MailMime, EveryHeaderShapeOfTheGridReadsWhole) {
    std::vector<header_grid::GridMail> mails = header_grid::FoldGrid();
    for (header_grid::GridMail& letter : header_grid::LetterGrid()) mails.push_back(std::move(letter));
    for (const header_grid::GridMail& expected : mails) {
        SCOPED_TRACE(expected.kind);
        ParsedMail mail;
        if (!Parsed(expected.raw, mail)) continue;
        std::vector<std::string> attachments;
        for (const MailAttachmentInfo& attachment : mail.attachments) attachments.push_back(attachment.name);
        EXPECT_EQ(mail.fromName, expected.fromName);
        EXPECT_EQ(mail.subject, expected.subject);
        EXPECT_EQ(mail.date, expected.date);
        EXPECT_EQ(mail.bodyPLAIN, expected.text);
        EXPECT_EQ(attachments, expected.attachments);
    }
}

// A sender's name is its display name as mail programs show it: comments are no part of it, folding
// and runs of blanks between its words are one blank; a quoted name keeps what its quotes hold, and an
// address without a display name keeps the comment after it as the name.
TEST(MailMime, TheSendersNameLeavesOutCommentsAndFolding) {
    const std::pair<std::string, std::string> cases[] = {
        {"A (zzz)\r\n U\r\n Thor <a.u.thor@example.com> (Comment)", "A U Thor"},
        {"A (zzz)\r\n\t U\t\tThor <a.u.thor@example.com>", "A U Thor"},
        {"Hans (a (nested\\) b) c) Meier <a@b.c>", "Hans Meier"},
        {"=?UTF-8?Q?J=C3=BCrgen?= (Vertrieb)\r\n =?UTF-8?Q?M=C3=BCller?= <a@b.c>", "Jürgen Müller"},
        {"\"A (zzz)\r\n  U\" <a@b.c>", "A (zzz)  U"},
        {"a@b.c (Hans\r\n Meier)", "Hans Meier"},
        {"a@b.c (Hans Meier), B (x) <c@d.e>", "Hans Meier"},
    };
    for (const auto& [field, name] : cases) {
        ParsedMail mail;
        std::string error;
        ASSERT_TRUE(ParseMail("From: " + field + "\r\nSubject: s\r\n\r\nText\r\n", mail, error)) << error;
        EXPECT_EQ(mail.fromName, name) << field;
        EXPECT_NE(mail.fromAddress, "") << field;
    }
}

namespace {

// A text of a mail, as the list or the view reads it, with what it must read.
struct ReadText {
    std::string raw;
    std::string ParsedMail::*member;
    std::string text;
};

void ExpectTexts(const std::vector<ReadText>& cases) {
    for (const ReadText& c : cases) {
        ParsedMail mail;
        std::string error;
        ASSERT_TRUE(ParseMail(c.raw, mail, error)) << error << "\n" << c.raw;
        EXPECT_EQ(mail.*c.member, c.text) << c.raw;
    }
}

std::string TextMail(const std::string& type, const std::string& body) {
    return "From: a@b.de\r\nSubject: Text\r\nMIME-Version: 1.0\r\nContent-Type: " + type + "\r\n\r\n" + body + "\r\n";
}

std::string FieldMail(const std::string& field) { return "From: a@b.de\r\n" + field + "\r\n\r\nText\r\n"; }

}  // namespace

// A US-ASCII label (a common wrong label of older mail programs) cannot be right for 8-bit bytes: it
// reads as no label does, valid UTF-8 as UTF-8 and anything else as Windows-1252, in a text, an
// encoded word and an HTML, whose own <meta> then names its charset. Other labels stay as they are.
TEST(MailMime, AUsAsciiLabelReadsAsNoLabel) {
    const std::string utf8 = "Sch\xC3\xB6ne Gr\xC3\xBC\xC3\x9F" "e aus M\xC3\xBCnchen";
    const std::string read = "Schöne Grüße aus München";
    ExpectTexts({
        {TextMail("text/plain; charset=us-ascii", utf8), &ParsedMail::bodyPLAIN, read},
        {TextMail("text/plain; charset=\"US-ASCII\"", "Gr\xFC\xDF" "e \x80"), &ParsedMail::bodyPLAIN, "Grüße €"},
        {TextMail("text/plain; charset=ANSI_X3.4-1968", utf8), &ParsedMail::bodyPLAIN, read},
        {TextMail("text/plain; charset=iso-8859-1", "Gr\xC3\xBC\xC3\x9F" "e"), &ParsedMail::bodyPLAIN, "Gr\u00C3\u00BC\u00C3\u0178e"},
        {TextMail("text/html; charset=us-ascii", "<meta charset=utf-8><p>" + utf8 + "</p>"), &ParsedMail::bodyPLAIN, read},
        {TextMail("text/html; charset=us-ascii", "<meta charset=koi8-r><p>\xF0\xD2\xC9\xD7\xC5\xD4</p>"), &ParsedMail::bodyPLAIN,
         "Привет"},
        {TextMail("text/html; charset=iso-8859-1", "<meta charset=koi8-r><p>\xE4</p>"), &ParsedMail::bodyPLAIN, "ä"},
        {FieldMail("Subject: =?us-ascii?Q?J=C3=BCrgen?="), &ParsedMail::subject, "Jürgen"},
        {FieldMail("Subject: =?us-ascii?Q?J=FCrgen?="), &ParsedMail::subject, "Jürgen"},
        {FieldMail("Subject: =?iso-8859-1?Q?J=C3=BCrgen?="), &ParsedMail::subject, "J\u00C3\u00BCrgen"},
        {"From: =?us-ascii?Q?J=C3=BCrgen?= <a@b.de>\r\n\r\nText\r\n", &ParsedMail::fromName, "Jürgen"},
    });
}

// A character the converter holds back while it waits for a combining mark stays when a byte the
// charset does not allow follows it.
TEST(MailMime, TheLetterBeforeABadByteStays) {
    ExpectTexts({
        {TextMail("text/plain; charset=windows-1258", "Anh\x81" "em"), &ParsedMail::bodyPLAIN, "Anh\u0081em"},
        {TextMail("text/plain; charset=windows-1255", "\xE0\xD9\xE1"), &ParsedMail::bodyPLAIN, "\u05D0\uFFFD\u05D1"},
        {FieldMail("Subject: =?windows-1255?Q?=E0=D9=E1?="), &ParsedMail::subject, "\u05D0\uFFFD\u05D1"},
    });
}

// A byte-order mark at the start of a text decides its encoding, whatever the label says, and is not
// shown; a broken UTF-16 unit costs that unit. ISO-2022-JP gives U+FFFD for an escape sequence right
// after another, which changes nothing shown (the Encoding Standard's output flag); adjacent encoded
// words each stand alone.
TEST(MailMime, AByteOrderMarkDecidesTheEncoding) {
    const std::string base64 = "\r\nContent-Transfer-Encoding: base64";
    const std::string jp = "text/plain; charset=iso-2022-jp";
    ExpectTexts({
        {TextMail("text/plain; charset=iso-8859-1", "\xEF\xBB\xBFGr\xC3\xBC"), &ParsedMail::bodyPLAIN, "Grü"},
        {TextMail("text/plain; charset=utf-8", "\xEF\xBB\xBFGr\xC3\xBC"), &ParsedMail::bodyPLAIN, "Grü"},
        {TextMail("text/plain; charset=windows-1252" + base64, "//5HAHIA/AA="), &ParsedMail::bodyPLAIN, "Grü"},
        {TextMail("text/plain; charset=utf-16le" + base64, "/v8ARwByAPw="), &ParsedMail::bodyPLAIN, "Grü"},
        {TextMail("text/plain" + base64, "//5hAADYIAB1AG4AZAAgAG0AZQBoAHIA"), &ParsedMail::bodyPLAIN, "a\uFFFD und mehr"},
        {FieldMail("Subject: =?iso-8859-1?B?77u/R3LDvA==?="), &ParsedMail::subject, "Grü"},
        {TextMail(jp, "\x1B(B\x1B(B" "A"), &ParsedMail::bodyPLAIN, "\uFFFDA"},
        {TextMail(jp, "\x1B$B\x1B(B\x1B(Jx"), &ParsedMail::bodyPLAIN, "\uFFFD\uFFFDx"},
        {TextMail(jp, "\x1B$B$\"\x1B(B\x1B$B$\"\x1B(B"), &ParsedMail::bodyPLAIN, "あ\uFFFDあ"},
        {TextMail(jp, "\x1B(B" "a\x1B$B$\"\x1B(B\r\n\x1B$B$\"\x1B(B"), &ParsedMail::bodyPLAIN, "aあ\nあ"},
        {FieldMail("Subject: =?iso-2022-jp?B?GyRCJCIbKEI=?= =?iso-2022-jp?B?GyRCJCIbKEI=?="), &ParsedMail::subject, "ああ"},
    });
}

// Of the versions of a multipart/alternative, one whose text is empty once decoded counts as blank,
// however many bytes it has: the version with text is shown. The plain one is stored in either case.
TEST(MailMime, AnAlternativeEmptyOnceDecodedIsBlank) {
    const std::string plain = "--a\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nEigener Text.\r\n";
    const auto html = [](const std::string& charset, const std::string& base64) {
        return "--a\r\nContent-Type: text/html; charset=" + charset + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64 + "\r\n";
    };
    struct Case {
        std::string name;
        std::string parts;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"UTF-16 HTML of a byte-order mark alone", plain + html("utf-16", "//4=") + "--a--\r\n", "Eigener Text."},
        {"UTF-8 HTML of a byte-order mark and a line end", html("utf-8", "77u/DQo=") + plain + "--a--\r\n", "Eigener Text."},
        {"UTF-16 HTML with text", plain + html("windows-1252", "//48AHAAPgBIAGEAbABsAG8APAAvAHAAPgA=") + "--a--\r\n", "Hallo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedMail mail;
        std::string error;
        ASSERT_TRUE(ParseMail(TextMail("multipart/alternative; boundary=\"a\"", c.parts), mail, error)) << error;
        EXPECT_EQ(HtmlToText(mail.bodyHTML), c.shown) << mail.bodyHTML;
        EXPECT_EQ(mail.bodyPLAIN, "Eigener Text.");
    }
}

// Attachment names as their senders meant them: RFC 2231 charsets converted like texts (U+FFFD for a
// bad sequence, the rest kept), sections joined before converting, the extended form before the plain
// one, quoted escapes undone, the type's name when the disposition has none.
TEST(MailMime, AttachmentNamesAsTheSenderMeantThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Content-Disposition: attachment; filename*=shift_jis''%82%A0%82%20ok.pdf", "\u3042\uFFFD ok.pdf"},
        {"Content-Disposition: attachment; filename*=UTF-7''a+2D3-b.pdf", "a\uFFFD" "b.pdf"},
        {"Content-Disposition: attachment; filename*0*=utf-8''a%C3; filename*1*=%BCb.pdf", "a\u00FC" "b.pdf"},
        {"Content-Disposition: attachment; filename=\"alt.pdf\"; filename*=utf-8''%C3%A4.pdf", "\u00E4.pdf"},
        {"Content-Disposition: attachment; filename=\"Bericht \\\"final\\\"; Teil 1.pdf\"", "Bericht \"final\"; Teil 1.pdf"},
        {"Content-Disposition: attachment; filename==?iso-8859-1?Q?Gr=FC=DFe.txt?=", "Grüße.txt"},
        {"Content-Disposition: attachment; filename*=utf-8''Zeile%0Azwei%09.pdf", "Zeile zwei .pdf"},
        {"Content-Disposition: attachment; filename=\"=?utf-8?q?a=0D=0Ab=C2=9B.pdf?=\"", "a  b .pdf"},
        {"Content-Disposition: attachment", "Pr\u00FCfung.pdf"},
        {"Content-Disposition: attachment; filename*=us-ascii''J%C3%BCrgen.pdf", "J\u00FCrgen.pdf"},
    };
    for (const auto& [disposition, name] : cases) {
        const std::string raw = "From: a@b.de\r\nSubject: Anhang\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"g\"\r\n\r\n"
                                "--g\r\nContent-Type: text/plain\r\n\r\nText\r\n"
                                "--g\r\nContent-Type: application/pdf; name*=iso-8859-1''Pr%FCfung.pdf\r\n" +
                                disposition + "\r\n\r\n%PDF\r\n--g--\r\n";
        ParsedMail mail;
        std::string error;
        ASSERT_TRUE(ParseMail(raw, mail, error)) << error;
        ASSERT_EQ(mail.attachments.size(), 1u) << disposition;
        EXPECT_EQ(mail.attachments[0].name, name) << disposition;
    }
}

// A mail may end right after its last boundary line, without a line end: the last part, attachment
// or text, ends where the line end before that boundary begins, whichever line ends the mail uses.
TEST(MailMime, TheLastPartEndsBeforeTheLineEndOfItsBoundary) {
    struct Case {
        std::string raw;
        std::string lastBytes;
    };
    const std::string head = "From: a@b.de\r\nSubject: Ende\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=XX\r\n\r\n";
    const std::string attachment = "--XX\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=t.bin\r\n\r\n";
    const std::vector<Case> cases = {
        {head + attachment + "test\r\n\r\n--XX--", "test\r\n"},
        {head + attachment + "test\r\n\r\n--XX--  ", "test\r\n"},
        {head + attachment + "test\r\n\r\n--XX", "test\r\n"},
        {head + attachment + "test\r\n\r\n--XX--\r\n", "test\r\n"},
        {head + "--XX\r\nContent-Type: multipart/mixed; boundary=YY\r\n\r\n--YY\r\nContent-Type: application/octet-stream\r\n\r\n"
                "test\r\n\r\n--YY--",
         "test\r\n"},
        {"From: a@b.de\nSubject: Ende\nContent-Type: multipart/mixed; boundary=XX\n\n--XX\nContent-Type: application/pdf\n\ntest\n\n--XX--",
         "test\n"},
    };
    for (const Case& c : cases) {
        ParsedMail mail;
        std::string error;
        ASSERT_TRUE(ParseMail(c.raw, mail, error)) << error;
        ASSERT_EQ(mail.attachments.size(), 1u) << c.raw;
        EXPECT_EQ(mail.attachments[0].size, static_cast<int64_t>(c.lastBytes.size())) << c.raw;
        std::string bytes;
        ASSERT_TRUE(ExtractAttachment(c.raw, 0, bytes, error)) << error;
        EXPECT_EQ(bytes, c.lastBytes) << c.raw;
    }
    ParsedMail mail;
    std::string error;
    ASSERT_TRUE(ParseMail(head + "--XX\r\nContent-Type: text/plain\r\n\r\nText\r\n\r\n--XX--", mail, error)) << error;
    EXPECT_NE(mail.bodyHTML.find("<pre>Text\r\n</pre>"), std::string::npos) << mail.bodyHTML;
}

// 20,000 nested multiparts: no unbounded recursion, and the innermost text is not lost (deeper than
// the parser follows, the rest is shown as it was sent).
TEST(MailMime, DeeplyNestedPartsKeepTheirText) {
    constexpr int kDepth = 20000;
    std::string raw = "From: a@b.de\r\nSubject: tief\r\nMIME-Version: 1.0\r\n";
    for (int i = 0; i < kDepth; ++i)
        raw += "Content-Type: multipart/mixed; boundary=\"b" + std::to_string(i) + "\"\r\n\r\n--b" + std::to_string(i) + "\r\n";
    raw += "Content-Type: text/plain\r\n\r\nInnen Text\r\n";
    for (int i = kDepth - 1; i >= 0; --i) raw += "--b" + std::to_string(i) + "--\r\n";
    ParsedMail mail;
    std::string error;
    ASSERT_TRUE(ParseMail(raw, mail, error)) << error;
    EXPECT_NE(mail.bodyPLAIN.find("Innen Text"), std::string::npos);
    EXPECT_TRUE(mail.attachments.empty());
    std::string bytes;
    EXPECT_FALSE(ExtractAttachment(raw, 0, bytes, error));
}

// A mail's stored text is what its sender wrote as text: a plain part's decoded text itself, with the
// characters the view shows of it (control characters too), and the plain alternative of an HTML
// body. Only where the HTML alone holds the text is it read from the HTML, and then not by the fetch.
TEST(MailMime, TheStoredTextIsTheSendersOwn) {
    const std::string controls = "Zeile\x1a mit \xC2\x85 & <b>\r\nZweite\tZeile\r\n";
    const std::string controlsText = "Zeile\x1a mit \u0085 & <b>\nZweite\tZeile";
    const std::string plain = "Content-Type: text/plain; charset=utf-8\r\n\r\nEigener Text.\r\n";
    const std::string html = "Content-Type: text/html; charset=utf-8\r\n\r\n<p>HTML-<b>Fassung</b></p>\r\n";
    const std::string picture = "Content-Type: image/png\r\nContent-ID: <logo>\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0K\r\n";
    struct Case {
        std::string name;
        std::string type;
        std::string body;
        std::string text;      // ParseMail's
        std::string ownText;   // ParseMailWithOwnText's
        size_t pictures = 0;
    };
    const std::vector<Case> cases = {
        {"plain with control characters", "text/plain; charset=utf-8", controls, controlsText, controlsText},
        {"plain and HTML", "multipart/alternative; boundary=\"a\"", "--a\r\n" + plain + "--a\r\n" + html + "--a--\r\n",
         "Eigener Text.", "Eigener Text."},
        {"HTML and plain", "multipart/alternative; boundary=\"a\"", "--a\r\n" + html + "--a\r\n" + plain + "--a--\r\n",
         "Eigener Text.", "Eigener Text."},
        {"plain and HTML with its picture", "multipart/alternative; boundary=\"a\"",
         "--a\r\n" + plain + "--a\r\nContent-Type: multipart/related; boundary=\"r\"\r\n\r\n--r\r\n"
         "Content-Type: text/html; charset=utf-8\r\n\r\n<p>Mit <img src=\"cid:logo\"> Logo</p>\r\n--r\r\n" + picture + "--r--\r\n--a--\r\n",
         "Eigener Text.", "Eigener Text.", 1},
        {"plain control characters below an alternative", "multipart/mixed; boundary=\"m\"",
         "--m\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n--a\r\n" + plain + "--a\r\n" + html +
         "--a--\r\n--m\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + controls + "--m--\r\n",
         "Eigener Text.\n" + controlsText, "Eigener Text.\n" + controlsText},
        {"HTML alone", "text/html; charset=utf-8", "<p>Nur <b>HTML</b></p>", "Nur HTML", ""},
        {"HTML alone with its picture", "multipart/related; boundary=\"r\"",
         "--r\r\nContent-Type: text/html\r\n\r\n<p>Mit <img src=\"cid:logo\"> Logo</p>\r\n--r\r\n" + picture + "--r--\r\n",
         "Mit Logo", "", 1},
        {"HTML and plain below it", "multipart/mixed; boundary=\"m\"",
         "--m\r\n" + html + "--m\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + controls + "--m--\r\n",
         "HTML-Fassung\n" + controlsText, ""},
        {"plain beside two HTML texts", "multipart/alternative; boundary=\"a\"",
         "--a\r\n" + plain + "--a\r\nContent-Type: multipart/mixed; boundary=\"m\"\r\n\r\n--m\r\n" + html + "--m\r\n" +
         "Content-Type: text/html\r\n\r\n<p>Zweites HTML</p>\r\n--m--\r\n--a--\r\n",
         "HTML-Fassung\nZweites HTML", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string raw = "From: a@b.de\r\nSubject: Text\r\nMIME-Version: 1.0\r\nContent-Type: " + c.type + "\r\n\r\n" + c.body;
        ParsedMail full, own;
        std::string error;
        ASSERT_TRUE(ParseMail(raw, full, error)) << error;
        ASSERT_TRUE(ParseMailWithOwnText(raw, own, error)) << error;
        EXPECT_EQ(full.bodyPLAIN, c.text);
        EXPECT_EQ(own.bodyPLAIN, c.ownText);
        EXPECT_EQ(own.bodyHTML, full.bodyHTML);
        EXPECT_EQ(full.inlineParts.size(), c.pictures);
        EXPECT_EQ(own.inlineParts.size(), c.pictures);
        if (c.ownText.empty()) EXPECT_EQ(MailBodyText(own.bodyHTML, own.bodyPLAIN), HtmlToText(own.bodyHTML));
        else EXPECT_EQ(MailBodyText(own.bodyHTML, own.bodyPLAIN), c.ownText);
    }
    // The view shows the plain part's characters as they are stored.
    ParsedMail mail;
    std::string error;
    ASSERT_TRUE(ParseMail("From: a@b.de\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + controls, mail, error)) << error;
    EXPECT_EQ(mail.bodyHTML, "<pre>" + EscapeHtml(controls) + "</pre>");
}

// Every text a sender wrote reaches the body, in order and once; attachments are only what is one,
// and each is found again at its place in the list; subject, sender and date are read whole.
TEST(MailMime, EveryTextPartReachesTheBodyOnce) {
    for (const ArrivingMail& arriving : ArrivingMails()) {
        SCOPED_TRACE(arriving.subject);
        ParsedMail mail;
        if (!Parsed(arriving.raw, mail)) continue;
        EXPECT_EQ(mail.subject, arriving.subject);
        EXPECT_EQ(mail.fromName, arriving.sender);
        EXPECT_EQ(mail.date, arriving.date);
        // The view shows the texts; the stored text is the sender's own: the HTML's plain alternative
        // where it came with one.
        const std::string shown = HtmlToText(mail.bodyHTML);
        for (const auto& [body, texts] : {std::pair{shown, arriving.texts}, std::pair{mail.bodyPLAIN, OwnTexts(arriving)}}) {
            size_t at = 0;
            for (const std::string& text : texts) {
                const size_t found = body.find(text, at);
                EXPECT_NE(found, std::string::npos) << text << "\n" << body;
                if (found != std::string::npos) at = found + text.size();
                EXPECT_EQ(body.find(text, at), std::string::npos) << "twice: " << text;
            }
        }
        if (!arriving.repeated.empty()) {
            EXPECT_EQ(shown.find(arriving.repeated), std::string::npos);
        }
        std::vector<std::string> names;
        for (const MailAttachmentInfo& attachment : mail.attachments) names.push_back(attachment.name);
        EXPECT_EQ(names, arriving.attachments);
        std::string bytes, error;
        if (!arriving.firstAttachmentBytes.empty()) {
            ASSERT_TRUE(ExtractAttachment(arriving.raw, 0, bytes, error)) << error;
            EXPECT_EQ(bytes, arriving.firstAttachmentBytes);
        }
        EXPECT_FALSE(ExtractAttachment(arriving.raw, names.size(), bytes, error));
    }
}

// The parse workers give what the program's own parse gives, for mails of every kind the corpus holds
// (pictures, attachments, signed, broken, none at all); where the worker is missing or ends at once, the
// program parses every mail itself.
TEST(MailParseWorker, GivesWhatTheOwnParseGivesAndIsStoodInForWhenItFails) {
    std::vector<std::string> names;
    const std::vector<FetchedMail> mails = CorpusMails(names);
    ASSERT_GT(mails.size(), 10u);
    const std::vector<FetchedMail> own = ParsedHere(mails);
    EXPECT_FALSE(own.back().parsed);

    const std::string worker = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../run/bin/mailparse").string();
    ASSERT_TRUE(std::filesystem::exists(worker));
    for (const auto& [program, answered] : {std::pair{worker, mails.size()}, {std::string("/bin/true"), size_t(0)},
                                            {std::string("/gibt/es/nicht/mailparse"), size_t(0)}}) {
        SCOPED_TRACE(program);
        SetMailParseWorker(program);
        std::vector<FetchedMail> parsed = mails;
        EXPECT_EQ(ParseFetchedMails(parsed), answered);
        ExpectParsedAsHere(parsed, own, names);
    }
    SetMailParseWorker(worker);
}

// A worker that never answers, or announces a field beyond anything the batch can give, costs the
// fetch at most the batch's deadline: it is killed and reaped, and the program parses every mail of
// the batch itself. Among the mails one of 4 MiB, more than the connection holds: a worker that does
// not read is waited for by that deadline, too.
TEST(MailParseWorker, AWorkerThatHangsOrAnswersBeyondTheBatchIsKilledAndTheBatchParsedHere) {
    std::vector<std::string> names;
    std::vector<FetchedMail> mails = CorpusMails(names);
    std::string big = "From: A <a@b.c>\r\nSubject: groß\r\n\r\n";
    while (big.size() < (size_t(4) << 20)) big += std::string(76, 'x') + "\r\n";
    mails.emplace_back().message.raw = big;
    names.push_back("4 MiB");
    const std::vector<FetchedMail> own = ParsedHere(mails);
    FakeParseWorkers fakes;
    const struct {
        const char* how;
        int64_t deadlineMs;   // time for the worker to start on a busy machine; an answer beyond the bounds is not waited for
    } cases[] = {{"silent", 2000}, {"reading", 2000}, {"oversized", 100 * kWaitBoundMs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        fakes.Use(c.how);
        SetMailParseDeadline({c.deadlineMs, 0});
        std::vector<FetchedMail> parsed = mails;
        size_t answered = 1;
        CallWithin("the parse of the batch", [&] { answered = ParseFetchedMails(parsed); }, [&] { fakes.Kill(c.how); });
        EXPECT_EQ(answered, 0u);
        ExpectParsedAsHere(parsed, own, names);
        EXPECT_NE(fakes.Started(c.how), 0);
        EXPECT_TRUE(fakes.Gone(c.how));
    }
}

// The sync's stop does not wait for a worker's deadline: the workers running are killed, and their
// batches parsed by the program.
TEST(MailParseWorker, EndingTheWorkersEndsTheirWaitAtOnce) {
    std::vector<std::string> names;
    const std::vector<FetchedMail> mails = CorpusMails(names);
    const std::vector<FetchedMail> own = ParsedHere(mails);
    FakeParseWorkers fakes;
    fakes.Use("reading");
    SetMailParseDeadline({100 * kWaitBoundMs, 0});
    std::vector<FetchedMail> parsed = mails;
    std::atomic<bool> done{false};
    std::thread fetch([&] {
        ParseFetchedMails(parsed);
        done = true;
    });
    WaitUntilPolling("the worker's start", [&] { return fakes.Started("reading") != 0; });
    EndMailParseWorkers();
    const bool ended = WaitUntilPolling("the end of the parse", [&] { return done.load(); });
    if (!ended) fakes.Kill("reading");
    fetch.join();
    ExpectParsedAsHere(parsed, own, names);
    EXPECT_TRUE(fakes.Gone("reading"));
}
