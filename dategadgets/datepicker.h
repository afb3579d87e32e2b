// The date-picker gadget: a one-line canvas that shows a date (and optionally a time) through a mask
// such as "%dd.%mm.%yyyy", whose fields are edited with the mouse and the keyboard, and a drop-down
// button that opens the one shared popup calendar. One record per picker in gDateExMap, keyed by the
// canvas number as decimal text; the operations work on the current record.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dategadgets/date64.h"

constexpr int DATEEX_FLAG_RESIZE = 1;
constexpr int DATEEX_FLAG_BORDERLESS = 2;
constexpr int DATEEX_FLAG_NOBUTTON = 4;
constexpr int DATEEX_EVENT_CHANGE = 65536;
constexpr int DATEEX_EVENTTYPE_CHANGE = 262144;

// Field types: 3 day, 4 month, 5 year, 6 hour, 7 minute, 8 second, -1 separator, 0 empty field.
struct DateExField {
    int64_t Type = 0;
    std::string Text;
    int64_t Left = 0, Span = 0;
};

struct DateExData {
    int64_t CanvasGadget = 0;
    int64_t Font = 0;
    int64_t Radius = 0;
    int64_t DrawingSuppressed = 0;
    int64_t Disabled = 0;
    std::string Mask;
    Date64 MinDate = 0, MaxDate = 0;
    int64_t Selected = 0;
    int64_t Hover = 0;
    int64_t CreateFlags = 0;
    int64_t PopupCalendar = 0;
    int64_t PopupWindow = 0;
    int64_t PopupOffsetX = 0;
    int64_t PopupOpen = 0;
    int64_t ButtonFocused = 0;   // the keyboard is on the drop-down button, not on the fields
    float ButtonX = 0;
    int64_t ButtonState = 0;
    int64_t ButtonImage = 0;
    float ButtonImageWidth = 0, ButtonImageHeight = 0;
    int64_t FrontColor = 0, BackColor = 0, BorderColor = 0, GadgetBackColor = 0, FocusColor = 0;
    int64_t HighlightBackColor = 0, HighlightFrontColor = 0, DisabledFrontColor = 0, DisabledBackColor = 0;
    int64_t HostWindow = -1;
    float HostWindowWidth = 0, HostWindowHeight = 0;
    float CreateX = 0, CreateY = 0, CreateWidth = 0, CreateHeight = 0;
    int64_t ResizeMode = 0;
    std::vector<DateExField> Fields;
    std::map<std::string, int64_t> FieldIndex;
    std::map<std::string, std::string> Values;
};

extern std::map<std::string, DateExData> gDateExMap;
extern DateExData* gDateExCurrent;
extern int64_t gDateExPopupWindow;
extern int64_t gDateExPopupCalendar;
extern int64_t gDateExButtonImage;

// Start-up: the button image, the hidden popup window and its calendar (which starts the caret thread).
int64_t DateEx_Init();

// Placing and using a picker. gadget/window -1: a new number / the current gadget list's window;
// date below 1: now. The canvas number, or 0.
int64_t DateEx_Create(int64_t gadget, int64_t x, int64_t y, int64_t width, int64_t height, const std::string& mask,
                      Date64 date, int64_t flags, int64_t window);
Date64 DateEx_GetDate(int64_t gadget);   // 0 for no picker
int64_t DateEx_SetDate(int64_t gadget, Date64 date);
// 0 = no limit; the shown date is pulled into the new limits.
int64_t DateEx_SetLimits(int64_t gadget, Date64 minDate, Date64 maxDate);
int64_t DateEx_Free(int64_t gadget);
// Makes the picker's record current; false when the gadget is no picker.
bool DateEx_Use(int64_t gadget);

// On the current record.
int64_t DateEx_AttachPopup();
int64_t DateEx_ParseMask(const std::string& mask);
int64_t DateEx_DateToValues(Date64 date);
Date64 DateEx_ValuesToDate();
int64_t DateEx_ClampDate();
int64_t DateEx_DaysInMonth(int64_t month, int64_t year);
int64_t DateEx_Draw();
int64_t DateEx_DrawButton();
int64_t DateEx_Box(int64_t x, int64_t y, int64_t width, int64_t height, int64_t colour);
int64_t DateEx_OpenPopup();
int64_t DateEx_HidePopup();
// The day chosen in the popup calendar becomes the picker's date (its time of day kept); the popup
// closes and the window is told.
int64_t DateEx_TakeCalendarDay(Date64 day);
// Puts the keyboard on the drop-down button (true) or on the fields.
int64_t DateEx_FocusButton(bool onButton);
int64_t DateEx_NotifyChange();
int64_t DateEx_BlendColor(int64_t a, int64_t b, double percent);
float DateEx_ScaleX(double value);
float DateEx_ScaleY(double value);
int64_t DateEx_CurrentWindow();

// Event handlers.
int64_t DateEx_OnPopupSelect();
int64_t DateEx_HideAllPopups();
int64_t DateEx_OnWindowSize();
int64_t DateEx_OnMouseMove();
int64_t DateEx_OnMouseLeave();
int64_t DateEx_OnLeftButtonDown();
int64_t DateEx_OnLeftButtonUp();
int64_t DateEx_OnFocus();
int64_t DateEx_OnLostFocus();
int64_t DateEx_OnRedraw();
int64_t DateEx_OnKeyDown();
int64_t DateEx_OnInput();
