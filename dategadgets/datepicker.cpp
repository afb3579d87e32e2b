// The date picker's record, mask, values, drawing, the shared popup and the start-up.
#include "dategadgets/datepicker.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dategadgets/button_image.h"
#include "dategadgets/calendar.h"
#include "dategadgets/gadget_common.h"
#include "platform/gui/gui.h"

// Keeps a record for each picker, found by its gadget number as text, and shows and edits its date
// through the fields of a mask. A date is split into the texts in Values, drawing reads them, and
// DateEx_ValuesToDate composes them into a date again. Many methods work on gDateExCurrent, which
// DateEx_Use, DateEx_Create or a loop over the map has to set first. The pickers share one popup
// calendar: opening hands it the picker's canvas number, limits and date, and a chosen day finds
// its way back by that number. DateEx_Init has to run before pickers are created, since they copy
// the popup's handles at creation.
std::map<std::string, DateExData> gDateExMap;
// Points into gDateExMap. Adding other records leaves it valid, as std::map does not move its
// elements, but erasing its own record does not; DateEx_Free therefore sets it to null.
DateExData* gDateExCurrent = nullptr;
int64_t gDateExPopupWindow = 0;
int64_t gDateExPopupCalendar = 0;
int64_t gDateExButtonImage = 0;

namespace {

int Round(double v) { return (int)std::lround(v); }

int64_t ValueOf(const std::string& text) { return DateGadgets_LeadingNumber(text); }

std::string TwoDigits(int64_t v) { return DateGadgets_ZeroPadded(v, 2); }

void BindPopupSelect() {
    // Remembers which calendar has been bound, so that repeated calls do not make one chosen day
    // run the handler several times. A popup calendar with another number is bound anew.
    static int64_t boundTo = 0;
    if (gDateExPopupCalendar <= 0 || boundTo == gDateExPopupCalendar) return;
    gui::BindGadgetEvent((int)gDateExPopupCalendar, [] { DateEx_OnPopupSelect(); }, CALENDAR_EVENTTYPE_DAY);
    boundTo = gDateExPopupCalendar;
}

// Per picker: a window closed and opened again under its number has lost its bindings. Several
// pickers in one window run the handlers more than once, which changes nothing further.
void BindWindowHandlers(int64_t window) {
    if (window < 0) return;
    const int w = (int)window;
    gui::BindEvent(gui::EVENT_SIZE_WINDOW, [] { DateEx_OnWindowSize(); }, w);
    // The popup is a window of its own, placed by screen coordinates, and would stay behind when
    // the picker's window moves.
    gui::BindEvent(gui::EVENT_MOVE_WINDOW, [] { DateEx_HideAllPopups(); }, w);
    gui::BindEvent(gui::EVENT_DEACTIVATE_WINDOW, [] { DateEx_HideAllPopups(); }, w);
    gui::BindEvent(gui::EVENT_CLOSE_WINDOW, [] { DateEx_HideAllPopups(); }, w);
}

void BindPickerHandlers(int64_t canvas) {
    const int g = (int)canvas;
    gui::BindGadgetEvent(g, [] { DateEx_OnMouseMove(); }, gui::ET_MOUSE_MOVE);
    gui::BindGadgetEvent(g, [] { DateEx_OnMouseLeave(); }, gui::ET_MOUSE_LEAVE);
    gui::BindGadgetEvent(g, [] { DateEx_OnLeftButtonDown(); }, gui::ET_LEFT_BUTTON_DOWN);
    gui::BindGadgetEvent(g, [] { DateEx_OnLeftButtonUp(); }, gui::ET_LEFT_BUTTON_UP);
    gui::BindGadgetEvent(g, [] { DateEx_OnLostFocus(); }, gui::ET_LOST_FOCUS);
    gui::BindGadgetEvent(g, [] { DateEx_OnRedraw(); }, gui::ET_RESIZE);
    gui::BindGadgetEvent(g, [] { DateEx_OnFocus(); }, gui::ET_FOCUS);
    gui::BindGadgetEvent(g, [] { DateEx_OnKeyDown(); }, gui::ET_KEY_DOWN);
    gui::BindGadgetEvent(g, [] { DateEx_OnInput(); }, gui::ET_INPUT);
}

}  // namespace

