// How long the archive page takes: a temporary database of 100,000 documents (50,000 in one branch),
// 10,000 addresses, 200 projects, 30 branches and 5,000 access rows; a logged-in user with two
// groups. Prints the figures; run by hand (not by ctest), e.g.
//   build/tests/bench_archive_page [documents] [runs]
// Times are process CPU time. The big branch's line ends with its ratio to the floor, the plain read
// of that branch's rows (every column) from the same file. Last, the header sort at 100,000 and
// 1,000,000 listed rows and how it grows.
#include <QCoreApplication>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "archive/archive.h"
#include "archive/branches.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/main_window.h"
#include "core/open_databases.h"
#include "platform/gui/gui.h"
#include "users/rights.h"
#include "bench_data.h"
#include "bench_support.h"

namespace {

constexpr int WIN_BENCH = 961;
constexpr int kAddresses = 10000;
constexpr int kProjects = 200;
constexpr int kBranches = 30;
constexpr int kAccessRows = 5000;

// Gives day.month.year and time as text. The day stays within 1 to 28, so the date exists in every
// month. For i = 1 the result is "02.02.2016 01:01:07".
std::string DateText(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", i % 28 + 1, i % 12 + 1, 2015 + i % 10, i % 24,
                  i % 60, (i * 7) % 60);
    return text;
}

// Opens the new file into gDB first, because the Run calls below name no handle and write to gDB.
// The indexes exist before the rows, so each insert maintains them. All rows go into one
// transaction, which spares a commit per statement.
void MakeDatabase(const std::string& file, int documents) {
    gDB = NewBenchDatabase(file, DB_INIT_FILE, true);
    CreateDatabaseIndexes(gDB);
    BenchCheck(DB_Begin(gDB), "BEGIN");
    // Branches 1 to 10 are roots with parentID 0, and 11 to 30 hang below them in turn. Branch 11
    // gets parent 10 % 10 + 1 = 1 and branch 20 gets parent 10, so each root ends up with two
    // children.
    for (int b = 1; b <= kBranches; ++b)
        Run("INSERT INTO Dok_Archiv_Sub (ID, bezeichnung, parentID) VALUES (?, ?, ?);",
            {int64_t{b}, "Zweig " + std::to_string(b), int64_t{b <= 10 ? 0 : (b - 1) % 10 + 1}});
    static const char* kWords[] = {"Angebot", "Rechnung", "Vertrag", "Protokoll", "Skizze", "Brief", "Übersicht"};
    static const char* kExtensions[] = {"pdf", "docx", "txt", "png", "xlsx", "jpg"};
    for (int i = 1; i <= documents; ++i) {
        // 7919 shares no factor with 100000, so 100,000 consecutive documents all get different
        // numbers. Document 1 becomes "Rechnung 7919.docx".
        const std::string name = std::string(kWords[i % 7]) + " " + std::to_string(i * 7919 % 100000) + "." +
                                 kExtensions[i % 6];
        // Every even document goes to branch 1, which makes it the big branch with exactly half of
        // an even total. An odd i leaves an odd remainder by 30, so the other half spreads over
        // the even branches 2 to 30.
        const int64_t branch = i % 2 == 0 ? 1 : i % kBranches + 1;
        // Every fifth document has no address (0), the others one from 1 to 10000: document 1 gets
        // 32. In the next line only every third document gets a project, from 1 to 200.
        const int64_t address = i % 5 == 0 ? 0 : i * 31 % kAddresses + 1;
        const int64_t project = i % 3 == 0 ? i % kProjects + 1 : 0;
        char archiv[16];
        std::snprintf(archiv, sizeof archiv, "%08X", i);
        Run("INSERT INTO Dok_Archiv (datei_name, archiv_name, datei_datum, import_datum, datei_size, kundenID, projID, "
            "projAktenID, kundenAktenID, subArchivID, docTypID) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?);",
            {name, std::string(archiv) + "." + kExtensions[i % 6], DateText(i), DateText(i + 3), int64_t{i * 37 % 900000},
             address, project, branch, int64_t{i % 4}});
    }
    // Group rows of the user's groups and of others, and owner rows of the user and of others.
    for (int r = 0; r < kAccessRows; ++r) {
        // The insert above names no document ID, so this counts on the database having numbered
        // the documents from 1. With 100,000 documents the step of 17 reaches 5,000 different
        // ones: 1, 18, 35 and so on.
        const int64_t doc = r * 17 % documents + 1;
        // The rows repeat in fours: group 3, group 4, user 6, user 5. Exactly one of the two IDs
        // is set in each row and the other is 0. The values must fit gNutzerID and gNutzerGruppen
        // in main, where only the rows of user 6 name neither the logged-in user nor one of the
        // groups.
        const int64_t group = r % 4 < 2 ? r % 4 + 3 : 0;
        const int64_t user = group == 0 ? (r % 2 ? 5 : 6) : 0;
        Run("INSERT INTO user_archive_link (archiveID, userGroupID, userID) VALUES (?, ?, ?);", {doc, group, user});
    }
    for (int t = 1; t <= 3; ++t) Run("INSERT INTO Dok_Archiv_Types (bezeichnung) VALUES (?);", {"Typ " + std::to_string(t)});
    BenchCheck(DB_Commit(gDB), "COMMIT");
}

