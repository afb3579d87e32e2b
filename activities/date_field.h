// Day fields of the appointment and task windows, made, read and set only here, so that the program's
// own date picker can later take the toolkit's date gadget's place in one spot.
#pragma once

#include <cstdint>

// A day field "dd.mm.yyyy" showing today; with the check box it starts ticked.
int CreateDateField(int gadget, int x, int y, int width, int height, bool withCheckBox);
// The day as yyyymmdd; 0 while the check box is clear.
int64_t GetDateField(int gadget);
// Shows the day yyyymmdd; 0 clears the check box (a field without one then shows today).
void SetDateField(int gadget, int64_t yyyymmdd);
