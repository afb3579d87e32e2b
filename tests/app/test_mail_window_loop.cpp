// The main loop hands the events of the separate mail window to its handler, and only while it is open.
#include <gtest/gtest.h>

#include <vector>

#include "app/main_loop.h"
#include "core/numbers/gadgets_designer.h"
#include "core/numbers/windows.h"
#include "dispatch_recorder.h"
#include "mail/mail.h"
#include "platform/gui/gui.h"

namespace {

// Checks which events the main loop passes to the mail window's handler, by replacing that handler
// with one that records event kinds here. The list has namespace scope, so the lambda reaches it
// without a capture, and the test clears it first. Routing depends on gMailWindow, not on the
// window merely existing.
std::vector<int> gHandled;

TEST(MailWindowLoop, EventsOfTheOpenMailWindowGoToItsHandler) {
    RestoreSubsystems();
    gHandled.clear();
    gDispatch.HandleMailWindowEvent = [](int event) {
        gHandled.push_back(event);
        return 0;
    };
    gui::OpenWindow(WIN_MAIN, 0, 0, 400, 300, "Main", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::OpenWindow(WIN_MAIL_WINDOW, 0, 0, 300, 200, "E-Mails", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    // Opening windows can queue events; they are drained so that each pass below meets a posted
    // one.
    while (gui::WindowEvent() != gui::EVENT_NONE) {}

    gui::PostEvent(gui::EVENT_GADGET, WIN_MAIL_WINDOW, GAD_MAILWIN_LIST, gui::ET_LEFT_CLICK);
    EXPECT_FALSE(MainLoopPass(5));
    EXPECT_TRUE(gHandled.empty());   // not open as the mail window

    gMailWindow = WIN_MAIL_WINDOW;
    gui::PostEvent(gui::EVENT_GADGET, WIN_MAIL_WINDOW, GAD_MAILWIN_LIST, gui::ET_LEFT_CLICK);
    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_MAIL_WINDOW, 0);
    gui::PostEvent(gui::EVENT_GADGET, WIN_MAIN, GAD_MAILWIN_LIST, gui::ET_LEFT_CLICK);
    // Three events, three passes. The last carries the same gadget number but belongs to the main
    // window, so it must be missing from the record.
    for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(MainLoopPass(5));
    EXPECT_EQ(gHandled, (std::vector<int>{gui::EVENT_GADGET, gui::EVENT_CLOSE_WINDOW}));

    gMailWindow = 0;
    gui::CloseWindow(WIN_MAIL_WINDOW);
    gui::CloseWindow(WIN_MAIN);
    while (gui::WindowEvent() != gui::EVENT_NONE) {}
    RestoreSubsystems();
}

}  // namespace
