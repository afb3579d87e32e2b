// On a real X server (the parent test starts Xvfb, with a window manager or none, and sets DISPLAY,
// QT_QPA_PLATFORM=xcb and ORVANE_DROP_WM): a file dropped on the program's list is what the user asked
// for, and the window its handler opens ("Datei in DMS importieren") is the user's. Dropped from another
// program (a file manager, here XdndSource on a connection of its own, which the user turned to and which
// has the focus), the window takes the focus from that program, tells the window manager the time the
// drop came with, and Escape typed 300 ms after it mapped closes it, none of the user's keys reaching the
// file manager. Dragged within the program, from its other list, the window tells the time the mouse
// button was let go: never that of an earlier drop.
// A user thread clicks and types through XTest, as a person does, so every input has the X server's time.
// A gtest program: its exit code and output are the parent test's result; each case prints how many of
// its tries held.
#include <gtest/gtest.h>

#include <QPoint>

#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gui_wait.h"
#include "interface_thread.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"
#include "x_program.h"
#include "x_user.h"
#include "xdnd_source.h"

namespace {

constexpr int WIN_MAIN = 1200, WIN_IMPORT = 1201, GAD_FIELD = 1202, GAD_FILES = 1203, GAD_OUTBOX = 1204, GAD_IMPORT_NAME = 1205;
constexpr int kTries = 3;
constexpr int64_t kEscapeAfterMapMs = 300;
constexpr const char* kTitle = "Datei in DMS importieren";

// ---------------------------------------------------------------- the program

// Interface thread only, read and set by the user through InAnyPass.
int gDrops = 0, gImportsClosed = 0, gOutboxPresses = 0;
bool gImportOpen = false;
std::string gDropped;
std::string gOutboxFile;   // what a drag from the program's other list carries
// Set as the program starts its drag, on the interface thread; read by the user.
std::atomic<bool> gDragging{false};

// The program's import of a file: a window with the file's name, which the user may change, closed by
// its close box or Escape.
void ImportFile(const std::string& file) {
    gui::OpenWindow(WIN_IMPORT, 120, 150, 360, 120, kTitle, gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_MAIN);
    gui::UseGadgetList(WIN_IMPORT);
    gui::StringGadget(GAD_IMPORT_NAME, 10, 10, 340, 24, file.substr(file.find_last_of('/') + 1));
    gui::SetActiveGadget(GAD_IMPORT_NAME);
    gImportOpen = true;
    gui::RunModalWindow(WIN_IMPORT, [](int) { return true; });
    gui::CloseWindow(WIN_IMPORT);
    gImportOpen = false;
    ++gImportsClosed;
}

void OnEvent(int kind) {
    if (kind == gui::EVENT_DROP && gui::EventGadget() == GAD_FILES) {
        ++gDrops;
        gDropped = gui::EventDropFiles();
        ImportFile(gDropped);
    } else if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_OUTBOX && gui::EventType() == gui::ET_LEFT_CLICK) {
        ++gOutboxPresses;
    } else if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_OUTBOX && gui::EventType() == gui::ET_DRAG_START) {
        gDragging = true;
        gui::DragFiles(gOutboxFile, gui::DRAG_COPY);
        gDragging = false;
    }
}

// ---------------------------------------------------------------- what the user sees

int gFailures = 0;

void Fail(const std::string& what) {
    ADD_FAILURE() << what;
    ++gFailures;
}

// The file a drop carries, made for the run and gone with it.
class FileToDrop {
public:
    FileToDrop() {
        char name[] = "/tmp/Angebot-XXXXXX.pdf";
        const int fd = mkstemps(name, 4);
        if (fd < 0) return;
        const char content[] = "%PDF-1.4\n";
        const bool written = write(fd, content, sizeof content - 1) == (ssize_t)(sizeof content - 1);
        const bool closed = close(fd) == 0;
        path_ = name;
        if (!written || !closed) path_.clear();
    }
    ~FileToDrop() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    FileToDrop(const FileToDrop&) = delete;
    FileToDrop& operator=(const FileToDrop&) = delete;

    const std::string& Path() const { return path_; }   // "" when it could not be made

private:
    std::string path_;
};

// The user, the file manager, and an unmapped window whose property changes read the X server's clock.
struct Desk {
    std::string windowManagerName;
    bool windowManager = false;
    std::string file;
    XUser user;
    XdndSource source{"", 800, 560, 300, 200};
    OtherClient clock{"", 0, 0, 10, 10};
};

