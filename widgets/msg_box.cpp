/*
 * Shows a modal message box with wrapped text and a stack of buttons painted on one canvas, and
 * reports which button was chosen. Open boxes form a stack in a global list: drawing and input
 * work on its last entry, so a button callback may open a further box on top. The show function
 * measures the layout with a first drawing pass that stores position and height in the caller's
 * buttons, then fits the window to it. The modal loop hands canvas events to the hit test, which
 * updates button states and focus and repaints with the second pass.
 */
#include "widgets/msg_box.h"

#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "widgets/canvas_button.h"

// Used as a stack: the last entry is the box that is drawn and receives input, and an entry lives
// only as long as its show call.
std::vector<MsgBoxData> gMsgBoxList;
// While isSet is 0, a box loads its own three fonts and frees them on closing; otherwise the fonts
// stored here are shared and stay loaded.
MsgBoxFontsData gMsgBoxFonts;

namespace {

// Provisional height of window and canvas until the content is measured. The recentring in
// MsgBox_Show subtracts from this same value, so both uses must agree.
constexpr int INITIAL_HEIGHT = 200;
constexpr int64_t TEXT_COLOUR = gui::RGB(0, 0, 0);

// Leaves the gradient drawing mode switched on, so a caller has to select its own mode before
// drawing text or outlines.
void GradientBox(int x, int y, int width, int height, int64_t top, int64_t bottom) {
    gui::DrawingMode(gui::DM_GRADIENT);
    gui::BackColor(top);
    gui::FrontColor(bottom);
    gui::LinearGradient(x, y, x, y + height);
    gui::Box(x, y, width, height, top);
}

// Carriage returns stay in the wrapped lines; they are not drawn.
void DrawLine(int x, int y, const std::string& line) {
    std::string shown;
    for (char c : line)
        if (c != '\r' && c != '\n') shown += c;
    gui::DrawText(x, y, shown, TEXT_COLOUR);
}

// Image, caption and description of one button whose y is set.
void DrawButtonContent(const MsgBoxData& box, const MsgBoxButtonData& button, int width) {
    const int y = (int)button.y;
    int textX = 10;
    // An image number that no longer names an image is treated like no image, and the text then
    // starts at 10. The measuring code makes the same test, which keeps the wrap width equal in
    // both places.
    if (button.image != 0 && gui::IsImage((int)button.image)) {
        textX = gui::ImageWidth((int)button.image) + 20;
        gui::DrawAlphaImage((int)button.image, 10, y + 5);
    }
    int captionHeight = 0;
    if (!button.caption.empty()) {
        gui::DrawingFont((int)box.captionFont);
        DrawLine(textX, y + 5, button.caption);
        captionHeight = gui::TextHeight(button.caption);
    }
    if (!button.description.empty()) {
        gui::DrawingFont((int)box.descriptionFont);
        MsgBoxWrapResult wrapped;
        // Must use the same width as the measuring pass; a different one could give more lines
        // than the stored button height has room for.
        MsgBox_WrapText(button.description, width - textX - 5, wrapped);
        const int lineHeight = gui::TextHeight("Ag");
        int lineY = y + captionHeight + 5;
        for (const std::string& line : wrapped.lines) {
            DrawLine(textX, lineY, line);
            lineY += lineHeight;
        }
    }
}

}  // namespace

// Greedy word wrap in the font currently selected for drawing, so the caller sets the font first.
// Lines are appended to the result, which is emptied only for blank text or a width below 1; pass
// a fresh one. Repeated spaces inside the text survive as empty words.
void MsgBox_WrapText(const std::string& text, int maxWidth, MsgBoxWrapResult& result) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos || maxWidth < 1) {
        result.lines.clear();
        result.count = 0;
        return;
    }
    const std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);

    auto emitLine = [&result](const std::string& line) {
        result.lines.push_back(line);
        result.count++;
    };
    std::string line;
    size_t start = 0;
    for (;;) {
        size_t space = trimmed.find(' ', start);
        const std::string word = trimmed.substr(start, space == std::string::npos ? std::string::npos : space - start);
        const std::string candidate = line + word + " ";
        if (gui::TextWidth(candidate) > maxWidth && !line.empty()) {
            emitLine(line);
            line = word + " ";
        } else {
            line = candidate;
            if (word.find('\r') != std::string::npos) {
                emitLine(line);
                line.clear();
            }
        }
        if (space == std::string::npos) break;
        start = space + 1;
    }
    if (!line.empty()) emitLine(line);
}

