// The task window: creating, editing and deleting one task, and the mark it puts on its address.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "activities/activities.h"
#include "activities/date_field.h"
#include "activities/tasks.h"
#include "activities/termin_window.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_task_window.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "core/row_guard.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "users/type_windows.h"
#include "widgets/block_toolbar.h"
#include "widgets/select_gadget.h"

namespace {

constexpr int kWidth = 470;
constexpr int kHeight = 445;
// The pages start at 206 and so end at 396, just above the separator at 400. Changing this means
// moving the separator, the buttons and kHeight too.
constexpr int kPageHeight = 190;
constexpr int64_t kSeparatorColour = gui::RGB(75, 75, 75);
constexpr const char* kNotSaved = "Der Eintrag konnte nicht gespeichert werden!";
// Begin, rollback and the final step of a save have to name the same savepoint.
constexpr const char* kSaveSavepoint = "aufgabe_speichern";

// What the window's save writes; the task as the open window shows it, and its row as the window
// loaded or last saved it.
const std::vector<RecordColumn<AufgabeData>> kSavedColumns = {
    {"betreff", &AufgabeData::betreff},
    {"bemerkung", &AufgabeData::bemerkung},
    {"datum_bis", nullptr, &AufgabeData::datum_bis},
    {"uhrzeit_bis", nullptr, &AufgabeData::uhrzeit_bis},
    {"aufgabeStatus", nullptr, &AufgabeData::aufgabeStatus},
    {"kundenID", nullptr, &AufgabeData::kundenID},
    {"projID", nullptr, &AufgabeData::projID},
    {"markAdrItemID", nullptr, &AufgabeData::markAdrItemID}};
// Built from kSavedColumns, so it has to stay below it. A column added to the UPDATE in
// SaveAufgabe belongs in that table as well, otherwise a change to it at another workplace goes
// unnoticed.
const std::vector<GuardedRows> kSavedRows = {RecordRows("Termine", kSavedColumns)};
// An empty record while a new task is open. SaveAufgabe takes the stored time from here when the
// time choice has no selection.
AufgabeData sShown;
// The basis for detecting foreign changes. It is replaced by ShowStored and after a completed
// save, not by a failed one.
RowSnapshot sStored;

bool Clicked(int gadget) { return gui::EventGadget() == gadget && gui::EventType() == gui::ET_LEFT_CLICK; }

// No selection gives 0, the same value as an item whose data is 0; callers that must tell the two
// apart need the gadget state.
int64_t SelectedItemData(int gadget) {
    const int item = static_cast<int>(gui::GetGadgetState(gadget));
    return item < 0 ? 0 : gui::GetGadgetItemData(gadget, item);
}

// Value, caption and the mark choice change together, so use this instead of setting the field
// directly. Without an address the mark choice is disabled but keeps its selection; SaveAufgabe
// therefore checks the address again before marking.
void SetAddress(int64_t adrID) {
    SelectGadget_SetValue(GAD_AUFGABE_ADRESSE, adrID);
    SelectGadget_SetText(GAD_AUFGABE_ADRESSE, GetAdresseText(adrID, ADRESSE_TEXT_FULL));
    gui::DisableGadget(GAD_AUFGABE_MARKIERUNG, adrID <= 0);
}

void SetProject(int64_t projID) {
    SelectGadget_SetValue(GAD_AUFGABE_PROJEKT, projID);
    SelectGadget_SetText(GAD_AUFGABE_PROJEKT, GetProjektText(projID, 0));
}

void Label(int y, const std::string& text) { gui::TextGadget(gui::ANY, 10, y, 150, 15, text); }

// Builds the window in the state for a new task; ShowTask later turns it into the one for an
// existing task. The ID is needed here only for the data-field panel, which loads the values of
// that record.
void BuildWindow(int64_t aufgabeID) {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_AUFGABE, gui::IGNORE, gui::IGNORE, kWidth, kHeight, "Neue Aufgabe",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, parent);
    Label(12, "Betreff:");
    gui::StringGadget(GAD_AUFGABE_BETREFF, 160, 10, 300, 20, "");
    Label(37, "Fällig am:");
    CreateDateField(GAD_AUFGABE_DATUM, 160, 35, 120, 20, true);
    gui::ComboBoxGadget(GAD_AUFGABE_UHRZEIT, 290, 35, 90, 20);
    // Preselects the half hour of the current hour: at 14:10 as well as at 14:50 the mask gives
    // "14:30", which matches an item of the list.
    FillTimeCombo(GAD_AUFGABE_UHRZEIT, clk::FormatDate("%hh:30", clk::Now()));
    Label(62, "Status:");
    gui::ComboBoxGadget(GAD_AUFGABE_STATUS, 160, 60, 300, 20);
    FillAufgabeStatusCombo(GAD_AUFGABE_STATUS);
    // Item 0 is status 0 when that status exists, because FillAufgabeStatusCombo adds it first.
    gui::SetGadgetState(GAD_AUFGABE_STATUS, 0);
    CreateSeparator(gui::ANY, 10, 85, 450, 1, kSeparatorColour);
    Label(97, "Adresse (optional):");
    SelectGadget_Create(GAD_AUFGABE_ADRESSE, 160, 95, 300, 20, "Adresse auswählen ...");
    Label(122, "Adresse markieren:");
    gui::ComboBoxGadget(GAD_AUFGABE_MARKIERUNG, 160, 120, 300, 20, gui::COMBO_IMAGE);
    FillMarkierungCombo(GAD_AUFGABE_MARKIERUNG);
    gui::SetGadgetState(GAD_AUFGABE_MARKIERUNG, 0);
    // Stays disabled until SetAddress receives an address, since a mark without one has nothing to
    // go on.
    gui::DisableGadget(GAD_AUFGABE_MARKIERUNG, true);
    Label(147, "Projekt (optional):");
    SelectGadget_Create(GAD_AUFGABE_PROJEKT, 160, 145, 300, 20, "Projekt auswählen ...");
    CreateSeparator(gui::ANY, 10, 170, 450, 1, kSeparatorColour);

