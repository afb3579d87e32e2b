/*
 * Puts a mark, with an optional remark, on an address and keeps the database, the history and the
 * loaded address list in step. ChooseMarkierung lets the user pick a mark and hands it to
 * MarkAdresse, which asks for the remark through AskMarkierungBemerkung and then writes. The
 * remark travels between those two in gMarkierungBemerkung, which is only fresh right after the
 * dialog returned 1. Both dialogs use the window WIN_CHOOSER, so one must be closed before the
 * other opens.
 */
#include <cstdint>
#include <string>

#include "addresses/address_marks_links.h"
#include "addresses/addresses.h"
#include "addresses/history_log.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_address_links.h"
#include "core/numbers/gadgets_types.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/gui/gui_modal.h"
#include "users/master_types.h"
#include "users/rights.h"
#include "users/type_windows.h"

std::string gMarkierungBemerkung;

namespace {

constexpr const char* kSavepoint = "mark_address";
constexpr const char* kNotSaved = "Der Eintrag konnte nicht gespeichert werden!";

int DialogParent() {
    return DialogOwnerWindow();
}

void OpenSmallDialog(int width, int height, const std::string& title) {
    gui::OpenWindow(WIN_CHOOSER, gui::IGNORE, gui::IGNORE, width, height, title,
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL | gui::WF_WINDOW_CENTERED, DialogParent());
}

// Looks at the event being handled at the moment, so it only makes sense inside the callback of a
// running modal window.
bool Clicked(int gadget) {
    return gui::EventGadget() == gadget && gui::EventType() == gui::ET_LEFT_CLICK;
}

// The selected row's item data, -1 when no row is selected.
}  // namespace

// A markID that gMarkierungen lacks still opens the dialog, with an empty name and no icon.
int AskMarkierungBemerkung(int64_t markID) {
    const auto found = gMarkierungen.find(std::to_string(markID));
    const MarkierungData* mark = found == gMarkierungen.end() ? nullptr : &found->second;
    const int icon = mark && mark->image && gui::IsImage(mark->image) ? mark->image : 0;

    OpenSmallDialog(270, 130, "Adresse markieren");
    gui::ImageGadget(GAD_MARK_BEMERKUNG_ICON, 10, 10, 20, 20, icon);
    gui::TextGadget(GAD_MARK_BEMERKUNG_NAME, 30, 12, 230, 15, mark ? mark->name : "");
    gui::TextGadget(gui::ANY, 10, 40, 200, 15, "Bemerkung (optional):");
    gui::StringGadget(GAD_MARK_BEMERKUNG_TEXT, 10, 55, 250, 20, "");
    CreateSeparator(gui::ANY, 10, 85, 250, 1, 0);
    gui::ButtonGadget(GAD_MARK_BEMERKUNG_UEBERNEHMEN, 50, 95, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_MARK_BEMERKUNG_ABBRECHEN, 160, 95, 100, 25, "Abbrechen");

    int result = 0;
    // Returning false ends the loop, true keeps the dialog open. The text is read here because its
    // gadget is gone once the window is closed. Cancelling leaves result at 0 and
    // gMarkierungBemerkung at its earlier value.
    gui::RunModalWindow(WIN_CHOOSER, [&](int) {
        if (Clicked(GAD_MARK_BEMERKUNG_ABBRECHEN)) return false;
        if (!Clicked(GAD_MARK_BEMERKUNG_UEBERNEHMEN)) return true;
        gMarkierungBemerkung = TrimSpaces(gui::GetGadgetText(GAD_MARK_BEMERKUNG_TEXT));
        result = 1;
        return false;
    });
    gui::CloseWindow(WIN_CHOOSER);
    return result;
}

// Returns 1 only after the savepoint was released. With markID 0 no remark is asked: the row gets
// kundentagID 0 and an empty remark, and no history entry is written.
int MarkAdresse(int64_t adrID, int64_t markID) {
    if (adrID < 1) {
        gui::MessageRequester("Hinweis", "Es wurde keine Adresse ausgewählt!", gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    if (CheckRecht(RECHT_ADRESSEN, 1, 1) != RECHTSTUFE_VOLL) return 0;
    std::string remark;
    if (markID > 0) {
        // Asked before the savepoint begins, so no database change is pending while the user
        // types.
        if (AskMarkierungBemerkung(markID) != 1) return 0;
        remark = gMarkierungBemerkung;
    }

    // The mark and its history entry are stored together or not at all.
    if (!DB_BeginSavepoint(gDB, kSavepoint)) {
        DB_ShowError(kNotSaved);
        return 0;
    }
    if (!DB_Update(gDB, "UPDATE Kunden SET kundentagID=?, kundentagBemerkung=? WHERE ID=?;", {markID, remark, adrID})) {
        DB_RollbackSavepoint(gDB, kSavepoint);
        DB_ShowError(kNotSaved);
        return 0;
    }
    // An UPDATE that matches no row still succeeds, so the row count tells whether the address
    // exists. It has to be read before AddVerlauf is called.
    if (DB_ChangedRows(gDB) == 0) {
        DB_RollbackSavepoint(gDB, kSavepoint);
        gui::MessageRequester("DB Fehler",
                              std::string(kNotSaved) + "\rDie Adresse [" + std::to_string(adrID) +
                                  "] ist nicht mehr vorhanden.",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    // AddVerlauf shows its own message when it fails.
    if (markID > 0 && AddVerlauf(VERLAUF_TYP_MARKIERUNG, adrID, 0, remark, {}, markID) != 1) {
        DB_RollbackSavepoint(gDB, kSavepoint);
        return 0;
    }
    if (!DB_ReleaseSavepoint(gDB, kSavepoint)) {
        DB_RollbackSavepoint(gDB, kSavepoint);
        DB_ShowError(kNotSaved);
        return 0;
    }
    // The loaded record changes only after the release, so a failed save leaves the list as it
    // was.
    if (AdresseData* address = FindAdresse(adrID)) {
        address->kundentagID = markID;
        address->kundentagBemerkung = remark;
    }
    return 1;
}

// Returns the stored mark or -1. 0 is a valid result, so callers must test for below 0.
int64_t ChooseMarkierung(int64_t adrID, int withNone) {
    if (adrID < 1) return -1;
    if (CheckRecht(RECHT_ADRESSEN, 1, 1) != RECHTSTUFE_VOLL) return -1;

    OpenSmallDialog(250, 300, "Markierung auswählen");
    gui::ListIconGadget(GAD_MARKIERUNG_CHOOSER_LIST, 5, 5, 240, 260, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_MARKIERUNG_CHOOSER_LIST, 1, "Bezeichnung", 180);
    FillMarkierungList(GAD_MARKIERUNG_CHOOSER_LIST, withNone);
    gui::ButtonGadget(GAD_CHOOSER_UEBERNEHMEN, 40, 270, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_CHOOSER_ABBRECHEN, 145, 270, 100, 25, "Abbrechen");

    const int64_t chosen = gui::RunListChooser({.window = WIN_CHOOSER,
                                                .list = GAD_MARKIERUNG_CHOOSER_LIST,
                                                .takeButton = GAD_CHOOSER_UEBERNEHMEN,
                                                .cancelButton = GAD_CHOOSER_ABBRECHEN},
                                               -1);
    // Must come before MarkAdresse, whose remark dialog opens the same window number.
    gui::CloseWindow(WIN_CHOOSER);
    if (chosen < 0) return -1;
    // Only a stored mark is handed back, so no window shows one the table lacks.
    return MarkAdresse(adrID, chosen) == 1 ? chosen : -1;
}
