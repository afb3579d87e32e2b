/*
 * Gives the program private temporary folders and clears them away again. OpenRunTempFolder first
 * deletes folders whose process has ended, told by the process id in their name, then makes one
 * for this run and keeps its path in gRunFolder until RemoveRunTempFolder. MakeProgramTempFolder
 * makes further folders below gTempDir, which it only reads.
 */
#include "core/temp_folders.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/settings.h"

namespace {

constexpr const char* kRunPrefix = "orvane-run-";

std::string gRunFolder;   // this run's, with "/" at the end; "" until made

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The process id in a run folder's name, 0 when the name is none of ours.
pid_t RunFolderProcess(const std::string& name) {
    const std::string prefix = kRunPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    pid_t pid = 0;
    size_t at = prefix.size();
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
        // Refuses a tenth significant digit, so that a 32-bit pid_t cannot overflow.
        if (pid > 99999999) return 0;
        pid = pid * 10 + (name[at] - '0');
    }
    // The dash is required: "orvane-run-4711-ab12Cd" gives 4711, "orvane-run-4711" gives 0.
    return at < name.size() && name[at] == '-' ? pid : 0;
}

// A process of that id still runs; one we may not signal runs as well.
bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

// Only this user's own folders are touched, never what a link points to.
void RemoveEndedRunFolders(const std::string& parent) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        const pid_t pid = RunFolderProcess(name);
        // An id of 0 must not reach kill, which would then address the program's own process
        // group.
        if (pid <= 0 || pid == getpid() || ProcessRuns(pid)) continue;
        struct stat st {};
        if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace

std::string OpenRunTempFolder(const std::string& parent) {
    if (!gRunFolder.empty()) return gRunFolder;
    const std::string root = WithSlash(parent);
    RemoveEndedRunFolders(root);
    std::string pattern = root + kRunPrefix + std::to_string(getpid()) + "-XXXXXX";
    // On failure gRunFolder stays empty, so RemoveRunTempFolder cannot delete the shared parent,
    // and a later call tries again.
    if (!mkdtemp(pattern.data())) return root;
    gRunFolder = pattern + "/";
    return gRunFolder;
}

void RemoveRunTempFolder() {
    if (gRunFolder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(gRunFolder, ignored);
    // Emptied so that a second call does nothing.
    gRunFolder.clear();
}

std::string MakeProgramTempFolder(const std::string& prefix) {
    std::string root = gTempDir;
    if (root.empty()) {
        std::error_code error;
        root = std::filesystem::temp_directory_path(error).string();
        if (error || root.empty()) root = "/tmp";
    }
    root = WithSlash(root);
    std::error_code ignored;
    // An error here needs no handling of its own: mkdtemp then fails and the result is "".
    std::filesystem::create_directories(root, ignored);
    std::string pattern = root + prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) return "";   // mode 0700
    return pattern;
}

void RemoveProgramTempFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
