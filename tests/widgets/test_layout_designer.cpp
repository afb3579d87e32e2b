// The page layout designer on a window of the test: tabs, placing, dragging, resizing, hit order and
// failed image files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui_wait.h"
#include "core/numbers/gadgets_designer.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"
#include "modal_steps.h"
#include "scripted_responder.h"
#include "widgets/layout_designer.h"

namespace {

// Fixture that rebuilds the designer's window with the gadget ids the module works on and resets
// the shared record gLayoutDesigner before and after each test. Tests act through Send, which
// takes a canvas event through the event queue to the handler, or call the module directly, and
// then read the record.
class LayoutDesigner : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and is copied to dir_ afterwards.
        char pattern[] = "/tmp/orvane-layout-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        if (!gui::IsFont(FONT_8)) gui::LoadFont(FONT_8, "Verdana", 8);
        gLayoutDesigner = LayoutDesignerData{};
        gui::OpenWindow(WIN_LAYOUT_DESIGNER, 0, 0, 700, 600, "Seitenlayout", gui::WF_TITLEBAR | gui::WF_SIZE_GADGET);
        gui::CanvasGadget(GAD_LAYOUT_CANVAS, 0, 0, 100, 100);
        gui::ButtonGadget(GAD_LAYOUT_TOP_RIGHT, 10, 5, 200, 25, "Oben");
        gui::ButtonGadget(GAD_LAYOUT_BOTTOM_LEFT, 10, 10, 100, 25, "Links");
        gui::ButtonGadget(GAD_LAYOUT_BOTTOM_RIGHT, 10, 10, 100, 25, "Rechts");
        // The gadgets above start with placeholder sizes and places. This call lays them out and
        // computes the page geometry, so it has to come after they exist.
        LayoutDesigner_OnResize();
    }
    void TearDown() override {
        gui::CloseWindow(WIN_LAYOUT_DESIGNER);
        // The images have to be freed before the record is reset, because the elements hold their
        // handles.
        for (const LayoutElementData& element : gLayoutDesigner.Elements) gui::FreeImage(element.Image);
        gLayoutDesigner = LayoutDesignerData{};
        std::filesystem::remove_all(dir_);
    }
    // A canvas event as the window's loop would hand it in.
    void Send(int type, int x, int y) {
        ClickCanvasAt(WIN_LAYOUT_DESIGNER, GAD_LAYOUT_CANVAS, x, type, y);
        // Past what the canvas reported of itself before.
        ASSERT_TRUE(WaitForEvent("the canvas event", [type](int kind) { return kind == gui::EVENT_GADGET && gui::EventType() == type; }));
        // A failed ASSERT leaves Send alone; the calling test goes on with its next line.
        ASSERT_EQ(gui::EventGadget(), GAD_LAYOUT_CANVAS);
        LayoutDesigner_OnCanvasEvent(gui::EventType());
    }
    // Returns the path of a one-coloured PNG in the test's own directory. It uses EXPECT because
    // ASSERT cannot stand in a function that returns a value.
    std::string ImageFile(const std::string& name, int width, int height) {
        const std::string path = dir_ + "/" + name;
        const int image = gui::CreateImage(gui::ANY, width, height, 24, gui::RGB(200, 0, 0));
        EXPECT_TRUE(gui::SaveImagePng(image, path));
        gui::FreeImage(image);
        return path;
    }
    std::string dir_;
};

TEST_F(LayoutDesigner, ResizeLaysOutPageAndGadgetsWithAFiniteScale) {
    const LayoutDesignerData& d = gLayoutDesigner;
    EXPECT_EQ(gui::GadgetWidth(GAD_LAYOUT_CANVAS), 700);
    EXPECT_EQ(d.PageHeight, 520);
    EXPECT_EQ(d.PageWidth, 368);   // 520 x 210 / 297 rounded
    EXPECT_TRUE(std::isfinite(d.Scale));
    // 520 x 50 / 1 = 26000; the reference height of 260 in the next test gives 520 x 50 / 260 =
    // 100.
    EXPECT_DOUBLE_EQ(d.Scale, 26000.0);   // no reference height: the divisor counts as 1
    EXPECT_EQ(gui::GadgetX(GAD_LAYOUT_TOP_RIGHT), 490);
    EXPECT_EQ(gui::GadgetY(GAD_LAYOUT_TOP_RIGHT), 5);
    EXPECT_EQ(gui::GadgetX(GAD_LAYOUT_BOTTOM_LEFT), 480);
    EXPECT_EQ(gui::GadgetY(GAD_LAYOUT_BOTTOM_RIGHT), 570);
    EXPECT_EQ(gui::GadgetX(GAD_LAYOUT_BOTTOM_RIGHT), 590);
    EXPECT_EQ(d.PageX, 190);
    EXPECT_EQ(d.ForegroundTab.bottom, 100);
}

