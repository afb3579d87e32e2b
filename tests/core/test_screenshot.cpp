// Screenshots: the PNG lands in the current directory under orvane_screen_<date>_<time>.png and shows
// the real screen (or the asked rectangle) at its size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "core/screenshot.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"

namespace fs = std::filesystem;

namespace {

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("orvane_screenshot_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
        clk::SetManual(0, clk::MakeDate(2021, 3, 15, 14, 25, 30));
    }
    void TearDown() override {
        clk::SetReal();
        fs::current_path(previous);
        fs::remove_all(folder);
    }
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path folder, previous;
    ScriptedResponder responder;   // no requester may appear
};

TEST_F(ScreenshotTest, WholeScreenAtItsRealSizeNamedByDateAndTime) {
    // A red window on the screen must show up in the picture.
    const int window = gui::OpenWindow(gui::ANY, 100, 120, 200, 150, "Rot", gui::WF_BORDERLESS);
    gui::SetWindowColor(window, gui::RGB(255, 0, 0));
    gui::ProcessPendingInput(0);   // shown, as the main loop's wait does
    gui::FlushWindowEvents();
    const int redX = gui::WindowX(window) + 100, redY = gui::WindowY(window) + 75;

    SaveScreenshot();
    SaveScreenshot();   // same second: the same name, the file is replaced
    gui::CloseWindow(window);

    const std::string name = "orvane_screen_20210315_142530.png";
    EXPECT_EQ(Files(), std::vector<std::string>{name});
    EXPECT_EQ(ScreenshotFileName(), (folder / name).string());
    const int image = gui::LoadImage(gui::ANY, (folder / name).string());
    ASSERT_NE(image, 0);
    EXPECT_EQ(gui::ImageWidth(image), gui::DesktopWidth());
    EXPECT_EQ(gui::ImageHeight(image), gui::DesktopHeight());
    ASSERT_TRUE(gui::StartDrawing(gui::ImageOutput(image)));
    EXPECT_EQ(gui::Point(redX, redY) & 0xFFFFFF, gui::RGB(255, 0, 0));
    gui::StopDrawing();
    gui::FreeImage(image);
}

TEST_F(ScreenshotTest, RectangleAndEmptyArea) {
    SaveScreenshot(10, 20, 100, 50);
    const int image = gui::LoadImage(gui::ANY, ScreenshotFileName());
    ASSERT_NE(image, 0);
    EXPECT_EQ(gui::ImageWidth(image), 100);
    EXPECT_EQ(gui::ImageHeight(image), 50);
    gui::FreeImage(image);

    fs::remove(ScreenshotFileName());
    SaveScreenshot(0, 0, 0, 10);
    EXPECT_TRUE(Files().empty());
}

}  // namespace
