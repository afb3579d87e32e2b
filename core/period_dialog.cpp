/*
 * Shows a small modal window with two date fields and hands the chosen period back through the
 * caller's from and to. The dates are converted for the fields on opening and converted back by
 * FieldDate on accepting. Both variables are written only after all checks have passed; cancelling
 * leaves them unchanged, and the result is 0 either way.
 */
#include "core/period_dialog.h"

#include <cstdint>

#include "core/helpers.h"
#include "core/int_date.h"
#include "core/numbers/gadgets_period.h"
#include "core/numbers/windows.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/gui/gui_modal.h"

namespace {

void OpenPeriodWindow(int64_t from, int64_t to) {
    const int parent = DialogOwnerWindow();
    // A negative parent means there is no owner window to centre on, so the screen is used.
    const unsigned centring = parent >= 0 ? gui::WF_WINDOW_CENTERED : gui::WF_SCREEN_CENTERED;
    gui::OpenWindow(WIN_PERIOD, 0, 0, 240, 100, "Zeitraum auswählen",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | centring, parent);
    gui::TextGadget(gui::ANY, 10, 10, 100, 15, "von:");
    gui::DateGadget(GAD_PERIOD_VON, 10, 25, 100, 20, "%dd.%mm.%yyyy", mIntDate_ToDate(from));
    gui::TextGadget(gui::ANY, 110, 25, 20, 15, "-", gui::TXT_CENTER);
    gui::TextGadget(gui::ANY, 130, 10, 100, 15, "bis:");
    gui::DateGadget(GAD_PERIOD_BIS, 130, 25, 100, 20, "%dd.%mm.%yyyy", mIntDate_ToDate(to));
    CreateSeparator(gui::ANY, 10, 55, 220, 1, 0x000000);
    gui::ButtonGadget(GAD_PERIOD_UEBERNEHMEN, 10, 65, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_PERIOD_ABBRECHEN, 130, 65, 100, 25, "Abbrechen");
}

// Rebuilds the date from year, month and day alone, so a time of day in the field's value cannot
// affect the comparison of the two ends.
int64_t FieldDate(int gadget) {
    const int64_t value = gui::GetGadgetState(gadget);
    return mIntDate_Make(clk::Year(value), clk::Month(value), clk::Day(value));
}

}  // namespace

int SelectPeriodDialog(int64_t& from, int64_t& to) {
    OpenPeriodWindow(from, to);
    {
        bool open = true;
        gui::RunModalWindow(WIN_PERIOD, [&](int) {
            if (gui::EventGadget() == GAD_PERIOD_ABBRECHEN) {
                open = false;
            } else if (gui::EventGadget() == GAD_PERIOD_UEBERNEHMEN) {
                // A refused field keeps the dialog open; the second is not checked until the first
                // passes.
                if (gui::RefuseTypedDate(GAD_PERIOD_VON, "von") || gui::RefuseTypedDate(GAD_PERIOD_BIS, "bis"))
                    return true;
                // Held in locals until the order is checked. The same day in both fields is
                // accepted as a period; an end one day before the start is refused.
                const int64_t newFrom = FieldDate(GAD_PERIOD_VON);
                const int64_t newTo = FieldDate(GAD_PERIOD_BIS);
                // A reversed period would select no invoice at all; let the user correct it here.
                if (newTo < newFrom) {
                    gui::MessageRequester("Hinweis", "Das Ende des Zeitraums liegt vor seinem Beginn!",
                                          gui::MB_OK | gui::MB_ICONINFORMATION);
                    return true;
                }
                from = newFrom;
                to = newTo;
                open = false;
            }
            return open;
        }, gui::MODAL_GADGETS | gui::MODAL_KEEP_PENDING);
    }
    gui::CloseWindow(WIN_PERIOD);
    return 0;
}
