// The window "offene Termine": the appointments the dashboard tile "Termine" counts, each opened in the
// appointment window by a double click. ShowOffeneTermine itself is in the table of activities.h.
#pragma once

#include <cstdint>
#include <vector>

#include "activities/termine.h"

// Runs the window for these appointments in this order; one whose row is gone is left out.
// 1 when an appointment was saved or deleted in it, so that the dashboard is to be reloaded.
int RunOffeneTermineWindow(const std::vector<int64_t>& terminIDs);
// Fills the window's list from the records; their adrName and projName are filled where empty.
int FillOffeneTermineList(int gadget, std::vector<TerminData>& list);
// Size handler of the window: the list follows the window, the button stays at its lower right.
void ResizeOffeneTermineWindow();
