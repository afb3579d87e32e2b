// Windows made for the browser engine from the start. The engine's view draws through Qt's graphics
// interface: when its first page loads, it puts a QQuickWidget into the view, and Qt compares the
// surface that the window's widgets now ask for (OpenGL) with the one its native window was made
// with (raster); when they differ, QWidget::setParent destroys the window's native window and makes
// another (a new X window: a flicker under a window manager, and whatever held the old one loses it).
// A window asks for that surface when such a widget is inside it as its native window is made, so a
// hidden, empty QQuickWidget stands in for the engine's from then on. It asks what the engine's will
// ask: where Qt Quick draws in software (no OpenGL, as on the offscreen platform) it asks for nothing.
#include <QQuickWidget>
#include <QWidget>

#include <string>

#include "platform/gui/gui_internal.h"

namespace gui::internal {

namespace {
const char* const kStandIn = "orvane_web_surface";
}

void PrepareWindowForWebEngine(QWidget* widget, const char* operation) {
    QWidget* window = widget->window();
    if (window->findChild<QQuickWidget*>(kStandIn, Qt::FindDirectChildrenOnly)) return;
    if (window->testAttribute(Qt::WA_WState_Created)) {
        ReportMisuse(operation, "window " + std::to_string(WindowNumberOf(window)) +
                                    " was shown before it was made for the web engine (WF_WEB_VIEW): the engine's "
                                    "first drawing will make its native window anew");
        return;
    }
    auto* standIn = new QQuickWidget(window);
    standIn->setObjectName(kStandIn);
    standIn->setFocusPolicy(Qt::NoFocus);
    standIn->setGeometry(0, 0, 0, 0);
    standIn->hide();   // explicitly: it never shows with its window
}

}  // namespace gui::internal
