// How long the data-field cells of a full address list take, and one search over them: 5,000
// addresses, three listed fields (one with a colour rule) and 15,000 values. Prints the figures in
// milliseconds; run by hand (not by ctest). Each should stay under 100 ms.
#include <stdlib.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/numbers/main_window.h"
#include "platform/gui/gui.h"
#include "users/datenfelder.h"
#include "bench_data.h"
#include "bench_support.h"

namespace {

constexpr int kAddresses = 5000;
// Must be at least 1: the output below dereferences min_element over one entry per run.
constexpr int kRuns = 5;
constexpr int WIN_BENCH = 960;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Writes through gDB, so the database must be open already. One transaction holds every insert, so
// the 5,000 statements of the loop, three rows each, are not committed one by one.
void FillDatabase() {
    BenchCheck(DB_Begin(gDB), "BEGIN");
    Run("INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) VALUES "
        "('Branche', 1, 1, 1, ''), ('Mitarbeiter', 1, 2, 2, '>>|100|0|255'), ('Kunde seit', 1, 3, 3, '');");
    // The remainders keep the values in range and repeating: id 5000 gets "Branche 5", 250 divides
    // it to "0", and the date is 20000101 + 16 = 20000117. The last date possible is 20000128, so
    // the sum never leaves January.
    for (int id = 1; id <= kAddresses; ++id) {
        Run("INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (1, ?, ?), (2, ?, ?), (3, ?, ?);",
            {int64_t{id}, "Branche " + std::to_string(id % 37), int64_t{id}, std::to_string(id % 250), int64_t{id},
             std::to_string(20000101 + id % 28)});
    }
    BenchCheck(DB_Commit(gDB), "COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
    if (!BenchStartGuiOffscreen(argc, argv, "bench_datenfelder")) return 1;
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/orvane-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    gDB = NewBenchDatabase(dir + "/main.db");
    FillDatabase();
    DefineDatenfeldRefs();
    LoadDatenfelder(0);

    gui::OpenWindow(WIN_BENCH, 10, 10, 900, 600, "Adressen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::ListIconGadget(GAD_ADRESSE_LIST, 0, 0, 880, 580, "", 26, gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES);
    int column = 1;
    for (const char* title : {"Name", "Anschrift", "Typ", "E-Mail"}) gui::AddGadgetColumn(GAD_ADRESSE_LIST, column++, title, 100);
    AddDatenfeldColumns(GAD_ADRESSE_LIST, DFREF_ADRESSEN);
    for (int id = 1; id <= kAddresses; ++id) {
        // Five texts for five columns: the empty one belongs to the untitled first column, made
        // with the gadget. The data fields' cells stay unset here.
        const int row =
            gui::AddGadgetRow(GAD_ADRESSE_LIST, -1, {"", "Müller " + std::to_string(id), "Hauptstraße", "Kunde", "m@x.de"});
        // The row carries the address's id, the same number its values were stored under as fID.
        gui::SetGadgetItemData(GAD_ADRESSE_LIST, row, id);
    }
    // Handles the events left from building the window and the rows, which would otherwise count
    // towards the first run.
    QCoreApplication::processEvents();

    std::vector<double> fill, search;
    int found = 0;
    for (int run = 0; run < kRuns; ++run) {
        LoadDatenfelder(2);   // a fresh value index each run, as after a reload
        auto start = std::chrono::steady_clock::now();
        FillDatenfeldColumns(GAD_ADRESSE_LIST);
        // Inside the measured span, so work the fill leaves to the event loop counts too.
        QCoreApplication::processEvents();
        fill.push_back(MillisecondsSince(start));

        start = std::chrono::steady_clock::now();
        // Reset each run, so the printed count is that of one search and not the sum of five.
        found = 0;
        // Apart from case, the text occurs in "Branche 3" and "Branche 30" to "Branche 36": 136 +
        // 7 * 135 = 1081 of the addresses.
        for (int id = 1; id <= kAddresses; ++id) found += SearchDatenfelder(DFREF_ADRESSEN, id, "branche 3");
        search.push_back(MillisecondsSince(start));
    }
    std::printf("bench_datenfelder: %d addresses, 3 listed fields, %zu values\n", kAddresses, gDatenfeldWertList.size());
    BenchPrintf("  cells:  min %.1f ms, median %.1f ms (%d runs)\n", *std::min_element(fill.begin(), fill.end()),
                Median(fill), kRuns);
    BenchPrintf("  search: min %.1f ms, median %.1f ms (%d runs, %d found)\n",
                *std::min_element(search.begin(), search.end()), Median(search), kRuns, found);

    gui::CloseWindow(WIN_BENCH);
    // Closed before its directory is deleted.
    DB_Close(gDB);
    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
