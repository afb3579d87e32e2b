// The popups of the letters windows, one table each (core/popup_table.h). Start-up builds them once;
// the windows show them.
#pragma once

#include "core/popup_table.h"

const PopupTable& WordVorlagenPopup();   // POPUP_WORD_VORLAGEN
// The table designer's (table_designer.cpp, border_editor.cpp).
const PopupTable& TablePlaceholdersPopup();   // POPUP_TABLE_PLACEHOLDERS
const PopupTable& TableFramesPopup();   // POPUP_TABLE_FRAMES
