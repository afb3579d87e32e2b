// The part of the X11 protocol with the window manager that Qt leaves out, our marks and stamps
// through the X server, and the window system's events read before Qt does.
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_x11_internal.h"

namespace gui::internal {

XState gX;

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootOf(xcb_connection_t* connection) { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root; }

namespace {

// A window manager answers within milliseconds; one that hangs costs no more than this per window.
constexpr auto kAnswerBound = std::chrono::milliseconds(500);

// The raw events of the user's keyboard and mouse, wherever they go (also to another program), that
// the focus rule and the dialog guard read.
// Presses whose order among the keys of their millisecond is kept: a click a window manager holds comes
// within a few.
constexpr size_t kPressesKept = 8;

constexpr uint32_t kRawInputWeRead = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                                     XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;

xcb_atom_t AtomNamed(xcb_connection_t* connection, const char* name, bool onlyIfExists) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, onlyIfExists, (uint16_t)std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
}

// Interns the atoms, all in one round trip.
void InternAtoms(xcb_connection_t* connection, std::initializer_list<std::pair<xcb_atom_t*, const char*>> atoms) {
    std::vector<xcb_intern_atom_cookie_t> asked;
    for (const auto& [atom, name] : atoms) asked.push_back(xcb_intern_atom(connection, 0, (uint16_t)std::strlen(name), name));
    auto cookie = asked.begin();
    for (const auto& [atom, name] : atoms) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, *cookie++, nullptr), &std::free);
        *atom = reply ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
    }
}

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

template <typename Done>
void WaitForWindowManager(const Done& done) {
    const auto until = std::chrono::steady_clock::now() + kAnswerBound;
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ulong ServerTimeAtArrival() {
    return gX.newestTime ? (ulong)(uint32_t)(gX.newestTime + (SteadyMs() - gX.newestReadAt)) : 0;
}

// A window of ours that is there now: the one with the focus, else any shown one.
xcb_window_t LiveOwnXWindow() {
    if (xcb_window_t focus = OwnXWindow(QApplication::activeWindow())) return focus;
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (xcb_window_t window = OwnXWindow(top)) return window;
    return XCB_NONE;
}

bool OursAndGone(xcb_connection_t* connection, xcb_window_t window) { return MadeByUs(connection, window) && !OursAndThere(window); }

// Qt has hidden the window of ours, or ended it.
bool HiddenByQt(xcb_window_t window) {
    for (const QWindow* handle : QGuiApplication::allWindows())
        if (handle->handle() && (xcb_window_t)handle->handle()->winId() == window) return !handle->isVisible();
    return true;
}

// The selection of the input extension's events for the master devices on the root: its mask words,
// none when nothing is selected.
std::vector<uint32_t> RootSelection(xcb_connection_t* connection) {
    std::vector<uint32_t> words;
    Reply<xcb_input_xi_get_selected_events_reply_t> selected(
        xcb_input_xi_get_selected_events_reply(connection, xcb_input_xi_get_selected_events(connection, RootOf(connection)),
                                               nullptr),
        &std::free);
    if (!selected) return words;
    for (auto it = xcb_input_xi_get_selected_events_masks_iterator(selected.get()); it.rem; xcb_input_event_mask_next(&it))
        if (it.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER)
            words.assign(xcb_input_event_mask_mask(it.data), xcb_input_event_mask_mask(it.data) + it.data->mask_len);
    return words;
}

bool SelectOnRoot(xcb_connection_t* connection, const std::vector<uint32_t>& words) {
    std::vector<uint32_t> request(1 + words.size());
    xcb_input_event_mask_t head{XCB_INPUT_DEVICE_ALL_MASTER, (uint16_t)words.size()};
    std::memcpy(request.data(), &head, sizeof head);
    std::copy(words.begin(), words.end(), request.begin() + 1);
    Reply<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_input_xi_select_events_checked(connection, RootOf(connection), 1,
                                                                         reinterpret_cast<const xcb_input_event_mask_t*>(request.data()))),
        &std::free);
    return !error;
}

// Every key and button the user presses or lets go on the X server, also one that goes to another
// program, comes to us as a raw event of the input extension: selected on Qt's connection beside what
// Qt selected itself for the master devices on the root, which stays as it was.
void SelectRawInput(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present) return;
    std::vector<uint32_t> words = RootSelection(connection);
    gX.rootSelectionOfQt = words;
    if (words.empty()) words.push_back(0);
    gX.inputExtension = extension->major_opcode;
    words[0] |= kRawInputWeRead;
    if (!SelectOnRoot(connection, words))
        std::fprintf(stderr, "gui: the X server refused the raw input events: keys let go elsewhere go unseen\n");
}

