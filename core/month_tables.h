// Month lengths of the two integer-date modules, entries 1 to 12 (February 28: the modules add the
// leap day themselves; entry 0 is never used). The program entry fills them at start.
#pragma once

extern int mISODate_MonthDays[13];
extern int mIntDate_MonthDays[13];
