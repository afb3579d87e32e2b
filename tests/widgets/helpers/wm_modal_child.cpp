// On a real X server under a window manager (the parent test starts Xvfb and openbox and sets DISPLAY
// and QT_QPA_PLATFORM=xcb): what the window manager learns of each kind of modal window, read from the
// X server as the window manager sees it. Each window must be named modal (_NET_WM_STATE_MODAL) and
// owned by the window it stands over (WM_TRANSIENT_FOR) while its loop runs, and after it closes the
// window it stood over has the focus again (_NET_ACTIVE_WINDOW). Each kind is opened several times,
// since what is lost is lost only now and then. A gtest program: its exit code and output are the
// parent test's result.
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <X11/keysym.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui_wait.h"
#include "modal_guard.h"
#include "modal_steps.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "widgets/msg_box.h"

namespace {

constexpr int kRounds = 6;
constexpr int WIN_OWNER = 950, WIN_DIALOG = 951, WIN_INNER = 952;
constexpr int GAD_OPEN_INNER = 960;

// A connection of its own, so that what is read is what the X server holds, not what Qt remembers.
class XView {
public:
    XView() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~XView() { xcb_disconnect(connection_); }
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;

    bool Usable() const { return root_ != 0; }

    xcb_atom_t Atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, (uint16_t)strlen(name), name), nullptr),
            &free);
        return reply ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
    }

    // The 32-bit values of a window's property; empty when it has none.
    std::vector<uint32_t> Property(xcb_window_t window, const char* name) {
        std::vector<uint32_t> values;
        const xcb_atom_t atom = Atom(name);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                   nullptr),
            &free);
        if (!reply || reply->format != 32) return values;
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        return values;
    }

    bool HasState(xcb_window_t window, const char* state) {
        const xcb_atom_t wanted = Atom(state);
        for (uint32_t atom : Property(window, "_NET_WM_STATE"))
            if (atom == wanted) return true;
        return false;
    }
    xcb_window_t TransientFor(xcb_window_t window) {
        const std::vector<uint32_t> values = Property(window, "WM_TRANSIENT_FOR");
        return values.empty() ? 0 : values[0];
    }
    xcb_window_t ActiveWindow() {
        const std::vector<uint32_t> values = Property(root_, "_NET_ACTIVE_WINDOW");
        return values.empty() ? 0 : values[0];
    }
    // Where the window's own area lies on the screen.
    std::pair<int, int> PlaceOnScreen(xcb_window_t window) {
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> reply(
            xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr),
            &free);
        return reply ? std::make_pair((int)reply->dst_x, (int)reply->dst_y) : std::make_pair(-1, -1);
    }
    bool WindowManagerRuns() { return !Property(root_, "_NET_SUPPORTING_WM_CHECK").empty(); }
    bool Managed(xcb_window_t window) {
        const std::vector<uint32_t> values = Property(window, "WM_STATE");
        return !values.empty() && values[0] == 1;   // NormalState
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// The key code the X server gives a key symbol (a letter, XK_Right, ...), 0 when none.
xcb_keycode_t KeyCodeOf(xcb_connection_t* connection, xcb_keysym_t symbol) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> map(
        xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr),
        &free);
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int code = 0; code < count; ++code)
        if (syms[code * map->keysyms_per_keycode] == symbol) return (xcb_keycode_t)(setup->min_keycode + code);
    return 0;
}

// A press and release made by the X server itself, as the keyboard makes them: they go to whatever
// holds the keyboard there (the focused window, a pop-up's grab), not to a widget the test names.
void PressOnTheServer(xcb_keysym_t symbol) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        ADD_FAILURE() << "no X server to press the key on";
    } else if (const xcb_keycode_t code = KeyCodeOf(connection, symbol)) {
        xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));   // sent
    } else {
        ADD_FAILURE() << "no key for symbol " << symbol;
    }
    xcb_disconnect(connection);
}

