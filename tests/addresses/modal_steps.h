// Drives the modal dialogs of the address tests: a body opens them and the steps act from inside
// their loops, one step per 20 ms tick.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/numbers/windows.h"
#include "platform/gui/gui.h"

// false: not ready yet; the step is tried again at the next tick.
using Step = std::function<bool()>;

// Acts once the window with that title runs its own loop at that depth (1 = the outermost dialog),
// so that nothing it posts can be dropped by the dialog's start.
inline Step InWindow(int window, const std::string& title, int depth, std::function<void()> action) {
    return [=] {
        if (gui::ModalLoopDepth() != depth || !gui::IsWindow(window) || gui::GetWindowTitle(window) != title)
            return false;
        action();
        return true;
    };
}

inline void ClickGadget(int window, int gadget, int type = gui::ET_LEFT_CLICK) {
    gui::PostEvent(gui::EVENT_GADGET, window, gadget, type);
}

// A click on a canvas gadget at x, as a select field's button sees it.
inline void ClickCanvasAt(int window, int gadget, int x, int type) {
    gui::Event event;
    event.kind = gui::EVENT_GADGET;
    event.window = window;
    event.gadget = gadget;
    event.type = type;
    event.mouseX = x;
    event.mouseY = 10;
    gui::PostEventFull(event);
}

inline void CloseBox(int window) { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window, 0); }

// Runs body with the steps; a step that waits 3 s in vain fails the test and closes the dialogs.
inline int64_t RunWithSteps(const std::function<int64_t()>& body, std::vector<Step> steps) {
    size_t next = 0;
    int idle = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (gui::ModalLoopDepth() == 0) return;
        if (next < steps.size() && steps[next]()) {
            ++next;
            idle = 0;
        } else if (++idle == 150) {
            ADD_FAILURE() << "stuck at step " << next;
            idle = 0;
            for (int window : {WIN_ADRESSE_CHOOSER, WIN_CHOOSER, WIN_ADRESSE_LINK})
                if (gui::IsWindow(window)) CloseBox(window);
        }
    });
    timer.start();
    const int64_t result = body();
    timer.stop();
    EXPECT_EQ(next, steps.size()) << "the dialog ended before every step ran";
    return result;
}
