/*
 * Keeps a list of toolbar records and paints each one on its canvas in a single pass.
 * BlockToolbar_Draw lays the items out from left to right and stores their edges, the arrow
 * rectangles and the end of the content in the record. BlockToolbar_OnEvent tests the mouse
 * against those stored numbers, so a change to items or scrolling has to be drawn before the next
 * hit test. The functions that change items look the record up by gadget number, alter it and draw
 * again. A click or arrow key that selects an item queues a click event carrying the item's ID.
 */
#include "widgets/block_toolbar.h"

#include <random>
#include <vector>

#include "platform/gui/gui.h"

// Records lie in the vector by value, so a pointer from BlockToolbar_Find holds only until a
// Create or Free adds or erases a record.
std::vector<BlockToolbarData> gBlockToolbarList;

namespace {

int gNotchImage = 0;
int gLeftArrowImage = 0;
int gRightArrowImage = 0;

// The notch: a white upward triangle with a soft dark edge, base on the bottom row from x 4 to 24,
// apex at x 14/15 on row 8.
void MakeNotchImage() {
    gNotchImage = gui::CreateImage(gui::ANY, 30, 20, 32, gui::TRANSPARENT_BACKGROUND);
    if (!gNotchImage || !gui::StartDrawing(gui::ImageOutput(gNotchImage))) return;
    gui::MovePathCursor(4, 20);
    gui::AddPathLine(14.5, 8);
    gui::AddPathLine(25, 20);
    gui::ClosePath();
    gui::VectorSourceColor(gui::RGBA(255, 255, 255, 255));
    // PATH_PRESERVE keeps the triangle's path after the fill, so that the stroke below can follow
    // the same outline.
    gui::FillPath(gui::PATH_PRESERVE);
    gui::VectorSourceColor(gui::RGBA(40, 40, 40, 110));
    gui::StrokePath(1.0, gui::PATH_ROUND_CORNER);
    gui::StopDrawing();
}

// A scroll arrow: white square with a black frame and a bold chevron in RGB(81,81,81).
int MakeArrowImage(bool pointsLeft) {
    int image = gui::CreateImage(gui::ANY, 20, 20, 24, gui::RGB(255, 255, 255));
    if (!image || !gui::StartDrawing(gui::ImageOutput(image))) return image;
    gui::DrawingMode(gui::DM_OUTLINED);
    gui::Box(0, 0, 20, 20, gui::RGB(0, 0, 0));
    gui::DrawingMode(gui::DM_DEFAULT);
    if (pointsLeft) {
        gui::MovePathCursor(12, 5);
        gui::AddPathLine(7, 10);
        gui::AddPathLine(12, 15);
    } else {
        gui::MovePathCursor(8, 5);
        gui::AddPathLine(13, 10);
        gui::AddPathLine(8, 15);
    }
    gui::VectorSourceColor(gui::RGBA(81, 81, 81, 255));
    gui::StrokePath(3.0, gui::PATH_ROUND_CORNER | gui::PATH_SQUARE_END);
    gui::StopDrawing();
    return image;
}

// The notch image stands for all three: while it exists, nothing is made again, and toolbars share
// the same images.
void LoadImages() {
    if (gNotchImage && gui::IsImage(gNotchImage)) return;
    MakeNotchImage();
    gLeftArrowImage = MakeArrowImage(true);
    gRightArrowImage = MakeArrowImage(false);
}

// The engine is seeded once, on the first call, and then keeps its state between calls.
std::mt19937& Random() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// Searches all toolbars, not just one, because an item's ID travels as a gadget number and two
// bars may post to the same window.
bool AnyItemHasID(int64_t id) {
    for (const BlockToolbarData& t : gBlockToolbarList)
        for (const BlockToolbarItemData& item : t.items)
            if (item.itemID == id) return true;
    return false;
}

// The right edge is exclusive because neighbours share it: with items at 0 to 70 and 70 to 150, x
// 70 hits only the second. The height is not tested, since items fill the bar from top to bottom.
bool Hit(const BlockToolbarItemData& item, int mx) { return !item.hidden && item.xFrom <= mx && mx < item.xTo; }

// The shown flag has to be tested too, as the rectangle keeps its numbers from an earlier drawing
// after the arrow has gone.
bool LeftArrowHit(const BlockToolbarData& t, int mx, int my) {
    return t.leftArrowShown && t.leftArrowX1 <= mx && mx <= t.leftArrowX2 && t.leftArrowY1 <= my && my <= t.leftArrowY2;
}

bool RightArrowHit(const BlockToolbarData& t, int mx, int my) {
    return t.rightArrowShown && t.rightArrowX1 <= mx && mx <= t.rightArrowX2 && t.rightArrowY1 <= my &&
           my <= t.rightArrowY2;
}

// Left and Right select the item beside the selected one as a click on it does; the focus shows as a
// frame in the selected item.
void OnKey(BlockToolbarData* t, const gui::Event& ev) {
    if (ev.type == gui::ET_FOCUS || ev.type == gui::ET_LOST_FOCUS) {
        t->focused = ev.type == gui::ET_FOCUS ? 1 : 0;
        BlockToolbar_Draw(t);
        return;
    }
    if (ev.type != gui::ET_KEY_DOWN || ev.modifiers != 0) return;
    if (ev.key != gui::VK_LEFT && ev.key != gui::VK_RIGHT) return;
    // Holds the indexes of items that can be selected, and at is a place in this list, not in
    // items. With A, a label, B and C, usable is 0, 2, 3; if B is selected, at is 1, and Right
    // moves it to 2, which is C at index 3.
    std::vector<size_t> usable;
    size_t at = 0;
    bool anySelected = false;
    for (size_t i = 0; i < t->items.size(); ++i) {
        if (t->items[i].hidden || t->items[i].label) continue;
        if (t->items[i].selected) {
            at = usable.size();
            anySelected = true;
        }
        usable.push_back(i);
    }
    if (usable.empty()) return;
    // With nothing selected, at stays 0 and either key takes the first usable item. At either end
    // of the row the key does nothing, as there is no wrapping round.
    if (ev.key == gui::VK_RIGHT && anySelected) ++at;
    if (ev.key == gui::VK_LEFT && anySelected) {
        if (at == 0) return;
        --at;
    }
    if (at >= usable.size()) return;
    for (BlockToolbarItemData& item : t->items) item.selected = 0;
    BlockToolbarItemData& chosen = t->items[usable[at]];
    chosen.selected = 1;
    BlockToolbar_Draw(t);
    gui::Event click;
    click.kind = gui::EVENT_GADGET;
    click.window = (int)t->window;
    click.gadget = (int)chosen.itemID;
    click.type = gui::ET_LEFT_CLICK;
    // Passes on whether the key came from the user, so that the click made from it counts the same
    // way.
    click.userInput = ev.userInput;
    gui::PostEventFull(click);
}

// Redraw after a change; the record may be gone by then only when the caller freed it.
void Redraw(int gadget) {
    if (BlockToolbarData* t = BlockToolbar_Find(gadget)) BlockToolbar_Draw(t);
}

}  // namespace

