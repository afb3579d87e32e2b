// The canvas gadget: its backing image, and its mouse, wheel and key events with their snapshots,
// driven through Qt's window-system input path.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"
#include "gui_input.h"
#include "gui_wait.h"

namespace {

using gui::Event;

// Sends synthetic mouse, wheel and key input to canvas gadgets and checks which gadget events come
// out, in which order and with which stored values. Each test gets a fresh window from the
// fixture, sends its input, and only then takes the queued events and compares them. The values in
// an event must therefore be those of the moment it arose, not of the moment it is read. Exact
// comparisons need an empty queue beforehand, so setup steps such as hovering or moving the focus
// are followed by a GadgetEvents() call whose result is dropped. Points on the bordered canvas
// pass through W() first, while canvases without a border take widget points as they are.
void MouseAt(QWidget* w, QPoint p, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons state,
             Qt::KeyboardModifiers mods = Qt::NoModifier, int advanceMs = 700) {
    SendMouse(w, p, type, button, state, mods, advanceMs);
}

void Key(QWidget* anyInWindow, QEvent::Type type, int key, const QString& text,
         Qt::KeyboardModifiers mods = Qt::NoModifier) {
    SendKey(anyInWindow, type, key, text, mods);
}

// The members are gadget and window numbers, not widgets; WidgetOf() leads from a number to the Qt
// widget that input is sent to.
class CanvasTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but googletest still runs TearDown().
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 20, 20, 640, 480, "Zeichenfläche", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        ASSERT_GT(window, 0);
        // The keyboard tests need an active window, because focus and key delivery depend on it;
        // they check for it before they go on.
        gui::internal::WindowWidget(window)->activateWindow();
        // A text gadget to move the mouse to, away from the canvas.
        away = gui::TextGadget(gui::ANY, 400, 400, 100, 40, "weg");
        // With the border the drawing area is 198 by 98, and canvas point (40, 30) is widget point
        // (41, 31).
        canvas = gui::CanvasGadget(gui::ANY, 10, 10, 200, 100, gui::CANVAS_BORDER);
        ASSERT_GT(canvas, 0);
        // Drops whatever opening the window and creating the gadgets queued, so that the first
        // read in a test holds only what the test caused.
        GadgetEvents();
    }
    // The queue is emptied after the window is closed, so that events still waiting for it do not
    // turn up in the next test.
    void TearDown() override {
        gui::CloseWindow(window);
        GadgetEvents();
    }
    // Canvas coordinates to widget coordinates: the border is 1 px.
    QPoint W(int x, int y) const { return QPoint(x + 1, y + 1); }
    // Puts the mouse on the point first, so that a press there brings no move of its own.
    void Hover(int gadget, QPoint p) {
        MouseAt(WidgetOf(gadget), p, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
        // The hover itself brings events such as entering and moving, which must not stand before
        // the expected ones.
        GadgetEvents();
    }
    // A canvas of its kind between two text fields, in the active test window.
    struct Between {
        // The order of these members matters: callers unpack them with structured bindings as
        // before, canvas, after, widget.
        int before, canvas, after;
        QWidget* widget;
    };
    Between CanvasBetweenFields(unsigned flags, int height) {
        // A braced list is evaluated from left to right, so the gadgets are created in the order
        // before, canvas, after. That order makes the canvas the middle Tab stop, although it lies
        // below both fields (y 150 against 10 and 50).
        Between b{gui::StringGadget(gui::ANY, 300, 10, 100, 24, ""), gui::CanvasGadget(gui::ANY, 10, 150, 200, height, flags),
                  gui::StringGadget(gui::ANY, 300, 50, 100, 24, ""), nullptr};
        b.widget = WidgetOf(b.canvas);
        // ASSERT macros cannot be used in a function that returns a value, so this only records
        // the failure; callers stop themselves with ASSERT_FALSE(HasFailure()).
        EXPECT_TRUE(b.widget->window()->isActiveWindow()) << "the test window must be active";
        return b;
    }
    int window = 0, away = 0, canvas = 0;
};

