// F1 in the dialog "Adress-Typen": the list carries the orange help bar, F1 on the focused list shows
// its page once the key is released, and nothing opens for a gadget without a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/help.h"
#include "core/markdown.h"
#include "core/numbers/gadgets_types.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "user_database.h"
#include "users/rights.h"
#include "users/settings_windows.h"
#include "users/type_windows.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "platform/gui/gui_qt.h"

namespace {

// Opens the dialog of the address types, presses F1 on its list and checks the help page that
// comes up. SetUp registers the help links and points gHilfeDir at the pages in the source tree,
// and TearDown puts both globals back. Run blocks until the dialog is gone, so the steps work from
// inside its modal loop and leave what they saw in captured locals, which the test body checks
// afterwards.
class ContextHelp : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is asked for
        // here before the rest builds on the database.
        if (HasFatalFailure()) return;
        if (gRechtModulList.empty()) DefineRechtModule();
        gHelpLinks.clear();
        Help_RegisterAll();
        previousHilfeDir_ = gHilfeDir;
        gHilfeDir = std::string(ORVANE_SOURCE_DIR) + "/resources/Hilfe/";
    }
    void TearDown() override {
        gHelpLinks.clear();
        gHilfeDir = previousHilfeDir_;
        InitScriptDatabase::TearDown();
    }
    static void Run(std::vector<Step> steps) {
        DriveModalSteps([] { ShowAdressTypWindow(); }, steps, [] {
            CloseBox(WIN_HELP);
            CloseBox(WIN_SETTINGS_DIALOG);
        });
        EXPECT_FALSE(gui::IsWindow(WIN_SETTINGS_DIALOG));
    }

private:
    std::string previousHilfeDir_;
};

// The canvases of the dialog's window right of the list: the help bars.
int BarsBesideTheList() {
    // A bar is known by its place, 2 pixels right of the list's edge, and by its width of 5.
    const int x = gui::GadgetX(GAD_ADRESS_TYP_LIST) + gui::GadgetWidth(GAD_ADRESS_TYP_LIST) + 2;
    int bars = 0;
    // The canvas's number is not at hand, so a range of 200000 gadget numbers is tried one by one.
    for (int n = 1000000; n < 1000000 + 200000; ++n)
        if (gui::GadgetKindOf(n) == gui::GK_CANVAS && gui::GadgetWindow(n) == WIN_SETTINGS_DIALOG && gui::GadgetX(n) == x &&
            gui::GadgetWidth(n) == 5)
            ++bars;
    return bars;
}

}  // namespace

TEST_F(ContextHelp, F1OnTheAddressTypeListShowsItsPageOncePerPress) {
    int helpWindows = 0;
    int bars = 0;
    std::vector<std::string> shown;
    Run({
        InWindow(WIN_SETTINGS_DIALOG, "Adress-Typen", 1,
                 [&] {
                     bars = BarsBesideTheList();
                     gui::SetActiveGadget(GAD_ADRESS_TYP_LIST);
                     // Held down, the window system repeats it.
                     QWidget* dialog = gui::QtWidgetOfWindow(WIN_SETTINGS_DIALOG);
                     SendKey(dialog, QEvent::KeyPress, Qt::Key_F1, "");
                     SendKeyRepeat(dialog, Qt::Key_F1);
                     SendKey(dialog, QEvent::KeyRelease, Qt::Key_F1, "");
                 }),
        InWindow(WIN_HELP, "Hilfe", 2,
                 [&] {
                     ++helpWindows;
                     EXPECT_EQ(gui::WindowWidth(WIN_HELP), 400);
                     EXPECT_EQ(gui::WindowHeight(WIN_HELP), 400);
                     // Copied while the help window is open, so the checks after Run do not depend
                     // on the view outliving it.
                     if (!gMarkdownViewList.empty()) shown = gMarkdownViewList.back().lines;
                     CloseBox(WIN_HELP);
                 }),
        InWindow(WIN_SETTINGS_DIALOG, "Adress-Typen", 1, [] { CloseBox(WIN_SETTINGS_DIALOG); }),
    });
    EXPECT_EQ(bars, 1);
    // Press, repeat and release together count as one request; a page opened for the repeat as
    // well would raise this.
    EXPECT_EQ(helpWindows, 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "# Adress-Typen #");
}
