/*
 * Runs the appointment window and supplies the half-hour time choice that the task window uses
 * too. EditTermin builds the window, fills it from a fresh read of the row and loops until a save,
 * a delete or a cancel. SaveTermin and DeleteTermin work on the open window's gadgets and on two
 * shared values: sShown, the record as displayed, and sStored, the row as last read, against which
 * foreign changes are detected. Both are reset around each run, so one window at a time is
 * assumed. Saving and deleting also set the action context and fire the matching event.
 */
#include "activities/termin_window.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "activities/action_assignment.h"
#include "activities/activities.h"
#include "activities/date_field.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "core/row_guard.h"
#include "core/numbers/gadgets_termin_window.h"
#include "core/numbers/windows.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "widgets/block_toolbar.h"
#include "widgets/select_gadget.h"

namespace {

constexpr int kWidth = 470;
constexpr int kHeight = 495;
// The pages start at 216 and end at 410, exactly where the next separator is drawn.
constexpr int kPageHeight = 194;
constexpr const char* kNoAddress = "Adresse auswählen ...";
constexpr const char* kNoProject = "Projekt auswählen ...";
constexpr const char* kNotSaved = "Der Eintrag konnte nicht gespeichert werden!";
constexpr const char* kNotDeleted = "Der Eintrag konnte nicht gelöscht werden!";
constexpr const char* kGone = "Der Termin ist nicht mehr vorhanden.";
constexpr const char* kDeleteSavepoint = "delete_termin";
constexpr const char* kSaveSavepoint = "termin_speichern";

// The appointment as the open window shows it (ID 0: a new one). Saving keeps its times where a time
// choice has no selection; deleting takes its address and project for the history.
TerminData sShown;

// What the window's save writes, and the row as the open window loaded or last saved it.
const std::vector<RecordColumn<TerminData>> kSavedColumns = {
    {"betreff", &TerminData::betreff},
    {"ort", &TerminData::ort},
    {"bemerkung", &TerminData::bemerkung},
    {"datum_von", nullptr, &TerminData::datum_von},
    {"datum_bis", nullptr, &TerminData::datum_bis},
    {"uhrzeit_von", nullptr, &TerminData::uhrzeit_von},
    {"uhrzeit_bis", nullptr, &TerminData::uhrzeit_bis},
    {"aufgabeStatus", nullptr, &TerminData::aufgabeStatus},
    {"kundenID", nullptr, &TerminData::kundenID},
    {"projID", nullptr, &TerminData::projID}};
// Made from kSavedColumns and therefore below it. A column added to the UPDATE in SaveTermin has
// to be added there too, or a change to it elsewhere is not noticed.
const std::vector<GuardedRows> kSavedRows = {RecordRows("Termine", kSavedColumns)};
RowSnapshot sStored;

bool DatenfelderUsed() { return gDatenfeldRefUsed[DFREF_TERMINE] == 1; }

void Refuse(const std::string& text) {
    gui::MessageRequester("Ungültiger Zeitraum", text, gui::MB_OK | gui::MB_ICONWARNING);
}

void Label(int y, const std::string& text) { gui::TextGadget(gui::ANY, 10, y, 150, 15, text); }

void Separator(int y) { CreateSeparator(-1, 10, y, 450, 1, gui::RGB(75, 75, 75)); }

// Value and caption are set together. An ID of 0 or less shows the prompt text again, as for a
// field never filled.
void SetAddressField(int64_t adrID) {
    SelectGadget_SetValue(GAD_TERMIN_ADRESSE, adrID);
    SelectGadget_SetText(GAD_TERMIN_ADRESSE, adrID > 0 ? GetAdresseText(adrID, ADRESSE_TEXT_FULL) : kNoAddress);
}

void SetProjectField(int64_t projID) {
    SelectGadget_SetValue(GAD_TERMIN_PROJEKT, projID);
    SelectGadget_SetText(GAD_TERMIN_PROJEKT, projID > 0 ? GetProjektText(projID, 0) : kNoProject);
}

void EnableTimes(bool enable) {
    gui::DisableGadget(GAD_TERMIN_UHRZEIT_VON, !enable);
    gui::DisableGadget(GAD_TERMIN_UHRZEIT_BIS, !enable);
}

// Builds the state for a new appointment. The data-field page stays empty here: EditTermin adds
// the panel later, when it is settled whether the ID still refers to an existing appointment.
void BuildWindow() {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_TERMIN, gui::IGNORE, gui::IGNORE, kWidth, kHeight, "Neuer Termin",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, parent);
    const int64_t now = clk::Now();

