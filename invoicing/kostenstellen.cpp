/*
 * Reads the cost centres from KST_data, shows them in combo boxes or a check list, and adds names
 * that are not yet known. All reading goes through one helper that shows the error box itself and
 * fills the caller's list only on success. The chooser loads, fills and then checks, in that
 * order, because marks can only be set on rows that already exist. It works with exact names,
 * while sorting and registering ignore case.
 */
#include "invoicing/kostenstellen.h"

#include <algorithm>

#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"

namespace {

const char* const kLoadFailed = "Die Kostenstellen konnten nicht aus der Datenbank geladen werden!\r";

// All rows of KST_data; false (after the "DB Fehler" box) when they could not be read.
bool ReadKostenstellen(std::vector<KostenstelleData>& list) {
    // Rows are gathered in a local vector, so a failure halfway leaves the caller's list as it
    // was.
    std::vector<KostenstelleData> rows;
    bool failed = !DB_Query(gDB, "SELECT ID, bezeichnung FROM KST_data;");
    if (!failed) {
        while (DB_NextRow(gDB)) rows.push_back({DB_GetInt(gDB, 0), DB_GetText(gDB, 1)});
        // An error while stepping ends the loop just like the last row does, so failure has to be
        // asked for separately, before the query is finished.
        failed = DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (failed) {
        DB_ShowError(kLoadFailed);
        return false;
    }
    list = std::move(rows);
    return true;
}

}  // namespace

int LoadKostenstelleList(std::vector<KostenstelleData>& list) {
    // Cleared here because ReadKostenstellen keeps the old content on failure. The caller then
    // gets an empty list, and 0 in either case.
    list.clear();
    if (!ReadKostenstellen(list)) return 0;
    // Names that compare equal keep the order in which the query returned them.
    std::stable_sort(list.begin(), list.end(), [](const KostenstelleData& a, const KostenstelleData& b) {
        return LessText(LowerText(a.bezeichnung), LowerText(b.bezeichnung), false);
    });
    return 0;
}

int FillKostenstelleGadget(int gadget, const std::vector<KostenstelleData>& list) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    if (gadget == GAD_RECHNUNG_KST || gadget == GAD_EINGANGSRECHNUNG_KST) {
        int item = 0;
        for (const KostenstelleData& k : list) {
            gui::AddGadgetItem(gadget, item, k.bezeichnung);
            gui::SetGadgetItemData(gadget, item++, k.ID);
        }
    } else if (gadget == GAD_KST_CHOOSER_LIST) {
        int colour = 0;
        for (const KostenstelleData& k : list) {
            // Column 0 stays empty beside the check box. The name goes into column 1, where
            // CheckKostenstelleItems and ChooseKostenstellen read it.
            const int row = gui::AddGadgetRow(gadget, -1, {"", k.bezeichnung});
            gui::SetGadgetItemData(gadget, row, k.ID);
            gui::SetGadgetItemColor(gadget, row, gui::COLOR_BACK, gRowColors[colour]);
            colour = 1 - colour;
        }
    }
    return 0;
}

bool RegisterKostenstelle(const std::string& name) {
    const std::string trimmed = TrimSpaces(name);
    // An invoice without a cost centre is no error, so a blank name counts as success.
    if (trimmed.empty()) return true;
    std::vector<KostenstelleData> known;
    // Going on after a failed read would treat every name as new and could store a duplicate.
    if (!ReadKostenstellen(known)) return false;
    // With "Lager" stored, " lager " is trimmed, matches and inserts nothing, so the first
    // spelling stays.
    const std::string lower = LowerText(trimmed);
    for (const KostenstelleData& k : known)
        if (LowerText(k.bezeichnung) == lower) return true;
    if (!DB_Update(gDB, "INSERT INTO KST_data (bezeichnung) VALUES (?);", {trimmed})) {
        DB_ShowError("Die Kostenstelle konnte nicht in der Datenbank gespeichert werden!\r");
        return false;
    }
    return true;
}

int CheckKostenstelleItems(int gadget, const std::vector<std::string>& names) {
    if (names.empty()) return 0;
    for (int row = 0; row < gui::CountGadgetItems(gadget); ++row) {
        const std::string text = gui::GetGadgetItemText(gadget, row, 1);
        if (text.empty()) continue;
        const bool listed = std::find(names.begin(), names.end(), text) != names.end();
        // Rows missing from names are unchecked as well, so older marks do not survive a non-empty
        // list.
        gui::SetGadgetItemState(gadget, row, listed ? gui::ITEM_CHECKED : 0);
    }
    return 0;
}

int ChooseKostenstellen(std::vector<std::string>& names) {
    const int parent = DialogOwnerWindow();
    if (!gui::OpenWindow(WIN_CHOOSER, gui::IGNORE, gui::IGNORE, 400, 340, "Kostenstelle(n) auswählen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED,
                         gui::IsWindow(parent) ? parent : -1))
        return 0;
    const int list = GAD_KST_CHOOSER_LIST;
    gui::ListIconGadget(list, 5, 5, 390, 300, "", 26,
                        gui::LI_CHECKBOXES | gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT |
                            gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(list, 1, "Kostenstelle", 300);
    gui::ButtonGadget(GAD_KST_CHOOSER_OK, 190, 310, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_KST_CHOOSER_CANCEL, 295, 310, 100, 25, "Abbrechen");
    gui::FlushWindowEvents();

    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(WIN_CHOOSER);
    std::vector<KostenstelleData> kostenstellen;
    LoadKostenstelleList(kostenstellen);
    FillKostenstelleGadget(list, kostenstellen);
    CheckKostenstelleItems(list, names);

    int taken = 0;
    {
        gui::RunModalWindow(WIN_CHOOSER, [&](int) {
            if (gui::EventGadget() == GAD_KST_CHOOSER_CANCEL) return false;
            if (gui::EventGadget() == GAD_KST_CHOOSER_OK) {
                // The caller's names change only on this path. Confirming with no row checked
                // therefore returns 1 with an empty list, unlike cancelling.
                names.clear();
                for (int row = 0; row < gui::CountGadgetItems(list); ++row) {
                    const std::string text = gui::GetGadgetItemText(list, row, 1);
                    // The state is a bit mask, so the check bit is tested on its own.
                    if (!text.empty() && (gui::GetGadgetItemState(list, row) & gui::ITEM_CHECKED))
                        names.push_back(text);
                }
                taken = 1;
                return false;
            }
            return true;
        });
    }
    if (gui::IsWindow(WIN_CHOOSER)) gui::CloseWindow(WIN_CHOOSER);
    return taken;
}
