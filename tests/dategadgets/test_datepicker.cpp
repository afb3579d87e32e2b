// The date picker headless: start-up of the shared popup, the mask, typed digits and arrow keys with
// their ranges and limits, and days taken from the popup calendar.
#include <gtest/gtest.h>

#include "dategadgets/calendar.h"
#include "dategadgets/datepicker.h"
#include "dategadgets/gadget_common.h"
#include "gadget_input.h"
#include "gui_input.h"
#include "modal_steps.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"

namespace {

// Gives each test a window of its own and a clock pinned to noon on 10 April 2024. Pickers made
// through Create are freed at the end, whereas the popup window, its calendar and the button image
// are globals that stay for the next test. The helpers aim their clicks by the positions in the
// picker's record, so a picker must have been drawn before it is clicked.
class DatePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pins the scale, since the tests use fixed pixel sizes such as the popup's 210 by 160.
        DateGadgets_SetDpi(96, 96);
        clk::SetManual(0, Date64_Make(2024, 4, 10, 12, 0, 0));
        // The popup is set up once for the whole run; later tests find its window number and reuse
        // it.
        if (gDateExPopupWindow == 0) DateEx_Init();
        ASSERT_GT(gDateExPopupWindow, 0);
        window = gui::OpenWindow(gui::ANY, 40, 40, 400, 200, "Datum", gui::WF_TITLEBAR);
        ASSERT_GT(window, 0);
        // Clears what opening the window queued, so that event lists taken later hold what the
        // test itself caused.
        TakeEvents();
    }
    void TearDown() override {
        // Pickers are freed while the window that holds them still exists.
        for (int64_t p : pickers) DateEx_Free(p);
        gui::CloseWindow(window);
        TakeEvents();
        Calendar_StopCaretThread();
        clk::SetReal();
    }
    // Returns the number as int because the gui calls take it so. The check inside is EXPECT,
    // since gtest's ASSERT cannot be used in a function that returns a value.
    int Create(const std::string& mask, Date64 date) {
        const int64_t p = DateEx_Create(-1, 10, 10, 200, 24, mask, date, 0, window);
        EXPECT_GT(p, 0);
        pickers.push_back(p);
        TakeEvents();
        return (int)p;
    }
    // Records are keyed by the gadget number as decimal text. The result is a reference, so a test
    // that keeps it sees later changes, and at() throws for a number without a record.
    DateExData& Rec(int picker) { return gDateExMap.at(std::to_string(picker)); }
    // Keys are mask tokens with their percent sign, such as "%dd"; the text comes back as a copy.
    std::string Value(int picker, const char* key) { return Rec(picker).Values[key]; }
    // A click on the field of that type.
    void Select(int picker, int type) {
        // Aims at the middle of the field, 12 being half the picker's height of 24. The type must
        // occur in the mask, or at() throws. A failed ASSERT here leaves this helper but not the
        // calling test.
        const DateExData& r = Rec(picker);
        const DateExField& f = r.Fields[(size_t)r.FieldIndex.at(std::to_string(type))];
        ClickCanvas(picker, (int)(f.Left + f.Span / 2), 12);
        ASSERT_EQ(Rec(picker).Selected, type);
    }
    std::vector<gui::Event> ClickButton(int picker) {
        return ClickCanvas(picker, (int)Rec(picker).ButtonX + 10, 12);
    }
    std::vector<gui::Event> PickDay(int day) {
        // Cells are looked up by the day's number as text, so the day has to belong to the month
        // the calendar shows.
        const CalendarDayCell cell = Calendar_Find(gDateExPopupCalendar)->DayCells.at(std::to_string(day));
        return ClickCanvas((int)gDateExPopupCalendar, (int)(cell.X + cell.Width / 2), (int)(cell.Y + cell.Height / 2));
    }
    int window = 0;
    std::vector<int64_t> pickers;
};

}  // namespace