    BlockToolbar_Create(GAD_AUFGABE_TABS, 0, 180, kWidth, 26);
    BlockToolbar_AddItem(GAD_AUFGABE_TABS, GAD_AUFGABE_TAB_BEMERKUNG, "Bemerkungen", 0);
    BlockToolbar_AddItem(GAD_AUFGABE_TABS, GAD_AUFGABE_TAB_DATENFELDER, "Eigene Felder", 0);
    gui::ContainerGadget(GAD_AUFGABE_PAGE_BEMERKUNG, 0, 206, kWidth, kPageHeight);
    gui::SetGadgetColor(GAD_AUFGABE_PAGE_BEMERKUNG, gui::COLOR_BACK, gui::RGB(255, 255, 255));
    // Gadgets created between open and close become children of the page and use its coordinates.
    // Without the close, the controls below would end up inside the page and be hidden with it.
    gui::OpenGadgetList(GAD_AUFGABE_PAGE_BEMERKUNG);
    gui::EditorGadget(GAD_AUFGABE_BEMERKUNG, 10, 5, kWidth - 20, kPageHeight - 10, gui::ED_WORDWRAP);
    gui::CloseGadgetList();
    gui::ContainerGadget(GAD_AUFGABE_PAGE_DATENFELDER, 0, 206, kWidth, kPageHeight);
    gui::SetGadgetColor(GAD_AUFGABE_PAGE_DATENFELDER, gui::COLOR_BACK, gui::RGB(255, 255, 255));
    // Both pages cover the same rectangle, so one has to start hidden. ShowPage swaps them.
    gui::HideGadget(GAD_AUFGABE_PAGE_DATENFELDER, true);
    if (gDatenfeldRefUsed[DFREF_AUFGABEN] == 1) {
        gui::OpenGadgetList(GAD_AUFGABE_PAGE_DATENFELDER);
        CreateDatenfeldPanel(DFREF_AUFGABEN, aufgabeID, 10, 10, 400, kPageHeight - 20);
        gui::CloseGadgetList();
    }
    CreateSeparator(gui::ANY, 10, 400, 450, 1, kSeparatorColour);
    gui::ButtonGadget(GAD_AUFGABE_LOESCHEN, 10, 410, 100, 25, "Löschen");
    // A new task has no row to delete; ShowTask brings the button back.
    gui::HideGadget(GAD_AUFGABE_LOESCHEN, true);
    // Counted from the right edge: 470 - 215 puts this button at 255 to 355 and the next one at
    // 360 to 460, which leaves 5 between them and 10 to the border.
    gui::ButtonGadget(GAD_AUFGABE_SPEICHERN, kWidth - 215, 410, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_AUFGABE_ABBRECHEN, kWidth - 110, 410, 100, 25, "Abbrechen");
}

