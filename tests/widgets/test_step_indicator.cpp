/*
 * Checks a row of arrow-shaped step segments on a canvas: colour blending, done and pending fills,
 * labels, clicks, cursor and resizing. The fixture supplies a window; a test creates an indicator
 * in it, changes it through the GradualProgress functions and then compares the record in
 * gGradualProgressMap, the pixels on the canvas, or both. Mouse input is sent to the canvas's Qt
 * widget and comes back as posted events. A count of 3 steps makes four segments, so a canvas 500
 * wide has segments of 125.
 */
#include <gtest/gtest.h>

#include "gui_input.h"
#include "platform/gui/gui.h"
#include "gui_wait.h"
#include "widgets/step_indicator.h"

namespace {

// The resize test computes its expected sizes from this 600 by 200 window. A failed open is fatal
// in SetUp, so the test body does not run without a window.
class StepIndicatorTest : public testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 0, 0, 600, 200, "Schritte", gui::WF_TITLEBAR | gui::WF_SIZE_GADGET);
        ASSERT_NE(window, 0);
        gui::ProcessPendingInput(0);   // shown, as the program's wait does
        gui::FlushWindowEvents();
    }
    void TearDown() override {
        gui::CloseWindow(window);
        GadgetEvents();
    }

    static int64_t PixelOf(int canvas, int x, int y) {
        if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return -1;
        const int64_t colour = gui::Point(x, y);
        gui::StopDrawing();
        return colour;
    }
    // Reads x0 up to but not including x1. The row is empty if drawing cannot start, and two empty
    // rows are equal; the check that a new label changes the row therefore also shows that pixels
    // were read.
    static std::vector<int64_t> Row(int canvas, int x0, int x1, int y) {
        std::vector<int64_t> row;
        if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return row;
        for (int x = x0; x < x1; ++x) row.push_back(gui::Point(x, y));
        gui::StopDrawing();
        return row;
    }
    // Posted segment events (event 65536) there are now.
    std::vector<gui::Event> SegmentEvents() {
        std::vector<gui::Event> out;
        for (const gui::Event& e : EventsThereNow())
            if (e.kind == GRADUAL_PROGRESS_EVENT) out.push_back(e);
        return out;
    }
    // Height 20 lies inside the 60 high indicators used here. The release names no button as still
    // held, as Qt reports it for a real click.
    void Click(int canvas, int x) {
        QWidget* w = WidgetOf(canvas);
        SendMouse(w, QPoint(x, 20), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
        SendMouse(w, QPoint(x, 20), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
    }

    int window = 0;
};

}  // namespace

TEST(StepIndicatorBlend, ChannelsMixInSinglePrecisionAndRoundHalvesToEven) {
    // The creation colours are blends of the done fill with a light grey and with white.
    const int64_t done = gui::RGB(153, 204, 0), grey = gui::RGB(237, 237, 237), white = gui::RGB(255, 255, 255);
    // The percentage is the share of the first colour: red is 153 * 0.25 + 237 * 0.75 = 216, green
    // 228.75 becomes 229 and blue 177.75 becomes 178.
    EXPECT_EQ(GradualProgress_BlendColor(done, grey, 25), gui::RGB(216, 229, 178));
    // Exact arithmetic gives 255 * 0.9 = 229.5 for blue, which half-to-even would turn into 230;
    // single precision lands just below the half, hence 229.
    EXPECT_EQ(GradualProgress_BlendColor(white, done, 90), gui::RGB(245, 250, 229));   // 229.49999 for blue
    EXPECT_EQ(GradualProgress_BlendColor(done, grey, 70), gui::RGB(178, 214, 71));
    // The halves 0.5, 1.5 and 2.5 go to their even neighbours 0, 2 and 2; rounding them up would
    // give 1, 2 and 3.
    EXPECT_EQ(GradualProgress_BlendColor(gui::RGB(1, 3, 5), gui::RGB(0, 0, 0), 50), gui::RGB(0, 2, 2));
    EXPECT_EQ(GradualProgress_BlendColor(gui::RGB(10, 20, 30), gui::RGB(90, 80, 70), 100), gui::RGB(10, 20, 30));
}