TEST_F(DatePickerTest, StartUpLeavesTheSharedPopupHiddenWithItsCalendar) {
    const int popup = (int)gDateExPopupWindow;
    EXPECT_TRUE(gui::IsWindowHidden(popup));
    EXPECT_EQ(gui::WindowX(popup), 0);
    EXPECT_EQ(gui::WindowY(popup), 0);
    EXPECT_EQ(gui::WindowWidth(popup), 210);
    EXPECT_EQ(gui::WindowHeight(popup), 160);
    ASSERT_NE(Calendar_Find(gDateExPopupCalendar), nullptr);
    EXPECT_EQ(gui::GadgetWindow((int)gDateExPopupCalendar), popup);
    // The calendar fills the popup completely, so both have the same size.
    EXPECT_EQ(gui::GadgetWidth((int)gDateExPopupCalendar), 210);
    EXPECT_EQ(gui::GadgetHeight((int)gDateExPopupCalendar), 160);
    ASSERT_TRUE(gui::IsImage((int)gDateExButtonImage));
    EXPECT_EQ(gui::ImageWidth((int)gDateExButtonImage), 16);
    EXPECT_EQ(gui::ImageHeight((int)gDateExButtonImage), 16);
    const int picker = Create("%dd.%mm.%yyyy", Date64_Make(2024, 3, 5, 0, 0, 0));
    // A picker stores the numbers of the shared popup parts and makes none of its own.
    EXPECT_EQ(Rec(picker).PopupWindow, gDateExPopupWindow);
    EXPECT_EQ(Rec(picker).PopupCalendar, gDateExPopupCalendar);
    EXPECT_EQ(Rec(picker).ButtonImage, gDateExButtonImage);
}

