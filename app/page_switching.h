// Page switching and the layout of the main window after a size change.
#pragma once

#include <cstdint>

#include "activities/dashboard.h"   // DashboardPictureCoverSize, used by the size handler
#include "app/app_operations.h"

// ShowPage(page) shows page (a page container or GAD_DASHBOARD) in place of gCurrentPage; nothing when
// it is shown already. An open search window is emptied first so that the old page's list is complete
// again.
// Lays the module bar, the dashboard, its background picture and every page out for the inner size
// of WIN_MAIN. Bound to the window's size event.
int ResizeMainWindow();
