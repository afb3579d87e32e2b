// The keys typed right after an input of any kind that begins the program's work are for what that work
// asks, and wait for nothing else: a question after a field's Return, a tick, a combo box's choice, a
// list row's box, a button, a double click or F5 takes the "n" typed 30 ms after the input; Downs in a
// list whose moves work a little are taken as typed; a click elsewhere comes before the timer of the
// click before, whose question is then the program's own; work handed on for later, and a wheel turn
// that changes a combo box's choice, ask the user's question. The user's input keeps its order and its
// pace: text typed into a field after a click into it stands there before a later click's work opens a
// window, asks or does nothing, however long the program was held; keys that move through a list or a
// form, typed while the program is busy, bring its handler once, not once a key; a letter after a move
// whose work asks answers the question; a click comes out whole and after the work of the text typed
// before it. On a real X server, with no window
// manager and under metacity, child programs (helpers/input_then_question_child.cpp,
// helpers/input_order_child.cpp) play the program and the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_wait.h"
#include "own_x_server.h"

namespace {

const std::vector<std::string> kMetacity = {"metacity", "--sm-disable", "--no-composite"};

void QuestionsUnder(const std::vector<std::string>& windowManagerCommand) {
    RunChildUnderWindowManager("input_then_question_child", "ORVANE_INPUT_WM", windowManagerCommand, kWaitBoundMs * 18);
}

void OrderUnder(const std::vector<std::string>& windowManagerCommand) {
    RunChildUnderWindowManager("input_order_child", "ORVANE_ORDER_WM", windowManagerCommand, kWaitBoundMs * 24);
}

TEST(InputThenQuestion, WithoutAWindowManagerTheKeysAfterAnInputAreForItsWork) { QuestionsUnder({}); }

// metacity maps and focuses the question itself, later than the program shows it.
TEST(InputThenQuestion, UnderMetacityTheKeysAfterAnInputAreForItsWork) { QuestionsUnder(kMetacity); }

TEST(InputOrder, WithoutAWindowManagerTheInputKeepsItsOrderAndPace) { OrderUnder({}); }

TEST(InputOrder, UnderMetacityTheInputKeepsItsOrderAndPace) { OrderUnder(kMetacity); }

}  // namespace
