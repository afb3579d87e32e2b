// The window "E-Mail Einstellungen": defaults, the form checks, saving (new, twice, links, passwords),
// deleting, pinning, the user selector, and the connection tests against the local servers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "activities/dashboard.h"
#include "core/db.h"
#include "core/numbers/gadgets_mail_settings.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "gui_input.h"
#include "mail/mail.h"
#include "mail_accounts_fixture.h"
#include "mail_env.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

namespace {

// The title does not tell an unopened form from a new account being entered: the window shows it
// right after opening and again after OpenRow(-1). Where the difference matters, the tests look at
// the close button, "Schließen" before and "Abbrechen" while an account is open.
const char* const kNew = "E-Mail: Neuer Account";

// The helpers are static so that the captureless lambdas used as steps can call them. The steps
// run while OpenMailSettingsWindow() has not yet returned; database checks placed after Run()
// therefore see the state the closed window left behind.
class MailSettingsWindow : public MailAccountDatabase {
protected:
    // Opens the window and lets the steps act on it one after the other from inside its modal
    // loop. The script has to end with a step that closes the window, because the call returns
    // only when that loop has ended.
    static void Run(std::vector<Step> steps) {
        DriveModalSteps([] { OpenMailSettingsWindow(); }, steps, [] {
            // Where it hung: the loop depth, the title and the state of the close button.
            ADD_FAILURE() << "depth " << gui::ModalLoopDepth() << " title " << gui::GetWindowTitle(WIN_MAIL_SETTINGS)
                          << " close " << gui::GetGadgetText(GAD_MAILSET_CLOSE);
            // Ends the modal loop of a script that got stuck, so that the failure is reported and
            // the next test can run.
            CloseBox(WIN_MAIL_SETTINGS);
        });
        EXPECT_FALSE(gui::IsWindow(WIN_MAIL_SETTINGS));
    }
    // A step for the settings window itself, at loop depth 1. The title is part of the condition:
    // it keeps an action from running before the window has reached the state the step was written
    // for. The user chooser above it runs at depth 2 and needs InWindow directly.
    static Step In(const std::string& title, std::function<void()> action) {
        return InWindow(WIN_MAIL_SETTINGS, title, 1, std::move(action));
    }
    static void Click(int gadget, int type = gui::ET_LEFT_CLICK) { ClickGadget(WIN_MAIL_SETTINGS, gadget, type); }
    // Double click on the row with that item data (-1 = "Account hinzufügen").
    static void OpenRow(int64_t data) {
        // The row is looked up by its item data and not by its position, because positions shift
        // with the account names: "Archiv" lands before "Büro". If no row carries the data, the
        // selection stays as it was and the double click hits that row.
        for (int row = 0; row < gui::CountGadgetItems(GAD_MAILSET_ACCOUNT_LIST); ++row)
            if (gui::GetGadgetItemData(GAD_MAILSET_ACCOUNT_LIST, row) == data) gui::SetGadgetState(GAD_MAILSET_ACCOUNT_LIST, row);
        Click(GAD_MAILSET_ACCOUNT_LIST, gui::ET_LEFT_DOUBLE_CLICK);
    }
    // A complete IMAP side of the local test server.
    static void FillImap(const std::string& name, const std::string& password = "secret", bool ssl = true) {
        // Sets neither the active flag nor the folder names, so these keep what the form shows; a
        // test that needs them sets them itself.
        gui::SetGadgetText(GAD_MAILSET_NAME, name);
        gui::SetGadgetText(GAD_MAILSET_IMAP_SERVER, "localhost");
        // Port and SSL box must change together: 10993 expects TLS from the first byte, 10143
        // starts in plain text and is upgraded by STARTTLS.
        gui::SetGadgetText(GAD_MAILSET_IMAP_PORT, ssl ? "10993" : "10143");
        gui::SetGadgetText(GAD_MAILSET_LOGIN, "testuser");
        gui::SetGadgetText(GAD_MAILSET_PASS, password);
        gui::SetGadgetState(GAD_MAILSET_SSL, ssl ? 1 : 0);
    }
    // Leaves the switch GAD_MAILSET_USE_SMTP alone. A test that wants the values checked and
    // stored on saving has to turn it on as well.
    static void FillSmtp(bool ssl, const std::string& password = "secret") {
        gui::SetGadgetText(GAD_MAILSET_SMTP_NAME, "Test Nutzer");
        gui::SetGadgetText(GAD_MAILSET_SMTP_HOST, "localhost");
        gui::SetGadgetText(GAD_MAILSET_SMTP_PORT, ssl ? "10465" : "10025");
        gui::SetGadgetText(GAD_MAILSET_SMTP_USER, "testuser");
        gui::SetGadgetText(GAD_MAILSET_SMTP_PASS, password);
        // The state is the index in the combo box: 0 is "SSL", 1 is TLS. Saved, index 1 becomes
        // SMTPSSL=0 and SMTPTLS=1.
        gui::SetGadgetState(GAD_MAILSET_SMTP_SECURITY, ssl ? 0 : 1);
    }
    // One button with two effects. While an account is open it reads "Abbrechen" and just empties
    // the form; otherwise it reads "Schließen" and ends the window. That is why scripts that
    // opened an account finish with two Close() steps.
    static void Close() { Click(GAD_MAILSET_CLOSE); }
};

TEST_F(MailSettingsWindow, OpensWithNewAccountDefaultsAndClosesWithSchliessen) {
    InsertAccount("Büro", "p", 0, 1);
    Run({In(kNew, [] {
        EXPECT_EQ(gui::WindowWidth(WIN_MAIL_SETTINGS), 680);
        EXPECT_EQ(gui::WindowHeight(WIN_MAIL_SETTINGS), 470);
        // ASSERT leaves this lambda alone, not the test: if the count is wrong, the Close() at the
        // end of the step is skipped and the window is still open.
        ASSERT_EQ(gui::CountGadgetItems(GAD_MAILSET_ACCOUNT_LIST), 2);
        EXPECT_EQ(gui::GetGadgetItemText(GAD_MAILSET_ACCOUNT_LIST, 0, 1), "Büro");
        EXPECT_EQ(gui::GetGadgetItemText(GAD_MAILSET_ACCOUNT_LIST, 1, 1), "Account hinzufügen");
        // -1 cannot collide with the ID of a stored account; OpenRow(-1) relies on it to find this
        // row.
        EXPECT_EQ(gui::GetGadgetItemData(GAD_MAILSET_ACCOUNT_LIST, 1), -1);
        EXPECT_EQ(gui::GetGadgetItemText(GAD_MAILSET_PANEL, 2), "Vorlage");
        // No account is open yet, so there is nothing to save, delete or pin.
        EXPECT_TRUE(gui::IsGadgetDisabled(GAD_MAILSET_SAVE));
        EXPECT_TRUE(gui::IsGadgetDisabled(GAD_MAILSET_DELETE));
        EXPECT_TRUE(gui::IsGadgetDisabled(GAD_MAILSET_PIN));
        EXPECT_EQ(gui::GetGadgetText(GAD_MAILSET_CLOSE), "Schließen");
        EXPECT_EQ(gui::GetGadgetState(GAD_MAILSET_SSL), 1);
        EXPECT_EQ(gui::GetGadgetText(GAD_MAILSET_INBOX), "INBOX");
        EXPECT_EQ(gui::GetGadgetText(GAD_MAILSET_SENT), "SENT");
        EXPECT_EQ(gui::GetGadgetText(GAD_MAILSET_SMTP_SECURITY), "SSL");
        EXPECT_EQ(SelectGadget_GetText(GAD_MAILSET_USERS), "Benutzer auswählen");
        Close();
    })});
    EXPECT_EQ(SelectGadget_Find(GAD_MAILSET_USERS), nullptr);   // freed with the window
}

TEST_F(MailSettingsWindow, WithoutTheRightNothingOpens) {
    gNutzerID = 5;
    // A rights string made of dashes alone grants nothing, so the right for this module is missing
    // too.
    gNutzerRechte = std::string(19, '-');
    ScriptedResponder responder;
    responder.ExpectMessage("Fehlende Berechtigung", "Sie haben kein Berechtigung, dieses Modul zu nutzen!", gui::ID_OK,
                            gui::MB_ICONERROR);
    // Called directly and not through Run(): the refusal comes before any window exists, so there
    // is no modal loop to drive. The responder answers the message box, and 0 is the result for
    // "not opened".
    EXPECT_EQ(OpenMailSettingsWindow(), 0);
    EXPECT_FALSE(gui::IsWindow(WIN_MAIL_SETTINGS));
}

TEST_F(MailSettingsWindow, TheSevenChecksInOrderWriteNothing) {
    struct Case {
        std::function<void()> spoil;
        std::string message;
    };
    // Texts of blanks count as empty: "  " as sender name and " " as IMAP server are refused like
    // "". For the port, "0" stands for a missing value.
    const std::vector<Case> cases = {
        {[] { gui::SetGadgetText(GAD_MAILSET_SMTP_NAME, "  "); }, "Bitte geben Sie einen Absender-Namen für den SMTP-Account ein!"},
        {[] { gui::SetGadgetText(GAD_MAILSET_SMTP_HOST, ""); }, "Bitte geben Sie einen SMTP-Server für diesen Account ein!"},
        {[] { gui::SetGadgetText(GAD_MAILSET_SMTP_PASS, ""); }, "Bitte geben Sie Ihre Login-Daten für diesen SMTP-Account ein!"},
        {[] { gui::SetGadgetText(GAD_MAILSET_SMTP_PORT, "0"); }, "Bitte geben Sie einen Port für diesen SMTP-Account ein!"},
        {[] { gui::SetGadgetText(GAD_MAILSET_NAME, ""); }, "Bitte geben Sie einen Namen für diesen Account ein!"},
        {[] { gui::SetGadgetText(GAD_MAILSET_IMAP_SERVER, " "); }, "Bitte geben Sie einen Server für diesen Account ein!"},
        {[] { gui::SetGadgetText(GAD_MAILSET_LOGIN, ""); }, "Bitte geben Sie Ihre Login-Daten für diesen Account ein!"},
    };
    for (const Case& c : cases) {
        // A fresh responder for each case, so that the message of one case cannot satisfy the
        // next.
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", c.message, gui::ID_OK, gui::MB_ICONERROR);
        // The refused save leaves the form open under the same title. Hence the first Close()
        // cancels the entry and the second ends the window. Capturing c by reference is fine, as
        // Run() returns before the loop moves on.
        Run({In(kNew, [] { OpenRow(-1); }),
             In(kNew, [&c] {
                 FillImap("Büro");
                 FillSmtp(true);
                 // The SMTP fields are checked just when sending is on; an account filled by
                 // FillImap alone is saved without them.
                 gui::SetGadgetState(GAD_MAILSET_USE_SMTP, 1);
                 // An earlier check would hide the later ones: the spoilt field is the only fault.
                 c.spoil();
                 Click(GAD_MAILSET_SAVE);
             }),
             In(kNew, [] { Close(); }), In("E-Mail Einstellungen", [] { Close(); })});
        // Counted after every case, so a check that reports its message but saves all the same is
        // caught with the case that did it.
        EXPECT_EQ(CountRows("SELECT COUNT(*) FROM mail_accounts;"), 0) << c.message;
    }
}

TEST_F(MailSettingsWindow, NewAccountSavedTwiceIsOneRowWithTrimmedTextsAndPasswordAsTyped) {
    Run({In(kNew, [] { OpenRow(-1); }),
         In(kNew, [] {
             EXPECT_EQ(gui::GetGadgetText(GAD_MAILSET_CLOSE), "Abbrechen");
             // The list is locked while a form is open, so another account cannot be loaded over
             // unsaved input.
             EXPECT_TRUE(gui::IsGadgetDisabled(GAD_MAILSET_ACCOUNT_LIST));
             // The quotes would break an SQL text put together by hand. The outer blanks tell the
             // two rules apart: the name loses them, the password keeps them, since a blank may
             // belong to it.
             FillImap("  Müller's Büro ", " geh'eim ");
             gui::SetGadgetText(GAD_MAILSET_INBOX, " Entwürfe ");
             gui::SetGadgetState(GAD_MAILSET_ACTIVE, 1);
             FillSmtp(false, " smtp ");
             gui::SetGadgetState(GAD_MAILSET_USE_SMTP, 1);
             Click(GAD_MAILSET_SAVE);
         }),
         In(kNew, [] {
             // The form stays open after a save and still has the title of a new account. This
             // second save must update the row the first one inserted; if the form forgot the new
             // ID, there would be two rows.
             gui::SetGadgetText(GAD_MAILSET_SMTP_NAME, "Zweiter Stand");
             Click(GAD_MAILSET_SAVE);
         }),
         In(kNew, [] {
             // The saved account and the row "Account hinzufügen". The list was refreshed by the
             // save, although the form is still open.
             EXPECT_EQ(gui::CountGadgetItems(GAD_MAILSET_ACCOUNT_LIST), 2);
             Close();   // "Abbrechen"
         }),
         In("E-Mail Einstellungen", [] {
             EXPECT_EQ(gui::GetGadgetText(GAD_MAILSET_CLOSE), "Schließen");
             // "Abbrechen" has emptied the form, so nothing of the last account can slip into the
             // next one.
             EXPECT_EQ(gui::GetGadgetText(GAD_MAILSET_NAME), "");
             Close();
         })});
    ASSERT_EQ(CountRows("SELECT COUNT(*) FROM mail_accounts;"), 1);
    // CountRows hands back the first value of the query, here the ID. That is unambiguous because
    // the line above has made sure there is exactly one row.
    const int64_t id = CountRows("SELECT ID FROM mail_accounts;");
    EXPECT_EQ(StoredText(id, "name"), "Müller's Büro");
    EXPECT_EQ(StoredText(id, "altInboxName"), "Entwürfe");
    // The value of the second save, which proves that it reached the row and was not just dropped.
    EXPECT_EQ(StoredText(id, "SMTPDisplayName"), "Zweiter Stand");
    EXPECT_EQ(StoredText(id, "SMTPSSL"), "0");
    EXPECT_EQ(StoredText(id, "SMTPTLS"), "1");
    EXPECT_EQ(StoredText(id, "imap_port"), "10993");
    // rfind with start position 0 can match at the very beginning alone, so this is a prefix test:
    // the password is stored encrypted, not as typed.
    EXPECT_EQ(StoredText(id, "pass").rfind("enc1:", 0), 0u);
    EXPECT_EQ(StoredText(id, "SMTPPass").rfind("enc1:", 0), 0u);
    // Loads the accounts from the database again, so the passwords compared below have gone
    // through encryption, storage and decryption.
    LoadMailAccountList(1);
    EXPECT_EQ(FindMailAccount(id)->pass, " geh'eim ");
    EXPECT_EQ(FindMailAccount(id)->SMTPPass, " smtp ");
}

// Return on "Account hinzufügen" opens the form as the double click does, and what is typed right
// after goes into the account's name, not into the list just disabled.
TEST_F(MailSettingsWindow, ReturnOnAddAccountAndTypingAtOnceFillsTheName) {
    Run({In(kNew, [] {
             // The database has no account here, so "Account hinzufügen" is row 0.
             gui::SetGadgetState(GAD_MAILSET_ACCOUNT_LIST, 0);
             // Return goes to the gadget with the focus; selecting the row does not give the list
             // the focus.
             gui::SetActiveGadget(GAD_MAILSET_ACCOUNT_LIST);
             PressKeys(WidgetOf(GAD_MAILSET_ACCOUNT_LIST), {kReturnKey});
         }),
         In(kNew, [] {
             EXPECT_TRUE(gui::IsGadgetDisabled(GAD_MAILSET_ACCOUNT_LIST));
             // The text goes to whatever holds the focus now, no gadget is named. If the focus had
             // stayed on the disabled list, the name checked in the next step would be empty.
             TypeIntoFocusWindow("Büro");
         }),
         In(kNew, [] {
             EXPECT_EQ(gui::GetGadgetText(GAD_MAILSET_NAME), "Büro");
             Close();   // "Abbrechen"
         }),
         In("E-Mail Einstellungen", [] { Close(); })});
}

// A stored password no key reads: the form says so when it is filled, a save with the empty field is
// refused and leaves the stored value, and the password typed again is stored.
TEST_F(MailSettingsWindow, APasswordNoKeyReadsIsToldAndMustBeTypedAgain) {
    const int64_t id = InsertAccount("Büro", "", 0, 1, "");
    // A value in encrypted form, made with a key from another directory, which the key of this
    // database cannot open.
    const std::string foreign = UnderLostKey("fremd", dir_ + "/lost/");
    // Written by SQL, past the form, because a save through the window would encrypt with the
    // valid key.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET pass=? WHERE ID=?;", {foreign, id}));
    ScriptedResponder responder;
    responder.ExpectMessage("Passwort",
                            "Das gespeicherte IMAP-Passwort dieses Accounts kann mit dem Schlüssel der Datenbank nicht "
                            "entschlüsselt werden.\r\rDas Passwort muss neu eingegeben werden.",
                            gui::ID_OK, gui::MB_ICONWARNING);
    // The expectations stand in the order the messages appear: first the warning when the row is
    // opened, then the refusal when the empty password field is saved.
    responder.ExpectMessage("Fehler", "Bitte geben Sie Ihre Login-Daten für diesen Account ein!", gui::ID_OK);
    Run({In(kNew, [id] { OpenRow(id); }),
         In("E-Mail: Büro", [] {
             // Neither the encrypted text nor a placeholder may stand in the field, otherwise the
             // next save would store it as the new password.
             EXPECT_EQ(gui::GetGadgetText(GAD_MAILSET_PASS), "");
             Click(GAD_MAILSET_SAVE);
         }),
         In("E-Mail: Büro", [&] {
             // The refused save must not overwrite the old value with an empty one: with the right
             // key back, it could still be read.
             EXPECT_EQ(StoredText(id, "pass"), foreign);
             gui::SetGadgetText(GAD_MAILSET_PASS, "neu");
             Click(GAD_MAILSET_SAVE);
         }),
         In("E-Mail: Büro", [] { Close(); }), In("E-Mail Einstellungen", [] { Close(); })});
    // Both messages have really been shown. Without this check a warning that never appeared could
    // go unnoticed.
    EXPECT_EQ(responder.Pending(), 0u);
    LoadMailAccountList(1);
    EXPECT_EQ(FindMailAccount(id)->pass, "neu");
    // The mark belongs to the stored value and disappears as soon as a readable password has been
    // saved and loaded.
    EXPECT_FALSE(FindMailAccount(id)->passUnreadable);
}

TEST_F(MailSettingsWindow, SendingOffStoresNoSmtpValuesAndSslStoresOneZero) {
    const int64_t id = InsertAccount("Büro", "p", 1, 1);
    Run({In(kNew, [id] { OpenRow(id); }),
         In("E-Mail: Büro", [] {
             // Shows that the account starts out with SMTP values. Without them the empty columns
             // checked below would prove nothing about the save.
             EXPECT_EQ(gui::GetGadgetText(GAD_MAILSET_SMTP_PORT), "10465");
             EXPECT_FALSE(gui::IsGadgetDisabled(GAD_MAILSET_DELETE));
             gui::SetGadgetState(GAD_MAILSET_USE_SMTP, 0);
             Click(GAD_MAILSET_SAVE);
         }),
         In("E-Mail: Büro", [] { Close(); }), In("E-Mail Einstellungen", [] { Close(); })});
    // Switching off clears the stored values and not just the switch: texts become "", numbers and
    // flags 0. No SMTP password is left behind in the row.
    for (const char* column : {"SMTPHost", "SMTPUser", "SMTPPass", "SMTPDisplayName"}) EXPECT_EQ(StoredText(id, column), "") << column;
    for (const char* column : {"SMTPPort", "SMTPSSL", "SMTPTLS", "useSMTP"}) EXPECT_EQ(StoredText(id, column), "0") << column;
}

TEST_F(MailSettingsWindow, LinkedUsersAreChosenSavedAndKeptByASecondSave) {
    const int64_t id = InsertAccount("Büro", "p", 1, 1);
    // The chooser offers these two users, so the count of 2 below depends on both rows being
    // inserted before the window opens.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO user_data (ID, vorname, nachname, aktiv) VALUES (4, 'Eva', 'Berg', 1), (6, 'Max', 'Ahrens', 1);"));
    gNutzerverwaltungAktiv = 1;
    gNutzerID = 1;
    ScriptedResponder responder;   // no message expected
    Run({In(kNew, [id] { OpenRow(id); }),
         In("E-Mail: Büro", [] {
             EXPECT_TRUE(gui::IsGadgetDisabled(GAD_MAILSET_PIN));   // user 1 is not linked
             // The selector is drawn on a canvas and has no button gadget of its own, so the click
             // is given by its position. It opens the chooser in a second modal loop, which is why
             // the next step waits for depth 2.
             ClickCanvasAt(WIN_MAIL_SETTINGS, GAD_MAILSET_USERS, 190, gui::ET_LEFT_CLICK);
         }),
         InWindow(WIN_CHOOSER, "Benutzer auswählen", 2,
                  [] {
                      ASSERT_EQ(gui::CountGadgetItems(GAD_CHOOSER_NUTZER_LIST), 2);
                      // Sets the check marks, which are what the chooser takes over; the selected
                      // row does not matter.
                      for (int row = 0; row < 2; ++row) gui::SetGadgetItemState(GAD_CHOOSER_NUTZER_LIST, row, gui::ITEM_CHECKED);
                      ClickGadget(WIN_CHOOSER, GAD_CHOOSER_UEBERNEHMEN);
                  }),
         In("E-Mail: Büro", [] {
             EXPECT_EQ(SelectGadget_GetText(GAD_MAILSET_USERS), "2 Benutzer ausgewählt");
             Click(GAD_MAILSET_SAVE);
         }),
         In("E-Mail: Büro", [] { Click(GAD_MAILSET_SAVE); }),
         In("E-Mail: Büro", [] { Close(); }), In("E-Mail Einstellungen", [] { Close(); })});
    // The total rules out doubled and surplus links, the second count shows that the rows belong
    // to the chosen users.
    EXPECT_EQ(CountRows("SELECT COUNT(*) FROM LinkTbl_MailAccountUserID WHERE mailAccountID=?;", {id}), 2);
    EXPECT_EQ(CountRows("SELECT COUNT(*) FROM LinkTbl_MailAccountUserID WHERE mailAccountID=? AND userID IN (4, 6);", {id}), 2);
}

// The user chooser left with "Abbrechen", or with the users linked already, changes nothing: the close
// box then closes the form without a question.
TEST_F(MailSettingsWindow, UsersChosenAsTheyWereAreNoChangeToAskAbout) {
    const int64_t id = InsertAccount("Büro", "p", 1, 1);
    LinkUser(id, 4);
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO user_data (ID, vorname, nachname, aktiv) VALUES (4, 'Eva', 'Berg', 1), (6, 'Max', 'Ahrens', 1);"));
    gNutzerverwaltungAktiv = 1;
    gNutzerID = 1;
    // Both ways out of the chooser must leave the form unchanged: "Abbrechen", and "Übernehmen"
    // with user 4 still checked as before.
    for (const int button : {GAD_CHOOSER_ABBRECHEN, GAD_CHOOSER_UEBERNEHMEN}) {
        ScriptedResponder responder;   // a question fails the test
        // The script ends with the close box while the account is still open. With a real change a
        // question would come up here, and the responder expects none.
        Run({In(kNew, [id] { OpenRow(id); }),
             In("E-Mail: Büro", [] { ClickCanvasAt(WIN_MAIL_SETTINGS, GAD_MAILSET_USERS, 190, gui::ET_LEFT_CLICK); }),
             InWindow(WIN_CHOOSER, "Benutzer auswählen", 2, [button] { ClickGadget(WIN_CHOOSER, button); }),
             In("E-Mail: Büro", [] { CloseBox(WIN_MAIL_SETTINGS); })});
    }
    EXPECT_EQ(CountRows("SELECT COUNT(*) FROM LinkTbl_MailAccountUserID WHERE mailAccountID=? AND userID=4;", {id}), 1);
}

TEST_F(MailSettingsWindow, PinPutsTheAccountOnTheDashboardWithAMessage) {
    const int64_t id = InsertAccount("Büro", "p", 1, 1);
    // The tile takes its name from the account, as the program names it.
    const RecordKindRegistry savedKinds = gRecordKinds;
    // The registry is global, so the hook put in here has to be taken out again after the test.
    gRecordKinds.mailKontoCaption = [](int64_t accountID) { return GetMailAccountText(accountID, 0); };
    gDashboardItems.clear();
    ScriptedResponder responder;
    responder.ExpectMessage("Dashboard", "Das Modul wurde auf dem Dashboard abgelegt.", gui::ID_OK, gui::MB_ICONINFORMATION);
    Run({In(kNew, [id] { OpenRow(id); }),
         In("E-Mail: Büro", [] {
             // User management has not been switched on by this test, so the button is free
             // although no user is linked to the account.
             EXPECT_FALSE(gui::IsGadgetDisabled(GAD_MAILSET_PIN));
             Click(GAD_MAILSET_PIN);
         }),
         In("E-Mail: Büro", [] { Close(); }), In("E-Mail Einstellungen", [] { Close(); })});
    // Restored before the ASSERT below, because a failing ASSERT leaves the test at once and the
    // hook would stay in place for later tests.
    gRecordKinds = savedKinds;
    ASSERT_EQ(gDashboardItems.size(), 1u);
    const DashboardItemData& tile = gDashboardItems.front();
    EXPECT_EQ(tile.name, "Büro");
    EXPECT_EQ(tile.kind, DASHBOARD_KIND_MAIL);
    // The tile remembers the account by its ID; opening it later does not depend on the name,
    // which may change.
    EXPECT_EQ(tile.extraValue, id);
    EXPECT_EQ(tile.isOnDashboard, 1);
    gDashboardItems.clear();
}

TEST_F(MailSettingsWindow, AFailingLinkInsertKeepsTheOldRowAndLinks) {
    const int64_t id = InsertAccount("Büro", "p", 1, 1);
    LinkUser(id, 4);
    // Lets the account row be written and fails on the links that follow. This way the test
    // reaches the point where half of the save is done and has to be taken back.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER no_links BEFORE INSERT ON LinkTbl_MailAccountUserID "
                               "BEGIN SELECT RAISE(ABORT, 'verweigert'); END;"));
    ScriptedResponder responder;
    // The text given is just the beginning of the message: after the two line breaks comes the
    // reason reported by the database.
    responder.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gespeichert werden!\r\r", gui::ID_OK, gui::MB_ICONERROR);
    Run({In(kNew, [id] { OpenRow(id); }),
         In("E-Mail: Büro", [] {
             gui::SetGadgetText(GAD_MAILSET_NAME, "Neu");
             Click(GAD_MAILSET_SAVE);
         }),
         In("E-Mail: Büro", [] { Close(); }), In("E-Mail Einstellungen", [] { Close(); })});
    // The new name "Neu" was part of the same save. Seeing "Büro" here means row and links are
    // saved together or not at all.
    EXPECT_EQ(StoredText(id, "name"), "Büro");
    // Compares the value with itself behind a fixed prefix, so it holds exactly when the stored
    // password still begins with "enc1:".
    EXPECT_EQ(StoredText(id, "pass"), "enc1:" + StoredText(id, "pass").substr(5));
    // The old link must survive as well, even if the save removes the links before writing them
    // anew.
    EXPECT_EQ(CountRows("SELECT COUNT(*) FROM LinkTbl_MailAccountUserID WHERE mailAccountID=? AND userID=4;", {id}), 1);
}

