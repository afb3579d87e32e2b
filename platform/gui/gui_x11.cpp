// The part of the X11 protocol with the window manager that Qt leaves out.
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>
#include <qpa/qplatformnativeinterface.h>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gui/gui_internal.h"

namespace gui::internal {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A window manager answers within milliseconds; one that hangs costs no more than this per window.
constexpr auto kAnswerBound = std::chrono::milliseconds(500);

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t AtomNamed(xcb_connection_t* connection, const char* name, bool onlyIfExists) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, onlyIfExists, (uint16_t)std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
}

xcb_atom_t ExistingAtom(xcb_connection_t* connection, const char* name) { return AtomNamed(connection, name, true); }
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) { return AtomNamed(connection, name, false); }

// WM_STATE as the window manager keeps it on a window it holds: 1 normal, 3 iconic; 0 withdrawn or none.
uint32_t WmState(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_atom_t atom = ExistingAtom(connection, "WM_STATE");
    if (atom == XCB_ATOM_NONE) return 0;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, atom, atom, 0, 1), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
    uint32_t state = 0;
    std::memcpy(&state, xcb_get_property_value(reply.get()), sizeof state);
    return state;
}

// A window manager takes the window on: one redirects the maps of the screen's windows, and the window
// does not bypass it (as pop-ups do).
bool ManagedByWindowManager(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    Reply<xcb_get_window_attributes_reply_t> screen(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr), &std::free);
    Reply<xcb_get_window_attributes_reply_t> own(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
    return screen && own && (screen->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) && !own->override_redirect;
}

template <typename Done>
void WaitForWindowManager(const Done& done) {
    const auto until = std::chrono::steady_clock::now() + kAnswerBound;
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

// Qt withdraws a window to hide it and maps it again to show it, without waiting for the window manager
// in between. A window manager that gets to a withdrawal only after the new map, or gets to a map only
// after the window was withdrawn again, drops the window's states (modal, above), or the window itself,
// now and then. The protocol has the client wait: for the window to be taken on before it is withdrawn,
// and for the withdrawal to be done before the window is mapped again.
void AwaitTakenOn(const QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window || !window->isVisible() || !window->internalWinId()) return;
    const auto xid = (xcb_window_t)window->internalWinId();
    if (!ManagedByWindowManager(connection, xid)) return;
    WaitForWindowManager([&] { return WmState(connection, xid) != 0; });
}

void AwaitWithdrawal(const QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window || window->isVisible() || !window->internalWinId()) return;
    const auto xid = (xcb_window_t)window->internalWinId();
    WaitForWindowManager([&] { return WmState(connection, xid) == 0; });
}

void TellOwnerToWindowManager(const QWidget* window, const QWidget* owner) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window || !window->internalWinId()) return;
    const auto xid = (xcb_window_t)window->internalWinId();
    const xcb_window_t ownerXid = owner && owner->internalWinId() ? (xcb_window_t)owner->internalWinId() : 0;
    if (ownerXid)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerXid);
    else
        xcb_delete_property(connection, xid, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(connection);
}

namespace {

// Qt's own requests of the focus and of a window's user time go through the rule below (see the
// end of this file), ours straight to the X library.
using SetInputFocusCall = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, xcb_timestamp_t);
using SendEventCall = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, uint32_t, const char*);
using ChangePropertyCall = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, xcb_atom_t, xcb_atom_t, uint8_t, uint32_t,
                                                 const void*);

template <typename Call>
Call LibraryCall(const char* name) {
    auto* call = reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
    if (!call) {
        std::fprintf(stderr, "gui: the X library's %s is missing\n", name);
        std::abort();
    }
    return call;
}

xcb_void_cookie_t SetInputFocusNow(xcb_connection_t* connection, xcb_window_t window, xcb_timestamp_t time) {
    static const auto call = LibraryCall<SetInputFocusCall>("xcb_set_input_focus");
    return call(connection, XCB_INPUT_FOCUS_PARENT, window, time);
}

