#include "core/progress_windows.h"

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

#include "core/helpers.h"
#include "core/numbers/gadgets_core.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"

int gInfoWinWindow = 0;
int gInfoWinCanvas = 0;
std::string gInfoWinText;
int gInfoWinImage = 0;
int gInfoWinAnimating = 0;
int gInfoWinOffsetY = 0;
int64_t gInfoWinTextColor = 0;
std::mutex gInfoWinMutex;

namespace {

constexpr int kInfoWinHandOver = gui::EVENT_FIRST_CUSTOM;
// Window-less, so that the waiting loop takes them whether a progress window is open or not.
constexpr int kWorkReport = gui::EVENT_FIRST_CUSTOM + 1901;
constexpr int kWorkDone = gui::EVENT_FIRST_CUSTOM + 1902;

// The latest report of the running work, handed from the worker to the interface thread.
struct WorkReport {
    std::mutex mutex;
    std::string text;
    int percent = 0;
    bool fresh = false;
};

struct PendingInfoText {
    std::string text;
    int image = 0;
    int skipAnimation = 0;
};
std::optional<PendingInfoText> gPendingInfoText;   // guarded by gInfoWinMutex

void TakePendingInfoText() {
    std::optional<PendingInfoText> pending;
    {
        std::lock_guard<std::mutex> lock(gInfoWinMutex);
        pending.swap(gPendingInfoText);
    }
    if (pending) InfoWin_SetText(pending->text, pending->image, pending->skipAnimation);
}

}  // namespace

namespace {

// Left to show when the program next waits, as any window; false when it could not be opened.
bool OpenProgressWindow(const std::string& title) {
    // The old window goes first, so that it cannot become the new one's owner.
    if (gui::IsWindow(WIN_PROGRESS)) gui::CloseWindow(WIN_PROGRESS);
    const int parent = DialogOwnerWindow();
    const unsigned centring = parent >= 0 ? gui::WF_WINDOW_CENTERED : gui::WF_SCREEN_CENTERED;
    if (!gui::OpenWindow(WIN_PROGRESS, 0, 0, 200, 60, title, gui::WF_TOOL | gui::WF_TITLEBAR | centring, parent))
        return false;
    gui::CanvasGadget(GAD_PROGRESS_CANVAS, 0, 0, 200, 60);
    return true;
}

}  // namespace

void ProgressWin_Open(const std::string& title) {
    // The work follows at once and takes no events: the window is on screen before it starts.
    if (OpenProgressWindow(title)) gui::ShowWindowAndDraw(WIN_PROGRESS);
}

void ProgressWin_Update(const std::string& text, int percent) {
    if (!gui::IsWindow(WIN_PROGRESS) || !gui::IsGadget(GAD_PROGRESS_CANVAS)) return;
    if (!gui::StartDrawing(gui::CanvasOutput(GAD_PROGRESS_CANVAS))) return;
    gIsDrawing = 1;
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Box(0, 0, 200, 60, gui::RGB(255, 255, 255));
    gui::DrawingMode(gui::DM_TRANSPARENT);
    if (gui::IsFont(FONT_8)) gui::DrawingFont(FONT_8);
    gui::DrawText(10, 10, text, gui::RGB(0, 0, 0));
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Box(10, 30, (int)std::lround(180.0 * percent / 100.0), 20, gui::RGB(116, 230, 119));
    gui::DrawingMode(gui::DM_OUTLINED);
    gui::Box(10, 30, 180, 20, gui::RGB(175, 175, 175));
    gui::StopDrawing();
    gIsDrawing = 0;
    gui::DrawWindowNow(WIN_PROGRESS);
}

void ProgressWin_Close() {
    if (gui::IsWindow(WIN_PROGRESS)) gui::CloseWindow(WIN_PROGRESS);
}

bool ProgressWin_RunWork(const std::string& title, const std::function<void(const ProgressReport& report)>& work) {
    // Shown by the loop below, already modal.
    OpenProgressWindow(title);
    WorkReport latest;
    std::atomic<bool> threw{false};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        const ProgressReport report = [&latest](const std::string& text, int percent) {
            {
                std::lock_guard<std::mutex> lock(latest.mutex);
                latest.text = text;
                latest.percent = percent;
                latest.fresh = true;
            }
            gui::PostEvent(kWorkReport, -1, 0);
        };
        try {
            work(report);
        } catch (...) {
            threw = true;
        }
        // Posted before the flag is set: with the flag set and the event not queued, a loop took it.
        gui::PostEvent(kWorkDone, -1, 0);
        finished = true;
    });
    auto drawLatest = [&latest] {
        std::string text;
        int percent = 0;
        {
            std::lock_guard<std::mutex> lock(latest.mutex);
            if (!latest.fresh) return;
            latest.fresh = false;
            text = latest.text;
            percent = latest.percent;
        }
        ProgressWin_Update(text, percent);
    };
    {
        const gui::ModalLoop modal(WIN_PROGRESS);
        // The done event comes last, so every report before it has been taken; a loop of a handler
        // may have taken it instead, which the flag tells.
        for (;;) {
            const int kind = gui::WaitWindowEvent(100);
            if (kind == kWorkDone) break;
            if (kind == kWorkReport) drawLatest();
            if (finished && !gui::IsEventQueued(kWorkDone, -1)) break;
        }
        drawLatest();
    }
    worker.join();
    ProgressWin_Close();
    return !threw;
}

