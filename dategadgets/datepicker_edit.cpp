// The date picker under the mouse and the keyboard: the drop-down button, the choice of a field, the
// arrow keys and typed digits. Every edit keeps the field in its range and the day in its month, pulls
// the date into the limits, tells the window and redraws.
#include <algorithm>
#include <cmath>
#include <string>

#include "dategadgets/calendar.h"
#include "dategadgets/datepicker.h"
#include "dategadgets/gadget_common.h"
#include "platform/gui/gui.h"

namespace {

constexpr int64_t kDay = 3, kMonth = 4, kYear = 5, kHour = 6, kMinute = 7, kSecond = 8;

int Round(double v) { return (int)std::lround(v); }

int64_t ValueOf(const std::string& text) { return DateGadgets_LeadingNumber(text); }

std::string Digits(int64_t v, size_t width) { return DateGadgets_ZeroPadded(v, width); }
std::string LastTwo(const std::string& s) { return s.size() > 2 ? s.substr(s.size() - 2) : s; }

bool EventPicker() { return DateEx_Use(gui::EventGadget()); }
int64_t MouseX() { return gui::GetGadgetAttribute(gui::EventGadget(), gui::ATTR_CANVAS_MOUSE_X); }

bool ButtonShown() { return !(gDateExCurrent->CreateFlags & DATEEX_FLAG_NOBUTTON); }
bool OverButton(int64_t x) {
    const DateExData& r = *gDateExCurrent;
    return ButtonShown() && Round(r.ButtonX) < x && x < Round(r.ButtonX + DateEx_ScaleX(25));
}
const DateExField* FieldAt(int64_t x) {
    for (const DateExField& f : gDateExCurrent->Fields)
        if (f.Type >= kDay && f.Type <= kSecond && f.Left < x && x < f.Left + f.Span) return &f;
    return nullptr;
}
void SetButtonState(int64_t state) {
    if (gDateExCurrent->ButtonState == state) return;
    gDateExCurrent->ButtonState = state;
    DateEx_Draw();
}
bool FullYearMask() { return gDateExCurrent->Mask.find("%yyyy") != std::string::npos; }

// The position of the selected field in Fields, -1 when there is none.
int64_t SelectedPosition() {
    const DateExData& r = *gDateExCurrent;
    auto it = r.FieldIndex.find(std::to_string(r.Selected));
    if (it == r.FieldIndex.end() || it->second < 0 || it->second >= (int64_t)r.Fields.size()) return -1;
    return it->second;
}

void SetYear(int64_t year) {
    std::map<std::string, std::string>& v = gDateExCurrent->Values;
    v["%yyyy"] = Digits(year, 4);
    v["%yy"] = LastTwo(v["%yyyy"]);
}

void ClampDay() {
    std::map<std::string, std::string>& v = gDateExCurrent->Values;
    const int64_t length = DateEx_DaysInMonth(ValueOf(v["%mm"]), ValueOf(v["%yyyy"]));
    if (ValueOf(v["%dd"]) > length) v["%dd"] = std::to_string(length);
}

void AfterChange() {
    DateEx_ClampDate();
    DateEx_NotifyChange();
    DateEx_Draw();
}

void TogglePopup() {
    if (gDateExCurrent->PopupOpen) DateEx_HidePopup();
    else DateEx_OpenPopup();
}

// While the calendar is open the keyboard stays in the picker and works its month view: the arrows
// and Page keys move the day there, Return takes it.
bool KeyForOpenCalendar(int64_t key) {
    const DateExData& r = *gDateExCurrent;
    CalendarData* calendar = Calendar_Find(r.PopupCalendar);
    if (!r.PopupOpen || !calendar) return false;
    if (key == gui::VK_RETURN) {
        DateEx_TakeCalendarDay(Calendar_GetDate(r.PopupCalendar));
        return true;
    }
    return Calendar_MonthViewKey(*calendar, key) != 0;
}

}  // namespace

// The drop-down button is a Tab stop after the fields: Tab from the fields and Shift+Tab from the
// button stay in the picker, the others move the focus on.
int64_t DateEx_FocusButton(bool onButton) {
    DateExData& r = *gDateExCurrent;
    r.ButtonFocused = onButton && ButtonShown() ? 1 : 0;
    const int64_t keep = !ButtonShown() ? 0 : r.ButtonFocused ? gui::KEEP_TAB_BACKWARD : gui::KEEP_TAB_FORWARD;
    if (gui::IsGadget((int)r.CanvasGadget)) gui::SetGadgetAttribute((int)r.CanvasGadget, gui::ATTR_CANVAS_KEEP_TAB, keep);
    return 0;
}

