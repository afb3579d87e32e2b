// The three connection tests of the settings window: they read its form, not a stored account.
#include "core/helpers.h"
#include "core/numbers/gadgets_mail_settings.h"
#include "core/progress_windows.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/mail/mail_lib.h"

namespace {

// Common shape for the IMAP and the SMTP entries, so that one completeness check serves both; a
// port of 0 counts as missing.
struct FormEntries {
    std::string server;
    int64_t port = 0;
    std::string login;
    std::string password;
};

// Passwords are always taken as typed: a blank may be part of one.
FormEntries ReadImapEntries(bool trimmed) {
    // Only the folder fetch asks for trimming; the connection test takes server, port and login
    // just as they stand in the form.
    auto text = [trimmed](int gadget) {
        std::string value = gui::GetGadgetText(gadget);
        return trimmed ? TrimSpaces(value) : value;
    };
    FormEntries e;
    e.server = text(GAD_MAILSET_IMAP_SERVER);
    e.port = TextToInt(text(GAD_MAILSET_IMAP_PORT));
    e.login = text(GAD_MAILSET_LOGIN);
    e.password = gui::GetGadgetText(GAD_MAILSET_PASS);
    return e;
}

// One text for each kind of gap that EntriesComplete can find, so the check itself stays free of
// protocol wording.
struct EntryMessages {
    const char* noServer;
    const char* noLogin;
    const char* noPort;
};
// Filled by position in the order server, login, port: swapping two strings would still compile
// but show the wrong text.
const EntryMessages kImapMessages{"Bitte geben Sie einen Server für diesen Account ein!",
                                  "Bitte geben Sie Ihre Login-Daten für diesen Account ein!",
                                  "Bitte geben Sie einen Port für den Server ein!"};
const EntryMessages kSmtpMessages{"Bitte geben Sie einen Server für diesen SMTP-Account ein!",
                                  "Bitte geben Sie Ihre Login-Daten für diesen SMTP-Account ein!",
                                  "Bitte geben Sie einen Port für den SMTP-Server ein!"};

// Reports just the first gap, in the order server, login or password, port. With an empty server
// and port 0, for example, the user hears about the server alone. On false the message has already
// been shown, so callers simply return.
bool EntriesComplete(const FormEntries& e, const EntryMessages& messages) {
    const char* problem = nullptr;
    if (e.server.empty()) problem = messages.noServer;
    else if (e.login.empty() || e.password.empty()) problem = messages.noLogin;
    else if (e.port == 0) problem = messages.noPort;
    if (!problem) return true;
    gui::MessageRequester("Fehler", problem, gui::MB_ICONERROR);
    return false;
}

// Not everything comes from e: the SSL choice is read from its gadget and the time-out from the
// global at the moment of the call, so the settings form must still exist.
maillib::ServerValues ImapValues(const FormEntries& e) {
    maillib::ServerValues server;
    server.host = e.server;
    server.port = static_cast<int>(e.port);
    // Any state other than 1 counts as no SSL.
    server.ssl = gui::GetGadgetState(GAD_MAILSET_SSL) == 1;
    server.login = e.login;
    server.password = e.password;
    server.timeoutSeconds = gMailTimeoutSeconds;
    return server;
}

// Adds the "Fehler: " prefix for the progress window itself, so callers pass popupText without it;
// reason follows message after a blank line.
void ReportFailure(const std::string& popupText, const std::string& message, const std::string& reason) {
    InfoWin_SetText("Fehler: " + popupText, 0, 0);
    gui::MessageRequester("Fehler", message + "\r\r" + reason, gui::MB_ICONERROR);
}

// Connects and logs in with the popup texts of both IMAP operations; nullptr after a shown failure.
maillib::ImapConnection ConnectAndLogin(const FormEntries& e) {
    InfoWin_SetText("Verbinde zum IMAP Server", 0, 0);
    std::string error;
    const maillib::ServerValues values = ImapValues(e);
    maillib::ImapConnection imap;
    // The lambda stores the connection in imap, and the test below looks at that pointer, so the
    // call's own result can be ignored.
    CallServerKeepingWindowsDrawn([&] { return (imap = maillib::ImapConnect(values, error)) != nullptr; });
    if (!imap) {
        ReportFailure("Keine Verbindung zum IMAP Server", "Keine Verbindung zum IMAP Server", error);
        return nullptr;
    }
    InfoWin_SetText("Login: " + e.login, 0, 0);
    if (!CallServerKeepingWindowsDrawn([&] { return maillib::ImapLogin(*imap, error); })) {
        // The server was reached but refused the login, so the connection is ended before the
        // requester waits for the user. The logout is not handed error, which keeps the reason
        // from ImapLogin for the report.
        LogOutKeepingWindowsDrawn(imap);
        ReportFailure("Login nicht möglich", "Login nicht möglich", error);
        return nullptr;
    }
    // From here the caller holds a logged-in connection and has to log it out itself.
    return imap;
}

}  // namespace

