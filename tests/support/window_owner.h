// What the window manager learns of a window's owner, read from Qt as a headless test sees it.
#pragma once

class QWidget;
class QWindow;

// The owner that the window manager is told of: the transient parent of the top-level's native
// window when its type is one whose owner the window manager learns (a dialog, a tool window, a
// pop-up; under X11 its WM_TRANSIENT_FOR), nullptr when none is told (a normal window, whatever
// its transient parent in Qt, or no native window yet).
const QWindow* OwnerToWindowManager(const QWidget* topLevel);
const QWindow* OwnerToWindowManager(int window);
// The native window of one of our windows, nullptr when it has none (yet).
const QWindow* NativeWindowOf(int window);
