// The synchronisation against the local IMAP server: what it stores, that it changes no flag there,
// its failures, its links, the tile's counts and the lock that keeps page and tile apart.
#include <gtest/gtest.h>

#include <poll.h>

#include <map>
#include <string>

#include "../support/scripted_responder.h"
#include "activities/activities.h"
#include "activities/dashboard.h"
#include "core/numbers/gadgets_mail_settings.h"
#include "core/numbers/windows.h"
#include "core/progress_windows.h"
#include "modal_steps.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_draw.h"
#include "arriving_mails.h"
#include "fake_imap_server.h"
#include "fake_parse_workers.h"
#include "mail_tile_start.h"
#include "mail_sync_fixture.h"
#include "relay_proxy.h"

using MailSync = MailSyncDatabase;

// Dates as mail programs wrote them become day, month, year and the sender's own time; a text that
// holds no date read whole is shown as written, cut only where the cache's column for it ends (64
// bytes, never inside a character).
TEST(MailDate, HeadersBecomeDayMonthYearOrStayAsWritten) {
    std::string umlauts;
    for (int i = 0; i < 40; ++i) umlauts += "\u00E4";
    const std::pair<std::string, std::string> cases[] = {
        {"Tue, 2 Mar 2021 09:05:07 +0100", "02.03.2021 09:05:07"},
        {"2 Mar 2021 09:05:07 +0100", "02.03.2021 09:05:07"},
        {"Thu, 05 Jun 2025 12:00:00 -0500", "05.06.2025 12:00:00"},
        {"Tue, 2 Mar 2021 09:05:07 -0930", "02.03.2021 09:05:07"},
        // the zone written onto the time, a foreign day name
        {"qui, 14 Nov 2002 11:36:12+0000", "14.11.2002 11:36:12"},
        {"Thu, 14 Nov 2002 11:36:12-0500", "14.11.2002 11:36:12"},
        {"Thu, 14 Nov 2002 11:36:12GMT", "14.11.2002 11:36:12"},
        {"Do, 14 Nov 2002 11:36:12 +0100", "14.11.2002 11:36:12"},
        // named and military zones, in any case
        {"Mon, 12 Apr 2021 23:59:59 GMT", "12.04.2021 23:59:59"},
        {"Mon, 12 Apr 2021 23:59:59 UT", "12.04.2021 23:59:59"},
        {"Mon, 12 Apr 2021 23:59:59 est", "12.04.2021 23:59:59"},
        {"Mon, 12 Apr 2021 23:59:59 Z", "12.04.2021 23:59:59"},
        {"Mon, 12 Apr 2021 23:59:59 m", "12.04.2021 23:59:59"},
        {"Mon, 12 Apr 2021 23:59:59 CET", "12.04.2021 23:59:59"},
        {"TUE, 02 MAR 2021 09:05:07 +0100", "02.03.2021 09:05:07"},
        // no seconds, no zone, a one-digit hour, blanks around the colons
        {"Mon, 12 Apr 2021 23:59 +0200", "12.04.2021 23:59:00"},
        {"Tue, 2 Mar 2021 9:05:07", "02.03.2021 09:05:07"},
        {"Thu, 14 Nov 2002 11 : 36 :12 +0000", "14.11.2002 11:36:12"},
        // two- and three-digit years
        {"Sat, 12 Apr 03 23:59:59 +0200", "12.04.2003 23:59:59"},
        {"12 Apr 49 23:59:59 +0200", "12.04.2049 23:59:59"},
        {"12 Apr 99 23:59:59 +0200", "12.04.1999 23:59:59"},
        {"12 Apr 103 23:59:59 +0200", "12.04.2003 23:59:59"},
        {"12 Apr 55 23:59:59 +0200", "12.04.1955 23:59:59"},
        {"Thu, 12 Apr 68 23:59:59 +0200", "12.04.1968 23:59:59"},
        {"Tue, 1 Mar 1960 10:00:00 +0100", "01.03.1960 10:00:00"},
        {"Sat, 29 Feb 1964 10:00:00 +0100", "29.02.1964 10:00:00"},
        // comments, nested and holding digits and colons; folded
        {"Wed, 31 Dec 2025 23:59:59 +0000 (UTC)", "31.12.2025 23:59:59"},
        {"Tue, 02 Mar 2021 09:05:07 +0100 (CET)", "02.03.2021 09:05:07"},
        {"Tue (Dienstag), 02 Mar 2021 (um 10:00 (MEZ)) 09:05:07 +0100", "02.03.2021 09:05:07"},
        {"Tue, 02 Mar 2021\r\n 09:05:07 +0100", "02.03.2021 09:05:07"},
        {"Tue Mar  2 09:05:07 2021", "02.03.2021 09:05:07"},
        // day, month and year joined by dashes, with an unknown zone
        {"26-Aug-2005 11:04:57 GDT", "26.08.2005 11:04:57"},
        {" 6-aug-2005 11:04:57 +0200", "06.08.2005 11:04:57"},
        {"Sunday, 06-Nov-94 08:49:37 GMT", "06.11.1994 08:49:37"},
        // no date read whole: as written
        {"Tue, 31 Feb 2021 09:05:07 +0100", "Tue, 31 Feb 2021 09:05:07 +0100"},
        {"Tue, 2 Mar 2021 25:05:07 +0100", "Tue, 2 Mar 2021 25:05:07 +0100"},
        {"Thu, 14 Nov 2002 11:36:12.123 +0000", "Thu, 14 Nov 2002 11:36:12.123 +0000"},
        {"Thu, 14 Nov 2002", "Thu, 14 Nov 2002"},
        {"14.11.2002 11:36:12", "14.11.2002 11:36:12"},
        {"2005-08-26 11:04:57", "2005-08-26 11:04:57"},
        {"26-Aug-2005-11:04:57", "26-Aug-2005-11:04:57"},
        {"1 2 3 11:36:12", "1 2 3 11:36:12"},
        {std::string(70, 'x'), std::string(64, 'x')},
        {"x" + umlauts, "x" + umlauts.substr(0, 62)},
        {"irgendwann", "irgendwann"},
        {"   ", ""},
    };
    for (const auto& [header, expected] : cases) EXPECT_EQ(NormalizeMailDate(header), expected) << header;
}