int64_t DateEx_OnRedraw() {
    if (EventPicker()) DateEx_Draw();
    return 0;
}

int64_t DateEx_OnMouseMove() {
    if (!EventPicker()) return 0;
    DateExData& r = *gDateExCurrent;
    const int64_t x = MouseX();
    if (ButtonShown()) {
        if (OverButton(x)) {
            SetButtonState(1);
            return 0;
        }
        SetButtonState(0);
    }
    if (const DateExField* field = FieldAt(x)) {
        if (r.Hover == 0) {
            r.Hover = field->Type;
            gui::SetGadgetAttribute((int)r.CanvasGadget, gui::ATTR_CANVAS_CURSOR, gui::CURSOR_HAND);
        }
        return 0;
    }
    if (r.Hover != 0) {
        r.Hover = 0;
        gui::SetGadgetAttribute((int)r.CanvasGadget, gui::ATTR_CANVAS_CURSOR, gui::CURSOR_DEFAULT);
    }
    return 0;
}

int64_t DateEx_OnMouseLeave() {
    if (EventPicker()) SetButtonState(0);
    return 0;
}

int64_t DateEx_OnLeftButtonDown() {
    if (!EventPicker()) return 0;
    DateExData& r = *gDateExCurrent;
    const int64_t x = MouseX();
    if (ButtonShown()) {
        if (OverButton(x)) {
            SetButtonState(2);
            return 0;
        }
        SetButtonState(0);
    }
    // Unfinished values become the smallest valid ones; this is no change worth reporting.
    std::map<std::string, std::string>& v = r.Values;
    if (ValueOf(v["%yyyy"]) <= 1600) v["%yyyy"] = "1601", v["%yy"] = "01";
    if (ValueOf(v["%mm"]) < 1) v["%mm"] = "01";
    if (ValueOf(v["%dd"]) < 1) v["%dd"] = "01";
    const DateExField* field = FieldAt(x);
    r.Selected = field ? field->Type : 0;
    DateEx_FocusButton(false);
    return DateEx_Draw();
}

int64_t DateEx_OnLeftButtonUp() {
    if (!EventPicker()) return 0;
    if (ButtonShown() && OverButton(MouseX())) TogglePopup();
    SetButtonState(0);
    return 0;
}

int64_t DateEx_OnFocus() {
    if (!EventPicker()) return 0;
    // Shift+Tab comes in on the button, Tab on the fields; a click chooses for itself.
    if (gui::EventData() == gui::FOCUS_BY_BACKTAB) DateEx_FocusButton(true);
    else if (gui::EventData() == gui::FOCUS_BY_TAB) DateEx_FocusButton(false);
    return DateEx_Draw();
}

int64_t DateEx_OnLostFocus() {
    if (!EventPicker()) return 0;
    if (gDateExCurrent->ButtonState == 0 && gDateExCurrent->PopupOpen) DateEx_HidePopup();
    return DateEx_Draw();   // without the focus frame
}