// Fills the gadgets from the record and works for a repeated call on the open window too, as
// ShowStored uses it when the stored state replaces the typed one.
void ShowTask(const AufgabeData& a) {
    gui::SetWindowTitle(WIN_AUFGABE, "Aufgabe: " + a.betreff);
    gui::HideGadget(GAD_AUFGABE_LOESCHEN, false);
    gui::SetGadgetText(GAD_AUFGABE_BETREFF, a.betreff);
    SetDateField(GAD_AUFGABE_DATUM, a.datum_bis);
    // Without a due day the stored time means nothing, so the choice keeps its selection and is
    // merely disabled.
    if (a.datum_bis != 0) FillTimeCombo(GAD_AUFGABE_UHRZEIT, AufgabeTimeText(a.uhrzeit_bis));
    gui::DisableGadget(GAD_AUFGABE_UHRZEIT, a.datum_bis == 0);
    SelectItemByData(GAD_AUFGABE_STATUS, a.aufgabeStatus);
    SetAddress(a.kundenID);
    // Reset first, because the next line selects a mark only when both address and mark are set.
    // Otherwise a reload would leave the mark of the previous state standing.
    gui::SetGadgetState(GAD_AUFGABE_MARKIERUNG, 0);
    if (a.kundenID > 0 && a.markAdrItemID > 0) SelectItemByData(GAD_AUFGABE_MARKIERUNG, a.markAdrItemID);
    SetProject(a.projID);
    gui::SetGadgetText(GAD_AUFGABE_BEMERKUNG, a.bemerkung);
}

// Reads the stored task afresh over the listed one (which may be older than the row) and shows it:
// at opening, and when the user takes the state saved at another workplace.
void ShowStored(int64_t aufgabeID) {
    // The order matters: the snapshot is taken from the row, copied over sShown and only then
    // displayed. The ID is not among kSavedColumns, so sShown has to hold the listed record
    // beforehand.
    RowGuard_Take(gDB, aufgabeID, kSavedRows, sStored);
    RowSnapshot_Load(sStored, kSavedColumns, sShown);
    ShowTask(sShown);
    // Filling the gadgets is no input by the user, so the change marks are cleared after it.
    gui::ClearUserChanges(WIN_AUFGABE);
}

// item is the gadget ID of the tab. Each page is hidden unless its own tab was clicked, so one of
// the two is visible.
void ShowPage(int item) {
    gui::HideGadget(GAD_AUFGABE_PAGE_BEMERKUNG, item != GAD_AUFGABE_TAB_BEMERKUNG);
    gui::HideGadget(GAD_AUFGABE_PAGE_DATENFELDER, item != GAD_AUFGABE_TAB_DATENFELDER);
}

// The address or project select field's clicks: the button chooses (left) or clears (right), a
// double click elsewhere opens the record.
void OnSelectField(int gadget, int type) {
    const bool address = gadget == GAD_AUFGABE_ADRESSE;
    const int64_t current = SelectGadget_GetValue(gadget);
    if (SelectGadget_IsButtonHit(gadget)) {
        if (type == gui::ET_LEFT_CLICK) {
            // Whatever ID the chooser returns is taken over, and an ID of 0 or less empties the
            // choice and disables the mark.
            if (address) SetAddress(ChooseAdresse(current, WIN_AUFGABE));
            else SetProject(ChooseProjekt(current, WIN_AUFGABE));
        } else if (type == gui::ET_RIGHT_CLICK) {
            if (address) SetAddress(0);
            else SetProject(0);
        }
    } else if (type == gui::ET_LEFT_DOUBLE_CLICK && current > 0) {
        OpenRecord(address ? RECORD_ADRESSE : RECORD_PROJEKT, current);
    }
}

