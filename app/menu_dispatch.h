// Menu events of the main window: an item of one of its popups runs through the popup's table (the
// tables are the layers' below; the handlers of the main window's lists are here), with the
// record's ID taken from the selected row of that list; letters get their presets here. The calls
// into other subsystems go through gDispatch, so that tests can see which operation runs with which
// arguments. DispatchMainMenuEvent is in app_operations.h.
#pragma once

#include "app/app_operations.h"

#include <string>
#include <vector>

#include "core/popup_table.h"

// A handler that the main window gives to an item of a lower layer's popup table.
struct PopupBinding {
    const PopupTable& (*table)();
    int item;
    PopupHandler handler;
};

// The main window's handlers of its lists' popups (kBindings).
const std::vector<PopupBinding>& MainPopupBindings();
// What the tables and the bindings leave unbound, named: every item without a handler of its own or
// a binding, and every binding whose item is none of its table's.
std::vector<std::string> PopupBindingFaults(const std::vector<const PopupTable*>& tables,
                                            const std::vector<PopupBinding>& bindings);
// PopupBindingFaults of every popup (app/popup_menus.h) with MainPopupBindings; start-up refuses to
// run while there is one.
std::vector<std::string> PopupItemsWithoutHandler();