    Label(12, "Betreff:");
    gui::StringGadget(GAD_TERMIN_BETREFF, 160, 10, 300, 20, "");
    Label(37, "Ort:");
    gui::StringGadget(GAD_TERMIN_ORT, 160, 35, 300, 20, "");
    Separator(60);

    Label(72, "Beginn:");
    CreateDateField(GAD_TERMIN_DATUM_VON, 160, 70, 120, 20, false);
    gui::ComboBoxGadget(GAD_TERMIN_UHRZEIT_VON, 290, 70, 90, 20);
    // Start and end are proposed within the current hour: at 14:50 they are 14:00 and 14:30.
    FillTimeCombo(GAD_TERMIN_UHRZEIT_VON, clk::FormatDate("%hh:00", now));
    gui::CheckBoxGadget(GAD_TERMIN_GANZTAEGIG, 390, 70, 80, 20, "Ganztägig");
    Label(97, "Ende:");
    CreateDateField(GAD_TERMIN_DATUM_BIS, 160, 95, 120, 20, false);
    gui::ComboBoxGadget(GAD_TERMIN_UHRZEIT_BIS, 290, 95, 90, 20);
    FillTimeCombo(GAD_TERMIN_UHRZEIT_BIS, clk::FormatDate("%hh:30", now));
    Separator(120);

    Label(132, "Adresse (optional):");
    SelectGadget_Create(GAD_TERMIN_ADRESSE, 160, 130, 300, 20, kNoAddress);
    Label(157, "Projekt (optional):");
    SelectGadget_Create(GAD_TERMIN_PROJEKT, 160, 155, 300, 20, kNoProject);
    Separator(180);

    BlockToolbar_Create(GAD_TERMIN_TABS, 0, 190, kWidth, 26);
    BlockToolbar_AddItem(GAD_TERMIN_TABS, GAD_TERMIN_TAB_BEMERKUNG, "Bemerkung", 0);
    BlockToolbar_AddItem(GAD_TERMIN_TABS, GAD_TERMIN_TAB_FELDER, "Eigene Felder", 0);
    gui::ContainerGadget(GAD_TERMIN_PAGE_BEMERKUNG, 0, 216, kWidth, kPageHeight);
    gui::SetGadgetColor(GAD_TERMIN_PAGE_BEMERKUNG, gui::COLOR_BACK, gui::RGB(255, 255, 255));
    // The editor becomes a child of the page while the page's gadget list is open. Closing it
    // again puts the following gadgets back on the window.
    gui::OpenGadgetList(GAD_TERMIN_PAGE_BEMERKUNG);
    gui::EditorGadget(GAD_TERMIN_BEMERKUNG, 10, 10, kWidth - 20, kPageHeight - 20, gui::ED_WORDWRAP);
    gui::CloseGadgetList();
    gui::ContainerGadget(GAD_TERMIN_PAGE_FELDER, 0, 216, kWidth, kPageHeight);
    gui::SetGadgetColor(GAD_TERMIN_PAGE_FELDER, gui::COLOR_BACK, gui::RGB(255, 255, 255));
    // Both pages lie on the same rectangle, so only one may be visible.
    gui::HideGadget(GAD_TERMIN_PAGE_FELDER, true);
    Separator(410);

    Label(422, "Status:");
    gui::CheckBoxGadget(GAD_TERMIN_ERLEDIGT, 160, 420, 300, 20, "Termin erledigt / nicht mehr erinnern");
    Separator(450);
    gui::ButtonGadget(GAD_TERMIN_LOESCHEN, 10, 460, 100, 25, "Löschen");
    // Hidden until ShowTermin displays an existing appointment.
    gui::HideGadget(GAD_TERMIN_LOESCHEN, true);
    gui::ButtonGadget(GAD_TERMIN_SPEICHERN, kWidth - 215, 460, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_TERMIN_ABBRECHEN, kWidth - 110, 460, 100, 25, "Abbrechen");
}

