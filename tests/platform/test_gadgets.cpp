// The basic gadgets, containers, panels, splitters, scroll bars, date, spin and html gadgets of the
// toolkit layer, driven through Qt's own input paths and read back through the event queue.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui_wait.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"
#include "gui_input.h"
#include "scripted_responder.h"

namespace {

using gui::Event;

// Gives the Qt control of type T behind a gadget: the gadget's own widget if it is a T, otherwise
// the first T found among its descendants, since some gadgets wrap the control in a holder. A
// number with no widget and a widget without such a child both give nullptr, so a test that goes
// on to use the pointer relies on the gadget being of the right kind.
template <class T>
T* Inner(int gadget) {
    QWidget* w = WidgetOf(gadget);
    if (auto* t = qobject_cast<T*>(w)) return t;
    return w ? w->findChild<T*>() : nullptr;
}

// The point is in the coordinates of w. The time step decides how a press is read: the default of
// 700 ms sets it apart from the click before, while a step of 10 ms makes a second press at the
// same place a double click.
void MouseAt(QWidget* w, QPoint p, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons state,
             int advanceMs = 700) {
    SendMouse(w, p, type, button, state, Qt::NoModifier, advanceMs);
}

// The release follows its press by 10 ms, but the next press comes after the default 700 ms, so
// two calls in a row at one spot count as two single clicks. The release is sent with no button
// held, as Qt reports the buttons left after the event.
void ClickAt(QWidget* w, QPoint p) {
    MouseAt(w, p, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    MouseAt(w, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 10);
}

// Keys go to the focus widget of the window, as typed keys do.
void Type(QWidget* anyInWindow, const QString& text) {
    // Qt's key codes for letters are those of the capitals, so 'a' is sent with the code of 'A'
    // (65) while the text keeps the case as typed. Control characters are better sent with
    // PressKeys, which takes the key, text and modifiers separately.
    for (QChar c : text) {
        int key = c.toUpper().unicode();
        SendKey(anyInWindow, QEvent::KeyPress, key, QString(c));
        SendKey(anyInWindow, QEvent::KeyRelease, key, QString(c));
    }
}

// Sends a key that carries no text, such as an arrow, Return or Space. Where the receiver looks at
// the text as well, the tests use PressKeys with a stroke that has one.
void PressKey(QWidget* anyInWindow, int key) {
    SendKey(anyInWindow, QEvent::KeyPress, key, QString());
    SendKey(anyInWindow, QEvent::KeyRelease, key, QString());
}

// Gives each test a fresh, active window as the current place for new gadgets, with an event queue
// already emptied. Gadgets a test leaves behind go with the window, so a test frees one itself
// only where it makes several in turn or checks the freeing.
class GadgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 20, 20, 640, 480, "Gadgets", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        // A fatal failure here makes googletest skip the test's body, so no test runs without a
        // window; TearDown is still called.
        ASSERT_GT(window, 0);
        QWidget* w = gui::internal::WindowWidget(window);
        // Qt sends focus events only inside the active window. Without this the focus tests would
        // see no ET_FOCUS, and setting the active gadget would just note the widget for later.
        w->activateWindow();
        // Takes what opening and activating the window queued, so that a test counts its own
        // events alone.
        GadgetEvents();
    }
    void TearDown() override {
        // The clock does not belong to the fixture: a time set by SetManual in a date test would
        // otherwise still stand in the next test.
        clk::SetReal();
        gui::CloseWindow(window);
        // Closing the window can queue events of its own; they are taken here so that they do not
        // show up in the next test.
        GadgetEvents();
    }
    // The gui number of the window, 0 until SetUp has opened it.
    int window = 0;
};

// ---------------------------------------------------------------- string

TEST_F(GadgetTest, StringReportsTypingOncePerTakeAndEverySettingOfItsText) {
    // A string gadget reports a change for the program's own SetGadgetText as well as for typing.
    // That sets it apart from buttons, check boxes, panels, scroll bars, dates and spins, whose
    // setters are checked further down to stay silent.
    int s = gui::StringGadget(gui::ANY, 10, 10, 200, 24, "");
    gui::SetActiveGadget(s);
    // Drops the ET_FOCUS that SetActiveGadget caused; the exact lists of types below would
    // otherwise hold it.
    GadgetEvents();

    // Typed faster than the program takes the changes, they merge: the latest text wins.
    Type(WidgetOf(s), "ab");
    // Two keys were typed but nothing was taken in between, so one ET_CHANGE stands for both and
    // the text read is already "ab". The "c" typed after the take has no waiting change to merge
    // with and gets one of its own.
    EXPECT_EQ(gui::GetGadgetText(s), "ab");
    EXPECT_EQ(TypesOf(GadgetEvents(s)), (std::vector<int>{gui::ET_CHANGE}));
    Type(WidgetOf(s), "c");
    EXPECT_EQ(TypesOf(GadgetEvents(s)), (std::vector<int>{gui::ET_CHANGE}));

    gui::SetGadgetText(s, "Müller");
    EXPECT_EQ(gui::GetGadgetText(s), "Müller");
    EXPECT_EQ(TypesOf(GadgetEvents(s)), (std::vector<int>{gui::ET_CHANGE}));
    gui::SetGadgetText(s, "Müller");   // the same text is still a change, as with the classic control
    EXPECT_EQ(TypesOf(GadgetEvents(s)), (std::vector<int>{gui::ET_CHANGE}));
}

// The flags act on each typed character: for STR_NUMERIC "a1b2" loses its letters and leaves "12",
// and together with STR_UPPERCASE "x7" leaves "7", so the digit filter still holds when flags are
// combined.
TEST_F(GadgetTest, StringFlagsShapeWhatTheUserCanType) {
    struct Case {
        unsigned flags;
        const char* typed;
        const char* expected;
    } cases[] = {
        {0, "ab1", "ab1"},
        {gui::STR_NUMERIC, "a1b2", "12"},
        {gui::STR_UPPERCASE, "abC", "ABC"},
        {gui::STR_LOWERCASE, "AbC", "abc"},
        {gui::STR_READONLY, "abc", ""},
        {gui::STR_NUMERIC | gui::STR_UPPERCASE, "x7", "7"},
    };
    for (const Case& c : cases) {
        int s = gui::StringGadget(gui::ANY, 10, 10, 200, 24, "", c.flags);
        gui::SetActiveGadget(s);
        Type(WidgetOf(s), c.typed);
        EXPECT_EQ(gui::GetGadgetText(s), c.expected) << "flags " << c.flags;
        // The next case puts its gadget at the same place, so this one goes first and cannot keep
        // the focus or cover it.
        gui::FreeGadget(s);
    }
}

// Hiding concerns the display alone: the line edit shows its mask characters, while GetGadgetText
// returns the real text for the program to use.
TEST_F(GadgetTest, PasswordStringHidesTheTextButGivesItBack) {
    int s = gui::StringGadget(gui::ANY, 10, 10, 200, 24, "geheim", gui::STR_PASSWORD);
    auto* edit = Inner<QLineEdit>(s);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_NE(edit->displayText(), QStringLiteral("geheim"));
    EXPECT_EQ(gui::GetGadgetText(s), "geheim");
}

// Item -1 of a string gadget is its placeholder. It is kept apart from the text, which stays empty
// while the placeholder shows, so a program never reads the hint as input.
TEST_F(GadgetTest, StringPlaceholderAndMaximumLength) {
    int s = gui::StringGadget(gui::ANY, 10, 10, 200, 24, "");
    gui::SetGadgetItemText(s, -1, "Suchen …");
    EXPECT_EQ(gui::GetGadgetItemText(s, -1), "Suchen …");
    EXPECT_EQ(Inner<QLineEdit>(s)->placeholderText(), QStringLiteral("Suchen …"));
    EXPECT_EQ(gui::GetGadgetText(s), "");

    // Once five characters are in, further keys are dropped: "abcdefg" ends as "abcde", with the
    // start kept rather than the end.
    gui::SetGadgetAttribute(s, gui::ATTR_STRING_MAX_LENGTH, 5);
    EXPECT_EQ(gui::GetGadgetAttribute(s, gui::ATTR_STRING_MAX_LENGTH), 5);
    gui::SetActiveGadget(s);
    Type(WidgetOf(s), "abcdefg");
    EXPECT_EQ(gui::GetGadgetText(s), "abcde");

    // The count of misuses runs on through the whole program, so a test compares it with the value
    // from just before the call and not with zero.
    int before = gui::MisuseCount();
    gui::SetGadgetItemText(s, 0, "x");   // only the placeholder is an item
    EXPECT_EQ(gui::MisuseCount(), before + 1);
}

// Typing after the caret was put at the end appends instead of replacing a selection.
TEST_F(GadgetTest, StringCaretSetAtTheEndDropsTheSelection) {
    // "Anna" is four characters long, so the caret value -1, meaning the end, reads back as 4. Had
    // the selection stayed, typing " B" would have replaced the name and left only " B".
    int s = gui::StringGadget(gui::ANY, 10, 10, 200, 24, "Anna");
    gui::SetActiveGadget(s);
    auto* edit = Inner<QLineEdit>(s);
    edit->selectAll();
    gui::SetGadgetAttribute(s, gui::ATTR_STRING_CARET, -1);
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(gui::GetGadgetAttribute(s, gui::ATTR_STRING_CARET), 4);
    Type(WidgetOf(s), " B");
    EXPECT_EQ(gui::GetGadgetText(s), "Anna B");
    gui::SetGadgetAttribute(s, gui::ATTR_STRING_CARET, 2);
    EXPECT_EQ(gui::GetGadgetAttribute(s, gui::ATTR_STRING_CARET), 2);
    // A position past the end is brought back to the length of the text: 99 becomes 6 for "Anna
    // B".
    gui::SetGadgetAttribute(s, gui::ATTR_STRING_CARET, 99);
    EXPECT_EQ(gui::GetGadgetAttribute(s, gui::ATTR_STRING_CARET), 6);
}

