/*
 * Runs the program's event loop on the calling thread while a second thread plays the user, and
 * gives that thread the means to find, click and check what is on the screen. The user's input
 * goes over an X connection of its own, while Qt's state is read in lambdas handed to the
 * interface thread. Focus checks compare Qt's view with the X server's, since either can lag
 * behind the other. Meanwhile a KeyTrail on the application notes where the keys went.
 */
#include "x_program.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <xcb/xcb.h>

#include "gui_wait.h"
#include "interface_thread.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "platform/gui/gui_requester.h"
#include "x_user.h"

namespace {
// Points at the trail on RunProgramWithUser's stack, and is null outside that call.
KeyTrail* gProgramKeys = nullptr;
}

// The trail is in place before the user thread starts and is withdrawn only after the join, so the
// user never meets a null or dangling one. The responder that was set before comes back at the
// end.
void RunProgramWithUser(const std::function<void(int kind)>& onEvent, const std::function<void()>& user) {
    const gui::Responder before = gui::SetResponder(gui::ShowRealRequester);
    KeyTrail keys;
    gProgramKeys = &keys;
    std::atomic<bool> userDone{false};
    // userDone is set as the thread's last step, so user() must return for the loop to end; the
    // loop looks at it between two waits.
    std::thread userThread([&] {
        user();
        userDone = true;
    });
    while (!userDone) onEvent(gui::WaitWindowEvent(50));
    userThread.join();
    gProgramKeys = nullptr;
    gui::SetResponder(before);
}

void RunProgramWithUserAtTheServer(const std::function<void(int kind)>& onEvent,
                                   const std::function<void(XUser& user, OtherClient& clock)>& user) {
    RunProgramWithUser(onEvent, [&] {
        XUser atTheServer;
        OtherClient clock("", 0, 0, 10, 10);   // never mapped: its property changes read the X server's clock
        if (!atTheServer.Usable() || !clock.Window()) {
            ADD_FAILURE() << "no connection to the X server";
            // Leaves only this lambda: the user thread then ends as usual, and the program's loop
            // with it.
            return;
        }
        user(atTheServer, clock);
    });
}

KeyTrail& ProgramKeys() { return *gProgramKeys; }

// The gadget must exist. A widget of 100 by 20 gives its local point (49, 9), mapped to the
// screen.
QPoint GadgetCentreOnScreen(int gadget) {
    QPoint centre;
    InAnyPass([&] {
        QWidget* widget = gui::QtWidgetOfGadget(gadget);
        centre = widget->mapToGlobal(widget->rect().center());
    });
    return centre;
}

QPoint RowCentreOnScreen(int gadget, int row) {
    QPoint centre;
    InAnyPass([&] {
        auto* view = qobject_cast<QAbstractItemView*>(gui::QtWidgetOfGadget(gadget));
        // visualRect is in the viewport's coordinates, so the viewport maps it, not the view,
        // whose frame or header would shift the point. A gadget that is no item view leaves (0,
        // 0).
        if (view && row < view->model()->rowCount())
            centre = view->viewport()->mapToGlobal(view->visualRect(view->model()->index(row, 0)).center());
    });
    return centre;
}

xcb_window_t XWindowOfWidget(const QWidget* widget) {
    const QWindow* handle = widget ? widget->windowHandle() : nullptr;
    // The platform window is checked first because winId() would create one where none exists.
    return handle && handle->handle() ? (xcb_window_t)handle->winId() : 0;
}

xcb_window_t XWindowOf(int window) {
    xcb_window_t id = 0;
    // The check and the lookup share one pass on the interface thread, so the window cannot go
    // between them.
    InAnyPass([&] { id = gui::IsWindow(window) ? XWindowOfWidget(gui::QtWidgetOfWindow(window)) : 0; });
    return id;
}

// The id is read anew at each ask, and the one seen with the window active is what the server's
// focus must match. It is not 0 by then, so a Focus() that got no reply (0) cannot pass for it.
bool WindowFocused(XUser& user, int window) {
    xcb_window_t id = 0;
    return AskUntil([&] {
               id = gui::IsWindow(window) ? XWindowOfWidget(gui::QtWidgetOfWindow(window)) : 0;
               return id && QApplication::activeWindow() == gui::QtWidgetOfWindow(window);
           }) &&
           WaitUntilPolling("the X server's focus on the window", [&] { return user.Focus() == id; }, 10000);
}

