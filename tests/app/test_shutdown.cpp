// The program's own shutdown: every worker thread (the calendar's caret among them) ends and is joined
// before the databases close, and the run's temporary files go.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <list>
#include <set>
#include <string>
#include <thread>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "core/db.h"
#include "core/extension_images.h"
#include "core/open_databases.h"
#include "core/process_watch.h"
#include "core/settings.h"
#include "core/temp_folders.h"
#include "core/update_check.h"
#include "dategadgets/calendar.h"
#include "dategadgets/gadget_common.h"
#include "file_bytes.h"
#include "gui_wait.h"
#include "letters/letter_files.h"
#include "loopback_listener.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "tests/mail/fake_imap_server.h"
#include "tests/mail/fake_parse_workers.h"
#include "tests/mail/mail_tile_start.h"
#include "threads_of_process.h"
#include "users/rights.h"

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
    // An update check in flight, at a server that never answers.
    LoopbackListener silent;
    const std::string savedServer = gUpdateServer;
    const int64_t savedCheck = gCheck4Updates;
    gUpdateServer = "https://127.0.0.1:" + std::to_string(silent.port);
    PublishArchivPfad();
    gCheck4Updates = 1;
    SetUpdateCheckTestOptions("", kWaitBoundMs);   // a check that is not stopped ends at its time limit
    gUpdateCheckThread = std::thread(CheckForUpdate, 0);
    pollfd waiting{silent.fd, POLLIN, 0};
    EXPECT_TRUE(WaitUntilPolling("the update check's connection", [&] { return poll(&waiting, 1, 50) == 1; }));

    ShutdownApp();

    EXPECT_FALSE(gProcessWatchThread.joinable());
    EXPECT_FALSE(gUpdateCheckThread.joinable());
    EXPECT_EQ(LastUpdateCheckEnd(), UPDATE_STOPPED) << "the check in flight was stopped and waited for";
    gUpdateServer = savedServer;
    PublishArchivPfad();
    gCheck4Updates = savedCheck;
    EXPECT_EQ(gDB, 0);
    EXPECT_EQ(gMailDB, 0);

    // Without threads or databases it does nothing and does not fail.
    ShutdownApp();
    fs::remove(file);
    fs::remove(mailFile);
}

TEST(ShutdownTest, ShutdownStopsAndJoinsTheCalendarsCaretThread) {
    DateGadgets_SetDpi(96, 96);
    const int window = gui::OpenWindow(gui::ANY, 10, 10, 300, 200, "Kalender", gui::WF_TITLEBAR);
    ASSERT_GT(window, 0);
    const std::set<int64_t> before = ThreadsOfThisProcess();
    ASSERT_GT(Calendar_Create(-1, 0, 0, -1, -1, Date64_Make(2024, 4, 10, 0, 0, 0), 0, window), 0);
    ASSERT_TRUE(Calendar_CaretThreadRunning());
    // The caret thread itself, not the process's count of threads: other threads come and go meanwhile.
    const int64_t caretThread = TheOneUnnamedThreadSince(before);
    ASSERT_NE(caretThread, 0) << "the caret thread running";
    ShutdownApp();
    EXPECT_FALSE(Calendar_CaretThreadRunning());
    EXPECT_TRUE(WaitUntilPolling("the caret thread gone from the process", [caretThread] { return !ThreadsOfThisProcess().count(caretThread); }));
    gui::CloseWindow(window);
}

// The run's temporary folder goes with the shutdown, and with it the letter flows' folders and the
// opened mail attachments; each of them is the user's alone.
TEST(ShutdownTest, TheRunsTemporaryFilesGoWithIt) {
    char pattern[] = "/tmp/orvane-shutdown-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string parent = pattern;
    const std::string savedTemp = gTempDir;
    gTempDir = OpenRunTempFolder(parent);
    ASSERT_EQ(gTempDir.rfind(parent + "/orvane-run-" + std::to_string(getpid()) + "-", 0), 0u) << gTempDir;
    EXPECT_EQ(OpenRunTempFolder(parent), gTempDir) << "one folder per run";
    const std::string letter = MakeFlowFolder("orvane_vorschau_");
    const std::string attachment = MakeProgramTempFolder("orvane-mail-");
    for (const std::string& folder : {gTempDir, letter, attachment}) {
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(fs::path(folder).parent_path().string().rfind(parent, 0), 0u) << folder;
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    }
    WriteBytes(letter + "w2pdf_1.pdf", "%PDF-1.4 Brief an Kunden");

    ShutdownApp();

    EXPECT_FALSE(fs::exists(gTempDir));
    EXPECT_TRUE(fs::is_empty(parent));
    gTempDir = savedTemp;
    fs::remove_all(parent);
}