xcb_void_cookie_t SendEventNow(xcb_connection_t* connection, xcb_window_t destination, uint32_t mask, const void* event) {
    static const auto call = LibraryCall<SendEventCall>("xcb_send_event");
    return call(connection, 0, destination, mask, static_cast<const char*>(event));
}

xcb_void_cookie_t ChangePropertyNow(xcb_connection_t* connection, uint8_t mode, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type, uint8_t format, uint32_t length, const void* data) {
    static const auto call = LibraryCall<ChangePropertyCall>("xcb_change_property");
    return call(connection, mode, window, property, type, format, length, data);
}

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

bool MadeByUs(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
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
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == root) return false;
    return !MadeByUs(connection, focus) && !SameClient(connection, focus, WindowManagerWindow(connection, root));
}

bool Viewable(xcb_connection_t* connection, xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

ulong TimeOfScreen(const char* resource) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!Connection() || !screen || !native) return 0;
    return (ulong) reinterpret_cast<quintptr>(native->nativeResourceForScreen(resource, screen));
}

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The newest X time read, and when it was read on our clock: a key sent without a time (0, as tools
// send keys to a window) is timed from them at its arrival.
ulong gNewestTime = 0;
int64_t gNewestReadAt = 0;

void NoteServerTime(ulong time) {
    if (!time || (gNewestTime && !XTimeAfter(time, gNewestTime))) return;
    gNewestTime = time;
    gNewestReadAt = SteadyMs();
}

ulong ServerTimeAtArrival() { return gNewestTime ? (ulong)(uint32_t)(gNewestTime + (SteadyMs() - gNewestReadAt)) : 0; }

// Where the focus went as it left our windows, in the order the X server sent us events: that order
// tells whether an input of ours came after it (the focus was elsewhere when the user gave it).
// Before any focus of ours, the program's start stands for the loss (the focus was where it is now).
struct FocusGone {
    bool ours = false;
    bool beforeStart = true;     // we never had it
    ulong lostAfter = 0;         // the newest time read when it went
    xcb_window_t to = XCB_NONE;  // where it was then
};
FocusGone gFocusGone;

InputCause gStartCause;

// The user asked for the work that wants the focus after another program got it, and that program
// has it still: the focus left us before the user's input, to the window that has it now.
bool UserAskedAfterFocusWent(xcb_window_t focusNow, const InputCause& cause) {
    if (!cause.user || gFocusGone.ours || focusNow != gFocusGone.to) return false;
    return gFocusGone.beforeStart || XTimeAfter(cause.time, gFocusGone.lostAfter);
}

// Asks the window manager to activate the window, as Qt does, but at the given time (EWMH: from an
// application).
void AskWindowManagerToActivate(xcb_connection_t* connection, xcb_window_t window, ulong time) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const QWindow* focused = QGuiApplication::focusWindow();
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = window;
    ask.type = InternAtom(connection, "_NET_ACTIVE_WINDOW");
    ask.data.data32[0] = 1;
    ask.data.data32[1] = (uint32_t)time;
    ask.data.data32[2] = focused && focused->handle() ? (uint32_t)focused->handle()->winId() : (uint32_t)XCB_NONE;
    SendEventNow(connection, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, &ask);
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

xcb_window_t gPressedNow = XCB_NONE;   // the top-level window of the user's press Qt handles now

// The rule on a mapped X window of ours. False when another program keeps the focus.
bool RequestFocusOn(xcb_connection_t* connection, xcb_window_t to, const InputCause& cause, FocusWay way) {
    // A program that has the focus got it from the user after the input (our input went to us), unless
    // the focus went there before, or the input is the user's press on this window now: read to
    // decide, and the request's time settles a click the user makes meanwhile. Its time alone would
    // not do: the X server takes a request of the same millisecond as the last change of the focus.
    const xcb_window_t focus = FocusOnServer(connection);
    if (focus == to) return true;
    if (AnotherProgramHas(connection, focus) && to != gPressedNow && !UserAskedAfterFocusWent(focus, cause)) return false;
    const ulong time = FocusRequestTime(cause.user ? cause.time : 0);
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

std::vector<xcb_window_t> gFocusConfirmations;   // our own FocusIn events on their way back

}  // namespace

// Qt's xcb integration answers "apptime" per screen; all screens share its one connection.
ulong LastInputTimeOfWindowSystem() { return TimeOfScreen("apptime"); }

// The keys and clicks the user gave us after the input are for what the program does with it (the
// type-ahead): the request carries the latest user time we told the window manager ("appusertime":
// Qt's newest press of ours, or the time it showed or activated a window), which it would hold against
// an older request. Work of no input takes the newest time read, or, before any, the X server's now.
ulong FocusRequestTime(ulong inputTime) {
    if (!inputTime) {
        const ulong read = LastInputTimeOfWindowSystem();
        if (read || !Connection()) return read;
        return TimeOfScreen("gettimestamp");
    }
    const ulong ours = TimeOfScreen("appusertime");
    return ours && XTimeAfter(ours, inputTime) ? ours : inputTime;
}

InputCause StartCause() { return gStartCause; }

bool RequestFocus(QWidget* window, const InputCause& cause, FocusWay way) {
    if (!window || !window->isVisible()) return true;
    xcb_connection_t* connection = Connection();
    const auto to = (xcb_window_t)window->internalWinId();
    // Not on screen yet (or minimised): Qt asks once the window is mapped, and its request follows
    // this rule with the cause the window was shown for (or this one).
    if (!connection || !to || window->isMinimized() || !Viewable(connection, to)) {
        window->activateWindow();
        return true;
    }
    return RequestFocusOn(connection, to, cause, way);
}

void ConfirmFocusOnServer(const QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window || !window->isVisible() || !window->internalWinId()) return;
    const auto xid = (xcb_window_t)window->internalWinId();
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
    gFocusConfirmations.push_back(xid);
}

