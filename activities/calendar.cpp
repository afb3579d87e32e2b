#include "activities/activities.h"

int64_t gCalendarDate = 0;
int gCalendarView = 0;
int64_t gCalendarSelectedDate = 0;
std::vector<TerminData> gTerminList;

int LoadTermine(int64_t) { return 0; }
int LoadTermineByAdresseProjekt(int64_t, int64_t, int64_t, int64_t, std::vector<TerminData>&) { return 0; }
int LoadTermin(TerminData&) { return 0; }
TerminData* FindTermin(int64_t, std::vector<TerminData>&) { return nullptr; }
int OnTerminCanvasEvent() { return 0; }
int DrawTerminMonth(int) { return 0; }
int ShowTerminListView() { return 0; }