// Moving the focus from one gadget to another reports the loss first and the gain second, each
// with its own gadget number. A program that checks a field as it is left can therefore do so
// before the next one reports itself.
TEST_F(GadgetTest, StringAndEditorReportFocusMovingBetweenThem) {
    int s = gui::StringGadget(gui::ANY, 10, 10, 200, 24, "");
    int e = gui::EditorGadget(gui::ANY, 10, 50, 200, 100);
    // Checked first because in an inactive window no focus events would come, and the counts below
    // would fail with a less telling message.
    ASSERT_TRUE(gui::internal::WindowWidget(window)->isActiveWindow()) << "the test window must be active";
    gui::SetActiveGadget(s);
    std::vector<Event> first = GadgetEvents();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].gadget, s);
    EXPECT_EQ(first[0].type, gui::ET_FOCUS);
    EXPECT_EQ(gui::GetActiveGadget(), s);

    gui::SetActiveGadget(e);
    std::vector<Event> second = GadgetEvents();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].gadget, s);
    EXPECT_EQ(second[0].type, gui::ET_LOST_FOCUS);
    EXPECT_EQ(second[1].gadget, e);
    EXPECT_EQ(second[1].type, gui::ET_FOCUS);
}

// Each colour of a gadget is set and reset by itself. NO_COLOR for the background brings back what
// the style had, while the text colour set before stays.
TEST_F(GadgetTest, StringColoursAndTheirReset) {
    int s = gui::StringGadget(gui::ANY, 10, 10, 200, 24, "x");
    QLineEdit* edit = Inner<QLineEdit>(s);
    // Read before a colour is set, since the style's own colour depends on the desktop and cannot
    // be written down as a fixed value.
    const QColor styleBase = edit->palette().color(QPalette::Base);
    gui::SetGadgetColor(s, gui::COLOR_BACK, gui::RGB(255, 255, 200));
    gui::SetGadgetColor(s, gui::COLOR_FRONT, gui::RGB(200, 0, 0));
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 200));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(200, 0, 0));
    EXPECT_EQ(gui::GetGadgetColor(s, gui::COLOR_BACK), gui::RGB(255, 255, 200));
    gui::SetGadgetColor(s, gui::COLOR_BACK, gui::NO_COLOR);
    EXPECT_EQ(edit->palette().color(QPalette::Base), styleBase);
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(200, 0, 0));
}

// ---------------------------------------------------------------- editor

TEST_F(GadgetTest, EditorLinesAreItems) {
    // Lines are addressed from 0, and an empty editor counts as no lines, although Qt's document
    // holds one empty block even then. Position -1 appends, any other inserts before that line:
    // "eins" added at 0 pushes "zwei" to 1 and "drei" to 2.
    int e = gui::EditorGadget(gui::ANY, 10, 10, 300, 200);
    EXPECT_EQ(gui::CountGadgetItems(e), 0);
    gui::AddGadgetItem(e, -1, "zwei");
    gui::AddGadgetItem(e, -1, "drei");
    gui::AddGadgetItem(e, 0, "eins");
    EXPECT_EQ(gui::GetGadgetText(e), "eins\nzwei\ndrei");
    ASSERT_EQ(gui::CountGadgetItems(e), 3);
    EXPECT_EQ(gui::GetGadgetItemText(e, 1), "zwei");
    // A line number past the end reads as an empty text.
    EXPECT_EQ(gui::GetGadgetItemText(e, 7), "");

    gui::SetGadgetItemText(e, 1, "ZWEI");
    gui::RemoveGadgetItem(e, 2);
    EXPECT_EQ(gui::GetGadgetText(e), "eins\nZWEI");
    gui::RemoveGadgetItem(e, 0);
    EXPECT_EQ(gui::GetGadgetText(e), "ZWEI");
    gui::ClearGadgetItems(e);
    EXPECT_EQ(gui::CountGadgetItems(e), 0);
}

// Only the user's changes merge, and only with his own: a text the program set in between keeps its
// change, and the user's comes after it with the latest text.
TEST_F(GadgetTest, TheUsersQueuedChangesMergeButNotWithTheProgramsOwn) {
    // The steps are: typing "ab", setting the other field, setting this one to "z", typing "c".
    // They give three changes and not four, because the typed ones become one event that stands
    // last, after the program's own two.
    int s = gui::StringGadget(gui::ANY, 10, 10, 200, 24, "");
    int other = gui::StringGadget(gui::ANY, 10, 40, 200, 24, "");
    gui::SetActiveGadget(s);
    // The focus event of s is taken here, before the typing whose changes are counted.
    GadgetEvents();
    Type(WidgetOf(s), "ab");
    gui::SetGadgetText(other, "Müller");
    gui::SetGadgetText(s, "z");
    Type(WidgetOf(s), "c");
    // Pairs of the gadget and whether the user caused the change; the flag is what tells the two
    // events of s apart.
    std::vector<std::pair<int, bool>> changes;
    for (const gui::Event& e : GadgetEvents())
        if (e.type == gui::ET_CHANGE) changes.push_back({e.gadget, e.userInput});
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{other, false}, {s, false}, {s, true}}));
    // Typing goes on after the text the program set: "ab" was replaced by "z", and "c" is added
    // behind it.
    EXPECT_EQ(gui::GetGadgetText(s), "zc");
}

// Without ED_WORDWRAP long lines are not wrapped. ED_READONLY stops the user's typing but not the
// program, whose SetGadgetText still gets through.
TEST_F(GadgetTest, EditorTypingChangesAndFlags) {
    int e = gui::EditorGadget(gui::ANY, 10, 10, 300, 200, gui::ED_WORDWRAP);
    EXPECT_EQ(Inner<QPlainTextEdit>(e)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    gui::SetActiveGadget(e);
    GadgetEvents();
    Type(WidgetOf(e), "Hi");
    EXPECT_EQ(gui::GetGadgetText(e), "Hi");
    EXPECT_EQ(TypesOf(GadgetEvents(e)), (std::vector<int>{gui::ET_CHANGE}));

    int ro = gui::EditorGadget(gui::ANY, 10, 220, 300, 100, gui::ED_READONLY);
    EXPECT_EQ(Inner<QPlainTextEdit>(ro)->lineWrapMode(), QPlainTextEdit::NoWrap);
    gui::SetGadgetText(ro, "fest");
    gui::SetActiveGadget(ro);
    Type(WidgetOf(ro), "x");
    EXPECT_EQ(gui::GetGadgetText(ro), "fest");
}

// ---------------------------------------------------------------- buttons, check box

TEST_F(GadgetTest, ButtonClickAndToggleState) {
    // The point (50, 14) is the middle of a button of 100 by 28. A toggle button changes its state
    // before the program takes the click, so a handler that reads the state finds the new one.
    int b = gui::ButtonGadget(gui::ANY, 10, 10, 100, 28, "OK");
    int t = gui::ButtonGadget(gui::ANY, 10, 50, 100, 28, "Fett", gui::BTN_TOGGLE);
    GadgetEvents();

    ClickAt(WidgetOf(b), QPoint(50, 14));
    std::vector<Event> ev = GadgetEvents();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].gadget, b);
    EXPECT_EQ(ev[0].type, gui::ET_LEFT_CLICK);

    EXPECT_EQ(gui::GetGadgetState(t), 0);
    ClickAt(WidgetOf(t), QPoint(50, 14));
    EXPECT_EQ(gui::GetGadgetState(t), 1);
    EXPECT_EQ(TypesOf(GadgetEvents(t)), (std::vector<int>{gui::ET_LEFT_CLICK}));
    // The program's own change of the state is silent, so a handler that sets the state back does
    // not set itself off again.
    gui::SetGadgetState(t, 0);
    EXPECT_EQ(gui::GetGadgetState(t), 0);
    EXPECT_TRUE(GadgetEvents(t).empty());
    EXPECT_EQ(gui::GetGadgetText(b), "OK");
}

// Buttons work by keyboard as on any desktop: Tab reaches each, Space and Return press the one
// with the focus, and a Return that no gadget takes presses the window's default button.
TEST_F(GadgetTest, ButtonsAreReachedByTabAndPressedByKeys) {
    // The order of creation is the Tab order: from the string gadget Tab goes to "Abbrechen", and
    // from there to the default button "OK". The cases rely on it, so a gadget added in between
    // would change which button they press.
    const int field = gui::StringGadget(gui::ANY, 10, 10, 200, 24, "");
    const int other = gui::ButtonGadget(gui::ANY, 10, 50, 100, 28, "Abbrechen");
    const int standard = gui::ButtonGadget(gui::ANY, 120, 50, 100, 28, "OK", gui::BTN_DEFAULT);
    const int editor = gui::EditorGadget(gui::ANY, 10, 90, 200, 60);
    struct Case {
        const char* name;
        int focus;                   // the gadget with the focus before the keys
        std::vector<int> keys;
        int pressed;                 // -1: none
    };
    const Case cases[] = {
        {"Return in a string gadget", field, {Qt::Key_Return}, standard},
        {"Enter in a string gadget", field, {Qt::Key_Enter}, standard},
        {"Return on another button", other, {Qt::Key_Return}, other},
        {"Space on another button", other, {Qt::Key_Space}, other},
        {"Tab then Space", other, {Qt::Key_Tab, Qt::Key_Space}, standard},
        {"Tab then Return", field, {Qt::Key_Tab, Qt::Key_Return}, other},
        {"Return in an editor is its own", editor, {Qt::Key_Return}, -1},
    };
    // The widget only names the window, since keys go to whichever widget has the focus. The same
    // one can thus be used even after a Tab has moved the focus.
    QWidget* anyInWindow = WidgetOf(field);
    for (const Case& c : cases) {
        gui::SetActiveGadget(c.focus);
        GadgetEvents();
        for (int key : c.keys) PressKey(anyInWindow, key);
        // Collects clicks alone, since a Tab also queues focus events and Return in the editor a
        // change of its text.
        std::vector<int> clicked;
        for (const Event& e : GadgetEvents())
            if (e.type == gui::ET_LEFT_CLICK) clicked.push_back(e.gadget);
        // An expected -1 stands for an empty list: in the editor Return breaks the line and must
        // not also press the default button.
        EXPECT_EQ(clicked, c.pressed < 0 ? std::vector<int>{} : std::vector<int>{c.pressed}) << c.name;
    }
    // A default button that cannot be pressed is left alone.
    gui::DisableGadget(standard, true);
    // With "OK" disabled, Return in the string gadget presses nothing at all; it must not count as
    // a click on a button the user sees greyed out.
    gui::SetActiveGadget(field);
    GadgetEvents();
    PressKey(anyInWindow, Qt::Key_Return);
    EXPECT_TRUE(GadgetEvents(standard).empty());
}

