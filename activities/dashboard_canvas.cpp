// The dashboard under the mouse: dragging tiles, double clicks, the popup, the moving background, and
// the module chooser from which hidden tiles are dragged onto the canvas.
#include <cstdint>
#include <string>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "archive/archive.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_dashboard.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_requester.h"

// Taken at the button press as mouse minus tile corner and subtracted again on every move, so a
// tile grabbed 10 px inside its left edge keeps that distance instead of jumping to the pointer.
int32_t gDashboardGrabX = 0;
int32_t gDashboardGrabY = 0;

namespace {

constexpr int64_t kShownRowColour = gui::RGB(175, 175, 175);

// A found tile both ways: the pointer for use at once, the list position for gDashboardDragIndex,
// which outlives the event. The defaults mean that nothing was hit.
struct Hit {
    DashboardItemData* tile = nullptr;
    int index = -1;
};

// Tiles are tried in list order; the last one hit is the one drawn on top.
Hit TileAt(int mx, int my) {
    Hit hit;
    int index = 0;
    for (DashboardItemData& tile : gDashboardItems) {
        // The corners x2 and y2 come from the last Dashboard_Redraw, so the hit area is where the
        // tile was last painted. Both ends count: a tile at x 10 with a 120 px image is hit from
        // 10 to 130.
        if (tile.isOnDashboard == 1 && tile.image != 0 && tile.x <= mx && mx <= tile.x2 && tile.y <= my &&
            my <= tile.y2) {
            hit.tile = &tile;
            hit.index = index;
        }
        // Hidden tiles are counted too, because TileAtIndex counts the same way.
        ++index;
    }
    return hit;
}

// Turns the drag index back into a tile on each move. -1 and a position past the end give nullptr,
// which OnMouseMove takes as no drag.
DashboardItemData* TileAtIndex(int index) {
    if (index < 0) return nullptr;
    int i = 0;
    for (DashboardItemData& tile : gDashboardItems)
        if (i++ == index) return &tile;
    return nullptr;
}

void SetCursor(int cursor) { gui::SetGadgetAttribute(GAD_DASHBOARD, gui::ATTR_CANVAS_CURSOR, cursor); }

// Keeps a tile's corner on the canvas with 50 px of it in reach; the upper bound is applied last.
void ClampToCanvas(int32_t& x, int32_t& y) {
    const int W = gui::GadgetWidth(GAD_DASHBOARD), H = gui::GadgetHeight(GAD_DASHBOARD);
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // On a canvas 800 px wide x ends between 0 and 750. On one narrower than 50 px this step
    // overrides the lower bound: a width of 40 gives -10.
    if (x > W - 50) x = W - 50;
    if (y > H - 50) y = H - 50;
}

// Chooses the window by the content of the tile's kind text and passes extraValue as the record's
// number. A kind that matches none of them does nothing.
void OpenShortcut(const DashboardItemData& tile) {
    const std::string& kind = tile.kind;
    const int64_t id = tile.extraValue;
    if (kind == DASHBOARD_KIND_VORLAGE) OpenRecord(RECORD_VORLAGE, id);
    else if (kind == DASHBOARD_KIND_ADRESSE) OpenRecord(RECORD_ADRESSE, id);
    else if (kind == DASHBOARD_KIND_PROJEKT) OpenRecord(RECORD_PROJEKT, id);
    else if (kind == DASHBOARD_KIND_DOKUMENT) OpenDokument(id);
    else if (kind == DASHBOARD_KIND_MAIL) OpenRecord(RECORD_MAIL_KONTO, id);
    else if (kind == DASHBOARD_KIND_AUFGABE) EditAufgabe(id, 0, 0);
    else if (kind == DASHBOARD_KIND_ANGEBOT) OpenRecord(RECORD_ANGEBOT, id);
}

// Shifts the background against the mouse and moves the dragged tile, then paints once for both.
void OnMouseMove(int mx, int my) {
    bool redraw = false;
    if (gDashboardBGImageNr != 0 && gDashboardBGCanvasWidth > 0 && gDashboardBGCanvasHeight > 0) {
        // Whole-number arithmetic gives 0 to about -100 px across the canvas: at width 800 a mouse
        // x of 400 gives -50. The divisor is the canvas size kept when the picture was loaded, and
        // the check above keeps it from being zero.
        const int offsetX = -(mx * 100 / gDashboardBGCanvasWidth);
        const int offsetY = -(my * 100 / gDashboardBGCanvasHeight);
        // On an 800 px canvas the horizontal offset changes only every 8 px, so most small
        // movements need no repaint.
        if (offsetX != gDashboardBGOffsetX || offsetY != gDashboardBGOffsetY) {
            gDashboardBGOffsetX = offsetX;
            gDashboardBGOffsetY = offsetY;
            redraw = true;
        }
    }
    // The button itself is not asked here: the press sets the index and the release clears it.
    // Every path that ends a drag must therefore put it back to -1.
    if (DashboardItemData* tile = TileAtIndex(gDashboardDragIndex)) {
        int32_t x = mx - gDashboardGrabX, y = my - gDashboardGrabY;
        ClampToCanvas(x, y);
        tile->x = x;
        tile->y = y;
        redraw = true;
    }
    // With 1 the queries and painters are left out, which would otherwise run on each mouse move.
    if (redraw) Dashboard_Redraw(1);
}

void OpenModuleChooser() {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_CHOOSER, gui::IGNORE, gui::IGNORE, 300, 375, "Dashboard Modul auswählen",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, parent);
    gui::TextGadget(GAD_MODULE_CHOOSER_HINT, 5, 5, 290, 35,
                    "Die gewünschten Module können per Drag & Drop auf das Dashboard gezogen werden.");
    gui::ListIconGadget(GAD_MODULE_CHOOSER_LIST, 5, 40, 290, 300, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    // The tile name goes into column 1, where Dashboard_ChooseModule reads it when a drag starts;
    // column 0 stays empty.
    gui::AddGadgetColumn(GAD_MODULE_CHOOSER_LIST, 1, "Modul", 235);
    gui::ButtonGadget(GAD_MODULE_CHOOSER_SCHLIESSEN, 195, 345, 100, 25, "Schließen");
}

// The row being dragged from the chooser.
struct ChooserDrag {
    // False between drags, so a drop without a remembered row is ignored.
    bool active = false;
    std::string name;
    int64_t mark = 0;   // -1: already shown
};

void DropOnCanvas(ChooserDrag& drag) {
    if (drag.mark == -1) {
        gui::MessageRequester("Hinweis", "Das gewählte Element befindet sich bereits auf dem Dashboard.",
                              gui::MB_ICONINFORMATION);
    } else {
        // The drop point is on the canvas already; kept in reach like a dragged tile.
        int32_t x = gui::EventDropX(), y = gui::EventDropY();
        ClampToCanvas(x, y);
        Dashboard_PlaceItem(drag.name, x, y, 1);
        // Filled again so that colours and marks follow the tiles' state after the placement. The
        // redraw below gets 0, so data and images are made anew as well.
        Dashboard_FillModuleList(GAD_MODULE_CHOOSER_LIST);
        Dashboard_Redraw(0);
    }
    // Also cleared after a refusal: the next drop needs a drag start of its own.
    drag = ChooserDrag();
}

}  // namespace