void ShowTermin(const TerminData& termin) {
    gui::SetWindowTitle(WIN_TERMIN, "Termin: " + termin.betreff + " - " + termin.ort);
    gui::HideGadget(GAD_TERMIN_LOESCHEN, false);
    gui::SetGadgetText(GAD_TERMIN_BETREFF, termin.betreff);
    gui::SetGadgetText(GAD_TERMIN_ORT, termin.ort);
    gui::SetGadgetText(GAD_TERMIN_BEMERKUNG, termin.bemerkung);
    SetDateField(GAD_TERMIN_DATUM_VON, termin.datum_von);
    SetDateField(GAD_TERMIN_DATUM_BIS, termin.datum_bis);
    // There is no column for "whole day": both times 0 stand for it. SaveTermin writes the same
    // pair, so the tick survives saving and loading.
    const bool wholeDay = termin.uhrzeit_von == 0 && termin.uhrzeit_bis == 0;
    gui::SetGadgetState(GAD_TERMIN_GANZTAEGIG, wholeDay ? 1 : 0);
    EnableTimes(!wholeDay);
    // For a whole day the disabled choices keep their selection, so they offer a usable time when
    // the tick is removed.
    if (!wholeDay) {
        // A stored time that is no half hour (09:15) selects nothing; saving then keeps it.
        FillTimeCombo(GAD_TERMIN_UHRZEIT_VON, TimeChoiceText(termin.uhrzeit_von));
        FillTimeCombo(GAD_TERMIN_UHRZEIT_BIS, TimeChoiceText(termin.uhrzeit_bis));
    }
    SetAddressField(termin.kundenID);
    SetProjectField(termin.projID);
    // Any status other than 0 shows as done, and saving writes exactly 1 or 0 back.
    gui::SetGadgetState(GAD_TERMIN_ERLEDIGT, termin.aufgabeStatus != 0 ? 1 : 0);
}

// Reads the stored appointment afresh over the listed one (which may be older than the row) and
// shows it: at opening, and when the user takes the state saved at another workplace.
void ShowStored(int64_t terminID) {
    // The row is read into the snapshot, copied over sShown and then displayed. The ID is not
    // among the copied columns, so sShown has to hold the listed record already.
    RowGuard_Take(gDB, terminID, kSavedRows, sStored);
    RowSnapshot_Load(sStored, kSavedColumns, sShown);
    ShowTermin(sShown);
    // Comes last, since filling the gadgets does not count as input by the user.
    gui::ClearUserChanges(WIN_TERMIN);
}

void ShowPage(bool remark) {
    gui::HideGadget(GAD_TERMIN_PAGE_BEMERKUNG, !remark);
    gui::HideGadget(GAD_TERMIN_PAGE_FELDER, remark);
}

bool Clicked(int gadget) { return gui::EventGadget() == gadget && gui::EventType() == gui::ET_LEFT_CLICK; }

// Handles one gadget event of the window; result becomes 1 after a save (the question's) or delete.
void OnGadget(int64_t terminID, const CloseQuestion& question, int& result) {
    const int gadget = gui::EventGadget();
    const int type = gui::EventType();
    if (Clicked(GAD_TERMIN_ABBRECHEN)) {
        // EditTermin's loop runs while result is negative, so 0 closes the window without a save.
        result = 0;
    } else if (Clicked(GAD_TERMIN_SPEICHERN)) {
        // After a refused save result keeps its negative value and the window stays open with its
        // contents.
        question.save();
    } else if (Clicked(GAD_TERMIN_LOESCHEN)) {
        // A new appointment has ID 0 and is not passed on.
        if (terminID >= 1 && DeleteTermin(terminID) == 1) result = 1;
    } else if (gadget == GAD_TERMIN_GANZTAEGIG) {
        // The tick already has its new state when the event arrives, so 1 means whole day and
        // disables the times.
        EnableTimes(gui::GetGadgetState(GAD_TERMIN_GANZTAEGIG) != 1);
    } else if (gadget == GAD_TERMIN_ADRESSE && SelectGadget_IsButtonHit(gadget)) {
        if (type == gui::ET_LEFT_CLICK) SetAddressField(ChooseAdresse(SelectGadget_GetValue(gadget), WIN_TERMIN));
        else if (type == gui::ET_RIGHT_CLICK) SetAddressField(0);
    } else if (gadget == GAD_TERMIN_PROJEKT && SelectGadget_IsButtonHit(gadget)) {
        if (type == gui::ET_LEFT_CLICK) SetProjectField(ChooseProjekt(SelectGadget_GetValue(gadget), WIN_TERMIN));
        else if (type == gui::ET_RIGHT_CLICK) SetProjectField(0);
    } else if (gadget == GAD_TERMIN_TAB_BEMERKUNG) {
        ShowPage(true);
    } else if (gadget == GAD_TERMIN_TAB_FELDER) {
        ShowPage(false);
    }
}

