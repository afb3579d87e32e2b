// The compose window against the local servers: what the SMTP server receives, the copy in Sent, the
// archive copies, the answered flag; the checks before sending; the editor with the account's template.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../support/file_bytes.h"
#include "../support/gui_input.h"
#include "../support/gui_wait.h"
#include "../support/modal_steps.h"
#include "../support/scripted_responder.h"
#include "../support/window_owner.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_address_choosers.h"
#include "core/numbers/gadgets_mail_compose.h"
#include "core/numbers/gadgets_mail_settings.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "mail/compose.h"
#include "mail/mail.h"
#include "mail/popups.h"
#include "mail_sync_fixture.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_qt.h"
#include "platform/gui/gui_menu.h"
#include "platform/webview/webview.h"
#include "widgets/autocomplete.h"
#include "widgets/select_gadget.h"

namespace {

namespace fs = std::filesystem;

// Holds what is easily spoiled on the way into the editor: double quotes, a backslash, letters
// outside ASCII, the reply marker as an HTML comment, and a line feed that is the only blank
// between "freundlichen" and "Grüßen".
const std::string kTemplate =
    "<p>\"Zitat\" C:\\Pfad ä €</p>\n<!-- ORVANE_HTML_REPLY -->\n<p>Mit freundlichen\nGrüßen</p>";

std::string SmtpOut() { return MailEnvDir() + "/smtp-out"; }
// Counts the .eml files, so the .json beside each is not counted twice. The number also names the
// newest message: with 5 received, LastReceived reads 5.eml. With the error code given, a folder
// that cannot be opened counts as 0 instead of throwing.
int ReceivedCount() {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(SmtpOut(), ec))
        if (entry.path().extension() == ".eml") ++n;
    return n;
}
// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
// The body of the first part with that content type, its transfer encoding undone (quoted-printable or
// none), and the charset its header names; read straight from the bytes, without the MIME parser.
std::string PartBody(const std::string& raw, const std::string& type, std::string& charset) {
    const size_t header = raw.find("Content-Type: " + type);
    if (header == std::string::npos) return "";
    const size_t bodyStart = raw.find("\r\n\r\n", header);
    const std::string headers = raw.substr(header, bodyStart - header);
    const size_t label = headers.find("charset=");
    // The 8 skips "charset=" and the value ends at the next semicolon or carriage return:
    // "charset=utf-8\r" gives "utf-8". Without a charset label the caller gets an empty string,
    // not what was in the variable before.
    charset = label == std::string::npos ? "" : headers.substr(label + 8, headers.find_first_of(";\r", label) - label - 8);
    // The line break before a boundary belongs to the boundary, so the body stops in front of it.
    // When no boundary follows, as in a mail of one part, the body runs to the end.
    size_t end = raw.find("\r\n--", bodyStart + 4);
    std::string body = raw.substr(bodyStart + 4, end == std::string::npos ? std::string::npos : end - bodyStart - 4);
    if (headers.find("quoted-printable") == std::string::npos) return body;
    std::string decoded;
    // Undoes quoted-printable byte by byte, not letter by letter: "=C3=BC" becomes the two bytes
    // C3 and BC, which are "ü" in UTF-8. An equals sign too close to the end to have two digits
    // after it is dropped.
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '=') {
            decoded += body[i];
        } else if (body.compare(i + 1, 2, "\r\n") == 0) {
            // Together with the loop's own step this passes over the equals sign, the carriage
            // return and the line feed, so the broken line is joined again with nothing in
            // between.
            i += 2;   // soft line break
        } else if (i + 2 < body.size()) {
            decoded += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return decoded;
}
// The header lines, each starting after a line feed.
std::string HeaderBlock(const std::string& raw) { return "\n" + raw.substr(0, raw.find("\r\n\r\n") + 2); }

}  // namespace

// Sets up an account, address list, archive and temporary folder for writing a mail, and drives
// the compose window through posted events. Much of the program's state here is global: SetUp
// keeps the old paths and TearDown puts them back, and a test must let the window's events be
// handled by Pump, since posting alone does nothing.
class MailCompose : public MailSyncDatabase {
protected:
    void SetUp() override {
        MailSyncDatabase::SetUp();
        // A failed ASSERT in the base's SetUp returns only from that function, so the rest here
        // must be stopped separately, or it would work on an account that was never made.
        if (HasFatalFailure()) return;
        // The process ID in the name keeps two test runs at the same time out of each other's
        // files.
        work_ = fs::temp_directory_path() / ("orvane-compose-test-" + std::to_string(getpid()));
        fs::create_directories(work_);
        templateFile_ = (work_ / "vorlage.html").string();
        WriteBytes(templateFile_, kTemplate);
        // The archive holds two documents named "Angebot.pdf" with their own bytes.
        oldArchiv_ = gArchivPfad;
        // Set before the offers are filed, so that their copies go into the test's archive and not
        // into the one configured before.
        gArchivPfad = (work_ / "Archiv").string() + "/";
        offerBytes_ = {"%PDF erstes Angebot", "%PDF zweites Angebot, andere Bytes"};
        // Each offer gets a source folder of its own, "1" and "2", because two files named
        // "Angebot.pdf" cannot lie in one folder. Same names with different bytes show whether the
        // right file was attached.
        for (size_t i = 0; i < 2; ++i) offers_[i] = FileOffer(i + 1, offerBytes_[i]);
        ASSERT_GT(offers_[0], 0);
        ASSERT_GT(offers_[1], 0);
        fs::create_directories(work_ / "drop");
        droppedFile_ = (work_ / "drop" / "Plan ü.txt").string();
        // The umlaut in the name tests the encoding of attachment names, and the Windows line ends
        // test that the file's bytes arrive without any being changed.
        WriteBytes(droppedFile_, "Plan\r\nZeile zwei\r\n");
        // Anna and Bob are in the address list, so sending to them files an archive copy under 11
        // and 12. Carl, used in some tests, is left out and gets no such copy.
        AddPerson(11, "Albers", "Anna", "anna@example.org");
        AddPerson(12, "Bauer", "", "bob@example.org");
        UseSmtp(10025, false);
        oldBinDir_ = gBinDir;
        gBinDir = std::string(ORVANE_SOURCE_DIR) + "/resources/bin/";
        BuildPopup(ComposeAttachmentsPopup());
        // A temporary folder of the test's own: another run's mail folders in /tmp are none of its business.
        oldTempDir_ = gTempDir;
        gTempDir = (work_ / "lauf").string() + "/";
        fs::create_directories(gTempDir);
        // The sending tests compare with this set afterwards, so a work folder that a send leaves
        // behind is noticed, whether the send succeeded or was refused.
        foldersBefore_ = MailWorkFolders();
        // The editor page loads slowly on a busy machine; a test of its limit sets it back.
        gMailEditorTimeoutMs = 60000;
    }
    void TearDown() override {
        gMailEditorTimeoutMs = MAIL_EDITOR_TIMEOUT_MS;
        if (gMailComposeWindow != 0) {
            gui::ClearUserChanges(gMailComposeWindow);   // what a test typed goes without the question
            // The window is closed by its own event, so its handler cleans up as it does for the
            // user. This comes before the paths are put back and the files removed, while what the
            // window uses is still there.
            gui::PostEvent(gui::EVENT_CLOSE_WINDOW, gMailComposeWindow, 0);
            Pump("the compose window to close", [] { return gMailComposeWindow == 0; });
        }
        // These globals outlive the test. A recipient, quote or reply UID left by a test that
        // stopped early would otherwise be taken over by the next window.
        gMailAttachmentList.clear();
        gMailComposeTo.clear();
        gMailComposeSubject.clear();
        gMailComposeQuote.clear();
        gMailComposeReplyUID = 0;
        gMailComposeReplyFolder.clear();
        gBinDir = oldBinDir_;
        gArchivPfad = oldArchiv_;
        gTempDir = oldTempDir_;
        // Removed only after the globals point elsewhere again, so no path in use names a deleted
        // folder.
        fs::remove_all(work_);
        MailSyncDatabase::TearDown();
    }

    // Adds the person to the list in memory only, not to the database; recipients are matched
    // against this list.
    static void AddPerson(int64_t id, const std::string& name, const std::string& vorname, const std::string& email) {
        AdresseData a;
        a.ID = id;
        a.name = name;
        a.vorname = vorname;
        a.email = email;
        gAdressList.push_back(a);
    }
    // Writes the server settings to the account's row and reads the accounts again, so the list in
    // memory has them too. With ssl the connection is encrypted from the start, without it SMTPTLS
    // is set instead. The two passwords are separate so that a test can make the sending fail or
    // just the copy to "Sent".
    void UseSmtp(int port, bool ssl, const std::string& smtpPass = "secret", const std::string& imapPass = "secret") {
        ASSERT_TRUE(DB_Update(gDB,
                              "UPDATE mail_accounts SET useSMTP=1, SMTPHost='localhost', SMTPUser='testuser', SMTPPass=?, "
                              "SMTPPort=?, SMTPSSL=?, SMTPTLS=?, SMTPDisplayName='Büro Test', copy2imap=1, "
                              "altOutBoxName='Sent', HTMLTemplateFile=?, pass=? WHERE ID=?;",
                              {smtpPass, port, ssl ? 1 : 0, ssl ? 0 : 1, templateFile_, imapPass, accountID_}))
            << DB_ErrorText();
        LoadMailAccountList(1);
    }

