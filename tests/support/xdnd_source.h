// Another program that drops a file on a window of ours, as a file manager does: a window of its own on
// a connection of its own, which takes the focus as the user turns to it, counts the keys it receives,
// and drags by the XDND protocol (version 5, or the target's when older): it owns XdndSelection with
// the file's URI as text/uri-list, sends XdndEnter, XdndPosition and, once the target accepts, XdndDrop
// with the X server's time, answers the target's requests for the data and waits for XdndFinished.
// Used on one thread (a test's user thread), never Qt's.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class XdndSource {
public:
    // The window at the place of the screen, not yet mapped; display "" is DISPLAY's.
    XdndSource(const std::string& display, int x, int y, int width, int height);
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    bool Usable() const { return window_ != 0; }
    xcb_window_t Window() const { return window_; }

    // Maps the window and waits (at most 10 s) until it is mapped, by the X server or the window manager.
    bool Map();
    // Takes the focus at the X server's time now, as a window manager gives it on a click. False when no
    // time came.
    bool TakeFocus();
    // The X server's time now, from the change of a property of its window (XCB_CURRENT_TIME when none
    // came within 10 s).
    xcb_timestamp_t ServerTime();
    // The key presses its window received since it was made or since ForgetKeys.
    int KeysReceived();
    void ForgetKeys();

    struct Drop {
        std::string problem;   // what went wrong, "" when the target took the drop
        xcb_timestamp_t time = XCB_CURRENT_TIME;   // sent with XdndDrop
        int version = 0;                            // of the protocol spoken
        int dataSent = 0;                           // the target's requests for the data answered
    };
    // Drags the URI onto the target, a top-level window that is XdndAware, to the point of the screen,
    // and drops it there once the target accepts it, in a later millisecond of the X server's clock than
    // the position and than anything read before the call. Waits at most 10 s for each answer.
    Drop DropUri(xcb_window_t target, int rootX, int rootY, const std::string& uri);

private:
    template <typename T>
    using Reply = std::unique_ptr<T, decltype(&std::free)>;

    xcb_atom_t Atom(const char* name);
    // Reads its events until isIt accepts one, at most boundMs: counts the keys and answers the requests
    // for the selection's data on the way.
    bool Await(const std::function<bool(const xcb_generic_event_t*)>& isIt, int boundMs = 10000);
    void Answer(const xcb_selection_request_event_t& request);
    void Send(xcb_window_t to, xcb_atom_t type, uint32_t l0, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4);
    // The client message of the type from the target to its window, with its data, once it came.
    bool AwaitMessage(xcb_atom_t type, xcb_window_t from, uint32_t (&data)[5]);

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    xcb_window_t window_ = 0;
    int keysReceived_ = 0;
    // While a drag runs: what it offers, and how often the target asked for it.
    xcb_atom_t selection_ = XCB_ATOM_NONE, uriList_ = XCB_ATOM_NONE, targets_ = XCB_ATOM_NONE;
    std::string offered_;
    int dataSent_ = 0;
};
