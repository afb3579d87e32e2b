/*
 * Writes nothing and returns 0 on every call.
 */
#include "core/sample_data.h"

int CreateSampleData() { return 0; }