int BlockToolbar_NotchImage() { return gNotchImage; }
int BlockToolbar_LeftArrowImage() { return gLeftArrowImage; }
int BlockToolbar_RightArrowImage() { return gRightArrowImage; }

int BlockToolbar_SetDefaultStyle(BlockToolbarData* toolbar) {
    if (!toolbar) return 0;
    toolbar->font = 0;
    toolbar->textColor = gui::RGB(0, 0, 0);
    toolbar->backColor = gui::RGB(255, 255, 255);
    toolbar->gradientColor = gui::RGB(235, 247, 248);
    toolbar->topLineColor = gui::RGB(73, 112, 138);
    toolbar->bottomLineColor = gui::RGB(128, 18, 69);
    toolbar->separatorColor = gui::RGB(73, 112, 138);
    toolbar->selectedColor = gui::RGB(208, 224, 235);
    toolbar->hoverColor = gui::RGB(136, 171, 194);
    toolbar->labelBackColor = gui::RGB(225, 225, 230);
    toolbar->labelTextColor = gui::RGB(125, 125, 125);
    toolbar->spacing = 10;
    return 1;
}

BlockToolbarData* BlockToolbar_Find(int gadget) {
    BlockToolbarData* found = nullptr;
    for (BlockToolbarData& t : gBlockToolbarList)
        if (t.gadget == gadget) found = &t;
    return found;
}

