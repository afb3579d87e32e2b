// MyMsgBox: asks the user in a small window of its own. A message text wrapped to the window's width,
// below it a column of full-width buttons, each with an optional image, a bold caption and a wrapped
// description. MsgBox_Show blocks in the box's own loop until a button is clicked or the window is
// closed. Boxes can nest (a button callback may open another one). User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MsgBoxButtonData {
    int64_t image = 0;           // drawn at the left with its alpha channel; 0 = none
    std::string caption;         // "" = none
    std::string description;     // "" = none
    int64_t height = 0;          // set by the layout pass
    int64_t y = 0;               // top edge in the canvas, set by the layout pass
    int64_t state = 0;           // 0 normal, 1 under the mouse, 2 pressed
    // Called when the left button goes down on the button; such a button never closes the box.
    std::function<void()> callback;
};

struct MsgBoxData {
    int64_t window = 0;
    int64_t lastEvent = 0;
    int64_t closeFlag = 0;
    int64_t parentWindow = -1;   // the window active when the box was asked for; -1 = none
    int64_t canvas = 0;
    std::string title;
    std::string text;
    int64_t width = 0;
    int64_t height = 0;          // content height found by the layout pass
    int64_t pressedIndex = -1;
    int64_t focusIndex = -1;     // the button that Space and Return press; -1 = none
    int64_t backColor = 0;
    int64_t gradientColor = 0;
    int64_t textFont = 0;
    int64_t captionFont = 0;
    int64_t descriptionFont = 0;
};

// The newest element is the box being shown.
extern std::vector<MsgBoxData> gMsgBoxList;

// Fonts shared by every box once MsgBox_SetFont was called; while isSet is 0 each box loads its own.
struct MsgBoxFontsData {
    int64_t text = 0;
    int64_t caption = 0;
    int64_t description = 0;
    int64_t isSet = 0;
};
extern MsgBoxFontsData gMsgBoxFonts;

struct MsgBoxWrapResult {
    std::vector<std::string> lines;
    int64_t count = 0;
};

// The 0-based index of the clicked button, -1 when the box was closed with its close button.
// The layout pass writes each button's y and height into buttons.
int MsgBox_Show(const std::string& title, const std::string& text, int width,
                std::vector<MsgBoxButtonData>& buttons);
// Shared fonts from now on: fontName at size (text), at size bold (captions), at size - 1
// (descriptions). Returns 0.
int MsgBox_SetFont(const std::string& fontName, int size);
// Paints the newest box. Pass 1 lays the buttons out and returns the content height; pass 2 draws
// them in their states and returns 0.
int MsgBox_Draw(const std::string& title, const std::string& text, int width,
                std::vector<MsgBoxButtonData>& buttons, int pass);
// Handles the current canvas event of the newest box: the index of a clicked button, else -1. Keys
// act as on buttons: Tab, Shift+Tab and the arrow keys move the focus from button to button, Space
// and Return press the button that has it.
int MsgBox_HitButton(std::vector<MsgBoxButtonData>& buttons);
// Appends the wrapped lines, measured in the current drawing font, to result.lines and adds them to
// result.count. An empty text or a maxWidth below 1 sets the count to 0. Needs an active drawing.
void MsgBox_WrapText(const std::string& text, int maxWidth, MsgBoxWrapResult& result);