// Returns 0 on success and failure alike; the user learns the outcome from the requesters.
int TestImapSettings() {
    const FormEntries entries = ReadImapEntries(false);
    // Checked before the progress window opens, so an incomplete form leads to nothing but the
    // requester.
    if (!EntriesComplete(entries, kImapMessages)) return 0;
    InfoWin_Open("Teste Zugang");
    InfoWin_SetText("Erstelle Objekt", 0, 0);
    maillib::ImapConnection imap = ConnectAndLogin(entries);
    if (!imap) return 0;
    InfoWin_SetText("Abmeldung vom Server ", 0, 0);
    LogOutKeepingWindowsDrawn(imap);
    InfoWin_Close();
    gui::MessageRequester("Verbindung okay", "OrVaNe konnte sich erfolgreich mit dem IMAP Server verbinden!",
                          gui::MB_ICONINFORMATION);
    return 0;
}

int FetchImapFolders() {
    const FormEntries entries = ReadImapEntries(true);
    if (!EntriesComplete(entries, kImapMessages)) return 0;
    InfoWin_Open("IMAP Ordner ermitteln");
    InfoWin_SetText("Erstelle Objekt", 0, 0);
    maillib::ImapConnection imap = ConnectAndLogin(entries);
    if (!imap) return 0;
    std::vector<std::string> folders;
    std::string error;
    if (!CallServerKeepingWindowsDrawn([&] { return maillib::ImapListFolders(*imap, folders, error); })) {
        LogOutKeepingWindowsDrawn(imap);
        ReportFailure("Abfrage nicht mölich", "Die Abfrage der Mailboxes war nicht möglich!", error);
        return 0;
    }
    // Reached only after a successful listing, so a failed one leaves both gadgets as they were.
    // Each name is offered twice: folders A and B appear as choices for the inbox and for the sent
    // mails.
    for (const std::string& folder : folders) {
        gui::AddGadgetItem(GAD_MAILSET_INBOX, -1, folder);
        gui::AddGadgetItem(GAD_MAILSET_SENT, -1, folder);
    }
    InfoWin_SetText("Abmeldung vom Server ", 0, 0);
    LogOutKeepingWindowsDrawn(imap);
    InfoWin_Close();
    return 0;
}

// Unlike the IMAP operations, this one leaves the whole check to a single library call and opens
// no progress window.
int TestSmtpSettings() {
    FormEntries entries;
    entries.server = gui::GetGadgetText(GAD_MAILSET_SMTP_HOST);
    entries.port = TextToInt(gui::GetGadgetText(GAD_MAILSET_SMTP_PORT));
    entries.login = gui::GetGadgetText(GAD_MAILSET_SMTP_USER);
    entries.password = gui::GetGadgetText(GAD_MAILSET_SMTP_PASS);
    if (!EntriesComplete(entries, kSmtpMessages)) return 0;
    maillib::ServerValues server;
    server.host = entries.server;
    server.port = static_cast<int>(entries.port);
    server.ssl = gui::GetGadgetText(GAD_MAILSET_SMTP_SECURITY) == "SSL";
    // Exactly one of the two is set: "SSL" gives ssl, while any other text, even an empty one,
    // gives startTls.
    server.startTls = !server.ssl;
    server.login = entries.login;
    server.password = entries.password;
    server.timeoutSeconds = gMailTimeoutSeconds;
    std::string error;
    if (CallServerKeepingWindowsDrawn([&] { return maillib::SmtpTest(server, error); }))
        gui::MessageRequester("Verbindung okay", "OrVaNe konnte sich erfolgreich mit dem SMTP Server verbinden!",
                              gui::MB_ICONINFORMATION);
    else
        gui::MessageRequester("Verbindung fehlgeschlagen",
                              "OrVaNe konnte sich nicht mit dem SMTP Server verbinden!\r\r" + error, gui::MB_ICONINFORMATION);
    return 0;
}