float DateEx_ScaleX(double value) { return value <= 0 ? 0.0f : (float)DateGadgets_Scale(value, DateGadgets_DpiX()); }
float DateEx_ScaleY(double value) { return value <= 0 ? 0.0f : (float)DateGadgets_Scale(value, DateGadgets_DpiY()); }
int64_t DateEx_BlendColor(int64_t a, int64_t b, double percent) { return DateGadgets_BlendColor(a, b, percent); }
int64_t DateEx_CurrentWindow() { return gui::CurrentGadgetListWindow(); }

// An unknown gadget leaves gDateExCurrent null, not at the picker used before. Callers must stop
// on false, since the methods behind it dereference the pointer untested.
bool DateEx_Use(int64_t gadget) {
    auto it = gDateExMap.find(std::to_string(gadget));
    gDateExCurrent = it == gDateExMap.end() ? nullptr : &it->second;
    return gDateExCurrent != nullptr;
}

// ---------------------------------------------------------------- start-up

int64_t DateEx_Init() {
    std::vector<unsigned char> png(kDateExButtonPngSize);
    // Goes in as the size of the buffer and comes back as the number of bytes written. If
    // unpacking fails, the image number stays 0 and buttons are drawn without a picture.
    uLongf unpacked = (uLongf)png.size();
    if (uncompress(png.data(), &unpacked, kDateExButtonPacked, kDateExButtonPackedSize) == Z_OK)
        gDateExButtonImage = gui::CatchImage(gui::ANY, png.data(), unpacked);
    // A popup that never takes the focus, so that a picker keeps it while its calendar is used.
    gDateExPopupWindow = gui::OpenWindow(gui::ANY, 0, 0, 210, 160, "",
                                         gui::WF_BORDERLESS | gui::WF_INVISIBLE | gui::WF_NO_ACTIVATE |
                                             gui::WF_STAY_ON_TOP);
    // Without a window no calendar is made, and pickers created later find no popup to open.
    if (gDateExPopupWindow > 0) {
        gDateExPopupCalendar = Calendar_Create(-1, 0, 0, -1, -1, 0, 0, gDateExPopupWindow);
        BindPopupSelect();
    }
    return 0;
}

int64_t DateEx_AttachPopup() {
    DateExData& r = *gDateExCurrent;
    r.PopupWindow = gDateExPopupWindow;
    if (r.PopupWindow != 0) {
        r.PopupCalendar = gDateExPopupCalendar;
        // The button picture is given to a picker together with the calendar; without one the
        // button stays plain.
        if (r.PopupCalendar != 0) r.ButtonImage = gDateExButtonImage;
    }
    return 0;
}

// ---------------------------------------------------------------- mask and values

int64_t DateEx_ParseMask(const std::string& mask) {
    DateExData& r = *gDateExCurrent;
    r.Fields.clear();
    struct Token { const char* text; int64_t type; };
    static const Token kTokens[] = {{"%yy", 5}, {"%mm", 4}, {"%dd", 3}, {"%hh", 6}, {"%ii", 7}, {"%ss", 8}};
    size_t at = 0;
    // The mask "%dd.%mm.%yyyy" gives five fields with the types 3, -1, 4, -1 and 5, and FieldIndex
    // then leads from 3 to 0, from 4 to 2 and from 5 to 4.
    for (size_t round = 0; round < mask.size() && at < mask.size(); ++round) {
        // The long year is tested before the table; otherwise "%yy" would match and leave "yy"
        // behind as plain text.
        if (mask[at] == '%' && mask.compare(at, 5, "%yyyy") == 0) {
            r.Fields.push_back({5, "%yyyy", 0, 0});
            r.FieldIndex["5"] = (int64_t)r.Fields.size() - 1;
            at += 5;
        } else if (mask[at] == '%') {
            // A percent sign with unknown letters also takes three characters and adds a field
            // with its default values. A lone percent sign at the end moves the position past the
            // mask, which ends the loop.
            DateExField field;
            for (const Token& t : kTokens)
                if (mask.compare(at, 3, t.text) == 0) field = {t.type, t.text, 0, 0};
            r.Fields.push_back(field);
            if (field.Type != 0) r.FieldIndex[std::to_string(field.Type)] = (int64_t)r.Fields.size() - 1;
            at += 3;
        } else {
            // Plain text is stored one character to a field with type -1, so drawing shows it as
            // it stands.
            r.Fields.push_back({-1, std::string(1, mask[at]), 0, 0});
            at += 1;
        }
    }
    return 0;
}

