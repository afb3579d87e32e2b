#include "activities/dashboard.h"

int Dashboard_LoadBackground() { return 0; }
int Dashboard_AddSqlItem(const std::string&, const std::string&, int, int64_t) { return 0; }
int Dashboard_AddItem(const std::string&, int64_t) { return 0; }
int Dashboard_SetItemTitle(const std::string&, const std::string&) { return 0; }
int Dashboard_SetItemIcon(const std::string&, int) { return 0; }
int Dashboard_SetItemColor(const std::string&, int64_t) { return 0; }
int Dashboard_SetItemAction(const std::string&, DashboardAction) { return 0; }
int Dashboard_SetItemPainter(const std::string&, DashboardPainter) { return 0; }
int Dashboard_LoadLayout() { return 0; }
int Dashboard_Redraw(int) { return 0; }
int PaintAufgabenTile(DashboardItemData&) { return 0; }
int PaintTermineTile(DashboardItemData&) { return 0; }
int Dashboard_PaintSchreibenTile(DashboardItemData&) { return 0; }
void ShowOffeneTermine(int64_t) {}
void Dashboard_OnSchreibenClick(int64_t) {}
