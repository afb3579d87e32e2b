// Tile workers: started per tile, stopped and joined before their tile goes. A worker reaches the
// interface only through requests that the interface thread carries out when their event arrives.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "core/numbers/windows.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"

namespace {

struct DashboardRequest {
    std::string name;
    bool remove = false;
};

std::mutex gRequestMutex;
std::deque<DashboardRequest> gRequests;

void Post(const std::string& name, bool remove) {
    {
        std::lock_guard<std::mutex> lock(gRequestMutex);
        gRequests.push_back({name, remove});
    }
    gui::PostEvent(EVENT_DASHBOARD_REQUEST, WIN_MAIN, 0);
}

void RequestStop(DashboardWorker& worker) {
    {
        std::lock_guard<std::mutex> lock(worker.mutex);
        worker.stopRequested = true;
    }
    worker.wake.notify_all();
}

void StopAndJoin(DashboardItemData& tile) {
    if (!tile.thread) return;
    RequestStop(*tile.thread);
    if (tile.thread->thread.joinable()) tile.thread->thread.join();
    tile.thread.reset();
}

}  // namespace

bool DashboardWorker_Sleep(DashboardWorker& worker, int64_t ms) {
    // The deadline is on the program clock (tests move it); the wait itself is cut into short real
    // slices so that a moved clock is noticed, and a stop request ends it at once.
    const int64_t deadline = clk::ElapsedMs() + std::max<int64_t>(ms, 0);
    std::unique_lock<std::mutex> lock(worker.mutex);
    while (!worker.stopRequested) {
        const int64_t left = deadline - clk::ElapsedMs();
        if (left <= 0) return true;
        worker.wake.wait_for(lock, std::chrono::milliseconds(std::min<int64_t>(left, 50)),
                             [&] { return worker.stopRequested.load(); });
    }
    return false;
}

int Dashboard_SetItemThread(const std::string& name, DashboardThreadProc proc, int64_t interval, int64_t autostart,
                            int64_t startDelay) {
    for (DashboardItemData& tile : gDashboardItems) {
        if (tile.name != name) continue;
        tile.threadProc = proc;
        tile.interval = interval;
        tile.startDelay = startDelay;
        if (autostart != 1 || !proc) continue;
        StopAndJoin(tile);
        auto worker = std::make_unique<DashboardWorker>();
        worker->name = tile.name;
        worker->extraValue = tile.extraValue;
        worker->interval = interval;
        worker->startDelay = startDelay;
        worker->shown = tile.isOnDashboard == 1;
        DashboardWorker& block = *worker;
        worker->thread = std::thread([proc, &block] {
            // Below normal priority: a tile's work must not slow the interface down.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
            proc(block);
        });
        tile.thread = std::move(worker);
    }
    return 0;
}

int Dashboard_DeleteItem(const std::string& name) {
    for (auto it = gDashboardItems.begin(); it != gDashboardItems.end();) {
        if (it->name != name) {
            ++it;
            continue;
        }
        StopAndJoin(*it);
        if (gDashboardMenuTile == &*it) gDashboardMenuTile = nullptr;
        it = gDashboardItems.erase(it);
    }
    // The dragged tile's index may now name another tile.
    gDashboardDragIndex = -1;
    Dashboard_Redraw(0);
    return 0;
}

int Dashboard_KillThreads() {
    // Ask all first, so that the workers wind down side by side.
    for (DashboardItemData& tile : gDashboardItems)
        if (tile.thread) RequestStop(*tile.thread);
    for (DashboardItemData& tile : gDashboardItems) StopAndJoin(tile);
    return 0;
}

int Dashboard_RequestTileRedraw(const std::string& name) {
    Post(name, false);
    return 0;
}

int Dashboard_RequestDeleteItem(const std::string& name) {
    Post(name, true);
    return 0;
}

int Dashboard_HandleRequests() {
    std::deque<DashboardRequest> todo;
    {
        std::lock_guard<std::mutex> lock(gRequestMutex);
        todo.swap(gRequests);
    }
    for (const DashboardRequest& request : todo) {
        if (request.remove) {
            Dashboard_DeleteItem(request.name);
        } else {
            Dashboard_RenderTiles(request.name);
            Dashboard_Redraw(1);
        }
    }
    return 0;
}