int64_t DateEx_DateToValues(Date64 date) {
    // The seven texts are filled whatever the mask shows. A picker without time fields thus still
    // carries its time of day, and one with a short year still has the full year for composing the
    // date.
    DateExData& r = *gDateExCurrent;
    const std::string year = std::to_string(Date64_Year(date));
    r.Values["%yyyy"] = year;
    r.Values["%yy"] = year.size() > 2 ? year.substr(year.size() - 2) : year;
    r.Values["%mm"] = TwoDigits(Date64_Month(date));
    r.Values["%dd"] = TwoDigits(Date64_Day(date));
    r.Values["%hh"] = TwoDigits(Date64_Hour(date));
    r.Values["%ii"] = TwoDigits(Date64_Minute(date));
    r.Values["%ss"] = TwoDigits(Date64_Second(date));
    return 0;
}

Date64 DateEx_ValuesToDate() {
    DateExData& r = *gDateExCurrent;
    // Parts that do not fit together are carried on by Date64_Make: day 31 with month 04 gives 1
    // May. The year comes from the four-digit text even when the mask shows two digits.
    return Date64_Make(ValueOf(r.Values["%yyyy"]), ValueOf(r.Values["%mm"]), ValueOf(r.Values["%dd"]),
                       ValueOf(r.Values["%hh"]), ValueOf(r.Values["%ii"]), ValueOf(r.Values["%ss"]));
}

int64_t DateEx_ClampDate() {
    DateExData& r = *gDateExCurrent;
    // A limit of 0 means none. The values are composed anew for the second test, so the maximum
    // wins if the limits cross.
    if (r.MinDate != 0 && DateEx_ValuesToDate() < r.MinDate) DateEx_DateToValues(r.MinDate);
    if (r.MaxDate != 0 && DateEx_ValuesToDate() > r.MaxDate) DateEx_DateToValues(r.MaxDate);
    return 0;
}

int64_t DateEx_DaysInMonth(int64_t month, int64_t year) {
    // A mask without the full year works with two digits, so 24 is taken as 2024 and February gets
    // 29 days.
    if (gDateExCurrent && gDateExCurrent->Mask.find("%yyyy") == std::string::npos) year += 2000;
    if (month == 2) return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    // Up to July the odd months have 31 days, from August on the even ones.
    return (month < 8 && month % 2 == 1) || (month >= 8 && month % 2 == 0) ? 31 : 30;
}

// ---------------------------------------------------------------- drawing

int64_t DateEx_Box(int64_t x, int64_t y, int64_t width, int64_t height, int64_t colour) {
    // Takes the rounding of the current picker, so that the background and the border follow the
    // same corners.
    const int64_t radius = gDateExCurrent ? gDateExCurrent->Radius : 0;
    if (radius != 0) gui::RoundBox((int)x, (int)y, (int)width, (int)height, (int)radius, (int)radius, colour);
    else gui::Box((int)x, (int)y, (int)width, (int)height, colour);
    return 0;
}

