// The screenshot hot key works while a dialog waits for the user: its loop hands the key to the handler
// the program sets at start-up, and the dialog stays open for the next step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/first_start.h"
#include "core/db_update.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "letters/table_designer.h"
#include "modal_guard.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "users/login.h"
#include "widgets/msg_box.h"

namespace {

struct DialogCase {
    const char* name;
    std::function<void()> run;     // opens the dialog and waits in its loop
    std::function<int()> window;   // the dialog's window once it is open
};

void CloseAllWindows(const std::vector<int>& windows) {
    for (int window : windows)
        if (gui::IsWindow(window)) gui::CloseWindow(window);
}

TEST(DialogHotKeys, TheScreenshotKeyReachesTheHandlerWhileADialogWaits) {
    ExpectMessageBoxes expected;
    std::vector<MsgBoxButtonData> buttons(1);
    buttons[0].caption = "OK";
    const std::vector<DialogCase> cases = {
        {"login", [] { ShowLoginDialog(); }, [] { return WIN_LOGIN; }},
        {"database update", [] { ShowDatabaseUpdateWindow({"ALTER TABLE a ADD b;"}, 2, 0, "orvane.db"); },
         [] { return DBUPDATE_WINDOW; }},
        {"message box", [&] { MsgBox_Show("Frage", "Weiter?", 300, buttons); },
         [] { return gMsgBoxList.empty() ? -1 : static_cast<int>(gMsgBoxList.back().window); }},
        {"table designer", [] { WordTable_OpenDesigner(); }, [] { return WIN_TABLE_LAYOUT; }},
        {"first start", [] { RunFirstStartWizard(); }, [] { return WIN_FIRST_START; }},
    };
    // The designer and the wizard draw in the program's fonts.
    if (!gui::IsFont(FONT_8)) gui::LoadFont(FONT_8, "Verdana", 8);
    if (!gui::IsFont(FONT_10)) gui::LoadFont(FONT_10, "Verdana", 10);
    if (!gui::IsFont(FONT_20_BOLD)) gui::LoadFont(FONT_20_BOLD, "Verdana", 20, gui::FONT_BOLD);
    std::vector<int> handled;
    gui::SetModalHotKeyHandler([&](int hotKey) { handled.push_back(hotKey); });
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        handled.clear();
        const auto inDialog = [&](std::function<void(int window)> action) -> Step {
            return [&c, action] {
                const int window = c.window();
                if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(window)) return false;
                action(window);
                return true;
            };
        };
        DriveModalSteps(c.run,
                        {inDialog([](int) { gui::PostEvent(gui::EVENT_HOTKEY, -1, HOTKEY_SCREENSHOT); }),
                         inDialog([](int window) { CloseBox(window); })},
                        [&] { CloseAllWindows({c.window()}); });
        EXPECT_EQ(handled, std::vector<int>{HOTKEY_SCREENSHOT});
    }
    gui::SetModalHotKeyHandler(nullptr);
}

}  // namespace