// Fills the global lists directly, without rows in the database. Both lists are rebuilt from
// scratch, and their IDs cover the ranges that MakeDatabase gives to the documents.
void FillAddressesAndProjects() {
    static const char* kNames[] = {"Albers", "Becker", "Çelik", "Dietrich", "Özdemir", "Schulz", "Weber"};
    gAdressList.clear();
    for (int i = 1; i <= kAddresses; ++i) {
        AdresseData a;
        a.ID = i;
        a.anrede = i % 2 ? "Herr" : "Frau";
        a.name = std::string(kNames[i % 7]) + " " + std::to_string(i);
        a.vorname = "Vorname " + std::to_string(i % 300);
        a.anschrift = "Musterweg " + std::to_string(i % 90);
        a.ort = "Musterstadt";
        a.isChildOnly = i % 50 == 0 ? 1 : 0;
        gAdressList.push_back(a);
    }
    // After sorting by name, a position in the list no longer follows from the ID.
    std::stable_sort(gAdressList.begin(), gAdressList.end(),
                     [](const AdresseData& a, const AdresseData& b) { return LessText(a.name, b.name, true); });
    gProjektList.clear();
    for (int i = 1; i <= kProjects; ++i) {
        ProjektData p;
        p.ID = i;
        p.name = "Projekt " + std::to_string(i);
        gProjektList.push_back(p);
    }
    gProjekteLoaded = 1;
}

// Takes the times by value, so sorting leaves the caller's samples in their order. It needs at
// least one sample, since front and back are read without a check.
void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const double median = Median(times);
    BenchPrintf("bench_archive_page: %-46s min %7.1f ms, median %7.1f ms, max %7.1f ms (%zu runs)\n", what,
                times.front(), median, times.back(), times.size());
}

// Compares only items below the top level, so a top-level item whose data happens to equal the ID
// is passed over. The tree must be filled before the call. Returns -1 when no item matches.
int TreeItemOfBranch(int64_t branchID) {
    for (int item = 0; item < gui::CountGadgetItems(GAD_DMS_TREE); ++item)
        if (gui::GetGadgetItemAttribute(GAD_DMS_TREE, item, gui::ITEM_ATTR_SUBLEVEL) > 0 &&
            gui::GetGadgetItemData(GAD_DMS_TREE, item) == branchID)
            return item;
    return -1;
}

