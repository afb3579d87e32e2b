// What a person sees of the program's windows, for the tests that run on a real X server: whether a
// window's widgets still draw on the screen, and whether a child widget became a native window (which
// then draws over its window, and under a browser view stops the window from drawing at all).
#pragma once

#include <string>

class QWidget;

// The widgets that are no window but have a native window of their own, named with their class and
// place ("" when none). Call on the interface thread.
std::string NativeChildWidgets();

// Whether the screen, read back from the window system, shows inside the window what its widgets
// draw now; why not in `why`. Call on the interface thread, with no other window over it.
bool ScreenShowsWindow(QWidget* window, std::string& why);

// The first line of the text in which Qt's graphics say a surface broke (a browser view made a native
// child window, a context that cannot draw), "" when none: what a window that stopped drawing prints.
std::string GraphicsWarningIn(const std::string& text);
