// Brings the in-memory master data and the main lists back in line with the database.
#pragma once

#include <vector>
#include "app/app_operations.h"

struct ReloadStep {
    const char* name;   // the loader or filler the step calls
    int (*run)();
};

// The steps of ReloadAllData in their fixed order: every loader finds the tables it depends on
// already loaded, and every record list is loaded before any list is filled.
const std::vector<ReloadStep>& ReloadSteps();

// ReloadAllData (app_operations.h) runs every step once, in order, whatever a step reports (each loader
// shows its own failures), and returns 0.
