// Address folders: the folder table and its list in memory, the folder dialog and the chooser.
#include <cstdint>
#include <string>
#include <vector>

#include "addresses/address_folders.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_address_panes.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/gui/gui_modal.h"

std::vector<AdressAkteData> gAdressAkten;

namespace {

bool Clicked(int gadget) { return gui::EventGadget() == gadget && gui::EventType() == gui::ET_LEFT_CLICK; }

}  // namespace

// Rebuilds the list from the table. Every folder comes back closed, because expanded is not read
// from a row, and pointers that FindAdressAkte gave out before are no longer valid. The result is
// 0 even when the query fails.
int LoadAdressAkten() {
    gAdressAkten.clear();
    DbRows rows(gDB, "SELECT * FROM Kunden_Akten ORDER BY name ASC;");
    while (rows.Next()) {
        AdressAkteData folder;
        folder.ID = rows.Int("ID");
        folder.name = rows.Text("name");
        folder.kundenID = rows.Int("kundenID");
        gAdressAkten.push_back(folder);
    }
    // A query can break off after some rows; the part already read is dropped, so that the list
    // does not pass for a complete one.
    if (rows.Failed()) {
        gAdressAkten.clear();
        DB_ShowError("Die Adress-Akten konnten nicht geladen werden!");
    }
    return 0;
}

// The pointer leads into gAdressAkten and holds until the list is loaded again or grows.
AdressAkteData* FindAdressAkte(int64_t folderID) {
    AdressAkteData* found = nullptr;
    for (AdressAkteData& folder : gAdressAkten)
        if (folder.ID == folderID) found = &folder;
    return found;
}

// IDs below 1 mean no choice and give the prompt. A folder "Verträge" with kundenID 0 reads
// "Verträge [global]", with kundenID 42 just "Verträge".
std::string GetAdressAkteText(int64_t folderID) {
    if (folderID < 1) return "Adress-Akte auswählen ...";
    const AdressAkteData* folder = FindAdressAkte(folderID);
    // Another user may have deleted it since the last load.
    if (!folder) return "Adress-Akte [" + std::to_string(folderID) + "] konnte nicht gefunden werden";
    return folder->name + (folder->kundenID == 0 ? " [global]" : "");
}

// Changes the list in memory alone, so the next LoadAdressAkten closes the folder again. An
// unknown ID changes nothing.
int ToggleAdressAkte(int64_t folderID) {
    if (AdressAkteData* folder = FindAdressAkte(folderID)) folder->expanded = folder->expanded == 1 ? 0 : 1;
    return 0;
}

// Takes its input from the gadgets of the folder dialog, which must be open. 1 means that the
// write succeeded; 0 covers a missing address, an empty name and a database error. gAdressAkten is
// not updated here and shows the change after LoadAdressAkten.
int SaveAdressAkte(int64_t adrID, int64_t folderID) {
    if (adrID == 0) return 0;
    const std::string name = TrimSpaces(gui::GetGadgetText(GAD_ADRESS_AKTE_NAME));
    if (name.empty()) {
        gui::MessageRequester("Hinweis", "Bitte geben Sie einen gültigen Namen ein!", gui::MB_ICONINFORMATION);
        gui::SetActiveGadget(GAD_ADRESS_AKTE_NAME);
        return 0;
    }
    // With adrID 42, a ticked box stores 0 and an empty box stores 42. This holds for an existing
    // folder too, so clearing the box turns a global folder into one of this address.
    const int64_t owner = gui::GetGadgetState(GAD_ADRESS_AKTE_GLOBAL) == 1 ? 0 : adrID;
    const bool ok = folderID != 0
                        ? DB_Update(gDB, "UPDATE Kunden_Akten SET name=?, kundenID=? WHERE ID=?;", {name, owner, folderID})
                        : DB_Update(gDB, "INSERT INTO Kunden_Akten (name, kundenID) VALUES (?, ?);", {name, owner});
    if (!ok) {
        DB_ShowError("Der Eintrag konnte nicht gespeichert werden!");
        return 0;
    }
    return 1;
}

