// The focus rule on X11: which requests of the focus, the program's and Qt's, reach the window system,
// and at what time, after where the focus went as it left our windows.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <algorithm>
#include <cstring>

#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_x11_internal.h"

namespace gui::internal {

namespace {

xcb_window_t FocusOnServer(xcb_connection_t* connection) {
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
                                             &std::free);
    return focus ? focus->focus : (xcb_window_t)XCB_NONE;
}

// Whether the window was made by the same client as the other: X gives each client a range of ids.
bool SameClient(xcb_connection_t* connection, xcb_window_t window, xcb_window_t other) {
    const uint32_t mask = xcb_get_setup(connection)->resource_id_mask;
    return other != XCB_NONE && (window & ~mask) == (other & ~mask);
}

// The window manager's own window, which it names on the root: it parks the focus on its windows
// while no program has it.
xcb_window_t WindowManagerWindow(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_atom_t check = ExistingAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE) return XCB_NONE;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return XCB_NONE;
    xcb_window_t window = XCB_NONE;
    std::memcpy(&window, xcb_get_property_value(reply.get()), sizeof window);
    return window;
}

// Whether the focus is with another program: on a window neither of ours nor of the window manager's.
bool AnotherProgramHas(xcb_connection_t* connection, xcb_window_t focus) {
    const xcb_window_t root = RootOf(connection);
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == root) return false;
    return !MadeByUs(connection, focus) && !SameClient(connection, focus, WindowManagerWindow(connection, root));
}

bool MappedAsRead(xcb_window_t window) {
    return std::find(gX.mappedAsRead.begin(), gX.mappedAsRead.end(), window) != gX.mappedAsRead.end();
}

bool Viewable(xcb_connection_t* connection, xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The focus left us as a window of ours went (the window manager put it elsewhere), and no key or click
// of the user's went elsewhere since, as far as read.
bool FocusWentWithOurWindow() {
    const FocusGone& gone = gX.focusGone;
    return !gone.ours && gone.by == FocusWentBy::ourWindow && !gone.pressNotOnOurs;
}

// Whether work of the cause may take the focus from the program that has it (focusNow):
// - the focus went there as a window of ours went: the user is still with us, and whatever the
//   program does next may have it, as it would if the window had stayed;
// - before the start, or after the user went there: only what the user asked for since, as long as
//   that program has it still (the start counts as asked for after it).
bool MayTakeFocusFrom(xcb_window_t focusNow, const InputCause& cause) {
    const FocusGone& gone = gX.focusGone;
    if (gone.ours) return false;   // it went, but we have not read how yet
    if (FocusWentWithOurWindow()) return true;
    if (!cause.user || (gone.to != XCB_NONE && focusNow != gone.to)) return false;
    if (gone.pressNotOnOurs) return XTimeAfter(cause.time, gone.pressNotOnOurs);
    return gone.by == FocusWentBy::start || XTimeAfter(cause.time, gone.lostAfter);
}

// Asks the window manager to activate the window, as Qt does, but at the given time (EWMH: from an
// application).
void AskWindowManagerToActivate(xcb_connection_t* connection, xcb_window_t window, ulong time) {
    const QWindow* focused = QGuiApplication::focusWindow();
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = window;
    ask.type = gX.activeWindowAtom != XCB_ATOM_NONE ? gX.activeWindowAtom : InternAtom(connection, "_NET_ACTIVE_WINDOW");
    ask.data.data32[0] = 1;
    ask.data.data32[1] = (uint32_t)time;
    ask.data.data32[2] = focused && focused->handle() ? (uint32_t)focused->handle()->winId() : (uint32_t)XCB_NONE;
    SendEventNow(connection, RootOf(connection), XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, &ask);
}

// The top-level window of ours that an X window of ours is or lies in, XCB_NONE when none.
xcb_window_t OurTopLevel(xcb_window_t window) {
    for (QWindow* handle : QGuiApplication::allWindows()) {
        if (!handle->handle() || (xcb_window_t)handle->handle()->winId() != window) continue;
        while (handle->parent()) handle = handle->parent();
        return handle->handle() ? (xcb_window_t)handle->handle()->winId() : (xcb_window_t)XCB_NONE;
    }
    return XCB_NONE;
}

// The rule on a mapped X window of ours, for the program's own requests. False when another program
// keeps the focus.
bool RequestFocusOn(xcb_connection_t* connection, xcb_window_t to, const InputCause& cause, FocusWay way) {
    if (FocusOnServer(connection) == to) return true;
    ulong time = 0;
    if (!FocusRuleAllows(connection, to, cause, time)) return false;
    if (!time) return true;   // never CurrentTime: it would beat any click the user makes meanwhile
    if (way == FocusWay::activate && ManagedByWindowManager(connection, to)) {
        AskWindowManagerToActivate(connection, to, time);
        xcb_flush(connection);
        return true;
    }
    SetInputFocusNow(connection, to, (xcb_timestamp_t)time);
    // Refused because the window manager moved the focus after that input (to a question shown late,
    // to the window below one that went): the newest time we have read still comes before anything
    // the user did that we did not see.
    const xcb_window_t now = FocusOnServer(connection);
    const ulong seen = LastInputTimeOfWindowSystem();
    if (now != to && !AnotherProgramHas(connection, now) && XTimeAfter(seen, time))
        SetInputFocusNow(connection, to, (xcb_timestamp_t)seen);
    xcb_flush(connection);
    return true;
}

// A focus change into or out of the window itself (not within it, not a grab's).
bool CrossesTheWindow(const xcb_focus_in_event_t* change) {
    if (change->mode != XCB_NOTIFY_MODE_NORMAL && change->mode != XCB_NOTIFY_MODE_WHILE_GRABBED) return false;
    return change->detail != XCB_NOTIFY_DETAIL_INFERIOR && change->detail != XCB_NOTIFY_DETAIL_POINTER &&
           change->detail != XCB_NOTIFY_DETAIL_NONE;
}

}  // namespace