xcb_window_t XIdOf(const QWidget* w) { return w ? (xcb_window_t)w->winId() : 0; }
xcb_window_t XIdOf(int window) { return XIdOf(gui::QtWidgetOfWindow(window)); }

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.Usable()) << "no X server at DISPLAY";
        ASSERT_TRUE(WaitUntil("a window manager on the display", [this] { return x.WindowManagerRuns(); }));
        gui::OpenWindow(WIN_OWNER, 100, 100, 500, 400, "Adressen",
                        gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_MINIMIZE_GADGET);
        ASSERT_TRUE(WaitUntil("the owner managed", [this] { return x.Managed(XIdOf(WIN_OWNER)); }));
        // A window manager still starting up as the owner maps need not focus it. Its first activation
        // is not what these checks are about: the owner asks for it once more after a few seconds.
        const auto askAgain = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!OwnerActive(WIN_OWNER) && std::chrono::steady_clock::now() < askAgain) gui::WaitWindowEvent(10);
        if (!OwnerActive(WIN_OWNER)) gui::SetActiveWindow(WIN_OWNER);
        ASSERT_TRUE(WaitUntil("the owner managed and active", [this] { return OwnerActive(WIN_OWNER); }))
            << "the window manager's active window " << x.ActiveWindow() << ", the owner " << XIdOf(WIN_OWNER)
            << ", Qt's active window the owner: " << (QApplication::activeWindow() == gui::QtWidgetOfWindow(WIN_OWNER));
    }
    void TearDown() override {
        for (int window : {WIN_INNER, WIN_DIALOG, WIN_OWNER})
            if (gui::IsWindow(window)) gui::CloseWindow(window);
    }

    bool OwnerActive(int owner) {
        const xcb_window_t id = XIdOf(owner);
        return x.Managed(id) && x.ActiveWindow() == id && QApplication::activeWindow() == gui::QtWidgetOfWindow(owner);
    }

    // Who runs the modal window's loop. Ours drops what was posted before it waits for the user (its
    // set-up's events), as a close posted while it flushes them; Qt's dialog runs its loop from the show.
    enum class Loop { Ours, Qts };

    // Runs open(), which returns once its modal window is closed. From inside its loop, as soon as the
    // window manager names the window (found by modalWindow) modal and the loop waits for the user,
    // notes its owner and closes it with close(); when that does not happen within the bound, fails and
    // closes it all the same. Then the owner must have the focus again.
    void Check(const std::string& what, int owner, const std::function<QWidget*()>& modalWindow,
               const std::function<void(QWidget*)>& close, const std::function<void()>& open, Loop loop = Loop::Ours) {
        SCOPED_TRACE(what);
        bool sawModal = false;
        xcb_window_t transientFor = 0;
        const auto shownModal = [&] {
            QWidget* w = modalWindow();
            return w && w->isVisible() && (loop == Loop::Qts || gui::IsWaitingForEvents()) &&
                   x.HasState(XIdOf(w), "_NET_WM_STATE_MODAL");
        };
        WhenReady(what + " named modal to the window manager", shownModal, [&] {
            QWidget* w = modalWindow();
            if (!w || !w->isVisible()) {
                ADD_FAILURE() << "the modal window never showed";
                return;
            }
            sawModal = x.HasState(XIdOf(w), "_NET_WM_STATE_MODAL");
            transientFor = x.TransientFor(XIdOf(w));
            close(w);
        });
        open();
        EXPECT_TRUE(sawModal) << "the window manager was not told that the window is modal";
        EXPECT_EQ(transientFor, XIdOf(owner)) << "the owner the window manager was told of";
        EXPECT_TRUE(WaitUntil(what + ": the window it stood over active again", [&] { return OwnerActive(owner); }));
    }

    // One of our windows, run by its loop: opened shown, or opened hidden and shown before the loop.
    void CheckOwnWindow(const std::string& what, int window, int owner, unsigned flags,
                        const std::function<void()>& inLoop = {}) {
        Check(
            what, owner, [window] { return gui::QtWidgetOfWindow(window); },
            [window, inLoop](QWidget*) {
                if (inLoop) gui::PostEvent(gui::EVENT_GADGET, window, GAD_OPEN_INNER, gui::ET_LEFT_CLICK);
                else gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window, 0);
            },
            [&] {
                gui::OpenWindow(window, 150, 150, 320, 200, what, gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | flags, owner);
                if (inLoop) gui::ButtonGadget(GAD_OPEN_INNER, 10, 10, 120, 24, "Weiter");
                if (flags & gui::WF_INVISIBLE) gui::HideWindow(window, false);
                gui::RunModalWindow(window, [&](int) {
                    if (gui::EventGadget() != GAD_OPEN_INNER) return true;
                    inLoop();
                    return false;
                });
                gui::CloseWindow(window);
            });
    }

    XView x;
};

