/*
 * Paints a colour field from its record, so a new colour is written to the record first and
 * ColorGadget_Draw follows. ColorGadget_Create binds the mouse and key handlers, which find the
 * record again by the event's gadget number. A key press becomes a posted click, so the requester
 * is opened in one place, ColorGadget_OnClick. The records lie in a vector: a pointer to one is
 * good only until a record is added or removed.
 */
#include "widgets/color_gadget.h"

#include <algorithm>

#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"

std::vector<ColorGadgetData> gColorGadgetList;

namespace {

ColorGadgetData* FirstRecord(int gadget) {
    for (ColorGadgetData& r : gColorGadgetList)
        if (r.gadget == gadget) return &r;
    return nullptr;
}

}  // namespace

// Three filled boxes, each one pixel further in, leave two rings around the colour. On a 40 x 20
// canvas they are 40 x 20 black, 38 x 18 white or focus colour, and 36 x 16 for the colour itself.
int ColorGadget_Draw(ColorGadgetData* r) {
    if (!r) return 0;
    if (gui::GadgetKindOf((int)r->gadget) != gui::GK_CANVAS) return 0;
    if (!gui::StartDrawing(gui::CanvasOutput((int)r->gadget))) return 0;
    const int w = gui::OutputWidth();
    const int h = gui::OutputHeight();
    gui::Box(0, 0, w, h, gui::RGB(0, 0, 0));
    gui::Box(1, 1, w - 2, h - 2, r->keys.focused ? CANVASBUTTON_FOCUS_COLOUR : gui::RGB(255, 255, 255));
    gui::Box(2, 2, w - 4, h - 4, r->colour < 0 ? gui::RGB(255, 255, 255) : r->colour);
    gui::StopDrawing();
    return 0;
}

int ColorGadget_Create(int gadget, int x, int y, int width, int height, int64_t colour) {
    const int canvas = gui::CanvasGadget(gadget, x, y, width, height, gui::CANVAS_TAB_STOP);
    if (gadget == gui::ANY) gadget = canvas;
    // A fixed number given again replaces the earlier canvas, and its record with it.
    std::erase_if(gColorGadgetList, [gadget](const ColorGadgetData& r) { return r.gadget == gadget; });
    gColorGadgetList.push_back({gadget, colour});
    if (canvas) {
        gui::BindGadgetEvent(canvas, ColorGadget_OnClick, gui::ET_LEFT_CLICK);
        CanvasButton_BindSecondClick(canvas);
        CanvasButton_BindKeys(canvas, ColorGadget_OnKey);
    }
    ColorGadget_Draw(&gColorGadgetList.back());
    return gadget;
}

int ColorGadget_SetColor(int gadget, int64_t colour) {
    if (ColorGadgetData* r = FirstRecord(gadget)) {
        r->colour = colour;
        ColorGadget_Draw(r);
    }
    return 0;
}

int64_t ColorGadget_GetColor(int gadget) {
    const ColorGadgetData* r = FirstRecord(gadget);
    return r ? r->colour : -1;
}

int ColorGadget_Free(int gadget) {
    if (!FirstRecord(gadget)) return 0;
    // Unbound before the record goes, as the canvas lives on; the check allows for a canvas that
    // has already gone with its window.
    if (gui::IsGadget(gadget)) gui::UnbindGadgetEvent(gadget);
    std::erase_if(gColorGadgetList, [gadget](const ColorGadgetData& r) { return r.gadget == gadget; });
    return 0;
}

void ColorGadget_OnClick() {
    const int gadget = gui::EventGadget();
    ColorGadgetData* r = FirstRecord(gadget);
    if (!r) return;
    const int64_t chosen = gui::ColorRequester(r->colour);
    if (chosen < 0) return;
    // The requester runs a loop of its own; look the record up again in case it changed meanwhile.
    if ((r = FirstRecord(gadget))) {
        r->colour = chosen;
        // Only a colour picked by the user is noted as a change; ColorGadget_SetColor does not do
        // this.
        gui::NoteUserChange(gui::EventWindow());
        ColorGadget_Draw(r);
    }
}

// Space, and Return, ask for the colour by the click they post, which the click handler takes.
void ColorGadget_OnKey() {
    ColorGadgetData* r = FirstRecord(gui::EventGadget());
    if (!r) return;
    const auto returnKey = [](int virtualKey, int modifiers) { return virtualKey == gui::VK_RETURN && modifiers == 0; };
    switch (CanvasButton_Follow(r->keys, returnKey)) {
    case CANVASBUTTON_REDRAW: ColorGadget_Draw(r); break;
    // The posted click lies in the middle of the field, at 20, 10 for a 40 x 20 canvas.
    case CANVASBUTTON_PRESS: CanvasButton_PostClick(gui::GadgetWidth(gui::EventGadget()) / 2, gui::GadgetHeight(gui::EventGadget()) / 2); break;
    case CANVASBUTTON_NOTHING: break;
    }
}