// Reads the input extension's events: the time of every device event, the user's press on a window
// of ours, and the user's raw keys and presses anywhere. True when it took the event: a raw one Qt did
// not ask for.
bool NoteInputExtensionEvent(const xcb_generic_event_t* event) {
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (!gX.inputExtension || generic->extension != gX.inputExtension) return false;
    switch (generic->event_type) {
    case XCB_INPUT_BUTTON_PRESS:
    case XCB_INPUT_BUTTON_RELEASE:
    case XCB_INPUT_MOTION: {
        const auto* device = reinterpret_cast<const xcb_input_button_press_event_t*>(event);
        NoteServerTime(device->time);
        if (generic->event_type == XCB_INPUT_BUTTON_PRESS) NotePress(device->event, device->time);
        return false;
    }
    case XCB_INPUT_ENTER:
    case XCB_INPUT_LEAVE:
        NoteServerTime(reinterpret_cast<const xcb_input_enter_event_t*>(event)->time);
        return false;
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE: {
        const auto* key = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
        NoteServerTime(key->time);
        gX.lastRawKeyTime = key->time;
        if (generic->event_type == XCB_INPUT_RAW_KEY_PRESS) {
            gX.lastRawPressTime = key->time;
            NoteKeyPressAnywhere(key->time);
        }
        else NoteKeyReleasedAnywhere(key->detail, key->time);
        break;
    }
    case XCB_INPUT_RAW_BUTTON_PRESS: {
        const auto* button = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
        NoteServerTime(button->time);
        gX.lastRawPressTime = button->time;
        NotePressAnywhere(button->time);
        gX.pressesMade.emplace_back(button->time, gX.lastRawKeyTime == button->time);
        if (gX.pressesMade.size() > kPressesKept) gX.pressesMade.pop_front();
        break;
    }
    default:
        return false;
    }
    const uint32_t selectedByQt = gX.rootSelectionOfQt.empty() ? 0 : gX.rootSelectionOfQt[0];
    return !(selectedByQt & (1u << generic->event_type));
}

// Reads the window system's events as Qt gets them, before Qt does: takes our marks and stamps out,
// notes the time of the window manager's request to close a window (the close box), checks our own
// FocusIn events, follows where the focus goes, which windows of ours go and what Qt handles (for the
// focus rule), times a key sent without a time at its arrival, and hands a key the X server sent to a
// window of ours that is gone since (a question answered, a menu chosen: Qt ends their windows as they
// close) to a window of ours that is there, so that Qt delivers it where the focus is now, in its
// place among the keys, instead of dropping it.
class WindowSystemFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        xcb_connection_t* connection = Connection();
        gX.inHand = EventInHand{};
        gX.pressedNow = XCB_NONE;
        switch (kind) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            if (key->time == XCB_CURRENT_TIME) key->time = (xcb_timestamp_t)ServerTimeAtArrival();
            NoteServerTime(key->time);
            if (kind == XCB_KEY_PRESS) gX.inHand = {InHand::press, key->event, key->time};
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
            return NoteInputExtensionEvent(event);
        case XCB_MOTION_NOTIFY:
            NoteServerTime(reinterpret_cast<const xcb_motion_notify_event_t*>(event)->time);
            return false;
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            NoteServerTime(reinterpret_cast<const xcb_enter_notify_event_t*>(event)->time);
            return false;
        case XCB_MAP_NOTIFY: {
            const xcb_window_t window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            gX.inHand = {InHand::map, window, 0};
            NoteMapped(window);
            return false;
        }
        case XCB_UNMAP_NOTIFY: {
            const xcb_window_t window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
            NoteUnmapped(window, connection && MadeByUs(connection, window) && HiddenByQt(window));
            return false;
        }
        case XCB_DESTROY_NOTIFY:
            NoteGone(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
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
            if (gX.stampAtom == XCB_ATOM_NONE || change->atom != gX.stampAtom) return false;
            gX.stamps[change->window] = change->time;
            return true;
        }
        case XCB_CLIENT_MESSAGE:
            break;
        default:
            return false;
        }
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->format == 32 && gX.protocolsAtom != XCB_ATOM_NONE && client->type == gX.protocolsAtom &&
            client->data.data32[0] == gX.deleteWindowAtom) {
            gX.closeRequestTime = client->data.data32[1];   // some window managers send 0 (CurrentTime)
            return false;
        }
        // XDND: the drop message of another program's drag carries the time its source gave the drop.
        if (client->format == 32 && gX.xdndDropAtom != XCB_ATOM_NONE && client->type == gX.xdndDropAtom) {
            gX.dropTime = client->data.data32[2];
            NoteServerTime(gX.dropTime);
            return false;
        }
        if (gX.markAtom == XCB_ATOM_NONE || client->type != gX.markAtom) return false;
        gX.lastMarkSeen = client->data.data32[0];
        return true;
    }
};

}  // namespace

