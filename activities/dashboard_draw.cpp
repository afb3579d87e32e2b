// Dashboard data and drawing: the tiles' queries, their images, the canvas and the background picture.
#include <cstdint>
#include <string>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "core/settings.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"

int gDashboardBGImageNr = 0;
int gDashboardBGOffsetX = 0;
int gDashboardBGOffsetY = 0;
// Kept from the loading of the picture. OnMouseMove divides by both sizes and leaves the offsets
// alone while either is 0.
int gDashboardBGCanvasWidth = 0;
int gDashboardBGCanvasHeight = 0;

namespace {

// Replaces the tile's rows with a fresh query result; the parameters are computed anew on each
// call.
void LoadTileRows(DashboardItemData& tile) {
    tile.rows.clear();
    const DbParams params = tile.sqlParams ? tile.sqlParams() : DbParams{};
    DbRows rows(gDB, tile.sql, params);
    while (rows.Next()) tile.rows.push_back({static_cast<int32_t>(rows.Int("ID")), rows.Text(tile.column)});
    if (rows.Failed()) {
        // A query can fail after some rows have arrived. They are dropped so that a painter does
        // not show a partial count.
        tile.rows.clear();
        DB_ShowError("Die Daten für das Dashboard [" + tile.name + "] konnte nicht geladen werden!");
    }
}

}  // namespace

PictureSize DashboardPictureCoverSize(int64_t canvasWidth, int64_t canvasHeight, int64_t pictureWidth,
                                      int64_t pictureHeight) {
    // Both sizes are used as divisors below. The 0 x 0 result tells Dashboard_LoadBackground not
    // to resize.
    if (pictureWidth <= 0 || pictureHeight <= 0) return {};
    // A canvas of 800 x 600 gives a target of 900 x 700. The extra 100 px equal the range of the
    // offsets in OnMouseMove.
    const int64_t targetWidth = canvasWidth + 100, targetHeight = canvasHeight + 100;
    const int64_t dw = targetWidth - pictureWidth, dh = targetHeight - pictureHeight;
    if (dw < dh) return {targetWidth, targetWidth * pictureHeight / pictureWidth};
    return {targetHeight * pictureWidth / pictureHeight, targetHeight};
}

// A tile's own data procedure takes precedence over its query; a tile with neither is left as it
// is.
int Dashboard_LoadData() {
    for (DashboardItemData& tile : gDashboardItems) {
        if (tile.dataProc) {
            // A tile with a worker fetches its data there.
            if (!tile.threadProc) tile.dataProc(tile.extraValue);
            continue;
        }
        if (tile.isSQL == 1 && !tile.sql.empty()) LoadTileRows(tile);
    }
    return 0;
}

int Dashboard_RenderTiles(const std::string& name) {
    for (DashboardItemData& tile : gDashboardItems) {
        if (!name.empty() && tile.name != name) continue;
        // The tile owns its image, so the old one is freed before the painter makes another. The 0
        // stays if there is no painter, and then the tile is neither drawn nor hit.
        if (tile.image != 0) {
            if (gui::IsImage(tile.image)) gui::FreeImage(tile.image);
            tile.image = 0;
        }
        if (tile.painter) tile.image = tile.painter(tile);
    }
    return 0;
}

// With 0 it loads, renders and paints, in that order because painters count the loaded rows. Any
// other value paints the existing images only.
int Dashboard_Redraw(int noReload) {
    if (noReload == 0) {
        Dashboard_LoadData();
        Dashboard_RenderTiles("");
    }
    if (!gui::IsGadget(GAD_DASHBOARD) || !gui::StartDrawing(gui::CanvasOutput(GAD_DASHBOARD))) return 0;
    gIsDrawing = 1;
    const int W = gui::OutputWidth(), H = gui::OutputHeight();
    gui::DrawingMode(gui::DM_DEFAULT);
    if (gDashboardBGImageNr != 0 && gui::IsImage(gDashboardBGImageNr))
        gui::DrawImage(gDashboardBGImageNr, gDashboardBGOffsetX, gDashboardBGOffsetY);
    else
        gui::Box(0, 0, W, H, gui::RGB(255, 255, 255));
    // Painted before the tiles, so that they cover the logo where they overlap.
    if (gui::IsImage(IMG_DASHBOARD_LOGO)) {
        gui::DrawingMode(gui::DM_ALPHA_BLEND);
        gui::DrawAlphaImage(IMG_DASHBOARD_LOGO, W - 320, H - 155);
        gui::DrawingMode(gui::DM_DEFAULT);
    }
    for (DashboardItemData& tile : gDashboardItems) {
        if (tile.image == 0 || tile.isOnDashboard != 1 || !gui::IsImage(tile.image)) continue;
        gui::DrawImage(tile.image, tile.x, tile.y);
        // TileAt relies on these corners, so a moved or newly rendered tile can be hit at its new
        // place only after this pass.
        tile.x2 = tile.x + gui::ImageWidth(tile.image);
        tile.y2 = tile.y + gui::ImageHeight(tile.image);
    }
    gui::StopDrawing();
    gIsDrawing = 0;
    return 0;
}

int Dashboard_LoadBackground() {
    if (gDashboardBGImage.empty()) return 0;
    gDashboardBGImageNr = gui::LoadImage(gui::ANY, gDashboardBGImage);
    // A failed load leaves the number at 0, and Dashboard_Redraw then fills the canvas with white.
    if (gDashboardBGImageNr == 0) return 0;
    gDashboardBGCanvasWidth = gui::GadgetWidth(GAD_DASHBOARD);
    gDashboardBGCanvasHeight = gui::GadgetHeight(GAD_DASHBOARD);
    const PictureSize size =
        DashboardPictureCoverSize(gDashboardBGCanvasWidth, gDashboardBGCanvasHeight,
                                  gui::ImageWidth(gDashboardBGImageNr), gui::ImageHeight(gDashboardBGImageNr));
    if (size.width <= 0 || size.height <= 0) return 0;
    // These starting offsets last until OnMouseMove computes others from the mouse position.
    gDashboardBGOffsetX = static_cast<int>((gDashboardBGCanvasWidth + 100) / 2 - size.width / 2);
    gDashboardBGOffsetY = static_cast<int>((gDashboardBGCanvasHeight + 100) / 2 - size.height / 2);
    gui::ResizeImage(gDashboardBGImageNr, static_cast<int>(size.width), static_cast<int>(size.height), true);
    return 0;
}
