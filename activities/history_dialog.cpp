#include "activities/activities.h"

int EditVerlauf(int64_t, int64_t, int64_t, int64_t) { return 0; }
