// The page layout designer: an A4 page on canvas 565 of window 53 with the tabs "Hintergrund" and
// "Vordergrund"; images are placed on the background with a double click and moved by dragging.
// Positions are kept in percent of the page, so they follow the page when the window changes size.
// Nothing is stored. The owner creates the window, the canvas and the gadgets 566, 569 and 570 and
// hands the canvas's events and the window's size events in. Interface thread only.
#pragma once

#include <cstdint>
#include <vector>

struct LayoutElementData {
    int Layer = 0;      // 0 background, 1 foreground
    int Image = 0;      // image number, 0 none
    int Type = 1;       // 1 image
    double X = 0, Y = 0;            // left and top edge in percent of the page
    double Width = 0, Height = 0;   // the image's own size; the zoom is applied when drawn
    int32_t PixelX = 0, PixelY = 0, PixelWidth = 0, PixelHeight = 0;   // as last drawn
};

struct LayoutDesignerRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct LayoutDesignerData {
    int Layer = 0;
    double Scale = 0;          // zoom in percent
    int ReferenceHeight = 0;   // divisor of Scale; 0 counts as 1
    int32_t PageX = 0, PageY = 0;
    int PageWidth = 0, PageHeight = 0;
    std::vector<LayoutElementData> Elements;
    int SelectedIndex = -1;
    int32_t DragOffsetX = 0, DragOffsetY = 0;
    int Dragging = 0;
    LayoutDesignerRect BackgroundTab;
    LayoutDesignerRect ForegroundTab;
};

extern LayoutDesignerData gLayoutDesigner;

// Follows the window's inner size (canvas, page, scale, the three gadgets) and draws. 0.
int LayoutDesigner_OnResize();
// Press, move, release or double click (gui event types) at the canvas's mouse position. 0.
int LayoutDesigner_OnCanvasEvent(int eventType);
int LayoutDesigner_Draw();
// Asks for an image file and places it with its top left corner at the point; 1 when added.
int LayoutDesigner_AddImage(int layer, int mouseX, int mouseY);
// The last element of the layer under the point (bounds included), -1 for none.
int LayoutDesigner_HitTest(int x, int y, int layer);
int LayoutDesigner_MoveElement(LayoutElementData* element, int mouseX, int mouseY, int offsetX, int offsetY);
int LayoutDesigner_UpdateElementPixels(LayoutElementData* element);