int BlockToolbar_Create(int gadget, int x, int y, int width, int height) {
    LoadImages();
    int window = gui::GetActiveWindow();
    int canvas = gui::CanvasGadget(gadget, x, y, width, height, gui::CANVAS_CLIP_MOUSE | gui::CANVAS_TAB_STOP);
    // With ANY the real number is known only now; the record needs it, because events are matched
    // to records by gadget number.
    if (gadget == gui::ANY) gadget = canvas;
    // The canvas's own window owns the items: a window built invisibly (the main window behind the
    // splash) is not the active one while its toolbar is created.
    if (canvas && gui::GadgetWindow(canvas) >= 0) window = gui::GadgetWindow(canvas);

    BlockToolbarData record;
    record.gadget = gadget;
    record.window = window;
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    BlockToolbar_SetDefaultStyle(&record);
    gBlockToolbarList.push_back(std::move(record));

    // The record must be in the list by now, since Redraw finds it there by its number.
    Redraw(gadget);
    // Bound without an event type: BlockToolbar_OnEvent sorts mouse, focus and key events itself.
    if (canvas) gui::BindGadgetEvent(canvas, BlockToolbar_OnEvent);
    return gadget;
}

int BlockToolbar_NewItemID() {
    // Both ends are included, which gives 10001 numbers; the loop below draws again until it meets
    // one that no item uses.
    std::uniform_int_distribution<int> pick(BLOCKTOOLBAR_FIRST_RANDOM_ID, BLOCKTOOLBAR_LAST_RANDOM_ID);
    int id = pick(Random());
    while (AnyItemHasID(id)) id = pick(Random());
    return id;
}

int BlockToolbar_AddItem(int gadget, int itemID, const std::string& text, int image) {
    BlockToolbarData* t = BlockToolbar_Find(gadget);
    if (!t) return 0;
    if (itemID == -1) itemID = BlockToolbar_NewItemID();
    BlockToolbarItemData item;
    item.itemID = itemID;
    item.text = text;
    item.image = image;
    t->items.push_back(std::move(item));
    // The first item of an empty bar starts out selected, without an event. This also applies to
    // the first one added after all others were removed.
    if (t->items.size() == 1) t->items.front().selected = 1;
    BlockToolbar_Draw(t);
    return itemID;
}

int BlockToolbar_SelectItem(int gadget, int itemID) {
    BlockToolbarData* t = BlockToolbar_Find(gadget);
    if (!t) return 0;
    // Clears every other item in the same pass; an ID that no item has therefore leaves nothing
    // selected.
    for (BlockToolbarItemData& item : t->items) item.selected = item.itemID == itemID ? 1 : 0;
    BlockToolbar_Draw(t);
    return 0;
}

// A hidden item keeps its place and its flags. Drawing skips it, so the items after it close up,
// and it takes no clicks or arrow keys.
int BlockToolbar_HideItem(int gadget, int itemID, int hidden) {
    BlockToolbarData* t = BlockToolbar_Find(gadget);
    if (!t) return 0;
    for (BlockToolbarItemData& item : t->items)
        if (item.itemID == itemID) item.hidden = hidden;
    BlockToolbar_Draw(t);
    return 0;
}

