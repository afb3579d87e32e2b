/*
 * Starts an Xvfb and other programs as child processes, so that a test can run a child test
 * program on a display of its own. Both classes start their process through Spawn and keep its
 * pid, where 0 means that nothing is left to end, and both destructors hand that pid to End.
 * RunChildUnderWindowManager ties it together: server first, then the window manager, then the
 * wait until that has taken the screen, and only then the child, whose exit code and output decide
 * the result.
 */
#include "own_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "gui_wait.h"

extern char** environ;

namespace {

// Returns 0 when the program cannot be started, which the callers keep as their mark for no
// process. The strings are copied because posix_spawnp takes pointers to mutable characters.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& outputFile) {
    std::vector<std::string> argStrings = args;
    std::vector<char*> argv;
    for (std::string& arg : argStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** entry = environ; *entry; ++entry) {
        const char* eq = std::strchr(*entry, '=');
        const std::string name(*entry, eq ? (size_t)(eq - *entry) : std::strlen(*entry));
        bool replaced = false;
        // Comparing with the "=" included matches whole names only: an own "DISPLAY=:5" drops an
        // inherited "DISPLAY=:0", while an inherited "DISPLAYS=x" stays.
        for (const std::string& own : environment)
            if (own.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
        if (!replaced) envStrings.push_back(*entry);
    }
    envStrings.insert(envStrings.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    // Pointers are taken only once envStrings is complete, since growing the vector would move the
    // strings and leave them dangling.
    for (std::string& entry : envStrings) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = outputFile.empty() ? "/dev/null" : outputFile;
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after the open of descriptor 1, so that errors share that file and its offset with
    // standard output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the process has ended and reaps it, so no zombie remains. The check for 0 matters:
// kill with pid 0 would signal the test's own process group.
void End(pid_t pid) {
    if (pid == 0) return;
    kill(pid, SIGTERM);
    kill(pid, SIGCONT);   // a stopped program ends only once it goes on
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

OwnXServer::OwnXServer() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    // The write end stays open in Xvfb only: it writes its display number there once it takes clients.
    fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                 {}, "");
    // With our copy of the write end closed, an Xvfb that dies early gives end of file, and the
    // loop below stops instead of waiting out its bound.
    close(pipeFds[1]);
    std::string number;
    // The bound of 20000 ms holds for each byte awaited, not for the whole number.
    pollfd wait{pipeFds[0], POLLIN, 0};
    char c = 0;
    while (pid_ != 0 && poll(&wait, 1, 20000) == 1 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    // Only a number ended by its newline counts, so one cut short leaves display empty: "12\n"
    // gives ":12", "12" and then end of file gives nothing.
    if (c == '\n' && !number.empty()) display = ":" + number;
}

OwnXServer::~OwnXServer() { End(pid_); }

ProgramOnDisplay::ProgramOnDisplay(const std::string& display, const std::vector<std::string>& args,
                                   const std::vector<std::string>& environment, const std::string& outputFile) {
    if (display.empty() || args.empty()) return;
    std::vector<std::string> own = environment;
    own.push_back("DISPLAY=" + display);
    // Settings in memory: with no session bus, dconf cannot store the compositor metacity is told to
    // use and undoes it, and metacity then takes every window on anew, seconds after it started on a
    // busy machine, losing the clicks and the focus of that moment.
    own.push_back("GSETTINGS_BACKEND=memory");
    pid_ = Spawn(args, own, outputFile);
}

ProgramOnDisplay::~ProgramOnDisplay() { End(pid_); }

int ProgramOnDisplay::Wait(int boundMs) {
    if (pid_ == 0) return -1;
    // The program's end makes its descriptor readable: poll waits for that state itself.
    const int ended = (int)syscall(SYS_pidfd_open, pid_, 0);
    // A fixed end time, so that a poll interrupted by a signal resumes with what is left of
    // boundMs rather than all of it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    int ready = -1;
    while (ended >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd watch{ended, POLLIN, 0};
        // Clamped at 0 because poll takes a negative time-out as waiting without limit.
        ready = poll(&watch, 1, (int)std::max<int64_t>(0, left.count()));
        if (ready >= 0 || errno != EINTR) break;
    }
    if (ended >= 0) close(ended);
    int status = 0;
    // A time-out (0), a failed poll and a descriptor that could not be opened (-1) all end the
    // program here.
    if (ready != 1 || waitpid(pid_, &status, 0) != pid_) {
        End(pid_);
        pid_ = 0;
        return -1;
    }
    // The pid is reaped and may be reused by another process, so the destructor must not signal
    // it.
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WindowManagerTookTheScreen(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owned(connection, &xcb_disconnect);
    if (xcb_connection_has_error(connection)) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // X lets only one client at a time select substructure redirection on the root window, and
    // all_event_masks joins the selections of all clients, so the bit shows that a window manager
    // is in charge.
    return WaitUntilPolling("a window manager redirecting the screen's windows", [&] {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr), &std::free);
        return attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    });
}

std::string TestProgramFolder() {
    const char* bin = std::getenv("ORVANE_TEST_BIN");
    return (bin && *bin) ? std::string(bin) : std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

std::string WholeFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void RunChildUnderWindowManager(const std::string& child, const std::string& windowManagerVariable,
                                const std::vector<std::string>& windowManagerCommand, int boundMs) {
    // Declared before the window manager and the child, so it is destroyed after them and their
    // display outlives them.
    const OwnXServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    const std::string name = windowManagerCommand.empty() ? "none" : windowManagerCommand[0];
    std::unique_ptr<ProgramOnDisplay> windowManager;
    if (!windowManagerCommand.empty()) {
        windowManager = std::make_unique<ProgramOnDisplay>(server.display, windowManagerCommand);
        ASSERT_TRUE(windowManager->Started()) << name << " did not start";
        ASSERT_TRUE(WindowManagerTookTheScreen(server.display)) << name << " did not take the screen";
    }
    // mkdtemp overwrites the X's in place, hence a writable array and not a string literal.
    char folder[] = "/tmp/orvane-child-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string output = std::string(folder) + "/output.txt";
    int exitCode = -1;
    {
        ProgramOnDisplay program(server.display, {TestProgramFolder() + "/" + child},
                                 {"QT_QPA_PLATFORM=xcb", windowManagerVariable + "=" + name}, output);
        ASSERT_TRUE(program.Started()) << child << " did not start";
        exitCode = program.Wait(boundMs);
    }
    const std::string text = WholeFileText(output);
    // The tries each case held, for the record.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" of ") != std::string::npos && line.find("): ") != std::string::npos) std::printf("%s\n", line.c_str());
    EXPECT_EQ(exitCode, 0) << text;
    // With an error code, remove_all reports a failed removal there instead of throwing.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
