// incl_mySelectGadget: a picker field on a canvas gadget, a one-line box with a text and a 30 px
// button with three dots at its right edge. It holds the text and a caller's value (as a rule the
// chosen record's ID) and lights its button under the mouse; it opens nothing itself. The window's
// loop gets the canvas's clicks as gadget events, asks SelectGadget_IsButtonHit and opens its chooser.
// Tab reaches the field; Space, Return, F4 and Alt+Down press its button: the loop gets a click on the
// button, as from the mouse. User-interface thread only.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "widgets/canvas_button.h"

// Stored and cleared only; the field always shows its text.
struct SelectChipData {
    std::string text;
    std::string key;
    int64_t value = 0;
    std::string extra;
};

struct SelectGadgetData {
    int64_t gadget = 0;
    int64_t x = 0, y = 0, width = 0, height = 0;
    int64_t value = 0;          // 0 = nothing chosen
    std::string text;
    int64_t font = 0;           // 0: the default gadget font
    int64_t image = 0;          // the three dots, one image per field
    int64_t buttonHover = 0;    // 1 while the mouse is over the button
    int64_t frameColor = 0;
    int64_t buttonBackColor = 0;
    int64_t buttonHoverColor = 0;
    int64_t textColor = 0;
    CanvasButtonKeys keys;
    std::vector<SelectChipData> chips;
};

extern std::list<SelectGadgetData> gSelectGadgetList;

constexpr int SELECTGADGET_BUTTON_WIDTH = 30;

// gadget -1: a new number. Returns the gadget number.
int SelectGadget_Create(int gadget, int x, int y, int width, int height, const std::string& text);
int SelectGadget_SetText(int gadget, const std::string& text);   // redraws; returns 0
std::string SelectGadget_GetText(int gadget);                     // "" when unknown
int SelectGadget_SetValue(int gadget, int64_t value);             // no redraw; returns 0
int64_t SelectGadget_GetValue(int gadget);                        // 0 when unknown
// 1 when the mouse X last reported by the canvas lies on the button column (x >= width - 30); the
// click that a key posts lies there.
int SelectGadget_IsButtonHit(int gadget);
// The new chip's index, -1 when unknown.
int SelectGadget_AddChip(int gadget, const std::string& text, const std::string& key, int64_t value,
                         const std::string& extra);
int SelectGadget_ClearChips(int gadget);   // 1, 0 when unknown
// Drops every record of that number and its image; the canvas stays with its window.
int SelectGadget_Free(int gadget);
SelectGadgetData* SelectGadget_Find(int gadget);   // the last record with that number, nullptr when none
int SelectGadget_Draw(int gadget);
void SelectGadget_OnEvent();
