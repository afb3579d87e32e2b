// The popup menus, built once at start-up from the tables of the layers that own their windows, and
// kept; windows only enable or disable items and show them. The address list's popup is rebuilt
// whenever the mark types are loaded (addresses/popups.h), the mail attachment popup each time it is
// shown (mail/popups.h).
#pragma once

#include <vector>

#include "core/popup_table.h"

// Builds every popup menu in start-up order (14, 1, 2, 15, 3 to 11, 23, 12, 13, 16 to 19, 21, 22,
// 24 to 27); the address list's popup without mark items. Needs the embedded images loaded first.
void BuildPopupMenus();
// Every popup's table in start-up order; the address list's and the attachments' as last built.
std::vector<const PopupTable*> AllPopupTables();
// The module bar's popup.
const PopupTable& ModuleBarPopup();
