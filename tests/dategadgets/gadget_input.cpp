/*
 * Drives a canvas gadget from a test and reads back what happened. SendCanvas posts one filled-in
 * event and drains the queue at once; clicks, typing and key presses go through it, and helpers
 * that send several events join the drained batches in order. Events already waiting end up in the
 * next result, so a test that counts events calls TakeEvents first.
 */
#include "gadget_input.h"

#include "gui_wait.h"

std::vector<gui::Event> TakeEvents() { return EventsThereNow(); }

std::vector<gui::Event> SendCanvas(int gadget, int type, int x, int y, int key, int character, int wheel,
                                   int modifiers) {
    gui::Event ev;
    ev.kind = gui::EVENT_GADGET;
    ev.window = gui::GadgetWindow(gadget);
    ev.gadget = gadget;
    ev.type = type;
    ev.mouseX = x;
    ev.mouseY = y;
    ev.key = key;
    ev.character = character;
    ev.wheelDelta = wheel;
    ev.data = wheel;
    ev.modifiers = modifiers;
    gui::PostEventFull(ev);
    return TakeEvents();
}

std::vector<gui::Event> ClickCanvas(int gadget, int x, int y) {
    std::vector<gui::Event> all = SendCanvas(gadget, gui::ET_LEFT_BUTTON_DOWN, x, y);
    for (const gui::Event& e : SendCanvas(gadget, gui::ET_LEFT_BUTTON_UP, x, y)) all.push_back(e);
    return all;
}

std::vector<gui::Event> TypeCanvas(int gadget, const char* digits) {
    std::vector<gui::Event> all;
    // Characters other than digits are sent too, which lets a test check that they are ignored.
    for (const char* c = digits; *c; ++c)
        for (const gui::Event& e : SendCanvas(gadget, gui::ET_INPUT, 0, 0, 0, *c)) all.push_back(e);
    return all;
}

std::vector<gui::Event> KeyCanvas(int gadget, int key, int modifiers) {
    return SendCanvas(gadget, gui::ET_KEY_DOWN, 0, 0, key, 0, 0, modifiers);
}

int64_t PixelOf(int canvas, int x, int y) {
    // Where drawing cannot start, -1 stands in for the colour.
    if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return -1;
    const int64_t c = gui::Point(x, y);
    gui::StopDrawing();
    return c;
}

std::vector<gui::Event> OfKind(const std::vector<gui::Event>& events, int kind, int gadget) {
    std::vector<gui::Event> out;
    for (const gui::Event& e : events)
        if (e.kind == kind && (gadget < 0 || e.gadget == gadget)) out.push_back(e);
    return out;
}