// The box of a cut-off synchronisation says how the rest comes: the refresh opens the inbox again,
// any other folder is fetched again when it is opened.
TEST(MailSyncBox, TheRestComesWhereTheBoxSays) {
    MailSyncOutcome outcome;
    outcome.failure = MAIL_SYNC_INTERRUPTED;
    outcome.arrived = 100;
    outcome.expected = 250;
    outcome.errorText = "Zeitüberschreitung.";
    const std::pair<std::string, std::string> cases[] = {
        {"INBOX", "Die übrigen folgen bei der nächsten Aktualisierung.\r\rZeitüberschreitung."},
        {"", "Die übrigen folgen bei der nächsten Aktualisierung.\r\rZeitüberschreitung."},
        {"Kunden/Müller & Co", "Die übrigen folgen, sobald Sie den Ordner \"Kunden/Müller & Co\" wieder öffnen.\r\r"
                               "Zeitüberschreitung."},
    };
    for (const auto& [folder, rest] : cases) {
        outcome.folder = folder;
        std::string info;
        EXPECT_EQ(MailSyncFailureText(outcome, "INBOX", info),
                  "Die Aktualisierung des Postfachs wurde unterbrochen: 100 von 250 E-Mails sind angekommen. " + rest)
            << folder;
        EXPECT_EQ(info, "Fehler: Aktualisierung unterbrochen");
    }
}

TEST_F(MailSync, LinksTakeTheFirstAddressByExactMailOrDomain) {
    AddAddress(1, "info@firma.de");
    AddAddress(2, "max@firma.de");
    AddAddress(3, "Juergen@Example.org");
    AddAddress(4, "nobody@x@y.de");
    auto index = BuildMailAddressIndex();
    const struct {
        std::string from;
        int64_t adrID, byEmail, byDomain;
    } cases[] = {
        {"max@firma.de", 1, 0, 1},        // an earlier domain match wins over a later exact one
        {"info@firma.de", 1, 1, 0},
        {"juergen@example.org", 0, 0, 0},  // case matters
        {"@firma.de", 0, 0, 0},            // at sign first: no domain part
        {"firma.de", 0, 0, 0},
        {"a@y.de", 4, 0, 1},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<MailData> mails(1);
        mails[0].from_email = c.from;
        LinkMailsToAdressen(mails, *index);
        EXPECT_EQ(mails[0].adrID, c.adrID) << c.from;
        EXPECT_EQ(mails[0].linkByEmail, c.byEmail) << c.from;
        EXPECT_EQ(mails[0].linkByDomain, c.byDomain) << c.from;
    }
}