int64_t DateEx_Draw() {
    DateExData& r = *gDateExCurrent;
    if (r.DrawingSuppressed) return 0;
    const int canvas = (int)r.CanvasGadget;
    if (!gui::IsGadget(canvas)) return 0;
    // The gadget's size is in unscaled units while drawing counts pixels.
    const int64_t w = Round(DateEx_ScaleX(gui::GadgetWidth(canvas)));
    const int64_t h = Round(DateEx_ScaleY(gui::GadgetHeight(canvas)));
    if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return 0;
    int64_t text = r.FrontColor, inside = r.BackColor, border = r.BorderColor;
    if (r.Disabled) text = border = r.DisabledFrontColor, inside = r.DisabledBackColor;
    gui::DrawingMode(gui::DM_DEFAULT);
    // The whole canvas is painted first, because a rounded box leaves the corners free and old
    // pixels would remain there.
    gui::Box(0, 0, (int)w, (int)h, r.GadgetBackColor);
    DateEx_Box(0, 0, w, h, inside);
    gui::ClipOutput(0, 0, (int)w, (int)h);
    if (r.Font > 0 && gui::IsFont((int)r.Font)) gui::DrawingFont((int)r.Font);
    const int64_t th = gui::TextHeight("Abc");
    int64_t x = Round(DateEx_ScaleX(5));
    const int64_t y = (h - th) / 2;
    for (DateExField& field : r.Fields) {
        // Types 3 to 8 stand for date parts and take their text from Values; other fields show
        // their own text.
        const bool value = field.Type >= 3 && field.Type <= 8;
        const std::string shown = value ? r.Values[field.Text] : field.Text;
        const int64_t width = gui::TextWidth(shown);
        // Place and width are measured during drawing, since they depend on the font and the
        // present text. They are out of date once a value changes until the next drawing.
        if (value) field.Left = x, field.Span = width;
        // The highlight goes away while the button has the focus, so that one place at a time
        // shows where keys go.
        if (r.Selected == field.Type && !r.ButtonFocused) {
            gui::DrawingMode(gui::DM_DEFAULT);
            gui::DrawText((int)x, (int)y, shown, r.HighlightFrontColor, r.HighlightBackColor);
        } else {
            gui::DrawingMode(gui::DM_TRANSPARENT);
            gui::DrawText((int)x, (int)y, shown, text);
        }
        x += width;
    }
    if (!(r.CreateFlags & DATEEX_FLAG_BORDERLESS)) {
        gui::DrawingMode(gui::DM_OUTLINED);
        DateEx_Box(0, 0, w, h, border);
    }
    if (!(r.CreateFlags & DATEEX_FLAG_NOBUTTON)) {
        r.ButtonImageWidth = DateEx_ScaleX(16);
        r.ButtonImageHeight = DateEx_ScaleY(16);
        // Runs inside the drawing opened above and reads the image size set just before, so it
        // cannot be called earlier or on its own.
        DateEx_DrawButton();
    }
    gui::UnclipOutput();
    gui::StopDrawing();
    return 0;
}

int64_t DateEx_DrawButton() {
    DateExData& r = *gDateExCurrent;
    const int canvas = (int)r.CanvasGadget;
    const int64_t h = Round(DateEx_ScaleY(gui::GadgetHeight(canvas)));
    // The button takes the right 25 units of the gadget over its full height.
    r.ButtonX = DateEx_ScaleX(gui::GadgetWidth(canvas) - 25);
    const int bx = Round(r.ButtonX), bw = Round(DateEx_ScaleX(25));
    if (r.ButtonState == 1 || r.ButtonState == 2) {
        if (r.Radius == 0) {
            gui::DrawingMode(gui::DM_DEFAULT);
            gui::Box(bx, 0, bw, (int)h, DateEx_BlendColor(r.FocusColor, r.BackColor, r.ButtonState == 2 ? 20 : 10));
            gui::DrawingMode(gui::DM_OUTLINED);
            gui::Box(bx, 0, bw, (int)h, r.FocusColor);
        } else {
            gui::DrawingMode(gui::DM_DEFAULT);
            // A filled box would cover the rounded corners, so a rounded picker shows a line at
            // the button's left edge instead, at least one pixel wide.
            gui::Line(bx, 0, std::max(1, Round(DateEx_ScaleX(1))), (int)h, gui::RGB(0, 0, 0));
        }
    }
    // ButtonFocused stays set when the canvas loses the focus, unless something clears it, so the
    // active gadget is checked as well.
    if (r.ButtonFocused && gui::GetActiveGadget() == canvas) {
        const int inset = std::max(1, Round(DateEx_ScaleX(2)));
        gui::DrawingMode(gui::DM_OUTLINED);
        gui::Box(bx + inset, inset, bw - 2 * inset, (int)h - 2 * inset, r.FocusColor);
    }
    if (r.ButtonImage > 0 && gui::IsImage((int)r.ButtonImage)) {
        gui::DrawingMode(gui::DM_ALPHA_BLEND);
        // Centres the picture. With the button at 100, 25 wide, and an image of 16, the left edge
        // is 100 + 4.5, rounded to 105.
        gui::DrawImage((int)r.ButtonImage, Round(r.ButtonX + (bw - r.ButtonImageWidth) / 2.0),
                       Round((h - r.ButtonImageHeight) / 2.0), Round(r.ButtonImageWidth), Round(r.ButtonImageHeight));
    }
    return 0;
}

