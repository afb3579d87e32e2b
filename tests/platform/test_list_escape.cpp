// Escape on a field's list of suggestions, then a click into another field: the keys typed at once go
// where the click put the focus, and those typed after a click into the text go there: on a real X
// server, with no window manager and under metacity, a child program (helpers/list_escape_child.cpp)
// plays the program and the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_wait.h"
#include "own_x_server.h"

namespace {

// The child's case, under the window manager (none when its command is empty).
void CheckUnder(const std::vector<std::string>& windowManagerCommand) {
    RunChildUnderWindowManager("list_escape_child", "ORVANE_LIST_WM", windowManagerCommand, kWaitBoundMs * 6);
}

TEST(ListEscape, WithoutAWindowManagerKeysAfterAClickGoWhereItPutTheFocus) { CheckUnder({}); }

TEST(ListEscape, UnderMetacityKeysAfterAClickGoWhereItPutTheFocus) { CheckUnder({"metacity", "--sm-disable", "--no-composite"}); }

}  // namespace
