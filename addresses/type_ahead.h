// Type-ahead search in the main address and project lists: the typed characters collect into a
// prefix, and the first record whose name begins with it is selected. No time-out: Enter, Escape,
// Backspace (or Ctrl+P) and mouse clicks change the prefix.
#pragma once

#include <string>

#include "addresses/addresses.h"   // TypeAheadSearch, called by the main loop for every typed character

// The typed prefix, lower case; the main loop empties it on every mouse-button-down.
extern std::string gTypeAheadBuffer;