// ---------------------------------------------------------------- the popup

int64_t DateEx_OpenPopup() {
    DateExData& r = *gDateExCurrent;
    if (r.PopupWindow == 0 || !gui::IsWindow((int)r.PopupWindow)) return 0;
    const int canvas = (int)r.CanvasGadget;
    // The popup hangs below the picker and overlaps it by one pixel: a canvas at 300 with a height
    // of 24 puts it at 323.
    gui::ResizeWindow((int)r.PopupWindow, gui::GadgetScreenX(canvas) + (int)r.PopupOffsetX,
                      gui::GadgetScreenY(canvas) + gui::GadgetHeight(canvas) - 1, gui::IGNORE, gui::IGNORE);
    gui::HideWindow((int)r.PopupWindow, false, true);
    // This number is the link back: DateEx_OnPopupSelect reads it to learn which picker the shared
    // calendar is serving.
    gui::SetGadgetData((int)r.PopupCalendar, r.CanvasGadget);
    // Both limits every time: the calendar is shared, and one picker's limits must not bind the next.
    Calendar_SetAttribute(r.PopupCalendar, CALENDAR_MINIMUM, r.MinDate);
    Calendar_SetAttribute(r.PopupCalendar, CALENDAR_MAXIMUM, r.MaxDate);
    Calendar_SetDate(r.PopupCalendar, DateEx_ValuesToDate());
    r.PopupOpen = 1;
    // Escape closes the popup, not the dialog around the picker.
    gui::SetGadgetAttribute(canvas, gui::ATTR_CANVAS_KEEP_ESCAPE, 1);
    return 0;
}

int64_t DateEx_HidePopup() {
    DateExData& r = *gDateExCurrent;
    if (r.PopupWindow != 0 && gui::IsWindow((int)r.PopupWindow)) gui::HideWindow((int)r.PopupWindow, true);
    r.PopupOpen = 0;
    // Gives Escape back to the surrounding dialog. The gadget is tested because it may already be
    // gone when the popup is hidden.
    if (gui::IsGadget((int)r.CanvasGadget)) gui::SetGadgetAttribute((int)r.CanvasGadget, gui::ATTR_CANVAS_KEEP_ESCAPE, 0);
    return 0;
}

int64_t DateEx_NotifyChange() {
    const DateExData& r = *gDateExCurrent;
    // The date is composed from Values, so these have to hold the new date before the call. It
    // travels as the data of both events.
    const Date64 date = DateEx_ValuesToDate();
    gui::PostEvent(DATEEX_EVENT_CHANGE, (int)r.HostWindow, (int)r.CanvasGadget, DATEEX_EVENTTYPE_CHANGE, date);
    gui::PostEvent(gui::EVENT_GADGET, (int)r.HostWindow, (int)r.CanvasGadget, DATEEX_EVENTTYPE_CHANGE, date);
    return 0;
}

