// The focus the program hands on as a window closes or a question is answered stays with another
// program the user turned to meanwhile, and reaches the main window when the user typed on at once:
// on a real X server, with no window manager and under metacity, a child program
// (helpers/focus_handover_child.cpp) plays the program, the user and the other program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_wait.h"
#include "own_x_server.h"

namespace {

// The child's cases, under the window manager (none when its command is empty).
void CheckUnder(const std::vector<std::string>& windowManagerCommand) {
    RunChildUnderWindowManager("focus_handover_child", "ORVANE_FOCUS_WM", windowManagerCommand, kWaitBoundMs * 9);
}

TEST(FocusHandover, WithoutAWindowManagerTheFocusStaysWithTheProgramTheUserTurnedTo) { CheckUnder({}); }

// metacity refuses an activation asked for later than the user's last input elsewhere.
TEST(FocusHandover, UnderMetacityTheFocusStaysWithTheProgramTheUserTurnedTo) {
    CheckUnder({"metacity", "--sm-disable", "--no-composite"});
}

}  // namespace
