// On a real X server under openbox (the parent test starts Xvfb and openbox and sets DISPLAY and
// QT_QPA_PLATFORM=xcb): keys typed with a German keyboard's dead keys into the dialogs of Qt's own that
// the requesters show arrive there whole and in order, and none in the window behind. A main window
// with a text field, where F2 asks InputRequester and F3 SaveFileRequester; a user thread types through
// XTest as a person does, at once or paced, while the program runs freely, is held ("held": all the
// keys come in one pass) or is busy with its own work between the passes ("busy"). Dead keys in the
// main window's own field compose as before. A key into a dialog opened while another click that may
// open a window waits in the queue acts at once.
// A gtest program: its exit code and output are the parent test's result. ORVANE_DIALOG_ROUNDS (default
// 1) repeats each row; each row's count of rounds without a fault is printed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui_wait.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"
#include "platform/gui/gui_requester.h"
#include "interface_thread.h"
#include "x_user.h"

namespace {

constexpr int WIN_MAIN = 960;
constexpr int GAD_FIELD = 961, GAD_ASK = 962, GAD_OTHER = 963;

std::mutex gMutex;
std::condition_variable gChanged;

// ---------------------------------------------------------------- the interface thread, from the user's

// Holds the interface thread in its next pass (at most 20 s) until the returned object goes: a machine
// so busy that the program gets to none of the input meanwhile.
class HeldProgram {
public:
    HeldProgram() {
        auto state = state_;
        QMetaObject::invokeMethod(qApp, [state] {
            std::unique_lock<std::mutex> lock(gMutex);
            state->held = true;
            gChanged.notify_all();
            gChanged.wait_for(lock, std::chrono::seconds(20), [&] { return state->released; });
        }, Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(gMutex);
        held_ = gChanged.wait_for(lock, std::chrono::seconds(10), [&] { return state_->held; });
    }
    ~HeldProgram() {
        std::lock_guard<std::mutex> lock(gMutex);
        state_->released = true;
        gChanged.notify_all();
    }
    HeldProgram(const HeldProgram&) = delete;
    HeldProgram& operator=(const HeldProgram&) = delete;
    bool Held() const { return held_; }

private:
    struct State {
        bool held = false, released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    bool held_ = false;
};

// ---------------------------------------------------------------- the program

std::string gFolder;            // where the save dialog starts
std::string gAnswer;            // the last requester's answer
int gAnswers = 0, gOtherClicks = 0;
bool gQueueOtherClick = false;  // the other button's click waits in the queue as the question comes
bool gUserDone = false;         // interface thread only, set through InAnyPass
QTimer* gBusyWork = nullptr;    // the program's own work between passes, while it runs

void OnEvent(int kind) {
    if (kind == gui::EVENT_KEY && (gui::EventKey() == gui::VK_F2 || gui::EventKey() == gui::VK_F3)) {
        gAnswer = gui::EventKey() == gui::VK_F2 ? gui::InputRequester("Dateiname", "Name der Datei:", "")
                                                : gui::SaveFileRequester("Speichern unter", gFolder + "/", "Alle Dateien|*.*", 0);
        ++gAnswers;
    } else if (kind == gui::EVENT_GADGET && gui::EventType() == gui::ET_LEFT_CLICK) {
        if (gui::EventGadget() == GAD_ASK) {
            if (gQueueOtherClick) {
                // As the window system's click on it, read in the same pass as this one.
                gui::Event click;
                click.kind = gui::EVENT_GADGET;
                click.window = WIN_MAIN;
                click.gadget = GAD_OTHER;
                click.type = gui::ET_LEFT_CLICK;
                click.userInput = true;
                gui::PostEventFull(click);
                gQueueOtherClick = false;
            }
            gAnswer = gui::InputRequester("Dateiname", "Name der Datei:", "");
            ++gAnswers;
        } else if (gui::EventGadget() == GAD_OTHER) {
            ++gOtherClicks;
        }
    }
}

// ---------------------------------------------------------------- what the user sees

std::string FieldText() { return gui::GetGadgetText(GAD_FIELD); }

bool MainWindowActive() { return QApplication::activeWindow() == gui::QtWidgetOfWindow(WIN_MAIN); }

// Waits until the X server's focus is on the window (at most 10 s): a window manager slow to give it
// the focus (after a dialog went, say) leaves the keys typed meanwhile with no window at all.
bool XFocusOn(XUser& user, xcb_window_t window) {
    return WaitUntilPolling("the X server's focus on the window", [&] { return user.Focus() == window; }, 10000);
}

// The main window is active to Qt and has the X server's focus.
bool MainWindowFocused(XUser& user) {
    xcb_window_t main = 0;
    const bool active = AskUntil([&] {
        main = (xcb_window_t)gui::QtWidgetOfWindow(WIN_MAIN)->winId();
        return MainWindowActive();
    });
    return active && XFocusOn(user, main);
}

// The requester's dialog, when it is up with the focus in its text field.
QLineEdit* DialogField() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || QApplication::activeWindow() != dialog) return nullptr;
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

// The last keys Qt delivered, for a failure's message.
std::vector<std::string> gKeysSeen;

class KeyLog : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched) == QApplication::focusWidget()) {
            std::string entry = std::string(watched->metaObject()->className()) + "@" +
                                static_cast<QWidget*>(watched)->window()->windowTitle().toStdString() + ":";
            if (event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                entry += std::to_string(key->key()) + (key->isAutoRepeat() ? "r" : "") + "'" + key->text().toStdString() + "'";
            } else {
                entry += "im'" + static_cast<QInputMethodEvent*>(event)->commitString().toStdString() + "'";
            }
            gKeysSeen.push_back(entry);
            if (gKeysSeen.size() > 30) gKeysSeen.erase(gKeysSeen.begin());
        }
        return false;
    }
};

