// Every test program starts the GUI layer headless before the tests run, under the modal guard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "modal_guard.h"
#include "platform/gui/gui.h"
#include "platform/mail/mail_lib.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gui::Init(argc, argv);
    // The mail fetch's parse workers, where the program runs them from: its tree beside the tests.
    maillib::SetMailParseWorker((std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../run/bin/mailparse").string());
    testing::InitGoogleTest(&argc, argv);
    InstallModalGuard();
    int result = RUN_ALL_TESTS();
    RemoveModalGuard();
    gui::Shutdown();
    return result;
}
