// Runs the whole program with a user who answers the login window with argv[2] and argv[3] and
// closes the main window once it is shown. argv[1] receives the requesters and, when the main
// window came up, the logged-in user with his rights.
#include <QTimer>
#include <cstdlib>
#include <string>

#include "app/entry.h"
#include "child_output.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"
#include "users/login.h"
#include "users/rights.h"

namespace {

std::string gOutputPath;

void AppendToOutput(const std::string& text) { child_output::AppendToFile(gOutputPath, text); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 64;
    gOutputPath = argv[1];
    const std::string name = argv[2];
    const std::string password = argv[3];
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    gui::Init(argc, argv);
    child_output::LogRequestersAnsweringOk(gOutputPath);
    // The timer only paces the look at the state. The user acts once the window's loop waits for
    // input: what is posted while a window is still being set up is dropped with the set-up's events.
    QTimer user;
    bool loggedIn = false;
    bool reported = false;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!gui::IsWaitingForEvents()) return;
        if (!loggedIn && gui::IsWindow(WIN_LOGIN)) {
            loggedIn = true;
            AppendToOutput("LOGIN:" + gui::GetWindowTitle(WIN_LOGIN) + "\n");
            gui::SetGadgetText(GAD_LOGIN_NAME, name);
            gui::SetGadgetText(GAD_LOGIN_PASSWORD, password);
            gui::PostEvent(gui::EVENT_GADGET, WIN_LOGIN, GAD_LOGIN_ANMELDEN, gui::ET_LEFT_CLICK);
        }
        if (gui::IsWindow(WIN_MAIN) && !gui::IsWindowHidden(WIN_MAIN)) {
            if (!reported) {
                reported = true;
                AppendToOutput("MAIN:" + std::to_string(gNutzerID) + ":" + gNutzerRechte + "\n");
            }
            gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_MAIN, 0);
        }
    });
    user.start(20);
    RunProgramEntry(argc, argv);
}
