/*
 * Manages project folders, which belong either to one project or, with projID 0, to every project.
 * LoadProjektAkten fills gProjektAkten, and the lookup, text and toggle functions work on that
 * list alone. ChooseProjektAkte reads the database itself, so it can offer the folders of a
 * project other than the loaded one. EditProjektAkte runs the dialog and calls SaveProjektAkte,
 * which takes its values straight from the dialog's gadgets. Saving does not update gProjektAkten;
 * a new load is needed for that.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "addresses/project_folders.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_project_panes.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

std::vector<ProjektAkteData> gProjektAkten;

namespace {

// Shared by the load and the chooser, so both offer the same folders in the same order: the global
// ones and those of the given project.
constexpr const char* kFolderQuery = "SELECT * FROM Projekt_Akten WHERE projID=0 OR projID=? ORDER BY ID;";

void Hint(const std::string& text) { gui::MessageRequester("Hinweis", text, gui::MB_OK | gui::MB_ICONINFORMATION); }

void BuildFolderDialog() {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_PROJEKT_AKTE, gui::IGNORE, gui::IGNORE, 330, 125, "Neue Projekt-Akte",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, parent);
    gui::TextGadget(gui::ANY, 10, 12, 100, 15, "Name:");
    gui::StringGadget(GAD_PROJEKT_AKTE_NAME, 150, 10, 160, 20, "");
    gui::TextGadget(gui::ANY, 10, 37, 100, 15, "Global:");
    gui::CheckBoxGadget(GAD_PROJEKT_AKTE_GLOBAL, 150, 35, 160, 20, "für alle Projekte");
    gui::TextGadget(gui::ANY, 10, 62, 100, 15, "Adresse (optional):");
    SelectGadget_Create(GAD_PROJEKT_AKTE_ADRESSE, 150, 60, 160, 20, "Bitte auswählen ...");
    gui::ButtonGadget(GAD_PROJEKT_AKTE_SPEICHERN, 115, 95, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_PROJEKT_AKTE_ABBRECHEN, 220, 95, 100, 25, "Abbrechen");
}

// Sets the ID and the visible text together. The gadget keeps them separately, and saving reads
// only the ID, so setting one alone would show one address and store another.
void SetAddress(int64_t adrID) {
    SelectGadget_SetValue(GAD_PROJEKT_AKTE_ADRESSE, adrID);
    SelectGadget_SetText(GAD_PROJEKT_AKTE_ADRESSE, GetAdresseText(adrID, ADRESSE_TEXT_FULL));
}

}  // namespace

// Rebuilds the list from nothing, so expanded and text fall back to their defaults and pointers
// from FindProjektAkte become invalid. Returns 0 in every case, also after a failure.
int LoadProjektAkten(int64_t projID) {
    gProjektAkten.clear();
    // Without a project the list stays empty; even the global folders are left out.
    if (projID == 0) return 0;
    DbRows rows(gDB, kFolderQuery, {projID});
    while (rows.Next()) {
        ProjektAkteData f;
        f.ID = rows.Int("ID");
        f.name = rows.Text("name");
        f.projID = rows.Int("projID");
        f.kundenID = rows.Int("kundenID");
        gProjektAkten.push_back(std::move(f));
    }
    // A failed load shows nothing rather than part of the folders.
    if (rows.Failed()) gProjektAkten.clear();
    return 0;
}

// Returns a pointer into gProjektAkten, or nullptr for an unknown ID. It must not be kept across
// the next load.
ProjektAkteData* FindProjektAkte(int64_t folderID) {
    ProjektAkteData* found = nullptr;
    for (ProjektAkteData& f : gProjektAkten)
        if (f.ID == folderID) found = &f;
    return found;
}

// Looks only at the loaded folders, so an existing folder of another project yields the "konnte
// nicht gefunden werden" text. A global folder "Pläne" gives "Pläne [global]". A mode other than 0
// gives an empty text for a folder that is found, while the two messages appear in any mode.
std::string GetProjektAkteText(int64_t folderID, int mode) {
    if (const ProjektAkteData* f = FindProjektAkte(folderID)) {
        if (mode != 0) return "";
        return f->projID == 0 ? f->name + " [global]" : f->name;
    }
    if (folderID < 1) return "Projekt-Akte auswählen ...";
    return "Projekt-Akte [" + std::to_string(folderID) + "] konnte nicht gefunden werden";
}

int64_t ToggleProjektAkte(int64_t folderID) {
    ProjektAkteData* f = FindProjektAkte(folderID);
    if (!f) return 0;
    // Swaps 0 and 1. The state lives only in memory and is not written to the table.
    f->expanded = 1 - f->expanded;
    return f->expanded;
}

// Returns the folder chosen in the dialog. Without a project the result is 0, not currentID; if
// the window cannot be opened it is currentID.
int64_t ChooseProjektAkte(int64_t projID, int64_t currentID, int ownerWindow) {
    if (projID == 0) {
        Hint("Bitte wählen Sie erst ein gültiges Projekt aus!");
        return 0;
    }
    const int list = GAD_PROJEKT_AKTE_CHOOSER_LIST;
    if (!gui::OpenWindow(WIN_PROJEKT_AKTE_CHOOSER, gui::IGNORE, gui::IGNORE, 640, 480, "Eine Projekt-Akte auswählen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_TOOL | gui::WF_SCREEN_CENTERED,
                         gui::IsWindow(ownerWindow) ? ownerWindow : DialogOwnerWindow()))
        return currentID;
    gui::ListIconGadget(list, 5, 5, 630, 440, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(list, 1, "Name", 200);
    gui::AddGadgetColumn(list, 2, "Global", 80);
    gui::AddGadgetColumn(list, 3, "Adresse", 300);
    gui::ButtonGadget(GAD_PROJEKT_AKTE_CHOOSER_OK, 430, 450, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_PROJEKT_AKTE_CHOOSER_CANCEL, 535, 450, 100, 25, "Abbrechen");
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(WIN_PROJEKT_AKTE_CHOOSER);

    // The rows are held locally, which leaves gProjektAkten and its expanded states alone.
    struct Row {
        int64_t ID, projID, kundenID;
        std::string name;
    };
    // The result is read to its end before a row is shown, so a failure part way leaves the list
    // empty instead of incomplete.
    std::vector<Row> rows;
    DbRows folders(gDB, kFolderQuery, {projID});
    while (folders.Next())
        rows.push_back({folders.Int("ID"), folders.Int("projID"), folders.Int("kundenID"), folders.Text("name")});
    if (folders.Failed()) {
        rows.clear();
        DB_ShowError("Die Projekt-Akten konnten nicht geladen werden!\r");
    }
    bool selected = false;
    for (const Row& r : rows) {
        const std::string address = r.kundenID > 0 ? GetAdresseText(r.kundenID, ADRESSE_TEXT_FULL) : "";
        const int item = gui::AddGadgetRow(list, -1, {"", r.name, (r.projID == 0 ? "global" : "-"), address});
        gui::SetGadgetItemData(list, item, r.ID);
        // Only the first matching row is selected, and a currentID of 0 selects none.
        if (!selected && currentID > 0 && r.ID == currentID) {
            gui::SetGadgetState(list, item);
            selected = true;
        }
    }

    const int64_t result = gui::RunListChooser({.window = WIN_PROJEKT_AKTE_CHOOSER,
                                                .list = list,
                                                .takeButton = GAD_PROJEKT_AKTE_CHOOSER_OK,
                                                .cancelButton = GAD_PROJEKT_AKTE_CHOOSER_CANCEL,
                                                .takeOnDoubleClick = false,
                                                .noRowHint = "Bitte wählen Sie eine Projekt-Akte aus!"},
                                               currentID);
    gui::CloseWindow(WIN_PROJEKT_AKTE_CHOOSER);
    return result;
}

// Needs the folder dialog to be open, because name, scope and address come from its gadgets.
// Returns 1 when stored and 0 when refused or failed; the dialog uses this to decide whether it
// may close.
int SaveProjektAkte(int64_t projID, int64_t folderID) {
    if (projID == 0) return 0;
    // The name is trimmed before the test, so one made up of spaces is refused as empty.
    const std::string name = TrimSpaces(gui::GetGadgetText(GAD_PROJEKT_AKTE_NAME));
    const bool global = gui::GetGadgetState(GAD_PROJEKT_AKTE_GLOBAL) != 0;
    const int64_t address = SelectGadget_GetValue(GAD_PROJEKT_AKTE_ADRESSE);
    if (name.empty()) {
        Hint("Bitte geben Sie einen gültigen Namen ein!");
        gui::SetActiveGadget(GAD_PROJEKT_AKTE_NAME);
        return 0;
    }
    // The check box alone decides the scope: ticking it stores projID 0, and clearing it on a
    // global folder ties that folder to the project passed in.
    if (global) projID = 0;
    const bool stored =
        folderID != 0
            ? DB_Update(gDB, "UPDATE Projekt_Akten SET name=?, projID=?, kundenID=? WHERE ID=?;",
                        {name, projID, address, folderID})
            : DB_Update(gDB, "INSERT INTO Projekt_Akten (name, projID, kundenID) VALUES (?, ?, ?);",
                        {name, projID, address});
    if (!stored) {
        DB_ShowError("Der Eintrag konnte nicht gespeichert werden!\r");
        return 0;
    }
    return 1;
}

int EditProjektAkte(int64_t projID, int64_t folderID) {
    if (projID == 0) return 0;
    // The gadget numbers are fixed, so only one folder dialog can exist at a time. A second call
    // does nothing and returns 0.
    if (gui::IsWindow(WIN_PROJEKT_AKTE)) return 0;
    BuildFolderDialog();
    if (folderID > 0) {
        // The fields are filled from the loaded list, so the project's folders must have been
        // loaded before one is edited.
        if (const ProjektAkteData* f = FindProjektAkte(folderID)) {
            gui::SetGadgetText(GAD_PROJEKT_AKTE_NAME, f->name);
            gui::SetGadgetState(GAD_PROJEKT_AKTE_GLOBAL, f->projID == 0 ? 1 : 0);
            // Without an address the gadget keeps its "Bitte auswählen ..." prompt.
            if (f->kundenID > 0) SetAddress(f->kundenID);
        }
    }
    gui::SetActiveGadget(GAD_PROJEKT_AKTE_NAME);

    int result = 0;
    // The close question and the save button share this one save step. It records success in
    // result, which must outlive the event loop because the lambda refers to it.
    const CloseQuestion question{GAD_PROJEKT_AKTE_SPEICHERN, "Die Projekt-Akte", [&] {
        if (SaveProjektAkte(projID, folderID) == 1) result = 1;
        return result == 1;
    }};
    RunEditWindow(WIN_PROJEKT_AKTE, question, [&](int) {
        if (gui::EventType() != gui::ET_LEFT_CLICK) return true;
        const int gadget = gui::EventGadget();
        if (gadget == GAD_PROJEKT_AKTE_ABBRECHEN) return false;
        if (gadget == GAD_PROJEKT_AKTE_ADRESSE && SelectGadget_IsButtonHit(GAD_PROJEKT_AKTE_ADRESSE) == 1) {
            const int64_t current = SelectGadget_GetValue(GAD_PROJEKT_AKTE_ADRESSE);
            const int64_t chosen = ChooseAdresse(current, WIN_PROJEKT_AKTE);
            if (chosen != current) SetAddress(chosen);   // a cancelled choice changes nothing
        } else if (gadget == GAD_PROJEKT_AKTE_SPEICHERN) {
            question.save();
        }
        // A successful save ends the loop. After a refused or failed one result is still 0, so the
        // dialog stays open with the user's input.
        return result == 0;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    // The select gadget is released while its window still exists, and only after the loop, whose
    // handler reads it.
    SelectGadget_Free(GAD_PROJEKT_AKTE_ADRESSE);
    gui::CloseWindow(WIN_PROJEKT_AKTE);
    return result;
}
