// The program's side of a child test program on a real X server (see x_user.h), as its user thread
// drives it and looks at it: the program's main loop beside the user, and what a person sees of it.
#pragma once

#include <QObject>
#include <QPoint>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class OtherClient;
class XUser;

// Runs the program's main loop on this, the interface thread, every event it takes to onEvent, with
// the real requesters' dialogs, while user() plays the user on a thread of its own; returns once user()
// has returned.
void RunProgramWithUser(const std::function<void(int kind)>& onEvent, const std::function<void()>& user);

// The centre of the gadget on the screen (asked of the interface thread).
QPoint GadgetCentreOnScreen(int gadget);

// The X window of the program's question (a message box) when it is up and active to Qt, else 0.
// Interface thread.
xcb_window_t ActiveQuestion();

// The window on the screen, active with its field emptied and focused, and its X window focused: the
// user clicked into the field and moved the mouse aside, off every window. A person clicks once the
// window is on the screen and the window manager has dealt with what went before (a question gone):
// metacity, late, gives the focus to a window of its own, and a click before that or keys typed
// meanwhile are lost. What failed, or "".
std::string FieldFocusedByUser(XUser& user, OtherClient& clock, bool windowManager, int window, int field);

// Where the keys went, for a failure's message: the last keys Qt delivered to a widget, with their X
// server time. A key the program holds back comes again later with the same time: where it went last
// is where it went. Lives on the interface thread, watching the application's events.
class KeyTrail : public QObject {
public:
    KeyTrail();
    void Clear();
    std::string Text() const;   // " window/class:'text' ...", " none" when no key came

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::pair<quint64, std::string>> keys_;
};