namespace {

xcb_atom_t gMarkAtom = XCB_ATOM_NONE;
uint32_t gLastMarkSeen = 0;
xcb_atom_t gProtocolsAtom = XCB_ATOM_NONE, gDeleteWindowAtom = XCB_ATOM_NONE;
ulong gCloseRequestTime = 0;
xcb_atom_t gStampAtom = XCB_ATOM_NONE;
std::map<xcb_window_t, ulong> gStamps;   // the X time each window was stamped at (StampServerTime)

// The X window of a top-level window of ours as it stands, 0 when it has none (never made, or gone
// with its dialog): asked, never made, for a native window made of a child makes native windows of
// all its siblings and ancestors, which then draw no more.
xcb_window_t OwnXWindow(const QWidget* widget) {
    const QWidget* top = widget ? widget->window() : nullptr;
    return top ? (xcb_window_t)top->internalWinId() : (xcb_window_t)XCB_NONE;
}

// A window of ours that is there now: the one with the focus, else any shown one.
xcb_window_t LiveOwnXWindow() {
    if (xcb_window_t focus = OwnXWindow(QApplication::activeWindow())) return focus;
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (xcb_window_t window = OwnXWindow(top)) return window;
    return XCB_NONE;
}

bool OursAndThere(xcb_window_t window) {
    for (const QWindow* handle : QGuiApplication::allWindows())
        if (handle->handle() && (xcb_window_t)handle->handle()->winId() == window) return true;
    return false;
}

bool OursAndGone(xcb_connection_t* connection, xcb_window_t window) { return MadeByUs(connection, window) && !OursAndThere(window); }

// A FocusIn of our own (ConfirmFocusOnServer) tells Qt the focus only where it still is: all the
// window system sent before it has been read, and a move after this question comes after it.
bool ConfirmationStillTrue(const xcb_generic_event_t* event) {
    const auto* focusIn = reinterpret_cast<const xcb_focus_in_event_t*>(event);
    const auto ours = std::find(gFocusConfirmations.begin(), gFocusConfirmations.end(), focusIn->event);
    if (ours == gFocusConfirmations.end()) return true;   // another client's: as the window system sent it
    gFocusConfirmations.erase(ours);
    xcb_connection_t* connection = Connection();
    return connection && FocusOnServer(connection) == focusIn->event;
}

// What Qt is handling of the window system's events now: the user's press of a key or a button (its
// window and time), or the map of a window of ours. Qt's requests of the focus and of a window's
// user time made as it handles them are for that.
enum class InHand { other, press, map };
struct EventInHand {
    InHand what = InHand::other;
    xcb_window_t window = XCB_NONE;
    ulong time = 0;
};
EventInHand gInHand;

// A focus change into or out of the window itself (not within it, not a grab's).
bool CrossesTheWindow(const xcb_focus_in_event_t* change) {
    if (change->mode != XCB_NOTIFY_MODE_NORMAL && change->mode != XCB_NOTIFY_MODE_WHILE_GRABBED) return false;
    return change->detail != XCB_NOTIFY_DETAIL_INFERIOR && change->detail != XCB_NOTIFY_DETAIL_POINTER &&
           change->detail != XCB_NOTIFY_DETAIL_NONE;
}

void NoteFocusChange(xcb_connection_t* connection, const xcb_focus_in_event_t* change, bool in) {
    if (!MadeByUs(connection, change->event) || !CrossesTheWindow(change)) return;
    if (in) {
        gFocusGone.ours = true;
        return;
    }
    gFocusGone.ours = false;
    gFocusGone.beforeStart = false;
    gFocusGone.lostAfter = gNewestTime;
    gFocusGone.to = FocusOnServer(connection);
}

// Qt reads the mouse through the X input extension where the server has it: its device events carry
// the time and the window at the places of the core ones' kin (XI2 protocol: a generic event, the
// extension's opcode, then type, device, time, detail, root, event).
uint8_t gInputExtension = 0;
constexpr uint16_t kXIButtonPress = 4, kXILeave = 8;   // press, release, motion, enter and leave: 4 to 8

struct InputExtensionDeviceEvent {
    uint8_t response_type;
    uint8_t extension;
    uint16_t sequence;
    uint32_t length;
    uint16_t event_type;
    uint16_t deviceid;
    uint32_t time;
    uint32_t detail;
    uint32_t root;
    uint32_t event;
};

// The user presses a mouse button on a window of ours: Qt asks for the window's focus where it takes
// another window for its focus window, and the rule decides. Qt learns that the focus went to another
// program only a while after the X server tells it, and a press on its focus window meanwhile would
// bring it nothing: the rule is asked then.
void NotePress(xcb_window_t window, ulong time) {
    gInHand = {InHand::press, window, time};
    gPressedNow = OurTopLevel(window);
    if (gFocusGone.ours || !gPressedNow) return;
    const QWindow* focus = QGuiApplication::focusWindow();
    if (!focus || !focus->handle() || (xcb_window_t)focus->handle()->winId() != gPressedNow) return;
    if (focus->type() == Qt::ToolTip || focus->type() == Qt::Popup || (focus->flags() & Qt::WindowDoesNotAcceptFocus)) return;
    if (xcb_connection_t* connection = Connection()) RequestFocusOn(connection, gPressedNow, {true, time}, FocusWay::activate);
}

void NoteInputExtensionEvent(const xcb_generic_event_t* event) {
    const auto* device = reinterpret_cast<const InputExtensionDeviceEvent*>(event);
    if (!gInputExtension || device->extension != gInputExtension) return;
    if (device->event_type < kXIButtonPress || device->event_type > kXILeave) return;
    NoteServerTime(device->time);
    if (device->event_type == kXIButtonPress) NotePress(device->event, device->time);
}

// Reads the window system's events as Qt gets them, before Qt does: takes our marks and stamps out,
// notes the time of the window manager's request to close a window (the close box), checks our own
// FocusIn events, follows where the focus goes and what Qt handles (for the focus rule), times a key
// sent without a time at its arrival, and hands a key the X server sent to a window of ours that is
// gone since (a question answered, a menu chosen: Qt ends their windows as they close) to a window of
// ours that is there, so that Qt delivers it where the focus is now, in its place among the keys,
// instead of dropping it.
class WindowSystemFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        xcb_connection_t* connection = Connection();
        gInHand = EventInHand{};
        gPressedNow = XCB_NONE;
        switch (kind) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            if (key->time == XCB_CURRENT_TIME) key->time = (xcb_timestamp_t)ServerTimeAtArrival();
            NoteServerTime(key->time);
            if (kind == XCB_KEY_PRESS) gInHand = {InHand::press, key->event, key->time};
            if (connection && OursAndGone(connection, key->event))
                if (const xcb_window_t live = LiveOwnXWindow()) key->event = live;
            return false;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
            NoteServerTime(button->time);
            if (kind == XCB_BUTTON_PRESS) NotePress(button->event, button->time);
            return false;
        }
        case XCB_GE_GENERIC:
            NoteInputExtensionEvent(event);
            return false;
        case XCB_MOTION_NOTIFY:
            NoteServerTime(reinterpret_cast<const xcb_motion_notify_event_t*>(event)->time);
            return false;
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            NoteServerTime(reinterpret_cast<const xcb_enter_notify_event_t*>(event)->time);
            return false;
        case XCB_MAP_NOTIFY:
            gInHand = {InHand::map, reinterpret_cast<const xcb_map_notify_event_t*>(event)->window, 0};
            return false;
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            if (kind == XCB_FOCUS_IN && (event->response_type & 0x80) && !ConfirmationStillTrue(event)) return true;
            if (connection) NoteFocusChange(connection, reinterpret_cast<const xcb_focus_in_event_t*>(event), kind == XCB_FOCUS_IN);
            return false;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            NoteServerTime(change->time);
            if (gStampAtom == XCB_ATOM_NONE || change->atom != gStampAtom) return false;
            gStamps[change->window] = change->time;
            return true;
        }
        case XCB_CLIENT_MESSAGE:
            break;
        default:
            return false;
        }
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->format == 32 && gProtocolsAtom != XCB_ATOM_NONE && client->type == gProtocolsAtom &&
            client->data.data32[0] == gDeleteWindowAtom) {
            gCloseRequestTime = client->data.data32[1];   // some window managers send 0 (CurrentTime)
            return false;
        }
        if (gMarkAtom == XCB_ATOM_NONE || client->type != gMarkAtom) return false;
        gLastMarkSeen = client->data.data32[0];
        return true;
    }
};

