// The preview popup "Vorschau", headless: pages and arrows, clicks and double clicks, where it opens,
// and what it does with documents without usable rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/preview_popup.h"
#include "archive/preview_worker.h"
#include "archive_fixture.h"
#include "core/numbers/gadgets_archive_preview.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "platform/imagecodec/imagecodec.h"

namespace {

// Shows preview pages of known grey in the popup, clicks on its canvas and reads single points
// back, so that a colour tells which page and which arrows are visible. AddPage puts PNGs from
// GreyPng into a thumbnail database of the test's own, and PreviewImage_ShowPopup loads them by
// document id. The popup keeps its page, page count, document id and last position in globals,
// which the tests read directly and in one case set. SetUp and TearDown therefore have to reset or
// release what one test could hand to the next.
constexpr int64_t kRed = gui::RGB(255, 0, 0);
constexpr int64_t kBlue = gui::RGB(0, 0, 255);

std::vector<uint8_t> GreyPng(int grey, int height) {
    imagecodec::RgbaImage image;
    image.width = 210;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(210) * height * 4, static_cast<uint8_t>(grey));
    // The fill above also wrote the grey value into the alpha bytes. Every fourth byte from index
    // 3 on (3, 7, 11 and so forth) is set to 255, or the page would be partly transparent and its
    // colour on the canvas no longer the plain grey.
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return imagecodec::EncodePng(image, false);
}

// The mask drops everything above the 24 colour bits, so the value compares with gui::RGB. The -1
// for a canvas that cannot be drawn on therefore never equals a colour.
int64_t CanvasPoint(int x, int y) {
    if (!gui::StartDrawing(gui::CanvasOutput(GAD_PREVIEW_CANVAS))) return -1;
    const int64_t colour = gui::Point(x, y) & 0xFFFFFF;
    gui::StopDrawing();
    return colour;
}

void ClickCanvas(int x, int type) {
    ClickCanvasAt(WIN_PREVIEW, GAD_PREVIEW_CANVAS, x, type);
    gui::FlushWindowEvents();
}

}  // namespace

// The thumbnail connection on a file of its own, and red / blue 30 x 30 arrows.
class PreviewPopup : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(DB_CreateFile(dir_ + "/thumbs.db"));
        gThumbDB = DB_Open(dir_ + "/thumbs.db");
        ASSERT_TRUE(DB_Update(gThumbDB, "CREATE TABLE archiv_preview_data (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                        "archivID INT, file_extension VARCHAR(8), file_content BLOB);"));
        ASSERT_GT(gui::CreateImage(IMG_PREVIEW_PREV, 30, 30, 32, gui::RGBA(255, 0, 0, 255)), 0);
        ASSERT_GT(gui::CreateImage(IMG_PREVIEW_NEXT, 30, 30, 32, gui::RGBA(0, 0, 255, 255)), 0);
        // The flag is global and tells that a position is remembered; left set, the popup would
        // open where an earlier test had put it.
        gPreviewWindowPlaced = false;
    }
    // The popup closes before its arrow images and the thumbnail connection go, and the handle is
    // set to 0 so that no later call uses a closed one.
    void TearDown() override {
        PreviewImage_ClosePopup();
        gui::FlushWindowEvents();
        if (gui::IsWindow(WIN_MAIN)) gui::CloseWindow(WIN_MAIN);
        gui::FreeImage(IMG_PREVIEW_PREV);
        gui::FreeImage(IMG_PREVIEW_NEXT);
        DB_Close(gThumbDB);
        gThumbDB = 0;
        ArchiveFixture::TearDown();
    }
    void AddPage(int64_t docID, const std::vector<uint8_t>& png) {
        ASSERT_TRUE(DB_Update(gThumbDB, "INSERT INTO archiv_preview_data (archivID, file_extension, file_content) "
                                        "VALUES (?, 'pdf', ?);", {docID, DbBlob{png}}));
    }
    // Left arrow, page centre and right arrow as seen on the canvas.
    std::vector<int64_t> Strip() {
        // With arrows 30 wide on a canvas 210 wide, 15 and 195 are the arrow centres and 105 is
        // the middle of the page.
        const int y = gui::GadgetHeight(GAD_PREVIEW_CANVAS) / 2;
        return {CanvasPoint(15, y), CanvasPoint(105, y), CanvasPoint(195, y)};
    }
    static int64_t Grey(int g) { return gui::RGB(g, g, g); }
};

