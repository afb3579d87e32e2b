// What the user types and clicks into a window the moment it appears is taken, whatever the program is
// doing meanwhile: on a real X server under openbox, a child program (helpers/input_at_map_child.cpp)
// shows a dialog and stops itself as it is mapped; this test, as the user, types into the dialog and
// clicks its button through the X server while the program is stopped, and then lets it go on.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "gui_wait.h"
#include "own_x_server.h"
#include "x_user.h"
#include "tests/platform/input_at_map.h"

namespace {

// The state letter of a child process that has not been reaped: 'T' stopped, 'Z' ended; 0 when gone.
char ProcessState(pid_t pid) {
    const std::string stat = WholeFileText("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = stat.rfind(')');   // the program's name may hold anything
    return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : 0;
}

// Runs the child's rounds; returns its exit code and, through output, what it printed.
int RunRounds(const std::string& show, int rounds, std::string& output) {
    const OwnXServer server;
    EXPECT_FALSE(server.display.empty()) << "Xvfb did not start";
    ProgramOnDisplay windowManager(server.display, {"openbox", "--sm-disable"});
    EXPECT_TRUE(windowManager.Started()) << "openbox did not start";
    EXPECT_TRUE(windowManager.Started() && WindowManagerTookTheScreen(server.display));
    XUser user(server.display);
    EXPECT_TRUE(user.Usable());
    if (server.display.empty() || !windowManager.Started() || !user.Usable()) return -1;
    char folder[] = "/tmp/orvane-map-XXXXXX";
    if (!mkdtemp(folder)) return -1;
    const std::string report = std::string(folder) + "/report.txt", childOutput = std::string(folder) + "/output.txt";
    int exitCode = -1;
    {
        ProgramOnDisplay child(server.display, {TestProgramFolder() + "/input_at_map_child"},
                               {"QT_QPA_PLATFORM=xcb", "ORVANE_MAP_REPORT=" + report, "ORVANE_MAP_ROUNDS=" + std::to_string(rounds),
                                "ORVANE_MAP_SHOW=" + show},
                               childOutput);
        EXPECT_TRUE(child.Started());
        for (int round = 1; child.Started() && round <= rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            char state = 0;
            if (!WaitUntilPolling("the program stopped at the map, or ended",
                                  [&] { return (state = ProcessState(child.Pid())) == 'T' || state == 'Z' || state == 0; }) ||
                state != 'T')
                break;
            std::istringstream lines(WholeFileText(report));
            std::string word, lastWindow;
            for (int line = 0; line < round && lines >> word >> lastWindow;) ++line;
            const xcb_window_t window = (xcb_window_t)std::strtoul(lastWindow.c_str(), nullptr, 10);
            // The window manager, which runs on, gives the mapped window the focus.
            EXPECT_TRUE(WaitUntilPolling("the mapped dialog focused", [&] { return user.Focus() == window; }));
            EXPECT_TRUE(user.Type(kLetters));
            EXPECT_TRUE(user.ClickInWindow(window, kButton.x + kButton.width / 2, kButton.y + kButton.height / 2))
                << "the window is gone";
            user.Sync();
            kill(child.Pid(), SIGCONT);
        }
        exitCode = child.Wait(kWaitBoundMs * 3);
    }
    output = WholeFileText(childOutput);
    std::filesystem::remove_all(folder);
    return exitCode;
}

// The dialog is made three ways: filled before it shows; shown, then a pass of the toolkit's events,
// then filled (the keys and the click must wait for its gadgets); shown, then the queue flushed, then
// filled.
TEST(InputAtTheMap, KeysAndAClickMadeWhileTheProgramIsStoppedFromTheMapOnAreTaken) {
    for (const char* show : {"plain", "letter", "flush"}) {
        SCOPED_TRACE(show);
        std::string output;
        EXPECT_EQ(RunRounds(show, 50, output), 0) << output;
        EXPECT_NE(output.find("taken in 50 of 50 rounds"), std::string::npos) << output;
    }
}

}  // namespace
