// The keyboard of canvas widgets that act as buttons (the select field's button, the check box): a
// CANVAS_TAB_STOP canvas that Tab reaches, a focus frame while it has the focus, and keys that press
// it. A press is posted as the left click it stands for, so that windows and the click's bound
// handlers take it as they take the mouse's click. User-interface thread only.
#pragma once

#include <cstdint>

#include "platform/gui/gui_draw.h"

constexpr int64_t CANVASBUTTON_FOCUS_COLOUR = gui::RGB(60, 90, 140);

struct CanvasButtonKeys {
    int64_t focused = 0;     // 1 while the canvas holds the focus: the focus frame shows
    int64_t spaceDown = 0;   // 1 from Space's press on the canvas to its release
};

enum CanvasButtonStep { CANVASBUTTON_NOTHING, CANVASBUTTON_REDRAW, CANVASBUTTON_PRESS };

// Keys that press the button at once, beside Space; nullptr: Space only.
using CanvasButtonPressKeys = bool (*)(int virtualKey, int modifiers);

// Binds the key and focus events of the canvas to the handler, which calls CanvasButton_Follow.
void CanvasButton_BindKeys(int canvas, void (*handler)());
// Follows the canvas's key or focus event that runs now. Space presses on its release after its
// press here, as push buttons do, so that a held key presses once.
CanvasButtonStep CanvasButton_Follow(CanvasButtonKeys& keys, CanvasButtonPressKeys pressKeys);
// Queues the left click at (x, y) of the canvas whose event runs now, for its window.
void CanvasButton_PostClick(int x, int y);
// The second click of a double click on the canvas is a click too, as on the toolkit's own buttons:
// the canvas reports it as a double click alone, and a button clicked twice quickly would take one.
void CanvasButton_BindSecondClick(int canvas);
// The focus frame, inside a drawing on the canvas.
void CanvasButton_DrawFocusFrame(int x, int y, int width, int height);
