// Sending the written mail: checks of recipients, account, subject and attachments, then SMTP, the
// copy in the IMAP sent folder, the copies in the recipients' archives and the answered flag. The
// message is written once: the server, the sent folder and the archives get the same bytes.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_mail_compose.h"
#include "core/progress_windows.h"
#include "mail/compose.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "mail/password_crypto.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/mail/mail_build.h"
#include "platform/mail/mail_lib.h"

namespace {

// The blank separates too, so the form "Name <address>" falls into pieces and is refused; a field
// takes bare addresses only.
bool IsRecipientSeparator(char c) { return c == ' ' || c == ',' || c == ';'; }

// One "@" with text on both sides; no control characters and no angle brackets.
bool IsMailAddress(const std::string& piece) {
    const size_t at = piece.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= piece.size() || piece.find('@', at + 1) != std::string::npos)
        return false;
    // Read as unsigned: with a signed char the bytes of an umlaut in UTF-8 would be negative, fall
    // below 0x20 and be refused. Control characters are kept out because the piece goes on into
    // header lines and the SMTP envelope, where a line break would end the line.
    for (unsigned char c : piece)
        if (c < 0x20 || c == 0x7f || c == '<' || c == '>') return false;
    return true;
}

// email must be in lower case already, as only the stored side is folded here. If several
// addresses share the e-mail, the first in the list wins; 0 means none.
int64_t AdresseOfEmail(const std::string& email) {
    for (const AdresseData& address : gAdressList)
        if (!address.email.empty() && LowerText(address.email) == email) return address.ID;
    return 0;
}

void Hint(const std::string& text) { gui::MessageRequester("Hinweis", text, gui::MB_OK | gui::MB_ICONINFORMATION); }

// Adds the field's recipients to list, or names the bad piece to the user and leaves list as it
// was. An empty field succeeds and adds nothing, so the caller has to check for a missing
// recipient itself.
bool SplitField(int gadget, std::vector<MailRecipient>& list) {
    std::string bad;
    if (SplitMailRecipients(gui::GetGadgetText(gadget), list, bad)) return true;
    Hint("Keine gültige E-Mail-Adresse: " + bad);
    return false;
}

// The stored file of an archive document, copied into a subfolder of its own (two documents of the
// same name keep their own bytes); "" when there is none or the copy failed.
std::string CopyDokument(const MailComposeAttachment& attachment, const std::string& workFolder, size_t index) {
    // No work folder means NewPrivateFolder failed; without this check the path below would begin
    // at the root of the file system.
    if (workFolder.empty()) return "";
    const std::string stored = GetDokumentPath(attachment.dokID, 1);
    if (stored.empty()) return "";
    // The attachment's position names the subfolder: two documents called "Rechnung.pdf" at
    // positions 0 and 2 land in "/0" and "/2". mkdir fails on an existing folder, so nothing
    // already there is used.
    const std::string folder = workFolder + "/" + std::to_string(index);
    if (mkdir(folder.c_str(), 0700) != 0) return "";
    std::string bytes, error;
    if (!maillib::ReadAttachmentFile(stored, bytes, error)) return "";
    const std::string copy = folder + "/" + SafeAttachmentFileName(attachment.name);
    return WritePrivateFile(copy, bytes) ? copy : "";
}

