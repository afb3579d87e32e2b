// The dashboard: the types of its tiles. Its operations are in the table of activities/activities.h.
#pragma once

#include <cstdint>
#include <string>

struct DashboardItemData;

// Double-click action of a tile, called with the tile's extra value.
using DashboardAction = void (*)(int64_t extra);
// Renders a tile; returns the number of the tile's new image.
using DashboardPainter = int (*)(DashboardItemData& tile);

// The tile under the mouse when the dashboard's popup was opened, "" for none.
extern std::string gDashboardMenuItem;
// The loaded background picture (0 = none) and the canvas size it was last scaled for.
extern int gDashboardBGImageNr;
extern int gDashboardBGCanvasWidth;
extern int gDashboardBGCanvasHeight;
