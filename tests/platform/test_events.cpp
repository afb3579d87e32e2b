// The event queue, loops, bound handlers, timers, keys and windows of the toolkit layer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include "gui_input.h"
#include "gui_wait.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

namespace {

constexpr int WIN_A = 900;
constexpr int WIN_B = 901;
constexpr int EV_MINE = gui::EVENT_FIRST_CUSTOM + 5;

// The next event that is not about window activation, size or position.
int NextEvent(int timeoutMs) {
    for (;;) {
        int ev = gui::WaitWindowEvent(timeoutMs);
        if (ev < gui::EVENT_SIZE_WINDOW || ev > gui::EVENT_DEACTIVATE_WINDOW) return ev;
    }
}

// Takes whatever is there so that each test starts from an empty queue.
void Drain() { TakeEventsThereNow(); }

// The events there are now (TakeEventsThereNow), without activation, size and position.
std::vector<gui::Event> TakeEvents() {
    std::vector<gui::Event> events;
    for (const gui::Event& e : EventsThereNow())
        if (e.kind < gui::EVENT_SIZE_WINDOW || e.kind > gui::EVENT_DEACTIVATE_WINDOW) events.push_back(e);
    return events;
}

// The kinds of the events there are now, for a check that nothing came: what would have come is there
// by the time a marker posted behind it is.
std::vector<int> KindsThereNow() {
    std::vector<int> kinds;
    for (const gui::Event& e : TakeEvents()) kinds.push_back(e.kind);
    return kinds;
}

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::OpenWindow(WIN_A, 10, 10, 400, 300, "A", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        Drain();
    }
    void TearDown() override {
        clk::SetReal();
        if (gui::IsWindow(WIN_B)) gui::CloseWindow(WIN_B);
        if (gui::IsWindow(WIN_A)) gui::CloseWindow(WIN_A);
        Drain();
    }
};

TEST_F(EventsTest, EventsFromSeveralThreadsArriveInOrderWithTheirData) {
    constexpr int kThreads = 4, kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) gui::PostEvent(EV_MINE, WIN_A, t, gui::ET_NONE, t * 100000 + i);
        });
    std::map<int, std::vector<int64_t>> received;
    int total = 0;
    while (total < kThreads * kPerThread) {
        int ev = NextEvent(kWaitBoundMs);
        ASSERT_NE(ev, gui::EVENT_NONE) << "events lost after " << total;
        if (ev != EV_MINE) continue;
        EXPECT_EQ(gui::EventWindow(), WIN_A);
        received[gui::EventGadget()].push_back(gui::EventData());
        ++total;
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(received[t].size(), (size_t)kPerThread);
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(received[t][i], t * 100000 + i);
    }
}

TEST_F(EventsTest, BoundHandlerRunsBeforeTheLoopSeesTheEvent) {
    std::vector<std::string> log;
    gui::BindGadgetEvent(77, [&] { log.push_back("handler " + std::to_string(gui::EventType())); });
    gui::BindEvent(gui::EVENT_GADGET, [&] { log.push_back("window handler"); }, WIN_A, 77, gui::ET_RIGHT_CLICK);
    gui::PostEvent(gui::EVENT_GADGET, WIN_A, 77, gui::ET_LEFT_CLICK);
    gui::PostEvent(gui::EVENT_GADGET, WIN_A, 77, gui::ET_RIGHT_CLICK);
    ASSERT_EQ(NextEvent(kWaitBoundMs), gui::EVENT_GADGET);
    log.push_back("loop " + std::to_string(gui::EventType()));
    ASSERT_EQ(NextEvent(kWaitBoundMs), gui::EVENT_GADGET);
    log.push_back("loop " + std::to_string(gui::EventType()));
    std::vector<std::string> expected = {"handler 1", "loop 1", "handler 2", "window handler", "loop 2"};
    EXPECT_EQ(log, expected);
    gui::UnbindGadgetEvent(77);
    gui::UnbindEvent(gui::EVENT_GADGET, WIN_A);
    gui::PostEvent(gui::EVENT_GADGET, WIN_A, 77, gui::ET_LEFT_CLICK);
    NextEvent(kWaitBoundMs);
    EXPECT_EQ(log.size(), expected.size());
}