void RemoveWorkFolder(const std::string& workFolder) {
    // An empty name means no folder was made. The error code keeps a failed removal from throwing;
    // what could not be deleted stays without a message, as the send itself is decided by then.
    if (workFolder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(workFolder, ec);
}

std::vector<maillib::MailAddress> HeaderAddresses(const std::vector<MailRecipient>& list) {
    std::vector<maillib::MailAddress> addresses;
    std::set<std::string> seen;
    for (const MailRecipient& recipient : list) {
        // Removes duplicates within one header line only: an address in both "An" and "CC" stays
        // in both headers, while SendMail's envelope holds it once. The plain comparison is enough
        // because SplitMailRecipients lower-cased the addresses.
        if (!seen.insert(recipient.email).second) continue;
        maillib::MailAddress address;
        address.email = recipient.email;
        if (recipient.adrID >= 1) address.name = GetAdresseText(recipient.adrID, ADRESSE_TEXT_NAME);
        addresses.push_back(address);
    }
    return addresses;
}

const char* const kNotCopied = " Die E-Mail wurde versandt, konnte aber nicht in den Ausgangsordner kopiert werden.\r\r";

void ImapError(const std::string& text) { gui::MessageRequester("IMAP Fehler", text, gui::MB_OK | gui::MB_ICONERROR); }

// Runs after the mail went out, so each failure only shows a box that says the mail was sent but
// not copied, and returns. Once connected, each way out logs off first.
void CopyToSentFolder(const MailAccountData& account, const std::string& raw) {
    ProgressWin_Update("E-Mail Kopie in Ausgang", 70);
    ProgressWin_Update("E-Mail Kopie in Ausgang", 75);
    // With an unreadable password no connection is tried; imap stays empty and the box below shows
    // this reason as if the connection had failed.
    std::string error = account.passUnreadable ? kMailPasswordUnreadable : "";
    const maillib::ServerValues server = ImapServerValues(account);
    maillib::ImapConnection imap;
    // The worker writes imap and error through the references; they are read only after the call
    // has returned.
    if (!account.passUnreadable)
        CallServerKeepingWindowsDrawn([&] { return (imap = maillib::ImapConnect(server, error)) != nullptr; });
    if (!imap) {
        ImapError("Es konnte keine Verbindung zum IMAP Server hergestellt werden! Bitte prüfen Sie Ihre Einstellungen!\r\r" +
                  std::string(kNotCopied) + error);
        return;
    }
    ProgressWin_Update("E-Mail Kopie in Ausgang", 80);
    if (!CallServerKeepingWindowsDrawn([&] { return maillib::ImapLogin(*imap, error); })) {
        ImapError("Der IMAP Server hat den Benutzer.Login abgewiesen! Bitte prüfen Sie Ihre Einstellungen!\r\r" +
                  std::string(kNotCopied) + error);
        LogOutKeepingWindowsDrawn(imap);
        return;
    }
    ProgressWin_Update("E-Mail Kopie in Ausgang", 85);
    if (!CallServerKeepingWindowsDrawn([&] { return maillib::ImapAppend(*imap, account.altOutBoxName, raw, true, error); })) {
        ImapError("Der IMAP Ausgangsordner / Sent-Ordner konnte nicht erreicht werden! Bitte prüfen Sie Ihre "
                  "Einstellungen!\r\r" + std::string(kNotCopied) + error);
        LogOutKeepingWindowsDrawn(imap);
        return;
    }
    ProgressWin_Update("E-Mail Kopie in Ausgang", 90);
    LogOutKeepingWindowsDrawn(imap);
}

// One copy per address, in the order "An", "CC", "BCC".
void CopyToAdressen(const std::string& subject, const std::string& raw, const std::string& workFolder,
                    const std::vector<const std::vector<MailRecipient>*>& lists) {
    // The file lies in the folder of this send, so it must be written before PrepareMailSend
    // removes that folder.
    const std::string file = workFolder.empty() ? std::string() : workFolder + "/ORVANE_Email_Tmp.eml";
    if (file.empty() || !WritePrivateFile(file, raw)) {
        gui::MessageRequester("Fehler",
                              "Die versande E-Mail konnte nicht lokal gespeichert werden! Daher konnte auch keine Kopie "
                              "der E-Mail bei der entsprechenden Adresse hinterlegt werden!\r\r" +
                                  std::string(workFolder.empty() ? "Kein temporärer Ordner." : "Schreibfehler."),
                              gui::MB_OK | gui::MB_ICONERROR);
        return;
    }
    // One set for all three lists: an address that stands in "An" and again in "CC", even with
    // another spelling of recipient, gets one copy. Recipients without a linked address (ID below
    // 1) are passed over.
    std::set<int64_t> done;
    for (const std::vector<MailRecipient>* list : lists) {
        for (const MailRecipient& recipient : *list) {
            if (recipient.adrID < 1 || !done.insert(recipient.adrID).second) continue;
            // A failed import gives no ID of 1 or more; the rename is left out and the next
            // recipient still gets a copy.
            const int64_t docID = ImportDokument(file, recipient.adrID, 0, 0, 0, 0, 0);
            if (docID >= 1) RenameDokument(docID, subject + ".eml");
        }
    }
    std::remove(file.c_str());
}

// The attachments that can be read; asks about each one that cannot. false: the user stopped sending.
bool ReadableAttachments(const std::vector<MailSendAttachment>& attachments, std::vector<MailSendAttachment>& kept) {
    // The bytes are read only as a test and dropped again, since the message is built from the
    // paths. With three files and the second unreadable, Yes sends nothing, No sends the first and
    // third, and Cancel sends only the first.
    for (const MailSendAttachment& attachment : attachments) {
        std::string bytes, error;
        if (maillib::ReadAttachmentFile(attachment.path, bytes, error)) {
            kept.push_back(attachment);
            continue;
        }
        const int answer = gui::MessageRequester(
            "Anhang Fehler",
            "Die Datei [" + FilePartOf(attachment.path) + "] konnte nicht der E-Mail angehangen werden!\r\rSoll der Versandt "
            "der E-Mail abgebrochen werden?\r\r" + error,
            gui::MB_YESNOCANCEL | gui::MB_ICONERROR);
        if (answer == gui::ID_YES) return false;
        if (answer != gui::ID_NO) break;   // Cancel: the rest stays off
    }
    return true;
}

}  // namespace

