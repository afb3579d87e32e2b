#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/entry.h"
#include "app/globals.h"
#include "app/named_actions.h"
#include "app/named_procedures.h"
#include "gui_wait.h"
#include "platform/process/process.h"

namespace {

std::string TestBinDir() {
    if (const char* dir = std::getenv("ORVANE_TEST_BIN"); dir && *dir) return dir;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

}  // namespace

TEST(NamedProcedures, LookupIgnoresCaseButNeedsTheWholeName) {
    InitGlobalState();
    ASSERT_EQ(gNamedProcedures.size(), 4u);
    struct Case {
        const char* name;
        NamedProcedure expected;
    };
    const Case cases[] = {
        {"RunTime_Switch2Tasks()", RunTime_Switch2Tasks},
        {"runtime_switch2tasks()", RunTime_Switch2Tasks},
        {"RUNTIME_SWTICH2RECHNUNG()", RunTime_Swtich2Rechnung},
        {"RunTime_Swtich2Calendar()", RunTime_Swtich2Calendar},
        {"RunTime_IMAP_DASHBOARD_Clicked()", RunTime_IMAP_DASHBOARD_Clicked},
        {"RunTime_Switch2Tasks", nullptr},
        {"RunTime_Switch2Rechnung()", nullptr},   // only the registered spelling is known
        {"RunTime_Switch2Tasks() ", nullptr},
        {"", nullptr},
        {"Unbekannt()", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(FindNamedProcedure(c.name), c.expected) << '"' << c.name << '"';
}

TEST(NamedProcedures, RegisteringAgainUnderAnotherCaseReplacesTheEntry) {
    InitGlobalState();
    RegisterNamedProcedure("runtime_switch2tasks()", RunTime_Swtich2Calendar);
    EXPECT_EQ(gNamedProcedures.size(), 4u);
    EXPECT_EQ(FindNamedProcedure("RunTime_Switch2Tasks()"), RunTime_Swtich2Calendar);
    InitGlobalState();
    EXPECT_EQ(FindNamedProcedure("RunTime_Switch2Tasks()"), RunTime_Switch2Tasks);
}

TEST(GlobalState, StartValues) {
    gPluginList.resize(1);
    gCurrentPage = 3;
    InitGlobalState();
    EXPECT_TRUE(gPluginList.empty());
    EXPECT_EQ(gCurrentPage, 0);
}

TEST(ProgramEntry, TheProgramStartsThroughItsEntryIntoTheFirstStartWizard) {
    // A fresh data folder: the program sets it up and waits in the first-start wizard until the
    // user acts; it must neither end nor crash on its own.
    char dataParent[] = "/tmp/orvane-entry-XXXXXX";
    ASSERT_NE(mkdtemp(dataParent), nullptr);
    setenv("APPDATA", dataParent, 1);
    const std::string program = TestBinDir() + "/../run/orvane";
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " (build the target orvane)";
    int64_t h = proc::RunProgram(program, {}, std::filesystem::path(program).parent_path().string());
    ASSERT_NE(h, 0);
    const std::string dataFolder = std::string(dataParent) + "/OrVaNe";
    EXPECT_TRUE(WaitUntilPolling("the program's data folder",
                                 [&] { return std::filesystem::is_directory(dataFolder) || !proc::IsProgramRunning(h); }) &&
                std::filesystem::is_directory(dataFolder));
    // Set up, it waits for the user in the wizard.
    EXPECT_FALSE(proc::WaitProgram(h, 1000)) << "exit code " << proc::ProgramExitCode(h) << ", signal "
                                             << proc::ProgramEndSignal(h);
    EXPECT_FALSE(std::filesystem::exists(dataFolder + "/settings.txt"));
    proc::KillProgram(h);
    proc::WaitProgram(h, 10000);
    proc::CloseProgram(h);
    unsetenv("APPDATA");
    std::filesystem::remove_all(dataParent);
}
