// The invoice page's speed: 20,000 invoices of one year with 2,000 dunning letters, 100,000 addresses
// in memory. Loads and fills "Letzten 12 Monate", then times a search keystroke and a header sort.
// Prints the figures; run by hand (not by ctest), e.g.
//   build/tests/bench_invoices [runs] [invoices]
// (fewer invoices for a quick look: the letters are a tenth of them, the addresses five times as many).
// Targets: load and fill under 300 ms; a keystroke or a sort under 100 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/numbers/main_window.h"
#include "core/open_databases.h"
#include "invoicing/invoice_period.h"
#include "invoicing/invoicing.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "bench_data.h"
#include "bench_support.h"

namespace {

// The invoices of one year, with a tenth as many dunning letters, over five times as many addresses.
void MakeDatabase(const std::string& file, int invoices) {
    gDB = NewBenchDatabase(file);
    const int letters = std::max(1, invoices / 10);
    BenchCheck(DB_Begin(gDB), "BEGIN");
    for (int64_t i = 1; i <= invoices; ++i) {
        const int64_t month = 1 + i % 12, day = 1 + i % 28;
        Run("INSERT INTO Rechnungen (ID, renr, re_datum, adrID, netto_cent, mwst, positionen, projID, status, archivID, "
            "kst) VALUES (?, ?, ?, ?, ?, 19, 3, 0, ?, 0, '');",
            {i, "R-2027-" + std::to_string(i), 20270000 + month * 100 + day, 1 + (i * 37) % (5 * invoices),
             1000 + i * 7, i % 3 == 0 ? int64_t{1} : int64_t{0}});
    }
    for (int64_t i = 1; i <= letters; ++i)
        Run("INSERT INTO mahnungen (reID, bezeichnung, gebuehr, createDateISO, faelligZumISO, mahnBetrag) "
            "VALUES (?, '1. Mahnung', '5,00', 20271201, 20271215, 1500);",
            {1 + (i * 7) % invoices});
    BenchCheck(DB_Commit(gDB), "COMMIT");
    CreateDatabaseIndexes(gDB);
    DB_CacheColumnCount("Rechnungen");
}

void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    BenchPrintf("  %-44s median %7.1f ms, worst %7.1f ms\n", what, times[times.size() / 2], times.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = PositiveArgument(argc, argv, 1, 5);
    const int invoices = PositiveArgument(argc, argv, 2, 20000);
    if (!BenchStartGui(argc, argv, "bench_invoices", "no GUI")) return 1;
    const std::string dir = FreshBenchDir("orvane-bench-invoices");
    MakeDatabase(dir + "/main.db", invoices);
    FillFirmAddresses(5 * invoices);
    clk::SetManual(0, clk::MakeDate(2027, 12, 31, 12, 0, 0));

    gui::OpenWindow(1, 0, 0, 1400, 800, "Rechnungen", gui::WF_INVISIBLE);
    gui::ComboBoxGadget(GAD_RECHNUNG_PERIOD, 5, 5, 200, 20);
    gui::AddGadgetItem(GAD_RECHNUNG_PERIOD, 0, "Letzten 12 Monate");
    gui::SetGadgetItemData(GAD_RECHNUNG_PERIOD, 0, PERIOD_LETZTE_12_MONATE);
    gui::SetGadgetState(GAD_RECHNUNG_PERIOD, 0);
    gui::ListIconGadget(GAD_RECHNUNG_LIST, 5, 30, 1390, 760, "", 26, gui::LI_FULL_ROW_SELECT);
    for (int column = 1; column <= 9; ++column) gui::AddGadgetColumn(GAD_RECHNUNG_LIST, column, "", 100);

    std::vector<double> loads, keystrokes, sorts;
    for (int run = 0; run < runs; ++run) {
        loads.push_back(TimeMs([] {
            LoadRechnungList();
            FillRechnungList();
        }));
        keystrokes.push_back(TimeMs([] { FilterRechnungList("kunde 12"); }));
        FilterRechnungList("");
        sorts.push_back(TimeMs([run] { SortRechnungList(GAD_RECHNUNG_LIST, 3, run % 2); }));
    }
    std::printf("bench_invoices: %d invoices, %d letters, %d addresses; %zu invoices loaded\n", invoices,
                std::max(1, invoices / 10), 5 * invoices, gRechnungList.size());
    Report("load and fill \"Letzten 12 Monate\"", loads);
    Report("search keystroke", keystrokes);
    Report("sort by address", sorts);

    DB_Close(gDB);
    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
