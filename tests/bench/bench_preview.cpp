// The preview's speed: the pages of a 3-page A4 PDF rendered and stored, a 4000 x 3000 JPEG rendered
// and stored, a worker pass over 10,000 documents that all have previews, and the popup opening a
// 10-page document. Prints the figures; run by hand (not by ctest), e.g.
//   build/tests/bench_preview [runs]
// Targets: PDF under 1 s, JPEG under 0.5 s, the pass under 1 s, the popup under 50 ms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/preview_popup.h"
#include "archive/preview_worker.h"
#include "core/db.h"
#include "core/numbers/resources.h"
#include "core/settings.h"
#include "platform/gui/gui.h"
#include "platform/imagecodec/imagecodec.h"
#include "platform/process/process.h"
#include "tests/support/preview_images.h"
#include "bench_data.h"
#include "bench_support.h"
#include "tests/support/pdf_fixture.cpp"   // MakeGreyPdf; the bench links no test support

namespace fs = std::filesystem;

namespace {

constexpr int kDocuments = 10000;

void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    BenchPrintf("bench_preview: %-48s median %8.2f ms, worst %8.2f ms (%zu runs)\n", what, times[times.size() / 2],
                times.back(), times.size());
}

std::vector<uint8_t> GreyPage(int grey) {
    imagecodec::RgbaImage page;
    page.width = 210;
    page.height = 297;
    page.pixels.assign(static_cast<size_t>(210) * 297 * 4, static_cast<uint8_t>(grey));
    for (size_t i = 3; i < page.pixels.size(); i += 4) page.pixels[i] = 255;
    return imagecodec::EncodePng(page, false);
}

int64_t Rows(DbHandle db, int64_t docID) {
    int64_t count = -1;
    if (DB_Query(db, "SELECT COUNT(*) FROM archiv_preview_data WHERE archivID=?;", {docID})) {
        if (DB_NextRow(db)) count = DB_GetInt(db, 0);
        DB_Finish(db);
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 5;
    if (!BenchStartGuiOffscreen(argc, argv, "bench_preview")) return 1;
    const std::string dir = FreshBenchDir("orvane-bench-preview-" + std::to_string(getpid()));
    fs::create_directories(dir + "/temp");
    gTempDir = dir + "/temp/";
    gBinDir = fs::read_symlink("/proc/self/exe").parent_path().string() + "/../run/bin/";
    proc::SetOwnHelperFolder(gBinDir);

    const DbHandle thumbs = NewBenchDatabase(dir + "/thumbs.db", DB_THUMBS_INIT_FILE);
    const DbHandle main = NewBenchDatabase(dir + "/main.db");

    // A4 pages: the fixture's page box has the same length in the file, so its offsets stay right.
    std::string pdf = MakeGreyPdf({40, 120, 200});
    for (size_t at = 0; (at = pdf.find("[0 0 200 100]", at)) != std::string::npos;) pdf.replace(at, 13, "[0 0 595 842]");
    WriteBytes(dir + "/a4.pdf", pdf);
    WriteBytes(dir + "/photo.jpg", MakeJpeg(4000, 3000, 200, 120, 40));

    std::vector<double> pdfTimes, jpegTimes;
    bool timedOut = false;
    for (int run = 0; run < runs; ++run) {
        PreviewOutcome pdfOutcome = PreviewOutcome::TryLater, jpegOutcome = PreviewOutcome::TryLater;
        pdfTimes.push_back(TimeMs([&] {
            pdfOutcome = PreviewImage_Render(thumbs, 1, dir + "/a4.pdf", "pdf", nullptr, timedOut);
        }));
        jpegTimes.push_back(TimeMs([&] {
            jpegOutcome = PreviewImage_Render(thumbs, 2, dir + "/photo.jpg", "jpg", nullptr, timedOut);
        }));
        if (pdfOutcome != PreviewOutcome::Stored || jpegOutcome != PreviewOutcome::Stored)
            BenchFail("the previews were not stored: %s", DB_ErrorText().c_str());
    }
    std::printf("bench_preview: %lld PDF rows, %lld JPEG rows after %d runs\n", static_cast<long long>(Rows(thumbs, 1)),
                static_cast<long long>(Rows(thumbs, 2)), runs);
    Report("3-page A4 PDF rendered and stored", pdfTimes);
    Report("4000 x 3000 JPEG rendered and stored", jpegTimes);

    // 10,000 documents, every one with two preview rows of a real page's size.
    const std::vector<uint8_t> page = GreyPage(128);
    BenchCheck(DB_Begin(main), "BEGIN");
    BenchCheck(DB_Begin(thumbs), "BEGIN");
    for (int64_t id = 1; id <= kDocuments; ++id) {
        char name[32];
        std::snprintf(name, sizeof name, "%08llX.jpg", static_cast<unsigned long long>(id));
        Run(main, "INSERT INTO Dok_Archiv (ID, datei_name, archiv_name, datei_datum, import_datum, datei_size) "
                  "VALUES (?, 'Foto.jpg', ?, '01.01.2026 08:00:00', '01.01.2026 08:00:00', 100);", {id, std::string(name)});
        for (int copy = 0; copy < 2; ++copy)
            Run(thumbs, "INSERT INTO archiv_preview_data (archivID, file_extension, file_content) VALUES (?, 'jpg', ?);",
                {id, DbBlob{page}});
    }
    BenchCheck(DB_Commit(main), "COMMIT");
    BenchCheck(DB_Commit(thumbs), "COMMIT");
    std::vector<double> passTimes;
    std::vector<PreviewPending> pending;
    for (int run = 0; run < runs; ++run) {
        bool loaded = false;
        passTimes.push_back(TimeMs([&] { loaded = PreviewImage_LoadPending(main, thumbs, pending); }));
        BenchCheck(loaded, "the pass over the documents");
    }
    std::printf("bench_preview: %zu of %d documents pending\n", pending.size(), kDocuments);
    Report("pass over 10,000 previewed documents", passTimes);

    // The popup on the interface thread's connection, with the arrows the start-up draws.
    gThumbDB = thumbs;
    gui::CreateImage(IMG_PREVIEW_PREV, 30, 30, 32, gui::RGBA(0, 0, 0, 255));
    gui::CreateImage(IMG_PREVIEW_NEXT, 30, 30, 32, gui::RGBA(0, 0, 0, 255));
    for (int i = 0; i < 10; ++i) Run(thumbs, "INSERT INTO archiv_preview_data (archivID, file_extension, file_content) "
                                             "VALUES (999999, 'pdf', ?);", {DbBlob{GreyPage(20 * i)}});
    std::vector<double> popupTimes;
    for (int run = 0; run < runs; ++run) {
        popupTimes.push_back(TimeMs([] { PreviewImage_ShowPopup(999999); }));
        PreviewImage_ClosePopup();
    }
    Report("popup of a 10-page document", popupTimes);

    gThumbDB = 0;
    DB_Close(main);
    DB_Close(thumbs);
    fs::remove_all(dir);
    return 0;
}
