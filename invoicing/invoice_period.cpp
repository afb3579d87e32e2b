/*
 * Turns the period combo's selection into date bounds for the invoice page. CurrentInvoicePeriod
 * joins the selected entry, today and the custom bounds, while InvoicePeriodFor computes from its
 * arguments alone and so gives the same result for the same input.
 */
#include "invoicing/invoice_period.h"

#include "core/int_date.h"
#include "core/numbers/main_window.h"
#include "invoicing/invoicing.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_gadgets.h"

InvoicePeriod InvoicePeriodFor(int64_t entry, int64_t today, int64_t customFrom, int64_t customTo) {
    switch (entry) {
    // For today 20240531, three months back gives 20240229.
    case PERIOD_LETZTER_MONAT: return {mIntDate_Add(today, INTDATE_UNIT_MONTH, -1), 0};
    case PERIOD_LETZTE_3_MONATE: return {mIntDate_Add(today, INTDATE_UNIT_MONTH, -3), 0};
    case PERIOD_LETZTE_6_MONATE: return {mIntDate_Add(today, INTDATE_UNIT_MONTH, -6), 0};
    case PERIOD_LETZTE_12_MONATE: return {mIntDate_Add(today, INTDATE_UNIT_YEAR, -1), 0};
    case PERIOD_BENUTZERDEFINIERT: return {customFrom, customTo};
    // PERIOD_ALLE and unknown entries end here, without bounds.
    default: return {};
    }
}

int64_t SelectedInvoicePeriodEntry() {
    const int combo = GAD_RECHNUNG_PERIOD;
    if (!gui::IsGadget(combo)) return PERIOD_LETZTER_MONAT;
    const int64_t selected = gui::GetGadgetState(combo);
    // An index outside the list must not reach GetGadgetItemData.
    if (selected < 0 || selected >= gui::CountGadgetItems(combo)) return PERIOD_LETZTER_MONAT;
    return gui::GetGadgetItemData(combo, static_cast<int>(selected));
}

int64_t TodayIntDate() {
    const int64_t now = clk::Now();
    return mIntDate_Make(clk::Year(now), clk::Month(now), clk::Day(now));
}

InvoicePeriod CurrentInvoicePeriod() {
    return InvoicePeriodFor(SelectedInvoicePeriodEntry(), TodayIntDate(), gPeriodFrom, gPeriodTo);
}