xcb_atom_t ExistingAtom(xcb_connection_t* connection, const char* name) { return AtomNamed(connection, name, true); }
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) { return AtomNamed(connection, name, false); }

bool ManagedByWindowManager(xcb_connection_t* connection, xcb_window_t window) {
    Reply<xcb_get_window_attributes_reply_t> screen(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, RootOf(connection)), nullptr),
        &std::free);
    Reply<xcb_get_window_attributes_reply_t> own(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
    return screen && own && (screen->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) && !own->override_redirect;
}

ulong TimeOfScreen(const char* resource) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!Connection() || !screen || !native) return 0;
    return (ulong) reinterpret_cast<quintptr>(native->nativeResourceForScreen(resource, screen));
}

void NoteServerTime(ulong time) {
    if (!time || (gX.newestTime && !XTimeAfter(time, gX.newestTime))) return;
    gX.newestTime = time;
    gX.newestReadAt = SteadyMs();
}

ulong NewestTimeRead() {
    const ulong qts = LastInputTimeOfWindowSystem();
    return qts && (!gX.newestTime || XTimeAfter(qts, gX.newestTime)) ? qts : gX.newestTime;
}

// Asked, never made, for a native window made of a child makes native windows of all its siblings and
// ancestors, which then draw no more. Qt's platform window, not the widget's id: Qt makes the X window
// of a pop-up anew as it shows it (a list of suggestions), and the widget's id still names the first
// one, which is gone: a mark sent there never comes back.
xcb_window_t OwnXWindow(const QWidget* widget) {
    const QWidget* top = widget ? widget->window() : nullptr;
    const QWindow* handle = top ? top->windowHandle() : nullptr;
    return handle && handle->handle() ? (xcb_window_t)handle->handle()->winId() : (xcb_window_t)XCB_NONE;
}

bool OursAndThere(xcb_window_t window) {
    for (const QWindow* handle : QGuiApplication::allWindows())
        if (handle->handle() && (xcb_window_t)handle->handle()->winId() == window) return true;
    return false;
}

bool MadeByUs(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

// Qt withdraws a window to hide it and maps it again to show it, without waiting for the window manager
// in between. A window manager that gets to a withdrawal only after the new map, or gets to a map only
// after the window was withdrawn again, drops the window's states (modal, above), or the window itself,
// now and then. The protocol has the client wait: for the window to be taken on before it is withdrawn,
// and for the withdrawal to be done before the window is mapped again.
void AwaitTakenOn(const QWidget* window) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t xid = OwnXWindow(window);
    if (!connection || !window || !window->isVisible() || !xid) return;
    if (!ManagedByWindowManager(connection, xid)) return;
    WaitForWindowManager([&] { return WmState(connection, xid) != 0; });
}

void AwaitWithdrawal(const QWidget* window) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t xid = OwnXWindow(window);
    if (!connection || !window || window->isVisible() || !xid) return;
    WaitForWindowManager([&] { return WmState(connection, xid) == 0; });
}

