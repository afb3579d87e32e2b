// Drives modal windows from a test: a body opens them and the steps act from inside their loops, one
// step per 20 ms tick, and only once the loop has handled what the previous steps posted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/gui.h"

// false: not ready yet; the step is tried again at the next tick.
using Step = std::function<bool()>;

// Runs body; on each tick while a modal loop runs and no posted event waits for it, the next step is
// tried. A step that waits 3 s in vain fails the test and calls onStuck (which closes the windows).
// Fails the test when the body returns before every step ran.
void DriveModalSteps(const std::function<void()>& body, const std::vector<Step>& steps,
                     const std::function<void()>& onStuck);

// Acts once the window with that title runs its own loop at that depth (1 = the outermost dialog).
Step InWindow(int window, const std::string& title, int depth, std::function<void()> action);

void ClickGadget(int window, int gadget, int type = gui::ET_LEFT_CLICK);
// A mouse event on a canvas gadget at (x, y), as a select field's button sees it.
void ClickCanvasAt(int window, int gadget, int x, int type, int y = 10);
void CloseBox(int window);
