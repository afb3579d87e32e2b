/*
 * Lists the appointments of the dashboard tile "Termine" in a window of their own and opens one on
 * a double click. ShowOffeneTermine collects the row IDs from the tile, and RunOffeneTermineWindow
 * loads each appointment fresh, fills the list and runs the modal loop. When an appointment was
 * changed, the window closes and the dashboard is redrawn, so the next opening starts from current
 * data.
 */
#include "activities/offene_termine.h"

#include <string>

#include "activities/activities.h"
#include "addresses/addresses.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_offene_termine.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/gui/gui_modal.h"

namespace {

// The row IDs of the first tile "Termine"; false when there is no such tile.
bool TermineTileRows(std::vector<int64_t>& ids) {
    ids.clear();
    for (const DashboardItemData& tile : gDashboardItems) {
        if (tile.name != "Termine") continue;
        for (const DashboardRowData& row : tile.rows) ids.push_back(row.ID);
        // Stops at the first match. A tile without rows also gives true, so the window then opens
        // with an empty list instead of an error.
        return true;
    }
    return false;
}

void OpenOffeneTermineWindow() {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_CHOOSER, gui::IGNORE, gui::IGNORE, 600, 340, "offene Termine",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_SIZE_GADGET | gui::WF_WINDOW_CENTERED, parent);
    gui::ListIconGadget(GAD_OFFENE_TERMINE_LIST, 5, 5, 590, 300, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_OFFENE_TERMINE_LIST, 1, "Betreff", 130);
    gui::AddGadgetColumn(GAD_OFFENE_TERMINE_LIST, 2, "Datum", 170);
    gui::AddGadgetColumn(GAD_OFFENE_TERMINE_LIST, 3, "Adresse", 120);
    gui::AddGadgetColumn(GAD_OFFENE_TERMINE_LIST, 4, "Projekt", 120);
    gui::ButtonGadget(GAD_OFFENE_TERMINE_SCHLIESSEN, 495, 310, 100, 25, "Schließen");
}

}  // namespace

// Changes the passed list: missing names are looked up and kept in it, so a second fill with the
// same list needs no new lookup for names already found.
int FillOffeneTermineList(int gadget, std::vector<TerminData>& list) {
    gui::ClearGadgetItems(gadget);
    for (TerminData& termin : list) {
        if (termin.kundenID > 0 && termin.adrName.empty())
            termin.adrName = GetAdresseText(termin.kundenID, ADRESSE_TEXT_ANREDE_NAME);
        if (termin.projID > 0 && termin.projName.empty()) termin.projName = GetProjektText(termin.projID, 0);
        const int row = gui::AddGadgetRow(gadget, -1, {"", termin.betreff, termin.periodText, termin.adrName,
                                                       termin.projName});
        // The item data carries the appointment ID that the double click passes to EditTermin.
        gui::SetGadgetItemData(gadget, row, termin.ID);
    }
    return 0;
}

// Keeps the margins of the first layout: at 600 by 340 this gives a list of 590 by 300 and the
// button at 495, 310, the same numbers as in OpenOffeneTermineWindow.
void ResizeOffeneTermineWindow() {
    const int width = gui::WindowWidth(WIN_CHOOSER);
    const int height = gui::WindowHeight(WIN_CHOOSER);
    gui::ResizeGadget(GAD_OFFENE_TERMINE_LIST, gui::IGNORE, gui::IGNORE, width - 10, height - 40);
    gui::ResizeGadget(GAD_OFFENE_TERMINE_SCHLIESSEN, width - 105, height - 30, gui::IGNORE, gui::IGNORE);
}

// Returns 1 when EditTermin reported a change, which tells the caller to redraw.
int RunOffeneTermineWindow(const std::vector<int64_t>& terminIDs) {
    std::vector<TerminData> termine;
    for (const int64_t id : terminIDs) {
        TerminData termin;
        termin.ID = id;
        LoadTermin(termin);
        // A loaded appointment always has a period text; without one its row is gone (or unreadable).
        if (!termin.periodText.empty()) termine.push_back(termin);
    }
    OpenOffeneTermineWindow();
    FillOffeneTermineList(GAD_OFFENE_TERMINE_LIST, termine);
    // Bound only after the gadgets exist, since the handler resizes them.
    gui::BindEvent(gui::EVENT_SIZE_WINDOW, ResizeOffeneTermineWindow, WIN_CHOOSER);
    int reload = 0;
    {
        bool close = false;
        gui::RunModalWindow(WIN_CHOOSER, [&](int) {
            if (gui::EventGadget() == GAD_OFFENE_TERMINE_SCHLIESSEN && gui::EventType() == gui::ET_LEFT_CLICK) {
                close = true;
            } else if (gui::EventGadget() == GAD_OFFENE_TERMINE_LIST &&
                       gui::EventType() == gui::ET_LEFT_DOUBLE_CLICK) {
                const int64_t row = gui::GetGadgetState(GAD_OFFENE_TERMINE_LIST);
                // A double click beside the rows gives a negative row and opens nothing.
                if (row >= 0 &&
                    EditTermin(gui::GetGadgetItemData(GAD_OFFENE_TERMINE_LIST, static_cast<int>(row)), 0, termine) == 1) {
                    reload = 1;
                    // The loaded list is out of date after a change, so the window closes instead
                    // of refreshing it.
                    close = true;
                }
            }
            return !close;
        }, gui::MODAL_GADGETS | gui::MODAL_KEEP_PENDING);
    }
    // Released before the window goes, so the handler can't run on closed gadgets.
    gui::UnbindEvent(gui::EVENT_SIZE_WINDOW, WIN_CHOOSER);
    gui::CloseWindow(WIN_CHOOSER);
    return reload;
}

// The argument is not used; the appointments come from the tile alone.
void ShowOffeneTermine(int64_t) {
    std::vector<int64_t> ids;
    if (!TermineTileRows(ids)) {
        gui::MessageRequester("Fehler", "Die Instanz der Termine konnte nicht initialisiert werden!", gui::MB_ICONERROR);
        return;
    }
    // Without a change the dashboard is left as it is.
    if (RunOffeneTermineWindow(ids) == 1) Dashboard_Redraw(0);
}
