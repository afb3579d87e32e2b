/*
 * Shows a column of equally high rows and turns clicks and arrow keys into a selection and a
 * posted event. Sidebar_OnEvent receives the canvas's events and hands them to a handler by type;
 * the handlers change flags in the rows and repaint. Sidebar_Draw does the layout as well: it
 * stores each row's upper and lower edge, and the mouse handlers test against those stored edges.
 * While drawing is suspended, hits therefore follow the last painted picture, not the current
 * rows.
 */
#include "widgets/sidebar.h"

#include <algorithm>

#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"

// Adding or erasing a record can move the others, so a pointer from Sidebar_Find must not be kept
// across Sidebar_Create or Sidebar_Free.
std::vector<SidebarData> gSidebarList;

namespace {

// The lower edge is excluded, so neighbours never both match: with rows of 40, y 39 is in the
// first and y 40 in the second. A row not drawn yet has both edges at 0 and contains nothing.
bool Contains(const SidebarItemData& item, int y) { return item.top <= y && y < item.bottom; }

void Redraw(SidebarData* s) {
    if (s) Sidebar_Draw((int)s->gadget);
}

// One pass clears the row that was left and lights the one entered, so a move between rows costs a
// single repaint, and a move within a row none.
void OnMouseMove(SidebarData* s, int y) {
    bool changed = false;
    for (SidebarItemData& item : s->items) {
        const bool inside = Contains(item, y);
        if (inside && !item.hover) {
            item.hover = 1;
            changed = true;
        } else if (!inside && item.hover) {
            item.hover = 0;
            changed = true;
        }
    }
    if (changed) Redraw(s);
}

// No position is tested here, since the last one reported may still lie on a row.
void OnMouseLeave(SidebarData* s) {
    bool changed = false;
    for (SidebarItemData& item : s->items) {
        if (item.hover) {
            item.hover = 0;
            changed = true;
        }
    }
    if (changed) Redraw(s);
}

void OnLeftClick(SidebarData* s, int y) {
    // A click on no row (below the last one, or on rows not drawn yet) leaves the selection alone.
    if (std::none_of(s->items.begin(), s->items.end(), [y](const SidebarItemData& i) { return Contains(i, y); }))
        return;
    int64_t hitID = 0;
    // A click on the row already selected takes the same way and posts its event again.
    for (SidebarItemData& item : s->items) {
        if (Contains(item, y)) {
            item.selected = 1;
            hitID = item.itemID;
        } else {
            item.selected = 0;
        }
    }
    Redraw(s);
    // The row with ID 0 can be selected but has no page to switch to.
    if (hitID != 0) gui::PostEvent((int)s->eventNumber, (int)s->window, (int)hitID);
}

// Up and Down select the row above or below, as a click on it does; the focus shows as a frame.
void OnKey(SidebarData* s, const gui::Event& ev) {
    if (ev.type == gui::ET_FOCUS || ev.type == gui::ET_LOST_FOCUS) {
        s->focused = ev.type == gui::ET_FOCUS ? 1 : 0;
        Redraw(s);
        return;
    }
    if (ev.type != gui::ET_KEY_DOWN || (ev.key != gui::VK_UP && ev.key != gui::VK_DOWN) || s->items.empty()) return;
    // If several rows share the selected ID, the first of them is the starting point.
    const auto selected = std::find_if(s->items.begin(), s->items.end(), [](const SidebarItemData& i) { return i.selected; });
    const int count = (int)s->items.size();
    // With nothing selected, Down starts at the first row and Up at the last: of three rows, row 0
    // or row 2.
    int row = selected == s->items.end() ? (ev.key == gui::VK_DOWN ? 0 : count - 1)
                                         : (int)(selected - s->items.begin()) + (ev.key == gui::VK_DOWN ? 1 : -1);
    // No wrapping: Up on the first row and Down on the last change nothing and post nothing.
    if (row < 0 || row >= count) return;
    // Selects by position, so exactly one row is marked even when others carry the same ID.
    for (int i = 0; i < count; ++i) s->items[(size_t)i].selected = i == row ? 1 : 0;
    Redraw(s);
    const int64_t id = s->items[(size_t)row].itemID;
    if (id == 0) return;
    // The full event is built by hand to pass on the key event's userInput mark; kind, window and
    // item ID are the same as for a click.
    gui::Event select;
    select.kind = (int)s->eventNumber;
    select.window = (int)s->window;
    select.gadget = (int)id;
    select.userInput = ev.userInput;
    gui::PostEventFull(select);
}

}  // namespace

// Does not stop at the first match, so the newest record with that number is returned.
SidebarData* Sidebar_Find(int gadget) {
    SidebarData* found = nullptr;
    for (SidebarData& s : gSidebarList)
        if (s.gadget == gadget) found = &s;
    return found;
}

