// Page switching and the layout of the main window after a size change.
#pragma once

#include <cstdint>

#include "app/app_operations.h"

// ShowPage(page) shows page (a page container or GAD_DASHBOARD) in place of gCurrentPage; nothing when
// it is shown already. An open search window is emptied first so that the old page's list is complete
// again.
// Lays the module bar, the dashboard, its background picture and every page out for the inner size
// of WIN_MAIN. Bound to the window's size event.
int ResizeMainWindow();

// The size the dashboard picture is scaled to so that it covers a canvas with 50 px to spare on
// every side (the side that is short of the target by more decides).
struct PictureSize {
    int64_t width = 0;
    int64_t height = 0;
};
PictureSize DashboardPictureCoverSize(int64_t canvasWidth, int64_t canvasHeight, int64_t pictureWidth,
                                      int64_t pictureHeight);
