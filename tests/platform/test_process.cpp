#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/process.h"

namespace fs = std::filesystem;

namespace {

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane_proc_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

// Puts a folder in front of PATH for the test's duration.
class PathPrefix {
public:
    explicit PathPrefix(const std::string& dir) {
        const char* old = std::getenv("PATH");
        old_ = old ? old : "";
        setenv("PATH", (dir + ":" + old_).c_str(), 1);
    }
    ~PathPrefix() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

}  // namespace

TEST_F(ProcessTest, ExitCodesOfEndedPrograms) {
    struct Case {
        std::string executable;
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {"/bin/true", {}, 0},
        {"/bin/false", {}, 1},
        {"false", {}, 1},   // found in PATH
        {"/bin/sh", {"-c", "exit 3"}, 3},
    };
    for (const Case& c : cases) {
        int64_t h = proc::RunProgram(c.executable, c.args, "", proc::RUN_WAIT);
        ASSERT_NE(h, 0) << c.executable;
        EXPECT_FALSE(proc::IsProgramRunning(h));
        EXPECT_EQ(proc::ProgramExitCode(h), c.exitCode) << c.executable;
        EXPECT_EQ(proc::ProgramEndSignal(h), 0);
        proc::CloseProgram(h);
        EXPECT_EQ(proc::ProgramExitCode(h), -1) << "a closed handle is forgotten";
    }
}

TEST_F(ProcessTest, MissingExecutableOrFolderGivesNoHandle) {
    EXPECT_EQ(proc::RunProgram("/nonexistent/program", {}), 0);
    EXPECT_EQ(proc::RunProgram("orvane-no-such-program", {}), 0);
    EXPECT_EQ(proc::RunProgram("", {}), 0);
    EXPECT_EQ(proc::RunProgram("/bin/true", {}, dir_ + "/missing"), 0);
    EXPECT_FALSE(proc::IsProgramRunning(0));
    EXPECT_EQ(proc::ProgramExitCode(0), -1);
    EXPECT_FALSE(proc::WaitProgram(0, 10));
    EXPECT_FALSE(proc::KillProgram(12345678));
}

TEST_F(ProcessTest, ArgumentsArriveUnchangedInTheWorkingFolder) {
    const std::string name = "a b \"quoted\" 'single' $HOME; *";
    int64_t h = proc::RunProgram("touch", {name, "--", "-second"}, dir_, proc::RUN_WAIT);
    ASSERT_NE(h, 0);
    EXPECT_EQ(proc::ProgramExitCode(h), 0);
    proc::CloseProgram(h);
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(dir_)) made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"-second", name}));
}

TEST_F(ProcessTest, RunningProgramCanBeWaitedForAndKilled) {
    int64_t h = proc::RunProgram("/bin/sleep", {"30"});
    ASSERT_NE(h, 0);
    EXPECT_TRUE(proc::IsProgramRunning(h));
    EXPECT_EQ(proc::ProgramExitCode(h), -1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(proc::WaitProgram(h, 50));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(proc::KillProgram(h));
    EXPECT_FALSE(proc::IsProgramRunning(h));
    EXPECT_EQ(proc::ProgramEndSignal(h), SIGTERM);
    EXPECT_EQ(proc::ProgramExitCode(h), 128 + SIGTERM);
    proc::CloseProgram(h);
}

TEST_F(ProcessTest, ProgramThatIgnoresTerminationIsKilledAfterTheGrace) {
    int64_t h = proc::RunProgram("/bin/sh", {"-c", "trap '' TERM; while :; do sleep 0.05; done"});
    ASSERT_NE(h, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));   // let the trap be set
    EXPECT_TRUE(proc::KillProgram(h));
    EXPECT_EQ(proc::ProgramEndSignal(h), SIGKILL);
    proc::CloseProgram(h);
}

TEST_F(ProcessTest, ClosingARunningProgramLeavesItRunningAndForgetsTheHandle) {
    const std::string marker = dir_ + "/done";
    int64_t h = proc::RunProgram("/bin/sh", {"-c", "sleep 0.3; touch \"$0\"", marker});
    ASSERT_NE(h, 0);
    proc::CloseProgram(h);
    EXPECT_FALSE(proc::IsProgramRunning(h));
    for (int i = 0; i < 300 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(marker));
}

TEST_F(ProcessTest, PollingFromSeveralThreadsSeesOneExitCode) {
    int64_t h = proc::RunProgram("/bin/sh", {"-c", "sleep 0.2; exit 7"});
    ASSERT_NE(h, 0);
    std::atomic<int> wrong{0};
    std::vector<std::thread> watchers;
    for (int t = 0; t < 4; ++t)
        watchers.emplace_back([&] {
            while (proc::IsProgramRunning(h)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (proc::ProgramExitCode(h) != 7) ++wrong;
        });
    EXPECT_TRUE(proc::WaitProgram(h, 10000));
    for (auto& w : watchers) w.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(proc::ProgramExitCode(h), 7);
    proc::CloseProgram(h);
}

TEST_F(ProcessTest, OpenWithDesktopHandsTheWholePathToTheOpener) {
    // A stand-in opener: "touch" under the name xdg-open creates the file it is given.
    fs::create_directory(dir_ + "/bin");
    fs::create_symlink("/usr/bin/touch", dir_ + "/bin/xdg-open");
    PathPrefix path(dir_ + "/bin");
    const std::string target = dir_ + "/Rechnung 2024 \"Müller\" & 'Co'.pdf";
    int64_t h = proc::OpenWithDesktop(target);
    ASSERT_NE(h, 0);
    ASSERT_TRUE(proc::WaitProgram(h, 10000));
    EXPECT_EQ(proc::ProgramExitCode(h), 0);
    EXPECT_TRUE(fs::exists(target));
    proc::CloseProgram(h);
    EXPECT_EQ(proc::OpenWithDesktop(""), 0);
}
