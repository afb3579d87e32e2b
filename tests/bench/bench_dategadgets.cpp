// How fast the date gadgets' work goes. Prints, in milliseconds (median of the runs):
//   - composing and taking apart one million dates (Date64_Make and the six getters),
//   - one million shifts by one month,
//   - a whole calendar repaint of 210 x 160 (the work of every navigation step),
//   - a date picker repaint.
// Run by hand (not by ctest): build/tests/bench_dategadgets [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dategadgets/dategadgets.h"
#include "platform/gui/gui.h"
#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename Work>
double Measure(int runs, Work work) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(MillisecondsSince(start));
    }
    return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 5;
    if (!BenchStartGui(argc, argv, "bench_dategadgets")) return 1;
    volatile int64_t sink = 0;

    const double compose = Measure(runs, [&] {
        for (int i = 0; i < 1000000; ++i) {
            const Date64 d = Date64_Make(1900 + i % 300, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60);
            sink = sink + Date64_Year(d) + Date64_Month(d) + Date64_Day(d) + Date64_Hour(d) + Date64_Minute(d) +
                   Date64_Second(d);
        }
    });
    const double shift = Measure(runs, [&] {
        Date64 d = Date64_Make(1900, 1, 31, 0, 0, 0);
        for (int i = 0; i < 1000000; ++i) d = Date64_Add(i % 1000 == 0 ? Date64_Make(1900, 1, 31, 0, 0, 0) : d, DATE64_MONTH, 1);
        sink = sink + d;
    });

    const int window = gui::OpenWindow(gui::ANY, 0, 0, 400, 300, "Bench", gui::WF_TITLEBAR);
    const int64_t calendar = Calendar_Create(-1, 0, 0, -1, -1, 0, 0, window);
    const int64_t picker = DateEx_Create(-1, 0, 170, 200, 24, "%dd.%mm.%yyyy %hh:%ii", 0, 0, window);
    CalendarData& cal = *Calendar_Find(calendar);
    const double calendarDraw = Measure(runs, [&] {
        for (int i = 0; i < 100; ++i) Calendar_Draw(cal);
    }) / 100;
    const double pickerDraw = Measure(runs, [&] {
        for (int i = 0; i < 100; ++i) {
            DateEx_Use(picker);
            DateEx_Draw();
        }
    }) / 100;
    Calendar_StopCaretThread();

    BenchPrintf("1,000,000 dates composed and taken apart: %.1f ms\n", compose);
    BenchPrintf("1,000,000 shifts by one month:            %.1f ms\n", shift);
    BenchPrintf("calendar repaint 210 x 160:                %.3f ms\n", calendarDraw);
    BenchPrintf("date picker repaint:                       %.3f ms\n", pickerDraw);
    gui::Shutdown();
    (void)sink;
    return 0;
}
