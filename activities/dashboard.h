// The dashboard: its tiles, the worker control block of tile threads, the background picture and the
// state of the mouse. Its operations are in the table of activities/activities.h.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/db.h"
#include "platform/gui/gui_core.h"

struct DashboardItemData;
struct DashboardWorker;

// Double-click action of a tile, called with the tile's extra value.
using DashboardAction = void (*)(int64_t extra);
// Renders a tile; returns the number of the tile's new image (0: none).
using DashboardPainter = int (*)(DashboardItemData& tile);
// Loads a tile's data itself at a reload, called with the tile's extra value.
using DashboardDataProc = void (*)(int64_t extra);
// The values bound to the "?" of a tile's query at each reload (so that "today" moves on).
using DashboardSqlParams = DbParams (*)();
// A tile's worker, on its own thread. It sees only its control block: it never draws, walks
// gDashboardItems, uses gDB or shows a box, and asks the interface thread through
// Dashboard_RequestTileRedraw and Dashboard_RequestDeleteItem. It waits with DashboardWorker_Sleep and
// ends soon after stopRequested is set.
using DashboardThreadProc = void (*)(DashboardWorker& worker);

// One result row of a tile's query.
struct DashboardRowData {
    int32_t ID = 0;
    std::string text;
};

// What a tile worker may see: copies of its tile's values, the shown flag that the interface thread
// keeps in step with the tile, and the stop request. The worker never touches the tile record.
struct DashboardWorker {
    std::string name;
    int64_t extraValue = 0;
    int64_t interval = 0;
    int64_t startDelay = 0;
    std::atomic<bool> shown{false};
    std::atomic<bool> stopRequested{false};
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
};

// Waits ms on the program clock; returns at once, false, when the stop was requested (true otherwise).
bool DashboardWorker_Sleep(DashboardWorker& worker, int64_t ms);

struct DashboardItemData {
    std::string name;
    int64_t isSQL = 0;
    std::string sql;
    DbName column{"ID"};   // the column that names a row of an SQL tile
    int64_t colour = 0;
    int64_t flag = 0;
    std::string title;
    int64_t icon = 0;
    DashboardAction action = nullptr;
    DashboardPainter painter = nullptr;
    DashboardDataProc dataProc = nullptr;
    int image = 0;
    int32_t x = 0, y = 0;
    int32_t x2 = 0, y2 = 0;
    std::vector<DashboardRowData> rows;
    int64_t pluginFlag = 0;
    int64_t extraValue = 0;
    DashboardThreadProc threadProc = nullptr;
    std::unique_ptr<DashboardWorker> thread;   // the running worker, empty when none
    int64_t interval = 0;
    int64_t startDelay = 0;
    std::string infoText;
    int64_t isOnDashboard = 0;
    int64_t isDynmicModul = 0;
    std::string kind;
    DashboardSqlParams sqlParams = nullptr;
};

// Every tile in registration order: the drawing order, the hit order and the order of the layout file.
// A list, so that a tile keeps its address while others come and go.
extern std::list<DashboardItemData> gDashboardItems;

// The shortcut kinds.
inline constexpr const char* DASHBOARD_KIND_VORLAGE = "DASHBOARDWORDVORLAGE";
inline constexpr const char* DASHBOARD_KIND_ADRESSE = "DASHBOARDADRESSID";
inline constexpr const char* DASHBOARD_KIND_PROJEKT = "DASHBOARDPROJECTID";
inline constexpr const char* DASHBOARD_KIND_DOKUMENT = "DASHBOARDARCHIVID";
inline constexpr const char* DASHBOARD_KIND_MAIL = "DASHBOARDEMAIL";
inline constexpr const char* DASHBOARD_KIND_AUFGABE = "DASHBOARDAUFGABEID";
inline constexpr const char* DASHBOARD_KIND_ANGEBOT = "DASHBOARDANGEBOTID";

// The private drag type of a row of the module chooser.
inline constexpr int DASHBOARD_DRAG_TYPE = 1;
// Posted to WIN_MAIN when a worker asked for a tile redraw or deletion; the main loop hands it to
// Dashboard_HandleRequests.
inline constexpr int EVENT_DASHBOARD_REQUEST = gui::EVENT_FIRST_CUSTOM + 1800;

// The tile under the mouse when the dashboard's popup was opened, "" for none.
extern std::string gDashboardMenuItem;
// That tile itself (nullptr for none), so that "Modul entfernen" takes only that one.
extern const DashboardItemData* gDashboardMenuTile;
// The loaded background picture (0 = none), its drawing offset and the canvas size it was last
// scaled for.
extern int gDashboardBGImageNr;
extern int gDashboardBGOffsetX;
extern int gDashboardBGOffsetY;
extern int gDashboardBGCanvasWidth;
extern int gDashboardBGCanvasHeight;
// The grab offset of the dragged tile (gDashboardDragIndex in activities.h).
extern int32_t gDashboardGrabX;
extern int32_t gDashboardGrabY;

// The size the dashboard picture is scaled to for a canvas: it fills the canvas plus 50 px on every
// side in the direction that is short by more, and keeps its aspect ratio in the other.
struct PictureSize {
    int64_t width = 0;
    int64_t height = 0;
};
PictureSize DashboardPictureCoverSize(int64_t canvasWidth, int64_t canvasHeight, int64_t pictureWidth,
                                      int64_t pictureHeight);

// The layout file's text for the tiles, and the path it is kept at.
std::string Dashboard_LayoutXml();
std::string Dashboard_LayoutFile();
