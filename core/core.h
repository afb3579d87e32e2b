// The services of the core that the main window's dispatch and loop call, in one table.
#pragma once

#include <cstdint>
#include <string>

#include "core/operations.h"

#define CORE_OPERATIONS(OP, FN)                                                                         \
    /* "Zeitraum auswählen": writes both dates (yyyymmdd) only when accepted (period_dialog.h). */       \
    OP(int, SelectPeriodDialog, (int64_t& from, int64_t& to))                                           \
    /* Opens the manual of that row of the help list (help.h). */                                       \
    OP(int, Help_OpenEntry, (int index))                                                                \
    /* The image of a file extension (without the dot), 0 when none (extension_images.h). */            \
    OP(int, GetExtensionImage, (const std::string& extension))                                          \
    /* Thread body of the update check; the argument is not used (update_check.h). */                   \
    OP(void, CheckForUpdate, (int unused))                                                              \
    /* Offers the version the check found, on the interface thread (update_check.h). */                 \
    OP(void, OfferUpdate, ())                                                                           \
    /* Replaces "columnwidth.dat" whole with the lists' current widths; a failed write is silent and    \
       leaves the previous file as it was (column_widths.h). */                                         \
    OP(int, SaveColumnWidths, ())

ORVANE_DECLARE_FUNCTIONS(CORE_OPERATIONS)
