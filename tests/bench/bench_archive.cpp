// The archive's speed: the document list of one address through the access filter, in a database of
// 100,000 documents and 20,000 access rows; and a 200 MB import against a plain copy of the same
// file. Prints the figures; run by hand (not by ctest), e.g.
//   build/tests/bench_archive [runs]
// Targets: the address list under 50 ms; the import within 1.5 times the plain copy.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_store.h"
#include "core/db.h"
#include "core/open_databases.h"
#include "core/settings.h"
#include "platform/gui/gui.h"
#include "users/rights.h"
#include "bench_data.h"
#include "bench_support.h"

namespace {

constexpr int kDocuments = 100000;
constexpr int kAccessRows = 20000;
constexpr int kAddressDocuments = 1000;
constexpr int64_t kImportBytes = 200LL * 1024 * 1024;

// Address 9 holds every 100th document; the others spread over 2000 addresses. Access rows go to
// every seventh document: owners 1 to 20 and groups 1 to 10.
void MakeDatabase(const std::string& file) {
    gDB = NewBenchDatabase(file);
    BenchCheck(DB_Begin(gDB), "BEGIN");
    for (int64_t i = 1; i <= kDocuments; ++i) {
        const int64_t address = i % (kDocuments / kAddressDocuments) == 0 ? 9 : 10 + i % 2000;
        char name[16];
        std::snprintf(name, sizeof name, "%08llX.pdf", static_cast<unsigned long long>(i));
        Run("INSERT INTO Dok_Archiv (ID, datei_name, archiv_name, datei_datum, import_datum, datei_size, kundenID, "
            "projID, projAktenID, kundenAktenID, subArchivID, docTypID) "
            "VALUES (?, ?, ?, '01.02.2024 10:00:00', '03.04.2024 11:00:00', 12345, ?, ?, 0, 0, 0, 0);",
            {i, "Dokument " + std::to_string(i) + ".pdf", std::string(name), address, i % 300});
    }
    for (int64_t row = 0; row < kAccessRows; ++row) {
        const int64_t doc = 1 + (row * 7) % kDocuments;
        if (row % 3 == 0) Run("INSERT INTO user_archive_link (archiveID, userGroupID, userID) VALUES (?, 0, ?);", {doc, 1 + row % 20});
        else Run("INSERT INTO user_archive_link (archiveID, userGroupID, userID) VALUES (?, ?, 0);", {doc, 1 + row % 10});
    }
    BenchCheck(DB_Commit(gDB), "COMMIT");
    CreateDatabaseIndexes(gDB);
}

void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    BenchPrintf("bench_archive: %-48s min %8.1f ms, median %8.1f ms, max %8.1f ms (%zu runs)\n", what, times.front(),
                Median(times), times.back(), times.size());
}

bool WriteSource(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (int64_t written = 0; written < kImportBytes; written += block.size()) out.write(block.data(), block.size());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 5;
    if (!BenchStartGuiOffscreen(argc, argv, "bench_archive")) return 1;
    const std::string dir = FreshBenchDir("orvane-bench-archive-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir + "/Archiv");
    MakeDatabase(dir + "/main.db");

    // A user in two groups, user management on.
    gNutzerverwaltungAktiv = 1;
    gNutzerID = 5;
    gNutzerGruppen = "2, 3";
    std::vector<double> lists;
    size_t listed = 0;
    for (int run = 0; run < runs; ++run) {
        lists.push_back(TimeMs([] { LoadAdresseDokumente(9); }));
        listed = gRecordDokumentList.size();
    }
    std::printf("bench_archive: %d documents, %d access rows; address 9 has %d documents, %zu of them listed\n",
                kDocuments, kAccessRows, kAddressDocuments, listed);
    Report("LoadAdresseDokumente (1,000 documents)", lists);

    // The import: user management off, as at a single workstation.
    gNutzerverwaltungAktiv = 0;
    gNutzerID = 0;
    gNutzerGruppen = "0";
    gArchivPfad = dir + "/Archiv/";
    const std::string source = dir + "/gross.bin";
    if (!WriteSource(source)) {
        std::fprintf(stderr, "bench_archive: the 200 MB source could not be written\n");
        return 1;
    }
    std::vector<double> copies, imports, tempCopies, durableCopies;
    for (int run = 0; run < std::max(3, runs / 2); ++run) {
        const std::string copy = dir + "/kopie.bin";
        copies.push_back(TimeMs([&] { std::filesystem::copy_file(source, copy); }));
        std::filesystem::remove(copy);
        std::string reason;
        bool copied = false;
        tempCopies.push_back(TimeMs([&] { copied = CopyFileThroughTemp(source, copy, reason); }));
        if (!copied) BenchFail("the copy through a temporary file failed: %s", reason.c_str());
        std::filesystem::remove(copy);
        // The import's database commit syncs, which makes the file system write the copied data too.
        durableCopies.push_back(TimeMs([&] {
            std::filesystem::copy_file(source, copy);
            const int fd = open(copy.c_str(), O_RDONLY);
            if (fd >= 0) fdatasync(fd), close(fd);
        }));
        std::filesystem::remove(copy);
        int64_t id = 0;
        imports.push_back(TimeMs([&] { id = ImportDokument(source, 0, 0, 0, 0, 0, 0); }));
        if (id <= 0) {
            std::fprintf(stderr, "bench_archive: the import failed\n");
            return 1;
        }
        std::filesystem::remove_all(dir + "/Archiv");
        std::filesystem::create_directories(dir + "/Archiv");
    }
    Report("plain copy of 200 MB", copies);
    Report("copy through a temporary file", tempCopies);
    Report("plain copy, then synced to disk", durableCopies);
    Report("ImportDokument of 200 MB", imports);
    BenchPrintf("bench_archive: import / plain copy (medians) = %.2f; import / synced copy = %.2f\n",
                Median(imports) / Median(copies), Median(imports) / Median(durableCopies));

    DB_Close(gDB);
    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