TEST_F(EventsTest, NestedLoopKeepsTimersForTheMainLoopAndDropsItsClicks) {
    Drain();
    gui::OpenWindow(WIN_B, 20, 20, 200, 100, "B", gui::WF_TITLEBAR, WIN_A);   // shown by its loop
    int handlerRuns = 0;
    gui::BindGadgetEvent(5, [&] { ++handlerRuns; });
    gui::PostTimerEvent(WIN_A, 6, 42);                                     // a worker's hand-over
    gui::PostEvent(gui::EVENT_GADGET, WIN_A, 5, gui::ET_LEFT_CLICK);      // click on the main window
    gui::PostEvent(EV_MINE, WIN_A, 0, 0, 7);                               // posted custom event
    gui::PostEvent(gui::EVENT_GADGET, WIN_B, 6, gui::ET_LEFT_CLICK);      // the dialog's own click
    {
        gui::ModalLoop modal(WIN_B);
        ASSERT_EQ(NextEvent(kWaitBoundMs), gui::EVENT_GADGET);
        EXPECT_EQ(gui::EventWindow(), WIN_B);
        EXPECT_EQ(gui::EventGadget(), 6);
        EXPECT_EQ(KindsThereNow(), std::vector<int>{});
    }
    gui::CloseWindow(WIN_B);
    ASSERT_EQ(NextEvent(kWaitBoundMs), gui::EVENT_TIMER);
    EXPECT_EQ(gui::EventTimer(), 6);
    EXPECT_EQ(gui::EventData(), 42);
    ASSERT_EQ(NextEvent(kWaitBoundMs), EV_MINE);
    EXPECT_EQ(gui::EventData(), 7);
    EXPECT_EQ(KindsThereNow(), std::vector<int>{});
    EXPECT_EQ(handlerRuns, 0) << "the dropped click must not reach its handler";
    gui::UnbindGadgetEvent(5);
}

TEST_F(EventsTest, WindowTimersRunOnTheProgramClock) {
    clk::SetManual(1000, clk::MakeDate(2026, 12, 12));
    gui::AddWindowTimer(WIN_A, 1, 30000);
    gui::AddWindowTimer(WIN_A, 4, 1000);
    clk::Advance(999);
    EXPECT_EQ(NextEvent(20), gui::EVENT_NONE);
    clk::Advance(1);
    ASSERT_EQ(NextEvent(kWaitBoundMs), gui::EVENT_TIMER);
    EXPECT_EQ(gui::EventTimer(), 4);
    // Many periods pass without the loop: one pending tick per timer, not a flood.
    clk::Advance(29000);
    std::vector<int> ticks;
    while (NextEvent(20) == gui::EVENT_TIMER) ticks.push_back(gui::EventTimer());
    EXPECT_EQ(ticks, (std::vector<int>{1, 4}));
    gui::RemoveWindowTimer(WIN_A, 1);
    clk::Advance(30000);
    ticks.clear();
    while (NextEvent(20) == gui::EVENT_TIMER) ticks.push_back(gui::EventTimer());
    EXPECT_EQ(ticks, (std::vector<int>{4}));
    gui::RemoveWindowTimer(WIN_A, 4);
}

TEST_F(EventsTest, FlushRunsHandlersAndDropsInputButKeepsTimersAndPostedEvents) {
    int handled = 0;
    gui::BindGadgetEvent(9, [&] { ++handled; });
    gui::PostEvent(gui::EVENT_GADGET, WIN_A, 9, gui::ET_CHANGE);
    gui::PostTimerEvent(WIN_A, 6, 3);
    gui::PostEvent(EV_MINE, -1, 0);
    gui::FlushWindowEvents();
    EXPECT_EQ(handled, 1);
    ASSERT_EQ(NextEvent(kWaitBoundMs), gui::EVENT_TIMER);
    ASSERT_EQ(NextEvent(kWaitBoundMs), EV_MINE);
    EXPECT_EQ(KindsThereNow(), std::vector<int>{});
    EXPECT_EQ(handled, 1);
    gui::UnbindGadgetEvent(9);
}

TEST_F(EventsTest, CloseBoxAsksTheProgramInsteadOfClosing) {
    QWidget* w = gui::internal::WindowWidget(WIN_A);
    ASSERT_NE(w, nullptr);
    w->close();
    ASSERT_EQ(NextEvent(kWaitBoundMs), gui::EVENT_CLOSE_WINDOW);
    EXPECT_EQ(gui::EventWindow(), WIN_A);
    EXPECT_TRUE(gui::IsWindow(WIN_A));
    gui::CloseWindow(WIN_A);
    EXPECT_FALSE(gui::IsWindow(WIN_A));
}

// The close box used while the program works with only its drawing going on (a splash's minimum time,
// a progress window) waits in the window system's queue and comes at the program's next wait.
TEST_F(EventsTest, TheCloseBoxUsedWhileTheProgramWorksComesAtItsNextWait) {
    QWindow* handle = gui::internal::WindowWidget(WIN_A)->windowHandle();
    ASSERT_NE(handle, nullptr);
    gui::RunKeepingWindowsDrawn(
        [handle] { QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(handle); });
    EXPECT_EQ(NextEvent(kWaitBoundMs), gui::EVENT_CLOSE_WINDOW);
}

