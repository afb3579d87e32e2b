// What the user types and clicks into a window the moment it appears is taken, whatever the program is
// doing meanwhile: on a real X server under openbox, a child program (helpers/input_at_map_child.cpp)
// shows a dialog and stops itself as it is mapped; this test, as the user, types into the dialog and
// clicks its button through the X server while the program is stopped, and then lets it go on.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "gui_wait.h"
#include "own_x_server.h"
#include "tests/platform/input_at_map.h"

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

std::filesystem::path TestBinDir() {
    const char* bin = std::getenv("ORVANE_TEST_BIN");
    return (bin && *bin) ? std::filesystem::path(bin) : std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The state letter of a child process that has not been reaped: 'T' stopped, 'Z' ended; 0 when gone.
char ProcessState(pid_t pid) {
    const std::string stat = FileText("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = stat.rfind(')');   // the program's name may hold anything
    return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : 0;
}

// The user at the keyboard and the mouse, on a connection of its own.
class User {
public:
    explicit User(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~User() { xcb_disconnect(connection_); }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    bool Usable() const { return root_ != 0; }

    xcb_window_t Focus() {
        Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr),
                                                 &std::free);
        return focus ? focus->focus : 0;
    }

    // Types the letters; the X server sends them to the window that holds the focus now.
    void Type(const std::string& letters) {
        for (char letter : letters) {
            const xcb_keycode_t code = KeyCodeOf((xcb_keysym_t)letter);
            ASSERT_NE(code, 0) << "no key for " << letter;
            xcb_test_fake_input(connection_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(connection_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        Sync();
    }

    // A left click at the point of the window (in its own coordinates).
    void Click(xcb_window_t window, int x, int y) {
        Reply<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root_, (int16_t)x, (int16_t)y),
                                            nullptr),
            &std::free);
        ASSERT_TRUE(at) << "the window is gone";
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, at->dst_x, at->dst_y, 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
    }

private:
    // What was sent is done once the X server answers a request behind it.
    void Sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_keycode_t KeyCodeOf(xcb_keysym_t symbol) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        Reply<xcb_get_keyboard_mapping_reply_t> map(
            xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr),
            &std::free);
        if (!map) return 0;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int code = 0; code < count; ++code)
            if (symbols[code * map->keysyms_per_keycode] == symbol) return (xcb_keycode_t)(setup->min_keycode + code);
        return 0;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// Runs the child's rounds; returns its exit code and, through output, what it printed.
int RunRounds(const std::string& show, int rounds, std::string& output) {
    const OwnXServer server;
    EXPECT_FALSE(server.display.empty()) << "Xvfb did not start";
    ProgramOnDisplay windowManager(server.display, {"openbox", "--sm-disable"});
    EXPECT_TRUE(windowManager.Started()) << "openbox did not start";
    User user(server.display);
    EXPECT_TRUE(user.Usable());
    if (server.display.empty() || !windowManager.Started() || !user.Usable()) return -1;
    char folder[] = "/tmp/orvane-map-XXXXXX";
    if (!mkdtemp(folder)) return -1;
    const std::string report = std::string(folder) + "/report.txt", childOutput = std::string(folder) + "/output.txt";
    int exitCode = -1;
    {
        ProgramOnDisplay child(server.display, {(TestBinDir() / "input_at_map_child").string()},
                               {"QT_QPA_PLATFORM=xcb", "ORVANE_MAP_REPORT=" + report, "ORVANE_MAP_ROUNDS=" + std::to_string(rounds),
                                "ORVANE_MAP_SHOW=" + show},
                               childOutput);
        EXPECT_TRUE(child.Started());
        for (int round = 1; child.Started() && round <= rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            char state = 0;
            if (!WaitUntilPolling("the program stopped at the map, or ended",
                                  [&] { return (state = ProcessState(child.Pid())) == 'T' || state == 'Z' || state == 0; }) ||
                state != 'T')
                break;
            std::istringstream lines(FileText(report));
            std::string word, lastWindow;
            for (int line = 0; line < round && lines >> word >> lastWindow;) ++line;
            const xcb_window_t window = (xcb_window_t)std::strtoul(lastWindow.c_str(), nullptr, 10);
            // The window manager, which runs on, gives the mapped window the focus.
            EXPECT_TRUE(WaitUntilPolling("the mapped dialog focused", [&] { return user.Focus() == window; }));
            user.Type(kLetters);
            user.Click(window, kButton.x + kButton.width / 2, kButton.y + kButton.height / 2);
            kill(child.Pid(), SIGCONT);
        }
        exitCode = child.Wait(kWaitBoundMs * 3);
    }
    output = FileText(childOutput);
    std::filesystem::remove_all(folder);
    return exitCode;
}

// The dialog is made three ways: filled before it shows; shown, then a pass of the toolkit's events,
// then filled (the keys and the click must wait for its gadgets); shown, then the queue flushed, then
// filled.
TEST(InputAtTheMap, KeysAndAClickMadeWhileTheProgramIsStoppedFromTheMapOnAreTaken) {
    for (const char* show : {"plain", "letter", "flush"}) {
        SCOPED_TRACE(show);
        std::string output;
        EXPECT_EQ(RunRounds(show, 50, output), 0) << output;
        EXPECT_NE(output.find("taken in 50 of 50 rounds"), std::string::npos) << output;
    }
}

}  // namespace
