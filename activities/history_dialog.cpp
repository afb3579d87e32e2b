/*
 * Shows and edits one history entry in a modal dialog. EditVerlauf builds the window with the
 * defaults of a new entry, lets ShowEntry overwrite them for an existing one, then runs the loop
 * that passes gadget events to OnGadget and menu events to OnMenu. Its local result steers the
 * dialog: it stays open while the value is below 0, and 0 or 1 ends it. The link list is drawn
 * from the global gVerlaufLinkList, so that has to be loaded before the gadget is filled.
 * SaveVerlauf reads its input straight from the gadgets and therefore needs the window open.
 */
#include "activities/history_dialog.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "activities/activities.h"
#include "activities/history.h"
#include "activities/popups.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "core/numbers/gadgets_activities.h"
#include "core/numbers/gadgets_history_dialog.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

namespace {

// The placeholder texts double as the sign that no record is chosen; the value behind them is then
// 0.
constexpr const char* kNoAddress = "Adresse auswählen ...";
constexpr const char* kNoProject = "Projekt auswählen ...";
constexpr const char* kNotSaved = "Der Eintrag konnte nicht gespeichert werden!";

// Callers pass a y two pixels below that of the field beside it, as 12 for the date field at 10.
void Label(int y, const std::string& text) { gui::TextGadget(gui::ANY, 10, y, 150, 15, text); }

// Sets the ID and the text together, since SaveVerlauf reads only the ID and the user sees only
// the text. An ID of 0 empties the field and brings the placeholder back.
void SetAddressField(int64_t adrID) {
    SelectGadget_SetValue(GAD_VERLAUF_ADRESSE, adrID);
    SelectGadget_SetText(GAD_VERLAUF_ADRESSE, adrID > 0 ? GetAdresseText(adrID, ADRESSE_TEXT_ANREDE_NAME) : kNoAddress);
}

// The counterpart of SetAddressField for the project, with the same meaning of 0.
void SetProjectField(int64_t projID) {
    SelectGadget_SetValue(GAD_VERLAUF_PROJEKT, projID);
    SelectGadget_SetText(GAD_VERLAUF_PROJEKT, projID > 0 ? GetProjektText(projID, 0) : kNoProject);
}

// Creates the gadgets in the state of a new entry: current time, first type, no address, no
// project, no links. ShowEntry relies on these defaults for whatever an existing entry lacks.
void BuildWindow() {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_VERLAUF, gui::IGNORE, gui::IGNORE, 370, 360, "Neue Aktivität",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_WINDOW_CENTERED, parent);
    Label(12, "Datum / Uhrzeit:");
    gui::DateGadget(GAD_VERLAUF_DATUM, 160, 10, 200, 20, "%dd.%mm.%yyyy %hh:%ii", clk::Now());
    Label(42, "Aktivitäts-Typ:");
    gui::ComboBoxGadget(GAD_VERLAUF_TYP, 160, 40, 200, 20);
    FillVerlaufTypCombo(GAD_VERLAUF_TYP);
    // Preselects the first type; for an existing entry ShowEntry then selects by the type's ID.
    gui::SetGadgetState(GAD_VERLAUF_TYP, 0);
    Label(72, "Adresse:");
    SelectGadget_Create(GAD_VERLAUF_ADRESSE, 160, 70, 200, 20, kNoAddress);
    Label(102, "Projekt:");
    SelectGadget_Create(GAD_VERLAUF_PROJEKT, 160, 100, 200, 20, kNoProject);
    Label(132, "Bemerkung:");
    gui::StringGadget(GAD_VERLAUF_BEMERKUNG, 160, 130, 200, 20, "");
    CreateSeparator(-1, 10, 160, 350, 1, 0);
    Label(170, "Verknüpfungen:");
    // The first column, 26 wide and without a title, holds the icon, so the texts start at column
    // 1.
    gui::ListIconGadget(GAD_VERLAUF_LINK_LIST, 10, 185, 350, 120, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_VERLAUF_LINK_LIST, 1, "Typ", 80);
    gui::AddGadgetColumn(GAD_VERLAUF_LINK_LIST, 2, "Eintrag", 240);
    CreateSeparator(-1, 10, 315, 350, 1, 0);
    gui::ButtonGadget(GAD_VERLAUF_LOESCHEN, 10, 325, 100, 25, "Löschen");
    gui::ButtonGadget(GAD_VERLAUF_SPEICHERN, 155, 325, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_VERLAUF_SCHLIESSEN, 260, 325, 100, 25, "Schließen");
}