    // The main loop's part for the compose window: its events go to its handler.
    // Hands the window its events until ready holds (by default: until what was posted is handled; a
    // send runs inside the handler of its click), at most kWaitBoundMs.
    static void Pump(const std::string& what, const std::function<bool()>& ready = [] { return !gui::HasPendingEvent(); }) {
        // Events of other windows are taken from the queue but not handled here. Once the compose
        // window has closed its number is 0, so events still queued for it reach no handler
        // either.
        WaitUntilHandling(what, ready, [](int kind) {
            if (gMailComposeWindow != 0 && gui::EventWindow() == gMailComposeWindow) HandleMailComposeEvent(kind);
        });
    }
    // Typed into the recipients as the user does, until the suggestion list shows; the field's record,
    // nullptr when it has none.
    static const AutocompleteData* TypeRecipients(const QString& text) {
        const AutocompleteData* to = Autocomplete_Find(GAD_COMPOSE_TO);
        // Without a record there is no list to wait for; the caller asserts on the pointer and
        // fails at once instead of waiting for the bound.
        if (!to) return nullptr;
        gui::SetActiveGadget(GAD_COMPOSE_TO);
        // The change of focus is handled before the first key, so the keys meet a field that
        // already knows it is being edited.
        Pump("the focus to be handled");
        TypeIntoFocusWindow(text);
        // Waits for an empty queue as well as for the list, so that no key of the text is still to
        // come when the test goes on.
        Pump("the suggestion list", [to] { return to->popupWindow != 0 && !gui::HasPendingEvent(); });
        return to;
    }
    // Gives 0 for an empty archive, where MAX alone would give NULL. A test takes it before
    // sending and then looks only at documents with a higher ID.
    int64_t LastDocumentID() { return CountRows("SELECT IFNULL(MAX(ID), 0) FROM Dok_Archiv;"); }
    // Files "Angebot.pdf" with these bytes in the archive; its ID.
    int64_t FileOffer(size_t folder, const std::string& bytes) {
        const fs::path source = work_ / std::to_string(folder) / "Angebot.pdf";
        fs::create_directories(source.parent_path());
        WriteBytes(source.string(), bytes);
        return ImportDokument(source.string(), 0, 0, 0, 0, 0, 0);
    }
    // The first attachment row deleted through the list's popup, as the user does.
    static void DeleteFirstAttachmentRow() {
        // The menu event names no row, so the selection must be set first to tell the handler
        // which one is meant.
        gui::SetGadgetState(GAD_COMPOSE_ATTACHMENTS, 0);
        gui::PostEvent(gui::EVENT_MENU, gMailComposeWindow, MENU_ANHANG_LOESCHEN);
        Pump("the row's deletion");
    }
    // Only queues the click. The send happens when Pump hands the event to the window, which lets
    // a test queue more events before it.
    void ClickSend() { gui::PostEvent(gui::EVENT_GADGET, gMailComposeWindow, GAD_COMPOSE_SEND, gui::ET_LEFT_CLICK); }

    // Opens the window with the template in the editor and the three test attachments.
    void OpenFilled(const std::string& to, const std::string& cc, const std::string& bcc, const std::string& subject) {
        ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
        ASSERT_TRUE(webview::HasView(gMailComposeWindow));
        // Loaded at once, because the window's own loading comes about two seconds after opening
        // and the mail would be sent without the template's text.
        LoadMailTemplate(accountID_);
        gui::SetGadgetText(GAD_COMPOSE_TO, to);
        gui::SetGadgetText(GAD_COMPOSE_CC, cc);
        gui::SetGadgetText(GAD_COMPOSE_BCC, bcc);
        gui::SetGadgetText(GAD_COMPOSE_SUBJECT, subject);
        // The order here is the order of the attachments in the mail: first offer, second offer,
        // dropped file. Tests compare them by index.
        AddMailAttachmentDokument(offers_[0]);
        AddMailAttachmentDokument(offers_[1]);
        AddMailAttachmentFiles(droppedFile_ + "\n");
        // Three rows also show that the line feed ending the file list does not make an empty
        // attachment.
        ASSERT_EQ(gui::CountGadgetItems(GAD_COMPOSE_ATTACHMENTS), 3);
    }
    // Reads the newest message, with ".eml" for the mail or ".json" for the envelope. Call it only
    // after checking that ReceivedCount has grown, or it returns the message of an earlier send.
    std::string LastReceived(const std::string& ext) { return ReadBytes(SmtpOut() + "/" + std::to_string(ReceivedCount()) + ext); }

    // Reads the folder from the server itself, so flags and copies are checked where they count
    // and not in the program's cache. Without a connection the result is empty, and the caller's
    // check for a message fails.
    static std::vector<maillib::ImapMessage> Fetch(const std::string& folder) {
        std::vector<maillib::ImapMessage> messages;
        std::string error;
        if (maillib::ImapConnection imap = Server(folder)) {
            std::vector<int64_t> uids;
            EXPECT_TRUE(maillib::ImapSearchUids(*imap, "ALL", uids, error)) << error;
            EXPECT_TRUE(maillib::ImapFetchMessages(*imap, uids, 50, [&](maillib::ImapMessage& m) { messages.push_back(m); }, error))
                << error;
            maillib::ImapLogout(*imap);
        }
        return messages;
    }

    fs::path work_;
    std::string templateFile_;
    std::string droppedFile_;
    std::string oldBinDir_;
    std::string oldTempDir_;
    std::string oldArchiv_;
    std::set<std::string> foldersBefore_;
    // IDs of the two offers in the order they were filed. The second is the newest document after
    // SetUp, so ArchivedAfter(offers_[1]) gives what a test's send has added.
    int64_t offers_[2] = {};
    std::vector<std::string> offerBytes_;
};

TEST_F(MailCompose, SendsToEveryRecipientOnceWithCopiesInSentAndArchives) {
    for (const bool implicitTls : {false, true}) {
        SCOPED_TRACE(implicitTls ? "10465" : "10025");
        // Taken anew in each pass, since the first pass leaves two archive copies that the second
        // must not count as its own.
        const int64_t filedBefore = LastDocumentID();
        UseSmtp(implicitTls ? 10465 : 10025, implicitTls);
        OpenFilled("anna@example.org", "bob@example.org;", "carl@example.net", "Grüße €");
        // Taken just before the click, because the server's folder keeps the messages of earlier
        // tests and only the difference says something.
        const int before = ReceivedCount();
        ClickSend();
        Pump("the send");
        ASSERT_EQ(gMailComposeWindow, 0);
        ASSERT_EQ(ReceivedCount(), before + 1);

        const std::string envelope = LastReceived(".json");
        // Searched with the quotes around them, so a longer address that contains one does not
        // count. Exactly one hit each means that no recipient was passed to the server twice,
        // whichever of the three fields named it.
        for (const char* address : {"\"anna@example.org\"", "\"bob@example.org\"", "\"carl@example.net\""})
            EXPECT_EQ(Occurrences(envelope, address), 1) << envelope;
        EXPECT_NE(envelope.find("\"mail_from\": \"testuser\""), std::string::npos) << envelope;

        const std::string raw = LastReceived(".eml");
        const std::string headers = HeaderBlock(raw);
        // The name comes from the address list, not from what was typed. It stands in quotes
        // because a comma in a bare name would separate two recipients.
        EXPECT_NE(headers.find("\"Albers, Anna\" <anna@example.org>"), std::string::npos) << headers;
        EXPECT_NE(headers.find("bob@example.org"), std::string::npos);
        // The whole mail is searched, not only its headers: a blind copy's address may appear in
        // the envelope but nowhere in what the others receive.
        EXPECT_EQ(raw.find("carl@example.net"), std::string::npos);
        EXPECT_EQ(headers.find("\nBcc:"), std::string::npos);
        EXPECT_NE(headers.find("\nDate: "), std::string::npos);
        EXPECT_NE(headers.find("\nMessage-Id: <"), std::string::npos) << headers;
        maillib::ParsedMail parsed;
        std::string error;
        ASSERT_TRUE(maillib::ParseMail(raw, parsed, error)) << error;
        EXPECT_EQ(parsed.subject, "Grüße €");
        EXPECT_EQ(parsed.fromAddress, "testuser");
        EXPECT_EQ(parsed.fromName, "Büro Test");
        EXPECT_NE(parsed.bodyHTML.find("C:\\Pfad ä €"), std::string::npos) << parsed.bodyHTML;
        ASSERT_EQ(parsed.attachments.size(), 3u);
        // The first two attachments have the same name, so only their bytes show that both
        // documents were sent and that neither was sent twice.
        const std::string expected[] = {offerBytes_[0], offerBytes_[1], ReadBytes(droppedFile_)};
        const char* names[] = {"Angebot.pdf", "Angebot.pdf", "Plan ü.txt"};
        for (size_t i = 0; i < 3; ++i) {
            std::string bytes;
            EXPECT_EQ(parsed.attachments[i].name, names[i]);
            ASSERT_TRUE(maillib::ExtractAttachment(raw, i, bytes, error)) << error;
            EXPECT_EQ(bytes, expected[i]) << i;
        }

        // The sent folder holds the same bytes, read.
        const size_t idStart = headers.find("Message-Id: <") + 12;
        // The start was moved past the 12 characters of "Message-Id: ", so the ID is cut out with
        // both angle brackets. It finds this pass's copy among the mails already in "Sent".
        const std::string messageId = headers.substr(idStart, headers.find('>', idStart) - idStart + 1);
        const maillib::ImapMessage* copy = nullptr;
        // Kept in a variable of its own because copy points into it; looping over the call's
        // result directly would leave the pointer dangling after the loop.
        std::vector<maillib::ImapMessage> sent = Fetch("Sent");
        for (const maillib::ImapMessage& m : sent)
            if (m.raw.find(messageId) != std::string::npos) copy = &m;
        ASSERT_NE(copy, nullptr) << messageId;
        EXPECT_EQ(copy->raw, raw);
        // The flag says the mail was read, so the user's own mail does not show up as new in
        // "Sent".
        EXPECT_NE(std::find(copy->flags.begin(), copy->flags.end(), "\\Seen"), copy->flags.end());

        const std::vector<ArchivedDocument> imports = ArchivedAfter(filedBefore);
        // Three recipients but two copies: Carl has no entry in the address list under which his
        // could be filed.
        ASSERT_EQ(imports.size(), 2u);
        EXPECT_EQ(imports[0].adrID, 11);
        EXPECT_EQ(imports[1].adrID, 12);
        for (const ArchivedDocument& record : imports) {
            EXPECT_EQ(record.name, "Grüße €.eml");
            EXPECT_EQ(record.bytes, raw);
        }
        EXPECT_TRUE(gMailAttachmentList.empty());
        EXPECT_EQ(MailWorkFolders(), foldersBefore_);
    }
}