// An account saved here is offered on the E-Mails page at once, and a renamed one under its new name;
// the account chosen there stays chosen.
TEST_F(MailSettingsWindow, ASavedAccountIsOfferedOnTheMailPageAtOnce) {
    // The combo box of the mail page needs a window to live in; this small one takes the place of
    // the real main window.
    gui::OpenWindow(WIN_MAIN, 0, 0, 300, 100, "Haupt", gui::WF_TITLEBAR);
    gui::ComboBoxGadget(GAD_MAIL_ACCOUNT, 0, 0, 200, 20);
    const int64_t buero = InsertAccount("Büro", "p", 1, 1);
    LoadMailAccountList(1);
    FillMailPageAccounts();   // as the main window builds the page
    ASSERT_EQ(gui::CountGadgetItems(GAD_MAIL_ACCOUNT), 1);
    gui::SetGadgetState(GAD_MAIL_ACCOUNT, 0);   // the user's choice
    // Saving "Archiv" puts a new item before "Büro": the chosen account moves from item 0 to item
    // 1. Keeping the item number would silently switch the page to the other account.
    Run({In(kNew, [] { OpenRow(-1); }),
         In(kNew, [] {
             FillImap("Archiv");
             gui::SetGadgetState(GAD_MAILSET_ACTIVE, 1);
             Click(GAD_MAILSET_SAVE);
         }),
         In(kNew, [] { Close(); }),
         In("E-Mail Einstellungen", [buero] { OpenRow(buero); }),
         In("E-Mail: Büro", [] {
             gui::SetGadgetText(GAD_MAILSET_NAME, "Zentrale");
             Click(GAD_MAILSET_SAVE);
         }),
         [] {   // the form of the renamed account, whatever its title says now
             // A step that returns false is tried again later, one that returns true is done. In()
             // cannot be used here, since it waits for a fixed title.
             if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(WIN_MAIL_SETTINGS)) return false;
             // Close() only while the form is still open; with "Schließen" it would end the
             // window, and the last step would wait in vain.
             if (gui::GetGadgetText(GAD_MAILSET_CLOSE) == "Abbrechen") Close();
             return true;
         },
         In("E-Mail Einstellungen", [] { Close(); })});
    std::vector<std::string> offered;
    for (int item = 0; item < gui::CountGadgetItems(GAD_MAIL_ACCOUNT); ++item)
        offered.push_back(gui::GetGadgetItemText(GAD_MAIL_ACCOUNT, item));
    // Also checks the order: the items are sorted by name, and the renamed account appears once,
    // without its old entry.
    EXPECT_EQ(offered, (std::vector<std::string>{"Archiv", "Zentrale"}));
    const int64_t chosen = gui::GetGadgetState(GAD_MAIL_ACCOUNT);
    // A state below 0 means nothing is chosen. It is turned into 0, which is no account ID, so the
    // comparison fails cleanly instead of reading item -1.
    EXPECT_EQ(chosen < 0 ? 0 : gui::GetGadgetItemData(GAD_MAIL_ACCOUNT, static_cast<int>(chosen)), buero);
    gui::CloseWindow(WIN_MAIN);
}

