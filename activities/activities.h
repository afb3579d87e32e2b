// History, appointments, tasks and the dashboard: their in-memory lists, the calendar state, the task
// list of the main window, and the operations that other parts call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "activities/dashboard.h"
#include "activities/history.h"
#include "activities/termine.h"
#include "core/operations.h"
#include "users/master_types.h"   // gAufgabeStatus, gVerlaufTypen, loaded here

// A table that history entries can be linked with: the label shown and the table's name.
struct TableLabelData {
    std::string label;
    std::string table;
};

// Set by the start-up: Adressen/Kunden, Dokumente/Dok_Archiv, Projekte/Projekte, Termine/Termine.
extern std::vector<TableLabelData> gVerlaufLinkTables;

extern int gDashboardDragIndex;     // -1 while no tile is dragged

// Everything is filled in when the history, appointment, task and dashboard modules land.
#define ACTIVITIES_OPERATIONS(OP, FN)                                                                  \
    /* The action groups of the action assignment. */                                                  \
    FN(int, ActionAssignment_Init, ())                                                                 \
    /* Resets every action's type and reads the assignments again. */                                 \
    FN(int, ActionAssignment_Load, ())                                                                 \
    /* Replaces the action's assignment (type 0: none) all or nothing; 0 for action 0 or a failure. */  \
    FN(int, ActionAssignment_Save, (int64_t aaID, int64_t verlaufTypID))                               \
    /* Fills GAD_ACTION_LIST: each group's row, then its actions. */                                   \
    FN(int, ActionAssignment_FillList, (int gadget))                                                   \
    /* The window "Aktionen zu Aktivitäten zuweisen". */                                               \
    OP(int, ActionAssignment_ShowWindow, ())                                                           \
    /* The dialog "Zuweisen"; 1 when an assignment was stored. */                                      \
    FN(int, ActionAssignment_EditAssignment, (int64_t aaID))                                           \
    /* Writes the entries assigned to ACTION_EVENT_* for the records of the action context. */         \
    FN(int, ActionAssignment_Fire, (int event))                                                        \
    FN(int, ActionAssignment_ResetContext, ())                                                         \
    /* F4 in the address window: runs the action bound to the field (gadget 0: none). */               \
    FN(int, ActionAssignment_RunFieldAction, (int gadget))                                             \
    FN(int, ActionAssignment_BindGadget, (int gadget, int64_t aaID))                                   \
    /* date: -1 for gCalendarDate. */                                                                  \
    OP(int, LoadTermine, (int64_t date))                                                               \
    /* The rows of one kind from a first day on, of an address and a project when above 0, into list. */ \
    FN(int, LoadTermineByAdresseProjekt, (int64_t kundenID, int64_t projID, int64_t firstDay, int64_t isAufgabe, \
                                          std::vector<TerminData>& list))                              \
    /* Fills the record (ID set) from its row, with dateText and periodText. */                        \
    FN(int, LoadTermin, (TerminData& termin))                                                          \
    /* The record with that ID in the list, nullptr when none. */                                       \
    FN(TerminData*, FindTermin, (int64_t terminID, std::vector<TerminData>& list))                     \
    /* The task in gAufgabenList, nullptr when none. */                                                 \
    FN(AufgabeData*, FindAufgabe, (int64_t aufgabeID))                                                 \
    /* "offen" (0), then the task states by ascending ID. */                                           \
    FN(int, FillAufgabeStatusCombo, (int gadget))                                                      \
    OP(int, LoadAufgaben, ())                                                                          \
    OP(int, FillAufgabenList, ())                                                                      \
    /* Refills gVerlaufList with the history of the address, the project or both. */                  \
    FN(int, LoadVerlauf, (int64_t adrID, int64_t projID))                                              \
    /* Fills GAD_ADRESSE_VERLAUF_LIST or GAD_PROJEKT_VERLAUF_LIST from gVerlaufList. */                \
    FN(int, FillVerlaufList, (int gadget))                                                             \
    /* GAD_VERLAUF_TYP, GAD_SCHREIBEN_VERLAUF_TYP ("Bitte auswählen ..."), GAD_ACTION_VERLAUF_TYP. */        \
    FN(int, FillVerlaufTypCombo, (int gadget))                                                         \
    /* The entry in gVerlaufList (the last with that ID), nullptr when none. */                       \
    FN(VerlaufData*, FindVerlauf, (int64_t verlaufID))                                                 \
    /* The history dialog; 1 when the entry was saved or deleted. Presets only for a new entry (0);       \
       writing needs the full right of rechtModul (the calling window's module). */                    \
    FN(int, EditVerlauf, (int64_t verlaufID, int64_t adrID, int64_t projID, int64_t rechtModul))       \
    /* Flips the highlight; needs the full right of the window's module. 1 when stored. */             \
    FN(int, ToggleVerlaufMark, (int64_t verlaufID, int64_t rechtModul))                                \
    /* Asks, then deletes the entry; needs the full right of the window's module. 1 when confirmed. */ \
    FN(int, DeleteVerlauf, (int64_t verlaufID, int64_t rechtModul))                                    \
    /* Header sort callback of the task list. */                                                       \
    FN(void, SortAufgabenList, (int64_t gadget, int64_t column, int64_t direction))                    \
    /* Handles the current event of GAD_CALENDAR. */                                                   \
    OP(int, OnTerminCanvasEvent, ())                                                                   \
    /* 1 when the week view was drawn. */                                                              \
    OP(int, DrawTerminMonth, (int canvas))                                                             \
    /* 1 when the appointment was saved or deleted; terminID 0 = new. */                               \
    OP(int, EditTermin, (int64_t terminID, int64_t presetDate, std::vector<TerminData>& list))         \
    OP(int, ShowTerminListView, ())                                                                    \
    /* 1 when the task was saved or deleted; aufgabeID 0 = new. */                                     \
    OP(int, EditAufgabe, (int64_t aufgabeID, int64_t adrID, int64_t projID))                           \
    /* 1 once the user confirmed. */                                                                   \
    OP(int, DeleteAufgabe, (int64_t aufgabeID))                                                        \
    /* text already in lower case; 1 when it was empty. */                                             \
    FN(int, FilterAufgabenList, (const std::string& text))                                             \
    /* Loads the picture of gDashboardBGImage and scales it to the canvas. */                          \
    FN(int, Dashboard_LoadBackground, ())                                                              \
    /* Registration: a tile with a query, a tile without one. Neither looks for the name. */           \
    FN(int, Dashboard_AddSqlItem, (const std::string& name, const std::string& sql, int column, int64_t flag)) \
    FN(int, Dashboard_AddItem, (const std::string& name, int64_t flag))                                \
    /* Setters: each acts on every tile of that name. */                                               \
    FN(int, Dashboard_SetItemTitle, (const std::string& name, const std::string& title))               \
    FN(int, Dashboard_SetItemIcon, (const std::string& name, int image))                               \
    FN(int, Dashboard_SetItemColor, (const std::string& name, int64_t colour))                         \
    FN(int, Dashboard_SetItemAction, (const std::string& name, DashboardAction action))                \
    FN(int, Dashboard_SetItemExtraValue, (const std::string& name, int64_t value))                     \
    FN(int, Dashboard_SetItemPainter, (const std::string& name, DashboardPainter painter))             \
    FN(int, Dashboard_SetItemDataProc, (const std::string& name, DashboardDataProc dataProc))          \
    FN(int, Dashboard_SetItemPluginFlag, (const std::string& name, int64_t pluginFlag))                \
    /* The values bound to the query's "?" at each reload. */                                          \
    FN(int, Dashboard_SetItemSqlParams, (const std::string& name, DashboardSqlParams params))          \
    FN(int, Dashboard_PlaceItem, (const std::string& name, int32_t x, int32_t y, int64_t isOnDashboard)) \
    /* Starts one worker per tile of that name when autostart is 1 and proc is set. */                 \
    FN(int, Dashboard_SetItemThread, (const std::string& name, DashboardThreadProc proc, int64_t interval, \
                                      int64_t autostart, int64_t startDelay))                          \
    /* Stops and joins the workers of every tile of that name, takes the tiles out, redraws with reload. */ \
    FN(int, Dashboard_DeleteItem, (const std::string& name))                                           \
    /* Thread-safe: a worker asks the interface thread to render its tile and redraw, or to delete it. */ \
    FN(int, Dashboard_RequestTileRedraw, (const std::string& name))                                    \
    FN(int, Dashboard_RequestDeleteItem, (const std::string& name))                                    \
    /* The interface thread's side of the requests (EVENT_DASHBOARD_REQUEST). */                       \
    OP(int, Dashboard_HandleRequests, ())                                                              \
    /* A shortcut of a record: hidden at (0, 0) until the caller places it. */                         \
    FN(int, Dashboard_AddShortcut, (const std::string& name, const std::string& kind, int64_t recordID)) \
    FN(int, Dashboard_LoadLayout, ())                                                                  \
    /* Runs the queries (or data procedures) of every tile. */                                         \
    FN(int, Dashboard_LoadData, ())                                                                    \
    /* Rebuilds the images of the tiles of that name, of every tile for "". */                         \
    FN(int, Dashboard_RenderTiles, (const std::string& name))                                          \
    /* noReload 0: data and images first. */                                                           \
    OP(int, Dashboard_Redraw, (int noReload))                                                          \
    FN(int, PaintAufgabenTile, (DashboardItemData& tile))                                              \
    FN(int, PaintTermineTile, (DashboardItemData& tile))                                               \
    FN(int, Dashboard_PaintSchreibenTile, (DashboardItemData& tile))                                   \
    FN(int, Dashboard_PaintVorlageShortcut, (DashboardItemData& tile))                                 \
    FN(int, Dashboard_PaintAdresseShortcut, (DashboardItemData& tile))                                 \
    FN(int, Dashboard_PaintProjektShortcut, (DashboardItemData& tile))                                 \
    FN(int, Dashboard_PaintDokumentShortcut, (DashboardItemData& tile))                                \
    FN(int, Dashboard_PaintMailShortcut, (DashboardItemData& tile))                                    \
    FN(int, Dashboard_PaintAufgabeShortcut, (DashboardItemData& tile))                                 \
    FN(int, Dashboard_PaintAngebotShortcut, (DashboardItemData& tile))                                 \
    /* Click action of the tile "Termine": the window of the open appointments. */                     \
    FN(void, ShowOffeneTermine, (int64_t extra))                                                       \
    OP(int, Dashboard_OnCanvasEvent, ())                                                               \
    OP(int, Dashboard_ChooseModule, ())                                                                \
    FN(int, Dashboard_FillModuleList, (int gadget))                                                    \
    /* Removes the right-clicked tile of that name (a shortcut) or hides it. */                        \
    OP(int, Dashboard_RemoveModule, (const std::string& tileName))                                     \
    OP(int, Dashboard_PinAdresse, (int64_t adrID))                                                     \
    OP(int, Dashboard_PinProjekt, (int64_t projID))                                                    \
    OP(int, Dashboard_PinAufgabe, (int64_t aufgabeID))                                                 \
    OP(int, Dashboard_PinDokument, (int64_t docID))                                                    \
    OP(int, Dashboard_PinVorlage, (int64_t docID))                                                     \
    OP(int, Dashboard_PinMail, (int64_t accountID))                                                    \
    OP(int, Dashboard_PinAngebot, (int64_t angebotID))                                                 \
    /* Writes "dashboard.xml" from the tiles. */                                                       \
    FN(int, Dashboard_SaveLayout, ())                                                                  \
    /* Stops every tile thread that still runs and joins it. */                                        \
    FN(int, Dashboard_KillThreads, ())

ORVANE_DECLARE_FUNCTIONS(ACTIVITIES_OPERATIONS)
