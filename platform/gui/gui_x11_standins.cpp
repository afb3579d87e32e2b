// Stand-ins for the three calls of the X library that Qt makes its focus requests and its windows'
// user times with, and the book of the input each window of ours was shown for. The program exports
// them, so that they take the library's place for Qt too (see the top CMakeLists.txt).
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "platform/gui/gui_core.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_x11_internal.h"

namespace gui::internal {

namespace {

using SetInputFocusCall = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, xcb_timestamp_t);
using SendEventCall = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, uint32_t, const char*);
using ChangePropertyCall = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, xcb_atom_t, xcb_atom_t, uint8_t, uint32_t,
                                                 const void*);

struct LibraryCalls {
    SetInputFocusCall setInputFocus;
    SendEventCall sendEvent;
    ChangePropertyCall changeProperty;
};

template <typename Call>
Call LibraryCall(const char* name) {
    auto* call = reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
    if (!call) {
        std::fprintf(stderr, "gui: the X library's %s is missing\n", name);
        std::abort();
    }
    return call;
}

// The X library's own three calls, looked up once for the stand-ins and the program's own requests
// alike: at WatchWindowSystem, or before it at Qt's first such call (Qt sets properties as its
// application object starts).
const LibraryCalls& Library() {
    static const LibraryCalls calls{LibraryCall<SetInputFocusCall>("xcb_set_input_focus"),
                                    LibraryCall<SendEventCall>("xcb_send_event"),
                                    LibraryCall<ChangePropertyCall>("xcb_change_property")};
    return calls;
}

bool QtRequest(xcb_connection_t* connection) { return connection && connection == gX.qtConnection && gui::IsInterfaceThread(); }

xcb_window_t TopLevelOfUserTime(xcb_window_t window) {
    const auto it = gX.userTimeWindowOf.find(window);
    return it == gX.userTimeWindowOf.end() ? window : it->second;
}

// The input Qt's request acts on: the user's press it handles, the cause the window was shown for as
// it maps, else what the program acts on now.
InputCause CauseOfQtRequest(xcb_window_t window) {
    if (gX.inHand.what == InHand::press) return {true, gX.inHand.time};
    if (gX.inHand.what == InHand::map && gX.inHand.window == window)
        if (const auto it = gX.showCauses.find(window); it != gX.showCauses.end()) return it->second;
    return ActingInput();
}

// Qt asks for the focus of a window as it maps it (every modal one, one it was asked to activate
// before), as the user clicks it, or as a widget in it takes the focus: the rule decides. What it
// allows goes on as Qt asked, through the call Qt chose (it sets the focus itself only where the window
// manager does not activate windows), but with the time the rule gives: the input's, not Qt's newest
// time read, so that the X server and the window manager refuse it where the user gave the focus to
// another program after the input (a click there that we never read). False when the rule refuses it.
bool QtFocusRequestAllowed(xcb_connection_t* connection, xcb_window_t window, xcb_timestamp_t& time) {
    if (!QtRequest(connection)) return true;
    ulong ruled = 0;
    if (!FocusRuleAllows(connection, window, CauseOfQtRequest(window), ruled)) return false;
    if (ruled) time = (xcb_timestamp_t)ruled;
    return true;
}

// Qt tells the window manager a window's user time as it shows or activates it, at the newest time it
// has read: the time of the input the window is for is told instead, 0 for the program's own. Its
// user times of the user's presses, and 0 for a window shown without activation, stand.
bool RewriteQtUserTime(xcb_connection_t* connection, xcb_window_t window, uint32_t& time) {
    if (!QtRequest(connection) || time == 0 || gX.inHand.what == InHand::press) return false;
    const xcb_window_t top = TopLevelOfUserTime(window);
    InputCause cause = gX.showing ? *gX.showing : CauseOfQtRequest(top);
    // Qt tells it again as it activates the window after its map, while the program waits or works on
    // its own: the window the user opened keeps the time of the input it was opened for.
    if (!gX.showing && !cause.user)
        if (const auto shown = gX.showCauses.find(top); shown != gX.showCauses.end() && shown->second.user) cause = shown->second;
    const auto told = cause.user ? (uint32_t)cause.time : 0u;
    if (told == time) return false;
    time = told;
    return true;
}