TEST_F(StepIndicatorTest, SegmentsTurnDoneUpToTheCurrentStep) {
    // 502 over four segments is 125 with 2 left over, and the arrow depth of 20 is a third of the
    // height.
    const int g = GradualProgress_Create(gui::ANY, 0, 0, 502, 60, 3, 0, -1);
    ASSERT_NE(g, 0);
    // A reference into the map, so the checks below see what each SetStep changed without another
    // lookup.
    const GradualProgressData& d = gGradualProgressMap.at(std::to_string(g));
    EXPECT_EQ(d.window, window);
    EXPECT_EQ(d.segmentWidth, 125);
    EXPECT_EQ(d.arrowDepth, 20);
    EXPECT_EQ(d.pendingFill, gui::RGB(216, 229, 178));

    // Sample points high in each segment's body, clear of labels and outlines; the last reaches
    // to the right edge and takes the remainder of the division.
    const int xs[] = {60, 200, 320, 498};
    for (int x : xs) EXPECT_EQ(PixelOf(g, x, 6), d.pendingFill) << x;   // step 0: all pending

    GradualProgress_SetStep(g, 2);
    EXPECT_EQ(PixelOf(g, 60, 6), d.doneFill);
    EXPECT_EQ(PixelOf(g, 200, 6), d.doneFill);
    EXPECT_EQ(PixelOf(g, 320, 6), d.pendingFill);

    // With 3 steps, 5 is past the last segment and -2 is not the special value -1, so step 2
    // stays.
    for (int64_t outOfRange : {5, -2}) {
        GradualProgress_SetStep(g, outOfRange);
        EXPECT_EQ(d.currentStep, 2) << outOfRange;
    }
    // -1 stands for the end: it is stored as 4, the last segment's number, which makes the whole
    // row done.
    GradualProgress_SetStep(g, -1);
    EXPECT_EQ(d.currentStep, 4);
    for (int x : xs) EXPECT_EQ(PixelOf(g, x, 6), d.doneFill) << x;

    // Operations on a number without a record do nothing.
    EXPECT_EQ(GradualProgress_SetStep(987654, 1), 0);
    // A lookup through a standard map's operator[] would insert an empty record for the unknown
    // number, so the count is checked besides the result.
    EXPECT_EQ(gGradualProgressMap.count("987654"), 0u);
}

TEST_F(StepIndicatorTest, LabelsAndTheirDefaults) {
    const int g = GradualProgress_Create(gui::ANY, 0, 0, 400, 60, 3, 0, -1);
    ASSERT_NE(g, 0);
    // Segments are 100 wide on this canvas, so x 100 to 199 at half height runs through segment 2
    // and its label.
    const std::vector<int64_t> defaultRow = Row(g, 100, 200, 30);
    GradualProgress_SetStepLabel(g, 2, "2");   // the default text of segment 2, stored explicitly
    EXPECT_EQ(Row(g, 100, 200, 30), defaultRow);
    GradualProgress_SetStepLabel(g, 2, "Datenbank");
    EXPECT_NE(Row(g, 100, 200, 30), defaultRow);
    GradualProgress_SetStepLabel(g, 2, "");
    EXPECT_EQ(Row(g, 100, 200, 30), defaultRow);

    const GradualProgressData& d = gGradualProgressMap.at(std::to_string(g));
    // Segments count from 1 to 4 here: 0 and 5 are dropped, while -1 addresses the last one,
    // stored under key "4".
    GradualProgress_SetStepLabel(g, 0, "Null");
    GradualProgress_SetStepLabel(g, 5, "Fünf");
    GradualProgress_SetStepLabel(g, -1, "Fertig");
    for (const auto& [key, label] : d.labels) {
        EXPECT_NE(label.text, "Null");
        EXPECT_NE(label.text, "Fünf");
    }
    EXPECT_EQ(d.labels.at("4").text, "Fertig");
}

TEST_F(StepIndicatorTest, ClickOnASegmentPostsItsNumberOnlyStrictlyInsideTheSpan) {
    const int g = GradualProgress_Create(gui::ANY, 0, 0, 500, 60, 3, GRADUAL_PROGRESS_CLICK_EVENT, -1);
    ASSERT_NE(g, 0);
    const GradualProgressData& d = gGradualProgressMap.at(std::to_string(g));
    // Spans: segment 1 from 0, later ones start past the arrow tip of the one before.
    EXPECT_EQ(d.labels.at("1").x, 0);
    EXPECT_EQ(d.labels.at("1").width, 125);
    // Segment 2 starts at 125 + 20 = 145 and ends at 250, which leaves 105; segment 4 likewise
    // runs from 375 + 20 = 395 to 500.
    EXPECT_EQ(d.labels.at("2").x, 145);
    EXPECT_EQ(d.labels.at("2").width, 105);
    EXPECT_EQ(d.labels.at("4").x, 395);
    EXPECT_EQ(d.labels.at("4").width, 105);
    GadgetEvents();

    Click(g, 150);
    auto events = SegmentEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].window, window);
    EXPECT_EQ(events[0].gadget, g);
    EXPECT_EQ(events[0].type, 0);
    EXPECT_EQ(events[0].data, 2);
    EXPECT_EQ(d.currentStep, 0);   // the creator moves the step, not the click

    for (int edge : {145, 250, 135}) {   // span start, span end, the gap under the arrow tip
        Click(g, edge);
        EXPECT_TRUE(SegmentEvents().empty()) << edge;
    }
    // The last pixel column is still inside, because the span of segment 4 ends at 395 + 105 =
    // 500.
    Click(g, 499);
    events = SegmentEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data, 4);

    const int quiet = GradualProgress_Create(gui::ANY, 0, 80, 500, 60, 3, 0, -1);
    GadgetEvents();
    Click(quiet, 150);
    EXPECT_TRUE(SegmentEvents().empty());
}