// The time of a choice, or the shown appointment's when the choice has no selection.
int64_t ChosenTime(int gadget, int64_t stored) {
    // Example: a stored 915 has no item in the half-hour list, GetTimeChoice gives -1, and 915 is
    // written back unchanged.
    const int64_t time = GetTimeChoice(gadget);
    return time < 0 ? stored : time;
}

}  // namespace

// Replaces the items with the 48 half hours of a day, each carrying its hhmm as data. The item
// whose text equals timeText is selected; "" or "09:15" matches none, which GetTimeChoice later
// reports as -1.
int FillTimeCombo(int gadget, const std::string& timeText) {
    gui::ClearGadgetItems(gadget);
    for (int64_t half = 0; half < 48; ++half) {
        // Integer division comes first: half 19 gives 19 / 2 * 100 = 900 plus 1 * 30, so 930. The
        // last one, 47, gives 2330.
        const int64_t hhmm = half / 2 * 100 + half % 2 * 30;
        const std::string text = TimeChoiceText(hhmm);
        const int item = gui::AddGadgetItem(gadget, -1, text);
        gui::SetGadgetItemData(gadget, item, hhmm);
        if (!timeText.empty() && text == timeText && gui::GetGadgetState(gadget) < 0) gui::SetGadgetState(gadget, item);
    }
    return 0;
}

// Hours and minutes are checked separately: 930 gives "09:30", while 2400 and 960 give "". The
// check also keeps the text at five characters, which fit the buffer with their terminator.
std::string TimeChoiceText(int64_t hhmm) {
    if (hhmm < 0 || hhmm / 100 > 23 || hhmm % 100 > 59) return "";
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(hhmm / 100), static_cast<int>(hhmm % 100));
    return text;
}

// -1 stands for no selection, because 0 is a valid time, midnight.
int64_t GetTimeChoice(int gadget) {
    const int64_t item = gui::GetGadgetState(gadget);
    return item < 0 ? -1 : gui::GetGadgetItemData(gadget, static_cast<int>(item));
}

