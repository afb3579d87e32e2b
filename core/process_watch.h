// The watch on documents opened for editing: a letter's Word document of the archive is opened in its
// program; when that program ends, the user is offered to store the edited document once more as a
// PDF with the same assignments and then to open, save or mail the PDF. A background thread polls the
// watched programs once a second and queues what it finds; the main event loop picks the findings up
// on timer 4 (TIMER_PROCESS_WATCH) with ProcessWatch_OnFinished() (app/process_watch_questions.h) and
// asks on the interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct WatchedProcessData {
    int64_t program = 0;    // handle of platform/process, kept open for queries
    int64_t archivID = 0;   // archive document ID
    std::string file;       // file name shown to the user
};

// A watched program that has ended, waiting for the main loop.
struct ProcessWatchFinding {
    int64_t archivID = 0;
    std::string file;
};

// Both guarded by gProcessWatchMutex: the interface thread appends, the watch thread polls.
extern std::vector<WatchedProcessData> gProcessWatchList;
extern std::deque<ProcessWatchFinding> gProcessWatchFindings;   // oldest first
extern std::mutex gProcessWatchMutex;

// Started once by the main window with ProcessWatch_Thread; ended by StopProcessWatch at shutdown.
extern std::thread gProcessWatchThread;
extern std::atomic<bool> gProcessWatchStop;

// Starts watching a program (a handle of proc::RunProgram). A program of 0 is ignored.
void ProcessWatch_Add(int64_t program, int64_t archivID, const std::string& file);
// The thread body: a poll once a second until StopProcessWatch. The argument is not used.
void ProcessWatch_Thread(int unused);
// One pass: every ended program is released, queued as a finding and removed from the list.
void ProcessWatch_Poll();
// Asks the watch thread to end and joins it (shutdown). Programs still watched are left alone.
void StopProcessWatch();

// Takes the oldest finding; false when none waits.
bool ProcessWatch_TakeFinding(ProcessWatchFinding& finding);
