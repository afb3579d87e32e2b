// What moving through a list or a form costs when the handler works on every change event it gets, as
// the program's own do: on an X server of its own (Xvfb; "metacity" as first argument starts that
// window manager on it too), a window with a list of 200 rows and four fields, the keys typed through
// XTest as a person types them. For each kind of keys: the ms from the last key to the end of the
// handler's last work, on the X server's clock, and how often the handler worked; the floor is the same
// handler fed the same keys at once (no pause between them). Medians of the runs (5 unless given).
//
//     build/tests/bench_type_ahead [none|metacity] [runs]
#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui_wait.h"
#include "interface_thread.h"
#include "own_x_server.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "x_program.h"
#include "x_user.h"

namespace {

constexpr int WIN_MAIN = 1400, GAD_ROWS = 1401, GAD_FIELD_1 = 1402;   // the fields: 1402 to 1405
constexpr int kFields = 4, kRows = 200;

enum class Shows { row, focusedField };

struct Row {
    const char* name;
    Shows shows;
    int workMs;
    xcb_keysym_t key;
    int keys;
    uint32_t paceMs;
};

const Row kRowsToType[] = {
    {"Down x30 at 40 ms, 60 ms of work on every change", Shows::row, 60, XUser::kDown, 30, 40},
    {"Down x50 at 3 ms, 20 ms of work on every change", Shows::row, 20, XUser::kDown, 50, 3},
    {"Tab through four fields at 3 ms, 20 ms of work on every focus", Shows::focusedField, 20, XUser::kTab, kFields - 1, 3},
};

// The program's side, on the interface thread.
const Row* gRow = nullptr;
bool gWatching = false;
std::string gShown;
int gWorks = 0;
xcb_timestamp_t gLastWorkEnded = XCB_CURRENT_TIME;
OtherClient* gProgramClock = nullptr;

std::string NowShown() {
    return gRow->shows == Shows::row ? std::to_string(gui::GetGadgetState(GAD_ROWS)) : std::to_string(gui::GetActiveGadget());
}

std::string Expected(const Row& row) {
    return row.shows == Shows::row ? std::to_string(row.keys) : std::to_string(GAD_FIELD_1 + row.keys);
}

void OnEvent(int kind) {
    if (!gWatching || kind != gui::EVENT_GADGET) return;
    const int gadget = gui::EventGadget(), type = gui::EventType();
    const bool watched = gRow->shows == Shows::row ? gadget == GAD_ROWS && type == gui::ET_CHANGE
                                                   : gadget >= GAD_FIELD_1 && gadget < GAD_FIELD_1 + kFields && type == gui::ET_FOCUS;
    if (!watched) return;
    gShown = NowShown();
    std::this_thread::sleep_for(std::chrono::milliseconds(gRow->workMs));
    ++gWorks;
    gLastWorkEnded = gProgramClock->ServerTime();
}

struct Run {
    int64_t behindMs = -1;   // -1: the handler never showed where the keys ended
    int works = 0;
};

// The user's side: the keys typed at the pace given, then the wait until the handler is done.
Run TypeOnce(XUser& user, OtherClient& clock, const Row& row, uint32_t paceMs) {
    const int start = row.shows == Shows::row ? GAD_ROWS : GAD_FIELD_1;
    InAnyPass([&] {
        gRow = &row;
        gui::SetGadgetState(GAD_ROWS, 0);
        gui::SetActiveGadget(start);
        gShown = NowShown();
        gWorks = 0;
        gLastWorkEnded = XCB_CURRENT_TIME;
        gWatching = true;
    });
    Run run;
    if (!AskUntil([start] { return QApplication::focusWidget() == gui::QtWidgetOfGadget(start); })) return run;
    // What setting the start queued is done before the keys come.
    AskUntil([] { return !gui::HasPendingEvent(); });
    InAnyPass([] { gWorks = 0; });
    for (int key = 0; key < row.keys; ++key) user.Tap(row.key, key == 0 ? 2 : paceMs);
    user.Sync();
    const xcb_timestamp_t lastKey = clock.ServerTime();
    const std::string expected = Expected(row);
    std::string shown;
    xcb_timestamp_t ended = XCB_CURRENT_TIME;
    const bool reached = WaitUntilPolling("the handler showing " + expected, [&] {
        bool done = false;
        InAnyPass([&] {
            done = gShown == expected && !gui::HasPendingEvent();
            run.works = gWorks;
            ended = gLastWorkEnded;
        });
        return done;
    }, 20000);
    InAnyPass([] { gWatching = false; });
    if (reached && ended != XCB_CURRENT_TIME) run.behindMs = ServerMsBetween(lastKey, ended);
    return run;
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? T{} : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string windowManager = argc > 1 ? argv[1] : "none";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    OwnXServer server;
    if (server.display.empty()) {
        std::fprintf(stderr, "bench_type_ahead: no X server (Xvfb) could be started\n");
        return 1;
    }
    std::unique_ptr<ProgramOnDisplay> manager;
    if (windowManager == "metacity") {
        manager = std::make_unique<ProgramOnDisplay>(server.display, std::vector<std::string>{"metacity", "--sm-disable", "--no-composite"});
        if (!manager->Started() || !WindowManagerTookTheScreen(server.display)) {
            std::fprintf(stderr, "bench_type_ahead: metacity did not take the screen\n");
            return 1;
        }
    }
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!gui::Init(argc, argv)) return 1;
    gui::OpenWindow(WIN_MAIN, 60, 60, 560, 460, "Adressen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::ListIconGadget(GAD_ROWS, 10, 10, 240, 430, "Adresse", 220, gui::LI_FULL_ROW_SELECT);
    for (int row = 0; row < kRows; ++row) gui::AddGadgetItem(GAD_ROWS, -1, "Kunde " + std::to_string(row + 1));
    for (int field = 0; field < kFields; ++field) gui::StringGadget(GAD_FIELD_1 + field, 270, 10 + 40 * field, 260, 24, "");
    gui::SetActiveGadget(GAD_FIELD_1);
    OtherClient programClock("", 0, 0, 10, 10);
    gProgramClock = &programClock;
    bool failed = false;
    std::printf("bench_type_ahead (%s, %d runs): ms from the last key to the handler's last work, median (runs of the handler)\n",
                windowManager.c_str(), runs);
    RunProgramWithUserAtTheServer(OnEvent, [&](XUser& user, OtherClient& clock) {
        if (const std::string notReady = FieldFocusedByUser(user, clock, windowManager != "none", WIN_MAIN, GAD_FIELD_1); !notReady.empty()) {
            std::fprintf(stderr, "bench_type_ahead: %s\n", notReady.c_str());
            failed = true;
            return;
        }
        for (const Row& row : kRowsToType) {
            std::vector<int64_t> paced, atOnce;
            std::vector<int> pacedWorks, atOnceWorks;
            for (int run = 0; run < runs && !failed; ++run) {
                const Run slow = TypeOnce(user, clock, row, row.paceMs), fast = TypeOnce(user, clock, row, 0);
                if (slow.behindMs < 0 || fast.behindMs < 0) {
                    std::fprintf(stderr, "bench_type_ahead: %s: the handler never showed where the keys ended\n", row.name);
                    failed = true;
                    break;
                }
                paced.push_back(slow.behindMs);
                pacedWorks.push_back(slow.works);
                atOnce.push_back(fast.behindMs);
                atOnceWorks.push_back(fast.works);
            }
            if (failed) return;
            const int64_t floor = std::max<int64_t>(1, Median(atOnce));
            std::printf("  %-62s %5lld ms (%d runs)   floor, at once: %5lld ms (%d runs)   %.2f x the floor\n", row.name,
                        (long long)Median(paced), Median(pacedWorks), (long long)Median(atOnce), Median(atOnceWorks),
                        (double)Median(paced) / (double)floor);
            std::fflush(stdout);
        }
    });
    gProgramClock = nullptr;
    gui::CloseWindow(WIN_MAIN);
    return failed ? 1 : 0;
}
