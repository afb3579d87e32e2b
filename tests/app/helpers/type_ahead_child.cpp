// On a real X server under openbox (the parent test starts Xvfb and openbox, sets DISPLAY and
// QT_QPA_PLATFORM=xcb and names the window manager's process in ORVANE_WM_PID): the started program with
// its address page, driven by a user thread through XTest as a person types. Each case gives the input
// that opens a window (F5, a double click on the list's empty space or on a row) and at once the keys
// for that window, in two ways the program can be late: "busy", the program held from before the input
// until every key is with the X server (all of it comes in one pass), and "unmapped", the window
// manager held from the input until the keys are typed (the window is shown but has no focus yet, so
// the X server sends the keys to the window behind). Every key must arrive in the new window, in order,
// and none in the main window behind it. Then, on the held program: keys typed after the input that
// opens a question or a menu answer that (Escape with work, F9, the menu key), the keys typed right
// after a question's letter go where the answer leads (also at 30 ms a key), a subject with dead-key
// letters typed after F4 shows while the compose window's editor loads (its page here never ends
// loading) and the close box ends that load, and a button held on the title bar holds no key back.
// argv[1]: the program's runnable tree, its current directory.
// Exit code 0 when every case held; what failed goes to standard error.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>
#include <QModelIndex>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "addresses/type_ahead.h"
#include "app/app_operations.h"
#include "app/entry.h"
#include "app/globals.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/page_switching.h"
#include "app/startup.h"
#include "core/db.h"
#include "core/settings.h"
#include "core/numbers/gadgets_address_window.h"
#include "core/numbers/gadgets_app.h"
#include "core/numbers/gadgets_mail_compose.h"
#include "core/numbers/gadgets_task_window.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "mail/compose.h"
#include "mail/mail.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "widgets/block_toolbar.h"
#include "interface_thread.h"
#include "screen_seen.h"
#include "x_user.h"

namespace {

int gFailures = 0;

void Fail(const std::string& what) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++gFailures;
}

// ---------------------------------------------------------------- the interface thread, asked from the user's

constexpr int EVENT_PROBE = gui::EVENT_FIRST_CUSTOM + 901;
constexpr int EVENT_HOLD = gui::EVENT_FIRST_CUSTOM + 902;

std::mutex gMutex;
std::condition_variable gChanged;
std::function<void()> gProbeWork;
bool gProbeDone = false;
bool gHeld = false, gReleased = false;

// Runs work on the interface thread, between two of its events; false when it was not run within 10 s.
bool OnInterfaceThread(const std::function<void()>& work) {
    std::unique_lock<std::mutex> lock(gMutex);
    gProbeWork = work;
    gProbeDone = false;
    lock.unlock();
    gui::PostEvent(EVENT_PROBE, -1, 0);
    lock.lock();
    return gChanged.wait_for(lock, std::chrono::seconds(10), [] { return gProbeDone; });
}

void RunProbe() {
    std::function<void()> work;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        work = gProbeWork;
    }
    if (work) work();
    std::lock_guard<std::mutex> lock(gMutex);
    gProbeDone = true;
    gChanged.notify_all();
}

// Holds the interface thread (at most 20 s) until ReleaseProgram: a machine so busy that the program
// gets to none of the input meanwhile.
void HoldHere() {
    std::unique_lock<std::mutex> lock(gMutex);
    gHeld = true;
    gChanged.notify_all();
    gChanged.wait_for(lock, std::chrono::seconds(20), [] { return gReleased; });
}

bool HoldProgram() {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gHeld = gReleased = false;
    }
    gui::PostEvent(EVENT_HOLD, -1, 0);
    std::unique_lock<std::mutex> lock(gMutex);
    return gChanged.wait_for(lock, std::chrono::seconds(10), [] { return gHeld; });
}

void ReleaseProgram() {
    std::lock_guard<std::mutex> lock(gMutex);
    gReleased = true;
    gChanged.notify_all();
}

// Asks the interface thread until the state holds, at most 10 s: between two of its events, or (ask
// InAnyPass) in any pass.
bool WaitForState(const std::function<bool()>& state, bool (*ask)(const std::function<void()>&) = OnInterfaceThread) {
    return AskUntil(state, ask);
}

bool WaitInAnyPass(const std::function<bool()>& state) { return WaitForState(state, InAnyPass); }

// ---------------------------------------------------------------- what the program did

int gSearchOpened = 0, gAddressesOpened = 0, gReloads = 0;
int64_t gLastEdited = -1;    // the address the last address window opened with (0: a new one)
bool gRealQuestions = false;   // the questions of the cases of questions are the real ones
bool gRealDropQuestion = false;   // and the compose window's "Änderungen verwerfen?" too
int (*gReloadAllData)() = nullptr;
int gSelectionAtOpen = -2;   // the address list's selected row as the window opened for the keys
std::string gTyped;          // what the new window's focused field held when the check looked
int (*gOpenSearchWindow)() = nullptr;
int (*gEditAdresse)(int64_t) = nullptr;

std::string FocusedText() {
    const int gadget = gui::GetActiveGadget();
    return gadget >= 0 ? gui::GetGadgetText(gadget) : "";
}

// The list's row whose text holds name, -1 when none.
int RowOf(QAbstractItemView* view, const QString& name) {
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(row, column).data().toString().contains(name)) return row;
    return -1;
}

QAbstractItemView* AddressList() { return qobject_cast<QAbstractItemView*>(gui::QtWidgetOfGadget(GAD_ADRESSE_LIST)); }

