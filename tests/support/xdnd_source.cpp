/*
 * Plays the source side of an XDND drag over its own xcb connection: it makes a top-level window,
 * owns XdndSelection and sends a target the enter, position and drop messages without any pointer
 * being moved. Incoming events pass through Await, which counts key presses and answers selection
 * requests before it tests for the event its caller wants. The target can therefore fetch the data
 * while DropUri waits for its reply. Await consumes events that do not match, so each wait has to
 * follow directly on the request it belongs to.
 */
#include "xdnd_source.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "x_user.h"

namespace {

// The newest version offered; DropUri speaks the lower of this and the target's, so 7 gives 5 and
// 4 gives 4.
constexpr uint32_t kOurVersion = 5;
// Below 3 the protocol had no time in XdndPosition and no action: no program of today speaks it.
constexpr uint32_t kOldestVersion = 3;

}  // namespace

// An empty display passes null, which makes xcb read DISPLAY. The window goes on the first screen
// of the setup. Each early return leaves before window_ is assigned, and Map, ServerTime and
// DropUri test window_ before they work with it.
XdndSource::XdndSource(const std::string& display, int x, int y, int width, int height)
    : connection_(xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr), &xcb_disconnect) {
    xcb_connection_t* c = connection_.get();
    if (xcb_connection_has_error(c)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // The values must stand in the order of their mask bits, back pixel before event mask. Key
    // presses feed keysReceived_, and structure events bring the MapNotify that Map waits for.
    const uint32_t values[] = {screen->white_pixel,
                               XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    const xcb_void_cookie_t made =
        xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, screen->root, (int16_t)x, (int16_t)y, (uint16_t)width,
                                  (uint16_t)height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                  XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // The check waits for the server's verdict, so the properties below are set on a window known
    // to exist.
    if (Reply<xcb_generic_error_t> error(xcb_request_check(c, made), &std::free); error) return;
    const char name[] = "Dateien";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof name - 1, name);
    const uint32_t hints[9] = {1, 1};   // WM_HINTS: the input field set, true
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    uint32_t sizeHints[18] = {1 | 2};   // WM_NORMAL_HINTS: USPosition, USSize: the place is the user's
    // The slots after the flags hold x, y, width and height. A negative place keeps its bit
    // pattern through the cast.
    sizeHints[1] = (uint32_t)x, sizeHints[2] = (uint32_t)y, sizeHints[3] = (uint32_t)width, sizeHints[4] = (uint32_t)height;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
    // A window manager gives it the focus on the user's click only, not as it maps.
    const uint32_t never = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &never);
    xcb_flush(c);
    window_ = window;
}

// Costs a round trip per name. The 0 lets the server create an atom that does not exist yet;
// XCB_ATOM_NONE comes back only when there is no reply.
xcb_atom_t XdndSource::Atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection_.get(), xcb_intern_atom(connection_.get(), 0, (uint16_t)std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
}

