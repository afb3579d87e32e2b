// How much a large address book adds to the start: InitApp and the main window with its lists, as the
// program starts (offscreen, on the manual clock so that the splash wait costs nothing), once over an
// empty database and once over one with 100,000 addresses (10,000 child-only and linked, 5,000 marked),
// then the same with three listed address data fields. Beside it the yardstick: the plain read of the
// same address rows (and of the data-field values where there are some), every column into strings. Prints process CPU times, medians of the runs, and the
// added time (large start minus empty start) as a ratio of the read.
// Run by hand (not by ctest): build/tests/bench_start [addresses] [runs]
#include <stdlib.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "app/app_operations.h"
#include "app/entry.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "core/db.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/open_databases.h"
#include "core/process_watch.h"
#include "mail/mail.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "users/rights.h"
#include "widgets/block_toolbar.h"
#include "bench_data.h"
#include "bench_support.h"

namespace fs = std::filesystem;

namespace {

// A data folder with a settings.txt that puts both databases and the archive into it.
std::string MakeDataFolder(const std::string& root, const std::string& name) {
    const std::string folder = root + "/" + name + "/";
    const std::string dataDir = folder + "OrVaNe/";
    fs::create_directories(dataDir);
    std::ofstream(dataDir + "settings.txt", std::ios::binary)
        << "\xEF\xBB\xBF\r\nDBFile = " << dataDir << "OrVaNeDatenbank.db\r\nThumbDBFile = " << dataDir
        << "OrVaNeThumbs.db\r\nArchivPfad = " << dataDir << "Archiv/\r\n";
    return folder;
}

void CloseIfOpen(int window) {
    if (gui::IsWindow(window)) gui::CloseWindow(window);
}

// The start as the entry runs it, up to the main event loop.
void Start(const std::string& folder) {
    setenv("APPDATA", folder.c_str(), 1);
    clk::SetManual(100000, clk::MakeDate(2024, 5, 17, 10, 0, 0));
    gNutzerID = 0;
    gNutzerRechte.clear();
    InitGlobalState();
    InitApp();
    BuildMainWindow();
    QCoreApplication::processEvents();
}

// What the end of the main event loop and the shutdown close, so that the next start begins afresh.
void Stop() {
    BlockToolbar_Free(GAD_MODULE_BAR);
    gui::RemoveWindowTimer(WIN_MAIN, TIMER_UPDATE_CHECK);
    gui::RemoveWindowTimer(WIN_MAIN, TIMER_PROCESS_WATCH);
    gui::UnregisterHotKey(HOTKEY_SCREENSHOT);
    for (int window : {WIN_SEARCH, WIN_HINT, WIN_ADDRESS_FILTER, WIN_MAIN, WIN_SPLASH}) CloseIfOpen(window);
    gui::FlushWindowEvents();
    StopProcessWatch();
    CloseDatabases();
    gMailAccountList.clear();
    gAdressList.clear();
    gAdressList.shrink_to_fit();
    gAdrLinkList.clear();
    gNutzerverwaltungAktiv = 0;
    clk::SetReal();
}

double TimedStart(const std::string& folder) {
    const double start = ProcessCpuMs();
    Start(folder);
    const double ms = ProcessCpuMs() - start;
    Stop();
    return ms;
}

// The database of a folder's first start, filled by fill.
template <class Fill>
bool Prepare(const std::string& folder, Fill fill) {
    Start(folder);
    const bool ok = fill();
    Stop();
    return ok;
}

// withValues: the yardstick also reads the data-field values, which the start loads with the addresses.
void Runs(const char* label, const std::string& empty, const std::string& full, bool withValues, int runs) {
    std::vector<double> emptyStarts, fullStarts, reads;
    size_t rows = 0, values = 0;
    const std::string file = full + "OrVaNe/OrVaNeDatenbank.db";
    for (int run = 0; run < runs; ++run) {
        emptyStarts.push_back(TimedStart(empty));
        fullStarts.push_back(TimedStart(full));
        double read = PlainAddressRead(file, rows);
        if (withValues) read += PlainReadMs(file, {{"SELECT * FROM datenfelder_data;", {}}}, values);
        reads.push_back(read);
    }
    const double emptyMs = Median(emptyStarts), fullMs = Median(fullStarts), read = Median(reads);
    BenchPrintf("  %s: empty start %.1f ms, start with %zu addresses %.1f ms, added %.1f ms; plain read %.1f ms "
                "(%.2f x the read)\n",
                label, emptyMs, rows, fullMs, fullMs - emptyMs, read, (fullMs - emptyMs) / read);
}

}  // namespace

int main(int argc, char** argv) {
    const int addresses = PositiveArgument(argc, argv, 1, 100000);
    const int runs = PositiveArgument(argc, argv, 2, 5);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_start")) return 1;
    char pattern[] = "/tmp/orvane-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string root = pattern;
    // The program runs from its run folder (images, fonts, bin/sql).
    fs::current_path(fs::read_symlink("/proc/self/exe").parent_path() / ".." / "run");
    // The samples of a new database would leave the empty database not empty.
    gDispatch.CreateSampleData = [] { return 0; };

    const std::string empty = MakeDataFolder(root, "empty");
    const std::string full = MakeDataFolder(root, "full");
    const std::string fields = MakeDataFolder(root, "fields");
    const bool ready = Prepare(empty, [] { return true; }) &&
                       Prepare(full, [addresses] { return FillAddressBook(gDB, addresses); }) &&
                       Prepare(fields, [addresses] {
                           return FillAddressBook(gDB, addresses) && AddAddressDataFields(gDB, addresses);
                       });
    if (!ready) {
        std::fprintf(stderr, "bench_start: the databases could not be prepared: %s\n", DB_ErrorText().c_str());
        return 1;
    }
    TimedStart(empty);   // warm-up: fonts, styles, the images' thread
    TimedStart(full);

    std::printf("bench_start: %d addresses (median of %d runs, process CPU time)\n", addresses, runs);
    Runs("without data fields", empty, full, false, runs);
    Runs("three data fields (the read with their values)", empty, fields, true, runs);

    fs::current_path("/");
    fs::remove_all(root);
    gui::Shutdown();
    return 0;
}
