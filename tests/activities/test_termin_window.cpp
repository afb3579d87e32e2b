// The appointment window: the time choices, opening an appointment, saving with its refusals, deleting
// with the history of the action assignment, and the rights.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "activities/termin_window.h"
#include "platform/gui/gui.h"

namespace {

// ---------------------------------------------------------------- time choices

class TimeChoices : public ::testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 20, 20, 200, 100, "Zeit", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        combo = gui::ComboBoxGadget(gui::ANY, 10, 10, 90, 20);
    }
    void TearDown() override { gui::CloseWindow(window); }
    int window = -1;
    int combo = 0;
};

TEST_F(TimeChoices, FortyEightHalfHoursWithTheirTimesAsData) {
    FillTimeCombo(combo, "");
    ASSERT_EQ(gui::CountGadgetItems(combo), 48);
    EXPECT_EQ(gui::GetGadgetState(combo), -1);
    for (int item = 0; item < 48; ++item) {
        const int64_t hhmm = item / 2 * 100 + item % 2 * 30;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", item / 2, item % 2 * 30);
        EXPECT_EQ(gui::GetGadgetItemText(combo, item), text);
        EXPECT_EQ(gui::GetGadgetItemData(combo, item), hhmm);
    }
    EXPECT_EQ(GetTimeChoice(combo), -1);
}

TEST_F(TimeChoices, SelectsOnlyATextAmongTheChoicesAndRefillsFromScratch) {
    struct Case {
        std::string text;
        int item;         // -1: nothing selected
        int64_t time;     // GetTimeChoice
    };
    const Case cases[] = {
        {"00:00", 0, 0}, {"09:30", 19, 930}, {"23:30", 47, 2330}, {"14:00", 28, 1400},
        {"09:15", -1, -1}, {"9:30", -1, -1}, {"24:00", -1, -1}, {"", -1, -1},
    };
    for (const Case& c : cases) {
        FillTimeCombo(combo, "12:00");   // a selection from before must not survive the refill
        FillTimeCombo(combo, c.text);
        EXPECT_EQ(gui::CountGadgetItems(combo), 48) << c.text;
        EXPECT_EQ(gui::GetGadgetState(combo), c.item) << c.text;
        EXPECT_EQ(GetTimeChoice(combo), c.time) << c.text;
    }
}

TEST(TimeChoiceText, PadsHoursAndMinutesAndRefusesNoTimes) {
    EXPECT_EQ(TimeChoiceText(0), "00:00");
    EXPECT_EQ(TimeChoiceText(930), "09:30");
    EXPECT_EQ(TimeChoiceText(915), "09:15");
    EXPECT_EQ(TimeChoiceText(2359), "23:59");
    EXPECT_EQ(TimeChoiceText(2400), "");
    EXPECT_EQ(TimeChoiceText(960), "");
    EXPECT_EQ(TimeChoiceText(-30), "");
}

}  // namespace
