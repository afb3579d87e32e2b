#include "modal_steps.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include <chrono>
#include <utility>

#include "modal_guard.h"
#include "platform/gui/gui_qt.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Whether Qt has delivered what the window system queued for the program, such as the activation
// given back to a window when the one over it closed. A step runs from a timer, which Qt fires before
// it delivers that queue; a user's input comes behind it.
bool WindowSystemDelivered() { return QWindowSystemInterface::windowSystemEventsQueued() == 0; }

const QTimer* gStepTimer = nullptr;   // the pacing timer of RunModalSteps while it runs

}  // namespace

// Sees the window the moment it is shown, however soon it is closed again.
class WindowMustNotOpen::ShowWatch : public QObject {
public:
    explicit ShowWatch(WindowMustNotOpen& owner) : owner_(owner) { QCoreApplication::instance()->installEventFilter(this); }
    ~ShowWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    // A window is shown only once the program waits, so one opened and closed in one go is seen when
    // it is made: its title is set as it is opened.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::WindowTitleChange) return false;
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow()) return false;
        const QVariant number = watched->property("orvane_window");
        if (!number.isValid() || number.toInt() != owner_.window_) return false;
        owner_.opened_ = true;
        owner_.Check();
        return false;
    }

private:
    WindowMustNotOpen& owner_;
};

WindowMustNotOpen::WindowMustNotOpen(int window)
    : window_(window), watch_(std::make_unique<QTimer>()), showWatch_(std::make_unique<ShowWatch>(*this)) {
    // The window is seen when it is shown (ShowWatch), or made without being shown (the look here).
    // The timer only paces that look and the close posted again while the window stays: a close
    // posted before the window's own loop runs is dropped with what its set-up caused.
    watch_->setInterval(10);
    QObject::connect(watch_.get(), &QTimer::timeout, [this] { Check(); });
    watch_->start();
}

WindowMustNotOpen::~WindowMustNotOpen() = default;

void WindowMustNotOpen::Check() {
    if (!gui::IsWindow(window_)) return;
    opened_ = true;
    if (!gui::IsEventQueued(gui::EVENT_CLOSE_WINDOW, window_)) gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window_, 0);
}

bool WindowMustNotOpen::Opened() {
    Check();
    return opened_;
}

void RunModalSteps(const std::function<void()>& body, const std::vector<ModalStep>& steps,
                   const std::function<void()>& onStuck, const std::function<bool()>& inLoop) {
    size_t next = 0;
    Clock::time_point waitingSince = Clock::now();
    // The timer only paces the look at the steps' states: the loop in front, what was posted taken,
    // the next step's own condition.
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (inLoop ? !inLoop() : gui::ModalLoopDepth() == 0) {
            waitingSince = Clock::now();
            return;
        }
        if (MsSince(waitingSince) >= kWaitBoundMs) {
            ADD_FAILURE() << "step " << next + 1 << " of " << steps.size() << " waited "
                          << kWaitBoundMs / 1000 << " s in vain for "
                          << (next < steps.size() ? steps[next].waitsFor : std::string("its window to close"));
            waitingSince = Clock::now();
            if (onStuck) onStuck();
            return;
        }
        // A step acts on what the loop made of the previous ones.
        if (gui::HasPendingEvent()) return;
        // Not while the program sets a window up or flushes what the set-up queued.
        if (!gui::IsWaitingForEvents()) return;
        if (!WindowSystemDelivered()) return;
        if (next >= steps.size()) return;
        const ModalStep& step = steps[next];
        if (step.ready && !step.ready()) return;
        ++next;
        waitingSince = Clock::now();
        TestActed();
        if (step.act) step.act();
    });
    timer.start();
    const QTimer* outer = std::exchange(gStepTimer, &timer);
    body();
    gStepTimer = outer;
    timer.stop();
    EXPECT_EQ(next, steps.size()) << "the window closed before every step ran";
}

bool ModalStepDue() { return gStepTimer && gStepTimer->isActive() && gStepTimer->remainingTime() == 0; }

void DriveModalSteps(const std::function<void()>& body, const std::vector<Step>& steps,
                     const std::function<void()>& onStuck) {
    std::vector<ModalStep> named;
    for (size_t i = 0; i < steps.size(); ++i)
        named.push_back({"step " + std::to_string(i + 1) + "'s window and state", steps[i], {}});
    RunModalSteps(body, named, onStuck);
}

void WhenReady(const std::string& what, std::function<bool()> ready, std::function<void()> action) {
    auto* timer = new QTimer();
    const Clock::time_point start = Clock::now();
    // Paces the look at ready() from inside the running loop.
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        const bool late = MsSince(start) >= kWaitBoundMs;
        if (!late && (!WindowSystemDelivered() || !ready())) return;
        timer->stop();
        timer->deleteLater();
        if (late) ADD_FAILURE() << "waited " << kWaitBoundMs / 1000 << " s in vain for " << what;
        TestActed();
        action();
    });
    timer->start();
}

void WhenHandled(std::function<void()> action) {
    WhenReady("the posted events to be handled", [] { return !gui::HasPendingEvent(); }, std::move(action));
}

Step InWindow(int window, const std::string& title, int depth, std::function<void()> action) {
    return [=] {
        if (gui::ModalLoopDepth() != depth || !gui::IsWindow(window) || gui::GetWindowTitle(window) != title)
            return false;
        action();
        return true;
    };
}

void ClickGadget(int window, int gadget, int type) { gui::PostEvent(gui::EVENT_GADGET, window, gadget, type); }

void ClickCanvasAt(int window, int gadget, int x, int type, int y) {
    gui::Event event;
    event.kind = gui::EVENT_GADGET;
    event.window = window;
    event.gadget = gadget;
    event.type = type;
    event.mouseX = x;
    event.mouseY = y;
    gui::PostEventFull(event);
}

void CloseBox(int window) { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window, 0); }
