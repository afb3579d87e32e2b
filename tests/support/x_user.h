// The user at a real X server's keyboard and mouse, on a connection of its own, for the few tests that
// type and click through the window system (XTest): the X server sends the input where the focus and
// the pointer are, as it does for a person.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class XUser {
public:
    explicit XUser(const std::string& display = "")
        : connection_(xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~XUser() { xcb_disconnect(connection_); }
    XUser(const XUser&) = delete;
    XUser& operator=(const XUser&) = delete;

    bool Usable() const { return root_ != 0; }

    xcb_window_t Focus() {
        Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        return focus ? focus->focus : 0;
    }

    // What the user sees: the window and all around it mapped, in a frame when a window manager runs
    // (which takes on a window late, as it starts with the program).
    bool Sees(xcb_window_t window, bool framed) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        return attributes && tree && attributes->map_state == XCB_MAP_STATE_VIEWABLE && (!framed || tree->parent != tree->root);
    }

    // A key symbol (XK_*, a Latin-1 letter is its own) pressed and let go; an upper-case letter with
    // Shift held. The X server itself holds the press back by afterMs after what was sent before, as
    // a person's pace between two keys. False when the keyboard has no key for it.
    bool Tap(xcb_keysym_t symbol, uint32_t afterMs = 0) {
        const bool upper = symbol >= 'A' && symbol <= 'Z';
        const xcb_keycode_t code = KeyCodeOf(upper ? symbol + ('a' - 'A') : symbol);
        const xcb_keycode_t shift = KeyCodeOf(kShiftL);
        if (code == 0 || (upper && shift == 0)) return false;
        if (upper) Fake(XCB_KEY_PRESS, shift, afterMs);
        Fake(XCB_KEY_PRESS, code, upper ? 0 : afterMs);
        Fake(XCB_KEY_RELEASE, code);
        if (upper) Fake(XCB_KEY_RELEASE, shift);
        return true;
    }
    // The key of the symbol pressed and held (the X server repeats it as the keyboard's does), until
    // Release; afterMs as for Tap. False when the keyboard has no key for it.
    bool Press(xcb_keysym_t symbol, uint32_t afterMs = 0) {
        const xcb_keycode_t code = KeyCodeOf(symbol);
        if (code != 0) Fake(XCB_KEY_PRESS, code, afterMs);
        return code != 0;
    }
    bool Release(xcb_keysym_t symbol, uint32_t afterMs = 0) {
        const xcb_keycode_t code = KeyCodeOf(symbol);
        if (code != 0) Fake(XCB_KEY_RELEASE, code, afterMs);
        return code != 0;
    }
    // A press and a release of the symbol's key sent to the window as `xdotool key --window` sends them
    // (SendEvent): with no time (CurrentTime) and no modifier, not through the keyboard. False when the
    // keyboard has no key for it or the window is gone.
    bool SendKey(xcb_window_t window, xcb_keysym_t symbol) {
        const xcb_keycode_t code = KeyCodeOf(symbol);
        Reply<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root_, 1, 1), nullptr));
        if (code == 0 || !at) return false;
        for (const uint8_t type : {(uint8_t)XCB_KEY_PRESS, (uint8_t)XCB_KEY_RELEASE}) {
            xcb_key_press_event_t key{};
            key.response_type = type;
            key.detail = code;
            key.time = XCB_CURRENT_TIME;
            key.root = root_;
            key.event = window;
            key.child = XCB_NONE;
            key.root_x = at->dst_x;
            key.root_y = at->dst_y;
            key.event_x = 1;
            key.event_y = 1;
            key.state = 0;
            key.same_screen = 1;
            xcb_send_event(connection_, 1, window, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&key));
        }
        Sync();
        return true;
    }
    // The key of the symbol pressed while the modifier's key (kAltL, kShiftL) is held.
    bool TapWith(xcb_keysym_t modifier, xcb_keysym_t symbol, uint32_t afterMs = 0) {
        const xcb_keycode_t held = KeyCodeOf(modifier), code = KeyCodeOf(symbol);
        if (held == 0 || code == 0) return false;
        Fake(XCB_KEY_PRESS, held, afterMs);
        Fake(XCB_KEY_PRESS, code);
        Fake(XCB_KEY_RELEASE, code);
        Fake(XCB_KEY_RELEASE, held);
        return true;
    }
    bool Type(const std::string& letters) {
        for (char letter : letters)
            if (!Tap((xcb_keysym_t)(unsigned char)letter)) return false;
        return true;
    }

    // What a German keyboard types for the text: a letter with an accent is its dead key, then the
    // letter; Escape, Return and Backspace are their keys ("\x1b", "\r", "\b").
    static std::vector<xcb_keysym_t> Keystrokes(const std::u32string& text) {
        std::vector<xcb_keysym_t> keys;
        for (const char32_t c : text) {
            switch (c) {
            case U'\x1b': keys.push_back(kEscape); break;
            case U'\r': keys.push_back(kReturn); break;
            case U'\b': keys.push_back(kBackSpace); break;
            case U'\u00b4': keys.push_back(kDeadAcute); break;
            case U'\u00e9': keys.insert(keys.end(), {kDeadAcute, 'e'}); break;
            case U'\u00e8': keys.insert(keys.end(), {kDeadGrave, 'e'}); break;
            case U'\u00ea': keys.insert(keys.end(), {kDeadCircumflex, 'e'}); break;
            case U'\u00eb': keys.insert(keys.end(), {kDeadDiaeresis, 'e'}); break;
            case U'\u00e0': keys.insert(keys.end(), {kDeadGrave, 'a'}); break;
            default: keys.push_back((xcb_keysym_t)c); break;
            }
        }
        return keys;
    }
    // Types the keystrokes, each paceMs after the one before (the first at least 2 ms after what was
    // sent before, in a later millisecond of the server's clock). False when a key is missing.
    bool TypeKeystrokes(const std::vector<xcb_keysym_t>& keys, uint32_t paceMs = 0) {
        bool first = true;
        for (const xcb_keysym_t symbol : keys) {
            if (!Tap(symbol, first ? std::max<uint32_t>(paceMs, 2) : paceMs)) return false;
            first = false;
        }
        return true;
    }

    // Waits (at most boundMs) until the window has the focus; false when it did not get it by then.
    bool AwaitFocusOn(xcb_window_t window, int boundMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        for (;;) {
            if (Focus() == window) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));   // paces the questions
        }
    }

    // The pointer moved to the point of the screen and the left button clicked, twice for a double click.
    void Click(int rootX, int rootY, int times = 1) {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, (int16_t)rootX, (int16_t)rootY, 0);
        for (int i = 0; i < times; ++i) {
            Fake(XCB_BUTTON_PRESS, 1);
            Fake(XCB_BUTTON_RELEASE, 1);
        }
    }
    // The pointer moved to the point of the screen and the wheel turned one notch, away from the user
    // (up: X's button 4) or towards him (button 5).
    void Wheel(int rootX, int rootY, bool up) {
        MoveTo(rootX, rootY);
        const uint8_t button = up ? 4 : 5;
        Fake(XCB_BUTTON_PRESS, button);
        Fake(XCB_BUTTON_RELEASE, button);
    }
    // The pointer moved to the point of the screen, no button pressed.
    void MoveTo(int rootX, int rootY) {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, (int16_t)rootX, (int16_t)rootY, 0);
    }
    // The left button pressed at the point of the screen and held, until LetGo.
    void PressAt(int rootX, int rootY) {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, (int16_t)rootX, (int16_t)rootY, 0);
        Fake(XCB_BUTTON_PRESS, 1);
    }
    void LetGo() { Fake(XCB_BUTTON_RELEASE, 1); }

    // Gives the keyboard a key for the symbol where it has none, as a German keyboard has its dead keys:
    // a key code without symbols gets it. False when none is free.
    bool AddKeyFor(xcb_keysym_t symbol) {
        if (KeyCodeOf(symbol) != 0) return true;
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        Reply<xcb_get_keyboard_mapping_reply_t> map(
            xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr));
        if (!map) return false;
        const int perCode = map->keysyms_per_keycode;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int code = count - 1; code > 8; --code) {
            bool empty = true;
            for (int level = 0; level < perCode; ++level) empty = empty && symbols[code * perCode + level] == 0;
            if (!empty) continue;
            std::vector<xcb_keysym_t> row((size_t)perCode, 0);
            row[0] = symbol;
            xcb_change_keyboard_mapping(connection_, 1, (xcb_keycode_t)(setup->min_keycode + code), (uint8_t)perCode, row.data());
            Sync();
            return KeyCodeOf(symbol) != 0;
        }
        return false;
    }

    // The window manager's answer to a click on the window's close box: it asks the window to close,
    // with the click's time (CurrentTime where it has none).
    void AskToClose(xcb_window_t window, xcb_timestamp_t clickTime = XCB_CURRENT_TIME) {
        const xcb_atom_t protocols = Atom("WM_PROTOCOLS"), deleteWindow = Atom("WM_DELETE_WINDOW");
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = window;
        ask.type = protocols;
        ask.data.data32[0] = deleteWindow;
        ask.data.data32[1] = clickTime;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ask));
        Sync();
    }

    // A click at the point of a window, in its own coordinates. False when the window is gone.
    bool ClickInWindow(xcb_window_t window, int x, int y) {
        Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, (int16_t)x, (int16_t)y), nullptr));
        if (!at) return false;
        Click(at->dst_x, at->dst_y);
        return true;
    }

    // Waits (at most 10 s) until the X server has every mouse button up: a window manager that takes
    // a click before it lets it through has let it through.
    bool WaitForButtonsUp() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
            const uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;
            if (pointer && !(pointer->mask & buttons)) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));   // paces the questions
        }
    }

    // The user time a window manager reads for the window (EWMH): its _NET_WM_USER_TIME, or that of the
    // window its _NET_WM_USER_TIME_WINDOW names. False when it carries none.
    bool UserTime(xcb_window_t window, uint32_t& time) {
        uint32_t timeWindow = window;
        if (!Cardinal(window, Atom("_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW, timeWindow)) timeWindow = window;
        return Cardinal(timeWindow, Atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, time);
    }

    // What was sent is done once the X server answers a request behind it.
    void Sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    static constexpr xcb_keysym_t kF4 = 0xffc1, kF5 = 0xffc2, kF9 = 0xffc6, kEscape = 0xff1b, kReturn = 0xff0d,
                                  kShiftL = 0xffe1, kDown = 0xff54, kMenu = 0xff67, kDeadGrave = 0xfe50,
                                  kDeadAcute = 0xfe51, kDeadCircumflex = 0xfe52, kDeadDiaeresis = 0xfe57,
                                  kAltL = 0xffe9, kBackSpace = 0xff08, kF2 = 0xffbf, kF3 = 0xffc0,
                                  kTab = 0xff09;

private:
    template <typename T>
    struct Reply : std::unique_ptr<T, decltype(&std::free)> {
        explicit Reply(T* reply) : std::unique_ptr<T, decltype(&std::free)>(reply, &std::free) {}
    };

    // XTest's time is a delay the server waits before it makes the event; 0 (CurrentTime): none.
    void Fake(uint8_t type, uint8_t detail, uint32_t afterMs = 0) {
        xcb_test_fake_input(connection_, type, detail, afterMs, XCB_NONE, 0, 0, 0);
    }

    xcb_atom_t Atom(const char* name) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, (uint16_t)std::strlen(name), name), nullptr));
        return reply ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
    }

    // A property of one 32-bit value of the type: false when the window has none.
    bool Cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t& value) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1), nullptr));
        if (!reply || reply->type != type || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return false;
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return true;
    }

    xcb_keycode_t KeyCodeOf(xcb_keysym_t symbol) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        Reply<xcb_get_keyboard_mapping_reply_t> map(
            xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr));
        if (!map) return 0;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int code = 0; code < count; ++code)
            if (symbols[code * map->keysyms_per_keycode] == symbol) return (xcb_keycode_t)(setup->min_keycode + code);
        return 0;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// Asks the X server for its time: appending nothing to a property changes nothing but stamps the
