// Gadgets: numbered controls created into the current gadget list (gui_core.h), with the operations
// that the windows of the program use. A gadget number is global, not per window. Every function
// reports an unknown number or an operation the gadget kind lacks through ReportMisuse and returns
// its neutral value.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui {

enum GadgetKind : int {
    GK_NONE = 0, GK_LIST_ICON, GK_LIST_VIEW, GK_TREE, GK_COMBO_BOX, GK_STRING, GK_EDITOR,
    GK_BUTTON, GK_BUTTON_IMAGE, GK_CHECK_BOX, GK_TEXT, GK_HYPERLINK, GK_IMAGE, GK_CONTAINER,
    GK_PANEL, GK_SPLITTER, GK_SCROLL_BAR, GK_SCROLL_AREA, GK_DATE, GK_SPIN, GK_HTML, GK_CANVAS,
};

// ---------------------------------------------------------------- creation flags
enum ListIconFlags : unsigned {
    LI_GRID_LINES = 1u << 0,
    LI_FULL_ROW_SELECT = 1u << 1,
    LI_ALWAYS_SHOW_SELECTION = 1u << 2,
    LI_CHECKBOXES = 1u << 3,
    LI_MULTISELECT = 1u << 4,
    LI_NO_HEADERS = 1u << 5,
    LI_HEADER_DRAG_DROP = 1u << 6,
};
enum TreeFlags : unsigned {
    TREE_ALWAYS_SHOW_SELECTION = 1u << 0,
    TREE_NO_LINES = 1u << 1,
    TREE_NO_BUTTONS = 1u << 2,
    TREE_CHECKBOXES = 1u << 3,
};
enum ComboFlags : unsigned { COMBO_EDITABLE = 1u << 0, COMBO_IMAGE = 1u << 1 };
enum StringFlags : unsigned {
    STR_PASSWORD = 1u << 0, STR_READONLY = 1u << 1, STR_NUMERIC = 1u << 2, STR_BORDERLESS = 1u << 3,
    STR_UPPERCASE = 1u << 4, STR_LOWERCASE = 1u << 5,
};
enum EditorFlags : unsigned { ED_READONLY = 1u << 0, ED_WORDWRAP = 1u << 1 };
// Every push button takes the focus by Tab and is pressed by Space or Return while it has it.
// BTN_DEFAULT: the window's default button, pressed by a Return that no gadget of the window takes.
enum ButtonFlags : unsigned { BTN_TOGGLE = 1u << 0, BTN_DEFAULT = 1u << 1, BTN_LEFT = 1u << 2, BTN_RIGHT = 1u << 3 };
enum CheckBoxFlags : unsigned { CB_THREE_STATE = 1u << 0, CB_RIGHT = 1u << 1, CB_CENTER = 1u << 2 };
enum TextFlags : unsigned { TXT_CENTER = 1u << 0, TXT_RIGHT = 1u << 1, TXT_BORDER = 1u << 2 };
enum HyperLinkFlags : unsigned { HL_UNDERLINE = 1u << 0 };
// IMGG_BUTTON: an image the user presses (a flag to click): Tab reaches it, Space and Return press it.
enum ImageGadgetFlags : unsigned { IMGG_BORDER = 1u << 0, IMGG_BUTTON = 1u << 1 };
enum ContainerFlags : unsigned {
    CONT_BORDERLESS = 0, CONT_FLAT = 1u << 0, CONT_RAISED = 1u << 1, CONT_SINGLE = 1u << 2, CONT_DOUBLE = 1u << 3,
};
enum SplitterFlags : unsigned {
    SPLIT_VERTICAL = 1u << 0,      // the two gadgets side by side, the bar is vertical
    SPLIT_SEPARATOR = 1u << 1,     // a separator line on the bar
    SPLIT_FIRST_FIXED = 1u << 2,
    SPLIT_SECOND_FIXED = 1u << 3,
};
enum ScrollBarFlags : unsigned { SB_VERTICAL = 1u << 0 };
enum ScrollAreaFlags : unsigned { SA_BORDERLESS = 1u << 0, SA_FLAT = 1u << 1 };
enum DateFlags : unsigned { DATE_UPDOWN = 1u << 0, DATE_CHECKBOX = 1u << 1 };
enum SpinFlags : unsigned { SPIN_NUMERIC = 1u << 0, SPIN_READONLY = 1u << 1 };
enum CanvasFlags : unsigned {
    CANVAS_KEYBOARD = 1u << 0,     // takes the keyboard focus on a click and reports keys (Control+Tab
                                   // and Escape aside, see ATTR_CANVAS_KEEP_ESCAPE)
    CANVAS_BORDER = 1u << 1,
    CANVAS_CLIP_MOUSE = 1u << 2,   // keeps the mouse while a button is held
    CANVAS_CONTAINER = 1u << 3,    // can hold child gadgets (OpenGadgetList)
    // A stop of the window's Tab order that reports keys, as a button: Tab and Shift+Tab move the
    // focus on, and a click leaves the focus where it is.
    CANVAS_TAB_STOP = 1u << 4,
};

