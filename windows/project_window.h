// The project window's save and the reload that the project delete runs afterwards. EditProjekt and
// DeleteProjekt are operations of windows/windows.h.
#pragma once

#include <cstdint>

// Stores the fields of the open project window (projID 0: a new project) with the full project
// right; 1 when stored.
int SaveProjekt(int64_t projID);

