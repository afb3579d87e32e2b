// A window the user opened with Space or Return on a canvas button of widgets/ (the colour gadget, the
// select gadget) takes the text typed into it 300 ms after it has the focus, and the Return after it
// presses its default button: on a real X server, with no window manager and under metacity, a child
// program (helpers/canvas_button_window_child.cpp) plays the program and the user.
#include <gtest/gtest.h>

#include "window_opened_by_user.h"

TEST(CanvasButtonWindow, WithoutAWindowManagerTheWindowTakesTheTextAtOnce) {
    RunOpeningWaysChild("canvas_button_window_child", false);
}

TEST(CanvasButtonWindow, UnderMetacityTheWindowTakesTheTextAtOnce) { RunOpeningWaysChild("canvas_button_window_child", true); }
