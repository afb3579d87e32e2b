// Tile painters: every tile is a dark rounded face of 36 px height with one or two lines of white text.
#include <algorithm>
#include <cstdint>
#include <string>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "core/helpers.h"
#include "core/numbers/resources.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"

namespace {

constexpr int kTileHeight = 36;
// Also the width used when the texts cannot be measured.
constexpr int kMinTileWidth = 120;

// Names the text that decides a tile's width; the result never falls below kMinTileWidth.
enum class WidthRule {
    FirstPlus8,             // one line only
    SecondPlus8,            // the count tiles: the name may be cut
    LargerPlus8,            // letter templates
    NamePlus8OrFirst,       // the other shortcuts
};

// Needs a started drawing. Measuring and painting both call it, so the widths fit the text that is
// later drawn, even when FONT_8 is missing and the font stays unchanged.
void UseTileFont() {
    if (gui::IsFont(FONT_8)) gui::DrawingFont(FONT_8);
}

// The texts' drawn widths in FONT_8, measured on a small scratch image; false when it cannot be drawn on.
bool MeasureTexts(const std::string& first, const std::string& second, int& firstWidth, int& secondWidth) {
    // The tile's image needs its width at creation, before anything can be drawn on it, so the
    // texts are measured on another image first.
    const int scratch = gui::CreateImage(gui::ANY, 100, 20, 24);
    if (scratch == 0) return false;
    const bool drawn = gui::StartDrawing(gui::ImageOutput(scratch));
    if (drawn) {
        UseTileFont();
        firstWidth = gui::TextWidth(first);
        secondWidth = second.empty() ? 0 : gui::TextWidth(second);
        gui::StopDrawing();
    }
    // Reached whether or not drawing started, so the scratch image is freed in both cases.
    gui::FreeImage(scratch);
    return drawn;
}

int TileWidth(const std::string& first, const std::string& second, WidthRule rule) {
    int firstWidth = 0, secondWidth = 0;
    int measured = kMinTileWidth;
    if (MeasureTexts(first, second, firstWidth, secondWidth)) {
        switch (rule) {
        case WidthRule::FirstPlus8: measured = firstWidth + 8; break;
        case WidthRule::SecondPlus8: measured = secondWidth + 8; break;
        case WidthRule::LargerPlus8: measured = std::max(secondWidth, firstWidth) + 8; break;
        // With a name 150 px and a caption 155 px wide this gives max(158, 155) = 158, where
        // LargerPlus8 gives 163.
        case WidthRule::NamePlus8OrFirst: measured = std::max(secondWidth + 8, firstWidth); break;
        }
    }
    return std::max(measured, kMinTileWidth);
}

// Returns a new image that the caller must free; Dashboard_RenderTiles stores it in the tile and
// frees it before the next rendering. 0 means that no image could be made.
int PaintTile(const std::string& first, const std::string& second, bool hasSecond, WidthRule rule) {
    const int width = TileWidth(first, hasSecond ? second : std::string(), rule);
    const int image = gui::CreateImage(gui::ANY, width, kTileHeight, 32);
    if (image == 0) return 0;
    if (!gui::StartDrawing(gui::ImageOutput(image))) return image;
    gIsDrawing = 1;
    gui::DrawingMode(gui::DM_ALPHA_BLEND | gui::DM_TRANSPARENT);
    UseTileFont();
    // The opaque white lies under a black of alpha 200, which leaves about 255 - 200 = 55 in each
    // colour channel: a dark grey, not black.
    gui::Box(0, 0, width, kTileHeight, gui::RGBA(255, 255, 255, 255));
    gui::RoundBox(0, 0, width, kTileHeight, 2, 2, gui::RGBA(0, 0, 0, 200));
    gui::DrawText(4, 0, first, gui::RGBA(255, 255, 255, 255));
    // Decided by the flag and not by the text, so a shortcut with an empty name still gets its
    // dividing line.
    if (hasSecond) {
        gui::LineXY(4, 14, width - 4, 14, gui::RGBA(255, 255, 255, 200));
        gui::DrawText(4, 18, second, gui::RGBA(255, 255, 255, 255));
    }
    gui::StopDrawing();
    gIsDrawing = 0;
    return image;
}

// The day of the rendering: a tile painted before midnight keeps the old date until it is rendered
// again.
std::string TodayText() { return clk::FormatDate("%dd.%mm.%yyyy", clk::Now()); }

int PaintShortcut(const char* caption, const DashboardItemData& tile) {
    return PaintTile(caption, tile.name, true, WidthRule::NamePlus8OrFirst);
}

}  // namespace

int Dashboard_PaintSchreibenTile(DashboardItemData&) {
    return PaintTile("Schreiben aus Vorlage verfassen", "", false, WidthRule::FirstPlus8);
}

// Counts the rows already in the tile and runs no query, so the data must be loaded before
// rendering. After a failed query the tile reads 0.
int PaintTermineTile(DashboardItemData& tile) {
    return PaintTile(tile.name, TodayText() + " - " + std::to_string(tile.rows.size()) + " Termin(e)", true,
                     WidthRule::SecondPlus8);
}

int PaintAufgabenTile(DashboardItemData& tile) {
    return PaintTile(tile.name, TodayText() + " - " + std::to_string(tile.rows.size()) + " Aufgabe(n)", true,
                     WidthRule::SecondPlus8);
}

// The caption is fixed and may be wider than the name, so the 8 px are added to whichever is
// larger.
int Dashboard_PaintVorlageShortcut(DashboardItemData& tile) {
    return PaintTile("Schreiben aus Vorlage", tile.name, true, WidthRule::LargerPlus8);
}
// The shortcut painters from here on differ only in their caption. Each keeps the signature of
// DashboardPainter so that it can be stored in a tile.
int Dashboard_PaintAdresseShortcut(DashboardItemData& tile) { return PaintShortcut("Adresse", tile); }
int Dashboard_PaintProjektShortcut(DashboardItemData& tile) { return PaintShortcut("Projekt", tile); }
int Dashboard_PaintDokumentShortcut(DashboardItemData& tile) { return PaintShortcut("Archiveintrag", tile); }
int Dashboard_PaintMailShortcut(DashboardItemData& tile) { return PaintShortcut("E-Mail senden", tile); }
int Dashboard_PaintAufgabeShortcut(DashboardItemData& tile) { return PaintShortcut("Aufgabe", tile); }
int Dashboard_PaintAngebotShortcut(DashboardItemData& tile) { return PaintShortcut("Angebot", tile); }