// Where on the screen the user double-clicks: the row of name, or the empty space below the rows.
bool PointOnList(const QString& name, int& x, int& y) {
    QAbstractItemView* view = AddressList();
    if (!view) return false;
    QPoint at;
    if (name.isEmpty()) {
        at = QPoint(view->viewport()->width() / 2, view->viewport()->height() - 8);
    } else {
        const int row = RowOf(view, name);
        if (row < 0) return false;
        at = view->visualRect(view->model()->index(row, 1)).center();
    }
    const QPoint global = view->viewport()->mapToGlobal(at);
    x = global.x();
    y = global.y();
    return true;
}

// ---------------------------------------------------------------- the cases

struct Case {
    const char* name;
    const char* opener;     // "F5", or the row double-clicked ("" the empty space)
    std::string keys;       // typed at once after it ("\x1b" Escape)
    int window;             // the window opened for them
    std::string expected;   // its focused field afterwards; with Escape: the window is closed again
    bool escapeCloses = false;
};

const std::vector<Case> kCases = {
    {"F5, then a name", "F5", "Nordlicht", WIN_SEARCH, "Nordlicht"},
    {"F5, then Escape", "F5", "\x1b", WIN_SEARCH, "", true},
    {"a double click on the empty list, then a name", "", "Schmidt", WIN_ADRESSE, "Schmidt"},
    {"a double click on an address, then Shift+Z, z", "Müller", "Zz", WIN_ADRESSE, "HerrZz"},
    {"a double click on an address, then Escape", "Müller", "\x1b", WIN_ADRESSE, "", true},
    {"F5, then a name with dead keys", "F5", "André Ménard", WIN_SEARCH, "André Ménard"},
};

// The opening input: F5, or a double click at the point found beforehand.
void Open(XUser& user, const Case& c, int x, int y) {
    if (std::string(c.opener) == "F5") user.Tap(XUser::kF5);
    else user.Click(x, y, 2);
}

// The keys at once after it, yet, as a person's, in a later millisecond of the X server's clock (the
// server holds the first back by 2 ms); paced, each paceMs after the one before.
void TypeKeys(XUser& user, const std::string& text, uint32_t paceMs = 0) {
    if (!user.TypeKeystrokes(XUser::Keystrokes(QString::fromStdString(text).toStdU32String()), paceMs))
        Fail("no key for a letter of \"" + text + "\"");
}

// The window system has given the main window the focus: keys go there now.
bool MainWindowActive() { return QApplication::activeWindow() == gui::QtWidgetOfWindow(WIN_MAIN); }

bool WindowOpen(int window) { return gui::IsWindow(window) && !gui::IsWindowHidden(window); }

// Closes what the case left open, without saving, and waits for the main window to be active again.
void CloseCaseWindow(const Case& c) {
    OnInterfaceThread([&] {
        if (c.window == WIN_SEARCH) gDispatch.CloseSearchWindow();
        else if (gui::IsWindow(c.window)) gui::PostEvent(gui::EVENT_CLOSE_WINDOW, c.window, 0);
    });
    if (!WaitForState([&] { return !gui::IsWindow(c.window); }))
        Fail(std::string(c.name) + ": the window did not close");
    else if (!WaitForState(MainWindowActive))
        Fail(std::string(c.name) + ": the main window did not become active again after the window closed");
}

void RunCase(XUser& user, pid_t windowManager, const Case& c, const std::string& way) {
    const std::string name = std::string(c.name) + " (" + way + ")";
    const int searchBefore = gSearchOpened, addressesBefore = gAddressesOpened;
    int x = 0, y = 0;
    bool onList = true;
    if (!WaitForState(MainWindowActive) || !OnInterfaceThread([&] {
            gui::SetGadgetState(GAD_ADRESSE_LIST, -1);
            gTypeAheadBuffer.clear();
            if (std::string(c.opener) != "F5") onList = PointOnList(QString::fromUtf8(c.opener), x, y);
        }))
        return Fail(name + ": the main window is not ready");
    if (!onList) return Fail(name + ": no place on the list for it");
    const auto opened = [&] { return c.window == WIN_SEARCH ? gSearchOpened > searchBefore : gAddressesOpened > addressesBefore; };
    if (way == "paced") {   // for a walk on a loaded machine: the program and the window manager as they are
        Open(user, c, x, y);
        TypeKeys(user, c.keys, 30);
        user.Sync();   // returns once the server has made the last key
    } else if (way == "busy") {
        if (!HoldProgram()) return Fail(name + ": the program could not be held");
        Open(user, c, x, y);
        TypeKeys(user, c.keys);
        user.Sync();
        ReleaseProgram();
    } else {
        // The window manager, which takes each click before it lets it through, has done so; then it
        // is held before the program can show the window.
        if (!HoldProgram()) return Fail(name + ": the program could not be held");
        Open(user, c, x, y);
        user.Sync();
        const bool clickedThrough = user.WaitForButtonsUp();
        kill(windowManager, SIGSTOP);
        ReleaseProgram();
        if (!clickedThrough) Fail(name + ": the window manager kept the click");
        // The program shows the window; the window manager has not given it the focus.
        const bool shown = WaitForState([&] { return opened() && WindowOpen(c.window); });
        TypeKeys(user, c.keys);
        user.Sync();
        kill(windowManager, SIGCONT);
        if (!shown) return Fail(name + ": the window was not shown");
    }
    if (c.escapeCloses) {
        if (!WaitForState([&] { return opened() && !gui::IsWindow(c.window); }))
            Fail(name + ": Escape did not close the window it opened");
    } else {
        bool holds = WaitForState([&] {
            gTyped = WindowOpen(c.window) ? FocusedText() : "";
            return gTyped == c.expected;
        });
        if (!holds) Fail(name + ": the new window's field holds \"" + gTyped + "\", not \"" + c.expected + "\"");
    }
    int selection = -2;
    std::string behind;
    OnInterfaceThread([&] {
        selection = (int)gui::GetGadgetState(GAD_ADRESSE_LIST);
        behind = gTypeAheadBuffer;
    });
    if (c.window == WIN_SEARCH && selection != -1)
        Fail(name + ": the address list behind selected row " + std::to_string(selection));
    if (c.window == WIN_ADRESSE && selection != gSelectionAtOpen)
        Fail(name + ": the address list behind went from row " + std::to_string(gSelectionAtOpen) + " to " +
             std::to_string(selection));
    if (!behind.empty()) Fail(name + ": the main window's search took \"" + behind + "\"");
    CloseCaseWindow(c);
}

