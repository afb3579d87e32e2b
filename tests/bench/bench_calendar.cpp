// How long the calendar page takes with many appointments: loading the load window of March 2021
// from a database of [count] appointments spread over its 70 days, drawing the month and the week
// view, and filling the list view. Prints the figures; run by hand (not by ctest), e.g.
//   build/tests/bench_calendar [count] [runs]
// The month and week views should draw well under 100 ms with 10000 appointments.
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/calendar.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "bench_data.h"
#include "bench_support.h"

namespace {

constexpr int WIN_BENCH = 961;


// count appointments over the days of the load window of 15.03.2021, at times through the day.
void FillDatabase(int count) {
    int64_t first = 0, last = 0;
    TermineLoadWindow(clk::MakeDate(2021, 3, 15), first, last);
    std::vector<int64_t> days;
    for (int64_t d = first; d <= last; d = mISODate_Add(d, ISODATE_UNIT_DAY, 1)) days.push_back(d);
    BenchCheck(DB_Begin(gDB), "BEGIN");
    for (int i = 0; i < count; ++i) {
        const int64_t day = days[i % days.size()];
        const int slot = (int)(i / days.size()) % 32;   // half hours from 07:00 on
        const int64_t von = (7 + slot / 2) * 100 + slot % 2 * 30;
        Run("INSERT INTO Termine (betreff, ort, bemerkung, datum_von, datum_bis, uhrzeit_von, uhrzeit_bis, isAufgabe, "
            "aufgabeStatus, kundenID, projID, markAdrItemID) VALUES (?, 'Ort', '', ?, ?, ?, ?, 0, 0, 0, 0, 0);",
            {"Termin " + std::to_string(i), day, day, von, von + 100});
    }
    BenchCheck(DB_Commit(gDB), "COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
    const int count = PositiveArgument(argc, argv, 1, 10000);
    const int runs = PositiveArgument(argc, argv, 2, 9);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_calendar")) return 1;
    const std::filesystem::path dir = FreshBenchDir("orvane-bench-calendar");
    const std::string file = (dir / "main.db").string();
    gDB = NewBenchDatabase(file);
    FillDatabase(count);
    gui::LoadFont(FONT_8, "Verdana", 8);
    gui::LoadFont(FONT_7, "Verdana", 7);
    gui::LoadFont(FONT_36_BOLD, "Verdana", 36, gui::FONT_BOLD);
    gMonthNames[3] = "März";
    gui::OpenWindow(WIN_BENCH, 0, 0, 1400, 900, "Termine", gui::WF_TITLEBAR);
    gui::CanvasGadget(GAD_CALENDAR, 0, 0, 1390, 890);
    gui::ListIconGadget(GAD_TERMIN_LIST, 0, 0, 1390, 890, "", 26);
    for (const char* title : {"Von", "Bis", "Betreff", "Ort", "Adresse", "Projekt"}) gui::AddGadgetColumn(GAD_TERMIN_LIST, -1, title, 140);
    QCoreApplication::processEvents();

    clk::SetManual(0, clk::MakeDate(2021, 3, 17, 9, 0, 0));
    gCalendarDate = clk::MakeDate(2021, 3, 15, 10, 0, 0);
    std::vector<double> load, month, week, list;
    for (int run = 0; run < runs; ++run) {
        load.push_back(TimeMs([] { LoadTermine(-1); }));
        gCalendarView = CALENDAR_VIEW_MONTH;
        month.push_back(TimeMs([] { DrawTerminMonth(GAD_CALENDAR); }));
        gCalendarView = CALENDAR_VIEW_WEEK;
        week.push_back(TimeMs([] { DrawTerminMonth(GAD_CALENDAR); }));
        list.push_back(TimeMs([] {
            FillTerminList();
            QCoreApplication::processEvents();
        }));
    }
    std::printf("%zu appointments in the load window, canvas 1390 x 890, median of %d runs:\n", gTerminList.size(), runs);
    BenchPrintf("  LoadTermine      %7.1f ms\n", Median(load));
    BenchPrintf("  month view       %7.1f ms\n", Median(month));
    BenchPrintf("  week view        %7.1f ms\n", Median(week));
    BenchPrintf("  list view fill   %7.1f ms\n", Median(list));

    gui::CloseWindow(WIN_BENCH);
    DB_Close(gDB);
    gDB = 0;
    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
