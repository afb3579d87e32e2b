// MySimpleSidebar: a vertical menu of text rows on a canvas at the left edge of a window. The
// selected row carries an accent bar, the row under the mouse is highlighted, and a click on a row
// (or Up and Down while Tab has brought the focus to it) posts the sidebar's event number to its
// window with the row's item ID as the object, so the window's loop can switch its page. Records are kept in gSidebarList and found by the canvas
// number; an operation on a number without a record does nothing and returns 0. User-interface
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SidebarItemData {
    int64_t itemID = 0;
    std::string text;
    int64_t selected = 0;
    int64_t hover = 0;
    int64_t textHeight = 0;   // measured at the row's first drawing; 0 = not yet
    // Canvas Y of the row's upper edge and of the edge just below it, as of the last drawing
    // (0 until the first); left and right stay 0.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct SidebarData {
    int64_t gadget = 0;
    int64_t width = 0;
    int64_t height = 0;        // inner height of the window at creation
    int64_t window = -1;       // receives the posted events
    int64_t eventNumber = 0;
    int64_t backColor = 0;
    int64_t rowHeight = 0;
    int64_t hoverColor = 0;
    int64_t selectedColor = 0;
    int64_t accentColor = 0;
    int64_t textColor = 0;
    int64_t font = 0;          // 0: the default gadget font
    std::vector<SidebarItemData> items;
    int64_t suspended = 0;     // 1: every drawing is skipped
    int64_t focused = 0;       // 1 while the canvas has the keyboard focus (Tab reaches it)
};

extern std::vector<SidebarData> gSidebarList;

// gadget -1 asks for a new number. The canvas fills the window's inner height at (0, 0). Nothing is
// drawn until an operation redraws. Returns the gadget number.
int Sidebar_Create(int gadget, int width, int eventNumber);
int Sidebar_AddItem(int gadget, int itemID, const std::string& text);   // 1
// Selects every row with that ID and unselects the others; posts nothing. Returns 0.
int Sidebar_SelectItem(int gadget, int itemID);
int Sidebar_SetAccentColor(int gadget, int64_t colour);   // 1
int Sidebar_SetRowHeight(int gadget, int height);          // 1
// While suspend is 1 nothing is drawn; suspend 0 with redrawNow 1 redraws at once. Returns 1.
int Sidebar_SetRedraw(int gadget, int suspend, int redrawNow);
// Removes every record with that number; the canvas stays with its window. Returns 0.
int Sidebar_Free(int gadget);
SidebarData* Sidebar_Find(int gadget);   // the last record with that number, nullptr when none
int Sidebar_Draw(int gadget);            // 0
void Sidebar_OnEvent();