std::string WindowName(Desk& desk, xcb_window_t window) {
    if (window == desk.source.Window()) return "the file manager's window";
    if (window == 0) return "no window";
    if (window == 1) return "the window under the pointer";
    if (window == XWindowOf(WIN_MAIN)) return "the main window";
    if (window == XWindowOf(WIN_IMPORT)) return "the import window";
    return "window " + std::to_string(window);
}

std::string Seen(Desk& desk) {
    std::string keys, name;
    int drops = 0;
    InAnyPass([&] {
        keys = ProgramKeys().Text();
        drops = gDrops;
        if (gImportOpen) name = gui::GetGadgetText(GAD_IMPORT_NAME);
    });
    return " (the focus is on " + WindowName(desk, desk.user.Focus()) + ", " + std::to_string(drops) + " drops reached the list" +
           (name.empty() ? "" : ", the import window's field holds \"" + name + "\"") + ", keys seen:" + keys + ")";
}

// The user turns to the file manager: a click there, which a window manager answers with the focus;
// with none, it takes the focus itself. What failed, or "".
std::string TurnToFileManager(Desk& desk) {
    if (desk.windowManager && !desk.clock.ThroughWindowManager()) return "the window manager did not answer";
    if (desk.windowManager) {
        desk.user.ClickInWindow(desk.source.Window(), 40, 40);
        desk.user.Sync();
    } else if (!desk.source.TakeFocus()) {
        return "the file manager got no time from the X server";
    }
    if (!desk.user.AwaitFocusOn(desk.source.Window(), 10000))
        return "the file manager never got the focus, which is on " + WindowName(desk, desk.user.Focus());
    return "";
}

// The import window opened by the drop, on the screen: its X window, else 0 (and the try failed).
xcb_window_t ImportWindowShown(Desk& desk, const std::string& name, int dropsBefore) {
    std::string dropped;
    if (!AskUntil([&] {
            dropped = gDropped;
            return gDrops > dropsBefore && gImportOpen;
        }))
        return Fail(name + ": the drop opened no window" + Seen(desk)), 0;
    if (dropped != desk.file) return Fail(name + ": the list got the drop of \"" + dropped + "\", not of \"" + desk.file + "\""), 0;
    xcb_window_t window = 0;
    if (!WaitUntilPolling("the import window on the screen",
                          [&] { return (window = XWindowOf(WIN_IMPORT)) != 0 && desk.user.Sees(window, desk.windowManager); },
                          10000))
        return Fail(name + ": the import window is not on the screen" + Seen(desk)), 0;
    return window;
}

// The window the user's input opened, seen on the screen at `seen` on the X server's clock: it takes the
// focus, tells the window manager the input's time (wrongTime says what is wrong with the one it tells,
// "" when nothing), and Escape typed 300 ms after it was seen (or once it has the focus, when that came
// later) closes it, no key reaching the file manager.
void CheckWindowOfTheInput(Desk& desk, const std::string& name, xcb_window_t window, xcb_timestamp_t seen,
                           const std::function<std::string(uint32_t told)>& wrongTime) {
    int closedBefore = 0;
    InAnyPass([&] { closedBefore = gImportsClosed; });
    if (!WindowFocused(desk.user, WIN_IMPORT))
        Fail(name + ": the import window never had the focus" + Seen(desk));
    // EWMH: the time of the input the window is for; 0 would ask the window manager not to focus it.
    if (uint32_t told = 0; !desk.user.UserTime(window, told))
        Fail(name + ": the import window tells the window manager no user time");
    else if (const std::string wrong = wrongTime(told); !wrong.empty())
        Fail(name + ": the import window tells the window manager the user time " + std::to_string(told) + ", " + wrong);

    const xcb_timestamp_t now = desk.clock.ServerTime();
    if (seen == XCB_CURRENT_TIME || now == XCB_CURRENT_TIME) return Fail(name + ": the X server's time could not be read");
    const int64_t wait = std::max<int64_t>(2, kEscapeAfterMapMs - ServerMsBetween(seen, now));
    desk.user.Tap(XUser::kEscape, (uint32_t)wait);
    desk.user.Sync();
    if (!AskUntil([&] { return gImportsClosed > closedBefore; }))
        Fail(name + ": Escape typed " + std::to_string(ServerMsBetween(seen, now) + wait) +
             " ms after the import window was on the screen did not close it" + Seen(desk));
    if (!ProgramAndWindowManagerDone(desk.clock, desk.windowManager))
        return Fail(name + ": the program or the window manager did not answer");
    if (const int keys = desk.source.KeysReceived(); keys != 0)
        Fail(name + ": the file manager received " + std::to_string(keys) + " keys of the user's for the import window");
}

