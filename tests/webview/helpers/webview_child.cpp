// Opens the editor view twice, as the program does, with the page given, and prints what a script in
// it computes; exit 0 when both views ran the script. For the test of a start as root.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gui/gui.h"
#include "platform/webview/webview.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    gui::Init(argc, argv);
    int result = 0;
    for (int round = 0; round < 2; ++round) {
        const int window = gui::OpenWindow(gui::ANY, 0, 0, 500, 400, "Editor", gui::WF_TITLEBAR | gui::WF_WEB_VIEW);
        const std::string reason = webview::OpenView(window, 0, 0, 480, 380, argv[1], 30000, nullptr);
        std::string json;
        if (!reason.empty() || webview::RunScript(window, "6 * 7", json, 30000, nullptr) != webview::SCRIPT_DONE) {
            std::printf("kein Editor: %s\n", reason.c_str());
            result = 1;
        } else {
            std::printf("%s\n", json.c_str());
        }
        webview::CloseView(window);
        gui::CloseWindow(window);
    }
    std::fflush(nullptr);
    gui::Shutdown();
    std::_Exit(result);
}
