// A question that the user's click led to takes the user's keys at once, whichever way the program
// reached it from the click (its handler, a posted event, a timer, a nested wait for a worker), and
// nothing behind it takes them; a worker's question asked while the click's handler lets Qt run, and one
// of the click's timer that ticks after the user clicked elsewhere, are the program's own and take no key
// in their first second; with an earlier click's timer pending, a key typed after F2 reaches the field
// before that timer ticks. On a real X server, with no window manager and under metacity, a child
// program (helpers/question_cause_child.cpp) plays the program and the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_wait.h"
#include "own_x_server.h"

namespace {

// The child's cases, under the window manager (none when its command is empty).
void CheckUnder(const std::vector<std::string>& windowManagerCommand) {
    RunChildUnderWindowManager("question_cause_child", "ORVANE_CAUSE_WM", windowManagerCommand, kWaitBoundMs * 12);
}

TEST(QuestionCause, WithoutAWindowManagerTheQuestionTakesTheKeyAtOnce) { CheckUnder({}); }

// metacity maps and focuses the question itself, later than the program shows it.
TEST(QuestionCause, UnderMetacityTheQuestionTakesTheKeyAtOnce) { CheckUnder({"metacity", "--sm-disable", "--no-composite"}); }

}  // namespace
