// The suggestion popup of a string field: the search text without the base text, where the popup
// opens, the keys it takes before the field and the window, the double click, and registering.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/helpers.h"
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
    // A key pressed and let go in the window, as the window system delivers it to the focus; the
    // window's own events that follow (a close, a key no one took) are kept in windowEvents.
    void Press(int qtKey) { PressInOnePass({{qtKey, qtKey == Qt::Key_Escape ? "\x1b" : ""}}); }
    // Keys typed one after the other before the program handles the first of them.
    void PressInOnePass(const std::vector<KeyStroke>& keys) {
        PressKeys(gui::QtWidgetOfWindow(window), keys);
        for (const gui::Event& e : EventsThereNow())
            if (e.window == window && (e.kind == gui::EVENT_CLOSE_WINDOW || e.kind == gui::EVENT_KEY))
                windowEvents.push_back(e.kind == gui::EVENT_KEY ? e.key : -1);
    }
    // Tab brings the user to the field, which selects its text.
    void FocusAndType(const QString& text) {
        WidgetOf(field)->setFocus(Qt::TabFocusReason);
        GadgetEvents();
        Type(text);
    }
    // The window closes on Escape and has a default button, as a dialog; the button's presses are
    // counted. Its number.
    int MakeDialog() {
        gui::CloseWindowOnEscape(window);
        const int send = gui::ButtonGadget(gui::ANY, 290, 30, 80, 22, "Senden", gui::BTN_DEFAULT);
        gui::BindGadgetEvent(send, [this] { ++defaultPressed; }, gui::ET_LEFT_CLICK);
        return send;
    }
    // Each key handled before the next comes.
    void PressOneByOne(const std::vector<KeyStroke>& keys) {
        for (const KeyStroke& key : keys) PressInOnePass({key});
    }
    // The user's way into a field: a click.
    void Click(int gadget) {
        QWidget* w = WidgetOf(gadget);
        LeftClick(w, QPoint(w->width() / 2, w->height() / 2));
        GadgetEvents();
    }
    // A pick as a recipient field's: what the field held before the word being typed, a blank and
    // the row's text.
    void PickAfterTheBaseText() {
        Record().pick = [this](int f, int list, int index) {
            picks.push_back({f, list, index});
            gui::SetGadgetText(f, TrimSpaces(Autocomplete_GetBaseText(f) + " " + gui::GetGadgetItemText(list, index)));
        };
    }
    // A click on a row of the open list, or a double click.
    void ClickRow(int row, bool twice) {
        auto* view = qobject_cast<QAbstractItemView*>(WidgetOf(List()));
        ASSERT_NE(view, nullptr);
        QWidget* viewport = view->viewport();
        const QPoint p = view->visualRect(view->model()->index(row, 0)).center();
        SendMouse(viewport, p, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
        SendMouse(viewport, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
        if (twice) {
            SendMouse(viewport, p, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 10);
            SendMouse(viewport, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
        }
        GadgetEvents();
    }
    AutocompleteData& Record() { return *Autocomplete_Find(field); }
    int List() { return (int)Record().popupList; }

    int window = 0, field = 0, other = 0;
    std::vector<std::string> rows = {"Bob Bauer", "Bobby Brown", "Bodo Berg"};
    std::vector<std::string> searches;
    std::vector<Pick> picks;
    std::vector<int> windowEvents;   // EVENT_KEY's key, -1 for a close
    int defaultPressed = 0;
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

    // A text that no longer begins with the base text is searched from its last entry on, without
    // blanks around it.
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

    Press(Qt::Key_Return);
    EXPECT_TRUE(picks.empty()) << "Enter with no row selected calls nothing";
    EXPECT_TRUE(gui::IsWindow((int)Record().popupWindow));

    std::vector<int64_t> after;
    for (int i = 0; i < 4; ++i) {
        Press(Qt::Key_Down);
        after.push_back(gui::GetGadgetState(list));
    }
    EXPECT_EQ(after, (std::vector<int64_t>{0, 1, 2, 2}));
    for (int i = 0; i < 3; ++i) Press(Qt::Key_Up);
    EXPECT_EQ(gui::GetGadgetState(list), 0);
    Press(Qt::Key_Down);

    Press(Qt::Key_Return);
    EXPECT_EQ(picks, (std::vector<Pick>{{field, list, 1}}));
    EXPECT_EQ(Record().popupWindow, 0);
    EXPECT_FALSE(gui::IsGadget(list));

    // Closed: Down and Esc do nothing; the next change opens a new popup, which Esc closes.
    Press(Qt::Key_Down);
    Press(Qt::Key_Escape);
    EXPECT_EQ(Record().popupWindow, 0);
    Type("o");
    ASSERT_NE(Record().popupWindow, 0);
    Press(Qt::Key_Escape);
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
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    GadgetEvents();
    EXPECT_EQ(gui::GetGadgetText(field), "Anna Bobby Brown");
    EXPECT_EQ(Record().popupWindow, 0) << "the row taken opened the popup again";
}

// The list belongs to its field: wherever else the focus goes, in the window or out of it, the list
// closes, so that it neither covers the gadgets below nor stays over the windows in front.
TEST_F(AutocompleteTest, TheListClosesWhenTheFocusLeavesTheField) {
    // Each way moves the focus away from the field and calls whileAway while it is there.
    using Away = std::function<void()>;
    struct Case {
        const char* what;
        std::function<void(const Away& whileAway)> leave;
    };
    const std::vector<Case> cases = {
        {"a click into another field", [this](const Away& whileAway) { Click(other), whileAway(); }},
        {"Tab to the next field", [this](const Away& whileAway) { PressOneByOne({kTabKey}), whileAway(); }},
        {"another window of ours in front",
         [](const Away& whileAway) {
             const int front = gui::OpenWindow(gui::ANY, 200, 200, 300, 200, "Hauptfenster", gui::WF_TITLEBAR);
             gui::QtWidgetOfWindow(front)->activateWindow();
             whileAway();
             gui::CloseWindow(front);
         }},
        {"a modal window over the field's",
         [this](const Away& whileAway) {
             const int dialog = gui::OpenWindow(gui::ANY, 150, 150, 200, 100, "Frage", gui::WF_TITLEBAR, window);
             const gui::ModalLoop modal(dialog);
             whileAway();
             gui::CloseWindow(dialog);
         }},
        {"another program",
         [](const Away& whileAway) {
             QWidget program;   // a window the GUI layer knows nothing of
             program.setGeometry(300, 300, 200, 100);
             program.show();
             program.activateWindow();
             whileAway();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FocusAndType("B");
        const int popup = (int)Record().popupWindow;
        ASSERT_NE(popup, 0);
        c.leave([&] {
            WaitUntil("the focus away from the field", [this] { return gui::GetActiveGadget() != field; });
            GadgetEvents();
            EXPECT_EQ(Record().popupWindow, 0);
            EXPECT_FALSE(gui::IsWindow(popup));
        });
        gui::QtWidgetOfWindow(window)->activateWindow();
        Click(other);
    }
}

// A click on a row is the list's own: the list stays open and the focus in the field, so that the row
// double clicked, or the one clicked taken by Return, replaces the word being typed, and a click
// elsewhere after the one on a row closes the list.
TEST_F(AutocompleteTest, AClickOnARowKeepsTheListAndTheRowTakenLandsInTheField) {
    PickAfterTheBaseText();
    FocusAndType(" Bo");
    ClickRow(1, false);
    EXPECT_NE(Record().popupWindow, 0) << "the click on a row closed the list";
    EXPECT_EQ(gui::GetActiveGadget(), field);
    Click(other);
    EXPECT_EQ(Record().popupWindow, 0) << "a click elsewhere after one on a row left the list open";

    const struct {
        const char* what;
        int row;
        bool twice;
        std::string expected;
    } takes[] = {
        {"a double click", 2, true, "Anna Bodo Berg"},
        {"a click and Return", 1, false, "Anna Bobby Brown"},
    };
    for (const auto& t : takes) {
        SCOPED_TRACE(t.what);
        gui::SetGadgetText(field, "Anna");
        GadgetEvents();
        FocusAndType(" Bo");
        ASSERT_NE(Record().popupWindow, 0);
        ClickRow(t.row, t.twice);
        if (!t.twice) Press(Qt::Key_Return);
        EXPECT_EQ(gui::GetGadgetText(field), t.expected);
        EXPECT_EQ(Record().popupWindow, 0);
        EXPECT_EQ(gui::GetActiveGadget(), field) << "typing goes on in the field";
        Click(other);
    }
}

// While the list is open its keys are its own: the Escape that closes it does not also close the
// window, nor does the Return that takes a row press the window's default button. Closed, the keys
// go on to the window again.
TEST_F(AutocompleteTest, TheOpenListTakesItsKeysBeforeTheWindow) {
    const int send = MakeDialog();
    FocusAndType("B");
    ASSERT_NE(Record().popupWindow, 0);
    Press(Qt::Key_Escape);
    EXPECT_EQ(Record().popupWindow, 0);
    EXPECT_TRUE(windowEvents.empty()) << "the list's Escape reached the window";
    EXPECT_TRUE(gui::IsWindow(window));

    Type("o");
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    EXPECT_EQ(picks.size(), 1u);
    EXPECT_EQ(defaultPressed, 0) << "the list's Return pressed the default button";
    EXPECT_TRUE(windowEvents.empty());

    Press(Qt::Key_Return);
    EXPECT_EQ(defaultPressed, 1) << "with the list closed, Return is the window's";
    Press(Qt::Key_Escape);
    EXPECT_EQ(windowEvents, std::vector<int>{-1}) << "with the list closed, Escape closes the window";
    gui::FreeGadget(send);
}

// Keys typed at once are all taken while the list is open, but handled after the first closed it:
// those the closed list cannot use go on as if there had been no list. A second Return presses the
// default button, a second Escape closes the window.
TEST_F(AutocompleteTest, KeysThatComeAfterTheListClosedGoOnToTheWindow) {
    const int send = MakeDialog();
    FocusAndType("B");
    ASSERT_NE(Record().popupWindow, 0);
    PressInOnePass({{Qt::Key_Down, ""}, kReturnKey, kReturnKey});
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].index, 0) << "the row the Down went to";
    EXPECT_EQ(Record().popupWindow, 0);
    EXPECT_EQ(defaultPressed, 1) << "the second Return was lost";

    Type("o");
    ASSERT_NE(Record().popupWindow, 0);
    PressInOnePass({kEscapeKey, kEscapeKey});
    EXPECT_EQ(Record().popupWindow, 0);
    EXPECT_EQ(windowEvents, std::vector<int>{-1}) << "the second Escape did not close the window";
    EXPECT_EQ(defaultPressed, 1);
    gui::FreeGadget(send);
}

std::vector<KeyStroke> Typed(const QString& text) {
    std::vector<KeyStroke> keys;
    for (QChar c : text) keys.push_back({c.toUpper().unicode(), QString(c)});
    return keys;
}
std::vector<KeyStroke> operator+(std::vector<KeyStroke> a, const std::vector<KeyStroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const KeyStroke kSelectAll{Qt::Key_A, "\x01", Qt::ControlModifier};
const KeyStroke kCut{Qt::Key_X, "\x18", Qt::ControlModifier};
const KeyStroke kPaste{Qt::Key_V, "\x16", Qt::ControlModifier};
const KeyStroke kUndo{Qt::Key_Z, "\x1a", Qt::ControlModifier};
const KeyStroke kBackspace{Qt::Key_Backspace, "\b"};
const KeyStroke kEnd{Qt::Key_End, ""};

// Typed, given up with Escape, come back to, emptied and typed anew: the row taken is all the field
// holds, nothing of the text deleted comes back.
TEST_F(AutocompleteTest, ARowTakenAfterTheFieldWasEmptiedIsAllItHolds) {
    rows = {"eva.beispiel@example.org"};
    PickAfterTheBaseText();
    gui::SetGadgetText(field, "");
    GadgetEvents();
    Click(field);
    PressOneByOne(Typed("kund"));
    Press(Qt::Key_Escape);
    ASSERT_EQ(Record().popupWindow, 0);
    Click(other);
    Click(field);
    PressOneByOne({kSelectAll, kBackspace});
    ASSERT_EQ(gui::GetGadgetText(field), "");
    PressOneByOne(Typed("eva"));
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(gui::GetGadgetText(field), "eva.beispiel@example.org");
}

// Every way the user or the program changes the field's text after it got the focus: a row taken
// replaces the word being typed and keeps what the field holds now, no more and no less.
TEST_F(AutocompleteTest, ARowTakenKeepsWhatTheFieldHoldsNow) {
    struct Case {
        const char* what;
        std::vector<KeyStroke> keys;
        std::string expected;
        bool onePass = false;              // all keys typed before the program handles the first
        const char* programSets = nullptr;  // a text the program sets before the keys
    };
    const std::string eva = "eva.beispiel@example.org";
    const std::vector<Case> cases = {
        {"typed on behind it", Typed(" eva"), "anna@example.org kund " + eva},
        {"all selected and deleted", std::vector{kSelectAll, kBackspace} + Typed("eva"), eva},
        {"all selected and typed over", std::vector{kSelectAll} + Typed("eva"), eva},
        {"all cut", std::vector{kSelectAll, kCut} + Typed("eva"), eva},
        {"pasted over all", std::vector{kSelectAll, kPaste} + Typed("eva"), "bob@example.org " + eva},
        {"deleted into the last word", std::vector{kBackspace} + Typed("x"), "anna@example.org " + eva},
        {"deleted and typed anew at once", std::vector{kSelectAll, kBackspace} + Typed("anna@example.org kunde"),
         "anna@example.org " + eva, true},
        {"deleted and brought back by undo", std::vector{kSelectAll, kBackspace, kUndo, kEnd} + Typed(" eva"),
         "anna@example.org kund " + eva},
        {"set empty by the program", Typed("eva"), eva, false, ""},
    };
    rows = {eva};
    PickAfterTheBaseText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(other);
        gui::SetGadgetText(field, "anna@example.org kund");
        GadgetEvents();
        Click(field);
        QGuiApplication::clipboard()->setText("bob@example.org ");
        if (c.programSets) {
            gui::SetGadgetText(field, c.programSets);
            GadgetEvents();
        }
        if (c.onePass) PressInOnePass(c.keys);
        else PressOneByOne(c.keys);
        ASSERT_NE(Record().popupWindow, 0);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        EXPECT_EQ(gui::GetGadgetText(field), c.expected);
        Autocomplete_ClosePopup(field);
    }
}

TEST_F(AutocompleteTest, DoubleClickTakesTheRowOnceAndClosesThePopup) {
    FocusAndType("Bo");
    const int list = List();
    ClickRow(2, true);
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