bool FocusRuleAllows(xcb_connection_t* connection, xcb_window_t to, const InputCause& cause, ulong& time) {
    time = 0;
    // A program that has the focus got it from the user after the input (our input went to us), unless
    // the focus went there before, or the input is the user's press on this window now: read to
    // decide, and the request's time settles a click the user makes meanwhile. Its time alone would
    // not do: the X server takes a request of the same millisecond as the last change of the focus.
    const xcb_window_t focus = FocusOnServer(connection);
    const bool fromAnother = AnotherProgramHas(connection, focus);
    if (fromAnother && to != gX.pressedNow && !MayTakeFocusFrom(focus, cause)) return false;
    // The window manager moved the focus there as our window went, after the input: at the input's time,
    // the X server and the window manager would take the request for older than that move.
    time = FocusRequestTime(cause.user && !(fromAnother && FocusWentWithOurWindow()) ? cause.time : 0);
    return true;
}

// Qt's xcb integration answers "apptime" per screen; all screens share its one connection.
ulong LastInputTimeOfWindowSystem() { return TimeOfScreen("apptime"); }

// The keys and clicks the user gave us after the input are for what the program does with it (the
// type-ahead): the request carries the latest user time we told the window manager ("appusertime":
// Qt's newest press of ours, or the time it showed or activated a window), which it would hold against
// an older request. Work of no input takes the newest time read, or, before any, the X server's now.
ulong FocusRequestTime(ulong inputTime) {
    if (!inputTime) {
        const ulong read = NewestTimeRead();
        if (read || !Connection()) return read;
        return TimeOfScreen("gettimestamp");
    }
    const ulong ours = TimeOfScreen("appusertime");
    return ours && XTimeAfter(ours, inputTime) ? ours : inputTime;
}

InputCause StartCause() { return gX.startCause; }

bool RequestFocus(QWidget* window, const InputCause& cause, FocusWay way) {
    if (!window || !window->isVisible()) return true;
    xcb_connection_t* connection = Connection();
    const xcb_window_t to = OwnXWindow(window);
    // Not on screen yet as far as read (or minimised): Qt asks once it has read the map, and its request
    // follows this rule with the cause the window was shown for (or this one). Asked before, on a
    // window the window manager mapped meanwhile, the rule would judge without what came before the
    // map: a window of ours whose going gave the focus to another program.
    if (!connection || !to || window->isMinimized() || !MappedAsRead(to) || !Viewable(connection, to)) {
        window->activateWindow();
        return true;
    }
    return RequestFocusOn(connection, to, cause, way);
}

bool WindowSystemFocusIn(const QWidget* window) {
    if (!Connection() || !window) return true;
    return HasWindowSystemFocus(window);
}

bool HasWindowSystemFocus(const QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window) return false;
    const xcb_window_t own = OwnXWindow(window);
    if (!own) return false;
    const xcb_window_t focus = FocusOnServer(connection);
    return focus == own || OurTopLevel(focus) == own;
}

void ConfirmFocusOnServer(const QWidget* window) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t xid = OwnXWindow(window);
    if (!connection || !window || !window->isVisible() || !xid) return;
    if (FocusOnServer(connection) != xid) return;
    xcb_focus_in_event_t focusIn{};
    focusIn.response_type = XCB_FOCUS_IN;
    focusIn.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    focusIn.event = xid;
    focusIn.mode = XCB_NOTIFY_MODE_NORMAL;
    // No event mask: the window system sends it to the client that made the window, us. The focus may
    // move before it comes back; the filter asks again then (ConfirmationStillTrue).
    SendEventNow(connection, xid, XCB_EVENT_MASK_NO_EVENT, &focusIn);
    xcb_flush(connection);
    gX.focusConfirmations.push_back(xid);
}