TEST_F(MailSync, AllMailsOfAnEmptyCacheAreStoredAndTheServerFlagsStay) {
    const std::vector<int64_t> unseenBefore = Search("INBOX", "UNSEEN");
    SyncPage();
    ASSERT_NE(gMailDB, 0);
    const std::vector<MailData>& mails = Account().mails;
    ASSERT_EQ(mails.size(), 4u);
    const MailData& first = mails[3];   // newest first
    EXPECT_EQ(first.datum, "03.06.2025 10:15:00");
    EXPECT_EQ(first.from_email, "juergen@example.org");
    EXPECT_EQ(mails[2].datum, "04.06.2025 08:00:00");
    EXPECT_EQ(mails[3].seen, 0);
    EXPECT_EQ(mails[2].seen, 0);
    EXPECT_EQ(mails[1].seen, 1);
    EXPECT_EQ(mails[0].seen, 0);
    ASSERT_EQ(mails[2].attachements.size(), 2u);
    EXPECT_EQ(mails[2].numAttachements, 2);
    bool kunden = false;
    for (const MailFolderData& folder : Account().folders) {
        kunden = kunden || folder.name == "Kunden/Müller & Co";
        EXPECT_GT(folder.ID, 0) << folder.name;
    }
    EXPECT_TRUE(kunden);
    EXPECT_EQ(Search("INBOX", "UNSEEN"), unseenBefore);

    // Again: nothing new.
    SyncPage();
    EXPECT_EQ(CachedRows("INBOX"), 4);

    // A tile of a cached account fetches only what the cache lacks: here nothing.
    RefreshMailQuietRequest(accountID_);
    ASSERT_EQ(SyncMailAccountQuiet(accountID_), 1);
    HandleMailQuietSyncDone(accountID_);
    EXPECT_TRUE(Account().fetchedMails.empty());
    EXPECT_EQ(CachedRows("INBOX"), 4);
}

TEST_F(MailSync, AnAppendedMailIsTheOnlyNewRowAndADamagedOneIsKept) {
    SyncPage("Kunden");
    const int64_t before = CachedRows("Kunden");
    Append("Kunden", "From: a@b.de\r\nSubject: Eins\r\nDate: Tue, 2 Mar 2021 09:05:07 +0100\r\n\r\nText\r\n");
    SyncPage("Kunden");
    EXPECT_EQ(CachedRows("Kunden"), before + 1);
    ASSERT_FALSE(Account().mails.empty());
    EXPECT_EQ(Account().mails[0].subject, "Eins");
    EXPECT_EQ(Account().mails[0].datum, "02.03.2021 09:05:07");
    EXPECT_EQ(Account().mails[0].accountFolder, "Kunden");

    Append("Kunden", "From: c@d.de\r\nSubject: Gut 1\r\n\r\nA\r\n");
    Append("Kunden",
           "From: \x01\xff<<\r\nContent-Type: multipart/mixed; boundary=\"x\"\r\nMIME-Version: 1.0\r\n\r\n--x\r\n"
           "Content-Type: application/pdf; name=\"a.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n@@@@not base64\r\n");
    Append("Kunden", "From: e@f.de\r\nSubject: Gut 2\r\n\r\nB\r\n");
    SyncPage("Kunden");
    EXPECT_EQ(CachedRows("Kunden"), before + 4);
    SyncPage("Kunden");
    EXPECT_EQ(CachedRows("Kunden"), before + 4);
}

// Mails as other programs write them, through the server, the synchronisation and the cache: the
// page shows every text their senders wrote, their subjects, senders and dates, and lists only real
// attachments by their whole names.
TEST_F(MailSync, EveryTextOfAnArrivingMailReachesTheCachedBody) {
    const std::string folder = "Entwürfe";
    SyncPage(folder);
    const std::vector<ArrivingMail> arriving = ArrivingMails();
    for (const ArrivingMail& mail : arriving) Append(folder, mail.raw);
    SyncPage(folder);
    for (const ArrivingMail& expected : arriving) {
        SCOPED_TRACE(expected.subject);
        const MailData* cached = nullptr;
        for (const MailData& mail : Account().mails)
            if (mail.subject == expected.subject) cached = &mail;
        if (!cached) {
            ADD_FAILURE() << "not in the cache";
            continue;
        }
        EXPECT_EQ(cached->from_name, expected.sender);
        EXPECT_EQ(cached->datum, expected.datum);
        // The text a reply quotes is the sender's own; the view shows what the HTML says.
        const std::string quoted = maillib::MailBodyText(cached->bodyHTML, cached->bodyPLAIN);
        for (const auto& [body, texts] : {std::pair{&quoted, OwnTexts(expected)}, std::pair{&cached->bodyHTML, expected.texts}}) {
            size_t at = 0;
            for (const std::string& text : texts) {
                const size_t found = body->find(text, at);
                EXPECT_NE(found, std::string::npos) << text << "\n" << *body;
                if (found != std::string::npos) at = found + text.size();
            }
        }
        if (!expected.repeated.empty()) {
            EXPECT_EQ(maillib::HtmlToText(cached->bodyHTML).find(expected.repeated), std::string::npos);
        }
        EXPECT_EQ(cached->numAttachements, static_cast<int64_t>(expected.attachments.size()));
        std::vector<std::string> names;
        for (const MailAttachementData& attachment : cached->attachements) names.push_back(attachment.name);
        EXPECT_EQ(names, expected.attachments);
    }
}

