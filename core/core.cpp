/*
 * Expands the CORE_OPERATIONS list into the core's one table of operations.
 */
#include "core/core.h"

#include "core/column_widths.h"
#include "core/extension_images.h"
#include "core/help.h"
#include "core/period_dialog.h"
#include "core/update_check.h"

ORVANE_DEFINE_OPERATIONS(CoreOperations, gCoreOps, kCoreOperations, CORE_OPERATIONS)
