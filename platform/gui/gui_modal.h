// The wait loop of a window that runs modally, and the list chooser built on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace gui {

// Which events of the window RunModalWindow hands to its handler.
enum ModalEvents : unsigned {
    MODAL_GADGETS = 1,        // gadget events
    MODAL_OTHER_EVENTS = 2,   // the window's other events: menus, timers, drops, size ...
    MODAL_HOT_KEYS = 4,       // window-less hot key events go to the modal hot key handler
    MODAL_KEEP_PENDING = 8,   // the loop also sees what was queued before it started
    MODAL_CLOSE_EVENTS = 16,  // the close box and Escape reach onEvent as EVENT_CLOSE_WINDOW; true keeps
                              // the window open (see MayCloseWindow); what filling the window noted as
                              // changes before the loop is cleared
};

// Inside a ModalLoop, drops what the set-up left queued (FlushWindowEvents, which keeps what the user
// did meanwhile for this loop) unless told to keep everything, then waits in 10 ms steps and hands
// the chosen events of the window to onEvent(kind) until it returns false, the close box is used or
// the window is gone. Events of other windows are taken and left alone.
// afterEachWait, when given, runs after every wait once its event is dealt with, whatever the wait
// brought (EVENT_NONE too), for dialogs that watch the key state; false from it ends the loop.
void RunModalWindow(int window, const std::function<bool(int event)>& onEvent, unsigned events = MODAL_GADGETS,
                    const std::function<bool(int event)>& afterEachWait = {});

// What the modal loops asked for hot keys do with one (the program hands in its screenshot at
// start-up); without a handler the key is ignored.
void SetModalHotKeyHandler(std::function<void(int hotKey)> handler);

// An open chooser window: a list whose rows carry the ID as item data, a take and a cancel button and,
// optionally, a search field whose every change calls refill (or every event, for a field that
// handles its own placeholder).
struct ListChooser {
    int window = -1;
    int list = -1;
    int takeButton = -1;
    int cancelButton = -1;
    int search = -1;
    std::function<void()> refill = {};
    bool refillOnEveryEvent = false;   // refill sees every event of the search field, not only changes
    bool takeOnDoubleClick = true;
    std::string noRowHint = {};   // shown when taking with no row selected; empty: nothing happens then
    unsigned modalEvents = MODAL_GADGETS;   // MODAL_KEEP_PENDING for a chooser that did not flush before
};

// Runs the chooser: the take button or a double click on a selected row gives that row's item data;
// cancel and the close box give `preselected`. The window stays open for the caller to close. Return
// on a selected row takes it as a double click does; in a chooser that takes no double click it goes
// to the window's default button.
int64_t RunListChooser(const ListChooser& chooser, int64_t preselected);

}   // namespace gui