// A mail's own text is stored as its sender wrote it, control characters and all: a plain part's as
// the view shows it, a plain alternative's in place of its HTML's. The text of a mail that has only
// HTML is not made by the synchronisation but when a reply needs it.
TEST_F(MailSync, AMailsOwnTextIsStoredAsItCame) {
    const std::string folder = "Sent";
    SyncPage(folder);
    const std::string controls = "Zeile\x1a mit \xC2\x85 & <b>\r\nZweite\tZeile\r\n";
    const std::string text = "Zeile\x1a mit \u0085 & <b>\nZweite\tZeile";
    const std::string head = "From: a@b.de\r\nMIME-Version: 1.0\r\nSubject: ";
    Append(folder, head + "Eigener Text neben HTML\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
                          "--a\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + controls +
                          "--a\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Die HTML-Fassung</p>\r\n--a--\r\n");
    Append(folder, head + "Eigener Text allein\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + controls);
    Append(folder, head + "HTML allein\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Nur <b>HTML</b>.</p>\r\n");
    SyncPage(folder);
    std::map<std::string, const MailData*> cached;
    for (const MailData& mail : Account().mails) cached[mail.subject] = &mail;
    for (const char* subject : {"Eigener Text neben HTML", "Eigener Text allein", "HTML allein"})
        ASSERT_TRUE(cached.count(subject)) << subject;
    EXPECT_EQ(cached["Eigener Text neben HTML"]->bodyPLAIN, text);
    EXPECT_NE(cached["Eigener Text neben HTML"]->bodyHTML.find("Die HTML-Fassung"), std::string::npos);
    EXPECT_EQ(cached["Eigener Text allein"]->bodyPLAIN, text);
    EXPECT_EQ(cached["Eigener Text allein"]->bodyHTML, "<pre>" + maillib::EscapeHtml(controls) + "</pre>");
    const MailData& htmlOnly = *cached["HTML allein"];
    EXPECT_EQ(htmlOnly.bodyPLAIN, "");
    EXPECT_EQ(maillib::MailBodyText(htmlOnly.bodyHTML, htmlOnly.bodyPLAIN), "Nur HTML.");
}

TEST_F(MailSync, StepsGoToTheBarAndThePopupInOrder) {
    AddAddress(1, "juergen@example.org");
    MailSyncRequest request;
    request.accountID = accountID_;
    request.server = TestImap();
    request.folder = "INBOX";
    request.mode = 1;
    request.listFolders = true;
    request.addresses = BuildMailAddressIndex();
    std::vector<std::pair<int, std::string>> bar;
    std::vector<std::string> popup;
    std::vector<std::string> order;   // both, to see where the steps fall
    MailSyncOutcome outcome;
    RunMailSync(request, outcome, [&](int percent, const std::string& text) {
        bar.emplace_back(percent, text);
        if (order.empty() || order.back() != text) order.push_back(text);
    }, [&](const std::string& text) { popup.push_back(text); });
    ASSERT_EQ(outcome.failure, MAIL_SYNC_OK) << outcome.errorText;
    EXPECT_EQ(popup, (std::vector<std::string>{"Erstelle Objekt", "Verbinde zum IMAP Server", "Login: testuser",
                                               "Verbinde zur Mailbox", "Ermittle E-Mails", "Prüfe Verbindungen"}));

    std::vector<int> folderSteps, linkSteps;
    for (const auto& [percent, text] : bar) {
        if (text == "Ermittle Mailboxen") folderSteps.push_back(percent);
        if (text == "Ermittle Verknüpfungen") linkSteps.push_back(percent);
    }
    const size_t folders = outcome.folders.size();
    ASSERT_GE(folders, 2u);
    ASSERT_EQ(folderSteps.size(), folders);
    for (size_t i = 0; i < folders; ++i) EXPECT_EQ(folderSteps[i], static_cast<int>(i * 100 / folders)) << i;
    EXPECT_EQ(linkSteps, (std::vector<int>{25, 50, 75, 100}));
    const std::vector<std::string> expectedOrder = {"Erstelle Objekt", "Verbinde zum IMAP Server", "Login",
                                                    "Verbinde zur Mailbox", "Ermittle Mailboxen", "Ermittle E-Mails"};
    ASSERT_GE(order.size(), expectedOrder.size());
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + expectedOrder.size()), expectedOrder);
    EXPECT_EQ(bar.back(), std::make_pair(0, std::string()));
    ASSERT_EQ(outcome.mails.size(), 4u);
    EXPECT_EQ(outcome.mails[0].adrID, 1);

    // The page's run hands its newest popup text to the interface thread with the progress event.
    gInfoWinText.clear();
    SyncPage();
    EXPECT_EQ(gInfoWinText, "");
    DrawMailSyncProgress();
    EXPECT_EQ(gInfoWinText, "Prüfe Verbindungen");
}

