// The windows that compose several subsystems: the address window and the project window with their
// panes. The main window opens and deletes through these operations; the parts below open the windows
// through the registry of core/record_kinds.h.
#pragma once

#include <cstdint>

#include "addresses/addresses.h"
#include "core/operations.h"

#define WINDOWS_OPERATIONS(OP, FN)                                                       \
    /* Opens the address window; 0 = a new address. */                                  \
    OP(int, EditAdresse, (int64_t adrID))                                               \
    OP(int, DeleteAdresse, (int64_t adrID))                                             \
    /* Writes the record's mark back (full address right only, else quietly 0); 1 when stored. */ \
    FN(int, UpdateAdresse, (const AdresseData* record))                                 \
    /* 1 when the project was saved; 0 = a new project. */                              \
    OP(int, EditProjekt, (int64_t projID))                                              \
    OP(int, DeleteProjekt, (int64_t projID))

ORVANE_DECLARE_FUNCTIONS(WINDOWS_OPERATIONS)