// The user, in the program a moment ago, turns to the file manager and drops the file from there on the
// program's list.
void DropFromFileManager(Desk& desk, const std::string& name) {
    if (const std::string notReady = FieldFocusedByUser(desk.user, desk.clock, desk.windowManager, WIN_MAIN, GAD_FIELD);
        !notReady.empty())
        return Fail(name + ": " + notReady);
    if (const std::string problem = TurnToFileManager(desk); !problem.empty()) return Fail(name + ": " + problem);
    int dropsBefore = 0;
    InAnyPass([&] {
        ProgramKeys().Clear();
        dropsBefore = gDrops;
    });
    desk.source.ForgetKeys();
    const QPoint at = GadgetCentreOnScreen(GAD_FILES);
    // The drop comes after the file manager had the focus, not in the same millisecond.
    if (!desk.clock.PastNow()) return Fail(name + ": the X server's time could not be read");
    const XdndSource::Drop drop = desk.source.DropUri(XWindowOf(WIN_MAIN), at.x(), at.y(), "file://" + desk.file);
    if (!drop.problem.empty()) return Fail(name + ": " + drop.problem + Seen(desk));
    const xcb_window_t window = ImportWindowShown(desk, name, dropsBefore);
    if (!window) return;
    const xcb_timestamp_t seen = desk.clock.ServerTime();
    CheckWindowOfTheInput(desk, name, window, seen, [&](uint32_t told) {
        return told == drop.time ? std::string() : "not the drop's " + std::to_string(drop.time);
    });
}

// The program took what the X server sent it so far and what that queued for its loop. While the
// type-ahead holds input for the work of the press, the moves wait in the toolkit's queue: a busy
// machine may not have answered the press yet.
bool ProgramTookItsInput() {
    for (int pass = 0; pass < 2; ++pass)
        if (!InAnyPass([] { gui::internal::SyncWithWindowSystem(); })) return false;
    return AskUntil([] { return gDragging || (!gui::HasPendingEvent() && gui::internal::MsUntilTypeAheadBound() < 0); });
}

// The user, in the program, drags the file from its other list onto the list: a press on its row, moves
// until the program's drag runs (Qt starts it on a move past the drag distance), on to the list, and the
// button let go there.
void DragWithinTheProgram(Desk& desk, const std::string& name) {
    if (const std::string notReady = FieldFocusedByUser(desk.user, desk.clock, desk.windowManager, WIN_MAIN, GAD_FIELD);
        !notReady.empty())
        return Fail(name + ": " + notReady);
    int dropsBefore = 0, pressesBefore = 0;
    InAnyPass([&] {
        ProgramKeys().Clear();
        dropsBefore = gDrops;
        pressesBefore = gOutboxPresses;
    });
    const QPoint row = RowCentreOnScreen(GAD_OUTBOX, 0);
    desk.source.ForgetKeys();
    // A person presses on the row once the click into the field took effect: a window manager that
    // holds that click holds the press behind it too, and takes the two for a double click.
    if (!desk.user.WaitForButtonsUp() || (desk.windowManager && !desk.clock.ThroughWindowManager()))
        return Fail(name + ": the click into the field was never let through");
    const QPoint to = GadgetCentreOnScreen(GAD_FILES);
    const auto failed = [&](const std::string& what) {
        desk.user.LetGo();
        desk.user.Sync();
        Fail(name + ": " + what + Seen(desk));
    };
    desk.user.PressAt(row.x(), row.y());
    desk.user.Sync();
    // A window manager may hold the press, and the moves behind it, until it lets it through: moves
    // handed over at once come as one.
    if (!AskUntil([&] { return gOutboxPresses > pressesBefore; })) return failed("the press on the row did not reach the program");
    for (int step = 1; step <= 20 && !gDragging; ++step) {
        desk.user.MoveTo(row.x() - 5 * step, row.y());
        desk.user.Sync();
        if (!ProgramTookItsInput()) return failed("the program did not take the mouse's moves");
    }
    if (!gDragging) return failed("the program's drag did not start");
    for (const QPoint& on : {(row + to) / 2, to + QPoint(3, 0), to}) desk.user.MoveTo(on.x(), on.y());
    desk.user.Sync();
    if (!ProgramTookItsInput()) return failed("the program did not take the mouse's moves");
    const xcb_timestamp_t before = desk.clock.ServerTime();
    desk.user.LetGo();
    desk.user.Sync();
    const xcb_timestamp_t after = desk.clock.ServerTime();
    if (before == XCB_CURRENT_TIME || after == XCB_CURRENT_TIME) return Fail(name + ": the X server's time could not be read");
    const xcb_window_t window = ImportWindowShown(desk, name, dropsBefore);
    if (!window) return;
    const xcb_timestamp_t seen = desk.clock.ServerTime();
    CheckWindowOfTheInput(desk, name, window, seen, [&](uint32_t told) {
        return ServerMsBetween(before, told) >= 0 && ServerMsBetween(told, after) >= 0
                   ? std::string()
                   : "not that of the button let go, between " + std::to_string(before) + " and " + std::to_string(after);
    });
}