// Returns 1 when the appointment and its data fields are stored. A 0 leaves the window open for
// correction. All input checks come before the savepoint, so they can return without undoing
// anything.
int SaveTermin(int64_t terminID) {
    if (CheckRecht(RECHT_TERMINE, 1, 1) != RECHTSTUFE_VOLL) return 0;
    // The second date is not examined once the first was refused, so the user gets one message at
    // a time.
    if (gui::RefuseTypedDate(GAD_TERMIN_DATUM_VON, "Beginn") || gui::RefuseTypedDate(GAD_TERMIN_DATUM_BIS, "Ende"))
        return 0;
    const std::string betreff = TrimSpaces(gui::GetGadgetText(GAD_TERMIN_BETREFF));
    const std::string ort = TrimSpaces(gui::GetGadgetText(GAD_TERMIN_ORT));
    const std::string bemerkung = TrimSpaces(gui::GetGadgetText(GAD_TERMIN_BEMERKUNG));
    const int64_t datumVon = GetDateField(GAD_TERMIN_DATUM_VON);
    const int64_t datumBis = GetDateField(GAD_TERMIN_DATUM_BIS);
    const bool ganztaegig = gui::GetGadgetState(GAD_TERMIN_GANZTAEGIG) == 1;
    // The kept times must come from the appointment being saved; if sShown holds a different one,
    // a missing choice counts as 0.
    const bool stored = sShown.ID == terminID;
    int64_t uhrzeitVon = ChosenTime(GAD_TERMIN_UHRZEIT_VON, stored ? sShown.uhrzeit_von : 0);
    int64_t uhrzeitBis = ChosenTime(GAD_TERMIN_UHRZEIT_BIS, stored ? sShown.uhrzeit_bis : 0);
    const int64_t kundenID = SelectGadget_GetValue(GAD_TERMIN_ADRESSE);
    const int64_t projID = SelectGadget_GetValue(GAD_TERMIN_PROJEKT);
    const int64_t erledigt = gui::GetGadgetState(GAD_TERMIN_ERLEDIGT) == 1 ? 1 : 0;

    // The days are numbers of the form yyyymmdd, so comparing them as numbers compares the dates:
    // 20240305 is less than 20240401.
    if (datumBis < datumVon) {
        Refuse("Der gewählte Zeitraum ist ungültig, da das End-Datum vor dem Beginn liegt!");
        return 0;
    }
    if (ganztaegig) {
        // A whole day has no times: those still shown in the disabled choices do not count.
        uhrzeitVon = 0;
        uhrzeitBis = 0;
    } else if (datumVon == datumBis && uhrzeitBis <= uhrzeitVon) {
        // Times are compared only within one day, and the end has to be later, not equal: 09:30 to
        // 09:30 is refused. From 22:00 to 02:00 on the following day passes.
        Refuse("Der gewählte Zeitraum ist ungültig, da das Terminende zeitlich vor dem Beginn liegt!");
        return 0;
    }

    // The appointment and its data-field values are kept together or not at all.
    if (!DB_BeginSavepoint(gDB, kSaveSavepoint)) {
        DB_ShowError(kNotSaved);
        return 0;
    }
    // Changed or deleted at another workplace since the window loaded it: nothing is written.
    bool loadStored = false;
    // On refusal the function leaves without a rollback of its own and relies on the guard, which
    // got the savepoint's name, to have ended it.
    if (!RowGuard_SaveMayWrite(gDB, sStored, terminID, kSaveSavepoint, kNotSaved, kGone, loadStored)) {
        // The stored state then replaces the typed one, and the next save compares with that newer
        // row.
        if (loadStored) ShowStored(terminID);
        return 0;
    }
    int64_t id = terminID;
    if (terminID != 0) {
        if (!DB_Update(gDB,
                       "UPDATE Termine SET betreff=?, ort=?, bemerkung=?, datum_von=?, datum_bis=?, uhrzeit_von=?, "
                       "uhrzeit_bis=?, aufgabeStatus=?, kundenID=?, projID=? WHERE ID=?;",
                       {betreff, ort, bemerkung, datumVon, datumBis, uhrzeitVon, uhrzeitBis, erledigt, kundenID, projID,
                        terminID})) {
            DB_RollbackSavepoint(gDB, kSaveSavepoint);
            DB_ShowError(kNotSaved);
            return 0;
        }
        // Deleted meanwhile (from another window or workplace): nothing was stored, so no history either.
        if (DB_ChangedRows(gDB) == 0) {
            DB_RollbackSavepoint(gDB, kSaveSavepoint);
            gui::MessageRequester("DB Fehler", std::string(kNotSaved) + "\r" + kGone, gui::MB_OK | gui::MB_ICONERROR);
            return 0;
        }
    } else {
        // isAufgabe is 0 here, which keeps the new row out of the task list; tasks share this
        // table with the flag set to 1.
        if (!DB_Update(gDB,
                       "INSERT INTO Termine (betreff, ort, bemerkung, datum_von, datum_bis, uhrzeit_von, uhrzeit_bis, "
                       "isAufgabe, aufgabeStatus, kundenID, projID) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?);",
                       {betreff, ort, bemerkung, datumVon, datumBis, uhrzeitVon, uhrzeitBis, erledigt, kundenID,
                        projID})) {
            DB_RollbackSavepoint(gDB, kSaveSavepoint);
            DB_ShowError(kNotSaved);
            return 0;
        }
        // Has to be read before anything else is inserted on this connection, such as the
        // data-field values.
        id = DB_LastInsertID(gDB);
    }
    // Read before the transaction ends, so that the window's next save compares with its own.
    RowSnapshot saved;
    // A save whose new state cannot be read back is undone, since a later save from this window
    // would lack its basis for comparison.
    if (RowGuard_Take(gDB, id, kSavedRows, saved) != ROW_UNCHANGED) {
        DB_RollbackSavepoint(gDB, kSaveSavepoint);
        DB_ShowError(kNotSaved);
        return 0;
    }
    // A failed field undoes the save; the window stays open with what was typed.
    if (!FinishSaveWithDatenfelder(DFREF_TERMINE, id, kSaveSavepoint, kNotSaved)) return 0;
    // Only a completed save moves the basis forward. After a rollback the former snapshot still
    // fits the row.
    sStored = std::move(saved);

    // The action context is filled immediately before the event and only after the save was
    // completed, so an action is not fired for an appointment that was undone.
    gActionAdrID = kundenID;
    gActionProjID = projID;
    gActionTerminID = id;
    // Decided by the ID passed in, because id holds a real row number by now for a new appointment
    // as well.
    ActionAssignment_Fire(terminID != 0 ? ACTION_EVENT_UPDATE : ACTION_EVENT_NEU);
    return 1;
}

