#include "core/popup_table.h"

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
    for (const PopupAction& action : table.actions) {
        switch (action.kind) {
        case PopupAction::ITEM: gui::MenuItem(action.item, action.label, ExistingImage(action.image)); break;
        case PopupAction::SEPARATOR: gui::MenuBar(); break;
        case PopupAction::SUBMENU: gui::OpenSubMenu(action.label); break;
        case PopupAction::SUBMENU_END: gui::CloseSubMenu(); break;
        }
    }
}

const PopupAction* FindPopupAction(const PopupTable& table, int item) {
    for (const PopupAction& action : table.actions)
        if (action.kind == PopupAction::ITEM && action.item == item) return &action;
    return nullptr;
}

void EnablePopupActions(const PopupTable& table, bool hasRow) {
    for (const PopupAction& action : table.actions)
        if (action.kind == PopupAction::ITEM && action.needsRow) gui::DisableMenuItem(table.popup, action.item, !hasRow);
}

bool RunPopupAction(const PopupTable& table, int item, int64_t row) {
    const PopupAction* action = FindPopupAction(table, item);
    if (!action) return false;
    if (action->needsRow && row < 0) return true;
    if (action->handler) action->handler(row);
    return true;
}
