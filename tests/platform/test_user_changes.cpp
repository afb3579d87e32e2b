// Work the user typed into a window: what the layer notes as the user's change, and the question a
// window holding such work asks when its close box or Escape would throw it away.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

#include "gui_input.h"
#include "gui_wait.h"
#include "modal_steps.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "scripted_responder.h"

namespace {

constexpr int WIN_FORM = 930;
constexpr int GAD_NAME = 931, GAD_NOTE = 932, GAD_TICK = 933, GAD_KIND = 934, GAD_DAY = 935, GAD_FIND = 936;
constexpr int GAD_SAVE = 937;

void CloseForm() {
    if (gui::IsWindow(WIN_FORM)) gui::CloseWindow(WIN_FORM);
}

// A form with a value gadget of every kind, a search field and a save button.
void OpenForm() {
    gui::OpenWindow(WIN_FORM, 10, 10, 400, 300, "Formular", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::StringGadget(GAD_NAME, 5, 5, 200, 20, "");
    gui::EditorGadget(GAD_NOTE, 5, 30, 200, 60);
    gui::CheckBoxGadget(GAD_TICK, 5, 95, 200, 20, "Aktiv");
    gui::ComboBoxGadget(GAD_KIND, 5, 120, 200, 20);
    for (const char* item : {"eins", "zwei", "drei"}) gui::AddGadgetItem(GAD_KIND, -1, item);
    gui::DateGadget(GAD_DAY, 5, 145, 200, 20, "%dd.%mm.%yyyy", 0);
    gui::StringGadget(GAD_FIND, 5, 170, 200, 20, "");
    gui::ButtonGadget(GAD_SAVE, 5, 200, 100, 25, "Speichern");
}

// The program shows "zwei"; the user opens the list, goes down that many rows and takes the row with
// Return.
void ChooseInTheList(int downs) {
    gui::SetGadgetState(GAD_KIND, 1);
    auto* box = qobject_cast<QComboBox*>(WidgetOf(GAD_KIND));
    ASSERT_NE(box, nullptr);
    gui::SetActiveGadget(GAD_KIND);
    ASSERT_TRUE(WaitUntil("the combo box shown", [box] { return box->isVisible(); }));
    box->showPopup();
    ASSERT_TRUE(WaitUntil("its list open", [box] { return box->view()->isVisible(); }));
    std::vector<KeyStroke> keys(downs, KeyStroke{Qt::Key_Down, ""});
    keys.push_back(kReturnKey);
    PressKeys(gui::QtWidgetOfWindow(WIN_FORM), keys);
    EXPECT_EQ(gui::GetGadgetState(GAD_KIND), 1 + downs);
    EXPECT_FALSE(box->view()->isVisible());
    const std::vector<int> types = TypesOf(GadgetEvents(GAD_KIND));
    EXPECT_NE(std::find(types.begin(), types.end(), gui::ET_CHANGE), types.end()) << "the window hears of each choice";
}

class UserChangesTest : public ::testing::Test {
protected:
    void TearDown() override { CloseForm(); }
    ScriptedResponder responder_;   // a question no case expects fails the test
};

// Typing, ticking, choosing and editing a date are the user's changes; setting, filling and clearing
// the same gadgets by the program are none, and neither is typing into a field marked as a search.
TEST_F(UserChangesTest, WhatTheUserChangesIsNotedAndWhatTheProgramSetsIsNot) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool noted;
    };
    const std::vector<Case> cases = {
        {"program sets every gadget", [] {
             gui::SetGadgetText(GAD_NAME, "Meyer");
             gui::SetGadgetText(GAD_NOTE, "Notiz");
             gui::SetGadgetState(GAD_TICK, 1);
             gui::SetGadgetState(GAD_KIND, 2);
             gui::SetGadgetState(GAD_DAY, clk::MakeDate(2024, 5, 17));
             gui::ClearGadgetItems(GAD_KIND);
         }, false},
        {"name typed", [] { ClickAndType(GAD_NAME, "Meyer"); }, true},
        {"remark typed", [] { ClickAndType(GAD_NOTE, "Notiz"); }, true},
        {"box ticked", [] { LeftClick(WidgetOf(GAD_TICK), QPoint(8, WidgetOf(GAD_TICK)->height() / 2)); }, true},
        {"entry chosen by a key", [] {
             gui::SetActiveGadget(GAD_KIND);
             PressKeys(gui::QtWidgetOfWindow(WIN_FORM), {{Qt::Key_Down, ""}});
         }, true},
        {"the entry shown chosen again in the list", [] { ChooseInTheList(0); }, false},
        {"another entry chosen in the list", [] { ChooseInTheList(1); }, true},
        {"date typed", [] { TypeIntoDate(GAD_DAY, "17.05.2024"); }, true},
        {"search typed", [] { ClickAndType(GAD_FIND, "nord"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenForm();
        gui::IgnoreUserChangesOf(GAD_FIND);
        EXPECT_FALSE(gui::WindowHoldsUserChanges(WIN_FORM)) << "a new window holds nothing";
        c.change();
        QApplication::processEvents();
        EXPECT_EQ(gui::WindowHoldsUserChanges(WIN_FORM), c.noted);
        gui::ClearUserChanges(WIN_FORM);
        EXPECT_FALSE(gui::WindowHoldsUserChanges(WIN_FORM));
        CloseForm();
    }
}

// A value the window's code sets while the window's loop runs (an entry a chooser gave) is the user's
// change; the same call while the window is filled before its loop is none.
TEST_F(UserChangesTest, AValueSetInsideTheWindowsLoopCountsAndOneSetWhileFillingDoesNot) {
    OpenForm();
    gui::NoteValueSetInLoop(GAD_NAME);
    EXPECT_FALSE(gui::WindowHoldsUserChanges(WIN_FORM));
    bool noted = false;
    DriveModalSteps(
        [&] {
            gui::RunModalWindow(WIN_FORM, [&](int) {
                if (gui::EventGadget() != GAD_SAVE) return true;
                gui::NoteValueSetInLoop(GAD_NAME);
                noted = gui::WindowHoldsUserChanges(WIN_FORM);
                return false;
            });
        },
        {InWindow(WIN_FORM, "Formular", 1, [] { ClickGadget(WIN_FORM, GAD_SAVE); })}, CloseForm);
    EXPECT_TRUE(noted);
}

// The close box and Escape of a window holding typed work ask "Änderungen speichern?": Ja runs the
// window's save (a refused save keeps the window open), Nein closes it without a save, Abbrechen keeps
// it open with the text. Without a change both close it at once, asking nothing.
TEST_F(UserChangesTest, ClosingTypedWorkAsksAndEachAnswerDoesWhatItSays) {
    struct Case {
        const char* name;
        bool typed;
        int answer;        // 0: no question
        bool saveWorks;
        bool closes;
        int saves;
    };
    const std::vector<Case> cases = {
        {"nothing typed", false, 0, true, true, 0},
        {"Abbrechen", true, gui::ID_CANCEL, true, false, 0},
        {"Nein", true, gui::ID_NO, true, true, 0},
        {"Ja", true, gui::ID_YES, true, true, 1},
        {"Ja, the save refuses", true, gui::ID_YES, false, false, 1},
    };
    for (const bool escape : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(escape ? "Escape, " : "close box, ") + c.name);
            OpenForm();
            if (c.answer != 0)
                responder_.ExpectMessage(gui::kSaveChangesTitle,
                                         "Der Kunde wurde geändert. Sollen die Änderungen gespeichert werden?",
                                         c.answer, gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
            int saves = 0;
            bool closed = false;
            bool stillOpen = false;
            std::vector<Step> steps = {InWindow(WIN_FORM, "Formular", 1, [&] {
                if (c.typed) ClickAndType(GAD_NAME, "Meyer");
                if (escape) PressKeys(gui::QtWidgetOfWindow(WIN_FORM), {kEscapeKey});
                else CloseBox(WIN_FORM);
            })};
            if (!c.closes)
                steps.push_back([&] {
                    if (responder_.Pending() != 0) return false;   // not asked yet
                    stillOpen = gui::IsWindow(WIN_FORM) && gui::GetGadgetText(GAD_NAME) == "Meyer";
                    ClickGadget(WIN_FORM, GAD_SAVE);
                    return true;
                });
            DriveModalSteps(
                [&] {
                    gui::RunModalWindow(WIN_FORM, [&](int event) {
                        if (event == gui::EVENT_CLOSE_WINDOW) {
                            closed = gui::MayCloseWindow(WIN_FORM, GAD_SAVE, "Der Kunde", [&] {
                                ++saves;
                                return c.saveWorks;
                            });
                            return !closed;
                        }
                        return gui::EventGadget() != GAD_SAVE;   // the test's way out of a window kept open
                    }, gui::MODAL_GADGETS | gui::MODAL_CLOSE_EVENTS);
                },
                steps, CloseForm);
            EXPECT_EQ(closed, c.closes);
            EXPECT_EQ(saves, c.saves);
            EXPECT_EQ(stillOpen, !c.closes) << "a window kept open keeps what was typed";
            EXPECT_EQ(responder_.Pending(), 0u);
            CloseForm();
        }
    }
}

// A window that saves nothing (a mail not sent) asks whether to throw the changes away: Ja closes it,
// Nein keeps it; a disabled save button (a user who may only read) leaves nothing to ask about.
TEST_F(UserChangesTest, AWindowWithoutASaveAsksToDropAndAReadOnlyOneAsksNothing) {
    OpenForm();
    gui::NoteUserChange(WIN_FORM);
    responder_.ExpectMessage(gui::kDropChangesTitle, "Die E-Mail wurde geändert. Sollen die Änderungen verworfen werden?",
                             gui::ID_NO, gui::MB_YESNO | gui::MB_ICONQUESTION | gui::MB_DEFBUTTON2);
    EXPECT_FALSE(gui::MayCloseWindow(WIN_FORM, -1, "Die E-Mail", {}));
    responder_.ExpectMessage(gui::kDropChangesTitle, "Die E-Mail wurde geändert.", gui::ID_YES);
    EXPECT_TRUE(gui::MayCloseWindow(WIN_FORM, -1, "Die E-Mail", {}));
    gui::DisableGadget(GAD_SAVE, true);
    EXPECT_TRUE(gui::MayCloseWindow(WIN_FORM, GAD_SAVE, "Der Kunde", [] {
        ADD_FAILURE() << "no save for a user who may only read";
        return true;
    }));
    EXPECT_EQ(responder_.Pending(), 0u);
}

// Escape in a window of the main loop (no modal loop of its own) closes it as its close box does only
// when the window says so; otherwise the key goes on as before.
TEST_F(UserChangesTest, EscapeClosesAWindowOfTheMainLoopThatAsksForIt) {
    for (const bool closesOnEscape : {false, true}) {
        SCOPED_TRACE(closesOnEscape);
        OpenForm();
        if (closesOnEscape) gui::CloseWindowOnEscape(WIN_FORM);
        QApplication::processEvents();
        gui::SetActiveGadget(GAD_SAVE);
        PressKeys(gui::QtWidgetOfWindow(WIN_FORM), {kEscapeKey});
        EXPECT_EQ(gui::IsEventQueued(gui::EVENT_CLOSE_WINDOW, WIN_FORM), closesOnEscape);
        gui::FlushWindowEvents();
        while (gui::WindowEvent() != gui::EVENT_NONE) {
        }
        CloseForm();
    }
}

}   // namespace
