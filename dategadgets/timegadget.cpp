// The time-entry gadget: drawing, spin buttons, keys and typed digits.
#include "dategadgets/timegadget.h"

#include <algorithm>
#include <cmath>

#include "dategadgets/gadget_common.h"
#include "platform/gui/gui.h"

// Keeps one record per time gadget and paints it on a canvas. TimeEx_Create binds canvas events to
// the handlers, which look up the record of the event's gadget, make it current through
// gTimeExCurrent, change it and redraw. The helpers below the lookup work on that current record
// without checking it, so a successful Use or EventRecord, or TimeEx_Create, has to come first.
// TimeEx_Draw also measures where the fields and buttons lie, and the mouse handlers test against
// those stored positions. Typed digits wait in Input until TimeEx_CommitInput moves them into the
// selected field.
std::map<std::string, TimeExData> gTimeExMap;
TimeExData* gTimeExCurrent = nullptr;

namespace {

// lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int Round(double v) { return (int)std::lround(v); }

std::string TwoDigits(int64_t v) { return DateGadgets_ZeroPadded(v, 2); }

// On a miss the current pointer becomes null instead of keeping the previous gadget's record, so
// callers must stop when this returns false. A pointer into a std::map stays valid while other
// entries come and go; only erasing this entry ends it.
bool Use(int64_t gadget) {
    auto it = gTimeExMap.find(std::to_string(gadget));
    gTimeExCurrent = it == gTimeExMap.end() ? nullptr : &it->second;
    return gTimeExCurrent != nullptr;
}
// All gadgets share the same handler functions; the gadget number of the running event decides
// which record they work on.
bool EventRecord() { return Use(gui::EventGadget()); }

bool TwelveHour() { return gTimeExCurrent->Flags & TIMEEX_FLAG_AMPM; }
// True once a length of 100 scales to 125 or more; arrow size and button layout switch on it.
bool LargeDpi() { return TimeEx_ScaleX(100) >= 125; }

// One hour range per clock for the spin buttons, the keys and typing: 0..23, or 1..12 with AM/PM.
int64_t HourMin() { return TwelveHour() ? 1 : 0; }
int64_t HourMax() { return TwelveHour() ? 12 : 23; }
// Steps past either end wrap to the other: 23 + 1 gives 0 and 0 - 1 gives 23, while with AM/PM 12
// + 1 gives 1 and 1 - 1 gives 12. The AmPm text is not touched here.
void StepHour(int64_t step) {
    int64_t& h = gTimeExCurrent->Hour;
    h += step;
    if (h > HourMax()) h = HourMin();
    if (h < HourMin()) h = HourMax();
}
// Up (1) or down (-1) on the selected field, wrapping.
void StepSelected(int64_t step) {
    TimeExData& r = *gTimeExCurrent;
    switch (r.Selected) {
    case 1: StepHour(step); break;
    // The added 60 keeps the left side of % from going negative, as C++ would then return a
    // negative remainder: (0 - 1 + 60) % 60 is 59.
    case 2: r.Minute = (r.Minute + step + 60) % 60; break;
    case 3: r.Second = (r.Second + step + 60) % 60; break;
    // The direction picks the value rather than toggling it, so a second step up leaves PM in
    // place.
    case 4: r.AmPm = step > 0 ? "PM" : "AM"; break;
    default: break;
    }
}

// Posts the same change twice, once under the gadget's own event number and once as an ordinary
// gadget event, so a program can listen for either.
void PostChange() {
    const TimeExData& r = *gTimeExCurrent;
    gui::PostEvent(TIMEEX_EVENT_CHANGE, (int)r.Window, (int)r.Canvas, TIMEEX_EVENTTYPE_CHANGE);
    gui::PostEvent(gui::EVENT_GADGET, (int)r.Window, (int)r.Canvas, TIMEEX_EVENTTYPE_CHANGE);
}

int64_t MouseX() { return gui::GetGadgetAttribute(gui::EventGadget(), gui::ATTR_CANVAS_MOUSE_X); }
int64_t MouseY() { return gui::GetGadgetAttribute(gui::EventGadget(), gui::ATTR_CANVAS_MOUSE_Y); }

// Uses the button positions left by the last TimeEx_Draw. At scale 1 a canvas 20 high has buttons
// 8 high at 2 and 10, so the up zone covers 3 to 7 and the down zone 11 to 16; the rows between
// them hit neither.
bool InUpZone(int64_t my) {
    const TimeExData& r = *gTimeExCurrent;
    return r.UpButtonY < my && my < r.DownButtonY - TimeEx_ScaleY(2);
}
bool InDownZone(int64_t my) {
    const TimeExData& r = *gTimeExCurrent;
    return r.DownButtonY < my && my < r.DownButtonY + r.ButtonHeight - TimeEx_ScaleY(1);
}
// Returns the numbering used by Selected, or 0 for the separators and the space around the fields.
// Only the horizontal position counts, and both edges are exclusive.
int64_t FieldAt(int64_t mx) {
    const TimeExData& r = *gTimeExCurrent;
    if (r.HourX < mx && mx < r.HourX + r.HourWidth) return 1;
    if (r.MinuteX < mx && mx < r.MinuteX + r.MinuteWidth) return 2;
    if (r.SecondWidth > 0 && r.SecondX < mx && mx < r.SecondX + r.SecondWidth) return 3;
    if ((r.Flags & TIMEEX_FLAG_AMPM) && r.AmPmX < mx && mx < r.AmPmX + r.AmPmWidth) return 4;
    return 0;
}

void DrawSpinButton(float y, int64_t pressedBit, int64_t overBit, int64_t direction, int64_t disabledColour) {
    TimeExData& r = *gTimeExCurrent;
    // The states are tested in rank order: disabled beats pressed, and pressed beats hovered.
    int64_t inside = r.ButtonBackColor, outline = r.ButtonBorderColor;
    if (r.Disabled) inside = outline = disabledColour;
    else if (r.ButtonState & pressedBit)
        inside = TimeEx_BlendColor(r.FocusColor, gui::RGB(255, 255, 255), 20), outline = r.FocusColor;
    else if (r.ButtonState & overBit)
        inside = TimeEx_BlendColor(r.FocusColor, gui::RGB(255, 255, 255), 10), outline = r.FocusColor;
    const int64_t bx = Round(r.ButtonX), by = Round(y), bw = Round(TimeEx_ScaleX(18)), bh = Round(r.ButtonHeight);
    gui::DrawingMode(gui::DM_DEFAULT);
    TimeEx_Box(bx, by, bw, bh, inside);
    TimeEx_DrawArrow(bx, by, bw, bh, direction);
    // The outline mode must be set again here, because TimeEx_DrawArrow switches to the default
    // mode; the frame then goes over the filled box.
    gui::DrawingMode(gui::DM_OUTLINED);
    TimeEx_Box(bx, by, bw, bh, outline);
}

}  // namespace

