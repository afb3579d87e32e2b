// The focus the program hands on as a window closes or a question is answered stays with another
// program the user turned to meanwhile, and reaches the main window when the user typed on at once:
// on a real X server, with no window manager and under metacity, a child program
// (helpers/focus_handover_child.cpp) plays the program, the user and the other program.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gui_wait.h"
#include "own_x_server.h"

namespace {

// Runs the child's cases under the window manager (none when its command is empty).
void CheckUnder(const std::vector<std::string>& windowManagerCommand) {
    const OwnXServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    const std::string name = windowManagerCommand.empty() ? "none" : windowManagerCommand[0];
    std::unique_ptr<ProgramOnDisplay> windowManager;
    if (!windowManagerCommand.empty()) {
        windowManager = std::make_unique<ProgramOnDisplay>(server.display, windowManagerCommand);
        ASSERT_TRUE(windowManager->Started()) << name << " did not start";
    }
    char folder[] = "/tmp/orvane-focus-handover-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string output = std::string(folder) + "/output.txt";
    int exitCode = -1;
    {
        ProgramOnDisplay child(server.display, {TestProgramFolder() + "/focus_handover_child"},
                               {"QT_QPA_PLATFORM=xcb", "ORVANE_FOCUS_WM=" + name}, output);
        ASSERT_TRUE(child.Started());
        exitCode = child.Wait(kWaitBoundMs * 9);
    }
    const std::string text = WholeFileText(output);
    // The tries each case held, for the record.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" of ") != std::string::npos && line.find("): ") != std::string::npos) std::printf("%s\n", line.c_str());
    EXPECT_EQ(exitCode, 0) << text;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST(FocusHandover, WithoutAWindowManagerTheFocusStaysWithTheProgramTheUserTurnedTo) { CheckUnder({}); }

// metacity refuses an activation asked for later than the user's last input elsewhere.
TEST(FocusHandover, UnderMetacityTheFocusStaysWithTheProgramTheUserTurnedTo) {
    CheckUnder({"metacity", "--sm-disable", "--no-composite"});
}

}  // namespace
