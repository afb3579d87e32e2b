#include "modal_guard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"

namespace {

using Clock = std::chrono::steady_clock;

int gExpectedBoxes = 0;
MessageBoxInFront gMessageBoxSource = nullptr;
int gReportedBox = -1;   // the message box window already reported
QTimer* gWatchTimer = nullptr;

std::string KindName(int kind) {
    switch (kind) {
    case gui::REQ_MESSAGE: return "message requester";
    case gui::REQ_INPUT: return "input requester";
    case gui::REQ_OPEN_FILE: return "open-file requester";
    case gui::REQ_SAVE_FILE: return "save-file requester";
    case gui::REQ_PATH: return "folder requester";
    case gui::REQ_COLOR: return "colour requester";
    default: return "requester";
    }
}

gui::RequesterAnswer Refuse(const gui::RequesterCall& call) {
    ADD_FAILURE() << "Unexpected " << KindName(call.kind) << ": \"" << call.title << "\" / \"" << call.text
                  << "\"";
    gui::RequesterAnswer answer;
    answer.button = call.kind == gui::REQ_MESSAGE ? gui::MessageCloseResult(call.flags) : gui::ID_CANCEL;
    return answer;
}

// The texts a window shows in its own widgets, for naming it.
std::string TextsOf(QWidget* top) {
    std::string texts;
    auto add = [&](const QString& text) {
        if (text.isEmpty()) return;
        if (!texts.empty()) texts += " | ";
        texts += text.toStdString();
    };
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(w)) add(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
        else if (auto* edit = qobject_cast<QLineEdit*>(w)) add(edit->text());
    }
    return texts;
}

// The innermost modal window as last seen; the same window opened again is another one.
struct Watch {
    int depth = 0;
    int window = -1;
    QPointer<QWidget> widget;
    Clock::time_point since = Clock::now();
    bool closing = false;
};

Watch gWatch;

// Each test starts its watch afresh.
class WatchReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { gWatch = Watch{}; }
};

void CheckMessageBox() {
    if (!gMessageBoxSource || gExpectedBoxes > 0) return;
    std::string title, text;
    const int box = gMessageBoxSource(title, text);
    if (box >= 0 && box != gReportedBox) {
        ADD_FAILURE() << "Unexpected message box: \"" << title << "\" / \"" << text << "\"";
        gReportedBox = box;
    }
    // A close posted before the box's own loop ran is dropped: it is posted again while the box stays.
    if (box >= 0 && !gui::IsEventQueued(gui::EVENT_CLOSE_WINDOW, box)) gui::PostEvent(gui::EVENT_CLOSE_WINDOW, box, 0);
}

// Looks at the message box the moment a window is shown, before any step of the test can act in it:
// a box the test did not declare fails every run, not only the runs where a step comes late.
class ShowWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The type first, then the receiver only by its address: the web engine's own objects carry no
        // type information.
        if (event->type() != QEvent::Show) return false;
        const QWidgetList windows = QApplication::topLevelWidgets();
        if (std::any_of(windows.begin(), windows.end(), [watched](const QWidget* w) { return w == watched; })) CheckMessageBox();
        return false;
    }
};

ShowWatch* gShowWatch = nullptr;

void Check(Watch& watch) {
    CheckMessageBox();

    // The window in front that waits for the user: a dialog of Qt's own, or the innermost modal loop's.
    const int depth = gui::ModalLoopDepth();
    const int window = depth > 0 ? gui::GetActiveWindow() : -1;
    QWidget* widget = QApplication::activeModalWidget();
    if (!widget && window >= 0) widget = gui::QtWidgetOfWindow(window);
    if (!widget || depth != watch.depth || window != watch.window || widget != watch.widget.data()) {
        watch = Watch{depth, window, widget, Clock::now(), false};
        return;
    }
    const auto stayed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - watch.since).count();
    if (!watch.closing && stayed >= kModalStallMs) {
        ADD_FAILURE() << "A modal window stayed in front for " << kModalStallMs / 1000 << " s with nobody acting: \""
                      << widget->windowTitle().toStdString() << "\" / \"" << TextsOf(widget) << "\"";
        watch.closing = true;
        if (widget == QApplication::activeModalWidget()) widget->close();
        else gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window, 0);
    } else if (watch.closing && stayed >= kModalStallMs + 5000 && window >= 0 && gui::IsWindow(window)) {
        // It would not close by its close box: take it away, which ends its loop.
        gui::CloseWindow(window);
    }
}

}  // namespace

void SetMessageBoxSource(MessageBoxInFront source) { gMessageBoxSource = source; }

void TestActed() { gWatch.since = Clock::now(); }

void InstallModalGuard() {
    gui::SetResponder(Refuse);
    gui::SetOwnerCheck([](const std::string& fault) {
        ADD_FAILURE() << "A window that blocks others would not stand in front of them: " << fault;
    });
    testing::UnitTest::GetInstance()->listeners().Append(new WatchReset);
    // The timer only paces the look at the state: which window is in front, since when nobody acted.
    gWatchTimer = new QTimer();
    gWatchTimer->setInterval(50);
    QObject::connect(gWatchTimer, &QTimer::timeout, [] { Check(gWatch); });
    gWatchTimer->start();
    gShowWatch = new ShowWatch();
    QCoreApplication::instance()->installEventFilter(gShowWatch);
}

void RemoveModalGuard() {
    gui::SetOwnerCheck({});
    delete gShowWatch;   // its destruction removes the filter
    gShowWatch = nullptr;
    delete gWatchTimer;
    gWatchTimer = nullptr;
    gui::SetResponder({});
}

ExpectMessageBoxes::ExpectMessageBoxes() { ++gExpectedBoxes; }
ExpectMessageBoxes::~ExpectMessageBoxes() { --gExpectedBoxes; }
