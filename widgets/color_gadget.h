// mColorGadget: a colour shown as a small framed field on a canvas. A left click (or Space or Return
// while Tab has brought the focus to it) opens the system colour requester; a chosen colour replaces the shown one, a cancelled requester keeps it. A
// negative colour means none and shows white. Nothing is posted: the owner reads the colour when it
// needs it. Records are kept in gColorGadgetList by canvas number. User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "widgets/canvas_button.h"

struct ColorGadgetData {
    int64_t gadget = 0;
    int64_t colour = -1;   // RGB, red in the low byte; negative = none
    CanvasButtonKeys keys = {};
};

extern std::vector<ColorGadgetData> gColorGadgetList;

// gadget -1 asks for a new number. Draws the field at once. Returns the gadget number, 0 when a new
// canvas could not be created.
int ColorGadget_Create(int gadget, int x, int y, int width, int height, int64_t colour);
// The first record with that number takes the colour and is drawn again. Returns 0.
int ColorGadget_SetColor(int gadget, int64_t colour);
// The colour, or -1 when no record has that number.
int64_t ColorGadget_GetColor(int gadget);
// Removes every record with that number; the canvas stays with its window. Returns 0.
int ColorGadget_Free(int gadget);
int ColorGadget_Draw(ColorGadgetData* record);   // 0
void ColorGadget_OnClick();
void ColorGadget_OnKey();
