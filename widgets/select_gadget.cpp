/*
 * Paints a one-line field on a canvas and tracks the mouse and keys over the button column at its
 * right. The state lives in a record found by gadget number; setters that change something visible
 * repaint the whole field from it. Mouse events change nothing but the hover flag, and a pressing
 * key is turned into a posted click on the button, so the window's loop has one path for both.
 * Painting and hit testing use the width and height stored at creation, not the canvas's present
 * size.
 */
#include "widgets/select_gadget.h"

#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "widgets/canvas_button.h"

// Records keep their address when others are added or erased, which the pointers from
// SelectGadget_Find and the reference held in SelectGadget_Create depend on.
std::list<SelectGadgetData> gSelectGadgetList;

namespace {

// 20 x 20 with alpha: three black 2 x 2 dots with soft edges on rows 9 and 10, at x 4, 9 and 14.
int CreateDotsImage() {
    int image = gui::CreateImage(gui::ANY, 20, 20, 32, gui::TRANSPARENT_BACKGROUND);
    if (!image) return 0;
    if (gui::StartDrawing(gui::ImageOutput(image))) {
        gui::VectorSourceColor(gui::RGBA(0, 0, 0, 255));
        for (int x : {4, 9, 14}) {
            // The centre is one pixel right of the dot's left edge: for x 4 the circle spans 3.5
            // to 6.5, and the half pixels on both sides give the soft edge.
            gui::AddPathCircle(x + 1.0, 10.0, 1.5);
            gui::FillPath();
        }
        gui::StopDrawing();
    }
    return image;
}

// As in combo boxes: Return, F4 and Alt+Down open the choice.
bool OpensTheChoice(int key, int modifiers) {
    // The modifiers must match exactly, so Alt+F4 is not taken for F4 and remains free for closing
    // the window.
    return (modifiers == 0 && (key == gui::VK_RETURN || key == gui::VK_F4)) ||
           (modifiers == gui::MOD_ALT && key == gui::VK_DOWN);
}

// A key that presses the button becomes the click on the button that the window's loop waits for.
void OnKey() {
    const int gadget = gui::EventGadget();
    SelectGadgetData* r = SelectGadget_Find(gadget);
    if (!r) return;
    switch (CanvasButton_Follow(r->keys, OpensTheChoice)) {
    case CANVASBUTTON_REDRAW: SelectGadget_Draw(gadget); break;
    case CANVASBUTTON_PRESS:
        // The middle of the button column, so that SelectGadget_IsButtonHit accepts it: a field
        // 200 wide gets x 185, and the column starts at 170.
        CanvasButton_PostClick((int)r->width - SELECTGADGET_BUTTON_WIDTH / 2, (int)r->height / 2);
        break;
    case CANVASBUTTON_NOTHING: break;
    }
}

}  // namespace

// Searches to the end, so of several records with one number the newest is used.
SelectGadgetData* SelectGadget_Find(int gadget) {
    SelectGadgetData* found = nullptr;
    for (SelectGadgetData& r : gSelectGadgetList)
        if (r.gadget == gadget) found = &r;
    return found;
}

// The order of painting matters: background, text, button, then the lines. The result is 0 whether
// or not anything was drawn.
int SelectGadget_Draw(int gadget) {
    SelectGadgetData* r = SelectGadget_Find(gadget);
    if (!r || r->gadget == 0 || gui::GadgetKindOf((int)r->gadget) != gui::GK_CANVAS) return 0;
    if (!gui::StartDrawing(gui::CanvasOutput((int)r->gadget))) return 0;
    const int w = (int)r->width;
    const int h = (int)r->height;
    const int button = SELECTGADGET_BUTTON_WIDTH;
    gui::Box(0, 0, w, h, gui::RGB(255, 255, 255));
    if (!r->text.empty()) {
        gui::DrawingMode(gui::DM_TRANSPARENT);
        if (r->font && gui::IsFont((int)r->font)) gui::DrawingFont((int)r->font);
        // Not cut: what runs under the button is painted over next.
        gui::DrawText(5, h / 2 - gui::TextHeight(r->text) / 2, r->text, r->textColor);
        gui::DrawingMode(gui::DM_DEFAULT);
    }
    gui::Box(w - button, 0, button, h, r->buttonHover == 1 ? r->buttonHoverColor : r->buttonBackColor);
    // The 20 px image sits in the 30 px column with 5 px on either side. It is drawn at about half
    // strength until the mouse is over the button.
    if (r->image && gui::IsImage((int)r->image))
        gui::DrawAlphaImage((int)r->image, w - 25, h / 2 - 10, r->buttonHover == 1 ? 255 : 125);
    gui::LineXY(0, 0, w, 0, r->frameColor);
    gui::LineXY(w - 1, 0, w - 1, h, r->frameColor);
    gui::LineXY(0, h - 1, w, h - 1, r->frameColor);
    gui::LineXY(0, 0, 0, h, r->frameColor);
    // The dividing line lies just left of the button column: at width 200 it is x 169, while hits
    // start at 170.
    gui::LineXY(w - button - 1, 0, w - button - 1, h, r->frameColor);
    // At width 200 the frame covers x 171 to 197, clear of the dividing line and of the border at
    // 199.
    if (r->keys.focused == 1) CanvasButton_DrawFocusFrame(w - button + 1, 2, button - 3, h - 4);
    gui::StopDrawing();
    return 0;
}

