// The dashboard: its tiles, their layout file and the drawing of the dashboard canvas.
#pragma once

#include <cstdint>
#include <string>

struct DashboardItemData;
// Double-click action of a tile, called with the tile's extra value.
using DashboardAction = void (*)(int64_t extra);
// Renders a tile; returns the number of the tile's new image.
using DashboardPainter = int (*)(DashboardItemData& tile);

// Everything below is filled in when the dashboard module lands.
int Dashboard_LoadBackground();
int Dashboard_AddSqlItem(const std::string& name, const std::string& sql, int column, int64_t flag);
int Dashboard_AddItem(const std::string& name, int64_t flag);
int Dashboard_SetItemTitle(const std::string& name, const std::string& title);
int Dashboard_SetItemIcon(const std::string& name, int image);
int Dashboard_SetItemColor(const std::string& name, int64_t colour);
int Dashboard_SetItemAction(const std::string& name, DashboardAction action);
int Dashboard_SetItemPainter(const std::string& name, DashboardPainter painter);
int Dashboard_LoadLayout();
int Dashboard_Redraw(int noReload);

int PaintAufgabenTile(DashboardItemData& tile);
int PaintTermineTile(DashboardItemData& tile);
int Dashboard_PaintSchreibenTile(DashboardItemData& tile);
// Click action of the tile "Termine": the window of the open appointments.
void ShowOffeneTermine(int64_t extra);
// Click action of the tile "Schreiben verfassen".
void Dashboard_OnSchreibenClick(int64_t extra);

// ---------------------------------------------------------------- calls of the main window's dispatch
// Placeholders: each is filled in when the dashboard module lands.

// The tile under the mouse when the dashboard's popup was opened, "" for none.
inline std::string gDashboardMenuItem;

inline int Dashboard_OnCanvasEvent() { return 0; }
inline int Dashboard_ChooseModule() { return 0; }
inline int Dashboard_RemoveModule(const std::string& tileName) { return 0; }
inline int Dashboard_PinAdresse(int64_t adrID) { return 0; }
inline int Dashboard_PinProjekt(int64_t projID) { return 0; }
inline int Dashboard_PinAufgabe(int64_t aufgabeID) { return 0; }
inline int Dashboard_PinDokument(int64_t docID) { return 0; }
inline int Dashboard_PinVorlage(int64_t docID) { return 0; }
inline int Dashboard_PinAngebot(int64_t angebotID) { return 0; }

// ---------------------------------------------------------------- calls of page switching and the shutdown
// Placeholders: each is filled in when the dashboard module lands.

// The loaded background picture (0 = none) and the canvas size it was last scaled for.
inline int gDashboardBGImageNr = 0;
inline int gDashboardBGCanvasWidth = 0;
inline int gDashboardBGCanvasHeight = 0;
// Writes "dashboard.xml" from the tiles.
inline int Dashboard_SaveLayout() { return 0; }
// Stops every tile thread that still runs and joins it.
inline int Dashboard_KillThreads() { return 0; }
