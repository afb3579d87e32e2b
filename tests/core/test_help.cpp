// Context help: the manuals' list and opening, the orange bars beside linked fields, F1 and the
// window "Hilfe", and the help files the program ships.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/extension_images.h"
#include "core/help.h"
#include "core/helpers.h"
#include "core/markdown.h"
#include "core/numbers/gadgets_types.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "scripted_responder.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "platform/gui/gui_qt.h"

namespace {

namespace fs = std::filesystem;

// The number the tests give their own dialog. TearDown closes it by this number, so a test may end
// with the window still open.
constexpr int kWindow = 9402;
const std::string kShipped = std::string(ORVANE_SOURCE_DIR) + "/resources/Hilfe/";

// Help keeps its state in globals: the links, the entries, the icon images and the viewer list.
// The fixture resets them around each test so that no link or viewer leaks into the next one.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        gHelpLinks.clear();
        Help_InitEntries();
        // A recorder takes the place of the desktop opener: opening a manual adds its path to
        // opened and starts no program. Returning true tells the caller that opening worked.
        previousOpener_ = proc::SetDesktopOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
        // mkdtemp writes the final name over the six X in place, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/orvane-help-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The recorder holds this, so the earlier opener has to be back before the fixture is
        // destroyed.
        proc::SetDesktopOpener(previousOpener_);
        gExtensionImages.clear();
        gHelpLinks.clear();
        for (int window : {kWindow, (int)WIN_HELP})
            if (gui::IsWindow(window)) gui::CloseWindow(window);
        // Comes after the windows are closed, because closing the help window takes its own viewer
        // out of the list.
        gMarkdownViewList.clear();
        fs::remove_all(dir);
    }
    std::vector<std::string> opened;
    std::string dir;

private:
    proc::DesktopOpener previousOpener_;
};

// The bars Help_MarkWindow made: the canvases created after the probe gadget.
std::vector<int> BarsAfter(int probe) {
    std::vector<int> bars;
    // Relies on gui::ANY handing out rising numbers. Only the nineteen numbers after the probe are
    // looked at, so bars beyond that would not be found.
    for (int n = probe + 1; n < probe + 20; ++n)
        if (gui::GadgetKindOf(n) == gui::GK_CANVAS) bars.push_back(n);
    return bars;
}

int64_t ColourOf(int canvas) {
    // Gives -1 when drawing cannot start, which matches none of the expected colours. The point
    // (2, 2) is the middle column of a bar five pixels wide.
    if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return -1;
    const int64_t colour = gui::Point(2, 2);
    gui::StopDrawing();
    return colour;
}

}  // namespace

TEST_F(HelpTest, SetFolderEndsTheFolderWithOneSlash) {
    struct Case {
        const char* folder;
        const char* stored;
    };
    // A missing slash is added and an existing one is not doubled. File names are appended
    // directly to the stored folder, so both spellings must end up the same.
    for (const Case& c : {Case{"/opt/orvane/Hilfe", "/opt/orvane/Hilfe/"}, Case{"/opt/orvane/Hilfe/", "/opt/orvane/Hilfe/"}}) {
        Help_SetFolder(c.folder);
        EXPECT_EQ(gHelpPdfDir, c.stored) << c.folder;
    }
}

