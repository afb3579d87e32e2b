// What the task list and the task window share besides the operations of activities/activities.h.
#pragma once

#include <cstdint>
#include <string>

// Reads the open task window and writes the task (0 = a new one), then the mark on its address.
// 1 when the task was stored.
int SaveAufgabe(int64_t aufgabeID);

// "hh:mm" of a time hhmm, padded to four digits first (930 gives 09:30, 0 gives 00:00).
std::string AufgabeTimeText(int64_t hhmm);
