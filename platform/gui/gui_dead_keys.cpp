// Dead keys: the character that a dead key and the key after it make (´ then e: é) is composed as the
// keys are delivered, in the order typed and for the widget that has the focus then. Qt's own compose
// step works as it reads the window system's events: a key typed ahead of a window was composed for
// the window behind (or not at all, where that takes no text), and its character overtook the keys
// read before it. The compose tables are the system's, read by libxkbcommon as Qt reads them.
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gui/gui_internal.h"

namespace gui::internal {

namespace {

struct ContextFree {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct TableFree {
    void operator()(xkb_compose_table* t) const { xkb_compose_table_unref(t); }
};
struct StateFree {
    void operator()(xkb_compose_state* s) const { xkb_compose_state_unref(s); }
};
std::unique_ptr<xkb_context, ContextFree> gContext;
std::unique_ptr<xkb_compose_table, TableFree> gTable;
std::unique_ptr<xkb_compose_state, StateFree> gState;
bool gTookOver = false;
bool gModuleWasSet = false;
std::string gModuleBefore;   // the user's QT_IM_MODULE, given back once Qt has read ours


// The locale whose compose table applies, as the C library and Qt's own step read it.
std::string ComposeLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "C";
}

}  // namespace

bool TakesText(QObject* focus) {
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

bool TakeOverDeadKeys() {
    const char* module = std::getenv("QT_IM_MODULE");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool onX11 = platform && *platform ? std::string(platform).rfind("xcb", 0) == 0 : !std::getenv("WAYLAND_DISPLAY");
    // An input method the user chose (for other scripts) keeps its keys.
    if (!onX11 || (module && *module && std::string(module) != "compose")) return false;
    gModuleWasSet = module != nullptr;
    gModuleBefore = module ? module : "";
    gTookOver = setenv("QT_IM_MODULE", "none", 1) == 0;
    return gTookOver;
}

void StartDeadKeys() {
    if (!gTookOver) return;
    // The programs the program starts get the user's setting.
    if (gModuleWasSet) setenv("QT_IM_MODULE", gModuleBefore.c_str(), 1);
    else unsetenv("QT_IM_MODULE");
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    gContext.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!gContext) return;
    gTable.reset(xkb_compose_table_new_from_locale(gContext.get(), ComposeLocale().c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS));
    if (gTable) gState.reset(xkb_compose_state_new(gTable.get(), XKB_COMPOSE_STATE_NO_FLAGS));
}

bool ComposeDeadKey(QObject* watched, QEvent* event) {
    if (!gState || event->type() != QEvent::KeyPress || !IsWidgetObject(watched)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt hands a press to the widget that has the focus and, while none takes it, to its parents: it is
    // fed once, where it first arrives.
    auto* receiver = static_cast<QWidget*>(watched);
    QWidget* window = receiver->window();
    if (receiver != (window->focusWidget() ? window->focusWidget() : window)) return false;
    const xkb_keysym_t symbol = key->nativeVirtualKey();
    if (symbol == XKB_KEY_NoSymbol) return false;   // handed on by code
    const QWindow* handle = window->windowHandle();
    QObject* focus = handle ? handle->focusObject() : nullptr;
    if (!focus || !TakesText(focus)) return false;
    bool taken = false;
    xkb_compose_state_feed(gState.get(), symbol);
    switch (xkb_compose_state_get_status(gState.get())) {
    case XKB_COMPOSE_COMPOSING:
        taken = true;
        break;
    case XKB_COMPOSE_COMPOSED: {
        const int size = xkb_compose_state_get_utf8(gState.get(), nullptr, 0);
        QByteArray text(size + 1, '\0');
        xkb_compose_state_get_utf8(gState.get(), text.data(), (size_t)text.size());
        xkb_compose_state_reset(gState.get());
        QInputMethodEvent composed;
        composed.setCommitString(QString::fromUtf8(text.constData(), size));
        QCoreApplication::sendEvent(focus, &composed);
        taken = true;
        break;
    }
    case XKB_COMPOSE_CANCELLED:
        xkb_compose_state_reset(gState.get());
        break;
    case XKB_COMPOSE_NOTHING:
        break;
    }
    if (taken) key->accept();
    return taken;
}

}  // namespace gui::internal
