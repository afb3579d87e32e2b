// The income-surplus report's speed: a year of 20,000 outgoing invoices with 2,000 dunning letters and
// 20,000 incoming invoices of which 500 are monthly series, detail lines on, written as a PDF; then
// "Alle" over 30 years of the same amounts. Prints the figures; run by hand (not by ctest), e.g.
//   build/tests/bench_euer [runs] [invoices]
// (fewer outgoing invoices for a quick look: the other counts follow in the same proportions).
// Each line gives the floor, the plain read of the report's four queries' rows from the same file, and
// the report's ratio to it. Times are process CPU time, medians of the runs.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "core/open_databases.h"
#include "invoicing/euer.h"
#include "invoicing/invoice_period.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "bench_data.h"
#include "bench_support.h"

namespace {

// The counts of a database: outgoing invoices, a tenth as many dunning letters, as many incoming
// invoices of which one in forty is a monthly series, and as many addresses.
struct Counts {
    int ausgaenge, mahnungen, eingaenge, serien, addresses;
    explicit Counts(int invoices)
        : ausgaenge(invoices), mahnungen(std::max(1, invoices / 10)), eingaenge(invoices),
          serien(std::max(1, invoices / 40)), addresses(invoices) {}
};

// The invoices spread evenly over days days from first.
void MakeDatabase(const std::string& file, const Counts& n, int64_t first, int days) {
    gDB = NewBenchDatabase(file, DB_INIT_FILE, true);
    auto dayOf = [&](int64_t i, int64_t count) { return mIntDate_Add(first, INTDATE_UNIT_DAY, i * days / count); };
    BenchCheck(DB_Begin(gDB), "BEGIN");
    for (int64_t i = 1; i <= n.ausgaenge; ++i)
        Run("INSERT INTO Rechnungen (ID, renr, re_datum, adrID, netto_cent, mwst, positionen, projID, status, archivID, "
            "kst) VALUES (?, ?, ?, ?, ?, 19, 3, 0, ?, 0, '');",
            {i, "R-" + std::to_string(i), dayOf(i - 1, n.ausgaenge), 1 + (i * 37) % n.addresses, 1000 + i * 7,
             int64_t{i % 3 == 0}});
    for (int64_t i = 1; i <= n.mahnungen; ++i) {
        const int64_t reID = 1 + (i * 7) % n.ausgaenge;
        Run("INSERT INTO mahnungen (reID, bezeichnung, gebuehr, createDateISO, faelligZumISO, mahnBetrag) "
            "VALUES (?, '1. Mahnung', '5,00 €', ?, ?, 500);",
            {reID, dayOf(reID - 1, n.ausgaenge), dayOf(reID - 1, n.ausgaenge)});
    }
    for (int64_t i = 1; i <= n.eingaenge; ++i) {
        const bool serie = i <= n.serien;
        Run("INSERT INTO Rechnungen_In (renr, datumISO, adrID, bezeichnung, netto, mwst, brutto, projID, archivID, "
            "drIntervallMonat, drEndDatumISO, kst, adrNoID) VALUES (?, ?, ?, 'Bürobedarf', ?, 19, ?, 0, 0, ?, 0, '', ?);",
            {"ER-" + std::to_string(i), dayOf(i - 1, n.eingaenge), i % 2 ? int64_t{0} : 1 + i % n.addresses, 1000 + i,
             (1000 + i) * 119 / 100, int64_t{serie ? 1 : 0},
             std::string(i % 2 ? "Lieferant " + std::to_string(i) + " GmbH|Name|Vorname|Straße 1|12345|Ort|DE" : "")});
    }
    BenchCheck(DB_Commit(gDB), "COMMIT");
    CreateDatabaseIndexes(gDB);
}

// The report's four queries as it runs them.
std::vector<PlainQuery> ReportQueries(int64_t start, int64_t end) {
    const std::string eingang =
        "SELECT ID, renr, datumISO, adrID, bezeichnung, netto, mwst, brutto, projID, archivID, drIntervallMonat, "
        "IFNULL(drEndDatumISO, 0), kst, adrNoID FROM Rechnungen_In ";
    return {{"SELECT ID, renr, re_datum, adrID, netto_cent, mwst, projID, status, kst FROM Rechnungen "
             "WHERE re_datum>=? AND re_datum<=? ORDER BY re_datum ASC, ID ASC;",
             {start, end}},
            {"SELECT mahnungen.ID, mahnungen.reID, mahnungen.bezeichnung, mahnungen.mahnBetrag, "
             "mahnungen.createDateISO FROM mahnungen JOIN Rechnungen ON Rechnungen.ID = mahnungen.reID "
             "WHERE Rechnungen.re_datum>=? AND Rechnungen.re_datum<=? ORDER BY mahnungen.ID ASC;",
             {start, end}},
            {eingang + "WHERE datumISO>=? AND datumISO<=? ORDER BY datumISO, ID;", {start, end}},
            {eingang + "WHERE drIntervallMonat>0 AND (IFNULL(drEndDatumISO, 0)=0 OR drEndDatumISO>?) "
                       "AND datumISO<? ORDER BY datumISO DESC, ID ASC;",
             {start, start}}};
}

void Time(const char* what, int runs, int64_t start, int64_t end, const std::string& dbFile, const std::string& file) {
    EuerAuswahl auswahl;
    auswahl.details = true;
    std::vector<double> totals, builds, saves, reads;
    size_t rows = 0;
    int pages = 0;
    for (int run = 0; run < runs; ++run) {
        reads.push_back(PlainReadMs(dbFile, ReportQueries(start, end), rows));
        pdf::DocumentPtr doc;
        const double build = CpuMs([&] { doc = BuildEuerDocument(auswahl, start, end); });
        if (!doc) BenchFail("the report was not made: %s", DB_ErrorText().c_str());
        pages = pdf::PdfPageCount(*doc);
        std::string reason;
        bool saved = false;
        const double save = CpuMs([&] { saved = pdf::PdfSaveToFile(*doc, file, reason); });
        if (!saved) BenchFail("%s", reason.c_str());
        builds.push_back(build);
        saves.push_back(save);
        totals.push_back(build + save);
    }
    BenchPrintf("  %-30s %5d pages, %7.0f kB: median %7.1f ms (read and lay out %6.1f, save %6.1f), worst %7.1f ms\n",
                what, pages, std::filesystem::file_size(file) / 1024.0, Median(totals), Median(builds), Median(saves),
                *std::max_element(totals.begin(), totals.end()));
    BenchPrintf("  %-30s plain read of the four queries %.1f ms (%zu rows); the report with its PDF: %.2f x the read\n",
                "", Median(reads), rows, Median(totals) / Median(reads));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = PositiveArgument(argc, argv, 1, 5);
    const Counts n(PositiveArgument(argc, argv, 2, 20000));
    if (!BenchStartGuiOffscreen(argc, argv, "bench_euer", "no GUI")) return 1;
    KeepFreedHeapMemory();   // as InitApp does
    FillFirmAddresses(n.addresses);
    const std::string dir = FreshBenchDir("orvane-bench-euer");
    std::printf("bench_euer: %d outgoing invoices, %d letters, %d incoming (%d monthly series), details on\n",
                n.ausgaenge, n.mahnungen, n.eingaenge, n.serien);

    MakeDatabase(dir + "/year.db", n, 20270101, 365);
    Time("a year (custom period)", runs, 20270101, 20271231, dir + "/year.db", dir + "/year.pdf");
    DB_Close(gDB);

    MakeDatabase(dir + "/thirty.db", n, 19980101, 30 * 365);
    int64_t start = 0, end = 0;
    GetEuerZeitraum(PERIOD_ALLE, 20271231, start, end);
    Time("\"Alle\" over 30 years", runs, start, end, dir + "/thirty.db", dir + "/thirty.pdf");
    DB_Close(gDB);

    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