// Adds everything outside the settings window that hangs on an account: its item on the mail page,
// its cache file and the open cache database. The tests can then check that deleting takes all of
// it along, or leaves all of it.
class MailAccountDelete : public MailSettingsWindow {
protected:
    void SetUp() override {
        MailSettingsWindow::SetUp();
        // A fatal failure in the base SetUp() ends just that function. Without this line the code
        // below would go on without a working database.
        if (HasFatalFailure()) return;
        // The mail page's account combo and the account's cache file.
        gui::OpenWindow(WIN_MAIN, 0, 0, 300, 100, "Haupt", gui::WF_TITLEBAR);
        gui::ComboBoxGadget(GAD_MAIL_ACCOUNT, 0, 0, 200, 20);
        id_ = InsertAccount("Büro", "p", 1, 1);
        other_ = InsertAccount("Archiv", "p", 1, 1);
        LinkUser(id_, 4);
        // The account to delete is put second on purpose: removing the first item, or the wrong
        // one, would leave id_ in the list and be noticed.
        for (int64_t account : {other_, id_}) {
            const int item = gui::AddGadgetItem(GAD_MAIL_ACCOUNT, -1, "x");
            gui::SetGadgetItemData(GAD_MAIL_ACCOUNT, item, account);
        }
        // The temporary stream is closed at the end of the statement, so the file exists and is
        // not held open when the delete runs.
        std::ofstream(MailCachePath(id_)) << "cache";
        // Any open handle will do: the tests look only at whether it is closed. Together with
        // gCurrentMailAccountID it makes this account the one on view.
        gMailDB = DB_Open(dir_ + "/main.db");
        gCurrentMailAccountID = id_;
    }
    void TearDown() override {
        // After a successful delete the handle is already closed and 0, so it must not be closed a
        // second time.
        if (gMailDB) DB_Close(gMailDB);
        gMailDB = 0;
        gCurrentMailAccountID = 0;
        gui::CloseWindow(WIN_MAIN);
        MailSettingsWindow::TearDown();
    }
    // Opens the account, presses delete and answers the question with answer. It fits all
    // outcomes, so the caller checks what is left.
    void RunDelete(int answer) {
        ScriptedResponder responder;
        responder.ExpectMessage("Mail-Account löschen?", "Soll dieser E-Mail Account inklusive aller Daten gelöscht werden?",
                                answer, gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
        // The error message can come only after "Ja"; after "Nein" the delete is not tried, and an
        // expected message would stay open.
        if (answer == gui::ID_YES && failDelete_)
            responder.ExpectMessage("DB Fehler", "Fehler beim Löschen der Daten!\r\r", gui::ID_OK, gui::MB_ICONERROR);
        const int64_t id = id_;
        Run({In(kNew, [id] { OpenRow(id); }), In("E-Mail: Büro", [] { Click(GAD_MAILSET_DELETE); }),
             [] {
                 // What the window shows now depends on the outcome: a deleted account leaves no
                 // open form, a kept one is still open. The step waits for the question to be gone
                 // and then cancels only if there is something to cancel.
                 if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(WIN_MAIL_SETTINGS)) return false;
                 if (gui::GetGadgetText(GAD_MAILSET_CLOSE) == "Abbrechen") Close();
                 return true;
             },
             In("E-Mail Einstellungen", [] { Close(); })});
    }
    int64_t id_ = 0, other_ = 0;
    // Changes the expected messages, nothing more. The failure itself has to be caused by the
    // test, for example with a trigger.
    bool failDelete_ = false;
};