void NoteQtUserTimeWindow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, const void* data,
                          uint32_t length) {
    if (!QtRequest(connection) || property != gX.userTimeWindowAtom || property == XCB_ATOM_NONE || length != 1 || !data) return;
    xcb_window_t userTimeWindow = XCB_NONE;
    std::memcpy(&userTimeWindow, data, sizeof userTimeWindow);
    gX.userTimeWindowOf[userTimeWindow] = window;
}

bool IsActiveWindowRequest(const char* event) {
    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
    return event && gX.activeWindowAtom != XCB_ATOM_NONE && (message->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
           message->type == gX.activeWindowAtom;
}

bool IsUserTime(xcb_atom_t property, uint8_t format, uint32_t length) {
    return gX.userTimeAtom != XCB_ATOM_NONE && property == gX.userTimeAtom && format == 32 && length == 1;
}

// Windows gone since leave the book.
void ForgetWindowsGone() {
    std::erase_if(gX.showCauses, [](const auto& entry) { return !OursAndThere(entry.first); });
    std::erase_if(gX.userTimeWindowOf, [](const auto& entry) { return !OursAndThere(entry.second); });
}

}  // namespace

xcb_void_cookie_t SetInputFocusNow(xcb_connection_t* connection, xcb_window_t window, xcb_timestamp_t time) {
    return Library().setInputFocus(connection, XCB_INPUT_FOCUS_PARENT, window, time);
}

xcb_void_cookie_t SendEventNow(xcb_connection_t* connection, xcb_window_t destination, uint32_t mask, const void* event) {
    return Library().sendEvent(connection, 0, destination, mask, static_cast<const char*>(event));
}

xcb_void_cookie_t ChangePropertyNow(xcb_connection_t* connection, uint8_t mode, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type, uint8_t format, uint32_t length, const void* data) {
    return Library().changeProperty(connection, mode, window, property, type, format, length, data);
}

void CheckStandInsBound() {
    Library();
    const struct {
        const char* name;
        void* ours;
    } standIns[] = {{"xcb_set_input_focus", reinterpret_cast<void*>(&::xcb_set_input_focus)},
                    {"xcb_send_event", reinterpret_cast<void*>(&::xcb_send_event)},
                    {"xcb_change_property", reinterpret_cast<void*>(&::xcb_change_property)}};
    for (const auto& standIn : standIns)
        if (dlsym(RTLD_DEFAULT, standIn.name) != standIn.ours)
            ReportMisuse("WatchWindowSystem", std::string("the X library's ") + standIn.name +
                                                  " is bound for Qt, not the program's own: Qt's focus requests and "
                                                  "user times bypass the focus rule (the program does not export it)");
}

void ShowForCause(QWidget* window, const InputCause& cause, const std::function<void()>& show) {
    struct Showing {
        const InputCause* before = gX.showing;
        ~Showing() { gX.showing = before; }
    } showing;
    gX.showing = &cause;
    show();
    const xcb_window_t xid = OwnXWindow(window);
    if (!xid || !gX.qtConnection) return;
    ForgetWindowsGone();
    gX.showCauses[xid] = cause;
}

}  // namespace gui::internal

// Qt's own requests of the focus and of a window's user time, made through these three calls of the
// X library, are taken over here: the focus rule and the user time of the input a window is for decide.
// Every other call, and every call on another connection or thread, goes to the library as it is.
extern "C" {

xcb_void_cookie_t xcb_set_input_focus(xcb_connection_t* connection, uint8_t revertTo, xcb_window_t focus, xcb_timestamp_t time) {
    using namespace gui::internal;
    if (!QtFocusRequestAllowed(connection, focus, time)) return xcb_no_operation(connection);
    return Library().setInputFocus(connection, revertTo, focus, time);
}

xcb_void_cookie_t xcb_send_event(xcb_connection_t* connection, uint8_t propagate, xcb_window_t destination, uint32_t mask,
                                 const char* event) {
    using namespace gui::internal;
    if (!IsActiveWindowRequest(event)) return Library().sendEvent(connection, propagate, destination, mask, event);
    xcb_client_message_event_t ask;
    std::memcpy(&ask, event, sizeof ask);
    xcb_timestamp_t time = ask.data.data32[1];
    if (!QtFocusRequestAllowed(connection, ask.window, time)) return xcb_no_operation(connection);
    ask.data.data32[1] = time;
    return Library().sendEvent(connection, propagate, destination, mask, reinterpret_cast<const char*>(&ask));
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
