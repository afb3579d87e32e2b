// The part of the X11 protocol with the window manager that Qt leaves out.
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
#include <cstdlib>
#include <cstring>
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
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ask));
}

std::vector<xcb_window_t> gFocusConfirmations;   // our own FocusIn events on their way back

}  // namespace

ServerFocus WhereServerFocusIs(const QWidget* window) {
    xcb_connection_t* connection = Connection();
    if (!connection) return ServerFocus::unknown;
    const xcb_window_t focus = FocusOnServer(connection);
    if (window && window->internalWinId() && focus == (xcb_window_t)window->internalWinId()) return ServerFocus::onTheWindow;
    return AnotherProgramHas(connection, focus) ? ServerFocus::withAnotherProgram : ServerFocus::elsewhere;
}

// Qt's xcb integration answers "apptime" per screen; all screens share its one connection.
ulong LastInputTimeOfWindowSystem() { return TimeOfScreen("apptime"); }

// The keys and clicks the user gave us after the input are for what the program does with it (the
// type-ahead): the request carries the latest user time we told the window manager ("appusertime":
// Qt's newest press of ours, or the time it showed or activated a window), which it would hold against
// an older request.
ulong FocusRequestTime(ulong inputTime) {
    if (!inputTime) return LastInputTimeOfWindowSystem();
    const ulong ours = TimeOfScreen("appusertime");
    return ours && (int32_t)(ours - inputTime) > 0 ? ours : inputTime;
}

// No server grab: a request carries the time of the input it acts on, and the X server (or the window
// manager) refuses one older than the last change of the focus, so a focus the user gave another
// program after that input stays there.
void RequestFocus(QWidget* window, ulong inputTime, FocusWay way) {
    if (!window || !window->isVisible()) return;
    xcb_connection_t* connection = Connection();
    const auto to = (xcb_window_t)window->internalWinId();
    // Not on screen yet (or minimised): Qt asks once the window is mapped, through the window manager,
    // at the newest time it has read then.
    if (!connection || !to || window->isMinimized() || !Viewable(connection, to)) {
        window->activateWindow();
        return;
    }
    // A program that has the focus got it from the user after the input (our input went to us): read
    // to decide, and the request's time settles a click the user makes meanwhile. Its time alone would
    // not do: the X server takes a request of the same millisecond as the last change of the focus.
    const xcb_window_t focus = FocusOnServer(connection);
    if (focus == to || AnotherProgramHas(connection, focus)) return;
    const ulong time = FocusRequestTime(inputTime);
    if (!time) return;   // never CurrentTime: it would beat any click the user makes meanwhile
    if (way == FocusWay::activate && ManagedByWindowManager(connection, to)) {
        AskWindowManagerToActivate(connection, to, time);
        xcb_flush(connection);
        return;
    }
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, to, (xcb_timestamp_t)time);
    // Refused because the window manager moved the focus after that input (to a question shown late,
    // to the window below one that went): the newest time we have read still comes before anything
    // the user did that we did not see.
    const xcb_window_t now = FocusOnServer(connection);
    const ulong seen = LastInputTimeOfWindowSystem();
    if (now != to && !AnotherProgramHas(connection, now) && (int32_t)(seen - time) > 0)
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, to, (xcb_timestamp_t)seen);
    xcb_flush(connection);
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
    xcb_send_event(connection, 0, xid, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&focusIn));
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

bool OursAndGone(xcb_connection_t* connection, xcb_window_t window) {
    if (!MadeByUs(connection, window)) return false;
    for (const QWindow* handle : QGuiApplication::allWindows())
        if (handle->handle() && (xcb_window_t)handle->handle()->winId() == window) return false;
    return true;
}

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

// Reads the window system's events as Qt gets them, before Qt does: takes our marks and stamps out,
// notes the time of the window manager's request to close a window (the close box), checks our own
// FocusIn events, and hands a key the X server sent to a window of ours that is gone since (a question
// answered, a menu chosen: Qt ends their windows as they close) to a window of ours that is there, so
// that Qt delivers it where the focus is now, in its place among the keys, instead of dropping it.
class WindowSystemFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE) {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            xcb_connection_t* connection = Connection();
            if (connection && OursAndGone(connection, key->event))
                if (const xcb_window_t live = LiveOwnXWindow()) key->event = live;
            return false;
        }
        if (kind == XCB_FOCUS_IN && (event->response_type & 0x80)) return !ConfirmationStillTrue(event);
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (gStampAtom == XCB_ATOM_NONE || change->atom != gStampAtom) return false;
            gStamps[change->window] = change->time;
            return true;
        }
        if (kind != XCB_CLIENT_MESSAGE) return false;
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

}  // namespace

void WatchWindowSystem() {
    static bool installed = false;
    xcb_connection_t* connection = Connection();
    if (installed || !connection) return;
    installed = true;
    gProtocolsAtom = InternAtom(connection, "WM_PROTOCOLS");
    gDeleteWindowAtom = InternAtom(connection, "WM_DELETE_WINDOW");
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
    xcb_send_event(connection, 0, mark.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&mark));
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
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xid, gStampAtom, XCB_ATOM_STRING, 8, 0, "");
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