// German text with nothing outside Latin-1 (where the writer once picked ISO-8859-1 and labelled it
// UTF-8): the server receives the typed bytes in UTF-8, labelled so, and the Sent copy is the same.
TEST_F(MailCompose, GermanTextArrivesAsTypedInUtf8) {
    // The account gets no template file, so the body below comes from the text set into the
    // editor.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET HTMLTemplateFile='' WHERE ID=?;", {accountID_}));
    LoadMailAccountList(1);
    AddPerson(13, "Müller", "Jürgen", "juergen@example.org");
    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    const std::string typed = "<p>schöne Grüße aus Köln, Ä Ö Ü ß</p>";
    SetEditorHtml(typed);
    gui::SetGadgetText(GAD_COMPOSE_TO, "juergen@example.org");
    gui::SetGadgetText(GAD_COMPOSE_SUBJECT, "Grüße");
    // Clears the box for the archive copies; this test is about the sent bytes and the copy in
    // "Sent".
    gui::SetGadgetState(GAD_COMPOSE_COPY, 0);
    AddMailAttachmentFiles(droppedFile_);
    const int before = ReceivedCount();
    ClickSend();
    Pump("the send");
    ASSERT_EQ(ReceivedCount(), before + 1);
    const std::string raw = LastReceived(".eml");

    std::string charset;
    // Read without the mail parser, since a parser that guesses the charset could hide a wrong
    // label. The bytes are compared as they were sent, with just the transfer encoding undone.
    const std::string body = PartBody(raw, "text/html", charset);
    // Put into lower case because charset names may be written either way, as "UTF-8" or "utf-8".
    EXPECT_EQ(LowerText(charset), "utf-8") << raw;
    EXPECT_NE(body.find("schöne Grüße aus Köln, Ä Ö Ü ß"), std::string::npos) << body;
    EXPECT_EQ(LowerText(raw).find("iso-8859"), std::string::npos) << HeaderBlock(raw);
    maillib::ParsedMail parsed;
    std::string error;
    ASSERT_TRUE(maillib::ParseMail(raw, parsed, error)) << error;
    EXPECT_EQ(parsed.subject, "Grüße");
    EXPECT_NE(parsed.bodyHTML.find("schöne Grüße aus Köln"), std::string::npos) << parsed.bodyHTML;
    ASSERT_EQ(parsed.attachments.size(), 1u);
    EXPECT_EQ(parsed.attachments[0].name, "Plan ü.txt");
    bool inSent = false;
    // Compares every byte: a copy built a second time would differ, for instance in its boundaries
    // or its ID.
    for (const maillib::ImapMessage& m : Fetch("Sent")) inSent = inSent || m.raw == raw;
    EXPECT_TRUE(inSent);
}

// Refuses the mail once at the login and once at the certificate, and checks after each that the
// window, its recipient and its attachments are still there, so the user can try again without
// writing anything anew.
TEST_F(MailCompose, SmtpRefusalKeepsEverything) {
    struct Case {
        const char* what;
        const char* caFile;
        const char* password;
    } cases[] = {{"falsches Passwort", "", "falsch"}, {"fremde CA", "/tls/other-ca.crt", "secret"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseSmtp(10025, false, c.password);
        std::unique_ptr<ScopedEnv> ca;
        // Held by the pointer until the end of the pass, so the other certificate authority is in
        // force during the send. The first case names no file and leaves the setting alone.
        if (*c.caFile) ca = std::make_unique<ScopedEnv>("ORVANE_MAIL_CA_FILE", MailEnvDir() + c.caFile);
        // Filled just once: the first refusal leaves the window open, so the second case sends the
        // very same mail again. That also proves that the first attempt did not spoil it.
        if (gMailComposeWindow == 0) OpenFilled("anna@example.org", "", "", "Betreff");
        const int before = ReceivedCount();
        {
            ScriptedResponder responder;
            responder.ExpectMessage("Mail Fehler", "Die E-Mail konnte nicht versandt werden!", gui::ID_OK);
            ClickSend();
            Pump("the refused send");
        }
        EXPECT_EQ(ReceivedCount(), before);
        ASSERT_NE(gMailComposeWindow, 0);
        EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_TO), "anna@example.org");
        EXPECT_EQ(gMailAttachmentList.size(), 3u);
        // The button must be usable again after a failure, or the mail that was kept could not be
        // sent.
        EXPECT_FALSE(gui::IsGadgetDisabled(GAD_COMPOSE_SEND));
        // Archive copies belong to mails that went out. The newest document must still be the
        // second offer from SetUp.
        EXPECT_TRUE(ArchivedAfter(offers_[1]).empty());
        EXPECT_EQ(MailWorkFolders(), foldersBefore_);
    }
}

TEST_F(MailCompose, FailedSentCopyStillWritesArchiveCopies) {
    // The right password for SMTP and a wrong one for IMAP: the mail itself goes out and just the
    // copy to "Sent" fails.
    UseSmtp(10025, false, "secret", "falsch");
    OpenFilled("anna@example.org", "", "", "Ohne Ausgang");
    const int before = ReceivedCount();
    {
        ScriptedResponder responder;
        responder.ExpectMessage("IMAP Fehler", "Die E-Mail wurde versandt", gui::ID_OK);
        ClickSend();
        Pump("the send");
    }
    EXPECT_EQ(ReceivedCount(), before + 1);
    const std::vector<ArchivedDocument> imports = ArchivedAfter(offers_[1]);
    // The failed copy must not stop the steps after it: Anna's archive copy is written, and the
    // window closes because the mail has been sent and must not be sent again.
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].adrID, 11);
    EXPECT_EQ(gMailComposeWindow, 0);
}

TEST_F(MailCompose, ReplyQuoteIsEscapedAtTheMarkerAndTheMailAnswered) {
    const std::vector<int64_t> inbox = Search("INBOX", "ALL");
    ASSERT_FALSE(inbox.empty());
    // One character of each kind that HTML would take differently: a tag, an ampersand and a line
    // feed. They must arrive as text, not as bold type or a lost line.
    gMailComposeQuote = "a <b>x</b> & y\nz";
    // No reply folder is given here, and the flag is looked for in INBOX, from which the UID was
    // taken.
    gMailComposeReplyUID = inbox.front();
    OpenFilled("anna@example.org", "", "", "Re: Frage");
    const int before = ReceivedCount();
    ClickSend();
    Pump("the send");
    ASSERT_EQ(ReceivedCount(), before + 1);
    maillib::ParsedMail parsed;
    std::string error;
    ASSERT_TRUE(maillib::ParseMail(LastReceived(".eml"), parsed, error)) << error;
    // In the quote "<" becomes "&lt;", "&" becomes "&amp;" and the line feed "<br/>". Had the
    // ampersand been replaced after the brackets, "&lt;" would have turned into "&amp;lt;" and
    // this text would not be found.
    EXPECT_NE(parsed.bodyHTML.find("Ursprüngliche Nachricht: <br/>a &lt;b&gt;x&lt;/b&gt; &amp; y<br/>z"), std::string::npos)
        << parsed.bodyHTML;
    EXPECT_EQ(parsed.bodyHTML.find("ORVANE_HTML_REPLY"), std::string::npos);

    bool answered = false;
    for (const maillib::ImapMessage& m : Fetch("INBOX"))
        if (m.uid == inbox.front())
            answered = std::find(m.flags.begin(), m.flags.end(), "\\Answered") != m.flags.end();
    EXPECT_TRUE(answered);
    if (maillib::ImapConnection imap = Server("INBOX", false)) {   // leave the seeded mail as it was
        maillib::ImapStoreFlag(*imap, inbox.front(), "\\Answered", false, error);
        maillib::ImapLogout(*imap);
    }
}

// "Antworten" on a mail of "Kunden", then the page on INBOX, whose mails have the same UIDs: the flag
// goes to the answered mail in "Kunden".
TEST_F(MailCompose, TheAnsweredFlagGoesToTheRepliedMailsOwnFolder) {
    if (Search("Kunden", "ALL").empty()) Append("Kunden", "From: kunde@example.org\r\nSubject: Frage\r\n\r\nText\r\n");
    const std::vector<int64_t> inbox = Search("INBOX", "ALL");
    SyncPage("Kunden");
    MailData replied;
    // Needs a UID that both folders have. With a UID known only in "Kunden", a flag sent to the
    // wrong folder would hit nothing and the mistake would stay unseen.
    for (const MailData& mail : Account().mails)
        if (std::find(inbox.begin(), inbox.end(), mail.UID) != inbox.end()) replied = mail;
    ASSERT_GT(replied.UID, 0) << "a mail in Kunden whose UID INBOX has too";
    ASSERT_EQ(replied.accountFolder, "Kunden");
    gMailComposeReplyUID = replied.UID;
    // Remembered at the time of answering, as the folder shown may change before the mail is sent;
    // the next step does just that.
    gMailComposeReplyFolder = replied.accountFolder;
    SyncPage();   // the page shows INBOX now
    ASSERT_EQ(gCurrentMailFolder, "INBOX");
    auto answered = [](const std::string& folder, int64_t uid) {
        for (const maillib::ImapMessage& m : Fetch(folder))
            if (m.uid == uid) return std::find(m.flags.begin(), m.flags.end(), "\\Answered") != m.flags.end();
        return false;
    };
    auto clearFlags = [&replied] {
        for (const char* folder : {"Kunden", "INBOX"})
            if (maillib::ImapConnection imap = Server(folder, false)) {
                std::string error;
                maillib::ImapStoreFlag(*imap, replied.UID, "\\Answered", false, error);
                maillib::ImapLogout(*imap);
            }
    };
    // Cleared before the send too, since a flag left by an interrupted run would make the first
    // check pass without the program having done anything.
    clearFlags();

    OpenFilled("kunde@example.org", "", "", "Re: Frage");
    const int before = ReceivedCount();
    ClickSend();
    Pump("the send");
    ASSERT_EQ(ReceivedCount(), before + 1);
    EXPECT_TRUE(answered("Kunden", replied.UID));
    // The INBOX mail with the same UID is the one that would be flagged if the send went by the
    // folder shown now.
    EXPECT_FALSE(answered("INBOX", replied.UID));
    clearFlags();   // as they were, for the next run
}

