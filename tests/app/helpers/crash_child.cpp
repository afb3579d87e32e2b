// Faults on purpose after installing the crash handler, so that a test can watch the report and the
// way the process ends. argv[1]: the fault; argv[2]: file that receives every requester shown
// (title, flags and text), standing in for the message box. The handler starts this program anew in
// report-only mode; the mode and the file reach that restart through the environment.
#include <fcntl.h>
#include <malloc.h>
#include <semaphore.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "app/crash_report.h"
#include "gui_wait.h"
#include "platform/gui/gui.h"

namespace {

std::string gMode;
std::string gOutputPath;

void WriteFile(const std::string& text) {
    int fd = open(gOutputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t written = write(fd, text.data(), text.size());
    (void)written;
    close(fd);
}

// Results go to a volatile global, so the compiler must really compute them.
volatile int gSink = 0;

__attribute__((noinline)) void DivideByZero() {
    volatile int divisor = 0;
    volatile int dividend = 7;
    gSink = dividend / divisor;
}

__attribute__((noinline)) void ReadNull() {
    volatile int* volatile pointer = nullptr;
    gSink = *pointer;
}

volatile int gRecursionLimit = 1 << 30;

__attribute__((noinline)) int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = (char)depth;
    frame[511] = (char)depth;
    if (depth >= gRecursionLimit) return frame[0];
    return Recurse(depth + 1) + frame[0] + frame[511];
}

void Fault(const std::string& kind) {
    if (kind == "divide") DivideByZero();
    else if (kind == "null") ReadNull();
    else if (kind == "stack") gSink = Recurse(0);
}

std::atomic<bool> gAllocatorLocked{false};
sem_t gAllocatorLockedSignal;   // posted once the lock is held; waiting on it allocates nothing

// Runs inside malloc_stats(), which holds the allocator's lock while it prints.
ssize_t WriteWhileAllocatorLocked(void*, const char*, size_t) {
    gAllocatorLocked = true;
    sem_post(&gAllocatorLockedSignal);
    if (gMode == "allocator-held-here") ReadNull();
    for (;;) pause();
}

// Takes the allocator's lock and then faults ("allocator-held-here") or keeps it for good.
void HoldAllocatorLock() {
    cookie_io_functions_t io{};
    io.write = WriteWhileAllocatorLocked;
    FILE* stream = fopencookie(nullptr, "w", io);
    if (!stream) return;
    setvbuf(stream, nullptr, _IONBF, 0);
    stderr = stream;
    malloc_stats();
}

void LogRequesters() {
    gui::SetResponder([](const gui::RequesterCall& call) {
        WriteFile("TITLE:" + call.title + "\nFLAGS:" + std::to_string(call.flags) + "\nTEXT:" + call.text + "\nEND\n");
        if (gMode == "fault-in-report") ReadNull();
        gui::RequesterAnswer answer;
        answer.button = gui::ID_OK;
        return answer;
    });
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (const char* report = CrashReportFileArgument(argc, argv)) {
        gMode = Env("CRASH_CHILD_MODE");
        gOutputPath = Env("CRASH_CHILD_OUTPUT");
        LogRequesters();
        RunCrashReportOnly(argc, argv, report);
    }

    if (argc < 3) return 64;
    gMode = argv[1];
    gOutputPath = argv[2];
    if (gMode.rfind("allocator-", 0) == 0 && Env("GLIBC_TUNABLES").empty()) {
        // Without the per-thread cache every allocation needs the allocator's lock.
        setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
        execv("/proc/self/exe", argv);
        return 65;
    }
    setenv("CRASH_CHILD_MODE", gMode.c_str(), 1);
    setenv("CRASH_CHILD_OUTPUT", gOutputPath.c_str(), 1);
    // The report file goes beside the output, where the test looks for what is left.
    setenv("TMPDIR", std::filesystem::path(gOutputPath).parent_path().c_str(), 1);

    gui::Init(argc, argv);
    LogRequesters();   // nothing may reach it in this process: the restarted one shows the report
    InstallCrashHandler();

    if (gMode.rfind("worker-", 0) == 0) {
        std::string kind = gMode.substr(strlen("worker-"));
        std::thread worker([kind] {
            PrepareThreadForCrashReport();
            Fault(kind);
        });
        worker.detach();
        // The interface thread keeps running its loop meanwhile, until the worker's fault ends the
        // process; 99 tells the parent it did not within the bound.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitBoundMs);
        while (std::chrono::steady_clock::now() < end) gui::WaitWindowEvent(10);
        return 99;
    }
    if (gMode == "allocator-held-here") {
        // A second thread makes the allocator take its lock at all.
        std::thread([] {
            for (;;) pause();
        }).detach();
        HoldAllocatorLock();
    }
    if (gMode == "allocator-held-by-worker") {
        if (sem_init(&gAllocatorLockedSignal, 0, 0) != 0) return 97;
        std::thread(HoldAllocatorLock).detach();
        // A wait on the semaphore, not a shared wait helper: once the worker holds the allocator's
        // lock, anything that allocates would hang this thread as well.
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += kWaitBoundMs / 1000;
        while (sem_clockwait(&gAllocatorLockedSignal, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {}
        if (!gAllocatorLocked) return 98;   // the worker never took the lock
        ReadNull();
    }
    Fault(gMode == "fault-in-report" ? "null" : gMode);
    return 99;   // the fault did not happen
}