TEST_F(DatePickerTest, TheMaskSplitsIntoFieldsAndValuesSpellTheDate) {
    const int picker = Create("%dd.%mm.%yyyy", Date64_Make(2024, 3, 5, 7, 8, 9));
    const DateExData& r = Rec(picker);
    // Day, month and year have the types 3, 4 and 5, and literal text between them has -1.
    // FieldIndex leads from a type to its place in Fields, so the month is at 2, behind the day
    // and a dot.
    const int64_t types[] = {3, -1, 4, -1, 5};
    ASSERT_EQ(r.Fields.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(r.Fields[i].Type, types[i]) << i;
    EXPECT_EQ(r.FieldIndex.at("3"), 0);
    EXPECT_EQ(r.FieldIndex.at("4"), 2);
    EXPECT_EQ(r.FieldIndex.at("5"), 4);
    EXPECT_EQ(Value(picker, "%yyyy"), "2024");
    EXPECT_EQ(Value(picker, "%yy"), "24");
    EXPECT_EQ(Value(picker, "%dd"), "05");
    EXPECT_EQ(Value(picker, "%ss"), "09");
    EXPECT_EQ(DateEx_GetDate(picker), Date64_Make(2024, 3, 5, 7, 8, 9));
    EXPECT_GT(r.Fields[0].Span, 0);   // drawn, so the fields can be hit

    // Works on the current picker, which is still the one created above, and replaces its fields,
    // as seen through r. "%yyy" is one letter short of the long year, so it splits into "%yy" and
    // a literal "y".
    DateEx_ParseMask("%yyy%q!%");
    ASSERT_EQ(r.Fields.size(), 4u);
    EXPECT_EQ(r.Fields[0].Text, "%yy");
    EXPECT_EQ(r.Fields[1].Text, "y");
    EXPECT_EQ(r.Fields[2].Type, 0);   // "%q!" is no token and takes three characters
    EXPECT_EQ(r.Fields[3].Type, 0);   // a lone "%" at the end
    // The month comes first here, the reverse of Date64_DaysInMonth.
    EXPECT_EQ(DateEx_DaysInMonth(2, 2100), 28);
    EXPECT_EQ(DateEx_DaysInMonth(2, 2000), 29);
    // The month length depends on the current picker's mask as well: with a two-digit year, 24
    // gives February 29 days, as in 2024.
    gDateExCurrent->Mask = "%dd.%mm.%yy";
    EXPECT_EQ(DateEx_DaysInMonth(2, 24), 29);
}

TEST_F(DatePickerTest, DigitsFillTheSelectedFieldWithinItsRangeAndTellTheWindow) {
    const int picker = Create("%dd.%mm.%yyyy", Date64_Make(2024, 3, 5, 0, 0, 0));
    // Type 5 is the year.
    Select(picker, 5);
    const char* years[] = {"1", "19", "198", "1985"};
    // One digit per turn, because the value and the events are checked after each: an unfinished
    // year stays as typed, without padding, and is already reported to the window.
    for (int i = 0; i < 4; ++i) {
        const std::vector<gui::Event> events = TypeCanvas(picker, std::string(1, "1985"[i]).c_str());
        EXPECT_EQ(Value(picker, "%yyyy"), years[i]);
        // Every digit: the custom change event, then the gadget event, both for the picker.
        std::vector<gui::Event> posted;
        // Both events carry the same type and gadget and differ in kind, so the filter leaves kind
        // out and the order is checked below.
        for (const gui::Event& e : events)
            if (e.type == DATEEX_EVENTTYPE_CHANGE && e.gadget == picker) posted.push_back(e);
        ASSERT_EQ(posted.size(), 2u);
        EXPECT_EQ(posted[0].kind, DATEEX_EVENT_CHANGE);
        EXPECT_EQ(posted[1].kind, gui::EVENT_GADGET);
        EXPECT_EQ(posted[1].window, window);
    }
    EXPECT_EQ(Value(picker, "%yy"), "85");
    EXPECT_EQ(DateEx_GetDate(picker), Date64_Make(1985, 3, 5, 0, 0, 0));
    // The year was complete with four digits, so the next digit starts a new one instead of being
    // appended.
    TypeCanvas(picker, "2");
    EXPECT_EQ(Value(picker, "%yyyy"), "2");
    // Completes the 2 from above to 2000, so that the following input begins with an empty field.
    TypeCanvas(picker, "000");   // 2000
    // The range is applied to the finished year: 3000 drops to 2099, and 1200 further down rises
    // to 1601. Shorter input such as "2" above is left alone.
    TypeCanvas(picker, "3000");
    EXPECT_EQ(Value(picker, "%yyyy"), "2099");
    EXPECT_EQ(Value(picker, "%yy"), "99");
    TypeCanvas(picker, "1200");
    EXPECT_EQ(Value(picker, "%yyyy"), "1601");
    // Sets a common year, which together with February below limits the day to 28.
    TypeCanvas(picker, "2023");

    Select(picker, 4);
    TypeCanvas(picker, "13");
    EXPECT_EQ(Value(picker, "%mm"), "12");
    TypeCanvas(picker, "00");
    EXPECT_EQ(Value(picker, "%mm"), "01");
    TypeCanvas(picker, "02");
    Select(picker, 3);
    // A single 3 could still become 30 or 31, so it stays unpadded; the second digit makes 31,
    // which is cut to the month's length.
    TypeCanvas(picker, "3");
    EXPECT_EQ(Value(picker, "%dd"), "3");
    TypeCanvas(picker, "1");
    EXPECT_EQ(Value(picker, "%dd"), "28");   // February 2023

    // A click beside every field selects none; digits then change nothing and post nothing.
    ClickCanvas(picker, 150, 12);
    // 0 stands for no selected field.
    EXPECT_EQ(Rec(picker).Selected, 0);
    EXPECT_TRUE(OfKind(TypeCanvas(picker, "5"), DATEEX_EVENT_CHANGE).empty());
    EXPECT_EQ(DateEx_GetDate(picker), Date64_Make(2023, 2, 28, 0, 0, 0));
}

TEST_F(DatePickerTest, LimitsPullAnUnfinishedYearToTheLowestDate) {
    const int picker = Create("%dd.%mm.%yyyy", Date64_Make(2024, 3, 5, 0, 0, 0));
    // The limits are the lowest and the highest date, and 0 leaves that side open.
    DateEx_SetLimits(picker, Date64_Make(2020, 1, 1, 0, 0, 0), 0);
    Select(picker, 5);
    // The half-typed year 1 lies far before 2020, so the reported date is the lower limit, day and
    // month included.
    TypeCanvas(picker, "1");
    EXPECT_EQ(DateEx_GetDate(picker), Date64_Make(2020, 1, 1, 0, 0, 0));
    // Opens the lower side again and sets an upper one; a date set from the program is held to it
    // just as a typed one is.
    DateEx_SetLimits(picker, 0, Date64_Make(2021, 6, 30, 0, 0, 0));
    DateEx_SetDate(picker, Date64_Make(2022, 1, 1, 0, 0, 0));
    EXPECT_EQ(DateEx_GetDate(picker), Date64_Make(2021, 6, 30, 0, 0, 0));
}

TEST_F(DatePickerTest, ArrowKeysStepTheSelectedFieldAndStopAtItsEnds) {
    const int picker = Create("%dd.%mm.%yyyy %hh:%ii", Date64_Make(2024, 3, 31, 1, 59, 0));
    Select(picker, 4);
    KeyCanvas(picker, gui::VK_UP);   // up lowers
    EXPECT_EQ(Value(picker, "%mm"), "02");
    // March had 31 days, so stepping to February 2024 also cuts the day to 29.
    EXPECT_EQ(Value(picker, "%dd"), "29");
    KeyCanvas(picker, gui::VK_UP);
    EXPECT_EQ(Value(picker, "%mm"), "01");
    KeyCanvas(picker, gui::VK_UP);
    EXPECT_EQ(Value(picker, "%mm"), "01");
    // Eleven steps lead from January to December; the twelfth shows that the month does not wrap.
    for (int i = 0; i < 12; ++i) KeyCanvas(picker, gui::VK_DOWN);
    EXPECT_EQ(Value(picker, "%mm"), "12");
    KeyCanvas(picker, gui::VK_LEFT);
    // The first Left already reached the day, the leftmost field, so this one has nowhere to go.
    KeyCanvas(picker, gui::VK_LEFT);
    EXPECT_EQ(Rec(picker).Selected, 3);
    KeyCanvas(picker, gui::VK_LEFT);
    EXPECT_EQ(Rec(picker).Selected, 3);
    EXPECT_EQ(Value(picker, "%dd"), "29");   // the month's change did not lengthen it again
    // Two steps bring 29 to 31, and the third must stop at the end of December.
    for (int i = 0; i < 3; ++i) KeyCanvas(picker, gui::VK_DOWN);
    EXPECT_EQ(Value(picker, "%dd"), "31");
    // Literal text is skipped: the three steps go to the month, the year and the hour, type 6.
    for (int i = 0; i < 3; ++i) KeyCanvas(picker, gui::VK_RIGHT);
    EXPECT_EQ(Rec(picker).Selected, 6);
    KeyCanvas(picker, gui::VK_UP);
    EXPECT_EQ(Value(picker, "%hh"), "01");
    KeyCanvas(picker, gui::VK_RIGHT);
    KeyCanvas(picker, gui::VK_DOWN);
    EXPECT_EQ(Value(picker, "%ii"), "59");
    // Typed 24 o'clock is the next day's midnight.
    KeyCanvas(picker, gui::VK_LEFT);
    // The field keeps 24 as typed, but composing the date carries it: 31 December 2024 at 24:59
    // becomes 1 January 2025 at 00:59.
    TypeCanvas(picker, "24");
    EXPECT_EQ(Value(picker, "%hh"), "24");
    EXPECT_EQ(DateEx_GetDate(picker), Date64_Make(2025, 1, 1, 0, 59, 0));
}

TEST_F(DatePickerTest, ADayFromThePopupKeepsTheTimeOfDay) {
    const int picker = Create("%dd.%mm.%yyyy %hh:%ii", Date64_Make(2024, 5, 20, 14, 30, 0));
    gui::SetActiveWindow(window);
    TakeEvents();
    const int active = gui::GetActiveWindow();
    EXPECT_EQ(active, window);
    ClickButton(picker);
    ASSERT_EQ(Rec(picker).PopupOpen, 1);
    EXPECT_EQ(gui::GetActiveWindow(), active);   // the popup never takes the focus
    EXPECT_FALSE(gui::IsWindowHidden((int)gDateExPopupWindow));
    // The calendar is shared, so its gadget data names the picker it currently works for.
    EXPECT_EQ(gui::GetGadgetData((int)gDateExPopupCalendar), picker);
    // The popup hangs from the picker's lower edge and overlaps it by one pixel: its top is the
    // picker's top plus 24, less 1.
    EXPECT_EQ(gui::WindowY((int)gDateExPopupWindow), gui::GadgetScreenY(picker) + 24 - 1);
    EXPECT_EQ(Calendar_Find(gDateExPopupCalendar)->ShownMonth, 5);

    const std::vector<gui::Event> events = PickDay(5);
    // The day is taken from the calendar, while 14:30 comes from the picker's old date.
    EXPECT_EQ(DateEx_GetDate(picker), Date64_Make(2024, 5, 5, 14, 30, 0));
    EXPECT_EQ(Rec(picker).PopupOpen, 0);
    EXPECT_TRUE(gui::IsWindowHidden((int)gDateExPopupWindow));
    std::vector<int> kinds;
    // Collected in posting order, since the custom event has to come before the gadget event.
    for (const gui::Event& e : events)
        if (e.gadget == picker && e.type == DATEEX_EVENTTYPE_CHANGE) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<int>{DATEEX_EVENT_CHANGE, gui::EVENT_GADGET}));

    // Pressing the button again while open closes the popup.
    ClickButton(picker);
    ASSERT_EQ(Rec(picker).PopupOpen, 1);
    ClickButton(picker);
    EXPECT_EQ(Rec(picker).PopupOpen, 0);
}

