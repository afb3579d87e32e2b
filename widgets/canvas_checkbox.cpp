#include "widgets/canvas_checkbox.h"

#include <algorithm>

#include "platform/gui/gui.h"
#include "widgets/canvas_button.h"

std::vector<CanvasCheckboxData> gCanvasCheckboxList;
int gCanvasCheckboxImages[CANVASCHECKBOX_IMAGE_COUNT] = {0, 0, 0, 0};

namespace {

const std::string kLineSeparator = "\\n";   // a backslash and the letter n, not a line feed

std::vector<std::string> CaptionPieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(kLineSeparator, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + kLineSeparator.size();
    }
}

int64_t LineCountOf(const std::string& text) {
    size_t pieces = CaptionPieces(text).size();
    return pieces > 1 ? (int64_t)pieces : 0;
}

CanvasCheckboxData* FirstRecord(int gadget) {
    for (CanvasCheckboxData& r : gCanvasCheckboxList)
        if (r.gadget == gadget) return &r;
    return nullptr;
}

// A window closed by the program raises no close event, so its check boxes would linger and a
// dialog opened again with the same gadget numbers would act on the old records. Records whose
// canvas or window is gone are dropped here.
void DropRecordsOfClosedWindows() {
    std::erase_if(gCanvasCheckboxList, [](const CanvasCheckboxData& r) {
        return gui::GadgetKindOf((int)r.gadget) != gui::GK_CANVAS || !gui::IsWindow((int)r.window);
    });
}

// One 16 x 16 box of the strip at column x: frame, light interior and, when ticked, a tick.
void DrawStripBox(int x, int64_t frame, int64_t interior, bool ticked) {
    gui::VectorSourceColor(interior);
    gui::AddPathRoundBox(x + 1.5, 1.5, 13, 13, 2);
    gui::FillPath(gui::PATH_PRESERVE);
    gui::VectorSourceColor(frame);
    gui::StrokePath(1.0);
    if (!ticked) return;
    gui::MovePathCursor(x + 4, 8);
    gui::AddPathLine(x + 7, 11);
    gui::AddPathLine(x + 12, 5);
    gui::VectorSourceColor(gui::RGBA(96, 96, 96, 255));
    gui::StrokePath(2.0, gui::PATH_ROUND_END | gui::PATH_ROUND_CORNER);
}

}  // namespace

int CanvasCheckbox_LoadImages() {
    int strip = gui::CreateImage(gui::ANY, 64, 16, 32, gui::TRANSPARENT_BACKGROUND);
    if (!strip) return 0;
    if (gui::StartDrawing(gui::ImageOutput(strip))) {
        DrawStripBox(0, gui::RGBA(128, 128, 128, 255), gui::RGBA(244, 244, 244, 255), false);
        DrawStripBox(16, gui::RGBA(128, 128, 128, 255), gui::RGBA(244, 244, 244, 255), true);
        // The two further images: the same boxes greyed out.
        DrawStripBox(32, gui::RGBA(190, 190, 190, 255), gui::RGBA(230, 230, 230, 255), false);
        DrawStripBox(48, gui::RGBA(190, 190, 190, 255), gui::RGBA(230, 230, 230, 255), true);
        gui::StopDrawing();
    }
    for (int i = 0; i < CANVASCHECKBOX_IMAGE_COUNT; ++i)
        gCanvasCheckboxImages[i] = gui::GrabImage(strip, gui::ANY, i * 16, 0, 16, 16);
    gui::FreeImage(strip);
    return 0;
}

int CanvasCheckbox_Draw(CanvasCheckboxData* r) {
    if (!r) return 0;
    if (gui::GadgetKindOf((int)r->gadget) != gui::GK_CANVAS) return 0;
    if (!gui::StartDrawing(gui::CanvasOutput((int)r->gadget))) return 0;
    const int width = (int)r->width;
    const int height = (int)r->height;
    gui::Box(0, 0, width, height, r->backColor);
    gui::DrawingMode(gui::DM_TRANSPARENT);
    if (r->font) gui::DrawingFont((int)r->font);

    int image = gCanvasCheckboxImages[r->state == 1 ? 1 : 0];
    int imageWidth = 16;
    if (image && gui::IsImage(image)) {
        imageWidth = gui::ImageWidth(image);
        gui::DrawAlphaImage(image, 2, height / 2 - gui::ImageHeight(image) / 2);
    }
    const int textX = 2 + imageWidth + 5;
    const int textHeight = gui::TextHeight(r->text);
    if (r->lineCount == 0) {
        gui::DrawText(textX, height / 2 - textHeight / 2, r->text, r->textColor);
    } else {
        std::vector<std::string> pieces = CaptionPieces(r->text);
        int y = height / 2 - (int)(textHeight * r->lineCount) / 2;
        for (int64_t i = 0; i < r->lineCount && i < (int64_t)pieces.size(); ++i) {
            gui::DrawText(textX, y, pieces[i], r->textColor);
            y += textHeight;
        }
    }
    if (r->keys.focused == 1) CanvasButton_DrawFocusFrame(0, 0, width, height);
    gui::StopDrawing();
    return 0;
}