// ---------------------------------------------------------------- creation
// Each returns the gadget number (the fresh one for ANY), 0 on failure. A number in use is freed first.
int ListIconGadget(int number, int x, int y, int width, int height, const std::string& firstTitle,
                   int firstWidth, unsigned flags = 0);
int ListViewGadget(int number, int x, int y, int width, int height, unsigned flags = 0);
int TreeGadget(int number, int x, int y, int width, int height, unsigned flags = 0);
int ComboBoxGadget(int number, int x, int y, int width, int height, unsigned flags = 0);
int StringGadget(int number, int x, int y, int width, int height, const std::string& text, unsigned flags = 0);
int EditorGadget(int number, int x, int y, int width, int height, unsigned flags = 0);
int ButtonGadget(int number, int x, int y, int width, int height, const std::string& text, unsigned flags = 0);
int ButtonImageGadget(int number, int x, int y, int width, int height, int image, unsigned flags = 0);
int CheckBoxGadget(int number, int x, int y, int width, int height, const std::string& text, unsigned flags = 0);
int TextGadget(int number, int x, int y, int width, int height, const std::string& text, unsigned flags = 0);
int HyperLinkGadget(int number, int x, int y, int width, int height, const std::string& text,
                    int64_t hoverColour, unsigned flags = 0);
int ImageGadget(int number, int x, int y, int width, int height, int image, unsigned flags = 0);
int ContainerGadget(int number, int x, int y, int width, int height, unsigned flags = 0);
int PanelGadget(int number, int x, int y, int width, int height);
int SplitterGadget(int number, int x, int y, int width, int height, int gadget1, int gadget2, unsigned flags = 0);
int ScrollBarGadget(int number, int x, int y, int width, int height, int minimum, int maximum,
                    int pageLength, unsigned flags = 0);
int ScrollAreaGadget(int number, int x, int y, int width, int height, int innerWidth, int innerHeight,
                     int scrollStep = 10, unsigned flags = 0);
// mask: "%dd.%mm.%yyyy" and the other tokens of clk::FormatDate; date in clk seconds (0 = today).
int DateGadget(int number, int x, int y, int width, int height, const std::string& mask, int64_t date,
               unsigned flags = 0);
// A date gadget whose text is no date (an empty one too): that text, else nullopt. Its date then stays
// the last one taken, which no save may store in place of what the user sees.
std::optional<std::string> RefusedDateText(int number);
// Each save asks this of every date gadget it reads before anything else: true, after a message naming
// the field and with the focus put there, when the field's text is refused.
bool RefuseTypedDate(int number, const std::string& fieldLabel);
int SpinGadget(int number, int x, int y, int width, int height, int minimum, int maximum, unsigned flags = 0);
// Shows received mail in a browser engine closed to the world: no script, no plug-in, no window, no
// navigation, and no request leaves it except for the parts the text was given with
// (SetHtmlGadgetContent). A clicked link posts ET_CHANGE, and GetGadgetItemText(g, 0) gives its URL;
// the program decides what to open. SetGadgetText shows a text without parts.
int HtmlGadget(int number, int x, int y, int width, int height, const std::string& html = "");
// A part that a mail carries itself (multipart/related), shown where its HTML says "cid:<contentId>".
struct HtmlPart {
    std::string contentId;   // without the angle brackets
    std::string mimeType;
    std::string bytes;
};
// Shows the HTML with these parts; every other request stays refused.
void SetHtmlGadgetContent(int number, const std::string& html, std::vector<HtmlPart> parts);
int CanvasGadget(int number, int x, int y, int width, int height, unsigned flags = 0);

