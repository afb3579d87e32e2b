// The calendar under the mouse and the keyboard: the month list, the year field with its caret, the
// header arrows and the day choice. Every handler looks up the record of its event's gadget first.
#include <algorithm>
#include <cmath>
#include <string>

#include "dategadgets/calendar.h"
#include "dategadgets/gadget_common.h"
#include "platform/gui/gui.h"

namespace {

// Turns mouse, key, scroll bar and resize events into changes of a CalendarData record and then
// redraws from that record. Two flags steer the handlers: ListOpen for the month list and
// EditActive for the year field; with both clear, the keys move the chosen day. The list and the
// field each have one method that opens with state 1 and, with another value, takes over the
// choice and closes. Drawing the list also stores where its rows lie, and the hit tests read those
// positions, so a changed list has to be drawn before the next click is judged.
int SX(double v) { return (int)std::lround(Calendar_ScaleX(v)); }
int SY(double v) { return (int)std::lround(Calendar_ScaleY(v)); }
int Round(double v) { return (int)std::lround(v); }

// Limits are reduced to their month before a month is compared with them. With a minimum of 15
// May, 1 May lies below the bare limit although the second half of May may be chosen.
Date64 MonthStart(Date64 date) { return Date64_Make(Date64_Year(date), Date64_Month(date), 1, 0, 0, 0); }

// The handlers below test the result for null before they use it.
CalendarData* EventCalendar() { return Calendar_Find(gui::EventGadget()); }
int64_t MouseX(const CalendarData& cal) {
    return gui::GetGadgetAttribute((int)cal.CanvasGadget, gui::ATTR_CANVAS_MOUSE_X);
}
int64_t MouseY(const CalendarData& cal) {
    return gui::GetGadgetAttribute((int)cal.CanvasGadget, gui::ATTR_CANVAS_MOUSE_Y);
}

// The month list and the year field both show a candidate month, pulled to a limit's month when it
// lies beyond it.
void ShowCandidateMonth(CalendarData& cal, Date64 candidate) {
    // A limit of 0 means no limit, so midnight of 1970-01-01, which is 0 itself, cannot serve as
    // one.
    const Date64 minStart = cal.MinDate ? MonthStart(cal.MinDate) : 0;
    const Date64 maxStart = cal.MaxDate ? MonthStart(cal.MaxDate) : 0;
    Date64 shown = candidate;
    // Both callers pass the first of a month at midnight. With a minimum of 2024-03-15, the
    // candidate 2024-02-01 becomes 2024-03-01, while 2024-03-01 passes unchanged.
    if (cal.MinDate && candidate < minStart) shown = minStart;
    else if (cal.MaxDate && candidate > maxStart) shown = maxStart;
    Calendar_ShowMonthOf(cal, shown);
}

// The length is tested first because std::stoi throws on an empty text. The range is the one
// Calendar_ShowYearEdit accepts on closing, so the two have to change together.
bool IsYear(const std::string& text) {
    if (text.size() != 4) return false;
    const int year = std::stoi(text);
    return year >= 1601 && year <= 2099;
}


// Both ends of a row count, so a pixel shared by two rows goes to the upper one: with rows at 10
// and 26 and a height of 16, y = 26 gives the first. A row scrolled off the top holds Y 0 and
// would match near the canvas top; the callers ask InsideList first.
int64_t EntryAt(const CalendarData& cal, int64_t y) {
    for (size_t i = 0; i < cal.ListEntries.size(); ++i)
        if (cal.ListEntries[i].Y <= y && y <= cal.ListEntries[i].Y + cal.ListRowHeight) return (int64_t)i;
    return -1;
}

// The bounds themselves do not count as inside. The width is a parameter because the mouse-move
// handler leaves out the scroll bar's strip, while the button handlers take the whole list.
bool InsideList(const CalendarData& cal, int64_t x, int64_t y, double width) {
    return Round(cal.ListX) < x && x < Round(cal.ListX + width) && Round(cal.ListY) < y &&
           y < Round(cal.ListY + cal.ListHeight);
}

// Both ends are included, so from 10 with length 20 accepts 10 to 30, and a length of 0 still
// matches one pixel.
bool Between(int64_t v, int64_t from, int64_t length) { return from <= v && v <= from + length; }

// Gives the key of the cell, which is the day's number as text, or null between the cells. The
// pointer leads into DayCells and must not be kept beyond a change of that map. Cells without
// width or height are skipped, since Between would still match them at one point.
const std::string* DayAt(const CalendarData& cal, int64_t x, int64_t y) {
    for (const auto& [key, cell] : cal.DayCells)
        if (cell.Width > 0 && cell.Height > 0 && Between(x, cell.X, cell.Width) && Between(y, cell.Y, cell.Height))
            return &key;
    return nullptr;
}

// The day chosen, told to the calendar's window as a click on it tells it.
void PostChosenDay(CalendarData& cal) {
    const int window = (int)cal.HostWindow, canvas = (int)cal.CanvasGadget;
    // The day goes out twice with the same data: as a gadget event, whose type the date picker
    // binds its popup handler to, and under an event number of its own. SelectedDate has to be set
    // before the call.
    gui::PostEvent(gui::EVENT_GADGET, window, canvas, CALENDAR_EVENTTYPE_DAY, cal.SelectedDate);
    gui::PostEvent(CALENDAR_EVENT_DAY, window, canvas, CALENDAR_EVENTTYPE_DAY, cal.SelectedDate);
}

// The limit comes back whole, with its time of day: for a minimum of 10 May 12:00, 10 May at
// midnight becomes 12:00.
Date64 WithinLimits(const CalendarData& cal, Date64 d) {
    if (cal.MinDate && d < cal.MinDate) return cal.MinDate;
    if (cal.MaxDate && d > cal.MaxDate) return cal.MaxDate;
    return d;
}

}  // namespace

