#include "interface_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::mutex gMutex;
std::condition_variable gDone;

}  // namespace

bool InAnyPass(const std::function<void()>& work) {
    // The work uses the caller's locals: given up on before it began, it never runs; begun, it is waited
    // for to its end, however long, so that it never outlives them.
    struct Turn {
        bool started = false, done = false, abandoned = false;
    };
    auto turn = std::make_shared<Turn>();
    QMetaObject::invokeMethod(qApp, [work, turn] {
        {
            std::lock_guard<std::mutex> lock(gMutex);
            if (turn->abandoned) return;
            turn->started = true;
        }
        work();
        std::lock_guard<std::mutex> lock(gMutex);
        turn->done = true;
        gDone.notify_all();
    }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(gMutex);
    if (gDone.wait_for(lock, std::chrono::seconds(10), [&] { return turn->done; })) return true;
    if (!turn->started) {
        turn->abandoned = true;
        return false;
    }
    gDone.wait(lock, [&] { return turn->done; });
    return false;
}

bool AskUntil(const std::function<bool()>& state, bool (*ask)(const std::function<void()>&)) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        bool holds = false;
        if (ask([&] { holds = state(); }) && holds) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));   // paces the questions
    }
    return false;
}
