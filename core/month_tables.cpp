/*
 * Defines two integer arrays of thirteen entries, so month numbers index directly.
 */
#include "core/month_tables.h"

int mISODate_MonthDays[13] = {};
int mIntDate_MonthDays[13] = {};