// ---------------------------------------------------------------- month view under the keyboard

int64_t Calendar_MonthViewKey(CalendarData& cal, int64_t key) {
    // A result of 0 tells Calendar_OnKeyDown to go on with the key itself; 1 means that the key
    // has been dealt with, even where nothing moved.
    if (cal.EditActive || cal.ListOpen) return 0;
    const Date64 from = cal.SelectedDate > 0 ? cal.SelectedDate : cal.ShownDate;
    // Home and End are day shifts built from this number. On 15 February 2024 Home adds 1 - 15 =
    // -14 and reaches the 1st; End adds 29 - 15 = 14 and reaches the 29th.
    const int64_t dayOfMonth = Date64_Day(from);
    Date64 to = 0;
    switch (key) {
    case gui::VK_LEFT: to = Date64_Add(from, DATE64_DAY, -1); break;
    case gui::VK_RIGHT: to = Date64_Add(from, DATE64_DAY, 1); break;
    case gui::VK_UP: to = Date64_Add(from, DATE64_WEEK, -1); break;
    case gui::VK_DOWN: to = Date64_Add(from, DATE64_WEEK, 1); break;
    // Date64_Add caps the day at the new month's length: 31 March 2024 goes back to 29 February,
    // and a further step back gives 29 January, not the 31st.
    case gui::VK_PRIOR: to = Date64_Add(from, DATE64_MONTH, -1); break;
    case gui::VK_NEXT: to = Date64_Add(from, DATE64_MONTH, 1); break;
    case gui::VK_HOME: to = Date64_Add(from, DATE64_DAY, 1 - dayOfMonth); break;
    case gui::VK_END:
        to = Date64_Add(from, DATE64_DAY, Date64_DaysInMonth(Date64_Year(from), Date64_Month(from)) - dayOfMonth);
        break;
    case gui::VK_RETURN:
        // Without a chosen day Enter is used up, but no event is posted.
        if (cal.SelectedDate <= 0) return 1;
        PostChosenDay(cal);
        return 1;
    default: return 0;
    }
    // Date64_Add reports a date it cannot compose as DATE64_REFUSED, which equals DATE64_FIRST.
    // The key then counts as used and the chosen day stays.
    if (to <= DATE64_FIRST) return 1;
    // A day, at midnight, as a click chooses it (the shown date may carry a time of day).
    cal.SelectedDate = WithinLimits(cal, Date64_Make(Date64_Year(to), Date64_Month(to), Date64_Day(to), 0, 0, 0));
    Calendar_ShowMonthOf(cal, cal.SelectedDate);
    Calendar_Draw(cal);
    return 1;
}

// ---------------------------------------------------------------- month list

