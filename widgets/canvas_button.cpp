/*
 * Turns focus and key events of a canvas into one of three steps that the calling widget acts on:
 * nothing, redraw or press. The widget owns the CanvasButtonKeys state and passes it in on each
 * event. For a press it calls CanvasButton_PostClick, which queues a click for the canvas whose
 * event is running.
 */
#include "widgets/canvas_button.h"

#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"

void CanvasButton_BindKeys(int canvas, void (*handler)()) {
    for (int type : {gui::ET_FOCUS, gui::ET_LOST_FOCUS, gui::ET_KEY_DOWN, gui::ET_KEY_UP})
        gui::BindGadgetEvent(canvas, handler, type);
}

CanvasButtonStep CanvasButton_Follow(CanvasButtonKeys& keys, CanvasButtonPressKeys pressKeys) {
    const gui::Event& event = gui::CurrentEvent();
    switch (event.type) {
    case gui::ET_FOCUS:
    case gui::ET_LOST_FOCUS: {
        const int64_t focused = event.type == gui::ET_FOCUS ? 1 : 0;
        // Gaining and losing the focus both forget a held Space, so that a release after the focus
        // has moved presses nothing.
        keys.spaceDown = 0;
        if (keys.focused == focused) return CANVASBUTTON_NOTHING;
        keys.focused = focused;
        return CANVASBUTTON_REDRAW;
    }
    case gui::ET_KEY_DOWN:
        if (event.key == gui::VK_SPACE) keys.spaceDown = 1;
        else if (pressKeys && pressKeys(event.key, event.modifiers)) return CANVASBUTTON_PRESS;
        return CANVASBUTTON_NOTHING;
    case gui::ET_KEY_UP:
        // A release counts only if Space also went down here; one pressed in another gadget is
        // ignored.
        if (event.key != gui::VK_SPACE || keys.spaceDown == 0) return CANVASBUTTON_NOTHING;
        keys.spaceDown = 0;
        return CANVASBUTTON_PRESS;
    default: return CANVASBUTTON_NOTHING;
    }
}

void CanvasButton_PostClick(int x, int y) {
    const gui::Event& current = gui::CurrentEvent();
    gui::Event click;
    click.kind = gui::EVENT_GADGET;
    click.window = current.window;
    click.gadget = current.gadget;
    click.type = gui::ET_LEFT_CLICK;
    click.mouseX = x;
    click.mouseY = y;
    click.userInput = current.userInput;
    gui::PostEventFull(click);
}

namespace {

void PostSecondClick() {
    const gui::Event& current = gui::CurrentEvent();
    CanvasButton_PostClick(current.mouseX, current.mouseY);
}

}  // namespace

void CanvasButton_BindSecondClick(int canvas) { gui::BindGadgetEvent(canvas, PostSecondClick, gui::ET_LEFT_DOUBLE_CLICK); }

void CanvasButton_DrawFocusFrame(int x, int y, int width, int height) {
    gui::DrawingMode(gui::DM_OUTLINED);
    gui::Box(x, y, width, height, CANVASBUTTON_FOCUS_COLOUR);
    // Restores the default mode, so that later boxes in the same drawing are filled again.
    gui::DrawingMode(gui::DM_DEFAULT);
}