// ---------------------------------------------------------------- questions, menus, the compose window

// Keys typed at once after the opening input, as a held program gets them (all in one pass) or paced as
// a person types on a loaded machine.
void OpenAndType(XUser& user, const std::string& way, const std::function<void()>& open, const std::string& text,
                 const std::vector<xcb_keysym_t>& keys = {}) {
    const bool held = way != "paced" && HoldProgram();
    if (way != "paced" && !held) Fail("the program could not be held");
    open();
    const uint32_t pace = way == "paced" ? 30 : 0;
    TypeKeys(user, text, pace);
    for (const xcb_keysym_t key : keys)
        if (!user.Tap(key, std::max<uint32_t>(pace, 2))) Fail("no key for " + std::to_string(key));
    user.Sync();
    if (held) ReleaseProgram();
}

bool NoQuestionOpen() { return QApplication::activeModalWidget() == nullptr || !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// What the user sees, for a failure's message.
std::string Seen() {
    std::string seen;
    InAnyPass([&] {
        QWidget* active = QApplication::activeWindow();
        seen = " (active: " + (active ? active->windowTitle().toStdString() : std::string("none")) +
               (QApplication::activePopupWidget() ? ", a popup open" : "") + ")";
    });
    return seen;
}

// What a failed case leaves open goes, so that the next case starts on the main window.
void CloseWhatIsLeft() {
    const bool realQuestions = gRealQuestions;
    gRealQuestions = false;   // the window's own question, if it asks, answered "Nein"
    InAnyPass([] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->reject();
    });
    OnInterfaceThread([] {
        for (int window : {gMailComposeWindow, (int)WIN_ADRESSE, (int)WIN_AUFGABE, (int)WIN_SEARCH})
            if (window > 0 && gui::IsWindow(window)) gui::PostEvent(gui::EVENT_CLOSE_WINDOW, window, 0);
    });
    WaitForState([] {
        return !gui::IsWindow(WIN_ADRESSE) && !gui::IsWindow(WIN_AUFGABE) && !gui::IsWindow(WIN_SEARCH) && gMailComposeWindow == 0;
    });
    gRealQuestions = realQuestions;
}

int64_t RowCount(const char* table) {
    int64_t count = -1;
    OnInterfaceThread([&] {
        DbRows rows(gDB, std::string("SELECT COUNT(*) AS n FROM ") + table + ";");
        if (rows.Next()) count = rows.Int("n");
    });
    return count;
}

// Escape in "Neue Adresse" with a name typed asks "Änderungen speichern?"; the key typed at once after
// it answers: Return its default button ("Ja": saved), "n" its "Nein" (closed, nothing saved). Nothing
// reaches the window behind the question.
void RunQuestionCase(XUser& user, const std::string& way, xcb_keysym_t answer, bool saves) {
    const std::string name = std::string("Escape in a new address with a name, then ") + (saves ? "Return" : "\"n\"") + " (" + way + ")";
    // "Neue Adresse" from the list's menu: how it opens is not what this case is about.
    if (!WaitForState(MainWindowActive) || !OnInterfaceThread([&] {
            gui::SetGadgetState(GAD_ADRESSE_LIST, -1);
            gTypeAheadBuffer.clear();
            gui::PostEvent(gui::EVENT_MENU, WIN_MAIN, MENU_ADRESSE_NEU);
        }))
        return Fail(name + ": the main window is not ready");
    if (!WaitForState([] {
            return WindowOpen(WIN_ADRESSE) && QApplication::activeWindow() == gui::QtWidgetOfWindow(WIN_ADRESSE);
        }))
        return Fail(name + ": \"Neue Adresse\" did not open" + Seen()), CloseWhatIsLeft();
    OnInterfaceThread([] { gui::SetActiveGadget(GAD_ADRESSE_NAME); });
    TypeKeys(user, "Test", 20);
    user.Sync();
    if (!WaitForState([] { return FocusedText() == "Test"; })) return Fail(name + ": the name was not typed"), CloseWhatIsLeft();
    const int64_t before = RowCount("Kunden");
    OpenAndType(user, way, [&] { user.Tap(XUser::kEscape, 2); }, "", {answer});
    if (!WaitInAnyPass([] { return !gui::IsWindow(WIN_ADRESSE) && NoQuestionOpen(); })) {
        Fail(name + ": the window or its question is still open" + Seen());
        return CloseWhatIsLeft();
    }
    const int64_t after = RowCount("Kunden");
    if (after != before + (saves ? 1 : 0))
        Fail(name + ": " + std::to_string(after - before) + " addresses saved, not " + (saves ? "1" : "0"));
    std::string behind;
    OnInterfaceThread([&] { behind = gTypeAheadBuffer; });
    if (!behind.empty()) Fail(name + ": the main window's search took \"" + behind + "\"");
}

