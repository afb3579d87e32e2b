/*
 * Starts child programs with posix_spawnp and keeps a record of each under an integer handle, so
 * that callers need no process ids. Queries take a copy of the record through Snapshot, which
 * polls waitpid without blocking and keeps the exit status, because the kernel hands it out only
 * once. Waiting repeats that poll with short sleeps, and the kill functions send a signal and then
 * wait the same way. A record lives until CloseProgram; a program still running then is reaped by
 * a detached thread or by a later call. The environment, the helper folder and the desktop opener
 * each have a lock of their own.
 */
#include "platform/process/process.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace proc {

namespace {

struct StartedProgram {
    pid_t pid = 0;
    bool ownGroup = false;   // pid is also the process group id
    bool ended = false;
    int status = 0;   // as waitpid reports it, once ended
};

// Guards gPrograms, gForgottenRunning and gNextHandle. It is not recursive, so WaitProgram, which
// locks it through Snapshot, must be called after it has been released.
std::mutex gLock;
std::map<int64_t, StartedProgram> gPrograms;
std::vector<pid_t> gForgottenRunning;   // closed while running, no reaper thread could be started
// Handles count up from 1 and are not reused, so 0 can mean failure and a closed handle stays
// unknown.
int64_t gNextHandle = 1;

constexpr int KILL_GRACE_MS = 1500;

std::mutex gEnvironmentLock;
// An entry without a value marks a variable that did not exist before the first change; an entry
// with an empty text marks one that existed and was empty.
std::map<std::string, std::optional<std::string>> gUserValues;   // of the variables set for us alone

// Callers hold gLock.
void ReapForgotten() {
    auto stillRunning = [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        return r == 0;   // -1 (already gone) and pid (reaped now) both drop it
    };
    gForgottenRunning.erase(std::remove_if(gForgottenRunning.begin(), gForgottenRunning.end(),
                                           [&](pid_t pid) { return !stillRunning(pid); }),
                            gForgottenRunning.end());
}

// Waits for a program whose handle is gone, so that its end leaves no zombie behind; nobody else
// waits for that process id any more. Callers hold gLock.
void ReapWhenEnded(pid_t pid) {
    try {
        // The thread holds only its own copy of the pid and touches no shared state, so it needs
        // no lock and can outlast the caller.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        gForgottenRunning.push_back(pid);   // reaped by a later call instead
    }
}

// Callers hold gLock. Updates the record from waitpid without blocking.
void Poll(StartedProgram& p) {
    // Once the child is reaped, another waitpid would fail and replace the stored status with 255.
    if (p.ended) return;
    int status = 0;
    pid_t r = waitpid(p.pid, &status, WNOHANG);
    if (r == p.pid) {
        p.ended = true;
        p.status = status;
    } else if (r < 0) {
        // Someone else reaped it (or it is not our child): it is gone, status unknown.
        p.ended = true;
        // Reads as a normal exit with 255, so ProgramExitCode gives 255 and ProgramEndSignal gives
        // 0.
        p.status = W_EXITCODE(255, 0);
    }
}

// Returns true and fills `out` when the handle is known; the record is polled first.
bool Snapshot(int64_t handle, StartedProgram& out) {
    std::lock_guard<std::mutex> lock(gLock);
    ReapForgotten();
    auto it = gPrograms.find(handle);
    if (it == gPrograms.end()) return false;
    Poll(it->second);
    // A copy, so that callers can read it without the lock; ended never goes back to false, but a
    // copy that says running may be outdated at once.
    out = it->second;
    return true;
}

// Owns the two posix_spawn objects so that every early return in Spawn destroys them. Copying is
// deleted because two owners would destroy the same objects twice.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attr_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

}  // namespace

bool SetOwnEnvironmentVariable(const std::string& name, const std::string& value) {
    if (name.empty() || name.find('=') != std::string::npos) return false;
    std::lock_guard<std::mutex> lock(gEnvironmentLock);
    std::optional<std::string> before;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* current = getenv(name.c_str())) before = current;
    if (setenv(name.c_str(), value.c_str(), 1) != 0) return false;
    // Recorded only after setenv succeeded. A variable changed from "x" to "1" and then to "2"
    // keeps "x" here.
    gUserValues.try_emplace(name, std::move(before));   // the first change only: later ones are ours
    return true;
}

