// The time-entry gadget: a one-line canvas that shows hours and minutes (optionally seconds and an
// AM/PM field), edited with two spin buttons, the arrow keys and typed digits. One record per gadget
// in gTimeExMap, keyed by the canvas number as decimal text; the drawing works on the current record.
#pragma once

#include <cstdint>
#include <map>
#include <string>

constexpr int TIMEEX_FLAG_BORDERLESS = 1;
constexpr int TIMEEX_FLAG_AMPM = 2;
constexpr int TIMEEX_FLAG_NOSECONDS = 4;
constexpr int TIMEEX_FLAG_NOBUTTONS = 8;
constexpr int TIMEEX_STATE_FOCUS = 1;
constexpr int TIMEEX_STATE_INPUT = 32;
constexpr int TIMEEX_EVENT_CHANGE = 65536;
constexpr int TIMEEX_EVENTTYPE_CHANGE = 262144;

struct TimeExData {
    int64_t Canvas = 0;
    int64_t Font = 0;
    int64_t Cursor = 0;
    int64_t State = 0;
    int64_t Radius = 0;
    int64_t Disabled = 0;
    int64_t Hidden = 0;
    int64_t Flags = 0;
    float ButtonX = 0, UpButtonY = 0, DownButtonY = 0, ButtonHeight = 0;
    int64_t ButtonState = 0;   // 2 over up, 4 over down, 8 up pressed, 16 down pressed
    int64_t FrontColor = 0, BackColor = 0, FocusColor = 0, BorderColor = 0, GadgetColor = 0;
    int64_t HighlightBackColor = 0, HighlightFrontColor = 0, ButtonBackColor = 0, ButtonBorderColor = 0;
    int64_t DisabledFrontColor = 0, DisabledColor = 0;
    float HourX = 0, HourWidth = 0, MinuteX = 0, MinuteWidth = 0, SecondX = 0, SecondWidth = 0;
    float AmPmX = 0, AmPmWidth = 0;
    std::string Input;
    int64_t Hour = 0, Minute = 0, Second = 0;
    std::string AmPm = "AM";
    int64_t Selected = 0;   // 1 hour, 2 minute, 3 second, 4 AM/PM
    int64_t Window = -1;
};

extern std::map<std::string, TimeExData> gTimeExMap;
extern TimeExData* gTimeExCurrent;

// gadget/window -1: a new number / the current gadget list's window. Hours run 0..23, or 1..12 with
// TIMEEX_FLAG_AMPM. The canvas number, or 0.
int64_t TimeEx_Create(int64_t gadget, int64_t x, int64_t y, int64_t width, int64_t height, int64_t flags,
                      int64_t window);
// Seconds since midnight on the 24-hour clock, from the committed fields; -1 for no time gadget.
int64_t TimeEx_Get(int64_t gadget);
// hour 0..23 on the 24-hour clock (shown as 1..12 with AM/PM on a twelve-hour gadget).
int64_t TimeEx_Set(int64_t gadget, int64_t hour, int64_t minute, int64_t second);
int64_t TimeEx_Free(int64_t gadget);

float TimeEx_ScaleX(double value);
float TimeEx_ScaleY(double value);
int64_t TimeEx_BlendColor(int64_t a, int64_t b, double percent);
int64_t TimeEx_Box(int64_t x, int64_t y, int64_t width, int64_t height, int64_t colour);
int64_t TimeEx_DrawArrow(int64_t x, int64_t y, int64_t width, int64_t height, int64_t direction);
int64_t TimeEx_CurrentWindow();
int64_t TimeEx_Draw();
int64_t TimeEx_CommitInput();

int64_t TimeEx_OnFocus();
int64_t TimeEx_OnLostFocus();
int64_t TimeEx_OnLeftDown();
int64_t TimeEx_OnLeftUp();
int64_t TimeEx_OnMouseMove();
int64_t TimeEx_OnMouseLeave();
int64_t TimeEx_OnKeyDown();
int64_t TimeEx_OnInput();
