// The invoice window's speed: 20,000 invoices with 100,000 positions, one invoice holding 500 of them
// (100 of goods). Times opening that invoice in its window, saving it with the 100 goods quantities
// changed (stock booked), and filling the pick list "Rechnung auswählen". Prints the figures; run by
// hand (not by ctest), e.g.
//   build/tests/bench_invoice_window [runs] [invoices]
// (fewer invoices for a quick look: five positions each, the opened invoice's 500 among them).
// Targets: open under 200 ms, save under 300 ms, the pick list under 100 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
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

constexpr int kBigPositions = 500;
constexpr int kGoods = 100;
constexpr int64_t kBigInvoice = 1;

// invoices invoices with five positions each on average: the big invoice's 500, the first 100 of goods,
// the rest spread over the others.
void MakeDatabase(const std::string& file, int invoices) {
    gDB = NewBenchDatabase(file);
    const int positions = std::max(5 * invoices, kBigPositions + 1);
    BenchCheck(DB_Begin(gDB), "BEGIN");
    for (int64_t i = 1; i <= kGoods; ++i)
        Run("INSERT INTO Waren (ID, bezeichnung, netto_cent, mwst, menge, beschreibung, ImgArchivID) "
            "VALUES (?, ?, 1250, 19, 100000, '', 0);",
            {i, "Ware " + std::to_string(i)});
    for (int64_t i = 1; i <= invoices; ++i)
        Run("INSERT INTO Rechnungen (ID, renr, re_datum, adrID, netto_cent, mwst, positionen, projID, status, archivID, "
            "kst) VALUES (?, ?, ?, ?, 1000, 19, 5, 0, 0, 0, '');",
            {i, "R-2027-" + std::to_string(i), 20270101 + (i % 12) * 100 + i % 28, i % 500});
    for (int64_t i = 1; i <= positions; ++i) {
        const int64_t reID = i <= kBigPositions || invoices == 1 ? kBigInvoice : 2 + i % (invoices - 1);
        const int64_t warenID = i <= kGoods ? i : -1;
        Run("INSERT INTO Rechnung_Pos (reID, warenID, bezeichnung, menge, netto_cent, mwst) VALUES (?, ?, ?, 2, 2500, 19);",
            {reID, warenID, "Position " + std::to_string(i)});
    }
    BenchCheck(DB_Commit(gDB), "COMMIT");
    CreateDatabaseIndexes(gDB);
    DB_CacheColumnCount("Rechnungen");
    DB_CacheColumnCount("mahnungen");
}

// Runs the modal window that open() opens: action runs once its loop has started, then the window is
// closed. A window whose loop never ran ends the bench.
void WhileLoopRuns(int window, const std::function<void()>& open, const std::function<void()>& action) {
    bool ran = false;
    gui::BindEvent(gui::EVENT_TIMER, [window, action, &ran] {
        gui::UnbindEvent(gui::EVENT_TIMER, window);
        ran = true;
        action();
        gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window, 0);
    }, window);
    gui::PostTimerEvent(window, 1);
    open();
    if (!ran) BenchFail("window %d did not open", window);
}

void Report(const char* what, const std::vector<double>& times) {
    BenchPrintf("  %-52s median %7.1f ms\n", what, Median(times));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = PositiveArgument(argc, argv, 1, 5);
    const int invoices = PositiveArgument(argc, argv, 2, 20000);
    if (!BenchStartGui(argc, argv, "bench_invoice_window", "no GUI")) return 1;
    const std::string dir = FreshBenchDir("orvane-bench-invoice-window");
    MakeDatabase(dir + "/main.db", invoices);
    clk::SetManual(0, clk::MakeDate(2027, 12, 31, 12, 0, 0));
    gui::OpenWindow(WIN_MAIN, 0, 0, 1400, 800, "ORVANE", gui::WF_INVISIBLE);
    gui::ListIconGadget(GAD_WARE_LIST, 5, 5, 600, 300, "", 26);
    LoadWareList();

    std::vector<double> opens, saves, choosers;
    for (int run = 0; run < runs; ++run) {
        // Opening: from the call until the window's loop runs, with the 500 positions listed.
        double opened = 0;
        const auto t0 = std::chrono::steady_clock::now();
        WhileLoopRuns(WIN_RECHNUNG, [] { EditRechnung(kBigInvoice, 0, 0); }, [&opened, t0] {
            opened = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        });
        opens.push_back(opened);

        // Saving: the window's fields as it shows them, every goods quantity changed by one.
        WhileLoopRuns(WIN_RECHNUNG, [] { EditRechnung(kBigInvoice, 0, 0); }, [&saves, run] {
            for (RechnungPosData& p : gRechnungPosList)
                if (p.warenID > 0) p.menge = run % 2 ? 2 : 3;
            std::unique_ptr<RechnungData> record = LoadRechnung(kBigInvoice);
            int saved = 0;
            saves.push_back(TimeMs([&record, &saved] { saved = SaveRechnung(kBigInvoice, *record); }));
            if (saved != 1) BenchFail("the invoice was not saved: %s", DB_ErrorText().c_str());
        });

        const auto t1 = std::chrono::steady_clock::now();
        double filled = 0;
        WhileLoopRuns(WIN_CHOOSER, [] { ChooseRechnung(0); }, [&filled, t1] {
            filled = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
        });
        choosers.push_back(filled);
    }
    std::printf("bench_invoice_window: %d invoices, %d positions, %d in the opened invoice (%d of goods)\n", invoices,
                std::max(5 * invoices, kBigPositions + 1), kBigPositions, kGoods);
    Report("open the invoice with 500 positions", opens);
    Report("save it, 100 goods quantities booked", saves);
    Report("fill \"Rechnung auswählen\" (newest 1000)", choosers);

    DB_Close(gDB);
    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