int64_t Calendar_ShowMonthList(CalendarData& cal, int64_t state) {
    // Opening puts the list under the month's name and marks the shown month. Closing shows the
    // month of ListCurrent, so a close without a hit on a row takes the month marked at the
    // opening.
    if (state == 1) {
        cal.ListX = (float)cal.MonthX;
        cal.ListY = (float)cal.ListTop;
        cal.ListWidth = Calendar_ScaleX(90);
        // The list runs from below the header nearly to the canvas bottom. At scale 1, a canvas
        // 160 high with a header of 30 leaves 125.
        cal.ListHeight = Calendar_ScaleY(gui::GadgetHeight((int)cal.CanvasGadget)) - (float)cal.HeaderHeight -
                         Calendar_ScaleY(5);
        cal.ListTextColor = cal.FrontColor;
        cal.ListFont = cal.GridFont;
        cal.ListOpen = 1;
        // ListCurrent counts from 0 and ShownMonth from 1; closing adds the 1 again.
        cal.ListCurrent = cal.ShownMonth - 1;
        cal.ListPressed = -1;
        // Asks the next drawing to place the scroll bar. That drawing sets it to 0 when fewer than
        // 12 rows fit, and the wheel and mouse-move handlers read 0 as a bar in use.
        cal.ListPlaceScrollBar = 1;
        return Calendar_DrawMonthList(cal);
    }
    cal.ListOpen = 0;
    // The bar is a gadget of its own, so redrawing the canvas would not remove it.
    if (cal.ListScrollBar > 0) gui::HideGadget((int)cal.ListScrollBar, true);
    const int64_t month = cal.ListCurrent + 1;
    // The range test matters because Date64_Make folds other months into neighbouring years: month
    // 13 would show January of the next year.
    if (month >= 1 && month <= 12) ShowCandidateMonth(cal, Date64_Make(cal.ShownYear, month, 1, 0, 0, 0));
    return Calendar_Draw(cal);
}

int64_t Calendar_DrawMonthList(CalendarData& cal) {
    if (!cal.ListOpen) return 0;
    const int64_t text = cal.ListTextColor, back = cal.BackColor;
    const int64_t frame = Calendar_BlendColor(cal.BorderColor, cal.FocusColor, 50);
    if (!gui::IsGadget((int)cal.CanvasGadget) || !gui::StartDrawing(gui::CanvasOutput((int)cal.CanvasGadget))) return 0;
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Box(Round(cal.ListX), Round(cal.ListY), Round(cal.ListWidth), Round(cal.ListHeight), back);
    const int64_t tx = Round(cal.ListX) + SX(5);
    int64_t ty = Round(cal.ListY) + SY(1);
    // The font has to be set before TextHeight, because the row height and the number of visible
    // rows follow from it.
    Calendar_UseFont(cal, cal.ListFont);
    const int64_t rh = gui::TextHeight("Abc");
    // A height of 125 with rows of 16 gives 7.8, rounded to 8, so the bar is needed. A text height
    // of 0 counts as 12 rows, which avoids the division and leaves the bar out.
    const int64_t visible = rh > 0 ? std::lround(cal.ListHeight / rh) : 12;
    if (visible < 12 && cal.ListPlaceScrollBar) {
        if (cal.ListScrollBar > 0 && gui::IsGadget((int)cal.ListScrollBar)) {
            const double fx = DateGadgetsFactorX(), fy = DateGadgetsFactorY();
            const int sb = (int)cal.ListScrollBar;
            gui::SetGadgetAttribute(sb, gui::ATTR_SCROLL_PAGE, visible);
            // The list is measured in scaled pixels and the gadget is placed in unscaled units,
            // hence the division. At factor 1.5 a right edge of 150 becomes 100, and the bar runs
            // from 83 to 99, one unit inside the frame.
            gui::ResizeGadget(sb, Round((cal.ListX + cal.ListWidth) / fx) - 17, Round(cal.ListY / fy) + 1, 16,
                              Round(cal.ListHeight / fy) - 2);
            gui::HideGadget(sb, false);
        }
        cal.ListPlaceScrollBar = 0;
    }
    gui::ClipOutput(Round(cal.ListX), Round(cal.ListY), Round(cal.ListWidth) - SX(3), Round(cal.ListHeight));
    gui::DrawingMode(gui::DM_TRANSPARENT);
    for (size_t i = 0; i < cal.ListEntries.size(); ++i) {
        CalendarListEntry& entry = cal.ListEntries[i];
        // ListFirst counts from 1: a value of 3 skips the entries 0 and 1. Both 0 and 1 start at
        // the first entry.
        if ((int64_t)i < cal.ListFirst - 1) {
            entry.Y = 0;
            continue;
        }
        if ((int64_t)i == cal.ListCurrent) {
            gui::DrawingMode(gui::DM_DEFAULT);
            gui::Box((int)(tx - SX(2)), (int)ty, Round(cal.ListWidth) - SX(6), (int)rh, cal.FocusColor);
            gui::DrawingMode(gui::DM_TRANSPARENT);
            gui::DrawText((int)tx, (int)ty, entry.Text, cal.FocusTextColor);
        } else {
            // The pressed row gets a faint bar as wide as its text, the current row a full one, so
            // the two stay distinct until the button is released.
            if ((int64_t)i == cal.ListPressed) {
                gui::DrawingMode(gui::DM_DEFAULT);
                gui::Box((int)(tx - SX(3)), (int)ty, gui::TextWidth(entry.Text) + SX(6), (int)rh,
                         Calendar_BlendColor(cal.FocusColor, back, 10));
                gui::DrawingMode(gui::DM_TRANSPARENT);
            }
            gui::DrawText((int)tx, (int)ty, entry.Text, text);
        }
        // EntryAt finds a clicked row by this position together with ListRowHeight, so both must
        // come from the same drawing.
        entry.Y = ty;
        ty += rh;
        if (ty > Round(cal.ListY + cal.ListHeight)) break;
    }
    cal.ListRowHeight = rh;
    // The clip area ends short of the right edge, so it has to be lifted before the frame is
    // drawn.
    gui::UnclipOutput();
    gui::DrawingMode(gui::DM_OUTLINED);
    gui::Box(Round(cal.ListX), Round(cal.ListY), Round(cal.ListWidth), Round(cal.ListHeight), frame);
    gui::StopDrawing();
    return 0;
}

