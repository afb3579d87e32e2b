// A real X server for the few tests that need one (the others run headless): an Xvfb on the first free
// display, and programs started on it (a window manager, a child test program). Each ends with its object.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class OwnXServer {
public:
    OwnXServer();
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    std::string display;   // ":N"; empty when it did not start

private:
    pid_t pid_ = 0;
};

class ProgramOnDisplay {
public:
    // args[0] is looked up in PATH; environment entries ("NAME=value") are set on top of ours, DISPLAY
    // among them; standard output and error go to outputFile ("" = nowhere).
    ProgramOnDisplay(const std::string& display, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment = {}, const std::string& outputFile = "");
    ~ProgramOnDisplay();   // ends it when it still runs
    ProgramOnDisplay(const ProgramOnDisplay&) = delete;
    ProgramOnDisplay& operator=(const ProgramOnDisplay&) = delete;

    bool Started() const { return pid_ != 0; }
    pid_t Pid() const { return pid_; }
    // Its exit code once it has ended; -1 when it died by a signal or did not end within boundMs (it
    // is then killed).
    int Wait(int boundMs);

private:
    pid_t pid_ = 0;
};

// Waits (kWaitBoundMs at most) until a window manager started on the display has taken its screen: the
// windows mapped from then on, and the requests sent to it, go to it; on a busy machine that comes
// seconds after it started. False, and the test failed, when it did not.
bool WindowManagerTookTheScreen(const std::string& display);

// The folder of the test programs and the children they start (ORVANE_TEST_BIN, else this program's).
std::string TestProgramFolder();
// A file's whole text, "" when it cannot be read: a child's output, say.
std::string WholeFileText(const std::string& path);
// Runs a child test program (beside the test programs) on an X server of its own under the window
// manager (none when its command is empty), once that has taken the screen, named to the child in the
// environment variable; prints the lines that count its tries ("...): k of n") and fails the test
// unless it exits with 0 within boundMs.
void RunChildUnderWindowManager(const std::string& child, const std::string& windowManagerVariable,
                                const std::vector<std::string>& windowManagerCommand, int boundMs);
