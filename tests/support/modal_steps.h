// Drives modal windows from a test: a body opens them and the steps act from inside their loops.
// Each step waits for the state it needs (its window in front, what the previous steps posted
// handled, its own condition), never for a number of ticks; a step that waits kWaitBoundMs in vain
// fails the test, naming what it waited for, and calls onStuck (which closes the windows).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui_wait.h"
#include "platform/gui/gui.h"

class QTimer;

// false: not ready yet; the step is tried again a little later.
using Step = std::function<bool()>;

struct ModalStep {
    std::string waitsFor;          // named when the step never becomes ready
    std::function<bool()> ready;   // the state the step needs; empty: none beyond the loop's
    std::function<void()> act;
};

// Runs body; while a modal loop runs (or, when given, inLoop says the steps' window is in front) and
// the running loop has taken what was posted to it, the next step runs once it is ready. Fails the test
// when the body returns before every step ran.
void RunModalSteps(const std::function<void()>& body, const std::vector<ModalStep>& steps,
                   const std::function<void()>& onStuck, const std::function<bool()>& inLoop = {});

// Whether the timer of the steps that run now is due: it fires as soon as the loop runs again, before
// Qt delivers what the window system queued meanwhile.
bool ModalStepDue();

// The same for steps that check their own readiness (false: not yet) and act in one.
void DriveModalSteps(const std::function<void()>& body, const std::vector<Step>& steps,
                     const std::function<void()>& onStuck);

// Runs action from inside the running loop once ready() holds, at most kWaitBoundMs later (then the
// test fails, naming what it waited for, and action runs all the same, so that it can close the window).
void WhenReady(const std::string& what, std::function<bool()> ready, std::function<void()> action);
// Runs action once the running loop has taken every event posted to it so far.
void WhenHandled(std::function<void()> action);

// Acts once the window with that title runs its own loop at that depth (1 = the outermost dialog).
Step InWindow(int window, const std::string& title, int depth, std::function<void()> action);

// While one lives, a window that must not open is closed whenever a loop runs with it open, so that
// the call under test returns; Opened() tells whether it was ever made, also when it was shown and
// closed again at once.
class WindowMustNotOpen {
public:
    explicit WindowMustNotOpen(int window);
    ~WindowMustNotOpen();
    WindowMustNotOpen(const WindowMustNotOpen&) = delete;
    WindowMustNotOpen& operator=(const WindowMustNotOpen&) = delete;
    bool Opened();

private:
    class ShowWatch;
    void Check();
    int window_;
    bool opened_ = false;
    std::unique_ptr<QTimer> watch_;
    std::unique_ptr<ShowWatch> showWatch_;
};

void ClickGadget(int window, int gadget, int type = gui::ET_LEFT_CLICK);
// A mouse event on a canvas gadget at (x, y), as a select field's button sees it.
void ClickCanvasAt(int window, int gadget, int x, int type, int y = 10);
void CloseBox(int window);