// What the user sees, for a failure's message.
std::string Seen() {
    std::string seen = " (nothing seen)";
    InAnyPass([&] {
        const QWidget* active = QApplication::activeWindow();
        const QWidget* modal = QApplication::activeModalWidget();
        const QWidget* focus = QApplication::focusWidget();
        seen = std::string(" (active: ") + (active ? active->windowTitle().toStdString() : "none") +
               ", modal: " + (modal ? modal->windowTitle().toStdString() : "none") +
               ", focus: " + (focus ? focus->metaObject()->className() : "none") +
               ", the type-ahead holds input: " + (gui::internal::TypeAheadHoldsInput() ? "yes" : "no") + ")";
        for (const std::string& key : gKeysSeen) seen += " " + key;
    });
    return seen;
}

// The requester's dialog is up, with the focus in its text field, to Qt and to the X server.
bool DialogFocused(XUser& user) {
    xcb_window_t dialog = 0;
    const bool up = AskUntil([&] {
        QLineEdit* field = DialogField();
        dialog = field ? (xcb_window_t)field->window()->winId() : 0;
        return field != nullptr;
    });
    return up && XFocusOn(user, dialog);
}

QPoint ButtonCentre(int gadget) {
    QWidget* button = gui::QtWidgetOfGadget(gadget);
    return button->mapToGlobal(button->rect().center());
}

// ---------------------------------------------------------------- the rows

int gFailures = 0;

void Fail(const std::string& what) {
    ADD_FAILURE() << what;
    ++gFailures;
}

struct Row {
    const char* name;
    xcb_keysym_t opener;        // F2 or F3
    bool typedWithOpener;       // the text typed at once after the opening key, not once the dialog is up
    std::u32string text;
    bool returnAtOnce;          // Return typed with the text, not once the dialog shows it
    uint32_t paceMs;
    bool busyProgram;           // the program works between its passes while the keys come
    std::string expected;       // the answer; for the save dialog, the name in the folder
};

const std::vector<Row> kRows = {
    {"the save dialog up, \"Café\" and Return at once", XUser::kF3, false, U"Café", true, 0, false, "Café"},
    {"the key that opens the save dialog and \"Résumé\" at once, Return later", XUser::kF3, true, U"Résumé", false, 0, false, "Résumé"},
    {"the input dialog up, \"Café.pdf\" at once, Return later", XUser::kF2, false, U"Café.pdf", false, 0, false, "Café.pdf"},
    {"the save dialog of a busy program, \"Crème\" at 60 ms a key, Return later", XUser::kF3, false, U"Crème", false, 60, true, "Crème"},
};