// Escape in a new address or task with a name typed asks "Änderungen speichern?"; a button's letter
// typed at once after it answers (alone or with Alt), and the keys typed right after that letter go
// where the answer leads: back into the field after "Abbrechen", into the search that F5 opens after
// "Nein" (the window closed, nothing saved).
struct AnswerCase {
    const char* name;
    int window, menu, field;
    bool alt;                // the letter typed with Alt
    xcb_keysym_t letter;
    bool f5After;            // F5 typed between the letter and the text
    std::string after;       // typed at once after the letter
};

const std::vector<AnswerCase> kAnswerCases = {
    {"Escape in a new address with a name, then \"a\" and more of the name", WIN_ADRESSE, MENU_ADRESSE_NEU, GAD_ADRESSE_NAME, false, 'a', false, "Zusatz"},
    {"Escape in a new task with a subject, then \"a\" and more of the subject", WIN_AUFGABE, MENU_AUFGABE_NEU, GAD_AUFGABE_BETREFF, false, 'a', false, "Zusatz"},
    {"Escape in a new address with a name, then Alt+A and more of the name", WIN_ADRESSE, MENU_ADRESSE_NEU, GAD_ADRESSE_NAME, true, 'a', false, "Zusatz"},
    {"Escape in a new task with a subject, then Alt+A and more of the subject", WIN_AUFGABE, MENU_AUFGABE_NEU, GAD_AUFGABE_BETREFF, true, 'a', false, "Zusatz"},
    {"Escape in a new address with a name, then \"n\", F5 and a name", WIN_ADRESSE, MENU_ADRESSE_NEU, GAD_ADRESSE_NAME, false, 'n', true, "Zoë"},
};

void RunAnswerCase(XUser& user, const std::string& way, const AnswerCase& c) {
    const std::string name = std::string(c.name) + " (" + way + ")";
    const char* table = c.window == WIN_ADRESSE ? "Kunden" : "Termine";
    const int searchBefore = gSearchOpened;
    if (!WaitForState(MainWindowActive) || !OnInterfaceThread([&] {
            gui::SetGadgetState(GAD_ADRESSE_LIST, -1);
            gTypeAheadBuffer.clear();
            gui::PostEvent(gui::EVENT_MENU, WIN_MAIN, c.menu);
        }))
        return Fail(name + ": the main window is not ready");
    if (!WaitForState([&] { return WindowOpen(c.window) && QApplication::activeWindow() == gui::QtWidgetOfWindow(c.window); }))
        return Fail(name + ": the window did not open" + Seen()), CloseWhatIsLeft();
    OnInterfaceThread([&] { gui::SetActiveGadget(c.field); });
    TypeKeys(user, "Test", 20);
    user.Sync();
    if (!WaitForState([] { return FocusedText() == "Test"; })) return Fail(name + ": the name was not typed"), CloseWhatIsLeft();
    const int64_t before = RowCount(table);
    const uint32_t pace = way == "paced" ? 30 : 2;
    OpenAndType(user, way, [&] {
        user.Tap(XUser::kEscape, 2);
        if (!(c.alt ? user.TapWith(XUser::kAltL, c.letter, pace) : user.Tap(c.letter, pace))) Fail(name + ": no key for the letter");
        if (c.f5After) user.Tap(XUser::kF5, pace);
    }, c.after);
    if (c.f5After) {
        std::string typed;
        const bool holds = WaitInAnyPass([&] {
            typed = WindowOpen(WIN_SEARCH) && QApplication::activeWindow() == gui::QtWidgetOfWindow(WIN_SEARCH) ? FocusedText() : "";
            return !gui::IsWindow(c.window) && NoQuestionOpen() && gSearchOpened > searchBefore && typed == c.after;
        });
        if (!holds)
            Fail(name + ": " + (gui::IsWindow(c.window) ? "the window is still open" :
                                gSearchOpened == searchBefore ? "no search opened" : "the search holds \"" + typed + "\"") + Seen());
        if (RowCount(table) != before) Fail(name + ": something was saved");
    } else {
        std::string typed;
        const bool holds = WaitInAnyPass([&] {
            typed = WindowOpen(c.window) ? gui::GetGadgetText(c.field) : "";
            return NoQuestionOpen() && typed == "Test" + c.after;
        });
        if (!holds) Fail(name + ": the field holds \"" + typed + "\", not \"Test" + c.after + "\"" + Seen());
    }
    std::string behind;
    OnInterfaceThread([&] { behind = gTypeAheadBuffer; });
    if (!behind.empty()) Fail(name + ": the main window's search took \"" + behind + "\"");
    CloseWhatIsLeft();
}

void CheckMainWindowSeen(XUser& user, const std::string& name);

// F9 asks "Daten neu laden"; the Return typed at once after it answers "Ja", and opens no address behind.
void RunReloadCase(XUser& user, const std::string& way) {
    const std::string name = "F9, then Return (" + way + ")";
    const int reloadsBefore = gReloads, openedBefore = gAddressesOpened;
    if (!WaitForState(MainWindowActive) || !OnInterfaceThread([&] {
            gui::SetGadgetState(GAD_ADRESSE_LIST, RowOf(AddressList(), "Müller"));
            gui::SetActiveGadget(GAD_ADRESSE_LIST);
        }))
        return Fail(name + ": the main window is not ready");
    OpenAndType(user, way, [&] { user.Tap(XUser::kF9, 2); }, "", {XUser::kReturn});
    if (!WaitInAnyPass([&] { return gReloads > reloadsBefore && NoQuestionOpen(); }))
        Fail(name + ": the data was not reloaded" + Seen());
    if (!WaitForState([] { return MainWindowActive(); }) || gAddressesOpened != openedBefore)
        Fail(name + ": the Return opened the address behind the question");
    CloseWhatIsLeft();
    CheckMainWindowSeen(user, name);
}