// Typed in the picker, Alt+Down, Alt+Up and F4 open its calendar and close it again and never change
// the date; while it is open the arrows and Page keys move the calendar's day, Return takes that day
// (with the picker's time of day) and Escape closes the calendar alone.
TEST_F(DatePickerTest, KeysOpenTheCalendarAndWorkItsMonthView) {
    const Date64 start = Date64_Make(2024, 4, 10, 14, 30, 0);
    const int picker = Create("%dd.%mm.%yyyy %hh:%ii", start);
    Select(picker, 3);   // the day: Down alone would raise it
    // The keys below are sent to the window's widget and not straight to the canvas, so the picker
    // must hold the focus to receive them.
    gui::SetActiveGadget(picker);
    TakeEvents();
    QWidget* inWindow = gui::QtWidgetOfWindow(window);
    auto press = [&](const KeyStroke& k) {
        PressKeys(inWindow, {k});
        return TakeEvents();
    };
    const KeyStroke f4{Qt::Key_F4, ""};
    // Each key is pressed twice, to open and to close. The date must equal start afterwards, which
    // would fail if Alt+Down were also taken as a plain Down on the selected day.
    for (const KeyStroke& opener : {KeyStroke{Qt::Key_Down, "", Qt::AltModifier}, KeyStroke{Qt::Key_Up, "", Qt::AltModifier}, f4}) {
        SCOPED_TRACE(opener.key);
        press(opener);
        EXPECT_EQ(Rec(picker).PopupOpen, 1);
        EXPECT_FALSE(gui::IsWindowHidden((int)gDateExPopupWindow));
        const std::vector<gui::Event> events = press(opener);
        EXPECT_EQ(Rec(picker).PopupOpen, 0);
        EXPECT_EQ(DateEx_GetDate(picker), start);
        EXPECT_TRUE(OfKind(events, DATEEX_EVENT_CHANGE).empty());
    }

    // Wednesday 10 April 2024: Left is the 9th, Down a week on, Page Up the month before.
    press(f4);
    ASSERT_EQ(Rec(picker).PopupOpen, 1);
    // A reference to the live record, so each check below reads the state after the latest key.
    const CalendarData& calendar = *Calendar_Find(gDateExPopupCalendar);
    press({Qt::Key_Left, ""});
    EXPECT_EQ(calendar.SelectedDate, Date64_Make(2024, 4, 9, 0, 0, 0));
    press({Qt::Key_Down, ""});
    EXPECT_EQ(calendar.SelectedDate, Date64_Make(2024, 4, 16, 0, 0, 0));
    press({Qt::Key_PageUp, ""});
    EXPECT_EQ(calendar.SelectedDate, Date64_Make(2024, 3, 16, 0, 0, 0));
    EXPECT_EQ(calendar.ShownMonth, 3);
    // Moving about in the calendar leaves the picker's date alone until Return takes the day.
    EXPECT_EQ(DateEx_GetDate(picker), start);
    const std::vector<gui::Event> taken = press(kReturnKey);
    EXPECT_EQ(Rec(picker).PopupOpen, 0);
    EXPECT_EQ(DateEx_GetDate(picker), Date64_Make(2024, 3, 16, 14, 30, 0));
    EXPECT_EQ(OfKind(taken, DATEEX_EVENT_CHANGE, picker).size(), 1u);

    press(f4);
    const std::vector<gui::Event> escaped = press(kEscapeKey);
    EXPECT_EQ(Rec(picker).PopupOpen, 0);
    // Escape is used up by the popup and must not reach the window as a request to close.
    EXPECT_TRUE(OfKind(escaped, gui::EVENT_CLOSE_WINDOW).empty());
    EXPECT_EQ(DateEx_GetDate(picker), Date64_Make(2024, 3, 16, 14, 30, 0));
}