// What the program asked of the X server on Qt's connection is done once the server answers a request
// behind it.
void ProgramSyncedWithTheServer() {
    // Null when Qt does not run on X11; there is nothing to wait for then.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    xcb_flush(connection);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The first sync puts the program's requests on the server before the window manager is probed;
// otherwise it could answer the probe without having seen them. The later syncs cover what the
// program sends after that.
bool ProgramAndWindowManagerDone(OtherClient& other, bool windowManager) {
    const auto sync = [] { return InAnyPass(ProgramSyncedWithTheServer); };
    if (!sync()) return false;
    if (windowManager && !other.ThroughWindowManager()) return false;
    return sync() && sync();
}

std::string TurnToOtherProgram(XUser& user, OtherClient& other, bool windowManager) {
    // A person turns after the window manager has dealt with what went before (a question that went, a
    // window opened and clicked): metacity focuses a window at the time of a round trip of its own,
    // which makes a click it has not read yet too old for it, and the click is lost.
    if (windowManager && !other.ThroughWindowManager()) return "the window manager did not answer";
    if (windowManager) {
        // The point is in the window's own coordinates: with its corner at (100, 200) the click
        // lands at (140, 240). A window that is gone gets no click, which shows below as focus
        // that never came.
        user.ClickInWindow(other.Window(), 40, 40);
        user.Sync();
    } else if (!other.TakeFocus()) {
        return "the other program got no time from the X server";
    }
    if (!user.AwaitFocusOn(other.Window(), 10000)) return "the other program never got the focus";
    return "";
}

// A modal widget that is no message box gives 0. internalWinId(), unlike winId(), makes no native
// window.
xcb_window_t ActiveQuestion() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && QApplication::activeWindow() == box ? (xcb_window_t)box->internalWinId() : 0;
}

// Both results come from the same ask. When the wait runs out, the last ask has left wasAnswered
// false and the id 0, so its own result is not needed.
xcb_window_t QuestionUpOrAnswered(const std::function<bool()>& answered, bool& wasAnswered) {
    xcb_window_t id = 0;
    AskUntil([&] {
        wasAnswered = answered();
        id = ActiveQuestion();
        return wasAnswered || id != 0;
    });
    return id;
}

std::string FieldFocusedByUser(XUser& user, OtherClient& clock, bool windowManager, int window, int field) {
    xcb_window_t id = 0;
    InAnyPass([&] { id = (xcb_window_t)gui::QtWidgetOfWindow(window)->internalWinId(); });
    if (!id || !WaitUntilPolling("the window on the screen", [&] { return user.Sees(id, windowManager); }, 10000))
        return "the window is not on the screen";
    if (windowManager && !clock.ThroughWindowManager()) return "the window manager did not answer";
    // The field is emptied, and the focus put elsewhere in the window: only the click puts it there.
    bool emptied = false;
    if (!InAnyPass([&] {
            gui::SetGadgetText(field, "");
            QWidget* top = gui::QtWidgetOfWindow(window);
            // With the focus left on the field, the check after the click would pass even if the
            // click had been lost.
            if (QApplication::focusWidget() == gui::QtWidgetOfGadget(field) && top) top->setFocus(Qt::OtherFocusReason);
            emptied = gui::GetGadgetText(field).empty();
        }) ||
        !emptied)
        return "the field could not be emptied before the click";
    // Measured only now, since a window manager may move the window as it takes it on.
    const QPoint centre = GadgetCentreOnScreen(field);
    user.Click(centre.x(), centre.y());
    user.MoveTo(1200, 60);   // on the screen's background
    user.Sync();
    std::string qtActive;
    // qtActive is refreshed at each ask, so the message names the window active at the last one.
    if (!AskUntil([&] {
            const QWidget* active = QApplication::activeWindow();
            qtActive = active ? "\"" + active->windowTitle().toStdString() + "\"" : std::string("none");
            return active == gui::QtWidgetOfWindow(window) && QApplication::focusWidget() == gui::QtWidgetOfGadget(field);
        }))
        return "the window's field is not focused after the click, the X server's focus is on window " +
               std::to_string(user.Focus()) + " (the window is " + std::to_string(id) + "), Qt's active window is " + qtActive;
    if (!WaitUntilPolling("the X server's focus on the window", [&] { return user.Focus() == id; }, 10000))
        return "the X server's focus is on window " + std::to_string(user.Focus()) + ", not on the window " + std::to_string(id);
    return "";
}

