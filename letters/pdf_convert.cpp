// "In PDF umwandeln": an archived Word document filed once more as PDF with the same assignments.
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/helpers.h"
#include "core/progress_windows.h"
#include "core/temp_folders.h"
#include "letters/letter_files.h"
#include "letters/letters.h"
#include "platform/gui/gui_requester.h"
#include "platform/word/word.h"

namespace {

void ShowFehler(const std::string& text, int icon = gui::MB_ICONERROR) {
    gui::MessageRequester("Fehler", text, gui::MB_OK | icon);
}

// Compares in lower case, so "Brief.DOCX" passes. The length test comes first because the
// subtraction would wrap around for a name shorter than the ending.
bool IsWordName(const std::string& name) {
    const std::string lower = LowerText(name);
    auto endsWith = [&](const char* tail) {
        const std::string t = tail;
        return lower.size() >= t.size() && lower.compare(lower.size() - t.size(), t.size(), t) == 0;
    };
    return endsWith(".doc") || endsWith(".docx");
}

// Writes the PDF of the source into pdf; "" on success, else the reason (the message is shown).
bool WritePdf(const std::string& source, const std::string& pdf) {
    std::string reason;
    const int64_t app = StartWordKeepingDrawn(reason);
    if (app == 0) {
        ShowFehler(word::StartFailedMessage(reason));
        return false;
    }
    ProgressWin_Update("Öffne Datei", 10);
    const int64_t doc = OpenInWordKeepingDrawn(app, source, reason);
    if (doc == 0) {
        // Word is running from here on, so it is quit before the message box waits for an answer.
        word::Quit(app);
        ShowFehler(word::OpenFailedMessage(reason));
        return false;
    }
    ProgressWin_Update("Erstelle PDF Datei", 60);
    const bool saved = SaveFromWordKeepingDrawn(doc, pdf, word::FORMAT_PDF, reason);
    // Document and Word are closed whether or not the save worked; the result is judged only
    // afterwards.
    word::Close(doc);
    word::Quit(app);
    // A reported success is not enough: a missing file measures -1 and an empty one 0, and both
    // count as failed.
    if (!saved || FileBytes(pdf) < 1) {
        ShowFehler("Die erstellte PDF konnte nicht lokalisiert werden!" + (reason.empty() ? "" : "\r\rFehler:\r" + reason));
        return false;
    }
    return true;
}

}  // namespace

// Checks that need no Word come first: record, file ending, stored path and working folder. Only
// then does the progress window open, and from that point there is one way out that closes it and
// removes the folder.
int64_t ConvertDokumentToPdf(int64_t docID, int fromMainList) {
    if (docID <= 0) return 0;
    const DokumentData* found =
        fromMainList != 0 ? FindDokument(docID) : FindRecordDokument(docID);
    // A document the list does not show (a letter just filed and edited) is read through the access
    // filter instead, so that the edit watch's offer to convert it works.
    std::vector<DokumentData> read;
    // The pointer leads into read, which therefore has to live as long as found is used.
    if (!found && QueryDokumente("Dok_Archiv.ID=?;", {docID}, read) && !read.empty()) found = &read.back();
    if (!found) {
        ShowFehler("Die Instanz des Eintrags konnte nicht ermittelt werden!");
        return 0;
    }
    // A copy, so that the assignments needed after the conversion do not depend on a list entry
    // staying in place.
    const DokumentData source = *found;
    if (!IsWordName(source.datei_name)) {
        ShowFehler("Nicht unterstützter Dateityp!\r\rAktuell werden nur Dateien mit der Endung .doc und .docx unterstützt!",
                   gui::MB_ICONINFORMATION);
        return 0;
    }
    const std::string sourcePath = GetDokumentPath(docID, 1);
    if (sourcePath.empty()) return 0;
    // Only the last ending goes: "Brief.v2.docx" becomes "Brief.v2" and is filed as
    // "Brief.v2.pdf".
    const std::string stem = std::filesystem::path(source.datei_name).stem().string();
    const std::string folder = MakeFlowFolder("orvane_pdf_");
    if (folder.empty()) {
        ShowFehler("Die erstellte PDF konnte nicht lokalisiert werden!");
        return 0;
    }
    const std::string pdf = folder + SafeFileName(stem, "Dokument") + ".pdf";

    ProgressWin_Open("Konvertiere zu PDF");
    const bool written = WritePdf(sourcePath, pdf);
    int64_t newID = 0;
    if (written) {
        ProgressWin_Update("Kopiere PDF Datei in DMS", 90);
        // Has to run before the folder is removed, because the PDF lies in it.
        newID = ImportDokument(pdf, source.kundenID, source.projID, source.projAktenID, source.kundenAktenID,
                               source.subArchivID, source.docTypID);
        ProgressWin_Update("Kopiere PDF Datei in DMS", 92);
    }
    ProgressWin_Close();
    RemoveProgramTempFolder(folder);
    // WritePdf has already shown its reason, so no second message follows.
    if (!written) return 0;
    if (newID > 0)
        gui::MessageRequester("Erfolgreich", "Die PDF Datei wurde im DMS hinterlegt!", gui::MB_OK | gui::MB_ICONINFORMATION);
    else
        ShowFehler("Die PDF Datei konnte nicht im DMS hinterlegt werden!");
    return newID;
}
