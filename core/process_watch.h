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
    std::string lockFile;   // "": the program's end alone ends the watch
    bool lockSeen = false;
    std::string tempFolder; // removed once the program has ended; "" = none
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

// Starts watching a program (a handle of proc::RunProgram). A program of 0 is ignored. With a lock
// file, the watch also ends when that file, once seen, is gone again: the program may stay open
// after the user has closed the document. The temporary folder (the program's own) is removed once
// the program has ended.
void ProcessWatch_Add(int64_t program, int64_t archivID, const std::string& file, const std::string& lockFile = "",
                      const std::string& tempFolder = "");
// The thread body: a poll once a second of the program's clock (a manual one holds it) until
// StopProcessWatch, which ends the pause at once. The argument is not used.
void ProcessWatch_Thread(int unused);
// One pass: every ended program (or closed document) is released, queued as a finding and removed
// from the list.
void ProcessWatch_Poll();
// Asks the watch thread to end and joins it (shutdown). Programs still watched are left alone.
void StopProcessWatch();

// Takes the oldest finding; false when none waits.
bool ProcessWatch_TakeFinding(ProcessWatchFinding& finding);
