#include "app/entry.h"

#include <unistd.h>

#include <cstdio>

#include "app/crash_report.h"
#include "app/globals.h"
#include "app/module_binding.h"
#include "app/named_procedures.h"
#include "app/startup.h"
#include "core/temp_folders.h"
#include "platform/gui/gui.h"

void InitGlobalState() {
    RegisterProgramProcedures();

    gPluginList.clear();
    gCurrentPage = 0;
}

void RunProgramEntry(int argc, char** argv) {
    // Started anew by the crash handler of a program that faulted: only its report is shown.
    if (const char* report = CrashReportFileArgument(argc, argv)) RunCrashReportOnly(argc, argv, report);
    // Otherwise the command line is not read beyond what the toolkit takes.
    if (!gui::Init(argc, argv)) {
        std::fputs("ORVANE: the user interface could not be started.\n", stderr);
        std::fflush(nullptr);
        _exit(EXIT_CODE_FAILURE);
    }
    InitGlobalState();
    DateEx_Init();
    BindMailLibrary();
    InstallCrashHandler();

    InitApp();
    RunMainWindow();
    ShutdownApp();
    EndProgram(EXIT_CODE_OK);
}

void EndProgram(int exitCode) {
    gui::Shutdown();
    RemoveRunTempFolder();   // an early end (login left, start-up failed) does not pass ShutdownApp
    std::fflush(nullptr);
    // Worker threads may still run: leave without static destructors pulling state from under them.
    _exit(exitCode);
}
