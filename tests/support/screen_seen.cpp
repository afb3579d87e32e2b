/*
 * Gathers evidence that windows still draw from three places: Qt's widget list, the pixels of the
 * screen and the text of Qt's messages. The functions share no state and can be called in any
 * order. The two searches return what they found as text, ready to be quoted in a failure, while
 * the pixel comparison returns a bool and sets its reason only when it fails.
 */
#include "screen_seen.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

std::string NativeChildWidgets() {
    std::string found;
    for (const QWidget* w : QApplication::allWidgets()) {
        // internalWinId() only reads the handle; winId() would create a native window and so cause
        // the very state looked for.
        if (w->isWindow() || w->internalWinId() == 0) continue;
        if (!found.empty()) found += ", ";
        found += std::string(w->metaObject()->className()) + " " + std::to_string(w->width()) + "x" +
                 std::to_string(w->height()) + " in \"" + w->window()->windowTitle().toStdString() + "\"";
    }
    return found;
}

bool ScreenShowsWindow(QWidget* window, std::string& why) {
    if (!window || !window->isVisible() || !window->screen()) {
        why = "the window is not shown";
        return false;
    }
    // Only the part on the screen: a window manager may have moved the window partly off it.
    const QRect global(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect onScreen = global.intersected(window->screen()->geometry());
    if (onScreen.isEmpty()) {
        why = "the window lies off the screen";
        return false;
    }
    // grab() paints the widgets afresh and takes window coordinates, so the screen part is shifted
    // back: a window 300 wide at x = -50 is compared from its column 50 on, 250 wide.
    const QImage drawn = window->grab(onScreen.translated(-global.topLeft())).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage seen = window->screen()
                            ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    // A failed screen grab gives an empty image. Equal sizes also let one x and y index both
    // pictures below.
    if (seen.size() != drawn.size()) {
        why = "the screen gave no picture of the window's place";
        return false;
    }
    int64_t differ = 0;
    for (int y = 0; y < seen.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < seen.width(); ++x) differ += (a[x] & 0xffffff) != (b[x] & 0xffffff);
    }
    // A caret blinks, and a row under the pointer may light up: a few pixels, never a window's worth.
    const int64_t allowed = std::max<int64_t>(200, (int64_t)seen.width() * seen.height() / 500);
    // 800 x 600 pixels allow 960 to differ; 200 x 100 would give 40, so the floor of 200 holds.
    if (differ <= allowed) return true;
    why = std::to_string(differ) + " of " + std::to_string((int64_t)seen.width() * seen.height()) +
          " pixels on the screen differ from what the window draws";
    return false;
}

std::string GraphicsWarningIn(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        for (const char* mark : {"QQuickWidget cannot be used as a native child", "QOpenGLContext::makeCurrent", "QRhi"})
            if (line.find(mark) != std::string::npos) return line;
    return "";
}