// ---------------------------------------------------------------- every gadget
bool IsGadget(int number);
void FreeGadget(int number);
int GadgetKindOf(int number);          // GK_NONE for an unknown number (not reported)
int GadgetWindow(int number);          // the window holding the gadget, -1 when unknown
void ResizeGadget(int number, int x, int y, int width, int height);   // IGNORE keeps a value
int GadgetX(int number);
int GadgetY(int number);
int GadgetWidth(int number);
int GadgetHeight(int number);
// The gadget's top left corner on the screen (popups placed at a gadget).
int GadgetScreenX(int number);
int GadgetScreenY(int number);
void HideGadget(int number, bool hide);
bool IsGadgetHidden(int number);
// Whether the current event is the user's input to a gadget that is no longer shown in its window
// (its page or tab was left while the input waited in the queue): the user gave it to what he saw
// then, so it acts on nothing now.
bool IsInputToHiddenGadget();
// Redraw off: the gadget is not drawn until redraw is switched on again. A list icon then takes rows,
// texts and colours without telling its view and shows them all at once when redraw comes back on;
// meanwhile it keeps one selected row (SetGadgetState) and shows it then. Use it around long fills.
void SetGadgetRedraw(int number, bool redraw);
void DisableGadget(int number, bool disable);
bool IsGadgetDisabled(int number);
void SetActiveGadget(int number);      // keyboard focus
int GetActiveGadget();                 // gadget with the focus, -1 when none
void SetGadgetText(int number, const std::string& text);
std::string GetGadgetText(int number);
// State: the selected row/item (-1 none) of lists, trees, combos and panels; 0/1/2 of check boxes
// and toggle buttons; the value of spins, scroll bars and splitters; the date of date gadgets.
void SetGadgetState(int number, int64_t state);
int64_t GetGadgetState(int number);
void SetGadgetData(int number, int64_t value);
int64_t GetGadgetData(int number);
void GadgetToolTip(int number, const std::string& text);
std::string GetGadgetToolTip(int number);
constexpr int DEFAULT_FONT_GADGET = -2;   // SetGadgetFont on this sets the default of new gadgets
void SetGadgetFont(int number, int font);

enum ColorType : int { COLOR_FRONT = 1, COLOR_BACK = 2, COLOR_LINE = 3, COLOR_TITLE_FRONT = 4, COLOR_TITLE_BACK = 5 };
constexpr int64_t NO_COLOR = -1;
void SetGadgetColor(int number, int colorType, int64_t colour);   // NO_COLOR restores the default
int64_t GetGadgetColor(int number, int colorType);

enum GadgetAttribute : int {
    ATTR_CANVAS_MOUSE_X = 1, ATTR_CANVAS_MOUSE_Y, ATTR_CANVAS_BUTTONS, ATTR_CANVAS_WHEEL_DELTA,
    ATTR_CANVAS_KEY, ATTR_CANVAS_MODIFIERS, ATTR_CANVAS_INPUT, ATTR_CANVAS_CURSOR,
    ATTR_SCROLL_MIN, ATTR_SCROLL_MAX, ATTR_SCROLL_PAGE,
    ATTR_SPIN_MIN, ATTR_SPIN_MAX,
    ATTR_SPLITTER_FIRST_MIN, ATTR_SPLITTER_SECOND_MIN,
    ATTR_SCROLL_AREA_INNER_WIDTH, ATTR_SCROLL_AREA_INNER_HEIGHT, ATTR_SCROLL_AREA_X, ATTR_SCROLL_AREA_Y,
    ATTR_STRING_MAX_LENGTH,
    ATTR_LIST_COLUMN_COUNT,
    ATTR_HYPERLINK_HOVER_COLOR,
    // String gadgets: the caret position in characters. Setting it drops the selection; -1 or a
    // value past the end puts the caret at the end.
    ATTR_STRING_CARET,
    // Canvases that take keys: 1 while the canvas wants Escape for itself (a popup of its own is
    // open). Otherwise Escape is not reported and goes on to the window, as from any other control.
    ATTR_CANVAS_KEEP_ESCAPE,
    // Canvases that are Tab stops and take keys (CANVAS_TAB_STOP | CANVAS_KEYBOARD): the Tab keys the
    // canvas takes for a stop of its own inside it (CanvasKeepTab bits), reported as keys; the others
    // move the focus on. A canvas's ET_FOCUS tells by EventData() how the focus came (FocusCame).
    ATTR_CANVAS_KEEP_TAB,
};
enum CanvasKeepTab : int { KEEP_TAB_FORWARD = 1, KEEP_TAB_BACKWARD = 2 };
enum FocusCame : int { FOCUS_OTHERWISE = 0, FOCUS_BY_TAB = 1, FOCUS_BY_BACKTAB = 2 };
// Canvas cursors (ATTR_CANVAS_CURSOR).
enum CanvasCursor : int {
    CURSOR_DEFAULT = 0, CURSOR_CROSS, CURSOR_IBEAM, CURSOR_HAND, CURSOR_BUSY, CURSOR_DENIED,
    CURSOR_ARROWS, CURSOR_LEFT_RIGHT, CURSOR_UP_DOWN, CURSOR_INVISIBLE,
};
void SetGadgetAttribute(int number, int attribute, int64_t value);
int64_t GetGadgetAttribute(int number, int attribute);

