#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_modes_obeyed.h"
#include "gui_wait.h"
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

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Children of this process that have ended but were not reaped, from a scan of /proc.
std::vector<pid_t> ZombieChildren() {
    std::vector<pid_t> zombies;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string stat = ReadFile(entry.path().string() + "/stat");
        // "pid (name) state parent ...": the name may hold blanks and parentheses.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        long parent = 0;
        if (!(rest >> state >> parent)) continue;
        if (state == 'Z' && parent == (long)getpid()) zombies.push_back((pid_t)std::stol(entry.path().filename().string()));
    }
    return zombies;
}

bool IsChildOfThisProcess(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    long parent = 0;
    return (rest >> state >> parent) && parent == (long)getpid();
}

// Waits until the ended program `pid` is no longer a child of this process, i.e. it was reaped.
// The limit only keeps a broken build from hanging the test.
bool WaitUntilReaped(pid_t pid) {
    return WaitUntilPolling("the ended program to be reaped", [pid] { return !IsChildOfThisProcess(pid); });
}

// Waits until `path` exists (written by a child as its last step).
bool WaitForFile(const std::string& path) {
    return WaitUntilPolling(path, [&] { return fs::exists(path); });
}

void WriteScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

// An environment written one "NAME=value" line each.
std::map<std::string, std::string> ReadEnvironment(const std::string& path) {
    std::map<std::string, std::string> variables;
    std::istringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) variables[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return variables;
}

// The variables in which two environments differ, as "NAME: first | second" ("-" where unset).
std::vector<std::string> Differences(const std::map<std::string, std::string>& first,
                                     const std::map<std::string, std::string>& second) {
    std::vector<std::string> out;
    std::map<std::string, std::pair<std::string, std::string>> both;
    for (const auto& [name, value] : first) both[name] = {value, "-"};
    for (const auto& [name, value] : second) {
        auto [it, added] = both.try_emplace(name, "-", value);
        if (!added) it->second.second = value;
    }
    for (const auto& [name, values] : both)
        if (!first.count(name) || !second.count(name) || values.first != values.second)
            out.push_back(name + ": " + values.first + " | " + values.second);
    return out;
}

std::string TestBinDir() {
    const char* bin = std::getenv("ORVANE_TEST_BIN");
    return bin && *bin ? std::string(bin) : fs::read_symlink("/proc/self/exe").parent_path().string();
}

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
    // The wait ends at its time limit while the program runs on; one that waits for the program is
    // ended after the bound by killing it, and fails.
    bool ended = true;
    CallWithin("the wait's end at its time limit", [&] { ended = proc::WaitProgram(h, 50); }, [h] { proc::KillProgramAtOnce(h); });
    EXPECT_FALSE(ended);
    EXPECT_TRUE(proc::KillProgram(h));
    EXPECT_FALSE(proc::IsProgramRunning(h));
    EXPECT_EQ(proc::ProgramEndSignal(h), SIGTERM);
    EXPECT_EQ(proc::ProgramExitCode(h), 128 + SIGTERM);
    proc::CloseProgram(h);
}

TEST_F(ProcessTest, ProgramThatIgnoresTerminationIsKilledAfterTheGrace) {
    const std::string trapSet = dir_ + "/trap-set";
    int64_t h = proc::RunProgram("/bin/sh", {"-c", "trap '' TERM; touch \"$0\"; while :; do sleep 0.05; done", trapSet});
    ASSERT_NE(h, 0);
    ASSERT_TRUE(WaitForFile(trapSet));
    EXPECT_TRUE(proc::KillProgram(h));
    EXPECT_EQ(proc::ProgramEndSignal(h), SIGKILL);
    proc::CloseProgram(h);
}

