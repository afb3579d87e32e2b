// The quote page and the incoming-invoice list at size: 20,000 quotes with 200,000 positions, 50,000
// incoming invoices and 100,000 addresses in memory. Times the quote page's load and fill, a search
// keystroke, opening one quote's positions, and the incoming list's load and fill for "Alle".
// Prints the figures; run by hand (not by ctest), e.g.
//   build/tests/bench_quotes [runs]
// The quote page and the incoming list "Alle" each print their ratio to the floor, the plain read of
// the rows they load from the same file. Times are process CPU time, medians of the runs.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/numbers/main_window.h"
#include "core/open_databases.h"
#include "invoicing/angebote.h"
#include "invoicing/invoice_period.h"
#include "invoicing/invoicing.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "bench_data.h"
#include "bench_support.h"

namespace {

// Fills a database through gDB and addresses in memory, then calls the load and fill functions of
// both lists against gadgets in a hidden window. Each run first times plain reads of the same
// file, then the lists, and appends one time per step to vectors that are reduced to a median
// after the loop. Data, addresses, clock and gadgets have to be in place before the first timed
// call, and the search works on the quote list loaded just before it.
constexpr int kQuotes = 20000;
constexpr int kPositionsPerQuote = 10;
constexpr int kIncoming = 50000;
constexpr int kAddresses = 100000;

// Puts all rows into one transaction, since SQLite would otherwise commit each INSERT on its own.
void MakeDatabase(const std::string& file) {
    gDB = NewBenchDatabase(file, DB_INIT_FILE, true);
    BenchCheck(DB_Begin(gDB), "BEGIN");
    for (int64_t i = 1; i <= kQuotes; ++i) {
        // The date is built as the number YYYYMMDD: i = 1 gives 20270000 + 200 + 2 = 20270202.
        // Days stay within 1 to 28, so they exist in every month. The address is 1 + 37 = 38 for i
        // = 1, always within 1 to kAddresses, and status runs through -1, 0 and 1.
        Run("INSERT INTO Angebote (ID, titel, nummer, datumISO, adrID, projID, netto, mwst, brutto, positionen, status) "
            "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?);",
            {i, "Angebot " + std::to_string(i), "A-" + std::to_string(i), 20270000 + (1 + i % 12) * 100 + 1 + i % 28,
             1 + (i * 37) % kAddresses, 1000 * i, 190 * i, 1190 * i, int64_t{kPositionsPerQuote}, i % 3 - 1});
        // The amounts of a position agree with each other: 1.5 x 1000 = 1500 net, 19 % of it is
        // 285, together 1785.
        for (int p = 1; p <= kPositionsPerQuote; ++p)
            Run("INSERT INTO Angebote_data (angebotID, pos, bezeichnung, angebotstext, warenID, anzahl, epnetto, "
                "epmwst, epbrutto, gpnetto, gpmwst, gpbrutto, isTitle, inAuftrag) "
                "VALUES (?, ?, 'Position', '', 0, 1.5, 1000, 19, 1190, 1500, 285, 1785, 0, 0);",
                {i, std::to_string(p)});
    }
    // Years spread over 2020 to 2027 by i % 8. Every fourth invoice has adrID 0 and carries its
    // sender as text in adrNoID instead; every fifth has an interval of 3 months. Unlike in the
    // quotes, mwst holds the rate 19 here, not an amount.
    for (int64_t i = 1; i <= kIncoming; ++i)
        Run("INSERT INTO Rechnungen_In (ID, renr, datumISO, adrID, bezeichnung, netto, mwst, brutto, projID, archivID, "
            "drIntervallMonat, drEndDatumISO, kst, adrNoID) "
            "VALUES (?, ?, ?, ?, 'Material', 10000, 19, 11900, 0, 0, ?, 0, '', ?);",
            {i, "E-" + std::to_string(i), 20200000 + (i % 8) * 10000 + (1 + i % 12) * 100 + 1 + i % 28,
             i % 4 == 0 ? int64_t{0} : 1 + (i * 53) % kAddresses, i % 5 == 0 ? int64_t{3} : int64_t{0},
             i % 4 == 0 ? std::string("Lieferant GmbH|Meier|Anna|Weg 1|12345|Musterstadt|DE") : std::string()});
    BenchCheck(DB_Commit(gDB), "COMMIT");
    // Comes after the inserts, so that the indexes it creates are built over finished rows instead
    // of being updated with each one.
    CreateDatabaseIndexes(gDB);
}

// Needs at least one time, because the maximum of an empty vector can't be dereferenced;
// PositiveArgument guarantees one run or more.
void Report(const char* what, const std::vector<double>& times) {
    BenchPrintf("  %-44s median %7.1f ms, worst %7.1f ms\n", what, Median(times),
                *std::max_element(times.begin(), times.end()));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = PositiveArgument(argc, argv, 1, 5);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_quotes", "no GUI")) return 1;
    const std::string dir = FreshBenchDir("orvane-bench-quotes");
    MakeDatabase(dir + "/main.db");
    FillFirmAddresses(kAddresses);
    // A fixed clock keeps anything that depends on today the same on every day the program is run.
    // It stands after the latest invoice date, 28 December 2027.
    clk::SetManual(0, clk::MakeDate(2027, 12, 31, 12, 0, 0));

    gui::OpenWindow(1, 0, 0, 1400, 800, "Angebote", gui::WF_INVISIBLE);
    gui::ComboBoxGadget(GAD_RECHNUNG_PERIOD, 5, 5, 200, 20);
    gui::AddGadgetItem(GAD_RECHNUNG_PERIOD, 0, "Alle");
    // The item's data carries the period and its text only the label, so both are set before the
    // item is selected.
    gui::SetGadgetItemData(GAD_RECHNUNG_PERIOD, 0, PERIOD_ALLE);
    gui::SetGadgetState(GAD_RECHNUNG_PERIOD, 0);
    gui::ListIconGadget(GAD_ANGEBOT_LIST, 5, 30, 1390, 360, "", 26, gui::LI_FULL_ROW_SELECT);
    // Column 0 comes with the gadget; the loop adds 1 to 10, eleven in all.
    for (int column = 1; column <= 10; ++column) gui::AddGadgetColumn(GAD_ANGEBOT_LIST, column, "", 90);
    gui::ListIconGadget(GAD_EINGANGSRECHNUNG_LIST, 5, 400, 1390, 390, "", 26, gui::LI_FULL_ROW_SELECT);
    for (int column = 1; column <= 9; ++column) gui::AddGadgetColumn(GAD_EINGANGSRECHNUNG_LIST, column, "", 100);

    std::vector<double> quotePage, keystrokes, positions, incoming, incomingLoad, quoteReads, incomingReads;
    size_t quoteRows = 0, incomingRows = 0;
    for (int run = 0; run < runs; ++run) {
        quoteReads.push_back(PlainReadMs(dir + "/main.db", {{"SELECT * FROM Angebote ORDER BY ID DESC;", {}}}, quoteRows));
        incomingReads.push_back(PlainReadMs(dir + "/main.db",
                                            {{"SELECT COUNT(*) FROM Rechnungen_In;", {}},
                                             {"SELECT * FROM Rechnungen_In ORDER BY datumISO DESC;", {}}},
                                            incomingRows));
        // Handling the pending events belongs to the measured time, so work the view puts off
        // until then is counted too.
        quotePage.push_back(CpuMsWithEvents([] {
            LoadAngebotList();
            FillAngebotList(GAD_ANGEBOT_LIST);
        }));
        keystrokes.push_back(CpuMsWithEvents([] { FilterAngebotList("kunde 12"); }));
        // Takes the search back outside the timing, so that the next run loads its page without a
        // filter.
        FilterAngebotList("");
        // Steps through the quotes so that runs don't reopen the same one: run 0 opens quote 1,
        // run 1 quote 978, run 2 quote 1955. No list is filled, so no events are handled.
        positions.push_back(CpuMs([run] { LoadAngebotPositions(1 + (run * 977) % kQuotes, gAngebotPosList); }));
        // Timed apart from the next step, which loads again and fills; the gap between the two
        // figures is roughly the cost of the fill.
        incomingLoad.push_back(CpuMs([] { LoadEingangsrechnungen(nullptr); }));
        incoming.push_back(CpuMsWithEvents([] {
            LoadEingangsrechnungen(nullptr);
            FillEingangsrechnungList(GAD_EINGANGSRECHNUNG_LIST, gEingangsrechnungList);
        }));
    }
    std::printf("bench_quotes: %d quotes with %d positions, %d incoming invoices, %d addresses\n", kQuotes,
                kQuotes * kPositionsPerQuote, kIncoming, kAddresses);
    Report("quote page load and fill", quotePage);
    Report("quote search keystroke", keystrokes);
    Report("one quote's positions", positions);
    Report("incoming list \"Alle\" load alone", incomingLoad);
    Report("incoming list \"Alle\" load and fill", incoming);
    BenchPrintf("  quote page: plain read %.1f ms (%zu rows); load and fill %.2f x the read\n", Median(quoteReads),
                quoteRows, Median(quotePage) / Median(quoteReads));
    BenchPrintf("  incoming \"Alle\": plain read %.1f ms (%zu rows); load and fill %.2f x the read\n",
                Median(incomingReads), incomingRows, Median(incoming) / Median(incomingReads));

    // The database is closed before its folder is deleted.
    DB_Close(gDB);
    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