TEST_F(MailSync, ATileRunCountsByLinkWithoutCacheOrFlagChanges) {
    AddAddress(1, "juergen@example.org");
    const std::vector<int64_t> unseenBefore = Search("INBOX", "UNSEEN");
    RefreshMailQuietRequest(accountID_);
    ASSERT_EQ(SyncMailAccountQuiet(accountID_), 1);
    HandleMailQuietSyncDone(accountID_);
    const MailTileCounts counts = CountMailTile(accountID_);
    EXPECT_EQ(counts.byEmail, 1);
    EXPECT_EQ(counts.byDomain, 1);   // anna@example.org
    EXPECT_EQ(counts.unlinked, 1);   // sales@shop.example
    EXPECT_EQ(Account().fetchedMails.size(), 3u);
    EXPECT_EQ(MailCacheExists(accountID_), 0);   // the quiet run stores nothing
    EXPECT_EQ(Search("INBOX", "UNSEEN"), unseenBefore);

    // The unread view shows them without asking the server again.
    OpenMailAccountView(accountID_, 0, "");
    EXPECT_FALSE(MailSyncRunning());
    EXPECT_EQ(Account().mails.size(), 3u);
}

TEST_F(MailSync, ATileSkipsItsTurnWhileTheAccountSyncs) {
    RefreshMailQuietRequest(accountID_);
    LockMailAccountWait(accountID_);
    EXPECT_EQ(SyncMailAccountQuiet(accountID_), 0);
    EXPECT_FALSE(TryLockMailAccount(accountID_));
    UnlockMailAccount(accountID_);
    EXPECT_TRUE(TryLockMailAccount(accountID_));
    UnlockMailAccount(accountID_);

    // A page synchronisation started while a tile holds the account waits for it.
    ASSERT_TRUE(TryLockMailAccount(accountID_));
    OpenMailAccountView(accountID_, 1, "");
    WaitUntilPolling("the page sync waiting for the tile's lock",
                     [this] { return MailAccountLockWaiters(accountID_) == 1; });
    EXPECT_TRUE(MailSyncRunning());
    EXPECT_EQ(CachedRows("INBOX"), 0);
    UnlockMailAccount(accountID_);
    WaitUntilPolling("the end of the page sync", [] { return !MailSyncRunning(); }, kSyncBoundMs);
    HandleMailSyncDone(accountID_);
    EXPECT_EQ(CachedRows("INBOX"), 4);
}

TEST_F(MailSync, AWrongPasswordGivesOneBoxAfterTheEndAndLeavesTheCache) {
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET pass='falsch' WHERE ID=?;", {accountID_}));
    LoadMailAccountList(1);
    OpenMailAccountView(accountID_, 1, "");
    WaitUntilPolling("the end of the page sync", [] { return !MailSyncRunning(); }, kSyncBoundMs);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Login nicht möglich\r\r", gui::ID_OK, gui::MB_ICONERROR);
        HandleMailSyncDone(accountID_);
    }
    EXPECT_EQ(gInfoWinText, "Fehler: Login nicht möglich");
    EXPECT_EQ(CachedRows("INBOX"), 0);

    // The tile's box comes once per outage.
    RefreshMailQuietRequest(accountID_);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Login nicht möglich", gui::ID_OK, gui::MB_ICONERROR);
        for (int turn = 0; turn < 2; ++turn) {
            SyncMailAccountQuiet(accountID_);
            HandleMailQuietSyncDone(accountID_);
        }
    }
}

