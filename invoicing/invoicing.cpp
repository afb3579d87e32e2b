/*
 * Holds the period, sort-column and list-mode globals, all zero at start.
 */
#include "invoicing/invoicing.h"

int64_t gPeriodFrom = 0;
int64_t gPeriodTo = 0;
int gRechnungSortColumn = 0;
int gWareSortColumn = 0;
int gRechnungListMode = 0;