int CanvasCheckbox_Create(int gadget, int x, int y, int width, int height, const std::string& text, int state) {
    DropRecordsOfClosedWindows();
    if (!gCanvasCheckboxImages[0] || !gui::IsImage(gCanvasCheckboxImages[0])) CanvasCheckbox_LoadImages();

    int canvas = gui::CanvasGadget(gadget, x, y, width, height, gui::CANVAS_TAB_STOP);
    if (gadget == gui::ANY) gadget = canvas;
    // A gadget number given again replaces the earlier canvas; its record goes with it.
    std::erase_if(gCanvasCheckboxList, [gadget](const CanvasCheckboxData& r) { return r.gadget == gadget; });

    // The canvas's own window owns the check box: a window built invisibly (the main window behind
    // the splash) is not the active one while its gadgets are created.
    int window = canvas ? gui::GadgetWindow(canvas) : -1;
    if (window < 0) window = gui::GetActiveWindow();
    bool windowBound = std::any_of(gCanvasCheckboxList.begin(), gCanvasCheckboxList.end(),
                                   [window](const CanvasCheckboxData& r) { return r.window == window; });

    CanvasCheckboxData record;
    record.gadget = gadget;
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.text = text;
    record.state = state == 1 ? 1 : 0;
    record.window = window;
    record.backColor = gui::RGB(255, 255, 255);
    record.textColor = gui::RGB(0, 0, 0);
    record.lineCount = LineCountOf(text);
    gCanvasCheckboxList.push_back(std::move(record));

    if (canvas) {
        gui::BindGadgetEvent(canvas, CanvasCheckbox_OnClick, gui::ET_LEFT_CLICK);
        CanvasButton_BindSecondClick(canvas);
        CanvasButton_BindKeys(canvas, CanvasCheckbox_OnKey);
    }
    if (window >= 0 && !windowBound) gui::BindEvent(gui::EVENT_CLOSE_WINDOW, CanvasCheckbox_OnWindowClose, window);
    CanvasCheckbox_Draw(&gCanvasCheckboxList.back());
    return gadget;
}

int CanvasCheckbox_GetState(int gadget) {
    DropRecordsOfClosedWindows();
    CanvasCheckboxData* r = FirstRecord(gadget);
    return r ? (int)r->state : -1;
}

int CanvasCheckbox_SetState(int gadget, int state) {
    DropRecordsOfClosedWindows();
    if (CanvasCheckboxData* r = FirstRecord(gadget)) {
        r->state = state == 1 ? 1 : 0;
        CanvasCheckbox_Draw(r);
    }
    return -1;
}

int CanvasCheckbox_FreeWindow(int window) {
    // The close binding is left in place: the layer cannot unbind one handler of a window without
    // the others, and with no record left it does nothing. The window's closing drops it.
    std::vector<int> canvases;
    for (const CanvasCheckboxData& r : gCanvasCheckboxList)
        if (r.window == window) canvases.push_back((int)r.gadget);
    std::erase_if(gCanvasCheckboxList, [window](const CanvasCheckboxData& r) { return r.window == window; });
    for (int canvas : canvases) {
        gui::UnbindGadgetEvent(canvas);
        if (gui::GadgetKindOf(canvas) == gui::GK_CANVAS) gui::FreeGadget(canvas);
    }
    return 0;
}

void CanvasCheckbox_OnClick() {
    if (CanvasCheckboxData* r = FirstRecord(gui::EventGadget())) {
        r->state = 1 - r->state;
        gui::NoteUserChange(gui::EventWindow());
        CanvasCheckbox_Draw(r);
    }
}

// Space toggles by the click it posts, which the click handler above takes before the window's loop.
void CanvasCheckbox_OnKey() {
    CanvasCheckboxData* r = FirstRecord(gui::EventGadget());
    if (!r) return;
    switch (CanvasButton_Follow(r->keys, nullptr)) {
    case CANVASBUTTON_REDRAW: CanvasCheckbox_Draw(r); break;
    case CANVASBUTTON_PRESS: CanvasButton_PostClick((int)r->width / 2, (int)r->height / 2); break;
    case CANVASBUTTON_NOTHING: break;
    }
}

void CanvasCheckbox_OnWindowClose() { CanvasCheckbox_FreeWindow(gui::EventWindow()); }