// The result is 1 once the task was saved or deleted and 0 otherwise; EditAufgabe reloads the list
// only on 1.
int RunWindow(int64_t aufgabeID) {
    int result = 0;
    // The save button and the question at closing share this one function, so both set the same
    // result. It answers whether the save succeeded; a refused save leaves result at 0 and the
    // window open.
    const CloseQuestion question{GAD_AUFGABE_SPEICHERN, "Die Aufgabe", [&] {
        if (SaveAufgabe(aufgabeID) == 1) result = 1;
        return result == 1;
    }};
    RunEditWindow(WIN_AUFGABE, question, [&](int) {
        const int gadget = gui::EventGadget();
        if (gadget == GAD_AUFGABE_TAB_BEMERKUNG || gadget == GAD_AUFGABE_TAB_DATENFELDER) {
            ShowPage(gadget);
        } else if (gadget == GAD_AUFGABE_ADRESSE || gadget == GAD_AUFGABE_PROJEKT) {
            OnSelectField(gadget, gui::EventType());
        } else if (Clicked(GAD_AUFGABE_ABBRECHEN)) {
            // Ends the loop with result still 0, so nothing is reloaded.
            return false;
        } else if (Clicked(GAD_AUFGABE_SPEICHERN)) {
            question.save();
        } else if (Clicked(GAD_AUFGABE_LOESCHEN)) {
            if (DeleteAufgabe(aufgabeID) == 1) result = 1;
        }
        // Going on as long as nothing was stored or deleted keeps the window open after a refused
        // save or an unconfirmed delete.
        return result == 0;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    return result;
}

// Puts the mark on the address: only its mark column, and only with the full address right; without
// it the user is told, as every refused change is.
void MarkAddress(int64_t adrID, int64_t markID) {
    if (CheckRecht(RECHT_ADRESSEN, 1, 1) != RECHTSTUFE_VOLL) return;
    const std::string failed = "Die gewählte Markierung konnte nicht an die Adresse verknüpft werden!";
    // Looked up before writing, because the loaded record has to follow the row. An address that
    // is not loaded is reported and its row is left alone.
    AdresseData* address = FindAdresse(adrID);
    if (!address) {
        gui::MessageRequester("Fehler", failed, gui::MB_OK | gui::MB_ICONERROR);
        return;
    }
    if (!DB_Update(gDB, "UPDATE Kunden SET kundentagID=? WHERE ID=?;", {markID, adrID})) {
        DB_ShowError(failed);
        return;
    }
    // An UPDATE that matches no row is no database error, so the count has to be asked separately.
    // This catches an address that is still loaded while its row is already gone.
    if (DB_ChangedRows(gDB) == 0) {
        gui::MessageRequester("Fehler", failed + "\rDie Adresse [" + std::to_string(adrID) + "] ist nicht mehr vorhanden.",
                              gui::MB_OK | gui::MB_ICONERROR);
        return;
    }
    // Changed only after the row was, so that memory and database agree when a step above gives
    // up.
    address->kundentagID = markID;
    FillAdressList();
}

}  // namespace

// Checks first, then one savepoint around guard, row and data fields, and the address mark last
// and outside it. Every return of 0 means the task was not stored, so the caller can keep the
// window open.
int SaveAufgabe(int64_t aufgabeID) {
    if (CheckRecht(RECHT_AUFGABEN, 1, 1) != RECHTSTUFE_VOLL) return 0;
    if (gui::RefuseTypedDate(GAD_AUFGABE_DATUM, "Fällig am")) return 0;
    const std::string betreff = TrimSpaces(gui::GetGadgetText(GAD_AUFGABE_BETREFF));
    const std::string bemerkung = TrimSpaces(gui::GetGadgetText(GAD_AUFGABE_BEMERKUNG));
    const int64_t day = GetDateField(GAD_AUFGABE_DATUM);
    const int64_t status = SelectedItemData(GAD_AUFGABE_STATUS);
    const int64_t adrID = SelectGadget_GetValue(GAD_AUFGABE_ADRESSE);
    const int64_t projID = SelectGadget_GetValue(GAD_AUFGABE_PROJEKT);
    const int64_t markID = SelectedItemData(GAD_AUFGABE_MARKIERUNG);

    // Without a due day both columns hold the empty text, which the loader reads as 0.
    DbValue dueDay = std::string();
    DbValue dueTime = std::string();
    // Only a real day brings a time with it. Day 20240305 with choice 09:30 stores 20240305 and
    // 930; without a day both values stay empty text, even if the disabled choice still shows a
    // time.
    if (day > 0) {
        int64_t time = GetTimeChoice(GAD_AUFGABE_UHRZEIT);
        if (time < 0) {
            // A stored time that is no half hour has no choice: it stays as it was.
            time = aufgabeID > 0 && sShown.ID == aufgabeID ? sShown.uhrzeit_bis : 0;
        }
        dueDay = day;
        dueTime = time;
    }

    // Tested before the savepoint is opened, so this return has nothing to undo.
    if (betreff.empty()) {
        gui::MessageRequester("Hinweis", "Bitte geben Sie einen gültigen Betreff ein!", gui::MB_OK | gui::MB_ICONINFORMATION);
        gui::SetActiveGadget(GAD_AUFGABE_BETREFF);
        return 0;
    }

    // The task and its data-field values are kept together or not at all.
    if (!DB_BeginSavepoint(gDB, kSaveSavepoint)) {
        DB_ShowError(kNotSaved);
        return 0;
    }
    // Changed or deleted at another workplace since the window loaded it: nothing is written.
    bool loadStored = false;
    // This path does not roll back itself; it gives the guard the savepoint's name and relies on
    // it to end the savepoint when it refuses.
    if (!RowGuard_SaveMayWrite(gDB, sStored, aufgabeID, kSaveSavepoint,
                               kNotSaved, "Die Aufgabe ist nicht mehr vorhanden.", loadStored)) {
        // loadStored is set when the stored state is to be shown; what was typed is then replaced,
        // and a further save compares with the freshly read row.
        if (loadStored) ShowStored(aufgabeID);
        return 0;
    }
    // Both forms write the same values. The INSERT also sets isAufgabe to 1, the flag LoadAufgaben
    // selects by, since appointments live in the same table; the UPDATE leaves it alone.
    const bool written =
        aufgabeID != 0
            ? DB_Update(gDB,
                        "UPDATE Termine SET betreff=?, bemerkung=?, datum_bis=?, uhrzeit_bis=?, aufgabeStatus=?, "
                        "kundenID=?, projID=?, markAdrItemID=? WHERE ID=?;",
                        {betreff, bemerkung, dueDay, dueTime, status, adrID, projID, markID, aufgabeID})
            : DB_Update(gDB,
                        "INSERT INTO Termine (betreff, ort, bemerkung, datum_von, datum_bis, uhrzeit_von, uhrzeit_bis, "
                        "isAufgabe, aufgabeStatus, kundenID, projID, markAdrItemID) "
                        "VALUES (?, '', ?, 0, ?, 0, ?, 1, ?, ?, ?, ?);",
                        {betreff, bemerkung, dueDay, dueTime, status, adrID, projID, markID});
    if (!written) {
        DB_RollbackSavepoint(gDB, kSaveSavepoint);
        DB_ShowError(kNotSaved);
        return 0;
    }
    // An UPDATE without a matching row succeeds too, so a deleted task shows only in the count of
    // changed rows.
    if (aufgabeID != 0 && DB_ChangedRows(gDB) == 0) {
        DB_RollbackSavepoint(gDB, kSaveSavepoint);
        gui::MessageRequester("DB Fehler", std::string(kNotSaved) + "\rDie Aufgabe ist nicht mehr vorhanden.",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    // Asked for right after the INSERT, because a later insert on the same connection, for
    // instance of a data-field value, would change the answer.
    const int64_t storedID = aufgabeID != 0 ? aufgabeID : DB_LastInsertID(gDB);
    // Read before the transaction ends, so that the window's next save compares with its own.
    RowSnapshot saved;
    // Without a readable snapshot the next save would have nothing to compare with, so the whole
    // save is undone instead.
    if (RowGuard_Take(gDB, storedID, kSavedRows, saved) != ROW_UNCHANGED) {
        DB_RollbackSavepoint(gDB, kSaveSavepoint);
        DB_ShowError(kNotSaved);
        return 0;
    }
    // A failed field undoes the save; the window stays open with what was typed.
    if (!FinishSaveWithDatenfelder(DFREF_AUFGABEN, storedID, kSaveSavepoint, kNotSaved)) return 0;
    // Taken over only when the save is complete. After a rollback the old snapshot still describes
    // the row.
    sStored = std::move(saved);

    // The task stays saved whatever becomes of the mark.
    if (markID >= 1 && adrID >= 1) MarkAddress(adrID, markID);
    return 1;
}

// A new task (0) returns at once, without a question. Result 1 makes RunWindow close the window
// and EditAufgabe reload the list; this function changes neither.
int DeleteAufgabe(int64_t aufgabeID) {
    if (aufgabeID < 1) return 0;
    if (CheckRecht(RECHT_AUFGABEN, 1, 1) != RECHTSTUFE_VOLL) return 0;
    if (gui::MessageRequester("Löschen bestätigen", "Soll diese Aufgabe endgültig gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    if (!DB_Update(gDB, "DELETE FROM Termine WHERE ID=?;", {aufgabeID})) {
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!");
        return 0;
    }
    return 1;
}

// Opens the window, runs it and returns 1 when the task was saved or deleted. adrID and projID
// preset a new task only; an existing one shows its own address and project.
int EditAufgabe(int64_t aufgabeID, int64_t adrID, int64_t projID) {
    const int64_t right = CheckRecht(RECHT_AUFGABEN, 1, 0);
    if (right == RECHTSTUFE_KEINE) return 0;

    // A task that is no longer in the list opens as a new one, so that saving cannot aim at a lost row.
    const AufgabeData* found = aufgabeID > 0 ? FindAufgabe(aufgabeID) : nullptr;
    // A copy, so that ShowStored can overwrite it without altering the record in gAufgabenList.
    sShown = found ? *found : AufgabeData{};
    sStored = RowSnapshot{};
    // From here on id alone decides between UPDATE and INSERT; the ID passed in is not used again.
    const int64_t id = found ? aufgabeID : 0;

    BuildWindow(id);
    if (found) {
        ShowStored(id);
    } else {
        if (adrID > 0) SetAddress(adrID);
        if (projID > 0) SetProject(projID);
    }
    // With less than the full right the task can still be read. SaveAufgabe and DeleteAufgabe
    // check the right once more themselves.
    if (right != RECHTSTUFE_VOLL) {
        gui::DisableGadget(GAD_AUFGABE_SPEICHERN, true);
        gui::DisableGadget(GAD_AUFGABE_LOESCHEN, true);
    }
    // Has to come after the window was filled, because SetAddress enables the mark choice for a
    // task with an address.
    if (CheckRecht(RECHT_ADRESSEN, 0, 0) == RECHTSTUFE_KEINE) {
        gui::DisableGadget(GAD_AUFGABE_ADRESSE, true);
        gui::DisableGadget(GAD_AUFGABE_MARKIERUNG, true);
    }
    if (CheckRecht(RECHT_PROJEKTE, 0, 0) == RECHTSTUFE_KEINE) gui::DisableGadget(GAD_AUFGABE_PROJEKT, true);

    const int result = RunWindow(id);
    sShown = AufgabeData{};
    sStored = RowSnapshot{};

    // The composite gadgets and the panel are released while their window still exists; the window
    // is closed last.
    SelectGadget_Free(GAD_AUFGABE_ADRESSE);
    SelectGadget_Free(GAD_AUFGABE_PROJEKT);
    FreeDatenfeldPanel(WIN_AUFGABE);
    BlockToolbar_Free(GAD_AUFGABE_TABS);
    gui::CloseWindow(WIN_AUFGABE);
    if (result == 1) {
        // The fields are reloaded before the list, because FillAufgabenList also fills their
        // columns.
        if (gDatenfeldRefUsed[DFREF_AUFGABEN] == 1) LoadDatenfelder(2);
        LoadAufgaben();
        FillAufgabenList();
    }
    return result;
}
