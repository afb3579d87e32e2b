// How long the project list takes to refill after a search keystroke or a header sort: a temporary
// database of 5000 projects (20 types, the four states, one listed data field), the main list's
// columns, letter group rows on. Prints the figures; run by hand (not by ctest), e.g.
//   build/tests/bench_projects [projects] [runs]
// A keystroke or a sort should refill the list well under 200 ms.
#include <QCoreApplication>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "core/db.h"
#include "core/numbers/main_window.h"
#include "core/settings.h"
#include "platform/gui/gui.h"
#include "users/datenfelder.h"
#include "bench_data.h"
#include "bench_support.h"

namespace {

constexpr int WIN_BENCH = 960;

// Leaves the filled database open in gDB, which the rest of the bench works on and main closes.
void MakeDatabase(const std::string& file, int projects) {
    gDB = NewBenchDatabase(file);
    BenchCheck(DB_Begin(gDB), "BEGIN");
    // The letter starts one past A: t = 1 gives "Typ B" and t = 20 gives "Typ U".
    for (int t = 1; t <= 20; ++t) Run("INSERT INTO Projekt_Typ (bezeichnung) VALUES (?);", {"Typ " + std::string(1, char('A' + t))});
    Run("INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) VALUES ('Ort', 2, 1, 1, '');");
    static const char* kWords[] = {"Umbau", "Neubau", "Beratung", "Wartung", "Öko", "zentrale", "Halle", "Brücke"};
    for (int i = 1; i <= projects; ++i) {
        // 7919 shares no factor with 100000, so the numbers do not repeat within 100000 projects
        // and come in scattered order, which leaves the sort real work. Project 1 becomes "Neubau
        // 7919", project 15 "Brücke 18785".
        const std::string name = std::string(kWords[i % 8]) + " " + std::to_string(i * 7919 % 100000);
        // Dates are numbers of the form YYYYMMDD, and 0 means none. For i = 59 the sum is 20200101
        // + 50000 + 1100 + 3 = 20251204. The month stays within 1 to 12 and the day within 1 to
        // 28, so every date exists; adding 10000 for the end moves it one year on.
        const int64_t start = i % 5 == 0 ? 0 : 20200101 + (i % 6) * 10000 + (i % 12) * 100 + i % 28;
        Run("INSERT INTO Projekte (name, proj_typ, start_date, end_date, status, beschreibung) VALUES (?, ?, ?, ?, ?, '');",
            {name, int64_t{i % 21}, start, start ? start + 10000 : 0, int64_t{i % 4 + 1}});
        if (i % 3 == 0) Run("INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (1, ?, ?);", {int64_t{i}, "Ort " + std::to_string(i % 50)});
    }
    BenchCheck(DB_Commit(gDB), "COMMIT");
}

// The times are taken by value because sorting them must not disturb the caller's vector.
void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const double median = Median(times);
    BenchPrintf("bench_projects: %-44s min %6.1f ms, median %6.1f ms, max %6.1f ms (%zu runs)\n", what, times.front(),
                median, times.back(), times.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int projects = PositiveArgument(argc, argv, 1, 5000);
    const int runs = PositiveArgument(argc, argv, 2, 5);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_projects")) return 1;
    const std::string dir = FreshBenchDir("orvane-bench-projects-" + std::to_string(getpid()));
    MakeDatabase(dir + "/main.db", projects);
    // The ids 1 to 4 match the status values i % 4 + 1 that MakeDatabase writes.
    gProjektStatusList = {{1, "in Bearbeitung"}, {2, "Konzeption"}, {3, "Abschluß"}, {4, "Beendet"}};
    gMarkListWCapital = 1;
    gProjektSortColumn = 1;
    // The load calls take no handle, so they have to come after MakeDatabase has set gDB.
    DefineDatenfeldRefs();
    LoadDatenfelder(0);
    LoadProjektTypen();

    gui::OpenWindow(WIN_BENCH, 10, 10, 1000, 700, "Projekte", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::ListIconGadget(GAD_PROJEKT_LIST, 5, 5, 990, 690, "", 26,
                        gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    // Counting starts at 1 because the gadget already brings column 0, narrow and without a title.
    int column = 1;
    for (const char* title : {"Name", "Typ", "Status", "Projekt-Beginn"}) gui::AddGadgetColumn(GAD_PROJEKT_LIST, column++, title, 120);
    AddDatenfeldColumns(GAD_PROJEKT_LIST, DFREF_PROJEKTE);
    LoadProjekte();
    // The first fill and its pending events are finished here, outside the measurements, so the
    // first keystroke does not pay for them.
    FillProjektList();
    QCoreApplication::processEvents();

    // Keystrokes of a search: most projects match, then a few, then the text is cleared.
    std::vector<double> all, few, cleared, sorts;
    int rowsAll = 0, rowsFew = 0;
    for (int run = 0; run < runs; ++run) {
        all.push_back(TimeMsWithEvents([] { FilterProjektList("e"); }));
        rowsAll = gui::CountGadgetItems(GAD_PROJEKT_LIST);
        few.push_back(TimeMsWithEvents([] { FilterProjektList("brücke 1"); }));
        rowsFew = gui::CountGadgetItems(GAD_PROJEKT_LIST);
        cleared.push_back(TimeMsWithEvents([] { FilterProjektList(""); }));
        // The sorts follow the cleared search, so they work on the full list. Five columns in two
        // directions give ten samples per run, against one for each keystroke.
        for (int col : {1, 2, 3, 4, 5})
            for (int direction : {0, 1})
                sorts.push_back(TimeMsWithEvents([&] { SortProjektList(GAD_PROJEKT_LIST, col, direction); }));
    }
    std::printf("bench_projects: %d projects; rows after the keystrokes: %d (\"e\"), %d (\"brücke 1\")\n", projects,
                rowsAll, rowsFew);
    Report("search keystroke \"e\" (most projects shown)", all);
    Report("search keystroke \"brücke 1\" (few shown)", few);
    Report("search cleared, every project shown", cleared);
    Report("header sort (columns 1 to 5, both ways)", sorts);

    gui::CloseWindow(WIN_BENCH);
    DB_Close(gDB);
    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
