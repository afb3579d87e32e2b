// The program's own shutdown: every worker thread (the calendar's caret among them) ends and is joined
// before the databases close.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/db.h"
#include "core/process_watch.h"
#include "dategadgets/calendar.h"
#include "dategadgets/gadget_common.h"
#include "mail/mail.h"
#include "platform/gui/gui.h"

namespace fs = std::filesystem;

TEST(ShutdownTest, ThreadsAreJoinedAndTheDatabasesClosed) {
    const std::string file = (fs::temp_directory_path() / ("orvane_shutdown_" + std::to_string(::getpid()) + ".db")).string();
    const std::string mailFile = file + ".mail";
    ASSERT_TRUE(DB_CreateFile(file));
    ASSERT_TRUE(DB_CreateFile(mailFile));
    gDB = DB_Open(file);
    gMailDB = DB_Open(mailFile);
    ASSERT_NE(gDB, 0);
    ASSERT_NE(gMailDB, 0);
    gProcessWatchThread = std::thread(ProcessWatch_Thread, 12);
    std::atomic<bool> updateCheckDone{false};
    gUpdateCheckThread = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        updateCheckDone = true;
    });

    ShutdownApp();

    EXPECT_FALSE(gProcessWatchThread.joinable());
    EXPECT_FALSE(gUpdateCheckThread.joinable());
    EXPECT_TRUE(updateCheckDone) << "the update check was waited for";
    EXPECT_EQ(gDB, 0);
    EXPECT_EQ(gMailDB, 0);

    // Without threads or databases it does nothing and does not fail.
    ShutdownApp();
    fs::remove(file);
    fs::remove(mailFile);
}

namespace {

int CountThreads() {
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) (void)entry, ++n;
    return n;
}

}  // namespace

TEST(ShutdownTest, ShutdownStopsAndJoinsTheCalendarsCaretThread) {
    DateGadgets_SetDpi(96, 96);
    const int window = gui::OpenWindow(gui::ANY, 10, 10, 300, 200, "Kalender", gui::WF_TITLEBAR);
    ASSERT_GT(window, 0);
    ASSERT_GT(Calendar_Create(-1, 0, 0, -1, -1, Date64_Make(2024, 4, 10, 0, 0, 0), 0, window), 0);
    ASSERT_TRUE(Calendar_CaretThreadRunning());
    const int threads = CountThreads();
    ShutdownApp();
    EXPECT_FALSE(Calendar_CaretThreadRunning());
    EXPECT_EQ(CountThreads(), threads - 1);
    gui::CloseWindow(window);
}
