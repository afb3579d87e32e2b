/*
 * Shows a modal checklist of the users in gNutzerList and hands the ticked ids back through the
 * caller's vector. ChooseNutzer reloads the users, opens the window, adds one row per user and
 * then runs the modal loop. The vector is read while the rows are filled and rewritten only when
 * "Übernehmen" is clicked, so cancelling leaves it unchanged.
 */
#include "users/user_chooser.h"

#include <algorithm>

#include "core/helpers.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "users/users.h"

namespace {

void OpenChooserWindow() {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_CHOOSER, gui::IGNORE, gui::IGNORE, 400, 300, "Benutzer auswählen",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, parent);
    gui::ListIconGadget(GAD_CHOOSER_NUTZER_LIST, 5, 5, 390, 250, "", 26,
                        gui::LI_CHECKBOXES | gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES |
                            gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_CHOOSER_NUTZER_LIST, 1, "Name", 300);
    gui::PassListReturnToWindow(GAD_CHOOSER_NUTZER_LIST);   // a double click takes nothing: Return is "Übernehmen"
    gui::ButtonGadget(GAD_CHOOSER_UEBERNEHMEN, 190, 265, 100, 25, "Übernehmen", gui::BTN_DEFAULT);
    gui::ButtonGadget(GAD_CHOOSER_ABBRECHEN, 295, 265, 100, 25, "Abbrechen");
}

}  // namespace

int ChooseNutzer(std::vector<int64_t>& userIDs) {
    LoadNutzer();
    OpenChooserWindow();
    for (const NutzerData& nutzer : gNutzerList) {
        const int row = gui::AddGadgetRow(GAD_CHOOSER_NUTZER_LIST, -1, {"", nutzer.nachname + ", " + nutzer.vorname});
        // The id travels with the row, so reading the ticks back needs no lookup by name and two
        // users of the same name stay distinct.
        gui::SetGadgetItemData(GAD_CHOOSER_NUTZER_LIST, row, nutzer.ID);
        if (std::find(userIDs.begin(), userIDs.end(), nutzer.ID) != userIDs.end())
            gui::SetGadgetItemState(GAD_CHOOSER_NUTZER_LIST, row, gui::ITEM_CHECKED);
    }
    gui::RunModalWindow(WIN_CHOOSER, [&](int) {
        if (gui::EventType() != gui::ET_LEFT_CLICK) return true;
        if (gui::EventGadget() == GAD_CHOOSER_ABBRECHEN) return false;
        if (gui::EventGadget() != GAD_CHOOSER_UEBERNEHMEN) return true;
        // The result is built from the rows alone, so an id that matched no loaded user drops out:
        // {3, 99} without a user 99 comes back as {3} if only user 3 is ticked.
        userIDs.clear();
        const int count = gui::CountGadgetItems(GAD_CHOOSER_NUTZER_LIST);
        for (int row = 0; row < count; ++row)
            if (gui::GetGadgetItemState(GAD_CHOOSER_NUTZER_LIST, row) & gui::ITEM_CHECKED)
                userIDs.push_back(gui::GetGadgetItemData(GAD_CHOOSER_NUTZER_LIST, row));
        return false;
    }, gui::MODAL_GADGETS | gui::MODAL_KEEP_PENDING);
    gui::CloseWindow(WIN_CHOOSER);
    return 0;
}