TEST_F(MailAccountDelete, DeletesRowLinksComboItemAndCacheAndClosesTheCacheOnView) {
    RunDelete(gui::ID_YES);
    EXPECT_EQ(CountRows("SELECT COUNT(*) FROM mail_accounts WHERE ID=?;", {id_}), 0);
    // Counted without an ID: the only link in the database belonged to the deleted account.
    EXPECT_EQ(CountRows("SELECT COUNT(*) FROM LinkTbl_MailAccountUserID;"), 0);
    ASSERT_EQ(gui::CountGadgetItems(GAD_MAIL_ACCOUNT), 1);
    EXPECT_EQ(gui::GetGadgetItemData(GAD_MAIL_ACCOUNT, 0), other_);
    EXPECT_FALSE(std::filesystem::exists(MailCachePath(id_)));
    // The cache on view belonged to the deleted account; a handle left open would let the page go
    // on reading from it.
    EXPECT_EQ(gMailDB, 0);
    EXPECT_EQ(FindMailAccount(id_), nullptr);
}

TEST_F(MailAccountDelete, NoOrAFailingDeleteKeepsEverything) {
    RunDelete(gui::ID_NO);
    // The trigger blocks the links, not the account row. The row must therefore stay too, although
    // nothing hinders its own deletion.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER no_delete BEFORE DELETE ON LinkTbl_MailAccountUserID "
                               "BEGIN SELECT RAISE(ABORT, 'verweigert'); END;"));
    failDelete_ = true;
    RunDelete(gui::ID_YES);
    // These checks stand for both runs: anything lost after "Nein" would still be missing here.
    EXPECT_EQ(CountRows("SELECT COUNT(*) FROM mail_accounts WHERE ID=?;", {id_}), 1);
    EXPECT_EQ(CountRows("SELECT COUNT(*) FROM LinkTbl_MailAccountUserID WHERE mailAccountID=?;", {id_}), 1);
    EXPECT_EQ(gui::CountGadgetItems(GAD_MAIL_ACCOUNT), 2);
    EXPECT_TRUE(std::filesystem::exists(MailCachePath(id_)));
    EXPECT_NE(gMailDB, 0);
}

