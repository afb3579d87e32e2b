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
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(qApp, [work, done] {
        work();
        std::lock_guard<std::mutex> lock(gMutex);
        *done = true;
        gDone.notify_all();
    }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(gMutex);
    return gDone.wait_for(lock, std::chrono::seconds(10), [&] { return *done; });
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
