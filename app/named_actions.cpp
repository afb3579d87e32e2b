#include "app/named_actions.h"

void RunTime_Swtich2Calendar(int64_t) {}
void RunTime_IMAP_DASHBOARD_Clicked(int64_t) {}
void RunTime_Swtich2Rechnung(int64_t) {}
void RunTime_Switch2Tasks(int64_t) {}
