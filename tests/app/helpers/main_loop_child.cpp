// Runs the whole program as the entry does and closes its main window as soon as the loop runs, so
// that a test can watch the end: the exit code and the files left behind. argv[1]: file that
// receives every requester shown (title and text); each is answered with OK.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <QTimer>

#include "app/entry.h"
#include "app/object_numbers.h"
#include "platform/gui/gui.h"

namespace {

std::string gOutputPath;

void AppendToOutput(const std::string& text) {
    const int fd = open(gOutputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const ssize_t written = write(fd, text.data(), text.size());
    (void)written;
    close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    gOutputPath = argv[1];
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    gui::Init(argc, argv);
    gui::SetResponder([](const gui::RequesterCall& call) {
        AppendToOutput("TITLE:" + call.title + "\nTEXT:" + call.text + "\nEND\n");
        gui::RequesterAnswer answer;
        answer.button = gui::ID_OK;
        return answer;
    });
    // Stands in for the user who closes the main window once it is shown.
    QTimer closeMain;
    // Posted again and again: one posted while the window is still being built may be dropped.
    QObject::connect(&closeMain, &QTimer::timeout, [] {
        if (gui::IsWindow(WIN_MAIN) && !gui::IsWindowHidden(WIN_MAIN)) gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_MAIN, 0);
    });
    closeMain.start(50);
    RunProgramEntry(argc, argv);
}
