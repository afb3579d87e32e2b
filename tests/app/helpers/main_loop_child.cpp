// Runs the whole program as the entry does and closes its main window as soon as the loop runs, so
// that a test can watch the end: the exit code and the files left behind. argv[1]: file that
// receives every requester shown (title, flags and text); each is answered with OK.
#include <cstdlib>

#include <QTimer>

#include "app/entry.h"
#include "child_output.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    gui::Init(argc, argv);
    child_output::LogRequestersAnsweringOk(argv[1]);
    // Stands in for the user who closes the main window once it is shown and the loop waits for input
    // (a close posted while the window is still being built is dropped). The timer only paces the look.
    QTimer closeMain;
    QObject::connect(&closeMain, &QTimer::timeout, [] {
        if (gui::IsWindow(WIN_MAIN) && !gui::IsWindowHidden(WIN_MAIN) && gui::IsWaitingForEvents() &&
            !gui::IsEventQueued(gui::EVENT_CLOSE_WINDOW, WIN_MAIN))
            gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_MAIN, 0);
    });
    closeMain.start(50);
    RunProgramEntry(argc, argv);
}
