// The part of the X11 protocol with the window manager that Qt leaves out.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gui/gui_internal.h"

namespace gui::internal {

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, (uint16_t)std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
}

// The request by which a client changes the state of a window the window manager holds.
void AddState(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, const char* state) {
    constexpr uint32_t kAdd = 1, kFromApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(connection, "_NET_WM_STATE");
    message.data.data32[0] = kAdd;
    message.data.data32[1] = Atom(connection, state);
    message.data.data32[3] = kFromApplication;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

}  // namespace

// Qt hides a window by withdrawing it and tells the window manager its states (modal, above) in a
// property before it maps it again. A window manager clears that property when it gets to the
// withdrawal, and when it gets there only after Qt wrote it, or when the window was withdrawn before
// it had even taken it on, the window comes back without its states, now and then. A request sent
// after the map reaches the window manager after it has taken the window on again, whatever the order.
void RestateToWindowManager(const QWidget* window) {
    if (!window || !window->isVisible() || !window->internalWinId()) return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const auto xid = (xcb_window_t)window->internalWinId();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (window->windowModality() != Qt::NonModal) AddState(connection, root, xid, "_NET_WM_STATE_MODAL");
    if (window->windowFlags() & Qt::WindowStaysOnTopHint) AddState(connection, root, xid, "_NET_WM_STATE_ABOVE");
    xcb_flush(connection);
}

}  // namespace gui::internal
