// The select field: its button column for clicks, the hover look, text and value, and what is left
// once it is freed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "platform/gui/gui.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "widgets/select_gadget.h"

namespace {

// The pixel checks compare for equality with these values, so a colour changed in the widget has
// to be changed here too.
constexpr int64_t kWhite = gui::RGB(255, 255, 255);
constexpr int64_t kFrame = gui::RGB(175, 175, 225);
constexpr int64_t kButton = gui::RGB(225, 225, 225);
constexpr int64_t kHover = gui::RGB(200, 200, 225);
constexpr int64_t kFocusMark = gui::RGB(60, 90, 140);

// Puts one field, 200 wide and 24 high, into a window. The coordinates in the tests are relative
// to that canvas: the button begins at x 170, with its line at 169.
class SelectGadgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 20, 20, 400, 120, "Termin", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        ASSERT_GT(window, 0);
        field = SelectGadget_Create(gui::ANY, 10, 10, 200, 24, "Adresse auswählen ...");
        ASSERT_GT(field, 0);
        GadgetEvents();
    }
    void TearDown() override {
        // Also runs after the test that has already freed the field, so a second free must do no
        // harm.
        SelectGadget_Free(field);
        gui::CloseWindow(window);
        GadgetEvents();
    }
    // Reads what the field has drawn on its canvas, not the screen. Events that change the look
    // must have been handled before, which MoveTo and Leave see to.
    int64_t Pixel(int x, int y) {
        gui::StartDrawing(gui::CanvasOutput(field));
        int64_t colour = gui::Point(x, y);
        gui::StopDrawing();
        return colour;
    }
    void MoveTo(int x) {
        // y 12 is the middle of the field's height, so only x decides whether the mouse is over
        // the button.
        SendMouse(WidgetOf(field), QPoint(x, 12), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, 700);
        GadgetEvents();
    }
    void Leave() {
        QEvent leave(QEvent::Leave);
        // sendEvent delivers at once and does not take ownership, which is why the event may live
        // on the stack.
        QApplication::sendEvent(WidgetOf(field), &leave);
        GadgetEvents();
    }
    // Does any pixel in the rectangle differ from white?
    bool HasInk(int x1, int y1, int x2, int y2) {
        gui::StartDrawing(gui::CanvasOutput(field));
        // The right and lower bounds are excluded, and the scan ends at the first pixel that is
        // not white.
        bool ink = false;
        for (int y = y1; y < y2 && !ink; ++y)
            for (int x = x1; x < x2 && !ink; ++x) ink = gui::Point(x, y) != kWhite;
        gui::StopDrawing();
        return ink;
    }
    int window = 0;
    int field = 0;
};

