// Inside the X11 part of the GUI layer only: what its three files share. gui_x11_protocol.cpp speaks
// the protocol with the window manager and reads the window system's events before Qt;
// gui_x11_focus.cpp holds the focus rule and what it keeps of where the focus went;
// gui_x11_standins.cpp stands in for the X library's calls that Qt makes its focus requests and user
// times with.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/gui/gui_internal.h"

class QAbstractNativeEventFilter;

namespace gui::internal {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Qt's connection to the X server, nullptr where Qt does not run on X11.
xcb_connection_t* Connection();
xcb_window_t RootOf(xcb_connection_t* connection);
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);
xcb_atom_t ExistingAtom(xcb_connection_t* connection, const char* name);
// A window manager takes the window on: one redirects the maps of the screen's windows, and the window
// does not bypass it (as pop-ups do).
bool ManagedByWindowManager(xcb_connection_t* connection, xcb_window_t window);
// Qt's xcb integration answers a time per screen ("apptime", "appusertime", "gettimestamp"); all
// screens share its one connection. 0 where it has none.
ulong TimeOfScreen(const char* resource);
// The X window of a top-level window of ours as it stands, 0 when it has none.
xcb_window_t OwnXWindow(const QWidget* widget);
// Whether the X window is one of Qt's windows that is there now.
bool OursAndThere(xcb_window_t window);
bool MadeByUs(xcb_connection_t* connection, xcb_window_t window);

// The program's own requests go straight to the X library, past the stand-ins (gui_x11_standins.cpp).
xcb_void_cookie_t SetInputFocusNow(xcb_connection_t* connection, xcb_window_t window, xcb_timestamp_t time);
xcb_void_cookie_t SendEventNow(xcb_connection_t* connection, xcb_window_t destination, uint32_t mask, const void* event);
xcb_void_cookie_t ChangePropertyNow(xcb_connection_t* connection, uint8_t mode, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type, uint8_t format, uint32_t length, const void* data);
// Says loudly (stderr and a misuse report) when the program's stand-ins are not the calls bound for
// Qt: then Qt's focus requests and user times bypass the focus rule.
void CheckStandInsBound();

// What Qt is handling of the window system's events now: the user's press of a key or a button (its
// window and time), or the map of a window of ours. Qt's requests of the focus and of a window's
// user time made as it handles them are for that.
enum class InHand { other, press, map };
struct EventInHand {
    InHand what = InHand::other;
    xcb_window_t window = XCB_NONE;
    ulong time = 0;
};

// Where the focus went as it left our windows, in the order the X server sent us events: that order
// tells whether an input of ours came after it (the focus was elsewhere when the user gave it).
enum class FocusWentBy {
    start,       // we never had it: the focus is where it was as the program started
    ourWindow,   // a window of ours that had it went, and the window manager put it elsewhere
    user,        // the user gave it to another program (or we do not know better)
};
struct FocusGone {
    bool ours = false;
    FocusWentBy by = FocusWentBy::start;
    ulong lostAfter = 0;            // the newest time read when it went (FocusWentBy::user)
    xcb_window_t to = XCB_NONE;     // where it was then; XCB_NONE: wherever the window manager put it
    ulong pressNotOnOurs = 0;       // a button press of the user's since, on no window of ours as far as read
};

// Everything the X11 part keeps, in one place: ResetWindowSystemState clears it, and the next
// WatchWindowSystem starts anew.
struct XState {
    // Set up by WatchWindowSystem on Qt's connection.
    bool watching = false;
    xcb_connection_t* qtConnection = nullptr;
    // Ours, deleted by ResetWindowSystemState alone: at the process's end Qt's event dispatcher, which
    // its destructor would reach, may be gone.
    QAbstractNativeEventFilter* filter = nullptr;
    uint8_t inputExtension = 0;                 // the X input extension's major opcode, 0 without it
    std::vector<uint32_t> rootSelectionOfQt;    // its events Qt selected on the root for the master devices
    xcb_atom_t markAtom = XCB_ATOM_NONE, stampAtom = XCB_ATOM_NONE;
    xcb_atom_t protocolsAtom = XCB_ATOM_NONE, deleteWindowAtom = XCB_ATOM_NONE;
    xcb_atom_t activeWindowAtom = XCB_ATOM_NONE, userTimeAtom = XCB_ATOM_NONE, userTimeWindowAtom = XCB_ATOM_NONE;

    // The window-manager protocol and our marks through the window system.
    uint32_t lastMarkSeen = 0;
    ulong closeRequestTime = 0;
    xcb_atom_t xdndDropAtom = XCB_ATOM_NONE;
    ulong dropTime = 0;   // of the last drop from another program, until Qt delivers it
    std::map<xcb_window_t, ulong> stamps;   // the X time each window was stamped at (StampServerTime)
    // The newest X time read, and when it was read on our clock: a key sent without a time (0, as tools
    // send keys to a window) is timed from them at its arrival.
    ulong newestTime = 0;
    int64_t newestReadAt = 0;
    EventInHand inHand;
    // The order in which the X server made the user's keys and presses, whoever took a press first:
    // the last raw key's time, and for the last presses whether a key of the press's ms came first.
    ulong lastRawKeyTime = 0;
    ulong lastRawPressTime = 0;   // of a key or a button
    std::deque<std::pair<ulong, bool>> pressesMade;

    // The focus rule.
    InputCause startCause;
    FocusGone focusGone;
    xcb_window_t pressedNow = XCB_NONE;             // the top-level window of the user's press Qt handles now
    std::vector<xcb_window_t> focusConfirmations;   // our own FocusIn events on their way back
    std::vector<xcb_window_t> withdrawnByUs;        // unmapped as Qt hid or ended them, until mapped again or gone
    std::vector<xcb_window_t> mappedAsRead;         // whose map we read, until we read its unmap or its end

    // The stand-ins' book.
    std::map<xcb_window_t, InputCause> showCauses;            // top-level X window: the cause it was shown for
    std::map<xcb_window_t, xcb_window_t> userTimeWindowOf;   // Qt's window for a window's user time: that window
    const InputCause* showing = nullptr;                      // ShowForCause runs
};
extern XState gX;

// The newest X time read (an event's), and the later of it and Qt's.
void NoteServerTime(ulong time);
ulong NewestTimeRead();

// The focus rule's part of reading the window system's events (gui_x11_focus.cpp).
void StartFocusRule(xcb_connection_t* connection);
void NoteFocusChange(xcb_connection_t* connection, const xcb_focus_in_event_t* change, bool in);
void NoteMapped(xcb_window_t window);
void NoteUnmapped(xcb_window_t window, bool hiddenByQt);
void NoteGone(xcb_window_t window);
void NotePress(xcb_window_t window, ulong time);
void NotePressAnywhere(ulong time);
void NoteKeyPressAnywhere(ulong time);
// A FocusIn of our own (ConfirmFocusOnServer) tells Qt the focus only where it still is.
bool ConfirmationStillTrue(const xcb_generic_event_t* event);
// Whether the rule lets the window take the focus for the cause: false when another program keeps it;
// time is the time the request carries.
bool FocusRuleAllows(xcb_connection_t* connection, xcb_window_t to, const InputCause& cause, ulong& time);

}  // namespace gui::internal
