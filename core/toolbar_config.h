// The module-bar layout file "menubar.dat": order and visibility of the entries.
#pragma once

#include "core/core.h"   // EditToolbarEntries

// Reads "menubar.dat". Filled in when the module-bar layout module lands.
int LoadToolbarConfig();
// Reorders and hides the toolbar's entries as the file says. Filled in when the module-bar layout module lands.
int ApplyToolbarConfig(int toolbar);
