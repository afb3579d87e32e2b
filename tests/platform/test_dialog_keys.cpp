// Keys typed with a German keyboard's dead keys into the dialogs of Qt's own that the requesters show
// stay there, whole and in order, and none reaches the window behind: on a real X server under openbox,
// a child program (helpers/dialog_keys_child.cpp) shows them and types through the X server as a person
// does, also while the program is held or busy.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "gui_wait.h"
#include "own_x_server.h"

namespace {

TEST(DialogKeys, DeadKeyLettersStayInTheDialogTheyAreTypedIntoInOrder) {
    const OwnXServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    ProgramOnDisplay windowManager(server.display, {"openbox", "--sm-disable"});
    ASSERT_TRUE(windowManager.Started()) << "openbox did not start";
    ASSERT_TRUE(WindowManagerTookTheScreen(server.display));
    char folder[] = "/tmp/orvane-dialog-keys-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string output = std::string(folder) + "/output.txt";
    int exitCode = -1;
    {
        ProgramOnDisplay child(server.display, {TestProgramFolder() + "/dialog_keys_child"},
                               {"QT_QPA_PLATFORM=xcb", "TMPDIR=" + std::string(folder)}, output);
        ASSERT_TRUE(child.Started());
        exitCode = child.Wait(kWaitBoundMs * 6);
    }
    EXPECT_EQ(exitCode, 0) << WholeFileText(output);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
