// The main loop and an open compose window: the window's events reach its handler alone, but for the
// keys that act from every window the loop runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/main_loop.h"
#include "core/numbers/gadgets_mail_compose.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "mail/mail.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "dispatch_recorder.h"
#include "gui_input.h"
#include "scripted_responder.h"

namespace {

// These live at namespace scope because the lambdas put into gDispatch capture nothing and can
// reach only variables with static storage. They outlast a test, so each test resets the ones it
// compares before its events run.
std::vector<int> gComposeKinds, gMailWindowKinds;
int gMainGadgets = 0, gMainMenus = 0, gSearches = 0, gReloads = 0;

}  // namespace

TEST(MainLoopCompose, EventsOfTheComposeWindowGoToItsHandlerAlone) {
    RestoreSubsystems();
    gComposeKinds.clear();
    gMainGadgets = gMainMenus = 0;
    gDispatch.HandleMailComposeEvent = [](int kind) {   // activations of the fresh window aside
        if (kind != gui::EVENT_ACTIVATE_WINDOW && kind != gui::EVENT_DEACTIVATE_WINDOW) gComposeKinds.push_back(kind);
        return 0;
    };
    gDispatch.DispatchMainGadgetEvent = [] { ++gMainGadgets; };
    // The comma expression counts the call and still answers 1, the result that claims the item
    // for the main window.
    gDispatch.DispatchMainMenuEvent = [] { return ++gMainMenus, 1; };
    gui::OpenWindow(WIN_MAIN, 0, 0, 400, 300, "Main", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    // gui::ANY leaves the window number to the library, so the returned number is the one that the
    // events and the close must use.
    const int compose = gui::OpenWindow(gui::ANY, 0, 0, 400, 300, "E-Mail schreiben von: Büro", gui::WF_TITLEBAR);
    // The loop has to know the compose window by this global, so it is set before the first pass.
    gMailComposeWindow = compose;

    // The four events for the compose window are posted in the order in which their kinds are
    // expected below: gadget, timer, menu, drop.
    gui::PostEvent(gui::EVENT_GADGET, compose, GAD_COMPOSE_SEND, gui::ET_LEFT_CLICK);
    gui::PostTimerEvent(compose, TIMER_MAIL_COMPOSE);
    gui::Event menu;
    menu.kind = gui::EVENT_MENU;
    menu.window = compose;
    menu.menuItem = MENU_ANHANG_LOESCHEN;
    gui::PostEventFull(menu);
    gui::Event drop;
    drop.kind = gui::EVENT_DROP;
    drop.window = compose;
    drop.gadget = GAD_COMPOSE_ATTACHMENTS;
    drop.dropFormat = gui::DROP_PRIVATE;
    drop.dropPrivateType = DRAG_TYPE_DOKUMENT;
    gui::PostEventFull(drop);
    // One event for the main window serves as the counter-check: a count of exactly 1 shows that
    // its gadget handler still runs, and that the compose window's gadget event did not reach it
    // too.
    gui::PostEvent(gui::EVENT_GADGET, WIN_MAIN, GAD_PAGE_ADRESSEN, gui::ET_LEFT_CLICK);
    // Ten passes are more than the five posted events, which leaves room for activation events of
    // the new windows.
    for (int pass = 0; pass < 10; ++pass) EXPECT_FALSE(MainLoopPass(5));

    EXPECT_EQ(gComposeKinds, std::vector<int>({gui::EVENT_GADGET, gui::EVENT_TIMER, gui::EVENT_MENU, gui::EVENT_DROP}));
    EXPECT_EQ(gMainGadgets, 1);
    EXPECT_EQ(gMainMenus, 0);

    // The global is reset before the window goes, and the queue is drained after it, so that no
    // leftover event or stale number reaches the next test.
    gMailComposeWindow = 0;
    gui::CloseWindow(compose);
    gui::CloseWindow(WIN_MAIN);
    while (gui::WindowEvent() != gui::EVENT_NONE) {}
    RestoreSubsystems();
}

// F5 opens the search and F9 offers to reload the data also from the compose and the mail window, whose
// other events are their own; neither key reaches the window's handler as well.
TEST(MainLoopCompose, F5AndF9ActFromTheComposeAndTheMailWindow) {
    RestoreSubsystems();
    gDispatch.HandleMailComposeEvent = [](int kind) { return gComposeKinds.push_back(kind), 0; };
    gDispatch.HandleMailWindowEvent = [](int kind) { return gMailWindowKinds.push_back(kind), 0; };
    gDispatch.OpenSearchWindow = [] { return ++gSearches, 0; };
    gDispatch.ReloadAllData = [] { return ++gReloads, 0; };
    gui::OpenWindow(WIN_MAIN, 0, 0, 400, 300, "Main", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gMailComposeWindow = gui::OpenWindow(gui::ANY, 0, 0, 400, 300, "E-Mail schreiben von: Büro", gui::WF_TITLEBAR);
    gMailWindow = gui::OpenWindow(WIN_MAIL_WINDOW, 0, 0, 300, 200, "E-Mails", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    // Opening three windows queues events of its own; they are taken out here so that the passes
    // below start with the keys.
    while (gui::WindowEvent() != gui::EVENT_NONE) {}

    // Both windows stay open while each in turn gets the keys. The counters restart per window, so
    // a 1 means one call for this window and not a sum.
    for (const int window : {gMailComposeWindow, gMailWindow}) {
        SCOPED_TRACE(gui::GetWindowTitle(window));
        gComposeKinds.clear();
        gMailWindowKinds.clear();
        gSearches = gReloads = 0;
        // A new responder per window makes the question due once in each round; Pending() at 0
        // then proves that it was asked.
        ScriptedResponder responder;
        responder.ExpectMessage("Daten neu laden", "Sollen alle Daten neu geladen werden?", gui::ID_YES,
                                gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
        // The keys go to the Qt widget instead of the event queue, so the path from the key press
        // to the loop's event is tested as well.
        PressKeys(gui::QtWidgetOfWindow(window), {{Qt::Key_F5, ""}, {Qt::Key_F9, ""}});
        for (int pass = 0; pass < 10; ++pass) EXPECT_FALSE(MainLoopPass(5));
        EXPECT_EQ(gSearches, 1);
        EXPECT_EQ(gReloads, 1);
        EXPECT_EQ(responder.Pending(), 0u);
        // Both lists are searched, since a key must not turn up at the other window's handler
        // either. Other kinds, such as activations, may be in them.
        for (const std::vector<int>* kinds : {&gComposeKinds, &gMailWindowKinds})
            EXPECT_EQ(std::count(kinds->begin(), kinds->end(), int(gui::EVENT_KEY)), 0) << "a key reached the window's handler";
    }

    // The number is copied first because the global is zeroed before the window is closed.
    const int compose = gMailComposeWindow;
    gMailComposeWindow = 0;
    gMailWindow = 0;
    for (int window : {compose, int(WIN_MAIL_WINDOW), int(WIN_MAIN)}) gui::CloseWindow(window);
    while (gui::WindowEvent() != gui::EVENT_NONE) {}
    RestoreSubsystems();
}