// The drop-down button is the Tab stop after the fields: Tab reaches it (Space opens the calendar
// there) and then leaves the picker; Shift+Tab comes back in on the button and goes on to the fields.
TEST_F(DatePickerTest, TheButtonIsATabStopThatSpaceAndReturnPress) {
    const int picker = Create("%dd.%mm.%yyyy", Date64_Make(2024, 4, 10, 0, 0, 0));
    // Gives Tab a gadget to move on to once it leaves the picker.
    const int after = gui::StringGadget(gui::ANY, 10, 60, 200, 24, "");
    gui::SetActiveGadget(picker);
    TakeEvents();
    QWidget* inWindow = gui::QtWidgetOfWindow(window);
    auto press = [&](const KeyStroke& k) {
        PressKeys(inWindow, {k});
        TakeEvents();
    };
    const KeyStroke tab = kTabKey, backTab = kBackTabKey;

    press(tab);
    EXPECT_EQ(gui::GetActiveGadget(), picker);
    // The fields and the button belong to one gadget, so the active gadget is the same for both
    // and ButtonFocused tells them apart.
    EXPECT_EQ(Rec(picker).ButtonFocused, 1);
    // Escape leaves the focus on the button, so the second key starts from the same state as the
    // first.
    for (const KeyStroke& presser : {kSpaceKey, kReturnKey}) {
        press(presser);
        EXPECT_EQ(Rec(picker).PopupOpen, 1);
        press(kEscapeKey);
        EXPECT_EQ(Rec(picker).PopupOpen, 0);
    }
    EXPECT_EQ(DateEx_GetDate(picker), Date64_Make(2024, 4, 10, 0, 0, 0));
    press(tab);
    EXPECT_EQ(gui::GetActiveGadget(), after);

    press(backTab);
    EXPECT_EQ(gui::GetActiveGadget(), picker);
    EXPECT_EQ(Rec(picker).ButtonFocused, 1);
    press(backTab);
    EXPECT_EQ(gui::GetActiveGadget(), picker);
    EXPECT_EQ(Rec(picker).ButtonFocused, 0);
    press(backTab);
    // Checks just that the picker was left, not where the focus went.
    EXPECT_NE(gui::GetActiveGadget(), picker);
}

