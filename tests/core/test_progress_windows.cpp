#include <gtest/gtest.h>

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/helpers.h"
#include "core/numbers/gadgets_core.h"
#include "core/numbers/windows.h"
#include "core/progress_windows.h"
#include "gui_wait.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"

namespace {

constexpr int64_t kWhite = gui::RGB(255, 255, 255);
constexpr int64_t kBar = gui::RGB(116, 230, 119);
constexpr int64_t kOutline = gui::RGB(175, 175, 175);

int64_t PixelOf(int canvas, int x, int y) {
    if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return -1;
    const int64_t colour = gui::Point(x, y);
    gui::StopDrawing();
    return colour;
}

// Leftmost x in a row whose pixel is not white, -1 when the row is white.
int FirstInk(int canvas, int y, int x0 = 0) {
    if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return -2;
    int found = -1;
    for (int x = x0; x < gui::OutputWidth() && found < 0; ++x)
        if (gui::Point(x, y) != kWhite) found = x;
    gui::StopDrawing();
    return found;
}

bool CanvasIsWhite(int canvas) {
    if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return false;
    bool white = true;
    for (int y = 0; y < gui::OutputHeight() && white; ++y)
        for (int x = 0; x < gui::OutputWidth() && white; ++x) white = gui::Point(x, y) == kWhite;
    gui::StopDrawing();
    return white;
}

// What the window system shows of the window now, as a window manager or the user would see it: it is
// shown and exposed, and its drawn pixels are the window's own (offscreen: the window's backing store).
QImage OnScreen(int window) {
    QWidget* w = gui::QtWidgetOfWindow(window);
    if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed()) return {};
    return w->screen()->grabWindow(w->winId()).toImage();
}

int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).value() < 100) ++dark;
    return dark;
}

class ProgressWindowsTest : public testing::Test {
protected:
    void TearDown() override {
        ProgressWin_Close();
        InfoWin_Close();
        clk::SetReal();
        std::lock_guard<std::mutex> lock(gInfoWinMutex);
        gInfoWinText.clear();
        gInfoWinImage = 0;
    }
};

}  // namespace

TEST_F(ProgressWindowsTest, ProgressWindowOpensUpdatesAndCloses) {
    ProgressWin_Update("vorher", 50);   // nothing open: nothing happens
    EXPECT_FALSE(gui::IsWindow(WIN_PROGRESS));

    ProgressWin_Open("Erster");
    ProgressWin_Open("Vorlage wird erstellt");
    ASSERT_TRUE(gui::IsWindow(WIN_PROGRESS));
    EXPECT_EQ(gui::GetWindowTitle(WIN_PROGRESS), "Vorlage wird erstellt");
    EXPECT_EQ(gui::WindowWidth(WIN_PROGRESS), 200);
    EXPECT_EQ(gui::WindowHeight(WIN_PROGRESS), 60);
    EXPECT_EQ(gui::GadgetWindow(GAD_PROGRESS_CANVAS), WIN_PROGRESS);

    struct Case {
        int percent;
        int lastBarX;   // 0: no bar
    };
    for (const Case c : {Case{0, 0}, Case{1, 11}, Case{50, 99}, Case{100, 188}}) {
        ProgressWin_Update("Seite 1", c.percent);
        EXPECT_EQ(PixelOf(GAD_PROGRESS_CANVAS, 10, 30), kOutline) << c.percent;   // outline over the bar
        EXPECT_EQ(PixelOf(GAD_PROGRESS_CANVAS, 189, 49), kOutline) << c.percent;
        if (c.lastBarX > 0) {
            EXPECT_EQ(PixelOf(GAD_PROGRESS_CANVAS, c.lastBarX, 40), kBar) << c.percent;
        }
        const int after = std::max(c.lastBarX, 10) + 1;
        EXPECT_EQ(PixelOf(GAD_PROGRESS_CANVAS, after, 40), after == 189 ? kOutline : kWhite) << c.percent;
        EXPECT_GE(FirstInk(GAD_PROGRESS_CANVAS, 16), 10);   // the text
        EXPECT_EQ(gIsDrawing.load(), 0);
    }

    ProgressWin_Close();
    EXPECT_FALSE(gui::IsWindow(WIN_PROGRESS));
    ProgressWin_Update("danach", 10);
    ProgressWin_Close();
    EXPECT_FALSE(gui::IsWindow(WIN_PROGRESS));
}

TEST_F(ProgressWindowsTest, InfoWindowShowsTextAndIconAndKeepsThemAcrossOpenings) {
    InfoWin_Open("Verbindungstest");
    ASSERT_NE(gInfoWinWindow, 0);
    const int first = gInfoWinWindow;
    EXPECT_EQ(gui::WindowWidth(first), 300);
    EXPECT_TRUE(CanvasIsWhite(gInfoWinCanvas));

    InfoWin_SetText("Verbinde ...", 0, 1);
    const int textX = FirstInk(gInfoWinCanvas, 17);
    EXPECT_GE(textX, 10);
    EXPECT_LE(textX, 13);

    const int icon = gui::CreateImage(gui::ANY, 16, 16, 32, gui::RGBA(200, 0, 0, 255));
    InfoWin_SetText("Angemeldet", icon, 1);
    EXPECT_EQ(PixelOf(gInfoWinCanvas, 12, 12), gui::RGB(200, 0, 0));
    EXPECT_GE(FirstInk(gInfoWinCanvas, 17, 26), 36);   // text 20 pixels right of the 16-pixel icon
    EXPECT_LE(FirstInk(gInfoWinCanvas, 17, 26), 39);

    // Opening again replaces the window and shows the stored text and icon.
    InfoWin_Open("Synchronisation");
    EXPECT_NE(gInfoWinWindow, 0);
    EXPECT_FALSE(gui::IsWindow(first));
    EXPECT_EQ(PixelOf(gInfoWinCanvas, 12, 12), gui::RGB(200, 0, 0));
    InfoWin_Close();
    EXPECT_EQ(gInfoWinWindow, 0);
    EXPECT_EQ(gInfoWinText, "Angemeldet");
    gui::FreeImage(icon);
}

