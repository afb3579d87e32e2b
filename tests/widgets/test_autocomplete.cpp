// The suggestion popup of a string field: the search text without the base text, where the popup
// opens, the keys read from the key state, the double click, and registering.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "modal_steps.h"
#include "widgets/autocomplete.h"

namespace {

struct Pick {
    int field, list, index;
    bool operator==(const Pick& o) const { return field == o.field && list == o.list && index == o.index; }
};

class AutocompleteTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 100, 80, 400, 300, "Neue E-Mail", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        ASSERT_GT(window, 0);
        gui::QtWidgetOfWindow(window)->activateWindow();
        field = gui::StringGadget(gui::ANY, 20, 30, 250, 22, "Anna");
        other = gui::StringGadget(gui::ANY, 20, 70, 250, 22, "");
        // The focus starts elsewhere, as when the user comes to the field.
        gui::SetActiveGadget(other);
        GadgetEvents();
        ASSERT_EQ(Autocomplete_Register(field, Provider(), Picker()), 1);
    }
    void TearDown() override {
        Autocomplete_Unregister(field);
        gui::CloseWindow(window);
        GadgetEvents();
    }
    // Fills the list with `rows` and notes every search text.
    AutocompleteProvider Provider() {
        return [this](int, int list, const std::string& search) {
            searches.push_back(search);
            gui::ClearGadgetItems(list);
            for (const std::string& row : rows) gui::AddGadgetItem(list, -1, row);
        };
    }
    AutocompletePick Picker() {
        return [this](int f, int list, int index) { picks.push_back({f, list, index}); };
    }
    void Type(const QString& text) {
        for (QChar c : text) {
            SendKey(WidgetOf(field), QEvent::KeyPress, c.toUpper().unicode(), QString(c));
            SendKey(WidgetOf(field), QEvent::KeyRelease, c.toUpper().unicode(), QString(c));
            GadgetEvents();
        }
    }
    // A key pressed and let go since the last poll, then the owner's poll.
    void Press(int key) {
        gui::SetKeyState(key, true);
        gui::SetKeyState(key, false);
        Autocomplete_PollKeys();
    }
    // Tab brings the user to the field, which selects its text.
    void FocusAndType(const QString& text) {
        WidgetOf(field)->setFocus(Qt::TabFocusReason);
        GadgetEvents();
        Type(text);
    }
    AutocompleteData& Record() { return *Autocomplete_Find(field); }
    int List() { return (int)Record().popupList; }

    int window = 0, field = 0, other = 0;
    std::vector<std::string> rows = {"Bob Bauer", "Bobby Brown", "Bodo Berg"};
    std::vector<std::string> searches;
    std::vector<Pick> picks;
};

TEST_F(AutocompleteTest, TheBaseTextIsLeftOutOfTheSearchAndThePopupOpensUnderTheField) {
    FocusAndType(" Bob");
    EXPECT_EQ(Autocomplete_GetBaseText(field), "Anna");
    EXPECT_EQ(gui::GetGadgetText(field), "Anna Bob") << "typing goes on at the end of the field";
    ASSERT_FALSE(searches.empty());
    EXPECT_EQ(searches.back(), "Bob");
    EXPECT_EQ(searches, (std::vector<std::string>{"", "B", "Bo", "Bob"})) << "the popup opens also for an empty search";

    const int popup = (int)Record().popupWindow;
    ASSERT_TRUE(gui::IsWindow(popup));
    EXPECT_EQ(gui::WindowX(popup), gui::GadgetScreenX(field));
    EXPECT_EQ(gui::WindowY(popup), gui::GadgetScreenY(field) + 22);
    EXPECT_EQ(gui::WindowWidth(popup), 250);
    EXPECT_EQ(gui::WindowHeight(popup), 200);
    EXPECT_FALSE(gui::IsWindowHidden(popup));
    EXPECT_EQ(gui::GetActiveWindow(), window) << "the popup is not activated";
    EXPECT_EQ(gui::GetActiveGadget(), field);
    EXPECT_EQ(gui::GadgetWidth(List()), 250);
    EXPECT_EQ(gui::CountGadgetItems(List()), 3);

    // A text that no longer begins with the base text is searched whole, without blanks around it.
    gui::SetGadgetText(field, "  Bert  ");
    GadgetEvents();
    EXPECT_EQ(searches.back(), "Bert");
    EXPECT_EQ((int)Record().popupWindow, popup) << "an open popup is refilled, not opened again";
}

TEST_F(AutocompleteTest, KeysMoveThroughTheRowsAndEnterTakesTheSelectedOne) {
    FocusAndType("B");
    const int list = List();
    ASSERT_GT(list, 0);
    EXPECT_EQ(gui::GetGadgetState(list), -1);

    Press(gui::VK_RETURN);
    EXPECT_TRUE(picks.empty()) << "Enter with no row selected calls nothing";
    EXPECT_TRUE(gui::IsWindow((int)Record().popupWindow));

    std::vector<int64_t> after;
    for (int i = 0; i < 4; ++i) {
        Press(gui::VK_DOWN);
        after.push_back(gui::GetGadgetState(list));
    }
    EXPECT_EQ(after, (std::vector<int64_t>{0, 1, 2, 2}));
    for (int i = 0; i < 3; ++i) Press(gui::VK_UP);
    EXPECT_EQ(gui::GetGadgetState(list), 0);
    Press(gui::VK_DOWN);

    Press(gui::VK_RETURN);
    EXPECT_EQ(picks, (std::vector<Pick>{{field, list, 1}}));
    EXPECT_EQ(Record().popupWindow, 0);
    EXPECT_FALSE(gui::IsGadget(list));

    // Closed: Down and Esc do nothing; the next change opens a new popup, which Esc closes.
    Press(gui::VK_DOWN);
    Press(gui::VK_ESCAPE);
    EXPECT_EQ(Record().popupWindow, 0);
    Type("o");
    ASSERT_NE(Record().popupWindow, 0);
    Press(gui::VK_ESCAPE);
    EXPECT_EQ(Record().popupWindow, 0);
    EXPECT_EQ(picks.size(), 1u);
}