int EditAdressAkte(int64_t adrID, int64_t folderID) {
    if (adrID == 0) return 0;
    const int parent = gui::IsWindow(WIN_ADRESSE) ? WIN_ADRESSE : -1;
    gui::OpenWindow(WIN_ADRESS_AKTE, gui::IGNORE, gui::IGNORE, 330, 125, "Neue Dokumenten-Akte",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, parent);
    gui::TextGadget(gui::ANY, 10, 12, 100, 15, "Name:");
    gui::StringGadget(GAD_ADRESS_AKTE_NAME, 150, 10, 160, 20, "");
    gui::TextGadget(gui::ANY, 10, 37, 100, 15, "Global:");
    gui::CheckBoxGadget(GAD_ADRESS_AKTE_GLOBAL, 150, 35, 160, 20, "für alle Adressen");
    gui::ButtonGadget(GAD_ADRESS_AKTE_SPEICHERN, 115, 95, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_ADRESS_AKTE_ABBRECHEN, 220, 95, 100, 25, "Abbrechen");
    // A folder found in memory replaces the title and the empty fields set above; folderID 0 keeps
    // them for a new folder.
    if (const AdressAkteData* folder = folderID > 0 ? FindAdressAkte(folderID) : nullptr) {
        gui::SetWindowTitle(WIN_ADRESS_AKTE, "Adress-Akte: " + folder->name);
        gui::SetGadgetText(GAD_ADRESS_AKTE_NAME, folder->name);
        gui::SetGadgetState(GAD_ADRESS_AKTE_GLOBAL, folder->kundenID == 0 ? 1 : 0);
    }
    gui::SetActiveGadget(GAD_ADRESS_AKTE_NAME);

    int result = 0;
    // The Speichern button and the close question share this save step. It sets result, which the
    // event handler below tests to end the loop.
    const CloseQuestion question{GAD_ADRESS_AKTE_SPEICHERN, "Die Adress-Akte", [&] {
        if (SaveAdressAkte(adrID, folderID) == 1) result = 1;
        return result == 1;
    }};
    // The handler returns true to keep the dialog open: a refused save leaves result at 0 and the
    // user can correct the input, while Abbrechen returns false with result still 0.
    RunEditWindow(WIN_ADRESS_AKTE, question, [&](int) {
        if (Clicked(GAD_ADRESS_AKTE_ABBRECHEN)) return false;
        if (Clicked(GAD_ADRESS_AKTE_SPEICHERN)) question.save();
        return result == 0;
    }, gui::MODAL_GADGETS | gui::MODAL_KEEP_PENDING);
    gui::CloseWindow(WIN_ADRESS_AKTE);
    return result;
}

int64_t ChooseAdressAkte(int64_t adrID, int64_t currentID, int parentWindow) {
    if (adrID == 0) return currentID;
    const int list = GAD_ADRESS_AKTE_CHOOSER_LIST;
    gui::OpenWindow(WIN_ADRESSE_CHOOSER, gui::IGNORE, gui::IGNORE, 370, 480, "Eine Adress-Akte auswählen ",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED | gui::WF_TOOL,
                    gui::IsWindow(parentWindow) ? parentWindow : DialogOwnerWindow());
    gui::ListIconGadget(list, 5, 5, 360, 440, "", 26, gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES);
    gui::AddGadgetColumn(list, 1, "Name", 200);
    gui::AddGadgetColumn(list, 2, "", 80);
    gui::ButtonGadget(GAD_ADRESS_AKTE_CHOOSER_UEBERNEHMEN, 160, 450, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_ADRESS_AKTE_CHOOSER_ABBRECHEN, 265, 450, 100, 25, "Abbrechen");
    bool selected = false;
    for (const AdressAkteData& folder : gAdressAkten) {
        const int row = gui::AddGadgetRow(list, -1, {"", folder.name, (folder.kundenID == 0 ? "global" : "")});
        gui::SetGadgetItemData(list, row, folder.ID);
        // Preselects the present folder; a currentID of 0 leaves no row selected.
        if (!selected && currentID > 0 && folder.ID == currentID) {
            gui::SetGadgetState(list, row);
            selected = true;
        }
    }

    const int64_t result = gui::RunListChooser({.window = WIN_ADRESSE_CHOOSER,
                                                .list = list,
                                                .takeButton = GAD_ADRESS_AKTE_CHOOSER_UEBERNEHMEN,
                                                .cancelButton = GAD_ADRESS_AKTE_CHOOSER_ABBRECHEN,
                                                .noRowHint = "Bitte wählen Sie eine Adress-Akte aus!"},
                                               currentID);
    // ChooseAdrLinkTyp opens its window under the same number, so it is released here before the
    // result goes back.
    gui::CloseWindow(WIN_ADRESSE_CHOOSER);
    return result;
}
