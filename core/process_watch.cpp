#include "core/process_watch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "archive/archive.h"
#include "letters/letters.h"
#include "mail/mail.h"
#include "platform/gui/gui_requester.h"
#include "platform/process/process.h"
#include "users/rights.h"

std::vector<WatchedProcessData> gProcessWatchList;
std::deque<ProcessWatchFinding> gProcessWatchFindings;
std::mutex gProcessWatchMutex;
std::thread gProcessWatchThread;
std::atomic<bool> gProcessWatchStop{false};

namespace {

// Wakes the thread from its pause when it is to stop.
std::mutex gWakeMutex;
std::condition_variable gWake;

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

void ProcessWatch_Add(int64_t program, int64_t archivID, const std::string& file) {
    if (program == 0) return;
    std::lock_guard<std::mutex> lock(gProcessWatchMutex);
    gProcessWatchList.push_back({program, archivID, file});
}

void ProcessWatch_Poll() {
    std::lock_guard<std::mutex> lock(gProcessWatchMutex);
    for (size_t i = 0; i < gProcessWatchList.size();) {
        const WatchedProcessData& watched = gProcessWatchList[i];
        if (proc::IsProgramRunning(watched.program)) {
            i++;
            continue;
        }
        proc::CloseProgram(watched.program);
        gProcessWatchFindings.push_back({watched.archivID, watched.file});
        gProcessWatchList.erase(gProcessWatchList.begin() + (std::ptrdiff_t)i);
    }
}

void ProcessWatch_Thread(int) {
    while (!gProcessWatchStop) {
        ProcessWatch_Poll();
        std::unique_lock<std::mutex> lock(gWakeMutex);
        gWake.wait_for(lock, std::chrono::milliseconds(1000), [] { return gProcessWatchStop.load(); });
    }
}

void StopProcessWatch() {
    {
        std::lock_guard<std::mutex> lock(gWakeMutex);
        gProcessWatchStop = true;
    }
    gWake.notify_all();
    if (gProcessWatchThread.joinable()) gProcessWatchThread.join();
    gProcessWatchStop = false;
}

bool ProcessWatch_TakeFinding(ProcessWatchFinding& finding) {
    std::lock_guard<std::mutex> lock(gProcessWatchMutex);
    if (gProcessWatchFindings.empty()) return false;
    finding = std::move(gProcessWatchFindings.front());
    gProcessWatchFindings.pop_front();
    return true;
}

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

    LoadDokumentList(0, 0, 0);
    const int64_t newID = ConvertDokumentToPdf(archivID, 1);
    if (newID <= 0) return;
    LoadDokumentList(0, 0, 0);
    RefreshDokumentView(0);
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
    if (MailAccountUsable()) add("Per E-Mail versenden", "Versenden Sie die Datei per E-Mail");
    add("Schließen", "Keine weitere Aktion");
    return buttons;
}

void ProcessWatch_AskNextAction(int64_t archivID) {
    MsgBox_SetFont("Verdana", 8);
    const std::string text = "Wie soll mit der Datei [" + GetDokumentName(archivID) + "] weiter verfahren werden?";
    std::vector<MsgBoxButtonData> buttons = ProcessWatch_NextActionButtons();
    const int last = (int)buttons.size() - 1;
    const int choice = MsgBox_Show("Weitere Aktion ausführen?", text, 300, buttons);
    if (choice < 0 || choice == last) return;
    if (choice == 0) {
        OpenDokument(archivID);
    } else if (choice == 1) {
        SaveDokumentCopyAs(archivID);
    } else if (choice == 2) {
        AddMailAttachmentDokument(archivID);
        OpenMailComposeWindow(0);
    }
}
