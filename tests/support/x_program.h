// The program's side of a child test program on a real X server (see x_user.h), as its user thread
// drives it and looks at it: the program's main loop beside the user, and what a person sees of it.
#pragma once

#include <QObject>
#include <QPoint>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <functional>
#include <string>
#include <vector>

class OtherClient;
class QWidget;
class XUser;

class KeyTrail;

// Runs the program's main loop on this, the interface thread, every event it takes to onEvent, with
// the real requesters' dialogs, while user() plays the user on a thread of its own; returns once user()
// has returned. Meanwhile ProgramKeys() trails the keys the program reads.
void RunProgramWithUser(const std::function<void(int kind)>& onEvent, const std::function<void()>& user);

// As RunProgramWithUser, the user at the X server's keyboard and mouse with a client that reads its clock
// (never mapped); fails the test when either cannot connect.
void RunProgramWithUserAtTheServer(const std::function<void(int kind)>& onEvent,
                                   const std::function<void(XUser& user, OtherClient& clock)>& user);

// The keys the program read while RunProgramWithUser runs. Interface thread.
KeyTrail& ProgramKeys();

// The centre of the gadget on the screen (asked of the interface thread).
QPoint GadgetCentreOnScreen(int gadget);
// The centre of a row (its first column) of a list gadget on the screen; (0, 0) when it has no such row.
QPoint RowCentreOnScreen(int gadget, int row);

// The X window of a top-level widget as it stands, 0 when it has none: Qt makes a pop-up's X window
// anew as it shows it, and the widget's own id names the one made first. Interface thread.
xcb_window_t XWindowOfWidget(const QWidget* widget);
// The X window of a window of ours, 0 when it has none (asked of the interface thread).
xcb_window_t XWindowOf(int window);
// The window is active to Qt and has the X server's focus, within 10 s for each.
bool WindowFocused(XUser& user, int window);

// What the program asked of the X server on Qt's connection is done. On the interface thread; it reads
// no event.
void ProgramSyncedWithTheServer();

// Everything the program, and then the window manager, were asked to do is done: a focus the program
// handed on late is on the X server when this returns. False when one of them did not answer.
bool ProgramAndWindowManagerDone(OtherClient& other, bool windowManager);

// The user turns to the other program: a click there, which a window manager answers with the focus;
// with none, that program takes it itself at the X server's time. What failed, or "" once the other
// program has the focus.
std::string TurnToOtherProgram(XUser& user, OtherClient& other, bool windowManager);

// The X window of the program's question (a message box) when it is up and active to Qt, else 0.
// Interface thread.
xcb_window_t ActiveQuestion();

// The program's question up and active to Qt, or answered already (answered(), asked on the interface
// thread: then it never reached the user); the X window of the question, 0 when neither came.
xcb_window_t QuestionUpOrAnswered(const std::function<bool()>& answered, bool& wasAnswered);

// The window on the screen, active with its field emptied and focused, and its X window focused: the
// user clicked into the field and moved the mouse aside, off every window. A person clicks once the
// window is on the screen and the window manager has dealt with what went before (a question gone):
// metacity, late, gives the focus to a window of its own, and a click before that or keys typed
// meanwhile are lost. What failed, or "".
std::string FieldFocusedByUser(XUser& user, OtherClient& clock, bool windowManager, int window, int field);

// The keys Qt delivered, every press and release once, with its X server time and the widget it reached
// last: the user waits until the program has read its keys, and a failure's message says where they
// went. A key the program holds back comes again later with the same time: where it went last is where
// it went. Lives on the interface thread, watching the application's events.
class KeyTrail : public QObject {
public:
    KeyTrail();
    void Clear();
    std::string Text() const;   // the last presses: " window/class:'text' ...", " none" when no key came
    // The presses (or releases) of the key (Qt::Key_*; 0: any) read with an X server time at or after from.
    int CountFrom(xcb_timestamp_t from, int key, bool release) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        quint64 time = 0;
        int key = 0;
        bool release = false;
        std::string where;   // "window/class:text", or "no widget:text"
    };
    std::vector<Key> keys_;
};

// A try of a case proves something only when its input came as the case needs it, read on the X
// server's clock; on a busy machine it may not.
enum class TryOutcome { held, failed, provedNothing };

// Makes tries of the case until `tries` of them proved something (at most four times as many), and
// prints "name (windowManager): k of n" (see RunChildUnderWindowManager). cleanUp runs after each try
// that did not hold. Fails the test when none proved anything.
void MakeTries(const std::string& name, const std::string& windowManager, int tries, const std::function<TryOutcome()>& tryOnce,
               const std::function<void()>& cleanUp);