TEST_F(ProcessTest, KillingAtOnceEndsAProgramThatIgnoresTerminationAndReapsIt) {
    const std::string trapSet = dir_ + "/trap-set";
    int64_t h = proc::RunProgram("/bin/sh", {"-c", "trap '' TERM; echo $$ > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"; while :; do sleep 0.05; done", trapSet});
    ASSERT_NE(h, 0);
    ASSERT_TRUE(WaitForFile(trapSet));
    const pid_t pid = (pid_t)std::stol(ReadFile(trapSet));
    EXPECT_TRUE(proc::KillProgramAtOnce(h));
    EXPECT_EQ(proc::ProgramEndSignal(h), SIGKILL);
    EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << "reaped, no zombie: " << pid;
    EXPECT_TRUE(proc::KillProgramAtOnce(h)) << "an ended program is ended";
    proc::CloseProgram(h);
    EXPECT_FALSE(proc::KillProgramAtOnce(h)) << "an unknown handle";
}

// The program's own helpers are found beside its executable, whatever the current folder holds;
// test programs name their tree's.
TEST_F(ProcessTest, OwnHelpersStandBesideTheExecutable) {
    const std::string exeFolder = fs::canonical("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(proc::OwnExecutableFolder(), exeFolder);
    const fs::path before = fs::current_path();
    fs::create_directories(dir_ + "/bin");
    fs::current_path(dir_);
    proc::SetOwnHelperFolder("");
    EXPECT_EQ(proc::OwnHelperProgram("mailparse"), exeFolder + "bin/mailparse");
    proc::SetOwnHelperFolder(dir_ + "/Baum/bin/");
    EXPECT_EQ(proc::OwnHelperProgram("pdftopng"), dir_ + "/Baum/bin/pdftopng");
    proc::SetOwnHelperFolder(TestBinDir() + "/../run/bin/");   // as the test programs start
    fs::current_path(before);
}

TEST_F(ProcessTest, ClosingARunningProgramLeavesItRunningAndReapsItWhenItEnds) {
    const std::string marker = dir_ + "/done";
    // The program notes its process id (renamed into place as its last step) and ends.
    int64_t h = proc::RunProgram("/bin/sh", {"-c", "sleep 0.3; echo $$ > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"", marker});
    ASSERT_NE(h, 0);
    proc::CloseProgram(h);
    EXPECT_FALSE(proc::IsProgramRunning(h));
    ASSERT_TRUE(WaitForFile(marker));
    const pid_t pid = (pid_t)std::stol(ReadFile(marker));
    // Nothing of the process module is called any more: the ended program must still not linger.
    EXPECT_TRUE(WaitUntilReaped(pid)) << "zombie " << pid;
}

TEST_F(ProcessTest, PollingFromSeveralThreadsSeesOneExitCode) {
    int64_t h = proc::RunProgram("/bin/sh", {"-c", "sleep 0.2; exit 7"});
    ASSERT_NE(h, 0);
    std::atomic<int> wrong{0};
    std::vector<std::thread> watchers;
    for (int t = 0; t < 4; ++t)
        watchers.emplace_back([&] {
            WaitUntilPolling("the program's end, seen by a watcher", [&] { return !proc::IsProgramRunning(h); });
            if (proc::ProgramExitCode(h) != 7) ++wrong;
        });
    EXPECT_TRUE(proc::WaitProgram(h, kWaitBoundMs));
    for (auto& w : watchers) w.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(proc::ProgramExitCode(h), 7);
    proc::CloseProgram(h);
}

// A variable set for this program alone keeps, in what it starts, the value the user gave it.
TEST_F(ProcessTest, VariablesSetForThisProgramAloneReachNoProgramItStarts) {
    const std::string mine = "ORVANE_TEST_OWN_ONLY", users = "ORVANE_TEST_USERS", kept = "ORVANE_TEST_KEPT";
    unsetenv(mine.c_str());
    setenv(users.c_str(), "vom Nutzer", 1);
    setenv(kept.c_str(), "bleibt", 1);
    EXPECT_FALSE(proc::SetOwnEnvironmentVariable("", "x"));
    EXPECT_FALSE(proc::SetOwnEnvironmentVariable("A=B", "x"));
    EXPECT_EQ(std::getenv("A"), nullptr);
    ASSERT_TRUE(proc::SetOwnEnvironmentVariable(mine, "nur hier"));
    ASSERT_TRUE(proc::SetOwnEnvironmentVariable(users, "erste Änderung"));
    ASSERT_TRUE(proc::SetOwnEnvironmentVariable(users, "zweite Änderung"));   // the user's value stays recorded
    EXPECT_STREQ(std::getenv(mine.c_str()), "nur hier");
    EXPECT_STREQ(std::getenv(users.c_str()), "zweite Änderung");

    const std::string out = dir_ + "/env";
    const int64_t h = proc::RunProgram("/bin/sh", {"-c", "env > \"$0\"", out}, "", proc::RUN_WAIT);
    ASSERT_NE(h, 0);
    proc::CloseProgram(h);
    const std::map<std::string, std::string> child = ReadEnvironment(out);
    EXPECT_EQ(child.count(mine), 0u);
    ASSERT_EQ(child.count(users), 1u);
    EXPECT_EQ(child.at(users), "vom Nutzer");
    ASSERT_EQ(child.count(kept), 1u) << "the rest of the environment is handed on";
    EXPECT_EQ(child.at(kept), "bleibt");
    // This test program's GUI layer has set the web engine's switches, for itself alone.
    ASSERT_NE(std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"), nullptr);
    const auto flags = child.find("QTWEBENGINE_CHROMIUM_FLAGS");
    EXPECT_TRUE(flags == child.end() || flags->second.find("--host-resolver-rules") == std::string::npos)
        << flags->second;
    unsetenv(kept.c_str());
}

// The program as started (the GUI layer prepares its web engine) gives every program it starts the
// environment the user gave it: the engine's switches stay with the engine, and a value the user
// set for them reaches a started browser unchanged.
TEST_F(ProcessTest, ProgramsStartedByTheProgramGetTheUsersEnvironment) {
    const std::string helper = TestBinDir() + "/environment_child";
    ASSERT_TRUE(fs::exists(helper)) << helper;
    fs::create_directory(dir_ + "/bin");
    WriteScript(dir_ + "/bin/xdg-open", "exec '" + helper + "' write \"$1\"\n");
    const char* path = std::getenv("PATH");
    const int64_t h = proc::RunProgram(
        "env", {"-u", "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "-u", "QTWEBENGINE_DISABLE_SANDBOX",
                "QTWEBENGINE_CHROMIUM_FLAGS=--user-flag", "PATH=" + dir_ + "/bin:" + (path ? path : ""), helper, dir_},
        "", proc::RUN_WAIT);
    ASSERT_NE(h, 0);
    EXPECT_EQ(proc::ProgramExitCode(h), 0);
    proc::CloseProgram(h);

    std::map<std::string, std::string> own = ReadEnvironment(dir_ + "/own");
    ASSERT_EQ(own.count("QTWEBENGINE_CHROMIUM_FLAGS"), 1u);
    EXPECT_EQ(own["QTWEBENGINE_CHROMIUM_FLAGS"], "--user-flag --host-resolver-rules=\"MAP * ~NOTFOUND\"")
        << "the engine itself still resolves no name";
    EXPECT_EQ(own["QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"], "1");
    if (geteuid() == 0) {
        EXPECT_EQ(own["QTWEBENGINE_DISABLE_SANDBOX"], "1");
    }

    std::map<std::string, std::string> users = own;
    users.erase("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
    users.erase("QTWEBENGINE_DISABLE_SANDBOX");
    users["QTWEBENGINE_CHROMIUM_FLAGS"] = "--user-flag";
    EXPECT_EQ(Differences(ReadEnvironment(dir_ + "/run"), users), std::vector<std::string>{}) << "RunProgram";
    std::map<std::string, std::string> opener = ReadEnvironment(dir_ + "/open");
    opener.erase("PWD");   // the opener's shell keeps its own
    users.erase("PWD");
    EXPECT_EQ(Differences(opener, users), std::vector<std::string>{}) << "OpenWithDesktop";
}

TEST_F(ProcessTest, OpenWithDesktopHandsTheWholePathToTheOpenerAndLeavesNoZombie) {
    // A stand-in opener: notes its process id and its argument, then ends at once.
    const std::string record = dir_ + "/opened";
    fs::create_directory(dir_ + "/bin");
    WriteScript(dir_ + "/bin/xdg-open",
                "printf '%s\\n%s' \"$$\" \"$1\" > '" + record + ".tmp'\nmv '" + record + ".tmp' '" + record + "'\n");
    PathPrefix path(dir_ + "/bin");
    const std::string target = dir_ + "/Rechnung 2024 \"Müller\" & 'Co'.pdf";
    ASSERT_TRUE(proc::OpenWithDesktop(target));
    ASSERT_TRUE(WaitForFile(record));
    const std::string noted = ReadFile(record);
    const size_t lineEnd = noted.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << noted;
    EXPECT_EQ(noted.substr(lineEnd + 1), target);
    // The caller keeps no handle, so nobody would ever ask for the opener's end.
    const pid_t opener = (pid_t)std::stol(noted.substr(0, lineEnd));
    EXPECT_TRUE(WaitUntilReaped(opener)) << "zombie " << opener;
    EXPECT_EQ(ZombieChildren(), std::vector<pid_t>{});

    EXPECT_FALSE(proc::OpenWithDesktop(""));
}

// The opener's own verdict counts: one that finds no program for the document (3) or fails otherwise
// ends at once with its failure; one that still runs after the bound has started a viewer.
TEST_F(ProcessTest, OpenWithDesktopCountsTheOpenersFailure) {
    fs::create_directory(dir_ + "/bin");
    PathPrefix path(dir_ + "/bin");
    const std::string pidFile = dir_ + "/viewer";
    const struct {
        const char* script;
        bool opened;
    } cases[] = {
        {"exit 0\n", true},
        {"echo 'xdg-open: no method available for opening' >&2\nexit 3\n", false},
        {"exit 4\n", false},
        {"kill -9 $$\n", false},
        {"echo $$ > '/PID.tmp'\nmv '/PID.tmp' '/PID'\nexec sleep 60\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::string script = c.script;
        for (size_t at; (at = script.find("/PID")) != std::string::npos;) script.replace(at, 4, pidFile);
        WriteScript(dir_ + "/bin/xdg-open", script);
        EXPECT_EQ(proc::OpenWithDesktop(dir_ + "/Brief.pdf"), c.opened);
    }
    // The opener left running (the viewer) is not waited for; it is reaped once it ends.
    ASSERT_TRUE(WaitForFile(pidFile));
    const pid_t viewer = (pid_t)std::stol(ReadFile(pidFile));
    ASSERT_EQ(kill(viewer, SIGTERM), 0);
    EXPECT_TRUE(WaitUntilReaped(viewer));
}

TEST_F(ProcessTest, KillingAGroupEndsTheProgramAndEverythingItStarted) {
    const std::string pids = dir_ + "/pids";
    // The leader starts two sleepers and notes their process ids, then waits itself.
    int64_t h = proc::RunProgram("/bin/sh",
                                 {"-c", "sleep 60 & a=$!; sleep 60 & b=$!; echo \"$a $b\" > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"; wait", pids},
                                 "", proc::RUN_OWN_GROUP);
    ASSERT_NE(h, 0);
    ASSERT_TRUE(WaitForFile(pids));
    pid_t a = 0, b = 0;
    std::istringstream(ReadFile(pids)) >> a >> b;
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_TRUE(proc::KillProgramGroup(h));
    EXPECT_FALSE(proc::IsProgramRunning(h));
    for (pid_t child : {a, b}) {
        const std::string stat = ReadFile("/proc/" + std::to_string(child) + "/stat");
        const size_t close = stat.rfind(')');
        const bool gone = close == std::string::npos || stat[close + 2] == 'Z';
        EXPECT_TRUE(gone) << "child " << child << " still runs";
    }
    proc::CloseProgram(h);
}

TEST_F(ProcessTest, AGroupWhoseLeaderEndedIsStillKilled) {
    const std::string pid = dir_ + "/pid";
    int64_t h = proc::RunProgram("/bin/sh", {"-c", "sleep 60 & echo $! > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"", pid}, "",
                                 proc::RUN_OWN_GROUP | proc::RUN_WAIT);
    ASSERT_NE(h, 0);
    ASSERT_TRUE(WaitForFile(pid));
    const pid_t orphan = (pid_t)std::stol(ReadFile(pid));
    ASSERT_EQ(kill(orphan, 0), 0);
    EXPECT_TRUE(proc::KillProgramGroup(h));
    const std::string stat = ReadFile("/proc/" + std::to_string(orphan) + "/stat");
    const size_t close = stat.rfind(')');
    EXPECT_TRUE(close == std::string::npos || stat[close + 2] == 'Z');
    EXPECT_EQ(proc::ProgramExitCode(h), 0);
    proc::CloseProgram(h);
}

// The guard that holds the superuser's tests to the file modes holds the programs they start too (a
// shell, the page renderer, LibreOffice), and gives the rights back when it ends.
TEST_F(ProcessTest, ProgramsStartedWhileFileModesAreObeyedObeyThemToo) {
    const std::string secret = dir_ + "/geheim.txt", copy = dir_ + "/kopie.txt";
    std::ofstream(secret) << "geheim";
    ASSERT_EQ(chmod(secret.c_str(), 0000), 0);
    const std::string cat = "cat '" + secret + "' > '" + copy + "' 2>/dev/null";
    {
        FileModesObeyed modesObeyed;
        ASSERT_TRUE(modesObeyed.Active());
        EXPECT_FALSE(std::ifstream(secret).is_open()) << "this thread";
        std::thread([&secret] { EXPECT_FALSE(std::ifstream(secret).is_open()) << "a thread it starts"; }).join();
        const int status = std::system(cat.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "system()";
        const int64_t h = proc::RunProgram("/bin/sh", {"-c", cat}, "", proc::RUN_WAIT);
        ASSERT_NE(h, 0);
        EXPECT_NE(proc::ProgramExitCode(h), 0) << "RunProgram";
        proc::CloseProgram(h);
    }
    EXPECT_EQ(ReadFile(copy), "");
    if (geteuid() != 0) return;
    // Once it has ended, the superuser passes over the modes again, here and in what it starts.
    EXPECT_TRUE(std::ifstream(secret).is_open());
    EXPECT_EQ(std::system(cat.c_str()), 0);
    EXPECT_EQ(ReadFile(copy), "geheim");
}
