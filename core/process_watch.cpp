#include "core/process_watch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>

#include "core/temp_folders.h"
#include "platform/clock/clock.h"
#include "platform/process/process.h"

std::vector<WatchedProcessData> gProcessWatchList;
std::deque<ProcessWatchFinding> gProcessWatchFindings;
std::mutex gProcessWatchMutex;
std::thread gProcessWatchThread;
std::atomic<bool> gProcessWatchStop{false};

namespace {

// Wakes the thread from its pause when it is to stop.
std::mutex gWakeMutex;
std::condition_variable gWake;

constexpr int64_t kPollPauseMs = 1000;

}  // namespace

void ProcessWatch_Add(int64_t program, int64_t archivID, const std::string& file, const std::string& lockFile,
                      const std::string& tempFolder) {
    if (program == 0) return;
    std::lock_guard<std::mutex> lock(gProcessWatchMutex);
    gProcessWatchList.push_back({program, archivID, file, lockFile, false, tempFolder});
}

namespace {

// The document is closed: its program has ended, or its lock file was there and is gone again.
bool DocumentClosed(WatchedProcessData& watched) {
    if (!proc::IsProgramRunning(watched.program)) return true;
    if (watched.lockFile.empty()) return false;
    std::error_code error;
    const bool locked = std::filesystem::exists(watched.lockFile, error);
    if (error) return false;
    if (locked) watched.lockSeen = true;
    return watched.lockSeen && !locked;
}

}  // namespace

void ProcessWatch_Poll() {
    std::lock_guard<std::mutex> lock(gProcessWatchMutex);
    for (size_t i = 0; i < gProcessWatchList.size();) {
        WatchedProcessData& watched = gProcessWatchList[i];
        if (!DocumentClosed(watched)) {
            i++;
            continue;
        }
        // A program still open keeps its folder; the run's temporary folder takes it at the end.
        if (!proc::IsProgramRunning(watched.program)) RemoveProgramTempFolder(watched.tempFolder);
        proc::CloseProgram(watched.program);
        gProcessWatchFindings.push_back({watched.archivID, watched.file});
        gProcessWatchList.erase(gProcessWatchList.begin() + (std::ptrdiff_t)i);
    }
}

namespace {

// Under the wake's lock, so that a move of the clock between the pause's look at it and its wait
// still wakes it.
void WakeTheWatch() {
    std::lock_guard<std::mutex> lock(gWakeMutex);
    gWake.notify_all();
}

// The pause between two polls lasts a second of the program's clock, or until the stop. A manual
// clock stands until moved, and its moves wake the pause.
void PauseBetweenPolls() {
    const int64_t end = clk::ElapsedMs() + kPollPauseMs;
    std::unique_lock<std::mutex> lock(gWakeMutex);
    for (int64_t left = kPollPauseMs; left > 0 && !gProcessWatchStop; left = end - clk::ElapsedMs()) {
        if (clk::IsManual()) gWake.wait(lock);
        else gWake.wait_for(lock, std::chrono::milliseconds(left));
    }
}

}  // namespace

void ProcessWatch_Thread(int) {
    clk::AddAdvanceListener(&WakeTheWatch);
    while (!gProcessWatchStop) {
        ProcessWatch_Poll();
        PauseBetweenPolls();
    }
    clk::RemoveAdvanceListener(&WakeTheWatch);
}

void StopProcessWatch() {
    {
        std::lock_guard<std::mutex> lock(gWakeMutex);
        gProcessWatchStop = true;
    }
    gWake.notify_all();
    if (gProcessWatchThread.joinable()) gProcessWatchThread.join();
    gProcessWatchStop = false;
}

bool ProcessWatch_TakeFinding(ProcessWatchFinding& finding) {
    std::lock_guard<std::mutex> lock(gProcessWatchMutex);
    if (gProcessWatchFindings.empty()) return false;
    finding = std::move(gProcessWatchFindings.front());
    gProcessWatchFindings.pop_front();
    return true;
}