// The context-menu key on an address row opens its menu with "Neue Adresse" first; Down and Return
// typed at once after it choose the second item, "Adresse bearbeiten".
void RunMenuCase(XUser& user, const std::string& way) {
    const std::string name = "the menu key on a row, then Down and Return (" + way + ")";
    const int openedBefore = gAddressesOpened;
    int64_t mueller = -1;
    if (!WaitForState(MainWindowActive) || !OnInterfaceThread([&] {
            const int row = RowOf(AddressList(), "Müller");
            gui::SetGadgetState(GAD_ADRESSE_LIST, row);
            gui::SetActiveGadget(GAD_ADRESSE_LIST);
            mueller = row >= 0 ? gui::GetGadgetItemData(GAD_ADRESSE_LIST, row) : -1;
        }) || mueller <= 0)
        return Fail(name + ": the main window is not ready");
    OpenAndType(user, way, [&] { user.Tap(XUser::kMenu, 2); }, "", {XUser::kDown, XUser::kReturn});
    if (!WaitForState([&] { return gAddressesOpened > openedBefore && WindowOpen(WIN_ADRESSE); }))
        Fail(name + ": no address window opened");
    else if (gLastEdited != mueller)
        Fail(name + ": the address window opened for " + std::to_string(gLastEdited) + ", not Müller's " + std::to_string(mueller));
    CloseWhatIsLeft();
}

// Müller's address opened by a double click on its row, its e-mail field active: where F4 writes a mail.
bool OpenAddressAtItsMail(XUser& user, const std::string& name) {
    int x = 0, y = 0;
    bool onList = false;
    if (!WaitForState(MainWindowActive) || !OnInterfaceThread([&] { onList = PointOnList("Müller", x, y); }) || !onList)
        return Fail(name + ": the main window is not ready"), false;
    user.Click(x, y, 2);
    user.Sync();
    if (!WaitForState([] { return WindowOpen(WIN_ADRESSE) && QApplication::activeWindow() == gui::QtWidgetOfWindow(WIN_ADRESSE); }) ||
        !OnInterfaceThread([] { gui::SetActiveGadget(GAD_ADRESSE_EMAIL); }))
        return Fail(name + ": the address did not open" + Seen()), CloseWhatIsLeft(), false;
    return true;
}

// F4 in an address's e-mail field opens the compose window, whose editor loads (here: a page that never
// ends loading). A subject with dead-key letters typed at once after F4 shows whole and in order while
// the editor still loads, and the close box ends the load and the window.
void RunComposeCase(XUser& user, const std::string& way) {
    const std::string name = "F4 in an address, then a subject with dead keys (" + way + ")";
    const std::string subject = "Crêpe Café à la carte";
    if (!OpenAddressAtItsMail(user, name)) return;
    OpenAndType(user, way, [&] { user.Tap(XUser::kF4, 2); }, subject);
    std::string shown;
    const bool whole = WaitInAnyPass([&] {
        shown = gMailComposeWindow > 0 && gui::IsGadget(GAD_COMPOSE_SUBJECT) ? gui::GetGadgetText(GAD_COMPOSE_SUBJECT) : "";
        return shown == subject;
    });
    if (!whole) Fail(name + ": while the editor loads the subject reads \"" + shown + "\"");
    xcb_window_t compose = 0;
    InAnyPass([&] {
        if (QWidget* w = gMailComposeWindow > 0 ? gui::QtWidgetOfWindow(gMailComposeWindow) : nullptr) compose = (xcb_window_t)w->winId();
    });
    if (compose == 0) return Fail(name + ": no compose window"), CloseWhatIsLeft();
    user.AskToClose(compose);
    if (!WaitInAnyPass([] { return gMailComposeWindow == 0; })) Fail(name + ": the close box did not end the editor's load");
    CloseWhatIsLeft();
}

// A button held on the window manager's frame of the main window never comes to the program: the keys
// typed meanwhile do not wait for it.
void RunHeldButtonCase(XUser& user) {
    const std::string name = "a key typed with the button held on the title bar";
    int x = 0, y = 0;
    int waitsBefore = 0;
    if (!WaitForState(MainWindowActive) || !OnInterfaceThread([&] {
            QWidget* main = gui::QtWidgetOfWindow(WIN_MAIN);
            const QRect frame = main->frameGeometry(), client = main->geometry();
            x = frame.center().x();
            y = (frame.top() + client.top()) / 2;
            if (client.top() <= frame.top()) x = -1;
            gui::SetGadgetState(GAD_ADRESSE_LIST, -1);
            gui::SetActiveGadget(GAD_ADRESSE_LIST);
            gTypeAheadBuffer.clear();
            waitsBefore = gui::TypeAheadWaitsForClicks();
        }))
        return Fail(name + ": the main window is not ready");
    if (x < 0) return Fail(name + ": the main window has no title bar");
    user.PressAt(x, y);
    user.Sync();
    TypeKeys(user, "z", 2);
    user.Sync();
    std::string typed;
    int waits = 0;
    WaitForState([&] {
        typed = gTypeAheadBuffer;
        waits = gui::TypeAheadWaitsForClicks();
        return typed == "z";
    });
    user.LetGo();
    user.Sync();
    if (typed != "z") Fail(name + ": the list's search took \"" + typed + "\"");
    if (waits != waitsBefore) Fail(name + ": the key waited for the held button");
    OnInterfaceThread([] { gTypeAheadBuffer.clear(); });
}

