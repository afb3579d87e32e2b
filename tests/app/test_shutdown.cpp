// The program's own shutdown: every worker thread ends and is joined before the databases close.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/db.h"
#include "core/process_watch.h"
#include "mail/mail.h"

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
