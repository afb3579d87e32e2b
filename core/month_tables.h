// Month lengths of the two integer-date modules, entries 1 to 12 (February 28: the modules add the
// leap day themselves; entry 0 is never used).
#pragma once

inline constexpr int mISODate_MonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
inline constexpr int mIntDate_MonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