TEST_F(DatePickerTest, OnePickersLimitDoesNotBindTheNextOne) {
    const int a = Create("%dd.%mm.%yyyy", Date64_Make(2024, 5, 20, 0, 0, 0));
    DateEx_SetLimits(a, Date64_Make(2000, 1, 1, 0, 0, 0), 0);
    ClickButton(a);
    EXPECT_EQ(Calendar_Find(gDateExPopupCalendar)->MinDate, Date64_Make(2000, 1, 1, 0, 0, 0));
    // Closes the popup again, so that the next picker opens it afresh.
    ClickButton(a);
    // Made without the Create helper because it sits lower, at y 50, clear of the first picker.
    const int64_t b = DateEx_Create(-1, 10, 50, 200, 24, "%dd.%mm.%yyyy", Date64_Make(1990, 6, 15, 0, 0, 0), 0, window);
    pickers.push_back(b);
    TakeEvents();
    ClickButton((int)b);
    // Opening must replace the calendar's limit with this picker's own, which is none. The old
    // limit of 2000 would shut out June 1990.
    EXPECT_EQ(Calendar_Find(gDateExPopupCalendar)->MinDate, 0);
    PickDay(3);
    EXPECT_EQ(DateEx_GetDate(b), Date64_Make(1990, 6, 3, 0, 0, 0));
    EXPECT_EQ(DateEx_GetDate(a), Date64_Make(2024, 5, 20, 0, 0, 0));
}

