// The system colours come from the application palette, the one place that knows the desktop's theme.
#include <QGuiApplication>
#include <QPalette>

#include "dategadgets/gadget_common.h"
#include "platform/gui/gui_draw.h"

int64_t DateGadgets_SystemColor(int kind) {
    const QPalette palette = QGuiApplication::palette();
    QPalette::ColorRole role = QPalette::Base;
    switch (kind) {
    case SYSCOLOR_WINDOW: role = QPalette::Base; break;
    case SYSCOLOR_WINDOW_FRAME: role = QPalette::Shadow; break;
    case SYSCOLOR_MENU_HIGHLIGHT: role = QPalette::Highlight; break;
    case SYSCOLOR_WINDOW_TEXT: role = QPalette::Text; break;
    case SYSCOLOR_MENU: role = QPalette::Window; break;
    case SYSCOLOR_ACTIVE_BORDER: role = QPalette::Mid; break;
    default: break;
    }
    const QColor c = palette.color(QPalette::Active, role);
    return gui::RGB(c.red(), c.green(), c.blue());
}