// ---------------------------------------------------------------- year field

int64_t Calendar_ShowYearEdit(CalendarData& cal, int64_t state) {
    if (state == 1) {
        // Centres the field in the header. With a header of 30 and a year height of 16 the offset
        // is (30 - 16 + 2) / 2 = 8, and the field, 14 high, has 8 above and 8 below it.
        const int64_t offset = std::lround((cal.HeaderHeight - cal.YearHeight + Calendar_ScaleY(2)) / 2.0);
        cal.EditX = (float)cal.YearX - Calendar_ScaleX(2);
        cal.EditY = (float)(cal.YearY + offset);
        cal.EditWidth = (float)cal.YearWidth + Calendar_ScaleX(6);
        cal.EditHeight = (float)cal.YearHeight - Calendar_ScaleY(2);
        cal.EditText = std::to_string(cal.ShownYear);
        cal.EditTextColor = cal.FrontColor;
        cal.EditActive = 1;
        cal.EditFont = cal.HeaderFont > 0 && gui::IsFont((int)cal.HeaderFont) ? cal.HeaderFont : cal.GridFont;
        return Calendar_DrawYearEdit(cal);
    }
    const int64_t year = DateGadgets_LeadingNumber(cal.EditText);
    // A year outside 1601 to 2099 leaves EditActive set and turns the text red. Callers recognise
    // the refusal by that flag, not by the result.
    if (year > 1600 && year < 2100) {
        cal.EditActive = 0;
        ShowCandidateMonth(cal, Date64_Make(year, cal.ShownMonth, 1, 0, 0, 0));
        return Calendar_Draw(cal);
    }
    cal.EditTextColor = gui::RGB(255, 0, 0);
    return Calendar_DrawYearEdit(cal);
}