TEST_F(DatePickerTest, TheButtonLooksHoveredAndPressedAndTheFocusLossClosesThePopup) {
    const int picker = Create("%dd.%mm.%yyyy", Date64_Make(2024, 5, 20, 0, 0, 0));
    DateExData& r = Rec(picker);
    const int bx = (int)r.ButtonX + 10;
    // The button's fill mixes the focus colour into the background, with 10 for hovering and 20
    // for pressed.
    const int64_t inside = DateEx_BlendColor(r.FocusColor, r.BackColor, 10);
    SendCanvas(picker, gui::ET_MOUSE_MOVE, bx, 12);
    EXPECT_EQ(r.ButtonState, 1);
    EXPECT_EQ(PixelOf(picker, (int)r.ButtonX + 2, 2), inside);
    SendCanvas(picker, gui::ET_LEFT_BUTTON_DOWN, bx, 12);
    EXPECT_EQ(r.ButtonState, 2);
    EXPECT_EQ(PixelOf(picker, (int)r.ButtonX + 2, 2), DateEx_BlendColor(r.FocusColor, r.BackColor, 20));
    SendCanvas(picker, gui::ET_LEFT_BUTTON_UP, bx, 12);
    // Releasing opens the popup and puts the button at rest, although the pointer is still over
    // it.
    EXPECT_EQ(r.ButtonState, 0);
    EXPECT_EQ(r.PopupOpen, 1);
    SendCanvas(picker, gui::ET_MOUSE_MOVE, bx, 12);
    // x 300 lies outside the picker, which is 200 wide.
    SendCanvas(picker, gui::ET_MOUSE_LEAVE, 300, 12);
    EXPECT_EQ(r.ButtonState, 0);
    // The hand over a value field, the arrow beside them.
    SendCanvas(picker, gui::ET_MOUSE_MOVE, (int)(r.Fields[0].Left + 2), 12);
    // Hover holds the type of the field under the pointer, here 3 for the day, and 0 beside the
    // fields.
    EXPECT_EQ(r.Hover, 3);
    EXPECT_EQ(gui::GetGadgetAttribute(picker, gui::ATTR_CANVAS_CURSOR), gui::CURSOR_HAND);
    SendCanvas(picker, gui::ET_MOUSE_MOVE, 150, 12);
    EXPECT_EQ(r.Hover, 0);
    EXPECT_EQ(gui::GetGadgetAttribute(picker, gui::ATTR_CANVAS_CURSOR), gui::CURSOR_DEFAULT);
    // Losing the focus with the button at rest closes the popup.
    SendCanvas(picker, gui::ET_LOST_FOCUS);
    EXPECT_EQ(r.PopupOpen, 0);
    EXPECT_TRUE(gui::IsWindowHidden((int)gDateExPopupWindow));
}