// While the program waits on a worker its windows show the busy pointer, and after the wait, also one
// whose work failed, the pointer is as it was: normal, or still busy inside a wait around it.
TEST_F(EventsTest, AWaitOnAWorkerShowsTheBusyPointerUntilItEnds) {
    const auto busy = [] {
        const QCursor* pointer = QGuiApplication::overrideCursor();
        return pointer && pointer->shape() == Qt::WaitCursor;
    };
    std::atomic<int> looks{0};
    std::vector<bool> seenWhileWaiting;
    QTimer look;   // the interface thread looks while it keeps the windows drawn
    QObject::connect(&look, &QTimer::timeout, [&] {
        seenWhileWaiting.push_back(busy());
        ++looks;
    });
    look.start(0);
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "done");
        looks = 0;
        seenWhileWaiting.clear();
        const bool ran = gui::RunKeepingWindowsDrawn([&looks, fails] {
            // The work ends once the interface thread has looked twice (the check below fails when not).
            WaitUntilPolling("two looks of the interface thread during the wait", [&looks] { return looks >= 2; });
            if (fails) throw std::runtime_error("no answer");
        });
        EXPECT_EQ(ran, !fails);
        ASSERT_GE(seenWhileWaiting.size(), 2u);
        EXPECT_EQ(std::count(seenWhileWaiting.begin(), seenWhileWaiting.end(), false), 0);
        EXPECT_FALSE(busy());
    }
    look.stop();
    {
        const gui::BusyPointer outer;
        gui::RunKeepingWindowsDrawn([] {});
        EXPECT_TRUE(busy()) << "a wait inside another leaves the outer one's pointer";
    }
    EXPECT_FALSE(busy());
}

TEST_F(EventsTest, NumbersAreDynamicOrReplaced) {
    int a = gui::OpenWindow(gui::ANY, 0, 0, 50, 50, "x", gui::WF_INVISIBLE);
    int b = gui::OpenWindow(gui::ANY, 0, 0, 50, 50, "y", gui::WF_INVISIBLE);
    EXPECT_NE(a, b);
    EXPECT_TRUE(gui::IsWindow(a) && gui::IsWindow(b));
    gui::OpenWindow(a, 0, 0, 60, 60, "replaced", gui::WF_INVISIBLE);
    EXPECT_EQ(gui::GetWindowTitle(a), "replaced");
    EXPECT_EQ(gui::WindowWidth(a), 60);
    gui::SetWindowData(a, -5);
    EXPECT_EQ(gui::GetWindowData(a), -5);
    gui::CloseWindow(a);
    gui::CloseWindow(b);

    int before = gui::MisuseCount();
    gui::SetWindowTitle(123456, "nobody");
    EXPECT_EQ(gui::GetWindowTitle(123456), "");
    gui::CloseWindow(123456);
    EXPECT_EQ(gui::MisuseCount(), before + 3);
    EXPECT_NE(gui::LastMisuse().find("123456"), std::string::npos);
}

TEST_F(EventsTest, EventsOfAClosedWindowAreDropped) {
    gui::OpenWindow(WIN_B, 0, 0, 50, 50, "B", gui::WF_INVISIBLE);
    gui::PostEvent(gui::EVENT_GADGET, WIN_B, 3, gui::ET_LEFT_CLICK);
    gui::PostTimerEvent(WIN_B, 2);
    gui::CloseWindow(WIN_B);
    EXPECT_EQ(KindsThereNow(), std::vector<int>{});
}

// A suggestion list under a field: the user types on in the field while it shows.
TEST_F(EventsTest, BorderlessPopupShownWithoutActivationLeavesActivationAndFocusAlone) {
    int field = gui::StringGadget(gui::ANY, 10, 10, 200, 22, "");
    gui::internal::WindowWidget(WIN_A)->activateWindow();
    gui::SetActiveGadget(field);
    Drain();
    ASSERT_EQ(gui::GetActiveGadget(), field);
    for (bool openHidden : {true, false}) {
        SCOPED_TRACE(openHidden);
        const unsigned flags = gui::WF_BORDERLESS | gui::WF_NO_ACTIVATE | (openHidden ? gui::WF_INVISIBLE : 0u);
        gui::OpenWindow(WIN_B, 40, 60, 200, 100, "", flags, WIN_A);
        if (openHidden) gui::HideWindow(WIN_B, false, true);
        Drain();
        EXPECT_FALSE(gui::IsWindowHidden(WIN_B));
        EXPECT_EQ(gui::WindowX(WIN_B), 40);
        EXPECT_EQ(gui::GetActiveWindow(), WIN_A);
        EXPECT_EQ(gui::GetActiveGadget(), field);
        gui::CloseWindow(WIN_B);
    }
}

void SendKeyTo(QWidget* receiver, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
               const QString& text = QString(), bool autoRepeat = false) {
    static ulong stamp = 1000;
    QKeyEvent e(type, key, mods, text, autoRepeat);
    e.setTimestamp(++stamp);   // each press of its own, as the window system stamps them
    QApplication::sendEvent(receiver, &e);
}

