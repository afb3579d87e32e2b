// The message box: the clicked button's index, closing, press-and-release on the same button,
// callbacks, the layout of text and buttons, the shared fonts and the word wrapping.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QEvent>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "gui_input.h"
#include "modal_guard.h"
#include "modal_steps.h"
#include "widgets/msg_box.h"

namespace {

// Closes the innermost box through its Qt widget, as a user closing the window would. The list
// must not be empty, since back() has no meaning then, so callers that cannot be sure check first.
void CloseBox() {
    QWidget* w = gui::QtWidgetOfWindow((int)gMsgBoxList.back().window);
    ASSERT_NE(w, nullptr);
    w->close();
}

// Sends a mouse event to the canvas of the innermost box. The buttons are areas on that canvas and
// not widgets, so p is in canvas coordinates.
void Mouse(QPoint p, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    SendMouse(WidgetOf((int)gMsgBoxList.back().canvas), p, type, button, held, Qt::NoModifier, 700);
}

// The box writes y and height into the caller's vector when it lays itself out, so the point is
// right only once the box is shown. The fixed x of 40 is enough because the buttons stand below
// one another.
QPoint CentreOf(const MsgBoxButtonData& button) { return QPoint(40, (int)(button.y + button.height / 2)); }

// The move comes first so that the button is already under the mouse when it is pressed, as with a
// real pointer.
void Press(const MsgBoxButtonData& button) {
    Mouse(CentreOf(button), QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    Mouse(CentreOf(button), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
}
// The move carries the held left button, so it counts as part of the press. The release itself
// reports no button held, as Qt leaves the released one out of that state.
void Release(const MsgBoxButtonData& button) {
    Mouse(CentreOf(button), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    Mouse(CentreOf(button), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

// Shows the box and runs the steps from inside its own loop, each once the box is the innermost one,
// has handled the input of the steps before, and the step's own state (ready) holds.
int ShowWithSteps(const std::string& title, const std::string& text, int width,
                  std::vector<MsgBoxButtonData>& buttons, std::vector<ModalStep> steps,
                  std::function<bool()> ready = {}) {
    // Declares that boxes are expected for as long as this object lives. Without it the modal
    // guard would fail the test, as the ModalGuard tests show.
    ExpectMessageBoxes expected;
    const int depth = gui::ModalLoopDepth();
    // The place this call's box will take in the list: 1 for an outer box, 2 for one shown from
    // its callback. Comparing with it keeps nested calls from acting on each other's box.
    const size_t level = gMsgBoxList.size() + 1;
    // -2 is neither a button index nor the -1 of a closed box, so it shows that MsgBox_Show has
    // not returned.
    int result = -2;
    RunModalSteps([&] { result = MsgBox_Show(title, text, width, buttons); }, steps,
                  [&] {
                      // Closes the box only while this call's own box is the innermost one.
                      if (gMsgBoxList.size() == level) CloseBox();
                  },
                  [&] {
                      // A step must wait until the box's own loop runs one level deeper than the
                      // caller's. An entry in the list alone would not show that the loop has
                      // started.
                      return gui::ModalLoopDepth() == depth + 1 && gMsgBoxList.size() == level && (!ready || ready());
                  });
    return result;
}

// A step that acts as soon as the box is ready for it.
ModalStep Then(std::function<void()> act) { return {"the box", {}, std::move(act)}; }

std::vector<MsgBoxButtonData> Buttons(int count) {
    std::vector<MsgBoxButtonData> buttons(count);
    for (int i = 0; i < count; i++) {
        buttons[i].caption = "Knopf " + std::to_string(i);
        buttons[i].description = "Beschreibung " + std::to_string(i);
    }
    return buttons;
}

// Fixture that starts every test without shared fonts, so a box loads its own unless the test
// calls MsgBox_SetFont. It also checks that no box is left in the list, since one left over would
// shift the level that ShowWithSteps counts on.
class MsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override { gMsgBoxFonts = MsgBoxFontsData{}; }
    void TearDown() override {
        EXPECT_TRUE(gMsgBoxList.empty());
        gMsgBoxFonts = MsgBoxFontsData{};
    }
};

TEST_F(MsgBoxTest, ClickReturnsTheButtonsIndexAndClosesTheBox) {
    for (int index : {0, 1, 2}) {
        std::vector<MsgBoxButtonData> buttons = Buttons(3);
        int window = 0;
        int result = ShowWithSteps("Frage", "Was nun?", 300, buttons, {Then([&] {
                                       // The id is taken while the box is open, as its entry is
                                       // gone from the list when the call returns.
                                       window = (int)gMsgBoxList.back().window;
                                       Press(buttons[index]);
                                       Release(buttons[index]);
                                   })});
        EXPECT_EQ(result, index);
        EXPECT_FALSE(gui::IsWindow(window));
    }
}

TEST_F(MsgBoxTest, ClosingTheWindowReturnsMinusOne) {
    // With no buttons at all, closing the window is the way out and has to give the same -1.
    for (int count : {0, 2}) {
        std::vector<MsgBoxButtonData> buttons = Buttons(count);
        std::string title;
        int result = ShowWithSteps("Nur schließen", "Kein Knopf", 250, buttons, {Then([&] {
                                       title = gui::GetWindowTitle((int)gMsgBoxList.back().window);
                                       CloseBox();
                                   })});
        EXPECT_EQ(result, -1) << count << " buttons";
        EXPECT_EQ(title, "Nur schließen");
    }
}

// A click needs press and release on the same button. State 2 is pressed, 1 is under the mouse and
// 0 is normal. Each step waits for the states the previous input should cause, so the release is
// not sent before the press has been handled.
TEST_F(MsgBoxTest, PressAndReleaseOnDifferentButtonsCountsAsNoClick) {
    std::vector<MsgBoxButtonData> buttons = Buttons(2);
    int result = ShowWithSteps("Frage", "Text", 300, buttons,
                               {Then([&] { Press(buttons[0]); }),
                                {"the first button pressed",
                                 [&] { return buttons[0].state == 2 && gMsgBoxList.back().pressedIndex == 0; },
                                 [&] { Release(buttons[1]); }},
                                {"the second button under the mouse, the first one back to normal",
                                 [&] { return buttons[1].state == 1 && buttons[0].state == 0; },
                                 [&] {
                                     // The box must still be open here; otherwise the -1 below
                                     // would not come from CloseBox.
                                     EXPECT_EQ(gMsgBoxList.size(), 1u);
                                     CloseBox();
                                 }}});
    EXPECT_EQ(result, -1);
}

// A button with a callback does not end the box, so two full clicks give two calls and the result
// is the -1 from CloseBox. The step waits for at least two calls and then checks for exactly two,
// which also catches one too many.
TEST_F(MsgBoxTest, CallbackRunsAtEveryPressAndNeverCloses) {
    std::vector<MsgBoxButtonData> buttons = Buttons(2);
    int calls = 0;
    buttons[0].callback = [&calls] { calls++; };
    int result = ShowWithSteps("Frage", "", 300, buttons,
                               {Then([&] {
                                    Press(buttons[0]);
                                    Release(buttons[0]);
                                    Press(buttons[0]);
                                    Release(buttons[0]);
                                }),
                                {"two callback calls", [&] { return calls >= 2; },
                                 [&] {
                                     EXPECT_EQ(calls, 2);
                                     EXPECT_EQ(gMsgBoxList.size(), 1u);
                                     CloseBox();
                                 }}});
    EXPECT_EQ(result, -1);
}

TEST_F(MsgBoxTest, CallbackMayOpenANestedBox) {
    std::vector<MsgBoxButtonData> outer = Buttons(2);
    int innerResult = -2;
    bool innerOpen = false;
    // The callback runs at the press, inside the outer box's loop, and shows a second box with a
    // loop of its own. The outer button is therefore released only in the second step, after the
    // inner box has answered.
    outer[0].callback = [&] {
        std::vector<MsgBoxButtonData> inner = Buttons(2);
        // While this is true, the ready condition passed for the outer box holds its steps back,
        // so they cannot run in the middle of the inner box.
        innerOpen = true;
        innerResult = ShowWithSteps("Innen", "Zweite Frage", 200, inner, {Then([&] {
                                        EXPECT_EQ(gMsgBoxList.size(), 2u);
                                        Press(inner[1]);
                                        Release(inner[1]);
                                    })});
        innerOpen = false;   // the inner box's closing flush is over
    };
    std::vector<ModalStep> steps = {Then([&] { Press(outer[0]); }),
                                    {"the inner box answered", [&] { return innerResult != -2; }, [&] {
                                         Release(outer[0]);
                                         Press(outer[1]);
                                         Release(outer[1]);
                                     }}};
    int result = ShowWithSteps("Außen", "Erste Frage", 300, outer, steps, [&] { return !innerOpen; });
    EXPECT_EQ(innerResult, 1);
    EXPECT_EQ(result, 1);
}

// Keys work the buttons as on any dialog, delivered as the window system delivers them (to what holds
// the box's keyboard focus): the focus starts on the first button, Tab, Shift+Tab and the arrow keys
// move it round the buttons, Space and Return press the button that has it; a button with a callback
// calls it and leaves the box open.
TEST_F(MsgBoxTest, KeysMoveTheFocusAndPressTheButtonThatHasIt) {
    const KeyStroke tab = kTabKey, backTab = kBackTabKey, up{Qt::Key_Up, ""}, down{Qt::Key_Down, ""},
                    space = kSpaceKey, enter = kReturnKey;
    struct Case {
        const char* name;
        std::vector<KeyStroke> keys;
        bool callbackOnFirst;
        int result;
        int calls;
    };
    // With three buttons the focus goes 0, 1, 2 and back to 0, so three Tabs and Return give 0,
    // and Shift+Tab from the first gives 2. Down, Down, Up goes 1, 2, 1. In the last case Space
    // and Return each call the callback of button 0, and after Tab, Return ends the box with 1.
    const Case cases[] = {
        {"Return", {enter}, false, 0, 0},
        {"Space", {space}, false, 0, 0},
        {"Tab, Space", {tab, space}, false, 1, 0},
        {"Tab round the buttons, Return", {tab, tab, tab, enter}, false, 0, 0},
        {"Shift+Tab from the first, Return", {backTab, enter}, false, 2, 0},
        {"Down, Down, Up, Space", {down, down, up, space}, false, 1, 0},
        {"a callback twice, then Tab, Return", {space, enter, tab, enter}, true, 1, 2},
    };
    for (const Case& c : cases) {
        std::vector<MsgBoxButtonData> buttons = Buttons(3);
        int calls = 0;
        if (c.callbackOnFirst) buttons[0].callback = [&calls] { calls++; };
        const int result = ShowWithSteps("Frage", "Was nun?", 300, buttons, {Then([&] {
                                             PressKeys(WidgetOf((int)gMsgBoxList.back().canvas), c.keys);
                                         })});
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

// The window the box stands over takes no click or key while the box is open, however the window
// system delivers them.
TEST_F(MsgBoxTest, TheWindowBelowTakesNoClickOrKeyWhileTheBoxIsOpen) {
    // This window has to be open before the box, so that the box stands over it.
    const int below = gui::OpenWindow(gui::ANY, 10, 10, 300, 100, "Adresse", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    const int field = gui::StringGadget(gui::ANY, 10, 10, 200, 22, "Hans");
    std::vector<MsgBoxButtonData> buttons = Buttons(2);
    std::string whileOpen;
    ShowWithSteps("Frage", "Was nun?", 300, buttons, {Then([&] {
                      ClickAndType(field, "QQ");
                      // Read while the box is still open, because that is the time in which the
                      // field must not change.
                      whileOpen = gui::GetGadgetText(field);
                      CloseBox();
                  })});
    EXPECT_EQ(whileOpen, "Hans");
    gui::CloseWindow(below);
}

// Layout: text lines from y 5, 10 below them the buttons, each caption + 5 + description lines + 5
// high and 5 apart; the window takes the content height and keeps the 200-pixel box's centre.
TEST_F(MsgBoxTest, LayoutWrapsTextAndDescriptionsAndCentresTheWindow) {
    const std::string longText =
        "Dieser Text ist so lang, dass er in einem schmalen Fenster auf mehrere Zeilen umbrochen werden muss.";
    // A snapshot of the box's measures. It is filled inside the step, because the box's data leave
    // the list when it closes.
    struct Seen {
        int64_t height = 0, windowHeight = 0, canvasHeight = 0, windowY = 0;
    };
    auto show = [&](const std::string& text, std::vector<MsgBoxButtonData>& buttons, Seen& seen) {
        ShowWithSteps("Layout", text, 220, buttons, {Then([&] {
                          const MsgBoxData& box = gMsgBoxList.back();
                          seen = {box.height, gui::WindowHeight((int)box.window),
                                  gui::GadgetHeight((int)box.canvas), gui::WindowY((int)box.window)};
                          CloseBox();
                      })});
    };

    // Without text the first button starts at 5: neither a text line nor the gap of 10 below the
    // text is counted.
    std::vector<MsgBoxButtonData> noText = Buttons(1);
    Seen small;
    show("", noText, small);
    EXPECT_EQ(noText[0].y, 5);

    // Measure lines as the box does: Verdana 10 for the text, 10 bold and 8 for the buttons.
    const int image = gui::CreateImage(gui::ANY, 10, 10);
    const int textFont = gui::LoadFont(gui::ANY, "Verdana", 10);
    const int captionFont = gui::LoadFont(gui::ANY, "Verdana", 10, gui::FONT_BOLD);
    const int descriptionFont = gui::LoadFont(gui::ANY, "Verdana", 8);
    ASSERT_TRUE(gui::StartDrawing(gui::ImageOutput(image)));
    gui::DrawingFont(textFont);
    MsgBoxWrapResult textLines;
    // The text may be 210 wide in the 220 wide box; the descriptions get 5 less, 205.
    MsgBox_WrapText(longText, 210, textLines);
    const int textLineHeight = gui::TextHeight("Ag");
    gui::DrawingFont(captionFont);
    const int captionHeight = gui::TextHeight("Ag");
    gui::DrawingFont(descriptionFont);
    const int descriptionLineHeight = gui::TextHeight("Ag");
    std::vector<MsgBoxButtonData> tall = Buttons(6);
    // One long description in the middle shows that a taller button pushes down the ones after it,
    // while the others keep the short height.
    tall[2].description = longText;
    MsgBoxWrapResult descriptionLines;
    MsgBox_WrapText(longText, 220 - 10 - 5, descriptionLines);
    gui::StopDrawing();
    gui::FreeImage(image);
    // These are the test's own copies for measuring. The box shown next has to bring its fonts
    // itself.
    for (int font : {textFont, captionFont, descriptionFont}) gui::FreeFont(font);
    // Makes sure that both texts really wrap; with a single line the height formulas below would
    // prove little.
    ASSERT_GE(textLines.count, 3);
    ASSERT_GE(descriptionLines.count, 3);

    Seen big;
    show(longText, tall, big);
    const int64_t firstY = 5 + textLines.count * textLineHeight + 10;
    const int64_t shortHeight = captionHeight + 5 + descriptionLineHeight + 5;
    const int64_t longHeight = captionHeight + 5 + descriptionLines.count * descriptionLineHeight + 5;
    EXPECT_EQ(tall[0].y, firstY);
    EXPECT_EQ(tall[0].height, shortHeight);
    EXPECT_EQ(tall[2].height, longHeight);
    EXPECT_EQ(tall[3].y, tall[2].y + longHeight + 5);
    // Below the last button come its gap of 5 and a closing margin of 10.
    EXPECT_EQ(big.height, tall[5].y + tall[5].height + 5 + 10);
    ASSERT_GT(big.height, 200);

    for (const Seen& s : {small, big}) {
        EXPECT_EQ(s.windowHeight, s.height);
        EXPECT_EQ(s.canvasHeight, s.height);
    }
    // Both started as centred 200-pixel windows at the same y.
    EXPECT_EQ(small.windowY - big.windowY, (200 - small.height) / 2 - (200 - big.height) / 2);
}

// A box without shared fonts loads its own and frees them on closing. After MsgBox_SetFont it uses
// the ids in gMsgBoxFonts, and these must stay valid when it is gone.
TEST_F(MsgBoxTest, SharedFontsOutliveTheBoxOwnFontsDoNot) {
    std::vector<MsgBoxButtonData> buttons = Buttons(1);
    int64_t ownFont = 0;
    ShowWithSteps("Eigene", "Text", 200, buttons, {Then([&] {
                      ownFont = gMsgBoxList.back().textFont;
                      CloseBox();
                  })});
    EXPECT_FALSE(gui::IsFont((int)ownFont));

    EXPECT_EQ(MsgBox_SetFont("Verdana", 8), 0);
    int64_t usedFont = 0, usedDescription = 0;
    ShowWithSteps("Geteilt", "Text", 200, buttons, {Then([&] {
                      usedFont = gMsgBoxList.back().textFont;
                      usedDescription = gMsgBoxList.back().descriptionFont;
                      CloseBox();
                  })});
    EXPECT_EQ(usedFont, gMsgBoxFonts.text);
    EXPECT_EQ(usedDescription, gMsgBoxFonts.description);
    EXPECT_TRUE(gui::IsFont((int)usedFont));
}

// The guard every test program runs under: a box that no test drives fails the test at once, named,
// and is closed instead of waiting for ever.
TEST(ModalGuard, AnUnexpectedMessageBoxFailsTheTestNamingItAndIsClosed) {
    std::vector<MsgBoxButtonData> buttons = Buttons(1);
    int result = -2;
    // The macro passes if the statement causes exactly one nonfatal failure containing this text,
    // and that failure does not count against the test. The nonfatal form may use locals such as
    // buttons and result.
    EXPECT_NONFATAL_FAILURE(result = MsgBox_Show("Unerwartet", "Niemand fragt", 200, buttons),
                            "Unexpected message box: \"Unerwartet\" / \"Niemand fragt\"");
    // A box closed by the guard returns the same -1 as one closed by the user.
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(gMsgBoxList.empty());
}

// Also a box that a step answers at once, before the guard's next look, is reported: the guard looks
// as the box is shown, so a box the test forgot to declare fails every run, not only a slow one.
TEST(ModalGuard, AnUndeclaredBoxAnsweredAtOnceStillFailsTheTest) {
    testing::TestPartResultArray failures;
    {
        // Catches the failures of this thread until the block ends. After that the normal reporter
        // is back, so the checks below count for this test itself. The array is declared outside
        // because it is read after the reporter is gone.
        testing::ScopedFakeTestPartResultReporter intercept(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        for (int i = 1; i <= 5; i++) {
            std::vector<MsgBoxButtonData> buttons = Buttons(1);
            // RunModalSteps is called directly, since ShowWithSteps would declare the box and
            // leave nothing to report. The five titles differ, so a report missing for one round
            // cannot be covered by another.
            RunModalSteps([&] { MsgBox_Show("Unerwartet " + std::to_string(i), "Gleich beantwortet", 200, buttons); },
                          {Then([] { PressKeys(WidgetOf((int)gMsgBoxList.back().canvas), {kSpaceKey}); })},
                          [] {
                              if (!gMsgBoxList.empty()) CloseBox();
                          });
        }
    }
    for (int i = 1; i <= 5; i++) {
        const std::string expected = "Unexpected message box: \"Unerwartet " + std::to_string(i) + "\"";
        bool reported = false;
        for (int f = 0; f < failures.size(); f++)
            reported = reported || std::string(failures.GetTestPartResult(f).message()).find(expected) != std::string::npos;
        EXPECT_TRUE(reported) << "box " << i << " was answered without a failure";
    }
    EXPECT_TRUE(gMsgBoxList.empty());
}

// The widths are measured in the same font as the wrapping, so the cases hold whatever size
// Verdana, or a font in its place, has on the machine.
TEST(MsgBoxWrapTest, WrapsAtSpacesMeasuredInTheDrawingFont) {
    const int image = gui::CreateImage(gui::ANY, 10, 10);
    const int font = gui::LoadFont(gui::ANY, "Verdana", 10);
    ASSERT_TRUE(gui::StartDrawing(gui::ImageOutput(image)));
    gui::DrawingFont(font);
    auto width = [](const std::string& s) { return gui::TextWidth(s); };

    struct Case {
        std::string text;
        int maxWidth;
        std::vector<std::string> lines;
    };
    // Every line keeps a space after its last word, even the final one. A line exactly maxWidth
    // wide still fits. Leading spaces go, while double spaces inside a line stay. A word that is
    // too long gets a line of its own unbroken. A \r ends the line and stays with its word. A
    // width of 0 gives no lines.
    const std::vector<Case> cases = {
        {"", 100, {}},
        {"     ", 100, {}},
        {"eins", 0, {}},
        {"  eins zwei drei  ", width("eins zwei "), {"eins zwei ", "drei "}},
        {"eins zwei drei", width("eins "), {"eins ", "zwei ", "drei "}},
        {"a  b", 1000, {"a  b "}},
        {"kurz Überlangeswort x", width("kurz "), {"kurz ", "Überlangeswort ", "x "}},
        {"eins\r zwei", 1000, {"eins\r ", "zwei "}},
        {"eins zwei\r drei", width("eins "), {"eins ", "zwei\r ", "drei "}},
    };
    for (const Case& c : cases) {
        // A fresh result for each case, because MsgBox_WrapText adds to the lines it is given.
        MsgBoxWrapResult result;
        MsgBox_WrapText(c.text, c.maxWidth, result);
        EXPECT_EQ(result.lines, c.lines) << "\"" << c.text << "\" in " << c.maxWidth;
        EXPECT_EQ(result.count, (int64_t)c.lines.size()) << c.text;
    }

    // Existing lines stay in front and count goes on from its old value: 1 + 2 = 3.
    MsgBoxWrapResult appended;
    appended.lines = {"vorher "};
    appended.count = 1;
    MsgBox_WrapText("eins zwei", width("eins "), appended);
    EXPECT_EQ(appended.lines, (std::vector<std::string>{"vorher ", "eins ", "zwei "}));
    EXPECT_EQ(appended.count, 3);

    // Drawing has to stop before the font and the image it uses are freed.
    gui::StopDrawing();
    gui::FreeFont(font);
    gui::FreeImage(image);
}

}  // namespace