// notification of the change with the server's time. StampOf reads it from that notification (the one
// of this request, not an earlier change still queued), false for any other event.
inline xcb_void_cookie_t AskServerTime(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_void_cookie_t request =
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(connection);
    return request;
}
inline bool StampOf(const xcb_generic_event_t* event, xcb_window_t window, xcb_void_cookie_t request, xcb_timestamp_t& time) {
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || change->window != window || change->atom != XCB_ATOM_WM_NAME ||
        change->sequence != (uint16_t)request.sequence)
        return false;
    time = change->time;
    return true;
}

// Another program's window, on a connection of its own, for the tests of where the focus goes when the
// user turns to another program. Mapped, a window manager neither focuses it (its user time is 0) nor
// moves it (its place is the user's). It counts the keys it receives.
class OtherClient {
public:
    OtherClient(const std::string& display, int x, int y, int width, int height)
        : connection_(xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(connection_);
        const uint32_t values[] = {screen->white_pixel,
                                   XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, (int16_t)x, (int16_t)y, (uint16_t)width,
                          (uint16_t)height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const char name[] = "Anderes Programm";
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof name - 1, name);
        const uint32_t hints[9] = {1, 1};   // WM_HINTS: the input field set, true
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
        uint32_t sizeHints[18] = {1 | 2};   // WM_NORMAL_HINTS: USPosition, USSize
        sizeHints[1] = (uint32_t)x, sizeHints[2] = (uint32_t)y, sizeHints[3] = (uint32_t)width, sizeHints[4] = (uint32_t)height;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                            18, sizeHints);
        const uint32_t never = 0;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, Atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &never);
        xcb_flush(connection_);
    }
    ~OtherClient() { xcb_disconnect(connection_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    xcb_window_t Window() const { return window_; }

    // Maps the window and waits (at most 10 s) until it is mapped: by the X server, or by the window
    // manager that took it on.
    bool Map() {
        if (!window_) return false;
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
        return AwaitEvent([&](const xcb_generic_event_t* event) {
            return (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                   reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_;
        });
    }

    // Takes the focus as a window manager gives it on a click there: at the X server's time now, which
    // it reads from the change of a property of its window. False when it got no time.
    bool TakeFocus() { return GiveFocus(window_); }

    // Gives a window the focus as a window manager does, at the X server's time now: one late with it,
    // after what the user did meanwhile. False when it got no time.
    bool GiveFocus(xcb_window_t to) {
        const xcb_timestamp_t now = ServerTime();
        if (now == XCB_CURRENT_TIME) return false;
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, to, now);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        return true;
    }

    // The X server's time now (XCB_CURRENT_TIME when none came within 10 s): a property's change is
    // stamped with it. The window need not be mapped. The event is the one of this change, not of an
    // earlier one still queued (the window's set-up changes the same property).
    xcb_timestamp_t ServerTime() {
        const xcb_void_cookie_t request = AskServerTime(connection_, window_);
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        AwaitEvent([&](const xcb_generic_event_t* event) { return StampOf(event, window_, request, time); });
        return time;
    }

    // Waits (at most 10 s) until the X server's clock has passed its time now: what the user does next
    // comes in a later millisecond than what came before. False when the time could not be read.
    bool PastNow() {
        const xcb_timestamp_t now = ServerTime();
        if (now == XCB_CURRENT_TIME) return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const xcb_timestamp_t later = ServerTime();
            if (later == XCB_CURRENT_TIME) return false;
            if ((int32_t)(later - now) > 0) return true;   // X times wrap around
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));   // paces the readings
        }
    }

    // The key presses the window received since it was made or since ForgetKeys: those typed while it
    // had the focus.
    int KeysReceived() {
        AwaitEvent([](const xcb_generic_event_t*) { return false; }, std::chrono::milliseconds(0));   // reads all there is
        return keysReceived_;
    }
    void ForgetKeys() {
        KeysReceived();
        keysReceived_ = 0;
    }

    // Takes the left button's clicks (with no modifier held) on the window before its program does, as a window manager that
    // takes a click to focus or raise a window: from the press on, the X server holds the pointer's
    // input until LetClickThrough; keys go on. False when another client takes them already.
    bool HoldClicksOn(xcb_window_t window) {
        const xcb_void_cookie_t grab =
            xcb_grab_button_checked(connection_, 0, window, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_SYNC,
                                    XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_BUTTON_INDEX_1, 0);
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(connection_, grab), &std::free);
        if (error) return false;
        holding_ = window;
        return true;
    }
    // Waits (at most 10 s) for the press held and lets it through to the window as though never taken,
    // with its own time, the release after it; takes no more clicks. The press's time, XCB_CURRENT_TIME
    // when none came.
    xcb_timestamp_t LetClickThrough() {
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        AwaitEvent([&](const xcb_generic_event_t* event) {
            const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
            if ((event->response_type & 0x7f) != XCB_BUTTON_PRESS || press->event != holding_) return false;
            time = press->time;
            return true;
        });
        if (time != XCB_CURRENT_TIME) xcb_allow_events(connection_, XCB_ALLOW_REPLAY_POINTER, time);
        xcb_ungrab_button(connection_, XCB_BUTTON_INDEX_1, holding_, 0);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        holding_ = XCB_NONE;
        return time;
    }

    // Waits (at most boundMs) until the window manager has done what it was asked before: it handles its
    // requests in order, and answers a request for the frame a window would get by naming it on the window.
    bool ThroughWindowManager(int boundMs = 10000) {
        const xcb_window_t probe = xcb_generate_id(connection_);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        const xcb_atom_t extents = Atom("_NET_FRAME_EXTENTS");
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = probe;
        ask.type = Atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&ask));
        xcb_flush(connection_);
        const bool answered = AwaitEvent([&](const xcb_generic_event_t* event) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            return (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change->window == probe && change->atom == extents;
        }, std::chrono::milliseconds(boundMs));
        xcb_destroy_window(connection_, probe);
        xcb_flush(connection_);
        return answered;
    }

private:
    // Reads the window's events (counting the keys among them) until one that isIt accepts, at most for
    // the bound.
    template <typename IsIt>
    bool AwaitEvent(const IsIt& isIt, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        const auto until = std::chrono::steady_clock::now() + bound;
        for (;;) {
            if (xcb_connection_has_error(connection_)) return false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7f) == XCB_KEY_PRESS) ++keysReceived_;
                const bool found = isIt(event);
                std::free(event);
                if (found) return true;
            }
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));   // paces the reads
        }
    }

    xcb_atom_t Atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, (uint16_t)std::strlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0, window_ = 0, holding_ = XCB_NONE;
    int keysReceived_ = 0;
};

// Milliseconds of the X server's clock from one reading (OtherClient::ServerTime, an event's time) to a
// later one, across the clock's wrap.
inline int64_t ServerMsBetween(xcb_timestamp_t from, xcb_timestamp_t to) { return (int32_t)(to - from); }
