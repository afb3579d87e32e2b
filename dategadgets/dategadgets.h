// The date and time gadgets: 64-bit dates, the month calendar, the date picker and the time gadget.
// They stand on the toolkit layer alone.
#pragma once

#include "dategadgets/calendar.h"
#include "dategadgets/date64.h"
#include "dategadgets/datepicker.h"
#include "dategadgets/timegadget.h"
