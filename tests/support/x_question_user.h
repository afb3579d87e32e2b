// The user at a real X server (x_user.h) before and at a question the program asks on its own: clicks
// into a field of the program's window once it is on the screen, and sees the question come, for the
// children that time keys around such a question on the X server's clock.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPoint>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "gui_wait.h"
#include "interface_thread.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_qt.h"
#include "x_user.h"

// Milliseconds of the X server's clock from one reading to a later one.
inline int64_t ServerMsBetween(xcb_timestamp_t from, xcb_timestamp_t to) { return (int32_t)(to - from); }

// The window is on the screen, as the user sees it on the connection look: it and all around it
// mapped, in a frame when a window manager runs (which takes on the program's window late, as it
// starts with the program).
inline bool OnScreen(xcb_connection_t* look, xcb_window_t window, bool framed) {
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(look, xcb_get_window_attributes(look, window), nullptr), &std::free);
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(look, xcb_query_tree(look, window), nullptr), &std::free);
    return attributes && tree && attributes->map_state == XCB_MAP_STATE_VIEWABLE && (!framed || tree->parent != tree->root);
}

// The window active with the field focused, and its X window focused: the user clicked into the field
// and moved the mouse aside, off every window (to aside). setUp runs on the interface thread right
// before the click (the field's text, say). A person clicks once the window is on the screen and the
// window manager has dealt with what went before (a question gone): metacity, late, gives the focus
// to a window of its own, and a click before that or keys typed meanwhile are lost. What failed, or "".
inline std::string ClickIntoField(XUser& user, OtherClient& clock, xcb_connection_t* look, bool windowManager, int window,
                                  int field, const std::function<void()>& setUp, QPoint aside) {
    xcb_window_t id = 0;
    InAnyPass([&] { id = (xcb_window_t)gui::QtWidgetOfWindow(window)->internalWinId(); });
    if (!id || !WaitUntilPolling("the window on the screen", [&] { return OnScreen(look, id, windowManager); }, 10000))
        return "the window is not on the screen";
    if (windowManager && !clock.ThroughWindowManager()) return "the window manager did not answer";
    QPoint centre;
    InAnyPass([&] {
        setUp();
        gui::SetActiveGadget(field);
        QWidget* widget = gui::QtWidgetOfGadget(field);
        centre = widget->mapToGlobal(widget->rect().center());
    });
    user.Click(centre.x(), centre.y());
    user.MoveTo(aside.x(), aside.y());
    user.Sync();
    if (!AskUntil([&] {
            return QApplication::activeWindow() == gui::QtWidgetOfWindow(window) &&
                   QApplication::focusWidget() == gui::QtWidgetOfGadget(field);
        }))
        return "the field is not focused after the click, the X server's focus is on window " + std::to_string(user.Focus()) +
               " (the field's window is " + std::to_string(id) + ")";
    if (!WaitUntilPolling("the X server's focus on the window", [&] { return user.Focus() == id; }, 10000))
        return "the X server's focus is on window " + std::to_string(user.Focus()) + ", not on the field's window " + std::to_string(id);
    return "";
}

// The question's box up and active to Qt, or answered already (answered(), asked on the interface
// thread: then it never reached the user); the X window of the box, 0 when neither came.
inline xcb_window_t QuestionUpOrAnswered(const std::function<bool()>& answered, bool& wasAnswered) {
    xcb_window_t id = 0;
    AskUntil([&] {
        wasAnswered = answered();
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        id = box && QApplication::activeWindow() == box ? (xcb_window_t)box->internalWinId() : 0;
        return wasAnswered || id != 0;
    });
    return id;
}

// A try of a case proves something only when its input came as the case needs it, read on the X
// server's clock; on a busy machine it may not.
enum class TryOutcome { held, failed, provedNothing };

// Makes tries of the case until `tries` of them proved something (at most four times as many), and
// prints "name (windowManager): k of n" (see RunChildUnderWindowManager). cleanUp runs after each try
// that did not hold. Fails the test when none proved anything.
inline void MakeTries(const std::string& name, const std::string& windowManager, int tries,
                      const std::function<TryOutcome()>& tryOnce, const std::function<void()>& cleanUp) {
    int held = 0, counted = 0;
    for (int attempt = 0; attempt < tries * 4 && counted < tries; ++attempt) {
        const TryOutcome outcome = tryOnce();
        counted += outcome != TryOutcome::provedNothing;
        held += outcome == TryOutcome::held;
        if (outcome != TryOutcome::held) cleanUp();
    }
    if (counted == 0) ADD_FAILURE() << name << ": in no try did the input come as the case needs it";
    std::printf("%s (%s): %d of %d\n", name.c_str(), windowManager.c_str(), held, counted);
    std::fflush(stdout);
}
