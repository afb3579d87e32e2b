#include "x_program.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <thread>

#include "gui_wait.h"
#include "interface_thread.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "platform/gui/gui_requester.h"
#include "x_user.h"

void RunProgramWithUser(const std::function<void(int kind)>& onEvent, const std::function<void()>& user) {
    const gui::Responder before = gui::SetResponder(gui::ShowRealRequester);
    std::atomic<bool> userDone{false};
    std::thread userThread([&] {
        user();
        userDone = true;
    });
    while (!userDone) onEvent(gui::WaitWindowEvent(50));
    userThread.join();
    gui::SetResponder(before);
}

QPoint GadgetCentreOnScreen(int gadget) {
    QPoint centre;
    InAnyPass([&] {
        QWidget* widget = gui::QtWidgetOfGadget(gadget);
        centre = widget->mapToGlobal(widget->rect().center());
    });
    return centre;
}

xcb_window_t ActiveQuestion() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && QApplication::activeWindow() == box ? (xcb_window_t)box->internalWinId() : 0;
}

std::string FieldFocusedByUser(XUser& user, OtherClient& clock, bool windowManager, int window, int field) {
    xcb_window_t id = 0;
    InAnyPass([&] { id = (xcb_window_t)gui::QtWidgetOfWindow(window)->internalWinId(); });
    if (!id || !WaitUntilPolling("the window on the screen", [&] { return user.Sees(id, windowManager); }, 10000))
        return "the window is not on the screen";
    if (windowManager && !clock.ThroughWindowManager()) return "the window manager did not answer";
    InAnyPass([&] {
        gui::SetGadgetText(field, "");
        gui::SetActiveGadget(field);
    });
    const QPoint centre = GadgetCentreOnScreen(field);
    user.Click(centre.x(), centre.y());
    user.MoveTo(1200, 60);   // on the screen's background
    user.Sync();
    if (!AskUntil([&] {
            return QApplication::activeWindow() == gui::QtWidgetOfWindow(window) &&
                   QApplication::focusWidget() == gui::QtWidgetOfGadget(field);
        }))
        return "the window's field is not focused after the click, the X server's focus is on window " +
               std::to_string(user.Focus()) + " (the window is " + std::to_string(id) + ")";
    if (!WaitUntilPolling("the X server's focus on the window", [&] { return user.Focus() == id; }, 10000))
        return "the X server's focus is on window " + std::to_string(user.Focus()) + ", not on the window " + std::to_string(id);
    return "";
}

KeyTrail::KeyTrail() { qApp->installEventFilter(this); }

void KeyTrail::Clear() { keys_.clear(); }

std::string KeyTrail::Text() const {
    std::string text;
    for (const auto& key : keys_) text += " " + key.second;
    return text.empty() ? " none" : text;
}

bool KeyTrail::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || static_cast<QWidget*>(watched)->isWindow()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Shift) return false;
    const auto* widget = static_cast<QWidget*>(watched);
    const std::string typed = key->key() == Qt::Key_Return ? "Return" : "'" + key->text().toStdString() + "'";
    const std::string where = widget->window()->windowTitle().toStdString() + "/" + widget->metaObject()->className() + ":" + typed;
    const auto same = std::find_if(keys_.begin(), keys_.end(), [&](const auto& seen) { return seen.first == key->timestamp(); });
    if (same != keys_.end()) {
        same->second = where;
    } else {
        keys_.emplace_back(key->timestamp(), where);
        if (keys_.size() > 30) keys_.erase(keys_.begin());
    }
    return false;
}
