// Keys typed for a field before and in the first second of a question the program asks on its own do
// not answer it and reach the field; a key typed later answers it: on a real X server, with no window
// manager, under metacity and under openbox, a child program (helpers/question_guard_child.cpp) plays the program and
// the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_wait.h"
#include "own_x_server.h"

namespace {

// The child's case, under the window manager (none when its command is empty).
void CheckUnder(const std::vector<std::string>& windowManagerCommand) {
    RunChildUnderWindowManager("question_guard_child", "ORVANE_QUESTION_WM", windowManagerCommand, kWaitBoundMs * 9);
}

TEST(QuestionGuard, WithoutAWindowManagerKeysTypedForTheFieldReachIt) { CheckUnder({}); }

// metacity maps and focuses the question itself, later than the program shows it.
TEST(QuestionGuard, UnderMetacityKeysTypedForTheFieldReachIt) { CheckUnder({"metacity", "--sm-disable", "--no-composite"}); }

// openbox focuses a new window of the program that has the focus by itself, whatever its user time.
TEST(QuestionGuard, UnderOpenboxKeysTypedForTheFieldReachIt) { CheckUnder({"openbox", "--sm-disable"}); }

}  // namespace
