/*
 * Makes the day fields and turns the date gadget's own value into a yyyymmdd number and back,
 * passing 0 through unconverted in both directions as the mark for no day.
 */
#include "activities/date_field.h"

#include "core/iso_date.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_gadgets.h"

int CreateDateField(int gadget, int x, int y, int width, int height, bool withCheckBox) {
    return gui::DateGadget(gadget, x, y, width, height, "%dd.%mm.%yyyy", clk::Now(),
                           withCheckBox ? gui::DATE_CHECKBOX : 0u);
}

int64_t GetDateField(int gadget) {
    const int64_t date = gui::GetGadgetState(gadget);
    return date == 0 ? 0 : mISODate_FromDate(date);
}

void SetDateField(int gadget, int64_t yyyymmdd) {
    gui::SetGadgetState(gadget, yyyymmdd > 0 ? mISODate_ToDate(yyyymmdd) : 0);
}