int64_t DateEx_OnPopupSelect() {
    if (gui::EventGadget() != gDateExPopupCalendar || gui::EventType() != CALENDAR_EVENTTYPE_DAY) return 0;
    // If the picker that opened the calendar no longer has a record, the chosen day is dropped.
    if (!DateEx_Use(gui::GetGadgetData((int)gDateExPopupCalendar))) return 0;
    return DateEx_TakeCalendarDay(Calendar_GetDate(gDateExPopupCalendar));
}

int64_t DateEx_TakeCalendarDay(Date64 d) {
    DateExData& r = *gDateExCurrent;
    // The picker keeps its time of day.
    if (int64_t v = ValueOf(r.Values["%hh"])) d = Date64_Add(d, DATE64_HOUR, v);
    // To a day at midnight, 14 hours and 30 minutes add up to 14:30. A part of 0 needs no
    // addition.
    if (int64_t v = ValueOf(r.Values["%ii"])) d = Date64_Add(d, DATE64_MINUTE, v);
    if (int64_t v = ValueOf(r.Values["%ss"])) d = Date64_Add(d, DATE64_SECOND, v);
    // The new date may be written no earlier, because the three lines above still read the old
    // time from Values.
    DateEx_DateToValues(d);
    DateEx_HidePopup();
    DateEx_NotifyChange();
    return DateEx_Draw();
}

int64_t DateEx_HideAllPopups() {
    // The loop moves gDateExCurrent along the map. A caller that goes on with a certain picker has
    // to select it again with DateEx_Use; the same holds for DateEx_OnWindowSize.
    for (auto& [key, record] : gDateExMap) {
        gDateExCurrent = &record;
        if (gui::IsGadget((int)record.CanvasGadget) && gui::IsWindow((int)record.HostWindow) && record.PopupOpen)
            DateEx_HidePopup();
    }
    return 0;
}

int64_t DateEx_OnWindowSize() {
    for (auto& [key, record] : gDateExMap) {
        gDateExCurrent = &record;
        const int canvas = (int)record.CanvasGadget, window = (int)record.HostWindow;
        if (!gui::IsGadget(canvas) || !(record.CreateFlags & DATEEX_FLAG_RESIZE) || !gui::IsWindow(window)) continue;
        // Changes are measured against the window size at creation, so running the handler twice
        // for one event gives the same place and size.
        const double dx = gui::WindowWidth(window) - record.HostWindowWidth;
        const double dy = gui::WindowHeight(window) - record.HostWindowHeight;
        int x = gui::IGNORE, y = gui::IGNORE, w = gui::IGNORE, h = gui::IGNORE;
        const int64_t mode = record.ResizeMode;
        // Mode 0 lets width and height grow. Otherwise the bits add up: 1 moves x, 2 moves y, 4
        // widens and 8 heightens. With mode 1 and a window 60 wider, the picker moves 60 to the
        // right and keeps its distance from the right edge.
        if (mode == 0) {
            w = Round(record.CreateWidth + dx);
            h = Round(record.CreateHeight + dy);
        } else {
            if (mode & 1) x = Round(record.CreateX + dx);
            if (mode & 2) y = Round(record.CreateY + dy);
            if (mode & 4) w = Round(record.CreateWidth + dx);
            if (mode & 8) h = Round(record.CreateHeight + dy);
        }
        gui::ResizeGadget(canvas, x, y, w, h);
        DateEx_Draw();
    }
    return 0;
}

// ---------------------------------------------------------------- placing a picker