float TimeEx_ScaleX(double value) { return (float)DateGadgets_Scale(value, DateGadgets_DpiX()); }
float TimeEx_ScaleY(double value) { return (float)DateGadgets_Scale(value, DateGadgets_DpiY()); }
int64_t TimeEx_BlendColor(int64_t a, int64_t b, double percent) { return DateGadgets_BlendColor(a, b, percent); }
int64_t TimeEx_CurrentWindow() { return gui::CurrentGadgetListWindow(); }

int64_t TimeEx_Box(int64_t x, int64_t y, int64_t width, int64_t height, int64_t colour) {
    const TimeExData& r = *gTimeExCurrent;
    // With rounded corners a plain box in the gadget colour goes first, so that the corners
    // outside the curve show that colour. The drawing mode set by the caller decides between
    // filling and outlining.
    if (r.Radius != 0) {
        gui::Box((int)x, (int)y, (int)width, (int)height, r.GadgetColor);
        gui::RoundBox((int)x, (int)y, (int)width, (int)height, (int)r.Radius, (int)r.Radius, colour);
    } else {
        gui::Box((int)x, (int)y, (int)width, (int)height, colour);
    }
    return 0;
}

int64_t TimeEx_DrawArrow(int64_t x, int64_t y, int64_t width, int64_t height, int64_t direction) {
    const int64_t colour = TimeEx_BlendColor(gui::RGB(0, 0, 0), gTimeExCurrent->BackColor, 60);
    const int64_t aw = LargeDpi() ? Round(TimeEx_ScaleX(8)) : Round(TimeEx_ScaleX(6));
    const int64_t ah = LargeDpi() ? Round(TimeEx_ScaleX(4)) : Round(TimeEx_ScaleX(3));
    // The arrow is centred with integer division: at scale 1 a 6 by 3 arrow in an 18 by 8 button
    // starts 6 to the right and 2 down.
    const int64_t ax = x + (width - aw) / 2, ay = y + (height - ah) / 2;
    // A filled triangle, row by row from the apex to the base.
    gui::DrawingMode(gui::DM_DEFAULT);
    for (int64_t row = 0; row <= ah; ++row) {
        // Half the row width grows in proportion to the row. With aw 6 and ah 3 the rows are 1, 3,
        // 5 and 7 wide; an ah of 0 is kept out of the division.
        const int64_t half = ah > 0 ? std::lround((double)aw / 2 * row / ah) : aw / 2;
        // Direction 1 puts the apex at the top; other values mirror the rows so that it points
        // down.
        const int64_t lineY = direction == 1 ? ay + row : ay + ah - row;
        gui::Line((int)(ax + aw / 2 - half), (int)lineY, (int)(2 * half + 1), 1, colour);
    }
    return 0;
}

