#include "activities/activities.h"

std::string gDashboardMenuItem;
int gDashboardBGImageNr = 0;
int gDashboardBGCanvasWidth = 0;
int gDashboardBGCanvasHeight = 0;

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
void Dashboard_OnSchreibenClick(int64_t) {}
int Dashboard_OnCanvasEvent() { return 0; }
int Dashboard_ChooseModule() { return 0; }
int Dashboard_RemoveModule(const std::string&) { return 0; }
int Dashboard_PinAdresse(int64_t) { return 0; }
int Dashboard_PinProjekt(int64_t) { return 0; }
int Dashboard_PinAufgabe(int64_t) { return 0; }
int Dashboard_PinDokument(int64_t) { return 0; }
int Dashboard_PinVorlage(int64_t) { return 0; }
int Dashboard_PinAngebot(int64_t) { return 0; }
int Dashboard_PinMail(int64_t) { return 0; }
int Dashboard_SaveLayout() { return 0; }
int Dashboard_KillThreads() { return 0; }
