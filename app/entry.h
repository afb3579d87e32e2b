// The program entry and the one end step of every orderly stop.
#pragma once

// Process exit codes. 0 means the program ended as the user wanted: the normal end and the ends
// the user chose (wizard left without settings, login cancelled, schema update declined).
// Any other value means the program could not do its work, so scripts and session managers never
// mistake a failure for success.
constexpr int EXIT_CODE_OK = 0;
constexpr int EXIT_CODE_FAILURE = 2;   // e.g. the main database cannot be created or opened
constexpr int EXIT_CODE_CRASH = 3;     // an unexpected fault: the faulting program and its report

// Registers the named procedures and fills the fixed tables that exist before InitApp
// (the month-length tables). Safe to call again.
void InitGlobalState();

// Runs the whole program: platform layer, global state, crash handler, InitApp, RunMainWindow,
// ShutdownApp, EndProgram. Started with "--crash-report <file>" it only shows that crash report
// (see app/crash_report.h). Never returns.
[[noreturn]] void RunProgramEntry(int argc, char** argv);

// Releases what the platform layer still holds, removes the run's temporary folder and ends the
// process with exitCode (see above). It does not run ShutdownApp; callers that want the program's
// own shutdown run it first.
[[noreturn]] void EndProgram(int exitCode);
