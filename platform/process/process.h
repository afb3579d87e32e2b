// Starting and watching other programs: an executable with an argument vector (never through a
// shell), or a document or address handed to the desktop's opener. A started program is known by a
// handle; every function is thread-safe, so a watch thread may poll while the interface thread starts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace proc {

// Some switches are meant for this program alone (those of its web engine). Programs it starts get the
// environment as the user gave it: each variable set here has, in a started program (RunProgram,
// OpenWithDesktop, the crash report's restart), the value it had before the first change, or none when
// it had none. false, and nothing changed, for a name that cannot be one ("", or holding '=').
bool SetOwnEnvironmentVariable(const std::string& name, const std::string& value);
// The environment a started program gets: this program's, with each variable set by
// SetOwnEnvironmentVariable as the user gave it; "NAME=value" texts.
std::vector<std::string> ChildEnvironment();

// The folder of this program's own executable, with a slash at its end; "" when the system does not
// tell it.
std::string OwnExecutableFolder();
// This program's own helper programs stand in bin/ beside its executable, wherever it was started
// from: the path of the helper of that name; "" when the executable's folder is unknown.
std::string OwnHelperProgram(const std::string& name);
// Test programs name the folder of their tree's helpers (with a slash at its end); "" restores bin/
// beside the executable.
void SetOwnHelperFolder(const std::string& folder);

enum RunFlags : unsigned {
    RUN_WAIT = 1u << 0,          // return only after the program has ended (the handle stays valid)
    RUN_HIDE_OUTPUT = 1u << 1,   // the program's stdout and stderr go to /dev/null
    RUN_OWN_GROUP = 1u << 2,     // the program leads a process group of its own (see KillProgramGroup)
};

// Starts executable (searched in PATH when it holds no "/") with args as argv[1..], in workingDir
// ("" keeps the current directory), with the ChildEnvironment. Returns the handle, 0 when the program
// could not be started.
int64_t RunProgram(const std::string& executable, const std::vector<std::string>& args,
                   const std::string& workingDir = "", unsigned flags = 0);

// RunProgram (no flags) with the program's stdin and stdout connected to a local stream socket, of
// which `connection` gets the other end (closed on exec; the caller closes it): the program inherits
// no other descriptor but stderr. Writes to it fail with EPIPE once the program has ended, when sent
// with MSG_NOSIGNAL. Returns the handle; 0, and connection -1, when the program could not be started.
int64_t RunConnectedProgram(const std::string& executable, const std::vector<std::string>& args, int& connection);

// false once the program has ended (its exit status is then remembered) and for unknown handles.
bool IsProgramRunning(int64_t handle);
// The exit status of an ended program; 128 + signal number when a signal ended it;
// -1 while it runs or for an unknown handle.
int ProgramExitCode(int64_t handle);
// The signal that ended the program, 0 when it ended by itself, runs, or the handle is unknown.
int ProgramEndSignal(int64_t handle);
// Waits until the program has ended, at most timeoutMs (-1: no limit). true when it has ended.
bool WaitProgram(int64_t handle, int timeoutMs);
// Asks the program to end (SIGTERM); after a short grace it is killed (SIGKILL). true when it has ended.
bool KillProgram(int64_t handle);
// Kills the program (SIGKILL) without a grace and waits until it has ended. true when it has ended.
bool KillProgramAtOnce(int64_t handle);
// For a program started with RUN_OWN_GROUP: ends it and everything it started in its group
// (SIGTERM, after a short grace SIGKILL), also when the leader itself has already ended. true when
// the leader has ended; its exit status stays readable.
bool KillProgramGroup(int64_t handle);
// Forgets the handle. A program still running is left running and reaped as soon as it ends, so
// that it leaves no entry in the process table behind.
void CloseProgram(int64_t handle);

// Opens a file, folder or URL with the desktop's associated program ("xdg-open"). No handle is
// kept: the opener is reaped as soon as it ends. false when pathOrUrl is empty, the opener could not
// be started, or it ended with a failure within a few seconds (such as 3: no program for the
// document); waits for the opener those seconds at most.
bool OpenWithDesktop(const std::string& pathOrUrl);

// Tests put a stand-in in place of the desktop's opener: it gets what OpenWithDesktop would hand to
// the opener (never an empty text) and answers whether the document was handed on. An empty one
// restores the real opener. Returns the one installed before.
using DesktopOpener = std::function<bool(const std::string& pathOrUrl)>;
DesktopOpener SetDesktopOpener(const DesktopOpener& opener);

}  // namespace proc
