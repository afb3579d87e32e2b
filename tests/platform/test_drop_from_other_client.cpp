// A file dropped on the program's list from another program that has the focus (a file manager): the
// window its handler opens takes the focus, tells the window manager the drop's time, and takes the
// user's Escape; one dragged within the program tells the time the button was let go. On a real X
// server, with no window manager and under metacity and openbox, a child program
// (helpers/drop_from_other_client_child.cpp) plays the program, the user and the file manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_wait.h"
#include "own_x_server.h"

namespace {

// The child's cases, under the window manager (none when its command is empty).
void CheckUnder(const std::vector<std::string>& windowManagerCommand) {
    RunChildUnderWindowManager("drop_from_other_client_child", "ORVANE_DROP_WM", windowManagerCommand, kWaitBoundMs * 9);
}

TEST(DropFromOtherClient, WithoutAWindowManagerTheWindowTheDropOpensIsTheUsers) { CheckUnder({}); }

// Both give the focus to a window that maps by its user time against that of the focused window.
TEST(DropFromOtherClient, UnderMetacityTheWindowTheDropOpensIsTheUsers) { CheckUnder({"metacity", "--sm-disable", "--no-composite"}); }

TEST(DropFromOtherClient, UnderOpenboxTheWindowTheDropOpensIsTheUsers) { CheckUnder({"openbox", "--sm-disable"}); }

}  // namespace