// ---------------------------------------------------------------- items
// Trees take the sublevel in flags. Panels take tabs. Positions count from 0; -1 appends. A list
// icon row added so has only its first cell; AddGadgetRow gives it all.
int AddGadgetItem(int number, int position, const std::string& text, int image = 0, int flags = 0);
// A list icon row: one text per column, column 0 first; cells beyond the last column are dropped.
// Any text fits a cell: its own line breaks show as blanks, and GetGadgetItemText gives it back as
// it was given.
using ListCells = std::vector<std::string>;
int AddGadgetRow(int number, int position, const ListCells& cells, int image = 0);
void RemoveGadgetItem(int number, int item);
void ClearGadgetItems(int number);
int CountGadgetItems(int number);
// On a string gadget, item -1 is the placeholder text shown while the field is empty.
void SetGadgetItemText(int number, int item, const std::string& text, int column = 0);
std::string GetGadgetItemText(int number, int item, int column = 0);
void SetGadgetItemData(int number, int item, int64_t value);
int64_t GetGadgetItemData(int number, int item);
void SetGadgetItemImage(int number, int item, int image);
// The image number the item shows (list icons and combos), 0 when none.
int GetGadgetItemImage(int number, int item);
enum ItemState : int { ITEM_SELECTED = 1, ITEM_CHECKED = 2, ITEM_INBETWEEN = 4, ITEM_EXPANDED = 8, ITEM_COLLAPSED = 16 };
void SetGadgetItemState(int number, int item, int state);
int GetGadgetItemState(int number, int item);
// column -1: the whole row.
void SetGadgetItemColor(int number, int item, int colorType, int64_t colour, int column = -1);
int64_t GetGadgetItemColor(int number, int item, int colorType, int column = -1);
enum ItemAttribute : int { ITEM_ATTR_COLUMN_WIDTH = 1, ITEM_ATTR_SUBLEVEL = 2 };
void SetGadgetItemAttribute(int number, int item, int attribute, int64_t value, int column = 0);
int64_t GetGadgetItemAttribute(int number, int item, int attribute, int column = 0);

// Keys on lists (list icons, list views, trees): the arrow keys move from the row that shows
// selected, and Down or Up in a list with none selects its first row. Return on a selected row
// reports a double click on it (ET_LEFT_DOUBLE_CLICK), as rows open by one; a list whose window does
// nothing on a double click, or something Return must not do (a double click that works on the cell
// under the mouse), passes Return on to its window instead: to its default button, if it has one.
void PassListReturnToWindow(int number, bool pass = true);

// ---------------------------------------------------------------- list icon rows on demand
// A list icon can take its rows from the program instead of copies of them: it knows how many there
// are and asks for a row when it draws it or an item call reads it, so a long list is filled at once.
// A call that changes a row, adds or removes one, or changes the columns first copies every row in;
// the list then holds its rows as usual. ClearGadgetItems and AddGadgetItem work as before.
struct ListRowContent {
    ListCells cells;   // as AddGadgetRow takes them
    int image = 0;
    int64_t front = NO_COLOR, back = NO_COLOR;   // the row's colours; NO_COLOR: the list's own
};
struct ListRowSource {
    std::function<int64_t(int row)> data;                          // the row's item data
    std::function<void(int row, ListRowContent& content)> content;   // called with content cleared
};
// Shows rows 0 .. rows-1 from the source in place of the list's rows; the selection is dropped. The
// source is called while the list draws or answers, so it must not call the list's own functions.
void SetGadgetRowSource(int number, int rows, ListRowSource source);

// ---------------------------------------------------------------- list icon columns
void AddGadgetColumn(int number, int position, const std::string& title, int width);
void RemoveGadgetColumn(int number, int column);
int CountGadgetColumns(int number);
void SetColumnTitle(int number, int column, const std::string& title);
std::string GetColumnTitle(int number, int column);
void SetColumnWidth(int number, int column, int width);
int GetColumnWidth(int number, int column);
enum ColumnAlign : int { ALIGN_LEFT = 1, ALIGN_RIGHT = 2, ALIGN_CENTER = 3 };
void SetColumnAlign(int number, int column, int align);
int GetColumnAlign(int number, int column);
// The row and column at a point in the gadget's coordinates; false when none.
bool ListIconCellAt(int number, int x, int y, int& row, int& column);
// The row and column under the mouse pointer; false when none.
bool ListIconCellUnderCursor(int number, int& row, int& column);

// ---------------------------------------------------------------- drag and drop
// Drops arrive as EVENT_DROP for the gadget (or window) with the format, action, files or private
// type, and the drop point.
void EnableGadgetDrop(int number, int format, int actions, int privateType = 0);
void EnableWindowDrop(int window, int format, int actions, int privateType = 0);
// Start a drag from the gadget of the current event (call it on ET_DRAG_START). They return the
// action the target took (DRAG_NONE when dropped nowhere).
int DragFiles(const std::string& files, int actions);
int DragText(const std::string& text, int actions);
int DragPrivate(int privateType, int actions);

}  // namespace gui
