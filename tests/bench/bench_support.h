// Small helpers that the speed programs use.
#pragma once

#include <QCoreApplication>

#include <errno.h>
#include <locale.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/gui_core.h"
#include "platform/gui/gui_requester.h"

// printf and snprintf that write every number with a point: the toolkit sets the C library's locale
// from the desktop, and the figures of all speed programs are read side by side.
struct BenchCNumbers {
    locale_t previous;
    BenchCNumbers() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        previous = uselocale(c);
    }
    ~BenchCNumbers() { uselocale(previous); }
};

__attribute__((format(printf, 1, 2))) inline int BenchPrintf(const char* format, ...) {
    const BenchCNumbers numbers;
    va_list args;
    va_start(args, format);
    const int written = std::vprintf(format, args);
    va_end(args);
    return written;
}

__attribute__((format(printf, 3, 4))) inline int BenchSnprintf(char* buffer, size_t size, const char* format, ...) {
    const BenchCNumbers numbers;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return written;
}

// Says why under the program's name on stderr and ends it with status 1. A speed program whose data or
// step failed would time something else, and one that waits for an answer nobody gives never ends:
// it ends at once, without running the destructors of the interface and the threads it leaves.
[[noreturn]] __attribute__((format(printf, 1, 2))) inline void BenchFail(const char* format, ...) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: ", program_invocation_short_name);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

// Starts the GUI layer on the platform the environment names; says so under the bench's name when it
// did not start. Nobody answers a requester of a speed program: one (a "DB Fehler", say) ends it with
// its text.
inline bool BenchStartGui(int& argc, char** argv, const char* bench,
                          const char* failure = "the GUI layer did not start") {
    if (!gui::Init(argc, argv)) {
        std::fprintf(stderr, "%s: %s\n", bench, failure);
        return false;
    }
    gui::SetResponder([](const gui::RequesterCall& call) -> gui::RequesterAnswer {
        std::string text = call.text;
        std::replace(text.begin(), text.end(), '\r', '\n');
        BenchFail("requester \"%s\": %s", call.title.c_str(), text.c_str());
    });
    return true;
}

// The same offscreen, unless QT_QPA_PLATFORM asks for another platform.
inline bool BenchStartGuiOffscreen(int& argc, char** argv, const char* bench,
                                   const char* failure = "the GUI layer did not start") {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return BenchStartGui(argc, argv, bench, failure);
}

// An empty directory of this name in the system's temporary folder, whatever a run before left there.
inline std::filesystem::path FreshBenchDir(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// argv[index] as a positive number, else fallback.
inline int PositiveArgument(int argc, char** argv, int index, int fallback) {
    if (argc <= index) return fallback;
    const int value = std::atoi(argv[index]);
    return value > 0 ? value : fallback;
}

inline double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

// Milliseconds that action takes.
inline double TimeMs(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

// Milliseconds of CPU time the process has used so far, every thread counted. The machine is often busy
// with other work, which stretches wall time but not this.
inline double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Process CPU milliseconds that action takes.
inline double CpuMs(const std::function<void()>& action) {
    const double start = ProcessCpuMs();
    action();
    return ProcessCpuMs() - start;
}

// The same with the events it leaves handled.
inline double CpuMsWithEvents(const std::function<void()>& action) {
    return CpuMs([&] {
        action();
        QCoreApplication::processEvents();
    });
}

// Milliseconds of the action with the events it leaves handled, such as a view taking its rows in.
inline double TimeMsWithEvents(const std::function<void()>& action) {
    return TimeMs([&] {
        action();
        QCoreApplication::processEvents();
    });
}
