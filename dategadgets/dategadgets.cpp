/*
 * Builds a constant table of the operations' addresses and a writable copy of it.
 */
#include "dategadgets/dategadgets.h"

#define DATEGADGETS_OPERATION_ADDRESS(ret, name, params) &::name,
constexpr DateGadgetsOperations kDateGadgetsOperations{DATEGADGETS_OPERATIONS(DATEGADGETS_OPERATION_ADDRESS)};
#undef DATEGADGETS_OPERATION_ADDRESS
DateGadgetsOperations gDateGadgetsOps = kDateGadgetsOperations;
