// Every test program starts the GUI layer headless before the tests run, under the modal guard.
#include <gtest/gtest.h>

#include <cstdlib>

#include "modal_guard.h"
#include "platform/gui/gui.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gui::Init(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    InstallModalGuard();
    int result = RUN_ALL_TESTS();
    RemoveModalGuard();
    gui::Shutdown();
    return result;
}
