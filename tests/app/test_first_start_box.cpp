// The first start walked by keys: the file dialog that Space or Return on the path box opens takes the
// file name typed 300 ms after it has the focus, and the Return after it chooses it: on a real X
// server, with no window manager and under metacity, a child program (helpers/first_start_box_child.cpp)
// plays the program and the user.
#include <gtest/gtest.h>

#include "window_opened_by_user.h"

TEST(FirstStartBox, WithoutAWindowManagerTheFileDialogTakesTheNameAtOnce) { RunOpeningWaysChild("first_start_box_child", false); }

TEST(FirstStartBox, UnderMetacityTheFileDialogTakesTheNameAtOnce) { RunOpeningWaysChild("first_start_box_child", true); }
