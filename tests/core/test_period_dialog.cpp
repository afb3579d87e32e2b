// The period dialog: presets from the two dates, writes both only on "Übernehmen", refuses an end
// before the start and stays open then.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <cstdint>
#include <functional>
#include <string>

#include "core/int_date.h"
#include "core/numbers/gadgets_period.h"
#include "core/numbers/windows.h"
#include "core/period_dialog.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "gui_input.h"
#include "scripted_responder.h"
#include "modal_steps.h"

namespace {

enum class Finish { Uebernehmen, Abbrechen, CloseBox };

void Press(int button) { static_cast<QAbstractButton*>(WidgetOf(button))->click(); }

int64_t FieldDate(int gadget) {
    const int64_t value = gui::GetGadgetState(gadget);
    return mIntDate_Make(clk::Year(value), clk::Month(value), clk::Day(value));
}

class PeriodDialogTest : public testing::Test {
protected:
    void SetUp() override {
        owner = gui::OpenWindow(gui::ANY, 100, 100, 600, 400, "Rechnungen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        ASSERT_GT(owner, 0);
    }
    void TearDown() override {
        if (gui::IsWindow(owner)) gui::CloseWindow(owner);
        GadgetEvents();
    }
    // Runs the dialog on from/to; once its loop runs, checks the presets, types the given field
    // dates (0: leave the field as preset) and finishes. With afterHint, "Übernehmen" is expected to
    // show the hint and leave the dialog open, which is then left with "Abbrechen".
    void Run(int64_t fieldFrom, int64_t fieldTo, Finish finish, bool afterHint = false) {
        const int64_t presetFrom = from, presetTo = to;
        WhenReady("the period dialog", [] { return gui::IsWindow(WIN_PERIOD); }, [=, this] {
            EXPECT_EQ(gui::GetWindowTitle(WIN_PERIOD), "Zeitraum auswählen");
            EXPECT_EQ(gui::WindowWidth(WIN_PERIOD), 240);
            EXPECT_EQ(gui::WindowHeight(WIN_PERIOD), 100);
            EXPECT_EQ(gui::ParentWindow(WIN_PERIOD), owner);
            EXPECT_EQ(gui::GetGadgetText(GAD_PERIOD_UEBERNEHMEN), "Übernehmen");
            EXPECT_EQ(gui::GetGadgetText(GAD_PERIOD_ABBRECHEN), "Abbrechen");
            EXPECT_EQ(FieldDate(GAD_PERIOD_VON), presetFrom);
            EXPECT_EQ(FieldDate(GAD_PERIOD_BIS), presetTo);
            if (fieldFrom) gui::SetGadgetState(GAD_PERIOD_VON, mIntDate_ToDate(fieldFrom));
            if (fieldTo) gui::SetGadgetState(GAD_PERIOD_BIS, mIntDate_ToDate(fieldTo));
            switch (finish) {
            case Finish::Uebernehmen: Press(GAD_PERIOD_UEBERNEHMEN); break;
            case Finish::Abbrechen: Press(GAD_PERIOD_ABBRECHEN); break;
            case Finish::CloseBox: gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_PERIOD, 0); break;
            }
            if (afterHint) LeaveAfterHint(fieldFrom, fieldTo);
        });
        SelectPeriodDialog(from, to);
        EXPECT_FALSE(gui::IsWindow(WIN_PERIOD));
    }
    // Waits until the hint was answered, then checks the dialog is still open as typed.
    void LeaveAfterHint(int64_t fieldFrom, int64_t fieldTo) {
        WhenReady("the hint answered", [this] { return !responder.Calls().empty() || !gui::IsWindow(WIN_PERIOD); },
                  [=, this] {
                      ASSERT_TRUE(gui::IsWindow(WIN_PERIOD));
                      EXPECT_EQ(FieldDate(GAD_PERIOD_VON), fieldFrom);
                      EXPECT_EQ(FieldDate(GAD_PERIOD_BIS), fieldTo);
                      Press(GAD_PERIOD_ABBRECHEN);
                  });
    }
    int owner = 0;
    int64_t from = 20240101, to = 20240131;
    ScriptedResponder responder;
};

TEST_F(PeriodDialogTest, UebernehmenWritesBothDates) {
    Run(20230615, 20240229, Finish::Uebernehmen);
    EXPECT_EQ(from, 20230615);
    EXPECT_EQ(to, 20240229);
    // The same day at both ends is a period of one day.
    Run(20240301, 20240301, Finish::Uebernehmen);
    EXPECT_EQ(from, 20240301);
    EXPECT_EQ(to, 20240301);
}

TEST_F(PeriodDialogTest, LeavingWithoutUebernehmenKeepsTheDates) {
    for (Finish finish : {Finish::Abbrechen, Finish::CloseBox}) {
        SCOPED_TRACE(finish == Finish::Abbrechen ? "Abbrechen" : "close box");
        Run(20230615, 20240229, finish);
        EXPECT_EQ(from, 20240101);
        EXPECT_EQ(to, 20240131);
    }
}

TEST_F(PeriodDialogTest, EndBeforeStartIsRefusedAndTheDialogStaysOpen) {
    responder.ExpectMessage("Hinweis", "Das Ende des Zeitraums liegt vor seinem Beginn!", gui::ID_OK,
                            gui::MB_OK | gui::MB_ICONINFORMATION);
    Run(20240301, 20240215, Finish::Uebernehmen, true);
    EXPECT_EQ(from, 20240101);
    EXPECT_EQ(to, 20240131);
}

}  // namespace
