// On a real X server under openbox (the parent test starts Xvfb and openbox, sets DISPLAY and
// QT_QPA_PLATFORM=xcb and names the window manager's process in ORVANE_WM_PID): the started program with
// its address page, driven by a user thread through XTest as a person types. Each case gives the input
// that opens a window (F5, a double click on the list's empty space or on a row) and at once the keys
// for that window, in two ways the program can be late: "busy", the program held from before the input
// until every key is with the X server (all of it comes in one pass), and "unmapped", the window
// manager held from the input until the keys are typed (the window is shown but has no focus yet, so
// the X server sends the keys to the window behind). Every key must arrive in the new window, in order,
// and none in the main window behind it. argv[1]: the program's runnable tree, its current directory.
// Exit code 0 when every case held; what failed goes to standard error.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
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
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/page_switching.h"
#include "app/startup.h"
#include "core/db.h"
#include "core/numbers/gadgets_app.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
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

// Asks the interface thread until the state holds, at most 10 s.
bool WaitForState(const std::function<bool()>& state) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        bool holds = false;
        if (OnInterfaceThread([&] { holds = state(); }) && holds) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));   // paces the questions
    }
    return false;
}

// ---------------------------------------------------------------- what the program did

int gSearchOpened = 0, gAddressesOpened = 0;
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
};

// The opening input: F5, or a double click at the point found beforehand.
void Open(XUser& user, const Case& c, int x, int y) {
    if (std::string(c.opener) == "F5") user.Tap(XUser::kF5);
    else user.Click(x, y, 2);
}

// The keys at once after it, yet, as a person's, in a later millisecond of the X server's clock (the
// server holds the first back by 2 ms); paced, each paceMs after the one before.
void TypeKeys(XUser& user, const std::string& keys, uint32_t paceMs = 0) {
    bool first = true;
    for (char key : keys) {
        const xcb_keysym_t symbol = key == '\x1b' ? XUser::kEscape : (xcb_keysym_t)(unsigned char)key;
        if (!user.Tap(symbol, first ? std::max<uint32_t>(paceMs, 2) : paceMs)) Fail(std::string("no key for ") + key);
        first = false;
    }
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

// ORVANE_TYPE_AHEAD_WAYS (default "busy unmapped") and ORVANE_TYPE_AHEAD_ROUNDS (default 1) let a
// person walk the cases more often and paced ("paced"); each case's count of rounds without a fault is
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
        for (std::string way; waysText >> way;)
            for (const Case& c : kCases) {
                int held = 0;
                for (int round = 0; round < rounds; ++round) {
                    const int failuresBefore = gFailures;
                    RunCase(user, windowManager, c, way);
                    held += gFailures == failuresBefore;
                }
                std::printf("%s (%s): %d of %d\n", c.name, way.c_str(), held, rounds);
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
    gui::Init(argc, argv);
    // The splash's wait costs no time; the keys' own bound runs on the real clock.
    clk::SetManual(100000, clk::MakeDate(2024, 5, 17, 10, 0, 0));
    gui::SetResponder([](const gui::RequesterCall& call) {
        gui::RequesterAnswer answer;
        answer.button = gui::ID_NO;   // "Änderungen speichern?" as a case's window closes: nothing is kept
        if (call.title != "Änderungen speichern?") Fail("unexpected requester \"" + call.title + "\": " + call.text);
        return answer;
    });
    InitGlobalState();
    InitApp();
    for (const char* row : {"'Herr', 'Hans', 'Müller'", "NULL, NULL, 'Nordlicht Bürotechnik GmbH'", "NULL, NULL, 'Zander'",
                            "NULL, NULL, 'Schulz'"})
        if (!DB_Update(gDB, std::string("INSERT INTO Kunden (anrede, vorname, name) VALUES (") + row + ");"))
            Fail("an address could not be stored");
    BuildMainWindow();
    if (gui::IsWindow(WIN_SPLASH)) gui::CloseWindow(WIN_SPLASH);
    ShowPage(GAD_PAGE_ADRESSEN);
    gui::BindEvent(EVENT_PROBE, RunProbe);
    gui::BindEvent(EVENT_HOLD, HoldHere);
    gOpenSearchWindow = gDispatch.OpenSearchWindow;
    gDispatch.OpenSearchWindow = [] { return ++gSearchOpened, gOpenSearchWindow(); };
    gEditAdresse = gDispatch.EditAdresse;
    gDispatch.EditAdresse = [](int64_t id) {
        ++gAddressesOpened;
        gSelectionAtOpen = (int)gui::GetGadgetState(GAD_ADRESSE_LIST);
        return gEditAdresse(id);
    };
    std::thread user(RunUser, (pid_t)std::atoi(wm));
    RunMainEventLoop();
    user.join();
    ShutdownApp();   // ends the program's threads
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return gFailures == 0 ? 0 : 1;
}
