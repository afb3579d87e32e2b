// How long the address list takes with a large address book: 100,000 addresses (10,000 of them
// child-only, each linked once), 5,000 marked with a remark. Prints, in milliseconds:
//   - a plain SQLite read of the same rows and columns (the yardstick),
//   - LoadAdressen + FillAdressList until the view has taken the rows in, and its ratio to the read,
//   - the list gadget alone taking the same number of rows,
//   - each keystroke of a search (filter and refill), without and with three address data fields.
// Times are process CPU time, medians of the runs. Run by hand (not by ctest): build/tests/bench_addresses [addresses] [runs]
#include <stdlib.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "addresses/address_list.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/main_window.h"
#include "core/open_databases.h"
#include "core/record_kinds.h"
#include "core/settings.h"
#include "platform/gui/gui.h"
#include "users/datenfelder.h"
#include "users/master_types.h"
#include "bench_data.h"
#include "bench_support.h"

namespace {

constexpr int WIN_BENCH = 960;

// Process CPU time, every thread counted: the machine may be busy with other work.
struct Clock {
    using time_point = double;
    static double now() { return ProcessCpuMs(); }
};

double MillisecondsSince(double start) { return ProcessCpuMs() - start; }

void SettleView() { QCoreApplication::processEvents(); }

void BuildList() {
    gui::OpenWindow(WIN_BENCH, 10, 10, 1000, 700, "Adressen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::ListIconGadget(GAD_ADRESSE_LIST, 0, 0, 980, 680, "", 26,
                        gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    int column = 1;
    for (auto [title, width] : {std::pair{"Name", 260}, {"Anschrift", 240}, {"Typ", 140}, {"E-Mail", 200}})
        gui::AddGadgetColumn(GAD_ADRESSE_LIST, column++, title, width);
    AddDatenfeldColumns(GAD_ADRESSE_LIST, DFREF_ADRESSEN);
    SettleView();
}

// The list gadget alone: as many rows as the fill adds, with the same calls, texts made beforehand;
// with redraw on the view hears of every row.
double GadgetOnly(int rows, bool redrawOff) {
    std::vector<gui::ListCells> texts;
    texts.reserve(rows);
    for (int i = 0; i < rows; ++i)
        texts.push_back(
            {"", "Müller " + std::to_string(i) + ", Anna", "Hauptstraße 1, 10115 Berlin", "Kunde", "post@beispiel.de"});
    const auto start = Clock::now();
    if (redrawOff) gui::SetGadgetRedraw(GAD_ADRESSE_LIST, false);
    gui::ClearGadgetItems(GAD_ADRESSE_LIST);
    for (int i = 0; i < rows; ++i) {
        const int row = gui::AddGadgetRow(GAD_ADRESSE_LIST, -1, texts[i]);
        gui::SetGadgetItemData(GAD_ADRESSE_LIST, row, i + 1);
        gui::SetGadgetItemColor(GAD_ADRESSE_LIST, row, gui::COLOR_BACK, gRowColors[i % 2]);
        gui::SetGadgetItemColor(GAD_ADRESSE_LIST, row, gui::COLOR_FRONT, 0);
    }
    if (redrawOff) gui::SetGadgetRedraw(GAD_ADRESSE_LIST, true);
    SettleView();
    return MillisecondsSince(start);
}

struct LoadFigures {
    double load = 0, fill = 0;
};

LoadFigures LoadAndFill() {
    LoadFigures figures;
    auto start = Clock::now();
    LoadAdressen();
    figures.load = MillisecondsSince(start);
    start = Clock::now();
    FillAdressList();
    SettleView();
    figures.fill = MillisecondsSince(start);
    return figures;
}

// Typing "müller 1" one character at a time, then deleting it again: the slowest and median keystroke.
void TypeSearch(const char* label, int runs) {
    const std::vector<std::string> steps = {"m", "mü", "mül", "müll", "mülle", "müller", "müller ", "müller 1",
                                            "müller", "mü", ""};
    std::vector<double> times;
    double slowest = 0;
    std::string slowestText;
    for (int run = 0; run < runs; ++run) {
        for (const std::string& text : steps) {
            const auto start = Clock::now();
            FilterAdressList(text);
            SettleView();
            const double ms = MillisecondsSince(start);
            times.push_back(ms);
            if (ms > slowest) {
                slowest = ms;
                slowestText = text;
            }
        }
    }
    BenchPrintf("  search keystrokes %s: median %.1f ms, slowest %.1f ms (\"%s\"), %zu keystrokes\n", label,
                Median(times), slowest, slowestText.c_str(), times.size());
    for (const char* text : {"a", "berlin", "kein treffer"}) {
        const auto start = Clock::now();
        FilterAdressList(text);
        SettleView();
        BenchPrintf("    \"%s\": %.1f ms, %d rows\n", text, MillisecondsSince(start),
                    gui::CountGadgetItems(GAD_ADRESSE_LIST));
    }
    FilterAdressList("");
    SettleView();
}

void LoadRuns(const char* label, const std::string& file, int runs) {
    std::vector<double> reads, loads, fills, totals;
    size_t rows = 0;
    for (int run = 0; run < runs; ++run) {
        reads.push_back(PlainAddressRead(file, rows));
        const LoadFigures figures = LoadAndFill();
        loads.push_back(figures.load);
        fills.push_back(figures.fill);
        totals.push_back(figures.load + figures.fill);
    }
    const double read = Median(reads), total = Median(totals);
    BenchPrintf("  %s: plain read %.1f ms (%zu rows); LoadAdressen %.1f ms + FillAdressList %.1f ms = %.1f ms "
                "(%.2f x the read), %d list rows\n",
                label, read, rows, Median(loads), Median(fills), total, total / read,
                gui::CountGadgetItems(GAD_ADRESSE_LIST));
}

}  // namespace

int main(int argc, char** argv) {
    const int addresses = PositiveArgument(argc, argv, 1, 100000);
    const int runs = PositiveArgument(argc, argv, 2, 5);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_addresses")) return 1;
    KeepFreedHeapMemory();   // as InitApp does
    char pattern[] = "/tmp/orvane-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    const std::string file = dir + "/main.db";
    gDB = NewBenchDatabase(file, DB_INIT_FILE, true);
    if (!FillAddressBook(gDB, addresses)) {
        std::fprintf(stderr, "bench_addresses: the database could not be prepared: %s\n", DB_ErrorText().c_str());
        return 1;
    }
    // The mark icons are read from gfx/tags/ below the current directory.
    std::filesystem::create_directories(dir + "/gfx/tags");
    std::filesystem::current_path(dir);
    for (const char* icon : {"vip.png", "mahnung.png"}) {
        const int image = gui::CreateImage(gui::ANY, 16, 16, 24, gui::RGB(200, 0, 0));
        gui::SaveImagePng(image, dir + "/gfx/tags/" + icon);
        gui::FreeImage(image);
    }
    gRowColors[0] = gui::RGB(255, 255, 255);
    gRowColors[1] = gui::RGB(245, 245, 255);
    gShowMarkedComment4Adr = 1;
    gMarkListWCapital = 0;
    gAdresseSortColumn = 1;
    DefineDatenfeldRefs();
    LoadDatenfelder(0);
    LoadAdressTypen();
    gRecordKinds.markierungenLoaded = [] {};   // the address popup of the main window is not built here
    LoadMarkierungen();
    LoadAdrLinkTypen();
    BuildList();
    LoadAndFill();   // warm-up: fonts, styles, first layout

    std::printf("bench_addresses: %d addresses, %zu links, %d marked with a remark (median of %d runs)\n", addresses,
                gAdrLinkList.size(), addresses / kBenchMarkEvery, runs);
    LoadRuns("without data fields", file, runs);
    {
        const int rows = gui::CountGadgetItems(GAD_ADRESSE_LIST);
        std::vector<double> redrawOn, redrawOff;
        for (int run = 0; run < runs; ++run) {
            redrawOn.push_back(GadgetOnly(rows, false));
            redrawOff.push_back(GadgetOnly(rows, true));
        }
        BenchPrintf("  list gadget alone, %d rows with item data and colours: %.1f ms, with redraw off %.1f ms\n",
                    rows, Median(redrawOn), Median(redrawOff));
        LoadAndFill();
    }
    TypeSearch("without data fields", runs);
    gMarkListWCapital = 1;
    LoadRuns("letter group rows", file, runs);
    gMarkListWCapital = 0;

    if (!AddAddressDataFields(gDB, addresses)) {
        std::fprintf(stderr, "bench_addresses: the data fields could not be written: %s\n", DB_ErrorText().c_str());
        return 1;
    }
    LoadDatenfelder(0);
    BuildList();
    LoadAndFill();
    LoadRuns("three data fields", file, runs);
    TypeSearch("three data fields", runs);

    gui::CloseWindow(WIN_BENCH);
    DB_Close(gDB);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
