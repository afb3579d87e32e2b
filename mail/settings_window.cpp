// The window "E-Mail Einstellungen": accounts created, edited, tested, linked to users, pinned to the
// dashboard and deleted. It runs its own loop and returns when closed.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "activities/activities.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_mail_settings.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "core/progress_windows.h"
#include "mail/mail.h"
#include "mail/password_crypto.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "users/rights.h"
#include "users/user_chooser.h"
#include "widgets/select_gadget.h"

namespace {

// SaveForm replaces the 0 by the new row's ID, so that saving a second time updates that row and
// does not insert another.
int64_t gSettingsAccountID = 0;   // the account in the form, 0 = a new one

const char* const kNoRight = "Sie haben kein Berechtigung, dieses Modul zu nutzen!";

// Shows the refusal itself, so a caller has just to return. A right below RECHTSTUFE_VOLL counts
// as none.
bool HasMailAccountRight() {
    if (CheckRecht(RECHT_MAIL_ACCOUNTS, 0, 0) == RECHTSTUFE_VOLL) return true;
    gui::MessageRequester("Fehlende Berechtigung", kNoRight, gui::MB_ICONERROR);
    return false;
}

// A count of 0 gives the prompt, 3 gives "3 Benutzer ausgewählt".
std::string UsersText(size_t count) {
    return count > 0 ? std::to_string(count) + " Benutzer ausgewählt" : "Benutzer auswählen";
}

// Made with gui::ANY, so a label has no number of its own here and cannot be changed later. At x
// 10 its 150 pixels end where the fields of the tabs begin, at x 160.
void Label(int x, int y, const std::string& text) { gui::TextGadget(gui::ANY, x, y, 150, 15, text); }

// Call it with the panel's gadget list open and right after its tab was added: the gadgets go into
// the tab added last, and their positions count from that tab's corner.
void CreateImapTab() {
    Label(10, 12, "Account Name:");
    gui::StringGadget(GAD_MAILSET_NAME, 160, 10, 200, 20, "");
    Label(10, 42, "IMAP Server / Port:");
    gui::StringGadget(GAD_MAILSET_IMAP_SERVER, 160, 40, 145, 20, "");
    gui::StringGadget(GAD_MAILSET_IMAP_PORT, 310, 40, 50, 20, "", gui::STR_NUMERIC);
    Label(10, 72, "Login (E-Mail Adresse):");
    gui::StringGadget(GAD_MAILSET_LOGIN, 160, 70, 200, 20, "");
    Label(10, 102, "Passwort:");
    gui::StringGadget(GAD_MAILSET_PASS, 160, 100, 200, 20, "", gui::STR_PASSWORD);
    Label(10, 132, "SSL Verbindung:");
    gui::CheckBoxGadget(GAD_MAILSET_SSL, 160, 130, 200, 20, "SSL verwenden");
    gui::ButtonGadget(GAD_MAILSET_FETCH_FOLDERS, 160, 160, 200, 20, "IMAP-Ordner ermitteln");
    Label(10, 192, "IMAP Inbox-Ordner:");
    // Editable, so that a folder name can be typed without asking the server, and a stored name
    // can be shown that is not among the items.
    gui::ComboBoxGadget(GAD_MAILSET_INBOX, 160, 190, 200, 20, gui::COMBO_EDITABLE);
    Label(10, 222, "IMAP Sent-Ordner:");
    gui::ComboBoxGadget(GAD_MAILSET_SENT, 160, 220, 200, 20, gui::COMBO_EDITABLE);
    CreateSeparator(gui::ANY, 10, 250, 360, 1, 0);
    gui::ButtonGadget(GAD_MAILSET_TEST_IMAP, 10, 260, 250, 25, "IMAP Einstellungen testen");
}

void CreateSmtpTab() {
    Label(10, 12, "Absender Name:");
    gui::StringGadget(GAD_MAILSET_SMTP_NAME, 160, 10, 200, 20, "");
    Label(10, 42, "SMTP Server / Port:");
    gui::StringGadget(GAD_MAILSET_SMTP_HOST, 160, 40, 145, 20, "");
    gui::StringGadget(GAD_MAILSET_SMTP_PORT, 310, 40, 50, 20, "", gui::STR_NUMERIC);
    Label(10, 72, "Login (E-Mail Adresse):");
    gui::StringGadget(GAD_MAILSET_SMTP_USER, 160, 70, 200, 20, "");
    Label(10, 102, "Passwort:");
    gui::StringGadget(GAD_MAILSET_SMTP_PASS, 160, 100, 200, 20, "", gui::STR_PASSWORD);
    Label(10, 132, "Verbindung:");
    gui::ComboBoxGadget(GAD_MAILSET_SMTP_SECURITY, 160, 130, 200, 20);
    // The order and the text both matter: FillMailSettingsForm selects by position, 0 for SSL and
    // 1 for TLS, while ReadForm compares the shown text with "SSL".
    gui::AddGadgetItem(GAD_MAILSET_SMTP_SECURITY, -1, "SSL");
    gui::AddGadgetItem(GAD_MAILSET_SMTP_SECURITY, -1, "TLS");
    Label(10, 162, "Aktiv:");
    gui::CheckBoxGadget(GAD_MAILSET_USE_SMTP, 160, 160, 200, 20, "Account zum Senden nutzen");
    Label(10, 192, "Versendete E-Mail:");
    gui::CheckBoxGadget(GAD_MAILSET_COPY2IMAP, 160, 190, 200, 20, "In IMAP-Ausgang kopieren");
    gui::ButtonGadget(GAD_MAILSET_TEST_SMTP, 10, 220, 250, 25, "SMTP Einstellungen testen");
    gui::ButtonGadget(GAD_MAILSET_PIN, 10, 255, 250, 25, "Als Dashboard Modul");
    // Stays disabled until FillMailSettingsForm has loaded an account that this user may pin.
    gui::DisableGadget(GAD_MAILSET_PIN, true);
}

void CreateTemplateTab() {
    gui::TextGadget(gui::ANY, 10, 10, 350, 15, "HTML Datei-Vorlage:");
    gui::StringGadget(GAD_MAILSET_TEMPLATE, 10, 25, 350, 20, "");
    gui::ButtonGadget(GAD_MAILSET_CHOOSE_TEMPLATE, 220, 50, 140, 22, "Datei auswählen");
    gui::TextGadget(gui::ANY, 10, 80, 350, 40, "Hinweis: HTML Code direkt ohne HTML, HEAD und BODY Tags!");
    gui::TextGadget(gui::ANY, 10, 140, 350, 40,
                    "Mit <!-- ORVANE_HTML_REPLY --> geben Sie, an welcher Stelle die eingetroffene Nachricht nochmal "
                    "aufgeführt werden soll.");
}

void CreateWindow() {
    // Asked before OpenWindow, as the new window may become the active one and would then be named
    // as its own parent.
    int parent = gui::GetActiveWindow();
    gui::OpenWindow(WIN_MAIL_SETTINGS, gui::IGNORE, gui::IGNORE, 680, 470, "E-Mail Einstellungen",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, parent);
    gui::TextGadget(gui::ANY, 10, 10, 200, 15, "E-Mail Account:");
    gui::ListIconGadget(GAD_MAILSET_ACCOUNT_LIST, 10, 25, 260, 400, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_MAILSET_ACCOUNT_LIST, 1, "Name", 200);
    gui::PanelGadget(GAD_MAILSET_PANEL, 290, 10, 380, 330);
    // From here to CloseGadgetList new gadgets belong to the panel. The tabs must be added in this
    // order: OnAccountListDoubleClick takes tab 0 for the IMAP side.
    gui::OpenGadgetList(GAD_MAILSET_PANEL);
    gui::AddGadgetItem(GAD_MAILSET_PANEL, -1, "IMAP");
    CreateImapTab();
    gui::AddGadgetItem(GAD_MAILSET_PANEL, -1, "SMTP");
    CreateSmtpTab();
    gui::AddGadgetItem(GAD_MAILSET_PANEL, -1, "Vorlage");
    CreateTemplateTab();
    // Without this the gadgets below would land in the last tab instead of on the window, where
    // they stay visible whichever tab is shown.
    gui::CloseGadgetList();
    gui::TextGadget(gui::ANY, 300, 357, 150, 15, "Verknüpft mit Benutzer:");
    SelectGadget_Create(GAD_MAILSET_USERS, 450, 355, 200, 20, "Benutzer auswählen");
    gui::TextGadget(gui::ANY, 300, 387, 150, 15, "Aktiv:");
    gui::CheckBoxGadget(GAD_MAILSET_ACTIVE, 450, 385, 200, 20, "Account aktivieren");
    gui::ButtonGadget(GAD_MAILSET_DELETE, 300, 435, 150, 25, "Account löschen");
    gui::ButtonGadget(GAD_MAILSET_SAVE, 465, 435, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_MAILSET_CLOSE, 570, 435, 100, 25, "Schließen");
}

// After the form was filled anew: what the user changes from now on is unsaved work.
void SetEditing(bool editing) {
    gui::ClearUserChanges(WIN_MAIL_SETTINGS);
    // While an account is edited the list is locked, so that a double click on another row cannot
    // overwrite what was typed.
    gui::DisableGadget(GAD_MAILSET_ACCOUNT_LIST, editing);
    gui::DisableGadget(GAD_MAILSET_SAVE, !editing);
    // The caption is also the state: OnGadget reads it to tell leaving the window from dropping
    // the edit.
    gui::SetGadgetText(GAD_MAILSET_CLOSE, editing ? "Abbrechen" : "Schließen");
}

void ResetForm() {
    // Goes first because it sets the title for a new account, which the last line here replaces,
    // and because SetEditing must clear the change marks after the fields were filled.
    FillMailSettingsForm(0);
    gSettingsAccountID = 0;
    SetEditing(false);
    gui::SetWindowTitle(WIN_MAIL_SETTINGS, "E-Mail Einstellungen");
}

void OnAccountListDoubleClick() {
    const int row = static_cast<int>(gui::GetGadgetState(GAD_MAILSET_ACCOUNT_LIST));
    // No selected row gives ID 0, and with it the empty form for a new account.
    const int64_t id = row >= 0 ? gui::GetGadgetItemData(GAD_MAILSET_ACCOUNT_LIST, row) : 0;
    if (id > 0) {
        FillMailSettingsForm(id);
        gSettingsAccountID = id;
    } else {
        FillMailSettingsForm(0);
        gSettingsAccountID = 0;
    }
    // Comes after both ways of filling the form, since it discards the changes noted so far.
    SetEditing(true);
    // The list that held the focus is disabled now: what the user types next goes into the account's
    // first field, where the IMAP side is shown.
    if (gui::GetGadgetState(GAD_MAILSET_PANEL) == 0) gui::SetActiveGadget(GAD_MAILSET_NAME);
}

void OnUsersClicked() {
    // Links need a stored account, so a new one must be saved before users can be chosen. With the
    // user administration off there is nobody to choose.
    if (gSettingsAccountID <= 0 || gNutzerverwaltungAktiv == 0) return;
    MailAccountData* account = FindMailAccount(gSettingsAccountID);
    if (!account) return;
    // Left with "Abbrechen", or with the same users ticked, the chooser changed nothing to save.
    std::vector<int64_t> before = account->userIDs;
    // Changes the list of the loaded account directly. The database gets it when SaveMailAccount
    // writes the links from that same list.
    ChooseNutzer(account->userIDs);
    std::vector<int64_t> after = account->userIDs;
    // Sorted copies are compared, so the order of ticking does not count: 5, 3 after 3, 5 is no
    // change. The account's own list keeps its order.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    if (after != before) gui::NoteUserChange(WIN_MAIL_SETTINGS);
    SelectGadget_SetText(GAD_MAILSET_USERS, UsersText(account->userIDs.size()));
}

// Saves the form and brings the lists that show accounts up to date. It is also the save step of
// the question asked on closing, where false means that nothing was stored; the change marks then
// remain.
bool SaveForm() {
    const int64_t id = SaveMailAccount(gSettingsAccountID);
    if (id <= 0) return false;
    gSettingsAccountID = id;
    // The accounts are loaded anew before the two lists are filled, or these would still show the
    // old name.
    LoadMailAccountList(1);
    FillMailAccountList(GAD_MAILSET_ACCOUNT_LIST);
    FillMailPageAccounts();   // offered on the E-Mails page at once, a new name too
    gui::ClearUserChanges(WIN_MAIL_SETTINGS);
    return true;
}

// Sends one gadget event to its action. Sets leave when the window is to close and otherwise does
// not touch it, so the caller must start with false.
void OnGadget(bool& leave) {
    const int gadget = gui::EventGadget();
    const int type = gui::EventType();
    if (gadget == GAD_MAILSET_ACCOUNT_LIST) {
        // A single click just selects the row; the form is filled by the double click.
        if (type == gui::ET_LEFT_DOUBLE_CLICK) OnAccountListDoubleClick();
        return;
    }
    if (gadget == GAD_MAILSET_USERS) {
        // The user field is a gadget of its own kind: a click counts when it hit the button part.
        if (type == gui::ET_LEFT_CLICK && SelectGadget_IsButtonHit(gadget)) OnUsersClicked();
        return;
    }
    if (type != gui::ET_LEFT_CLICK) return;
    switch (gadget) {
    case GAD_MAILSET_CLOSE:
        // Must match the caption set in CreateWindow and SetEditing letter by letter. With
        // "Abbrechen" the window stays open and the form goes back to its empty state.
        if (gui::GetGadgetText(GAD_MAILSET_CLOSE) == "Schließen") leave = true;
        else ResetForm();
        break;
    case GAD_MAILSET_SAVE: SaveForm(); break;
    case GAD_MAILSET_DELETE:
        // A new account has no row to delete. Any result but 1, such as a "no" to the question or
        // a database error, leaves the form as it is.
        if (gSettingsAccountID != 0 && DeleteMailAccount(gSettingsAccountID) == 1) {
            LoadMailAccountList(0);
            FillMailAccountList(GAD_MAILSET_ACCOUNT_LIST);
            ResetForm();
        }
        break;
    case GAD_MAILSET_FETCH_FOLDERS:
        FetchImapFolders();
        // Closed here whatever the outcome, so that no progress window outlives the call.
        InfoWin_Close();
        break;
    case GAD_MAILSET_TEST_IMAP:
        TestImapSettings();
        InfoWin_Close();
        break;
    case GAD_MAILSET_TEST_SMTP: TestSmtpSettings(); break;
    case GAD_MAILSET_CHOOSE_TEMPLATE: {
        const std::string path = gui::OpenFileRequester("HTML Datei auswählen", gui::GetGadgetText(GAD_MAILSET_TEMPLATE),
                                                        "HTML Dateien (*.html)|*.html");
        // An empty path means that the requester was cancelled; the field keeps its file.
        if (path.empty()) break;
        gui::SetGadgetText(GAD_MAILSET_TEMPLATE, path);
        // The path was set by the program and not typed, so the change has to be noted by hand for
        // the question on closing.
        gui::NoteUserChange(WIN_MAIL_SETTINGS);
        break;
    }
    case GAD_MAILSET_PIN:
        // The dashboard refers to the account by its ID, which a new account does not have yet.
        if (gSettingsAccountID > 0) {
            Dashboard_PinMail(gSettingsAccountID);
            gui::MessageRequester("Dashboard", "Das Modul wurde auf dem Dashboard abgelegt.", gui::MB_ICONINFORMATION);
        }
        break;
    default: break;
    }
}

// The form's values as they go into mail_accounts (passwords still clear).
struct FormAccount {
    // The SMTP texts stay empty and the SMTP numbers 0 when the account is not used for sending.
    std::string name, server, login, pass, inbox, sent, smtpHost, smtpUser, smtpPass, smtpName, templateFile;
    int64_t port = 0, ssl = 0, copy = 0, sending = 0, smtpPort = 0, smtpSsl = 0, smtpTls = 0, active = 0;
};

std::string Trimmed(int gadget) { return TrimSpaces(gui::GetGadgetText(gadget)); }
// Turns the checkbox state into the 0 or 1 that the database column takes; a state other than 1
// counts as not ticked.
int64_t Checked(int gadget) { return gui::GetGadgetState(gadget) == 1 ? 1 : 0; }

FormAccount ReadForm() {
    FormAccount f;
    f.name = Trimmed(GAD_MAILSET_NAME);
    f.server = Trimmed(GAD_MAILSET_IMAP_SERVER);
    f.port = TextToInt(Trimmed(GAD_MAILSET_IMAP_PORT));
    f.login = Trimmed(GAD_MAILSET_LOGIN);
    f.pass = gui::GetGadgetText(GAD_MAILSET_PASS);   // as typed: blanks may belong to it
    f.ssl = Checked(GAD_MAILSET_SSL);
    f.copy = Checked(GAD_MAILSET_COPY2IMAP);
    f.templateFile = Trimmed(GAD_MAILSET_TEMPLATE);
    f.inbox = Trimmed(GAD_MAILSET_INBOX);
    f.sent = Trimmed(GAD_MAILSET_SENT);
    f.sending = Checked(GAD_MAILSET_USE_SMTP);
    // Without the tick the SMTP fields are not read, so saving stores empty texts and zeros in
    // place of earlier SMTP data.
    if (f.sending) {
        f.smtpHost = Trimmed(GAD_MAILSET_SMTP_HOST);
        f.smtpUser = Trimmed(GAD_MAILSET_SMTP_USER);
        f.smtpPass = gui::GetGadgetText(GAD_MAILSET_SMTP_PASS);
        f.smtpPort = TextToInt(Trimmed(GAD_MAILSET_SMTP_PORT));
        f.smtpName = Trimmed(GAD_MAILSET_SMTP_NAME);
        // Exactly one of the two flags becomes 1. A text other than "SSL" counts as TLS, also when
        // nothing is selected.
        const bool ssl = gui::GetGadgetText(GAD_MAILSET_SMTP_SECURITY) == "SSL";
        f.smtpSsl = ssl ? 1 : 0;
        f.smtpTls = ssl ? 0 : 1;
    }
    f.active = Checked(GAD_MAILSET_ACTIVE);
    return f;
}

// Returns the first problem found, or nullptr when the form can be saved. The SMTP fields are
// checked first, and just for an account that sends. The texts are literals, so the caller frees
// nothing.
const char* FormProblem(const FormAccount& f) {
    if (f.sending) {
        if (f.smtpName.empty()) return "Bitte geben Sie einen Absender-Namen für den SMTP-Account ein!";
        if (f.smtpHost.empty()) return "Bitte geben Sie einen SMTP-Server für diesen Account ein!";
        if (f.smtpUser.empty() || f.smtpPass.empty()) return "Bitte geben Sie Ihre Login-Daten für diesen SMTP-Account ein!";
        if (f.smtpPort <= 0) return "Bitte geben Sie einen Port für diesen SMTP-Account ein!";
    }
    if (f.name.empty()) return "Bitte geben Sie einen Namen für diesen Account ein!";
    if (f.server.empty()) return "Bitte geben Sie einen Server für diesen Account ein!";
    if (f.login.empty() || f.pass.empty()) return "Bitte geben Sie Ihre Login-Daten für diesen Account ein!";
    return nullptr;
}

// The stored passwords of the account that no key decrypts; "" when both can be read.
std::string UnreadablePasswordsText(const MailAccountData& a) {
    const std::string cannot = " mit dem Schlüssel der Datenbank nicht entschlüsselt werden.\r\r";
    // Both passwords need a plural sentence of their own. After this test and the next one exactly
    // one password is unreadable, so the last return can pick its name by looking at
    // passUnreadable alone.
    if (a.passUnreadable && a.SMTPPassUnreadable)
        return "Das gespeicherte IMAP- und das SMTP-Passwort dieses Accounts können" + cannot +
               "Das IMAP- und das SMTP-Passwort müssen neu eingegeben werden.";
    if (!a.passUnreadable && !a.SMTPPassUnreadable) return "";
    // The std::string at the start is needed: two plain literals cannot be joined with +.
    return std::string("Das gespeicherte ") + (a.passUnreadable ? "IMAP" : "SMTP") + "-Passwort dieses Accounts kann" +
           cannot + kMailPasswordReenter;
}

// Adds the database's own error text, so call it right after the failure, before other database
// work can replace that text.
void ShowDbError(const std::string& sentence) {
    gui::MessageRequester("DB Fehler", sentence + "\r\r" + DB_ErrorText(), gui::MB_ICONERROR);
}

}  // namespace