TEST_F(StepIndicatorTest, HandCursorOverSegmentsOnlyWithItsFlag) {
    const int g = GradualProgress_Create(gui::ANY, 0, 0, 500, 60, 3, GRADUAL_PROGRESS_HAND_CURSOR, -1);
    const int plain = GradualProgress_Create(gui::ANY, 0, 80, 500, 60, 3, 0, -1);
    GadgetEvents();
    // GadgetEvents runs between the move and the reading of the attribute, so that a cursor change
    // made while the move is handled is seen.
    auto move = [](int canvas, int x) {
        SendMouse(WidgetOf(canvas), QPoint(x, 20), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, 50);
        GadgetEvents();
        return gui::GetGadgetAttribute(canvas, gui::ATTR_CANVAS_CURSOR);
    };
    EXPECT_EQ(move(g, 60), gui::CURSOR_HAND);
    EXPECT_EQ(move(g, 135), gui::CURSOR_DEFAULT);
    EXPECT_EQ(move(plain, 60), gui::CURSOR_DEFAULT);
}

TEST_F(StepIndicatorTest, DoneFillDerivesFromTheBackgroundOfThatMoment) {
    const int g = GradualProgress_Create(gui::ANY, 0, 0, 500, 60, 3, 0, -1);
    const GradualProgressData& d = gGradualProgressMap.at(std::to_string(g));
    const int64_t steel = gui::RGB(70, 130, 180);
    // White has to be set first, because setting the done fill derives the other three colours
    // from the background in force. The pending fill becomes 25 percent steel on white, (209, 224,
    // 236).
    GradualProgress_SetAttribute(g, GRADUAL_PROGRESS_ATTR_BACKGROUND, gui::RGB(255, 255, 255));
    GradualProgress_SetAttribute(g, GRADUAL_PROGRESS_ATTR_DONE_FILL, steel);
    EXPECT_EQ(d.doneFill, steel);
    EXPECT_EQ(d.pendingFill, GradualProgress_BlendColor(steel, gui::RGB(255, 255, 255), 25));
    EXPECT_EQ(d.doneLabelColor, GradualProgress_BlendColor(gui::RGB(255, 255, 255), steel, 90));
    EXPECT_EQ(d.pendingLabelColor, GradualProgress_BlendColor(steel, gui::RGB(255, 255, 255), 70));
    const int64_t pending = d.pendingFill;
    GradualProgress_SetAttribute(g, GRADUAL_PROGRESS_ATTR_BACKGROUND, gui::RGB(0, 0, 0));
    EXPECT_EQ(d.pendingFill, pending);
    EXPECT_EQ(PixelOf(g, 0, 0), gui::RGB(0, 0, 0));   // the background fills the corner
}

TEST_F(StepIndicatorTest, FollowsTheWindowSizeAndRecomputesSegments) {
    const int g = GradualProgress_Create(gui::ANY, 10, 20, 400, 60, 3, GRADUAL_PROGRESS_FOLLOW_WINDOW, -1);
    ASSERT_NE(g, 0);
    // The window grows by 80 and 30, and the canvas with it: 400 by 60 becomes 480 by 90, while
    // its position stays.
    gui::ResizeWindow(window, gui::IGNORE, gui::IGNORE, 680, 230);
    gui::FlushWindowEvents();
    // The segments follow the canvas's own resize event, which comes once the window is shown.
    const GradualProgressData& d = gGradualProgressMap.at(std::to_string(g));
    // Both conditions are needed, since the width can already be 480 while the segments still have
    // the 100 computed for 400. Afterwards 480 / 4 = 120 and 90 / 3 = 30.
    WaitUntil("the indicator to follow the window's size",
              [g, &d] { return gui::GadgetWidth(g) == 480 && d.segmentWidth != 100; });
    EXPECT_EQ(gui::GadgetWidth(g), 480);
    EXPECT_EQ(gui::GadgetHeight(g), 90);
    EXPECT_EQ(gui::GadgetX(g), 10);
    EXPECT_EQ(d.segmentWidth, 120);
    EXPECT_EQ(d.arrowDepth, 30);

    // An existing canvas can carry the indicator; a missing one cannot.
    const int canvas = gui::CanvasGadget(gui::ANY, 0, 100, 300, 40);
    EXPECT_EQ(GradualProgress_Create(canvas, 0, 0, 300, 40, 2, GRADUAL_PROGRESS_USE_EXISTING, -1), canvas);
    EXPECT_EQ(GradualProgress_Create(987655, 0, 0, 300, 40, 2, GRADUAL_PROGRESS_USE_EXISTING, -1), 0);
}
