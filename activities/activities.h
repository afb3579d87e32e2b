// History, appointments and tasks: their in-memory lists, the calendar state and the task list of
// the main window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int CALENDAR_VIEW_MONTH = 0;
constexpr int CALENDAR_VIEW_WEEK = 1;
constexpr int CALENDAR_VIEW_LIST = 2;

// A table that history entries can be linked with: the label shown and the table's name.
struct TableLabelData {
    std::string label;
    std::string table;
};

// Set by the start-up: Adressen/Kunden, Dokumente/Dok_Archiv, Projekte/Projekte, Termine/Termine.
extern std::vector<TableLabelData> gVerlaufLinkTables;
extern int64_t gCalendarDate;       // date value (clk seconds) of the day the calendar shows
extern int gCalendarView;           // CALENDAR_VIEW_*
extern int gDashboardDragIndex;     // -1 while no tile is dragged
extern int gAufgabeSortColumn;

// The action groups of the action assignment. Filled in when the history module lands.
int ActionAssignment_Init();
// The loaders and the list filler below are filled in when the appointment and task module lands.
int LoadAufgabeStatus();
// date: -1 for gCalendarDate.
int LoadTermine(int64_t date);
int LoadAufgaben();
int FillAufgabenList();
// Filled in when the history module lands.
int LoadVerlaufTypen();
// Header sort callback of the task list. Filled in when the task module lands.
void SortAufgabenList(int64_t gadget, int64_t column, int64_t direction);

// ---------------------------------------------------------------- calls of the main window's dispatch
// Placeholders: each is filled in when the appointment and task module lands.
struct TerminData {
    int64_t ID = 0;
};
// The appointments around gCalendarDate.
inline std::vector<TerminData> gTerminList;

// Handles the current event of GAD_CALENDAR.
inline int OnTerminCanvasEvent() { return 0; }
// 1 when the week view was drawn.
inline int DrawTerminMonth(int canvas) { return 0; }
// 1 when the appointment was saved or deleted; terminID 0 = new.
inline int EditTermin(int64_t terminID, int64_t presetDate, std::vector<TerminData>& list) { return 0; }
inline int ShowTerminListView() { return 0; }
// 1 when the task was saved or deleted; aufgabeID 0 = new.
inline int EditAufgabe(int64_t aufgabeID, int64_t adrID, int64_t projID) { return 0; }
// 1 once the user confirmed.
inline int DeleteAufgabe(int64_t aufgabeID) { return 0; }
// text already in lower case; 1 when it was empty.
inline int FilterAufgabenList(const std::string& text) { return 0; }