TEST_F(CanvasTest, ButtonsGoDownMoveAndUpWithTheirPositionsAndClick) {
    struct Case {
        Qt::MouseButton button;
        // A click of 0 means that no click event is expected, as for the middle button.
        int buttonFlag, down, up, click;
    } cases[] = {
        {Qt::LeftButton, gui::BUTTON_LEFT, gui::ET_LEFT_BUTTON_DOWN, gui::ET_LEFT_BUTTON_UP, gui::ET_LEFT_CLICK},
        {Qt::RightButton, gui::BUTTON_RIGHT, gui::ET_RIGHT_BUTTON_DOWN, gui::ET_RIGHT_BUTTON_UP, gui::ET_RIGHT_CLICK},
        {Qt::MiddleButton, gui::BUTTON_MIDDLE, gui::ET_MIDDLE_BUTTON_DOWN, gui::ET_MIDDLE_BUTTON_UP, 0},
    };
    QWidget* w = WidgetOf(canvas);
    for (const Case& c : cases) {
        // The previous round left the mouse at (50, 35). Without this hover the press at (40, 30)
        // could bring a second move and break the exact list.
        Hover(canvas, W(40, 30));
        MouseAt(w, W(40, 30), QEvent::MouseButtonPress, c.button, c.button);
        // Qt reports a move with no button of its own and the held ones in the state. Shift is
        // down for this step alone, which shows that modifiers are stored per event.
        MouseAt(w, W(50, 35), QEvent::MouseMove, Qt::NoButton, c.button, Qt::ShiftModifier, 10);
        // The state given with a release no longer holds the released button, hence the 0 expected
        // for ev[2].buttons.
        MouseAt(w, W(50, 35), QEvent::MouseButtonRelease, c.button, Qt::NoButton, Qt::NoModifier, 10);
        // All three inputs are over before anything is read. ev[0] must still say (40, 30) with
        // the button down, though the mouse is now at (50, 35) with none.
        std::vector<Event> ev = GadgetEvents(canvas);
        std::vector<int> expected = {c.down, gui::ET_MOUSE_MOVE, c.up};
        if (c.click) expected.push_back(c.click);
        // This has to be an ASSERT: the lines below index ev[0] to ev[2], which a shorter list
        // would not have.
        ASSERT_EQ(TypesOf(ev), expected) << "button " << c.buttonFlag;
        EXPECT_EQ(ev[0].mouseX, 40);
        EXPECT_EQ(ev[0].mouseY, 30);
        EXPECT_EQ(ev[0].buttons, c.buttonFlag);
        EXPECT_EQ(ev[1].mouseX, 50);
        EXPECT_EQ(ev[1].mouseY, 35);
        EXPECT_EQ(ev[1].buttons, c.buttonFlag);
        EXPECT_EQ(ev[1].modifiers, gui::MOD_SHIFT);
        EXPECT_EQ(ev[2].buttons, 0);
        EXPECT_EQ(ev[0].window, window);
    }
}