TEST_F(EventsTest, AKeyNoControlTookArrivesOnceAsAnEventOfItsWindowBesideCharactersAndTheHotKey) {
    QWidget* w = gui::internal::WindowWidget(WIN_A);
    SendKeyTo(w, QEvent::KeyPress, Qt::Key_F5);
    SendKeyTo(w, QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString(), true);   // held down
    SendKeyTo(w, QEvent::KeyRelease, Qt::Key_F5);
    std::vector<gui::Event> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u) << "a held key gives one event, its release none";
    EXPECT_EQ(events[0].kind, gui::EVENT_KEY);
    EXPECT_EQ(events[0].key, gui::VK_F5);
    EXPECT_EQ(events[0].window, WIN_A);
    EXPECT_EQ(events[0].gadget, -1) << "no gadget held the focus";

    // Pressed in a field that does not take it, the key names the field.
    const int field = gui::StringGadget(gui::ANY, 10, 10, 200, 22, "");
    gui::SetActiveGadget(field);
    Drain();
    SendKeyTo(gui::QtWidgetOfGadget(field), QEvent::KeyPress, Qt::Key_F4, Qt::ShiftModifier);
    events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, gui::EVENT_KEY);
    EXPECT_EQ(events[0].key, gui::VK_F4);
    EXPECT_EQ(events[0].modifiers, gui::MOD_SHIFT);
    EXPECT_EQ(events[0].gadget, field);
    // A key the field takes is the field's alone.
    SendKeyTo(gui::QtWidgetOfGadget(field), QEvent::KeyPress, Qt::Key_Left);
    for (const gui::Event& e : TakeEvents()) EXPECT_NE(e.kind, gui::EVENT_KEY) << "Left moved the caret";
    gui::FreeGadget(field);

    SendKeyTo(w, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    ASSERT_EQ(NextEvent(kWaitBoundMs), gui::EVENT_CHAR);
    EXPECT_EQ(gui::EventCharacter(), 'a');
    EXPECT_EQ(gui::EventWindow(), WIN_A);
    SendKeyTo(w, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    Drain();

    ASSERT_TRUE(gui::RegisterHotKey(10, gui::MOD_CONTROL, gui::VK_2));
    SendKeyTo(w, QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier, "2");
    ASSERT_EQ(NextEvent(kWaitBoundMs), gui::EVENT_HOTKEY);
    EXPECT_EQ(gui::EventHotKey(), 10);
    EXPECT_EQ(KindsThereNow(), std::vector<int>{}) << "the hot key must not also type a character or come as a key";
    SendKeyTo(w, QEvent::KeyRelease, Qt::Key_2, Qt::ControlModifier, "2");
    gui::UnregisterHotKey(10);
    SendKeyTo(w, QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier, "2");
    SendKeyTo(w, QEvent::KeyRelease, Qt::Key_2, Qt::ControlModifier, "2");
    for (const gui::Event& e : TakeEvents()) EXPECT_NE(e.kind, gui::EVENT_HOTKEY);
}

// A key is taken once, by the first that handles it: a pop-up, then a gadget's owner that asked for
// it, then the control, then the window. The Escape that closes a dialog is the dialog's.
TEST_F(EventsTest, AKeyIsTakenOnceByThePopupTheGadgetsOwnerOrTheWindow) {
    gui::CloseWindowOnEscape(WIN_A);
    const int field = gui::StringGadget(gui::ANY, 10, 10, 200, 22, "");
    gui::SetActiveGadget(field);
    Drain();
    QWidget* fieldWidget = gui::QtWidgetOfGadget(field);

    std::vector<int> asked;
    gui::TakeGadgetKeys(field, [&asked](int key, int modifiers) {
        asked.push_back(key);
        return modifiers == 0 && (key == gui::VK_ESCAPE || key == gui::VK_DOWN);
    });
    int bound = 0;
    gui::BindGadgetEvent(field, [&bound] { ++bound; }, gui::ET_KEY_DOWN);
    SendKeyTo(fieldWidget, QEvent::KeyPress, Qt::Key_Escape);
    SendKeyTo(fieldWidget, QEvent::KeyPress, Qt::Key_Down);
    SendKeyTo(fieldWidget, QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    std::vector<gui::Event> events = TakeEvents();
    ASSERT_EQ(events.size(), 3u) << "the owner's keys, a held one too, and nothing for the window";
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, gui::EVENT_GADGET);
        EXPECT_EQ(events[i].gadget, field);
        EXPECT_EQ(events[i].type, gui::ET_KEY_DOWN);
        EXPECT_EQ(events[i].key, i == 0 ? gui::VK_ESCAPE : gui::VK_DOWN);
    }
    EXPECT_EQ(bound, 3);
    EXPECT_EQ(asked, (std::vector<int>{gui::VK_ESCAPE, gui::VK_DOWN, gui::VK_DOWN}));

    // Given back, Escape closes the window as its close box does.
    gui::TakeGadgetKeys(field, {});
    SendKeyTo(fieldWidget, QEvent::KeyPress, Qt::Key_Escape);
    events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, gui::EVENT_CLOSE_WINDOW);
    EXPECT_EQ(events[0].window, WIN_A);

    // A menu that is open takes the Escape that closes it, and nobody else sees it.
    QMenu menu(gui::internal::WindowWidget(WIN_A));
    menu.addAction(QStringLiteral("Eintrag"));
    menu.popup(gui::internal::WindowWidget(WIN_A)->mapToGlobal(QPoint(10, 10)));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    SendKeyTo(&menu, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    for (const gui::Event& e : TakeEvents())   // the field's focus goes and comes back
        EXPECT_TRUE(e.kind == gui::EVENT_GADGET && e.type != gui::ET_KEY_DOWN) << "the menu took it, yet came " << e.kind;

    // In a dialog's loop, the Escape closes the dialog, and the window below sees nothing of it.
    gui::OpenWindow(WIN_B, 20, 20, 200, 100, "B", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_A);
    {
        gui::ModalLoop modal(WIN_B);
        Drain();
        SendKeyTo(gui::internal::WindowWidget(WIN_B), QEvent::KeyPress, Qt::Key_Escape);
        events = TakeEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, gui::EVENT_CLOSE_WINDOW);
        EXPECT_EQ(events[0].window, WIN_B);
    }
    gui::CloseWindow(WIN_B);
    for (const gui::Event& e : TakeEvents())
        EXPECT_TRUE(e.kind == gui::EVENT_GADGET && e.type != gui::ET_KEY_DOWN) << "after the dialog came " << e.kind;
}