std::string OwnExecutableFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.is_absolute()) return "";
    std::string folder = executable.parent_path().string();
    // The parent of a program in the root folder is "/" and already ends with the slash;
    // "/opt/app/prog" gives "/opt/app" and needs one.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

namespace {
std::mutex gHelperFolderLock;
std::string gHelperFolder;   // "": bin/ beside the executable
}  // namespace

void SetOwnHelperFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gHelperFolderLock);
    gHelperFolder = folder;
}

std::string OwnHelperProgram(const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(gHelperFolderLock);
        if (!gHelperFolder.empty()) return gHelperFolder + name;
    }
    const std::string folder = OwnExecutableFolder();
    return folder.empty() ? "" : folder + "bin/" + name;
}

std::vector<std::string> ChildEnvironment() {
    std::lock_guard<std::mutex> lock(gEnvironmentLock);
    std::vector<std::string> out;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const size_t equals = text.find('=');
        // With A changed from "x" to "1", "A=1" is skipped here and "A=x" is added below; if A did
        // not exist before, nothing is added.
        if (equals != std::string_view::npos && gUserValues.count(std::string(text.substr(0, equals)))) continue;
        out.emplace_back(text);
    }
    for (const auto& [name, value] : gUserValues)
        if (value) out.push_back(name + "=" + *value);
    return out;
}

