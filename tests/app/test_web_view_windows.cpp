// A window that holds a browser-engine view keeps its native window when the engine first draws in
// it. The engine draws through OpenGL; Qt makes a window that was made for plain drawing anew at that
// moment (a new X window: whatever held the old one loses it, a window manager shows a flicker). On
// the offscreen platform of the other tests the engine's Qt Quick part draws in software and asks for
// no OpenGL, so nothing is made anew there: this test runs the program's windows in a child on an X
// server of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "platform/webview/webview.h"
#include "own_x_server.h"
#include "started_app.h"

namespace {

struct WindowReport {
    std::string surface;
    std::vector<std::string> nativeWindows;
};

TEST(WebViewWindows, KeepTheirNativeWindowWhenTheEngineFirstDraws) {
    const OwnXServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    const started_app::FreshDataFolder work("orvane-web-windows");
    ASSERT_FALSE(work.root.empty());
    const std::string output = work.root + "/windows.txt";
    int64_t child = 0;
    {
        const char* before = std::getenv("DISPLAY");
        const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
        setenv("DISPLAY", server.display.c_str(), 1);
        child = proc::RunProgram((started_app::TestBinDir() / "web_surface_child").string(), {output},
                                 started_app::RunDir());
        if (saved) setenv("DISPLAY", saved->c_str(), 1);
        else unsetenv("DISPLAY");
    }
    ASSERT_NE(child, 0);
    const bool ended = proc::WaitProgram(child, 240000);
    if (!ended) proc::KillProgram(child);
    const int exitCode = proc::ProgramExitCode(child);
    proc::CloseProgram(child);
    ASSERT_TRUE(ended) << "the windows did not finish";
    ASSERT_EQ(exitCode, 0);

    std::map<std::string, WindowReport> reports;
    std::ifstream in(output, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        WindowReport report;
        fields >> name >> report.surface;
        for (std::string id; fields >> id;) report.nativeWindows.push_back(id);
        reports[name] = report;
    }
    for (const char* name : {"main", "compose"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(reports.count(name), 1u);
        const WindowReport& report = reports[name];
        // Else the engine drew in software here and could not have made the window anew.
        EXPECT_EQ(report.surface, "opengl");
        EXPECT_EQ(report.nativeWindows.size(), 1u) << "native windows in order: " << testing::PrintToString(report.nativeWindows);
    }
}

// The rule behind it, where the offscreen platform can check it: a view that comes into a window shown
// without WF_WEB_VIEW is reported, since the engine will make that window anew.
TEST(WebViewWindows, AViewInAWindowShownWithoutBeingMadeForTheEngineIsReported) {
    struct Case {
        unsigned flags;
        bool html;   // an HTML gadget, else the editor's view
        bool reported;
    };
    for (const Case& c : {Case{0, true, true}, Case{0, false, true}, Case{gui::WF_WEB_VIEW, true, false},
                          Case{gui::WF_WEB_VIEW, false, false}, Case{gui::WF_INVISIBLE, true, false}}) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << (c.html ? ", HTML gadget" : ", editor view"));
        const int window = gui::OpenWindow(gui::ANY, 0, 0, 400, 300, "Ansicht", gui::WF_TITLEBAR | c.flags);
        gui::ProcessPendingInput(0);   // shown (unless invisible) before the view comes
        gui::ClearLastMisuse();
        if (c.html) {
            EXPECT_GT(gui::HtmlGadget(gui::ANY, 0, 0, 300, 200), 0);
        } else {   // reported before the page is looked for
            EXPECT_NE(webview::OpenView(window, 0, 0, 300, 200, "/nicht/da.html", 1000, nullptr), "");
        }
        const std::string report = gui::LastMisuse();
        EXPECT_EQ(report.find("made for the web engine") != std::string::npos, c.reported) << report;
        gui::CloseWindow(window);
    }
}

}  // namespace
