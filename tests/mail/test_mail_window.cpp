// The separate mail window on a window of the test: loading a body from the local server once, the
// toolbar's state, the compose presets of answering and forwarding, and closing.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <QObject>
#include <QTimer>

#include <string>
#include <vector>

#include "../support/gui_wait.h"
#include "../support/html_view.h"
#include "../support/loopback_listener.h"
#include "../support/scripted_responder.h"
#include "core/numbers/gadgets_designer.h"
#include "core/numbers/gadgets_mail_compose.h"
#include "mail/compose.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "mail/mail.h"
#include "mail/mail_window.h"
#include "mail_sync_fixture.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/process/process.h"
#include "widgets/block_toolbar.h"

namespace {

class MailWindow : public MailSyncDatabase {
protected:
    void SetUp() override {
        MailSyncDatabase::SetUp();
        if (HasFatalFailure()) return;
        gMailEditorTimeoutMs = 60000;   // the editor page loads slowly on a busy machine
        SyncPage();
        oldBinDir_ = gBinDir;   // where the compose window finds its editor
        gBinDir = std::string(ORVANE_SOURCE_DIR) + "/resources/bin/";
        gui::OpenWindow(WIN_MAIL_WINDOW, 0, 0, 900, 600, "E-Mails",
                        gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_WEB_VIEW);
        BlockToolbar_Create(GAD_MAILWIN_TOOLBAR, 0, 0, 900, 26);
        for (int item = GAD_MAILWIN_REFRESH; item <= GAD_MAILWIN_GELESEN; ++item)
            BlockToolbar_AddItem(GAD_MAILWIN_TOOLBAR, item, "Aktion", 0);
        gui::ListIconGadget(GAD_MAILWIN_LIST, 0, 26, 900, 200, "", 26);
        for (const char* title : {"", "Absender", "Betreff", "Datum", "Adresse"})
            gui::AddGadgetColumn(GAD_MAILWIN_LIST, gui::CountGadgetColumns(GAD_MAILWIN_LIST), title, 100);
        gui::SetGadgetData(GAD_MAILWIN_LIST, accountID_);
        gui::CanvasGadget(GAD_MAIL_HEADER, 0, 226, 900, 50);
        gui::HtmlGadget(GAD_MAILWIN_BODY, 0, 276, 900, 300);
        gMailWindow = WIN_MAIL_WINDOW;
        gMailWindowView = GAD_MAILWIN_BODY;
        FillMailWindowList(GAD_MAILWIN_LIST, accountID_);
    }
    void TearDown() override {
        CloseCompose();
        gMailEditorTimeoutMs = MAIL_EDITOR_TIMEOUT_MS;
        gBinDir = oldBinDir_;
        if (gMailWindow != 0) gui::CloseWindow(gMailWindow);
        BlockToolbar_Free(GAD_MAILWIN_TOOLBAR);
        gMailWindow = 0;
        gMailWindowView = 0;
        gMailComposeTo.clear();
        gMailComposeQuote.clear();
        gMailComposeSubject.clear();
        gMailComposeReplyUID = 0;
        gMailComposeReplyFolder.clear();
        MailSyncDatabase::TearDown();
    }
    // The event as the main loop hands it over.
    int Handle(const gui::Event& event) {
        gui::PostEventFull(event);
        // Past what the window's gadgets reported of themselves.
        if (WaitForEvent("the posted event", [&](int kind) {
                return kind == event.kind && gui::EventGadget() == event.gadget && gui::EventType() == event.type;
            }))
            return HandleMailWindowEvent(event.kind);
        return -1;
    }
    int Gadget(int gadget, int type = gui::ET_LEFT_CLICK) {
        gui::Event event;
        event.kind = gui::EVENT_GADGET;
        event.window = WIN_MAIL_WINDOW;
        event.gadget = gadget;
        event.type = type;
        return Handle(event);
    }
    int Menu(int item) {
        gui::Event event;
        event.kind = gui::EVENT_MENU;
        event.window = WIN_MAIL_WINDOW;
        event.menuItem = item;
        return Handle(event);
    }
    void SelectSubject(const std::string& subject) {
        for (int row = 0; row < gui::CountGadgetItems(GAD_MAILWIN_LIST); ++row)
            if (gui::GetGadgetItemText(GAD_MAILWIN_LIST, row, 2) == subject) gui::SetGadgetState(GAD_MAILWIN_LIST, row);
    }
    MailData* BySubject(const std::string& subject) {
        for (MailData& mail : Account().mails)
            if (mail.subject == subject) return &mail;
        return nullptr;
    }
    // The compose window is open for the list's account with these presets in its fields.
    void ExpectCompose(const std::string& to, const std::string& subject) {
        ASSERT_NE(gMailComposeWindow, 0);
        EXPECT_EQ(gui::GetWindowTitle(gMailComposeWindow), "E-Mail schreiben von: Büro");
        EXPECT_EQ(gui::GetGadgetData(GAD_COMPOSE_TO), accountID_);
        EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_TO), to);
        EXPECT_EQ(gui::GetGadgetText(GAD_COMPOSE_SUBJECT), subject);
    }
    // Closes the compose window as the main loop hands its close over.
    static void CloseCompose() {
        if (gMailComposeWindow == 0) return;
        gui::PostEvent(gui::EVENT_CLOSE_WINDOW, gMailComposeWindow, 0);
        WaitUntilHandling("the compose window to close", [] { return gMailComposeWindow == 0; }, [](int kind) {
            if (gui::EventWindow() == gMailComposeWindow) HandleMailComposeEvent(kind);
        });
    }
    int64_t ItemLabel(int item) {
        for (const BlockToolbarItemData& i : BlockToolbar_Find(GAD_MAILWIN_TOOLBAR)->items)
            if (i.itemID == item) return i.label;
        return -1;
    }

    std::string oldBinDir_;
};

