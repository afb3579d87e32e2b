// A gadget of the HTML view in a window of its own, made as the program makes a window that holds one.
#pragma once

#include <gtest/gtest.h>

#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"

class HtmlViewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = gui::OpenWindow(gui::ANY, 0, 0, 420, 320, "Mail",
                                  gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_WEB_VIEW);
        ASSERT_GT(window_, 0);
        gui::UseGadgetList(window_);
        gadget_ = gui::HtmlGadget(gui::ANY, 0, 0, 400, 300);
        ASSERT_GT(gadget_, 0);
    }
    void TearDown() override {
        gui::CloseWindow(window_);
        while (gui::WaitWindowEvent(0) != gui::EVENT_NONE) {}
    }

    int window_ = 0;
    int gadget_ = 0;
};