// "Antworten" or "Weiterleiten" on mail B while a mail is being written opens nothing: that window comes
// to the front with a hint, and the server gets that mail as it was written, with its own quote and
// recipient and nothing of B; only the mail it answers is flagged answered.
TEST_F(MailCompose, ASecondReplyOrForwardChangesNothingOfTheMailBeingWritten) {
    SyncPage();
    MailData a, b;   // a plain text from bob, an HTML-only offer from the shop
    for (const MailData& mail : Account().mails) {
        if (mail.subject == "Plain text only") a = mail;
        if (mail.subject == "Ihr Angebot – 99 €") b = mail;
    }
    // The two mails are found by their subjects; a UID of 0 means the server does not have the
    // expected mails, and the cases below would prove nothing.
    ASSERT_GT(a.UID, 0);
    ASSERT_GT(b.UID, 0);
    ASSERT_EQ(a.from_email, "bob@example.org");
    const auto answered = [](int64_t uid) {
        for (const maillib::ImapMessage& m : Fetch("INBOX"))
            if (m.uid == uid) return std::find(m.flags.begin(), m.flags.end(), "\\Answered") != m.flags.end();
        return false;
    };
    const auto clearAnswered = [&a, &b] {   // the seeded mails as they were, for the next case and run
        if (maillib::ImapConnection imap = Server("INBOX", false)) {
            std::string error;
            for (int64_t uid : {a.UID, b.UID}) maillib::ImapStoreFlag(*imap, uid, "\\Answered", false, error);
            maillib::ImapLogout(*imap);
        }
    };
    clearAnswered();
    // The list the user picks B in has the focus then.
    const int mailList = gui::OpenWindow(gui::ANY, 0, 0, 400, 300, "E-Mails", gui::WF_TITLEBAR);

    struct Case {
        const char* what;
        bool replyToA;   // else a new mail to carl
        int second;
    } cases[] = {
        {"Antworten während einer Antwort", true, MENU_MAIL_ANTWORTEN},
        {"Weiterleiten während einer Antwort", true, MENU_MAIL_WEITERLEITEN},
        {"Antworten während einer neuen E-Mail", false, MENU_MAIL_ANTWORTEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.replyToA) {
            ASSERT_EQ(RunMailPopupItem(MENU_MAIL_ANTWORTEN, accountID_, a.UID), 1);
        } else {
            ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
            gui::SetGadgetText(GAD_COMPOSE_TO, "carl@example.net");
            gui::SetGadgetText(GAD_COMPOSE_SUBJECT, "Neuigkeiten");
        }
        const int window = gMailComposeWindow;
        ASSERT_NE(window, 0);
        ASSERT_TRUE(webview::HasView(window));
        // The template brings the marker at which the quote of A is put in. Loading it here also
        // spares the wait for the window's own delayed loading.
        LoadMailTemplate(accountID_);   // with the reply marker
        const std::string to = c.replyToA ? "bob@example.org" : "carl@example.net";
        const std::string subject = c.replyToA ? "Re: Plain text only" : "Neuigkeiten";
        ASSERT_EQ(gui::GetGadgetText(GAD_COMPOSE_TO), to);
        ASSERT_EQ(gui::GetGadgetText(GAD_COMPOSE_SUBJECT), subject);

        // Takes the focus away from the compose window, so that finding it active afterwards shows
        // it was brought to the front and had not simply stayed there.
        gui::SetActiveWindow(mailList);
        {
            ScriptedResponder responder;
            responder.ExpectMessage("Hinweis", "Es wird bereits eine E-Mail geschrieben.", gui::ID_OK);
            // The expected result is 1 although nothing new opens, so it cannot tell whether a
            // window came up; OpenMailComposeWindow itself gives 0 in that case. The window's
            // number and fields are checked instead.
            EXPECT_EQ(RunMailPopupItem(c.second, accountID_, b.UID), 1);
        }
        // The same number as before means that the window was neither closed nor replaced by
        // another.
        EXPECT_EQ(gMailComposeWindow, window);
        EXPECT_EQ(gui::GetActiveWindow(), window);
        EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_TO), to);
        EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_SUBJECT), subject);

        const int before = ReceivedCount();
        ClickSend();
        Pump("the send");
        ASSERT_EQ(ReceivedCount(), before + 1);
        EXPECT_EQ(gMailComposeWindow, 0);
        const std::string envelope = LastReceived(".json");
        EXPECT_NE(envelope.find("\"" + to + "\""), std::string::npos) << envelope;
        // B's sender must not even be in the envelope, where a recipient taken over by mistake
        // would show without appearing in the mail's headers.
        EXPECT_EQ(envelope.find(b.from_email), std::string::npos) << envelope;
        maillib::ParsedMail parsed;
        std::string error;
        ASSERT_TRUE(maillib::ParseMail(LastReceived(".eml"), parsed, error)) << error;
        EXPECT_EQ(parsed.subject, subject);
        // Both sides are truth values: the text of A must be there in a reply and must be missing
        // in the new mail to Carl, so one line serves all cases.
        EXPECT_EQ(parsed.bodyHTML.find("Just a plain text line.<br/>Second line.") != std::string::npos, c.replyToA)
            << parsed.bodyHTML;
        EXPECT_EQ(parsed.bodyHTML.find("Ursprüngliche Nachricht") != std::string::npos, c.replyToA);
        for (const char* ofB : {"Angebot", "Freitag"}) EXPECT_EQ(parsed.bodyHTML.find(ofB), std::string::npos) << ofB;
        // Only when A was answered may it carry the flag; a new mail flags nothing, even though a
        // reply to B was tried in the meantime.
        EXPECT_EQ(answered(a.UID), c.replyToA);
        EXPECT_FALSE(answered(b.UID));
        // Each case starts from unflagged mails, otherwise the third would find the flag that the
        // second had set on A.
        clearAnswered();
    }
    gui::CloseWindow(mailList);
}

TEST_F(MailCompose, RecipientChecksSendNothing) {
    struct Case {
        const char* to;
        const char* cc;
        const char* hint;
    } cases[] = {
        {"a@x.de b", "", "Keine gültige E-Mail-Adresse: b"},
        {"", "bob@example.org", "Bitte geben Sie im Bereich 'An' mindestens einen Empfänger ein!"},
        {"anna@example.org", "bob@@example.org", "Keine gültige E-Mail-Adresse: bob@@example.org"},
        {"<anna@example.org>", "", "Keine gültige E-Mail-Adresse: <anna@example.org>"},
    };
    // Opened once for all cases: a refused send leaves the window as it is, so just the two
    // recipient fields need to be filled again.
    OpenFilled("", "", "", "Betreff");
    const int before = ReceivedCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        gui::SetGadgetText(GAD_COMPOSE_TO, c.to);
        gui::SetGadgetText(GAD_COMPOSE_CC, c.cc);
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", c.hint, gui::ID_OK);
        ClickSend();
        Pump("the refused send");
    }
    EXPECT_EQ(ReceivedCount(), before);
    EXPECT_NE(gMailComposeWindow, 0);
}

TEST(MailRecipients, SplitAtBlanksCommasAndSemicolons) {
    gAdressList.clear();
    AdresseData anna;
    anna.ID = 11;
    anna.email = "Anna@Example.org";
    gAdressList.push_back(anna);
    std::vector<MailRecipient> list;
    std::string bad;
    // Blanks at the ends and two separators in a row give no empty recipients, so the text yields
    // three. The addresses come out in lower case.
    ASSERT_TRUE(SplitMailRecipients("  ANNA@example.org,bob@example.org ;; carl@example.net  ", list, bad));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].email, "anna@example.org");
    EXPECT_EQ(list[0].adrID, 11);
    EXPECT_EQ(list[1].email, "bob@example.org");
    EXPECT_EQ(list[1].adrID, 0);
    EXPECT_EQ(list[2].email, "carl@example.net");
    // Fails at the second address and names it. The list still has the three recipients of the
    // call before, so a caller never gets half a result such as Dora alone.
    EXPECT_FALSE(SplitMailRecipients("dora@example.org @example.org", list, bad));
    EXPECT_EQ(bad, "@example.org");
    EXPECT_EQ(list.size(), 3u);
    gAdressList.clear();
}

// The reply marker is a comment of the template's HTML: its letters in a text, an attribute, a script or
// inside another comment are no marker, and blanks around its text do not matter.
TEST(MailReplyQuote, GoesWhereTheHtmlHasTheMarkerComment) {
    const std::string quote = "Ursprüngliche Nachricht: <br/>a &lt; b<br/>c";
    // The first pair has two markers, one without blanks, and both are replaced. The others must
    // come back unchanged. In the last, the comment opened by "<!-- alt" runs to the first "-->",
    // so the second "<!--" is just part of its text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<p>x</p><!-- ORVANE_HTML_REPLY --><p>y</p><!--ORVANE_HTML_REPLY-->",
         "<p>x</p>" + quote + "<p>y</p>" + quote},
        {"<p title=\"<!-- ORVANE_HTML_REPLY -->\">x</p>", "<p title=\"<!-- ORVANE_HTML_REPLY -->\">x</p>"},
        {"<textarea><!-- ORVANE_HTML_REPLY --></textarea>", "<textarea><!-- ORVANE_HTML_REPLY --></textarea>"},
        {"<script>m = '<!-- ORVANE_HTML_REPLY -->';</script>", "<script>m = '<!-- ORVANE_HTML_REPLY -->';</script>"},
        {"<!-- alt <!-- ORVANE_HTML_REPLY -->z", "<!-- alt <!-- ORVANE_HTML_REPLY -->z"},
    };
    for (const auto& [html, expected] : cases) EXPECT_EQ(InsertMailReplyQuote(html, "a < b\nc"), expected) << html;
}