// A multi-line field of a form is left as every other field is: Tab and Shift+Tab move on and back,
// and so do Control+Tab and Control+Shift+Tab, which leave a text editor on any desktop. None of
// them puts a tab character into the text.
TEST_F(GadgetTest, AnEditorIsLeftByTabAndControlTab) {
    // Creation order puts the editor between the two others, so Tab must lead to the button and
    // Shift+Tab back to the string gadget.
    const int before = gui::StringGadget(gui::ANY, 10, 10, 200, 24, "");
    const int editor = gui::EditorGadget(gui::ANY, 10, 50, 200, 60, gui::ED_WORDWRAP);
    const int after = gui::ButtonGadget(gui::ANY, 10, 130, 100, 28, "Danach");
    struct Case {
        const char* name;
        // A stroke holds the key, its text and its modifiers. Control+Tab is sent with a tab
        // character as its text, so that an editor which took it would show it in the comparison
        // below.
        KeyStroke key;
        int focusAfter;
    };
    const Case cases[] = {
        {"Tab", kTabKey, after},
        {"Shift+Tab", kBackTabKey, before},
        {"Control+Tab", {Qt::Key_Tab, "\t", Qt::ControlModifier}, after},
        {"Control+Shift+Tab", {Qt::Key_Backtab, "", Qt::ControlModifier | Qt::ShiftModifier}, before},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so that a tab character let in by one case would not fail the
        // following ones as well.
        gui::SetGadgetText(editor, "Zeile");
        gui::SetActiveGadget(editor);
        GadgetEvents();
        PressKeys(WidgetOf(editor), {c.key});
        EXPECT_EQ(gui::GetActiveGadget(), c.focusAfter) << c.name;
        EXPECT_EQ(gui::GetGadgetText(editor), "Zeile") << c.name;
    }
    // Return still breaks the line: the field is multi-line.
    gui::SetActiveGadget(editor);
    // Puts the cursor behind "Zeile"; elsewhere the line break would split the word or come before
    // it.
    Inner<QPlainTextEdit>(editor)->moveCursor(QTextCursor::End);
    PressKeys(WidgetOf(editor), {kReturnKey, {Qt::Key_X, "x"}});
    EXPECT_EQ(gui::GetGadgetText(editor), "Zeile\nx");
}

// Return on a row chosen by the arrow keys opens it as a double click does, in every kind of list;
// with no row chosen it goes on to the window's default button.
TEST_F(GadgetTest, ReturnOnASelectedRowIsADoubleClick) {
    // The lists are one per kind and share the window with a default button, which must get the
    // Return only while no row is chosen.
    const int standard = gui::ButtonGadget(gui::ANY, 400, 10, 100, 28, "OK", gui::BTN_DEFAULT);
    struct Case {
        const char* name;
        int list;
    };
    const int listIcon = gui::ListIconGadget(gui::ANY, 10, 10, 300, 120, "Name", 150, gui::LI_FULL_ROW_SELECT);
    const int listView = gui::ListViewGadget(gui::ANY, 10, 140, 300, 120);
    const int tree = gui::TreeGadget(gui::ANY, 10, 270, 300, 120);
    const Case cases[] = {{"list icon", listIcon}, {"list view", listView}, {"tree", tree}};
    for (const Case& c : cases) {
        for (const char* row : {"Müller", "Schmidt"}) gui::AddGadgetItem(c.list, -1, row);
        gui::SetActiveGadget(c.list);
        GadgetEvents();
        // Rows are there and the list has the focus, but no row has been chosen, so the one event
        // is the click of the default button.
        PressKeys(WidgetOf(c.list), {kReturnKey});
        std::vector<Event> events = GadgetEvents();
        ASSERT_EQ(events.size(), 1u) << c.name << ": nothing chosen yet";
        EXPECT_EQ(events[0].gadget, standard) << c.name;
        EXPECT_EQ(events[0].type, gui::ET_LEFT_CLICK) << c.name;

        // With two rows, two steps down end on the last one, number 1, "Schmidt".
        PressKeys(WidgetOf(c.list), {{Qt::Key_Down, ""}, {Qt::Key_Down, ""}});
        EXPECT_EQ(gui::GetGadgetState(c.list), 1) << c.name;
        // Takes the events of the arrow keys away, so that Return is checked to cause exactly one,
        // the double click.
        GadgetEvents();
        PressKeys(WidgetOf(c.list), {kReturnKey});
        events = GadgetEvents();
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].gadget, c.list) << c.name;
        EXPECT_EQ(events[0].type, gui::ET_LEFT_DOUBLE_CLICK) << c.name;
        // Opening the row leaves it chosen, so the handler of the double click can read from the
        // state which row is meant.
        EXPECT_EQ(gui::GetGadgetState(c.list), 1) << c.name;
    }
}

// An image the user presses (IMGG_BUTTON) and a link are stops of the Tab order and take Space and
// Return as a click; a plain image is no stop.
TEST_F(GadgetTest, AnImageButtonAndALinkAreReachedByTabAndPressedByKeys) {
    // The plain image is made between the field and the image button, and so would be the first
    // stop of Tab if it took the focus. All three gadgets after the field work without an image:
    // the 0 stands for none.
    const int field = gui::StringGadget(gui::ANY, 10, 10, 200, 24, "");
    const int picture = gui::ImageGadget(gui::ANY, 10, 40, 20, 20, 0);
    const int flag = gui::ImageGadget(gui::ANY, 40, 40, 20, 20, 0, gui::IMGG_BUTTON);
    const int link = gui::HyperLinkGadget(gui::ANY, 70, 40, 150, 20, "www.example.org", gui::RGB(0, 0, 255));
    gui::SetActiveGadget(field);
    GadgetEvents();
    // Each round presses Tab once from wherever the last one left the focus: first from the field
    // to the image button, then on to the link.
    for (int stop : {flag, link}) {
        PressKeys(WidgetOf(field), {kTabKey});
        EXPECT_EQ(gui::GetActiveGadget(), stop);
        for (const KeyStroke& key : {kSpaceKey, kReturnKey}) {
            // Space and Return are sent one at a time and the events taken after each, so each key
            // must give one click of its own and not a double click.
            PressKeys(WidgetOf(stop), {key});
            EXPECT_EQ(TypesOf(GadgetEvents(stop)), (std::vector<int>{gui::ET_LEFT_CLICK})) << stop << " " << key.key;
        }
    }
    EXPECT_TRUE(GadgetEvents(picture).empty());
}

// Input the user gave a gadget that its page hid before the loop took it acts on nothing; what the
// program posted, and input to gadgets still shown, are not affected.
TEST_F(GadgetTest, InputToAGadgetHiddenSinceIsKnownAsSuch) {
    // Hiding the page hides the button on it without touching the button itself, so the test
    // covers a gadget that is out of sight through its parent.
    const int page = gui::ContainerGadget(gui::ANY, 0, 0, 300, 200);
    gui::OpenGadgetList(page);
    const int inPage = gui::ButtonGadget(gui::ANY, 10, 10, 100, 28, "Auf der Seite");
    gui::CloseGadgetList();
    const int outside = gui::ButtonGadget(gui::ANY, 10, 250, 100, 28, "Daneben");
    GadgetEvents();
    // Both clicks are left in the queue and not taken before the page is hidden; that gap between
    // input and handling is the point of the test.
    ClickAt(WidgetOf(inPage), QPoint(50, 14));
    ClickAt(WidgetOf(outside), QPoint(50, 14));
    gui::PostEvent(gui::EVENT_GADGET, window, inPage, gui::ET_LEFT_CLICK);
    gui::HideGadget(page, true);
    std::vector<std::pair<int, bool>> seen;   // gadget, input to a hidden gadget
    // The callback asks about the event just taken: EventType, EventGadget and
    // IsInputToHiddenGadget belong to the current event and must be read before the next is taken.
    TakeEventsThereNow([&](int) {
        if (gui::EventType() == gui::ET_LEFT_CLICK) seen.emplace_back(gui::EventGadget(), gui::IsInputToHiddenGadget());
    });
    // In the order of the queue: the user's click on the page is marked, the one outside is not,
    // and the posted click is not either, although it names the same hidden button.
    const std::vector<std::pair<int, bool>> expected = {{inPage, true}, {outside, false}, {inPage, false}};
    EXPECT_EQ(seen, expected);
}

// The icon takes the size of the image, 20 by 12, and not that of the button, 40 by 30, so the
// picture is not stretched.
TEST_F(GadgetTest, ImageButtonShowsItsImageAndClicks) {
    int img = gui::CreateImage(gui::ANY, 20, 12, 24, gui::RGB(255, 0, 0));
    int b = gui::ButtonImageGadget(gui::ANY, 10, 10, 40, 30, img);
    auto* button = Inner<QAbstractButton>(b);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->iconSize(), QSize(20, 12));
    button->click();
    EXPECT_EQ(TypesOf(GadgetEvents(b)), (std::vector<int>{gui::ET_LEFT_CLICK}));
    gui::FreeImage(img);
}

