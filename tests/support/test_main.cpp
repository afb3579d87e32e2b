// Every test program starts the GUI layer headless before the tests run, under the modal guard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "modal_guard.h"
#include "platform/gui/gui.h"
#include "platform/mail/mail_lib.h"
#include "platform/process/process.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gui::Init(argc, argv);
    // The program's helpers (the mail fetch's parse workers, the page tool): its tree beside the tests.
    const std::string helpers = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../run/bin/").string();
    proc::SetOwnHelperFolder(helpers);
    maillib::SetMailParseWorker(helpers + "mailparse");
    testing::InitGoogleTest(&argc, argv);
    InstallModalGuard();
    int result = RUN_ALL_TESTS();
    RemoveModalGuard();
    gui::Shutdown();
    return result;
}