// Pass 1 lays the buttons out, writes y and height into them and returns the total content height.
// Any other pass paints the finished box from those stored values and returns 0, so pass 1 has to
// come first. 0 is also returned when no box is open or drawing cannot start.
int MsgBox_Draw(const std::string& title, const std::string& text, int width,
                std::vector<MsgBoxButtonData>& buttons, int pass) {
    if (gMsgBoxList.empty()) return 0;
    const MsgBoxData& box = gMsgBoxList.back();
    if (!gui::StartDrawing(gui::CanvasOutput((int)box.canvas))) return 0;

    GradientBox(0, 0, width, gui::OutputHeight(), box.backColor, box.gradientColor);
    gui::DrawingMode(gui::DM_TRANSPARENT);

    int y = 5;
    if (!text.empty()) {
        gui::DrawingFont((int)box.textFont);
        MsgBoxWrapResult wrapped;
        MsgBox_WrapText(text, width - 10, wrapped);
        for (const std::string& line : wrapped.lines) {
            DrawLine(5, y, line);
            y += gui::TextHeight(line);
        }
        y += 10;
    }

    if (pass == 1) {
        for (MsgBoxButtonData& button : buttons) {
            button.y = y;
            int textX = 10, imageHeight = 0;
            if (button.image != 0 && gui::IsImage((int)button.image)) {
                textX = gui::ImageWidth((int)button.image) + 20;
                imageHeight = gui::ImageHeight((int)button.image);
            }
            int h = 0;
            if (!button.caption.empty()) {
                gui::DrawingFont((int)box.captionFont);
                h = gui::TextHeight(button.caption) + 5;
            }
            if (!button.description.empty()) {
                gui::DrawingFont((int)box.descriptionFont);
                MsgBoxWrapResult wrapped;
                MsgBox_WrapText(button.description, width - textX - 5, wrapped);
                h += (int)wrapped.count * gui::TextHeight("Ag");
            }
            // Text and image compete for the height. A caption 16 high and two description lines
            // of 13 give 16 + 5 + 26 + 5 = 52; an image 48 high needs 58 and wins, which leaves 5
            // above and below it.
            h += 5;
            if (h < imageHeight + 10) h = imageHeight + 10;
            button.height = h;
            DrawButtonContent(box, button, width);
            y += h + 5;
        }
        y += 10;
        gui::StopDrawing();
        return y;
    }

    for (const MsgBoxButtonData& button : buttons) {
        int64_t top = gui::RGB(255, 255, 255), bottom = gui::RGB(214, 214, 214);
        if (button.state == 1) {
            top = gui::RGB(250, 250, 250);
            bottom = gui::RGB(144, 170, 202);
        } else if (button.state == 2) {
            top = gui::RGB(144, 170, 202);
            bottom = gui::RGB(100, 126, 168);
        }
        GradientBox(5, (int)button.y, width - 10, (int)button.height, top, bottom);
        gui::DrawingMode(gui::DM_OUTLINED);
        gui::Box(5, (int)button.y, width - 10, (int)button.height, gui::RGB(175, 175, 175));
        // The loop variable refers into the vector, so the address difference is the button's
        // index. A focus index of -1 matches no button.
        if (&button - buttons.data() == box.focusIndex)
            CanvasButton_DrawFocusFrame(7, (int)button.y + 2, width - 14, (int)button.height - 4);
        gui::DrawingMode(gui::DM_TRANSPARENT);
        DrawButtonContent(box, button, width);
    }
    gui::StopDrawing();
    return 0;
}

