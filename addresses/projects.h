// Projects: the in-memory project list and the project states. The operations of projects are in the
// table of addresses/addresses.h.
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
extern int gProjektSortColumn;

struct ProjektData {
    int64_t ID = 0;
    std::string name;
};
extern std::vector<ProjektData> gProjektList;
