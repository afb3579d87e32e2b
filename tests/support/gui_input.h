// Input for headless window tests, delivered as the window system would deliver it (focus on click,
// mouse grabs, double clicks), and the gadget events it leads to.
#pragma once

#include <QEvent>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <vector>

#include "platform/gui/gui.h"

QWidget* WidgetOf(int gadget);
// The gadget events (of one gadget, or of all with -1) there are now (see TakeEventsThereNow).
std::vector<gui::Event> GadgetEvents(int gadget = -1);
std::vector<int> TypesOf(const std::vector<gui::Event>& events);
// advanceMs moves the input clock: 700 keeps two clicks apart, 10 makes a double click.
void SendMouse(QWidget* w, QPoint p, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons state,
               Qt::KeyboardModifiers mods, int advanceMs);
// The time SendMouse stamped its last event with.
int LastMouseStamp();
void SendKey(QWidget* anyInWindow, QEvent::Type type, int key, const QString& text,
             Qt::KeyboardModifiers mods = Qt::NoModifier);
// The window system's repeat of a key held down (no release between).
void SendKeyRepeat(QWidget* anyInWindow, int key, const QString& text = QString());
// A key as typed: Qt's key, the text it gives and the modifiers held.
struct KeyStroke {
    int key;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
inline const KeyStroke kTabKey{Qt::Key_Tab, "\t"};
inline const KeyStroke kBackTabKey{Qt::Key_Backtab, "", Qt::ShiftModifier};   // Shift+Tab
inline const KeyStroke kSpaceKey{Qt::Key_Space, " "};
inline const KeyStroke kReturnKey{Qt::Key_Return, "\r"};
inline const KeyStroke kEscapeKey{Qt::Key_Escape, "\x1b"};
// Presses and releases each key in turn, as the window system delivers them to the window.
void PressKeys(QWidget* anyInWindow, const std::vector<KeyStroke>& keys);
// A user's left click at the point of the widget, as the window system delivers it.
void LeftClick(QWidget* widget, QPoint inside);
// A user's click into the gadget and what is typed then (End, the text, the Down arrow), delivered
// through the window system to the gadget's window as if it held the keyboard focus: Qt hands them
// on unless a modal window blocks that window.
void ClickAndType(int gadget, const QString& text);
// Types text as the window system delivers keys: to the window that holds the focus (none: the
// test fails).
void TypeIntoFocusWindow(const QString& text);
// Types text into a date gadget as a user does, in place of what it shows, and ends the editing with
// Return; the window need not be the active one.
void TypeIntoDate(int gadget, const QString& text);