// Handles one canvas event and returns the index of the chosen button, or -1 to keep the box open.
// A button with a callback runs it and yields -1, so it does not end the box by itself.
int MsgBox_HitButton(std::vector<MsgBoxButtonData>& buttons) {
    if (gMsgBoxList.empty()) return -1;
    const int canvas = (int)gMsgBoxList.back().canvas;
    const int x = (int)gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_MOUSE_X);
    const int y = (int)gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_MOUSE_Y);
    const int w = gui::GadgetWidth(canvas);
    const int type = gui::EventType();

    int hit = -1;
    if (x >= 5 && x <= w - 5) {
        // Runs through to the end even after a hit, because the remaining buttons must lose their
        // old hover or pressed state too.
        for (size_t i = 0; i < buttons.size(); i++) {
            buttons[i].state = 0;
            if (hit < 0 && buttons[i].y <= y && y <= buttons[i].y + buttons[i].height) hit = (int)i;
        }
    } else {
        // Moving out past the side margins cancels a press, so a later release over the button no
        // longer counts as a click.
        gMsgBoxList.back().pressedIndex = -1;
    }
    if (hit >= 0) buttons[hit].state = hit == gMsgBoxList.back().pressedIndex ? 2 : 1;

    // A callback may open a box of its own; that one has ended when it returns.
    auto press = [&buttons](int index) {
        if (!buttons[index].callback) return index;
        buttons[index].callback();
        return -1;
    };
    int result = -1;
    if (type == gui::ET_LEFT_BUTTON_DOWN && hit >= 0) {
        buttons[hit].state = 2;
        // Stored before the callback runs, while the last list entry is still this box.
        gMsgBoxList.back().pressedIndex = hit;
        gMsgBoxList.back().focusIndex = hit;
        // The returned index is dropped on purpose: a button without callback is chosen on
        // release, not on press.
        press(hit);
    } else if (type == gui::ET_KEY_DOWN && !buttons.empty()) {
        const int count = (int)buttons.size();
        const int focus = (int)gMsgBoxList.back().focusIndex;
        const int key = (int)gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_KEY);
        const bool shift = gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_MODIFIERS) & gui::MOD_SHIFT;
        // Focus wraps at both ends: with three buttons, forward goes from 2 to 0 and backward from
        // 0 to 2. Tab with Shift fails this test and falls through to the backward branch.
        if ((key == gui::VK_TAB && !shift) || key == gui::VK_DOWN || key == gui::VK_RIGHT)
            gMsgBoxList.back().focusIndex = (focus + 1) % count;
        else if (key == gui::VK_TAB || key == gui::VK_UP || key == gui::VK_LEFT)
            gMsgBoxList.back().focusIndex = focus <= 0 ? count - 1 : focus - 1;
        else if ((key == gui::VK_SPACE || key == gui::VK_RETURN) && focus >= 0 && focus < count)
            result = press(focus);
    } else if (type == gui::ET_LEFT_BUTTON_UP && hit >= 0) {
        buttons[hit].state = 1;
        // The release must hit the same button as the press.
        if (hit == gMsgBoxList.back().pressedIndex && !buttons[hit].callback) result = hit;
        gMsgBoxList.back().pressedIndex = -1;
    }

    // Fetched only now, since a nested box opened by a callback may have made the list reallocate
    // and would leave an earlier reference dangling.
    const MsgBoxData& box = gMsgBoxList.back();
    MsgBox_Draw(box.title, box.text, (int)box.width, buttons, 2);
    return result;
}

int MsgBox_SetFont(const std::string& fontName, int size) {
    gMsgBoxFonts.isSet = 1;
    gMsgBoxFonts.text = gui::LoadFont(gui::ANY, fontName, size);
    gMsgBoxFonts.caption = gui::LoadFont(gui::ANY, fontName, size, gui::FONT_BOLD);
    gMsgBoxFonts.description = gui::LoadFont(gui::ANY, fontName, size - 1);
    return 0;
}