int64_t Calendar_DrawYearEdit(CalendarData& cal) {
    if (!cal.EditActive) return 0;
    const int64_t text = cal.EditTextColor, back = cal.BackColor;
    const int64_t frame = Calendar_BlendColor(cal.BorderColor, cal.FocusColor, 10);
    if (!gui::IsGadget((int)cal.CanvasGadget) || !gui::StartDrawing(gui::CanvasOutput((int)cal.CanvasGadget))) return 0;
    Calendar_UseFont(cal, cal.EditFont);
    const int ex = Round(cal.EditX), ey = Round(cal.EditY), ew = Round(cal.EditWidth), eh = Round(cal.EditHeight);
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Box(ex, ey, ew, eh, back);
    const int64_t textHeight = gui::TextHeight(cal.EditText);
    const int64_t tx = Round(cal.EditX) + SX(3);
    const int64_t ty = Round(cal.EditY + (cal.EditHeight - textHeight) / 2.0);
    gui::ClipOutput(ex, ey, ew, eh);
    // Opening the field leaves EditCursor as it last was, so it is held to 0 up to the text length
    // here, without changing the record.
    const size_t before = (size_t)std::max<int64_t>(0, std::min<int64_t>(cal.EditCursor, (int64_t)cal.EditText.size()));
    // The caret stands one pixel before the end of the text on its left. With the text at 50,
    // digits 7 wide and the cursor at 2, it is 50 + 14 - 1 = 63.
    cal.CaretX = tx + gui::TextWidth(cal.EditText.substr(0, before)) - 1;
    cal.CaretY = ty;
    cal.CaretHeight = textHeight;
    cal.CaretColor = text;
    cal.CaretBackColor = back;
    gui::DrawingMode(gui::DM_TRANSPARENT);
    gui::DrawText((int)tx, (int)ty, cal.EditText, text);
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Line((int)cal.CaretX, (int)ty, 1, (int)textHeight, cal.FrontColor);
    cal.CaretVisible = 1;
    gui::UnclipOutput();
    gui::DrawingMode(gui::DM_OUTLINED);
    gui::Box(ex, ey, ew, eh, frame);
    gui::StopDrawing();
    return 0;
}

// Positions count from 1 and are pulled into the text; a negative count removes nothing. For
// "2024", position 3 and count 1, the parts "20" and "4" remain and give "204".
std::string Calendar_DeleteChars(const std::string& text, int64_t position, int64_t count) {
    const int64_t length = (int64_t)text.size();
    if (position < 1) position = 1;
    if (position > length) position = length;
    // For an empty text the position has just become 0. With a count of 0 the second substr would
    // then start at -1 and throw.
    if (length == 0) return text;
    const int64_t from = std::min(length, position - 1 + std::max<int64_t>(0, count));
    return text.substr(0, (size_t)(position - 1)) + text.substr((size_t)from);
}

// ---------------------------------------------------------------- handlers

int64_t Calendar_OnLeftDown() {
    CalendarData* cal = EventCalendar();
    // Pressing the button merely marks a row; the month is chosen on release, in
    // Calendar_OnLeftUp.
    if (!cal || !cal->ListOpen) return 0;
    const int64_t x = MouseX(*cal), y = MouseY(*cal);
    if (!InsideList(*cal, x, y, cal->ListWidth)) return 0;
    const int64_t entry = EntryAt(*cal, y);
    if (entry >= 0) cal->ListPressed = entry;
    Calendar_DrawMonthList(*cal);
    return 1;
}

int64_t Calendar_OnScrollBar() {
    // The event's gadget is the scroll bar here, not the canvas, so the record is found through
    // the gadget data of the bar.
    CalendarData* cal = Calendar_Find(gui::GetGadgetData(gui::EventGadget()));
    if (!cal || !cal->ListOpen) return 0;
    const int64_t position = gui::GetGadgetState((int)cal->ListScrollBar);
    if (position != cal->ListFirst) {
        cal->ListFirst = position;
        Calendar_DrawMonthList(*cal);
    }
    return 0;
}

int64_t Calendar_OnWheel() {
    CalendarData* cal = EventCalendar();
    // Until a drawing has placed the bar, the wheel has nothing to scroll.
    if (!cal || cal->ListScrollBar <= 0 || cal->ListPlaceScrollBar != 0) return 0;
    const int sb = (int)cal->ListScrollBar;
    const int64_t delta = gui::GetGadgetAttribute((int)cal->CanvasGadget, gui::ATTR_CANVAS_WHEEL_DELTA);
    // A positive delta moves towards the first month. The position is read back so that ListFirst
    // follows what the bar really holds.
    gui::SetGadgetState(sb, gui::GetGadgetState(sb) - delta);
    const int64_t first = gui::GetGadgetState(sb);
    if (first != cal->ListFirst) {
        cal->ListFirst = first;
        Calendar_DrawMonthList(*cal);
    }
    return 0;
}