// In a dialog, Escape with the popup open closes the popup alone; the next Escape closes the dialog.
TEST_F(DatePickerTest, EscapeClosesAnOpenPopupAloneAndThenTheDialog) {
    // A dialog of its own, shown by its loop (and so modal from its first showing).
    const int dialog = gui::OpenWindow(gui::ANY, 60, 60, 300, 120, "Termin", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, window);
    // This picker is not in the fixture's list, so the test frees it itself, before closing its
    // dialog.
    const int picker = (int)DateEx_Create(-1, 10, 10, 200, 24, "%dd.%mm.%yyyy", Date64_Make(2024, 5, 20, 0, 0, 0), 0, dialog);
    bool loopEnded = false;
    // RunModalWindow does not return until the dialog's loop ends, so the key presses have to come
    // from steps that run while it is active. A step returns false while its condition is not yet
    // met.
    DriveModalSteps([&] {
                        gui::RunModalWindow(dialog, [](int) { return true; });
                        loopEnded = true;
                    },
                    {[&] {
                         if (gui::ModalLoopDepth() != 1) return false;
                         // DateEx_OpenPopup takes no picker and works on the current one, so this
                         // one is selected first.
                         EXPECT_TRUE(DateEx_Use(picker));
                         DateEx_OpenPopup();   // as its button does
                         // The attribute is set while the popup is open, to keep Escape with the
                         // canvas instead of letting it close the dialog; it has to go back to 0
                         // with the popup, or the second Escape would not get through.
                         EXPECT_EQ(gui::GetGadgetAttribute(picker, gui::ATTR_CANVAS_KEEP_ESCAPE), 1);
                         gui::SetActiveGadget(picker);
                         PressKeys(gui::QtWidgetOfWindow(dialog), {kEscapeKey});
                         return true;
                     },
                     [&] {
                         // Waits until the first Escape has taken effect; pressing the second one
                         // earlier would not show that the two are handled apart.
                         if (Rec(picker).PopupOpen) return false;
                         EXPECT_TRUE(gui::IsWindowHidden((int)gDateExPopupWindow));
                         EXPECT_TRUE(gui::IsWindow(dialog));
                         EXPECT_EQ(gui::GetGadgetAttribute(picker, gui::ATTR_CANVAS_KEEP_ESCAPE), 0);
                         PressKeys(gui::QtWidgetOfWindow(dialog), {kEscapeKey});
                         return true;
                     }},
                    [dialog] { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, dialog, 0); });
    DateEx_Free(picker);
    gui::CloseWindow(dialog);
    EXPECT_TRUE(loopEnded);
}

TEST_F(DatePickerTest, APickerMadeToResizeGrowsWithItsWindow) {
    const int64_t picker = DateEx_Create(-1, 10, 10, 200, 24, "%dd.%mm.%yyyy", 0, DATEEX_FLAG_RESIZE, window);
    pickers.push_back(picker);
    TakeEvents();
    // The window grows from 400 by 200 to 440 by 210, and the picker takes over the difference:
    // 200 + 40 wide and 24 + 10 high.
    gui::ResizeWindow(window, gui::IGNORE, gui::IGNORE, 440, 210);
    TakeEvents();
    EXPECT_EQ(gui::GadgetWidth((int)picker), 240);
    EXPECT_EQ(gui::GadgetHeight((int)picker), 34);
    EXPECT_EQ(gui::GadgetX((int)picker), 10);
    EXPECT_EQ(DateEx_GetDate(picker), Date64_Make(2024, 4, 10, 12, 0, 0));   // date 0: now
}

TEST_F(DatePickerTest, ATwoDigitYearFillsTheCenturyFrom2000) {
    const int picker = Create("%dd.%mm.%yy", Date64_Make(2024, 3, 5, 0, 0, 0));
    Select(picker, 5);
    TypeCanvas(picker, "7");
    EXPECT_EQ(Value(picker, "%yy"), "7");
    EXPECT_EQ(Value(picker, "%yyyy"), "2007");
    // The digits join to 74 and mean 2074; no two-digit year falls back to the 1900s here.
    TypeCanvas(picker, "4");
    EXPECT_EQ(Value(picker, "%yy"), "74");
    EXPECT_EQ(Value(picker, "%yyyy"), "2074");
    // Two digits complete this field, so the third starts a new year, 2002.
    TypeCanvas(picker, "2");
    EXPECT_EQ(Value(picker, "%yyyy"), "2002");
    KeyCanvas(picker, gui::VK_UP);
    EXPECT_EQ(Value(picker, "%yyyy"), "2001");
    EXPECT_EQ(DateEx_GetDate(picker), Date64_Make(2001, 3, 5, 0, 0, 0));
}