// Qt's requests that the rule takes over: the connection it makes them on, the atoms they name.
xcb_connection_t* gQtConnection = nullptr;
xcb_atom_t gActiveWindowAtom = XCB_ATOM_NONE, gUserTimeAtom = XCB_ATOM_NONE, gUserTimeWindowAtom = XCB_ATOM_NONE;
std::map<xcb_window_t, InputCause> gShowCauses;            // top-level X window: the cause it was shown for
std::map<xcb_window_t, xcb_window_t> gUserTimeWindowOf;   // Qt's window for a window's user time: that window
const InputCause* gShowing = nullptr;                      // ShowForCause runs

bool QtRequest(xcb_connection_t* connection) { return connection && connection == gQtConnection && gui::IsInterfaceThread(); }

xcb_window_t TopLevelOfUserTime(xcb_window_t window) {
    const auto it = gUserTimeWindowOf.find(window);
    return it == gUserTimeWindowOf.end() ? window : it->second;
}

// The input Qt's request acts on: the user's press it handles, the cause the window was shown for as
// it maps, else what the program acts on now.
InputCause CauseOfQtRequest(xcb_window_t window) {
    if (gInHand.what == InHand::press) return {true, gInHand.time};
    if (gInHand.what == InHand::map && gInHand.window == window)
        if (const auto it = gShowCauses.find(window); it != gShowCauses.end()) return it->second;
    return ActingInput();
}

