// The actions that are registered by name (named_procedures.h). The names, including their
// spelling, are what the dashboard tiles and the layout files look up. Each switches the main window
// to a page and marks its module-bar entry without the refresh a click on the entry would do.
#pragma once

#include <cstdint>


// The calendar page, drawn anew. The argument is ignored.
void RunTime_Swtich2Calendar(int64_t extra);
// Double click on a mail tile: the mail page with the unread mails of the account extra.
void RunTime_IMAP_DASHBOARD_Clicked(int64_t extra);
// The invoice page as it is. The argument is ignored.
void RunTime_Swtich2Rechnung(int64_t extra);
// The task page as it is. The argument is ignored.
void RunTime_Switch2Tasks(int64_t extra);
