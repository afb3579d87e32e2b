/*
 * Lays out a page inside the window, draws it and lets the mouse place and move images on it.
 * LayoutDesigner_OnResize derives page size and zoom from the window, and LayoutDesigner_Draw sets
 * the page origin, the tab areas and the pixel rectangles of the background elements. The mouse
 * handler tests against those values, so a resize and a draw must come before the first mouse
 * event. All of them share gLayoutDesigner; percent positions are the lasting data, and pixels are
 * worked out anew at each draw.
 */
#include "widgets/layout_designer.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "core/numbers/gadgets_designer.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"

LayoutDesignerData gLayoutDesigner;

namespace {

constexpr int64_t kCanvasColour = gui::RGB(245, 245, 245);
constexpr int64_t kTabColumnColour = gui::RGB(235, 235, 235);
constexpr int64_t kLineColour = gui::RGB(128, 128, 128);

int Rounded(double value) { return static_cast<int>(std::lround(value)); }

// Both edges count as inside. The two tabs share the row y = 60, and the press handler asks the
// background tab first, so that row belongs to it.
bool Holds(const LayoutDesignerRect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// A divisor that nothing set counts as 1, so the zoom stays a finite percentage.
double ScaleFor(int pageHeight) {
    const int reference = gLayoutDesigner.ReferenceHeight != 0 ? gLayoutDesigner.ReferenceHeight : 1;
    // A page height equal to the reference gives 50 percent; a page of 800 with a reference of
    // 1000 gives 40.
    return static_cast<double>(pageHeight) * 50.0 / reference;
}

void DrawTab(const LayoutDesignerRect& tab, bool active, const std::string& caption) {
    if (active) {
        gui::DrawingMode(gui::DM_DEFAULT);
        // The active tab is filled in the canvas colour over its full width of 150, which also
        // covers the column's dividing line at x = 149, so the tab looks open towards the page. An
        // inactive tab gets its caption only.
        gui::Box(tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top, kCanvasColour);
        gui::LineXY(tab.left, tab.top, tab.right, tab.top, kLineColour);
        gui::LineXY(tab.left, tab.bottom, tab.right, tab.bottom, kLineColour);
    }
    gui::DrawingMode(gui::DM_TRANSPARENT);
    gui::DrawText(20, tab.top + 12, caption, gui::RGB(0, 0, 0));
}

void MoveIfThere(int gadget, int x, int y) {
    // gui::IGNORE keeps the gadget's size, and a gadget that does not exist is passed over.
    if (gui::IsGadget(gadget)) gui::ResizeGadget(gadget, x, y, gui::IGNORE, gui::IGNORE);
}

}  // namespace

int LayoutDesigner_OnResize() {
    if (!gui::IsWindow(WIN_LAYOUT_DESIGNER) || !gui::IsGadget(GAD_LAYOUT_CANVAS)) return 0;
    const int width = gui::WindowWidth(WIN_LAYOUT_DESIGNER);
    const int height = gui::WindowHeight(WIN_LAYOUT_DESIGNER);
    gui::ResizeGadget(GAD_LAYOUT_CANVAS, gui::IGNORE, gui::IGNORE, width, height);
    // The 80 pixels are the page's top margin of 40, set as PageY when drawing, and the same
    // below. An inner height of 674 gives a page of 594 and, by the A4 ratio 210 : 297, a width of
    // 420.
    gLayoutDesigner.PageHeight = height - 80;
    gLayoutDesigner.PageWidth = Rounded(gLayoutDesigner.PageHeight * 210.0 / 297.0);
    gLayoutDesigner.Scale = ScaleFor(gLayoutDesigner.PageHeight);
    const int canvasWidth = gui::GadgetWidth(GAD_LAYOUT_CANVAS);
    const int canvasHeight = gui::GadgetHeight(GAD_LAYOUT_CANVAS);
    MoveIfThere(GAD_LAYOUT_TOP_RIGHT, canvasWidth - 210, gui::IGNORE);
    MoveIfThere(GAD_LAYOUT_BOTTOM_LEFT, canvasWidth - 220, canvasHeight - 30);
    MoveIfThere(GAD_LAYOUT_BOTTOM_RIGHT, canvasWidth - 110, canvasHeight - 30);
    LayoutDesigner_Draw();
    return 0;
}

int LayoutDesigner_Draw() {
    if (!gui::IsGadget(GAD_LAYOUT_CANVAS) || !gui::StartDrawing(gui::CanvasOutput(GAD_LAYOUT_CANVAS))) return 0;
    LayoutDesignerData& d = gLayoutDesigner;
    const int w = gui::OutputWidth(), h = gui::OutputHeight();
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Box(0, 0, w, h, kCanvasColour);
    gui::Box(0, 0, 150, h, kTabColumnColour);
    gui::LineXY(150, 0, w, 0, kLineColour);
    gui::LineXY(149, 0, 149, h, kLineColour);
    gui::DrawingFont(FONT_8);
    d.BackgroundTab = {0, 20, 150, 60};
    DrawTab(d.BackgroundTab, d.Layer == 0, "Hintergrund");
    d.ForegroundTab = {0, 60, 150, 100};
    DrawTab(d.ForegroundTab, d.Layer == 1, "Vordergrund");
    d.PageX = 190;
    d.PageY = 40;
    gui::DrawingMode(gui::DM_DEFAULT);
    // The grey box is one pixel larger on each side, so the white page drawn over it leaves a
    // frame.
    gui::Box(d.PageX - 1, d.PageY - 1, d.PageWidth + 2, d.PageHeight + 2, kLineColour);
    gui::Box(d.PageX, d.PageY, d.PageWidth, d.PageHeight, gui::RGB(255, 255, 255));
    for (LayoutElementData& element : d.Elements) {
        // Elements of another layer are neither drawn nor given new pixel values here.
        if (element.Layer != 0) continue;
        // Must precede the drawing, which uses the pixel values, and keeps the hit test in step
        // with what is on screen.
        LayoutDesigner_UpdateElementPixels(&element);
        if (element.Type == 1 && element.Image != 0 && gui::IsImage(element.Image))
            gui::DrawImage(element.Image, element.PixelX, element.PixelY, element.PixelWidth, element.PixelHeight);
    }
    gui::StopDrawing();
    return 0;
}

int LayoutDesigner_UpdateElementPixels(LayoutElementData* element) {
    if (!element) return 0;
    const LayoutDesignerData& d = gLayoutDesigner;
    // With a page 420 wide at x = 190, an X of 50 percent lands at 210 + 190 = 400. The size
    // follows the zoom instead: an image 800 wide at 40 percent is drawn 320 wide.
    element->PixelX = Rounded(element->X * d.PageWidth / 100.0 + d.PageX);
    element->PixelY = Rounded(element->Y * d.PageHeight / 100.0 + d.PageY);
    if (element->Type == 1 && element->Image != 0) {
        element->PixelWidth = Rounded(element->Width * d.Scale / 100.0);
        element->PixelHeight = Rounded(element->Height * d.Scale / 100.0);
    }
    return 0;
}

int LayoutDesigner_HitTest(int x, int y, int layer) {
    int result = -1;
    const std::vector<LayoutElementData>& elements = gLayoutDesigner.Elements;
    for (size_t i = 0; i < elements.size(); ++i) {
        const LayoutElementData& e = elements[i];
        if (e.Layer != layer) continue;
        // The search goes on after a hit, so of overlapping elements the last one wins, which is
        // the one drawn on top.
        if (e.PixelX <= x && x <= e.PixelX + e.PixelWidth && e.PixelY <= y && y <= e.PixelY + e.PixelHeight)
            result = static_cast<int>(i);
    }
    return result;
}

int LayoutDesigner_MoveElement(LayoutElementData* element, int mouseX, int mouseY, int offsetX, int offsetY) {
    const LayoutDesignerData& d = gLayoutDesigner;
    // The page size is the divisor below and is 0 until the first resize.
    if (!element || d.PageWidth == 0 || d.PageHeight == 0) return 0;
    // The reverse of LayoutDesigner_UpdateElementPixels: mouse 410, grab offset 10 and page origin
    // 190 leave 210 of 420 pixels, so 50 percent. The result is not limited to 0 to 100, so an
    // element can be dragged off the page.
    element->X = static_cast<double>(mouseX - offsetX - d.PageX) * 100.0 / d.PageWidth;
    element->Y = static_cast<double>(mouseY - offsetY - d.PageY) * 100.0 / d.PageHeight;
    return 0;
}

int LayoutDesigner_AddImage(int layer, int mouseX, int mouseY) {
    const std::string file = gui::OpenFileRequester("Bilddatei auswählen", "", "Alle Bilddateien|*.jpg;*.png;*.bmp");
    if (file.empty()) return 0;
    std::error_code ec;
    // The error code form does not throw. A file that cannot be measured, or an empty one, ends
    // the call without a message; only a failed load shows one.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size == 0) return 0;
    const int image = gui::LoadImage(gui::ANY, file);
    if (image == 0) {
        gui::MessageRequester("Fehler",
                              "Die gewählte Bilddatei konnte nicht geöffnet werden! Bitte prüfen Sie die Gültigkeit des "
                              "Grafikformates oder konvertieren Sie das Bild in ein anderes Format (JPG/PNG/BMP)!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    LayoutDesignerData& d = gLayoutDesigner;
    if (d.PageWidth == 0 || d.PageHeight == 0) return 0;
    LayoutElementData element;
    element.Layer = layer;
    element.Image = image;
    element.Type = 1;
    // Kept in the image's own pixels, as the zoom is applied when the pixel size is worked out.
    element.Width = gui::ImageWidth(image);
    element.Height = gui::ImageHeight(image);
    element.X = static_cast<double>(mouseX - d.PageX) * 100.0 / d.PageWidth;
    element.Y = static_cast<double>(mouseY - d.PageY) * 100.0 / d.PageHeight;
    d.Elements.push_back(element);
    return 1;
}

int LayoutDesigner_OnCanvasEvent(int eventType) {
    LayoutDesignerData& d = gLayoutDesigner;
    const int mx = static_cast<int>(gui::GetGadgetAttribute(GAD_LAYOUT_CANVAS, gui::ATTR_CANVAS_MOUSE_X));
    const int my = static_cast<int>(gui::GetGadgetAttribute(GAD_LAYOUT_CANVAS, gui::ATTR_CANVAS_MOUSE_Y));
    bool redraw = false;
    switch (eventType) {
    case gui::ET_LEFT_BUTTON_DOWN:
        if (Holds(d.BackgroundTab, mx, my)) {
            d.Layer = 0;
            redraw = true;
        } else if (Holds(d.ForegroundTab, mx, my)) {
            d.Layer = 1;
            redraw = true;
        }
        // Runs after a possible tab change and so searches the layer just chosen. A press on an
        // empty spot gives -1, which also clears the former selection.
        d.SelectedIndex = LayoutDesigner_HitTest(mx, my, d.Layer);
        if (d.SelectedIndex > -1 && d.Dragging == 0) {
            const LayoutElementData& element = d.Elements[static_cast<size_t>(d.SelectedIndex)];
            d.Dragging = 1;
            // Remembers where inside the image it was grabbed, so the image does not jump with its
            // corner to the mouse at the first move.
            d.DragOffsetX = mx - element.PixelX;
            d.DragOffsetY = my - element.PixelY;
        }
        break;
    case gui::ET_MOUSE_MOVE:
        // The index outlives the press that set it, so it is checked against the list before use.
        if (d.SelectedIndex > -1 && d.Dragging == 1 && static_cast<size_t>(d.SelectedIndex) < d.Elements.size()) {
            LayoutDesigner_MoveElement(&d.Elements[static_cast<size_t>(d.SelectedIndex)], mx, my, d.DragOffsetX,
                                       d.DragOffsetY);
            redraw = true;
        }
        break;
    case gui::ET_LEFT_BUTTON_UP:
        // The selection stays; without Dragging, further mouse moves do nothing.
        d.Dragging = 0;
        break;
    case gui::ET_LEFT_DOUBLE_CLICK:
        // The order of the conditions matters: the file requester opens only for a free spot on
        // the background layer, and cancelling it causes no redraw.
        if (LayoutDesigner_HitTest(mx, my, d.Layer) == -1 && d.Layer == 0 && LayoutDesigner_AddImage(d.Layer, mx, my) == 1)
            redraw = true;
        break;
    default:
        break;
    }
    if (redraw) LayoutDesigner_Draw();
    return 0;
}