int64_t Calendar_OnInput() {
    CalendarData* cal = EventCalendar();
    if (!cal || !cal->EditActive) return 0;
    const int64_t c = gui::GetGadgetAttribute((int)cal->CanvasGadget, gui::ATTR_CANVAS_INPUT);
    if (c < '0' || c > '9') return 0;
    std::string& text = cal->EditText;
    cal->EditCursor = std::max<int64_t>(0, std::min<int64_t>(cal->EditCursor, (int64_t)text.size()));
    // Four digits are overwritten in place: "2024" with the cursor at 2 and a typed 3 becomes
    // "2034". A shorter text takes the digit in between instead.
    if (text.size() >= 4) {
        if (cal->EditCursor >= 4) return 0;   // a full year never grows; typing overwrites it
        text[(size_t)cal->EditCursor] = (char)c;
    } else {
        text.insert((size_t)cal->EditCursor, 1, (char)c);
    }
    ++cal->EditCursor;
    // Red waits for the fourth digit, because a shorter text is still being typed and says nothing
    // about the range yet.
    cal->EditTextColor = text.size() == 4 && !IsYear(text) ? gui::RGB(255, 0, 0) : cal->FrontColor;
    return Calendar_DrawYearEdit(*cal);
}

int64_t Calendar_OnKeyDown() {
    CalendarData* cal = EventCalendar();
    if (!cal) return 0;
    const int64_t key = gui::GetGadgetAttribute((int)cal->CanvasGadget, gui::ATTR_CANVAS_KEY);
    // The month view is asked first. It declines while the list or the year field is open, which
    // lets the arrows, Home and End reach the caret.
    if (Calendar_MonthViewKey(*cal, key)) return 0;
    const int64_t length = (int64_t)cal->EditText.size();
    cal->EditCursor = std::max<int64_t>(0, std::min(cal->EditCursor, length));
    bool refused = false;
    switch (key) {
    case gui::VK_LEFT: if (cal->EditCursor > 0) --cal->EditCursor; break;
    case gui::VK_RIGHT: if (cal->EditCursor < length) ++cal->EditCursor; break;
    case gui::VK_HOME: cal->EditCursor = 0; break;
    case gui::VK_END: cal->EditCursor = length; break;
    case gui::VK_BACK:
        // At the start nothing may be deleted: Calendar_DeleteChars would raise position 0 to 1
        // and remove the first digit. The cursor's value is itself the 1-based position of the
        // digit on its left.
        if (cal->EditCursor > 0) {
            cal->EditText = Calendar_DeleteChars(cal->EditText, cal->EditCursor, 1);
            --cal->EditCursor;
        }
        break;
    case gui::VK_DELETE:
        // The digit right of the caret has position EditCursor + 1. At the end of the text that
        // would be pulled back to the last digit, hence the test.
        if (cal->EditCursor < length) cal->EditText = Calendar_DeleteChars(cal->EditText, cal->EditCursor + 1, 1);
        break;
    case gui::VK_RETURN:
        if (cal->EditActive) {
            Calendar_ShowYearEdit(*cal, 0);
            refused = cal->EditActive != 0;
        }
        break;
    default: break;
    }
    if (cal->EditActive) {
        // A refused Enter keeps the red that tells the user why the field stays open.
        if (!refused)
            cal->EditTextColor = cal->EditText.size() == 4 && !IsYear(cal->EditText) ? gui::RGB(255, 0, 0) : cal->FrontColor;
        return Calendar_DrawYearEdit(*cal);
    }
    return Calendar_Draw(*cal);
}

