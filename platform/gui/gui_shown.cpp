// Windows seen while the program works: a window opened right before work that processes no events
// would show only at the next wait, after the work, and a shown one would not draw what changed.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/gui/gui_core.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"

namespace gui {

namespace {

bool RunCatching(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (...) {
        return false;
    }
}

bool Exposed(const QWidget* w) { return w->windowHandle() && w->windowHandle()->isExposed(); }

// Paint and window-system events only: what the user does meanwhile waits in the window system for
// the program's next wait, and no program handler or timer runs in the middle of the work.
constexpr QEventLoop::ProcessEventsFlags kDrawingOnly = QEventLoop::ExcludeUserInputEvents;

}  // namespace

bool ShowWindowAndDraw(int window, int boundMs) {
    QWidget* w = QtWidgetOfWindow(window);
    if (!w) return false;
    const internal::WaitingForEvents working(false);
    internal::ShowWindowAndOwnersDue(window);
    if (!w->isVisible()) return false;
    // A window manager maps the window in its frame and then has it exposed; offscreen that is at once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!Exposed(w) && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(kDrawingOnly, 10);
        if (!Exposed(w)) std::this_thread::sleep_for(std::chrono::milliseconds(2));   // paces the poll
    }
    internal::WakeForHeldInput();
    if (!Exposed(w)) return false;
    DrawWindowNow(window);
    return true;
}

void DrawWindowNow(int window) {
    QWidget* w = QtWidgetOfWindow(window);
    if (!w || !w->isVisible() || !Exposed(w)) return;
    w->repaint();
    internal::SyncWithWindowSystem();
}

BusyPointer::BusyPointer() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
BusyPointer::~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }

bool RunKeepingWindowsDrawn(const std::function<void()>& work) {
    if (!IsInterfaceThread()) return RunCatching(work);
    const internal::WaitingForEvents working(false);
    const BusyPointer busy;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    std::atomic<bool> finished{false};
    bool ran = false;
    std::thread worker([&] {
        ran = RunCatching(work);
        finished = true;
        if (dispatcher) dispatcher->wakeUp();
    });
    // A wake-up given before the wait begins ends that wait at once.
    while (!finished) QCoreApplication::processEvents(kDrawingOnly | QEventLoop::WaitForMoreEvents);
    worker.join();
    internal::WakeForHeldInput();
    return ran;
}

}  // namespace gui