bool ConfirmationStillTrue(const xcb_generic_event_t* event) {
    const auto* focusIn = reinterpret_cast<const xcb_focus_in_event_t*>(event);
    auto& confirmations = gX.focusConfirmations;
    const auto ours = std::find(confirmations.begin(), confirmations.end(), focusIn->event);
    if (ours == confirmations.end()) return true;   // another client's: as the window system sent it
    confirmations.erase(ours);
    xcb_connection_t* connection = Connection();
    return connection && FocusOnServer(connection) == focusIn->event;
}

// The user started the program: its start-up is for that, at the X server's time now, and the focus
// is where the user left it.
void StartFocusRule(xcb_connection_t* connection) {
    gX.startCause = {true, connection ? TimeOfScreen("gettimestamp") : 0};
    gX.focusGone = FocusGone{};
    if (connection) gX.focusGone.to = FocusOnServer(connection);
}

// Qt hides a window (or ends it) before the X server unmaps it: a focus that leaves it after that
// went as it went. One the user took elsewhere before leaves it before the unmap, in the order the
// server sent us its events, also while the program had already hidden the window.
void NoteUnmapped(xcb_window_t window, bool hiddenByQt) {
    std::erase(gX.mappedAsRead, window);
    if (hiddenByQt && std::find(gX.withdrawnByUs.begin(), gX.withdrawnByUs.end(), window) == gX.withdrawnByUs.end())
        gX.withdrawnByUs.push_back(window);
}

void NoteMapped(xcb_window_t window) {
    std::erase(gX.withdrawnByUs, window);
    if (std::find(gX.mappedAsRead.begin(), gX.mappedAsRead.end(), window) == gX.mappedAsRead.end())
        gX.mappedAsRead.push_back(window);
}

void NoteGone(xcb_window_t window) {
    std::erase(gX.withdrawnByUs, window);
    std::erase(gX.mappedAsRead, window);
}

void NoteFocusChange(xcb_connection_t* connection, const xcb_focus_in_event_t* change, bool in) {
    if (!MadeByUs(connection, change->event) || !CrossesTheWindow(change)) return;
    FocusGone& gone = gX.focusGone;
    if (in) {
        gone.ours = true;
        gone.pressNotOnOurs = 0;
        return;
    }
    const bool windowWent =
        std::find(gX.withdrawnByUs.begin(), gX.withdrawnByUs.end(), change->event) != gX.withdrawnByUs.end();
    gone = FocusGone{};
    gone.by = windowWent ? FocusWentBy::ourWindow : FocusWentBy::user;
    gone.lostAfter = gX.newestTime;
    // Where the window manager puts the focus after a window of ours went, it may do only after this.
    gone.to = windowWent ? (xcb_window_t)XCB_NONE : FocusOnServer(connection);
}

// The user presses a mouse button on a window of ours: Qt asks for the window's focus where it takes
// another window for its focus window, and the rule decides. Qt learns that the focus went to another
// program only a while after the X server tells it, and a press on its focus window meanwhile would
// bring it nothing: the rule is asked then.
void NotePress(xcb_window_t window, ulong time) {
    gX.inHand = {InHand::press, window, time};
    gX.pressedNow = OurTopLevel(window);
    if (gX.focusGone.pressNotOnOurs == time) gX.focusGone.pressNotOnOurs = 0;   // it was this one
    if (gX.focusGone.ours || !gX.pressedNow) return;
    const QWindow* focus = QGuiApplication::focusWindow();
    if (!focus || !focus->handle() || (xcb_window_t)focus->handle()->winId() != gX.pressedNow) return;
    if (focus->type() == Qt::ToolTip || focus->type() == Qt::Popup || (focus->flags() & Qt::WindowDoesNotAcceptFocus)) return;
    if (xcb_connection_t* connection = Connection()) RequestFocusOn(connection, gX.pressedNow, {true, time}, FocusWay::activate);
}

// A press of the user's anywhere, read before its event reaches a window (the X server sends the raw
// event first): one that then reaches none of ours went to another program, and the focus went there
// with the user, as far as the focus went there by no doing of the user's before.
void NotePressAnywhere(ulong time) {
    if (gX.focusGone.ours || gX.focusGone.by == FocusWentBy::user || gX.focusGone.pressNotOnOurs) return;
    gX.focusGone.pressNotOnOurs = time;
}

// A key the user typed while the focus was not ours went to the program that has it: the user is there.
void NoteKeyPressAnywhere(ulong time) {
    FocusGone& gone = gX.focusGone;
    xcb_connection_t* connection = Connection();
    if (gone.ours || gone.by == FocusWentBy::user || !connection) return;
    const xcb_window_t focus = FocusOnServer(connection);
    if (!AnotherProgramHas(connection, focus)) return;   // to the window under the pointer, maybe ours
    gone = FocusGone{};
    gone.by = FocusWentBy::user;
    gone.lostAfter = time;
    gone.to = focus;
}

}  // namespace gui::internal
