// The program's own windows leave the focus where the user is: a window opened on the program's own
// (a question of its timer) or after work the user turned away from takes no focus from another program,
// and what the user asked for (the first window at the start, the main window after a splash that went,
// a window a click of ours brings forward) takes it. On a real X server, without a window manager and
// under metacity and openbox, a child program (helpers/focus_owner_child.cpp) plays the program, the
// user and the other program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_wait.h"
#include "own_x_server.h"

namespace {

// The child's cases, under the window manager (none when its command is empty); the start with a
// splash in a run of its own.
void CheckUnder(const std::vector<std::string>& windowManagerCommand) {
    RunChildUnderWindowManager("focus_owner_child", "ORVANE_OWNER_WM", windowManagerCommand, kWaitBoundMs * 12);
}

void CheckStartWithSplashUnder(const std::vector<std::string>& windowManagerCommand,
                               const char* startVariable = "ORVANE_OWNER_SPLASH_WM") {
    RunChildUnderWindowManager("focus_owner_child", startVariable, windowManagerCommand, kWaitBoundMs * 3);
}

TEST(FocusOwner, WithoutAWindowManagerTheProgramsWindowsLeaveTheFocusWhereTheUserIs) { CheckUnder({}); }

// metacity and openbox give the focus to a window that maps by the user times of it and of the window
// that has the focus.
TEST(FocusOwner, UnderMetacityTheProgramsWindowsLeaveTheFocusWhereTheUserIs) {
    CheckUnder({"metacity", "--sm-disable", "--no-composite"});
}

TEST(FocusOwner, UnderOpenboxTheProgramsWindowsLeaveTheFocusWhereTheUserIs) { CheckUnder({"openbox", "--sm-disable"}); }

// Started from another program that has the focus, the splash takes it; as the splash goes, the window
// manager gives it back to that program, which the user did not go to: the main window takes it.
TEST(FocusOwner, WithoutAWindowManagerTheMainWindowAfterASplashTakesTheFocus) { CheckStartWithSplashUnder({}); }

TEST(FocusOwner, UnderMetacityTheMainWindowAfterASplashTakesTheFocus) {
    CheckStartWithSplashUnder({"metacity", "--sm-disable", "--no-composite"});
}

TEST(FocusOwner, UnderOpenboxTheMainWindowAfterASplashTakesTheFocus) { CheckStartWithSplashUnder({"openbox", "--sm-disable"}); }

// The user typed into that program after the splash went, before the main window mapped: the user is
// there, and that program keeps the focus. Without a window manager the focus goes to no program as the
// splash goes.
TEST(FocusOwner, UnderMetacityTheMainWindowAfterASplashLeavesTheFocusWhereTheUserTyped) {
    CheckStartWithSplashUnder({"metacity", "--sm-disable", "--no-composite"}, "ORVANE_OWNER_SPLASH_TYPED_WM");
}

TEST(FocusOwner, UnderOpenboxTheMainWindowAfterASplashLeavesTheFocusWhereTheUserTyped) {
    CheckStartWithSplashUnder({"openbox", "--sm-disable"}, "ORVANE_OWNER_SPLASH_TYPED_WM");
}

// A slow program brings the main window forward after the window manager mapped it, before it read that
// map or the splash's going: the main window takes the focus all the same.
TEST(FocusOwner, UnderMetacityTheMainWindowMappedBeforeTheProgramReadItTakesTheFocus) {
    CheckStartWithSplashUnder({"metacity", "--sm-disable", "--no-composite"}, "ORVANE_OWNER_SPLASH_UNREAD_WM");
}

TEST(FocusOwner, UnderOpenboxTheMainWindowMappedBeforeTheProgramReadItTakesTheFocus) {
    CheckStartWithSplashUnder({"openbox", "--sm-disable"}, "ORVANE_OWNER_SPLASH_UNREAD_WM");
}

}  // namespace