// Repaints everything and stores the positions that FieldAt and the button zones read. The early
// returns for a hidden gadget, a missing canvas or a failed start leave the former positions in
// place.
int64_t TimeEx_Draw() {
    TimeExData& r = *gTimeExCurrent;
    if (r.Hidden) return 0;
    const int canvas = (int)r.Canvas;
    if (!gui::IsGadget(canvas)) return 0;
    const int width = gui::GadgetWidth(canvas), height = gui::GadgetHeight(canvas);
    const int64_t W = Round(TimeEx_ScaleX(width)), H = Round(TimeEx_ScaleY(height));
    if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return 0;
    int64_t text = r.FrontColor, inside = r.BackColor;
    int64_t border = (r.State & TIMEEX_STATE_FOCUS) ? r.FocusColor : r.BorderColor;
    // Comes after the focus choice, so a disabled gadget shows its disabled border even while it
    // has the focus.
    if (r.Disabled) {
        text = r.DisabledFrontColor;
        inside = TimeEx_BlendColor(r.DisabledColor, r.GadgetColor, 10);
        border = r.DisabledColor;
    }
    gui::DrawingMode(gui::DM_DEFAULT);
    TimeEx_Box(0, 0, W, H, inside);

    if (r.Flags & TIMEEX_FLAG_NOBUTTONS) {
        // With ButtonX at 0 nearly the whole canvas would count as right of the buttons, which is
        // why the mouse handlers test this flag before comparing with ButtonX.
        r.ButtonX = r.UpButtonY = r.ButtonHeight = 0;
    } else {
        if (LargeDpi()) {
            r.ButtonX = TimeEx_ScaleX(width - 19);
            r.ButtonHeight = TimeEx_ScaleY(height - 5) / 2;
            r.UpButtonY = TimeEx_ScaleY(3);
        } else {
            r.ButtonX = TimeEx_ScaleX(width - 20);
            // The halving is done in integers before scaling: a height of 21 gives 8, not 8.5.
            r.ButtonHeight = TimeEx_ScaleY((height - 4) / 2);
            r.UpButtonY = TimeEx_ScaleY(2);
        }
        DrawSpinButton(r.UpButtonY, 8, 2, 1, r.DisabledColor);
        // The lower button is placed from the bottom edge upwards, so leftover height ends up
        // between the buttons. It must be set before the button is drawn from it.
        r.DownButtonY = TimeEx_ScaleY(height - 2) - r.ButtonHeight;
        DrawSpinButton(r.DownButtonY, 16, 4, 2, r.DisabledColor);
    }

    // The font has to be selected before the text is measured, or the stored field positions would
    // not match the drawn text.
    if (r.Font > 0 && gui::IsFont((int)r.Font)) gui::DrawingFont((int)r.Font);
    const int64_t x = Round(TimeEx_ScaleX(4));
    const int64_t y = (H - gui::TextHeight("X")) / 2;
    const std::string hh = TwoDigits(r.Hour), mm = TwoDigits(r.Minute), ss = TwoDigits(r.Second);
    const float colon = (float)gui::TextWidth(" : ");
    // Each field starts where the one before it ends plus the separator's width. With texts 14
    // wide and a separator 10 wide, the hour starts at 4, the minute at 28 and the second at 52.
    r.HourX = (float)x;
    r.HourWidth = (float)gui::TextWidth(hh);
    r.MinuteX = r.HourX + r.HourWidth + colon;
    r.MinuteWidth = (float)gui::TextWidth(mm);
    if (r.Flags & TIMEEX_FLAG_NOSECONDS) {
        // A width of 0 marks the seconds as absent, both for FieldAt and for placing the AM/PM
        // text below.
        r.SecondX = r.SecondWidth = 0;
    } else {
        r.SecondX = r.MinuteX + r.MinuteWidth + colon;
        r.SecondWidth = (float)gui::TextWidth(ss);
    }
    if (r.Flags & TIMEEX_FLAG_AMPM) {
        const float lastEnd = r.SecondWidth > 0 ? r.SecondX + r.SecondWidth : r.MinuteX + r.MinuteWidth;
        r.AmPmX = lastEnd + (float)gui::TextWidth("  ");
        r.AmPmWidth = (float)gui::TextWidth(r.AmPm);
    }
    // The separators must be the same strings that were measured above, since the highlighted
    // field is later drawn over this line at its stored position.
    std::string line = hh + " : " + mm;
    if (!(r.Flags & TIMEEX_FLAG_NOSECONDS)) line += " : " + ss;
    if (r.Flags & TIMEEX_FLAG_AMPM) line += "  " + r.AmPm;
    gui::DrawingMode(gui::DM_TRANSPARENT);
    gui::DrawText((int)x, (int)y, line, text);

    // The selected field on its own, highlighted; pending digits show in place of its value.
    std::string selected;
    float selectedX = 0;
    const bool pending = r.State & TIMEEX_STATE_INPUT;
    // The leading zero lets an empty Input parse as 0, where stoll would otherwise throw; a typed
    // 7 shows as 07.
    const std::string typed = pending ? TwoDigits(std::stoll("0" + r.Input)) : "";
    if (r.Selected == 1) selected = pending ? typed : hh, selectedX = r.HourX;
    else if (r.Selected == 2) selected = pending ? typed : mm, selectedX = r.MinuteX;
    else if (r.Selected == 3 && !(r.Flags & TIMEEX_FLAG_NOSECONDS)) selected = pending ? typed : ss, selectedX = r.SecondX;
    else if (r.Selected == 4) selected = r.AmPm, selectedX = r.AmPmX;
    if (!selected.empty()) {
        gui::DrawingMode(gui::DM_DEFAULT);
        gui::DrawText(Round(selectedX), (int)y, selected, r.HighlightFrontColor, r.HighlightBackColor);
    }
    // Drawn last so that neither the background nor the text covers the border.
    if (!(r.Flags & TIMEEX_FLAG_BORDERLESS)) {
        gui::DrawingMode(gui::DM_OUTLINED);
        TimeEx_Box(0, 0, W, H, border);
    }
    gui::StopDrawing();
    return 0;
}