// ---------------------------------------------------------------- the screen after a question

// Where on the screen the module bar's entry is, false when it is not shown.
bool PointOnModuleBar(int entry, int& x, int& y) {
    QWidget* bar = gui::QtWidgetOfGadget(GAD_MODULE_BAR);
    if (!bar) return false;
    for (const BlockToolbarData& toolbar : gBlockToolbarList) {
        if (toolbar.gadget != GAD_MODULE_BAR) continue;
        for (const BlockToolbarItemData& item : toolbar.items)
            if (item.itemID == entry && !item.hidden && item.xTo > item.xFrom) {
                const QPoint at = bar->mapToGlobal(QPoint((int)(item.xFrom + item.xTo) / 2, bar->height() / 2));
                x = at.x();
                y = at.y();
                return true;
            }
    }
    return false;
}

// The main window the question's window stood over is drawn again as it is, no child of it became a
// native window, and a click on the module bar shows the next page (and then the address page again).
void CheckMainWindowSeen(XUser& user, const std::string& name) {
    std::string natives, why;
    InAnyPass([&] { natives = NativeChildWidgets(); });
    if (!natives.empty()) Fail(name + ": child widgets became native windows: " + natives);
    QWidget* main = nullptr;
    InAnyPass([&] { main = gui::QtWidgetOfWindow(WIN_MAIN); });
    if (!WaitForState([&] { return MainWindowActive() && ScreenShowsWindow(main, why); }))
        return Fail(name + ": the screen does not show the main window as it draws: " + why + Seen());
    for (const auto& [entry, page] : {std::pair{BAR_PROJEKTE, GAD_PAGE_PROJEKTE}, std::pair{BAR_ADRESSEN, GAD_PAGE_ADRESSEN}}) {
        int x = 0, y = 0;
        bool onBar = false;
        OnInterfaceThread([&] { onBar = PointOnModuleBar(entry, x, y); });
        if (!onBar) return Fail(name + ": the module bar has no entry " + std::to_string(entry));
        user.Click(x, y);
        user.Sync();
        if (!WaitForState([&] { return gCurrentPage == page && ScreenShowsWindow(main, why); }))
            return Fail(name + ": a click on the module bar's entry " + std::to_string(entry) + " shows " +
                        (gCurrentPage == page ? "the page, but the screen does not: " + why : std::string("no other page")));
    }
}

// The question's answer: Return at once (30 ms) or after 1.5 s, "n", or a click on "Ja".
enum class Answer { RETURN_AT_ONCE, RETURN_LATER, NO, CLICK_YES };

const char* AnswerName(Answer answer) {
    switch (answer) {
    case Answer::RETURN_AT_ONCE: return "Return at 30 ms";
    case Answer::RETURN_LATER: return "Return after 1.5 s";
    case Answer::NO: return "\"n\"";
    case Answer::CLICK_YES: return "a click on \"Ja\"";
    }
    return "";
}

QAbstractButton* YesButtonOfQuestion() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text().remove('&') == "Ja") return button;
    return nullptr;
}

// Escape in a new address or task with a name typed asks "Änderungen speichern?"; in the compose
// window with a subject, "Änderungen verwerfen?". However it is answered, the windows behind draw.
void RunAnsweredQuestionSeen(XUser& user, int window, Answer answer) {
    const bool compose = window == 0;
    const std::string name = std::string(compose ? "the compose window" : window == WIN_ADRESSE ? "a new address" : "a new task") +
                             ": Escape, then " + AnswerName(answer);
    int field = window == WIN_ADRESSE ? GAD_ADRESSE_NAME : GAD_AUFGABE_BETREFF;
    if (compose) {
        if (!OpenAddressAtItsMail(user, name)) return;
        // The editor's real page, which loads: the window then waits for the user as it does.
        const std::string neverLoading = gBinDir;
        OnInterfaceThread([] { gBinDir = "bin/"; });
        user.Tap(XUser::kF4, 2);
        user.Sync();
        const bool opened = WaitInAnyPass([] {
            return gMailComposeWindow > 0 && QApplication::activeWindow() == gui::QtWidgetOfWindow(gMailComposeWindow);
        });
        InAnyPass([&] { gBinDir = neverLoading; });
        if (!opened)
            return Fail(name + ": the compose window did not open" + Seen()), CloseWhatIsLeft();
        field = GAD_COMPOSE_SUBJECT;
    } else if (!WaitForState(MainWindowActive) ||
               !OnInterfaceThread([&] { gui::PostEvent(gui::EVENT_MENU, WIN_MAIN, window == WIN_ADRESSE ? MENU_ADRESSE_NEU : MENU_AUFGABE_NEU); }) ||
               !WaitForState([&] { return WindowOpen(window) && QApplication::activeWindow() == gui::QtWidgetOfWindow(window); })) {
        return Fail(name + ": the window did not open" + Seen()), CloseWhatIsLeft();
    }
    InAnyPass([&] { gui::SetActiveGadget(field); });
    TypeKeys(user, "Test", 20);
    user.Sync();
    if (!WaitInAnyPass([&] { return gui::IsGadget(field) && gui::GetGadgetText(field) == "Test"; }))
        return Fail(name + ": the text was not typed"), CloseWhatIsLeft();
    gRealDropQuestion = compose;
    user.Tap(XUser::kEscape, 2);
    switch (answer) {
    case Answer::RETURN_AT_ONCE: user.Tap(XUser::kReturn, 30); break;
    case Answer::RETURN_LATER: user.Tap(XUser::kReturn, 1500); break;
    case Answer::NO: user.Tap('n', 30); break;
    case Answer::CLICK_YES: {
        user.Sync();
        QPoint at;
        if (!WaitInAnyPass([&] {
                QAbstractButton* yes = YesButtonOfQuestion();
                if (yes) at = yes->mapToGlobal(yes->rect().center());
                return yes != nullptr && QApplication::activeWindow() == yes->window();
            }))
            return Fail(name + ": no question with \"Ja\" came" + Seen()), CloseWhatIsLeft();
        user.Click(at.x(), at.y());
        break;
    }
    }
    user.Sync();
    const bool answered = WaitInAnyPass(NoQuestionOpen);
    gRealDropQuestion = false;
    if (!answered) return Fail(name + ": the question is still open" + Seen()), CloseWhatIsLeft();
    // The compose window stays after "Nein", the default, and draws (on a loaded machine an Escape
    // may come while its editor still loads, which ends the load and the window); an address or task
    // saved with its name or dropped goes; with "Ja" the mail goes unsent.
    if (compose && answer != Answer::CLICK_YES) {
        std::string why;
        if (!WaitInAnyPass([&] {
                QWidget* shown = gMailComposeWindow > 0 ? gui::QtWidgetOfWindow(gMailComposeWindow) : nullptr;
                return !shown || ScreenShowsWindow(shown, why);
            }))
            Fail(name + ": the screen does not show the compose window as it draws: " + why);
    }
    CloseWhatIsLeft();
    CheckMainWindowSeen(user, name);
}

