// The popups of the addresses windows, one table each (core/popup_table.h). Start-up builds them once;
// the windows show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/popup_table.h"

const PopupTable& ProjektListPopup();   // POPUP_PROJEKT_LIST

// One mark type in the submenu "Markierungen" of the address list's popup.
struct MarkMenuItem {
    int item = 0;        // from AssignMarkierungMenuItems
    std::string name;
    int image = 0;       // the mark's icon; 0 or a missing image: none
    int64_t markID = 0;  // the item's data in the table
};
// Item numbers for mark types in list order: MENU_MARKIERUNG_ENTFERNEN + ID for IDs 1 to 1999, the
// lowest number of MENU_MARKIERUNG_FIRST..MENU_MARKIERUNG_LAST that is not taken for any other ID.
// 0 for a mark that finds no free number (it cannot be listed).
std::vector<int> AssignMarkierungMenuItems(const std::vector<int64_t>& markIds);
bool IsMarkierungMenuItem(int item);
// (Re)builds POPUP_ADRESSE_LIST with one item per mark (items numbered 0 are left out), in order.
// AdressListPopup is the table it was last built from (without marks before the first build).
void BuildAdressListPopupMenu(const std::vector<MarkMenuItem>& marks);
const PopupTable& AdressListPopup();