TEST_F(MailSync, ShutdownEndsASyncWaitingOnASilentServer) {
    SilentListener silent;
    // Plain connection first (STARTTLS): the greeting that never comes is what the stop has to end.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET imap_port=?, useSSL=0 WHERE ID=?;", {int64_t(silent.port), accountID_}));
    LoadMailAccountList(1);
    gMailTimeoutSeconds = 3000;   // a stop that did not work would hang past the test's time limit
    OpenMailAccountView(accountID_, 1, "");
    pollfd waiting{silent.fd, POLLIN, 0};
    ASSERT_TRUE(WaitUntilPolling("the sync's connection to the silent server", [&] { return poll(&waiting, 1, 50) == 1; }));
    EXPECT_TRUE(MailSyncRunning());
    // the stop flag ends the wait long before the time-out; one that does not is released by closing the connection
    CallWithin("the end of the stopped sync", [] { StopMailSync(); }, [&] { silent.Accepted(); });
    EXPECT_FALSE(MailSyncRunning());
}

TEST_F(MailSync, TheTileIsAtLeast120WideAnd36High) {
    DashboardItemData tile;
    tile.extraValue = accountID_;
    for (const std::string& name : {std::string("EMails: A"), "EMails: " + std::string(60, 'W')}) {
        tile.name = name;
        const int image = PaintMailTile(tile);
        ASSERT_NE(image, 0);
        EXPECT_EQ(gui::ImageHeight(image), 36);
        if (name.size() < 20) EXPECT_EQ(gui::ImageWidth(image), 120);
        else EXPECT_GT(gui::ImageWidth(image), 120);
        gui::FreeImage(image);
    }
}

// A server that dies or freezes in the middle of a long fetch, or a sync stopped there (the program's
// end) while batches are being parsed: the end of the sync says it was cut off and how many mails
// came, and the next refresh fetches the rest.
TEST_F(MailSync, AnInterruptedSyncSaysHowManyMailsCameAndTheNextOneResumes) {
    const std::string folder = "Trash";
    // 2 KB each: the relay's limit falls into the second batch of 100
    const size_t total = FillWithMassMail(folder, 250);
    ASSERT_GE(total, 250u);
    const struct {
        const char* name;
        RelayProxy::Failure failure;
        bool stopped;
    } cases[] = {{"cut", RelayProxy::CUT, false}, {"frozen", RelayProxy::FREEZE, false}, {"stopped", RelayProxy::FREEZE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // How long a frozen server is waited for; a stop that did not work would hang past the test's time limit.
        gMailTimeoutSeconds = c.stopped ? 3000 : 3;
        CloseMailCache();
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((MailCachePath(accountID_) + suffix).c_str());
        RelayProxy relay(10993, 300000, c.failure);
        ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET imap_port=? WHERE ID=?;", {int64_t(relay.port), accountID_}));
        LoadMailAccountList(1);
        OpenMailAccountView(accountID_, 1, folder);
        if (c.stopped) {
            WaitUntilPolling("the frozen fetch", [&] { return relay.failed.load(); }, kSyncBoundMs);
            StopMailSync();
        }
        WaitUntilPolling("the end of the page sync", [] { return !MailSyncRunning(); }, kSyncBoundMs);
        ASSERT_TRUE(relay.failed);
        // One wait decides: a server that stopped answering gets nothing more, no goodbye whose answer
        // would be waited for once more.
        if (c.failure == RelayProxy::FREEZE) {
            ASSERT_TRUE(WaitUntilPolling("the closed connection at the relay", [&] { return relay.clientClosed.load(); }));
            EXPECT_EQ(relay.sentAfterFreeze.load(), 0u);
        }
        const int64_t came = CachedRows(folder);
        EXPECT_GT(came, 0);
        EXPECT_LT(came, static_cast<int64_t>(total));
        {
            ScriptedResponder responder;
            responder.ExpectMessage("Fehler",
                                    "Die Aktualisierung des Postfachs wurde unterbrochen: " + std::to_string(came) + " von " +
                                        std::to_string(total) +
                                        " E-Mails sind angekommen. Die übrigen folgen, sobald Sie den Ordner \"Trash\" "
                                        "wieder öffnen.",
                                    gui::ID_OK, gui::MB_ICONERROR);
            HandleMailSyncDone(accountID_);
        }

        ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET imap_port=10993 WHERE ID=?;", {accountID_}));
        LoadMailAccountList(1);
        {
            ScriptedResponder responder;   // no box
            SyncPage(folder);
        }
        EXPECT_EQ(CachedRows(folder), static_cast<int64_t>(total));
    }

    // A tile's run on that folder, cut off: the same box, and the tile counts what came.
    CloseMailCache();
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((MailCachePath(accountID_) + suffix).c_str());
    RelayProxy relay(10993, 300000, RelayProxy::CUT);
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET imap_port=?, altInboxName=? WHERE ID=?;",
                          {int64_t(relay.port), folder, accountID_}));
    LoadMailAccountList(1);
    RefreshMailQuietRequest(accountID_);
    ASSERT_EQ(SyncMailAccountQuiet(accountID_), 1);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Die Aktualisierung des Postfachs wurde unterbrochen: ", gui::ID_OK);
        HandleMailQuietSyncDone(accountID_);
    }
    EXPECT_GT(Account().fetchedMails.size(), 0u);
    EXPECT_LT(Account().fetchedMails.size(), total);
}