// A label is drawn without its image and in the label colours, and neither a click nor an arrow
// key can select it.
int BlockToolbar_SetItemLabel(int gadget, int itemID, int isLabel) {
    BlockToolbarData* t = BlockToolbar_Find(gadget);
    if (!t) return 0;
    for (BlockToolbarItemData& item : t->items)
        if (item.itemID == itemID) item.label = isLabel;
    BlockToolbar_Draw(t);
    return 0;
}

int BlockToolbar_SetItemImage(int gadget, int itemID, int image) {
    BlockToolbarData* t = BlockToolbar_Find(gadget);
    if (!t) return 0;
    for (BlockToolbarItemData& item : t->items)
        if (item.itemID == itemID) item.image = image;
    BlockToolbar_Draw(t);
    return 0;
}

int BlockToolbar_MoveItem(int gadget, int itemID, int position) {
    BlockToolbarData* t = BlockToolbar_Find(gadget);
    if (!t) return 0;
    auto& items = t->items;
    int count = (int)items.size();
    int from = -1;
    for (int i = 0; i < count; ++i)
        if (items[i].itemID == itemID) from = i;
    // Positions count from 1, indexes from 0. Moving A in A B C D to position 3 gives target 2;
    // once A is erased, C stands at 1, so target drops to 1 and the result is B A C D. A position
    // below 1 or above the item count moves nothing.
    int target = position - 1;
    if (from >= 0 && position >= 1 && position <= count && target != from) {
        BlockToolbarItemData moving = std::move(items[from]);
        items.erase(items.begin() + from);
        if (from < target) --target;   // the target item slid one place left
        items.insert(items.begin() + target, std::move(moving));
    }
    BlockToolbar_Draw(t);
    return 0;
}

int BlockToolbar_RemoveItem(int gadget, int itemID) {
    BlockToolbarData* t = BlockToolbar_Find(gadget);
    if (!t) return 0;
    for (auto it = t->items.begin(); it != t->items.end(); ++it) {
        if (it->itemID == itemID) {
            t->items.erase(it);
            // Erasing invalidates the iterator, so the loop has to end here; only the first item
            // with the ID goes.
            break;
        }
    }
    BlockToolbar_Draw(t);
    return 0;
}

// Takes the size from the canvas, so resize the gadget first and call this afterwards.
int BlockToolbar_Resize(int gadget) {
    BlockToolbarData* t = BlockToolbar_Find(gadget);
    if (!t) return 0;
    if (gui::GadgetKindOf(gadget) == gui::GK_CANVAS) {
        t->width = gui::GadgetWidth(gadget);
        t->height = gui::GadgetHeight(gadget);
    }
    BlockToolbar_Draw(t);
    return 0;
}

int BlockToolbar_GetItems(int gadget, std::vector<BlockToolbarItemInfo>& list) {
    BlockToolbarData* t = BlockToolbar_Find(gadget);
    if (!t) return 0;
    // Appends to the caller's list without clearing it, hidden items included. The result is 0 for
    // an unknown toolbar too.
    for (const BlockToolbarItemData& item : t->items) list.push_back({item.itemID, item.text, item.hidden});
    return 0;
}

// Erases the record but leaves the canvas alone; events that still arrive from it find no record
// and are ignored.
int BlockToolbar_Free(int gadget) {
    std::erase_if(gBlockToolbarList, [gadget](const BlockToolbarData& t) { return t.gadget == gadget; });
    return 0;
}

