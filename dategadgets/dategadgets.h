// The date and time gadgets: 64-bit dates, the month calendar, the date picker and the time gadget.
// They stand on the toolkit layer alone. What the program calls of them goes through this seam.
#pragma once

#include <cstdint>

#include "dategadgets/calendar.h"
#include "dategadgets/date64.h"
#include "dategadgets/datepicker.h"
#include "dategadgets/timegadget.h"

#define DATEGADGETS_OPERATIONS(OP)                                                                 \
    /* Start-up: the button image, the hidden popup with its calendar, the caret thread. */        \
    OP(int64_t, DateEx_Init, ())                                                                   \
    /* Shutdown: the caret thread ends and is joined. */                                           \
    OP(void, Calendar_StopCaretThread, ())

#define DATEGADGETS_OPERATION_FIELD(ret, name, params) ret(*name) params;
struct DateGadgetsOperations {
    DATEGADGETS_OPERATIONS(DATEGADGETS_OPERATION_FIELD)
};
#undef DATEGADGETS_OPERATION_FIELD
extern DateGadgetsOperations gDateGadgetsOps;
extern const DateGadgetsOperations kDateGadgetsOperations;