TEST_F(MailCompose, TwoQueuedSendClicksSendOneMail) {
    OpenFilled("anna@example.org", "", "", "Einmal");
    const int before = ReceivedCount();
    // Both clicks are in the queue before either is handled, as with an impatient double click.
    // The first sends the mail and closes the window; the second must not send it once more.
    ClickSend();
    ClickSend();
    Pump("the send");
    EXPECT_EQ(ReceivedCount(), before + 1);
    EXPECT_EQ(gMailComposeWindow, 0);
}

TEST_F(MailCompose, TemplateReachesTheEditorUnchanged) {
    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    bool ok = false;
    std::string html;
    // the template comes two seconds after opening
    Pump("the template in the editor", [&] {
        // The editor is asked only when the queue is empty, and its text is kept in html, so the
        // checks below see the very text that ended the wait.
        return !gui::HasPendingEvent() && (html = GetEditorHtml(ok)).find("Pfad") != std::string::npos;
    });
    ASSERT_TRUE(ok);
    EXPECT_NE(html.find("Pfad"), std::string::npos) << html;
    // "Vorlage neu setzen" replaces what was typed.
    SetEditorHtml("<p>getippt</p>");
    // Goes through the button's event and not through LoadMailTemplate, so the handler of the
    // click is tested along with the loading.
    gui::PostEvent(gui::EVENT_GADGET, gMailComposeWindow, GAD_COMPOSE_TEMPLATE, gui::ET_LEFT_CLICK);
    Pump("the posted event");
    html = GetEditorHtml(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(html.find("getippt"), std::string::npos) << html;
    EXPECT_NE(html.find("<!-- ORVANE_HTML_REPLY -->"), std::string::npos) << html;
    // The quotes and the backslash would end or change a script string if the template were passed
    // without escaping; here they must come back as they stood in the file.
    EXPECT_NE(html.find("\"Zitat\" C:\\Pfad ä €"), std::string::npos) << html;
    // The editor must keep the letters themselves, not turn them into named entities.
    EXPECT_EQ(html.find("&auml;"), std::string::npos);
    // The line feed between the two words is their only blank, so dropping it would join them.
    EXPECT_EQ(html.find("freundlichenGrüßen"), std::string::npos) << html;
    EXPECT_NE(html.find("Grüßen"), std::string::npos) << html;
}

TEST_F(MailCompose, EditorNeverReadySendsNothing) {
    const fs::path bin = work_ / "bin";
    fs::create_directories(bin / "web");
    // A page that loads well but holds no editor, so the wait ends by its time limit and not by a
    // loading error. It is in place before the window opens and loads it.
    WriteBytes((bin / "web" / "orvane_vorlage.html").string(), "<html><body>kein Editor</body></html>");
    gBinDir = bin.string() + "/";
    // Back to the program's own limit, since the minute set in SetUp would only make this test
    // wait longer.
    gMailEditorTimeoutMs = MAIL_EDITOR_TIMEOUT_MS;
    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    gui::SetGadgetText(GAD_COMPOSE_TO, "anna@example.org");
    gui::SetGadgetText(GAD_COMPOSE_SUBJECT, "Leer");
    const int before = ReceivedCount();
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Der Text der E-Mail konnte nicht aus dem Editor gelesen werden!", gui::ID_OK);
        // The editor is given up after its time-out, not waited for without end: a wait that does not
        // end is ended by a close request (the wait's stop) and fails the test.
        const int window = gMailComposeWindow;
        // The bound is the editor's limit plus the usual one for waits, so giving up in time fits
        // well inside it.
        CallWithin("the send to give the editor up",
                   [&] {
                       ClickSend();
                       Pump("the refused send");
                   },
                   [window] { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window, 0); }, MAIL_EDITOR_TIMEOUT_MS + kWaitBoundMs);
    }
    EXPECT_EQ(ReceivedCount(), before);
    // The window stays, as the mail was not sent and what was entered would otherwise be lost.
    EXPECT_NE(gMailComposeWindow, 0);
}

TEST_F(MailCompose, LayoutFollowsTheWindowSize) {
    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    const int window = gMailComposeWindow;
    EXPECT_EQ(gui::GetWindowTitle(window), "E-Mail schreiben von: Büro");
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(webview::ViewBounds(window, x, y, w, h));
    // Position and size of the editor at the window's opening size: it starts 2 from the left and
    // 105 from the top, below the fields.
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({2, 105, 896, 468}));

    gui::ResizeWindow(window, gui::IGNORE, gui::IGNORE, 1200, 700);
    // Waits for the position that the new layout gives the button, because an empty queue alone
    // may come before the new size has been reported. The 670 is the new height 700 less 30.
    Pump("the layout for the new size", [] { return !gui::HasPendingEvent() && gui::GadgetY(GAD_COMPOSE_SEND) == 670; });
    EXPECT_EQ(gui::GadgetWidth(GAD_COMPOSE_TO), 550);
    EXPECT_EQ(gui::GadgetWidth(GAD_COMPOSE_SUBJECT), 550);
    EXPECT_EQ(gui::GadgetX(GAD_COMPOSE_ATTACHMENTS), 680);
    // The list starts at 680 and is 510 wide, so it ends at 1190, 10 before the window's right
    // edge.
    EXPECT_EQ(gui::GadgetWidth(GAD_COMPOSE_ATTACHMENTS), 510);
    EXPECT_EQ(gui::GadgetX(GAD_COMPOSE_SEND), 1095);
    EXPECT_EQ(gui::GadgetY(GAD_COMPOSE_SEND), 670);
    ASSERT_TRUE(webview::ViewBounds(window, x, y, w, h));
    // The editor takes what the window gains: 1200 - 4 = 1196 wide and 700 - 142 = 558 high. The
    // same margins give the 896 by 468 at 900 by 610.
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({1196, 558}));

    // Too small in both directions, so the window must go back to its least size of 900 by 610, in
    // which the fields still have room.
    gui::ResizeWindow(window, gui::IGNORE, gui::IGNORE, 700, 500);
    Pump("the window held at its least size", [&] { return !gui::HasPendingEvent() && gui::WindowHeight(window) == 610; });
    EXPECT_EQ(gui::WindowWidth(window), 900);
    EXPECT_EQ(gui::WindowHeight(window), 610);
}

TEST_F(MailCompose, AttachmentRowsDeleteAndCloseDiscards) {
    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    // Of these lines only the first names a file that exists. The missing file and the empty lines
    // make no row, so the document dropped next becomes the second.
    AddMailAttachmentFiles(droppedFile_ + "\n" + (work_ / "fehlt.txt").string() + "\n\n");
    // The drop event says only what kind of thing was dropped; which document it is stands in this
    // global, so it has to be set before the event is handled.
    gDragDokumentID = offers_[1];
    gui::Event drop;
    drop.kind = gui::EVENT_DROP;
    drop.window = gMailComposeWindow;
    drop.gadget = GAD_COMPOSE_ATTACHMENTS;
    drop.dropFormat = gui::DROP_PRIVATE;
    drop.dropPrivateType = 52;
    gui::PostEventFull(drop);
    Pump("the posted event");
    // Used up by the drop, so that a later one cannot attach the same document by accident.
    EXPECT_EQ(gDragDokumentID, 0);
    ASSERT_EQ(gui::CountGadgetItems(GAD_COMPOSE_ATTACHMENTS), 2);
    EXPECT_EQ(gui::GetGadgetItemText(GAD_COMPOSE_ATTACHMENTS, 0, 1), "Plan ü.txt");
    EXPECT_EQ(gui::GetGadgetItemText(GAD_COMPOSE_ATTACHMENTS, 1, 1), "Angebot.pdf");
    // The row carries the document's ID, which tells apart documents that have the same name in
    // the list.
    EXPECT_EQ(gui::GetGadgetItemData(GAD_COMPOSE_ATTACHMENTS, 1), offers_[1]);

    DeleteFirstAttachmentRow();
    ASSERT_EQ(gMailAttachmentList.size(), 1u);
    // The list behind the rows must lose the same entry as the display, since after the first row
    // goes the document moves from index 1 to 0.
    EXPECT_EQ(gMailAttachmentList[0].dokID, offers_[1]);

    // Stands for a preset still in the global when the window closes; the last check shows that
    // closing clears it.
    gMailComposeTo = "anna@example.org";
    ScriptedResponder responder;
    responder.ExpectMessage(gui::kDropChangesTitle, "Die E-Mail wurde geändert.", gui::ID_YES);
    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, gMailComposeWindow, 0);
    Pump("the compose window to close", [] { return gMailComposeWindow == 0; });
    EXPECT_EQ(gMailComposeWindow, 0);
    EXPECT_TRUE(gMailAttachmentList.empty());
    EXPECT_TRUE(gMailComposeTo.empty());
}