// Qt asks for the focus of a window as it maps it (every modal one, one it was asked to activate
// before), as the user clicks it, or as a widget in it takes the focus: the rule decides.
bool TakeQtFocusRequest(xcb_connection_t* connection, xcb_window_t window) {
    if (!QtRequest(connection)) return false;
    RequestFocusOn(connection, window, CauseOfQtRequest(window), FocusWay::activate);
    return true;
}

// Qt tells the window manager a window's user time as it shows or activates it, at the newest time it
// has read: the time of the input the window is for is told instead, 0 for the program's own. Its
// user times of the user's presses, and 0 for a window shown without activation, stand.
bool RewriteQtUserTime(xcb_connection_t* connection, xcb_window_t window, uint32_t& time) {
    if (!QtRequest(connection) || time == 0 || gInHand.what == InHand::press) return false;
    const xcb_window_t top = TopLevelOfUserTime(window);
    InputCause cause = gShowing ? *gShowing : CauseOfQtRequest(top);
    const auto told = cause.user ? (uint32_t)cause.time : 0u;
    if (told == time) return false;
    time = told;
    return true;
}

void NoteQtUserTimeWindow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, const void* data,
                          uint32_t length) {
    if (!QtRequest(connection) || property != gUserTimeWindowAtom || property == XCB_ATOM_NONE || length != 1 || !data) return;
    xcb_window_t userTimeWindow = XCB_NONE;
    std::memcpy(&userTimeWindow, data, sizeof userTimeWindow);
    gUserTimeWindowOf[userTimeWindow] = window;
}

