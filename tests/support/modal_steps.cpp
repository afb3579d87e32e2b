#include "modal_steps.h"

#include <gtest/gtest.h>

#include <QTimer>

void DriveModalSteps(const std::function<void()>& body, const std::vector<Step>& steps,
                     const std::function<void()>& onStuck) {
    size_t next = 0;
    int idle = 0;
    int waited = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (gui::ModalLoopDepth() == 0) return;
        // A step acts on what the loop made of the previous ones, so it waits until that was handled;
        // but not for ever, as a loop may poll the keyboard state without taking events meanwhile.
        if (gui::HasPendingEvent() && ++waited < 10) return;
        waited = 0;
        if (next < steps.size() && steps[next]()) {
            ++next;
            idle = 0;
        } else if (++idle == 150) {
            ADD_FAILURE() << "stuck at step " << next;
            idle = 0;
            if (onStuck) onStuck();
        }
    });
    timer.start();
    body();
    timer.stop();
    EXPECT_EQ(next, steps.size()) << "the window closed before every step ran";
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