// Blocks until the box ends. Returns the index of the chosen button, or -1 if the loop ends
// without a choice. The caller's buttons are modified: layout and state are kept in them.
int MsgBox_Show(const std::string& title, const std::string& text, int width,
                std::vector<MsgBoxButtonData>& buttons) {
    MsgBoxData record;
    // Read before the new window opens, so it is the window that was active at the call.
    record.parentWindow = gui::GetActiveWindow();
    record.width = width;
    record.title = title;
    record.text = text;
    gMsgBoxList.push_back(record);
    // Nested boxes append to the list, so this box is reached by its index, never by a reference.
    const size_t index = gMsgBoxList.size() - 1;

    const unsigned flags = gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL | gui::WF_INVISIBLE |
                           gui::WF_SCREEN_CENTERED;
    const int window = gui::OpenWindow(gui::ANY, gui::IGNORE, gui::IGNORE, width, INITIAL_HEIGHT, title, flags,
                                       (int)record.parentWindow);
    const int canvas = gui::CanvasGadget(gui::ANY, 0, 0, width, INITIAL_HEIGHT, gui::CANVAS_KEYBOARD);
    gMsgBoxList[index].window = window;
    gMsgBoxList[index].canvas = canvas;
    gMsgBoxList[index].pressedIndex = -1;
    gMsgBoxList[index].focusIndex = buttons.empty() ? -1 : 0;
    gMsgBoxList[index].backColor = gui::RGB(255, 255, 255);
    gMsgBoxList[index].gradientColor = gui::RGB(245, 245, 255);

    // Decided once per box, so a callback that sets shared fonts while this box is open does not
    // change who frees the fonts loaded here.
    const bool ownFonts = gMsgBoxFonts.isSet == 0;
    if (ownFonts) {
        gMsgBoxList[index].textFont = gui::LoadFont(gui::ANY, "Verdana", 10);
        gMsgBoxList[index].captionFont = gui::LoadFont(gui::ANY, "Verdana", 10, gui::FONT_BOLD);
        gMsgBoxList[index].descriptionFont = gui::LoadFont(gui::ANY, "Verdana", 8);
    } else {
        gMsgBoxList[index].textFont = gMsgBoxFonts.text;
        gMsgBoxList[index].captionFont = gMsgBoxFonts.caption;
        gMsgBoxList[index].descriptionFont = gMsgBoxFonts.description;
    }

    const int windowY = gui::WindowY(window);
    const int height = MsgBox_Draw(title, text, width, buttons, 1);
    gMsgBoxList[index].height = height;
    // Keeps the window's vertical centre: for a content height of 120 it moves down by (200 - 120)
    // / 2 = 40, for 300 it moves up by 50.
    gui::ResizeWindow(window, gui::IGNORE, windowY + (INITIAL_HEIGHT - height) / 2, gui::IGNORE, height);
    gui::ResizeGadget(canvas, gui::IGNORE, gui::IGNORE, gui::IGNORE, height);
    // The first pass painted no button frames and filled only the provisional height; this one
    // covers the final canvas before the window becomes visible.
    MsgBox_Draw(title, text, width, buttons, 2);

    gui::HideWindow(window, false);
    gui::SetActiveGadget(canvas);

    // Input to other windows is dropped while the box is open; their timer and posted events wait
    // for their own loop instead of being lost.
    int result = -1;
    gui::RunModalWindow(window, [&](int event) {
        gMsgBoxList[index].lastEvent = event;
        if (gui::EventGadget() != canvas) return true;
        const int hit = MsgBox_HitButton(buttons);
        if (hit < 0) return true;
        result = hit;
        // The hit test has already repainted the chosen button, so the pause lets its state be
        // seen before the window closes.
        clk::Delay(125);
        return false;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    gMsgBoxList[index].closeFlag = 1;

    gui::CloseWindow(window);
    if (ownFonts) {
        gui::FreeFont((int)gMsgBoxList[index].textFont);
        gui::FreeFont((int)gMsgBoxList[index].captionFont);
        gui::FreeFont((int)gMsgBoxList[index].descriptionFont);
    }
    // Comes last because the window and font numbers are read from this entry. Nested boxes have
    // removed theirs by now, which makes the box below current again.
    gMsgBoxList.erase(gMsgBoxList.begin() + (std::ptrdiff_t)index);
    gui::FlushWindowEvents();
    return result;
}