// An owner that took a key it can no longer use by the time it handles it passes the key on: the field
// and its window get it as if it had never been taken (Return presses the default button, Escape
// closes the window), the owner is not asked about it again and keeps taking the keys after it.
TEST_F(EventsTest, ATakenKeyPassedOnReachesTheFieldAndItsWindowAsIfNeverTaken) {
    gui::CloseWindowOnEscape(WIN_A);
    const int field = gui::StringGadget(gui::ANY, 10, 10, 200, 22, "");
    const int button = gui::ButtonGadget(gui::ANY, 10, 40, 80, 22, "OK", gui::BTN_DEFAULT);
    gui::SetActiveGadget(field);
    Drain();
    int asked = 0;
    gui::TakeGadgetKeys(field, [&asked](int key, int) { return ++asked, key == gui::VK_RETURN || key == gui::VK_ESCAPE; });
    gui::BindGadgetEvent(field, [] { gui::PassTakenKeyOn(gui::EventGadget(), gui::EventKey(), gui::EventModifiers()); },
                         gui::ET_KEY_DOWN);
    QWidget* fieldWidget = gui::QtWidgetOfGadget(field);
    const auto kinds = [](const std::vector<gui::Event>& events, int gadget) {
        std::vector<int> found;   // the kinds of the events about the window and the button
        for (const gui::Event& e : events)
            if (e.kind != gui::EVENT_GADGET || e.gadget == gadget) found.push_back(e.kind);
        return found;
    };

    SendKeyTo(fieldWidget, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(kinds(TakeEvents(), button), (std::vector<int>{gui::EVENT_CHAR, gui::EVENT_GADGET}))
        << "the default button pressed once";
    EXPECT_EQ(asked, 1);
    SendKeyTo(fieldWidget, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    std::vector<gui::Event> events = TakeEvents();
    EXPECT_EQ(kinds(events, button), (std::vector<int>{gui::EVENT_CHAR, gui::EVENT_CLOSE_WINDOW}));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(events.back().window, WIN_A);

    gui::UnbindGadgetEvent(field, gui::ET_KEY_DOWN);
    SendKeyTo(fieldWidget, QEvent::KeyPress, Qt::Key_Escape);
    events = TakeEvents();
    ASSERT_EQ(events.size(), 1u) << "the owner takes the next key again";
    EXPECT_EQ(events[0].type, gui::ET_KEY_DOWN);
    EXPECT_EQ(asked, 3);
    gui::TakeGadgetKeys(field, {});
}

// Whose input the program's work answers is read from what the user did: every key, click and tick is
// the cause of what it queues and of what that work posts, but text typed into a field, a pointer
// moved and a worker's news are no one's asking.
TEST_F(EventsTest, WorkAnswersEveryInputOfTheUsersButTextTypedIntoAFieldAndThePointerMoved) {
    const int field = gui::StringGadget(gui::ANY, 10, 10, 200, 22, "");
    const int box = gui::CheckBoxGadget(gui::ANY, 10, 40, 200, 22, "Erledigt");
    const int canvas = gui::CanvasGadget(gui::ANY, 10, 70, 100, 40, gui::CANVAS_KEYBOARD);
    Drain();
    // The canvas's handler posts a click for a Space let go, as the program's canvas buttons do.
    gui::BindGadgetEvent(canvas, [canvas] {
        if (gui::CurrentEvent().type != gui::ET_KEY_UP) return;
        gui::Event click;
        click.kind = gui::EVENT_GADGET;
        click.window = WIN_A;
        click.gadget = canvas;
        click.type = gui::ET_LEFT_CLICK;
        gui::PostEventFull(click);
    });
    auto causesOf = [](int gadget) {
        std::map<int, bool> byType;   // event type: the work answers the user's input
        for (const gui::Event& e : TakeEvents())
            if (e.kind == gui::EVENT_GADGET && e.gadget == gadget) byType[e.type] = e.actsOnUserInput;
        return byType;
    };

    gui::SetActiveGadget(field);
    Drain();
    SendKeyTo(gui::QtWidgetOfGadget(field), QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    SendKeyTo(gui::QtWidgetOfGadget(field), QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
    const std::map<int, bool> typed = causesOf(field);
    ASSERT_TRUE(typed.count(gui::ET_CHANGE)) << "the field reports what was typed";
    EXPECT_FALSE(typed.at(gui::ET_CHANGE)) << "a letter typed into a field asks for nothing";

    LeftClick(gui::QtWidgetOfGadget(box), QPoint(8, 11));
    const std::map<int, bool> ticked = causesOf(box);
    ASSERT_FALSE(ticked.empty()) << "the tick reaches the program";
    for (const auto& [type, user] : ticked) EXPECT_TRUE(user) << "the tick's event type " << type;

    gui::SetActiveGadget(canvas);
    Drain();
    QWidget* canvasWidget = gui::QtWidgetOfGadget(canvas);
    SendKeyTo(canvasWidget, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    SendKeyTo(canvasWidget, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    const std::map<int, bool> spaced = causesOf(canvas);
    ASSERT_TRUE(spaced.count(gui::ET_KEY_UP) && spaced.count(gui::ET_LEFT_CLICK));
    EXPECT_TRUE(spaced.at(gui::ET_KEY_UP)) << "a key let go on a canvas is the user's";
    EXPECT_TRUE(spaced.at(gui::ET_LEFT_CLICK)) << "the click posted for it carries that input";

    SendMouse(canvasWidget, QPoint(20, 20), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, 10);
    const std::map<int, bool> moved = causesOf(canvas);
    ASSERT_TRUE(moved.count(gui::ET_MOUSE_MOVE));
    EXPECT_FALSE(moved.at(gui::ET_MOUSE_MOVE)) << "a pointer moved over a window asks for nothing";

    std::thread worker([] { gui::PostEvent(gui::EVENT_GADGET, WIN_A, 77, gui::ET_CHANGE); });
    worker.join();
    EXPECT_EQ(causesOf(77), (std::map<int, bool>{{gui::ET_CHANGE, false}})) << "a worker's news";
    gui::UnbindGadgetEvent(canvas);
    for (int g : {field, box, canvas}) gui::FreeGadget(g);
}

// The clicks a test sends from now on come after every key delivered before (Qt's event clock stamps
// those): the pointer, moved over the widget, is stamped later.
void ClicksAfterEveryKey(QWidget* over) {
    const qint64 behind = QWindowSystemInterfacePrivate::eventTime.elapsed() - LastMouseStamp();
    SendMouse(over, QPoint(1, 1), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier,
              (int)std::max<qint64>(0, behind) + 1000);
}

// A timer set by the work of a click carries that click to its first tick while it is still the user's
// latest input; once he clicked again, the tick is the program's own.
TEST_F(EventsTest, ATimersFirstTickAnswersTheClickThatSetItUntilTheUserClicksAgain) {
    const int button = gui::ButtonGadget(gui::ANY, 10, 10, 120, 26, "Prüfen");
    const int other = gui::ButtonGadget(gui::ANY, 10, 50, 120, 26, "Andere");
    Drain();
    clk::SetManual(1000, clk::MakeDate(2026, 12, 12));
    gui::BindGadgetEvent(button, [] { gui::AddWindowTimer(WIN_A, 7, 4000); });
    ClicksAfterEveryKey(gui::QtWidgetOfGadget(other));
    TakeEvents();
    auto firstTickAnswersTheUser = [&](bool clickElsewhere) {
        LeftClick(gui::QtWidgetOfGadget(button), QPoint(20, 13));
        TakeEvents();   // the click's work sets the timer
        if (clickElsewhere) {
            LeftClick(gui::QtWidgetOfGadget(other), QPoint(20, 13));
            TakeEvents();
        }
        clk::Advance(4000);
        EXPECT_EQ(NextEvent(kWaitBoundMs), gui::EVENT_TIMER);
        const bool user = gui::CurrentEvent().actsOnUserInput;
        clk::Advance(4000);
        EXPECT_EQ(NextEvent(kWaitBoundMs), gui::EVENT_TIMER);
        EXPECT_FALSE(gui::CurrentEvent().actsOnUserInput) << "later ticks are the timer's own";
        gui::RemoveWindowTimer(WIN_A, 7);
        return user;
    };
    EXPECT_TRUE(firstTickAnswersTheUser(false));
    EXPECT_FALSE(firstTickAnswersTheUser(true));
    gui::UnbindGadgetEvent(button);
    gui::FreeGadget(button);
    gui::FreeGadget(other);
}

// Work handed on for later goes on for the click that began it, from the click's bound handler or from
// the code of the loop that took the click, over two hops too: what it posts carries the click and the
// click's time. Once the user clicked again before it ran, it is the program's own.
TEST_F(EventsTest, WorkHandedOnCarriesTheClickThatBeganItUntilTheUserClicksAgain) {
    const int button = gui::ButtonGadget(gui::ANY, 10, 10, 120, 26, "Prüfen");
    const int other = gui::ButtonGadget(gui::ANY, 10, 50, 120, 26, "Andere");
    Drain();
    ClicksAfterEveryKey(gui::QtWidgetOfGadget(other));
    TakeEvents();
    std::function<void(int)> handOn = [&handOn](int hops) {
        EXPECT_TRUE(gui::HandOn([&handOn, hops] {
            if (hops > 1) handOn(hops - 1);
            else gui::PostEvent(EV_MINE, WIN_A, 0);
        }));
    };
    const struct {
        const char* way;
        bool fromHandler;   // else from the loop's code
        int hops;
        bool clickAgain;    // elsewhere, before the work handed on ran
    } ways[] = {
        {"one hop from the click's handler", true, 1, false},
        {"two hops from the click's handler", true, 2, false},
        {"one hop from the loop's code", false, 1, false},
        {"two hops from the loop's code", false, 2, false},
        {"a click elsewhere before it ran", true, 2, true},
    };
    for (const auto& way : ways) {
        if (way.fromHandler) gui::BindGadgetEvent(button, [&] { handOn(way.hops); }, gui::ET_LEFT_CLICK);
        LeftClick(gui::QtWidgetOfGadget(button), QPoint(20, 13));
        const ulong clicked = (ulong)LastMouseStamp();
        ASSERT_TRUE(WaitForEvent("the click", [&](int kind) { return kind == gui::EVENT_GADGET && gui::EventGadget() == button; }))
            << way.way;
        if (!way.fromHandler) handOn(way.hops);
        if (way.clickAgain) LeftClick(gui::QtWidgetOfGadget(other), QPoint(20, 13));
        ASSERT_TRUE(WaitForEvent(way.way, [](int kind) { return kind == EV_MINE; }));
        EXPECT_EQ(gui::CurrentEvent().actsOnUserInput, !way.clickAgain) << way.way;
        if (!way.clickAgain) {
            EXPECT_EQ(gui::CurrentEvent().inputTime, clicked) << way.way;
        }
        gui::UnbindGadgetEvent(button);
    }
    gui::FreeGadget(button);
    gui::FreeGadget(other);
}

// A handed-on call that Qt drops is no more work of its input to come, and a call that the program's own
// work posts after it carries no input, though Qt's allocator gives it the dropped one's place as a rule:
// nothing may know a call by where it lies. The program's own work is an event that Qt delivers before
// the handed-on call (it has a higher priority), as the program next waits.
TEST_F(EventsTest, AHandedOnCallThatQtDropsLeavesNoInputToTheCallAfterIt) {
    const int button = gui::ButtonGadget(gui::ANY, 10, 10, 120, 26, "Prüfen");
    Drain();
    struct OwnWork : QObject {
        std::function<void()> work;
        bool event(QEvent* e) override {
            if (e->type() != QEvent::User) return QObject::event(e);
            work();
            return true;
        }
    } own;
    ulong clicked = 0;
    bool droppedRan = false, plainRan = false, toComeBefore = false, toComeAfter = true;
    gui::internal::InputCause plainFor{true, 0};
    own.work = [&] {
        toComeBefore = gui::internal::WorkQueuedForUserInput(clicked);
        QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
        toComeAfter = gui::internal::WorkQueuedForUserInput(clicked);
        QMetaObject::invokeMethod(qApp, [&] {
            plainRan = true;
            plainFor = gui::internal::ActingInput();
        }, Qt::QueuedConnection);
    };
    gui::BindGadgetEvent(button, [&] {
        EXPECT_TRUE(gui::HandOn([&] { droppedRan = true; }));
        QCoreApplication::postEvent(&own, new QEvent(QEvent::User), Qt::HighEventPriority);
    }, gui::ET_LEFT_CLICK);
    LeftClick(gui::QtWidgetOfGadget(button), QPoint(20, 13));
    clicked = (ulong)LastMouseStamp();
    ASSERT_TRUE(WaitUntil("the program's own call", [&] { return plainRan; }));
    EXPECT_TRUE(toComeBefore) << "the handed-on call is work of the click still to come";
    EXPECT_FALSE(toComeAfter) << "dropped, it is none";
    EXPECT_FALSE(droppedRan);
    EXPECT_FALSE(plainFor.user) << "the program's own call took the click of the call dropped before it";
    gui::UnbindGadgetEvent(button);
    gui::FreeGadget(button);
}

// Work handed on before Shutdown belongs to a session that ended: it does not run in the next one.
TEST(HandOnTest, WorkHandedOnBeforeShutdownDoesNotRunAfterIt) {
    bool ran = false, behind = false;
    ASSERT_TRUE(gui::HandOn([&] { ran = true; }));
    gui::Shutdown();
    int argc = 0;
    ASSERT_TRUE(gui::Init(argc, nullptr));
    ASSERT_TRUE(gui::HandOn([&] { behind = true; }));
    ASSERT_TRUE(WaitUntil("work handed on after it", [&] { return behind; }));
    EXPECT_FALSE(ran);
}

// A right click's menu event comes from Qt without a time: it takes its press's, and what its
// delivery queues answers that press.
TEST_F(EventsTest, ARightClicksMenuEventTakesTheTimeOfItsPress) {
    const int field = gui::StringGadget(gui::ANY, 10, 10, 200, 22, "");
    Drain();
    struct MenuWatch : QObject {
        bool seen = false;
        ulong stamp = 0;
        gui::internal::InputCause acting;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::ContextMenu || seen) return false;
            seen = true;
            stamp = static_cast<QInputEvent*>(event)->timestamp();
            acting = gui::internal::ActingInput();
            return true;   // no menu of the field's own
        }
    } watch;
    QWidget* widget = gui::QtWidgetOfGadget(field);
    widget->installEventFilter(&watch);
    SendMouse(widget, QPoint(20, 11), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::NoModifier, 700);
    const ulong pressed = (ulong)LastMouseStamp();
    SendMouse(widget, QPoint(20, 11), QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier, 50);
    ASSERT_TRUE(WaitUntil("the right click's menu event", [&] { return watch.seen; }));
    widget->removeEventFilter(&watch);
    EXPECT_EQ(watch.stamp, pressed);
    EXPECT_TRUE(watch.acting.user);
    EXPECT_EQ(watch.acting.time, pressed);
    gui::FreeGadget(field);
}

// A wait with nothing to take ends at its time limit, not at once (a loop that polls with it would
// spin) and not never: one that does not end is woken by an event after the bound, and fails.
TEST_F(EventsTest, WaitReturnsAfterItsTimeoutWithoutEvents) {
    const auto start = std::chrono::steady_clock::now();
    int kind = -1;
    CallWithin("the wait's end at its time limit", [&] { kind = NextEvent(50); }, [] { gui::PostEvent(EV_MINE, -1, 0); });
    EXPECT_EQ(kind, gui::EVENT_NONE);
    // Only a lower bound, which a busy machine cannot break; the window system's clock may be a
    // millisecond off this one.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45)) << "ended before its time limit";
    EXPECT_EQ(gui::WindowEvent(), gui::EVENT_NONE);
}

TEST(ClockTest, DatesFormatAndParse) {
    int64_t d = clk::MakeDate(2026, 12, 12, 13, 5, 9);
    EXPECT_EQ(clk::FormatDate("%dd.%mm.%yyyy", d), "12.12.2026");
    EXPECT_EQ(clk::FormatDate("%yyyy%mm%dd_%hh%ii%ss", d), "20261212_130509");
    EXPECT_EQ(clk::DayOfWeek(d), 6);   // a Saturday
    struct Case { const char* mask; const char* text; int64_t expected; };
    const Case cases[] = {
        {"%dd.%mm.%yyyy", "29.02.2024", clk::MakeDate(2024, 2, 29)},
        {"%dd.%mm.%yyyy", "29.02.2025", -1},
        {"%dd.%mm.%yyyy", "1.2.2025", -1},
        {"%dd.%mm.%yyyy %hh:%ii", "31.12.1999 23:59", clk::MakeDate(1999, 12, 31, 23, 59)},
        {"%yyyy-%mm-%dd", "1969-12-31", -86400},
    };
    for (const Case& c : cases) EXPECT_EQ(clk::ParseDate(c.mask, c.text), c.expected) << c.text;
    EXPECT_EQ(clk::Year(-1), 1969);
    EXPECT_EQ(clk::Hour(-1), 23);
}

TEST(ClockTest, ManualClockMovesOnlyWhenTold) {
    clk::SetManual(500, clk::MakeDate(2026, 1, 1));
    EXPECT_EQ(clk::ElapsedMs(), 500);
    clk::Delay(1500);   // costs no time, moves the clock
    EXPECT_EQ(clk::ElapsedMs(), 2000);
    EXPECT_EQ(clk::Now(), clk::MakeDate(2026, 1, 1, 0, 0, 2));
    clk::SetReal();
    EXPECT_FALSE(clk::IsManual());
}

}  // namespace