// Collects into a list of its own and appends at the end, so a bad piece leaves list untouched.
// Duplicates are kept; the users of the list remove them.
bool SplitMailRecipients(const std::string& text, std::vector<MailRecipient>& list, std::string& badPiece) {
    std::vector<MailRecipient> found;
    std::string piece;
    const std::string trimmed = TrimSpaces(text);
    // Runs one step past the end so that the last piece is closed by the same branch as the
    // others. For two addresses parted by a comma and a blank, the comma closes the first, the
    // blank meets an empty piece and is skipped, and i == size closes the second.
    for (size_t i = 0; i <= trimmed.size(); ++i) {
        if (i < trimmed.size() && !IsRecipientSeparator(trimmed[i])) {
            piece += trimmed[i];
            continue;
        }
        if (piece.empty()) continue;
        if (!IsMailAddress(piece)) {
            badPiece = piece;
            return false;
        }
        MailRecipient recipient;
        // Lower case from here on: the address lookup and the later duplicate checks compare the
        // texts exactly.
        recipient.email = LowerText(piece);
        recipient.adrID = AdresseOfEmail(recipient.email);
        found.push_back(recipient);
        piece.clear();
    }
    list.insert(list.end(), found.begin(), found.end());
    return true;
}

std::string MailQuoteHtml(const std::string& quote) {
    std::string html;
    // One pass over the original characters, so the "&" of an entity just written is not escaped
    // again. Markup inside the quote therefore shows as text.
    for (size_t i = 0; i < quote.size(); ++i) {
        const char c = quote[i];
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        case '\r':
            // A carriage return with its line feed is one break, and either of them alone is one
            // as well: "a\r\nb\rc" has two breaks. Without skipping the line feed each Windows
            // line end would give an empty line.
            html += "<br/>";
            if (i + 1 < quote.size() && quote[i + 1] == '\n') ++i;
            break;
        case '\n': html += "<br/>"; break;
        default: html += c; break;
        }
    }
    return html;
}

std::string InsertMailReplyQuote(std::string html, const std::string& quote) {
    const std::string quoteHtml = "Ursprüngliche Nachricht: <br/>" + MailQuoteHtml(quote);
    const std::vector<std::pair<size_t, size_t>> markers = maillib::HtmlCommentsReading(html, MAIL_REPLY_MARKER_TEXT);
    // Each pair is a position and a length in the unchanged text. Replacing from the last to the
    // first keeps the earlier positions valid: with markers at 10 and 50, the insertion at 50 does
    // not move the one at 10. Without a marker the text comes back unchanged, without the quote.
    for (auto marker = markers.rbegin(); marker != markers.rend(); ++marker) html.replace(marker->first, marker->second, quoteHtml);
    return html;
}