// An action's connection to a server that never answers waits on a worker: the interface thread goes
// on through its events meanwhile. There it sees the connection waiting, unanswered, and ends the wait
// by closing the listener (which resets the connection); an interface thread that stood still would
// see nothing until the time-out.
TEST_F(MailWindow, AConnectionToASilentServerLeavesTheWindowsDrawn) {
    SilentListener silent;
    MailAccountData account = *FindMailAccount(accountID_);
    account.imap_port = silent.port;
    account.useSSL = 0;
    gMailTimeoutSeconds = kWaitBoundMs / 1000;
    bool seenWaiting = false;
    QTimer turn;   // a turn of the interface thread through its events
    QObject::connect(&turn, &QTimer::timeout, [&silent, &seenWaiting] {
        pollfd waiting{silent.fd, POLLIN, 0};
        if (silent.fd < 0 || poll(&waiting, 1, 0) != 1) return;
        seenWaiting = true;
        close(silent.fd);
        silent.fd = -1;
    });
    turn.start(0);
    std::string error;
    EXPECT_EQ(ConnectToFolder(account, "INBOX", true, &error), nullptr);
    turn.stop();
    gMailTimeoutSeconds = kMailTestTimeoutSeconds;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(seenWaiting) << "the interface thread stood still while the connection waited";
}

TEST_F(MailWindow, ClosedWindowIgnoresEvents) {
    gMailWindow = 0;
    EXPECT_EQ(Gadget(GAD_MAILWIN_ANTWORTEN), 0);
    EXPECT_EQ(gMailComposeWindow, 0);
    gMailWindow = WIN_MAIL_WINDOW;
    gui::Event close;
    close.kind = gui::EVENT_CLOSE_WINDOW;
    close.window = WIN_MAIL_WINDOW;
    EXPECT_EQ(Handle(close), 1);
    EXPECT_EQ(gMailWindow, 0);
    EXPECT_EQ(gMailWindowView, 0);
    EXPECT_FALSE(gui::IsWindow(WIN_MAIL_WINDOW));
}

