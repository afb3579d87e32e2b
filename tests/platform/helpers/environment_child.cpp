// Starts the GUI layer as the program does (which prepares the web engine), then starts programs by
// each way the program has, and has each write down its environment, one "NAME=value" line each:
//   environment_child <folder>        <folder>/own: this program's own environment
//                                     <folder>/run: a program started by RunProgram
//                                     <folder>/open: the desktop's opener (the xdg-open in PATH,
//                                                    which the test makes write to its argument)
//   environment_child write <file>    writes its environment to <file>
// Exit 0 when every file was written, 1 otherwise.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/gui/gui.h"
#include "platform/process/process.h"

namespace {

bool WriteEnvironment(const std::string& file) {
    std::ofstream out(file, std::ios::binary);
    for (char** entry = environ; *entry; ++entry) out << *entry << '\n';
    return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) return WriteEnvironment(argv[2]) ? 0 : 1;
    if (argc != 2) return 1;
    const std::string folder = argv[1];
    if (!gui::Init(argc, argv)) return 1;
    if (!WriteEnvironment(folder + "/own")) return 1;
    const int64_t run = proc::RunProgram("/proc/self/exe", {"write", folder + "/run"}, "", proc::RUN_WAIT);
    const bool ran = run != 0 && proc::ProgramExitCode(run) == 0;
    proc::CloseProgram(run);
    const bool opened = proc::OpenWithDesktop(folder + "/open");
    gui::Shutdown();
    return ran && opened ? 0 : 1;
}
