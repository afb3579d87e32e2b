#include "invoicing/invoicing.h"

int64_t gPeriodFrom = 0;
int64_t gPeriodTo = 0;
int gRechnungSortColumn = 0;
int gWareSortColumn = 0;

int LoadWareList() { return 0; }
int LoadRechnungList() { return 0; }
int FillWareList(int) { return 0; }
int FillRechnungList() { return 0; }
void SortWareList(int64_t, int64_t, int64_t) {}
void SortRechnungList(int64_t, int64_t, int64_t) {}
void SortAngebotList(int64_t, int64_t, int64_t) {}
int PaintRechnungTile(DashboardItemData&) { return 0; }