int SelectGadget_Create(int gadget, int x, int y, int width, int height, const std::string& text) {
    SelectGadgetData record;
    record.gadget = gadget;
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.text = text;
    record.frameColor = gui::RGB(175, 175, 225);
    record.buttonBackColor = gui::RGB(225, 225, 225);
    record.buttonHoverColor = gui::RGB(200, 200, 225);
    record.textColor = gui::RGB(0, 0, 0);
    record.image = CreateDotsImage();
    gSelectGadgetList.push_back(std::move(record));
    SelectGadgetData& r = gSelectGadgetList.back();

    int canvas = gui::CanvasGadget(gadget, x, y, width, height, gui::CANVAS_TAB_STOP);
    // Until now the record holds the placeholder number; without this line no later lookup,
    // including the first drawing below, would find it.
    if (gadget == gui::ANY) r.gadget = gadget = canvas;
    if (canvas) {
        // Clicks are left to the window's loop.
        gui::BindGadgetEvent(canvas, SelectGadget_OnEvent, gui::ET_MOUSE_MOVE);
        gui::BindGadgetEvent(canvas, SelectGadget_OnEvent, gui::ET_MOUSE_LEAVE);
        CanvasButton_BindKeys(canvas, OnKey);
    }
    SelectGadget_Draw(gadget);
    return gadget;
}

int SelectGadget_SetText(int gadget, const std::string& text) {
    if (SelectGadgetData* r = SelectGadget_Find(gadget)) {
        r->text = text;
        SelectGadget_Draw(gadget);
    }
    return 0;
}

std::string SelectGadget_GetText(int gadget) {
    SelectGadgetData* r = SelectGadget_Find(gadget);
    return r ? r->text : std::string();
}

int SelectGadget_SetValue(int gadget, int64_t value) {
    SelectGadgetData* r = SelectGadget_Find(gadget);
    // Setting the same value again is not reported as a change.
    if (!r || r->value == value) return 0;
    // The shown text is independent of the value, so a caller that picks another record has to set
    // both.
    r->value = value;
    gui::NoteValueSetInLoop(gadget);
    return 0;
}

int64_t SelectGadget_GetValue(int gadget) {
    SelectGadgetData* r = SelectGadget_Find(gadget);
    return r ? r->value : 0;
}

int SelectGadget_IsButtonHit(int gadget) {
    SelectGadgetData* r = SelectGadget_Find(gadget);
    if (!r || gui::GadgetKindOf(gadget) != gui::GK_CANVAS) return 0;
    // Only the column counts; the mouse Y is not looked at.
    const int64_t mouseX = gui::GetGadgetAttribute(gadget, gui::ATTR_CANVAS_MOUSE_X);
    return mouseX >= r->width - SELECTGADGET_BUTTON_WIDTH ? 1 : 0;
}

int SelectGadget_AddChip(int gadget, const std::string& text, const std::string& key, int64_t value,
                         const std::string& extra) {
    SelectGadgetData* r = SelectGadget_Find(gadget);
    if (!r) return -1;
    r->chips.push_back({text, key, value, extra});
    // The index is the position in the list: the first chip gets 0. Equal chips are not merged,
    // and clearing starts the count again at 0.
    const int index = (int)r->chips.size() - 1;
    SelectGadget_Draw(gadget);
    return index;
}

int SelectGadget_ClearChips(int gadget) {
    SelectGadgetData* r = SelectGadget_Find(gadget);
    if (!r) return 0;
    r->chips.clear();
    SelectGadget_Draw(gadget);
    return 1;
}

int SelectGadget_Free(int gadget) {
    // Each record owns its dots image, so the image is released in the same pass that drops the
    // record; otherwise its number would be lost.
    std::erase_if(gSelectGadgetList, [gadget](const SelectGadgetData& r) {
        if (r.gadget != gadget) return false;
        if (r.image && gui::IsImage((int)r.image)) gui::FreeImage((int)r.image);
        return true;
    });
    return 0;
}

void SelectGadget_OnEvent() {
    const int gadget = gui::EventGadget();
    SelectGadgetData* r = SelectGadget_Find(gadget);
    if (!r) return;
    const int64_t before = r->buttonHover;
    const int64_t mouseX = gui::CurrentEvent().mouseX;
    const int64_t buttonLeft = r->width - SELECTGADGET_BUTTON_WIDTH;
    if (mouseX < buttonLeft && r->buttonHover == 1) r->buttonHover = 0;
    else if (mouseX >= buttonLeft && r->buttonHover == 0) r->buttonHover = 1;
    // Has to come after the position test: the last X reported on leaving may still lie in the
    // button column, and the test above would then leave the button lit.
    if (gui::EventType() == gui::ET_MOUSE_LEAVE && r->buttonHover == 1) r->buttonHover = 0;
    // Moves within the same part of the field cause no repaint.
    if (r->buttonHover != before) SelectGadget_Draw(gadget);
}
