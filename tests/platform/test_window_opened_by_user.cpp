// A window the user opened with one input takes the text typed into it 300 ms after it has the focus,
// and the Return after it presses its default button, whichever input of the platform's gadgets opened
// it: on a real X server, with no window manager and under metacity (which maps and focuses the window
// itself, later than the program shows it), a child program (helpers/window_opened_by_user_child.cpp)
// plays the program and the user.
#include <gtest/gtest.h>

#include "window_opened_by_user.h"

TEST(WindowOpenedByUser, WithoutAWindowManagerTheWindowTakesTheTextAtOnce) {
    RunOpeningWaysChild("window_opened_by_user_child", false);
}

TEST(WindowOpenedByUser, UnderMetacityTheWindowTakesTheTextAtOnce) { RunOpeningWaysChild("window_opened_by_user_child", true); }