// The header sort at 100,000 and 1,000,000 listed documents (the whole archive repeated, the copies'
// file names told apart), beside the refill of the list at the same size: both should grow as n log n
// does, 10 to 17 x.
void SortGrowth() {
    LoadDokumentList(0, 0, 0);
    // A separate copy, because the loop clears and refills gDokumentList while reading the rows
    // from here.
    const std::vector<DokumentData> base = gDokumentList;
    if (base.empty()) return;
    double fills[2] = {0, 0}, sortsOf[2] = {0, 0};
    const size_t sizes[2] = {100000, 1000000};
    for (int s = 0; s < 2; ++s) {
        gDokumentList.clear();
        gDokumentList.reserve(sizes[s]);
        // Walks through base again and again until the size is reached. With 100,000 rows in base,
        // row 250,000 is a copy of base[50000] with " (2)" added to its file name; the first pass
        // keeps its names.
        for (size_t i = 0; i < sizes[s]; ++i) {
            gDokumentList.push_back(base[i % base.size()]);
            if (i >= base.size()) gDokumentList.back().datei_name += " (" + std::to_string(i / base.size()) + ")";
        }
        std::vector<double> fill, sort;
        for (int run = 0; run < 3; ++run) fill.push_back(CpuMsWithEvents([] { RefreshDokumentView(1); }));
        // Each sort starts from the order the previous column left, with the direction
        // alternating: 1 for odd columns, 0 for even ones.
        for (int col = 1; col <= 6; ++col)
            sort.push_back(CpuMsWithEvents([&] { SortDokumentList(GAD_DMS_LIST, col, col % 2); }));
        fills[s] = Median(fill);
        sortsOf[s] = Median(sort);
        BenchPrintf("bench_archive_page: %zu rows: list refill %.1f ms, header sort (median of columns 1 to 6) %.1f ms\n",
                    sizes[s], fills[s], sortsOf[s]);
    }
    // For pure n log n, ten times the rows cost 10 * 6 / 5 = 12 times as much, since the logarithm
    // goes from 5 to 6 decimal digits.
    BenchPrintf("bench_archive_page: 100,000 -> 1,000,000 rows: header sort grows %.1f x, the list refill %.1f x\n",
                sortsOf[1] / sortsOf[0], fills[1] / fills[0]);
    gDokumentList.clear();
    RefreshDokumentView(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int documents = PositiveArgument(argc, argv, 1, 100000);
    const int runs = PositiveArgument(argc, argv, 2, 5);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_archive_page")) return 1;
    // The process ID in the name keeps runs at the same time out of each other's directory.
    const std::string dir = FreshBenchDir("orvane-bench-archive-" + std::to_string(getpid()));
    MakeDatabase(dir + "/main.db", documents);
    FillAddressesAndProjects();
    LoadDokumentTypMap();
    LoadDokumentZweigList();
    // Set before the first LoadDokumentList, so that every measured load runs for this user. User
    // 5 and groups 3 and 4 are the ones MakeDatabase writes into the access rows.
    gNutzerverwaltungAktiv = 1;
    gNutzerID = 5;
    gNutzerGruppen = "3, 4";
    gNutzerRechte = std::string(19, 'x');

    gui::OpenWindow(WIN_BENCH, 10, 10, 1400, 800, "Archiv", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::TreeGadget(GAD_DMS_TREE, 5, 5, 200, 790, gui::TREE_ALWAYS_SHOW_SELECTION);
    gui::ListIconGadget(GAD_DMS_LIST, 215, 5, 1175, 790, "", 26, gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    // The list is created with an untitled column 0, so the titled columns are 1 to 6, the numbers
    // the sort loops use.
    int column = 1;
    for (const char* title : {"Datei-Name", "Adresse", "Projekt", "Dokumententyp", "Größe", "Datum"})
        gui::AddGadgetColumn(GAD_DMS_LIST, column++, title, 150);
    // Handles the events of the new window now, so that they don't count towards the first sample.
    QCoreApplication::processEvents();

    std::vector<double> open, branch, branchLoad, branchFill, keyMany, keyFew, cleared, sorts, branchReads;
    size_t branchReadRows = 0;
    size_t rowsOpen = 0, rowsBranch = 0;
    int rowsMany = 0, rowsFew = 0;
    for (int run = 0; run < runs; ++run) {
        // Fresh records each run: the display texts are looked up again.
        gui::SetGadgetState(GAD_DMS_TREE, -1);
        open.push_back(CpuMsWithEvents([] {
            LoadDokumentList(0, 0, 0);
            RefreshDokumentView(0);
        }));
        rowsOpen = gDokumentList.size();
        // Reads through its own read-only connection and applies no access filter, so its row
        // count may differ from the number listed. The count is reset on each call and therefore
        // holds the last run's rows, not a sum.
        branchReads.push_back(PlainReadMs(dir + "/main.db", {{"SELECT * FROM Dok_Archiv WHERE subArchivID=?;", {1}}},
                                          branchReadRows));
        // Looked up in every run, after the opening step has refreshed the tree. The lookup and
        // the selection stay outside the timed call.
        const int item = TreeItemOfBranch(1);
        gui::SetGadgetState(GAD_DMS_TREE, item);
        branch.push_back(CpuMsWithEvents([] { ApplyDokumentTreeSelection(); }));
        rowsBranch = gDokumentList.size();
        // Repeats the two halves of the branch step separately. The load has to come first,
        // because the refill shows what it left in gDokumentList.
        branchLoad.push_back(CpuMsWithEvents([] { LoadDokumentList(0, 0, 1); }));
        branchFill.push_back(CpuMsWithEvents([] { RefreshDokumentView(1); }));
        // Each row count is read before the next filter changes the list. The empty filter at the
        // end also brings back the whole branch for the sorts below.
        keyMany.push_back(CpuMsWithEvents([] { FilterDokumentList("a"); }));
        rowsMany = gui::CountGadgetItems(GAD_DMS_LIST);
        keyFew.push_back(CpuMsWithEvents([] { FilterDokumentList("vertrag 12"); }));
        rowsFew = gui::CountGadgetItems(GAD_DMS_LIST);
        cleared.push_back(CpuMsWithEvents([] { FilterDokumentList(""); }));
        // Adds 12 samples per run, so five runs give 60 in one series. Only the first run prints
        // its single times, outside the timed call.
        for (int col = 1; col <= 6; ++col)
            for (int direction : {0, 1}) {
                const double ms = CpuMsWithEvents([&] { SortDokumentList(GAD_DMS_LIST, col, direction); });
                sorts.push_back(ms);
                if (run == 0) BenchPrintf("bench_archive_page: sort column %d direction %d: %.1f ms\n", col, direction, ms);
            }
    }
    std::printf("bench_archive_page: %d documents, %zu listed at opening, %zu in the branch; rows after the "
                "keystrokes: %d (\"a\"), %d (\"vertrag 12\")\n",
                documents, rowsOpen, rowsBranch, rowsMany, rowsFew);
    Report("page opens (load all, tree and list)", open);
    Report("big branch lists (load and list)", branch);
    BenchPrintf("bench_archive_page: plain read of the branch %.1f ms (%zu rows); the branch lists in %.2f x the read\n",
                Median(branchReads), branchReadRows, Median(branch) / Median(branchReads));
    Report("  of it the load alone", branchLoad);
    Report("  of it the list's refill alone", branchFill);
    Report("search keystroke \"a\" (most shown)", keyMany);
    Report("search keystroke \"vertrag 12\" (few shown)", keyFew);
    Report("search cleared, every document shown", cleared);
    Report("header sort (columns 1 to 6, both ways)", sorts);
    // Comes after the measured runs because it replaces gDokumentList, and before the closing
    // steps because it still needs the database and the list gadget.
    SortGrowth();

    gui::CloseWindow(WIN_BENCH);
    DB_Close(gDB);
    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
