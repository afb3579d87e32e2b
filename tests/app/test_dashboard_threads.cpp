// Tile workers: they ask the interface thread for redraws and deletions, and are stopped and joined
// however long they wait.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "app/main_loop.h"
#include "tests/activities/dashboard_fixture.h"
#include "app/main_window.h"
#include "platform/gui/gui.h"

namespace {

// Painters and workers are plain functions that receive just their tile or worker, so results come
// back through globals. They are atomic because worker threads and the test thread share them.
std::atomic<int> gPaints{0};
std::atomic<int> gPaintsOffInterface{0};
std::atomic<bool> gWorkerEnded{false};

// Hands on to a real painter so that the tile gets an image, whose width the redraw test reads.
int CountingPainter(DashboardItemData& tile) {
    ++gPaints;
    if (!gui::IsInterfaceThread()) ++gPaintsOffInterface;
    return Dashboard_PaintSchreibenTile(tile);
}

// Leaves the loop early on a stop request. The final wait keeps the worker alive after its three
// requests, so gWorkerEnded shows that something ended that wait.
void AskThreeRedrawsThenWait(DashboardWorker& worker) {
    for (int i = 0; i < 3 && !worker.stopRequested; ++i) {
        Dashboard_RequestTileRedraw(worker.name);
        DashboardWorker_Sleep(worker, worker.interval);
    }
    DashboardWorker_Sleep(worker, 60000);
    gWorkerEnded = true;
}

// The worker cannot remove its own tile, as the removal joins this thread; it asks and then waits
// to be stopped.
void AskToBeDeletedThenWait(DashboardWorker& worker) {
    Dashboard_RequestDeleteItem(worker.name);
    DashboardWorker_Sleep(worker, 60000);
    gWorkerEnded = true;
}

void WaitAMinute(DashboardWorker& worker) {
    // Returns true when the full time has passed and false when a stop cut it short.
    const bool slept = DashboardWorker_Sleep(worker, 60000);
    gWorkerEnded = !slept;   // only a stop ends the wait early
}

class DashboardThreads : public DashboardTest {
protected:
    void SetUp() override {
        DashboardTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        OpenCanvas(800, 600);
        gPaints = 0;
        gPaintsOffInterface = 0;
        gWorkerEnded = false;
    }
    // Runs the main loop until the condition holds (at most about 5 s).
    template <typename Condition>
    static bool PumpUntil(Condition done) {
        // Requests are carried out by the main loop on this thread, so merely sleeping would leave
        // them pending.
        for (int i = 0; i < 500 && !done(); ++i) MainLoopPass(10);
        return done();
    }
};

TEST_F(DashboardThreads, AWorkersRedrawRequestsArePaintedOnTheInterfaceThread) {
    Dashboard_AddItem("EMails: Büro", 0);
    Dashboard_SetItemPainter("EMails: Büro", CountingPainter);
    Dashboard_PlaceItem("EMails: Büro", 20, 30, 1);
    // Painter and position come first, so the worker starts with shown set and its first request
    // already reaches the counter.
    Dashboard_SetItemThread("EMails: Büro", AskThreeRedrawsThenWait, 0, 1, 0);
    ASSERT_TRUE(Tile("EMails: Büro")->thread);
    EXPECT_TRUE(Tile("EMails: Büro")->thread->shown);

    EXPECT_TRUE(PumpUntil([] { return gPaints >= 3; }));
    // The wait accepts 3 or more; this line rejects a surplus paint.
    EXPECT_EQ(gPaints, 3);
    EXPECT_EQ(gPaintsOffInterface, 0);
    // The right edge is the left position 20 plus the image width.
    EXPECT_EQ(Tile("EMails: Büro")->x2, 20 + gui::ImageWidth(Tile("EMails: Büro")->image)) << "drawn";

    Dashboard_PlaceItem("EMails: Büro", 20, 30, 0);
    EXPECT_FALSE(Tile("EMails: Büro")->thread->shown) << "the worker sees the tile hidden";
    Dashboard_KillThreads();
    // Needs no pumping: the kill returns after the join, so the worker's last write is visible.
    EXPECT_TRUE(gWorkerEnded);
    EXPECT_FALSE(Tile("EMails: Büro")->thread);
}

TEST_F(DashboardThreads, ADeleteRequestRemovesTheTileAndJoinsItsWorker) {
    Dashboard_AddItem("Bleibt", 0);
    Dashboard_AddItem("EMails: Alt", 0);
    Dashboard_SetItemThread("EMails: Alt", AskToBeDeletedThenWait, 60000, 1, 0);
    EXPECT_TRUE(PumpUntil([] { return Tile("EMails: Alt") == nullptr; }));
    // The flag is already set once the tile is gone, because the worker is joined as part of the
    // removal.
    EXPECT_TRUE(gWorkerEnded);
    EXPECT_EQ(Names(), std::vector<std::string>{"Bleibt"});
}

TEST_F(DashboardThreads, KillThreadsEndsAWaitOfAMinuteAndJoins) {
    Dashboard_AddItem("EMails: Büro", 0);
    Dashboard_SetItemThread("EMails: Büro", WaitAMinute, 60000, 1, 60000);
    // The delay is stored on the tile but does not hold back the procedure: gWorkerEnded below can
    // be set just from inside it.
    EXPECT_EQ(Tile("EMails: Büro")->startDelay, 60000);
    Dashboard_KillThreads();
    EXPECT_TRUE(gWorkerEnded);
}

TEST_F(DashboardThreads, TwoTilesOfOneNameGetAWorkerEach) {
    Dashboard_AddItem("EMails: Büro", 0);
    Dashboard_AddItem("EMails: Büro", 0);
    // Setters that go by name reach both tiles. The value is set before the workers start, and
    // each worker carries it.
    Dashboard_SetItemExtraValue("EMails: Büro", 7);
    Dashboard_SetItemThread("EMails: Büro", WaitAMinute, 60000, 1, 0);
    for (int nth = 0; nth < 2; ++nth) {
        const DashboardItemData* tile = Tile("EMails: Büro", nth);
        ASSERT_TRUE(tile->thread);
        EXPECT_EQ(tile->thread->extraValue, 7);
        EXPECT_EQ(tile->thread->name, "EMails: Büro");
    }
    EXPECT_NE(Tile("EMails: Büro", 0)->thread.get(), Tile("EMails: Büro", 1)->thread.get());
    Dashboard_KillThreads();
    EXPECT_FALSE(Tile("EMails: Büro", 0)->thread);
    EXPECT_FALSE(Tile("EMails: Büro", 1)->thread);
}

TEST_F(DashboardThreads, WithoutAutostartNoWorkerRuns) {
    Dashboard_AddItem("EMails: Büro", 0);
    // With the fourth argument 0 the procedure is remembered on the tile, but no thread is
    // created.
    Dashboard_SetItemThread("EMails: Büro", WaitAMinute, 60000, 0, 0);
    EXPECT_EQ(Tile("EMails: Büro")->threadProc, &WaitAMinute);
    EXPECT_FALSE(Tile("EMails: Büro")->thread);
}

}  // namespace
