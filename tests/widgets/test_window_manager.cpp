// What a window manager learns of the program's modal windows, on a real X server under openbox: the
// other tests run headless, where no window manager is. The checks run in a child program
// (helpers/wm_modal_child.cpp) on an Xvfb of their own.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "own_x_server.h"

namespace {

std::filesystem::path TestBinDir() {
    const char* bin = std::getenv("ORVANE_TEST_BIN");
    return (bin && *bin) ? std::filesystem::path(bin) : std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Runs the child's checks (those the filter names) under the window manager on an Xvfb of their own.
void CheckUnder(const std::vector<std::string>& windowManagerCommand, const std::string& filter) {
    const OwnXServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    ProgramOnDisplay windowManager(server.display, windowManagerCommand);
    ASSERT_TRUE(windowManager.Started()) << windowManagerCommand[0] << " did not start";
    char folder[] = "/tmp/orvane-wm-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string output = std::string(folder) + "/output.txt";
    int exitCode = -1;
    {
        ProgramOnDisplay child(server.display, {(TestBinDir() / "wm_modal_child").string(), "--gtest_filter=" + filter},
                               {"QT_QPA_PLATFORM=xcb"}, output);
        ASSERT_TRUE(child.Started());
        exitCode = child.Wait(600000);
    }
    std::ifstream in(output, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove_all(folder);
    EXPECT_EQ(exitCode, 0) << text.str();
}

TEST(WindowManager, LearnsOfEveryModalWindowItsOwnerAndGivesTheFocusBack) { CheckUnder({"openbox", "--sm-disable"}, "*"); }

// metacity places a window that is withdrawn and mapped again where its frame stood, so a window
// shown twice would move by its title bar.
TEST(WindowManager, UnderMetacityAModalWindowStandsWhereAskedAndTakesEveryKey) {
    CheckUnder({"metacity", "--sm-disable", "--no-composite"}, "*MappedOnceWhereAsked*");
}

}  // namespace
