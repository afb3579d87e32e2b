/*
 * Finds threads by comparing two listings of the kernel's task folder. The caller takes the first
 * with ThreadsOfThisProcess before starting the thread, then passes it to the other functions from
 * a thread whose name the new one inherits.
 */
#include "threads_of_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "gui_wait.h"

namespace {

// "" once the thread is gone.
std::string ThreadName(int64_t thread) {
    std::ifstream comm("/proc/self/task/" + std::to_string(thread) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace

std::set<int64_t> ThreadsOfThisProcess() {
    std::set<int64_t> threads;
    std::error_code error;
    // The error_code overloads end the loop instead of throwing; the check below reports the
    // error.
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error))
        threads.insert(std::stoll(it->path().filename().string()));
    EXPECT_FALSE(error) << "/proc/self/task: " << error.message();
    return threads;
}

std::set<int64_t> UnnamedThreadsSince(const std::set<int64_t>& before) {
    const std::string ownName = ThreadName(::gettid());
    // An empty own name would match threads that ended after the listing, whose names also read as
    // empty.
    EXPECT_FALSE(ownName.empty());
    std::set<int64_t> found;
    for (int64_t thread : ThreadsOfThisProcess())
        if (!before.count(thread) && ThreadName(thread) == ownName) found.insert(thread);
    return found;
}

int64_t TheOneUnnamedThreadSince(const std::set<int64_t>& before) {
    int64_t thread = 0;
    // Each poll sets the result anew, so a second match turns it back to 0.
    WaitUntilPolling("one thread started since", [&] {
        const std::set<int64_t> found = UnnamedThreadsSince(before);
        thread = found.size() == 1 ? *found.begin() : 0;
        return thread != 0;
    });
    return thread;
}