void InfoWin_Open(const std::string& title) {
    InfoWin_Close();
    const int parent = DialogOwnerWindow();
    const unsigned centring = parent >= 0 ? gui::WF_WINDOW_CENTERED : gui::WF_SCREEN_CENTERED;
    const int window = gui::OpenWindow(gui::ANY, 0, 0, 300, 40, title,
                                       gui::WF_TOOL | gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | centring, parent);
    if (!window) return;
    const int canvas = gui::CanvasGadget(gui::ANY, 0, 0, 300, 40);
    {
        std::lock_guard<std::mutex> lock(gInfoWinMutex);
        gInfoWinWindow = window;
        gInfoWinCanvas = canvas;
    }
    gui::BindEvent(kInfoWinHandOver, TakePendingInfoText, window, canvas);
    InfoWin_Redraw();
    // The work follows at once and takes no events: the window is on screen before it starts.
    gui::ShowWindowAndDraw(window);
}

void InfoWin_SetText(const std::string& text, int image, int skipAnimation) {
    if (!gui::IsInterfaceThread()) {
        // Only the interface thread may draw: hand the change over and let its loop show it.
        std::lock_guard<std::mutex> lock(gInfoWinMutex);
        if (gInfoWinWindow == 0) {
            gInfoWinText = text;
            gInfoWinImage = image;
            return;
        }
        gPendingInfoText = PendingInfoText{text, image, skipAnimation};
        gui::PostEvent(kInfoWinHandOver, gInfoWinWindow, gInfoWinCanvas);
        return;
    }
    if (skipAnimation == 0) {
        gInfoWinAnimating = 1;
        for (int k = 0; k <= 20; ++k) {
            gInfoWinOffsetY = 10 - k;
            gInfoWinTextColor = gui::RGB(10 * k, 10 * k, 10 * k);
            InfoWin_Redraw();
            clk::Delay(20);
        }
        gInfoWinAnimating = 0;
    }
    {
        std::lock_guard<std::mutex> lock(gInfoWinMutex);
        gInfoWinText = text;
        gInfoWinImage = image;
    }
    InfoWin_Redraw();
}

void InfoWin_Redraw() {
    if (!gui::IsInterfaceThread()) return;
    if (gInfoWinWindow == 0 || !gui::IsWindow(gInfoWinWindow) || !gui::IsGadget(gInfoWinCanvas)) return;
    if (gIsDrawing != 0) return;
    std::string text;
    int image = 0;
    {
        std::lock_guard<std::mutex> lock(gInfoWinMutex);
        text = gInfoWinText;
        image = gInfoWinImage;
    }
    if (!gui::StartDrawing(gui::CanvasOutput(gInfoWinCanvas))) return;
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Box(0, 0, gui::OutputWidth(), gui::OutputHeight(), gui::RGB(255, 255, 255));
    gui::DrawingMode(gui::DM_TRANSPARENT);
    if (gui::IsFont(FONT_10)) gui::DrawingFont(FONT_10);
    int y = 10;
    int64_t colour = gui::RGB(0, 0, 0);
    if (gInfoWinAnimating == 1) {
        y = gInfoWinOffsetY;
        colour = gInfoWinTextColor;
    }
    int x = 10;
    if (image != 0 && gui::IsImage(image)) {
        gui::DrawAlphaImage(image, 10, y);
        x = gui::ImageWidth(image) + 20;
    }
    if (!text.empty()) gui::DrawText(x, y, text, colour);
    gui::StopDrawing();
    gui::DrawWindowNow(gInfoWinWindow);
}

void InfoWin_Close() {
    std::lock_guard<std::mutex> lock(gInfoWinMutex);
    if (gInfoWinWindow != 0) {
        if (gui::IsWindow(gInfoWinWindow)) gui::CloseWindow(gInfoWinWindow);
        gInfoWinWindow = 0;
        gPendingInfoText.reset();
    }
}