TEST_F(PreviewPopup, ArrowsShowWhereThereIsAPageToGoAndEdgeClicksPage) {
    AddPage(1, GreyPng(100, 105));
    for (int grey : {40, 120, 200}) AddPage(3, GreyPng(grey, 105));

    PreviewImage_ShowPopup(1);
    ASSERT_TRUE(gui::IsWindow(WIN_PREVIEW));
    EXPECT_EQ(gui::GetWindowTitle(WIN_PREVIEW), "Vorschau");
    EXPECT_EQ(Strip(), (std::vector<int64_t>{Grey(100), Grey(100), Grey(100)})) << "one page: no arrows";

    PreviewImage_ShowPopup(3);
    EXPECT_EQ(gPreviewPageCount, 3);
    // Each step starts from the page the one before left, so the order matters: page 1, then 2
    // after 205, 3 after 180, and back to 2 after 30. Both zones include their inner border: 30
    // still goes back, 180 already goes on.
    const struct {
        int clickX;   // -1: none
        int page;
        std::vector<int64_t> strip;
    } steps[] = {
        {-1, 1, {Grey(40), Grey(40), kBlue}},
        {5, 1, {Grey(40), Grey(40), kBlue}},        // back on the first page: nothing
        {205, 2, {kRed, Grey(120), kBlue}},
        {180, 3, {kRed, Grey(200), Grey(200)}},     // 180 = width - 30 still pages
        {205, 3, {kRed, Grey(200), Grey(200)}},     // next on the last page: nothing
        {105, 3, {kRed, Grey(200), Grey(200)}},     // the middle does not page
        {30, 2, {kRed, Grey(120), kBlue}},
    };
    for (const auto& step : steps) {
        if (step.clickX >= 0) ClickCanvas(step.clickX, gui::ET_LEFT_CLICK);
        EXPECT_EQ(gPreviewPage, step.page) << "after a click at " << step.clickX;
        EXPECT_EQ(Strip(), step.strip) << "after a click at " << step.clickX;
    }
}

TEST_F(PreviewPopup, DoubleClickInTheMiddleOpensTheDocument) {
    AddDocument(7, "Plan.pdf", "00000007.pdf", "15.03.2026 10:00:00");
    // Two pages, so that x = 200 lies on an arrow that is really shown.
    AddPage(7, GreyPng(90, 105));
    AddPage(7, GreyPng(90, 105));
    PreviewImage_ShowPopup(7);
    for (int x : {10, 200}) ClickCanvas(x, gui::ET_LEFT_DOUBLE_CLICK);
    EXPECT_TRUE(opened_.empty()) << "a double click in an arrow zone opens nothing";
    ClickCanvas(105, gui::ET_LEFT_DOUBLE_CLICK);
    EXPECT_EQ(opened_, std::vector<std::string>{archiv_ + "2026/03/00000007.pdf"});
}

TEST_F(PreviewPopup, ClosedPopupReopensWhereItWasAndANewDocumentReusesIt) {
    AddPage(1, GreyPng(100, 105));
    AddPage(2, GreyPng(100, 300));
    PreviewImage_ShowPopup(1);
    ASSERT_TRUE(gui::IsWindow(WIN_PREVIEW));
    EXPECT_EQ(gui::WindowWidth(WIN_PREVIEW), 210);
    EXPECT_EQ(gui::WindowHeight(WIN_PREVIEW), 105);
    gui::ResizeWindow(WIN_PREVIEW, 0, 200, gui::IGNORE, gui::IGNORE);
    CloseBox(WIN_PREVIEW);
    gui::FlushWindowEvents();
    ASSERT_FALSE(gui::IsWindow(WIN_PREVIEW)) << "the close box closes it";
    EXPECT_EQ(gPreviewPageCount, 0);
    EXPECT_TRUE(gPreviewPageList.empty());

    ASSERT_TRUE(gPreviewWindowPlaced);
    EXPECT_EQ(gPreviewWindowY, 200);
    PreviewImage_ShowPopup(1);
    EXPECT_EQ(gui::WindowX(WIN_PREVIEW), gPreviewWindowX);
    EXPECT_EQ(gui::WindowY(WIN_PREVIEW), 200);
    PreviewImage_ClosePopup();

    // A left edge at 0 is a place too, not "no place yet" (the cursor is elsewhere).
    gPreviewWindowX = 0;
    gPreviewWindowY = 200;
    // If the cursor were at 200, a popup placed by the cursor would pass the next check as well.
    ASSERT_NE(gui::DesktopMouseY(), 200);
    PreviewImage_ShowPopup(1);
    EXPECT_EQ(gui::WindowY(WIN_PREVIEW), 200);

    gui::ResizeWindow(WIN_PREVIEW, 50, 60, gui::IGNORE, gui::IGNORE);
    // The popup is still open here: the second document takes over the window at 50, 60, and its
    // height goes from 105 to 300.
    PreviewImage_ShowPopup(2);
    EXPECT_EQ(gui::WindowX(WIN_PREVIEW), 50);
    EXPECT_EQ(gui::WindowY(WIN_PREVIEW), 60);
    EXPECT_EQ(gui::WindowHeight(WIN_PREVIEW), 300);
    EXPECT_EQ(gui::GadgetHeight(GAD_PREVIEW_CANVAS), 300);
    EXPECT_EQ(gPreviewDokumentID, 2);
}