int BlockToolbar_Draw(BlockToolbarData* t) {
    if (!t) return 0;
    int gadget = (int)t->gadget;
    // A canvas that does not exist draws nothing.
    if (gui::GadgetKindOf(gadget) != gui::GK_CANVAS) return 0;
    // From here on the function must run through to StopDrawing, so an early return must not be
    // added in between.
    if (!gui::StartDrawing(gui::CanvasOutput(gadget))) return 0;
    const int W = gui::OutputWidth();
    const int H = gui::OutputHeight();
    const int spacing = (int)t->spacing;

    gui::DrawingMode(gui::DM_GRADIENT);
    gui::BackColor(t->backColor);
    gui::FrontColor(t->gradientColor);
    gui::LinearGradient(10, 1, 10, H - 1);
    gui::Box(0, 0, W, H, t->backColor);

    gui::DrawingMode(gui::DM_TRANSPARENT);
    if (t->font) gui::DrawingFont((int)t->font);
    // X is where the next item's content starts. A negative scroll offset shifts the whole row
    // left: with spacing 10 and offset -24 it starts at -14.
    int X = spacing + (int)t->scrollOffset;
    const int notchWidth = gNotchImage && gui::IsImage(gNotchImage) ? gui::ImageWidth(gNotchImage) : 30;

    for (BlockToolbarItemData& item : t->items) {
        if (item.hidden) continue;
        const int textWidth = gui::TextWidth(item.text);
        const int textHeight = gui::TextHeight(item.text);
        const bool hasImage = !item.label && item.image != 0;
        const int imageWidth = hasImage && gui::IsImage((int)item.image) ? gui::ImageWidth((int)item.image) : 0;
        const int imageHeight = hasImage && gui::IsImage((int)item.image) ? gui::ImageHeight((int)item.image) : 0;

        item.xFrom = X - spacing;
        // With spacing 10 and X at 10, a text 50 wide gives edges 0 and 70; an image 16 wide
        // before it moves the right edge to 96. The sum must match the steps X takes below, or
        // text and separator drift apart.
        item.xTo = item.label ? X + textWidth + spacing : X + (hasImage ? imageWidth + spacing : 0) + textWidth + spacing;
        // Starts one pixel in, so that the fill does not paint over the separator of the item
        // before.
        const int fillX = (int)item.xFrom + 1;
        const int fillWidth = (int)(item.xTo - item.xFrom) - 1;

        if (item.label) {
            gui::Box(fillX, 0, fillWidth, H, t->labelBackColor);
        } else if (item.selected) {
            gui::Box(fillX, 0, fillWidth, H, t->selectedColor);
            if (t->focused) {
                gui::DrawingMode(gui::DM_OUTLINED);
                gui::Box(fillX + 2, 3, fillWidth - 4, H - 6, t->textColor);
                gui::DrawingMode(gui::DM_TRANSPARENT);
            }
            // Centres the notch under the item: edges 0 and 70 with a notch 30 wide give 0 + 35 -
            // 15 = 20.
            t->notchX = item.xFrom + (item.xTo - item.xFrom) / 2 - notchWidth / 2;
        } else if (item.hover) {
            gui::Box(fillX, 0, fillWidth, H, t->hoverColor);
        }

        if (item.label) {
            gui::DrawText(X, H / 2 - textHeight / 2, item.text, t->labelTextColor);
        } else {
            if (hasImage) {
                if (imageWidth > 0) gui::DrawAlphaImage((int)item.image, X, H / 2 - imageHeight / 2);
                X += imageWidth + spacing;
            }
            gui::DrawText(X, H / 2 - textHeight / 2, item.text, t->textColor);
        }

        gui::LineXY((int)item.xTo, 0, (int)item.xTo, H, t->separatorColor);
        t->contentEnd = item.xTo;
        // Puts the next item's left edge, X less spacing, exactly on this separator.
        X = (int)item.xTo + spacing;
        // Set anew for each visible item, so the last one decides. With W at 300, a last separator
        // at 295 gives X 305, and the arrow shows.
        t->rightArrowShown = X > W ? 1 : 0;
        t->leftArrowShown = t->scrollOffset < 0 ? 1 : 0;
    }

    gui::LineXY(0, 0, W, 0, t->topLineColor);
    gui::LineXY(0, H - 1, W, H - 1, t->bottomLineColor);

    // The image is 20 high and starts at H - 14, so its lower part is cut off and only the tip
    // shows, in the bottom six rows. It comes after the bottom line so as to cover it.
    if (t->notchX >= 0 && gNotchImage) gui::DrawAlphaImage(gNotchImage, (int)t->notchX, H - 20 + 6);

    if (t->rightArrowShown) {
        // The rectangle is 20 wide like the image and is stored on each drawing that shows the
        // arrow, so the hit test follows a changed canvas width.
        t->rightArrowX1 = W - 24;
        t->rightArrowY1 = 3;
        t->rightArrowX2 = W - 4;
        t->rightArrowY2 = 23;
        if (gRightArrowImage) gui::DrawAlphaImage(gRightArrowImage, W - 24, 3, 200);
    }
    if (t->leftArrowShown) {
        t->leftArrowX1 = 4;
        t->leftArrowY1 = 3;
        t->leftArrowX2 = 24;
        t->leftArrowY2 = 23;
        if (gLeftArrowImage) gui::DrawAlphaImage(gLeftArrowImage, 4, 3, 200);
    }
    gui::StopDrawing();
    return 0;
}