TEST_F(ProgressWindowsTest, AnimatedChangeSlidesTheOldTextOutInTwentyOneFrames) {
    clk::SetManual(1000, clk::MakeDate(2024, 5, 1));
    InfoWin_Open("Info");
    InfoWin_SetText("Alt", 0, 1);
    const int64_t before = clk::ElapsedMs();
    InfoWin_SetText("", 0, 0);
    EXPECT_EQ(clk::ElapsedMs() - before, 420);
    EXPECT_EQ(gInfoWinAnimating, 0);
    EXPECT_EQ(gInfoWinOffsetY, -10);
    EXPECT_EQ(gInfoWinTextColor, gui::RGB(200, 200, 200));
    EXPECT_TRUE(CanvasIsWhite(gInfoWinCanvas));
}

TEST_F(ProgressWindowsTest, AWorkerThreadHandsItsTextToTheInterfaceThread) {
    InfoWin_Open("Synchronisation");
    std::thread worker([] { InfoWin_SetText("Ordner 1 von 3", 0, 1); });
    worker.join();
    EXPECT_TRUE(CanvasIsWhite(gInfoWinCanvas));   // nothing drawn off the interface thread
    TakeEventsThereNow();
    EXPECT_EQ(gInfoWinText, "Ordner 1 von 3");
    EXPECT_FALSE(CanvasIsWhite(gInfoWinCanvas));
}

// Work on a worker while the loop runs: each report is drawn in the progress window while the work
// still runs, a click for another window is dropped meanwhile, and work that throws ends in false
// with no event of its own left behind.
TEST_F(ProgressWindowsTest, WorkRunsOnAWorkerWhileTheLoopDrawsItsReports) {
    constexpr int kOther = 961;
    gui::OpenWindow(kOther, 0, 0, 100, 50, "Andere", gui::WF_TITLEBAR);
    const int button = gui::ButtonGadget(gui::ANY, 0, 0, 50, 20, "OK");
    bool clicked = false;
    gui::BindGadgetEvent(button, [&] { clicked = true; });
    std::atomic<bool> halfDrawn{false};
    QTimer watch;   // looks at the canvas from inside the loop
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (PixelOf(GAD_PROGRESS_CANVAS, 99, 40) == kBar) halfDrawn = true;
    });
    watch.start(5);
    gui::PostEvent(gui::EVENT_GADGET, kOther, button, gui::ET_LEFT_CLICK);
    const bool ran = ProgressWin_RunWork("Arbeit", [&](const ProgressReport& report) {
        report("Halb", 50);
        WaitUntilPolling("the half bar drawn while the work runs", [&] { return halfDrawn.load(); });
    });
    watch.stop();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(halfDrawn);
    EXPECT_FALSE(clicked);
    EXPECT_FALSE(gui::IsEventQueued(gui::EVENT_GADGET, kOther));

    EXPECT_FALSE(gui::IsWindow(WIN_PROGRESS));
    EXPECT_FALSE(ProgressWin_RunWork("Arbeit", [](const ProgressReport&) { throw std::runtime_error("kaputt"); }));
    // The other window's activation, given away and back, may come in late from the window system;
    // none of the work's own events may be left.
    std::vector<int> leftOver;
    for (int kind; (kind = gui::WaitWindowEvent(0)) != gui::EVENT_NONE;)
        if (kind >= gui::EVENT_FIRST_CUSTOM) leftOver.push_back(kind);
    EXPECT_TRUE(leftOver.empty());
    gui::UnbindGadgetEvent(button);
    gui::CloseWindow(kOther);
}

// Both windows come right before work that takes no events (a send, a connection test): each is on
// screen, drawn with what it says, as soon as it is opened or changed, with no wait of the program's.
TEST_F(ProgressWindowsTest, EachWindowIsOnScreenDrawnBeforeTheWorkThatFollows) {
    ProgressWin_Open("Versende E-Mail");
    QImage shot = OnScreen(WIN_PROGRESS);
    ASSERT_FALSE(shot.isNull()) << "the progress window is not shown and exposed";
    ProgressWin_Update("Erstelle E-Mail", 50);
    shot = OnScreen(WIN_PROGRESS);
    ASSERT_GE(shot.width(), 100);
    EXPECT_EQ(shot.pixelColor(99, 40), QColor(116, 230, 119)) << "the half bar";
    EXPECT_GT(DarkPixels(shot.copy(0, 0, 200, 28)), 20) << "the text";

    InfoWin_Open("Teste Zugang");
    shot = OnScreen(gInfoWinWindow);
    ASSERT_FALSE(shot.isNull()) << "the information window is not shown and exposed";
    EXPECT_EQ(DarkPixels(shot), 0);
    InfoWin_SetText("Verbinde zum IMAP Server", 0, 1);
    EXPECT_GT(DarkPixels(OnScreen(gInfoWinWindow)), 20) << "the text";
}
