// A window's popup as one table of actions, defined by the layer that owns the window: the items in
// order with their number, label and image, the separators and submenus, whether an item acts on the
// selected row, and its handler. Start-up and the tests build the popup from the same table; the
// window's event handling runs the chosen item through it, so an item never waits in a case list.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Runs an item: the row is the selected row's item data (-1: none), data the item's own value (a
// mark's ID, an attachment's position).
using PopupHandler = void (*)(int64_t row, int64_t data);

struct PopupAction {
    enum Kind : int { ITEM, SEPARATOR, SUBMENU, SUBMENU_END };
    Kind kind = ITEM;
    int item = 0;                           // the MENU_ number (ITEM)
    std::string label;                      // ITEM and SUBMENU
    int image = 0;                          // 0 or an image that is not loaded: none
    bool needsRow = false;                  // greyed, and not run, without a selected row
    // nullptr only in the tables of the main window's lists, whose handlers are app's
    // (app/menu_dispatch.cpp).
    PopupHandler handler = nullptr;
    int64_t data = 0;
};

struct PopupTable {
    int popup = 0;                          // the POPUP_ number
    std::vector<PopupAction> actions;
};

inline PopupAction PopupItem(int item, std::string label, PopupHandler handler, bool needsRow = false,
                             int image = 0, int64_t data = 0) {
    return {PopupAction::ITEM, item, std::move(label), image, needsRow, handler, data};
}
inline PopupAction PopupSeparator() { return {PopupAction::SEPARATOR, 0, {}, 0, false, nullptr, 0}; }
inline PopupAction PopupSubMenu(std::string label) { return {PopupAction::SUBMENU, 0, std::move(label), 0, false, nullptr, 0}; }
inline PopupAction PopupSubMenuEnd() { return {PopupAction::SUBMENU_END, 0, {}, 0, false, nullptr, 0}; }

// Creates the popup (anew when it exists) with the table's entries in order.
void BuildPopup(const PopupTable& table);
// The action of the item in the table, nullptr when the item is none of the table's.
const PopupAction* FindPopupAction(const PopupTable& table, int item);
// Greys the items that need a row when there is none (hasRow false), enables them otherwise.
void EnablePopupActions(const PopupTable& table, bool hasRow);

// "popup 11 item 52 \"Rechnung bearbeiten\"", as a missing handler is reported.
std::string PopupItemName(const PopupTable& table, const PopupAction& action);
// The items of the tables that have no handler of their own, named; empty when every item has one.
std::vector<std::string> UnhandledPopupItems(const std::vector<const PopupTable*>& tables);
// Runs a handler; a missing one (nullptr) names the item on stderr and aborts.
void CallPopupHandler(const PopupTable& table, const PopupAction& action, PopupHandler handler, int64_t row);

// Runs the item's handler with the row: true when the item is the table's, even when it needed a row
// that was not there (hasRow false).
bool RunPopupAction(const PopupTable& table, int item, int64_t row, bool hasRow);
inline bool RunPopupAction(const PopupTable& table, int item, int64_t row) {
    return RunPopupAction(table, item, row, row >= 0);
}
