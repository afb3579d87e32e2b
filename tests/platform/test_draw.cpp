// Images, fonts, the drawing context and the image codecs of the toolkit layer.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <openjpeg-2.5/openjpeg.h>
#include <tiffio.h>

#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"

using namespace gui;

namespace {

// The fill of the shared test image, so an untouched pixel reads back as exactly this value. The
// tests compare against it with EXPECT_EQ, without a tolerance.
const int64_t WHITE = RGB(255, 255, 255);

::testing::AssertionResult ColourNear(int64_t actual, int64_t expected, int tolerance) {
    // The tolerance applies to each channel on its own, not to the sum: with tolerance 2,
    // (255,129,125) still matches (255,127,127). Alpha counts too, so the expected colour must be
    // built with the alpha that Point reports.
    int dr = std::abs(Red(actual) - Red(expected)), dg = std::abs(Green(actual) - Green(expected));
    int db = std::abs(Blue(actual) - Blue(expected)), da = std::abs(Alpha(actual) - Alpha(expected));
    if (dr <= tolerance && dg <= tolerance && db <= tolerance && da <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << Red(actual) << "," << Green(actual) << "," << Blue(actual)
                                         << "," << Alpha(actual) << ") expected (" << Red(expected) << ","
                                         << Green(expected) << "," << Blue(expected) << "," << Alpha(expected)
                                         << ") within " << tolerance;
}

// A white 100x60 image (depth 24) with a drawing open on it.
class DrawContext : public ::testing::Test {
protected:
    // A failed ASSERT here makes googletest skip the test body, while TearDown still runs.
    void SetUp() override {
        image = CreateImage(ANY, 100, 60, 24, WHITE);
        ASSERT_GT(image, 0);
        ASSERT_TRUE(StartDrawing(ImageOutput(image)));
    }
    // A test may already have ended the drawing itself, and StopDrawing without an open drawing is
    // counted as a misuse, hence the check. The drawing is closed before its image is freed.
    void TearDown() override {
        if (IsDrawing()) StopDrawing();
        FreeImage(image);
    }
    // Pixels of the rectangle that differ from white.
    int ChangedPixels(int x, int y, int width, int height) {
        // Reads through Point and therefore needs an open drawing. The comparison is exact, so a
        // faintly tinted edge pixel counts as changed. The right and bottom limits are exclusive:
        // x 5 with width 10 checks columns 5 to 14.
        int changed = 0;
        for (int yy = y; yy < y + height; ++yy)
            for (int xx = x; xx < x + width; ++xx)
                if (Point(xx, yy) != WHITE) ++changed;
        return changed;
    }
    int image = 0;
};

TEST_F(DrawContext, FilledAndOutlinedBoxesArePixelExact) {
    const int64_t red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    // Covers x 10 to 29 and y 10 to 19, that is start + size - 1. The checks below take the first
    // and last pixel inside and the neighbours just outside.
    Box(10, 10, 20, 10, red);
    EXPECT_EQ(Point(10, 10), red);
    EXPECT_EQ(Point(29, 19), red);
    EXPECT_EQ(Point(30, 19), WHITE);
    EXPECT_EQ(Point(29, 20), WHITE);
    EXPECT_EQ(Point(9, 10), WHITE);

    // The mode holds for the drawing calls that follow, until it is set again.
    DrawingMode(DM_OUTLINED);
    Box(50, 10, 20, 10, blue);
    // The four corners and a point on each of the four sides; the far edges lie at 50 + 20 - 1 =
    // 69 and 10 + 10 - 1 = 19.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{50, 10}, {69, 10}, {50, 19}, {69, 19}, {60, 10}, {50, 15}, {69, 15}, {60, 19}})
        EXPECT_EQ(Point(x, y), blue) << x << "," << y;
    EXPECT_EQ(Point(60, 15), WHITE) << "interior of an outlined box";
    EXPECT_EQ(Point(70, 15), WHITE);
    EXPECT_EQ(Point(60, 20), WHITE);
}

TEST_F(DrawContext, LinesIncludeBothEndPoints) {
    // The field beyond is the pixel one step past (x2, y2) in the direction of the line. The
    // backwards case runs up and to the left, from (90,50) to (60,20), so its pixel is (59,19).
    struct Case { const char* name; int x1, y1, x2, y2; std::pair<int, int> beyond; };
    const Case cases[] = {
        {"horizontal", 5, 5, 40, 5, {41, 5}},
        {"vertical", 5, 10, 5, 50, {5, 51}},
        {"diagonal", 10, 10, 40, 40, {41, 41}},
        {"backwards", 90, 50, 60, 20, {59, 19}},
        {"single point", 70, 5, 70, 5, {71, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one image, so it is painted white again first; otherwise a line from an
        // earlier case could satisfy or spoil the checks of the next one.
        Box(0, 0, 100, 60, WHITE);
        LineXY(c.x1, c.y1, c.x2, c.y2, RGB(0, 0, 0));
        EXPECT_EQ(Point(c.x1, c.y1), RGB(0, 0, 0));
        EXPECT_EQ(Point(c.x2, c.y2), RGB(0, 0, 0));
        EXPECT_EQ(Point(c.beyond.first, c.beyond.second), WHITE);
    }
    // Line takes a width and height: (x, y) .. (x + width - 1, y + height - 1).
    Box(0, 0, 100, 60, WHITE);
    // Height 1 means no vertical extent: the line stays on row 30 and ends at x = 10 + 50 - 1 =
    // 59.
    Line(10, 30, 50, 1, RGB(0, 128, 0));
    EXPECT_EQ(Point(10, 30), RGB(0, 128, 0));
    EXPECT_EQ(Point(59, 30), RGB(0, 128, 0));
    EXPECT_EQ(Point(60, 30), WHITE);
    EXPECT_EQ(Point(35, 31), WHITE);
    // The same rule turned upright: width 1 keeps column 80, and the last row is 10 + 20 - 1 = 29.
    Line(80, 10, 1, 20, RGB(0, 128, 0));
    EXPECT_EQ(Point(80, 29), RGB(0, 128, 0));
    EXPECT_EQ(Point(80, 30), WHITE);
}

TEST_F(DrawContext, GradientRunsFromBackToFrontColourAndContinuesOutside) {
    DrawingMode(DM_GRADIENT);
    BackColor(RGB(0, 0, 0));
    FrontColor(RGB(255, 255, 255));
    // Both ends have the same y, so the colour depends on x alone: back colour at 20, front colour
    // at 80. Mode, colours and span are all set before the box that uses them.
    LinearGradient(20, 0, 80, 0);
    Box(0, 0, 100, 10, RGB(255, 0, 0));   // the colour is not used in gradient mode
    EXPECT_TRUE(ColourNear(Point(5, 5), RGB(0, 0, 0), 0)) << "before the span: back colour";
    EXPECT_TRUE(ColourNear(Point(95, 5), RGB(255, 255, 255), 0)) << "after the span: front colour";
    // One pixel along the span changes the colour by 255 / 60, about 4, so tolerance 8 allows the
    // ends to be sampled nearly two pixels off.
    EXPECT_TRUE(ColourNear(Point(20, 5), RGB(0, 0, 0), 8));
    EXPECT_TRUE(ColourNear(Point(80, 5), RGB(255, 255, 255), 8));
    // x = 50 is halfway between 20 and 80, so about 127 is expected; x = 35 is a quarter of the
    // way, about 64.
    int middle = Red(Point(50, 5));
    EXPECT_GT(middle, 100);
    EXPECT_LT(middle, 155);
    EXPECT_LT(Red(Point(35, 5)), middle) << "grows along the span";

    // Position 0.5 of the span 20 to 80 is x = 50, the column of the circle's centre, so the pixel
    // there takes the colour of the stop rather than the blue argument.
    GradientColor(0.5, RGB(255, 0, 0));
    Circle(50, 40, 15, RGB(0, 0, 255));
    EXPECT_TRUE(ColourNear(Point(50, 40), RGB(255, 0, 0), 10)) << "a stop in the middle";
    ResetGradientColors();
    // Painted over the same centre, so the pixel checked before is replaced. With the stop gone,
    // halfway between black and white is grey 128 again.
    Ellipse(50, 40, 15, 10, RGB(0, 0, 255));
    EXPECT_GT(Red(Point(50, 40)), 100);
    EXPECT_TRUE(ColourNear(Point(50, 40), RGB(128, 128, 128), 10)) << "stop removed again";
}

TEST_F(DrawContext, AlphaBlendOnlyWithTheMode) {
    // The alpha of 128 is dropped in the default mode, so the pixel must be exactly the opaque
    // red.
    Box(0, 0, 10, 10, RGBA(255, 0, 0, 128));
    EXPECT_EQ(Point(5, 5), RGB(255, 0, 0)) << "without DM_ALPHA_BLEND colours are opaque";
    DrawingMode(DM_ALPHA_BLEND);
    Box(20, 0, 10, 10, RGBA(255, 0, 0, 128));
    // Alpha 128 leaves 127/255 of the white below: green and blue become 127, while red is 255 in
    // both colours.
    EXPECT_TRUE(ColourNear(Point(25, 5), RGB(255, 127, 127), 2));
    Plot(40, 5, RGBA(0, 0, 255, 64));
    // Alpha 64 leaves 191/255 of the white, giving 191 in red and green. Plot follows the same
    // blending rule as Box.
    EXPECT_TRUE(ColourNear(Point(40, 5), RGB(191, 191, 255), 2));
}

TEST_F(DrawContext, AlphaImagesBlendWithGlobalAndOwnAlpha) {
    StopDrawing();
    int opaque = CreateImage(ANY, 10, 10, 24, RGB(255, 0, 0));
    int halfTransparent = CreateImage(ANY, 10, 10, 32, RGBA(0, 0, 255, 128));
    // The fixture image keeps its white content across the stop and restart, so the blends below
    // still have a white background.
    ASSERT_TRUE(StartDrawing(ImageOutput(image)));
    // The source has no transparency of its own, so the last argument alone decides: 128 of 255
    // lets 127 of the white through.
    DrawAlphaImage(opaque, 0, 0, 128);
    EXPECT_TRUE(ColourNear(Point(5, 5), RGB(255, 127, 127), 2));
    // A global alpha of 255 changes nothing, which leaves the image's own 128 to act alone.
    DrawAlphaImage(halfTransparent, 20, 0, 255);
    EXPECT_TRUE(ColourNear(Point(25, 5), RGB(127, 127, 255), 2)) << "the image's own alpha";
    // The two alphas multiply: 128 * 128 / 255 is about 64, so about 191 of the white remains. The
    // tolerance is one wider than above because two roundings can add up.
    DrawAlphaImage(halfTransparent, 40, 0, 128);
    EXPECT_TRUE(ColourNear(Point(45, 5), RGB(191, 191, 255), 3)) << "own alpha times global alpha";
    DrawImage(opaque, 60, 0);
    EXPECT_EQ(Point(69, 9), RGB(255, 0, 0));
    EXPECT_EQ(Point(70, 9), WHITE);
    // The 10x10 source is stretched to 30x30, so from (0,20) its last pixel is (29,49).
    DrawImage(opaque, 0, 20, 30, 30);
    EXPECT_EQ(Point(29, 49), RGB(255, 0, 0)) << "scaled";
    EXPECT_EQ(Point(30, 49), WHITE);
    // Ends the drawing before the source images are freed. TearDown then finds no open drawing and
    // just frees the fixture image.
    StopDrawing();
    FreeImage(opaque);
    FreeImage(halfTransparent);
}

TEST_F(DrawContext, TextDrawsInFrontColourOnItsBackground) {
    const std::string text = "Hallo Welt";
    // Text can be measured only while a drawing is open; without one TextWidth returns 0 and
    // reports a misuse.
    int width = TextWidth(text), height = TextHeight(text);
    ASSERT_GT(width, 20);
    ASSERT_GT(height, 5);

    DrawingMode(DM_TRANSPARENT);
    // The return value is the x position just after the text, so a caller can continue there. The
    // blue background argument must have no effect in transparent mode.
    EXPECT_EQ(DrawText(5, 5, text, RGB(0, 0, 0), RGB(0, 0, 255)), 5 + width);
    int inked = ChangedPixels(5, 5, width, height);
    EXPECT_GT(inked, 20) << "glyphs drawn";
    EXPECT_LT(inked, width * height / 2) << "the background stays";
    // The count over the whole image equals the count inside the text box, which proves that no
    // glyph pixel spilled over its measured size.
    EXPECT_EQ(ChangedPixels(0, 0, 100, 60), inked) << "nothing outside the text box";

    DrawingMode(DM_DEFAULT);
    DrawText(5, 30, text, RGB(255, 255, 0), RGB(0, 0, 255));
    // Neither the yellow letters nor the blue background is white, so every pixel of the measured
    // box has to count as changed.
    EXPECT_EQ(ChangedPixels(5, 30, width, height), width * height) << "the background box is filled";
    // The top row of the box runs mostly above the letters, so more than half of it must be the
    // pure background colour.
    int blue = 0;
    for (int x = 5; x < 5 + width; ++x)
        if (Point(x, 30) == RGB(0, 0, 255)) ++blue;
    EXPECT_GT(blue, width / 2);
}

TEST_F(DrawContext, TextMeasuresGrowWithTextAndFont) {
    EXPECT_LT(TextWidth("W"), TextWidth("WW"));
    EXPECT_EQ(TextWidth(""), 0);
    int small = LoadFont(ANY, "Verdana", 8);
    int big = LoadFont(ANY, "Verdana", 20);
    DrawingFont(small);
    int smallWidth = TextWidth("Rechnung"), smallHeight = TextHeight("Rechnung");
    DrawingFont(big);
    // The size grows by 20 / 8 = 2.5; asking only for more than double leaves room for widths
    // rounded to whole pixels. TextWidth measures with the font chosen last by DrawingFont.
    EXPECT_GT(TextWidth("Rechnung"), smallWidth * 2);
    EXPECT_GT(TextHeight("Rechnung"), smallHeight);
    FreeFont(small);
    FreeFont(big);
}

TEST_F(DrawContext, ClippingLimitsEveryPrimitive) {
    // Restricts output to x and y 0 to 9. The box reaches across that border, so it must be cut,
    // not dropped: (5,5) is painted and (15,15) is not.
    ClipOutput(0, 0, 10, 10);
    Box(0, 0, 20, 20, RGB(0, 0, 0));
    Plot(15, 5, RGB(0, 0, 0));
    EXPECT_EQ(Point(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(Point(15, 15), WHITE);
    EXPECT_EQ(Point(15, 5), WHITE);
    UnclipOutput();
    // The same box as before, so the only thing that can turn (15,15) black now is the removed
    // clip.
    Box(0, 0, 20, 20, RGB(0, 0, 0));
    EXPECT_EQ(Point(15, 15), RGB(0, 0, 0));
    EXPECT_EQ(OutputWidth(), 100);
    EXPECT_EQ(OutputHeight(), 60);
}

TEST_F(DrawContext, VectorPathsFillStrokeAndPreserve) {
    // The source colour is read when the path is filled or stroked, so it can change while a
    // preserved path is kept.
    VectorSourceColor(RGBA(255, 0, 0, 255));
    MovePathCursor(0, 0);
    AddPathBox(10, 10, 20, 20);
    FillPath(PATH_PRESERVE);
    EXPECT_EQ(Point(20, 20), RGB(255, 0, 0));
    VectorSourceColor(RGBA(0, 0, 255, 255));
    FillPath();   // the preserved path again
    EXPECT_EQ(Point(20, 20), RGB(0, 0, 255));
    // A third colour makes a wrong fill visible: had the path survived the second FillPath, the
    // pixel would turn green.
    VectorSourceColor(RGBA(0, 255, 0, 255));
    FillPath();   // the path was cleared by the last fill
    EXPECT_EQ(Point(20, 20), RGB(0, 0, 255));

    MovePathCursor(40, 30);
    AddPathLine(90, 30);
    // Drawn in the green set above, since the source colour outlives a path. Width 4 reaches 2
    // pixels to either side of y = 30, so row 36 stays white. The round end reaches 2 pixels past
    // x = 90; its edge may be a mixed colour, hence the check for "not white".
    StrokePath(4, PATH_ROUND_END);
    EXPECT_EQ(Point(60, 30), RGB(0, 255, 0));
    EXPECT_EQ(Point(60, 36), WHITE);
    EXPECT_NE(Point(90, 30), WHITE) << "round end reaches beyond the end point";

    MovePathCursor(40, 45);
    AddPathCurve(50, 55, 70, 35, 80, 45);
    ClosePath();
    // Drops the curve before it is stroked. The area checked below starts at row 38, clear of the
    // line drawn earlier around row 30.
    ResetPath();
    StrokePath(3);
    EXPECT_EQ(ChangedPixels(40, 38, 45, 20), 0) << "a reset path draws nothing";

    AddPathCircle(50, 50, 5);
    FillPath();
    EXPECT_EQ(Point(50, 50), RGB(0, 255, 0));
}

TEST_F(DrawContext, VectorTextAdvancesTheCursor) {
    int font = LoadFont(ANY, "DejaVu Sans", 12);
    // The size given here sets the scale of the vector text. Doubling it from 20 to 40 must nearly
    // double the width; the factor 1.8 allows for rounding.
    VectorFont(font, 20);
    double width = VectorTextWidth("Mm");
    ASSERT_GT(width, 10);
    EXPECT_GT(VectorTextHeight("Mm"), 15);
    VectorFont(font, 40);
    EXPECT_GT(VectorTextWidth("Mm"), width * 1.8);
    // Back to size 20, so that the width measured first fits the texts drawn below.
    VectorFont(font, 20);

    VectorSourceColor(RGBA(0, 0, 0, 255));
    MovePathCursor(2, 2);
    DrawVectorText("Mm");
    int first = ChangedPixels(0, 0, (int)width + 2, 40);
    EXPECT_GT(first, 10);
    // No cursor move in between: this text has to start where the first one ended, at about 2 +
    // width. The area checked next begins at width + 3, past the advance of the first text.
    DrawVectorText("Mm");
    EXPECT_GT(ChangedPixels((int)width + 3, 0, (int)width + 4, 40), 10) << "second text right of the first";
    MovePathCursorForText(2, 30);
    DrawVectorText("Mm");
    EXPECT_GT(ChangedPixels(0, 30, (int)width + 2, 30), 10);
    FreeFont(font);
}

TEST(DrawMisuse, UnknownNumbersAndMissingDrawingAreReportedNotFatal) {
    // The name serves as trace label and as the text that must occur in the misuse message, so it
    // has to match the function the call is meant to report.
    struct Case { const char* name; std::function<void()> call; };
    const Case cases[] = {
        {"ImageWidth", [] { EXPECT_EQ(ImageWidth(987654), 0); }},
        {"ImageDepth", [] { EXPECT_EQ(ImageDepth(987654), 0); }},
        {"FreeImage", [] { FreeImage(987654); }},
        {"EncodeImagePng", [] { EXPECT_TRUE(EncodeImagePng(987654).empty()); }},
        {"CopyImage", [] { EXPECT_EQ(CopyImage(987654, ANY), 0); }},
        {"StartDrawing", [] { EXPECT_FALSE(StartDrawing(ImageOutput(987654))); }},
        {"StartDrawing", [] { EXPECT_FALSE(StartDrawing(CanvasOutput(987654))); }},
        {"StartDrawing", [] { EXPECT_FALSE(StartDrawing(0)); }},
        {"Box", [] { Box(0, 0, 5, 5, 0); }},
        {"TextWidth", [] { EXPECT_EQ(TextWidth("abc"), 0); }},
        {"Point", [] { EXPECT_EQ(Point(0, 0), 0); }},
        {"FillPath", [] { FillPath(); }},
        {"StopDrawing", [] { StopDrawing(); }},
        {"FontFace", [] { EXPECT_EQ(FontFace(987654), ""); }},
        {"CreateImage", [] { EXPECT_EQ(CreateImage(0, 5, 5), 0); }},
        {"CreateImage", [] { EXPECT_EQ(CreateImage(ANY, 0, 5), 0); }},
    };
    // Box, TextWidth, Point, FillPath and StopDrawing count as misuse just because no drawing is
    // open, so one left over from another test would spoil these cases.
    ASSERT_FALSE(IsDrawing());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases in a row share a name, so a message left from the previous call could pass
        // for a new one. The count is read after clearing, which keeps the comparison right
        // whatever clearing does to it.
        ClearLastMisuse();
        int before = MisuseCount();
        c.call();
        // Exactly one report per call: a silent failure and a double report are both errors.
        EXPECT_EQ(MisuseCount(), before + 1);
        EXPECT_NE(LastMisuse().find(c.name), std::string::npos) << LastMisuse();
    }
    EXPECT_FALSE(IsImage(987654));
    EXPECT_EQ(internal::ImageOf(987654), nullptr);
    EXPECT_TRUE(internal::PixmapOf(987654).isNull());
}

TEST(DrawMisuse, FreeingOrStartingAgainEndsTheOpenDrawing) {
    int a = CreateImage(ANY, 10, 10);
    int b = CreateImage(ANY, 10, 10);
    ASSERT_TRUE(StartDrawing(ImageOutput(a)));
    int before = MisuseCount();
    // Starting a second drawing is reported as one misuse but still succeeds, and b becomes the
    // target.
    ASSERT_TRUE(StartDrawing(ImageOutput(b)));
    EXPECT_EQ(MisuseCount(), before + 1);
    Box(0, 0, 10, 10, RGB(1, 2, 3));
    // Freeing the image being drawn on closes its drawing as well, so no StopDrawing follows.
    FreeImage(b);
    EXPECT_FALSE(IsDrawing());
    EXPECT_FALSE(IsImage(b));
    FreeImage(a);
}

// ---------------------------------------------------------------- images

TEST(DrawImages, CreateCopyGrabResize) {
    int opaque = CreateImage(ANY, 40, 30, 24, RGB(10, 20, 30));
    int transparent = CreateImage(ANY, 8, 8, 32, TRANSPARENT_BACKGROUND);
    ASSERT_GT(opaque, 0);
    ASSERT_NE(opaque, transparent);
    EXPECT_EQ(ImageDepth(opaque), 24);
    EXPECT_EQ(ImageDepth(transparent), 32);
    ASSERT_TRUE(StartDrawing(ImageOutput(transparent)));
    EXPECT_EQ(Point(3, 3), RGBA(0, 0, 0, 0));
    StopDrawing();

    // With a number of the caller's own, the result is that number rather than a new one. Using it
    // again replaces the old image, so the width afterwards is 7, not 5.
    EXPECT_EQ(CreateImage(4711, 5, 5), 4711) << "a static number is taken as given";
    EXPECT_EQ(CreateImage(4711, 7, 9), 4711) << "and replaced";
    EXPECT_EQ(ImageWidth(4711), 7);
    FreeImage(4711);

    ASSERT_TRUE(StartDrawing(ImageOutput(opaque)));
    // A red square at x 20 to 29, y 10 to 19, which serves as a landmark for the copy and the grab
    // below.
    Box(20, 10, 10, 10, RGB(200, 0, 0));
    StopDrawing();

    int copy = CopyImage(opaque, ANY);
    ASSERT_TRUE(StartDrawing(ImageOutput(copy)));
    // Blackens the copy only; if both numbers shared pixels, the source would read black in the
    // next check.
    Box(0, 0, 40, 30, RGB(0, 0, 0));
    StopDrawing();
    ASSERT_TRUE(StartDrawing(ImageOutput(opaque)));
    EXPECT_EQ(Point(0, 0), RGB(10, 20, 30)) << "the copy is independent";
    StopDrawing();

    // The area starts at (15,5), so the red corner at (20,10) ends up at (5,5) of the new image,
    // while its (0,0) still shows the background.
    int part = GrabImage(opaque, ANY, 15, 5, 20, 10);
    ASSERT_GT(part, 0);
    EXPECT_EQ(ImageWidth(part), 20);
    EXPECT_EQ(ImageHeight(part), 10);
    ASSERT_TRUE(StartDrawing(ImageOutput(part)));
    EXPECT_EQ(Point(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(Point(5, 5), RGB(200, 0, 0));
    StopDrawing();
    // 30 + 20 exceeds the width of 40 and 20 + 20 the height of 30. An area partly outside is
    // refused, not cut to fit.
    EXPECT_EQ(GrabImage(opaque, ANY, 30, 20, 20, 20), 0) << "area outside the image";

    EXPECT_TRUE(ResizeImage(part, 60, 5));
    EXPECT_EQ(ImageWidth(part), 60);
    EXPECT_EQ(ImageHeight(part), 5);
    // IGNORE keeps the current size in that direction, so the width stays 60. A size of 0 is not
    // the same thing and is refused below.
    EXPECT_TRUE(ResizeImage(part, IGNORE, 25, false));
    EXPECT_EQ(ImageWidth(part), 60);
    EXPECT_EQ(ImageHeight(part), 25);
    EXPECT_EQ(ImageDepth(part), 24);
    EXPECT_FALSE(ResizeImage(part, 0, 10));

    for (int n : {opaque, transparent, copy, part}) FreeImage(n);
    EXPECT_FALSE(IsImage(opaque));
}

TEST(DrawImages, PngRoundTripKeepsPixelsAndAlpha) {
    int source = CreateImage(ANY, 16, 8, 32, TRANSPARENT_BACKGROUND);
    ASSERT_TRUE(StartDrawing(ImageOutput(source)));
    // The picture has three zones: x 0 to 7 opaque, 8 to 11 half transparent, 12 to 15 untouched.
    // The samples at x = 2, 9 and 14 take one from each.
    Box(0, 0, 8, 8, RGB(250, 120, 10));
    // Needed for the next box to keep its alpha; in the default mode the colour would be stored
    // opaque.
    DrawingMode(DM_ALPHA_BLEND);
    Box(8, 0, 4, 8, RGBA(0, 0, 255, 128));
    StopDrawing();

    std::vector<uint8_t> png = EncodeImagePng(source);
    // The PNG signature alone takes 8 bytes, so anything useful must be longer.
    ASSERT_GT(png.size(), 8u);
    // An independent reader sees the same pixels.
    QImage byQt = QImage::fromData(png.data(), (int)png.size(), "PNG");
    ASSERT_FALSE(byQt.isNull());
    EXPECT_TRUE(byQt.hasAlphaChannel());
    EXPECT_EQ(byQt.pixelColor(2, 2), QColor(250, 120, 10, 255));
    EXPECT_EQ(byQt.pixelColor(9, 2).alpha(), 128);
    EXPECT_EQ(byQt.pixelColor(14, 2).alpha(), 0);

    int decoded = CatchImage(ANY, png.data(), png.size());
    ASSERT_GT(decoded, 0);
    EXPECT_EQ(ImageDepth(decoded), 32);
    ASSERT_TRUE(StartDrawing(ImageOutput(decoded)));
    EXPECT_EQ(Point(2, 2), RGBA(250, 120, 10, 255));
    EXPECT_TRUE(ColourNear(Point(9, 2), RGBA(0, 0, 255, 128), 1));
    // Only alpha is compared, because the colour of a fully transparent pixel has no visible
    // meaning.
    EXPECT_EQ(Alpha(Point(14, 2)), 0);
    StopDrawing();

    // Depth 24 stays without alpha through a file.
    QTemporaryDir dir;
    int opaque = CreateImage(ANY, 5, 3, 24, RGB(1, 2, 3));
    std::string file = dir.filePath("bild.png").toStdString();
    ASSERT_TRUE(SaveImagePng(opaque, file));
    int loaded = LoadImage(ANY, file);
    ASSERT_GT(loaded, 0);
    EXPECT_EQ(ImageDepth(loaded), 24);
    EXPECT_EQ(ImageWidth(loaded), 5);
    EXPECT_EQ(ImageHeight(loaded), 3);
    // The folder "fehlt" is never created, so the file cannot be opened and saving must return
    // false.
    EXPECT_FALSE(SaveImagePng(opaque, dir.filePath("fehlt/bild.png").toStdString()));
    for (int n : {source, decoded, opaque, loaded}) FreeImage(n);
}

// ---------------------------------------------------------------- codec fixtures

// Pixel (x, y) of the fixture pictures.
struct Rgba8 { uint8_t r, g, b, a; };
Rgba8 FixturePixel(int x, int y, bool withAlpha) {
    // The steps differ by axis, so shifted, mirrored or swapped rows and channels show up: (5,3)
    // gives (100,75,100). With alpha, columns 0 to 3 are opaque and the rest 128.
    return {(uint8_t)(x * 20), (uint8_t)(y * 25), 100, (uint8_t)(withAlpha ? (x < 4 ? 255 : 128) : 255)};
}
// The largest values are 11 * 20 = 220 and 9 * 25 = 225. Both must stay within a byte: a width
// above 13 or a height above 11 would wrap around in FixturePixel.
constexpr int FIXTURE_W = 12, FIXTURE_H = 10;

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result matters because buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// libjpeg: left half red, right half blue, or grey levels 220 / 30 (JPEG is lossy, so only broad
// areas are checked).
bool WriteJpeg(const std::string& path, bool grey) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // Set before jpeg_create_compress, which may already report errors through it. The standard
    // handler ends the process on a fatal error, so there is no failure path here.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates the buffer and may replace it while it grows; pointer and size are
    // final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 32;
    cinfo.image_height = 16;
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Chooses its defaults from in_color_space, so that must be set before, and the quality after,
    // or it would be overwritten.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Wide enough for three bytes per pixel; the grey variant fills just the first 32 bytes.
    std::vector<uint8_t> row(32 * 3);
    for (int x = 0; x < 32; ++x) {
        bool left = x < 16;
        if (grey) {
            row[x] = left ? 220 : 30;
            continue;
        }
        row[x * 3 + 0] = left ? 220 : 30;
        row[x * 3 + 1] = 30;
        row[x * 3 + 2] = left ? 30 : 220;
    }
    // The library advances next_scanline with each row written. The same row is passed 16 times,
    // since the picture varies only from left to right.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    // jpeg_destroy_compress does not release the memory destination's buffer; it belongs to the
    // caller, who has copied it by now.
    std::free(buffer);
    return WriteFile(path, bytes);
}

// libtiff: RGB, or RGBA with unassociated alpha.
bool WriteTiff(const std::string& path, bool withAlpha) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    int samples = withAlpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, FIXTURE_W);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, FIXTURE_H);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // LZW is lossless, which lets the RGB case be compared with tolerance 0.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, FIXTURE_H);
    if (withAlpha) {
        uint16_t kind = EXTRASAMPLE_UNASSALPHA;
        // Declares the fourth sample as alpha that is not multiplied into the colours. The tag
        // takes a count and a pointer, here one entry.
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    std::vector<uint8_t> row((size_t)FIXTURE_W * samples);
    bool ok = true;
    for (int y = 0; y < FIXTURE_H && ok; ++y) {
        for (int x = 0; x < FIXTURE_W; ++x) {
            Rgba8 p = FixturePixel(x, y, withAlpha);
            uint8_t* o = row.data() + x * samples;
            o[0] = p.r;
            o[1] = p.g;
            o[2] = p.b;
            if (withAlpha) o[3] = p.a;
        }
        // A negative result means failure and ends the loop; the file is closed below in either
        // case.
        ok = TIFFWriteScanline(tif, row.data(), (uint32_t)y, 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// OpenJPEG, lossless: a JP2 file or a raw J2K codestream.
bool WriteJpeg2000(const std::string& path, bool codestream) {
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // Rate 0 in the single quality layer means no compression target, so nothing is thrown away
    // and the pixels can be compared exactly.
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    // Each further resolution level halves the picture: two levels give 12x10 and 6x5.
    parameters.numresolution = 2;   // the picture is tiny
    opj_image_cmptparm_t components[3]{};
    for (auto& c : components) {
        c.dx = c.dy = 1;
        c.w = FIXTURE_W;
        c.h = FIXTURE_H;
        c.prec = 8;
        c.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(3, components, OPJ_CLRSPC_SRGB);
    if (!image) return false;
    image->x0 = image->y0 = 0;
    image->x1 = FIXTURE_W;
    image->y1 = FIXTURE_H;
    for (int y = 0; y < FIXTURE_H; ++y)
        for (int x = 0; x < FIXTURE_W; ++x) {
            Rgba8 p = FixturePixel(x, y, false);
            // Each component has its own plane, stored row by row: pixel (5,3) is at index 3 * 12
            // + 5 = 41.
            image->comps[0].data[y * FIXTURE_W + x] = p.r;
            image->comps[1].data[y * FIXTURE_W + x] = p.g;
            image->comps[2].data[y * FIXTURE_W + x] = p.b;
        }
    opj_codec_t* codec = opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    // The steps must run in this order, and && stops at the first that fails, including a codec or
    // stream that could not be created.
    bool ok = codec && stream && opj_setup_encoder(codec, &parameters, image) &&
              opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    // Destroying the stream closes the file, so the caller can read it as soon as this returns.
    // Either pointer may be null here.
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok;
}

bool WriteBmp(const std::string& path) {
    QImage image(FIXTURE_W, FIXTURE_H, QImage::Format_RGB32);
    for (int y = 0; y < FIXTURE_H; ++y)
        for (int x = 0; x < FIXTURE_W; ++x) {
            Rgba8 p = FixturePixel(x, y, false);
            image.setPixel(x, y, qRgb(p.r, p.g, p.b));
        }
    // The format is named explicitly because the caller passes a path ending in .png, from which
    // Qt would otherwise choose PNG.
    return image.save(QString::fromStdString(path), "BMP");
}

TEST(DrawCodecs, FilesAreDecodedByContent) {
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> write;
        int width, height, depth;
        // Pairs of position and expected colour. The JPEG samples at x = 4 and 28 lie well away
        // from the colour edge at x = 16, where lossy compression blurs.
        std::vector<std::pair<std::pair<int, int>, int64_t>> pixels;
        int tolerance;
    };
    auto fixture = [](int x, int y, bool alpha) {
        Rgba8 p = FixturePixel(x, y, alpha);
        // Matches the depth of the decoded image: RGBA for the depth 32 case, plain RGB for those
        // of depth 24.
        return alpha ? RGBA(p.r, p.g, p.b, p.a) : RGB(p.r, p.g, p.b);
    };
    const Case cases[] = {
        {"jpeg", [](const std::string& p) { return WriteJpeg(p, false); }, 32, 16, 24,
         {{{4, 8}, RGB(220, 30, 30)}, {{28, 8}, RGB(30, 30, 220)}}, 12},
        {"jpeg grey", [](const std::string& p) { return WriteJpeg(p, true); }, 32, 16, 24,
         {{{4, 8}, RGB(220, 220, 220)}, {{28, 8}, RGB(30, 30, 30)}}, 6},
        {"tiff rgb", [](const std::string& p) { return WriteTiff(p, false); }, FIXTURE_W, FIXTURE_H, 24,
         {{{0, 0}, fixture(0, 0, false)}, {{11, 9}, fixture(11, 9, false)}, {{5, 3}, fixture(5, 3, false)}}, 0},
        {"tiff rgba", [](const std::string& p) { return WriteTiff(p, true); }, FIXTURE_W, FIXTURE_H, 32,
         {{{1, 1}, fixture(1, 1, true)}, {{10, 7}, fixture(10, 7, true)}}, 2},
        {"jp2", [](const std::string& p) { return WriteJpeg2000(p, false); }, FIXTURE_W, FIXTURE_H, 24,
         {{{0, 0}, fixture(0, 0, false)}, {{11, 9}, fixture(11, 9, false)}, {{5, 3}, fixture(5, 3, false)}}, 0},
        {"j2k", [](const std::string& p) { return WriteJpeg2000(p, true); }, FIXTURE_W, FIXTURE_H, 24,
         {{{7, 2}, fixture(7, 2, false)}, {{11, 9}, fixture(11, 9, false)}}, 0},
        {"bmp", WriteBmp, FIXTURE_W, FIXTURE_H, 24, {{{6, 6}, fixture(6, 6, false)}}, 0},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A misleading extension: the content decides.
        std::string path = dir.filePath(QString("fixture_%1.png").arg(c.name).replace(' ', '_')).toStdString();
        // Spaces in the case name become underscores, so "jpeg grey" is written to
        // fixture_jpeg_grey.png.
        ASSERT_TRUE(c.write(path));
        int image = LoadImage(ANY, path);
        ASSERT_GT(image, 0);
        EXPECT_EQ(ImageWidth(image), c.width);
        EXPECT_EQ(ImageHeight(image), c.height);
        EXPECT_EQ(ImageDepth(image), c.depth);
        ASSERT_TRUE(StartDrawing(ImageOutput(image)));
        for (const auto& [at, colour] : c.pixels)
            EXPECT_TRUE(ColourNear(Point(at.first, at.second), colour, c.tolerance)) << at.first << "," << at.second;
        StopDrawing();
        FreeImage(image);
    }
}

TEST(DrawCodecs, DamagedOrUnknownDataFailsCleanly) {
    QTemporaryDir dir;
    std::string jp2 = dir.filePath("ok.jp2").toStdString();
    ASSERT_TRUE(WriteJpeg2000(jp2, false));
    // The intact file has to load first; otherwise the shortened copies below would fail for the
    // wrong reason. It also supplies the pixels for the PNG bytes.
    int good = LoadImage(ANY, jp2);
    ASSERT_GT(good, 0);
    std::vector<uint8_t> png = EncodeImagePng(good);
    FreeImage(good);

    FILE* f = std::fopen(jp2.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> jp2Bytes(4096);
    // fread runs before resize and returns the number of bytes read, so the vector shrinks to the
    // real file length, at most 4096.
    jp2Bytes.resize(std::fread(jp2Bytes.data(), 1, jp2Bytes.size(), f));
    std::fclose(f);

    const std::string text = "kein Bild, nur Text";
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"text", std::vector<uint8_t>(text.begin(), text.end())},
        {"empty", {}},
        {"png cut short", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"png header only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"jpeg magic only", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0}},
        {"tiff magic only", {'I', 'I', 42, 0, 8, 0, 0, 0}},
        {"jp2 cut short", std::vector<uint8_t>(jp2Bytes.begin(), jp2Bytes.begin() + jp2Bytes.size() / 2)},
        {"bmp magic only", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must end in 0, whether the format is not recognised at all or is recognised
        // by its first bytes and then fails to decode.
        EXPECT_EQ(CatchImage(ANY, c.bytes.data(), c.bytes.size()), 0);
    }
    EXPECT_EQ(LoadImage(ANY, dir.filePath("gibt_es_nicht.png").toStdString()), 0);
}

TEST(DrawImages, GrabScreenGivesTheAskedSizeOrNothing) {
    int shot = GrabScreen(ANY, 0, 0, 40, 30);
    // A result of 0 is accepted, as a machine may have no screen to grab from; the size is checked
    // only if an image came back.
    if (shot != 0) {
        EXPECT_EQ(ImageWidth(shot), 40);
        EXPECT_EQ(ImageHeight(shot), 30);
        FreeImage(shot);
    }
    // Unlike the call above, an empty area must give 0 everywhere, with or without a screen.
    EXPECT_EQ(GrabScreen(ANY, 0, 0, 0, 30), 0);
}

// ---------------------------------------------------------------- fonts

TEST(DrawFonts, VerdanaMapsToDejaVuSans) {
    for (const char* face : {"Verdana", "verdana", "DejaVu Sans"}) {
        SCOPED_TRACE(face);
        int font = LoadFont(ANY, face, 10, FONT_BOLD);
        ASSERT_GT(font, 0);
        EXPECT_TRUE(IsFont(font));
        // Reports the face really used, not the name asked for. The lower-case spelling shows that
        // the mapping ignores case.
        EXPECT_EQ(FontFace(font), "DejaVu Sans");
        EXPECT_TRUE(internal::FontOf(font)->bold());
        FreeFont(font);
        EXPECT_FALSE(IsFont(font));
    }
    int unknown = LoadFont(ANY, "Gibt Es Nicht Sans", 10, FONT_ITALIC | FONT_UNDERLINE);
    EXPECT_FALSE(FontFace(unknown).empty()) << "falls back to an installed face";
    // The requested styles must survive the fallback to another face.
    EXPECT_TRUE(internal::FontOf(unknown)->italic());
    EXPECT_TRUE(internal::FontOf(unknown)->underline());
    FreeFont(unknown);
    EXPECT_EQ(LoadFont(ANY, "Verdana", 0), 0);
}

// ---------------------------------------------------------------- canvas output

TEST(DrawCanvas, DrawingPersistsInTheCanvasBackingStore) {
    int window = OpenWindow(ANY, 0, 0, 200, 100, "Zeichnen", WF_INVISIBLE);
    int canvas = CanvasGadget(ANY, 0, 0, 120, 80);
    ASSERT_GT(canvas, 0);
    ASSERT_TRUE(StartDrawing(CanvasOutput(canvas)));
    EXPECT_EQ(OutputWidth(), 120);
    // Painted white first so that the pixel (20,20) has a known value when it is read later.
    Box(0, 0, 120, 80, RGB(255, 255, 255));
    Box(10, 10, 5, 5, RGB(0, 128, 255));
    StopDrawing();
    // This second drawing only reads, so what it finds must come from the first one.
    ASSERT_TRUE(StartDrawing(CanvasOutput(canvas)));
    EXPECT_EQ(Point(12, 12), RGB(0, 128, 255)) << "kept between drawings";
    EXPECT_EQ(Point(20, 20), RGB(255, 255, 255));
    StopDrawing();
    int button = ButtonGadget(ANY, 130, 0, 50, 20, "OK");
    // The button's number belongs to an existing gadget, but not to a canvas, so no drawing may
    // start on it.
    EXPECT_FALSE(StartDrawing(CanvasOutput(button)));
    CloseWindow(window);
}

}  // namespace