// ---------------------------------------------------------------- connection tests

class MailConnectionTests : public MailSettingsWindow {
protected:
    // Runs one button of the new-account form filled by fill; expectations go to the responder first.
    static void Press(int button, std::function<void()> fill) {
        // The buttons work on the fields as they stand, without a row being opened first. The
        // close button therefore still reads "Schließen", and one Close() ends the window.
        Run({In(kNew, [fill, button] {
                 fill();
                 Click(button);
             }),
             In(kNew, [] { Close(); })});
    }
};

TEST_F(MailConnectionTests, ImapOverTlsAndStartTlsLogsIn) {
    // true is TLS from the start on port 10993, false is STARTTLS on port 10143.
    for (bool ssl : {true, false}) {
        ScriptedResponder responder;
        responder.ExpectMessage("Verbindung okay", "OrVaNe konnte sich erfolgreich mit dem IMAP Server verbinden!", gui::ID_OK,
                                gui::MB_ICONINFORMATION);
        Press(GAD_MAILSET_TEST_IMAP, [ssl] { FillImap("Test", "secret", ssl); });
    }
    const std::string log = DovecotLog();
    // The last login in the log comes from the STARTTLS pass, the one where a forgotten upgrade
    // would send the password in plain text.
    const std::string last = log.substr(log.rfind("Login: user=<testuser>"));
    // Cut off at the end of the line, so that a "TLS" in some later line does not count.
    EXPECT_NE(last.substr(0, last.find('\n')).find("TLS"), std::string::npos);
}

