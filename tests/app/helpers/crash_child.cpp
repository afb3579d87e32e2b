// Faults on purpose after installing the crash handler, so that a test can watch the report and the
// way the process ends. argv[1]: the fault; argv[2]: file that receives every requester shown
// (title, flags and text), standing in for the message box.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/crash_report.h"
#include "platform/gui/gui.h"

namespace {

std::string gMode;
std::string gOutputPath;

void WriteFile(const std::string& text) {
    int fd = open(gOutputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t written = write(fd, text.data(), text.size());
    (void)written;
    close(fd);
}

// Results go to a volatile global, so the compiler must really compute them.
volatile int gSink = 0;

__attribute__((noinline)) void DivideByZero() {
    volatile int divisor = 0;
    volatile int dividend = 7;
    gSink = dividend / divisor;
}

__attribute__((noinline)) void ReadNull() {
    volatile int* volatile pointer = nullptr;
    gSink = *pointer;
}

volatile int gRecursionLimit = 1 << 30;

__attribute__((noinline)) int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = (char)depth;
    frame[511] = (char)depth;
    if (depth >= gRecursionLimit) return frame[0];
    return Recurse(depth + 1) + frame[0] + frame[511];
}

void Fault(const std::string& kind) {
    if (kind == "divide") DivideByZero();
    else if (kind == "null") ReadNull();
    else if (kind == "stack") gSink = Recurse(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 64;
    gMode = argv[1];
    gOutputPath = argv[2];
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    gui::Init(argc, argv);
    gui::SetResponder([](const gui::RequesterCall& call) {
        WriteFile("TITLE:" + call.title + "\nFLAGS:" + std::to_string(call.flags) + "\nTEXT:" + call.text + "\nEND\n");
        if (gMode == "fault-in-report") ReadNull();
        gui::RequesterAnswer answer;
        answer.button = gui::ID_OK;
        return answer;
    });
    InstallCrashHandler();

    if (gMode.rfind("worker-", 0) == 0) {
        std::string kind = gMode.substr(strlen("worker-"));
        std::thread worker([kind] {
            PrepareThreadForCrashReport();
            Fault(kind);
        });
        worker.detach();
        // The interface thread keeps running its loop; the report reaches it there.
        for (int i = 0; i < 2000; ++i) gui::WaitWindowEvent(10);
        return 99;
    }
    Fault(gMode == "fault-in-report" ? "null" : gMode);
    return 99;   // the fault did not happen
}
