#include "window_owner.h"

#include <QWidget>
#include <QWindow>

#include "platform/gui/gui_qt.h"

const QWindow* OwnerToWindowManager(const QWidget* topLevel) {
    if (!topLevel || !topLevel->windowHandle()) return nullptr;
    switch (topLevel->windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Popup:
    case Qt::Tool:
    case Qt::ToolTip:
    case Qt::SplashScreen:
        return topLevel->windowHandle()->transientParent();
    default:
        return nullptr;
    }
}

const QWindow* OwnerToWindowManager(int window) { return OwnerToWindowManager(gui::QtWidgetOfWindow(window)); }

const QWindow* NativeWindowOf(int window) {
    const QWidget* w = gui::QtWidgetOfWindow(window);
    return w ? w->windowHandle() : nullptr;
}
