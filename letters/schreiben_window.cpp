// The letter window "Vorlage: " + name, the template chooser and the entry from the archive list.
#include <filesystem>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "addresses/addresses.h"
#include "addresses/history_log.h"
#include "archive/archive.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/money.h"
#include "core/numbers/gadgets_activities.h"
#include "core/numbers/gadgets_letters.h"
#include "core/numbers/gadgets_placeholder_form.h"
#include "core/numbers/windows.h"
#include "core/process_watch.h"
#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "letters/placeholder_form.h"
#include "letters/placeholders.h"
#include "letters/vorlage_settings.h"
#include "letters/vorlagen_window.h"
#include "letters/vorschau_pages.h"
#include "letters/write_letter.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "platform/word/word.h"
#include "widgets/select_gadget.h"

namespace {

// These prompts serve both for building the window and for clearing a selector, so a cleared one
// looks as it did at the start.
constexpr const char* kNoZweig = "DMS-Zweig auswählen ...";
constexpr const char* kNoAdressAkte = "Adress-Akte auswählen ...";
constexpr const char* kNoProjektAkte = "Projekt-Akte auswählen ...";

int ParentOfDialog() {
    return DialogOwnerWindow();
}

// Labels take gui::ANY instead of a fixed gadget number because no code addresses them again.
void Label(int x, int y, int width, int height, const std::string& text) {
    gui::TextGadget(gui::ANY, x, y, width, height, text);
}

// Creates the gadgets with neutral contents only. The scroll area for the placeholders stays empty
// until BuildPlatzhalterForm fills it, and presets and template settings come later still, since
// they need these gadgets to exist.
void BuildSchreibenWindow(const std::string& name) {
    gui::OpenWindow(WIN_VORLAGE, gui::IGNORE, gui::IGNORE, 1030, 565, "Vorlage: " + name,
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, ParentOfDialog());
    Label(5, 5, 150, 15, "Vorschau:");
    gui::CanvasGadget(GAD_VORSCHAU_CANVAS, 5, 20, 370, 500);
    Label(390, 5, 150, 15, "Platzhalter:");
    gui::ScrollAreaGadget(GAD_SCHREIBEN_FORM, 390, 20, 400, 500, PLATZHALTER_FORM_WIDTH, PLATZHALTER_FORM_MIN_HEIGHT, 10);
    Label(800, 5, 150, 15, "Einstellungen:");
    gui::CheckBoxGadget(GAD_SCHREIBEN_WORD2ARCHIV, 805, 25, 220, 20, "WORD-Datei im DMS ablegen");
    gui::CheckBoxGadget(GAD_SCHREIBEN_PDF2ARCHIV, 805, 50, 220, 20, "PDF-Datei im DMS ablegen");
    Label(805, 80, 220, 45, "Bei der Ablage ins DMS wird das Dokument automatisch mit den gewählten Daten verknüpft.");
    Label(805, 135, 220, 15, "Zusätzlich im DMS-Optionen:");
    SelectGadget_Create(GAD_SCHREIBEN_ARCHIVPFAD, 805, 150, 210, 20, kNoZweig);
    SelectGadget_Create(GAD_SCHREIBEN_ADRESSAKTE, 805, 175, 210, 20, kNoAdressAkte);
    SelectGadget_Create(GAD_SCHREIBEN_PROJEKTAKTE, 805, 200, 210, 20, kNoProjektAkte);
    // Both folder selectors start hidden. WriteLetterWithPresets shows each one only when the form
    // has the record selector it depends on, because a folder is chosen within an address or a
    // project.
    gui::HideGadget(GAD_SCHREIBEN_ADRESSAKTE, true);
    gui::HideGadget(GAD_SCHREIBEN_PROJEKTAKTE, true);
    Label(805, 235, 210, 15, "Dateiname im DMS:");
    // The template's name is only the starting value of this field. The user may type placeholders
    // into it, which WriteLetter replaces for the activity entry.
    gui::StringGadget(GAD_SCHREIBEN_ARCHIVNAME, 805, 250, 210, 20, name);
    gui::CheckBoxGadget(GAD_SCHREIBEN_OPENWORD, 805, 275, 220, 20, "WORD-Datei zum Bearbeiten öffnen");
    Label(805, 305, 210, 15, "Dokumententyp:");
    gui::ComboBoxGadget(GAD_SCHREIBEN_DOCTYPE, 805, 320, 220, 20);
    // The combo has to be filled before its state is set, because the state picks an item by its
    // index.
    FillDokumentTypCombo(GAD_SCHREIBEN_DOCTYPE);
    gui::SetGadgetState(GAD_SCHREIBEN_DOCTYPE, 0);
    Label(805, 355, 210, 15, "Aktivität speichern:");
    gui::ComboBoxGadget(GAD_SCHREIBEN_VERLAUF_TYP, 805, 370, 220, 20);
    FillVerlaufTypCombo(GAD_SCHREIBEN_VERLAUF_TYP);
    // Item 0 stands for "no activity": WriteLetter adds an entry only for an item above 0, so by
    // default nothing is logged.
    gui::SetGadgetState(GAD_SCHREIBEN_VERLAUF_TYP, 0);
    gui::ButtonGadget(GAD_SCHREIBEN_PDF_VORSCHAU, 510, 530, 200, 25, "PDF Vorschau anzeigen");
    gui::ButtonGadget(GAD_SCHREIBEN_ERSTELLEN, 715, 530, 200, 25, "Schreiben erstellen");
    gui::ButtonGadget(GAD_SCHREIBEN_SCHLIESSEN, 920, 530, 100, 25, "Schließen");
}

// An invoice that cannot be loaded, or comes back with ID 0, gives a fixed text instead of an
// empty caption, so the selector shows that its record is gone.
std::string RechnungText(int64_t rechnungID) {
    const std::unique_ptr<RechnungData> rechnung = LoadRechnung(rechnungID);
    if (!rechnung || rechnung->ID == 0) return "Datensatz nicht gefunden!";
    return rechnung->renr + " | " + rechnung->datumText + " | " + rechnung->adresseName;
}

std::string MahnungText(int64_t mahnungID) {
    const std::unique_ptr<MahnungData> mahnung = LoadMahnung(mahnungID);
    if (!mahnung || mahnung->ID == 0) return "Datensatz nicht gefunden";
    return mahnung->bezeichnung + " | " + FormatMoney(mahnung->mahnBetrag) + " €";
}

// Builds the caption for a selected record. The default branch treats every other kind as a
// Mahnung, so a new kind needs its own case here and in RecordPrompt, or it would be looked up as
// one.
std::string RecordText(int64_t art, int64_t id) {
    switch (art) {
    case PLATZHALTER_ADRESSE: return GetAdresseText(id, 0);
    case PLATZHALTER_PROJEKT: return GetProjektText(id, 0);
    case PLATZHALTER_ANGEBOT: return GetAngebotCaption(id, 0);
    case PLATZHALTER_RECHNUNG: return RechnungText(id);
    default: return MahnungText(id);
    }
}

const char* RecordPrompt(int64_t art) {
    switch (art) {
    case PLATZHALTER_ADRESSE: return "Adresse auswählen ...";
    case PLATZHALTER_PROJEKT: return "Projekt auswählen ...";
    case PLATZHALTER_ANGEBOT: return "Angebot auswählen ...";
    case PLATZHALTER_RECHNUNG: return "Rechnung auswählen ...";
    default: return "Mahnung auswählen ...";
    }
}

// The ID and its caption are set together. Later steps read only the value, so changing one
// without the other would show a different record from the one used.
void SetRecord(int selector, int64_t art, int64_t id) {
    SelectGadget_SetValue(selector, id);
    SelectGadget_SetText(selector, RecordText(art, id));
}

// Fills the record selectors from the caller's presets and must run after the form is built. With
// adresseID 12 and the other IDs 0, only the address selector is set.
void ApplyPresets(const LetterPresets& presets) {
    const std::pair<int64_t, int64_t> records[] = {
        {PLATZHALTER_ADRESSE, presets.adresseID},   {PLATZHALTER_PROJEKT, presets.projektID},
        {PLATZHALTER_ANGEBOT, presets.angebotID},   {PLATZHALTER_RECHNUNG, presets.rechnungID},
        {PLATZHALTER_MAHNUNG, presets.mahnungID},
    };
    for (const auto& [art, id] : records) {
        // The selector number is 0 when the form has no field of this kind; such a preset is
        // dropped without a message.
        const int selector = *PlatzhalterFormSelector(art);
        if (id > 0 && selector) SetRecord(selector, art, id);
    }
}

// Despite its name this also serves to set a selector: OnSchreibenGadget passes it a chosen branch
// ID with the branch's name.
void ClearSelector(int selector, int64_t value, const std::string& text) {
    SelectGadget_SetValue(selector, value);
    SelectGadget_SetText(selector, text);
}

// Handles a click on one of the five record selectors. A right click resets it wherever it hits,
// while a left click counts only on the button part and opens the chooser for the kind.
void OnRecordSelector(int64_t art, int selector, int type) {
    if (type == gui::ET_RIGHT_CLICK) {
        ClearSelector(selector, 0, RecordPrompt(art));
        // A folder belongs to the address or project it was chosen for, so clearing the record
        // clears the folder too.
        if (art == PLATZHALTER_ADRESSE) ClearSelector(GAD_SCHREIBEN_ADRESSAKTE, 0, kNoAdressAkte);
        if (art == PLATZHALTER_PROJEKT) ClearSelector(GAD_SCHREIBEN_PROJEKTAKTE, 0, kNoProjektAkte);
        return;
    }
    if (type != gui::ET_LEFT_CLICK || !SelectGadget_IsButtonHit(selector)) return;
    const int64_t current = SelectGadget_GetValue(selector);
    // Stays 0 when a Mahnung is refused below, and then the selector keeps what it had.
    int64_t chosen = 0;
    if (art == PLATZHALTER_ADRESSE) chosen = ChooseAdresse(current, WIN_VORLAGE);
    else if (art == PLATZHALTER_PROJEKT) chosen = ChooseProjekt(current, WIN_VORLAGE);
    else if (art == PLATZHALTER_ANGEBOT) chosen = ChooseAngebot(current);
    else if (art == PLATZHALTER_RECHNUNG) chosen = ChooseRechnung(current);
    else if (art == PLATZHALTER_MAHNUNG) {
        // The two checks depend on their order: first whether the form has an invoice selector at
        // all, and only then whether it holds an invoice. Asking for the value first would query
        // gadget 0.
        if (gPlatzhalterForm.rechnungSelect == 0) {
            gui::MessageRequester("Hinweis",
                                  "Mahnungen benötigen immer einen Rechnungsbezug! Bitte ändern Sie Ihre Vorlage so, dass "
                                  "zumindest ein Rechnungsbezug vorhanden ist!",
                                  gui::MB_OK | gui::MB_ICONERROR);
        } else if (SelectGadget_GetValue(gPlatzhalterForm.rechnungSelect) == 0) {
            gui::MessageRequester("Hinweis",
                                  "Mahnungen benötigen immer einen Rechnungsbezug! Bitte wählen Sie erst die Rechnung aus, "
                                  "die gemahnt werden soll!",
                                  gui::MB_OK | gui::MB_ICONWARNING);
        } else {
            // The selected invoice is handed to the chooser, because a Mahnung is chosen in
            // relation to its invoice.
            chosen = ChooseMahnung(0, SelectGadget_GetValue(gPlatzhalterForm.rechnungSelect));
        }
    }
    // Only a positive ID replaces the record, so a chooser that returns 0 leaves the earlier
    // choice and its caption in place.
    if (chosen > 0) SetRecord(selector, art, chosen);
}

// Serves both folder selectors; the gadget number decides between address and project in prompts,
// hints and choosers. The record selector is passed in, since its current record decides which
// folders can be chosen.
void OnFolderSelector(int folderSelector, int recordSelector, int type) {
    const bool adresse = folderSelector == GAD_SCHREIBEN_ADRESSAKTE;
    // Checked before the click type, so here a right click also has to hit the button part, unlike
    // in OnRecordSelector.
    if (!SelectGadget_IsButtonHit(folderSelector)) return;
    if (type == gui::ET_RIGHT_CLICK) {
        ClearSelector(folderSelector, 0, adresse ? kNoAdressAkte : kNoProjektAkte);
        return;
    }
    // A recordSelector of 0 means the form has no such record field, so there is no value to read.
    if (type != gui::ET_LEFT_CLICK || recordSelector == 0) return;
    const int64_t recordID = SelectGadget_GetValue(recordSelector);
    // Without a record there is no ID to give the folder chooser, so the user gets a hint and the
    // folder stays as it is.
    if (recordID == 0) {
        gui::MessageRequester("Hinweis",
                              adresse ? "Bitte wählen Sie erst eine Adresse aus, bevor Sie die entsprechende Adress-Akte "
                                        "zuweisen wollen!"
                                      : "Bitte wählen Sie erst ein Projekt aus, bevor Sie die entsprechende Projekt-Akte "
                                        "zuweisen wollen!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return;
    }
    const int64_t current = SelectGadget_GetValue(folderSelector);
    const int64_t folder = adresse ? ChooseAdressAkte(recordID, current, WIN_VORLAGE)
                                   : ChooseProjektAkte(recordID, current, WIN_VORLAGE);
    if (folder == current) return;   // the choice was cancelled
    SelectGadget_SetValue(folderSelector, folder);
    SelectGadget_SetText(folderSelector, adresse ? GetAdressAkteText(folder) : GetProjektAkteText(folder, 0));
}

// Carries the result of a write out of the event handler. The window closes when written is set,
// and editPath stays empty unless a filed Word copy is to be opened after that.
struct WriteOutcome {
    bool written = false;
    std::string editPath;   // the Word copy to open for editing
};

// Runs the real write: resolve the placeholders, create the document, advance the counters, then
// add the activity entry. When one of the first two steps fails, the outcome stays unwritten and
// the window remains open with its input.
WriteOutcome WriteLetter(int64_t vorlageID) {
    WriteOutcome outcome;
    // Disabled for the duration of the write, so that another click on the button does not start a
    // second letter.
    gui::DisableGadget(GAD_SCHREIBEN_ERSTELLEN, true);
    // The && keeps the order: no document is created when ResolvePlatzhalter refuses because of a
    // missing record or an unknown counter.
    if (ResolvePlatzhalter(0) == 1 && CreateVorlageDokument(vorlageID, 0) == 1) {
        outcome.written = true;
        // Advancing comes only after the document exists. A failed creation therefore uses up no
        // number, and the next attempt resolves to the same counter values.
        AdvancePlatzhalterZaehler();
        // Ticking the box is not enough: the editor opens the filed copy, so without a Word
        // document ID the path stays empty and nothing is opened.
        if (gui::GetGadgetState(GAD_SCHREIBEN_OPENWORD) && gSchreibenAblage.wordDokID > 0)
            outcome.editPath = GetDokumentPath(gSchreibenAblage.wordDokID, 1);
        // The item index is read first because it both decides whether to log and finds the
        // activity type stored with that item.
        const int typItem = static_cast<int>(gui::GetGadgetState(GAD_SCHREIBEN_VERLAUF_TYP));
        if (typItem > 0) {
            std::vector<VerlaufLinkData> links;
            if (gSchreibenAblage.imDms == 1) {
                // Links the entry to each filed document and skips an ID of 0. With wordDokID 41
                // and pdfDokID 0, the entry gets a single link, to record 41.
                for (int64_t id : {gSchreibenAblage.wordDokID, gSchreibenAblage.pdfDokID}) {
                    if (id == 0) continue;
                    VerlaufLinkData link;
                    link.fTable = "Dok_Archiv";
                    link.fID = id;
                    links.push_back(link);
                }
            }
            // The entry keeps the name as typed: only the placeholders are replaced.
            const std::string text = ReplacePlatzhalter(gui::GetGadgetText(GAD_SCHREIBEN_ARCHIVNAME));
            // The text was built from the values the real ResolvePlatzhalter run left in
            // gPlatzhalterList, so the entry shows the same values as the letter.
            AddVerlauf(gui::GetGadgetItemData(GAD_SCHREIBEN_VERLAUF_TYP, typItem), gSchreibenAblage.adrID,
                       gSchreibenAblage.projID, text, links, 0);
        }
    }
    // Reached on success and on refusal alike, so after a refusal the user can correct the form
    // and try again.
    gui::DisableGadget(GAD_SCHREIBEN_ERSTELLEN, false);
    return outcome;
}

// Opens the filed Word copy in the office program and lets the edit watch follow it until the user has
// closed the document.
void OpenForEditing(const std::string& path) {
    // An empty path is the normal case of a letter that was not written or is not to be edited.
    if (path.empty()) return;
    const std::string name = std::filesystem::path(gSchreibenAblage.wordDatei).filename().string();
    word::EditSession session;
    std::string reason;
    // A failed start is only reported. The letter is already filed and its counters are advanced,
    // so nothing is rolled back.
    if (!word::StartEditor(path, session, reason)) {
        gui::MessageRequester("Fehler",
                              "Die WORD-Datei [" + name + "] konnte nicht zum Bearbeiten geöffnet werden!\r\r"
                              "Das Schreiben ist im DMS abgelegt.\r\rFehler:\r" + reason,
                              gui::MB_OK | gui::MB_ICONERROR);
        return;
    }
    // From here the process watch has what it needs to follow the document: the program, the
    // document ID, and the session's lock file and profile.
    ProcessWatch_Add(session.program, gSchreibenAblage.wordDokID, name, session.lockFile, session.profile);
}

// One gadget event; false when the window is to close.
bool OnSchreibenGadget(int64_t vorlageID, WriteOutcome& outcome) {
    const int gadget = gui::EventGadget();
    const int type = gui::EventType();
    if (gadget == GAD_SCHREIBEN_SCHLIESSEN && type == gui::ET_LEFT_CLICK) return false;
    if (gadget == GAD_SCHREIBEN_ERSTELLEN && type == gui::ET_LEFT_CLICK) {
        // The outcome is stored through the reference so that it outlives the window. A written
        // letter ends the loop; a refused one keeps it running.
        outcome = WriteLetter(vorlageID);
        return !outcome.written;
    }
    if (gadget == GAD_SCHREIBEN_PDF_VORSCHAU && type == gui::ET_LEFT_CLICK) {
        gui::DisableGadget(gadget, true);
        // The result is not checked, because only a real run refuses. A preview notes no counters
        // either, so looking at the PDF any number of times uses up no number.
        ResolvePlatzhalter(1);
        CreateVorlageDokument(vorlageID, 1);
        gui::DisableGadget(gadget, false);
    } else if (gadget == GAD_SCHREIBEN_OPENWORD) {
        // Editing needs a Word copy in the archive, so ticking this box ticks the Word filing too
        // and switches the PDF filing off and locks it. Unticking only unlocks the PDF box; the
        // ticks themselves stay as they are.
        if (gui::GetGadgetState(gadget)) {
            gui::SetGadgetState(GAD_SCHREIBEN_PDF2ARCHIV, 0);
            gui::DisableGadget(GAD_SCHREIBEN_PDF2ARCHIV, true);
            gui::SetGadgetState(GAD_SCHREIBEN_WORD2ARCHIV, 1);
        } else {
            gui::DisableGadget(GAD_SCHREIBEN_PDF2ARCHIV, false);
        }
    } else if (gadget == GAD_SCHREIBEN_ARCHIVPFAD && SelectGadget_IsButtonHit(gadget)) {
        if (type == gui::ET_LEFT_CLICK) {
            const int64_t current = SelectGadget_GetValue(gadget);
            const int64_t zweigID = ChooseDokumentZweig(current);
            // The same ID as before leaves value and caption untouched.
            if (zweigID != current) ClearSelector(gadget, zweigID, GetDokumentZweigName(zweigID));
        } else if (type == gui::ET_RIGHT_CLICK) {
            ClearSelector(gadget, 0, kNoZweig);
        }
    } else if (gadget == GAD_SCHREIBEN_ADRESSAKTE) {
        // The selector passed on may be 0 when the form has no address field; OnFolderSelector
        // then ignores the left click.
        OnFolderSelector(gadget, gPlatzhalterForm.adresseSelect, type);
    } else if (gadget == GAD_SCHREIBEN_PROJEKTAKTE) {
        // Record selectors have no fixed gadget numbers, so the event is compared with what the
        // form holds for each kind. A kind not in the form has selector 0, and the guard keeps an
        // event with gadget 0 from matching it.
        OnFolderSelector(gadget, gPlatzhalterForm.projektSelect, type);
    } else if (gadget > 0) {
        for (int64_t art : {PLATZHALTER_ADRESSE, PLATZHALTER_PROJEKT, PLATZHALTER_ANGEBOT, PLATZHALTER_RECHNUNG,
                            PLATZHALTER_MAHNUNG})
            if (*PlatzhalterFormSelector(art) == gadget) OnRecordSelector(art, gadget, type);
    }
    return true;
}

}  // namespace

void Dashboard_OnSchreibenClick(int64_t) {
    // 0: the choice was cancelled.
    const int64_t vorlage = ChooseVorlage();
    if (vorlage > 0) WriteLetterWithPresets(vorlage, LetterPresets{});
}

int OpenSchreibenWindow(int64_t vorlageID) { return WriteLetterWithPresets(vorlageID, LetterPresets{}); }

// Runs the whole life of the letter window, from the template check to opening the written copy.
// It returns 0 on every path, so callers cannot tell from the result whether a letter was written.
int WriteLetterWithPresets(int64_t vorlageID, const LetterPresets& presets) {
    if (vorlageID <= 0) return 0;
    // Without its pack a document is no template: the hint, and no window with an empty form.
    if (IsVorlage(vorlageID, 0) != 1) return 0;
    // Set for as long as the window is open and reset to 0 during the teardown below.
    gVorlageDokumentID = vorlageID;
    BuildSchreibenWindow(GetDokumentName(vorlageID));
    WriteOutcome outcome;
    {
        // Modal from its first showing, which comes before its pages: it takes what is typed at once.
        gui::ModalLoop modal(WIN_VORLAGE);
        gui::ProcessPendingInput(0);
        // The form comes first; the pages follow while the window already takes input.
        if (LoadVorlageVorschauBehind(vorlageID, WIN_VORLAGE) != 1) gPlatzhalterList.clear();
        BuildPlatzhalterForm(GAD_SCHREIBEN_FORM);
        gui::BindGadgetEvent(GAD_VORSCHAU_CANVAS, [] { VorschauCanvas_OnClick(); });
        // Needs the selectors that BuildPlatzhalterForm has just created; run earlier, it would
        // find no fields to fill.
        ApplyPresets(presets);
        // A folder selector appears only beside its record field. A template with an address but
        // no project placeholder shows just the address folder.
        if (gPlatzhalterForm.adresseSelect) gui::HideGadget(GAD_SCHREIBEN_ADRESSAKTE, false);
        if (gPlatzhalterForm.projektSelect) gui::HideGadget(GAD_SCHREIBEN_PROJEKTAKTE, false);
        LoadVorlageSettings(vorlageID, gVorlageSettings);
        // Settings are applied last, onto gadgets that are already filled, and before the loop, so
        // that what the user changes afterwards is not overwritten.
        ApplyVorlageSettings(gVorlageSettings, VORLAGE_SETTINGS_SCHREIBEN);

        // A letter not written saves nothing: the close box and Escape ask before the typed values go.
        RunEditWindow(WIN_VORLAGE, {-1, "Das Schreiben", {}}, [&](int) { return OnSchreibenGadget(vorlageID, outcome); },
                      gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    }
    // The form and the selectors are freed while their window still exists.
    FreePlatzhalterForm(GAD_SCHREIBEN_FORM);
    for (int selector : {GAD_SCHREIBEN_ARCHIVPFAD, GAD_SCHREIBEN_ADRESSAKTE, GAD_SCHREIBEN_PROJEKTAKTE})
        SelectGadget_Free(selector);
    gui::UnbindGadgetEvent(GAD_VORSCHAU_CANVAS);
    // Pages may still be loading behind the window, so loading stops before the window closes and
    // the images are freed; otherwise it could go on working with things already gone.
    StopVorschauLoading();
    gui::CloseWindow(WIN_VORLAGE);
    FreeVorschauImages();
    gVorlageDokumentID = 0;
    // Handles the events left over from closing before the office program is started.
    gui::ProcessPendingInput(0);
    // Comes last so that the editor, or its error message, does not appear while the modal letter
    // window is still open.
    OpenForEditing(outcome.editPath);
    return 0;
}

// Lets the user pick a template and returns its ID, or 0 when the choice is cancelled.
int64_t ChooseVorlage() {
    gui::OpenWindow(WIN_VORLAGE_CHOOSER, gui::IGNORE, gui::IGNORE, 400, 400, "Vorlage auswählen ...",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL | gui::WF_SCREEN_CENTERED, ParentOfDialog());
    gui::ListIconGadget(GAD_VORLAGE_CHOOSER_LIST, 5, 5, 390, 350, "", 26, gui::LI_FULL_ROW_SELECT);
    gui::AddGadgetColumn(GAD_VORLAGE_CHOOSER_LIST, 1, "Name", 350);
    gui::ButtonGadget(GAD_VORLAGE_CHOOSER_ABBRECHEN, 295, 365, 100, 25, "Abbrechen");
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(WIN_VORLAGE_CHOOSER);
    std::vector<VorlageListItem> list;
    // The list is filled before RunListChooser starts, so the user has entries to choose from as
    // soon as the loop runs.
    LoadVorlageList(list);
    FillVorlageList(GAD_VORLAGE_CHOOSER_LIST, list);
    // Only a double click takes a template: the chooser has no take button.
    const int64_t result = gui::RunListChooser({.window = WIN_VORLAGE_CHOOSER,
                                                .list = GAD_VORLAGE_CHOOSER_LIST,
                                                .cancelButton = GAD_VORLAGE_CHOOSER_ABBRECHEN,
                                                .modalEvents = gui::MODAL_HOT_KEYS},
                                               0);
    gui::CloseWindow(WIN_VORLAGE_CHOOSER);
    return result;
}

// Returns 0 whatever happens, including when the document is no template and no window opens.
int OpenVorlageSchreiben(int64_t docID) {
    OpenSchreibenWindow(docID);   // shows the hint itself when the document is no template
    return 0;
}
