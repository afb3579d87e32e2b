#include "activities/activities.h"

std::vector<TableLabelData> gVerlaufLinkTables;
int64_t gCalendarDate = 0;
int gCalendarView = 0;
int gDashboardDragIndex = 0;
int gAufgabeSortColumn = 0;
std::vector<TerminData> gTerminList;

int ActionAssignment_Init() { return 0; }
int LoadAufgabeStatus() { return 0; }
int LoadTermine(int64_t) { return 0; }
int LoadAufgaben() { return 0; }
int FillAufgabenList() { return 0; }
int LoadVerlaufTypen() { return 0; }
void SortAufgabenList(int64_t, int64_t, int64_t) {}
int OnTerminCanvasEvent() { return 0; }
int DrawTerminMonth(int) { return 0; }
int EditTermin(int64_t, int64_t, std::vector<TerminData>&) { return 0; }
int ShowTerminListView() { return 0; }
int EditAufgabe(int64_t, int64_t, int64_t) { return 0; }
int DeleteAufgabe(int64_t) { return 0; }
int FilterAufgabenList(const std::string&) { return 0; }

ORVANE_DEFINE_OPERATIONS(ActivitiesOperations, gActivitiesOps, kActivitiesOperations, ACTIVITIES_OPERATIONS)
