// Every test program starts the GUI layer headless before the tests run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gui/gui.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gui::Init(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    gui::Shutdown();
    return result;
}