TEST_F(WindowManagerTest, OurModalWindowsAreModalOwnedAndGiveTheFocusBack) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        CheckOwnWindow("Eintrag bearbeiten", WIN_DIALOG, WIN_OWNER, 0);
        CheckOwnWindow("Eine Adresse auswählen", WIN_DIALOG, WIN_OWNER, gui::WF_TOOL);
        CheckOwnWindow("Markierung auswählen", WIN_DIALOG, WIN_OWNER, gui::WF_INVISIBLE | gui::WF_TOOL);
        CheckOwnWindow("Neue Rechnung", WIN_DIALOG, WIN_OWNER, 0,
                       [this] { CheckOwnWindow("Eine Adresse auswählen", WIN_INNER, WIN_DIALOG, gui::WF_TOOL); });
        Check(
            "Adress-Typen", WIN_OWNER, [] { return gui::QtWidgetOfWindow(WIN_DIALOG); },
            [](QWidget*) { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_DIALOG, 0); },
            [] {
                gui::ListChooser chooser;
                chooser.window = gui::OpenWindow(WIN_DIALOG, 150, 150, 300, 250, "Adress-Typen",
                                                 gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL, WIN_OWNER);
                chooser.list = gui::ListViewGadget(gui::ANY, 10, 10, 280, 160);
                gui::SetGadgetItemData(chooser.list, gui::AddGadgetItem(chooser.list, -1, "Kunde"), 7);
                chooser.takeButton = gui::ButtonGadget(gui::ANY, 10, 180, 120, 24, "Übernehmen");
                chooser.cancelButton = gui::ButtonGadget(gui::ANY, 140, 180, 120, 24, "Abbrechen");
                gui::RunListChooser(chooser, 0);
                gui::CloseWindow(WIN_DIALOG);
            });
    }
}

TEST_F(WindowManagerTest, BoxesAndRequestersAreModalOwnedAndGiveTheFocusBack) {
    ExpectMessageBoxes expected;
    const gui::Responder guard = gui::SetResponder({});   // the real Qt box
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        std::vector<MsgBoxButtonData> buttons(2);
        buttons[0].caption = "Datei öffnen";
        buttons[1].caption = "Schließen";
        Check(
            "Weitere Aktion ausführen?", WIN_OWNER,
            [] { return gMsgBoxList.empty() ? nullptr : gui::QtWidgetOfWindow((int)gMsgBoxList.back().window); },
            [](QWidget* w) { w->close(); }, [&] { MsgBox_Show("Weitere Aktion ausführen?", "Wie weiter?", 300, buttons); });
        Check(
            "Hinweis", WIN_OWNER, [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
            [](QWidget* w) { static_cast<QMessageBox*>(w)->reject(); },
            [] { gui::MessageRequester("Hinweis", "Keine Adresse gefunden."); }, Loop::Qts);
        Check(
            "Passwort", WIN_OWNER, [] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); },
            [](QWidget* w) { static_cast<QDialog*>(w)->reject(); },
            [] { gui::InputRequester("Passwort", "Neues Passwort:", "", true); }, Loop::Qts);
    }
    gui::SetResponder(guard);
}


// A user who types at once, on a connection of its own as the keyboard is: watches one window from
// before its first map, counts its maps and withdrawals, and types the letters a to z into it, one
// every 10 ms, from the moment it is mapped and has the focus.
class TypistAtTheMap {
public:
    explicit TypistAtTheMap(xcb_window_t window) : window_(window), connection_(xcb_connect(nullptr, nullptr)) {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
        // A press and its release are sent together, but an X server kept from running between the
        // two for longer than the repeat delay repeats the key: the typist holds no key down.
        const uint32_t noRepeat = XCB_AUTO_REPEAT_MODE_OFF;
        xcb_change_keyboard_control(connection_, XCB_KB_AUTO_REPEAT_MODE, &noRepeat);
        SyncWithServer();
        thread_ = std::thread([this] { Run(); });
    }
    ~TypistAtTheMap() {
        stop_ = true;
        thread_.join();
        xcb_disconnect(connection_);
    }
    TypistAtTheMap(const TypistAtTheMap&) = delete;
    TypistAtTheMap& operator=(const TypistAtTheMap&) = delete;