KeyTrail::KeyTrail() { qApp->installEventFilter(this); }

void KeyTrail::Clear() { keys_.clear(); }

// Walks back from the newest key and puts each press in front, so the last 30 presses read oldest
// first; releases take none of the 30 places.
std::string KeyTrail::Text() const {
    std::string text;
    int shown = 0;
    for (auto key = keys_.rbegin(); key != keys_.rend() && shown < 30; ++key)
        if (!key->release) {
            text = " " + key->where + text;
            ++shown;
        }
    return text.empty() ? " none" : text;
}

// The signed 32-bit difference carries the comparison over the clock's wrap: from 0xfffffff0 to
// 0x10 is 32 ms, so that key counts. Keys already dropped from the trail do not.
int KeyTrail::CountFrom(xcb_timestamp_t from, int key, bool release) const {
    return (int)std::count_if(keys_.begin(), keys_.end(), [&](const Key& seen) {
        return seen.release == release && (key == 0 || seen.key == key) && ServerMsBetween(from, (xcb_timestamp_t)seen.time) >= 0;
    });
}

// An application filter sees the same key once for each object it is delivered to, so deliveries
// with equal time, key and direction share one entry. An 'a' that reaches the native window first
// is noted as "no widget:'a'", then renamed when a line edit gets it. Returning false lets the
// event go on.
bool KeyTrail::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Shift) return false;
    const bool release = event->type() == QEvent::KeyRelease;
    const std::string typed = key->key() == Qt::Key_Return ? "Return" : "'" + key->text().toStdString() + "'";
    auto same = std::find_if(keys_.begin(), keys_.end(), [&](const Key& seen) {
        return seen.time == key->timestamp() && seen.key == key->key() && seen.release == release;
    });
    if (same == keys_.end()) {
        // The oldest entry makes room, so the trail holds at most 400.
        if (keys_.size() >= 400) keys_.erase(keys_.begin());
        keys_.push_back({key->timestamp(), key->key(), release, "no widget:" + typed});
        // push_back may have moved the entries, so the iterator is taken again.
        same = keys_.end() - 1;
    }
    // A key passed up to the top-level keeps the name of the last widget inside it.
    if (watched->isWidgetType() && !static_cast<QWidget*>(watched)->isWindow()) {
        const auto* widget = static_cast<QWidget*>(watched);
        same->where = widget->window()->windowTitle().toStdString() + "/" + widget->metaObject()->className() + ":" + typed;
    }
    return false;
}

// With tries at 5 it makes at most 20 attempts and stops at the fifth that counts. Outcomes held,
// provedNothing, failed give "1 of 2", with cleanUp run after the last two.
void MakeTries(const std::string& name, const std::string& windowManager, int tries, const std::function<TryOutcome()>& tryOnce,
               const std::function<void()>& cleanUp) {
    int held = 0, counted = 0;
    for (int attempt = 0; attempt < tries * 4 && counted < tries; ++attempt) {
        const TryOutcome outcome = tryOnce();
        counted += outcome != TryOutcome::provedNothing;
        held += outcome == TryOutcome::held;
        if (outcome != TryOutcome::held) cleanUp();
    }
    std::printf("%s (%s): %d of %d\n", name.c_str(), windowManager.c_str(), held, counted);
    std::fflush(stdout);
    // The machine never let the input come as the case needs it: the case says nothing of the program.
    if (counted == 0) GTEST_SKIP() << name << " (" << windowManager << "): in no try did the input come as the case needs it";
}