TEST_F(MailConnectionTests, ImapFailuresNameTheirReason) {
    struct Case {
        std::function<void()> fill;
        std::string message;
        std::string reason;
    };
    std::vector<Case> cases = {
        {[] { FillImap("Test", "falsch"); }, "Login nicht möglich\r\r", "Authentication failed."},
        {[] {
             FillImap("Test");
             gui::SetGadgetText(GAD_MAILSET_IMAP_PORT, "1");
         },
         "Keine Verbindung zum IMAP Server\r\r", "fehlgeschlagen"},
    };
    // A listener that never answers: the time-out ends the wait.
    static SilentListener silent;
    // Has to stay the last case: it lowers the global time-out to one second, and the value is set
    // back only after the loop.
    cases.push_back({[] {
                         gMailTimeoutSeconds = 1;
                         FillImap("Test");
                         gui::SetGadgetText(GAD_MAILSET_IMAP_PORT, std::to_string(silent.port));
                     },
                     "Keine Verbindung zum IMAP Server\r\r", "Die verschlüsselte Verbindung zu localhost kam nicht zustande."});
    for (const Case& c : cases) {
        ScriptedResponder responder;
        // Matches the fixed beginning of the message; the reason behind it is looked for
        // separately below, as its full wording is not fixed here.
        responder.ExpectMessage("Fehler", c.message, gui::ID_OK, gui::MB_ICONERROR);
        Press(GAD_MAILSET_TEST_IMAP, c.fill);
        // back() on an empty list would be undefined, so the test stops here if no message came.
        ASSERT_FALSE(responder.Calls().empty());
        EXPECT_NE(responder.Calls().back().text.find(c.reason), std::string::npos) << responder.Calls().back().text;
    }
    gMailTimeoutSeconds = kMailTestTimeoutSeconds;   // the handshake itself must not run out of time
    // Replaces the trusted authority for the rest of the test. The server and its certificate are
    // unchanged, so the refusal can come only from the check of the issuer.
    ScopedEnv other("ORVANE_MAIL_CA_FILE", MailEnvDir() + "/tls/other-ca.crt");
    ScriptedResponder responder;
    responder.ExpectMessage("Fehler",
                            "Keine Verbindung zum IMAP Server\r\rDas Zertifikat des Servers stammt von einer unbekannten "
                            "Zertifizierungsstelle.",
                            gui::ID_OK, gui::MB_ICONERROR);
    Press(GAD_MAILSET_TEST_IMAP, [] { FillImap("Test"); });
}

