// MyBlockToolbar: a horizontal bar of items (image and text) drawn on a canvas gadget. A click on an
// item (or Left and Right while Tab has brought the focus to the bar) selects it and posts a gadget
// event whose gadget number is the item's ID to the toolbar's window, so the window's loop treats the
// item like a gadget of its own. Module bars and tab bars.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BlockToolbarItemData {
    int64_t itemID = 0;
    std::string text;
    int64_t hidden = 0;
    int64_t label = 0;
    int64_t selected = 0;
    int64_t hover = 0;
    int64_t image = 0;   // image number drawn before the text; 0 = none
    int64_t xFrom = 0;   // left edge, as of the last drawing
    int64_t xTo = 0;     // separator after the item, as of the last drawing
};

struct BlockToolbarData {
    int64_t gadget = 0;
    int64_t window = -1;   // the item events are posted for this window
    int64_t x = 0, y = 0, width = 0, height = 0;
    int64_t font = 0;   // 0: the default gadget font
    int64_t textColor = 0;
    int64_t backColor = 0;
    int64_t gradientColor = 0;
    int64_t topLineColor = 0;
    int64_t bottomLineColor = 0;
    int64_t separatorColor = 0;
    int64_t selectedColor = 0;
    int64_t hoverColor = 0;
    int64_t labelBackColor = 0;
    int64_t labelTextColor = 0;
    int64_t spacing = 0;
    int64_t notchX = -1;
    int64_t contentEnd = 0;
    int64_t scrollOffset = 0;   // 0 or negative
    int64_t leftArrowShown = 0;
    int64_t leftArrowX1 = 0, leftArrowY1 = 0, leftArrowX2 = 0, leftArrowY2 = 0;
    int64_t rightArrowShown = 0;
    int64_t rightArrowX1 = 0, rightArrowY1 = 0, rightArrowX2 = 0, rightArrowY2 = 0;
    std::vector<BlockToolbarItemData> items;
    int64_t focused = 0;   // 1 while the canvas has the keyboard focus (Tab reaches it)
};

// One element of BlockToolbar_GetItems.
struct BlockToolbarItemInfo {
    int64_t itemID = 0;
    std::string text;
    int64_t hidden = 0;
};

extern std::vector<BlockToolbarData> gBlockToolbarList;

constexpr int BLOCKTOOLBAR_FIRST_RANDOM_ID = 50000;
constexpr int BLOCKTOOLBAR_LAST_RANDOM_ID = 60000;
constexpr int BLOCKTOOLBAR_SCROLL_STEP = 24;

// Creates the canvas (gadget -1: a new number) and the record; returns the gadget number.
int BlockToolbar_Create(int gadget, int x, int y, int width, int height);
// itemID -1 draws a new random ID. Returns the item ID, 0 when the toolbar does not exist.
int BlockToolbar_AddItem(int gadget, int itemID, const std::string& text, int image);
int BlockToolbar_NewItemID();
int BlockToolbar_SelectItem(int gadget, int itemID);   // posts no event
int BlockToolbar_HideItem(int gadget, int itemID, int hidden);
int BlockToolbar_SetItemLabel(int gadget, int itemID, int isLabel);
int BlockToolbar_SetItemImage(int gadget, int itemID, int image);
// Position counts from 1: the item goes immediately before the item that stood there.
int BlockToolbar_MoveItem(int gadget, int itemID, int position);
int BlockToolbar_RemoveItem(int gadget, int itemID);
int BlockToolbar_Resize(int gadget);
int BlockToolbar_GetItems(int gadget, std::vector<BlockToolbarItemInfo>& list);
int BlockToolbar_Free(int gadget);
BlockToolbarData* BlockToolbar_Find(int gadget);   // the last record with that number, nullptr when none
int BlockToolbar_Draw(BlockToolbarData* toolbar);
void BlockToolbar_OnEvent();
int BlockToolbar_SetDefaultStyle(BlockToolbarData* toolbar);

// The module's own images (notch and the two scroll arrows), made on the first creation.
int BlockToolbar_NotchImage();
int BlockToolbar_LeftArrowImage();
int BlockToolbar_RightArrowImage();
