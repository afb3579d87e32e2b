// The colour gadget: its frames and fill, the colour requester on a click, and the registry.
#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>

#include "platform/gui/gui.h"
#include "gui_input.h"
#include "scripted_responder.h"
#include "widgets/color_gadget.h"

namespace {

constexpr int64_t kBlack = gui::RGB(0, 0, 0);
constexpr int64_t kWhite = gui::RGB(255, 255, 255);

class ColorGadgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 20, 20, 300, 100, "Zelle", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        ASSERT_GT(window, 0);
        // A field before it keeps the focus, so that it shows no focus frame.
        before = gui::StringGadget(gui::ANY, 60, 10, 100, 20, "");
        field = ColorGadget_Create(gui::ANY, 10, 10, 40, 20, -1);
        ASSERT_GT(field, 0);
        gui::SetActiveGadget(before);
        GadgetEvents();
    }
    void TearDown() override {
        ColorGadget_Free(field);
        gui::CloseWindow(window);
        GadgetEvents();
    }
    // A left click on the field; returns the gadget events it led to.
    std::vector<gui::Event> Click() {
        QWidget* w = WidgetOf(field);
        SendMouse(w, QPoint(20, 10), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, 700);
        SendMouse(w, QPoint(20, 10), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
        SendMouse(w, QPoint(20, 10), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
        return GadgetEvents();
    }
    int64_t Pixel(int x, int y) {
        EXPECT_TRUE(gui::StartDrawing(gui::CanvasOutput(field)));
        const int64_t c = gui::Point(x, y);
        gui::StopDrawing();
        return c;
    }
    // Frame, inner frame and the fill at both inner corners.
    void ExpectField(int64_t fill) {
        EXPECT_EQ(Pixel(0, 0), kBlack);
        EXPECT_EQ(Pixel(39, 19), kBlack);
        EXPECT_EQ(Pixel(1, 1), kWhite);
        EXPECT_EQ(Pixel(38, 18), kWhite);
        EXPECT_EQ(Pixel(2, 2), fill);
        EXPECT_EQ(Pixel(37, 17), fill);
    }
    int window = 0, field = 0, before = 0;
};

TEST_F(ColorGadgetTest, NoColourShowsWhiteAndACancelledRequesterKeepsIt) {
    ExpectField(kWhite);
    EXPECT_EQ(ColorGadget_GetColor(field), -1);
    ScriptedResponder responder;
    responder.ExpectColor(-1);
    Click();
    ASSERT_EQ(responder.Calls().size(), 1u);
    EXPECT_EQ(responder.Calls()[0].colour, -1);   // starts from the field's colour
    EXPECT_EQ(ColorGadget_GetColor(field), -1);
    ExpectField(kWhite);
}

TEST_F(ColorGadgetTest, AChosenColourFillsTheFieldAndPostsNothing) {
    ScriptedResponder responder;
    responder.ExpectColor(gui::RGB(10, 20, 30));
    for (const gui::Event& e : Click()) EXPECT_EQ(e.gadget, field);
    EXPECT_EQ(ColorGadget_GetColor(field), gui::RGB(10, 20, 30));
    ExpectField(gui::RGB(10, 20, 30));

    // Black is a colour, not none; the next requester starts from the shown colour.
    responder.ExpectColor(0);
    Click();
    ASSERT_EQ(responder.Calls().size(), 2u);
    EXPECT_EQ(responder.Calls()[1].colour, gui::RGB(10, 20, 30));
    EXPECT_EQ(ColorGadget_GetColor(field), 0);
    ExpectField(kBlack);
}

TEST_F(ColorGadgetTest, SetColorRedrawsAndFreedOrUnknownFieldsReadMinusOne) {
    ColorGadget_SetColor(field, gui::RGB(200, 0, 0));
    EXPECT_EQ(ColorGadget_GetColor(field), gui::RGB(200, 0, 0));
    ExpectField(gui::RGB(200, 0, 0));
    ColorGadget_SetColor(field, -5);
    EXPECT_EQ(ColorGadget_GetColor(field), -5);
    ExpectField(kWhite);

    EXPECT_EQ(ColorGadget_GetColor(424242), -1);
    EXPECT_EQ(ColorGadget_SetColor(424242, 0), 0);
    ColorGadget_Free(field);
    EXPECT_EQ(ColorGadget_GetColor(field), -1);
    EXPECT_TRUE(gui::IsGadget(field));
    ScriptedResponder responder;   // a click on a freed field opens no requester
    Click();
    EXPECT_TRUE(responder.Calls().empty());
}

// Tab reaches the field, which shows the focus in its inner frame; Space and Return ask for the colour.
TEST_F(ColorGadgetTest, TabReachesTheFieldAndSpaceOrReturnAsksForTheColour) {
    PressKeys(WidgetOf(before), {kTabKey});
    GadgetEvents();
    EXPECT_EQ(gui::GetActiveGadget(), field);
    EXPECT_EQ(Pixel(1, 1), CANVASBUTTON_FOCUS_COLOUR);
    ScriptedResponder responder;
    responder.ExpectColor(gui::RGB(10, 20, 30)).ExpectColor(gui::RGB(40, 50, 60));
    PressKeys(WidgetOf(field), {kSpaceKey});
    GadgetEvents();
    EXPECT_EQ(ColorGadget_GetColor(field), gui::RGB(10, 20, 30));
    PressKeys(WidgetOf(field), {kReturnKey});
    GadgetEvents();
    EXPECT_EQ(ColorGadget_GetColor(field), gui::RGB(40, 50, 60));
    EXPECT_EQ(responder.Pending(), 0u);
}

// The cell editor opens again with the same gadget number: the new field's colour counts.
TEST_F(ColorGadgetTest, AFieldCreatedAgainWithItsNumberTakesTheNewColour) {
    const int fixed = 4712;
    ColorGadget_Create(fixed, 60, 10, 40, 20, gui::RGB(1, 2, 3));
    ColorGadget_Create(fixed, 60, 10, 40, 20, -1);
    EXPECT_EQ(ColorGadget_GetColor(fixed), -1);
    ColorGadget_SetColor(fixed, gui::RGB(4, 5, 6));
    EXPECT_EQ(ColorGadget_GetColor(fixed), gui::RGB(4, 5, 6));
    ColorGadget_Free(fixed);
}

}  // namespace