TEST_F(MailConnectionTests, EntryChecksComeFirst) {
    struct Case {
        int button;
        std::function<void()> spoil;
        std::string message;
    };
    // The test buttons have their own port messages, and an IMAP port is demanded here as well.
    // Fetching the folders goes through the same entry checks as the IMAP test.
    const std::vector<Case> cases = {
        {GAD_MAILSET_TEST_IMAP, [] { gui::SetGadgetText(GAD_MAILSET_IMAP_SERVER, ""); }, "Bitte geben Sie einen Server für diesen Account ein!"},
        {GAD_MAILSET_FETCH_FOLDERS, [] { gui::SetGadgetText(GAD_MAILSET_PASS, ""); }, "Bitte geben Sie Ihre Login-Daten für diesen Account ein!"},
        {GAD_MAILSET_TEST_IMAP, [] { gui::SetGadgetText(GAD_MAILSET_IMAP_PORT, ""); }, "Bitte geben Sie einen Port für den Server ein!"},
        {GAD_MAILSET_TEST_SMTP, [] { gui::SetGadgetText(GAD_MAILSET_SMTP_HOST, ""); }, "Bitte geben Sie einen Server für diesen SMTP-Account ein!"},
        {GAD_MAILSET_TEST_SMTP, [] { gui::SetGadgetText(GAD_MAILSET_SMTP_USER, ""); }, "Bitte geben Sie Ihre Login-Daten für diesen SMTP-Account ein!"},
        {GAD_MAILSET_TEST_SMTP, [] { gui::SetGadgetText(GAD_MAILSET_SMTP_PORT, "0"); }, "Bitte geben Sie einen Port für den SMTP-Server ein!"},
    };
    for (const Case& c : cases) {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", c.message, gui::ID_OK, gui::MB_ICONERROR);
        // Both sides are filled completely before one field is spoilt, so the message can be
        // caused by that field alone. It also shows that the check comes before any connection,
        // which would otherwise succeed.
        Press(c.button, [&c] {
            FillImap("Test");
            FillSmtp(true);
            c.spoil();
        });
    }
}