    bool Done() const { return done_; }
    // Whether the window was mapped and had the focus before the typing began (it types after 10 s all the same).
    bool SawTheWindowFocused() const { return sawFocused_; }
    // The maps and withdrawals of the window up to now: what the X server has sent by the time it
    // answers a round trip is counted first.
    int Maps() {
        Settle();
        return maps_;
    }
    int Withdrawals() {
        Settle();
        return withdrawals_;
    }
    static constexpr const char* kLetters = "abcdefghijklmnopqrstuvwxyz";

private:
    void SyncWithServer() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }
    void Settle() {
        SyncWithServer();
        Count();
    }

    void Count() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) ++maps_;
            if (type == XCB_UNMAP_NOTIFY) ++withdrawals_;
            std::free(event);
        }
    }

    bool MappedWithFocus() {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window_), nullptr), &free);
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&free)> focus(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr), &free);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && focus && focus->focus == window_;
    }

    void Run() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stop_ && !(sawFocused_ = MappedWithFocus()) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));   // paces the poll of the state
        for (const char* letter = kLetters; *letter && !stop_; ++letter) {
            const xcb_keycode_t code = KeyCodeOf(connection_, (xcb_keysym_t)*letter);
            xcb_test_fake_input(connection_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(connection_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_flush(connection_);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));   // a fast typist's pace
            Count();
        }
        Settle();
        done_ = true;
    }

    xcb_window_t window_;
    xcb_connection_t* connection_;
    std::thread thread_;
    std::atomic<bool> stop_{false}, done_{false}, sawFocused_{false};
    std::atomic<int> maps_{0}, withdrawals_{0};
};

// A modal window is shown once, already modal: the window manager maps it once and never withdraws
// it while it is open, it stands where the program asked (a window manager that places a window mapped
// again where its frame was, as metacity does, would move it), and every key typed from the moment it
// is mapped and has the focus reaches its field.
TEST_F(WindowManagerTest, AModalWindowIsMappedOnceWhereAskedAndTakesEveryKeyTypedAsItAppears) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        gui::OpenWindow(WIN_DIALOG, 420, 200, 360, 160, "Vorlage: Angebot", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_OWNER);
        constexpr int GAD_SUBJECT = 961;
        gui::StringGadget(GAD_SUBJECT, 10, 10, 300, 24, "");
        gui::SetActiveGadget(GAD_SUBJECT);
        const xcb_window_t id = XIdOf(WIN_DIALOG);   // made now, so that the typist watches it from its first map
        TypistAtTheMap typist(id);
        std::string typed;
        std::pair<int, int> place{-1, -1};
        WhenReady("the letters typed and taken",
                  [&] {
                      return typist.Done() && gui::GetGadgetText(GAD_SUBJECT).size() >= 26 && gui::IsWaitingForEvents();
                  },
                  [&] {
                      typed = gui::GetGadgetText(GAD_SUBJECT);
                      place = x.PlaceOnScreen(id);
                      gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_DIALOG, 0);
                  });
        gui::RunModalWindow(WIN_DIALOG, [](int) { return true; });
        EXPECT_TRUE(typist.SawTheWindowFocused()) << "the window was not mapped with the focus within 10 s";
        EXPECT_EQ(typed, TypistAtTheMap::kLetters);
        EXPECT_EQ(place, std::make_pair(420, 200));
        EXPECT_EQ(typist.Maps(), 1);
        EXPECT_EQ(typist.Withdrawals(), 0);
        gui::CloseWindow(WIN_DIALOG);
        ASSERT_TRUE(WaitUntil("the owner active again", [this] { return OwnerActive(WIN_OWNER); }));
    }
}

// The calendar that drops down from a date field by the keys takes the keys as the window system
// delivers them (to the widget with the focus): Right moves to the next day, Return takes it.
TEST_F(WindowManagerTest, TheDateFieldsCalendarTakesTheKeys) {
    const int64_t start = clk::MakeDate(2031, 5, 17);
    gui::OpenWindow(WIN_DIALOG, 150, 150, 320, 200, "Neuer Termin", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_OWNER);
    const int date = gui::DateGadget(gui::ANY, 10, 10, 200, 24, "%dd.%mm.%yyyy", start);
    gui::SetActiveGadget(date);
    int64_t taken = -1;
    WhenReady("the window with the field focused, its loop waiting",
              [] { return gui::IsWaitingForEvents() && QApplication::activeWindow() == gui::QtWidgetOfWindow(WIN_DIALOG); },
              [&] {
                  PressOnTheServer(XK_F4);
                  WhenReady("the calendar open", [] { return QApplication::activePopupWidget() != nullptr; }, [&] {
                      PressOnTheServer(XK_Right);
                      PressOnTheServer(XK_Return);
                      WhenReady("the calendar closed", [] { return QApplication::activePopupWidget() == nullptr; }, [&] {
                          taken = gui::GetGadgetState(date);
                          gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_DIALOG, 0);
                      });
                  });
              });
    gui::RunModalWindow(WIN_DIALOG, [](int) { return true; });
    EXPECT_EQ(taken, clk::MakeDate(2031, 5, 18));
    gui::CloseWindow(WIN_DIALOG);
}

}  // namespace
