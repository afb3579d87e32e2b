/*
 * Produces a letter from a Word template: it plans the files in a fresh temporary folder, has Word
 * open the template, fills in values and tables and saves the copies wanted. They are then filed
 * in the DMS, or a PDF is opened in the desktop's viewer. CreateVorlageDokument runs these steps
 * in order; the helpers share gSchreibenAblage, which carries target paths, filing choices and new
 * document IDs, and read the values from gPlatzhalterList. Once Word has started, each way out
 * quits it, and a failure before the viewer step removes the folder.
 */
#include "letters/write_letter.h"

#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_placeholder_form.h"
#include "core/progress_windows.h"
#include "core/temp_folders.h"
#include "letters/letter_files.h"
#include "letters/letters.h"
#include "letters/placeholder_form.h"
#include "letters/placeholders.h"
#include "letters/word_table_layouts.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/process/process.h"
#include "platform/word/word.h"
#include "widgets/select_gadget.h"

namespace {

void ShowFehler(const std::string& text) { gui::MessageRequester("Fehler", text, gui::MB_OK | gui::MB_ICONERROR); }

void ShowWriteFailed(const std::string& reason) {
    ShowFehler("Das Schreiben konnte nicht erstellt werden!\r\rFehler:\r" + reason);
}

// A letter that is filed nowhere exists only as this PDF: without a viewer it is not written.
void ShowViewerFailed(bool preview, const std::string& pdf) {
    const std::string reason = "kein Programm zum Anzeigen von PDF-Dateien gestartet werden konnte";
    ShowFehler(preview ? "Die PDF-Vorschau konnte nicht angezeigt werden, weil " + reason +
                             ".\r\rDie Datei liegt bis zum Programmende unter:\r" + pdf
                       : "Das Schreiben konnte nicht angezeigt werden, weil " + reason +
                             ", und wurde nicht im DMS abgelegt.\r\rBitte legen Sie es als WORD- oder PDF-Datei im DMS "
                             "ab. Die Datei liegt bis zum Programmende unter:\r" + pdf);
}

// True only when the paragraph begins with the marker. One with other text in front of it is
// handled as ordinary text by FillDocument.
bool IsTablePlaceholderText(const std::string& text) { return text.rfind("{{Tabelle.", 0) == 0; }

int64_t SelectedItemData(int combo) {
    // A negative state means that nothing is selected, and the result is then 0.
    const int64_t item = gui::GetGadgetState(combo);
    return item < 0 ? 0 : gui::GetGadgetItemData(combo, static_cast<int>(item));
}

word::Replacements ReplacementPairs() {
    word::Replacements pairs;
    for (const PlatzhalterData& element : gPlatzhalterList)
        if (!element.platzhalter.empty()) pairs.emplace_back(element.platzhalter, element.wert);
    return pairs;
}

// A paragraph that is a table placeholder becomes the table of the chosen source; with no source it
// keeps its text.
void WriteTable(int64_t doc, const word::ParagraphInfo& paragraph) {
    // Line end characters that come with the paragraph's text would spoil the comparison with the
    // placeholder below.
    std::string text;
    for (char c : paragraph.text)
        if (c != '\r' && c != '\n') text += c;
    const PlatzhalterData* element = nullptr;
    for (const PlatzhalterData& candidate : gPlatzhalterList)
        if (TrimSpaces(candidate.platzhalter) == TrimSpaces(text)) {
            element = &candidate;
            break;
        }
    if (!element || element->inputGadget == 0) return;
    const int64_t source = SelectedItemData(element->inputGadget);
    if (source == TABELLE_QUELLE_KEINE) return;
    // refName holds the layout's ID as text. The layout goes into the global gWordTable, where
    // WordTable_Write looks for it, so the order of the two calls is fixed. Neither result is
    // checked: the letter goes on without the table if it cannot be written.
    WordTable_Load(TextToInt(element->refName));
    WordTable_Write(doc, paragraph.id,
                                source == TABELLE_QUELLE_ANGEBOT ? static_cast<int>(PLATZHALTER_ANGEBOT)
                                                                 : static_cast<int>(PLATZHALTER_RECHNUNG));
}

// The values go in before any table is written, so that the texts of a table layout stand as the
// layout has them: header, boxes and the template's own cells first, then the paragraphs in order.
void FillDocument(int64_t doc) {
    const word::Replacements pairs = ReplacementPairs();
    word::Replace(doc, pairs, word::AREA_HEADER | word::AREA_HEADER_BOXES | word::AREA_BODY_BOXES | word::AREA_CELLS);
    // The list is fetched once, before the first table is written, so the loop does not visit
    // paragraphs that a new table brings along.
    for (const word::ParagraphInfo& paragraph : word::Paragraphs(doc)) {
        if (IsTablePlaceholderText(paragraph.text)) WriteTable(doc, paragraph);
        else word::ReplaceInParagraph(doc, paragraph.id, pairs);
    }
}

// The copies' paths in the flow folder, from the name pattern of field 336.
void PlanCopies(const std::string& folder, const std::string& vorlagePfad) {
    const std::string base = std::filesystem::path(vorlagePfad).stem().string();
    const std::string pattern = ReplacePlatzhalter(TrimSpaces(gui::GetGadgetText(GAD_SCHREIBEN_ARCHIVNAME)));
    // The template's own name is used as it is; only a name made from the pattern goes through
    // SafeFileName. With the template Angebot.docx and an empty field the copies are Angebot.docx
    // and Angebot.pdf in the flow folder.
    const std::string name = pattern.empty() || pattern == base ? base : SafeFileName(pattern, base);
    if (gui::GetGadgetState(GAD_SCHREIBEN_WORD2ARCHIV)) {
        gSchreibenAblage.wordDatei = folder + name + ".docx";
        gSchreibenAblage.imDms = 1;
    }
    if (gui::GetGadgetState(GAD_SCHREIBEN_PDF2ARCHIV)) {
        gSchreibenAblage.pdfDatei = folder + name + ".pdf";
        gSchreibenAblage.imDms = 1;
    }
}

// Both copies are filed in one transaction or none: a failed second import, like an end of the
// program between the two, takes the first one back out.
bool ImportCopies() {
    constexpr const char* kSavepoint = "schreiben_ablegen";
    if (!DB_BeginSavepoint(gDB, kSavepoint)) {
        DB_ShowError("Das Schreiben konnte nicht im DMS abgelegt werden!");
        return false;
    }
    // Goes over pointers to the two paths, so that comparing the address tells which ID field the
    // result belongs to.
    for (std::string* file : {&gSchreibenAblage.wordDatei, &gSchreibenAblage.pdfDatei}) {
        if (file->empty()) continue;
        const int64_t id = ImportDokument(*file, gSchreibenAblage.adrID, gSchreibenAblage.projID,
                                          gSchreibenAblage.projAkteID, gSchreibenAblage.adrAkteID,
                                          gSchreibenAblage.zweigID, gSchreibenAblage.dokTypID);
        (file == &gSchreibenAblage.wordDatei ? gSchreibenAblage.wordDokID : gSchreibenAblage.pdfDokID) = id;
        // A failure makes the second import pointless, as everything is rolled back anyway.
        if (id <= 0) break;
    }
    // A copy that was not asked for counts as done. With only a PDF planned, an empty wordDatei
    // and a pdfDokID of 7 are enough.
    const bool filed = (gSchreibenAblage.wordDatei.empty() || gSchreibenAblage.wordDokID > 0) &&
                       (gSchreibenAblage.pdfDatei.empty() || gSchreibenAblage.pdfDokID > 0);
    // The copies count as filed only once the savepoint is released; a failing release is treated
    // like a failed import.
    if (filed && DB_ReleaseSavepoint(gDB, kSavepoint)) return true;
    if (filed) DB_ShowError("Das Schreiben konnte nicht im DMS abgelegt werden!");
    DB_RollbackSavepoint(gDB, kSavepoint);
    // After the rollback these IDs would name documents that no longer exist.
    gSchreibenAblage.wordDokID = 0;
    gSchreibenAblage.pdfDokID = 0;
    return false;
}

// Closed before any message, so that it does not stand over it.
struct ProgressGuard {
    ProgressGuard() { ProgressWin_Open("Schreiben erstellen"); }
    ~ProgressGuard() { Close(); }
    // May be called repeatedly: error paths call it ahead of their message, and the destructor
    // calls it again on return without closing a second time.
    void Close() {
        if (open) ProgressWin_Close();
        open = false;
    }
    bool open = true;
};

}  // namespace