TEST_F(MailConnectionTests, FolderListAppendsTheFoldersOnEveryPressAndKeepsTheTexts) {
    Run({In(kNew, [] {
             FillImap("Test", "secret", false);
             gui::SetGadgetText(GAD_MAILSET_IMAP_SERVER, " localhost ");   // trimmed for the folder list
             gui::SetGadgetText(GAD_MAILSET_SENT, "Gesendet");
             Click(GAD_MAILSET_FETCH_FOLDERS);
         }),
         In(kNew, [] { Click(GAD_MAILSET_FETCH_FOLDERS); }),
         In(kNew, [] {
             for (int combo : {GAD_MAILSET_INBOX, GAD_MAILSET_SENT}) {
                 // Seven folders from two presses make 14 items: each press appends the whole list
                 // and does not clear the old one.
                 ASSERT_EQ(gui::CountGadgetItems(combo), 14);
                 std::vector<std::string> items;
                 for (int i = 0; i < 14; ++i) items.push_back(gui::GetGadgetItemText(combo, i));
                 EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 7),
                           std::vector<std::string>(items.begin() + 7, items.end()));
                 EXPECT_EQ(std::count(items.begin(), items.end(), "Entwürfe"), 2);
                 // IMAP traditionally transmits folder names in modified UTF-7, where both "ü" and
                 // "&" are written in coded form. These two names show that the list holds the
                 // decoded text.
                 EXPECT_EQ(std::count(items.begin(), items.end(), "Kunden/Müller & Co"), 2);
             }
             // Filling the lists must not touch the text of the boxes: the default "INBOX" and the
             // typed "Gesendet" are both still there.
             EXPECT_EQ(gui::GetGadgetText(GAD_MAILSET_INBOX), "INBOX");
             EXPECT_EQ(gui::GetGadgetText(GAD_MAILSET_SENT), "Gesendet");
             Close();
         })});
}

TEST_F(MailConnectionTests, SmtpOverSslAndTlsAuthenticatesAndAWrongPasswordFails) {
    // true uses port 10465 with "SSL", false port 10025 with TLS; both have to log in with the
    // same user.
    for (bool ssl : {true, false}) {
        ScriptedResponder responder;
        responder.ExpectMessage("Verbindung okay", "OrVaNe konnte sich erfolgreich mit dem SMTP Server verbinden!", gui::ID_OK,
                                gui::MB_ICONINFORMATION);
        Press(GAD_MAILSET_TEST_SMTP, [ssl] { FillSmtp(ssl); });
    }
    ScriptedResponder responder;
    // The reason given by the server follows after the two line breaks and is left open here.
    responder.ExpectMessage("Verbindung fehlgeschlagen", "OrVaNe konnte sich nicht mit dem SMTP Server verbinden!\r\r", gui::ID_OK);
    Press(GAD_MAILSET_TEST_SMTP, [] { FillSmtp(true, "falsch"); });
}

}  // namespace
