// How long a report list takes to fill: 10000 rows of six columns, each with its item data, until
// the view has taken them in. Prints the figures; run by hand (not by ctest), e.g.
//   build/tests/bench_lists [rows] [runs]
// The program's largest lists (addresses, documents) should fill well under a second.
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "bench_support.h"

namespace {

constexpr int WIN_BENCH = 960;

void DropEvents() {
    QCoreApplication::processEvents();
    while (gui::WindowEvent() != gui::EVENT_NONE) {
    }
}

// One run: a fresh window and list, filled; the milliseconds from the first row to the view's update.
// Returns -1 when the list did not end up with every row.
double FillOnce(int rows) {
    gui::OpenWindow(WIN_BENCH, 10, 10, 700, 500, "Listen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    int list = gui::ListIconGadget(gui::ANY, 0, 0, 600, 400, "Nr", 60, gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES);
    for (int c = 1; c < 6; ++c) gui::AddGadgetColumn(list, c, "Spalte " + std::to_string(c), 80);
    DropEvents();

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rows; ++i) {
        std::string n = std::to_string(i);
        int row = gui::AddGadgetRow(list, -1, {n, "Müller " + n, "Hauptstraße " + n, "53111", "Bonn", n + ",00"});
        gui::SetGadgetItemData(list, row, -i);
    }
    QCoreApplication::processEvents();   // the view takes the rows in
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;

    const bool complete = gui::CountGadgetItems(list) == rows;
    gui::CloseWindow(WIN_BENCH);
    DropEvents();
    return complete ? elapsed.count() : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = PositiveArgument(argc, argv, 1, 10000);
    const int runs = PositiveArgument(argc, argv, 2, 5);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_lists")) return 1;
    FillOnce(std::min(rows, 100));   // warm-up: fonts, styles, first layout

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const double ms = FillOnce(rows);
        if (ms < 0) {
            std::fprintf(stderr, "bench_lists: the list did not hold all %d rows\n", rows);
            gui::Shutdown();
            return 1;
        }
        BenchPrintf("run %d: %.1f ms\n", run + 1, ms);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    const double median = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    BenchPrintf("bench_lists: list icon, %d rows x 6 columns: min %.1f ms, median %.1f ms, max %.1f ms (%d runs)\n",
                rows, times.front(), median, times.back(), runs);
    gui::Shutdown();
    return 0;
}