void RunRow(XUser& user, const Row& row, bool held) {
    const std::string name = std::string(row.name) + (held ? " (held)" : "");
    const std::string expected = row.opener == XUser::kF3 ? gFolder + "/" + row.expected : row.expected;
    int answersBefore = 0;
    if (!MainWindowFocused(user) || !InAnyPass([&] {
            gui::SetGadgetText(GAD_FIELD, "");
            gui::SetActiveGadget(GAD_FIELD);
            answersBefore = gAnswers;
        }))
        return Fail(name + ": the main window is not active");
    std::vector<xcb_keysym_t> keys = XUser::Keystrokes(row.text);
    if (row.returnAtOnce) keys.push_back(XUser::kReturn);
    {
        std::unique_ptr<HeldProgram> hold;
        if (!row.typedWithOpener) {
            user.Tap(row.opener, 2);
            user.Sync();
            if (!DialogFocused(user)) return Fail(name + ": the dialog did not come up" + Seen());
        }
        if (row.busyProgram) InAnyPass([] { gBusyWork->start(); });
        if (held && !(hold = std::make_unique<HeldProgram>())->Held()) return Fail(name + ": the program could not be held");
        if (row.typedWithOpener) user.Tap(row.opener, 2);
        if (!user.TypeKeystrokes(keys, row.paceMs)) return Fail(name + ": a key is missing");
        user.Sync();
    }
    if (!row.returnAtOnce) {
        std::string shown;
        AskUntil([&] {
            QLineEdit* field = DialogField();
            shown = field ? field->text().toStdString() : "";
            return shown == row.expected;
        });
        user.Tap(XUser::kReturn, 2);
        user.Sync();
    }
    std::string answer, behind;
    const bool answered = AskUntil([&] {
        answer = gAnswer;
        behind = FieldText();
        return gAnswers > answersBefore && QApplication::activeModalWidget() == nullptr;
    });
    InAnyPass([&] {
        gBusyWork->stop();
        behind = FieldText();
    });
    if (!answered) {
        Fail(name + ": the dialog was not answered" + Seen());
        InAnyPass([] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
        });
    } else if (answer != expected) {
        Fail(name + ": the answer is \"" + answer + "\", not \"" + expected + "\"");
    }
    if (!behind.empty()) Fail(name + ": the main window's field took \"" + behind + "\"");
}

// Dead keys in the main window's own field: what they make there.
struct FieldRow {
    const char* name;
    std::u32string typed;
    std::string expected;
};

const std::vector<FieldRow> kFieldRows = {
    {"a name with dead keys", U"André Ménard", "André Ménard"},
    {"´ and a space", U"a´ b", "a'b"},
    {"´ and a letter it does not compose with", U"a´xb", "axb"},
    {"´ and Backspace", U"ab´\bc", "ac"},
};

void RunFieldRow(XUser& user, const FieldRow& row) {
    if (!MainWindowFocused(user) || !InAnyPass([] {
            gui::SetGadgetText(GAD_FIELD, "");
            gui::SetActiveGadget(GAD_FIELD);
        }))
        return Fail(std::string(row.name) + ": the main window is not active");
    if (!user.TypeKeystrokes(XUser::Keystrokes(row.typed), 20)) return Fail(std::string(row.name) + ": a key is missing");
    user.Sync();
    std::string shown;
    if (!AskUntil([&] { return (shown = FieldText()) == row.expected; }))
        Fail(std::string(row.name) + ": the field holds \"" + shown + "\", not \"" + row.expected + "\"");
}

