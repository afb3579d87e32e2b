/*
 * Reads a top-level's native window and that window's transient parent from Qt, by widget or by
 * window number.
 */
#include "window_owner.h"

#include <QWidget>
#include <QWindow>

#include "platform/gui/gui_qt.h"

const QWindow* OwnerToWindowManager(const QWidget* topLevel) {
    // The null checks come first, so WindowTypeNamesOwner is asked only about a widget that has a
    // native window.
    if (!topLevel || !topLevel->windowHandle() || !gui::WindowTypeNamesOwner(topLevel)) return nullptr;
    return topLevel->windowHandle()->transientParent();
}

const QWindow* OwnerToWindowManager(int window) { return OwnerToWindowManager(gui::QtWidgetOfWindow(window)); }

const QWindow* NativeWindowOf(int window) {
    const QWidget* w = gui::QtWidgetOfWindow(window);
    return w ? w->windowHandle() : nullptr;
}
