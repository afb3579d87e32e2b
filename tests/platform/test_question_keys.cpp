// Keys typed in the first second of a question the program asks on its own act in the window behind
// as if it were not there yet and run no command there, a held key's repeats included; a key with no
// time is timed at its arrival; a key held into the question and let go in another program is not held
// on after the answer: on a real X server, with no window manager and under metacity, a child program
// (helpers/question_keys_child.cpp) plays the program, the user and the other program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_wait.h"
#include "own_x_server.h"

namespace {

// The child's cases, under the window manager (none when its command is empty).
void CheckUnder(const std::vector<std::string>& windowManagerCommand) {
    RunChildUnderWindowManager("question_keys_child", "ORVANE_KEYS_WM", windowManagerCommand, kWaitBoundMs * 20);
}

TEST(QuestionKeys, WithoutAWindowManagerKeysInTheFirstSecondRunNoCommand) { CheckUnder({}); }

// metacity maps and focuses the question itself, later than the program shows it.
TEST(QuestionKeys, UnderMetacityKeysInTheFirstSecondRunNoCommand) { CheckUnder({"metacity", "--sm-disable", "--no-composite"}); }

}  // namespace
