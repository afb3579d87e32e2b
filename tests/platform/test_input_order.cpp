// The user's input keeps its order and its pace: text typed into a field after a click into it stands
// there before a later click's work opens a window, asks or does nothing, however long the program was
// held; keys that move through a list or a form go on together, not one by one behind each key's work.
// On a real X server, with no window manager and under metacity, a child program
// (helpers/input_order_child.cpp) plays the program and the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_wait.h"
#include "own_x_server.h"

namespace {

void CheckUnder(const std::vector<std::string>& windowManagerCommand) {
    RunChildUnderWindowManager("input_order_child", "ORVANE_ORDER_WM", windowManagerCommand, kWaitBoundMs * 12);
}

TEST(InputOrder, WithoutAWindowManagerTheInputKeepsItsOrderAndPace) { CheckUnder({}); }

TEST(InputOrder, UnderMetacityTheInputKeepsItsOrderAndPace) { CheckUnder({"metacity", "--sm-disable", "--no-composite"}); }

}  // namespace