// Writes the pending digits to the field in Selected, so it must run before Selected changes or a
// step alters the value. Without pending digits it does nothing. The range was already enforced by
// TimeEx_OnInput.
int64_t TimeEx_CommitInput() {
    TimeExData& r = *gTimeExCurrent;
    if (!(r.State & TIMEEX_STATE_INPUT)) return 0;
    const int64_t value = r.Input.empty() ? 0 : std::stoll(r.Input);
    // The twelve-hour clock has no hour 0, so a typed 0 or 00 is stored as 12.
    if (r.Selected == 1) r.Hour = TwelveHour() && value == 0 ? 12 : value;
    else if (r.Selected == 2) r.Minute = value;
    else if (r.Selected == 3) r.Second = value;
    r.Input.clear();
    r.State &= ~TIMEEX_STATE_INPUT;
    return 0;
}

// ---------------------------------------------------------------- handlers

int64_t TimeEx_OnFocus() {
    if (!EventRecord()) return 0;
    gTimeExCurrent->State |= TIMEEX_STATE_FOCUS;
    return TimeEx_Draw();
}

int64_t TimeEx_OnLostFocus() {
    if (!EventRecord()) return 0;
    TimeExData& r = *gTimeExCurrent;
    r.State &= ~TIMEEX_STATE_FOCUS;
    r.ButtonState &= ~(2 | 4);
    // Has to come before Selected is cleared, or the digits would have no field to go to.
    TimeEx_CommitInput();
    r.Selected = 0;
    return TimeEx_Draw();
}