// Returns 1 only when the row was there and is gone now; a refusal, any answer but yes, or an
// error gives 0 and the window stays open.
int DeleteTermin(int64_t terminID) {
    if (CheckRecht(RECHT_TERMINE, 1, 1) != RECHTSTUFE_VOLL) return 0;
    if (terminID < 1) return 0;
    if (gui::MessageRequester("Löschen bestätigen", "Soll dieser Termin entgültig gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;

    // The record the window shows, wherever it was opened from: the calendar's list may not hold it.
    gActionAdrID = 0;
    // Address and project start at 0 so that values from an earlier action do not end up in this
    // one. They are filled only if the window really shows this appointment.
    gActionProjID = 0;
    gActionTerminID = terminID;
    if (sShown.ID == terminID) {
        gActionAdrID = sShown.kundenID;
        gActionProjID = sShown.projID;
    }

    // The history of the delete is written first and stays only when the row really goes.
    if (!DB_BeginSavepoint(gDB, kDeleteSavepoint)) {
        DB_ShowError(kNotDeleted);
        return 0;
    }
    // Fired while the savepoint is open and after the context is set: the event reads the context,
    // and a rollback further down takes back what it wrote to gDB.
    ActionAssignment_Fire(ACTION_EVENT_LOESCHEN);
    if (!DB_Update(gDB, "DELETE FROM Termine WHERE ID=?;", {terminID})) {
        DB_RollbackSavepoint(gDB, kDeleteSavepoint);
        DB_ShowError(kNotDeleted);
        return 0;
    }
    // A DELETE that matches no row is not an error for the database, so the count decides whether
    // the history may stay.
    if (DB_ChangedRows(gDB) == 0) {
        DB_RollbackSavepoint(gDB, kDeleteSavepoint);
        gui::MessageRequester("DB Fehler", std::string(kNotDeleted) + "\r" + kGone, gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    // A savepoint that cannot be released is still open, so it is rolled back rather than left
    // around later statements.
    if (!DB_ReleaseSavepoint(gDB, kDeleteSavepoint)) {
        DB_RollbackSavepoint(gDB, kDeleteSavepoint);
        DB_ShowError(kNotDeleted);
        return 0;
    }
    return 1;
}

// Runs the window for one appointment, or for a new one with ID 0, and returns 1 after a save or
// delete. list is where the appointment is looked up; reloading it afterwards is left to the
// caller.
int EditTermin(int64_t terminID, int64_t presetDate, std::vector<TerminData>& list) {
    const int64_t recht = CheckRecht(RECHT_TERMINE, 1, 0);
    if (recht == RECHTSTUFE_KEINE) return 0;
    ActionAssignment_ResetContext();
    gActionTerminID = terminID;

    BuildWindow();
    // Modal from its first showing: a message over it may come before its loop.
    const gui::ModalLoop modal(WIN_TERMIN);
    // The preset goes in first, so an existing appointment overwrites it with its own days.
    // presetDate is a clock date and has to be converted to the yyyymmdd form of the fields.
    if (presetDate > 0) {
        SetDateField(GAD_TERMIN_DATUM_VON, mISODate_FromDate(presetDate));
        SetDateField(GAD_TERMIN_DATUM_BIS, mISODate_FromDate(presetDate));
    }
    // Cleared before the lookup: if the appointment is not found, nothing of an earlier window may
    // remain for SaveTermin to compare with.
    sShown = TerminData{};
    sStored = RowSnapshot{};
    if (terminID > 0) {
        if (const TerminData* termin = FindTermin(terminID, list)) {
            // ShowStored refreshes the saved columns only, so the copy supplies the rest, above
            // all the ID.
            sShown = *termin;
            ShowStored(terminID);
        } else {
            gui::MessageRequester("Fehler",
                                  "Der Termin [ID:" + std::to_string(terminID) +
                                      "] konnten nicht initialisiert werden!\r" + DB_ErrorText(),
                                  gui::MB_OK | gui::MB_ICONERROR);
            // Saving it creates a new appointment rather than writing over whatever has that ID now.
            terminID = 0;
            gActionTerminID = 0;
        }
    }
    // Remembered so that the panel is freed exactly when it was created, even if the use of data
    // fields changes while the window is open.
    const bool panel = DatenfelderUsed();
    if (panel) {
        gui::OpenGadgetList(GAD_TERMIN_PAGE_FELDER);
        // Comes after the lookup, because terminID may have become 0 there and the panel must
        // belong to the record that will be saved.
        CreateDatenfeldPanel(DFREF_TERMINE, terminID, 10, 10, 400, kPageHeight - 20);
        gui::CloseGadgetList();
    }
    // With the read right the contents stay visible; SaveTermin and DeleteTermin check for the
    // full right again.
    if (recht == RECHTSTUFE_LESEN) {
        gui::DisableGadget(GAD_TERMIN_SPEICHERN, true);
        gui::DisableGadget(GAD_TERMIN_LOESCHEN, true);
    }
    if (CheckRecht(RECHT_ADRESSEN, 0, 0) == RECHTSTUFE_KEINE) gui::DisableGadget(GAD_TERMIN_ADRESSE, true);
    if (CheckRecht(RECHT_PROJEKTE, 0, 0) == RECHTSTUFE_KEINE) gui::DisableGadget(GAD_TERMIN_PROJEKT, true);

    // -1 means undecided and keeps the loop running, 0 is a cancel, 1 a save or delete.
    int result = -1;
    // Used by the save button and by the question at closing. The lambda refers to terminID
    // itself, so it sees the 0 set above for an appointment that was not found.
    const CloseQuestion question{GAD_TERMIN_SPEICHERN, "Der Termin", [&] {
        if (SaveTermin(terminID) == 1) result = 1;
        return result == 1;
    }};
    RunEditWindow(WIN_TERMIN, question, [&](int) {
        OnGadget(terminID, question, result);
        return result < 0;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    // The loop can also end without a button having decided, for instance by closing the window;
    // that counts as no change.
    if (result < 0) result = 0;

    // The widgets' own data is released while the window still exists, and the window is closed
    // after that.
    SelectGadget_Free(GAD_TERMIN_ADRESSE);
    SelectGadget_Free(GAD_TERMIN_PROJEKT);
    if (panel) FreeDatenfeldPanel(WIN_TERMIN);
    BlockToolbar_Free(GAD_TERMIN_TABS);
    gui::CloseWindow(WIN_TERMIN);
    // Context and shown record are emptied again, so that the next action or window does not start
    // with this appointment's values.
    ActionAssignment_ResetContext();
    sShown = TerminData{};
    sStored = RowSnapshot{};
    // Asked anew instead of using panel, as the reload depends on whether data fields are in use
    // now.
    if (result == 1 && DatenfelderUsed()) LoadDatenfelder(2);
    return result;
}