TEST_F(HelpTest, ListShowsTheSevenManualsWithIconsInAlternatingRows) {
    gExtensionImages = {{"pdf", 71}, {"docx", 72}};   // as the icon loader leaves them
    gui::OpenWindow(kWindow, 0, 0, 600, 300, "Liste", gui::WF_TITLEBAR);
    gui::ListIconGadget(GAD_HELP_LIST, 5, 5, 590, 290, "", 26);
    gui::AddGadgetColumn(GAD_HELP_LIST, 1, "Titel", 300);
    gui::AddGadgetColumn(GAD_HELP_LIST, 2, "Beschreibung", 700);
    // A leftover row: if Help_FillList did not clear the list first, the count below would be 8
    // instead of 7.
    gui::AddGadgetRow(GAD_HELP_LIST, -1, {"", "alt", "alt"});
    Help_FillList();
    ASSERT_EQ(gui::CountGadgetItems(GAD_HELP_LIST), 7);
    EXPECT_EQ(gui::GetGadgetItemText(GAD_HELP_LIST, 0, 1), "Installation Konfiguration Bedienkonzept");
    EXPECT_EQ(gui::GetGadgetItemText(GAD_HELP_LIST, 4, 1), "Zähler - einrichten und anwenden");
    EXPECT_EQ(gui::GetGadgetItemText(GAD_HELP_LIST, 6, 2),
              "Eine Beispielvorlage einer WORD-Datei mit einigen Platzhaltern, zur Verwendung in Schreiben");
    // The icon follows the file's extension: row 0 is a pdf and gets image 71, row 6 is the docx
    // and gets 72.
    EXPECT_EQ(gui::GetGadgetItemImage(GAD_HELP_LIST, 0), 71);
    EXPECT_EQ(gui::GetGadgetItemImage(GAD_HELP_LIST, 6), 72);
    EXPECT_EQ(gui::GetGadgetItemColor(GAD_HELP_LIST, 0, gui::COLOR_BACK), gui::RGB(255, 255, 255));
    EXPECT_EQ(gui::GetGadgetItemColor(GAD_HELP_LIST, 1, gui::COLOR_BACK), gui::RGB(245, 245, 255));
    EXPECT_EQ(gui::GetGadgetItemColor(GAD_HELP_LIST, 2, gui::COLOR_BACK), gui::RGB(255, 255, 255));
}

TEST_F(HelpTest, OpenEntryOpensAnExistingManualAndNamesAMissingOne) {
    Help_SetFolder(dir);
    // Only the file of entry 6 exists in the temporary folder, so entry 1 is certain to be
    // missing.
    std::ofstream(dir + "/Briefvorlage_ORVANE_Demo.docx") << "docx";
    // -1 and 7 lie just outside the valid range 0 to 6 and must be ignored without reaching the
    // opener.
    Help_OpenEntry(-1);
    Help_OpenEntry(7);
    EXPECT_TRUE(opened.empty());
    Help_OpenEntry(6);
    EXPECT_EQ(opened, (std::vector<std::string>{dir + "/Briefvorlage_ORVANE_Demo.docx"}));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis",
                                "Die Datei [" + dir + "/ORVANE Dashboard und Module.pdf] wurde nicht gefunden!",
                                gui::ID_OK, gui::MB_OK | gui::MB_ICONINFORMATION);
        Help_OpenEntry(1);
    }
    // Still the one path from entry 6: a missing file ends with the message and is not passed to
    // the opener.
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(HelpTest, ShippedHelpPagesAndManualsAreThere) {
    Help_RegisterAll();
    // SetUp emptied the table, so these four links all come from Help_RegisterAll.
    ASSERT_EQ(gHelpLinks.size(), 4u);
    for (const HelpLinkData& link : gHelpLinks) {
        MarkdownViewData view;
        Markdown_ReadFile(kShipped + link.file, view);
        ASSERT_FALSE(view.lines.empty()) << link.file;
        // rfind with position 0 can match only at the very start, so a result of 0 means the line
        // begins with "# ".
        EXPECT_EQ(view.lines[0].rfind("# ", 0), 0u) << link.file << " starts with its heading";
    }
    // Stops before the last entry, which is a Word file without a PDF signature and is checked by
    // name below.
    for (size_t i = 0; i + 1 < gHelpEntries.size(); ++i) {
        std::ifstream pdf(kShipped + gHelpEntries[i].file, std::ios::binary);
        // Filled with zero bytes, so a file that is missing or too short fails the comparison
        // without a separate check for opening it.
        std::string head(5, '\0');
        pdf.read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-") << gHelpEntries[i].file;
    }
    EXPECT_EQ(gHelpEntries[6].file, "Briefvorlage_ORVANE_Demo.docx");
}