// The cases of questions, menus and the compose window, each in the ways "busy" and "paced".
struct Walk {
    const char* name;
    std::function<void(XUser&, const std::string&)> run;
};
const std::vector<Walk> kQuestionCases = {
    {"Escape in a new address with a name, then Return", [](XUser& u, const std::string& w) { RunQuestionCase(u, w, XUser::kReturn, true); }},
    {"Escape in a new address with a name, then \"n\"", [](XUser& u, const std::string& w) { RunQuestionCase(u, w, 'n', false); }},
    {"F9, then Return", RunReloadCase},
    {"the menu key on a row, then Down and Return", RunMenuCase},
    {"F4 in an address, then a subject with dead keys", RunComposeCase},
};

// Whether the case is one ORVANE_TYPE_AHEAD_ONLY names (parts of case names, separated by "|"; unset:
// every case).
bool Walked(const std::string& name) {
    const char* only = std::getenv("ORVANE_TYPE_AHEAD_ONLY");
    if (!only || !*only) return true;
    std::istringstream parts(only);
    for (std::string part; std::getline(parts, part, '|');)
        if (!part.empty() && name.find(part) != std::string::npos) return true;
    return false;
}

// ORVANE_TYPE_AHEAD_WAYS (default "busy unmapped") and ORVANE_TYPE_AHEAD_ROUNDS (default 1) let a
// person walk the cases more often and paced ("paced"), ORVANE_TYPE_AHEAD_ADDRESSES with that many more
// addresses and ORVANE_TYPE_AHEAD_ONLY some of the cases; each case's count of rounds without a fault is
// printed.
void RunUser(pid_t windowManager) {
    XUser user;
    const char* waysSet = std::getenv("ORVANE_TYPE_AHEAD_WAYS");
    const char* roundsSet = std::getenv("ORVANE_TYPE_AHEAD_ROUNDS");
    std::istringstream waysText(waysSet && *waysSet ? waysSet : "busy unmapped");
    const int rounds = roundsSet ? std::max(1, std::atoi(roundsSet)) : 1;
    if (!user.Usable()) Fail("no connection to the X server");
    else if (!WaitForState([] { return MainWindowActive() && AddressList() && AddressList()->isVisible(); }))
        Fail("the main window with its address list did not come up");
    else
        for (std::string way; waysText >> way;) {
            const auto count = [&](const char* name, const std::function<void()>& run, const std::string& walkedWay = "") {
                if (!Walked(name)) return;
                int held = 0;
                for (int round = 0; round < rounds; ++round) {
                    const int failuresBefore = gFailures;
                    run();
                    held += gFailures == failuresBefore;
                }
                std::printf("%s (%s): %d of %d\n", name, (walkedWay.empty() ? way : walkedWay).c_str(), held, rounds);
                std::fflush(stdout);
            };
            for (const Case& c : kCases) count(c.name, [&] { RunCase(user, windowManager, c, way); });
            if (way == "unmapped") continue;   // a question or menu is shown by the program, not mapped late
            gRealQuestions = true;
            for (const Walk& c : kQuestionCases) count(c.name, [&] { c.run(user, way); });
            // Typed at 30 ms a key, the keys right after the answer come while the question closes.
            std::vector<std::string> answerWays = {way};
            if (way == "busy") answerWays.push_back("paced");
            for (const std::string& answerWay : answerWays)
                for (const AnswerCase& c : kAnswerCases) count(c.name, [&] { RunAnswerCase(user, answerWay, c); }, answerWay);
            gRealQuestions = false;
            if (way == "busy") count("a key typed with the button held on the title bar", [&] { RunHeldButtonCase(user); });
            if (way == "busy") {
                gRealQuestions = true;
                for (const int window : {(int)WIN_ADRESSE, (int)WIN_AUFGABE, 0})
                    for (const Answer answer : {Answer::RETURN_AT_ONCE, Answer::RETURN_LATER, Answer::NO, Answer::CLICK_YES}) {
                        const std::string caseName = std::string("the screen after a question in ") +
                                                     (window == WIN_ADRESSE ? "a new address" : window == WIN_AUFGABE ? "a new task" : "the compose window") +
                                                     " answered by " + AnswerName(answer);
                        count(caseName.c_str(), [&] { RunAnsweredQuestionSeen(user, window, answer); }, "paced");
                    }
                gRealQuestions = false;
            }
        }
    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_MAIN, 0);
}

