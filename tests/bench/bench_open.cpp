// Measures the start's database step on an existing database with 100,000 addresses: opening both
// databases, the schema check and the column-count cache. Prints the times in milliseconds.
// Usage: bench_open [bin folder]   (default: the runnable tree beside the tests)
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/db.h"
#include "core/db_update.h"
#include "core/open_databases.h"
#include "platform/gui/gui.h"
#include "bench_data.h"
#include "bench_support.h"

namespace fs = std::filesystem;

namespace {

// The bound customer numbers run from K100000 to K199999, so they keep one length up to 100000
// rows.
constexpr int kRows = 100000;
constexpr int kRuns = 5;

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (!BenchStartGuiOffscreen(argc, argv, "bench_open")) return 1;
    // Without an argument the path is taken from the running executable, not from the working
    // directory, so the bench can be started from anywhere.
    gBinDir = argc > 1 ? argv[1] : fs::read_symlink("/proc/self/exe").parent_path().string() + "/../run/bin/";
    if (!gBinDir.empty() && gBinDir.back() != '/') gBinDir += '/';

    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/orvane-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = std::string(pattern) + "/";
    // Both paths point into the empty folder before the first OpenDatabases, so that call has to
    // create the databases, while the timed opens further down find them filled.
    gDBFile = dir + "OrVaNeDatenbank.db";
    gThumbDBFile = dir + "OrVaNeThumbs.db";
    gThumbnailService = 0;

    auto start = std::chrono::steady_clock::now();
    if (OpenDatabases() != OpenDatabasesResult::Ready) BenchFail("the new database could not be made");
    const double create = MillisecondsSince(start);

    // One transaction spans all the inserts; without it each row would be committed on its own and
    // the fill time would mostly measure commits.
    start = std::chrono::steady_clock::now();
    BenchCheck(DB_Begin(gDB), "BEGIN");
    for (int i = 0; i < kRows; ++i) {
        Run("INSERT INTO Kunden (anrede, vorname, name, anschrift, plz, ort, land, kundennr, email, kundentypID, "
            "isChildOnly, kundentagID) VALUES ('Herr', ?, ?, 'Hauptstraße 1', '12345', 'Musterstadt', 'Deutschland', ?, "
            "'post@example.org', 1, 0, 0);",
            {"Vorname " + std::to_string(i), "Name " + std::to_string(i), "K" + std::to_string(100000 + i)});
    }
    BenchCheck(DB_Commit(gDB), "COMMIT");
    const double fill = MillisecondsSince(start);
    // Closing here ends the fill before the file size is read, and lets every timed run start with
    // closed databases.
    CloseDatabases();
    const auto size = fs::file_size(gDBFile);

    double best = 1e9;
    double total = 0;
    for (int run = 0; run < kRuns; ++run) {
        start = std::chrono::steady_clock::now();
        if (OpenDatabases() != OpenDatabasesResult::Ready) BenchFail("the database could not be opened");
        // The elapsed time is taken before CloseDatabases, so closing is not part of the figure.
        const double elapsed = MillisecondsSince(start);
        CloseDatabases();
        best = std::min(best, elapsed);
        total += elapsed;
    }

    // The full structure read of the schema update, which an older database gets.
    DbHandle db = DB_Open(gDBFile);
    mDBUpdate_New(DBUPDATE_LIVE, db);
    // The clock starts after mDBUpdate_New, so only the export is timed. The structure is freed
    // before the handle it was given is closed.
    start = std::chrono::steady_clock::now();
    const size_t xmlSize = mDBUpdate_ExportXML(DBUPDATE_LIVE).size();
    const double structure = MillisecondsSince(start);
    mDBUpdate_Free(DBUPDATE_LIVE);
    DB_Close(db);

    BenchPrintf("new database with schema: %.1f ms\n", create);
    BenchPrintf("%d rows in Kunden written: %.1f ms (file %.1f MB)\n", kRows, fill, size / 1e6);
    BenchPrintf("open existing + schema check + column counts: best %.2f ms, mean %.2f ms over %d runs\n", best,
                total / kRuns, kRuns);
    BenchPrintf("live structure read (%zu bytes of XML): %.2f ms\n", xmlSize, structure);
    fs::remove_all(dir);
    gui::Shutdown();
    return 0;
}
