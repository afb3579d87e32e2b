#include "addresses/projects.h"

std::vector<IdTextEntry> gProjektStatusList;
int gProjektSortColumn = 0;

int LoadProjektTypen() { return 0; }
int LoadProjekte() { return 0; }
int FillProjektList() { return 0; }
void SortProjektList(int64_t, int64_t, int64_t) {}
