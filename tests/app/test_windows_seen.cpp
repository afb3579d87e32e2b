// What the program opens right before work that takes no events is on screen while the work runs, as
// a window manager sees it: the checks run in a child program (helpers/wm_seen_child.cpp) on an Xvfb
// of its own under openbox, which reads the X server while the program works. Keys typed at once after
// the input that opens a window go to that window (helpers/type_ahead_child.cpp, typed through the X
// server).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "own_x_server.h"
#include "screen_seen.h"
#include "platform/process/process.h"

namespace fs = std::filesystem;

namespace {

fs::path TestBinDir() {
    const char* bin = std::getenv("ORVANE_TEST_BIN");
    return (bin && *bin) ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path();
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WindowsSeenTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane-seen-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "tmp");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The child in that mode under openbox; its exit code must be 0, else its output tells why.
    void CheckUnderWindowManager(const std::string& mode) {
        const OwnXServer server;
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        ProgramOnDisplay windowManager(server.display, {"openbox", "--sm-disable"});
        ASSERT_TRUE(windowManager.Started()) << "openbox did not start";
        ASSERT_TRUE(WindowManagerTookTheScreen(server.display));
        int exitCode = -1;
        {
            ProgramOnDisplay child(server.display,
                                   {(TestBinDir() / "wm_seen_child").string(), mode, (root / "requesters.txt").string(), RunDir()},
                                   {"QT_QPA_PLATFORM=xcb", "APPDATA=" + root.string(), "TMPDIR=" + (root / "tmp").string()},
                                   (root / "output.txt").string());
            ASSERT_TRUE(child.Started());
            exitCode = child.Wait(120000);
        }
        EXPECT_EQ(exitCode, 0) << ReadText(root / "output.txt") << "requesters:\n" << ReadText(root / "requesters.txt");
        EXPECT_EQ(GraphicsWarningIn(ReadText(root / "output.txt")), "");
    }

    static std::string RunDir() { return (TestBinDir() / ".." / "run").string(); }

    fs::path root;
};

// The splash "OrVaNe Laden" is mapped, taken on by the window manager and shows its picture while the
// start opens the databases (held here by a lock of another connection on the main database).
TEST_F(WindowsSeenTest, TheSplashIsOnScreenWhileTheStartOpensTheDatabases) {
    const fs::path data = root / "OrVaNe";
    fs::create_directories(data);
    std::ofstream(data / "settings.txt", std::ios::binary)
        << "\xEF\xBB\xBF\r\nDBFile = " << (data / "OrVaNeDatenbank.db").string() << "\r\nThumbDBFile = "
        << (data / "OrVaNeThumbs.db").string() << "\r\nArchivPfad = " << (data / "Archiv/").string() << "\r\n";
    // A first start (headless) makes the databases.
    const char* appData = std::getenv("APPDATA");
    const std::string savedAppData = appData ? appData : "";
    setenv("APPDATA", root.c_str(), 1);
    const int64_t first = proc::RunProgram((TestBinDir() / "startup_child").string(), {(root / "first.txt").string()}, RunDir());
    if (appData) setenv("APPDATA", savedAppData.c_str(), 1);
    else unsetenv("APPDATA");
    ASSERT_NE(first, 0);
    ASSERT_TRUE(proc::WaitProgram(first, 120000));
    EXPECT_EQ(proc::ProgramExitCode(first), 0) << ReadText(root / "first.txt");
    proc::CloseProgram(first);
    ASSERT_TRUE(fs::exists(data / "OrVaNeDatenbank.db"));

    CheckUnderWindowManager("splash");
}

// "Teste Zugang" of the mail account form is mapped, taken on and drawn with its text while the
// program waits for an IMAP server that accepts and never answers.
TEST_F(WindowsSeenTest, TesteZugangIsOnScreenWhileTheServerKeepsSilent) { CheckUnderWindowManager("imap"); }

// Keys typed at once after the key or double click that opens a window arrive in that window, in order,
// and none in the window behind: the search window (F5, a name with dead-key letters too), a new
// address (a double click on the list's empty space) and an address opened from the list, each with a
// name typed and with Escape, while the program is held from the opening input on and while the window
// manager is. Keys typed after the input that opens a question or a menu answer it: Escape in a new
// address with a name, then Return or "n"; F9, then Return; the menu key on a row, then Down and
// Return. The keys typed right after a question's letter go where the answer leads: back into the
// field after "a" or Alt+A ("Abbrechen"), into the search that F5 opens after "n". A subject typed right after F4 in an address shows whole while the compose window's editor
// loads, and the close box ends that load. A button held on the main window's title bar adds no wait.
TEST_F(WindowsSeenTest, KeysTypedAtOnceAfterTheInputThatOpensAWindowGoToIt) {
    const OwnXServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    ProgramOnDisplay windowManager(server.display, {"openbox", "--sm-disable"});
    ASSERT_TRUE(windowManager.Started()) << "openbox did not start";
    ASSERT_TRUE(WindowManagerTookTheScreen(server.display));
    int exitCode = -1;
    {
        ProgramOnDisplay child(server.display, {(TestBinDir() / "type_ahead_child").string(), RunDir()},
                               {"QT_QPA_PLATFORM=xcb", "TMPDIR=" + (root / "tmp").string(),
                                "ORVANE_WM_PID=" + std::to_string(windowManager.Pid())},
                               (root / "output.txt").string());
        ASSERT_TRUE(child.Started());
        exitCode = child.Wait(420000);
    }
    // The rounds each case held, for the record.
    std::istringstream lines(ReadText(root / "output.txt"));
    for (std::string line; std::getline(lines, line);)
        if (line.find(" of ") != std::string::npos && line.find("): ") != std::string::npos) std::printf("%s\n", line.c_str());
    EXPECT_EQ(exitCode, 0) << ReadText(root / "output.txt");
    EXPECT_EQ(GraphicsWarningIn(ReadText(root / "output.txt")), "");
}

}  // namespace