TEST_F(HelpTest, LinkedGadgetsGetAnOrangeBarAtTheirRightEdge) {
    gui::OpenWindow(kWindow, 0, 0, 400, 300, "Dialog", gui::WF_TITLEBAR);
    gui::ListIconGadget(GAD_ADRESS_TYP_LIST, 10, 20, 200, 150, "", 26);
    gui::ButtonGadget(gui::ANY, 10, 200, 100, 25, "OK");   // no link
    Help_Register(GAD_ADRESS_TYP_LIST, "a.md");
    Help_Register(GAD_MARKIERUNG_LIST, "c.md");   // not in this window
    // Created right before the marking, so that the bars get higher numbers than the probe.
    const int probe = gui::TextGadget(gui::ANY, 0, 0, 1, 1, "");
    EXPECT_EQ(Help_MarkWindow(kWindow), 1);
    const std::vector<int> bars = BarsAfter(probe);
    ASSERT_EQ(bars.size(), 1u);
    // The list ends at 10 + 200 = 210 and the bar stands two pixels further right. It takes its
    // top and height from the list.
    EXPECT_EQ(gui::GadgetX(bars[0]), 212);
    EXPECT_EQ(gui::GadgetY(bars[0]), 20);
    EXPECT_EQ(gui::GadgetWidth(bars[0]), 5);
    EXPECT_EQ(gui::GadgetHeight(bars[0]), 150);
    EXPECT_EQ(ColourOf(bars[0]), gui::RGB(239, 176, 0));

    // A second link for the same gadget is added and does not replace the first. The new probe
    // leaves the bar of the first call out of the count.
    Help_Register(GAD_ADRESS_TYP_LIST, "b.md");
    const int probe2 = gui::TextGadget(gui::ANY, 0, 0, 1, 1, "");
    EXPECT_EQ(Help_MarkWindow(kWindow), 2) << "a gadget linked twice gets two bars";
    EXPECT_EQ(BarsAfter(probe2).size(), 2u);
}

// F1 pressed in the dialog (held down too: the window system repeats it) as the window system
// delivers it, and the dialog's loop given every event until the queue stays empty.
void PressF1AndRunTheDialogsLoop(bool held) {
    QWidget* dialog = gui::QtWidgetOfWindow(kWindow);
    SendKey(dialog, QEvent::KeyPress, Qt::Key_F1, "");
    // The repeat falls between press and release, as it does with a key that is held down.
    if (held) SendKeyRepeat(dialog, Qt::Key_F1);
    SendKey(dialog, QEvent::KeyRelease, Qt::Key_F1, "");
    TakeEventsThereNow(Help_CheckF1);
}

TEST_F(HelpTest, F1ShowsTheLastLinkedPageOfTheFocusedGadgetOncePerPress) {
    gHilfeDir = kShipped;
    Help_Register(GAD_ADRESS_TYP_LIST, "adressen_markierungs_felder.md");
    // Registered last, so this is the page F1 has to show; the heading checked at the end belongs
    // to it.
    Help_Register(GAD_ADRESS_TYP_LIST, "adressen_typen.md");
    gui::OpenWindow(kWindow, 0, 0, 400, 300, "Dialog", gui::WF_TITLEBAR);
    gui::ListIconGadget(GAD_ADRESS_TYP_LIST, 10, 20, 200, 150, "", 26);
    const int button = gui::ButtonGadget(gui::ANY, 10, 200, 100, 25, "OK");

    int helpWindows = 0;
    std::vector<std::string> shown;
    DriveModalSteps(
        [button] {
            gui::ModalLoop modal(kWindow);
            // No F1, or F1 on a gadget without a page: nothing opens.
            gui::SetActiveGadget(GAD_ADRESS_TYP_LIST);
            // The linked list has the focus but no key was sent, so focus alone must not open the
            // help.
            TakeEventsThereNow(Help_CheckF1);
            gui::SetActiveGadget(button);
            PressF1AndRunTheDialogsLoop(false);
            EXPECT_FALSE(gui::IsWindow(WIN_HELP));
            gui::SetActiveGadget(GAD_ADRESS_TYP_LIST);
            PressF1AndRunTheDialogsLoop(true);
        },
        {
            InWindow(WIN_HELP, "Hilfe", 2,
                     [&] {
                         ++helpWindows;
                         EXPECT_EQ(gui::WindowWidth(WIN_HELP), 400);
                         EXPECT_EQ(gui::WindowHeight(WIN_HELP), 400);
                         ASSERT_EQ(gMarkdownViewList.size(), 1u);
                         // Copied while the window is open, because closing it empties the viewer
                         // list.
                         shown = gMarkdownViewList.back().lines;
                         CloseBox(WIN_HELP);
                     }),
        },
        [] { CloseBox(WIN_HELP); });
    // The count covers the whole run: F1 on the button adds nothing, and the held press on the
    // list adds one despite its repeat.
    EXPECT_EQ(helpWindows, 1) << "once per press, held down too";
    EXPECT_FALSE(gui::IsWindow(WIN_HELP));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "# Adress-Typen #");
    EXPECT_TRUE(gMarkdownViewList.empty()) << "the viewer goes with its window";
}