bool XdndSource::Map() {
    if (!window_) return false;
    xcb_map_window(connection_.get(), window_);
    xcb_flush(connection_.get());
    return Await([&](const xcb_generic_event_t* event) {
        return (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
               reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_;
    });
}

// Needs no window check of its own: without a window ServerTime gives XCB_CURRENT_TIME, and this
// returns false. True means the server has handled the request, not that the focus was granted.
bool XdndSource::TakeFocus() {
    const xcb_timestamp_t now = ServerTime();
    if (now == XCB_CURRENT_TIME) return false;
    xcb_set_input_focus(connection_.get(), XCB_INPUT_FOCUS_PARENT, window_, now);
    // The reply is thrown away; waiting for it ensures the server has processed the focus request
    // before this returns.
    std::free(xcb_get_input_focus_reply(connection_.get(), xcb_get_input_focus(connection_.get()), nullptr));
    return true;
}

// XCB_CURRENT_TIME, which is 0, doubles as the failure value, so callers must test for it before
// they use the time.
xcb_timestamp_t XdndSource::ServerTime() {
    if (!window_) return XCB_CURRENT_TIME;
    const xcb_void_cookie_t request = AskServerTime(connection_.get(), window_);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    Await([&](const xcb_generic_event_t* event) { return StampOf(event, window_, request, time); });
    return time;
}

int XdndSource::KeysReceived() {
    Await([](const xcb_generic_event_t*) { return false; }, 0);   // reads all there is
    return keysReceived_;
}

// Reads the pending events first, or presses that have already arrived would be counted after the
// reset.
void XdndSource::ForgetKeys() {
    KeysReceived();
    keysReceived_ = 0;
}

// Returns true at the first event isIt accepts and leaves later ones queued. The queue is emptied
// before the deadline is tested, so even a bound of 0 handles what has already arrived.
bool XdndSource::Await(const std::function<bool(const xcb_generic_event_t*)>& isIt, int boundMs) {
    xcb_connection_t* c = connection_.get();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        // Tested on every round, since a broken connection yields no more events and could make
        // poll return at once until the deadline.
        if (xcb_connection_has_error(c)) return false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const Reply<xcb_generic_event_t> owned(event, &std::free);
            // The top bit marks events sent by another client with SendEvent, as the target's XDND
            // replies are; unmasked, they would match no type.
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS) ++keysReceived_;
            if (type == XCB_SELECTION_REQUEST) Answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
            if (isIt(event)) return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // The connection's socket turns readable as the next event comes.
        pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
        // The result is not needed: after a timeout, a signal or new data, the loop looks at the
        // queue and the clock again.
        poll(&readable, 1, (int)left.count());
    }
}

// ICCCM: the data goes into the property the requestor named (its target's name when it named none,
// as old clients do), and a SelectionNotify tells it where; one with no property refuses the request.
void XdndSource::Answer(const xcb_selection_request_event_t& request) {
    xcb_connection_t* c = connection_.get();
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    // Stands for a refusal until one of the branches below has stored data and names the property.
    notify.property = XCB_NONE;
    const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
    if (request.owner == window_ && request.selection == selection_ && selection_ != XCB_ATOM_NONE) {
        if (request.target == uriList_) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, uriList_, 8, (uint32_t)offered_.size(),
                                offered_.data());
            notify.property = property;
            // Counts only deliveries of the URI list; a question for TARGETS leaves it alone.
            ++dataSent_;
        } else if (request.target == targets_) {
            const xcb_atom_t offered[] = {targets_, uriList_};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, offered);
            notify.property = property;
        }
    }
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
}

void XdndSource::Send(xcb_window_t to, xcb_atom_t type, uint32_t l0, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = to;
    message.type = type;
    const uint32_t data[5] = {l0, l1, l2, l3, l4};
    std::memcpy(message.data.data32, data, sizeof data);
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    xcb_send_event(connection_.get(), 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_.get());
}

// The first data word of XdndStatus and XdndFinished names the target's window, so a reply from
// another window is passed over. On failure data stays as it was.
bool XdndSource::AwaitMessage(xcb_atom_t type, xcb_window_t from, uint32_t (&data)[5]) {
    return Await([&](const xcb_generic_event_t* event) {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || message->type != type || message->window != window_ ||
            message->format != 32 || message->data.data32[0] != from)
            return false;
        std::memcpy(data, message->data.data32, sizeof data);
        return true;
    });
}