// Leaves no import window of a failed try behind for the next.
void CleanUp() {
    bool open = false;
    InAnyPass([&] { open = gImportOpen; });
    if (open) gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_IMPORT, -1);
    AskUntil([] { return !gImportOpen && !gDragging; });
}

struct Case {
    const char* name;
    void (*run)(Desk&, const std::string&);
};

const std::vector<Case> kCases = {
    {"a file dropped from another program on the list", DropFromFileManager},
    // After such drops: a time kept from them would show.
    {"a file dragged from the program's other list onto the list", DragWithinTheProgram},
};

// Waits (at most 10 s) until the file manager's window is on the screen. What failed, or "".
std::string FileManagerOnScreen(Desk& desk) {
    if (!desk.user.Usable() || !desk.source.Usable() || !desk.clock.Window()) return "no connection to the X server";
    // openbox drops a request made in its start: it is asked until it answers.
    if (desk.windowManager && !WaitUntilPolling("the window manager at work", [&] { return desk.clock.ThroughWindowManager(500); }))
        return "the window manager did not answer";
    if (!desk.source.Map() ||
        !WaitUntilPolling("the file manager on the screen", [&] { return desk.user.Sees(desk.source.Window(), desk.windowManager); },
                          10000))
        return "the file manager's window is not on the screen";
    return "";
}

void RunUser(Desk& desk) {
    if (const std::string problem = FileManagerOnScreen(desk); !problem.empty()) return Fail(problem);
    for (const Case& row : kCases)
        MakeTries(row.name, desk.windowManagerName, kTries, [&] {
            const int before = gFailures;
            row.run(desk, row.name);
            return gFailures == before ? TryOutcome::held : TryOutcome::failed;
        }, CleanUp);
}

TEST(DropFromOtherClient, TheWindowADropOpensIsTheUsers) {
    const FileToDrop file;
    ASSERT_FALSE(file.Path().empty()) << "the file to drop could not be made";
    const char* named = std::getenv("ORVANE_DROP_WM");
    Desk desk;
    desk.windowManagerName = named && *named ? named : "none";
    desk.windowManager = desk.windowManagerName != "none";
    desk.file = file.Path();
    gOutboxFile = file.Path();

    gui::OpenWindow(WIN_MAIN, 60, 60, 500, 340, "Dokumente", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::StringGadget(GAD_FIELD, 10, 10, 300, 24, "");
    gui::ListIconGadget(GAD_FILES, 10, 44, 230, 280, "Datei", 200);
    gui::EnableGadgetDrop(GAD_FILES, gui::DROP_FILES, gui::DRAG_COPY);
    gui::ListIconGadget(GAD_OUTBOX, 260, 44, 230, 280, "Anhang", 200);
    gui::AddGadgetItem(GAD_OUTBOX, -1, file.Path().substr(file.Path().find_last_of('/') + 1));
    gui::SetActiveGadget(GAD_FIELD);
    RunProgramWithUser(OnEvent, [&] { RunUser(desk); });
    gui::CloseWindow(WIN_MAIN);
}

}  // namespace