// Carries a drag across separate events: the press stores index and grab offset, moves shift the
// tile, the release ends it.
int Dashboard_OnCanvasEvent() {
    const int mx = static_cast<int>(gui::GetGadgetAttribute(GAD_DASHBOARD, gui::ATTR_CANVAS_MOUSE_X));
    const int my = static_cast<int>(gui::GetGadgetAttribute(GAD_DASHBOARD, gui::ATTR_CANVAS_MOUSE_Y));
    switch (gui::EventType()) {
    case gui::ET_LEFT_BUTTON_DOWN: {
        const Hit hit = TileAt(mx, my);
        if (!hit.tile) break;
        gDashboardDragIndex = hit.index;
        gDashboardGrabX = mx - hit.tile->x;
        gDashboardGrabY = my - hit.tile->y;
        SetCursor(gui::CURSOR_ARROWS);
        break;
    }
    case gui::ET_LEFT_DOUBLE_CLICK: {
        SetCursor(gui::CURSOR_DEFAULT);
        const Hit hit = TileAt(mx, my);
        if (!hit.tile) break;
        // The presses of a double click have already started a drag. It ends before the action
        // runs, as a window opened there may take the release, and the tile would go on following
        // the mouse.
        gDashboardDragIndex = -1;
        // A tile's own action comes first; the shortcut kind is looked at only when there is none.
        if (hit.tile->action) hit.tile->action(hit.tile->extraValue);
        else if (hit.tile->isDynmicModul == 1) OpenShortcut(*hit.tile);
        break;
    }
    case gui::ET_RIGHT_CLICK: {
        SetCursor(gui::CURSOR_DEFAULT);
        const Hit hit = TileAt(mx, my);
        // Name and address are both kept, since Dashboard_RemoveModule acts only on the tile that
        // matches both.
        gDashboardMenuItem = hit.tile ? hit.tile->name : "";
        gDashboardMenuTile = hit.tile;
        if (gui::IsMenu(POPUP_DASHBOARD)) {
            gui::DisableMenuItem(POPUP_DASHBOARD, MENU_DASHBOARD_MODUL_ENTFERNEN, hit.tile == nullptr);
            gui::DisplayPopupMenu(POPUP_DASHBOARD, WIN_MAIN);
        }
        break;
    }
    case gui::ET_MOUSE_MOVE: OnMouseMove(mx, my); break;
    case gui::ET_LEFT_BUTTON_UP:
        gDashboardDragIndex = -1;
        SetCursor(gui::CURSOR_DEFAULT);
        break;
    default: break;
    }
    return 0;
}