bool MakeDataFolder(std::string& root) {
    char pattern[] = "/tmp/orvane-typeahead-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    root = pattern;
    const std::string data = root + "/OrVaNe/";
    std::filesystem::create_directories(data);
    std::ofstream(data + "settings.txt", std::ios::binary)
        << "\xEF\xBB\xBF\r\nDBFile = " << data << "OrVaNeDatenbank.db\r\nThumbDBFile = " << data
        << "OrVaNeThumbs.db\r\nArchivPfad = " << data << "Archiv/\r\n";
    return setenv("APPDATA", root.c_str(), 1) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* wm = std::getenv("ORVANE_WM_PID");
    if (argc < 2 || chdir(argv[1]) != 0 || !wm) return 64;
    std::string root;
    if (!MakeDataFolder(root)) return 65;
    {
        // A German keyboard's dead keys, before the program reads the keyboard.
        XUser keyboard;
        for (const xcb_keysym_t dead : {XUser::kDeadAcute, XUser::kDeadGrave, XUser::kDeadCircumflex, XUser::kDeadDiaeresis})
            if (!keyboard.AddKeyFor(dead)) Fail("no key for a dead key");
    }
    gui::Init(argc, argv);
    // The splash's wait costs no time; the keys' own bound runs on the real clock.
    clk::SetManual(100000, clk::MakeDate(2024, 5, 17, 10, 0, 0));
    gui::SetResponder([](const gui::RequesterCall& call) {
        // The questions that keys typed ahead answer are the real ones, shown as to a user.
        if (gRealQuestions && (call.title == "Änderungen speichern?" || call.title == "Daten neu laden" ||
                               (call.title == "Änderungen verwerfen?" && gRealDropQuestion)))
            return gui::ShowRealRequester(call);
        gui::RequesterAnswer answer;
        answer.button = gui::ID_NO;   // "Änderungen speichern?" as a case's window closes: nothing is kept
        if (call.title == "Änderungen verwerfen?") answer.button = gui::ID_YES;   // the mail with its subject goes
        else if (call.title != "Änderungen speichern?") Fail("unexpected requester \"" + call.title + "\": " + call.text);
        return answer;
    });
    InitGlobalState();
    InitApp();
    for (const char* row : {"'Herr', 'Hans', 'Müller', 'hans.mueller@example.org'",
                            "NULL, NULL, 'Nordlicht Bürotechnik GmbH', NULL", "NULL, NULL, 'Zander', NULL",
                            "NULL, NULL, 'Schulz', NULL"})
        if (!DB_Update(gDB, std::string("INSERT INTO Kunden (anrede, vorname, name, email) VALUES (") + row + ");"))
            Fail("an address could not be stored");
    // ORVANE_TYPE_AHEAD_ADDRESSES more, for a walk where the list's search takes its time.
    const char* moreSet = std::getenv("ORVANE_TYPE_AHEAD_ADDRESSES");
    for (int more = moreSet ? std::atoi(moreSet) : 0, i = 0; i < more; ++i)
        if (!DB_Update(gDB, "INSERT INTO Kunden (name, ort) VALUES ('Kunde " + std::to_string(i) + "', 'Köln');"))
            Fail("an address could not be stored");
    BuildMainWindow();
    if (gui::IsWindow(WIN_SPLASH)) gui::CloseWindow(WIN_SPLASH);
    ShowPage(GAD_PAGE_ADRESSEN);
    gui::BindEvent(EVENT_PROBE, RunProbe);
    gui::BindEvent(EVENT_HOLD, HoldHere);
    gOpenSearchWindow = gDispatch.OpenSearchWindow;
    gDispatch.OpenSearchWindow = [] { return ++gSearchOpened, gOpenSearchWindow(); };
    gReloadAllData = gDispatch.ReloadAllData;
    gDispatch.ReloadAllData = [] { return ++gReloads, gReloadAllData(); };
    gEditAdresse = gDispatch.EditAdresse;
    gDispatch.EditAdresse = [](int64_t id) {
        ++gAddressesOpened;
        gLastEdited = id;
        gSelectionAtOpen = (int)gui::GetGadgetState(GAD_ADRESSE_LIST);
        return gEditAdresse(id);
    };
    // F4 in an address writes a mail from the program, over an account that sends; the editor's page
    // never ends loading, as on a machine so busy that the load outlasts the typing.
    gUseInternalMail2Send = 1;
    if (!DB_Update(gDB, "INSERT INTO mail_accounts (name, login, isActive, useSMTP, SMTPHost, SMTPPort) "
                        "VALUES ('Büro', 'buero@example.org', 1, 1, '127.0.0.1', 25);"))
        Fail("the mail account could not be stored");
    LoadMailAccountList(0);
    std::filesystem::create_directories(root + "/bin/web");
    std::ofstream(root + "/bin/web/orvane_vorlage.html") << "<html><head><script>for (;;) {}</script></head><body></body></html>";
    gBinDir = root + "/bin/";
    gMailEditorTimeoutMs = 20000;
    std::thread user(RunUser, (pid_t)std::atoi(wm));
    RunMainEventLoop();
    user.join();
    ShutdownApp();   // ends the program's threads
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return gFailures == 0 ? 0 : 1;
}