bool IsActiveWindowRequest(const char* event) {
    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
    return event && gActiveWindowAtom != XCB_ATOM_NONE && (message->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
           message->type == gActiveWindowAtom;
}

bool IsUserTime(xcb_atom_t property, uint8_t format, uint32_t length) {
    return gUserTimeAtom != XCB_ATOM_NONE && property == gUserTimeAtom && format == 32 && length == 1;
}

}  // namespace

void WindowSystemEventsHandled() {
    gInHand = EventInHand{};
    gPressedNow = XCB_NONE;
}

void ShowForCause(QWidget* window, const InputCause& cause, const std::function<void()>& show) {
    struct Showing {
        const InputCause* before = gShowing;
        ~Showing() { gShowing = before; }
    } showing;
    gShowing = &cause;
    show();
    const xcb_window_t xid = OwnXWindow(window);
    if (!xid || !gQtConnection) return;
    // Windows gone since leave the book.
    std::erase_if(gShowCauses, [](const auto& entry) { return !OursAndThere(entry.first); });
    gShowCauses[xid] = cause;
}

void WatchWindowSystem() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    xcb_connection_t* connection = Connection();
    // The user started the program: its start-up is for that, at the X server's time now.
    gStartCause = {true, connection ? TimeOfScreen("gettimestamp") : 0};
    if (!connection) return;
    gProtocolsAtom = InternAtom(connection, "WM_PROTOCOLS");
    gDeleteWindowAtom = InternAtom(connection, "WM_DELETE_WINDOW");
    gActiveWindowAtom = InternAtom(connection, "_NET_ACTIVE_WINDOW");
    gUserTimeAtom = InternAtom(connection, "_NET_WM_USER_TIME");
    gUserTimeWindowAtom = InternAtom(connection, "_NET_WM_USER_TIME_WINDOW");
    gFocusGone.to = FocusOnServer(connection);
    const char kInputExtensionName[] = "XInputExtension";
    Reply<xcb_query_extension_reply_t> inputExtension(
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof kInputExtensionName - 1, kInputExtensionName),
                                  nullptr),
        &std::free);
    if (inputExtension && inputExtension->present) gInputExtension = inputExtension->major_opcode;
    gQtConnection = connection;
    qApp->installNativeEventFilter(new WindowSystemFilter);   // lives as long as the application
}

bool SendMarkThroughWindowSystem(const QWidget* window, uint32_t serial) {
    xcb_connection_t* connection = Connection();
    if (!connection) return false;
    // The mark only has to come back after what was sent before it: any window of ours that is
    // there carries it, when the one the input went to is gone.
    xcb_window_t to = OwnXWindow(window);
    if (!to) to = LiveOwnXWindow();
    if (!to) return false;
    if (gMarkAtom == XCB_ATOM_NONE) gMarkAtom = InternAtom(connection, "_ORVANE_INPUT_MARK");
    if (gMarkAtom == XCB_ATOM_NONE) return false;
    WatchWindowSystem();
    xcb_client_message_event_t mark{};
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = to;
    mark.type = gMarkAtom;
    mark.data.data32[0] = serial;
    // No event mask: the window system sends it to the client that made the window, us.
    SendEventNow(connection, mark.window, XCB_EVENT_MASK_NO_EVENT, &mark);
    xcb_flush(connection);
    return true;
}