int64_t DateEx_Create(int64_t gadget, int64_t x, int64_t y, int64_t width, int64_t height, const std::string& mask,
                      Date64 date, int64_t flags, int64_t window) {
    if (window == -1) window = DateEx_CurrentWindow();
    // A stop of the window's Tab order, whose drop-down button is a stop of its own.
    const int made = gui::CanvasGadget((int)gadget, (int)x, (int)y, (int)width, (int)height,
                                       gui::CANVAS_KEYBOARD | gui::CANVAS_TAB_STOP);
    // Left before the map is touched, so a failed canvas leaves no record behind.
    if (made == 0) return 0;
    // For -1 the toolkit picks the number, and the record, its key and the bindings must use that
    // one.
    if (gadget == -1) gadget = made;
    DateExData& r = gDateExMap[std::to_string(gadget)];
    // A gadget number used again may still have a record, whose values and limits must not pass to
    // the new picker.
    r = DateExData{};
    // Has to stand before DateEx_ParseMask, DateEx_AttachPopup and DateEx_DateToValues, which
    // write to the current record.
    gDateExCurrent = &r;
    r.CanvasGadget = gadget;
    r.HostWindow = window;
    r.Font = DateGadgets_DefaultFont();
    r.FrontColor = DateGadgets_SystemColor(SYSCOLOR_WINDOW_TEXT);
    r.BackColor = DateGadgets_SystemColor(SYSCOLOR_WINDOW);
    r.BorderColor = gui::RGB(160, 160, 160);
    r.GadgetBackColor = DateGadgets_SystemColor(SYSCOLOR_MENU);
    r.FocusColor = DateGadgets_SystemColor(SYSCOLOR_MENU_HIGHLIGHT);
    r.HighlightBackColor = DateGadgets_SystemColor(SYSCOLOR_MENU_HIGHLIGHT);
    r.HighlightFrontColor = gui::RGB(255, 255, 255);
    r.DisabledFrontColor = gui::RGB(125, 114, 114);
    r.DisabledBackColor = gui::RGB(202, 204, 204);
    r.CreateFlags = flags;
    r.Mask = mask;
    DateEx_ParseMask(mask);
    // DateEx_OnWindowSize computes from these sizes and skips pickers without the flag, so others
    // need not store them.
    if (flags & DATEEX_FLAG_RESIZE) {
        r.HostWindowWidth = (float)gui::WindowWidth((int)window);
        r.HostWindowHeight = (float)gui::WindowHeight((int)window);
        r.CreateX = (float)x, r.CreateY = (float)y, r.CreateWidth = (float)width, r.CreateHeight = (float)height;
    }
    DateEx_AttachPopup();
    // A negative year makes Date64_Make return the present time. A date of 0 or below therefore
    // starts the picker at now, with its time of day.
    DateEx_DateToValues(date < 1 ? Date64_Make(-1, 0, 0, 0, 0, 0) : date);
    BindPickerHandlers(gadget);
    DateEx_FocusButton(false);
    BindPopupSelect();
    BindWindowHandlers(window);
    DateEx_Draw();
    return gadget;
}

// An unknown gadget gives 0, which is also the value of 1970-01-01 at midnight.
Date64 DateEx_GetDate(int64_t gadget) { return DateEx_Use(gadget) ? DateEx_ValuesToDate() : 0; }

int64_t DateEx_SetDate(int64_t gadget, Date64 date) {
    if (!DateEx_Use(gadget)) return 0;
    DateEx_DateToValues(date);
    // A date beyond a limit is replaced by the limit. Setting a date from the program redraws but
    // posts no change event, unlike a day chosen in the popup.
    DateEx_ClampDate();
    return DateEx_Draw();
}

int64_t DateEx_SetLimits(int64_t gadget, Date64 minDate, Date64 maxDate) {
    if (!DateEx_Use(gadget)) return 0;
    gDateExCurrent->MinDate = minDate;
    gDateExCurrent->MaxDate = maxDate;
    // New limits act on the present value at once, again without an event; 0 lifts a limit.
    DateEx_ClampDate();
    return DateEx_Draw();
}

int64_t DateEx_Free(int64_t gadget) {
    if (!DateEx_Use(gadget)) return 0;
    // The popup is hidden while the record still exists, because DateEx_HidePopup reads it. The
    // bindings go before the gadget, and the record goes last.
    if (gDateExCurrent->PopupOpen) DateEx_HidePopup();
    gui::UnbindGadgetEvent((int)gadget);
    if (gui::IsGadget((int)gadget)) gui::FreeGadget((int)gadget);
    gDateExMap.erase(std::to_string(gadget));
    gDateExCurrent = nullptr;
    return 0;
}
