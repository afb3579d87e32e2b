/*
 * Waits for one window's events until a handler, the close box or the window's disappearance ends
 * the loop, and builds a list chooser on that loop. Each event passes through HandOn, which
 * filters it by the ModalEvents bits before a handler sees it; RunListChooser supplies a handler
 * that turns button presses and double clicks into a row's item data.
 */
#include "platform/gui/gui_modal.h"

#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"

#include <utility>

namespace gui {

namespace {

std::function<void(int)> gModalHotKeyHandler;

// Deals with one event the modal loop took; false when the loop ends with it.
bool HandOn(int window, int event, const std::function<bool(int event)>& onEvent, unsigned events) {
    if (event == EVENT_HOTKEY && (events & MODAL_HOT_KEYS)) {
        if (gModalHotKeyHandler) gModalHotKeyHandler(EventHotKey());
        return true;
    }
    if (event == EVENT_NONE || EventWindow() != window) return true;
    // Without MODAL_CLOSE_EVENTS the close box ends the loop without asking onEvent; with it,
    // onEvent must return true to keep the loop going.
    if (event == EVENT_CLOSE_WINDOW) return (events & MODAL_CLOSE_EVENTS) && onEvent(event);
    const unsigned wanted = event == EVENT_GADGET ? MODAL_GADGETS : MODAL_OTHER_EVENTS;
    // A kind that was not asked for counts as dealt with: with events = 1 (MODAL_GADGETS) a menu
    // event needs bit 2, so the loop goes on and onEvent is not called.
    return !(events & wanted) || onEvent(event);
}

}   // namespace

void SetModalHotKeyHandler(std::function<void(int hotKey)> handler) { gModalHotKeyHandler = std::move(handler); }

void RunModalWindow(int window, const std::function<bool(int event)>& onEvent, unsigned events,
                    const std::function<bool(int event)>& afterEachWait) {
    ModalLoop modal(window);   // shows the window, modal, when it is due
    if (!(events & MODAL_KEEP_PENDING)) FlushWindowEvents();
    if (events & MODAL_CLOSE_EVENTS) ClearUserChanges(window);
    // A handler may close the window itself, so the number is checked again before each wait.
    while (IsWindow(window)) {
        const int event = WaitWindowEvent(10);
        if (!HandOn(window, event, onEvent, events)) break;
        if (afterEachWait && !afterEachWait(event)) break;
    }
}

int64_t RunListChooser(const ListChooser& chooser, int64_t preselected) {
    // Changed only when a selected row is taken, so every other way out of the loop returns
    // preselected.
    int64_t result = preselected;
    if (!chooser.takeOnDoubleClick) PassListReturnToWindow(chooser.list);
    RunModalWindow(chooser.window, [&](int) {
        const int gadget = EventGadget();
        if (gadget == chooser.cancelButton) return false;
        if (chooser.search >= 0 && gadget == chooser.search) {
            if ((chooser.refillOnEveryEvent || EventType() == ET_CHANGE) && chooser.refill) chooser.refill();
            return true;
        }
        const bool take = gadget == chooser.takeButton || (chooser.takeOnDoubleClick && gadget == chooser.list && EventType() == ET_LEFT_DOUBLE_CLICK);
        const int row = static_cast<int>(GetGadgetState(chooser.list));
        if (!take) return true;
        if (row < 0) {
            if (!chooser.noRowHint.empty()) MessageRequester("Hinweis", chooser.noRowHint, MB_ICONINFORMATION);
            return true;
        }
        result = GetGadgetItemData(chooser.list, row);
        return false;
    }, chooser.modalEvents | MODAL_GADGETS);
    return result;
}

}   // namespace gui
