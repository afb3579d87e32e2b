// The invoice window's speed: 20,000 invoices with 100,000 positions, one invoice holding 500 of them
// (100 of goods). Times opening that invoice in its window, saving it with the 100 goods quantities
// changed (stock booked), and filling the pick list "Rechnung auswählen". Prints the figures; run by
// hand (not by ctest), e.g.
//   build/tests/bench_invoice_window [runs]
// Targets: open under 200 ms, save under 300 ms, the pick list under 100 ms.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/gadgets_rechnung.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "core/open_databases.h"
#include "invoicing/invoicing.h"
#include "invoicing/rechnung_window.h"
#include "invoicing/waren.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "widgets/select_gadget.h"
#include "bench_data.h"
#include "bench_support.h"

namespace {

constexpr int kInvoices = 20000;
constexpr int kPositions = 100000;
constexpr int kBigPositions = 500;
constexpr int kGoods = 100;
constexpr int64_t kBigInvoice = 1;

bool MakeDatabase(const std::string& file, const std::string& initScript) {
    if (!DB_CreateFile(file) || !(gDB = DB_Open(file))) return false;
    std::ifstream in(initScript);
    std::stringstream script;
    script << in.rdbuf();
    if (!in || !DB_RunScript(gDB, script.str())) return false;
    DB_Begin(gDB);
    for (int64_t i = 1; i <= kGoods; ++i)
        Run("INSERT INTO Waren VALUES (?, ?, 1250, 19, 100000, '', 0);", {i, "Ware " + std::to_string(i)});
    for (int64_t i = 1; i <= kInvoices; ++i)
        Run("INSERT INTO Rechnungen VALUES (?, ?, ?, ?, 1000, 19, 5, 0, 0, 0, '');",
            {i, "R-2027-" + std::to_string(i), 20270101 + (i % 12) * 100 + i % 28, i % 500});
    // The big invoice: 500 positions, the first 100 of goods; the rest spread over the others.
    for (int64_t i = 1; i <= kPositions; ++i) {
        const int64_t reID = i <= kBigPositions ? kBigInvoice : 2 + i % (kInvoices - 1);
        const int64_t warenID = i <= kGoods ? i : -1;
        Run("INSERT INTO Rechnung_Pos (reID, warenID, bezeichnung, menge, netto_cent, mwst) VALUES (?, ?, ?, 2, 2500, 19);",
            {reID, warenID, "Position " + std::to_string(i)});
    }
    if (!DB_Commit(gDB)) return false;
    CreateDatabaseIndexes(gDB);
    DB_CacheColumnCount("Rechnungen");
    DB_CacheColumnCount("mahnungen");
    return true;
}

// Runs a modal window: the action runs once its loop has started, then the window is closed.
void WhenLoopRuns(int window, const std::function<void()>& action) {
    gui::BindEvent(gui::EVENT_TIMER, [window, action] {
        gui::UnbindEvent(gui::EVENT_TIMER, window);
        action();
        gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window, 0);
    }, window);
    gui::PostTimerEvent(window, 1);
}

void Report(const char* what, const std::vector<double>& times) {
    BenchPrintf("  %-52s median %7.1f ms\n", what, Median(times));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = PositiveArgument(argc, argv, 1, 5);
    if (!BenchStartGui(argc, argv, "bench_invoice_window", "no GUI")) return 1;
    const std::string dir = FreshBenchDir("orvane-bench-invoice-window");
    const std::string init =
        (std::filesystem::path(__FILE__).parent_path() / "../../resources/bin" / DB_INIT_FILE).string();
    if (!MakeDatabase(dir + "/main.db", init)) {
        std::fprintf(stderr, "bench_invoice_window: the database could not be made (%s)\n", init.c_str());
        return 1;
    }
    clk::SetManual(0, clk::MakeDate(2027, 12, 31, 12, 0, 0));
    gui::OpenWindow(WIN_MAIN, 0, 0, 1400, 800, "ORVANE", gui::WF_INVISIBLE);
    gui::ListIconGadget(GAD_WARE_LIST, 5, 5, 600, 300, "", 26);
    LoadWareList();

    std::vector<double> opens, saves, choosers;
    for (int run = 0; run < runs; ++run) {
        // Opening: from the call until the window's loop runs, with the 500 positions listed.
        double opened = 0;
        const auto t0 = std::chrono::steady_clock::now();
        WhenLoopRuns(WIN_RECHNUNG, [&opened, t0] {
            opened = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        });
        EditRechnung(kBigInvoice, 0, 0);
        opens.push_back(opened);

        // Saving: the window's fields as it shows them, every goods quantity changed by one.
        WhenLoopRuns(WIN_RECHNUNG, [&saves, run] {
            for (RechnungPosData& p : gRechnungPosList)
                if (p.warenID > 0) p.menge = run % 2 ? 2 : 3;
            std::unique_ptr<RechnungData> record = LoadRechnung(kBigInvoice);
            saves.push_back(TimeMs([&record] {
                if (SaveRechnung(kBigInvoice, *record) != 1) std::fprintf(stderr, "bench_invoice_window: not saved\n");
            }));
        });
        EditRechnung(kBigInvoice, 0, 0);

        const auto t1 = std::chrono::steady_clock::now();
        double filled = 0;
        WhenLoopRuns(WIN_CHOOSER, [&filled, t1] {
            filled = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
        });
        ChooseRechnung(0);
        choosers.push_back(filled);
    }
    std::printf("bench_invoice_window: %d invoices, %d positions, %d in the opened invoice (%d of goods)\n", kInvoices,
                kPositions, kBigPositions, kGoods);
    Report("open the invoice with 500 positions", opens);
    Report("save it, 100 goods quantities booked", saves);
    Report("fill \"Rechnung auswählen\" (newest 1000)", choosers);

    DB_Close(gDB);
    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
