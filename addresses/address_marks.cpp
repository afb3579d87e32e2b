#include "addresses/addresses.h"

int MarkAdresse(int64_t, int64_t) { return 0; }
int64_t ChooseMarkierung(int64_t, int) { return -1; }