// Returns 1 when the copies were filed or the viewer was started, otherwise 0. adrID and projID of
// gSchreibenAblage are not set here, so the caller must have filled them in before.
int CreateVorlageDokument(int64_t vorlageID, int preview) {
    if (vorlageID <= 0) return 0;
    // PlanCopies only sets what is ticked, so paths and flags of the previous letter have to go
    // first, or its files would count as planned again.
    gSchreibenAblage.pdfDatei.clear();
    gSchreibenAblage.wordDatei.clear();
    gSchreibenAblage.imDms = 0;
    gSchreibenAblage.zweigID = 0;
    gSchreibenAblage.wordDokID = 0;
    gSchreibenAblage.pdfDokID = 0;

    const std::string vorlagePfad = GetDokumentPath(vorlageID, 1);
    const std::string folder = MakeFlowFolder(preview ? "orvane_vorschau_" : "orvane_schreiben_");
    if (folder.empty()) {
        ShowWriteFailed("Der temporäre Ordner konnte nicht angelegt werden.");
        return 0;
    }
    // A preview plans no copies: both paths stay empty and imDms stays 0, whatever is ticked in
    // the window.
    if (!preview) PlanCopies(folder, vorlagePfad);
    gSchreibenAblage.zweigID = SelectGadget_GetValue(GAD_SCHREIBEN_ARCHIVPFAD);
    gSchreibenAblage.adrAkteID = SelectGadget_GetValue(GAD_SCHREIBEN_ADRESSAKTE);
    gSchreibenAblage.projAkteID = SelectGadget_GetValue(GAD_SCHREIBEN_PROJEKTAKTE);
    gSchreibenAblage.dokTypID = SelectedItemData(GAD_SCHREIBEN_DOCTYPE);
    // Relies on PlanCopies having run. With a box ticked imDms is 1, tempPdf stays empty and the
    // letter is only filed; with none ticked it is only shown.
    const bool showPdf = preview || gSchreibenAblage.imDms == 0;
    const std::string tempPdf = showPdf ? folder + "w2pdf_" + std::to_string(clk::Now()) + ".pdf" : "";

    ProgressGuard progress;
    ProgressWin_Update("Öffne Word-Vorlage", 5);
    std::string reason;
    const int64_t app = StartWordKeepingDrawn(reason);
    if (app == 0) {
        RemoveProgramTempFolder(folder);
        progress.Close();
        ShowFehler(word::StartFailedMessage(reason));
        return 0;
    }
    ProgressWin_Update("Öffne Word-Vorlage", 10);
    // Without a path Word is not asked at all, and the message below gives its own reason.
    const int64_t doc = vorlagePfad.empty() ? 0 : OpenInWordKeepingDrawn(app, vorlagePfad, reason);
    if (doc == 0) {
        word::Quit(app);
        RemoveProgramTempFolder(folder);
        progress.Close();
        ShowFehler(word::OpenFailedMessage(vorlagePfad.empty() ? std::string("Kein Zugriff auf die Vorlage.") : reason));
        return 0;
    }
    ProgressWin_Update("Analysiere Dokument", 30);
    FillDocument(doc);

    // Each save runs only if the one before it succeeded, so reason still describes the first
    // failure.
    bool saved = true;
    if (!gSchreibenAblage.wordDatei.empty()) {
        ProgressWin_Update("Erstelle WORD Datei", 60);
        saved = SaveFromWordKeepingDrawn(doc, gSchreibenAblage.wordDatei, word::FORMAT_DOCX, reason);
    }
    if (saved && !gSchreibenAblage.pdfDatei.empty()) {
        ProgressWin_Update("Erstelle PDF Datei", 70);
        saved = SaveFromWordKeepingDrawn(doc, gSchreibenAblage.pdfDatei, word::FORMAT_PDF, reason);
    }
    if (saved && showPdf) {
        ProgressWin_Update("Erstelle temporäre Kopie", 75);
        saved = SaveFromWordKeepingDrawn(doc, tempPdf, word::FORMAT_PDF, reason);
    }
    // Word lets go of the document before the files are measured, imported or shown.
    word::Close(doc);
    word::Quit(app);
    // A copy that is missing or empty counts as failed as well, whatever the converter said.
    for (const std::string& file : std::vector<std::string>{gSchreibenAblage.wordDatei, gSchreibenAblage.pdfDatei, tempPdf})
        if (saved && !file.empty() && FileBytes(file) < 1) {
            saved = false;
            reason = "Die Datei \"" + std::filesystem::path(file).filename().string() + "\" ist leer.";
        }
    if (!saved) {
        RemoveProgramTempFolder(folder);
        progress.Close();
        ShowWriteFailed(reason);
        return 0;
    }
    if (!showPdf) {
        ProgressWin_Update("Kopiere Dateien in DMS", 90);
        const bool filed = ImportCopies();
        // Removed whether or not the filing worked.
        RemoveProgramTempFolder(folder);
        return filed ? 1 : 0;
    }
    // The viewer reads the PDF after we return: its folder goes with the run's temporary folder.
    if (!proc::OpenWithDesktop(tempPdf)) {
        // The folder is kept here, because the message tells the user where in it the PDF lies.
        progress.Close();
        ShowViewerFailed(preview != 0, tempPdf);
        return 0;
    }
    return 1;
}