// The window's loop asks while it handles the click, as the dialogs do.
TEST_F(SelectGadgetTest, ClickHitsTheButtonFromWidthMinus30On) {
    // 200 - 30 = 170 is the first x of the button and 169 the last one before it. The other cases
    // try the far edges and different heights, as only x counts.
    struct Case {
        int x, y, hit;
    } cases[] = {{170, 12, 1}, {169, 12, 0}, {199, 1, 1}, {5, 12, 0}, {185, 22, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        QWidget* w = WidgetOf(field);
        SendMouse(w, QPoint(c.x, c.y), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, 700);
        // A press reports the left button as held, while the release below reports none, as Qt
        // does for real clicks.
        SendMouse(w, QPoint(c.x, c.y), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 10);
        SendMouse(w, QPoint(c.x, c.y), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
        std::vector<int> hits;
        // SelectGadget_IsButtonHit takes no coordinates and answers for the event being handled,
        // so it has to be asked in here and not after the loop.
        TakeEventsThereNow([&](int) {
            if (gui::EventGadget() == field && gui::EventType() == gui::ET_LEFT_CLICK) hits.push_back(SelectGadget_IsButtonHit(field));
        });
        // Comparing the whole list also requires that each press and release gave exactly one left
        // click.
        EXPECT_EQ(hits, std::vector<int>{c.hit});
    }
}

TEST_F(SelectGadgetTest, DrawsTextButtonAndFrameAndLightsTheButtonUnderTheMouse) {
    EXPECT_EQ(Pixel(0, 5), kFrame);
    EXPECT_EQ(Pixel(169, 5), kFrame) << "the line left of the button";
    EXPECT_EQ(Pixel(199, 5), kFrame);
    EXPECT_EQ(Pixel(100, 23), kFrame);
    // This point lies in the button but away from its frame and dots, so it serves as the probe
    // for the button's background below.
    EXPECT_EQ(Pixel(185, 3), kButton);
    // The rectangle stops short of the line at 169 and of the outer frame, so only the text can
    // put ink there.
    EXPECT_TRUE(HasInk(5, 1, 160, 23)) << "the text";
    // The middle dot (x 9 of the image at (175, 2)): half covered when idle, black under the mouse.
    const int64_t idleDot = Pixel(184, 11);
    // Between 60 and 180 means neither black nor the button's 225: the dot is blended with its
    // background.
    EXPECT_GT(gui::Red(idleDot), 60);
    EXPECT_LT(gui::Red(idleDot), 180);

    MoveTo(100);
    EXPECT_EQ(Pixel(185, 3), kButton);
    MoveTo(170);
    EXPECT_EQ(Pixel(185, 3), kHover);
    EXPECT_LT(gui::Red(Pixel(184, 11)), 40);
    // With the image at (175, 2) this is its x 4, row 10; the next line probes x 14, row 9.
    EXPECT_LT(gui::Red(Pixel(179, 12)), 40);
    EXPECT_LT(gui::Red(Pixel(189, 11)), 40);
    EXPECT_EQ(Pixel(184, 5), kHover) << "only rows 9 and 10 of the image carry dots";
    MoveTo(169);
    EXPECT_EQ(Pixel(185, 3), kButton);
    MoveTo(190);
    EXPECT_EQ(Pixel(185, 3), kHover);
    // The mouse was last at 190, over the button, so nothing but the leave event can put the light
    // out.
    Leave();
    EXPECT_EQ(Pixel(185, 3), kButton);

    SelectGadget_SetText(field, "");
    // From 1 up to but not including 169 and 23, the scan covers the inside of the text box and
    // none of the frame.
    EXPECT_FALSE(HasInk(1, 1, 169, 23)) << "an empty text leaves the box white";
}

TEST_F(SelectGadgetTest, TextAndValueAreIndependentAndChipsAreOnlyKept) {
    EXPECT_EQ(SelectGadget_GetText(field), "Adresse auswählen ...");
    EXPECT_EQ(SelectGadget_GetValue(field), 0);
    // Too large for 32 bits, so a value narrowed to int anywhere on the way would not come back
    // whole.
    EXPECT_EQ(SelectGadget_SetValue(field, 5000000000), 0);
    EXPECT_EQ(SelectGadget_GetText(field), "Adresse auswählen ...");
    EXPECT_EQ(SelectGadget_GetValue(field), 5000000000);
    SelectGadget_SetText(field, "Muster GmbH");
    EXPECT_EQ(SelectGadget_GetValue(field), 5000000000);
    EXPECT_EQ(SelectGadget_GetText(field), "Muster GmbH");

    EXPECT_EQ(SelectGadget_AddChip(field, "A", "k", 1, ""), 0);
    // The result is the chip's index, counted from 0, which is why an unknown field answers -1 and
    // not 0.
    EXPECT_EQ(SelectGadget_AddChip(field, "B", "k", 2, "x"), 1);
    // Stops the test before the next line would use a null pointer.
    ASSERT_NE(SelectGadget_Find(field), nullptr);
    EXPECT_EQ(SelectGadget_Find(field)->chips.size(), 2u);
    EXPECT_EQ(SelectGadget_ClearChips(field), 1);
    EXPECT_TRUE(SelectGadget_Find(field)->chips.empty());
    EXPECT_EQ(SelectGadget_GetText(field), "Muster GmbH");
}

TEST_F(SelectGadgetTest, UnknownNumbersGiveNeutralResultsAndAFreedFieldStopsReacting) {
    const int unknown = 424242;
    EXPECT_EQ(SelectGadget_SetText(unknown, "x"), 0);
    EXPECT_EQ(SelectGadget_GetText(unknown), "");
    EXPECT_EQ(SelectGadget_SetValue(unknown, 3), 0);
    EXPECT_EQ(SelectGadget_GetValue(unknown), 0);
    EXPECT_EQ(SelectGadget_IsButtonHit(unknown), 0);
    EXPECT_EQ(SelectGadget_AddChip(unknown, "a", "b", 1, "c"), -1);
    EXPECT_EQ(SelectGadget_ClearChips(unknown), 0);
    EXPECT_EQ(SelectGadget_Find(unknown), nullptr);

    // Compared as a difference, so the check does not depend on how many records the global list
    // holds.
    const size_t before = gSelectGadgetList.size();
    // The number has to be saved before the free, since the record that holds it goes away.
    const int64_t image = SelectGadget_Find(field)->image;
    EXPECT_TRUE(gui::IsImage((int)image));
    SelectGadget_Free(field);
    EXPECT_EQ(gSelectGadgetList.size(), before - 1);
    EXPECT_FALSE(gui::IsImage((int)image));
    EXPECT_TRUE(gui::IsGadget(field)) << "the canvas stays with its window";
    EXPECT_EQ(SelectGadget_GetText(field), "");
    MoveTo(185);
    // The mouse is over the button, but the canvas keeps the colour last drawn: nothing reacts to
    // the move any more.
    EXPECT_EQ(Pixel(185, 3), kButton);
}

// Between two text fields: Tab reaches the field and leaves it, and the keys that press its button
// reach the window's loop as a click on the button. The loop does what the dialogs do: on a left
// click it asks SelectGadget_IsButtonHit and opens its chooser, on a right click there it clears.
TEST_F(SelectGadgetTest, KeysReachTheFieldByTabAndPressItsButtonAsTheLoopSeesAClick) {
    const KeyStroke tab = kTabKey, backTab = kBackTabKey, space = kSpaceKey, enter = kReturnKey, f4{Qt::Key_F4, ""},
                    altDown{Qt::Key_Down, "", Qt::AltModifier}, down{Qt::Key_Down, ""}, letter{Qt::Key_A, "a"},
                    escape{Qt::Key_Escape, "\x1b"}, ctrlEnter{Qt::Key_Return, "", Qt::ControlModifier};
    // The three gadgets are created in the order in which Tab is expected to visit them.
    const int before = gui::StringGadget(gui::ANY, 10, 50, 100, 20, "");
    const int picker = SelectGadget_Create(gui::ANY, 120, 50, 200, 24, "Projekt auswählen ...");
    const int after = gui::StringGadget(gui::ANY, 330, 50, 60, 20, "");
    gui::SetActiveWindow(window);
    // Activation by the window system can take a moment, and the keyboard focus depends on it.
    ASSERT_TRUE(WaitUntil("the test window is active", [&] { return WidgetOf(picker)->window()->isActiveWindow(); }));
    // The values index the focused array in the loop below, so both must keep the same order.
    enum Where { BEFORE, PICKER, AFTER };
    struct Case {
        const char* name;
        std::vector<KeyStroke> keys;
        Where focus;
        // Left clicks on the button the loop should see: "Tab, Return, Space" presses it twice,
        // while Ctrl+Return does not press it.
        int opened;
    };
    const Case cases[] = {
        {"Tab", {tab}, PICKER, 0},
        {"Tab, Tab", {tab, tab}, AFTER, 0},
        {"Tab, Tab, Shift+Tab", {tab, tab, backTab}, PICKER, 0},
        {"Tab, Shift+Tab", {tab, backTab}, BEFORE, 0},
        {"Tab, Space", {tab, space}, PICKER, 1},
        {"Tab, Return", {tab, enter}, PICKER, 1},
        {"Tab, F4", {tab, f4}, PICKER, 1},
        {"Tab, Alt+Down", {tab, altDown}, PICKER, 1},
        {"Tab, Return, Space", {tab, enter, space}, PICKER, 2},
        {"Tab, Down, a, Escape, Ctrl+Return", {tab, down, letter, escape, ctrlEnter}, PICKER, 0},
        {"Space in the field before", {space}, BEFORE, 0},
        {"Tab, Tab, Return in the field after", {tab, tab, enter}, AFTER, 0},
    };
    // The first column inside the button: 200 less the button's width is its left edge at 170, so
    // 171.
    const int focusFrameX = 200 - SELECTGADGET_BUTTON_WIDTH + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui::SetGadgetText(before, "");
        // Every case starts with the focus here, and the text is emptied first because a case may
        // type into this field.
        gui::SetActiveGadget(before);
        // Takes what the reset itself queued, so that it is not counted for the case.
        GadgetEvents();
        PressKeys(WidgetOf(picker), c.keys);
        int opened = 0, cleared = 0;
        TakeEventsThereNow([&](int kind) {
            if (kind != gui::EVENT_GADGET || gui::EventGadget() != picker || !SelectGadget_IsButtonHit(picker)) return;
            if (gui::EventType() == gui::ET_LEFT_CLICK) ++opened;
            else if (gui::EventType() == gui::ET_RIGHT_CLICK) ++cleared;
        });
        const int focused[] = {before, picker, after};
        EXPECT_EQ(gui::GetActiveGadget(), focused[c.focus]);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(cleared, 0);
        gui::StartDrawing(gui::CanvasOutput(picker));
        const int64_t mark = gui::Point(focusFrameX, 12);
        gui::StopDrawing();
        // Comparing the two truth values checks both directions: the mark must be there with the
        // focus and gone without it.
        EXPECT_EQ(mark == kFocusMark, c.focus == PICKER) << "the focus frame on the button";
    }
    // TearDown frees only the fixture's own field, so this one has to be freed here.
    SelectGadget_Free(picker);
}

// The click a key stands for is the user's input as the key is: a window set up between the key and
// its click (whose flush drops what the program's own work queued) leaves it for the loop.
TEST_F(SelectGadgetTest, TheClickOfAKeyOutlivesTheFlushOfAWindowsSetUp) {
    gui::SetActiveWindow(window);
    ASSERT_TRUE(WaitUntil("the test window is active", [&] { return WidgetOf(field)->window()->isActiveWindow(); }));
    gui::SetActiveGadget(field);
    GadgetEvents();
    PressKeys(WidgetOf(field), {kSpaceKey});
    bool released = false;
    // Takes one event at a time and stops at the key's release, so that a click still to come is
    // not consumed before the flush.
    while (!released && gui::WindowEvent() != gui::EVENT_NONE)
        released = gui::EventGadget() == field && gui::EventType() == gui::ET_KEY_UP;
    ASSERT_TRUE(released);
    gui::FlushWindowEvents();
    int opened = 0;
    for (const gui::Event& e : GadgetEvents(field))
        if (e.type == gui::ET_LEFT_CLICK && e.mouseX >= 200 - SELECTGADGET_BUTTON_WIDTH) ++opened;
    // Exactly one: the flush must not swallow the click, and it must not arrive twice. Clicks left
    // of x 170 would not count as the button.
    EXPECT_EQ(opened, 1);
}

// Two records of one number: the later one answers.
TEST_F(SelectGadgetTest, TheLastRecordOfANumberWins) {
    // A fixed number instead of gui::ANY, so the second create uses the same one again.
    const int fixed = 4711;
    SelectGadget_Create(fixed, 10, 50, 200, 24, "alt");
    SelectGadget_Create(fixed, 10, 50, 200, 24, "neu");
    EXPECT_EQ(SelectGadget_GetText(fixed), "neu");
    SelectGadget_Free(fixed);
    // Had only the newer record gone, the one with "alt" would be found here.
    EXPECT_EQ(SelectGadget_Find(fixed), nullptr) << "free drops every record of the number";
}

}  // namespace