// Fills the form for an account, or with the defaults for a new one when the ID is 0. It leaves
// gSettingsAccountID alone, so the caller sets it too. The result is 0 on each path and tells
// nothing about success.
int FillMailSettingsForm(int64_t accountID) {
    if (accountID == 0) {
        gui::SetWindowTitle(WIN_MAIL_SETTINGS, "E-Mail: Neuer Account");
        for (int gadget : {GAD_MAILSET_NAME, GAD_MAILSET_IMAP_SERVER, GAD_MAILSET_IMAP_PORT, GAD_MAILSET_LOGIN,
                           GAD_MAILSET_PASS, GAD_MAILSET_SMTP_NAME, GAD_MAILSET_SMTP_HOST, GAD_MAILSET_SMTP_PORT,
                           GAD_MAILSET_SMTP_USER, GAD_MAILSET_SMTP_PASS, GAD_MAILSET_TEMPLATE})
            gui::SetGadgetText(gadget, "");
        // The defaults of a new account: an SSL connection and the usual folder names, but neither
        // active nor used for sending until the user ticks it.
        gui::SetGadgetState(GAD_MAILSET_SSL, 1);
        gui::SetGadgetText(GAD_MAILSET_INBOX, "INBOX");
        gui::SetGadgetText(GAD_MAILSET_SENT, "SENT");
        for (int gadget : {GAD_MAILSET_ACTIVE, GAD_MAILSET_USE_SMTP, GAD_MAILSET_COPY2IMAP}) gui::SetGadgetState(gadget, 0);
        gui::SetGadgetState(GAD_MAILSET_SMTP_SECURITY, 0);
        gui::DisableGadget(GAD_MAILSET_PIN, true);
        // There is no stored row yet that could be pinned or deleted.
        gui::DisableGadget(GAD_MAILSET_DELETE, true);
        return 0;
    }
    // Runs before the lookup, so that the user count and the pin check below see the links just
    // loaded, and the pointer is taken after the data may have changed.
    LoadMailAccountUsers(accountID);
    const MailAccountData* a = FindMailAccount(accountID);
    // An unknown ID leaves the fields and the title as they were.
    if (!a) return 0;
    gui::SetWindowTitle(WIN_MAIL_SETTINGS, "E-Mail: " + a->name);
    gui::SetGadgetText(GAD_MAILSET_NAME, a->name);
    gui::SetGadgetText(GAD_MAILSET_IMAP_SERVER, a->imap_server);
    gui::SetGadgetText(GAD_MAILSET_IMAP_PORT, std::to_string(a->imap_port));
    gui::SetGadgetText(GAD_MAILSET_LOGIN, a->login);
    gui::SetGadgetText(GAD_MAILSET_PASS, a->pass);
    gui::SetGadgetState(GAD_MAILSET_SSL, a->useSSL);
    gui::SetGadgetText(GAD_MAILSET_INBOX, a->altInboxName);
    gui::SetGadgetText(GAD_MAILSET_SENT, a->altOutBoxName);
    SelectGadget_SetText(GAD_MAILSET_USERS, UsersText(a->userIDs.size()));
    gui::SetGadgetState(GAD_MAILSET_ACTIVE, a->isActive);
    gui::SetGadgetText(GAD_MAILSET_SMTP_NAME, a->SMTPDisplayName);
    gui::SetGadgetText(GAD_MAILSET_SMTP_HOST, a->SMTPHost);
    gui::SetGadgetText(GAD_MAILSET_SMTP_USER, a->SMTPUser);
    gui::SetGadgetText(GAD_MAILSET_SMTP_PASS, a->SMTPPass);
    gui::SetGadgetText(GAD_MAILSET_SMTP_PORT, std::to_string(a->SMTPPort));
    // Position 0 is SSL and 1 is TLS, as CreateSmtpTab adds them. An account without SMTPSSL, also
    // one that stores neither flag, shows TLS.
    gui::SetGadgetState(GAD_MAILSET_SMTP_SECURITY, a->SMTPSSL == 1 ? 0 : 1);
    gui::SetGadgetState(GAD_MAILSET_USE_SMTP, a->useSMTP);
    gui::SetGadgetState(GAD_MAILSET_COPY2IMAP, a->copy2imap);
    gui::SetGadgetText(GAD_MAILSET_TEMPLATE, a->HTMLTemplateFile);
    const bool linked = std::find(a->userIDs.begin(), a->userIDs.end(), gNutzerID) != a->userIDs.end();
    // Pinning is open to everyone when the user administration is not active, and otherwise to
    // linked users. With gNutzerverwaltungAktiv 1 and no link the inner test is false, so the
    // button is disabled.
    gui::DisableGadget(GAD_MAILSET_PIN, !(gNutzerverwaltungAktiv != 1 || linked));
    gui::DisableGadget(GAD_MAILSET_DELETE, false);
    // Asked last, so that the message appears over the filled form, where the password can be
    // typed again.
    const std::string unreadable = UnreadablePasswordsText(*a);
    if (!unreadable.empty()) gui::MessageRequester("Passwort", unreadable, gui::MB_ICONWARNING);
    return 0;
}