XdndSource::Drop XdndSource::DropUri(xcb_window_t target, int rootX, int rootY, const std::string& uri) {
    Drop drop;
    // Returns a copy of drop as filled so far, so a failed result still carries the version, time
    // or count reached by then.
    const auto failed = [&drop](const std::string& what) {
        drop.problem = what;
        return drop;
    };
    xcb_connection_t* c = connection_.get();
    if (!window_) return failed("the source has no window");
    const xcb_atom_t aware = Atom("XdndAware"), enter = Atom("XdndEnter"), position = Atom("XdndPosition"),
                     status = Atom("XdndStatus"), leave = Atom("XdndLeave"), dropped = Atom("XdndDrop"),
                     finished = Atom("XdndFinished"), copy = Atom("XdndActionCopy");
    // Answer compares requests with these members, so they must be set before the selection is
    // owned and the target can ask.
    selection_ = Atom("XdndSelection");
    uriList_ = Atom("text/uri-list");
    targets_ = Atom("TARGETS");
    offered_ = uri + "\r\n";   // text/uri-list: one URI a line, each ended by CR LF
    dataSent_ = 0;

    // The target names the newest version it speaks in XdndAware; the lower of its and ours is spoken.
    Reply<xcb_get_property_reply_t> awareness(
        xcb_get_property_reply(c, xcb_get_property(c, 0, target, aware, XCB_ATOM_ATOM, 0, 1), nullptr), &std::free);
    // One 32-bit unit was asked for; fewer than 4 bytes means there is no version to read.
    if (!awareness || awareness->type != XCB_ATOM_ATOM || xcb_get_property_value_length(awareness.get()) < 4)
        return failed("window " + std::to_string(target) + " carries no XdndAware");
    const uint32_t theirs = *static_cast<const uint32_t*>(xcb_get_property_value(awareness.get()));
    const uint32_t version = std::min(kOurVersion, theirs);
    drop.version = (int)version;
    if (version < kOldestVersion) return failed("the target speaks XDND version " + std::to_string(theirs));

    // The data is had through XdndSelection, owned at a real time (ICCCM: never CurrentTime).
    const xcb_timestamp_t owned = ServerTime();
    if (owned == XCB_CURRENT_TIME) return failed("the X server's time could not be read");
    xcb_set_selection_owner(c, window_, selection_, owned);
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr), &std::free);
    // The server ignores an ownership request with an outdated time without reporting an error, so
    // the owner is asked for.
    if (!owner || owner->owner != window_) return failed("the source did not get XdndSelection");

    // Up to three types go in the message itself (bit 0 of l[1] clear: no XdndTypeList to read).
    Send(target, enter, window_, version << 24, uriList_, XCB_ATOM_NONE, XCB_ATOM_NONE);
    const xcb_timestamp_t moved = ServerTime();
    if (moved == XCB_CURRENT_TIME) return failed("the X server's time could not be read");
    // x goes in the high half and y in the low: 300, 200 gives 0x012c00c8. The mask keeps the sign
    // bits of a negative y out of x.
    Send(target, position, window_, 0, ((uint32_t)rootX << 16) | ((uint32_t)rootY & 0xffff), moved, copy);
    uint32_t answer[5] = {};
    if (!AwaitMessage(status, target, answer)) {
        Send(target, leave, window_, 0, 0, 0, 0);
        return failed("the target sent no XdndStatus");
    }
    // Bit 0 is the target's consent. On a refusal, as on silence, XdndLeave ends the drag for the
    // target.
    if (!(answer[1] & 1)) {
        Send(target, leave, window_, 0, 0, 0, 0);
        return failed("the target refused the drop");
    }

    // The drop comes in a later millisecond than the position: a time the target took from it would show.
    xcb_timestamp_t now = ServerTime();
    // Server time is 32-bit milliseconds and wraps, hence the signed difference: from 0xfffffffe
    // to 1 counts as 3 later. The deadline ends the loop should the clock not advance.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (now != XCB_CURRENT_TIME && (int32_t)(now - moved) <= 0 && std::chrono::steady_clock::now() < until) now = ServerTime();
    if (now == XCB_CURRENT_TIME || (int32_t)(now - moved) <= 0) {
        Send(target, leave, window_, 0, 0, 0, 0);
        return failed("the X server's time could not be read");
    }
    drop.time = now;
    Send(target, dropped, window_, 0, drop.time, 0, 0);
    const bool done = AwaitMessage(finished, target, answer);
    // Read after the wait, because the requests are answered inside it, and before the test, so a
    // missing XdndFinished still shows whether data was fetched.
    drop.dataSent = dataSent_;
    if (!done) return failed("the target sent no XdndFinished");
    // Version 5 says whether the target took the drop and with which action.
    if (version >= 5 && (!(answer[1] & 1) || answer[2] != copy))
        return failed("the target's XdndFinished says it did not take the drop as a copy");
    return drop;
}