// What the user puts into the mail or takes out of it besides typed text is work too: Escape asks
// before it throws away a dropped file or document, a deleted attachment row or a recipient chosen
// through "An:". What the opening puts in (a reply's recipient and subject, a forward's subject, a
// document mailed from the archive) is none: untouched, the window closes unasked.
TEST_F(MailCompose, EscapeAsksAfterAttachmentsOrChosenRecipientsButNotAfterTheOpeningsPresets) {
    SyncPage();
    ASSERT_FALSE(Account().mails.empty());
    const MailData mail = Account().mails.front();
    ASSERT_FALSE(mail.from_email.empty());
    const auto open = [this] { ASSERT_EQ(OpenMailComposeWindow(accountID_), 1); };
    // The archive's "E-Mail" on a document: the window opens, then takes the document.
    const auto mailDocument = [this] {
        ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
        AddMailAttachmentDokument(offers_[0]);
    };
    // Files and archive documents arrive as the same event and differ in the format. For a file
    // the paths are in the event, for a document the caller sets gDragDokumentID first.
    const auto drop = [](int format, const std::string& files) {
        gui::Event event;
        event.kind = gui::EVENT_DROP;
        event.window = gMailComposeWindow;
        event.gadget = GAD_COMPOSE_ATTACHMENTS;
        event.dropFormat = format;
        event.dropPrivateType = DRAG_TYPE_DOKUMENT;
        event.dropFiles = files;
        gui::PostEventFull(event);
        Pump("the drop");
    };
    const auto chooseRecipient = [](int64_t adrID, bool take) {
        // The chooser runs a loop of its own inside the handler of the click, so the click does
        // not return until it closes. The choice is therefore made by a step that runs while the
        // chooser is open.
        DriveModalSteps(
            [] {
                gui::PostEvent(gui::EVENT_GADGET, gMailComposeWindow, GAD_COMPOSE_TO_BUTTON, gui::ET_LEFT_CLICK);
                Pump("the chooser to close");
            },
            {InWindow(WIN_ADRESSE_CHOOSER, "Adresse auswählen", 1,
                      [adrID, take] {
                          // The row is looked for by the address ID, not by a fixed position, so
                          // the order of the list does not matter.
                          for (int row = 0; row < gui::CountGadgetItems(GAD_ADRESSE_CHOOSER_LIST); ++row)
                              if (gui::GetGadgetItemData(GAD_ADRESSE_CHOOSER_LIST, row) == adrID)
                                  gui::SetGadgetItemState(GAD_ADRESSE_CHOOSER_LIST, row, gui::ITEM_CHECKED);
                          ClickGadget(WIN_ADRESSE_CHOOSER, take ? GAD_ADRESSE_CHOOSER_UEBERNEHMEN : GAD_ADRESSE_CHOOSER_ABBRECHEN);
                      })},
            [] { CloseBox(WIN_ADRESSE_CHOOSER); });
    };
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void()> act;   // the user's, after the opening
        bool asks;
    };
    const std::vector<Case> cases = {
        {"a file dropped", open, [&] { drop(gui::DROP_FILES, droppedFile_); }, true},
        {"a document dropped",
         open,
         [&] {
             gDragDokumentID = offers_[1];
             drop(gui::DROP_PRIVATE, "");
         },
         true},
        {"a dropped file that is gone", open, [&] { drop(gui::DROP_FILES, (work_ / "fehlt.txt").string()); }, false},
        {"a mailed document", mailDocument, {}, false},
        {"a mailed document's row deleted", mailDocument,
         [] { DeleteFirstAttachmentRow(); },
         true},
        {"a recipient chosen", open,
         [&] {
             chooseRecipient(11, true);
             // The chosen address ends with a blank, which separates it from whatever is typed
             // after it.
             EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_TO), "anna@example.org ");
         },
         true},
        {"the recipient chooser cancelled", open, [&] { chooseRecipient(11, false); }, false},
        {"a reply", [&] { RunMailPopupItem(MENU_MAIL_ANTWORTEN, accountID_, mail.UID); },
         [&] {
             // Checks the presets before Escape, so the window closing unasked is known to have
             // held a recipient and a subject and not to have been empty.
             EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_TO), mail.from_email);
             EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_SUBJECT), "Re: " + mail.subject);
         },
         false},
        {"a forward", [&] { RunMailPopupItem(MENU_MAIL_WEITERLEITEN, accountID_, mail.UID); },
         [&] { EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_SUBJECT), "Fw: " + mail.subject); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedResponder responder;
        c.open();
        ASSERT_NE(gMailComposeWindow, 0);
        // A case without a step of the user has an empty function here, and calling that would
        // throw.
        if (c.act) c.act();
        // The question is announced only for the cases that should bring it, so in the others no
        // answer is prepared for one.
        if (c.asks)
            responder.ExpectMessage(gui::kDropChangesTitle,
                                    "Die E-Mail wurde geändert. Sollen die Änderungen verworfen werden?", gui::ID_YES);
        gui::SetActiveGadget(GAD_COMPOSE_SUBJECT);
        PressKeys(gui::QtWidgetOfWindow(gMailComposeWindow), {kEscapeKey});
        Pump("the compose window to close", [] { return gMailComposeWindow == 0; });
        ASSERT_EQ(gMailComposeWindow, 0);
    }
}

// Escape in the compose window closes it as its close box does. A typed subject is not thrown away
// unasked: the close box asks whether to drop the mail, "Nein" keeps it with the subject, and Escape
// asks the same, "Ja" closes it.
TEST_F(MailCompose, EscapeClosesItAndATypedSubjectIsDroppedOnlyWhenTheUserSaysSo) {
    ScriptedResponder responder;
    // First an untouched window: it must close without any answer having been prepared.
    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    gui::SetActiveGadget(GAD_COMPOSE_SUBJECT);
    PressKeys(gui::QtWidgetOfWindow(gMailComposeWindow), {kEscapeKey});
    Pump("the compose window to close", [] { return gMailComposeWindow == 0; });

    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    // Typed with click and keys, as only the user's input counts as work. The program's own
    // filling of a field would not show whether the window notices a change.
    ClickAndType(GAD_COMPOSE_SUBJECT, "Angebot");
    responder.ExpectMessage(gui::kDropChangesTitle, "Die E-Mail wurde geändert. Sollen die Änderungen verworfen werden?",
                            gui::ID_NO);
    CloseBox(gMailComposeWindow);
    // After "Nein" the window stays, so its closing cannot be waited for; the prepared answer
    // being used up is the sign that the question came.
    Pump("the question", [&responder] { return responder.Pending() == 0; });
    Pump("the posted event");
    ASSERT_NE(gMailComposeWindow, 0);
    EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_SUBJECT), "Angebot");
    responder.ExpectMessage(gui::kDropChangesTitle, "Die E-Mail wurde geändert.", gui::ID_YES);
    PressKeys(gui::QtWidgetOfWindow(gMailComposeWindow), {kEscapeKey});
    Pump("the compose window to close", [] { return gMailComposeWindow == 0; });
}

// The editor page takes every key, Escape too. Escape there closes a window opened untouched as the
// close box does; text typed into the editor is the user's work, and the window asks before it goes.
TEST_F(MailCompose, EscapeInTheEditorClosesAndTypedTextIsNotDroppedUnasked) {
    ScriptedResponder responder;
    auto focusEditor = [] {
        QWidget* view = nullptr;
        // The browser view is found by its class name, so the test needs no header of the web
        // engine. Should there be several, the last one found is taken.
        for (QWidget* w : gui::QtWidgetOfWindow(gMailComposeWindow)->findChildren<QWidget*>())
            if (QByteArray(w->metaObject()->className()) == "QWebEngineView") view = w;
        if (!view) return static_cast<QWidget*>(nullptr);
        view->setFocus();
        std::string json;
        // Focus on the widget alone does not put the cursor into the text; the editor inside the
        // page has to be focused by its own script as well.
        webview::RunScript(gMailComposeWindow, "hugerte.get(\"mytextarea\").focus();", json, 10000, nullptr);
        return view;
    };
    auto editorText = [] {
        bool ok = false;
        return GetEditorHtml(ok);
    };
    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    // The template is put in by the program and must not count as the user's work. Escape comes
    // only after it has arrived, so that this is what is tested.
    Pump("the template in the editor", [&] { return editorText().find("Pfad") != std::string::npos; });
    QWidget* editor = focusEditor();
    ASSERT_NE(editor, nullptr);
    PressKeys(editor, {kEscapeKey});
    Pump("the compose window to close", [] { return gMailComposeWindow == 0; });

    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    Pump("the template in the editor", [&] { return editorText().find("Pfad") != std::string::npos; });
    editor = focusEditor();
    ASSERT_NE(editor, nullptr);
    PressKeys(editor, {{Qt::Key_H, "H"}, {Qt::Key_I, "i"}});
    // The keys travel to the web page and show up there with a delay, so Escape waits until the
    // text is in the editor and cannot overtake it.
    Pump("the typed text in the editor", [&] { return editorText().find("Hi") != std::string::npos; });
    responder.ExpectMessage(gui::kDropChangesTitle, "Die E-Mail wurde geändert. Sollen die Änderungen verworfen werden?",
                            gui::ID_NO);
    PressKeys(editor, {kEscapeKey});
    Pump("the question", [&responder] { return responder.Pending() == 0; });
    Pump("the posted event");
    ASSERT_NE(gMailComposeWindow, 0);
    EXPECT_NE(editorText().find("Hi"), std::string::npos);
    responder.ExpectMessage(gui::kDropChangesTitle, "Die E-Mail wurde geändert.", gui::ID_YES);
    CloseBox(gMailComposeWindow);
    Pump("the compose window to close", [] { return gMailComposeWindow == 0; });
}