// Takes a tile off the canvas. A dynamic one is erased from the list, while any other is only
// hidden and stays in the list for the module chooser.
int Dashboard_RemoveModule(const std::string& tileName) {
    // Only the tile that was right-clicked: others may share its name.
    for (auto it = gDashboardItems.begin(); it != gDashboardItems.end(); ++it) {
        // The remembered pointer is only compared here, never followed.
        if (&*it != gDashboardMenuTile || it->name != tileName) continue;
        if (it->isDynmicModul != 0) {
            gDashboardItems.erase(it);
            // The erased tile's address is dead and the tiles behind it have moved up one
            // position, so both references are dropped.
            gDashboardMenuTile = nullptr;
            gDashboardDragIndex = -1;
        } else {
            it->isOnDashboard = 0;
            // The worker cannot see isOnDashboard, so its own copy is changed along with it.
            if (it->thread) it->thread->shown = false;
        }
        break;
    }
    Dashboard_Redraw(1);
    return 0;
}

int Dashboard_FillModuleList(int gadget) {
    gui::ClearGadgetItems(gadget);
    for (const DashboardItemData& tile : gDashboardItems) {
        const int row = gui::AddGadgetRow(gadget, -1, {"", tile.name});
        if (tile.isOnDashboard == 1) {
            gui::SetGadgetItemColor(gadget, row, gui::COLOR_FRONT, kShownRowColour);
            // The grey colour is only for the eye; this -1 is what DropOnCanvas tests to refuse a
            // second placement.
            gui::SetGadgetItemData(gadget, row, -1);
        }
    }
    return 0;
}

// Runs its own event loop until the chooser is closed, and returns only then.
int Dashboard_ChooseModule() {
    OpenModuleChooser();
    Dashboard_FillModuleList(GAD_MODULE_CHOOSER_LIST);
    ChooserDrag drag;
    bool close = false;
    // No modal loop: the drop arrives as an event of the main window's canvas.
    while (!close) {
        const int event = gui::WaitWindowEvent(10);
        switch (event) {
        case gui::EVENT_CLOSE_WINDOW: close = gui::EventWindow() == WIN_CHOOSER; break;
        case gui::EVENT_GADGET:
            if (gui::EventGadget() == GAD_MODULE_CHOOSER_SCHLIESSEN && gui::EventType() == gui::ET_LEFT_CLICK) {
                close = true;
            } else if (gui::EventGadget() == GAD_MODULE_CHOOSER_LIST && gui::EventType() == gui::ET_DRAG_START) {
                const int row = static_cast<int>(gui::GetGadgetState(GAD_MODULE_CHOOSER_LIST));
                if (row < 0) break;
                // The private drag carries no more than its type number, so name and mark are
                // remembered here for the drop.
                drag.active = true;
                drag.name = gui::GetGadgetItemText(GAD_MODULE_CHOOSER_LIST, row, 1);
                drag.mark = gui::GetGadgetItemData(GAD_MODULE_CHOOSER_LIST, row);
                gui::DragPrivate(DASHBOARD_DRAG_TYPE, gui::DRAG_MOVE);
            }
            break;
        case gui::EVENT_DROP:
            if (drag.active && gui::EventGadget() == GAD_DASHBOARD && gui::EventDropFormat() == gui::DROP_PRIVATE &&
                gui::EventDropPrivate() == DASHBOARD_DRAG_TYPE)
                DropOnCanvas(drag);
            break;
        // This loop takes the events in place of the main loop, so the workers' requests must be
        // carried out here or they would wait for a later event.
        case EVENT_DASHBOARD_REQUEST: Dashboard_HandleRequests(); break;
        default: break;
        }
    }
    gui::CloseWindow(WIN_CHOOSER);
    return 0;
}