int Sidebar_Create(int gadget, int width, int eventNumber) {
    // The window the canvas goes into: the active one, unless gadgets are being created into
    // another (a window built invisibly is not active while it is filled).
    int window = gui::CurrentGadgetListWindow();
    if (window < 0) window = gui::GetActiveWindow();
    // Read once: the stored height does not follow a later change of the window's size. Without a
    // window it is 0.
    const int height = window >= 0 ? gui::WindowHeight(window) : 0;

    const int canvas = gui::CanvasGadget(gadget, 0, 0, width, height, gui::CANVAS_TAB_STOP);
    if (gadget == gui::ANY) gadget = canvas;

    SidebarData record;
    record.gadget = gadget;
    record.width = width;
    record.height = height;
    record.window = window;
    record.eventNumber = eventNumber;
    record.backColor = gui::RGB(0, 0, 115);
    record.rowHeight = 40;
    record.hoverColor = gui::RGB(0, 0, 85);
    record.selectedColor = gui::RGB(0, 0, 50);
    record.accentColor = gui::RGB(0, 0, 175);
    record.textColor = gui::RGB(255, 255, 255);
    gSidebarList.push_back(std::move(record));

    // Bound without naming an event type, because Sidebar_OnEvent sorts mouse, key and focus
    // events itself.
    if (canvas) gui::BindGadgetEvent(canvas, Sidebar_OnEvent);
    return gadget;
}

int Sidebar_AddItem(int gadget, int itemID, const std::string& text) {
    SidebarData* s = Sidebar_Find(gadget);
    if (!s) return 0;
    SidebarItemData item;
    item.itemID = itemID;
    item.text = text;
    s->items.push_back(std::move(item));
    Redraw(s);
    return 1;
}

int Sidebar_SelectItem(int gadget, int itemID) {
    SidebarData* s = Sidebar_Find(gadget);
    if (!s) return 0;
    // An ID that no row has clears the selection altogether.
    for (SidebarItemData& item : s->items) item.selected = item.itemID == itemID ? 1 : 0;
    Redraw(s);
    return 0;
}

int Sidebar_SetAccentColor(int gadget, int64_t colour) {
    SidebarData* s = Sidebar_Find(gadget);
    if (!s) return 0;
    s->accentColor = colour;
    Redraw(s);
    return 1;
}

int Sidebar_SetRowHeight(int gadget, int height) {
    SidebarData* s = Sidebar_Find(gadget);
    if (!s) return 0;
    // The clickable areas move only with the repaint that follows; while drawing is suspended they
    // keep the old height.
    s->rowHeight = height;
    Redraw(s);
    return 1;
}

// Changes made while suspended are kept in the record. Ending the suspension without redrawNow
// leaves the old picture until the next operation that repaints, so many rows can be added with
// one drawing at the end.
int Sidebar_SetRedraw(int gadget, int suspend, int redrawNow) {
    SidebarData* s = Sidebar_Find(gadget);
    if (!s) return 0;
    s->suspended = suspend;
    if (suspend == 0 && redrawNow == 1) Redraw(s);
    return 1;
}

int Sidebar_Free(int gadget) {
    if (!Sidebar_Find(gadget)) return 0;
    // Unbinding comes first, while the canvas may still exist; if it has already gone with its
    // window there is nothing to unbind.
    if (gui::IsGadget(gadget)) gui::UnbindGadgetEvent(gadget);
    std::erase_if(gSidebarList, [gadget](const SidebarData& s) { return s.gadget == gadget; });
    return 0;
}

int Sidebar_Draw(int gadget) {
    SidebarData* s = Sidebar_Find(gadget);
    if (!s || s->suspended == 1) return 0;
    if (gui::GadgetKindOf(gadget) != gui::GK_CANVAS) return 0;
    if (!gui::StartDrawing(gui::CanvasOutput(gadget))) return 0;
    const int width = (int)s->width;
    const int rowHeight = (int)s->rowHeight;
    gui::Box(0, 0, width, (int)s->height, s->backColor);
    if (s->font) gui::DrawingFont((int)s->font);
    gui::DrawingMode(gui::DM_TRANSPARENT);
    int y = 0;
    for (SidebarItemData& item : s->items) {
        if (item.selected) {
            gui::Box(0, y, width, rowHeight, s->selectedColor);
            gui::Box(0, y, 5, rowHeight, s->accentColor);
        } else if (item.hover) {
            gui::Box(0, y, width, rowHeight, s->hoverColor);
        }
        // Measured once and kept, after the font has been chosen above, since the height depends
        // on it.
        if (item.textHeight == 0) item.textHeight = gui::TextHeight(item.text);
        // Centres the text in its row: a height of 16 in a row of 40 starts 20 - 8 = 12 below the
        // row's top.
        gui::DrawText(20, y + rowHeight / 2 - (int)item.textHeight / 2, item.text, s->textColor);
        if (item.selected && s->focused) {
            // Outlined mode keeps the box from filling over the text. The mode must be set back,
            // as the next row's highlight is a filled box.
            gui::DrawingMode(gui::DM_OUTLINED);
            gui::Box(8, y + 3, width - 11, rowHeight - 6, s->textColor);
            gui::DrawingMode(gui::DM_TRANSPARENT);
        }
        // Stored for rows below the canvas's lower edge too; the layout does not stop there.
        item.top = y;
        item.bottom = y + rowHeight;
        y += rowHeight;
    }
    gui::StopDrawing();
    return 0;
}

void Sidebar_OnEvent() {
    const gui::Event& ev = gui::CurrentEvent();
    SidebarData* s = Sidebar_Find(ev.gadget);
    if (!s) return;
    switch (ev.type) {
    case gui::ET_MOUSE_MOVE: OnMouseMove(s, ev.mouseY); return;
    case gui::ET_LEFT_CLICK: OnLeftClick(s, ev.mouseY); return;
    case gui::ET_MOUSE_LEAVE: OnMouseLeave(s); return;
    // Focus changes and key presses end up here along with all other types, which OnKey ignores.
    default: OnKey(s, ev); return;
    }
}
