// Mouse on the calendar canvas (select a day, open an appointment, popup, wheel through months or
// weeks) and the appointment list shown in place of the canvas.
#include <map>
#include <string>

#include "activities/activities.h"
#include "activities/calendar.h"
#include "addresses/addresses.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "users/datenfelder.h"

namespace {

// Whether the appointment window saved or deleted, which asks for a reload.
bool EditTerminSaved(int64_t terminID, int64_t presetDay) {
    return EditTermin(terminID, presetDay, gTerminList) == 1;
}

bool OnDoubleClick(int x, int y) {
    if (const int64_t id = GetTerminAt(x, y); id > 0) return EditTerminSaved(id, 0);
    if (gCalendarView == CALENDAR_VIEW_WEEK) {
        const int64_t day = GetCalendarWeekDayAt(x);
        return day > 0 && EditTerminSaved(0, day);
    }
    const int cell = GetCalendarCellAt(x, y);
    return cell > 0 && EditTerminSaved(0, gCalendarMonthCells[cell].cellDay);
}

// "dd.mm.yyyy hh:mm" of a stored day and time.
std::string ListDateTime(int64_t day, int64_t time) {
    const std::string digits = PadLeft(std::to_string(time), 4, '0');
    return mISODate_ToText(day) + " " + LeftOf(digits, 2) + ":" + RightOf(digits, 2);
}

}  // namespace

int OnTerminCanvasEvent() {
    const int x = (int)gui::GetGadgetAttribute(GAD_CALENDAR, gui::ATTR_CANVAS_MOUSE_X);
    const int y = (int)gui::GetGadgetAttribute(GAD_CALENDAR, gui::ATTR_CANVAS_MOUSE_Y);
    const bool week = gCalendarView == CALENDAR_VIEW_WEEK;
    bool changed = false;
    switch (gui::EventType()) {
    case gui::ET_LEFT_CLICK:
        if (week) {
            const int64_t day = GetCalendarWeekDayAt(x);
            if (day >= 1 && day != gCalendarSelectedDate) {
                gCalendarSelectedDate = day;
                changed = true;
            }
        } else {
            // Outside every cell reads cell 0, whose day 0 clears the selection.
            gCalendarSelectedDate = gCalendarMonthCells[GetCalendarCellAt(x, y)].cellDay;
            changed = true;
        }
        break;
    case gui::ET_LEFT_DOUBLE_CLICK: changed = OnDoubleClick(x, y); break;
    case gui::ET_RIGHT_CLICK: gui::DisplayPopupMenu(POPUP_TERMINE, WIN_MAIN); break;
    case gui::ET_MOUSE_WHEEL: {
        // Turned toward the user (negative) goes forward in time.
        const int64_t delta = gui::GetGadgetAttribute(GAD_CALENDAR, gui::ATTR_CANVAS_WHEEL_DELTA);
        if (delta == 0) break;
        const int step = delta < 0 ? 1 : -1;
        if (week) gCalendarDate += step * 7 * 86400LL;   // zone-free: a week is always 7 × 86400 s
        else gCalendarDate = CalendarAddMonths(gCalendarDate, step);
        changed = true;
        break;
    }
    default: break;
    }
    if (changed) {
        LoadTermine(-1);
        DrawTerminMonth(GAD_CALENDAR);
    }
    return 0;
}

int ShowTerminListView() {
    if (gCalendarView != CALENDAR_VIEW_LIST) {
        gui::DisableGadget(GAD_CALENDAR, true);
        gui::HideGadget(GAD_CALENDAR, true);
        gui::HideGadget(GAD_TERMIN_LIST, false);
        gCalendarView = CALENDAR_VIEW_LIST;
    }
    LoadTermine(-1);
    FillTerminList();
    return 0;
}

int FillTerminList() {
    gui::ClearGadgetItems(GAD_TERMIN_LIST);
    // Many appointments share an address or a project: each text is built once per fill.
    std::map<int64_t, std::string> adressen, projekte;
    auto textOf = [](std::map<int64_t, std::string>& cache, int64_t id, std::string (*make)(int64_t, int)) {
        if (id <= 0) return std::string();
        auto [it, fresh] = cache.try_emplace(id);
        if (fresh) it->second = make(id, 0);
        return it->second;
    };
    int row = 0;
    for (const TerminData& t : gTerminList) {
        const std::string adresse = textOf(adressen, t.kundenID, [](int64_t id, int) { return GetAdresseText(id, ADRESSE_TEXT_FULL); });
        const std::string projekt = textOf(projekte, t.projID, [](int64_t id, int) { return GetProjektText(id, 0); });
        gui::AddGadgetRow(GAD_TERMIN_LIST, -1,
                           {"", ListDateTime(t.datum_von, t.uhrzeit_von), ListDateTime(t.datum_bis, t.uhrzeit_bis),
                            t.betreff, t.ort, adresse, projekt});
        gui::SetGadgetItemData(GAD_TERMIN_LIST, row++, t.ID);
    }
    FillDatenfeldColumns(GAD_TERMIN_LIST);
    return 0;
}