// A parse worker that answers beyond its batch costs the sync no mail, and one that hangs holds up
// neither the sync's stop (the program's end) nor outlives it.
TEST_F(MailSync, AFailingParseWorkerCostsTheSyncNoMailAndItsStopNoWait) {
    const std::string folder = "Trash";
    const size_t total = FillWithMassMail(folder, 250);   // three batches: parsed in workers
    ASSERT_GE(total, 250u);
    FakeParseWorkers fakes;
    maillib::SetMailParseDeadline({100 * kWaitBoundMs, 0});   // only a stop or the bounds end a wait in time

    fakes.Use("oversized");
    {
        ScriptedResponder responder;   // no box
        SyncPage(folder);
    }
    EXPECT_EQ(CachedRows(folder), static_cast<int64_t>(total));
    EXPECT_TRUE(fakes.Gone("oversized"));

    CloseMailCache();
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((MailCachePath(accountID_) + suffix).c_str());
    fakes.Use("silent");
    OpenMailAccountView(accountID_, 1, folder);
    ASSERT_TRUE(WaitUntilPolling("a worker's start", [&] { return fakes.Started("silent") != 0; }, kSyncBoundMs));
    CallWithin("the end of the stopped sync", [] { StopMailSync(); }, [&] { fakes.Kill("silent"); });
    EXPECT_FALSE(MailSyncRunning());
    EXPECT_TRUE(fakes.Gone("silent"));
}

// The tile's turn uses the account as the settings window left it: a corrected password at the next
// turn, and nothing at all once the account is deleted.
TEST_F(MailSync, ATileFollowsTheAccountThroughTheSettingsWindow) {
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET pass='falsch' WHERE ID=?;", {accountID_}));
    LoadMailAccountList(1);
    RefreshMailQuietRequest(accountID_);   // the tile, as registered at the start
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Login nicht möglich", gui::ID_OK);
        ASSERT_EQ(SyncMailAccountQuiet(accountID_), 1);
        HandleMailQuietSyncDone(accountID_);
    }
    const int64_t id = accountID_;
    auto settings = [id](std::function<void()> inForm) {
        auto click = [](int gadget) { ClickGadget(WIN_MAIL_SETTINGS, gadget); };
        DriveModalSteps([] { OpenMailSettingsWindow(); },
                        {InWindow(WIN_MAIL_SETTINGS, "E-Mail: Neuer Account", 1,
                                  [id] {
                                      for (int row = 0; row < gui::CountGadgetItems(GAD_MAILSET_ACCOUNT_LIST); ++row)
                                          if (gui::GetGadgetItemData(GAD_MAILSET_ACCOUNT_LIST, row) == id)
                                              gui::SetGadgetState(GAD_MAILSET_ACCOUNT_LIST, row);
                                      ClickGadget(WIN_MAIL_SETTINGS, GAD_MAILSET_ACCOUNT_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                                  }),
                         InWindow(WIN_MAIL_SETTINGS, "E-Mail: Büro", 1, inForm),
                         InWindow(WIN_MAIL_SETTINGS, "E-Mail Einstellungen", 1, [click] { click(GAD_MAILSET_CLOSE); })},
                        [] { CloseBox(WIN_MAIL_SETTINGS); });
    };
    settings([] {
        gui::SetGadgetText(GAD_MAILSET_PASS, "secret");
        ClickGadget(WIN_MAIL_SETTINGS, GAD_MAILSET_SAVE);
        ClickGadget(WIN_MAIL_SETTINGS, GAD_MAILSET_CLOSE);   // "Abbrechen"
    });
    {
        ScriptedResponder responder;   // no box: the next turn logs in with the corrected password
        ASSERT_EQ(SyncMailAccountQuiet(accountID_), 1);
        HandleMailQuietSyncDone(accountID_);
    }
    EXPECT_EQ(Account().fetchedMails.size(), 3u);

    {
        ScriptedResponder responder;
        responder.ExpectMessage("Mail-Account löschen?", "Soll dieser E-Mail Account inklusive aller Daten gelöscht werden?",
                                gui::ID_YES);
        settings([] { ClickGadget(WIN_MAIL_SETTINGS, GAD_MAILSET_DELETE); });
    }
    ASSERT_EQ(FindMailAccount(accountID_), nullptr);
    const size_t logBefore = DovecotLog().size();
    EXPECT_EQ(SyncMailAccountQuiet(accountID_), 0);
    EXPECT_EQ(DovecotLog().size(), logBefore);   // not even a connection
}

