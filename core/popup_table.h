// A window's popup as one table of actions, defined by the layer that owns the window: the items in
// order with their number, label and image, the separators and submenus, whether an item acts on the
// selected row, and its handler. Start-up and the tests build the popup from the same table; the
// window's one handler runs the item through it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct PopupAction {
    enum Kind : int { ITEM, SEPARATOR, SUBMENU, SUBMENU_END };
    Kind kind = ITEM;
    int item = 0;                           // the MENU_ number (ITEM)
    std::string label;                      // ITEM and SUBMENU
    int image = 0;                          // 0 or an image that is not loaded: none
    bool needsRow = false;                  // greyed, and not run, without a selected row
    // Runs with the selected row's item data (-1: none). nullptr: the window's event handling runs
    // the item by its number (the main window's lists: app/menu_dispatch.cpp).
    void (*handler)(int64_t row) = nullptr;
};

struct PopupTable {
    int popup = 0;                          // the POPUP_ number
    std::vector<PopupAction> actions;
};

inline PopupAction PopupItem(int item, std::string label, void (*handler)(int64_t), bool needsRow = false,
                             int image = 0) {
    return {PopupAction::ITEM, item, std::move(label), image, needsRow, handler};
}
inline PopupAction PopupSeparator() { return {PopupAction::SEPARATOR, 0, {}, 0, false, nullptr}; }
inline PopupAction PopupSubMenu(std::string label) { return {PopupAction::SUBMENU, 0, std::move(label), 0, false, nullptr}; }
inline PopupAction PopupSubMenuEnd() { return {PopupAction::SUBMENU_END, 0, {}, 0, false, nullptr}; }

// Creates the popup (anew when it exists) with the table's entries in order.
void BuildPopup(const PopupTable& table);
// The action of the item in the table, nullptr when the item is none of the table's.
const PopupAction* FindPopupAction(const PopupTable& table, int item);
// Greys the items that need a row when there is none (hasRow false), enables them otherwise.
void EnablePopupActions(const PopupTable& table, bool hasRow);
// Runs the item's handler with the row (a row below 0: none selected): true when the item is the
// table's, even when it needed a row that was not there.
bool RunPopupAction(const PopupTable& table, int item, int64_t row);