// With three states the clicks run 0, 1, 2 and back to 0, where 1 is ticked and 2 is partly
// ticked. Qt numbers these two the other way round (1 partly, 2 ticked), so the gadget's state
// cannot be passed to Qt as it is.
TEST_F(GadgetTest, CheckBoxClicksGoThroughItsStates) {
    struct Case {
        unsigned flags;
        std::vector<int64_t> statesAfterClicks;
    } cases[] = {
        {0, {1, 0, 1}},
        {gui::CB_THREE_STATE, {1, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        int cb = gui::CheckBoxGadget(gui::ANY, 10, 10, 200, 24, "Aktiv", c.flags);
        GadgetEvents();
        for (int64_t expected : c.statesAfterClicks) {
            Inner<QCheckBox>(cb)->click();
            EXPECT_EQ(gui::GetGadgetState(cb), expected) << "flags " << c.flags;
        }
        // As many events as clicks: unlike typed changes, clicks that wait in the queue do not
        // merge.
        EXPECT_EQ(GadgetEvents(cb).size(), c.statesAfterClicks.size());
        gui::FreeGadget(cb);
    }

    int cb = gui::CheckBoxGadget(gui::ANY, 10, 10, 200, 24, "Teilweise", gui::CB_THREE_STATE);
    gui::SetGadgetState(cb, 2);
    EXPECT_EQ(gui::GetGadgetState(cb), 2);
    EXPECT_EQ(Inner<QCheckBox>(cb)->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(GadgetEvents(cb).empty()) << "setting the state is no click";
}

// ---------------------------------------------------------------- text, hyperlink, image

TEST_F(GadgetTest, TextIsPlainAlignedAndOpaqueOnlyWithABackColour) {
    // Text given to the gadget is shown as it stands: "<b>" and "&" are neither markup nor the
    // sign of a shortcut and come back unchanged.
    struct Case {
        unsigned flags;
        Qt::Alignment horizontal;
    } cases[] = {{0, Qt::AlignLeft}, {gui::TXT_CENTER, Qt::AlignHCenter}, {gui::TXT_RIGHT, Qt::AlignRight}};
    for (const Case& c : cases) {
        int t = gui::TextGadget(gui::ANY, 10, 10, 200, 40, "<b>A & B</b>", c.flags);
        QLabel* label = Inner<QLabel>(t);
        // A label's alignment also holds the vertical part, which is masked out before the
        // comparison.
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, c.horizontal);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(gui::GetGadgetText(t), "<b>A & B</b>");
        gui::FreeGadget(t);
    }
    int t = gui::TextGadget(gui::ANY, 10, 10, 200, 40, "Name:", gui::TXT_BORDER);
    QLabel* label = Inner<QLabel>(t);
    EXPECT_NE(label->frameShape(), QFrame::NoFrame);
    // Without a colour of its own the label leaves its ground unpainted and shows what lies
    // behind. Setting COLOR_BACK turns the fill on, and NO_COLOR must turn it off again instead of
    // filling with some default.
    EXPECT_FALSE(label->autoFillBackground());
    gui::SetGadgetColor(t, gui::COLOR_BACK, gui::RGB(255, 255, 255));
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(255, 255, 255));
    gui::SetGadgetColor(t, gui::COLOR_BACK, gui::NO_COLOR);
    EXPECT_FALSE(label->autoFillBackground());
}

// The colour given at creation is the one for hovering, read back as ATTR_HYPERLINK_HOVER_COLOR,
// while COLOR_FRONT is the colour at rest. Mixing the two up would show the link in blue the whole
// time.
TEST_F(GadgetTest, HyperLinkTakesItsHoverColourWhileTheMouseIsOverIt) {
    int other = gui::TextGadget(gui::ANY, 300, 10, 100, 20, "daneben");
    int h = gui::HyperLinkGadget(gui::ANY, 10, 10, 150, 20, "www.example.org", gui::RGB(0, 0, 255), gui::HL_UNDERLINE);
    gui::SetGadgetColor(h, gui::COLOR_FRONT, gui::RGB(10, 10, 10));
    QLabel* label = Inner<QLabel>(h);
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(gui::GetGadgetAttribute(h, gui::ATTR_HYPERLINK_HOVER_COLOR), gui::RGB(0, 0, 255));

    // Puts the mouse over another gadget first, so that the link starts from a known state and the
    // next move really enters it.
    MouseAt(WidgetOf(other), QPoint(5, 5), QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(10, 10, 10));
    MouseAt(label, QPoint(20, 10), QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    MouseAt(WidgetOf(other), QPoint(5, 5), QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(10, 10, 10));

    // The moves may have queued events; they are taken so that the click is checked alone.
    GadgetEvents();
    ClickAt(label, QPoint(20, 10));
    EXPECT_EQ(TypesOf(GadgetEvents(h)), (std::vector<int>{gui::ET_LEFT_CLICK}));
}

TEST_F(GadgetTest, ImageGadgetSwitchesImagesAndReportsClicks) {
    // The state of an image gadget is the number of the image it shows, and 0 shows none.
    int red = gui::CreateImage(gui::ANY, 32, 24, 24, gui::RGB(255, 0, 0));
    int blue = gui::CreateImage(gui::ANY, 16, 16, 24, gui::RGB(0, 0, 255));
    int g = gui::ImageGadget(gui::ANY, 10, 10, 0, 0, red);
    EXPECT_EQ(gui::GadgetWidth(g), 32) << "size 0 takes the image's size";
    EXPECT_EQ(gui::GetGadgetState(g), red);
    QLabel* label = Inner<QLabel>(g);
    // Looks at a pixel of what the label draws, since a state that reads back correctly does not
    // prove that the picture has changed.
    EXPECT_EQ(label->pixmap().toImage().pixelColor(1, 1), QColor(255, 0, 0));
    gui::SetGadgetState(g, blue);
    EXPECT_EQ(label->pixmap().toImage().pixelColor(1, 1), QColor(0, 0, 255));
    gui::SetGadgetState(g, 0);
    EXPECT_TRUE(label->pixmap().isNull());
    EXPECT_EQ(gui::GetGadgetState(g), 0);

    GadgetEvents();
    ClickAt(label, QPoint(5, 5));
    MouseAt(label, QPoint(5, 5), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    MouseAt(label, QPoint(5, 5), QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, 10);
    // A quick second click at the same place is a double click.
    MouseAt(label, QPoint(8, 8), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    // This release ends a plain left click, because its press came after the default 700 ms. The
    // next press follows after only 10 ms and so becomes the double click.
    MouseAt(label, QPoint(8, 8), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 10);
    MouseAt(label, QPoint(8, 8), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 10);
    MouseAt(label, QPoint(8, 8), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 10);
    std::vector<int> types = TypesOf(GadgetEvents(g));
    // A fast pair gives one click for the first press and one double click for the second, not a
    // third click: three left presses and one right make four events.
    std::vector<int> expected = {gui::ET_LEFT_CLICK, gui::ET_RIGHT_CLICK, gui::ET_LEFT_CLICK, gui::ET_LEFT_DOUBLE_CLICK};
    EXPECT_EQ(types, expected);
    gui::FreeImage(red);
    gui::FreeImage(blue);
}

// ---------------------------------------------------------------- containers, panel

TEST_F(GadgetTest, ContainerHoldsGadgetsAtItsOwnCoordinates) {
    // Both buttons are made at (10, 20), one while the container's list is open and one after it
    // was closed, so just the open list decides their parent.
    int c = gui::ContainerGadget(gui::ANY, 100, 50, 300, 200, gui::CONT_SINGLE);
    gui::SetGadgetColor(c, gui::COLOR_BACK, gui::RGB(255, 255, 255));
    EXPECT_EQ(gui::GetGadgetColor(c, gui::COLOR_BACK), gui::RGB(255, 255, 255));
    EXPECT_TRUE(WidgetOf(c)->autoFillBackground());

    gui::OpenGadgetList(c);
    int b = gui::ButtonGadget(gui::ANY, 10, 20, 80, 24, "Innen");
    gui::CloseGadgetList();
    int outside = gui::ButtonGadget(gui::ANY, 10, 20, 80, 24, "Außen");

    EXPECT_EQ(WidgetOf(b)->parentWidget(), WidgetOf(c));
    EXPECT_EQ(gui::GadgetX(b), 10);
    // Measured from the window's inner corner: 100 + 10 across and 50 + 20 down. The single border
    // of the container does not shift the gadgets inside.
    EXPECT_EQ(WidgetOf(b)->mapTo(WidgetOf(b)->window(), QPoint(0, 0)), QPoint(110, 70));
    // On the screen: the window's inner corner plus both offsets.
    EXPECT_EQ(gui::GadgetScreenX(b), gui::WindowX(window) + 110);
    EXPECT_EQ(gui::GadgetScreenY(b), gui::WindowY(window) + 70);
    EXPECT_EQ(gui::GadgetWindow(b), window);
    EXPECT_EQ(WidgetOf(outside)->parentWidget(), gui::internal::WindowWidget(window));

    gui::FreeGadget(c);
    EXPECT_FALSE(gui::IsGadget(b)) << "gadgets inside go with their container";
    EXPECT_TRUE(gui::IsGadget(outside));
}

// A window opened while another is being filled (a popup, a picker, a second window of the dialog)
// takes the new gadgets for itself; once the filling goes back to the first window, by UseGadgetList or
// by closing the other one, the container it had open holds the next gadgets and its CloseGadgetList
// closes it.
TEST_F(GadgetTest, AWindowOpenedWhileAListIsOpenLeavesThatListOpen) {
    // The three ways differ in how the filling returns to the first window and in whether the
    // second one used a list itself. In each of them the container opened first must still be open
    // afterwards.
    struct Way {
        const char* name;
        bool closeTheOther;     // else UseGadgetList goes back
        bool otherHasAList;     // the other window opens and closes a list of its own
    };
    const Way ways[] = {{"back by UseGadgetList", false, false},
                        {"the other window closed", true, false},
                        {"the other window filled a container of its own", false, true}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Makes the fixture's window current for each round, so that the container goes there
        // whatever the round before did.
        gui::UseGadgetList(window);
        const int misuseBefore = gui::MisuseCount();
        const int page = gui::ContainerGadget(gui::ANY, 100, 50, 300, 200);
        gui::OpenGadgetList(page);
        const int before = gui::ButtonGadget(gui::ANY, 10, 10, 80, 24, "Davor");

        const int other = gui::OpenWindow(gui::ANY, 40, 40, 200, 100, "Auswahl",
                                          gui::WF_BORDERLESS | gui::WF_INVISIBLE | gui::WF_NO_ACTIVATE, window);
        ASSERT_GT(other, 0);
        // Opening a window makes it the current one for new gadgets even if it is invisible and
        // not activated.
        EXPECT_EQ(gui::CurrentGadgetListWindow(), other);
        const int inOther = gui::ButtonGadget(gui::ANY, 0, 0, 80, 24, "Drüben");
        EXPECT_EQ(WidgetOf(inOther)->parentWidget(), gui::internal::WindowWidget(other));
        if (way.otherHasAList) {
            // The second window opens and closes a list of its own. Its CloseGadgetList must close
            // this holder and not the page the first window still has open.
            const int holder = gui::ContainerGadget(gui::ANY, 0, 30, 100, 50);
            gui::OpenGadgetList(holder);
            EXPECT_EQ(WidgetOf(gui::TextGadget(gui::ANY, 0, 0, 50, 20, "x"))->parentWidget(), WidgetOf(holder));
            gui::CloseGadgetList();
        }
        if (way.closeTheOther) gui::CloseWindow(other);
        else gui::UseGadgetList(window);

        EXPECT_EQ(gui::CurrentGadgetListWindow(), window);
        // No new OpenGadgetList comes before this button: it lands on the page because the
        // window's list was only set aside and not closed.
        const int after = gui::ButtonGadget(gui::ANY, 10, 40, 80, 24, "Danach");
        // Closes the page's list. That it was still open is shown by the count of misuses staying
        // the same, and that it is now closed by the next button going into the window itself.
        gui::CloseGadgetList();
        const int outside = gui::ButtonGadget(gui::ANY, 10, 300, 80, 24, "Außen");
        EXPECT_EQ(gui::MisuseCount(), misuseBefore) << gui::LastMisuse();
        EXPECT_EQ(WidgetOf(before)->parentWidget(), WidgetOf(page));
        EXPECT_EQ(WidgetOf(after)->parentWidget(), WidgetOf(page));
        EXPECT_EQ(WidgetOf(outside)->parentWidget(), gui::internal::WindowWidget(window));
        // Still open in the rounds that went back by UseGadgetList; the round that closed it has
        // no window left to close.
        if (gui::IsWindow(other)) gui::CloseWindow(other);
        gui::FreeGadget(page);
        gui::FreeGadget(outside);
    }
}

// A list is closed by the window it was opened in: a window with no list of its own open closes none,
// and the other window's list stays open.
TEST_F(GadgetTest, CloseGadgetListClosesOnlyAListOfTheCurrentWindow) {
    // The page's list is open in the first window while the second, just opened, is current and
    // has none.
    const int page = gui::ContainerGadget(gui::ANY, 100, 50, 300, 200);
    gui::OpenGadgetList(page);
    const int other = gui::OpenWindow(gui::ANY, 40, 40, 200, 100, "Auswahl", gui::WF_BORDERLESS | gui::WF_INVISIBLE,
                                      window);
    const int misuseBefore = gui::MisuseCount();
    // Counted as a misuse and without effect: the list of the first window must not be closed from
    // here, or its later gadgets would end up beside the page.
    gui::CloseGadgetList();
    EXPECT_EQ(gui::MisuseCount(), misuseBefore + 1);
    EXPECT_EQ(gui::LastMisuse(), "CloseGadgetList: no gadget list is open");
    gui::CloseWindow(other);
    const int inPage = gui::ButtonGadget(gui::ANY, 10, 10, 80, 24, "Innen");
    EXPECT_EQ(WidgetOf(inPage)->parentWidget(), WidgetOf(page));
    // Back in the first window the same call is in order and closes the page, so the count does
    // not rise again.
    gui::CloseGadgetList();
    EXPECT_EQ(gui::MisuseCount(), misuseBefore + 1);
}

// Tabs are numbered from 0, and a tab inserted before others moves them up: "Kontakt" put in at 1
// makes "Adresse" number 2. Without tabs the state is -1.
TEST_F(GadgetTest, PanelTabsHoldGadgetsAndReportTheUsersSwitch) {
    int p = gui::PanelGadget(gui::ANY, 10, 10, 400, 300);
    EXPECT_EQ(gui::GetGadgetState(p), -1);
    EXPECT_EQ(gui::AddGadgetItem(p, -1, "Allgemein"), 0);
    EXPECT_EQ(gui::AddGadgetItem(p, -1, "Adresse"), 1);
    EXPECT_EQ(gui::AddGadgetItem(p, 1, "Kontakt"), 1);
    EXPECT_EQ(gui::CountGadgetItems(p), 3);
    EXPECT_EQ(gui::GetGadgetItemText(p, 2), "Adresse");
    gui::SetGadgetItemText(p, 2, "Anschrift");
    EXPECT_EQ(gui::GetGadgetItemText(p, 2), "Anschrift");

    auto* tabs = Inner<QTabWidget>(p);
    // Opens the list of a given tab, which need not be the one shown: tab 0 is still in front
    // while the field goes onto tab 2.
    gui::OpenGadgetList(p, 2);
    int street = gui::StringGadget(gui::ANY, 5, 5, 200, 24, "Hauptstraße 1");
    gui::CloseGadgetList();
    EXPECT_EQ(WidgetOf(street)->parentWidget(), tabs->widget(2));

    EXPECT_EQ(gui::GetGadgetState(p), 0);
    gui::SetGadgetState(p, 2);
    EXPECT_EQ(gui::GetGadgetState(p), 2);
    EXPECT_TRUE(WidgetOf(street)->isVisible());
    EXPECT_TRUE(GadgetEvents(p).empty()) << "setting the tab is no user switch";

    QTabBar* bar = tabs->tabBar();
    // Goes through the tab bar as a user would, since only a switch made that way is reported with
    // ET_CHANGE.
    ClickAt(bar, bar->tabRect(1).center());
    EXPECT_EQ(gui::GetGadgetState(p), 1);
    EXPECT_EQ(TypesOf(GadgetEvents(p)), (std::vector<int>{gui::ET_CHANGE}));
    EXPECT_FALSE(WidgetOf(street)->isVisible());

    // Removing a tab takes the gadgets on it along, so their numbers must not be used afterwards.
    gui::RemoveGadgetItem(p, 2);
    EXPECT_EQ(gui::CountGadgetItems(p), 2);
    EXPECT_FALSE(gui::IsGadget(street)) << "the gadgets of a removed tab are freed";
}

// The list is opened while the panel has no tab yet. Each AddGadgetItem then turns it to the new
// tab, so a program can add a tab, fill it, and add the next without opening the list again.
TEST_F(GadgetTest, PanelListFollowsTheNewestTabWhenOpenedWithoutOne) {
    int p = gui::PanelGadget(gui::ANY, 10, 10, 400, 300);
    gui::OpenGadgetList(p);
    gui::AddGadgetItem(p, -1, "Eins");
    int a = gui::TextGadget(gui::ANY, 5, 5, 100, 20, "a");
    gui::AddGadgetItem(p, -1, "Zwei");
    int b = gui::TextGadget(gui::ANY, 5, 5, 100, 20, "b");
    gui::CloseGadgetList();
    auto* tabs = Inner<QTabWidget>(p);
    EXPECT_EQ(WidgetOf(a)->parentWidget(), tabs->widget(0));
    EXPECT_EQ(WidgetOf(b)->parentWidget(), tabs->widget(1));
}

// ---------------------------------------------------------------- splitter

class SplitterTest : public GadgetTest {
protected:
    // Makes two gadgets and the splitter that holds them. Their own size of 10 by 10 does not
    // matter, since the splitter sizes them. A second call in one test overwrites the numbers, and
    // the older splitter stays in the window unless it was freed before.
    void MakeSplitter(unsigned flags) {
        first = gui::ContainerGadget(gui::ANY, 0, 0, 10, 10, gui::CONT_FLAT);
        second = gui::EditorGadget(gui::ANY, 0, 0, 10, 10);
        splitter = gui::SplitterGadget(gui::ANY, 10, 10, 400, 200, first, second, flags);
        ASSERT_GT(splitter, 0);
        // The width of the bar comes from the desktop's style, so the tests calculate with it
        // instead of a fixed number.
        handle = Inner<QSplitter>(splitter)->handleWidth();
    }
    // The numbers of the two gadgets and their splitter, and the bar's width in pixels; they are
    // valid after MakeSplitter.
    int first = 0, second = 0, splitter = 0, handle = 0;
};

// The state is the size of the first gadget, and the second gets what is left after the bar. With
// a bar of 6 pixels, for example, the width of 400 starts at (400 - 6) / 2 = 197, and a state of
// 150 leaves 244 for the second.
TEST_F(SplitterTest, BarPositionSizesTheTwoGadgets) {
    MakeSplitter(gui::SPLIT_VERTICAL);
    EXPECT_EQ(gui::GetGadgetState(splitter), (400 - handle) / 2) << "the bar starts in the middle";
    gui::SetGadgetState(splitter, 150);
    EXPECT_EQ(gui::GetGadgetState(splitter), 150);
    EXPECT_EQ(gui::GadgetWidth(first), 150);
    EXPECT_EQ(gui::GadgetWidth(second), 400 - 150 - handle);
    EXPECT_EQ(gui::GadgetHeight(first), 200);
    EXPECT_EQ(gui::GadgetHeight(second), 200);
    EXPECT_TRUE(GadgetEvents(splitter).empty()) << "setting the bar is no user move";

    // Without SPLIT_VERTICAL the state counts the height instead: 60 for the first, the rest of
    // the 200 for the second, and both take the full width of 400.
    MakeSplitter(0);   // one above the other
    gui::SetGadgetState(splitter, 60);
    EXPECT_EQ(gui::GadgetHeight(first), 60);
    EXPECT_EQ(gui::GadgetHeight(second), 200 - 60 - handle);
    EXPECT_EQ(gui::GadgetWidth(second), 400);

    // A hidden splitter gets no resize event from Qt; its gadgets must follow all the same.
    gui::HideGadget(splitter, true);
    // IGNORE keeps the position as it is. Only the sum of the heights is checked, as no side is
    // fixed here and how the extra 60 pixels are shared is left open.
    gui::ResizeGadget(splitter, gui::IGNORE, gui::IGNORE, 300, 260);
    EXPECT_EQ(gui::GadgetWidth(first), 300);
    EXPECT_EQ(gui::GadgetHeight(first) + gui::GadgetHeight(second) + handle, 260);
}

// The splitter grows from 400 to 600 with the first gadget at 100. With the first fixed, the
// second takes the 200 more; with the second fixed, the first goes from 100 to 300.
TEST_F(SplitterTest, ResizingGrowsTheGadgetThatIsNotFixed) {
    struct Case {
        unsigned flags;
        int firstAfter, secondAfter;
    };
    for (Case c : {Case{gui::SPLIT_FIRST_FIXED, 100, 0}, Case{gui::SPLIT_SECOND_FIXED, 0, 0}}) {
        MakeSplitter(gui::SPLIT_VERTICAL | c.flags);
        gui::SetGadgetState(splitter, 100);
        // Read before the resize, as it depends on the bar's width: 400 less 100 less the bar.
        int secondBefore = gui::GadgetWidth(second);
        gui::ResizeGadget(splitter, gui::IGNORE, gui::IGNORE, 600, 300);
        if (c.flags & gui::SPLIT_FIRST_FIXED) {
            EXPECT_EQ(gui::GadgetWidth(first), 100);
            EXPECT_EQ(gui::GadgetWidth(second), 600 - 100 - handle);
        } else {
            EXPECT_EQ(gui::GadgetWidth(second), secondBefore);
            EXPECT_EQ(gui::GadgetWidth(first), 600 - secondBefore - handle);
        }
        EXPECT_EQ(gui::GadgetHeight(first), 300);
        EXPECT_EQ(gui::GadgetHeight(second), 300);
        // Only the splitter goes; its two gadgets stay in the window until that is closed, while
        // the next round makes new ones.
        gui::FreeGadget(splitter);
    }
}

// A position outside the minimums is moved to the nearest one allowed: 10 becomes 80, and 390
// becomes 400 - 120 less the bar, which keeps 120 for the second gadget.
TEST_F(SplitterTest, MinimumsStopTheBar) {
    MakeSplitter(gui::SPLIT_VERTICAL);
    gui::SetGadgetAttribute(splitter, gui::ATTR_SPLITTER_FIRST_MIN, 80);
    gui::SetGadgetAttribute(splitter, gui::ATTR_SPLITTER_SECOND_MIN, 120);
    EXPECT_EQ(gui::GetGadgetAttribute(splitter, gui::ATTR_SPLITTER_FIRST_MIN), 80);
    gui::SetGadgetState(splitter, 10);
    EXPECT_EQ(gui::GetGadgetState(splitter), 80);
    gui::SetGadgetState(splitter, 390);
    EXPECT_EQ(gui::GetGadgetState(splitter), 400 - 120 - handle);
}

// Dragging the bar 60 pixels to the left takes the position from 200 to 140. In contrast to
// SetGadgetState this is the user's move and is reported.
TEST_F(SplitterTest, DraggingTheBarReportsAChange) {
    MakeSplitter(gui::SPLIT_VERTICAL | gui::SPLIT_SEPARATOR);
    gui::SetGadgetState(splitter, 200);
    GadgetEvents();
    QSplitter* split = Inner<QSplitter>(splitter);
    // Positions in the splitter's coordinates: the bar itself moves under the mouse.
    QPoint grip = split->handle(1)->geometry().center();
    // The mouse comes to the bar without a button first, as a real one does, before it is pressed
    // there.
    MouseAt(split, grip, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    MouseAt(split, grip, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    MouseAt(split, grip - QPoint(60, 0), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 10);
    MouseAt(split, grip - QPoint(60, 0), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 10);
    EXPECT_EQ(gui::GetGadgetState(splitter), 140);
    EXPECT_EQ(gui::GadgetWidth(first), 140);
    std::vector<int> types = TypesOf(GadgetEvents(splitter));
    // The number of changes during a drag is left open; what counts is that there is at least one
    // and that the first is an ET_CHANGE.
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), gui::ET_CHANGE);
}

// A splitter borrows its gadgets and does not own them. That is the opposite of a container, whose
// gadgets are freed with it.
TEST_F(SplitterTest, FreeingTheSplitterLeavesItsGadgetsInTheWindow) {
    MakeSplitter(gui::SPLIT_VERTICAL);
    gui::SetGadgetState(splitter, 100);
    gui::SetGadgetText(second, "bleibt");
    gui::FreeGadget(splitter);
    ASSERT_TRUE(gui::IsGadget(first));
    ASSERT_TRUE(gui::IsGadget(second));
    EXPECT_EQ(gui::GetGadgetText(second), "bleibt");
    EXPECT_EQ(WidgetOf(second)->parentWidget(), gui::internal::WindowWidget(window));
    // The first gadget keeps the place and size it had on the screen: x 10 is the splitter's own
    // position, now counted in the window, and 100 is the bar position set before.
    EXPECT_EQ(gui::GadgetX(first), 10);
    EXPECT_EQ(gui::GadgetWidth(first), 100);
    EXPECT_FALSE(gui::IsGadgetHidden(second));
    GadgetEvents();
    // Both can still be freed one by one afterwards; the events are taken around it to show that
    // the splitter left nothing behind that still needs them.
    gui::FreeGadget(first);
    gui::FreeGadget(second);
    GadgetEvents();
    EXPECT_FALSE(gui::IsGadget(second));
}

// ---------------------------------------------------------------- scroll bar, scroll area

TEST_F(GadgetTest, ScrollBarReachesMaximumMinusPagePlusOne) {
    // The highest state is the maximum less a page plus one: 100 - 10 + 1 = 91, where the last
    // page shows 91 to 100. A larger value such as 500 is brought back to it.
    int sb = gui::ScrollBarGadget(gui::ANY, 10, 10, 20, 200, 0, 100, 10, gui::SB_VERTICAL);
    auto* bar = Inner<QScrollBar>(sb);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(bar->pageStep(), 10);
    gui::SetGadgetState(sb, 500);
    EXPECT_EQ(gui::GetGadgetState(sb), 91);
    gui::SetGadgetState(sb, 40);
    EXPECT_EQ(gui::GetGadgetState(sb), 40);
    EXPECT_TRUE(GadgetEvents(sb).empty()) << "setting the state is no user scroll";

    // A step of one page, taken the way a click beside the slider does: 40 + 10 = 50, and reported
    // as the user's.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(gui::GetGadgetState(sb), 50);
    EXPECT_EQ(TypesOf(GadgetEvents(sb)), (std::vector<int>{gui::ET_CHANGE}));

    // A larger page lowers Qt's maximum to 100 - 50 + 1 = 51, while ATTR_SCROLL_MAX still gives
    // the 100 the program set. The two must not be taken for each other.
    gui::SetGadgetAttribute(sb, gui::ATTR_SCROLL_PAGE, 50);
    EXPECT_EQ(gui::GetGadgetAttribute(sb, gui::ATTR_SCROLL_PAGE), 50);
    EXPECT_EQ(gui::GetGadgetAttribute(sb, gui::ATTR_SCROLL_MAX), 100);
    EXPECT_EQ(bar->maximum(), 51);
    // Here 20 - 50 + 1 is below zero, so the range shrinks to its start and the state falls from
    // 50 to 0. The move comes from the program's setting and is not reported.
    gui::SetGadgetAttribute(sb, gui::ATTR_SCROLL_MAX, 20);   // smaller than a page: nothing to scroll
    EXPECT_EQ(gui::GetGadgetState(sb), 0);
    EXPECT_TRUE(GadgetEvents(sb).empty());
}

// The gadgets sit on an inner area of 800 by 600, larger than the 200 by 150 that show, and so may
// lie out of sight as the button at (700, 500) does.
TEST_F(GadgetTest, ScrollAreaHoldsGadgetsOnItsInnerArea) {
    int sa = gui::ScrollAreaGadget(gui::ANY, 10, 10, 200, 150, 800, 600, 10, gui::SA_BORDERLESS);
    gui::OpenGadgetList(sa);
    int b = gui::ButtonGadget(gui::ANY, 700, 500, 80, 24, "Fern");
    gui::CloseGadgetList();
    auto* area = Inner<QScrollArea>(sa);
    EXPECT_EQ(WidgetOf(b)->parentWidget(), area->widget());
    EXPECT_EQ(gui::GetGadgetAttribute(sa, gui::ATTR_SCROLL_AREA_INNER_WIDTH), 800);
    EXPECT_EQ(gui::GetGadgetAttribute(sa, gui::ATTR_SCROLL_AREA_INNER_HEIGHT), 600);

    gui::SetGadgetAttribute(sa, gui::ATTR_SCROLL_AREA_X, 300);
    gui::SetGadgetAttribute(sa, gui::ATTR_SCROLL_AREA_Y, 120);
    EXPECT_EQ(gui::GetGadgetAttribute(sa, gui::ATTR_SCROLL_AREA_X), 300);
    EXPECT_EQ(gui::GetGadgetAttribute(sa, gui::ATTR_SCROLL_AREA_Y), 120);
    // Scrolling moves the inner area the other way: an offset of (300, 120) puts it at (-300,
    // -120).
    EXPECT_EQ(area->widget()->pos(), QPoint(-300, -120));

    // An inner height of 100 fits into the 150 shown, so nothing is left to scroll and the
    // vertical offset falls from 120 to 0, without an event.
    gui::SetGadgetAttribute(sa, gui::ATTR_SCROLL_AREA_INNER_HEIGHT, 100);
    EXPECT_EQ(gui::GetGadgetAttribute(sa, gui::ATTR_SCROLL_AREA_INNER_HEIGHT), 100);
    EXPECT_EQ(gui::GetGadgetAttribute(sa, gui::ATTR_SCROLL_AREA_Y), 0);
    EXPECT_TRUE(GadgetEvents(sa).empty());
    area->verticalScrollBar()->setValue(0);
    // One step to the right is the 10 given at creation: 300 becomes 310. As a user's scroll it is
    // reported.
    area->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(gui::GetGadgetAttribute(sa, gui::ATTR_SCROLL_AREA_X), 310);
    EXPECT_EQ(TypesOf(GadgetEvents(sa)), (std::vector<int>{gui::ET_CHANGE}));
}

// ---------------------------------------------------------------- date, spin

TEST_F(GadgetTest, DateShowsItsMaskAndKeepsItsState) {
    // The date has a time of day down to the second. The masks show only some of its parts, but
    // the state gives it back whole, so a field without a time does not cut it off.
    const int64_t date = clk::MakeDate(2024, 2, 29, 13, 5, 9);
    struct Case {
        const char* mask;
        const char* shown;
    } cases[] = {
        {"%dd.%mm.%yyyy", "29.02.2024"},
        {"%yyyy-%mm-%dd %hh:%ii:%ss", "2024-02-29 13:05:09"},
        {"%dd/%mm/%yy", "29/02/24"},
        {"Tag %dd, %hh Uhr", "Tag 29, 13 Uhr"},
    };
    for (const Case& c : cases) {
        // Text in a mask that is no placeholder, such as "Tag " or " Uhr", is shown as it stands,
        // and %yy gives the year in two digits.
        int d = gui::DateGadget(gui::ANY, 10, 10, 200, 24, c.mask, date);
        EXPECT_EQ(gui::GetGadgetText(d), c.shown) << c.mask;
        EXPECT_EQ(gui::GetGadgetState(d), date) << c.mask;
        gui::FreeGadget(d);
    }
    int d = gui::DateGadget(gui::ANY, 10, 10, 200, 24, "%dd.%mm.%yyyy", date);
    const int64_t before1970 = clk::MakeDate(1950, 7, 1);
    gui::SetGadgetState(d, before1970);
    EXPECT_EQ(gui::GetGadgetState(d), before1970);
    EXPECT_EQ(gui::GetGadgetText(d), "01.07.1950");
    // The text is read by the gadget's own mask, day first, and sets the date as SetGadgetState
    // would, again without an event.
    gui::SetGadgetText(d, "24.12.2025");
    EXPECT_EQ(gui::GetGadgetState(d), clk::MakeDate(2025, 12, 24));
    EXPECT_TRUE(GadgetEvents(d).empty()) << "setting the date is no user change";
}

TEST_F(GadgetTest, DateStartsTodayAndReportsTheUsersChange) {
    // The clock is set by hand because a gadget created with date 0 takes the present moment,
    // which could not be compared otherwise.
    const int64_t today = clk::MakeDate(2031, 5, 17, 9, 30, 0);
    clk::SetManual(0, today);
    int d = gui::DateGadget(gui::ANY, 10, 10, 200, 24, "%dd.%mm.%yyyy", 0, gui::DATE_UPDOWN);
    EXPECT_EQ(gui::GetGadgetState(d), today);
    auto* box = Inner<QAbstractSpinBox>(d);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // With DATE_UPDOWN the field has arrows and no button for a calendar; without the flag,
    // further down, it is the other way round.
    EXPECT_EQ(Inner<QToolButton>(d), nullptr);
    gui::SetActiveGadget(d);
    GadgetEvents();
    // Up steps the part under the cursor: the day, then the month (the 31st becomes the 30th).
    Inner<QLineEdit>(d)->setCursorPosition(0);
    PressKey(WidgetOf(d), Qt::Key_Up);
    EXPECT_EQ(gui::GetGadgetText(d), "18.05.2031");
    // The step changes the day alone and keeps 9:30 of the starting time.
    EXPECT_EQ(gui::GetGadgetState(d), clk::MakeDate(2031, 5, 18, 9, 30, 0));
    EXPECT_EQ(TypesOf(GadgetEvents(d)), (std::vector<int>{gui::ET_CHANGE}));
    gui::SetGadgetState(d, clk::MakeDate(2031, 5, 31));
    // Position 4 is the second digit of the month in "31.05.2031". June has no 31st, so the day is
    // brought down to 30 and the date does not run over into July.
    Inner<QLineEdit>(d)->setCursorPosition(4);
    PressKey(WidgetOf(d), Qt::Key_Up);
    EXPECT_EQ(gui::GetGadgetText(d), "30.06.2031");

    // Without the up-down flag the calendar drops down from its button; a day chosen there keeps the
    // time of day.
    int popup = gui::DateGadget(gui::ANY, 10, 40, 200, 24, "%dd.%mm.%yyyy", 0);
    EXPECT_EQ(Inner<QAbstractSpinBox>(popup)->buttonSymbols(), QAbstractSpinBox::NoButtons);
    ASSERT_NE(Inner<QToolButton>(popup), nullptr);
    // The calendar is searched for below the button, where it hangs with its menu; it exists
    // before the menu is opened for the first time.
    auto* calendar = Inner<QToolButton>(popup)->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    // Its calendar speaks German whatever locale the desktop has.
    EXPECT_EQ(calendar->locale().monthName(3).toStdString(), "März");
    GadgetEvents();
    // Emits the calendar's own signal in place of a mouse click on the day, whose position in the
    // month view depends on the style.
    emit calendar->clicked(QDate(2031, 6, 2));
    EXPECT_EQ(gui::GetGadgetState(popup), clk::MakeDate(2031, 6, 2, 9, 30, 0));
    EXPECT_EQ(TypesOf(GadgetEvents(popup)), (std::vector<int>{gui::ET_CHANGE}));
}

// The calendar drops down by Alt+Down, Alt+Up or F4, which never step the date, and from its button,
// which Tab reaches and Space presses. It opens with the keyboard in its month view: the arrows move
// by day and week, Page Down by month, Return takes the day; Escape closes the calendar alone.
TEST_F(GadgetTest, DateCalendarOpensByKeysAndItsMonthViewTakesThem) {
    const int64_t start = clk::MakeDate(2031, 5, 17, 9, 30, 0);
    // Fixes the present moment, which the gadget takes for its date 0, so that the steps through
    // the month start from a known day.
    clk::SetManual(0, start);
    const int d = gui::DateGadget(gui::ANY, 10, 10, 200, 24, "%dd.%mm.%yyyy", 0);
    const int after = gui::StringGadget(gui::ANY, 10, 50, 200, 24, "");
    auto* button = Inner<QToolButton>(d);
    ASSERT_NE(button, nullptr);
    auto* menu = button->findChild<QMenu*>();
    auto* calendar = button->findChild<QCalendarWidget*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(calendar, nullptr);
    QWidget* anyInWindow = WidgetOf(d);
    // Sends one key with its modifiers and text. The text matters for Return, Tab and Space, which
    // arrive with one when really typed.
    auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString()) {
        PressKeys(anyInWindow, {{key, text, modifiers}});
    };
    // The window's own focus widget, which its keys reach (the headless platform leaves the window
    // inactive after a popup).
    QWidget* top = gui::internal::WindowWidget(window);
    // True if the window's focus widget is the gadget's own widget or lies inside it, as with the
    // line edit inside a date gadget.
    auto focusIn = [top](int gadget) {
        QWidget* focus = top->focusWidget();
        return focus && (WidgetOf(gadget) == focus || WidgetOf(gadget)->isAncestorOf(focus));
    };

    struct Opener {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Opener& o : {Opener{"Alt+Down", Qt::Key_Down, Qt::AltModifier},
                            Opener{"Alt+Up", Qt::Key_Up, Qt::AltModifier}, Opener{"F4", Qt::Key_F4, Qt::NoModifier}}) {
        SCOPED_TRACE(o.name);
        gui::SetActiveGadget(d);
        // The cursor stands on the day, where Up or Down without Alt would step it. The unchanged
        // state below shows that the opening key did not also do that.
        Inner<QLineEdit>(d)->setCursorPosition(0);
        GadgetEvents();
        press(o.key, o.modifiers);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(gui::GetGadgetState(d), start);
        press(Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible());
        // Escape must be used up by the calendar; were it to go on to the window, it could close a
        // whole dialog.
        EXPECT_TRUE(gui::IsWindow(window));
        EXPECT_TRUE(focusIn(d));
        EXPECT_EQ(gui::GetGadgetState(d), start);
        // Opening and leaving the calendar without a choice counts as no change, so the program
        // gets no event.
        EXPECT_TRUE(GadgetEvents(d).empty());
    }

    // Saturday 17 May 2031: Right is Sunday the 18th, Down a week on, Page Down the month after.
    press(Qt::Key_F4);
    ASSERT_TRUE(menu->isVisible());
    // The keyboard is the month view's: under a window system the keys go to the focus widget.
    EXPECT_TRUE(calendar->isAncestorOf(QApplication::focusWidget()));
    // Counted through: the 17th, then the 18th, then the 25th of May, then the 25th of June. The
    // calendar's own selection moves at once, while the gadget keeps its date until Return.
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    press(Qt::Key_PageDown);
    EXPECT_EQ(calendar->selectedDate(), QDate(2031, 6, 25));
    EXPECT_EQ(gui::GetGadgetState(d), start);
    press(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(menu->isVisible());
    // The chosen day joins the old time of day, 9:30, just as with a day chosen by the mouse.
    EXPECT_EQ(gui::GetGadgetState(d), clk::MakeDate(2031, 6, 25, 9, 30, 0));
    EXPECT_EQ(TypesOf(GadgetEvents(d)), (std::vector<int>{gui::ET_CHANGE}));

    // The button is the Tab stop after the field: Space opens the calendar, Tab goes on.
    press(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(top->focusWidget(), button);
    press(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(menu->isVisible());
    press(Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    // The focus comes back to the button that opened the calendar, so the next Tab goes on from
    // there to the string gadget.
    EXPECT_EQ(top->focusWidget(), button);
    press(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_TRUE(focusIn(after));
}

// A date is typed whole, wherever the cursor stands and whatever month was shown; a text that is no
// date is refused visibly: the field keeps it, the date stays, and the refusal can be asked for.
TEST_F(GadgetTest, DateTakesADateTypedWholeAndRefusesOneThatIsNone) {
    // February is the month shown at first because it has no 30th: "30.03.2026" would fail if the
    // day were checked against the old month while the text is still being typed.
    const int64_t february = clk::MakeDate(2026, 2, 10);
    // Without separators the digits are divided by the mask, so "30032026" is read as 30, 03 and
    // 2026. Refused are days that do not exist, such as the 29th of February in 2025, no leap
    // year, and unfinished texts such as "3".
    struct Case {
        const char* mask;
        const char* typed;
        int64_t expected;   // -1: refused
        bool clickFirst;    // the cursor put into the day part by a click
    };
    const Case cases[] = {
        {"%dd.%mm.%yyyy", "30.03.2026", clk::MakeDate(2026, 3, 30), false},
        {"%dd.%mm.%yyyy", "30032026", clk::MakeDate(2026, 3, 30), true},
        {"%dd.%mm.%yyyy", "1.3.2026", clk::MakeDate(2026, 3, 1), false},
        {"%dd.%mm.%yyyy %hh:%ii", "31.12.2026 14:05", clk::MakeDate(2026, 12, 31, 14, 5), false},
        {"%dd.%mm.%yyyy %hh:%ii", "311220261405", clk::MakeDate(2026, 12, 31, 14, 5), false},
        {"%dd.%mm.%yyyy", "31.02.2026", -1, false},
        {"%dd.%mm.%yyyy", "29022025", -1, true},
        {"%dd.%mm.%yyyy", "3", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        int d = gui::DateGadget(gui::ANY, 10, 10, 200, 24, c.mask, february);
        QLineEdit* edit = Inner<QLineEdit>(d);
        ASSERT_NE(edit, nullptr);
        gui::SetActiveGadget(d);
        // An eighth of the width from the left lies in the day part, so the typing starts with the
        // cursor set by the mouse and not by the focus.
        if (c.clickFirst) ClickAt(edit, QPoint(edit->width() / 8, edit->height() / 2));
        GadgetEvents();
        Type(WidgetOf(d), QString::fromUtf8(c.typed));
        // Return ends the typing; that is when the text is read and either taken or refused.
        PressKey(WidgetOf(d), Qt::Key_Return);
        const bool refused = c.expected < 0;
        EXPECT_EQ(gui::GetGadgetState(d), refused ? february : c.expected);
        // GetGadgetText gives the date the gadget holds, even while the field still shows the
        // refused text. A program that only reads the text does not notice a refusal and must ask
        // RefusedDateText.
        EXPECT_EQ(gui::GetGadgetText(d), clk::FormatDate(c.mask, refused ? february : c.expected));
        EXPECT_EQ(edit->text().toStdString(), refused ? c.typed : gui::GetGadgetText(d))
            << "the field shows the date it holds, or the text it refused";
        EXPECT_EQ(gui::RefusedDateText(d), refused ? std::optional<std::string>(c.typed) : std::nullopt);
        // A whole date typed in one go is one change, not one for each key, and a refused one is
        // none, since the date has stayed the same.
        EXPECT_EQ(GadgetEvents(d).size(), refused ? 0u : 1u);
        EXPECT_EQ(edit->toolTip().startsWith(QStringLiteral("Kein gültiges Datum: ") + QString::fromUtf8(c.typed)), refused)
            << edit->toolTip().toStdString();
        // The field's ground turns to this colour for a refused text and to no such colour for a
        // taken one, so the user sees it without opening the tooltip.
        EXPECT_EQ(edit->palette().color(QPalette::Base) == QColor(255, 200, 200), refused);
        gui::FreeGadget(d);
    }
}

// A save asks the field before it reads the date: a refused text is named in a message and the focus
// goes to the field; a date set by the program ends the refusal; an unticked field has nothing to refuse.
TEST_F(GadgetTest, ARefusedDateIsReportedToTheSaveThatReadsIt) {
    const int64_t date = clk::MakeDate(2024, 3, 1);
    int d = gui::DateGadget(gui::ANY, 10, 10, 200, 24, "%dd.%mm.%yyyy", date, gui::DATE_CHECKBOX);
    int other = gui::StringGadget(gui::ANY, 10, 40, 200, 24, "");
    // Nothing has been typed yet, so the save may go on: false means there is nothing to refuse,
    // and no message appears.
    EXPECT_FALSE(gui::RefuseTypedDate(d, "Beginn"));
    gui::SetActiveGadget(d);
    Type(WidgetOf(d), "30.02.2024");
    gui::SetActiveGadget(other);   // editing ends
    EXPECT_EQ(Inner<QLineEdit>(d)->text().toStdString(), "30.02.2024");
    {
        ScriptedResponder responder;
        // The message quotes the text as typed and spells out the order of the mask, TT.MM.JJJJ,
        // for the user. The carriage return is its line break.
        responder.ExpectMessage("Ungültiges Datum",
                                "Im Feld \"Beginn\" steht kein gültiges Datum: 30.02.2024\rBitte als TT.MM.JJJJ eingeben.",
                                gui::ID_OK, gui::MB_OK | gui::MB_ICONWARNING);
        EXPECT_TRUE(gui::RefuseTypedDate(d, "Beginn"));
    }
    EXPECT_EQ(gui::GetActiveGadget(), d);
    EXPECT_EQ(gui::GetGadgetState(d), date);
    // Emptied: no date at all.
    Inner<QLineEdit>(d)->clear();
    // An emptied field is refused as well, with an empty text, which is different from nullopt for
    // nothing refused. The message then says that the date is missing and quotes nothing.
    EXPECT_EQ(gui::RefusedDateText(d), std::optional<std::string>(""));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Ungültiges Datum", "Im Feld \"Beginn\" fehlt das Datum.", gui::ID_OK);
        EXPECT_TRUE(gui::RefuseTypedDate(d, "Beginn"));
    }
    gui::SetGadgetState(d, 0);   // unticked
    // The text is no date, but an unticked field stands for no date at all, so what it shows is
    // not judged.
    Inner<QLineEdit>(d)->setText(QStringLiteral("99"));
    EXPECT_EQ(gui::RefusedDateText(d), std::nullopt);
    // Setting a date ticks the field again, writes the date over the "99" and takes the refusal
    // colour away.
    gui::SetGadgetState(d, date);
    EXPECT_EQ(gui::RefusedDateText(d), std::nullopt);
    EXPECT_EQ(Inner<QLineEdit>(d)->text().toStdString(), "01.03.2024");
    EXPECT_EQ(Inner<QLineEdit>(d)->palette().color(QPalette::Base) == QColor(255, 200, 200), false);
}

// Unticked, the gadget answers with state 0 and an empty text but remembers its date: ticking the
// box again brings 1 March 2024 back and counts as the user's change.
TEST_F(GadgetTest, DateWithCheckBoxHasNoDateWhileUnchecked) {
    const int64_t date = clk::MakeDate(2024, 3, 1);
    int d = gui::DateGadget(gui::ANY, 10, 10, 200, 24, "%dd.%mm.%yyyy", date, gui::DATE_CHECKBOX);
    EXPECT_EQ(gui::GetGadgetState(d), date);
    gui::SetGadgetState(d, 0);
    EXPECT_EQ(gui::GetGadgetState(d), 0);
    EXPECT_EQ(gui::GetGadgetText(d), "");
    GadgetEvents();
    Inner<QCheckBox>(d)->click();
    EXPECT_EQ(gui::GetGadgetState(d), date);
    EXPECT_EQ(TypesOf(GadgetEvents(d)), (std::vector<int>{gui::ET_CHANGE}));
}

// Three presses of Up from 1 in a range up to 3 give 2, 3 and 3 again. The last changes nothing
// and is not reported, so there are two events. Their data tells the direction, 1 for up and -1
// for down.
TEST_F(GadgetTest, NumericSpinStepsWithinItsRange) {
    int sp = gui::SpinGadget(gui::ANY, 10, 10, 80, 24, 1, 3, gui::SPIN_NUMERIC);
    EXPECT_EQ(gui::GetGadgetState(sp), 1);
    EXPECT_EQ(gui::GetGadgetText(sp), "1");
    gui::SetActiveGadget(sp);
    GadgetEvents();
    for (int i = 0; i < 3; ++i) PressKey(WidgetOf(sp), Qt::Key_Up);
    EXPECT_EQ(gui::GetGadgetState(sp), 3);
    EXPECT_EQ(gui::GetGadgetText(sp), "3");
    std::vector<Event> ev = GadgetEvents(sp);
    ASSERT_EQ(ev.size(), 2u) << "no change at the maximum";
    EXPECT_EQ(ev[0].type, gui::ET_CHANGE);
    EXPECT_EQ(ev[0].data, 1);
    PressKey(WidgetOf(sp), Qt::Key_Down);
    EXPECT_EQ(gui::GetGadgetState(sp), 2);
    ev = GadgetEvents(sp);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].data, -1);

    // Setting a value beyond the range gives its limit, 3. Once the maximum is raised to 10, the 7
    // set as a text is taken as it is.
    gui::SetGadgetState(sp, 99);
    EXPECT_EQ(gui::GetGadgetState(sp), 3);
    gui::SetGadgetAttribute(sp, gui::ATTR_SPIN_MAX, 10);
    gui::SetGadgetText(sp, "7");
    EXPECT_EQ(gui::GetGadgetState(sp), 7);
    EXPECT_EQ(gui::GetGadgetAttribute(sp, gui::ATTR_SPIN_MAX), 10);
    EXPECT_TRUE(GadgetEvents(sp).empty());

    // The field is emptied so that the typed text stands alone: "x" is dropped, and "9" becomes
    // both the text and the state.
    gui::SetGadgetText(sp, "");
    Type(WidgetOf(sp), "x9");
    EXPECT_EQ(gui::GetGadgetText(sp), "9") << "a numeric spin takes digits only";
    EXPECT_EQ(gui::GetGadgetState(sp), 9);
}

// Without SPIN_NUMERIC the state and the text are separate: Up takes the state from 0 to 1, while
// "Montag" stays until the program writes another text, for instance the name of the next day.
TEST_F(GadgetTest, FreeSpinKeepsItsTextAndReadOnlySpinStillSteps) {
    int sp = gui::SpinGadget(gui::ANY, 10, 10, 80, 24, 0, 10);
    gui::SetGadgetText(sp, "Montag");
    gui::SetActiveGadget(sp);
    PressKey(WidgetOf(sp), Qt::Key_Up);
    EXPECT_EQ(gui::GetGadgetState(sp), 1);
    EXPECT_EQ(gui::GetGadgetText(sp), "Montag") << "the program writes the text of a free spin";
    EXPECT_EQ(TypesOf(GadgetEvents(sp)), (std::vector<int>{gui::ET_CHANGE}));

    // SPIN_READONLY shuts out typing but not stepping: the "5" is dropped and Up still goes from 0
    // to 1, with the text following as the spin is numeric.
    int ro = gui::SpinGadget(gui::ANY, 10, 40, 80, 24, 0, 10, gui::SPIN_NUMERIC | gui::SPIN_READONLY);
    gui::SetActiveGadget(ro);
    Type(WidgetOf(ro), "5");
    EXPECT_EQ(gui::GetGadgetText(ro), "0");
    PressKey(WidgetOf(ro), Qt::Key_Up);
    EXPECT_EQ(gui::GetGadgetText(ro), "1");
    EXPECT_EQ(gui::GetGadgetState(ro), 1);
    EXPECT_EQ(gui::GetGadgetText(sp), "Montag") << "losing the focus keeps the free text";
    EXPECT_EQ(gui::GetGadgetState(sp), 1);
}

// ---------------------------------------------------------------- misuse

TEST_F(GadgetTest, OperationsAKindLacksAreReportedWithNeutralResults) {
    // One gadget each of a kind that lacks what the cases ask for. The calls must neither stop the
    // program nor do anything else than return a neutral value and count one misuse.
    int t = gui::TextGadget(gui::ANY, 10, 10, 100, 20, "x");
    int c = gui::ContainerGadget(gui::ANY, 10, 40, 100, 100);
    int cv = gui::CanvasGadget(gui::ANY, 10, 150, 100, 100);
    // The neutral value depends on the call: -1 for a state, as 0 could be a real one, and 0 for
    // counts, sizes, attributes and the number of a gadget that was not made.
    struct Case {
        const char* what;
        std::function<int64_t()> call;
        int64_t neutral;
    } cases[] = {
        {"state of a text", [&] { return gui::GetGadgetState(t); }, -1},
        {"items of a container", [&] { return (int64_t)gui::CountGadgetItems(c); }, 0},
        {"text of a canvas", [&] { return (int64_t)gui::GetGadgetText(cv).size(); }, 0},
        {"unknown attribute", [&] { return gui::GetGadgetAttribute(t, gui::ATTR_SPIN_MAX); }, 0},
        {"splitter of unknown gadgets", [&] { return (int64_t)gui::SplitterGadget(gui::ANY, 0, 0, 9, 9, 999991, t); }, 0},
        {"list of a plain canvas", [&] { gui::OpenGadgetList(cv); return (int64_t)0; }, 0},
    };
    for (const Case& k : cases) {
        int before = gui::MisuseCount();
        EXPECT_EQ(k.call(), k.neutral) << k.what;
        // Exactly one misuse for each call: a call that reported the same mistake at two levels
        // would fail here too.
        EXPECT_EQ(gui::MisuseCount(), before + 1) << k.what;
    }
}

}  // namespace