// A mail tile's run under way on account 1 of a fake server, its batch on a parse worker that hangs
// until it is killed: the tile holds the account until its stop.
class MailShutdown : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane-shutdown-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
        savedOpened_ = gOpenedDBFile;
        savedData_ = gDataDir;
        gOpenedDBFile = folder_ + "main.db";   // the tile's mail cache lies beside it
        gDataDir = folder_;
        MailAccountData account;
        account.ID = 1;
        account.name = "Büro";
        account.login = "testuser";
        account.pass = "secret";
        account.imap_server = "localhost";
        account.imap_port = server_.port;
        account.altInboxName = "INBOX";
        account.isActive = 1;
        gMailAccountList = {account};
        gNutzerverwaltungAktiv = 0;
        // Earlier tests' tiles, whose data needs a database, wait aside; the test's own go with it.
        otherTiles_.swap(gDashboardItems);
        fakes_.Use("silent");
        maillib::SetMailParseDeadline({100 * kWaitBoundMs, 0});   // far beyond the waits of the tests
        tile_ = StartMailTile("EMails: Büro", "a worker on the tile's batch", [this] { return fakes_.Started("silent") != 0; });
        ASSERT_TRUE(tile_);
    }
    void TearDown() override {
        Dashboard_KillThreads();
        gDashboardItems.swap(otherTiles_);
        while (gui::WaitWindowEvent(0) != 0) {}   // timer events posted without a main window
        gMailAccountList.clear();
        clk::SetReal();
        gOpenedDBFile = savedOpened_;
        gDataDir = savedData_;
        fs::remove_all(folder_);
    }
    // The program's end; a worker still hanging is killed after the bound, so that the test fails
    // instead of hanging.
    void EndTheProgram() {
        CallWithin("the program's end", [] { ShutdownApp(); }, [this] { fakes_.Kill("silent"); });
    }

    FakeImapServer server_{kSmallMail, kMailsOfThreeBatches, false};
    FakeParseWorkers fakes_;
    DashboardItemData* tile_ = nullptr;
    std::list<DashboardItemData> otherTiles_;
    std::string folder_, savedOpened_, savedData_;
};

// The program's end waits for no parse worker that hangs on a mail tile's batch: the tile's stop kills
// it at once, long before the batch's deadline.
TEST_F(MailShutdown, AParseWorkerHangingOnAMailTilesBatchHoldsUpNoEnd) {
    EndTheProgram();
    EXPECT_FALSE(tile_->thread);
    EXPECT_TRUE(fakes_.Gone("silent"));
}

// The program's end while a page sync waits for the tile's hold on its account: the page sync hears
// its stop before the ended tile lets go, and begins no run (whose connection would keep the end
// waiting while it looks up the server's name).
TEST_F(MailShutdown, APageSyncWaitingForATilesHoldStartsNoRun) {
    ASSERT_EQ(StartMailSync(1, 1), 1);
    ASSERT_TRUE(WaitUntilPolling("the page sync waiting for the tile's hold", [] { return MailAccountLockWaiters(1) == 1; }));
    const int connections = server_.Connections();   // the tile's
    // A slow step of the end after the tiles: it lasts until the page sync has ended or connected (a
    // page sync that has not heard its stop connects once the tile let go), which the checks below tell
    // apart; the sleep only paces the look at that state.
    gExtensionImageThread = std::jthread([this, connections] {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitBoundMs);
        while (MailSyncRunning() && server_.Connections() == connections && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });

    EndTheProgram();

    EXPECT_FALSE(MailSyncRunning());
    EXPECT_EQ(server_.Connections(), connections) << "the page sync began a run during the end";
    EXPECT_TRUE(fakes_.Gone("silent"));
    HandleMailSyncDone(1);   // its result, as the main loop would take it: nothing to tell
}