// The entry's date and time as the date gadget takes them: 905 is 09:05, 0 is 00:00.
int64_t EntryDate(const VerlaufData& entry) {
    char text[32];
    // The zero padding gives the parser its fixed widths: 20240305 and 905 become "20240305 0905",
    // which reads as 05.03.2024 09:05. Unpadded, 905 would not fit the two-digit hour.
    std::snprintf(text, sizeof text, "%08lld %04lld", static_cast<long long>(entry.datumISO),
                  static_cast<long long>(entry.uhrzeitISO));
    return clk::ParseDate("%yyyy%mm%dd %hh%ii", text);
}

// Expects the window from BuildWindow and replaces its defaults with the stored values.
void ShowEntry(const VerlaufData& entry) {
    gui::SetWindowTitle(WIN_VERLAUF, "Aktivität bearbeiten");
    gui::SetGadgetState(GAD_VERLAUF_DATUM, EntryDate(entry));
    // An entry may have only an address or only a project; the field without an ID keeps its
    // placeholder.
    if (entry.adrID > 0) SetAddressField(entry.adrID);
    if (entry.projID > 0) SetProjectField(entry.projID);
    SelectItemByData(GAD_VERLAUF_TYP, entry.verlauf_typID);
    gui::SetGadgetText(GAD_VERLAUF_BEMERKUNG, entry.bemerkung);
    LoadVerlaufLinks(entry.ID);
    FillVerlaufLinkList(GAD_VERLAUF_LINK_LIST);
}

// The link ID of the selected row, or 0 when no row is selected; the callers take 0 as "no link".
int64_t SelectedLink() {
    const int64_t row = gui::GetGadgetState(GAD_VERLAUF_LINK_LIST);
    return row < 0 ? 0 : gui::GetGadgetItemData(GAD_VERLAUF_LINK_LIST, static_cast<int>(row));
}

// Both steps are needed after a change: the first reads the rows from the database into the global
// list, the second redraws the gadget from that list alone.
void ReloadLinks(int64_t verlaufID) {
    LoadVerlaufLinks(verlaufID);
    FillVerlaufLinkList(GAD_VERLAUF_LINK_LIST);
}

// Reloads only when the link dialog reports a new link, so a cancelled choice leaves the list and
// its selection alone.
void AddLink(int64_t verlaufID, int64_t rechtModul) {
    if (verlaufID < 1) return;   // links belong to a saved entry
    if (ChooseVerlaufLink(verlaufID, rechtModul) == 1) ReloadLinks(verlaufID);
}

// Handles one gadget event. Setting result to 0 or more ends the dialog, as the loop's callback in
// EditVerlauf runs on only while it is negative.
void OnGadget(int64_t verlaufID, int64_t rechtModul, const CloseQuestion& question, int& result) {
    const int gadget = gui::EventGadget();
    const int type = gui::EventType();
    if (gadget == GAD_VERLAUF_SCHLIESSEN && type == gui::ET_LEFT_CLICK) {
        result = 0;
    } else if (gadget == GAD_VERLAUF_SPEICHERN && type == gui::ET_LEFT_CLICK) {
        // The return value is not needed here: on success the save function itself sets the same
        // result variable to 1, and on failure the dialog stays open with its input.
        question.save();
    } else if (gadget == GAD_VERLAUF_LOESCHEN && type == gui::ET_LEFT_CLICK) {
        // A new entry has no row to delete. A return of 1 also closes the dialog, since there is
        // no entry left to edit.
        if (verlaufID >= 1 && DeleteVerlauf(verlaufID, rechtModul) == 1) result = 1;
    } else if (gadget == GAD_VERLAUF_ADRESSE && SelectGadget_IsButtonHit(gadget)) {
        if (type == gui::ET_LEFT_CLICK) {
            const int64_t current = SelectGadget_GetValue(gadget);
            const int64_t chosen = ChooseAdresse(current, WIN_VERLAUF);
            // Anything below 1 counts as no choice and keeps the current address; a right click on
            // the button is the way to empty the field.
            if (chosen >= 1 && chosen != current) SetAddressField(chosen);
        } else if (type == gui::ET_RIGHT_CLICK) {
            SetAddressField(0);
        }
    } else if (gadget == GAD_VERLAUF_PROJEKT && SelectGadget_IsButtonHit(gadget)) {
        if (type == gui::ET_LEFT_CLICK) {
            const int64_t current = SelectGadget_GetValue(gadget);
            const int64_t chosen = ChooseProjekt(current, WIN_VERLAUF);
            // Same rule as for the address: no choice or the same project changes nothing.
            if (chosen >= 1 && chosen != current) SetProjectField(chosen);
        } else if (type == gui::ET_RIGHT_CLICK) {
            SetProjectField(0);
        }
    } else if (gadget == GAD_VERLAUF_LINK_LIST) {
        const int64_t link = SelectedLink();
        if (type == gui::ET_RIGHT_CLICK) {
            EnablePopupActions(VerlaufLinksPopup(), link != 0);
            // Adding does not depend on a selected row but on a saved entry, so it is switched
            // apart from the other actions.
            gui::DisableMenuItem(POPUP_VERLAUF_LINKS, MENU_VERLAUF_LINK_HINZU, verlaufID == 0);
            gui::DisplayPopupMenu(POPUP_VERLAUF_LINKS, WIN_VERLAUF);
        } else if (type == gui::ET_LEFT_DOUBLE_CLICK) {
            // A double click beside the rows adds a link, one on a row opens its record.
            if (link == 0) AddLink(verlaufID, rechtModul);
            else OpenVerlaufLink(link);
        }
    }
}

