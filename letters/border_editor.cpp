/*
 * Draws a table cell with four dashed sides on a canvas and lets the user choose a border for them
 * from a popup menu. Drawing also stores the click zones in gWordTable.CellClicked, so
 * WordTable_DrawBorderEditor has to run before a click can hit anything. WordTable_OnBorderClick
 * turns the mouse position into a selection and opens the menu; WordTable_OnBorderMenu then runs
 * the chosen item, which writes to the cell's BorderData, and draws again.
 */
#include "letters/border_editor.h"

#include <string>
#include <vector>

#include "core/numbers/gadgets_designer.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "letters/letters.h"
#include "letters/popups.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"

namespace {

// All four edges belong to the zone: 48 to 52 covers five pixels.
bool Holds(const WordTableRect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// Word-wrapped text within width x height from (x, y); lines that would pass the height are left out.
void DrawParagraph(double x, double y, double width, double height, const std::string& text) {
    // Only the space separates words, and several in a row count as one; a line break would stay
    // inside its word.
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    // Measured with the current font, so the caller has to set the font first.
    const double lineHeight = gui::VectorTextHeight("Ag");
    std::string line;
    double lineY = y;
    auto flush = [&] {
        // A line that does not fit leaves lineY where it is, so the ones after it are dropped as
        // well. With y 10, height 90 and a line height of 15, six lines fit: the sixth starts at
        // 85 and ends exactly at 100.
        if (line.empty() || lineY + lineHeight > y + height) return;
        gui::MovePathCursorForText(x, lineY);
        gui::DrawVectorText(line);
        lineY += lineHeight;
    };
    for (const std::string& w : words) {
        const std::string candidate = line.empty() ? w : line + " " + w;
        // The test for an empty line lets a word wider than the width stand alone on its line
        // instead of flushing nothing before it.
        if (!line.empty() && gui::VectorTextWidth(candidate) > width) {
            flush();
            line = w;
        } else {
            line = candidate;
        }
    }
    // The last line is still waiting here, as the loop flushes only when a further word overflows.
    flush();
}

// Only adds to the path; the caller strokes it. Lines must be horizontal or vertical and run right
// or down, since a negative length adds nothing. A length of 50 gives five dashes, starting at 0,
// 10, 20, 30 and 40.
void DashedLine(double x1, double y1, double x2, double y2) {
    constexpr double kDash = 5;
    const bool horizontal = y1 == y2;
    const double length = horizontal ? x2 - x1 : y2 - y1;
    for (double at = 0; at < length; at += 2 * kDash) {
        // Cuts the last dash at the end of the line: with length 52 the sixth runs from 50 to 52.
        const double end = at + kDash < length ? at + kDash : length;
        if (horizontal) {
            gui::MovePathCursor(x1 + at, y1);
            gui::AddPathLine(x1 + end, y1);
        } else {
            gui::MovePathCursor(x1, y1 + at);
            gui::AddPathLine(x1, y1 + end);
        }
    }
}

// A reference into the global state, so an assignment changes the clicked cell at once.
WordTableCellBorder& CellBorder() { return gWordTable.CellClicked.BorderData; }

// The side must be 0 to 3, left, top, right, bottom; it is not checked. currentSelection counts
// the same order from 1, with 0 for none.
int64_t& BorderSide(int64_t side) {
    WordTableCellBorder& border = CellBorder();
    int64_t* sides[] = {&border.left, &border.top, &border.right, &border.bottom};
    return *sides[side];
}

// The popup passes two values and only the second, the side, matters here. The other three sides
// keep their setting.
void SingleSide(int64_t, int64_t side) { BorderSide(side) = 1; }
void DoubleSide(int64_t, int64_t side) { BorderSide(side) = 7; }

}  // namespace

int WordTable_DrawBorderEditor() {
    if (!gui::IsGadget(GAD_BORDER_CANVAS) || !gui::StartDrawing(gui::CanvasOutput(GAD_BORDER_CANVAS))) return 0;
    const int w = gui::OutputWidth();
    gui::ResetPath();
    gui::VectorSourceColor(gui::RGBA(255, 255, 255, 255));
    // The white box covers the whole canvas and so removes the previous drawing.
    gui::AddPathBox(0, 0, w, gui::OutputHeight());
    gui::FillPath();

    gui::VectorFont(FONT_8, 12);
    gui::VectorSourceColor(gui::RGBA(0, 0, 0, 255));
    DrawParagraph(10, 10, w - 20, 90,
                  "Hier können Sie den Rahmen für die gewählte Zelle einstellen. Klicken Sie dazu einfach auf den "
                  "gewünschten Rahmenbereich und treffen Sie Ihre Auswahl.");

    gui::VectorSourceColor(gui::RGBA(0, 0, 0, 100));
    // The right edge follows the canvas width: with w = 400 it lies at 350.
    const double left = 50, top = 130, right = 50 + (w - 100), bottom = 180;
    DashedLine(left, top, right, top);
    DashedLine(right, top, right, bottom);
    DashedLine(left, bottom, right, bottom);
    DashedLine(left, top, left, bottom);
    gui::StrokePath(2);

    // Each zone reaches two pixels to both sides of its dashed line; with w = 400 RIGHT spans 348
    // to 352. They repeat the coordinates above as numbers, so moving the frame means changing
    // both.
    WordTableClickBorder& clicked = gWordTable.CellClicked;
    clicked.LEFT = {48, 130, 52, 180};
    clicked.TOP = {50, 128, w - 50, 132};
    clicked.RIGHT = {w - 52, 130, w - 48, 180};
    clicked.BOTTOM = {50, 178, w - 50, 182};

    gui::VectorFont(FONT_8, 18);
    gui::VectorSourceColor(gui::RGBA(0, 0, 0, 175));
    gui::MovePathCursorForText(96, 150);
    gui::DrawVectorText("Zelleninhalt");
    gui::StopDrawing();
    return 0;
}

int WordTable_OnBorderClick(int eventType) {
    if (eventType != gui::ET_LEFT_CLICK) return 0;
    const int x = static_cast<int>(gui::GetGadgetAttribute(GAD_BORDER_CANVAS, gui::ATTR_CANVAS_MOUSE_X));
    const int y = static_cast<int>(gui::GetGadgetAttribute(GAD_BORDER_CANVAS, gui::ATTR_CANVAS_MOUSE_Y));
    WordTableClickBorder& clicked = gWordTable.CellClicked;
    // Cleared first, so a click beside the frame leaves 0: no menu opens and
    // WordTable_OnBorderMenu does nothing.
    clicked.currentSelection = 0;
    // The zones overlap at the corners and the last hit wins: (50, 130) lies in LEFT and TOP and
    // gives 2.
    if (Holds(clicked.LEFT, x, y)) clicked.currentSelection = 1;
    if (Holds(clicked.TOP, x, y)) clicked.currentSelection = 2;
    if (Holds(clicked.RIGHT, x, y)) clicked.currentSelection = 3;
    if (Holds(clicked.BOTTOM, x, y)) clicked.currentSelection = 4;
    if (clicked.currentSelection != 0) gui::DisplayPopupMenu(POPUP_TABLE_FRAMES, WIN_TABLE_BORDER);
    return 0;
}

int WordTable_OnBorderMenu(int item) {
    if (gWordTable.CellClicked.currentSelection == 0) return 0;
    // The side written comes from the item's own data; currentSelection only decides whether the
    // menu counts at all. The canvas is drawn again only when RunPopupAction reports success.
    if (RunPopupAction(TableFramesPopup(), item, 0)) WordTable_DrawBorderEditor();
    return 0;
}

// The table is built at the first call and lives until the program ends, so the reference may be
// kept. "kein Rahmen" resets the whole border, while the other items change one side.
const PopupTable& TableFramesPopup() {
    // The data of a side's item: the side, 0 left to 3 bottom.
    static const PopupTable table{POPUP_TABLE_FRAMES,
                                  {
                                      PopupItem(MENU_RAHMEN_KEIN, "kein Rahmen", [](int64_t, int64_t) { CellBorder() = WordTableCellBorder{}; }),
                                      PopupSeparator(),
                                      PopupItem(MENU_RAHMEN_EINFACH_LINKS, "Einfacher Rahmen - Links", SingleSide, false, 0, 0),
                                      PopupItem(MENU_RAHMEN_EINFACH_OBEN, "Einfacher Rahmen - Oben", SingleSide, false, 0, 1),
                                      PopupItem(MENU_RAHMEN_EINFACH_RECHTS, "Einfacher Rahmen - Rechts", SingleSide, false, 0, 2),
                                      PopupItem(MENU_RAHMEN_EINFACH_UNTEN, "Einfacher Rahmen - Unten", SingleSide, false, 0, 3),
                                      PopupSeparator(),
                                      PopupItem(MENU_RAHMEN_DOPPELT_LINKS, "Doppelter Rahmen - Links", DoubleSide, false, 0, 0),
                                      PopupItem(MENU_RAHMEN_DOPPELT_OBEN, "Doppelter Rahmen - Oben", DoubleSide, false, 0, 1),
                                      PopupItem(MENU_RAHMEN_DOPPELT_RECHTS, "Doppelter Rahmen - Rechts", DoubleSide, false, 0, 2),
                                      PopupItem(MENU_RAHMEN_DOPPELT_UNTEN, "Doppelter Rahmen - Unten", DoubleSide, false, 0, 3),
                                  }};
    return table;
}