TEST_F(PreviewPopup, UnusableRowsAreLeftOutAndNoRowsClose) {
    AddPage(4, {'k', 'a', 'p', 'u', 't', 't'});
    AddPage(4, GreyPng(60, 105));
    // Document 5 has a usable page, so when it is asked for below, only the failed query can keep
    // it from being shown.
    AddPage(5, GreyPng(70, 105));
    PreviewImage_ShowPopup(4);
    EXPECT_EQ(gPreviewPageCount, 1) << "the undecodable blob is left out";
    EXPECT_EQ(Strip(), (std::vector<int64_t>{Grey(60), Grey(60), Grey(60)}));

    // The query fails: the open popup stays as it is.
    ASSERT_TRUE(DB_Update(gThumbDB, "ALTER TABLE archiv_preview_data RENAME TO weg;"));
    PreviewImage_ShowPopup(5);
    EXPECT_TRUE(gui::IsWindow(WIN_PREVIEW));
    EXPECT_EQ(gPreviewDokumentID, 4);
    EXPECT_EQ(gPreviewPageCount, 1);
    ASSERT_TRUE(DB_Update(gThumbDB, "ALTER TABLE weg RENAME TO archiv_preview_data;"));

    PreviewImage_ShowPopup(6);   // no rows
    EXPECT_FALSE(gui::IsWindow(WIN_PREVIEW));
    EXPECT_EQ(gPreviewDokumentID, 0);
}

// Rows of older versions may hold pages of any height: the popup stays within the preview's height and
// shows the top of such a page. Nothing of a page shown before stays on the canvas.
TEST_F(PreviewPopup, TallPagesAreCutAndNoEarlierPageShowsThrough) {
    AddPage(1, GreyPng(100, 105));
    AddPage(2, GreyPng(200, 5000));
    AddPage(2, GreyPng(60, 105));
    PreviewImage_ShowPopup(1);
    PreviewImage_ShowPopup(2);
    ASSERT_TRUE(gui::IsWindow(WIN_PREVIEW));
    EXPECT_EQ(gPreviewDokumentID, 2);
    EXPECT_EQ(gui::WindowHeight(WIN_PREVIEW), PREVIEW_MAX_HEIGHT);
    EXPECT_EQ(gui::GadgetHeight(GAD_PREVIEW_CANVAS), PREVIEW_MAX_HEIGHT);
    EXPECT_EQ(CanvasPoint(105, PREVIEW_MAX_HEIGHT - 1), Grey(200));

    ClickCanvas(205, gui::ET_LEFT_CLICK);
    ASSERT_EQ(gPreviewPage, 2);
    // The second page is 105 high on a canvas that keeps its full height: 50 lies on the page, 600
    // below it, where the canvas must be white again.
    EXPECT_EQ(CanvasPoint(105, 50), Grey(60));
    EXPECT_EQ(CanvasPoint(105, 600), gui::RGB(255, 255, 255)) << "the first page shows below the second";

    // A page far beyond any preview is not decoded at all: the document shows nothing.
    AddPage(3, GreyPng(50, 8000));
    PreviewImage_ShowPopup(3);
    EXPECT_FALSE(gui::IsWindow(WIN_PREVIEW));
    EXPECT_EQ(gPreviewDokumentID, 0);
}

TEST_F(PreviewPopup, MainWindowStaysActive) {
    gui::OpenWindow(WIN_MAIN, 0, 0, 800, 600, "ORVANE", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::SetActiveWindow(WIN_MAIN);
    gui::FlushWindowEvents();
    ASSERT_EQ(gui::GetActiveWindow(), WIN_MAIN);
    AddPage(1, GreyPng(100, 105));
    PreviewImage_ShowPopup(1);
    gui::FlushWindowEvents();
    ASSERT_TRUE(gui::IsWindow(WIN_PREVIEW));
    // A hidden popup would leave the main window active for the wrong reason, so it has to be
    // visible for the next check to mean anything.
    EXPECT_FALSE(gui::IsWindowHidden(WIN_PREVIEW));
    EXPECT_EQ(gui::GetActiveWindow(), WIN_MAIN);
    EXPECT_EQ(gui::ParentWindow(WIN_PREVIEW), WIN_MAIN);
}