// A click on a button that asks, while a click on another button that may open a window waits in the
// program's queue behind it (both read in one pass): the question's dialog is up, where the program
// cannot take that click. The dialog takes the user's keys at once all the same, not only once the
// type-ahead's bound is up: in the first pass after it has the focus. The other click is taken after.
void RunQueuedClickRow(XUser& user) {
    const std::string name = "a dialog opened while another click waits in the queue";
    QPoint ask;
    int answersBefore = 0, clicksBefore = 0;
    if (!MainWindowFocused(user) || !InAnyPass([&] {
            ask = ButtonCentre(GAD_ASK);
            answersBefore = gAnswers;
            clicksBefore = gOtherClicks;
            gQueueOtherClick = true;
        }))
        return Fail(name + ": the main window is not active");
    user.Click(ask.x(), ask.y());
    user.Sync();
    if (!DialogFocused(user)) return Fail(name + ": the dialog did not come up" + Seen());
    bool holds = true;
    InAnyPass([&] { holds = gui::internal::TypeAheadHoldsInput(); });
    if (holds) Fail(name + ": the dialog has the focus, but its passes leave the user's keys with the window system");
    user.TypeKeystrokes(XUser::Keystrokes(U"x\r"));
    user.Sync();
    std::string answer;
    const bool answered = AskUntil([&] {
        answer = gAnswer;
        return gAnswers > answersBefore && gOtherClicks > clicksBefore;
    });
    if (!answered) Fail(name + ": the dialog was not answered or the other click was not taken");
    else if (answer != "x") Fail(name + ": the answer is \"" + answer + "\", not \"x\"");
}

void RunUser() {
    XUser user;
    const char* roundsSet = std::getenv("ORVANE_DIALOG_ROUNDS");
    const int rounds = roundsSet ? std::max(1, std::atoi(roundsSet)) : 1;
    const auto count = [&](const std::string& name, const std::function<void()>& run) {
        int held = 0;
        for (int round = 0; round < rounds; ++round) {
            const int before = gFailures;
            run();
            held += gFailures == before;
        }
        std::printf("%s: %d of %d\n", name.c_str(), held, rounds);
        std::fflush(stdout);
    };
    if (!user.Usable()) {
        Fail("no connection to the X server");
    } else if (!AskUntil(MainWindowActive)) {
        Fail("the main window did not come up");
    } else {
        for (const FieldRow& row : kFieldRows) count(row.name, [&] { RunFieldRow(user, row); });
        for (const bool held : {false, true})
            for (const Row& row : kRows) count(std::string(row.name) + (held ? " (held)" : ""), [&] { RunRow(user, row, held); });
        count("a dialog opened while another click waits in the queue", [&] { RunQueuedClickRow(user); });
    }
    InAnyPass([] { gUserDone = true; });
}

TEST(DialogKeys, DeadKeyLettersStayInTheDialogTheyAreTypedIntoInOrder) {
    {
        // A German keyboard's dead keys, before the program reads the keyboard: the parent's Xvfb
        // started without them, and Qt reads the keyboard again when it changes.
        XUser keyboard;
        ASSERT_TRUE(keyboard.Usable());
        for (const xcb_keysym_t dead : {XUser::kDeadAcute, XUser::kDeadGrave, XUser::kDeadCircumflex, XUser::kDeadDiaeresis})
            ASSERT_TRUE(keyboard.AddKeyFor(dead));
    }
    char folder[] = "/tmp/orvane-dialog-keys-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    gFolder = folder;
    const gui::Responder before = gui::SetResponder(gui::ShowRealRequester);
    gui::OpenWindow(WIN_MAIN, 60, 60, 500, 300, "Hauptfenster", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::StringGadget(GAD_FIELD, 10, 10, 300, 24, "");
    gui::ButtonGadget(GAD_ASK, 10, 60, 200, 26, "Fragen");
    gui::ButtonGadget(GAD_OTHER, 10, 100, 200, 26, "Anderes");
    gui::SetActiveGadget(GAD_FIELD);
    QTimer busy;
    busy.setInterval(10);
    QObject::connect(&busy, &QTimer::timeout, [] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(45);
        while (std::chrono::steady_clock::now() < until) {
        }   // the program's own work: it gets to the keys only between two such pieces
    });
    gBusyWork = &busy;
    KeyLog keyLog;
    qApp->installEventFilter(&keyLog);
    std::thread user(RunUser);
    while (!gUserDone) OnEvent(gui::WaitWindowEvent(50));
    user.join();
    gBusyWork = nullptr;
    gui::CloseWindow(WIN_MAIN);
    gui::SetResponder(before);
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
}

}  // namespace
