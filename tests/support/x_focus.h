// Where the X server's focus is, for the children that play the program, the user and another program on
// a real X server (with a window manager or none): the user looks at the program's windows from a thread
// of its own (InAnyPass) and at the focus through the X server.
#pragma once

#include <QApplication>
#include <QPoint>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <string>

#include "gui_wait.h"
#include "interface_thread.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"
#include "x_user.h"

// A point on the screen's background, off every window: a key the X server sends where the pointer is
// reaches no program.
inline const QPoint kOffEveryWindow(1200, 60);

// The X window of a top-level widget as it stands, 0 when it has none: Qt makes a pop-up's X window
// anew as it shows it, and the widget's own id names the one made first.
inline xcb_window_t XWindowOfWidget(const QWidget* widget) {
    const QWindow* handle = widget ? widget->windowHandle() : nullptr;
    return handle && handle->handle() ? (xcb_window_t)handle->winId() : 0;
}

// The X window of a window of ours, 0 when it has none.
inline xcb_window_t XWindowOf(int number) {
    xcb_window_t id = 0;
    InAnyPass([&] { id = gui::IsWindow(number) ? XWindowOfWidget(gui::QtWidgetOfWindow(number)) : 0; });
    return id;
}

// The window is active to Qt and has the X server's focus.
inline bool Focused(XUser& user, int number) {
    xcb_window_t id = 0;
    return AskUntil([&] {
               id = gui::IsWindow(number) ? XWindowOfWidget(gui::QtWidgetOfWindow(number)) : 0;
               return id && QApplication::activeWindow() == gui::QtWidgetOfWindow(number);
           }) &&
           WaitUntilPolling("the X server's focus on the window", [&] { return user.Focus() == id; }, 10000);
}

inline QPoint CentreOnScreen(int gadget) {
    QPoint centre;
    InAnyPass([&] {
        QWidget* widget = gui::QtWidgetOfGadget(gadget);
        centre = widget->mapToGlobal(widget->rect().center());
    });
    return centre;
}

// The user brings the window to the front by a click into its gadget, and moves the mouse off every
// window. True when the window then has the focus.
inline bool BackByClick(XUser& user, int window, int gadget) {
    const QPoint at = CentreOnScreen(gadget);
    user.Click(at.x(), at.y());
    user.MoveTo(kOffEveryWindow.x(), kOffEveryWindow.y());
    user.Sync();
    return Focused(user, window);
}

// Everything the program, and then the window manager, were asked to do is done: a focus the program
// handed on late is on the X server when this returns.
inline bool AllDone(OtherClient& other, bool windowManager) {
    const auto sync = [] { return InAnyPass([] { gui::internal::SyncWithWindowSystem(); }); };
    if (!sync()) return false;
    if (windowManager && !other.ThroughWindowManager()) return false;
    return sync() && sync();
}

// The user turns to the other program: a click there, which a window manager answers with the focus;
// with none, that program takes it itself at the X server's time. What failed, or "" once the other
// program has the focus.
inline std::string TurnToOther(XUser& user, OtherClient& other, bool windowManager) {
    // A person turns after the window manager has dealt with what went before (a question that went, a
    // window opened and clicked): metacity focuses a window at the time of a round trip of its own,
    // which makes a click it has not read yet too old for it, and the click is lost.
    if (windowManager && !other.ThroughWindowManager()) return "the window manager did not answer";
    if (windowManager) {
        user.ClickInWindow(other.Window(), 40, 40);
        user.Sync();
    } else if (!other.TakeFocus()) {
        return "the other program got no time from the X server";
    }
    if (!user.AwaitFocusOn(other.Window(), 10000)) return "the other program never got the focus";
    return "";
}