TEST_F(MailWindow, BodyIsLoadedOnceWithoutChangingTheReadState) {
    const std::string subject = "Report with two attachments";
    MailData* mail = BySubject(subject);
    ASSERT_NE(mail, nullptr);
    mail->bodyHTML.clear();
    mail->bodyPLAIN.clear();
    mail->attachements.clear();
    mail->numAttachements = 0;
    const std::vector<int64_t> unseenBefore = Search("INBOX", "UNSEEN");

    gui::SetGadgetState(GAD_MAILWIN_LIST, -1);
    Gadget(GAD_MAILWIN_LIST);
    EXPECT_EQ(ItemLabel(GAD_MAILWIN_ANTWORTEN), 1);
    EXPECT_EQ(ItemLabel(GAD_MAILWIN_GELESEN), 1);

    SelectSubject(subject);
    {
        ScriptedResponder responder;   // no error box
        Gadget(GAD_MAILWIN_LIST);
    }
    EXPECT_EQ(ItemLabel(GAD_MAILWIN_ANTWORTEN), 0);
    EXPECT_FALSE(mail->bodyHTML.empty());
    EXPECT_FALSE(mail->bodyPLAIN.empty());
    ASSERT_EQ(mail->numAttachements, 2);
    ASSERT_EQ(mail->attachements.size(), 2u);
    EXPECT_EQ(mail->attachements[1].name, "Zahlungsübersicht.csv");
    EXPECT_FALSE(gui::GetGadgetText(GAD_MAILWIN_BODY).empty());
    EXPECT_EQ(Search("INBOX", "UNSEEN"), unseenBefore);

    // Loaded: shown again without the server, which is no longer reachable.
    Account().imap_port = 1;
    gui::SetGadgetText(GAD_MAILWIN_BODY, "");
    {
        ScriptedResponder responder;
        Gadget(GAD_MAILWIN_LIST);
    }
    EXPECT_FALSE(gui::GetGadgetText(GAD_MAILWIN_BODY).empty());

    mail->bodyHTML.clear();
    mail->bodyPLAIN.clear();
    {
        ScriptedResponder responder;
        responder.ExpectMessage("E-Mail fehler", "Folgender Fehler ist während der Ausführung aufgetreten:\r", gui::ID_OK);
        Gadget(GAD_MAILWIN_LIST);
    }
    EXPECT_TRUE(mail->bodyHTML.empty());   // fetched again at the next click
}

// The synchronisation leaves the text of a mail that has only HTML to be made when it is needed:
// answering it quotes that text.
TEST_F(MailWindow, AnswerQuotesTheTextOfAnHtmlOnlyMail) {
    const std::string subject = "Ihr Angebot – 99 €";
    const MailData* mail = BySubject(subject);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->bodyPLAIN, "");
    SelectSubject(subject);
    Menu(MENU_MAIL_ANTWORTEN);
    EXPECT_EQ(gMailComposeQuote, "Angebot\nPreis: 99\u00A0€ – gültig bis Freitag.");
    ExpectCompose(mail->from_email, "Re: " + subject);
}

// "Aktualisieren": a quiet run of the account, then the window's own list again.
// A link clicked in the body goes to the desktop's opener through the window's own loop.
TEST_F(MailWindow, ALinkClickedInTheBodyOpensInTheDesktopsBrowser) {
    ASSERT_TRUE(ShowInHtmlView(GAD_MAILWIN_BODY, "<p><a id=l href='https://firma.example/angebot'>Angebot</a></p>"));
    std::vector<std::string> opened;
    proc::DesktopOpener previous = proc::SetDesktopOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_TRUE(ClickHtmlElement(GAD_MAILWIN_BODY, "l"));
    EXPECT_TRUE(WaitUntilHandling("the link handed to the opener", [&] { return !opened.empty(); },
                                  [](int kind) { HandleMailWindowEvent(kind); }));
    proc::SetDesktopOpener(previous);
    EXPECT_EQ(opened, std::vector<std::string>{"https://firma.example/angebot"});
}

