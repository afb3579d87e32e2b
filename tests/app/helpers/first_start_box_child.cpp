// On a real X server (the parent test starts Xvfb, with metacity or with no window manager, and sets
// DISPLAY, QT_QPA_PLATFORM=xcb and ORVANE_OPENED_WM): the first start walked by keys. The user opens
// the wizard from a button of the main window, Return goes on to the "Datenbank" page, Tab reaches the
// path box, and Space (or Return) on it opens "Datenbankdatei auswählen": the file name typed 300 ms
// after that has the focus, over the name the program put there, arrives whole, and Return chooses it
// (the table of window_opened_by_user.h).
// A gtest program: its exit code and output are the parent test's result; each way prints how many of
// its tries held.
#include <gtest/gtest.h>

#include <QPoint>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/first_start.h"
#include "core/numbers/gadgets_app.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "interface_thread.h"
#include "platform/gui/gui.h"
#include "window_opened_by_user.h"
#include "x_program.h"
#include "x_user.h"

namespace {

constexpr int WIN_MAIN = 1170, GAD_FIELD = 1171, GAD_SET_UP = 1172;

// Interface thread only, read by the user through InAnyPass.
bool gWizardRuns = false;

// The wizard comes before any other window of the program: the main window goes while it runs.
void OnEvent(int kind) {
    if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_SET_UP && gui::EventType() == gui::ET_LEFT_CLICK) {
        gWizardRuns = true;
        gui::HideWindow(WIN_MAIN, true);
        RunFirstStartWizard();
        gui::HideWindow(WIN_MAIN, false);
        gWizardRuns = false;
    }
}

// The user clicks the main window's button, goes on to the database page by Return, Tabs to the path
// box and presses the key.
OpeningWay KeyOnPathBox(const std::string& name, xcb_keysym_t key) {
    OpeningWay way;
    way.name = name;
    way.open = [key](XUser& user, OtherClient& clock, bool windowManager) {
        if (std::string problem = FieldFocusedByUser(user, clock, windowManager, WIN_MAIN, GAD_FIELD); !problem.empty())
            return problem;
        const QPoint button = GadgetCentreOnScreen(GAD_SET_UP);
        user.Click(button.x(), button.y());
        user.Sync();
        if (!WindowFocused(user, WIN_FIRST_START)) return std::string("the wizard did not come up with the focus");
        user.Tap(XUser::kReturn);
        user.Sync();
        if (!AskUntil([] { return gFirstStartStep == 2; })) return std::string("Return did not go on to the database page");
        if (std::string problem = TabOnTo(user, GAD_FIRST_START_BOX); !problem.empty()) return problem;
        user.Tap(key);
        user.Sync();
        return std::string();
    };
    way.text = "probe.db";
    way.replacesText = true;
    way.answered = [](std::string& answer) {
        answer = gFirstStartDBFile;
        return !answer.empty();
    };
    way.answer = gDataDir + way.text;
    way.after = [] {
        bool runs = false;
        InAnyPass([&] { runs = gWizardRuns; });
        if (!runs) return;
        gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_FIRST_START, -1);
        AskUntil([] { return !gWizardRuns; });
    };
    return way;
}

TEST(FirstStartBox, TheFileDialogOpenedFromThePathBoxTakesTheNameTypedAtOnce) {
    char folder[] = "/tmp/orvane-first-start-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    gDataDir = std::string(folder) + "/";
    gSettingsFile = gDataDir + "settings.txt";
    if (!gui::IsFont(FONT_10)) gui::LoadFont(FONT_10, "Verdana", 10);
    if (!gui::IsFont(FONT_20_BOLD)) gui::LoadFont(FONT_20_BOLD, "Verdana", 20, gui::FONT_BOLD);
    gui::OpenWindow(WIN_MAIN, 60, 60, 420, 160, "Hauptfenster", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::StringGadget(GAD_FIELD, 10, 10, 300, 24, "");
    gui::ButtonGadget(GAD_SET_UP, 10, 44, 200, 26, "Einrichten");
    gui::SetActiveGadget(GAD_FIELD);
    const std::vector<OpeningWay> ways = {
        KeyOnPathBox("Space on the first start's path box", ' '),
        KeyOnPathBox("Return on the first start's path box", XUser::kReturn),
    };
    RunOpeningWays(ways, WIN_MAIN, WindowManagerNamed("ORVANE_OPENED_WM"), OnEvent);
    gui::CloseWindow(WIN_MAIN);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