namespace {

// RunProgram; with childIo >= 0 the program's stdin and stdout are that descriptor and it inherits no
// other beyond stderr.
int64_t Spawn(const std::string& executable, const std::vector<std::string>& args, const std::string& workingDir,
              unsigned flags, int childIo) {
    if (executable.empty()) return 0;

    SpawnSetup setup;
    // The change of directory happens in the child before the program is executed, so a relative
    // executable path holding a slash is resolved against workingDir.
    if (!workingDir.empty() && posix_spawn_file_actions_addchdir_np(&setup.actions_, workingDir.c_str()) != 0)
        return 0;
    // The actions run in the order they are added. With childIo 7, descriptors 0 and 1 become
    // copies of it, then everything from 3 up is closed, 7 included; closing first would leave
    // nothing to copy.
    if (childIo >= 0 && (posix_spawn_file_actions_adddup2(&setup.actions_, childIo, STDIN_FILENO) != 0 ||
                         posix_spawn_file_actions_adddup2(&setup.actions_, childIo, STDOUT_FILENO) != 0 ||
                         posix_spawn_file_actions_addclosefrom_np(&setup.actions_, STDERR_FILENO + 1) != 0))
        return 0;
    if (flags & RUN_HIDE_OUTPUT) {
        posix_spawn_file_actions_addopen(&setup.actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // Has to follow the opening of stdout, since it copies whatever descriptor 1 is at that
        // moment.
        posix_spawn_file_actions_adddup2(&setup.actions_, STDOUT_FILENO, STDERR_FILENO);
    }
    // The child starts with no blocked signals and default handlers, whatever our threads set.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // A blocked mask and ignored signals survive exec, so without these two attributes the program
    // could, for example, start deaf to SIGTERM.
    posix_spawnattr_setsigmask(&setup.attr_, &none);
    posix_spawnattr_setsigdefault(&setup.attr_, &all);
    short spawnFlags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (flags & RUN_OWN_GROUP) {
        // Group 0 makes the child's own pid its group id, which KillProgramGroup relies on. The
        // attribute takes effect only with the flag set below.
        posix_spawnattr_setpgroup(&setup.attr_, 0);
        spawnFlags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&setup.attr_, spawnFlags);

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Must stay a named variable: envp points into its strings until the spawn call returns. It is
    // built before gLock is taken, so the two locks are not held together.
    const std::vector<std::string> environment = ChildEnvironment();
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int64_t handle = 0;
    {
        std::lock_guard<std::mutex> lock(gLock);
        ReapForgotten();
        pid_t pid = 0;
        // The call returns the error number itself and does not report through errno. With glibc a
        // failed exec in the child, such as a missing file, is reported here too.
        if (posix_spawnp(&pid, executable.c_str(), &setup.actions_, &setup.attr_, argv.data(), envp.data()) != 0)
            return 0;
        handle = gNextHandle++;
        gPrograms[handle].pid = pid;
        gPrograms[handle].ownGroup = (flags & RUN_OWN_GROUP) != 0;
    }
    // Stands outside the block above because WaitProgram takes gLock itself.
    if (flags & RUN_WAIT) WaitProgram(handle, -1);
    return handle;
}

}  // namespace

int64_t RunProgram(const std::string& executable, const std::vector<std::string>& args,
                   const std::string& workingDir, unsigned flags) {
    return Spawn(executable, args, workingDir, flags, -1);
}

int64_t RunConnectedProgram(const std::string& executable, const std::vector<std::string>& args, int& connection) {
    connection = -1;
    int ends[2];
    // Close-on-exec keeps programs started meanwhile by other threads from inheriting an end and
    // holding the connection open. The copies made by dup2 in the child do not carry the flag.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
    const int64_t handle = Spawn(executable, args, "", 0, ends[1]);
    // Closed on success as well: while this copy is open, reading from the other end would not see
    // end of file after the program has ended.
    close(ends[1]);
    if (handle == 0) {
        close(ends[0]);
        return 0;
    }
    connection = ends[0];
    return handle;
}

bool IsProgramRunning(int64_t handle) {
    StartedProgram p;
    return Snapshot(handle, p) && !p.ended;
}

int ProgramExitCode(int64_t handle) {
    StartedProgram p;
    if (!Snapshot(handle, p) || !p.ended) return -1;
    if (WIFEXITED(p.status)) return WEXITSTATUS(p.status);
    // SIGKILL (9) gives 137. A program that exits with 137 by itself looks the same here;
    // ProgramEndSignal tells the two apart.
    if (WIFSIGNALED(p.status)) return 128 + WTERMSIG(p.status);
    return -1;
}

int ProgramEndSignal(int64_t handle) {
    StartedProgram p;
    if (!Snapshot(handle, p) || !p.ended) return 0;
    return WIFSIGNALED(p.status) ? WTERMSIG(p.status) : 0;
}

bool WaitProgram(int64_t handle, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    int pauseMs = 1;
    for (;;) {
        StartedProgram p;
        // The handle is looked up anew on each turn, so a CloseProgram from another thread ends
        // the wait with false.
        if (!Snapshot(handle, p)) return false;
        if (p.ended) return true;
        // Tested after the poll, so a timeout of 0 still makes one check without sleeping.
        if (timeoutMs >= 0 && Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        // The pauses run 1, 2, 4, 8 and then 10 ms: short programs are noticed quickly, long ones
        // cost few polls.
        pauseMs = std::min(pauseMs * 2, 10);
    }
}

bool KillProgramAtOnce(int64_t handle) {
    {
        std::lock_guard<std::mutex> lock(gLock);
        auto it = gPrograms.find(handle);
        if (it == gPrograms.end()) return false;
        Poll(it->second);
        // Sent under gLock right after the poll: an unreaped child keeps its pid, so the number
        // cannot have passed to another process.
        if (!it->second.ended) kill(it->second.pid, SIGKILL);
    }
    return WaitProgram(handle, 5000);
}

bool KillProgram(int64_t handle) {
    StartedProgram p;
    if (!Snapshot(handle, p)) return false;
    if (p.ended) return true;
    kill(p.pid, SIGTERM);
    // Also false when the handle was closed meanwhile; KillProgramAtOnce then finds no record and
    // sends nothing.
    if (WaitProgram(handle, KILL_GRACE_MS)) return true;
    return KillProgramAtOnce(handle);
}

namespace {

// After the name in /proc/<pid>/stat: " state ppid pgrp". Read without the C locale's conversions.
bool ReadStatStateAndGroup(const char* at, const char* end, char& state, long& pgrp) {
    const auto skipBlanks = [&] {
        while (at < end && *at == ' ') ++at;
    };
    skipBlanks();
    if (at == end) return false;
    state = *at++;
    // The parent id is read only to step over it: " S 1 4242" gives state S and group 4242.
    long parent = 0;
    skipBlanks();
    auto read = std::from_chars(at, end, parent);
    if (read.ec != std::errc()) return false;
    at = read.ptr;
    skipBlanks();
    read = std::from_chars(at, end, pgrp);
    return read.ec == std::errc();
}

// Whether any process is left in the group (zombies of other parents count as gone).
bool GroupHasLiveMembers(pid_t group) {
    // Signal 0 delivers nothing and only tests whether the group can be signalled. Zombies still
    // count for it, so a success has to be checked against /proc.
    if (kill(-group, 0) != 0) return false;
    DIR* dir = opendir("/proc");
    // Without a process list the answer of kill stands, and the group counts as alive.
    if (!dir) return true;
    bool live = false;
    while (dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        const char* nameEnd = name + strlen(name);
        long pid = 0;
        const auto [rest, error] = std::from_chars(name, nameEnd, pid);
        // /proc also holds entries such as "meminfo"; only names that are a number throughout are
        // processes.
        if (error != std::errc() || rest != nameEnd || pid <= 0) continue;
        const std::string path = "/proc/" + std::to_string(pid) + "/stat";
        FILE* f = fopen(path.c_str(), "r");
        // The process may have ended since its entry was read.
        if (!f) continue;
        char buf[512];
        const size_t n = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        buf[n] = 0;
        // "pid (name) state ppid pgrp": the name may hold blanks and parentheses.
        const char* close = strrchr(buf, ')');
        char state = 0;
        long pgrp = 0;
        // For "77 (a) b) S 1 70" the last parenthesis is the one before S, which gives group 70.
        // Zombies are passed over because no signal can end them any further.
        if (close && ReadStatStateAndGroup(close + 1, buf + n, state, pgrp) && pgrp == group && state != 'Z') {
            live = true;
            break;
        }
    }
    closedir(dir);
    return live;
}

// Looks every 10 ms, and at least once even with a timeout of 0. The result of Snapshot is not
// needed, as the group can outlive its leader's record.
bool WaitGroupGone(pid_t group, int64_t handle, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        StartedProgram p;
        Snapshot(handle, p);   // reaps the leader as soon as it ends
        if (!GroupHasLiveMembers(group)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
}  // namespace

bool KillProgramGroup(int64_t handle) {
    StartedProgram p;
    if (!Snapshot(handle, p)) return false;
    if (!p.ownGroup) return KillProgram(handle);
    // Remains valid after the leader has ended: the kernel does not give its number to a new
    // process while the group has members.
    const pid_t group = p.pid;
    kill(-group, SIGTERM);
    // Waits for the whole group, so a child that ignores SIGTERM is killed even when the leader
    // ended at once.
    if (!WaitGroupGone(group, handle, KILL_GRACE_MS)) {
        kill(-group, SIGKILL);
        WaitGroupGone(group, handle, 5000);
    }
    return WaitProgram(handle, 5000);
}

void CloseProgram(int64_t handle) {
    std::lock_guard<std::mutex> lock(gLock);
    auto it = gPrograms.find(handle);
    if (it == gPrograms.end()) return;
    // Reaps a program that has already ended, so that only a running one needs a thread.
    Poll(it->second);
    if (!it->second.ended) ReapWhenEnded(it->second.pid);
    gPrograms.erase(it);
    ReapForgotten();
}

namespace {
std::mutex gOpenerLock;
DesktopOpener gOpener;   // empty: the real opener
}  // namespace

DesktopOpener SetDesktopOpener(const DesktopOpener& opener) {
    std::lock_guard<std::mutex> lock(gOpenerLock);
    DesktopOpener previous = gOpener;
    gOpener = opener;
    return previous;
}

bool OpenWithDesktop(const std::string& pathOrUrl) {
    if (pathOrUrl.empty()) return false;
    DesktopOpener standIn;
    {
        std::lock_guard<std::mutex> lock(gOpenerLock);
        standIn = gOpener;
    }
    if (standIn) return standIn(pathOrUrl);
    const int64_t opener = RunProgram("xdg-open", {pathOrUrl});
    if (opener == 0) return false;
    // An opener that finds no program ends at once with a failure; one still running after the bound
    // has started a viewer and may run as long as the viewer does.
    constexpr int kVerdictMs = 3000;
    // Exit status 3 within the bound is a failure, 0 is not. For an opener still running
    // WaitProgram gives false, so the -1 of ProgramExitCode is not taken for a failure.
    const bool failed = WaitProgram(opener, kVerdictMs) && ProgramExitCode(opener) != 0;
    CloseProgram(opener);
    return !failed;
}

}  // namespace proc
