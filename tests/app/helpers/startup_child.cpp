// Runs the program's start-up as the entry does and ends like the program, so that a test can
// watch the exit code and the files it leaves. argv[1]: file that receives every requester shown
// (title, flags and text), which is answered with OK, standing in for the message box.
#include <cstdlib>

#include <QTimer>

#include "app/entry.h"
#include "app/startup.h"
#include "child_output.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    gui::Init(argc, argv);
    child_output::LogRequestersAnsweringOk(argv[1]);
    // Stands in for the user who leaves the first-start wizard at once, once its loop waits for input
    // (a close posted while it is set up is dropped). The timer only paces the look.
    QTimer leaveWizard;
    QObject::connect(&leaveWizard, &QTimer::timeout, [] {
        if (gui::IsWindow(WIN_FIRST_START) && gui::IsWaitingForEvents() &&
            !gui::IsEventQueued(gui::EVENT_CLOSE_WINDOW, WIN_FIRST_START))
            gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_FIRST_START, 0);
    });
    leaveWizard.start(20);
    InitGlobalState();
    InitApp();
    EndProgram(EXIT_CODE_OK);
}