// Asks everything that can stop the sending before it creates the work folder, so the early
// returns have nothing to clean up; each way out after that removes the folder. Gives 1 only when
// the mail went out. The sending account's ID is read from the data of the "An" field.
int PrepareMailSend(const std::string& editorHtml) {
    const int64_t accountID = gui::GetGadgetData(GAD_COMPOSE_TO);
    std::vector<MailRecipient> to, cc, bcc;
    if (!SplitField(GAD_COMPOSE_TO, to)) return 0;
    if (to.empty()) {
        Hint("Bitte geben Sie im Bereich 'An' mindestens einen Empfänger ein!");
        return 0;
    }
    if (accountID == 0) {
        Hint("Bitte wählen Sie einen E-Mail Account aus, von dem aus die E-Mail versandt werden soll!");
        return 0;
    }
    const std::string subject = TrimSpaces(gui::GetGadgetText(GAD_COMPOSE_SUBJECT));
    // Only Yes goes on; No and Cancel both return to the compose window.
    if (subject.empty() &&
        gui::MessageRequester("Hinweis",
                              "Sie haben kein Betreff für diese E-Mail angegeben. Soll die E-Mail dennoch versand werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    if (!SplitField(GAD_COMPOSE_CC, cc) || !SplitField(GAD_COMPOSE_BCC, bcc)) return 0;

    // A folder of this send's own holds the document copies and the .eml; it goes when the send ends.
    const std::string workFolder = NewPrivateFolder();
    std::vector<MailSendAttachment> attachments;
    for (size_t i = 0; i < gMailAttachmentList.size(); ++i) {
        const MailComposeAttachment& attachment = gMailAttachmentList[i];
        // Archive documents are copied so they carry their shown name; other attachments are read
        // from their own path. An empty path stands for either kind failing.
        const std::string path = attachment.dokID > 0 ? CopyDokument(attachment, workFolder, i) : attachment.path;
        if (!path.empty()) {
            attachments.push_back({path, attachment.name});
            continue;
        }
        // Yes sends the mail without this attachment and goes on with the next one.
        if (gui::MessageRequester("Anhang Fehler",
                                  "Die Datei [" + attachment.name + "] konnte nicht dem Anhang hinzugefügt werden!\r\r"
                                  "Soll die E-Mail dennoch versand werden?",
                                  gui::MB_YESNO | gui::MB_ICONQUESTION) != gui::ID_YES) {
            RemoveWorkFolder(workFolder);
            return 0;
        }
    }

    ProgressWin_Open("Versende E-Mail");
    ProgressWin_Update("Erstelle E-Mail", 10);
    std::string html = editorHtml;
    if (!gMailComposeQuote.empty()) html = InsertMailReplyQuote(std::move(html), gMailComposeQuote);
    // SendMail reads this global after the SMTP step, so it has to be set before the call.
    gMailComposeCopyToAdressen = gui::GetGadgetState(GAD_COMPOSE_COPY) == 1 ? 1 : 0;
    const int sent = SendMail(subject, html, accountID, to, cc, bcc, attachments, workFolder);
    // Not earlier: the attachment paths and the copy for the archives lie in this folder until
    // SendMail returns.
    RemoveWorkFolder(workFolder);
    // After a failure the list and the window stay, so the user can correct something and send
    // again.
    if (sent == 1) gMailAttachmentList.clear();
    ProgressWin_Close();
    if (sent == 1 && gMailComposeWindow != 0) {
        gui::ClearUserChanges(gMailComposeWindow);   // sent: nothing typed is lost when it closes
        // Posted instead of closed directly, so the window goes through its usual close event.
        gui::PostEvent(gui::EVENT_CLOSE_WINDOW, gMailComposeWindow, 0);
    }
    return sent;
}

// Gives 0 as long as nothing has left the program and 1 once the server took the mail. Checks and
// message building therefore come before SmtpSend, and the copies and the answered flag after it.
int SendMail(const std::string& subject, const std::string& html, int64_t accountID, const std::vector<MailRecipient>& to,
             const std::vector<MailRecipient>& cc, const std::vector<MailRecipient>& bcc,
             const std::vector<MailSendAttachment>& attachments, const std::string& workFolder) {
    MailAccountData* found = FindMailAccount(accountID);
    if (!found) {
        gui::MessageRequester("Mail Fehler", "Die Instanz der Account-Daten konnte nicht abgerufen werden!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    const MailAccountData account = *found;   // a reload of the list while we wait must not pull it away
    if (account.SMTPPassUnreadable) {
        gui::MessageRequester("Mail Fehler",
                              "Die E-Mail konnte nicht versandt werden!\r\r" + std::string(kMailPasswordUnreadable),
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    ProgressWin_Update("Setze E-Mail Daten", 20);
    maillib::ServerValues smtp;
    smtp.host = account.SMTPHost;
    smtp.port = static_cast<int>(account.SMTPPort);
    smtp.ssl = account.SMTPSSL != 0;
    smtp.startTls = account.SMTPTLS != 0;
    smtp.login = account.SMTPUser;
    smtp.password = account.SMTPPass;
    smtp.timeoutSeconds = gMailTimeoutSeconds;

    ProgressWin_Update("Setze E-Mail Daten", 25);
    maillib::OutgoingMail mail;
    mail.subject = subject;
    mail.html = html;
    // The SMTP login serves as the visible sender here and as the envelope sender below.
    mail.from = {account.SMTPDisplayName, account.SMTPUser};
    mail.date = static_cast<int64_t>(std::time(nullptr));
    ProgressWin_Update("Setze E-Mail Daten", 30);
    mail.to = HeaderAddresses(to);
    ProgressWin_Update("Setze E-Mail Daten", 35);
    mail.cc = HeaderAddresses(cc);
    ProgressWin_Update("Setze E-Mail Daten", 40);
    // Blind copies go into the envelope only; every address gets the mail once.
    std::vector<std::string> envelope;
    // Duplicates are dropped across all three lists, in order of first appearance: "An" with A and
    // B, "CC" with B and "BCC" with C give the envelope A, B, C.
    for (const std::vector<MailRecipient>* list : {&to, &cc, &bcc})
        for (const MailRecipient& recipient : *list)
            if (std::find(envelope.begin(), envelope.end(), recipient.email) == envelope.end())
                envelope.push_back(recipient.email);

    ProgressWin_Update("Anhänge", 45);
    std::vector<MailSendAttachment> kept;
    // The user chose to stop: nothing has been sent yet, so 0 is right.
    if (!ReadableAttachments(attachments, kept)) return 0;
    for (const MailSendAttachment& attachment : kept) mail.attachments.push_back({attachment.path, attachment.name});
    std::string raw, error;
    if (!maillib::BuildMessage(mail, raw, error)) {
        gui::MessageRequester("Fehler", "Das E-Mail Objekt konnte nicht erstellt werden!\r\r" + error,
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }

    ProgressWin_Update("Sende E-Mail", 60);
    // raw and error are shared with the worker by reference, which works because this call waits
    // for the worker's result before either is used again.
    if (!CallServerKeepingWindowsDrawn([&] { return maillib::SmtpSend(smtp, account.SMTPUser, envelope, raw, error); })) {
        gui::MessageRequester("Mail Fehler", "Die E-Mail konnte nicht versandt werden!\r\r" + error,
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    ProgressWin_Update("Schließe Verbindung", 65);

    // From here on the mail is out: a failure below is reported and the remaining steps still run.
    if (account.copy2imap == 1 && account.isActive == 1) CopyToSentFolder(account, raw);
    if (gMailComposeCopyToAdressen == 1) CopyToAdressen(subject, raw, workFolder, {&to, &cc, &bcc});
    // Only an answer carries a UID above 0. The folder goes with it, since the UID means nothing
    // outside its folder.
    if (gMailComposeReplyUID > 0 && account.isActive == 1)
        SetMailAnswered(accountID, gMailComposeReplyUID, gMailComposeReplyFolder);
    ProgressWin_Update("E-Mail versandt", 100);
    // 1 even when a copy failed: with 0 the caller would keep the window open, and a second try
    // would send the mail twice.
    return 1;
}