TEST_F(MailWindow, RefreshFillsTheWindowsOwnList) {
    gui::ClearGadgetItems(GAD_MAILWIN_LIST);
    {
        ScriptedResponder responder;   // no box
        Gadget(GAD_MAILWIN_REFRESH);
    }
    ASSERT_EQ(gui::CountGadgetItems(GAD_MAILWIN_LIST), static_cast<int>(Account().mails.size()));
    EXPECT_EQ(gui::GetGadgetItemText(GAD_MAILWIN_LIST, 0, 1), Account().mails[0].from_email);
    EXPECT_EQ(gui::GetGadgetItemText(GAD_MAILWIN_LIST, 0, 2), Account().mails[0].subject);
}

TEST_F(MailWindow, AnswerAndForwardSetTheComposePresets) {
    const std::string subject = "Plain text only";
    MailData* mail = BySubject(subject);
    ASSERT_NE(mail, nullptr);
    gui::SetGadgetState(GAD_MAILWIN_LIST, -1);
    Gadget(GAD_MAILWIN_ANTWORTEN);
    EXPECT_EQ(gMailComposeWindow, 0);   // no row, no answer

    SelectSubject(subject);
    Menu(MENU_MAIL_ANTWORTEN);
    EXPECT_EQ(gMailComposeTo, mail->from_email);
    EXPECT_EQ(gMailComposeSubject, "Re: " + subject);
    EXPECT_EQ(gMailComposeQuote, mail->bodyPLAIN);   // the quote is plain text, as from the main window
    EXPECT_EQ(gMailComposeReplyUID, mail->UID);
    EXPECT_EQ(gMailComposeReplyFolder, "INBOX");
    ExpectCompose(mail->from_email, "Re: " + subject);

    // With the answer still open, the forward opens nothing and leaves the answer's presets alone.
    const int answerWindow = gMailComposeWindow;
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Es wird bereits eine E-Mail geschrieben.", gui::ID_OK);
        Gadget(GAD_MAILWIN_WEITERLEITEN);
    }
    EXPECT_EQ(gMailComposeTo, mail->from_email);
    EXPECT_EQ(gMailComposeSubject, "Re: " + subject);
    EXPECT_EQ(gMailComposeQuote, mail->bodyPLAIN);
    EXPECT_EQ(gMailComposeReplyUID, mail->UID);
    EXPECT_EQ(gMailComposeReplyFolder, "INBOX");
    EXPECT_EQ(gMailComposeWindow, answerWindow);
    ExpectCompose(mail->from_email, "Re: " + subject);

    CloseCompose();
    Gadget(GAD_MAILWIN_WEITERLEITEN);
    ExpectCompose("", "Fw: " + subject);
    EXPECT_EQ(gMailComposeReplyUID, 0);   // a forward answers nothing

    {
        // The popup's last item acts here as on the main window: it asks first.
        ScriptedResponder responder;
        responder.ExpectMessage("Löschen bestätigen", "aus der ORVANE Datenbank gelöscht werden?", gui::ID_NO);
        Menu(MENU_MAIL_LOESCHEN);
    }
    EXPECT_NE(BySubject(subject), nullptr);
    CloseCompose();

    // Without its account nothing is preset and no window opens.
    gMailComposeSubject.clear();
    EXPECT_EQ(RunMailPopupItem(MENU_MAIL_ANTWORTEN, accountID_ + 100, mail->UID), 1);
    EXPECT_EQ(gMailComposeSubject, "");
    EXPECT_EQ(gMailComposeWindow, 0);
}

}  // namespace
