// Projects: the in-memory project list, the project states and the project list of the main window.
#pragma once

#include <cstdint>
#include <vector>

#include "core/helpers.h"   // IdTextEntry

constexpr int64_t PROJEKT_STATUS_IN_BEARBEITUNG = 1;
constexpr int64_t PROJEKT_STATUS_KONZEPTION = 2;
constexpr int64_t PROJEKT_STATUS_ABSCHLUSS = 3;
constexpr int64_t PROJEKT_STATUS_BEENDET = 4;

// The four project states, set by the start-up.
extern std::vector<IdTextEntry> gProjektStatusList;
extern int gProjektSortColumn;

// Filled in when the project module lands.
int LoadProjektTypen();
// 1 when loaded, 0 after a failed query. Filled in when the project module lands.
int LoadProjekte();
// Filled in when the project module lands.
int FillProjektList();
// Header sort callback of the project list. Filled in when the project module lands.
void SortProjektList(int64_t gadget, int64_t column, int64_t direction);

// ---------------------------------------------------------------- calls of the main window's dispatch
// Placeholders: each is filled in when the project module lands.
#include <string>

struct ProjektData {
    int64_t ID = 0;
    std::string name;
};
inline std::vector<ProjektData> gProjektList;

// 1 when the project was saved; 0 = a new project.
inline int EditProjekt(int64_t projID) { return 0; }
inline int DeleteProjekt(int64_t projID) { return 0; }
// text already in lower case; 1 when it was empty.
inline int FilterProjektList(const std::string& text) { return 0; }