// Checks the right, reads and checks the form, encrypts the passwords and then writes the row.
// Returns the account's ID, the new one after an insert, or 0 when nothing was stored; the reason
// has then been shown already.
int64_t SaveMailAccount(int64_t accountID) {
    if (!HasMailAccountRight()) return 0;
    const FormAccount f = ReadForm();
    if (const char* problem = FormProblem(f)) {
        gui::MessageRequester("Fehler", problem, gui::MB_ICONERROR);
        return 0;
    }
    std::string pass, smtpPass, reason;
    // Done before the savepoint, so a failed encryption leaves the database untouched. The second
    // call is skipped when the first fails, which keeps reason on the password that failed.
    if (!EncryptPassword(f.pass, pass, reason) || !EncryptPassword(f.smtpPass, smtpPass, reason)) {
        gui::MessageRequester("Fehler", "Das Passwort kann nicht sicher gespeichert werden.\r\r" + reason, gui::MB_ICONERROR);
        return 0;
    }
    // The order must match the question marks of both statements below: 19 values, from name to
    // copy2imap. A new column has to be added here and in the two statements at the same place.
    const DbParams values = {f.name,     f.server,   f.port,     f.login,    pass,       f.ssl,     f.inbox,
                             f.sent,     f.active,   f.sending,  f.smtpHost, f.smtpUser, smtpPass,  f.smtpPort,
                             f.smtpSsl,  f.smtpTls,  f.smtpName, f.templateFile, f.copy};
    // The row and its user links change together or not at all.
    if (!DB_BeginSavepoint(gDB, "mail_account_save")) {
        ShowDbError("Der Eintrag konnte nicht gespeichert werden!");
        return 0;
    }
    int64_t id = accountID;
    bool ok;
    if (accountID == 0) {
        ok = DB_Update(gDB,
                       "INSERT INTO mail_accounts (name, imap_server, imap_port, login, pass, useSSL, altInboxName, "
                       "altOutBoxName, isActive, useSMTP, SMTPHost, SMTPUser, SMTPPass, SMTPPort, SMTPSSL, SMTPTLS, "
                       "SMTPDisplayName, HTMLTemplateFile, HTMLTemplateFileResponse, copy2imap) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?);",
                       values);
        // Read right after the insert: a further insert on this connection would change the value.
        if (ok) id = DB_LastInsertID(gDB);
    } else {
        DbParams withID;
        withID.reserve(values.size() + 1);
        withID.insert(withID.end(), values.begin(), values.end());
        // The ID is the twentieth value and belongs to the WHERE at the end of the statement.
        withID.emplace_back(accountID);
        ok = DB_Update(gDB,
                       "UPDATE mail_accounts SET name=?, imap_server=?, imap_port=?, login=?, pass=?, useSSL=?, "
                       "altInboxName=?, altOutBoxName=?, isActive=?, useSMTP=?, SMTPHost=?, SMTPUser=?, SMTPPass=?, "
                       "SMTPPort=?, SMTPSSL=?, SMTPTLS=?, SMTPDisplayName=?, HTMLTemplateFile=?, "
                       "HTMLTemplateFileResponse='', copy2imap=? WHERE ID=?;",
                       withID);
        // The links are deleted and written again from the loaded account, so a user unticked in
        // the chooser simply does not come back. A new account skips this, as users can be chosen
        // only once it is stored.
        ok = ok && DB_Update(gDB, "DELETE FROM LinkTbl_MailAccountUserID WHERE mailAccountID=?;", {accountID});
        if (ok) {
            if (const MailAccountData* account = FindMailAccount(accountID))
                for (int64_t userID : account->userIDs) {
                    ok = DB_Update(gDB, "INSERT INTO LinkTbl_MailAccountUserID (mailAccountID, userID) VALUES (?, ?);",
                                   {accountID, userID});
                    // Without the break the next successful insert would set ok to true again and
                    // hide the failure.
                    if (!ok) break;
                }
        }
    }
    // A release that fails is treated like a failed statement: everything since the savepoint is
    // taken back, and the caller gets 0.
    if (!ok || !DB_ReleaseSavepoint(gDB, "mail_account_save")) {
        DB_RollbackSavepoint(gDB, "mail_account_save");
        ShowDbError("Der Eintrag konnte nicht gespeichert werden!");
        return 0;
    }
    return id;
}