// The entry and the right of the open dialog, for the link popup's handlers.
int64_t tMenuVerlaufID = 0;
// The popup table is built once and its handlers capture nothing, so they can't hold the values of
// one dialog; OnMenu refreshes both variables before it runs an action.
int64_t tMenuRechtModul = 0;

// The two variables must be set before RunPopupAction, because the handlers for adding and
// deleting read them.
void OnMenu(int64_t verlaufID, int64_t rechtModul) {
    tMenuVerlaufID = verlaufID;
    tMenuRechtModul = rechtModul;
    const int64_t link = SelectedLink();
    RunPopupAction(VerlaufLinksPopup(), gui::EventMenu(), link, link != 0);
}

}  // namespace

// One static table serves both the popup's display and the dispatch of its events, so a new action
// needs an entry only here. The handlers get the selected link's ID as first argument.
const PopupTable& VerlaufLinksPopup() {
    static const PopupTable table{
        POPUP_VERLAUF_LINKS,
        {
            PopupItem(MENU_VERLAUF_LINK_HINZU, "Hinzufügen", [](int64_t, int64_t) { AddLink(tMenuVerlaufID, tMenuRechtModul); }),
            PopupItem(MENU_VERLAUF_LINK_OEFFNEN, "Öffnen", [](int64_t link, int64_t) { OpenVerlaufLink(link); }, true),
            PopupSeparator(),
            PopupItem(MENU_VERLAUF_LINK_LOESCHEN, "Löschen",
                      [](int64_t link, int64_t) {
                          if (DeleteVerlaufLink(link, tMenuRechtModul) == 1) ReloadLinks(tMenuVerlaufID);
                      },
                      true),
        }};
    return table;
}

