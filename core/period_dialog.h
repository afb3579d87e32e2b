// The period dialog "Zeitraum auswählen": two date fields, from and to, each a yyyymmdd integer.
#pragma once

#include "core/core.h"   // SelectPeriodDialog
