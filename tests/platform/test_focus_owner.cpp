// The program's own windows leave the focus where the user is: a window opened on the program's own
// (a question of its timer) or after work the user turned away from takes no focus from another program,
// and what the user asked for (the first window at the start, a window a click of ours brings forward)
// takes it. On a real X server, without a window manager and under metacity and openbox, a child
// program (helpers/focus_owner_child.cpp) plays the program, the user and the other program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_wait.h"
#include "own_x_server.h"

namespace {

// The child's cases, under the window manager (none when its command is empty).
void CheckUnder(const std::vector<std::string>& windowManagerCommand) {
    RunChildUnderWindowManager("focus_owner_child", "ORVANE_OWNER_WM", windowManagerCommand, kWaitBoundMs * 12);
}

TEST(FocusOwner, WithoutAWindowManagerTheProgramsWindowsLeaveTheFocusWhereTheUserIs) { CheckUnder({}); }

// metacity and openbox give the focus to a window that maps by the user times of it and of the window
// that has the focus.
TEST(FocusOwner, UnderMetacityTheProgramsWindowsLeaveTheFocusWhereTheUserIs) {
    CheckUnder({"metacity", "--sm-disable", "--no-composite"});
}

TEST(FocusOwner, UnderOpenboxTheProgramsWindowsLeaveTheFocusWhereTheUserIs) { CheckUnder({"openbox", "--sm-disable"}); }

}  // namespace