void BlockToolbar_OnEvent() {
    const gui::Event& ev = gui::CurrentEvent();
    const int gadget = ev.gadget;
    BlockToolbarData* t = BlockToolbar_Find(gadget);
    if (!t) return;
    const int mx = ev.mouseX;
    const int my = ev.mouseY;

    switch (ev.type) {
    case gui::ET_MOUSE_MOVE: {
        // The arrows lie over the items, so the hover colour stays as it is while the mouse is on
        // one.
        if (LeftArrowHit(*t, mx, my) || RightArrowHit(*t, mx, my)) return;
        bool changed = false;
        for (BlockToolbarItemData& item : t->items) {
            const bool hit = Hit(item, mx);
            if (hit && !item.hover) {
                item.hover = 1;
                changed = true;
            } else if (!hit && item.hover) {
                item.hover = 0;
                changed = true;
            }
        }
        // Mouse moves come in quick succession; the bar is painted again only when the mouse has
        // crossed an item's edge.
        if (changed) BlockToolbar_Draw(t);
        return;
    }
    case gui::ET_MOUSE_LEAVE: {
        bool changed = false;
        for (BlockToolbarItemData& item : t->items) {
            if (item.hover) {
                item.hover = 0;
                changed = true;
            }
        }
        if (changed) BlockToolbar_Draw(t);
        return;
    }
    case gui::ET_LEFT_CLICK: {
        // Arrows come before items, or a click on one would also select the item beneath it.
        if (LeftArrowHit(*t, mx, my)) {
            t->scrollOffset += BLOCKTOOLBAR_SCROLL_STEP;
            if (t->scrollOffset >= 0) t->scrollOffset = 0;
            BlockToolbar_Draw(t);
            return;
        }
        if (RightArrowHit(*t, mx, my)) {
            // No lower limit is needed here, as the arrow vanishes once the row fits. With W at
            // 300 and the row ending at X 330, two clicks bring it to 306 and then 282, and the
            // arrow is gone.
            t->scrollOffset -= BLOCKTOOLBAR_SCROLL_STEP;
            BlockToolbar_Draw(t);
            return;
        }
        bool changed = false;
        bool clicked = false;
        int64_t clickedID = 0;
        // One pass selects the item hit and clears the others. An item already selected posts
        // nothing, and a click beyond contentEnd, right of the last separator, leaves the
        // selection alone.
        for (BlockToolbarItemData& item : t->items) {
            if (item.label) continue;
            const bool hit = Hit(item, mx);
            if (hit && !item.selected) {
                item.selected = 1;
                clicked = true;
                clickedID = item.itemID;
                changed = true;
            } else if (!hit && item.selected && mx <= t->contentEnd) {
                item.selected = 0;
                changed = true;
            }
        }
        if (changed) BlockToolbar_Draw(t);
        if (clicked) gui::PostEvent(gui::EVENT_GADGET, (int)t->window, (int)clickedID, gui::ET_LEFT_CLICK);
        return;
    }
    default:
        OnKey(t, ev);
        return;
    }
}
