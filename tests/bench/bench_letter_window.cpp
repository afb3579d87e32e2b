// The letter window "Schreiben aus Vorlage erstellen" on a long template: the time from the call (the
// user's click) until the window's loop runs with the placeholder form built, i.e. until it takes
// input, and until page 1 of the preview is shown. The sample template's body is repeated into a
// 50-page template, which is analysed once with LibreOffice; the floor is the same window on the
// one-page sample template, opened in the same run. Run by hand:
//   build/tests/bench_letter_window [pages] [runs]
// Prints wall and process CPU time (every thread counted), medians of the runs, and the 50-page
// template's wall time as a ratio of the floor.
#include <QTimer>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/sample_data.h"
#include "archive/archive.h"
#include "bench_letter_support.h"
#include "core/db.h"
#include "core/numbers/windows.h"
#include "core/open_databases.h"
#include "core/settings.h"
#include "letters/letter_files.h"
#include "letters/letters.h"
#include "letters/placeholder_form.h"
#include "letters/template_analysis.h"
#include "platform/gui/gui.h"
#include "tests/support/zip_entries.h"

namespace fs = std::filesystem;

namespace {

double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Opening {
    double inputWall = 0, inputCpu = 0;   // until the loop runs with the form
    double pageWall = 0, pageCpu = 0;     // until page 1 is decoded and drawn
};

bool PageOneShown() { return !gVorschauImages.empty() && gVorschauImages.front() > 0; }

// Opens the letter window for the template; the first event its loop takes marks input, then it waits
// (through the window's own loop) for page 1 and closes the window.
Opening OpenOnce(int64_t vorlageID) {
    Opening o;
    const double wall0 = WallMs(), cpu0 = ProcessCpuMs();
    bool sawInput = false, sawPage = false;
    gui::BindEvent(gui::EVENT_TIMER, [&] {
        if (!sawInput) {
            sawInput = true;
            o.inputWall = WallMs() - wall0;
            o.inputCpu = ProcessCpuMs() - cpu0;
            if (gPlatzhalterForm.adresseSelect == 0) std::fprintf(stderr, "bench_letter_window: no form when input came\n");
        }
        if (PageOneShown()) {
            sawPage = true;
            o.pageWall = WallMs() - wall0;
            o.pageCpu = ProcessCpuMs() - cpu0;
            gui::UnbindEvent(gui::EVENT_TIMER, WIN_VORLAGE);
            gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_VORLAGE, 0);
            return;
        }
        QTimer::singleShot(1, [] { gui::PostTimerEvent(WIN_VORLAGE, 1); });
    }, WIN_VORLAGE);
    gui::PostTimerEvent(WIN_VORLAGE, 1);
    WriteLetterWithPresets(vorlageID, LetterPresets{});
    if (!sawPage) BenchFail("the letter window of template %lld showed no page 1", static_cast<long long>(vorlageID));
    return o;
}

void Report(const char* what, const std::vector<Opening>& runs, double floorWall) {
    std::vector<double> inputWall, inputCpu, pageWall, pageCpu;
    for (const Opening& o : runs) {
        inputWall.push_back(o.inputWall);
        inputCpu.push_back(o.inputCpu);
        pageWall.push_back(o.pageWall);
        pageCpu.push_back(o.pageCpu);
    }
    BenchPrintf("bench_letter_window: %-26s takes input after %8.1f ms wall %8.1f ms CPU; page 1 after %8.1f ms wall "
                "%8.1f ms CPU",
                what, Median(inputWall), Median(inputCpu), Median(pageWall), Median(pageCpu));
    if (floorWall > 0) BenchPrintf("; input %.2f x the floor", Median(inputWall) / floorWall);
    BenchPrintf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int pages = PositiveArgument(argc, argv, 1, 50);
    const int runs = PositiveArgument(argc, argv, 2, 5);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_letter_window")) return 1;
    std::string dir, demo;
    if (!SetUpLetterBench("bench_letter_window", dir, demo)) return 1;
    gui::OpenWindow(WIN_MAIN, 0, 0, 1400, 800, "ORVANE", gui::WF_INVISIBLE);

    WriteLongTemplate(demo, dir + "/Lang.docx", pages);
    const int64_t floorID = ImportDokument(demo, 0, 0, 0, 0, 0, 0);
    const int64_t longID = ImportDokument(dir + "/Lang.docx", 0, 0, 0, 0, 0, 0);
    bool ok = false;
    const double analysed = TimeMs([&] { ok = AnalyseVorlage(floorID) == 1 && AnalyseVorlage(longID) == 1; });
    if (!ok) {
        std::fprintf(stderr, "bench_letter_window: the templates could not be analysed (LibreOffice?)\n");
        return 1;
    }
    std::vector<int64_t> images;
    bool failed = false;
    const int packPages = LoadVorschauPack(ArchivRowPath(FindVorschauPackID(longID, failed)), images);
    for (int64_t image : images) gui::FreeImage(static_cast<int>(image));
    BenchPrintf("bench_letter_window: templates of 1 and %d pages analysed in %.1f s\n", packPages, analysed / 1000);

    std::vector<Opening> floorRuns, longRuns;
    for (int run = 0; run < runs; ++run) {
        floorRuns.push_back(OpenOnce(floorID));
        longRuns.push_back(OpenOnce(longID));
    }
    std::vector<double> floorWall;
    for (const Opening& o : floorRuns) floorWall.push_back(o.inputWall);
    Report("1-page template (floor)", floorRuns, 0);
    Report((std::to_string(packPages) + "-page template").c_str(), longRuns, Median(floorWall));

    DB_Close(gDB);
    fs::remove_all(dir);
    return 0;
}
