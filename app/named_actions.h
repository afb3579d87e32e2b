// The actions that are registered by name (named_procedures.h). The names, including their
// spelling, are what the dashboard tiles and the layout files look up.
#pragma once

#include <cstdint>

// Shows the calendar page; the page switch is added with the main window.
void RunTime_Swtich2Calendar(int64_t extra);
// Click on a mail account tile; filled in with the mail page.
void RunTime_IMAP_DASHBOARD_Clicked(int64_t extra);
// Shows the invoice page; the page switch is added with the main window.
void RunTime_Swtich2Rechnung(int64_t extra);
// Shows the task page; the page switch is added with the main window.
void RunTime_Switch2Tasks(int64_t extra);
