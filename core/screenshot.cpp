/*
 * Copies a rectangle of the screen into a picture and saves it as a time-stamped PNG in the
 * current directory.
 */
#include "core/screenshot.h"

#include <filesystem>
#include <system_error>

#include "platform/clock/clock.h"
#include "platform/gui/gui.h"

namespace {

// Frees the grabbed picture on every path.
struct ScreenImage {
    int number = 0;
    ~ScreenImage() {
        if (number != 0) gui::FreeImage(number);
    }
};

}  // namespace

std::string ScreenshotFileName() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    std::string name = "orvane_screen_" + clk::FormatDate("%yyyy%mm%dd_%hh%ii%ss", clk::Now()) + ".png";
    // When the current directory cannot be determined, the bare name is used, which is still a
    // relative path.
    return error ? name : (folder / name).string();
}

void SaveScreenshot(int x, int y, int width, int height) {
    // What is left from x to the edge: x = 100 on a desktop 1920 wide gives 1820.
    if (width == -1) width = gui::DesktopWidth() - x;
    if (height == -1) height = gui::DesktopHeight() - y;
    if (width <= 0 || height <= 0) return;
    ScreenImage image;
    image.number = gui::GrabScreen(gui::ANY, x, y, width, height);
    if (image.number == 0) return;
    gui::SaveImagePng(image.number, ScreenshotFileName());
}