// Asks first, then deletes the database rows, and cleans up the open cache, the account combo and
// the cache file after that. Returns 1 when the rows are gone and 0 when the user declined or the
// database failed.
int DeleteMailAccount(int64_t accountID) {
    if (gui::MessageRequester("Mail-Account löschen?", "Soll dieser E-Mail Account inklusive aller Daten gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    bool ok = DB_BeginSavepoint(gDB, "mail_account_delete");
    if (ok) {
        // The chain stops at the first failure, and the rollback then restores rows already
        // deleted. It is skipped when the savepoint itself could not be set, as there is nothing
        // to go back to.
        ok = DB_Update(gDB, "DELETE FROM mail_accounts WHERE ID=?;", {accountID}) &&
             DB_Update(gDB, "DELETE FROM LinkTbl_MailAccountUserID WHERE mailAccountID=?;", {accountID}) &&
             DB_ReleaseSavepoint(gDB, "mail_account_delete");
        if (!ok) DB_RollbackSavepoint(gDB, "mail_account_delete");
    }
    if (!ok) {
        // Nothing is gone yet: the row, its links, the combo entry and the cache file stay.
        ShowDbError("Fehler beim Löschen der Daten!");
        return 0;
    }
    // The cache must be closed before its file is removed below, and the handle set to 0 so that
    // nobody uses it afterwards. The cache of another account stays open.
    if (gCurrentMailAccountID == accountID && gMailDB != 0) {
        DB_Close(gMailDB);
        gMailDB = 0;
        gCurrentMailAccountID = 0;
    }
    // The combo belongs to the E-Mails page, which need not exist when this runs.
    if (gui::IsGadget(GAD_MAIL_ACCOUNT)) {
        const int count = gui::CountGadgetItems(GAD_MAIL_ACCOUNT);
        for (int item = 0; item < count; ++item) {
            if (gui::GetGadgetItemData(GAD_MAIL_ACCOUNT, item) != accountID) continue;
            gui::RemoveGadgetItem(GAD_MAIL_ACCOUNT, item);
            // Selects the first account left; an emptied combo has nothing to select.
            if (gui::CountGadgetItems(GAD_MAIL_ACCOUNT) > 0) gui::SetGadgetState(GAD_MAIL_ACCOUNT, 0);
            // Needed after the removal: the later items have moved up by one, and count is no
            // longer right.
            break;
        }
    }
    const std::string cache = MailCachePath(accountID);
    if (IsNonEmptyFile(cache)) std::remove(cache.c_str());
    return 1;
}

// Shows the window and returns after it was closed. The account list is loaded before the right is
// checked, so it is fresh even when the user is refused.
int OpenMailSettingsWindow() {
    LoadMailAccountList(1);
    if (CheckRecht(RECHT_MAIL_ACCOUNTS, 0, 0) != RECHTSTUFE_VOLL) {
        gui::MessageRequester("Fehlende Berechtigung", kNoRight, gui::MB_ICONERROR);
        return 0;
    }
    // A window left open under this number is closed first, as CreateWindow uses the same number
    // again.
    if (gui::IsWindow(WIN_MAIL_SETTINGS)) gui::CloseWindow(WIN_MAIL_SETTINGS);
    CreateWindow();
    FillMailAccountList(GAD_MAILSET_ACCOUNT_LIST);
    ResetForm();
    // Replaces the title that ResetForm has just set, so it must come after it.
    gui::SetWindowTitle(WIN_MAIL_SETTINGS, "E-Mail: Neuer Account");
    {
        // Lives outside the handler, which captures it by reference: OnGadget sets it, and the
        // handler's false result then ends the loop.
        bool leave = false;
        const CloseQuestion question{GAD_MAILSET_SAVE, "Der E-Mail-Account", SaveForm};
        RunEditWindow(WIN_MAIL_SETTINGS, question, [&](int) {
            OnGadget(leave);
            return !leave;
        }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    }
    // Freed while the window still exists, since the user field is a gadget on it.
    SelectGadget_Free(GAD_MAILSET_USERS);
    gui::CloseWindow(WIN_MAIL_SETTINGS);
    return 0;
}
