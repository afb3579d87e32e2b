/*
 * Turns a test's clicks and keystrokes into window-system events for a widget's top-level window,
 * so that Qt itself picks the receiving widget. The mouse helpers end in SendMouse, which advances
 * one clock shared by the whole process; most key helpers go through SendKey. Both first let a
 * window that is not yet visible be shown, since they need its window handle. GadgetEvents then
 * collects what the input led to.
 */
#include "gui_input.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QWindow>

#include "gui_wait.h"
#include "platform/gui/gui_qt.h"

// The window-system entry points of QtGui that Qt's own test library drives input through.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);
QT_END_NAMESPACE

QWidget* WidgetOf(int gadget) {
    return gui::QtWidgetOfGadget(gadget);
}

// Takes every event out of the queue, so those of other gadgets are gone after a call that asks
// for one gadget.
std::vector<gui::Event> GadgetEvents(int gadget) {
    std::vector<gui::Event> out;
    for (const gui::Event& e : EventsThereNow())
        if (e.kind == gui::EVENT_GADGET && (gadget < 0 || e.gadget == gadget)) out.push_back(e);
    return out;
}

std::vector<int> TypesOf(const std::vector<gui::Event>& events) {
    std::vector<int> types;
    for (const gui::Event& e : events) types.push_back(e.type);
    return types;
}

namespace {
// The user acts on a window once the program has waited and so shown it.
void ShownAsTheProgramWaits(const QWidget* top) {
    if (!top->isVisible()) gui::ProcessPendingInput(0);
}
}  // namespace

namespace {
// Shared by all windows and never reset, so the gap between two clicks depends only on the
// advanceMs values passed.
int gMouseStamp = 100000;
}  // namespace

// p is in w's own coordinates and is mapped to the top-level window, which owns the handle. state
// holds the buttons down after the event: the left button for its press, none for its release.
void SendMouse(QWidget* w, QPoint p, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons state,
               Qt::KeyboardModifiers mods, int advanceMs) {
    QWidget* top = w->window();
    ShownAsTheProgramWaits(top);
    QPoint local = w->mapTo(top, p);
    gMouseStamp += advanceMs;
    qt_handleMouseEvent(top->windowHandle(), local, top->mapToGlobal(local), state, button, type, mods, gMouseStamp);
}

int LastMouseStamp() { return gMouseStamp; }

// The widget only selects the window; within it, Qt gives the key to the widget that has the
// focus.
void SendKey(QWidget* anyInWindow, QEvent::Type type, int key, const QString& text, Qt::KeyboardModifiers mods) {
    ShownAsTheProgramWaits(anyInWindow->window());
    qt_handleKeyEvent(anyInWindow->window()->windowHandle(), type, key, mods, text, false, 1);
}

void SendKeyRepeat(QWidget* anyInWindow, int key, const QString& text) {
    ShownAsTheProgramWaits(anyInWindow->window());
    qt_handleKeyEvent(anyInWindow->window()->windowHandle(), QEvent::KeyPress, key, Qt::NoModifier, text, true, 1);
}

void PressKeys(QWidget* anyInWindow, const std::vector<KeyStroke>& keys) {
    for (const KeyStroke& k : keys) {
        SendKey(anyInWindow, QEvent::KeyPress, k.key, k.text, k.modifiers);
        SendKey(anyInWindow, QEvent::KeyRelease, k.key, k.text, k.modifiers);
    }
}

// With the clock at 100000, the press is stamped 100700 and the release 100750; a second click
// presses at 101450, too late to pair up as a double click.
void LeftClick(QWidget* widget, QPoint inside) {
    SendMouse(widget, inside, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
    SendMouse(widget, inside, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 50);
}

// The click at the centre gives the gadget the focus that the keys after it rely on.
void ClickAndType(int gadget, const QString& text) {
    QWidget* widget = WidgetOf(gadget);
    if (!widget) {
        ADD_FAILURE() << "no gadget " << gadget << " to click into";
        return;
    }
    LeftClick(widget, QPoint(widget->width() / 2, widget->height() / 2));
    auto press = [widget](int key, const QString& typed) {
        SendKey(widget, QEvent::KeyPress, key, typed);
        SendKey(widget, QEvent::KeyRelease, key, typed);
    };
    // End puts the cursor behind the text already there, so the new text is appended wherever the
    // click landed.
    press(Qt::Key_End, QString());
    // Qt's letter key codes are the uppercase characters: 'a' goes out as key 0x41 (Qt::Key_A)
    // with the text "a", so the case survives in the text.
    for (QChar c : text) press(c.toUpper().unicode(), QString(c));
    press(Qt::Key_Down, QString());
}

// The focus window is looked up once, so the whole text goes to that window even if a key moves
// the focus on the way.
void TypeIntoFocusWindow(const QString& text) {
    QWindow* focus = QGuiApplication::focusWindow();
    if (!focus) {
        ADD_FAILURE() << "no window holds the focus to type \"" << text.toStdString() << "\" into";
        return;
    }
    for (QChar c : text) {
        qt_handleKeyEvent(focus, QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c), false, 1);
        qt_handleKeyEvent(focus, QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c), false, 1);
    }
}

// Does nothing, and reports nothing, when the gadget has no widget or no line edit inside it.
void TypeIntoDate(int gadget, const QString& text) {
    QWidget* widget = WidgetOf(gadget);
    QLineEdit* edit = widget ? widget->findChild<QLineEdit*>() : nullptr;
    if (!edit) return;
    gui::SetActiveGadget(gadget);
    // With everything selected, the first character typed replaces the old date.
    edit->selectAll();
    for (QChar c : text) {
        SendKey(widget, QEvent::KeyPress, c.toUpper().unicode(), QString(c));
        SendKey(widget, QEvent::KeyRelease, c.toUpper().unicode(), QString(c));
    }
    SendKey(widget, QEvent::KeyPress, Qt::Key_Return, QString());
    SendKey(widget, QEvent::KeyRelease, Qt::Key_Return, QString());
}