int64_t TimeEx_OnMouseLeave() {
    if (!EventRecord()) return 0;
    gTimeExCurrent->ButtonState &= ~(2 | 4);
    return TimeEx_Draw();
}

int64_t TimeEx_OnLeftDown() {
    if (!EventRecord()) return 0;
    TimeExData& r = *gTimeExCurrent;
    if (r.Flags & TIMEEX_FLAG_NOBUTTONS) return 0;
    const int64_t mx = MouseX(), my = MouseY();
    // Pressing only marks the button for drawing; the value steps on release, in TimeEx_OnLeftUp.
    if (mx > r.ButtonX) {
        if (InUpZone(my)) r.ButtonState |= 8;
        if (InDownZone(my)) r.ButtonState |= 16;
    }
    r.State |= TIMEEX_STATE_FOCUS;
    return TimeEx_Draw();
}

int64_t TimeEx_OnMouseMove() {
    if (!EventRecord()) return 0;
    TimeExData& r = *gTimeExCurrent;
    if (r.Flags & TIMEEX_FLAG_NOBUTTONS) return 0;
    const int64_t mx = MouseX(), my = MouseY();
    if (mx > r.ButtonX) {
        // The hover bits are set and cleared separately, so moving from one button to the other
        // updates both.
        r.ButtonState = InUpZone(my) ? r.ButtonState | 2 : r.ButtonState & ~2;
        r.ButtonState = InDownZone(my) ? r.ButtonState | 4 : r.ButtonState & ~4;
    } else {
        r.ButtonState &= ~(2 | 4);
        const bool overField = FieldAt(mx) != 0;
        // Cursor remembers which pointer was set last, 0 for the default and 3 for the hand, so
        // the attribute is written only when it has to change.
        if (overField && r.Cursor == 0) {
            gui::SetGadgetAttribute((int)r.Canvas, gui::ATTR_CANVAS_CURSOR, gui::CURSOR_HAND);
            r.Cursor = 3;
        } else if (!overField && r.Cursor != 0) {
            gui::SetGadgetAttribute((int)r.Canvas, gui::ATTR_CANVAS_CURSOR, gui::CURSOR_DEFAULT);
            r.Cursor = 0;
        }
    }
    return TimeEx_Draw();
}

int64_t TimeEx_OnLeftUp() {
    if (!EventRecord()) return 0;
    TimeExData& r = *gTimeExCurrent;
    // Pending digits belong to the field selected before this click, so they are stored before the
    // click steps that field or selects another.
    TimeEx_CommitInput();
    const int64_t mx = MouseX(), my = MouseY();
    if (!(r.Flags & TIMEEX_FLAG_NOBUTTONS) && mx > r.ButtonX) {
        if (InUpZone(my)) StepSelected(1);
        else if (InDownZone(my)) StepSelected(-1);
    } else {
        r.Selected = FieldAt(mx);
    }
    r.ButtonState &= ~(8 | 16);
    // Goes out on every handled release, including one that only moves the selection, so a
    // listener should read the value rather than assume it differs.
    PostChange();
    return TimeEx_Draw();
}

