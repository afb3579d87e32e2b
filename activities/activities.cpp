#include "activities/activities.h"

std::vector<TableLabelData> gVerlaufLinkTables;
int64_t gCalendarDate = 0;
int gCalendarView = 0;
int gDashboardDragIndex = 0;
int gAufgabeSortColumn = 0;

int ActionAssignment_Init() { return 0; }
int LoadAufgabeStatus() { return 0; }
int LoadTermine(int64_t) { return 0; }
int LoadAufgaben() { return 0; }
int FillAufgabenList() { return 0; }
int LoadVerlaufTypen() { return 0; }
void SortAufgabenList(int64_t, int64_t, int64_t) {}