// Text the program sets (a preset, the row taken) is no typing: it opens no popup, so that none
// covers the fields below or pulls the focus back into the field.
TEST_F(AutocompleteTest, TextTheProgramSetsOpensNoPopup) {
    gui::SetGadgetText(field, "Anna Bob");
    GadgetEvents();
    EXPECT_EQ(Record().popupWindow, 0);
    EXPECT_EQ(gui::GetActiveGadget(), other) << "the focus stays where it was";

    WidgetOf(field)->setFocus(Qt::TabFocusReason);
    GadgetEvents();
    gui::SetGadgetText(field, "Anna Bo");
    GadgetEvents();
    EXPECT_EQ(Record().popupWindow, 0) << "not even in the field that holds the focus";
    EXPECT_TRUE(searches.empty());

    Record().pick = [](int f, int, int) { gui::SetGadgetText(f, "Anna Bobby Brown"); };
    Type("b");
    ASSERT_NE(Record().popupWindow, 0);
    Press(gui::VK_DOWN);
    Press(gui::VK_RETURN);
    GadgetEvents();
    EXPECT_EQ(gui::GetGadgetText(field), "Anna Bobby Brown");
    EXPECT_EQ(Record().popupWindow, 0) << "the row taken opened the popup again";
}

TEST_F(AutocompleteTest, KeysReachOnlyAFieldWithTheFocus) {
    FocusAndType("B");
    gui::SetActiveGadget(other);
    GadgetEvents();
    Press(gui::VK_DOWN);
    EXPECT_EQ(gui::GetGadgetState(List()), -1);
    Press(gui::VK_ESCAPE);
    EXPECT_NE(Record().popupWindow, 0);
}

// The poll waits for the key to be let go, so that the next poll does not take it again.
TEST_F(AutocompleteTest, AHeldKeyStepsOnce) {
    FocusAndType("B");
    const int list = List();
    ASSERT_GT(list, 0);
    HeldKeyWaitsForTheStep heldKey;
    auto released = std::make_shared<bool>(false);
    // Let go of once the poll has stepped and waits.
    WhenReady("the step down", [list] { return gui::GetGadgetState(list) == 0; }, [released] {
        gui::SetKeyState(gui::VK_DOWN, false);
        *released = true;
    });
    gui::SetKeyState(gui::VK_DOWN, true);
    Autocomplete_PollKeys();
    EXPECT_TRUE(*released) << "returned only once the key was let go";
    WaitUntil("the key's release", [released] { return *released; });
    Autocomplete_PollKeys();
    EXPECT_EQ(gui::GetGadgetState(list), 0);
}

// A release that never reaches us (the dialog that the key's press closed took it): the wait ends
// after its short bound and the key counts as released, so that the next poll does not wait again.
// A wait without a bound fails the test: the key is let go of from another thread.
TEST_F(AutocompleteTest, AReleaseThatNeverComesEndsTheWait) {
    FocusAndType("B");
    gui::SetKeyState(gui::VK_RETURN, true);
    CallWithin("the poll to end without the key's release", [] { Autocomplete_PollKeys(); },
               [] { gui::SetKeyState(gui::VK_RETURN, false); });
    EXPECT_EQ(gui::GetAsyncKeyState(gui::VK_RETURN), 0);
    EXPECT_TRUE(picks.empty());
    EXPECT_NE(Record().popupWindow, 0);
}

TEST_F(AutocompleteTest, DoubleClickTakesTheRowOnceAndClosesThePopup) {
    FocusAndType("Bo");
    const int list = List();
    auto* view = qobject_cast<QAbstractItemView*>(WidgetOf(list));
    ASSERT_NE(view, nullptr);
    QWidget* viewport = view->viewport();
    const QPoint p = view->visualRect(view->model()->index(2, 0)).center();
    SendMouse(viewport, p, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
    SendMouse(viewport, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
    SendMouse(viewport, p, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 10);
    SendMouse(viewport, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
    GadgetEvents();
    EXPECT_EQ(picks, (std::vector<Pick>{{field, list, 2}}));
    EXPECT_EQ(Record().popupWindow, 0);
}

TEST_F(AutocompleteTest, RegisteringTwiceIsRefusedAndUnregisteringEndsThePopups) {
    EXPECT_EQ(Autocomplete_Register(field, Provider(), Picker()), 0);
    int records = 0;
    for (const AutocompleteData& r : gAutocompleteList) records += r.field == field;
    EXPECT_EQ(records, 1);

    FocusAndType("B");
    const int popup = (int)Record().popupWindow;
    EXPECT_EQ(Autocomplete_Unregister(field), 0);
    EXPECT_FALSE(gui::IsWindow(popup));
    EXPECT_EQ(Autocomplete_Find(field), nullptr);
    const size_t searched = searches.size();
    Type("x");
    EXPECT_EQ(searches.size(), searched) << "the field no longer opens a popup";
    EXPECT_EQ(Autocomplete_GetBaseText(field), "");
    EXPECT_EQ(Autocomplete_ClosePopup(field), 0);
}

}  // namespace