TEST_F(MailCompose, AttachmentsThatFailAreLeftOffOneByOne) {
    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    gui::SetGadgetText(GAD_COMPOSE_TO, "anna@example.org");
    gui::SetGadgetText(GAD_COMPOSE_SUBJECT, "Teilweise");
    gui::SetGadgetState(GAD_COMPOSE_COPY, 0);
    const std::string vanishing = (work_ / "drop" / "weg.txt").string();
    WriteBytes(vanishing, "gleich weg");
    // A third "Angebot.pdf" whose stored file is gone.
    const int64_t missing = FileOffer(3, "%PDF drittes Angebot");
    ASSERT_GT(missing, 0);
    // The archive's record stays and only its file goes, so the document can still be put into the
    // list and fails when the mail is built.
    ASSERT_TRUE(fs::remove(GetDokumentPath(missing, 1)));
    // Failing and good attachments take turns, so each failure is followed by one that must still
    // be added.
    AddMailAttachmentDokument(missing);
    AddMailAttachmentDokument(offers_[0]);
    AddMailAttachmentFiles(vanishing);
    AddMailAttachmentDokument(offers_[1]);
    // Deleted after it was taken into the list, since a file that is missing at that point would
    // get no row at all.
    fs::remove(vanishing);
    const int before = ReceivedCount();
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Anhang Fehler", "Die Datei [Angebot.pdf] konnte nicht dem Anhang hinzugefügt werden!",
                                gui::ID_YES);
        // This question is answered with "Nein" and the first with "Ja", and the mail goes out
        // after both, so neither answer stops the send.
        responder.ExpectMessage("Anhang Fehler", "Die Datei [weg.txt] konnte nicht der E-Mail angehangen werden!",
                                gui::ID_NO);
        ClickSend();
        Pump("the send");
    }
    ASSERT_EQ(ReceivedCount(), before + 1);
    const std::string raw = LastReceived(".eml");
    maillib::ParsedMail parsed;
    std::string error, bytes;
    ASSERT_TRUE(maillib::ParseMail(raw, parsed, error)) << error;
    // Two of four are left. Both are named "Angebot.pdf", as is the one that failed, so their
    // bytes must tell which documents they are.
    ASSERT_EQ(parsed.attachments.size(), 2u);
    ASSERT_TRUE(maillib::ExtractAttachment(raw, 0, bytes, error));
    EXPECT_EQ(bytes, offerBytes_[0]);
    ASSERT_TRUE(maillib::ExtractAttachment(raw, 1, bytes, error));
    EXPECT_EQ(bytes, offerBytes_[1]);
    EXPECT_TRUE(ArchivedAfter(missing).empty());   // the box was not ticked
}

// What no window took goes with no later mail: "E-Mail" on an archive document, a reply's presets and
// a dropped file are not put aside while no compose window is open, and the next mail starts empty.
TEST_F(MailCompose, OpensOnlyForAnAccountTheUserMayUseAndOnlyOnce) {
    // Two accounts to send from: without an account the choice comes up, and cancelled it gives none.
    InsertAccount("Privat", "p", 1, 1);
    LoadMailAccountList(1);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlender Account", "Ihne die Angabe eines E-Mail Accounts", gui::ID_OK);
        int opened = -1;
        // Starts at -1 so that a call which never ran is not taken for the 0 of a cancelled
        // choice. The call returns only when the chooser has closed, so the cancelling is a step
        // beside it.
        DriveModalSteps([&opened, this] { opened = ComposeMailWithDokument(offers_[0]); },
                        {InWindow(WIN_CHOOSER, "E-Mail Account auswählen", 1,
                                  [] {
                                      EXPECT_EQ(gui::CountGadgetItems(GAD_CHOOSER_ACCOUNT_LIST), 2);
                                      ClickGadget(WIN_CHOOSER, GAD_CHOOSER_ACCOUNT_ABBRECHEN);
                                  })},
                        [] { CloseBox(WIN_CHOOSER); });
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(gMailAttachmentList.empty());
        // With user management on and user 5 not linked to the account, the opening is refused
        // although the account itself is in order.
        gNutzerverwaltungAktiv = 1;
        gNutzerID = 5;
        // A full set of presets as a reply would leave them. The refused opening must clear them,
        // or the next mail would go to this customer and flag the wrong mail as answered.
        gMailComposeTo = "kunde@example.org";
        gMailComposeSubject = "Re: Frage";
        gMailComposeQuote = "Frage";
        gMailComposeReplyUID = 4;
        gMailComposeReplyFolder = "INBOX";
        responder.ExpectMessage("Fehler", "Ihr Benutzer-Account ist nicht mit diesem E-Mail Account verknüpft!", gui::ID_OK);
        EXPECT_EQ(OpenMailComposeWindow(accountID_), 0);
    }
    EXPECT_EQ(gMailComposeWindow, 0);
    // The texts are joined so that one comparison covers all four: a single one left over makes
    // the result differ from the empty text.
    EXPECT_EQ(gMailComposeTo + gMailComposeSubject + gMailComposeQuote + gMailComposeReplyFolder, "");
    EXPECT_EQ(gMailComposeReplyUID, 0);
    // With no window open both calls must do nothing; attachments put aside here would turn up in
    // the next mail.
    AddMailAttachmentDokument(offers_[1]);
    AddMailAttachmentFiles(droppedFile_);
    EXPECT_TRUE(gMailAttachmentList.empty());

    // Now the user is linked and the same call succeeds, which shows that the link was what was
    // missing before.
    LinkUser(accountID_, 5);
    gMailComposeSubject = "Vorgabe";
    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    const int window = gMailComposeWindow;
    EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_TO), "");
    EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_SUBJECT), "Vorgabe");
    EXPECT_EQ(gui::GetGadgetState(GAD_COMPOSE_COPY), 1);
    EXPECT_EQ(gui::CountGadgetItems(GAD_COMPOSE_ATTACHMENTS), 0);
    // While it is open no other mail opens (a dashboard shortcut, F4 in an address, a reply) and
    // nothing of this one changes; the user is told why.
    const std::function<int()> otherMails[] = {
        [this] { return OpenMailComposeWindow(accountID_); },
        [] { return ComposeMailTo("kunde@example.org"); },
        [this] {
            // A reply with every field filled, so that any one of them reaching the open mail
            // would show in the checks after the loop.
            MailComposePresets reply;
            reply.to = "kunde@example.org";
            reply.subject = "Re: Frage";
            reply.quote = "Frage";
            reply.replyUID = 4;
            reply.replyFolder = "INBOX";
            return ComposeNewMail(accountID_, reply);
        },
    };
    for (const std::function<int()>& otherMail : otherMails) {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Es wird bereits eine E-Mail geschrieben.", gui::ID_OK,
                                gui::MB_OK | gui::MB_ICONINFORMATION);
        EXPECT_EQ(otherMail(), 0);
    }
    EXPECT_EQ(gMailComposeWindow, window);
    EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_TO), "");
    EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_SUBJECT), "Vorgabe");
    EXPECT_EQ(gMailComposeTo + gMailComposeQuote + gMailComposeReplyFolder, "");
    // The open window's own preset is still in the global, which shows that the refused calls did
    // not clear what belongs to this mail.
    EXPECT_EQ(gMailComposeSubject, "Vorgabe");
    EXPECT_EQ(gMailComposeReplyUID, 0);
    // Open, the window takes the document at once.
    EXPECT_EQ(ComposeMailWithDokument(offers_[1]), 1);
    // One row, not two: the document offered before the window was open has not been kept.
    ASSERT_EQ(gui::CountGadgetItems(GAD_COMPOSE_ATTACHMENTS), 1);
    EXPECT_EQ(gui::GetGadgetItemData(GAD_COMPOSE_ATTACHMENTS, 0), offers_[1]);
}

// Opened from inside an edit window that runs its own loop (F4 in an address's e-mail field), the
// window stands over that window and takes the user's click and keys, while the edit window's field
// keeps what it held; closing the edit window leaves the mail being written open and usable.
TEST_F(MailCompose, OpenedFromInsideAnEditWindowItStandsOverItTakesInputAndOutlivesIt) {
    constexpr int kEditWindow = 975, kEmailField = 976;
    gui::OpenWindow(WIN_MAIN, 0, 0, 800, 600, "ORVANE", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_MAXIMIZE_GADGET);
    gui::OpenWindow(kEditWindow, 50, 50, 400, 300, "Adresse: Müller", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_MAIN);
    gui::StringGadget(kEmailField, 10, 10, 200, 22, "h@example.org");
    std::string inEditWindow, subject;
    int focusAtOpen = 0;
    const QWindow* ownerToWindowManager = nullptr;
    DriveModalSteps(
        [] {
            // The edit window's loop, as the address window's: it hands on the compose window's events.
            gui::ModalLoop modal(kEditWindow);
            while (gui::IsWindow(kEditWindow)) {
                const int event = gui::WaitWindowEvent(10);
                if (event == gui::EVENT_NONE) continue;
                // While this loop runs no other one takes events, so without this line the compose
                // window would be visible but deaf to clicks and keys.
                if (gMailComposeWindow != 0 && gui::EventWindow() == gMailComposeWindow) HandleMailComposeEvent(event);
                // Only leaves the loop; the edit window itself is closed further down, after its
                // native window has been read for the comparison.
                if (event == gui::EVENT_CLOSE_WINDOW && gui::EventWindow() == kEditWindow) break;
            }
        },
        {[&] {
             // Runs inside the edit window's loop, which is what makes the new window belong over
             // the edit window and not over the main one.
             EXPECT_EQ(OpenMailComposeWindow(accountID_), 1);
             return true;
         },
         [&] {
             // Returning false has the step tried again, so the typing starts only when the window
             // is really on the screen.
             if (gMailComposeWindow == 0 || gui::IsWindowHidden(gMailComposeWindow)) return false;
             focusAtOpen = gui::GetActiveGadget();
             ClickAndType(GAD_COMPOSE_SUBJECT, "Hallo");
             subject = gui::GetGadgetText(GAD_COMPOSE_SUBJECT);
             inEditWindow = gui::GetGadgetText(kEmailField);
             // Read while the edit window is still open, because the owner changes once that
             // window closes. The gadget texts above are read here for the same reason.
             ownerToWindowManager = OwnerToWindowManager(gMailComposeWindow);
             CloseBox(kEditWindow);
             return true;
         }},
        [] { CloseBox(kEditWindow); });
    // Fetched before the window closes; afterwards the pointer is only compared, never followed.
    const QWindow* editWindow = NativeWindowOf(kEditWindow);
    gui::CloseWindow(kEditWindow);
    EXPECT_EQ(focusAtOpen, GAD_COMPOSE_TO) << "what is typed at once goes to the recipients";
    EXPECT_EQ(subject, "Hallo");
    EXPECT_EQ(inEditWindow, "h@example.org");
    EXPECT_NE(editWindow, nullptr);
    EXPECT_EQ(ownerToWindowManager, editWindow);
    ASSERT_NE(gMailComposeWindow, 0);
    ASSERT_TRUE(gui::IsWindow(gMailComposeWindow)) << "the mail being written closed with the edit window";
    // After the edit window has gone the main window is the parent, so the compose window is not
    // closed along with its first owner.
    EXPECT_EQ(gui::ParentWindow(gMailComposeWindow), WIN_MAIN);
    // Typing once more shows that the window is not just still there but also takes input without
    // the edit window's loop; the text is added to the first.
    ClickAndType(GAD_COMPOSE_SUBJECT, " Welt");
    EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_SUBJECT), "Hallo Welt");
    ScriptedResponder responder;   // the typed mail goes only when the user says so
    responder.ExpectMessage(gui::kDropChangesTitle, "Die E-Mail wurde geändert.", gui::ID_YES);
    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, gMailComposeWindow, 0);
    Pump("the compose window to close", [] { return gMailComposeWindow == 0; });
    gui::CloseWindow(WIN_MAIN);
}

