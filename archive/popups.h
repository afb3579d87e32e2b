// The popups of the archive windows, one table each (core/popup_table.h). Start-up builds them once;
// the windows show them.
#pragma once

#include "core/popup_table.h"

const PopupTable& DmsTreePopup();   // POPUP_DMS_TREE
const PopupTable& DmsListPopup();   // POPUP_DMS_LIST