TEST_F(LayoutDesigner, PlaceDragResizeAndOverlap) {
    gLayoutDesigner.ReferenceHeight = 260;   // zoom 100 %
    LayoutDesigner_OnResize();
    ASSERT_DOUBLE_EQ(gLayoutDesigner.Scale, 100.0);
    const std::string picture = ImageFile("bild.png", 40, 30);
    {
        ScriptedResponder responder;   // no requester on the foreground layer
        Send(gui::ET_LEFT_BUTTON_DOWN, 10, 80);
        EXPECT_EQ(gLayoutDesigner.Layer, 1);
        Send(gui::ET_LEFT_DOUBLE_CLICK, 250, 100);
        EXPECT_TRUE(gLayoutDesigner.Elements.empty());

        Send(gui::ET_LEFT_BUTTON_DOWN, 10, 20);   // tab edge included
        EXPECT_EQ(gLayoutDesigner.Layer, 0);
        responder.ExpectOpenFile("Bilddatei auswählen", picture);
        Send(gui::ET_LEFT_DOUBLE_CLICK, 250, 100);
    }
    ASSERT_EQ(gLayoutDesigner.Elements.size(), 1u);
    // A reference into Elements, so it shows drags and resizes without a new lookup. Once the
    // second image has been added, the test goes back to indexing.
    const LayoutElementData& first = gLayoutDesigner.Elements[0];
    EXPECT_EQ(first.PixelX, 250);   // the clicked point is the top left corner
    EXPECT_EQ(first.PixelY, 100);
    EXPECT_EQ(first.PixelWidth, 40);
    EXPECT_EQ(first.PixelHeight, 30);
    {
        ScriptedResponder responder;   // a double click on an element asks nothing
        Send(gui::ET_LEFT_DOUBLE_CLICK, 260, 110);
    }
    EXPECT_EQ(gLayoutDesigner.Elements.size(), 1u);

    // The element is grabbed 5 right of and 7 below its corner at 250, 100, so a mouse at 305, 207
    // puts the corner at 300, 200.
    Send(gui::ET_LEFT_BUTTON_DOWN, 255, 107);
    EXPECT_EQ(gLayoutDesigner.SelectedIndex, 0);
    Send(gui::ET_MOUSE_MOVE, 305, 207);
    EXPECT_EQ(first.PixelX, 300);   // the grabbed point stays under the mouse
    EXPECT_EQ(first.PixelY, 200);
    Send(gui::ET_LEFT_BUTTON_UP, 305, 207);
    EXPECT_EQ(gLayoutDesigner.Dragging, 0);
    Send(gui::ET_MOUSE_MOVE, 400, 400);
    EXPECT_EQ(first.PixelX, 300);

    // X and Y are percentages of the page, here about (300 - 190) x 100 / 368 = 29.9 across. They
    // survive a resize, and the pixel position is worked out from them again.
    const double x = first.X, y = first.Y;
    gui::ResizeWindow(WIN_LAYOUT_DESIGNER, gui::IGNORE, gui::IGNORE, 900, 880);
    LayoutDesigner_OnResize();
    EXPECT_DOUBLE_EQ(first.X, x);
    EXPECT_EQ(first.PixelX, static_cast<int>(std::lround(x * gLayoutDesigner.PageWidth / 100.0 + 190)));
    EXPECT_EQ(first.PixelY, static_cast<int>(std::lround(y * gLayoutDesigner.PageHeight / 100.0 + 40)));

    {
        ScriptedResponder responder;
        responder.ExpectOpenFile("Bilddatei auswählen", ImageFile("zwei.png", 40, 30));
        // Five pixels to the right of the first image misses it, so this double click places a new
        // one.
        Send(gui::ET_LEFT_DOUBLE_CLICK, first.PixelX + first.PixelWidth + 5, first.PixelY + 10);
    }
    ASSERT_EQ(gLayoutDesigner.Elements.size(), 2u);
    gLayoutDesigner.Elements[1].X = gLayoutDesigner.Elements[0].X;   // exactly on top of the first
    gLayoutDesigner.Elements[1].Y = gLayoutDesigner.Elements[0].Y;
    LayoutDesigner_Draw();
    // Where both overlap, the later element, index 1, wins. For layer 1 the same point gives -1,
    // as both images were placed on layer 0.
    EXPECT_EQ(LayoutDesigner_HitTest(gLayoutDesigner.Elements[0].PixelX + 1, gLayoutDesigner.Elements[0].PixelY + 1, 0), 1);
    EXPECT_EQ(LayoutDesigner_HitTest(gLayoutDesigner.Elements[0].PixelX + 1, gLayoutDesigner.Elements[0].PixelY + 1, 1), -1);
}

// Four bad choices, among them a file of no bytes, a missing one and one holding text. Every call
// has to return 0 and leave Elements empty, and one message is scripted for all four.
TEST_F(LayoutDesigner, BadFilesAddNothing) {
    const std::string empty = dir_ + "/leer.png";
    std::ofstream(empty).close();
    const std::string broken = dir_ + "/kaputt.png";
    std::ofstream(broken) << "kein Bild";
    ScriptedResponder responder;
    responder.ExpectOpenFile("Bilddatei auswählen", "");
    responder.ExpectOpenFile("Bilddatei auswählen", empty);
    responder.ExpectOpenFile("Bilddatei auswählen", dir_ + "/fehlt.png");
    responder.ExpectOpenFile("Bilddatei auswählen", broken);
    responder.ExpectMessage("Fehler", "Die gewählte Bilddatei konnte nicht geöffnet werden!", gui::ID_OK);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(LayoutDesigner_AddImage(0, 250, 100), 0);
    EXPECT_TRUE(gLayoutDesigner.Elements.empty());
}

}  // namespace
