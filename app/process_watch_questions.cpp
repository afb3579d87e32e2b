/*
 * Asks the user what to do with a document once the program editing it has ended. Findings are
 * taken one by one from the process watch; each leads to a question about a PDF conversion, and a
 * successful conversion leads on to a choice of what to do with the new PDF. That choice works by
 * button position, so the button list and the code that reads the answer must change together.
 */
#include "app/process_watch_questions.h"

#include <algorithm>

#include "app/app_operations.h"
#include "archive/archive.h"
#include "core/process_watch.h"
#include "letters/letters.h"
#include "mail/mail.h"
#include "platform/gui/gui_requester.h"
#include "users/rights.h"

namespace {

// With gNutzerverwaltungAktiv at 0 one active account is enough; otherwise an active account must
// also list gNutzerID among its userIDs.
bool MailAccountUsable() {
    for (const MailAccountData& account : gMailAccountList) {
        if (account.isActive == 0) continue;
        if (gNutzerverwaltungAktiv == 0) return true;
        if (std::find(account.userIDs.begin(), account.userIDs.end(), gNutzerID) != account.userIDs.end())
            return true;
    }
    return false;
}

}  // namespace

int ProcessWatch_OnFinished() {
    int handled = 0;
    ProcessWatchFinding finding;
    // One at a time: a loop nested in a question may pick up the rest without losing or repeating one.
    while (ProcessWatch_TakeFinding(finding)) {
        ProcessWatch_OnFinished(finding.archivID, finding.file);
        handled++;
    }
    return handled;
}

void ProcessWatch_OnFinished(int64_t archivID, const std::string& file) {
    const int answer = gui::MessageRequester(
        "Bearbeitung abgeschlossen",
        "Die Bearbeitung der Datei [" + file +
            "] wurde abgeschlossen. Soll das Dokument automatisch in eine PDF mit den gleichen Zuweisungen "
            "umgewandelt werden?",
        gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
    if (answer != gui::ID_YES) return;

    gDispatch.LoadDokumentList(0, 0, 0);
    const int64_t newID = gDispatch.ConvertDokumentToPdf(archivID, 1);
    // An ID of 0 or below means there is no new PDF, so both the reload and the follow-up question
    // are skipped.
    if (newID <= 0) return;
    gDispatch.LoadDokumentList(0, 0, 0);
    gDispatch.RefreshDokumentView(0);
    ProcessWatch_AskNextAction(newID);
}

std::vector<MsgBoxButtonData> ProcessWatch_NextActionButtons() {
    std::vector<MsgBoxButtonData> buttons;
    auto add = [&buttons](const std::string& caption, const std::string& description) {
        MsgBoxButtonData button;
        button.caption = caption;
        button.description = description;
        buttons.push_back(button);
    };
    add("Datei öffnen", "Öffnet die Datei mit der Standard-Anwendung");
    add("Datei speichern unter", "Speichert die Datei auf der Festplatte");
    // The only optional button sits at position 2, behind the two fixed ones, so that 0 and 1 keep
    // their meaning without it.
    if (MailAccountUsable()) add("Per E-Mail versenden", "Versenden Sie die Datei per E-Mail");
    add("Schließen", "Keine weitere Aktion");
    return buttons;
}

void ProcessWatch_AskNextAction(int64_t archivID) {
    MsgBox_SetFont("Verdana", 8);
    const std::string text = "Wie soll mit der Datei [" + gDispatch.GetDokumentName(archivID) + "] weiter verfahren werden?";
    std::vector<MsgBoxButtonData> buttons = ProcessWatch_NextActionButtons();
    const int last = (int)buttons.size() - 1;
    const int choice = MsgBox_Show("Weitere Aktion ausführen?", text, 300, buttons);
    // The closing button is last wherever it lands, so it is tested before the fixed numbers.
    // Without the mail button last is 2, and choice 2 closes; with it last is 3, and choice 2
    // composes a mail.
    if (choice < 0 || choice == last) return;
    if (choice == 0) {
        gDispatch.OpenDokument(archivID);
    } else if (choice == 1) {
        gDispatch.SaveDokumentCopyAs(archivID);
    } else if (choice == 2) {
        gDispatch.ComposeMailWithDokument(archivID);
    }
}
