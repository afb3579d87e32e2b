// Projects: the in-memory project list, the project states and the project list of the main window.
// The operations other parts call (LoadProjekte, GetProjektText, ChooseProjekt ...) are in the table
// of addresses/addresses.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/helpers.h"   // IdTextEntry

constexpr int64_t PROJEKT_STATUS_IN_BEARBEITUNG = 1;
constexpr int64_t PROJEKT_STATUS_KONZEPTION = 2;
constexpr int64_t PROJEKT_STATUS_ABSCHLUSS = 3;
constexpr int64_t PROJEKT_STATUS_BEENDET = 4;

// The four project states, set by the start-up.
extern std::vector<IdTextEntry> gProjektStatusList;
// The column the project list was last sorted by (1 at start-up); the letter group rows follow it.
extern int gProjektSortColumn;

// One row of Projekte; the fields in column order, then the display values of the list.
struct ProjektData {
    int64_t ID = 0;
    std::string name;
    int64_t proj_typ = 0;     // 0 = no type
    int64_t start_date = 0;   // yyyymmdd, 0 = none
    int64_t end_date = 0;     // yyyymmdd, 0 = none
    int64_t status = 0;       // PROJEKT_STATUS_*
    std::string beschreibung{};
    int64_t hidden = 0;       // 1 = left out of the main list by the search
    std::string typeName{};     // sort keys, named by FillProjektList
    std::string statusName{};
    int64_t sortRank = 0;
};
// Every project, in the order of the last sort (after loading: the query's name order).
extern std::vector<ProjektData> gProjektList;
// 1 once LoadProjekte has run, also when its query failed. The display texts and the choosers load
// the list only while it is 0, so an empty table or a broken database costs one query and one box,
// not one per caller row.
extern int gProjekteLoaded;

// Stable sort of project records by column 1 name, 2 typeName, 3 statusName (folding only A to Z),
// 4 start_date; direction 1 descending. Returns false for any other column (nothing changes).
bool SortProjektRecords(std::vector<ProjektData>& list, int column, int direction);