int64_t TimeEx_OnKeyDown() {
    if (!EventRecord()) return 0;
    TimeExData& r = *gTimeExCurrent;
    const int64_t key = gui::GetGadgetAttribute((int)r.Canvas, gui::ATTR_CANVAS_KEY);
    const bool shift = gui::GetGadgetAttribute((int)r.Canvas, gui::ATTR_CANVAS_MODIFIERS) & gui::MOD_SHIFT;
    const bool navigation = key == gui::VK_LEFT || key == gui::VK_RIGHT || key == gui::VK_UP ||
                            key == gui::VK_DOWN || key == gui::VK_TAB;
    // Other keys leave pending digits alone, so that two typed digits form one value.
    if (navigation) TimeEx_CommitInput();
    const bool noSeconds = r.Flags & TIMEEX_FLAG_NOSECONDS, ampm = r.Flags & TIMEEX_FLAG_AMPM;
    // Moves one field left and stops at the hour. From AM/PM it skips the seconds when they are
    // not shown. With nothing selected the key has no effect.
    if (key == gui::VK_LEFT || (key == gui::VK_TAB && shift)) {
        if (r.Selected == 2) r.Selected = 1;
        else if (r.Selected == 3) r.Selected = 2;
        else if (r.Selected == 4) r.Selected = noSeconds ? 2 : 3;
    } else if (key == gui::VK_RIGHT || key == gui::VK_TAB) {
        // The else chain limits a key press to one move. Without seconds the minute leads straight
        // to AM/PM if that is shown; the last field stays selected.
        if (r.Selected == 1) r.Selected = 2;
        else if (r.Selected == 2 && !noSeconds) r.Selected = 3;
        else if (r.Selected == 2 && ampm) r.Selected = 4;
        else if (r.Selected == 3 && ampm) r.Selected = 4;
    } else if (key == gui::VK_UP) {
        StepSelected(1);
    } else if (key == gui::VK_DOWN) {
        StepSelected(-1);
    }
    return TimeEx_Draw();
}

int64_t TimeEx_OnInput() {
    if (!EventRecord()) return 0;
    TimeExData& r = *gTimeExCurrent;
    const int64_t c = gui::GetGadgetAttribute((int)r.Canvas, gui::ATTR_CANVAS_INPUT);
    if (c < '0' || c > '9') return 0;
    const char digit = (char)c;
    // After two digits the next one begins a new value: 12 followed by 3 leaves just 3.
    if (r.Input.size() >= 2) r.Input.clear();
    if (r.Selected >= 1 && r.Selected <= 3) {
        // In the minute field 4 then 7 gives 47, while 7 then 5 would be 75, above 59, so Input
        // becomes 5. In a 24-hour field 2 then 5 likewise leaves 5.
        const int64_t value = std::stoll(r.Input + digit);
        const int64_t most = r.Selected == 1 ? HourMax() : 59;
        // A digit that would leave the range starts the value anew.
        if (value <= most) r.Input += digit;
        else r.Input = std::string(1, digit);
        r.State |= TIMEEX_STATE_INPUT;
    }
    PostChange();
    return TimeEx_Draw();
}

// ---------------------------------------------------------------- placing a time gadget

