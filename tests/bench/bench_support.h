// Small helpers that the speed programs use.
#pragma once

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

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

// Milliseconds of the action with the events it leaves handled, such as a view taking its rows in.
inline double TimeMsWithEvents(const std::function<void()>& action) {
    return TimeMs([&] {
        action();
        QCoreApplication::processEvents();
    });
}
