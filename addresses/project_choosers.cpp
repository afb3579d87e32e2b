// The project choosers "Ein Projekt auswählen" and "Projekte auswählen" (window 7, one at a time).
#include <algorithm>
#include <list>
#include <string>

#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_projects.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"

namespace {

constexpr int kList = GAD_PROJEKT_CHOOSER_LIST;

// Opens the chooser with one row per project, hidden ones included, in the main list's order.
void OpenChooser(const std::string& title, bool checkboxes) {
    // The projects are loaded here only if nothing has loaded them yet, so the chooser also works
    // before the project list was ever opened.
    if (!gProjekteLoaded) LoadProjekte();
    // The owner is determined before the chooser opens, while the chooser itself cannot yet be the
    // answer.
    const int owner = DialogOwnerWindow();
    gui::OpenWindow(WIN_PROJEKT_CHOOSER, gui::IGNORE, gui::IGNORE, 310, 480, title,
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL | gui::WF_SCREEN_CENTERED, owner);
    unsigned flags = gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION;
    if (checkboxes) flags |= gui::LI_CHECKBOXES;
    gui::ListIconGadget(kList, 5, 5, 300, 440, "", 26, flags);
    gui::AddGadgetColumn(kList, 1, "Name", 245);
    gui::ButtonGadget(GAD_PROJEKT_CHOOSER_OK, 100, 450, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_PROJEKT_CHOOSER_CANCEL, 205, 450, 100, 25, "Abbrechen");
    int colour = 0;
    for (const ProjektData& p : gProjektList) {
        const int row = gui::AddGadgetRow(kList, -1, {"", p.name});
        // The project ID is stored with the row; both choosers read their result from it and not
        // from the name, which need not be unique.
        gui::SetGadgetItemData(kList, row, p.ID);
        gui::SetGadgetItemColor(kList, row, gui::COLOR_BACK, gRowColors[colour]);
        colour = 1 - colour;
    }
}

// Tests the event being handled at the moment, so it is meaningful only inside a window's event
// handler.
bool LeftClickOn(int gadget) {
    return gui::EventGadget() == gadget && gui::EventType() == gui::ET_LEFT_CLICK;
}

}  // namespace

// Returns the chosen project's ID, or currentID when nothing was taken. A caller therefore cannot
// tell a cancelled dialog from choosing the same project again. The second parameter is ignored.
int64_t ChooseProjekt(int64_t currentID, int) {
    OpenChooser("Ein Projekt auswählen", false);
    // A currentID without a matching row leaves the list without a preselection.
    if (currentID > 0) {
        const int rows = gui::CountGadgetItems(kList);
        for (int row = 0; row < rows; ++row) {
            if (gui::GetGadgetItemData(kList, row) == currentID) {
                gui::SetGadgetState(kList, row);
                break;
            }
        }
    }
    int64_t result = currentID;
    gui::SetActiveGadget(kList);
    // The handler returns false to end the dialog and true to keep it open.
    gui::RunModalWindow(WIN_PROJEKT_CHOOSER, [&](int) {
        // The state is the index of the selected row, negative when there is none. Row 0 is a
        // valid choice, hence the tests for >= 0.
        const int64_t selected = gui::GetGadgetState(kList);
        if (LeftClickOn(GAD_PROJEKT_CHOOSER_CANCEL)) return false;
        if (LeftClickOn(GAD_PROJEKT_CHOOSER_OK)) {
            if (selected >= 0) {
                result = gui::GetGadgetItemData(kList, static_cast<int>(selected));
                return false;
            }
            gui::MessageRequester("Hinweis", "Bitte wählen Sie ein Projekt aus!", gui::MB_OK | gui::MB_ICONINFORMATION);
        } else if (gui::EventGadget() == kList && gui::EventType() == gui::ET_LEFT_DOUBLE_CLICK && selected >= 0) {
            // A double click beside the rows selects none and takes nothing, without a hint.
            result = gui::GetGadgetItemData(kList, static_cast<int>(selected));
            return false;
        }
        return true;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    gui::CloseWindow(WIN_PROJEKT_CHOOSER);
    return result;
}

// Returns 1 when a selection was taken, otherwise 0 with ids unchanged. The new list is gathered
// from the rows, so it follows their order and holds only IDs that have a row: with rows 3, 7, 9
// and ids {7, 3}, ticking 9 as well gives {3, 7, 9}.
int ChooseProjekte(std::list<int64_t>& ids) {
    OpenChooser("Projekte auswählen", true);
    // The row count can be taken once, because the list does not change while the dialog runs.
    const int rows = gui::CountGadgetItems(kList);
    for (int row = 0; row < rows; ++row)
        if (std::find(ids.begin(), ids.end(), gui::GetGadgetItemData(kList, row)) != ids.end())
            gui::SetGadgetItemState(kList, row, gui::ITEM_CHECKED);
    int result = 0;
    gui::SetActiveGadget(kList);
    gui::RunModalWindow(WIN_PROJEKT_CHOOSER, [&](int) {
        if (LeftClickOn(GAD_PROJEKT_CHOOSER_CANCEL)) return false;
        if (!LeftClickOn(GAD_PROJEKT_CHOOSER_OK)) return true;
        // The ticks go into a separate list first, so that a refused selection leaves the caller's
        // ids untouched.
        std::list<int64_t> ticked;
        for (int row = 0; row < rows; ++row)
            if (gui::GetGadgetItemState(kList, row) & gui::ITEM_CHECKED)
                ticked.push_back(gui::GetGadgetItemData(kList, row));
        // At least one tick is required, so this dialog cannot be used to clear a selection.
        if (ticked.empty()) {
            gui::MessageRequester("Hinweis", "Bitte wählen Sie mindestens ein Projekt aus!",
                                  gui::MB_OK | gui::MB_ICONINFORMATION);
            return true;
        }
        ids = std::move(ticked);
        result = 1;
        return false;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    gui::CloseWindow(WIN_PROJEKT_CHOOSER);
    return result;
}
