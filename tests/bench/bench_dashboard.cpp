// How long the dashboard takes to redraw without reload, as on every mouse move of a drag or of the
// moving background: [tiles] shown tiles on a 1920 x 1000 canvas with a background picture. Prints the
// figures; run by hand (not by ctest), e.g.
//   build/tests/bench_dashboard [tiles] [runs]
// A redraw should stay under 16 ms with 50 tiles.
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "core/settings.h"
#include "platform/gui/gui.h"
#include "bench_support.h"

namespace {

constexpr int WIN_BENCH = 962;

}  // namespace

int main(int argc, char** argv) {
    const int tiles = PositiveArgument(argc, argv, 1, 50);
    const int runs = PositiveArgument(argc, argv, 2, 200);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_dashboard")) return 1;
    const std::filesystem::path dir = FreshBenchDir("orvane-bench-dashboard");
    gui::LoadFont(FONT_8, "Verdana", 8);
    gui::OpenWindow(WIN_BENCH, 0, 0, 1920, 1000, "Dashboard", gui::WF_TITLEBAR);
    gui::CanvasGadget(GAD_DASHBOARD, 0, 0, 1920, 1000);

    // A picture with detail, so that scaling and drawing do real work.
    const int picture = gui::CreateImage(gui::ANY, 2400, 1500, 24, gui::RGB(40, 90, 160));
    gui::StartDrawing(gui::ImageOutput(picture));
    for (int x = 0; x < 2400; x += 40) gui::Box(x, (x * 7) % 1400, 30, 100, gui::RGB(x % 255, 120, 200));
    gui::StopDrawing();
    gDashboardBGImage = (dir / "hintergrund.png").string();
    gui::SaveImagePng(picture, gDashboardBGImage);
    gui::FreeImage(picture);
    Dashboard_LoadBackground();

    for (int i = 0; i < tiles; ++i) {
        const std::string name = "Adresse Nummer " + std::to_string(i);
        Dashboard_AddShortcut(name, DASHBOARD_KIND_ADRESSE, i + 1);
        Dashboard_PlaceItem(name, (i % 10) * 190, (i / 10) * 60, 1);
    }
    Dashboard_Redraw(0);
    QCoreApplication::processEvents();

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        // As the parallax does: a new offset, then a redraw without reload.
        gDashboardBGOffsetX = -(run % 100);
        gDashboardBGOffsetY = -((run * 3) % 100);
        const auto start = std::chrono::steady_clock::now();
        Dashboard_Redraw(1);
        QCoreApplication::processEvents();
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        times.push_back(elapsed.count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%d tiles on 1920 x 1000 with a background picture, %d redraws without reload:\n", tiles, runs);
    BenchPrintf("  median %7.2f ms per redraw\n", times[times.size() / 2]);
    BenchPrintf("  95th   %7.2f ms per redraw\n", times[times.size() * 95 / 100]);

    gui::CloseWindow(WIN_BENCH);
    std::filesystem::remove_all(dir);
    gui::Shutdown();
    return 0;
}
