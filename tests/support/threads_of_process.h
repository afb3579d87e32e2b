// The threads of this process as the kernel lists them (/proc/self/task): a thread the program starts
// is checked from outside, by its id, without a function of the program's for the tests.
#pragma once

#include <cstdint>
#include <set>

std::set<int64_t> ThreadsOfThisProcess();
// The threads started since `before` that still bear this thread's name: an unnamed thread inherits
// the name of the thread that started it, while the toolkit names its own threads, so threads of Qt's
// that come and go meanwhile are not counted.
std::set<int64_t> UnnamedThreadsSince(const std::set<int64_t>& before);
// Waits (kWaitBoundMs at most) for exactly one such thread and returns it; 0 when none or several stay.
int64_t TheOneUnnamedThreadSince(const std::set<int64_t>& before);