// Checks the right, then the input, then writes. Each failed check returns 0 before the database
// is touched, so the caller can keep the dialog open.
int SaveVerlauf(int64_t verlaufID, int64_t rechtModul) {
    if (CheckRecht(rechtModul, 1, 1) != RECHTSTUFE_VOLL) return 0;
    // Has to come before the date is read from the gadget, so that a refused input never reaches
    // the row.
    if (gui::RefuseTypedDate(GAD_VERLAUF_DATUM, "Datum / Uhrzeit")) return 0;
    const int64_t date = gui::GetGadgetState(GAD_VERLAUF_DATUM);
    const int64_t typeItem = gui::GetGadgetState(GAD_VERLAUF_TYP);
    // No selected type becomes 0, which the check below rejects together with an item whose data
    // is 0.
    const int64_t typID =
        typeItem < 0 ? 0 : gui::GetGadgetItemData(GAD_VERLAUF_TYP, static_cast<int>(typeItem));
    const int64_t adrID = SelectGadget_GetValue(GAD_VERLAUF_ADRESSE);
    const int64_t projID = SelectGadget_GetValue(GAD_VERLAUF_PROJEKT);
    const std::string bemerkung = TrimSpaces(gui::GetGadgetText(GAD_VERLAUF_BEMERKUNG));

    if (typID <= 0) {
        gui::MessageRequester("Hinweis", "Bitte wählen Sie einen Aktivitäts-Typ aus!", gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    // One of the two is enough; only an entry with neither is refused.
    if (adrID == 0 && projID == 0) {
        gui::MessageRequester("Hinweis", "Bitte wählen Sie eine Adresse oder ein Projekt aus!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    const int64_t datum = mISODate_FromDate(date);
    // The inverse of EntryDate: 09:05 gives 9 * 100 + 5 = 905, and midnight gives 0. Seconds are
    // dropped.
    const int64_t uhrzeit = clk::Hour(date) * 100 + clk::Minute(date);

    if (verlaufID != 0) {
        // Author, highlight and addInt1 stay as they are.
        if (!DB_Update(gDB,
                       "UPDATE verlauf SET adrID=?, projID=?, datumISO=?, uhrzeitISO=?, verlauf_typID=?, bemerkung=? "
                       "WHERE ID=?;",
                       {adrID, projID, datum, uhrzeit, typID, bemerkung, verlaufID})) {
            DB_ShowError(std::string(kNotSaved) + "\r");
            return 0;
        }
        // An UPDATE that matches no row is no SQL error, so only the row count reveals an entry
        // deleted while the dialog was open.
        if (DB_ChangedRows(gDB) == 0) {
            gui::MessageRequester("DB Fehler", std::string(kNotSaved) + "\rDer Eintrag ist nicht mehr vorhanden.",
                                  gui::MB_OK | gui::MB_ICONERROR);
            return 0;
        }
        return 1;
    }
    // The author is the current user and the highlight starts at 0; addInt1 is not named, so the
    // table's default applies.
    if (!DB_Update(gDB,
                   "INSERT INTO verlauf (adrID, projID, datumISO, uhrzeitISO, verlauf_typID, bemerkung, userID, "
                   "isMarked) VALUES (?, ?, ?, ?, ?, ?, ?, 0);",
                   {adrID, projID, datum, uhrzeit, typID, bemerkung, gNutzerID})) {
        DB_ShowError(std::string(kNotSaved) + "\r");
        return 0;
    }
    return 1;
}

// Returns 1 when the entry was saved or deleted and 0 otherwise; links added or removed alone do
// not change the result. adrID and projID only prefill a new entry and are ignored for an existing
// one.
int EditVerlauf(int64_t verlaufID, int64_t adrID, int64_t projID, int64_t rechtModul) {
    // Without the full right the dialog still opens for reading; only the save and delete buttons
    // are disabled further down.
    const bool mayWrite = CheckRecht(rechtModul, 0, 0) == RECHTSTUFE_VOLL;
    BuildWindow();
    // Modal from its first showing, which the message of a record gone meanwhile brings before its loop.
    const gui::ModalLoop modal(WIN_VERLAUF);
    // -1 means undecided. A value set before the loop, as for a missing record, keeps the loop
    // from starting.
    int result = -1;
    if (verlaufID != 0) {
        if (const VerlaufData* entry = FindVerlauf(verlaufID)) {
            ShowEntry(*entry);
        } else {
            gui::MessageRequester("Fehler", "Die Instanz des Datensatzes konnte nicht ermittelt werden!",
                                  gui::MB_OK | gui::MB_ICONERROR);
            result = 0;
        }
    } else {
        gui::DisableGadget(GAD_VERLAUF_LOESCHEN, true);
        gui::HideGadget(GAD_VERLAUF_LOESCHEN, true);
        // The global list may still hold the links of the entry shown before.
        gVerlaufLinkList.clear();
        if (adrID > 0) SetAddressField(adrID);
        if (projID > 0) SetProjectField(projID);
    }
    if (!mayWrite) {
        gui::DisableGadget(GAD_VERLAUF_SPEICHERN, true);
        gui::DisableGadget(GAD_VERLAUF_LOESCHEN, true);
    }

    if (result < 0) {
        // The lambda holds references to this function's locals, so the question must not outlive
        // the call. It returns true only after a written row, and the save button uses the same
        // function.
        const CloseQuestion question{GAD_VERLAUF_SPEICHERN, "Die Aktivität", [&] {
            if (SaveVerlauf(verlaufID, rechtModul) == 1) result = 1;
            return result == 1;
        }};
        RunEditWindow(WIN_VERLAUF, question, [&](int event) {
            if (event == gui::EVENT_GADGET) OnGadget(verlaufID, rechtModul, question, result);
            else if (event == gui::EVENT_MENU) OnMenu(verlaufID, rechtModul);
            return result < 0;
        }, gui::MODAL_GADGETS | gui::MODAL_OTHER_EVENTS | gui::MODAL_HOT_KEYS);
        // The loop can also end without a decision from OnGadget; that counts as closed without a
        // change.
        if (result < 0) result = 0;
    } else {
        // The set-up's own events end here with their handlers; what the user gave the dialog
        // meanwhile goes with it when it closes.
        gui::FlushWindowEvents();
    }

    // The two select fields are released while their window still exists.
    SelectGadget_Free(GAD_VERLAUF_ADRESSE);
    SelectGadget_Free(GAD_VERLAUF_PROJEKT);
    gui::CloseWindow(WIN_VERLAUF);
    return result;
}