void TellOwnerToWindowManager(const QWidget* window, const QWidget* owner) {
    xcb_connection_t* connection = Connection();
    const xcb_window_t xid = OwnXWindow(window);
    if (!connection || !window || !xid) return;
    const xcb_window_t ownerXid = OwnXWindow(owner);
    if (ownerXid)
        ChangePropertyNow(connection, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerXid);
    else
        xcb_delete_property(connection, xid, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(connection);
}

void WindowSystemEventsHandled() {
    gX.inHand = EventInHand{};
    gX.pressedNow = XCB_NONE;
}

void WatchWindowSystem() {
    if (gX.watching) return;
    gX.watching = true;
    xcb_connection_t* connection = Connection();
    StartFocusRule(connection);
    if (!connection) return;
    CheckStandInsBound();
    InternAtoms(connection, {{&gX.protocolsAtom, "WM_PROTOCOLS"},
                             {&gX.deleteWindowAtom, "WM_DELETE_WINDOW"},
                             {&gX.activeWindowAtom, "_NET_ACTIVE_WINDOW"},
                             {&gX.userTimeAtom, "_NET_WM_USER_TIME"},
                             {&gX.userTimeWindowAtom, "_NET_WM_USER_TIME_WINDOW"},
                             {&gX.markAtom, "_ORVANE_INPUT_MARK"},
                             {&gX.xdndDropAtom, "XdndDrop"},
                             {&gX.stampAtom, "_ORVANE_STAMP"}});
    SelectRawInput(connection);
    gX.qtConnection = connection;
    gX.filter = new WindowSystemFilter;
    qApp->installNativeEventFilter(gX.filter);
}

void ResetWindowSystemState() {
    delete gX.filter;   // leaves Qt's event dispatcher as it goes
    if (gX.inputExtension && gX.qtConnection && gX.qtConnection == Connection())
        SelectOnRoot(gX.qtConnection, gX.rootSelectionOfQt);   // Qt's own selection, as it was
    gX = XState{};
}

bool SendMarkThroughWindowSystem(const QWidget* window, uint32_t serial) {
    WatchWindowSystem();
    xcb_connection_t* connection = Connection();
    if (!connection || gX.markAtom == XCB_ATOM_NONE) return false;
    // The mark only has to come back after what was sent before it: any window of ours that is
    // there carries it, when the one the input went to is gone.
    xcb_window_t to = OwnXWindow(window);
    if (!to) to = LiveOwnXWindow();
    if (!to) return false;
    xcb_client_message_event_t mark{};
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = to;
    mark.type = gX.markAtom;
    mark.data.data32[0] = serial;
    // No event mask: the window system sends it to the client that made the window, us.
    SendEventNow(connection, mark.window, XCB_EVENT_MASK_NO_EVENT, &mark);
    xcb_flush(connection);
    return true;
}

uint32_t LastMarkSeen() { return gX.lastMarkSeen; }

bool PointerOnServer(Qt::MouseButtons& buttons, QPoint& at) {
    xcb_connection_t* connection = Connection();
    if (!connection) return false;
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, RootOf(connection)), nullptr), &std::free);
    if (!pointer) return false;
    buttons = Qt::NoButton;
    if (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_1) buttons |= Qt::LeftButton;
    if (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_2) buttons |= Qt::MiddleButton;
    if (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_3) buttons |= Qt::RightButton;
    const qreal ratio = qApp->devicePixelRatio();
    at = QPoint(qRound(pointer->root_x / ratio), qRound(pointer->root_y / ratio));
    return true;
}

bool KeysOfItsMillisecondCameFirst(ulong pressTime) {
    for (auto made = gX.pressesMade.rbegin(); made != gX.pressesMade.rend(); ++made)
        if (made->first == pressTime) return made->second;
    return true;
}

ulong TakeCloseRequestTime() {
    const ulong time = gX.closeRequestTime;
    gX.closeRequestTime = 0;
    return time;
}

ulong TakeDropTime() {
    const ulong time = gX.dropTime;
    gX.dropTime = 0;
    return time;
}

ulong LastPressOnWindowSystem() { return gX.lastRawPressTime; }

// A property appended with nothing changes nothing, and its notice carries the X server's time.
bool StampServerTime(const QWidget* window) {
    WatchWindowSystem();
    xcb_connection_t* connection = Connection();
    const xcb_window_t xid = OwnXWindow(window);
    if (!connection || !xid || gX.stampAtom == XCB_ATOM_NONE) return false;
    gX.stamps.erase(xid);
    ChangePropertyNow(connection, XCB_PROP_MODE_APPEND, xid, gX.stampAtom, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(connection);
    return true;
}

ulong ServerTimeStamped(const QWidget* window) {
    const xcb_window_t xid = OwnXWindow(window);
    const auto it = gX.stamps.find(xid);
    return it == gX.stamps.end() ? 0 : it->second;
}

void ForgetServerTimeStamp(const QWidget* window) {
    if (const xcb_window_t xid = OwnXWindow(window)) gX.stamps.erase(xid);
}

void SyncWithWindowSystem() {
    xcb_connection_t* connection = Connection();
    if (!connection) return;
    xcb_flush(connection);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace gui::internal
