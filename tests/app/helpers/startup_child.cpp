// Runs the program's start-up as the entry does and ends like the program, so that a test can
// watch the exit code and the files it leaves. argv[1]: file that receives every requester shown
// (title, flags and text), which is answered with OK, standing in for the message box.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <QTimer>

#include "app/entry.h"
#include "app/object_numbers.h"
#include "app/startup.h"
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
        AppendToOutput("TITLE:" + call.title + "\nFLAGS:" + std::to_string(call.flags) + "\nTEXT:" + call.text + "\nEND\n");
        gui::RequesterAnswer answer;
        answer.button = gui::ID_OK;
        return answer;
    });
    // Stands in for the user who leaves the first-start wizard at once.
    QTimer leaveWizard;
    QObject::connect(&leaveWizard, &QTimer::timeout, [] {
        if (gui::IsWindow(WIN_FIRST_START)) gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_FIRST_START, 0);
    });
    leaveWizard.start(20);
    InitGlobalState();
    InitApp();
    EndProgram(EXIT_CODE_OK);
}
