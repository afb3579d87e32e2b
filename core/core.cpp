#include "core/core.h"

#include "core/column_widths.h"
#include "core/extension_images.h"
#include "core/help.h"
#include "core/period_dialog.h"
#include "core/toolbar_config.h"
#include "core/update_check.h"

int ShowSettingsDialog() { return 0; }

ORVANE_DEFINE_OPERATIONS(CoreOperations, gCoreOps, kCoreOperations, CORE_OPERATIONS)
