/*
 * Runs the modal template window and the page preview that goes with it. OpenVorlagenWindow checks
 * the right, builds the gadgets, then analyses a Word document or loads a stored template, and
 * hands gadget events to OnVorlagenGadget until the window closes. gVorlageDokumentID ties the
 * parts together: while it is below 1, the window neither saves presets nor deletes template data.
 * The preview draws from gVorschauImages and the placeholder list from gPlatzhalterList, so these
 * have to be filled before the functions that show them run.
 */
#include "core/edit_window.h"
#include "letters/vorlagen_window.h"

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_placeholder_form.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "letters/letter_files.h"
#include "letters/letters.h"
#include "letters/placeholders.h"
#include "letters/vorlage_settings.h"
#include "letters/vorschau_pages.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

namespace {

constexpr const char* kNoZweig = "DMS-Zweig auswählen ...";

// The gadget number is not kept, so a label can't be changed once it is made.
void Label(int x, int y, int width, const std::string& text) { gui::TextGadget(gui::ANY, x, y, width, 15, text); }

int ParentOfDialog() {
    return DialogOwnerWindow();
}

void BuildVorlagenWindow() {
    gui::OpenWindow(WIN_VORLAGE, gui::IGNORE, gui::IGNORE, 795, 555, "Vorlagen",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, ParentOfDialog());
    Label(10, 5, 150, "Vorschau:");
    gui::CanvasGadget(GAD_VORSCHAU_CANVAS, 10, 20, 370, 500);
    Label(395, 5, 150, "Platzhalter:");
    gui::ListIconGadget(GAD_VORLAGE_PLATZHALTER_LIST, 395, 20, 390, 240, "Platzhalter", 115, gui::LI_FULL_ROW_SELECT);
    gui::AddGadgetColumn(GAD_VORLAGE_PLATZHALTER_LIST, 1, "Information", 170);
    gui::AddGadgetColumn(GAD_VORLAGE_PLATZHALTER_LIST, 2, "Anzeige als", 100);
    Label(395, 270, 390, "Voreinstellungen für die Vorlage:");
    Label(415, 302, 130, "Name im DMS:");
    gui::StringGadget(GAD_VORLAGE_ARCHIVNAME, 555, 300, 230, 20, "");
    gui::CheckBoxGadget(GAD_VORLAGE_WORD2ARCHIV, 415, 330, 370, 20, "Als WORD-Datei im DMS ablegen");
    gui::CheckBoxGadget(GAD_VORLAGE_PDF2ARCHIV, 415, 360, 370, 20, "Als PDF-Datei im DMS ablegen");
    gui::CheckBoxGadget(GAD_VORLAGE_OPENWORD, 415, 390, 370, 20, "WORD-Datei nach dem Erstellen öffnen");
    Label(415, 422, 130, "Ablage im DMS:");
    SelectGadget_Create(GAD_VORLAGE_ARCHIVPFAD, 555, 420, 230, 20, kNoZweig);
    Label(415, 452, 130, "Dokumententyp:");
    gui::ComboBoxGadget(GAD_VORLAGE_DOCTYPE, 555, 450, 230, 20);
    FillDokumentTypCombo(GAD_VORLAGE_DOCTYPE);
    gui::SetGadgetState(GAD_VORLAGE_DOCTYPE, 0);
    gui::ButtonGadget(GAD_VORLAGE_SETTINGS_SPEICHERN, 415, 480, 230, 20, "Voreinstellungen speichern");
    gui::ButtonGadget(GAD_VORLAGE_DATEN_LOESCHEN, 10, 525, 150, 25, "Vorlagedaten löschen");
    gui::ButtonGadget(GAD_VORLAGE_SCHLIESSEN, 685, 525, 100, 25, "Schließen");
    // OpenVorlagenWindow unbinds this handler again before it closes the window.
    gui::BindGadgetEvent(GAD_VORSCHAU_CANVAS, [] { VorschauCanvas_OnClick(); });
}

// Read-only users view: every control that changes the template is disabled.
void DisableEditing() {
    for (int gadget : {GAD_VORLAGE_ARCHIVNAME, GAD_VORLAGE_WORD2ARCHIV, GAD_VORLAGE_PDF2ARCHIV, GAD_VORLAGE_OPENWORD,
                       GAD_VORLAGE_ARCHIVPFAD, GAD_VORLAGE_DOCTYPE, GAD_VORLAGE_SETTINGS_SPEICHERN,
                       GAD_VORLAGE_DATEN_LOESCHEN})
        gui::DisableGadget(gadget, true);
}

// Asked again before presets are saved, template data deleted or a label edited; only the full
// level passes.
bool MayEdit() { return CheckRecht(RECHT_VORLAGEN_BEARBEITEN, 1, 1) == RECHTSTUFE_VOLL; }

// Tests the ending without regard to case, so "Brief.DOCX" passes.
bool IsWordFile(const std::string& path) {
    const std::string lower = LowerText(path);
    auto endsWith = [&](const std::string& tail) {
        // The size test comes first because the subtraction is unsigned: for a path of 3
        // characters and the ending ".doc", 3 - 4 would wrap around to a huge position.
        return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith(".doc") || endsWith(".docx");
}

// Handles one gadget event; false when the window is to close.
// The presets the window shows, stored; true when saved.
bool SaveSettingsOfWindow() {
    if (gVorlageDokumentID < 1 || !MayEdit() || SaveVorlageSettings(gVorlageDokumentID) != 1) return false;
    // The window's change marks are cleared only after a successful save, not after a refused or
    // failed one.
    gui::ClearUserChanges(WIN_VORLAGE);
    return true;
}

// False asks for the window to be closed, which happens for the close button and after the
// template's data were deleted. Events without a branch here return true and change nothing.
bool OnVorlagenGadget(int gadget, int type) {
    if (gadget == GAD_VORLAGE_SCHLIESSEN && type == gui::ET_LEFT_CLICK) return false;
    if (gadget == GAD_VORLAGE_DATEN_LOESCHEN && type == gui::ET_LEFT_CLICK && gVorlageDokumentID >= 1) {
        if (MayEdit() && DeleteVorlageDaten(gVorlageDokumentID) == 1) return false;
    } else if (gadget == GAD_VORLAGE_PLATZHALTER_LIST && type == gui::ET_LEFT_DOUBLE_CLICK) {
        const int row = static_cast<int>(gui::GetGadgetState(gadget));
        // A negative row means that none is selected. Rows whose second column begins with
        // "INTERN:" keep their label; the others, shown as "separate Eingabe", can be edited.
        if (row >= 0 && gui::GetGadgetItemText(gadget, row, 1).rfind("INTERN:", 0) != 0 && MayEdit())
            EditPlatzhalterLabel(gui::GetGadgetItemData(gadget, row), gVorlageDokumentID);
    } else if (gadget == GAD_VORLAGE_ARCHIVPFAD && SelectGadget_IsButtonHit(gadget)) {
        if (type == gui::ET_LEFT_CLICK) {
            const int64_t current = SelectGadget_GetValue(gadget);
            const int64_t zweigID = ChooseDokumentZweig(current);
            if (zweigID == current) return true;   // the choice was cancelled
            // Value and caption of the select gadget are set separately, so both have to follow
            // the choice. The table changes only when the presets are saved.
            SelectGadget_SetValue(gadget, zweigID);
            SelectGadget_SetText(gadget, GetDokumentZweigName(zweigID));
        } else if (type == gui::ET_RIGHT_CLICK) {
            // 0 stands for no branch: SaveVorlageSettings then writes no ARCHIVPFAD row.
            SelectGadget_SetValue(gadget, 0);
            SelectGadget_SetText(gadget, "Archivzweig auswählen ...");
        }
    } else if (gadget == GAD_VORLAGE_SETTINGS_SPEICHERN && type == gui::ET_LEFT_CLICK) {
        SaveSettingsOfWindow();
    }
    return true;
}

}  // namespace

// The prefix "INTERN:" is more than wording: OnVorlagenGadget reads it back from the list to
// refuse label edits. A kind without a case of its own counts as separate input and can be edited.
const char* PlatzhalterArtText(int64_t art) {
    switch (art) {
    case PLATZHALTER_DATUM: return "INTERN: aktuelles Datum";
    case PLATZHALTER_ADRESSE: return "INTERN: Adressbezug";
    case PLATZHALTER_PROJEKT: return "INTERN: Projektbezug";
    case PLATZHALTER_FREITEXT: return "INTERN: Freitext";
    case PLATZHALTER_ANGEBOT: return "INTERN: Angebotsbezug";
    case PLATZHALTER_TABELLE: return "INTERN: Tabellenbezug";
    case PLATZHALTER_RECHNUNG: return "INTERN: Rechnungsbezug";
    case PLATZHALTER_ZAEHLER: return "INTERN: Zählerbezug";
    case PLATZHALTER_MAHNUNG: return "INTERN: Mahnunngsbezug";
    default: return "separate Eingabe";
    }
}

// Entries of 0 are pages not decoded yet and are passed over. Both lists are emptied together
// because page n has index n - 1 in each.
int FreeVorschauImages() {
    for (int64_t image : gVorschauImages)
        if (image > 0 && gui::IsImage(static_cast<int>(image))) gui::FreeImage(static_cast<int>(image));
    gVorschauImages.clear();
    gVorschauPageFiles.clear();
    return 0;
}

// Scales the page to the canvas and lays the paging arrows over it. The result is 0 whether or not
// something was drawn, so a caller can't learn it from there.
int DrawVorschauPage(int page) {
    if (gVorschauImages.empty() || page < 1 || page > static_cast<int>(gVorschauImages.size())) return 0;
    if (!gui::IsGadget(GAD_VORSCHAU_CANVAS)) return 0;
    // This may decode the page now and may also remove unreadable pages from gVorschauImages, so
    // the page count for the arrows is taken only after this call.
    const int image = VorschauPageImage(page);
    if (!gui::IsImage(image) || gui::ImageWidth(image) <= 0) return 0;
    const int w = gui::GadgetWidth(GAD_VORSCHAU_CANVAS);
    const int h = gui::GadgetHeight(GAD_VORSCHAU_CANVAS);
    PointData size{};
    ScaleToWidth(w, h, gui::ImageWidth(image), gui::ImageHeight(image), size);
    // Set around the whole drawing and reset below also when StartDrawing fails, so a failed start
    // does not leave it at 1.
    gIsDrawing = 1;
    if (gui::StartDrawing(gui::CanvasOutput(GAD_VORSCHAU_CANVAS))) {
        gui::DrawImage(image, 0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
        const int pages = static_cast<int>(gVorschauImages.size());
        // Next arrow while a page follows, at the right edge and half height: on the template
        // window's canvas of 370 x 500 its corner is at x = 338, y = 234. VorschauCanvas_OnClick
        // tests the same places, so both have to change together.
        if (pages > 1 && page < pages && gui::IsImage(IMG_PAGE_NEXT)) gui::DrawAlphaImage(IMG_PAGE_NEXT, w - 32, h / 2 - 16, 125);
        if (pages >= 2 && page >= 2 && gui::IsImage(IMG_PAGE_PREV)) gui::DrawAlphaImage(IMG_PAGE_PREV, 0, h / 2 - 16, 125);
        gui::StopDrawing();
    }
    gIsDrawing = 0;
    return 0;
}

void VorschauCanvas_OnClick() {
    if (gui::EventGadget() != GAD_VORSCHAU_CANVAS || gui::EventType() != gui::ET_LEFT_CLICK) return;
    const int pages = static_cast<int>(gVorschauImages.size());
    if (pages <= 1) return;
    const int x = static_cast<int>(gui::GetGadgetAttribute(GAD_VORSCHAU_CANVAS, gui::ATTR_CANVAS_MOUSE_X));
    const int y = static_cast<int>(gui::GetGadgetAttribute(GAD_VORSCHAU_CANVAS, gui::ATTR_CANVAS_MOUSE_Y));
    const int w = gui::GadgetWidth(GAD_VORSCHAU_CANVAS);
    const int h = gui::GadgetHeight(GAD_VORSCHAU_CANVAS);
    // The band reaches 16 pixels up and down from the middle: with a height of 500, y from 234 to
    // 266 counts.
    if (y < h / 2 - 16 || y > h / 2 + 16) return;
    // The page number moves only while there is a page in that direction. On a canvas 370 wide, x
    // from 338 pages forward and x up to 32 pages back.
    if (x >= w - 32 && gVorschauPage < pages) DrawVorschauPage(++gVorschauPage);
    if (x <= 32 && gVorschauPage > 1) DrawVorschauPage(--gVorschauPage);
}

namespace {

// The row ID kept as item data is what a double click later passes to EditPlatzhalterLabel.
void AddPlatzhalterRow(int gadget, size_t position, const std::string& platzhalter, const std::string& artText,
                       const std::string& label, int64_t itemData) {
    const int row = gui::AddGadgetRow(gadget, static_cast<int>(position), {platzhalter, artText, label});
    gui::SetGadgetItemData(gadget, row, itemData);
}

}  // namespace

// Shows gPlatzhalterList as it is in memory; after a change in the database LoadPlatzhalter has to
// run first, as in EditPlatzhalterLabel.
int FillPlatzhalterList(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    for (size_t i = 0; i < gPlatzhalterList.size(); ++i) {
        const PlatzhalterData& element = gPlatzhalterList[i];
        AddPlatzhalterRow(gadget, i, element.platzhalter, PlatzhalterArtText(element.art), element.label, element.ID);
    }
    return 0;
}

std::vector<AllePlatzhalterRow> gAllePlatzhalter;

int LoadAllPlatzhalter() {
    gAllePlatzhalter.clear();
    DbRows rows(gDB, "SELECT * FROM vorlagen_platzhalter;");
    while (rows.Next())
        gAllePlatzhalter.push_back({rows.Int("ID"), rows.Int("vorlagenID"), rows.Text("platzhalter"), rows.Text("new_label")});
    // A partly read table is thrown away, so missing labels are not mistaken for ones that were
    // never stored.
    if (rows.Failed()) gAllePlatzhalter.clear();
    return 0;
}

// Needs LoadAllPlatzhalter beforehand. With an empty gAllePlatzhalter the rows get blank labels
// and item data 0, which EditPlatzhalterLabel ignores.
int FillPlatzhalterListCached(int64_t vorlageID) {
    constexpr int gadget = GAD_VORLAGE_PLATZHALTER_LIST;
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    for (size_t i = 0; i < gPlatzhalterList.size(); ++i) {
        const PlatzhalterData& element = gPlatzhalterList[i];
        const AllePlatzhalterRow* stored = nullptr;
        // The search goes on after a match, so with duplicates the last row wins. The pointer
        // stays valid because gAllePlatzhalter does not change during the loop.
        for (const AllePlatzhalterRow& row : gAllePlatzhalter)
            if (row.vorlagenID == vorlageID && row.platzhalter == element.platzhalter) stored = &row;
        const char* artText = element.art == PLATZHALTER_MAHNUNG ? "INTERN: Mahnungsbezug" : PlatzhalterArtText(element.art);
        AddPlatzhalterRow(gadget, i, element.platzhalter, artText, stored ? stored->new_label : std::string(),
                          stored ? stored->ID : 0);
    }
    return 0;
}

// An empty or unchanged answer writes nothing, so a label can be replaced here but not emptied.
int EditPlatzhalterLabel(int64_t rowID, int64_t vorlageID) {
    if (rowID <= 0) return 0;
    std::string current;
    // When rowID is not in the loaded list, the prompt starts empty.
    for (const PlatzhalterData& element : gPlatzhalterList)
        if (element.ID == rowID) current = element.label;
    const std::string answer = gui::InputRequester("Anzeige als ...", "Dieser Eintrag soll angezeigt werden als:", current);
    if (answer.empty() || answer == current) return 0;
    if (!DB_Update(gDB, "UPDATE vorlagen_platzhalter SET new_label=? WHERE ID=?;", {answer, rowID}))
        DB_ShowError("Der Eintrag konnte nicht gespeichert werden!\r");
    // Reloading after a failed update as well makes the list show what is stored, not what was
    // typed.
    LoadPlatzhalter(vorlageID);
    FillPlatzhalterList(GAD_VORLAGE_PLATZHALTER_LIST);
    return 0;
}

int DeleteVorlageDaten(int64_t vorlageID) {
    if (vorlageID <= 0) return 0;
    if (gui::MessageRequester("Eintrag löschen?",
                              "Sollen die Vorschaubilder und Platzhalter für dieses Dokument gelöscht werden?\r\rHinweis:\r"
                              "Dies löscht nicht das Dokument, sondern lediglich die entsprechenden Vorlage-Daten!",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    // Pack rows and placeholders go together; the pack files only once that is committed.
    std::vector<int64_t> packs;
    std::vector<std::string> files;
    constexpr const char* kSavepoint = "delete_vorlage";
    // Each step runs only if the one before succeeded: find the pack rows by name, open the
    // savepoint, delete those rows, delete the placeholders. DeleteArchivRows also gets files, the
    // list that is removed from disk at the end.
    bool ok = ArchivRowsNamed(VorschauPackName(vorlageID), packs) && DB_BeginSavepoint(gDB, kSavepoint);
    ok = ok && DeleteArchivRows(packs, files) &&
         DB_Update(gDB, "DELETE FROM vorlagen_platzhalter WHERE vorlagenID=?;", {vorlageID});
    // A failed release counts as a failure too: both deletes are rolled back and the files stay,
    // so the restored rows still have their pack.
    if (!ok || !DB_ReleaseSavepoint(gDB, kSavepoint)) {
        DB_RollbackSavepoint(gDB, kSavepoint);
        DB_ShowError("Die Vorlage-Daten konnten nicht gelöscht werden!\r");
        return 0;
    }
    RemoveFilesQuietly(files);
    if (gui::IsGadget(GAD_VORLAGE_PLATZHALTER_LIST)) gui::ClearGadgetItems(GAD_VORLAGE_PLATZHALTER_LIST);
    // With 0 here, a later save or delete in the window can't reach the template just removed.
    gVorlageDokumentID = 0;
    return 1;
}

// Brings the window back to the state without a template. Freeing the images does not wipe what is
// already on the canvas, so that is painted white as a step of its own.
int ClearVorlagenWindow() {
    gVorlageDokumentID = 0;
    FreeVorschauImages();
    gPlatzhalterList.clear();
    FillPlatzhalterList(GAD_VORLAGE_PLATZHALTER_LIST);
    if (gui::IsGadget(GAD_VORSCHAU_CANVAS)) {
        gIsDrawing = 1;
        if (gui::StartDrawing(gui::CanvasOutput(GAD_VORSCHAU_CANVAS))) {
            gui::Box(0, 0, gui::GadgetWidth(GAD_VORSCHAU_CANVAS), gui::GadgetHeight(GAD_VORSCHAU_CANVAS), 0xFFFFFF);
            gui::StopDrawing();
        }
        gIsDrawing = 0;
    }
    // ID 0 runs no query and just empties the list; applying the empty list then leaves the
    // controls at their reset values.
    LoadVorlageSettings(0, gVorlageSettings);
    ApplyVorlageSettings(gVorlageSettings, VORLAGE_SETTINGS_VORLAGE);
    return 0;
}

int FillVorlageList(int gadget, const std::vector<VorlageListItem>& list) {
    if (gadget != GAD_VORLAGE_CHOOSER_LIST || !gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    for (size_t i = 0; i < list.size(); ++i) {
        const int row = gui::AddGadgetRow(gadget, static_cast<int>(i), {"", list[i].name});
        // The archive ID goes with the row, so a selected row leads to its template even when two
        // have the same name.
        gui::SetGadgetItemData(gadget, row, list[i].vorlageDokID);
        // i % 2 alternates two colours: rows 0, 2, 4 take the first, rows 1, 3, 5 the second.
        gui::SetGadgetItemColor(gadget, row, gui::COLOR_BACK, gRowColors[i % 2]);
    }
    return 0;
}

// An analysis goes first: when both IDs are positive, vorlageDocID is not looked at. With neither,
// the window opens empty and its editing controls are disabled.
int OpenVorlagenWindow(int64_t analyseDocID, int64_t vorlageDocID) {
    const int64_t recht = CheckRecht(RECHT_VORLAGEN_BEARBEITEN, 1, 0);
    if (recht == RECHTSTUFE_KEINE) return 0;
    BuildVorlagenWindow();
    // Modal from its first showing: what it says of the document may come before its loop.
    const gui::ModalLoop modal(WIN_VORLAGE);
    // An ID left from an earlier use would let presets be saved to a template this window does not
    // show.
    gVorlageDokumentID = 0;
    if (recht != RECHTSTUFE_VOLL) DisableEditing();
    bool closeSoon = false;
    if (analyseDocID >= 1) {
        const std::string path = GetDokumentPath(analyseDocID, 1);
        if (!IsWordFile(path)) {
            gui::MessageRequester("Hinweis", "Es können nur WORD-Dateien (.doc oder .docx) als Vorlage genutzt und geöffnet werden!",
                                  gui::MB_OK | gui::MB_ICONINFORMATION);
            // The window is only marked for closing, so the cleanup after the loop still runs.
            closeSoon = true;
        } else if (!MayEdit()) {
            closeSoon = true;
        } else {
            const int analysed = AnalyseVorlage(analyseDocID);
            if (analysed == 1)
                gui::SetWindowTitle(WIN_VORLAGE, "Vorlage: " + GetDokumentName(analyseDocID));
        }
    } else if (vorlageDocID >= 1) {
        // Pages and placeholders are loaded first; only when that finds a pack row does the
        // document count as a template and get its ID, presets and title set.
        if (LoadVorlageVorschau(vorlageDocID, 1) == 1) {
            gVorlageDokumentID = vorlageDocID;
            LoadVorlageSettings(vorlageDocID, gVorlageSettings);
            ApplyVorlageSettings(gVorlageSettings, VORLAGE_SETTINGS_VORLAGE);
            gui::SetWindowTitle(WIN_VORLAGE, "Vorlage: " + GetDokumentName(vorlageDocID));
        } else {
            gui::MessageRequester("Hinweis", "Zu dem gewählten Dokument sind keine Vorlage-Daten vorhanden.",
                                  gui::MB_OK | gui::MB_ICONINFORMATION);
            ClearVorlagenWindow();
        }
    }
    // Without a template loaded the presets belong to none and cannot be stored: nothing to change,
    // and so nothing to ask about at the close box.
    if (gVorlageDokumentID < 1) DisableEditing();
    // A window that may not stay open ends after its first wait.
    const CloseQuestion question{GAD_VORLAGE_SETTINGS_SPEICHERN, "Die Voreinstellung der Vorlage", SaveSettingsOfWindow};
    RunEditWindow(WIN_VORLAGE, question, [](int) { return OnVorlagenGadget(gui::EventGadget(), gui::EventType()); },
                  gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS, [&](int) { return !closeSoon; });
    // The select gadget and the canvas handler are released while their window still exists; the
    // images go last, when this window can no longer draw them.
    SelectGadget_Free(GAD_VORLAGE_ARCHIVPFAD);
    gui::UnbindGadgetEvent(GAD_VORSCHAU_CANVAS);
    gui::CloseWindow(WIN_VORLAGE);
    FreeVorschauImages();
    return 0;
}
