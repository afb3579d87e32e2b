/*
 * All three calls do nothing and return 0, whatever the argument.
 */
#include "core/toolbar_config.h"

int LoadToolbarConfig() { return 0; }
int ApplyToolbarConfig(int) { return 0; }
int EditToolbarEntries(int) { return 0; }