// Opened with a recipient (F4 in an address's e-mail field), the window puts the focus into the
// subject; its own filling of "An" opens no suggestion list over the fields below and takes no focus,
// so that what is typed goes into the subject. What the user types into a recipient field does open it.
TEST_F(MailCompose, OpenedWithARecipientTheFocusStaysInTheSubjectAndNoListOpens) {
    gMailComposeTo = "h@example.org";
    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    // Waits for the filling to be handled completely, since a list opened by it would come up only
    // while those events are handled.
    Pump("the compose window to show and its filling to be handled",
         [] { return !gui::IsWindowHidden(gMailComposeWindow) && !gui::HasPendingEvent(); });
    const AutocompleteData* to = Autocomplete_Find(GAD_COMPOSE_TO);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->popupWindow, 0) << "the program's own filling opened the suggestion list";
    EXPECT_EQ(gui::GetActiveGadget(), GAD_COMPOSE_SUBJECT);
    TypeIntoFocusWindow("Hallo");
    Pump("the typing to be handled");
    EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_SUBJECT), "Hallo");
    EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_TO), "h@example.org");
    // Asked again after the typing, because the list could also come late, from a change reported
    // by the field that was filled first.
    EXPECT_EQ(to->popupWindow, 0);
    EXPECT_EQ(gui::GetActiveGadget(), GAD_COMPOSE_SUBJECT);

    gui::SetActiveGadget(GAD_COMPOSE_TO);
    Pump("the focus to be handled");
    // Added after the recipient already there. The leading blank starts a new one, and suggestions
    // are sought for "ann" alone, which matches Anna and not Bob.
    TypeIntoFocusWindow(" ann");
    Pump("the typing to be handled");
    EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_TO), "h@example.org ann");
    ASSERT_NE(to->popupWindow, 0) << "typing into a recipient field opens the list";
    ASSERT_EQ(gui::CountGadgetItems((int)to->popupList), 1);
    EXPECT_EQ(gui::GetGadgetItemText((int)to->popupList, 0), "anna@example.org [Albers]");
}

// The Escape that closes the suggestion list is the list's: the window stays, nothing is asked, and
// the mail typed on is sent. A Return that takes a suggestion is the list's too.
TEST_F(MailCompose, EscapeThatClosesTheSuggestionListLeavesTheMailToBeSent) {
    ScriptedResponder responder;   // no question may come
    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    Pump("the template in the editor", [] {
        bool ok = false;
        return GetEditorHtml(ok).find("Pfad") != std::string::npos;
    });
    const AutocompleteData* to = TypeRecipients("bob@example.org");
    ASSERT_NE(to, nullptr);
    // With a row selected, Escape could wrongly take the suggestion or pass on to the window; it
    // must do neither and just close the list.
    PressKeys(gui::QtWidgetOfWindow(gMailComposeWindow), {{Qt::Key_Down, ""}});
    Pump("its row selected", [to] { return gui::GetGadgetState((int)to->popupList) == 0; });
    PressKeys(gui::QtWidgetOfWindow(gMailComposeWindow), {kEscapeKey});
    // The empty queue matters here: an Escape passed on to the window would still be waiting in it
    // as a close request, and the next check would come too early to see it.
    Pump("the list to close", [to] { return to->popupWindow == 0 && !gui::HasPendingEvent(); });
    ASSERT_NE(gMailComposeWindow, 0) << "the list's Escape closed the compose window";
    EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_TO), "bob@example.org");

    gui::SetActiveGadget(GAD_COMPOSE_CC);
    Pump("the focus to be handled");
    TypeIntoFocusWindow("ann");
    Pump("the suggestion list", [] {
        const AutocompleteData* cc = Autocomplete_Find(GAD_COMPOSE_CC);
        return cc && cc->popupWindow != 0 && gui::CountGadgetItems((int)cc->popupList) == 1;
    });
    // Down selects the one suggestion and Return takes it. The typed "ann" is replaced by the
    // whole address, and Return has no other effect on the window.
    PressKeys(gui::QtWidgetOfWindow(gMailComposeWindow), {{Qt::Key_Down, ""}, kReturnKey});
    Pump("the suggestion taken", [] { return gui::GetGadgetText(GAD_COMPOSE_CC) == "anna@example.org"; });

    ClickAndType(GAD_COMPOSE_SUBJECT, "Angebot");
    Pump("the typing to be handled");
    const int before = ReceivedCount();
    ClickSend();
    Pump("the send", [] { return gMailComposeWindow == 0; });
    ASSERT_EQ(ReceivedCount(), before + 1);
    const std::string envelope = LastReceived(".json");
    // One hit each: neither the closed list nor the taken suggestion has put a recipient in twice
    // or left a piece of typed text behind.
    EXPECT_EQ(Occurrences(envelope, "\"bob@example.org\""), 1) << envelope;
    EXPECT_EQ(Occurrences(envelope, "\"anna@example.org\""), 1) << envelope;
    maillib::ParsedMail parsed;
    std::string error;
    ASSERT_TRUE(maillib::ParseMail(LastReceived(".eml"), parsed, error)) << error;
    EXPECT_EQ(parsed.subject, "Angebot");
}

// Two Escapes typed at once into the recipients while the suggestion list shows: the first closes the
// list, the second, handled once it has closed, is the window's as if there had been no list, and the
// window, which holds the typed recipient, asks before it goes.
TEST_F(MailCompose, ASecondEscapeTypedAtOnceAsksToDropTheMail) {
    ScriptedResponder responder;
    ASSERT_EQ(OpenMailComposeWindow(accountID_), 1);
    const AutocompleteData* to = TypeRecipients("bob");
    ASSERT_NE(to, nullptr);
    responder.ExpectMessage(gui::kDropChangesTitle, "Die E-Mail wurde geändert. Sollen die Änderungen verworfen werden?",
                            gui::ID_NO);
    // Both keys are sent before anything is handled, so the second is already on its way while the
    // list is still open. It must be neither lost nor swallowed by the closing list.
    PressKeys(gui::QtWidgetOfWindow(gMailComposeWindow), {kEscapeKey, kEscapeKey});
    Pump("the question", [&responder] { return responder.Pending() == 0; });
    Pump("the keys to be handled");
    EXPECT_EQ(to->popupWindow, 0);
    ASSERT_NE(gMailComposeWindow, 0) << "\"Nein\" keeps the mail";
    // "Nein" keeps the text as typed, and closing the list has not completed it to Bob's address.
    EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_TO), "bob");
}

// The dashboard's "E-Mail senden" shortcut of an account deleted since: the click says so and opens
// nothing, rather than a window that fails only at "Senden".
TEST_F(MailCompose, AShortcutOfADeletedAccountOpensNothing) {
    // The account is made and loaded first and then deleted, so its ID was once valid, as that of
    // an old shortcut is.
    const int64_t gone = InsertAccount("Alt", "a", 1, 1);
    LoadMailAccountList(1);
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM mail_accounts WHERE ID=?;", {gone}));
    LoadMailAccountList(1);
    // Run without and with user management, since a missing account must be reported as missing
    // and not as one the user is not linked to.
    for (int management : {0, 1}) {
        gNutzerverwaltungAktiv = management;
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Der E-Mail Account existiert nicht mehr", gui::ID_OK);
        EXPECT_EQ(OpenMailComposeWindow(gone), 0);
        EXPECT_EQ(gMailComposeWindow, 0);
    }
}

TEST(MailRecipientChips, ReplaceTheFieldsChipsOnePerElement) {
    const int window = gui::OpenWindow(gui::ANY, 0, 0, 300, 100, "Chips", gui::WF_TITLEBAR);
    const int field = SelectGadget_Create(gui::ANY, 10, 10, 200, 20, "Empfänger");
    // A chip from before, which shows whether filling replaces the field's chips or adds to them.
    SelectGadget_AddChip(field, "alt", "alt@example.org", 1, "");
    FillRecipientChips(field, {{"Anna Albers", "anna@example.org", 11}, {"bob@example.org", "bob@example.org", 0}});
    const SelectGadgetData* record = SelectGadget_Find(field);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->chips.size(), 2u);
    EXPECT_EQ(record->chips[0].text, "Anna Albers");
    // The address serves both as the key and as the extra text, while the name is only shown. For
    // a recipient without a name the address is shown as well, with 0 for no entry in the address
    // list.
    EXPECT_EQ(record->chips[0].key, "anna@example.org");
    EXPECT_EQ(record->chips[0].value, 11);
    EXPECT_EQ(record->chips[0].extra, "anna@example.org");
    EXPECT_EQ(record->chips[1].text, "bob@example.org");
    FillRecipientChips(field, {});
    EXPECT_TRUE(SelectGadget_Find(field)->chips.empty());
    // With no chips left the field shows its label again, the text given when it was made.
    EXPECT_EQ(SelectGadget_GetText(field), "Empfänger");
    // The field's record is freed before its window closes, while the gadget it belongs to still
    // exists.
    SelectGadget_Free(field);
    gui::CloseWindow(window);
}
