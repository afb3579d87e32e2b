// The appointment window's own operations, and the time choices it shares with the task window.
#pragma once

#include <cstdint>
#include <string>

// Clears the combo and adds the 48 half-hour texts "00:00" ... "23:30" (item data hh * 100 + mm);
// selects the first item equal to the text, none when the text is empty or not among them.
int FillTimeCombo(int gadget, const std::string& timeText);
// hhmm as the text of a time choice, "09:30" for 930; "" for values that are no time of day.
std::string TimeChoiceText(int64_t hhmm);
// hh * 100 + mm of the selected time choice, -1 while none is selected.
int64_t GetTimeChoice(int gadget);

// Read the open appointment window. SaveTermin: terminID 0 inserts a new appointment. DeleteTermin
// asks first; the history of the delete stands or falls with the row. Both 1 when done.
int SaveTermin(int64_t terminID);
int DeleteTermin(int64_t terminID);