uint32_t LastMarkSeen() { return gLastMarkSeen; }

bool PointerOnServer(Qt::MouseButtons& buttons, QPoint& at) {
    xcb_connection_t* connection = Connection();
    if (!connection) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr),
                                             &std::free);
    if (!pointer) return false;
    buttons = Qt::NoButton;
    if (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_1) buttons |= Qt::LeftButton;
    if (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_2) buttons |= Qt::MiddleButton;
    if (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_3) buttons |= Qt::RightButton;
    const qreal ratio = qApp->devicePixelRatio();
    at = QPoint(qRound(pointer->root_x / ratio), qRound(pointer->root_y / ratio));
    return true;
}

ulong TakeCloseRequestTime() {
    const ulong time = gCloseRequestTime;
    gCloseRequestTime = 0;
    return time;
}

// A property appended with nothing changes nothing, and its notice carries the X server's time.
bool StampServerTime(const QWidget* window) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t xid = window ? (xcb_window_t)window->internalWinId() : (xcb_window_t)XCB_NONE;
    if (!connection || !xid) return false;
    if (gStampAtom == XCB_ATOM_NONE) gStampAtom = InternAtom(connection, "_ORVANE_STAMP");
    if (gStampAtom == XCB_ATOM_NONE) return false;
    WatchWindowSystem();
    gStamps.erase(xid);
    ChangePropertyNow(connection, XCB_PROP_MODE_APPEND, xid, gStampAtom, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(connection);
    return true;
}

ulong ServerTimeStamped(const QWidget* window) {
    const xcb_window_t xid = window ? (xcb_window_t)window->internalWinId() : (xcb_window_t)XCB_NONE;
    const auto it = gStamps.find(xid);
    return it == gStamps.end() ? 0 : it->second;
}

void ForgetServerTimeStamp(const QWidget* window) {
    if (window) gStamps.erase((xcb_window_t)window->internalWinId());
}

void SyncWithWindowSystem() {
    xcb_connection_t* connection = Connection();
    if (!connection) return;
    xcb_flush(connection);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace gui::internal

// Qt's own requests of the focus and of a window's user time, made through these three calls of the
// X library, are taken over here (the program exports them, so that they stand in for the library's):
// the focus rule and the user time of the input a window is for decide. Every other call, and every
// call on another connection or thread, goes to the library as it is.
extern "C" {

xcb_void_cookie_t xcb_set_input_focus(xcb_connection_t* connection, uint8_t revertTo, xcb_window_t focus, xcb_timestamp_t time) {
    using namespace gui::internal;
    if (TakeQtFocusRequest(connection, focus)) return xcb_no_operation(connection);
    static const auto call = LibraryCall<SetInputFocusCall>("xcb_set_input_focus");
    return call(connection, revertTo, focus, time);
}

xcb_void_cookie_t xcb_send_event(xcb_connection_t* connection, uint8_t propagate, xcb_window_t destination, uint32_t mask,
                                 const char* event) {
    using namespace gui::internal;
    if (IsActiveWindowRequest(event) &&
        TakeQtFocusRequest(connection, reinterpret_cast<const xcb_client_message_event_t*>(event)->window))
        return xcb_no_operation(connection);
    static const auto call = LibraryCall<SendEventCall>("xcb_send_event");
    return call(connection, propagate, destination, mask, event);
}

xcb_void_cookie_t xcb_change_property(xcb_connection_t* connection, uint8_t mode, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, uint8_t format, uint32_t length, const void* data) {
    using namespace gui::internal;
    NoteQtUserTimeWindow(connection, window, property, data, length);
    uint32_t time = 0;
    if (IsUserTime(property, format, length) && data) {
        std::memcpy(&time, data, sizeof time);
        if (RewriteQtUserTime(connection, window, time)) data = &time;
    }
    return ChangePropertyNow(connection, mode, window, property, type, format, length, data);
}

}  // extern "C"
