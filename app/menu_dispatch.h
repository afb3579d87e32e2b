// Menu events of the main window: an item of one of its popups runs through the popup's table (the
// tables are the layers' below; the handlers of the main window's lists are here), with the
// record's ID taken from the selected row of that list; letters get their presets here. The calls
// into other subsystems go through gDispatch, so that tests can see which operation runs with which
// arguments. DispatchMainMenuEvent is in app_operations.h.
#pragma once

#include "app/app_operations.h"

#include <string>
#include <vector>

// The items of every popup (app/popup_menus.h) that have no handler, named; start-up refuses to run
// while there is one.
std::vector<std::string> PopupItemsWithoutHandler();