TEST_F(CanvasTest, ReleaseOutsideTheCanvasIsNoClickButMovesKeepComing) {
    QWidget* w = WidgetOf(canvas);
    Hover(canvas, W(20, 20));
    MouseAt(w, W(20, 20), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    // (300, 150) lies outside the 198 by 98 drawing area. The canvas still gets the move and the
    // release, because Qt keeps sending the mouse to the widget where the button went down.
    MouseAt(w, W(300, 150), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, 10);
    MouseAt(w, W(300, 150), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
    std::vector<Event> ev = GadgetEvents(canvas);
    std::vector<int> types = TypesOf(ev);
    EXPECT_EQ(std::count(types.begin(), types.end(), gui::ET_LEFT_CLICK), 0);
    auto move = std::find(types.begin(), types.end(), gui::ET_MOUSE_MOVE);
    ASSERT_NE(move, types.end()) << "the canvas keeps the mouse while the button is held";
    // TypesOf() yields one type per event in the same order, so a position in types is also the
    // position in ev.
    EXPECT_EQ(ev[move - types.begin()].mouseX, 300);
    auto up = std::find(types.begin(), types.end(), gui::ET_LEFT_BUTTON_UP);
    ASSERT_NE(up, types.end());
    EXPECT_EQ(ev[up - types.begin()].mouseY, 150);
}

TEST_F(CanvasTest, DoubleClickSequence) {
    QWidget* w = WidgetOf(canvas);
    Hover(canvas, W(60, 60));
    MouseAt(w, W(60, 60), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    MouseAt(w, W(60, 60), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
    // This press follows the first one after only two steps of 10 ms, which makes it the second
    // half of a double click; the default step of 700 ms would keep the two apart.
    MouseAt(w, W(60, 60), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 10);
    MouseAt(w, W(60, 60), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
    // The second press gives a button-down and then the double click. Its release gives only a
    // button-up, with no second click event.
    std::vector<int> expected = {gui::ET_LEFT_BUTTON_DOWN, gui::ET_LEFT_BUTTON_UP,   gui::ET_LEFT_CLICK,
                                 gui::ET_LEFT_BUTTON_DOWN, gui::ET_LEFT_DOUBLE_CLICK, gui::ET_LEFT_BUTTON_UP};
    EXPECT_EQ(TypesOf(GadgetEvents(canvas)), expected);
}

TEST_F(CanvasTest, MouseEntersAndLeaves) {
    // Places the mouse outside first; a canvas that already had it would report no entering.
    Hover(away, QPoint(5, 5));
    MouseAt(WidgetOf(canvas), W(12, 7), QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    std::vector<Event> in = GadgetEvents(canvas);
    // Only the first event is looked at, since a move may follow the entering.
    ASSERT_FALSE(in.empty());
    EXPECT_EQ(in[0].type, gui::ET_MOUSE_ENTER);
    EXPECT_EQ(in[0].mouseX, 12);
    EXPECT_EQ(in[0].mouseY, 7);
    MouseAt(WidgetOf(away), QPoint(5, 5), QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    std::vector<int> out = TypesOf(GadgetEvents(canvas));
    // The list is exact: the move that lands on the other gadget must not reach the canvas as a
    // move of its own.
    EXPECT_EQ(out, (std::vector<int>{gui::ET_MOUSE_LEAVE}));
}

TEST_F(CanvasTest, WheelReportsWholeNotchesAwayFromTheUserPositive) {
    // The angles are sent one after the other, and deltas lists the events they should bring. Qt
    // counts 120 units to a notch, so -240 gives one event of -2, 60 and 60 give nothing and then
    // 1, and -30 alone gives no event.
    struct Case {
        std::vector<int> angles;
        std::vector<int> deltas;
    } cases[] = {
        {{120}, {1}},
        {{-240}, {-2}},
        {{60, 60}, {1}},   // a fine wheel: two halves make one notch
        {{-30}, {}},
    };
    for (const Case& c : cases) {
        // A fresh canvas for each case: no part of a notch is left over from the one before.
        int cv = gui::CanvasGadget(gui::ANY, 10, 150, 200, 100);
        QWidget* w = WidgetOf(cv);
        for (int angle : c.angles) {
            // The pixel delta stays empty and only the vertical angle is set, so the result rests
            // on the angle alone. The canvas has no border, so x 70 is expected back unchanged.
            QWheelEvent e(QPointF(70, 40), QPointF(w->mapToGlobal(QPoint(70, 40))), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &e);
        }
        std::vector<int> deltas;
        // For the case of -30 this loop does not run, and the empty list matches the expected one.
        for (const Event& e : GadgetEvents(cv)) {
            EXPECT_EQ(e.type, gui::ET_MOUSE_WHEEL);
            EXPECT_EQ(e.mouseX, 70);
            EXPECT_EQ(e.modifiers, gui::MOD_CONTROL);
            deltas.push_back(e.wheelDelta);
        }
        EXPECT_EQ(deltas, c.deltas);
        // The next case creates its canvas at the same place, so this one has to go first.
        gui::FreeGadget(cv);
    }
}

TEST_F(CanvasTest, KeyboardCanvasTakesTheFocusOnClickAndReportsKeys) {
    int other = gui::StringGadget(gui::ANY, 300, 10, 100, 24, "");
    int kc = gui::CanvasGadget(gui::ANY, 10, 150, 200, 100, gui::CANVAS_KEYBOARD);
    QWidget* w = WidgetOf(kc);
    ASSERT_TRUE(w->window()->isActiveWindow()) << "the test window must be active";
    // The canvas from the fixture lacks CANVAS_KEYBOARD and must not accept the focus at all.
    EXPECT_EQ(WidgetOf(canvas)->focusPolicy(), Qt::NoFocus);
    Hover(kc, QPoint(5, 5));

    MouseAt(w, QPoint(5, 5), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    MouseAt(w, QPoint(5, 5), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
    std::vector<int> clickTypes = TypesOf(GadgetEvents(kc));
    ASSERT_FALSE(clickTypes.empty());
    // The focus event has to come before the button-down, so a program already knows the canvas as
    // active when it handles the press.
    EXPECT_EQ(clickTypes[0], gui::ET_FOCUS);
    EXPECT_EQ(gui::GetActiveGadget(), kc);

    Key(w, QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"));
    Key(w, QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"));
    Key(w, QEvent::KeyPress, Qt::Key_Adiaeresis, QStringLiteral("Ä"), Qt::ShiftModifier);
    std::vector<Event> ev = GadgetEvents(kc);
    // A key press gives a key-down and then an input event with the character, and a release gives
    // a key-up. Ä gives only the input event, so the four entries are A down, 'a', A up and Ä.
    ASSERT_EQ(TypesOf(ev), (std::vector<int>{gui::ET_KEY_DOWN, gui::ET_INPUT, gui::ET_KEY_UP, gui::ET_INPUT}));
    EXPECT_EQ(ev[0].key, gui::VK_A);
    EXPECT_EQ(ev[1].character, 'a');
    EXPECT_EQ(ev[2].key, gui::VK_A);
    // 0xC4 is the Unicode code point of Ä, not a byte of its UTF-8 form.
    EXPECT_EQ(ev[3].character, 0xC4);
    EXPECT_EQ(ev[3].modifiers, gui::MOD_SHIFT);
    // Lets go of Ä before the Tab check. The next read expects Tab as its very first event, so
    // this release must not bring a gadget event.
    Key(w, QEvent::KeyRelease, Qt::Key_Adiaeresis, QStringLiteral("Ä"), Qt::ShiftModifier);

    // Tab is a key of the canvas, not a focus move.
    Key(w, QEvent::KeyPress, Qt::Key_Tab, QStringLiteral("\t"));
    Key(w, QEvent::KeyRelease, Qt::Key_Tab, QStringLiteral("\t"));
    // Reads the events of all gadgets, so that a Tab that had moved the focus would show up as an
    // event of another gadget.
    ev = GadgetEvents();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev[0].gadget, kc);
    EXPECT_EQ(ev[0].key, gui::VK_TAB);
    EXPECT_EQ(gui::GetActiveGadget(), kc);

    gui::SetActiveGadget(other);
    ev = GadgetEvents(kc);
    ASSERT_EQ(TypesOf(ev), (std::vector<int>{gui::ET_LOST_FOCUS}));
}

// A Tab stop between two text fields: Tab and Shift+Tab move through it, its other keys are its own,
// and a click leaves the focus where it is.
TEST_F(CanvasTest, TabStopCanvasIsPassedByTabReportsOtherKeysAndTakesNoFocusOnClick) {
    const auto [before, stop, after, w] = CanvasBetweenFields(gui::CANVAS_TAB_STOP, 30);
    ASSERT_FALSE(HasFailure());
    // The widget only tells which window to type into. The first Tab below is pressed while the
    // field before the canvas has the focus, and it acts from there.
    auto press = [w](const KeyStroke& key) { PressKeys(w, {key}); };
    // Focus events and key-ups are left out, so an empty result means that no key press was
    // reported, whatever else came.
    auto downKeys = [](const std::vector<Event>& events) {
        std::vector<int> keys;
        for (const Event& e : events)
            if (e.type == gui::ET_KEY_DOWN) keys.push_back(e.key);
        return keys;
    };
    gui::SetActiveGadget(before);
    GadgetEvents();

    press(kTabKey);
    std::vector<Event> ev = GadgetEvents(stop);
    EXPECT_EQ(gui::GetActiveGadget(), stop);
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev[0].type, gui::ET_FOCUS);
    EXPECT_TRUE(downKeys(ev).empty()) << "the Tab that brought the focus is no key of the canvas";

    press(kSpaceKey);
    ev = GadgetEvents(stop);
    ASSERT_EQ(TypesOf(ev), (std::vector<int>{gui::ET_KEY_DOWN, gui::ET_INPUT, gui::ET_KEY_UP}));
    EXPECT_EQ(ev[0].key, gui::VK_SPACE);

    press(kTabKey);
    ev = GadgetEvents(stop);
    EXPECT_EQ(gui::GetActiveGadget(), after);
    // The exact list shows that the Tab that leaves is not reported as a key either.
    EXPECT_EQ(TypesOf(ev), (std::vector<int>{gui::ET_LOST_FOCUS}));

    press(kBackTabKey);
    EXPECT_EQ(gui::GetActiveGadget(), stop);
    press(kBackTabKey);
    EXPECT_EQ(gui::GetActiveGadget(), before);
    // This one read covers both Shift+Tab steps, into the canvas and out of it again.
    EXPECT_TRUE(downKeys(GadgetEvents(stop)).empty());

    Hover(stop, QPoint(5, 5));
    MouseAt(w, QPoint(5, 5), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    MouseAt(w, QPoint(5, 5), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
    // No focus event stands in the list, and the field before the canvas stays the active gadget.
    EXPECT_EQ(TypesOf(GadgetEvents(stop)),
              (std::vector<int>{gui::ET_LEFT_BUTTON_DOWN, gui::ET_LEFT_BUTTON_UP, gui::ET_LEFT_CLICK}));
    EXPECT_EQ(gui::GetActiveGadget(), before);
}

// A keyboard canvas keeps Tab but is left by Control+Tab and Control+Shift+Tab, as a text editor is.
// Escape is not its key but the window's (a dialog closes by it) unless the canvas keeps it for a
// popup of its own.
TEST_F(CanvasTest, ControlTabLeavesAKeyboardCanvasAndEscapeGoesOnUnlessKept) {
    const auto [before, kc, after, w] = CanvasBetweenFields(gui::CANVAS_KEYBOARD, 100);
    ASSERT_FALSE(HasFailure());
    struct Case {
        const char* name;
        KeyStroke key;
        int focusAfter;
    };
    // Qt delivers Shift+Tab as Key_Backtab, so the backward case uses that key together with both
    // modifiers.
    const Case cases[] = {
        {"Control+Tab", {Qt::Key_Tab, "\t", Qt::ControlModifier}, after},
        {"Control+Shift+Tab", {Qt::Key_Backtab, "", Qt::ControlModifier | Qt::ShiftModifier}, before},
    };
    for (const Case& c : cases) {
        // Each case moves the focus away, so it is put back on the canvas and the events of that
        // are dropped.
        gui::SetActiveGadget(kc);
        GadgetEvents();
        PressKeys(w, {c.key});
        EXPECT_EQ(gui::GetActiveGadget(), c.focusAfter) << c.name;
        // A lost-focus event is allowed here; only a key-down would mean that the canvas had kept
        // the stroke for itself.
        for (const Event& e : GadgetEvents(kc)) EXPECT_NE(e.type, gui::ET_KEY_DOWN) << c.name;
    }

    const KeyStroke escape{Qt::Key_Escape, "\x1b"};
    gui::SetActiveGadget(kc);
    GadgetEvents();
    // Passing Escape on is the default; the canvas keeps it only once the attribute is set to 1
    // below.
    EXPECT_EQ(gui::GetGadgetAttribute(kc, gui::ATTR_CANVAS_KEEP_ESCAPE), 0);
    PressKeys(w, {escape});
    for (const Event& e : GadgetEvents(kc)) EXPECT_NE(e.key, gui::VK_ESCAPE);
    gui::SetGadgetAttribute(kc, gui::ATTR_CANVAS_KEEP_ESCAPE, 1);
    PressKeys(w, {escape});
    std::vector<int> keys;
    for (const Event& e : GadgetEvents(kc))
        if (e.type == gui::ET_KEY_DOWN) keys.push_back(e.key);
    EXPECT_EQ(keys, std::vector<int>{gui::VK_ESCAPE});
}

// The function keys are the window's, as in a text field (F5 opens the search from a canvas that has
// the focus), but F4, which opens a canvas's own list.
TEST_F(CanvasTest, FunctionKeysButF4GoOnToTheWindow) {
    const auto [before, kc, after, w] = CanvasBetweenFields(gui::CANVAS_KEYBOARD, 100);
    ASSERT_FALSE(HasFailure());
    gui::SetActiveGadget(kc);
    GadgetEvents();
    PressKeys(w, {{Qt::Key_F5, ""}, {Qt::Key_F4, ""}, {Qt::Key_F1, ""}});
    std::vector<int> canvasKeys, windowKeys;
    // The events of the window are needed as well as those of the canvas, so the whole queue is
    // read and sorted by kind.
    for (const Event& e : EventsThereNow()) {
        if (e.kind == gui::EVENT_GADGET && e.gadget == kc && e.type == gui::ET_KEY_DOWN) canvasKeys.push_back(e.key);
        if (e.kind == gui::EVENT_KEY) windowKeys.push_back(e.key);
    }
    EXPECT_EQ(canvasKeys, std::vector<int>{gui::VK_F4});
    // F5 and F1 reach the window in the order typed, with F4 missing between them.
    EXPECT_EQ(windowKeys, (std::vector<int>{gui::VK_F5, gui::VK_F1}));
}

TEST_F(CanvasTest, BackingImageFollowsTheSizeKeepingItsContent) {
    QImage* img = gui::internal::CanvasImage(canvas);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->size(), QSize(198, 98)) << "the border takes a pixel on each side";
    EXPECT_EQ(img->pixelColor(10, 10), QColor(Qt::white));
    img->setPixelColor(5, 5, Qt::red);
    // (197, 97) is the last pixel of the 198 by 98 image, so it shows whether growing keeps the
    // old content up to its edge.
    img->setPixelColor(197, 97, Qt::blue);
    // The pixels were set directly in the image; this call tells the gadget about it before the
    // widget is grabbed.
    gui::internal::CanvasChanged(canvas);
    // The grab includes the border, so image pixel (5, 5) is looked up at (6, 6).
    QImage shown = WidgetOf(canvas)->grab().toImage();
    EXPECT_EQ(shown.pixelColor(W(5, 5)), QColor(Qt::red));

    gui::ResizeGadget(canvas, gui::IGNORE, gui::IGNORE, 300, 150);
    std::vector<Event> ev = GadgetEvents(canvas);
    ASSERT_EQ(TypesOf(ev), (std::vector<int>{gui::ET_RESIZE}));
    // The image is fetched anew after each resize instead of relying on the earlier pointer.
    img = gui::internal::CanvasImage(canvas);
    EXPECT_EQ(img->size(), QSize(298, 148));
    EXPECT_EQ(img->pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(img->pixelColor(197, 97), QColor(Qt::blue));
    // (250, 120) lies in the area gained by growing, which must be white like a new canvas.
    EXPECT_EQ(img->pixelColor(250, 120), QColor(Qt::white));

    // Shrinking to 58 by 38 cuts off the blue pixel, while the red one at (5, 5) must survive.
    gui::ResizeGadget(canvas, gui::IGNORE, gui::IGNORE, 60, 40);
    EXPECT_EQ(TypesOf(GadgetEvents(canvas)), (std::vector<int>{gui::ET_RESIZE}));
    img = gui::internal::CanvasImage(canvas);
    EXPECT_EQ(img->size(), QSize(58, 38));
    EXPECT_EQ(img->pixelColor(5, 5), QColor(Qt::red));

    gui::ResizeGadget(canvas, 30, gui::IGNORE, gui::IGNORE, gui::IGNORE);
    EXPECT_TRUE(GadgetEvents(canvas).empty()) << "moving is no resize";
}

TEST_F(CanvasTest, ContainerCanvasHoldsChildGadgets) {
    int holder = gui::CanvasGadget(gui::ANY, 10, 150, 300, 200, gui::CANVAS_CONTAINER);
    // Gadgets created from here until CloseGadgetList() become children of the canvas instead of
    // the window.
    gui::OpenGadgetList(holder);
    int b = gui::ButtonGadget(gui::ANY, 20, 30, 80, 24, "Auf dem Bild");
    gui::CloseGadgetList();
    EXPECT_EQ(WidgetOf(b)->parentWidget(), WidgetOf(holder));
    EXPECT_TRUE(WidgetOf(b)->isVisible());
    // The position counts from the canvas: 20 is expected although the canvas itself starts at x
    // 10 in the window.
    EXPECT_EQ(gui::GadgetX(b), 20);
    EXPECT_EQ(gui::GadgetWindow(b), window);

    // Only the increase is compared, so misuse counted earlier does not matter.
    int before = gui::MisuseCount();
    gui::OpenGadgetList(canvas);   // a canvas without CANVAS_CONTAINER holds nothing
    EXPECT_EQ(gui::MisuseCount(), before + 1);
}

TEST_F(CanvasTest, AttributesComeFromTheCurrentEventOrTheLiveMouse) {
    QWidget* w = WidgetOf(canvas);
    Hover(canvas, W(33, 44));
    MouseAt(w, W(33, 44), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::AltModifier);
    // The button and Alt are up again before the press event is taken. The checks for BUTTON_RIGHT
    // and MOD_ALT therefore pass only if the attributes come from the stored event.
    MouseAt(w, W(33, 44), QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier, 10);

    int64_t fromHandler = -1;
    // Bound after the input but before the events are taken, which is early enough because
    // handlers run when an event is taken. The start value of -1 would show that it never ran.
    gui::BindGadgetEvent(canvas, [&] { fromHandler = gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_MOUSE_Y); },
                         gui::ET_RIGHT_BUTTON_DOWN);
    bool seen = false;
    TakeEventsThereNow([&](int) {
        const Event& e = gui::CurrentEvent();
        if (e.kind != gui::EVENT_GADGET || e.gadget != canvas || e.type != gui::ET_RIGHT_BUTTON_DOWN) return;
        // Guards the checks in this callback: if the event did not come they would be skipped
        // silently.
        seen = true;
        EXPECT_EQ(gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_MOUSE_X), 33);
        EXPECT_EQ(gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_MOUSE_Y), 44);
        EXPECT_EQ(gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_BUTTONS), gui::BUTTON_RIGHT);
        EXPECT_EQ(gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_MODIFIERS), gui::MOD_ALT);
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(fromHandler, 44);
    // The handler refers to a local variable, so it must be gone before the test ends.
    gui::UnbindGadgetEvent(canvas);

    // Outside its own events the canvas reads the live mouse.
    gui::PostEvent(gui::EVENT_FIRST_CUSTOM, window, 0);
    // Taking an event that is not the canvas's own makes that one current, and the attributes stop
    // reading the earlier press.
    ASSERT_EQ(gui::WaitWindowEvent(kWaitBoundMs), gui::EVENT_FIRST_CUSTOM);
    QCursor::setPos(w->mapToGlobal(W(77, 66)));
    EXPECT_EQ(gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_MOUSE_X), 77);
    EXPECT_EQ(gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_MOUSE_Y), 66);
    EXPECT_EQ(gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_WHEEL_DELTA), 0);
}

TEST_F(CanvasTest, KeyAndInputAttributesInsideAKeyEvent) {
    int kc = gui::CanvasGadget(gui::ANY, 10, 150, 200, 100, gui::CANVAS_KEYBOARD);
    gui::SetActiveGadget(kc);
    GadgetEvents();
    Key(WidgetOf(kc), QEvent::KeyPress, Qt::Key_5, QStringLiteral("5"));
    std::vector<std::pair<int64_t, int64_t>> seen;   // (key, input) per event
    // Reads the attributes while each event is current; afterwards they would no longer belong to
    // it.
    TakeEventsThereNow([&](int) {
        if (gui::CurrentEvent().kind != gui::EVENT_GADGET || gui::EventGadget() != kc) return;
        seen.push_back({gui::GetGadgetAttribute(kc, gui::ATTR_CANVAS_KEY), gui::GetGadgetAttribute(kc, gui::ATTR_CANVAS_INPUT)});
    });
    // Releases the key only after the callback has run, so that seen holds the two events of the
    // press and the key is not left down.
    Key(WidgetOf(kc), QEvent::KeyRelease, Qt::Key_5, QStringLiteral("5"));
    GadgetEvents();
    ASSERT_EQ(seen.size(), 2u);
    // The first entry is the key-down, which has a key code but no character yet; the second is
    // the input event with '5'.
    EXPECT_EQ(seen[0].first, gui::VK_0 + 5);
    EXPECT_EQ(seen[0].second, 0);
    EXPECT_EQ(seen[1].second, '5');
}

TEST_F(CanvasTest, CursorAndToolTip) {
    struct Case {
        int cursor;
        Qt::CursorShape shape;
    } cases[] = {
        {gui::CURSOR_CROSS, Qt::CrossCursor},         {gui::CURSOR_HAND, Qt::PointingHandCursor},
        {gui::CURSOR_BUSY, Qt::WaitCursor},           {gui::CURSOR_LEFT_RIGHT, Qt::SizeHorCursor},
        {gui::CURSOR_INVISIBLE, Qt::BlankCursor},     {gui::CURSOR_DEFAULT, Qt::ArrowCursor},
    };
    QWidget* w = WidgetOf(canvas);
    for (const Case& c : cases) {
        gui::SetGadgetAttribute(canvas, gui::ATTR_CANVAS_CURSOR, c.cursor);
        EXPECT_EQ(gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_CURSOR), c.cursor);
        EXPECT_EQ(w->cursor().shape(), c.shape);
    }

    gui::GadgetToolTip(canvas, "Zum Zeichnen klicken");
    // Sending the help event directly shows the tooltip without waiting for the mouse to rest.
    QHelpEvent help(QEvent::ToolTip, W(10, 10), w->mapToGlobal(W(10, 10)));
    QApplication::sendEvent(w, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Zum Zeichnen klicken"));
    // The tooltip belongs to the whole application and would otherwise stay visible for later
    // tests.
    QToolTip::hideText();
}

}  // namespace
