#include "activities/activities.h"

int EditTermin(int64_t, int64_t, std::vector<TerminData>&) { return 0; }