int64_t DateEx_OnKeyDown() {
    if (!EventPicker()) return 0;
    DateExData& r = *gDateExCurrent;
    const int64_t key = gui::GetGadgetAttribute((int)r.CanvasGadget, gui::ATTR_CANVAS_KEY);
    const int64_t modifiers = gui::GetGadgetAttribute((int)r.CanvasGadget, gui::ATTR_CANVAS_MODIFIERS);
    if (key == gui::VK_ESCAPE) {
        if (r.PopupOpen) DateEx_HidePopup();
        return DateEx_Draw();
    }
    // Alt+Down (or Alt+Up) and F4 open the calendar and close it again; they never change the date.
    const bool alt = (modifiers & gui::MOD_ALT) != 0;
    if ((alt && (key == gui::VK_DOWN || key == gui::VK_UP)) || (key == gui::VK_F4 && modifiers == 0)) {
        if (ButtonShown()) TogglePopup();
        return DateEx_Draw();
    }
    if (key == gui::VK_TAB) {
        DateEx_FocusButton((modifiers & gui::MOD_SHIFT) == 0);
        return DateEx_Draw();
    }
    if (alt) return 0;
    if (KeyForOpenCalendar(key)) return DateEx_Draw();
    if (r.ButtonFocused) {
        // The focused button is pressed by Space or Return, as every button.
        if (key == gui::VK_SPACE || key == gui::VK_RETURN) TogglePopup();
        return DateEx_Draw();
    }
    const int64_t position = SelectedPosition();
    if (position >= 0) {
        const DateExField field = r.Fields[(size_t)position];
        if (key == gui::VK_LEFT || key == gui::VK_RIGHT) {
            const int64_t step = key == gui::VK_LEFT ? -1 : 1;
            for (int64_t i = position + step; i >= 0 && i < (int64_t)r.Fields.size(); i += step)
                if (r.Fields[(size_t)i].Type != -1) {
                    r.Selected = r.Fields[(size_t)i].Type;
                    break;
                }
        } else if (key == gui::VK_UP || key == gui::VK_DOWN) {
            // Up lowers the value and Down raises it; both stop at the field's ends.
            std::map<std::string, std::string>& v = r.Values;
            const int64_t n = ValueOf(v[field.Text]) + (key == gui::VK_UP ? -1 : 1);
            switch (field.Type) {
            case kYear:
                if (FullYearMask()) {
                    SetYear(std::clamp<int64_t>(n, 1601, 2099));
                } else if (n >= 100) {
                    v["%yyyy"] = "2099", v["%yy"] = "99";
                } else {
                    v["%yy"] = Digits(std::max<int64_t>(n, 0), 2);
                    v["%yyyy"] = "20" + v["%yy"];
                }
                ClampDay();
                break;
            case kMonth:
                v["%mm"] = Digits(std::clamp<int64_t>(n, 1, 12), 2);
                ClampDay();
                break;
            case kDay: {
                const int64_t length = DateEx_DaysInMonth(ValueOf(v["%mm"]), ValueOf(v["%yyyy"]));
                v["%dd"] = n > length ? std::to_string(length) : Digits(std::max<int64_t>(n, 1), 2);
                break;
            }
            case kHour: v["%hh"] = Digits(std::clamp<int64_t>(n, 1, 24), 2); break;
            default: v[field.Text] = Digits(std::clamp<int64_t>(n, 0, 59), 2); break;
            }
            AfterChange();
        }
    }
    return DateEx_Draw();
}

int64_t DateEx_OnInput() {
    if (!EventPicker()) return 0;
    DateExData& r = *gDateExCurrent;
    const int64_t c = gui::GetGadgetAttribute((int)r.CanvasGadget, gui::ATTR_CANVAS_INPUT);
    if (r.Selected == 0 || c < '0' || c > '9') return 0;
    const int64_t position = SelectedPosition();
    if (position < 0) return DateEx_Draw();
    const DateExField field = r.Fields[(size_t)position];
    const char digit = (char)c;
    std::map<std::string, std::string>& v = r.Values;
    std::string& text = v[field.Text];
    // A full field starts anew with the first digit typed into it.
    if (text.size() >= (field.Text == "%yyyy" ? 4u : 2u)) text.clear();
    const int64_t u = ValueOf(text + digit);
    switch (field.Type) {
    case kYear:
        if (FullYearMask()) {
            std::string& year = v["%yyyy"];
            if (u >= 2100) {
                year = "2099";
            } else {
                if (field.Text == "%yyyy") year += digit;
                else year = text + digit;
                if (year.size() == 4 && ValueOf(year) < 1601) year = "1601";
            }
            v["%yy"] = LastTwo(v["%yyyy"]);
        } else if (u >= 100) {
            v["%yyyy"] = "2099", v["%yy"] = "99";
        } else {
            v["%yy"] += digit;
            v["%yyyy"] = (v["%yy"].size() == 1 ? "200" : "20") + v["%yy"];
        }
        ClampDay();
        break;
    case kMonth:
        if (u > 12) text = "12";
        else text += digit;
        if (text == "00") text = "01";
        ClampDay();
        break;
    case kDay: {
        const int64_t length = DateEx_DaysInMonth(ValueOf(v["%mm"]), ValueOf(v["%yyyy"]));
        if (u > length) text = std::to_string(length);
        else text += digit;
        if (text == "00") text = "01";
        break;
    }
    case kHour:
        if (u > 24) text = "24";
        else text += digit;
        break;
    default:
        if (u >= 60) text = "59";
        else text += digit;
        break;
    }
    AfterChange();
    return 0;
}
