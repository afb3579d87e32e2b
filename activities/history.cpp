#include "activities/activities.h"

std::vector<VerlaufData> gVerlaufList;
std::vector<VerlaufLinkData> gVerlaufLinkList;

int AddVerlauf(int64_t, int64_t, int64_t, const std::string&, const std::vector<VerlaufLinkData>&, int64_t) { return 0; }
int LoadVerlauf(int64_t, int64_t) { return 0; }
int FillVerlaufList(int) { return 0; }
int FillVerlaufTypCombo(int) { return 0; }
VerlaufData* FindVerlauf(int64_t) { return nullptr; }
int ToggleVerlaufMark(int64_t, int64_t) { return 0; }
int DeleteVerlauf(int64_t, int64_t) { return 0; }