int64_t Calendar_OnLeftUp() {
    CalendarData* cal = EventCalendar();
    if (!cal) return 0;
    const int64_t x = MouseX(*cal), y = MouseY(*cal);
    // A release on the list ends here, so the days and arrows beneath it do not react.
    if (cal->ListOpen && InsideList(*cal, x, y, cal->ListWidth)) {
        const int64_t entry = EntryAt(*cal, y);
        if (entry >= 0) cal->ListCurrent = entry;
        Calendar_ShowMonthList(*cal, 0);
        return 1;
    }
    // A click elsewhere first closes what is open and then still acts on what lies under the
    // mouse. A refused year leaves the field open all the same.
    if (cal->ListOpen) Calendar_ShowMonthList(*cal, 0);
    if (cal->EditActive) Calendar_ShowYearEdit(*cal, 0);

    if (Between(y, cal->ArrowY, cal->ArrowHeight)) {
        if (Between(x, cal->PrevArrowX, cal->ArrowWidth)) {
            const Date64 d = Date64_Add(cal->ShownDate, DATE64_MONTH, -1);
            // The month decides, not the day: from 20 June with a minimum of 25 May the step gives
            // 20 May, which is not before 1 May, so May is shown.
            if (!(cal->MinDate && d < MonthStart(cal->MinDate))) Calendar_ShowMonthOf(*cal, d);
            Calendar_Draw(*cal);
            return 1;
        }
        if (Between(x, cal->NextArrowX, cal->ArrowWidth)) {
            const Date64 d = Date64_Add(cal->ShownDate, DATE64_MONTH, 1);
            // Counting months as year * 12 + month leaves the day out. For a maximum of 10 January
            // 2025, 31 January gives the same 24301 and is still shown.
            const bool beyond = cal->MaxDate && Date64_Year(d) * 12 + Date64_Month(d) >
                                                    Date64_Year(cal->MaxDate) * 12 + Date64_Month(cal->MaxDate);
            if (!beyond) Calendar_ShowMonthOf(*cal, d);
            Calendar_Draw(*cal);
            return 1;
        }
    }
    if (Between(y, cal->MonthY, cal->HeaderHeight)) {
        if (Between(x, cal->MonthX, cal->MonthWidth)) {
            Calendar_ShowMonthList(*cal, 1);
            return 1;
        }
        if (Between(x, cal->YearX, cal->YearWidth)) {
            Calendar_ShowYearEdit(*cal, 1);
            return 1;
        }
    }
    const std::string* day = DayAt(*cal, x, y);
    if (!day) return 0;
    // A cell holds just the day's number; year and month come from the shown month. A click on a
    // day beyond a limit chooses the limit itself.
    cal->SelectedDate = WithinLimits(*cal, Date64_Make(cal->ShownYear, cal->ShownMonth, std::stoll(*day), 0, 0, 0));
    PostChosenDay(*cal);
    Calendar_Draw(*cal);
    return 0;
}

int64_t Calendar_OnMouseMove() {
    CalendarData* cal = EventCalendar();
    if (!cal) return 0;
    const int canvas = (int)cal->CanvasGadget;
    const int64_t x = MouseX(*cal), y = MouseY(*cal);
    auto cursor = [canvas](int shape) { gui::SetGadgetAttribute(canvas, gui::ATTR_CANVAS_CURSOR, shape); };
    if (cal->ListOpen) {
        const double width = cal->ListWidth - (cal->ListPlaceScrollBar == 0 ? Calendar_ScaleX(16) : 0);
        // Over a row the cursor shape is left as it is.
        if (InsideList(*cal, x, y, width) && EntryAt(*cal, y) >= 0) return 1;
    }
    // These areas repeat those of Calendar_OnLeftUp, so that the hand appears where a click acts;
    // change them together.
    if (Between(y, cal->ArrowY, cal->ArrowHeight) &&
        (Between(x, cal->PrevArrowX, cal->ArrowWidth) || Between(x, cal->NextArrowX, cal->ArrowWidth))) {
        cursor(gui::CURSOR_HAND);
        return 1;
    }
    if (Between(y, cal->MonthY, cal->HeaderHeight) &&
        (Between(x, cal->MonthX, cal->MonthWidth) || Between(x, cal->YearX, cal->YearWidth))) {
        cursor(gui::CURSOR_HAND);
        return 1;
    }
    if (DayAt(*cal, x, y)) {
        cursor(gui::CURSOR_HAND);
        return 1;
    }
    cursor(gui::CURSOR_DEFAULT);
    return 0;
}

int64_t Calendar_OnResize() {
    CalendarData* cal = EventCalendar();
    if (cal) Calendar_Draw(*cal);
    return 0;
}

int64_t Calendar_OnWindowSize() {
    for (auto& [key, cal] : gCalendarMap) {
        const int canvas = (int)cal.CanvasGadget, window = (int)cal.HostWindow;
        if (!gui::IsGadget(canvas) || !(cal.CreateFlags & CALENDAR_FLAG_RESIZE) || !gui::IsWindow(window)) continue;
        // The new size starts from the sizes at creation, not the present ones, so rounding does
        // not add up over many events. A window grown from 400 to 460 turns a width of 210 into
        // 270.
        const double dw = gui::WindowWidth(window) - cal.HostWindowWidth;
        const double dh = gui::WindowHeight(window) - cal.HostWindowHeight;
        gui::ResizeGadget(canvas, gui::IGNORE, gui::IGNORE, Round(cal.CreateWidth + dw), Round(cal.CreateHeight + dh));
        Calendar_Draw(cal);
    }
    return 0;
}