int64_t TimeEx_Create(int64_t gadget, int64_t x, int64_t y, int64_t width, int64_t height, int64_t flags,
                      int64_t window) {
    if (window == -1) window = TimeEx_CurrentWindow();
    const int made = gui::CanvasGadget((int)gadget, (int)x, (int)y, (int)width, (int)height, gui::CANVAS_KEYBOARD);
    if (made == 0) return 0;
    // When a new number was requested, the one the canvas received becomes the key of the record.
    if (gadget == -1) gadget = made;
    TimeExData& r = gTimeExMap[std::to_string(gadget)];
    // Resets a record that may remain from an earlier gadget with the same number.
    r = TimeExData{};
    gTimeExCurrent = &r;
    r.Canvas = gadget;
    r.Window = window;
    r.Font = DateGadgets_DefaultFont();
    r.Flags = flags;
    r.FrontColor = DateGadgets_SystemColor(SYSCOLOR_WINDOW_TEXT);
    r.BackColor = DateGadgets_SystemColor(SYSCOLOR_WINDOW);
    r.FocusColor = DateGadgets_SystemColor(SYSCOLOR_MENU_HIGHLIGHT);
    r.BorderColor = gui::RGB(160, 160, 160);
    r.GadgetColor = DateGadgets_SystemColor(SYSCOLOR_MENU);
    r.HighlightBackColor = DateGadgets_SystemColor(SYSCOLOR_MENU_HIGHLIGHT);
    r.HighlightFrontColor = gui::RGB(255, 255, 255);
    r.ButtonBackColor = gui::RGB(240, 240, 240);
    r.ButtonBorderColor = gui::RGB(180, 180, 180);
    r.DisabledFrontColor = gui::RGB(125, 114, 114);
    r.DisabledColor = gui::RGB(202, 204, 204);
    r.AmPm = "AM";
    // Both starting values mean midnight: TimeEx_Get turns 12 AM into hour 0.
    r.Hour = (flags & TIMEEX_FLAG_AMPM) ? 12 : 0;
    const int g = (int)gadget;
    gui::BindGadgetEvent(g, [] { TimeEx_OnFocus(); }, gui::ET_FOCUS);
    gui::BindGadgetEvent(g, [] { TimeEx_OnLostFocus(); }, gui::ET_LOST_FOCUS);
    gui::BindGadgetEvent(g, [] { TimeEx_OnLeftDown(); }, gui::ET_LEFT_BUTTON_DOWN);
    gui::BindGadgetEvent(g, [] { TimeEx_OnLeftUp(); }, gui::ET_LEFT_BUTTON_UP);
    gui::BindGadgetEvent(g, [] { TimeEx_OnMouseMove(); }, gui::ET_MOUSE_MOVE);
    gui::BindGadgetEvent(g, [] { TimeEx_OnMouseLeave(); }, gui::ET_MOUSE_LEAVE);
    gui::BindGadgetEvent(g, [] { TimeEx_OnKeyDown(); }, gui::ET_KEY_DOWN);
    gui::BindGadgetEvent(g, [] { TimeEx_OnInput(); }, gui::ET_INPUT);
    // This first draw also fills in the positions the mouse handlers need.
    TimeEx_Draw();
    return gadget;
}

int64_t TimeEx_Get(int64_t gadget) {
    if (!Use(gadget)) return -1;
    const TimeExData& r = *gTimeExCurrent;
    int64_t hour = r.Hour;
    // The remainder turns 12 into 0 before the afternoon offset is added: 12 AM is hour 0, 12 PM
    // is 12 and 1 PM is 13. Thus 12:30:00 PM returns 45000.
    if (r.Flags & TIMEEX_FLAG_AMPM) hour = hour % 12 + (r.AmPm == "PM" ? 12 : 0);
    return hour * 3600 + r.Minute * 60 + r.Second;
}

int64_t TimeEx_Set(int64_t gadget, int64_t hour, int64_t minute, int64_t second) {
    if (!Use(gadget)) return 0;
    TimeExData& r = *gTimeExCurrent;
    // Clamping comes before the AM/PM choice, so 30 is treated as 23 and shown as 11 PM. Hour 0
    // becomes 12 AM, 12 becomes 12 PM and 15 becomes 3 PM.
    hour = std::clamp<int64_t>(hour, 0, 23);
    if (r.Flags & TIMEEX_FLAG_AMPM) {
        r.AmPm = hour < 12 ? "AM" : "PM";
        hour %= 12;
        if (hour == 0) hour = 12;
    }
    r.Hour = hour;
    r.Minute = std::clamp<int64_t>(minute, 0, 59);
    r.Second = std::clamp<int64_t>(second, 0, 59);
    // Drops half-typed digits, which a later commit would otherwise write over the value just set.
    r.Input.clear();
    r.State &= ~TIMEEX_STATE_INPUT;
    return TimeEx_Draw();
}

int64_t TimeEx_Free(int64_t gadget) {
    if (!Use(gadget)) return 0;
    gui::UnbindGadgetEvent((int)gadget);
    if (gui::IsGadget((int)gadget)) gui::FreeGadget((int)gadget);
    gTimeExMap.erase(std::to_string(gadget));
    // Use made this pointer refer to the entry just erased, so it must not outlive it.
    gTimeExCurrent = nullptr;
    return 0;
}
