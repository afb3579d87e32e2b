// The program's images: each numbered image exists with its size and shows something.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "app/images.h"
#include "core/numbers/resources.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"

namespace {

// Distinct visible colours, counted up to a limit: a picture needs more than one.
int VisibleColours(const QImage& image, int limit = 8) {
    // Each entry is a packed ARGB value, so the same red, green and blue with two different alpha
    // values count as two colours.
    std::set<QRgb> colours;
    // Converting first lets pixel() return real colours with alpha for palette images too, and an
    // image without an alpha channel comes out fully opaque.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            if (qAlpha(pixel) > 0)
                colours.insert(pixel);
            // The check runs after each pixel, so a colourful picture is left early and the result
            // lies between 0 and the limit. A fully transparent image gives 0 and a single flat
            // colour gives 1.
            if ((int)colours.size() >= limit)
                return limit;
        }
    return (int)colours.size();
}

TEST(EmbeddedImages, EveryNumberedImageExistsWithItsSize) {
    // The count may already be above zero from earlier tests in the same process, so the test
    // compares before and after instead of expecting 0.
    const int misusesBefore = gui::MisuseCount();
    LoadEmbeddedImages();
    EXPECT_EQ(gui::MisuseCount(), misusesBefore) << gui::LastMisuse();
    struct Case {
        int number, width, height;
    };
    const Case cases[] = {
        {IMG_DASHBOARD_LOGO, 284, 142}, {IMG_FILE, 16, 16},        {IMG_CALENDAR, 16, 16},
        {IMG_LIST, 16, 14},             {IMG_NODE_ADRESSEN, 16, 16}, {IMG_NODE_PROJEKTE, 16, 16},
        {IMG_NODE_DMS, 16, 16},         {IMG_DOCUMENT, 16, 16},    {IMG_ABOUT_LOGO, 188, 61},
        {IMG_HINT, 800, 600},           {IMG_GROUP, 16, 16},       {IMG_ADD, 16, 16},
        {IMG_ACTIVE, 16, 16},           {IMG_INACTIVE, 16, 16},    {IMG_PAGE_NEXT, 32, 32},
        {IMG_PAGE_PREV, 32, 32},        {IMG_LETTER, 16, 16},      {IMG_TASK, 16, 16},
        {IMG_ACCESS, 16, 16},           {IMG_PREVIEW_PREV, 30, 30}, {IMG_PREVIEW_NEXT, 30, 30},
        {IMG_FLAG, 16, 16},             {IMG_PERSON, 32, 32},      {IMG_ATTACHMENT, 16, 16},
        {IMG_MAIL, 16, 16},             {IMG_PLUS, 16, 16},        {IMG_SAVE, 16, 16},
        {IMG_LETTER_A, 16, 16},         {IMG_LETTER_R, 16, 16},    {IMG_REFRESH, 16, 16},
        {IMG_FOLDER_OPEN, 16, 16},      {IMG_FOLDER_CLOSED, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("image " + std::to_string(c.number));
        // ASSERT leaves the test at the first number without an image, so the pointer dereferenced
        // below belongs to an image that exists.
        ASSERT_TRUE(gui::IsImage(c.number));
        EXPECT_EQ(gui::ImageWidth(c.number), c.width);
        EXPECT_EQ(gui::ImageHeight(c.number), c.height);
        // Two colours are the least that make a shape; a flat area gives 1 and an empty image 0,
        // and both fail here.
        EXPECT_GE(VisibleColours(*gui::QtImageOf(c.number)), 2) << "blank picture";
    }
    // These numbers must stay without an image, which catches a picture loaded under a wrong
    // number.
    for (int unused : {12, 13, 24})
        EXPECT_FALSE(gui::IsImage(unused)) << unused;
}

TEST(EmbeddedImages, PairsThatDifferOnlyByColourOrDirectionDiffer) {
    LoadEmbeddedImages();
    const std::pair<int, int> pairs[] = {{IMG_ACTIVE, IMG_INACTIVE}, {IMG_ADD, IMG_PLUS},
                                         {IMG_PREVIEW_PREV, IMG_PREVIEW_NEXT}, {IMG_PAGE_PREV, IMG_PAGE_NEXT},
                                         {IMG_LETTER_A, IMG_LETTER_R}, {IMG_FOLDER_OPEN, IMG_FOLDER_CLOSED}};
    // QImage compares size and pixels. Both images of each pair have the same size in the table
    // above, 30 by 30 for the preview arrows for example, so a difference found here lies in the
    // pixels.
    for (auto [a, b] : pairs)
        EXPECT_NE(*gui::QtImageOf(a), *gui::QtImageOf(b)) << a << " / " << b;
    // The active dot is green, the inactive one red, at their centres.
    const QColor active = gui::QtImageOf(IMG_ACTIVE)->pixelColor(8, 8);
    // Both dots are 16 by 16, so pixel (8, 8) lies at the middle, away from any soft edge.
    const QColor inactive = gui::QtImageOf(IMG_INACTIVE)->pixelColor(8, 8);
    EXPECT_GT(active.green(), active.red());
    EXPECT_GT(inactive.red(), inactive.green());
}

TEST(EmbeddedImages, WordmarksFitTheirImages) {
    LoadEmbeddedImages();
    for (int logo : {IMG_DASHBOARD_LOGO, IMG_ABOUT_LOGO}) {
        const QImage image = gui::QtImageOf(logo)->convertToFormat(QImage::Format_ARGB32);
        // The outermost column on each side must be fully transparent in every row. One visible
        // pixel there means the lettering reaches the edge, and ASSERT stops at the first such row
        // instead of reporting up to 142 of them.
        for (int y = 0; y < image.height(); ++y) {
            ASSERT_EQ(qAlpha(image.pixel(0, y)), 0) << "image " << logo << " cut at the left, row " << y;
            ASSERT_EQ(qAlpha(image.pixel(image.width() - 1, y)), 0) << "image " << logo << " cut at the right, row " << y;
        }
    }
}

TEST(SplashImage, IsAnOpaqueGradientWithTheWordmark) {
    ASSERT_TRUE(LoadSplashImage());
    ASSERT_EQ(gui::ImageWidth(IMG_SPLASH), 600);
    ASSERT_EQ(gui::ImageHeight(IMG_SPLASH), 400);
    EXPECT_EQ(gui::ImageDepth(IMG_SPLASH), 24) << "the splash window shows it without a background";
    const QImage splash = gui::QtImageOf(IMG_SPLASH)->convertToFormat(QImage::Format_ARGB32);
    // The two points lie in opposite corners, each two pixels in from the edge: 599 - 2 = 597 and
    // 399 - 2 = 397.
    EXPECT_NE(splash.pixel(2, 2), splash.pixel(597, 397)) << "no diagonal gradient";
    // The white wordmark lies in the middle band, nothing white in the corners.
    int whiteInMiddle = 0;
    for (int y = 130; y < 270; ++y)
        for (int x = 60; x < 540; ++x)
            if (QColor(splash.pixel(x, y)).lightness() > 240)
                ++whiteInMiddle;
    // The band is 480 by 140 pixels, 67200 in total, so the lettering must cover about three
    // percent of it.
    EXPECT_GT(whiteInMiddle, 2000);
    EXPECT_LT(QColor(splash.pixel(5, 5)).lightness(), 200);
}

}  // namespace
