// The period of the invoice page: which dates the outgoing and incoming invoice lists and the
// income-surplus report take, from the selected entry of the period combo.
#pragma once

#include <cstdint>

// Item data of the period combo's entries.
constexpr int64_t PERIOD_ALLE = 0;
constexpr int64_t PERIOD_LETZTER_MONAT = 1;
constexpr int64_t PERIOD_LETZTE_3_MONATE = 2;
constexpr int64_t PERIOD_LETZTE_6_MONATE = 3;
constexpr int64_t PERIOD_LETZTE_12_MONATE = 4;
constexpr int64_t PERIOD_BENUTZERDEFINIERT = -1;

// Inclusive bounds as yyyymmdd; 0 means no bound on that side.
struct InvoicePeriod {
    int64_t from = 0;
    int64_t to = 0;
};

// Months step back with the day cut to the month reached; twelve months are one year back (29.02. gives
// 28.02.). The relative entries have no upper bound, so dates after today are in.
InvoicePeriod InvoicePeriodFor(int64_t entry, int64_t today, int64_t customFrom, int64_t customTo);
// The item data of the combo's selected entry; the first entry when the combo is missing or empty.
int64_t SelectedInvoicePeriodEntry();
// The period of the selected entry, today from the program clock, the custom bounds gPeriodFrom/To.
InvoicePeriod CurrentInvoicePeriod();
// Today as yyyymmdd from the program clock.
int64_t TodayIntDate();
