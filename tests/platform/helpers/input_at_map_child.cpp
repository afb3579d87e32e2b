// On a real X server under a window manager (the parent test starts Xvfb and openbox, sets DISPLAY and
// QT_QPA_PLATFORM=xcb and plays the user): a dialog that the program shows at the user's request and
// then fills takes every key and click that reach the X server after it is mapped, also when the
// program is held meanwhile.
// Each round opens the dialog over the owner; the moment the X server maps it, a watcher thread stops
// the whole program (SIGSTOP) and writes "mapped <window id>" to the file ORVANE_MAP_REPORT names. The
// parent, seeing the program stopped, types kLetters, clicks the button at kButton and lets the program
// go on (SIGCONT). The dialog's field and button are made only after the show, as a window shows before
// its form is filled. A gtest program: its exit code and output are the parent test's result.
// ORVANE_MAP_ROUNDS: the number of rounds; ORVANE_MAP_SHOW: how the dialog is made ("plain": its form
// made before its loop shows it; "letter": shown by its loop, a pass of the toolkit's events, then the
// form; "flush": shown by its loop, the queue flushed, then the form).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "gui_wait.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"
#include "tests/platform/input_at_map.h"

namespace {

constexpr int WIN_OWNER = 970, WIN_DIALOG = 971;
constexpr int GAD_SUBJECT = 980, GAD_ADDRESS = 981;
constexpr int EVENT_OPEN_DIALOG = gui::EVENT_FIRST_CUSTOM + 970;

std::string Env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// Stops the program the moment the X server maps the window, after telling the parent which it is.
class StopAtTheMap {
public:
    StopAtTheMap(xcb_window_t window, const std::string& reportFile)
        : window_(window), report_(reportFile), connection_(xcb_connect(nullptr, nullptr)) {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));   // watching
        thread_ = std::thread([this] { Run(); });
    }
    ~StopAtTheMap() {
        leave_ = true;
        thread_.join();
        xcb_disconnect(connection_);
    }
    StopAtTheMap(const StopAtTheMap&) = delete;
    StopAtTheMap& operator=(const StopAtTheMap&) = delete;

    bool Stopped() const { return stopped_; }

private:
    void Run() {
        for (;;) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                if (leave_ || xcb_connection_has_error(connection_)) return;
                pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
                poll(&readable, 1, 50);   // looks at leave_ again now and then: the window may never map
                continue;
            }
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
            if (!mapped) continue;
            const std::string line = "mapped " + std::to_string(window_) + "\n";
            const int fd = open(report_.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            if (fd >= 0) {
                const bool written = write(fd, line.data(), line.size()) == (ssize_t)line.size();
                close(fd);
                if (written) {
                    stopped_ = true;
                    kill(getpid(), SIGSTOP);   // the whole program, wherever its threads are
                }
            }
            return;
        }
    }

    xcb_window_t window_;
    std::string report_;
    xcb_connection_t* connection_;
    std::thread thread_;
    std::atomic<bool> stopped_{false}, leave_{false};
};

bool OwnerActive() {
    const QWidget* owner = gui::QtWidgetOfWindow(WIN_OWNER);
    return owner && owner->isVisible() && QApplication::activeWindow() == owner;
}

void MakeForm() {
    gui::StringGadget(GAD_SUBJECT, kSubject.x, kSubject.y, kSubject.width, kSubject.height, "");
    gui::ButtonGadget(GAD_ADDRESS, kButton.x, kButton.y, kButton.width, kButton.height, "Adresse auswählen ...");
    gui::SetActiveGadget(GAD_SUBJECT);
}

TEST(InputAtTheMap, KeysAndAClickMadeFromTheMapOnAreTaken) {
    const std::string report = Env("ORVANE_MAP_REPORT", "");
    const int rounds = std::atoi(Env("ORVANE_MAP_ROUNDS", "1").c_str());
    const std::string show = Env("ORVANE_MAP_SHOW", "letter");
    ASSERT_FALSE(report.empty()) << "ORVANE_MAP_REPORT names no file";
    gui::OpenWindow(WIN_OWNER, 60, 60, 600, 400, "Adressen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_MINIMIZE_GADGET);
    ASSERT_TRUE(WaitUntil("the owner shown and active", OwnerActive));
    int taken = 0;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The user asks for the dialog (a click of theirs just now, as the program read it last): the
        // window manager gives the window the user asked for the focus as it maps it.
        gui::Event ask;
        ask.kind = EVENT_OPEN_DIALOG;
        ask.actsOnUserInput = true;
        ask.inputTime = gui::internal::FocusRequestTime(0);
        gui::PostEventFull(ask);
        ASSERT_TRUE(WaitForEvent("the user's request of the dialog", [](int kind) { return kind == EVENT_OPEN_DIALOG; }));
        gui::OpenWindow(WIN_DIALOG, 420, 200, kDialogWidth, kDialogHeight, "Vorlage: Angebot",
                        gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_OWNER);
        if (show == "plain") MakeForm();
        int clicks = 0;
        std::string subject;
        {
            const StopAtTheMap stopper((xcb_window_t)gui::QtWidgetOfWindow(WIN_DIALOG)->winId(), report);
            gui::ModalLoop modal(WIN_DIALOG);   // shows it
            // Busy from the show until the map, as on a machine whose every core is taken: the user's
            // input comes before the program takes the window system's events again.
            WaitUntilPolling("the dialog mapped", [&] { return stopper.Stopped(); });
            if (show == "letter") gui::ProcessPendingInput(0);
            if (show == "flush") gui::FlushWindowEvents();
            if (show != "plain") MakeForm();
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitBoundMs);
            gui::RunModalWindow(
                WIN_DIALOG,
                [&](int) {
                    if (gui::EventGadget() == GAD_ADDRESS) ++clicks;
                    return true;
                },
                gui::MODAL_GADGETS, [&](int) {
                    subject = gui::GetGadgetText(GAD_SUBJECT);
                    return !(stopper.Stopped() && subject == kLetters && clicks == 1) &&
                           std::chrono::steady_clock::now() < until;
                });
            EXPECT_TRUE(stopper.Stopped()) << "the dialog was never mapped";
        }
        EXPECT_EQ(subject, kLetters);
        EXPECT_EQ(clicks, 1);
        gui::CloseWindow(WIN_DIALOG);
        if (subject != kLetters || clicks != 1) break;   // the parent learns of it as the program ends
        ++taken;
        ASSERT_TRUE(WaitUntil("the owner active again", OwnerActive));
    }
    std::printf("taken in %d of %d rounds\n", taken, rounds);
}

}  // namespace