// Ending the tiles (the program's end) ends a tile's run that waits on a server which accepted the
// connection and never answers, over TLS and before STARTTLS alike.
TEST_F(MailSync, EndingTheTilesEndsAQuietSyncWaitingOnASilentServer) {
    gMailTimeoutSeconds = 3000;   // a stop that did not work would hang past the test's time limit
    for (const bool ssl : {true, false}) {
        SCOPED_TRACE(ssl ? "TLS" : "STARTTLS");
        SilentListener silent;
        ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET imap_port=?, useSSL=? WHERE ID=?;",
                              {int64_t(silent.port), ssl ? 1 : 0, accountID_}));
        LoadMailAccountList(1);
        pollfd waiting{silent.fd, POLLIN, 0};
        DashboardItemData* tile = StartMailTile("EMails: Büro", "the tile's connection to the silent server",
                                                [&] { return poll(&waiting, 1, 50) == 1; });
        ASSERT_TRUE(tile);
        // A stop that does not work is released by closing the connection, so the test fails instead of hanging.
        CallWithin("the end of the tile's sync", [] { Dashboard_KillThreads(); }, [&] { silent.Accepted(); });
        EXPECT_FALSE(tile->thread);
        EXPECT_TRUE(TryLockMailAccount(accountID_));   // its run is over
        UnlockMailAccount(accountID_);
        Dashboard_DeleteItem("EMails: Büro");
    }
    clk::SetReal();
}

// Removing a tile does not wait for a parse worker that hangs on the tile's batch: the stop of its
// quiet sync kills the worker at once, long before the batch's deadline.
TEST_F(MailSync, ATileIsRemovedAtOnceWhileAWorkerHangsOnItsBatch) {
    FakeImapServer server(kSmallMail, kMailsOfThreeBatches, false);
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET imap_port=?, useSSL=0 WHERE ID=?;", {int64_t(server.port), accountID_}));
    LoadMailAccountList(1);
    FakeParseWorkers fakes;
    fakes.Use("silent");
    maillib::SetMailParseDeadline({100 * kWaitBoundMs, 0});   // far beyond the wait below
    ASSERT_TRUE(StartMailTile("EMails: Büro", "a worker on the tile's batch", [&] { return fakes.Started("silent") != 0; }));
    CallWithin("the tile's removal", [] { Dashboard_DeleteItem("EMails: Büro"); }, [&] { fakes.Kill("silent"); });
    EXPECT_TRUE(fakes.Gone("silent"));
    EXPECT_TRUE(TryLockMailAccount(accountID_));   // its run is over
    UnlockMailAccount(accountID_);
    clk::SetReal();
}

// A password that no key reads never goes to the server as an empty one: the sync says why at once.
TEST_F(MailSync, AnUnreadablePasswordIsNeverTriedAtTheServer) {
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET pass=? WHERE ID=?;",
                          {UnderLostKey("secret", dir_ + "/lost/"), accountID_}));
    LoadMailAccountList(1);
    ASSERT_TRUE(Account().passUnreadable);
    const size_t logBefore = DovecotLog().size();
    OpenMailAccountView(accountID_, 1, "");
    WaitUntilPolling("the end of the page sync", [] { return !MailSyncRunning(); }, kSyncBoundMs);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler",
                                "Login nicht möglich\r\rDas gespeicherte Passwort kann mit dem Schlüssel der Datenbank "
                                "nicht entschlüsselt werden.",
                                gui::ID_OK, gui::MB_ICONERROR);
        HandleMailSyncDone(accountID_);
    }
    // Earlier tests' sessions may still log their end; what counts is that no login names a user.
    // A session that ends before its login logs an empty one ("user=<>").
    const std::string added = DovecotLog().substr(logBefore);
    size_t named = added.find("user=<");
    while (named != std::string::npos && added.compare(named, 7, "user=<>") == 0) named = added.find("user=<", named + 1);
    EXPECT_EQ(named, std::string::npos) << added;
}
