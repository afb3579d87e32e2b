/*
 * Turns a table of actions into a popup menu and later runs the chosen entry from the same table.
 * BuildPopup creates the menu, EnablePopupActions greys entries to suit the selection, and
 * RunPopupAction looks the chosen number up and calls its handler. The menu has to be built before
 * its items can be greyed. UnhandledPopupItems lists the items whose own handler is missing, which
 * CallPopupHandler would answer with an abort.
 */
#include "core/popup_table.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_menu.h"

namespace {

// An image number that names no loaded image would be reported by the toolkit layer; an item whose
// icon could not be loaded (a mark's, an attachment's) is simply listed without one.
int ExistingImage(int image) { return image > 0 && gui::IsImage(image) ? image : 0; }

}  // namespace

void BuildPopup(const PopupTable& table) {
    if (gui::IsMenu(table.popup)) gui::FreeMenu(table.popup);
    gui::CreatePopupMenu(table.popup);
    // The calls below name no menu: each adds to the popup just created, at the submenu level open
    // at that moment. A SUBMENU without its SUBMENU_END would take in the entries after it.
    for (const PopupAction& action : table.actions) {
        switch (action.kind) {
        case PopupAction::ITEM: gui::MenuItem(action.item, action.label, ExistingImage(action.image)); break;
        case PopupAction::SEPARATOR: gui::MenuBar(); break;
        case PopupAction::SUBMENU: gui::OpenSubMenu(action.label); break;
        case PopupAction::SUBMENU_END: gui::CloseSubMenu(); break;
        }
    }
}

// The first match wins, so a number used twice reaches the earlier entry. The result points into
// table.actions and holds only while that vector is unchanged.
const PopupAction* FindPopupAction(const PopupTable& table, int item) {
    for (const PopupAction& action : table.actions)
        if (action.kind == PopupAction::ITEM && action.item == item) return &action;
    return nullptr;
}

void EnablePopupActions(const PopupTable& table, bool hasRow) {
    for (const PopupAction& action : table.actions)
        if (action.kind == PopupAction::ITEM && action.needsRow) gui::DisableMenuItem(table.popup, action.item, !hasRow);
}

std::string PopupItemName(const PopupTable& table, const PopupAction& action) {
    return "popup " + std::to_string(table.popup) + " item " + std::to_string(action.item) + " \"" + action.label + "\"";
}

std::vector<std::string> UnhandledPopupItems(const std::vector<const PopupTable*>& tables) {
    std::vector<std::string> names;
    for (const PopupTable* table : tables)
        for (const PopupAction& action : table->actions)
            if (action.kind == PopupAction::ITEM && !action.handler) names.push_back(PopupItemName(*table, action));
    return names;
}

void CallPopupHandler(const PopupTable& table, const PopupAction& action, PopupHandler handler, int64_t row) {
    if (!handler) {
        std::fprintf(stderr, "ORVANE: %s has no handler\n", PopupItemName(table, action).c_str());
        std::abort();
    }
    handler(row, action.data);
}

bool RunPopupAction(const PopupTable& table, int item, int64_t row, bool hasRow) {
    const PopupAction* action = FindPopupAction(table, item);
    if (!action) return false;
    // Without a row, an item that needs one is still claimed: its handler is skipped, yet the
    // result is true.
    if (!action->needsRow || hasRow) CallPopupHandler(table, *action, action->handler, row);
    return true;
}
