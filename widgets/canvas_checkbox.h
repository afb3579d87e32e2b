// incl_mycanvascheckboxgadget: a check box of the program's own look on a canvas gadget: a state image
// at the left and a caption of one or more lines (separated by the two characters "\n") beside it.
// A left click toggles it, and so does Space once Tab has brought the focus to it: the window gets the
// click as from the mouse. It is freed with the window that holds it. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/canvas_button.h"

struct CanvasCheckboxData {
    int64_t gadget = 0;
    int64_t x = 0, y = 0, width = 0, height = 0;
    std::string text;
    int64_t state = 0;          // 0 unchecked, 1 checked
    int64_t window = -1;        // its close frees the check box
    int64_t backColor = 0;
    int64_t textColor = 0;
    int64_t font = 0;           // 0: the default gadget font
    int64_t lineCount = 0;      // separators + 1 when the text holds one; 0 = a single line
    CanvasButtonKeys keys;
};

extern std::vector<CanvasCheckboxData> gCanvasCheckboxList;

// The four 16 x 16 state images cut from the strip (unchecked, checked, and two spare ones).
constexpr int CANVASCHECKBOX_IMAGE_COUNT = 4;
extern int gCanvasCheckboxImages[CANVASCHECKBOX_IMAGE_COUNT];

// gadget -1: a new number. Returns the gadget number.
int CanvasCheckbox_Create(int gadget, int x, int y, int width, int height, const std::string& text, int state);
int CanvasCheckbox_GetState(int gadget);              // -1 when there is no such check box
int CanvasCheckbox_SetState(int gadget, int state);   // raises no click; returns -1
int CanvasCheckbox_FreeWindow(int window);
int CanvasCheckbox_LoadImages();
int CanvasCheckbox_Draw(CanvasCheckboxData* record);
void CanvasCheckbox_OnClick();
void CanvasCheckbox_OnKey();
void CanvasCheckbox_OnWindowClose();
