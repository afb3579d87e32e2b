// The calendar's record, creation, attributes and dates, its names, and the caret thread.
#include "dategadgets/calendar.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "dategadgets/gadget_common.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"

// Keeps one record per calendar and covers its life from creation through attribute and date
// changes to the blinking caret. Calendar_Create makes or takes over a canvas, fills the record,
// binds the event handlers and draws last, when everything the drawing reads is set. Names are
// copied into the record at creation, so the language and custom name globals must be filled
// before it. A background thread only watches the clock and posts an event; the records and the
// drawing are touched by the event's handler, and the two sides share nothing but the atomic
// flags.
std::map<std::string, CalendarData> gCalendarMap;
std::string gCalendarLanguage;
std::map<std::string, std::string> gCalendarCustomMonthNames;
std::map<std::string, std::string> gCalendarCustomWeekdayNames;

namespace {

// Never destroyed: a process that ends without the shutdown must not trip over a joinable thread.
std::thread& gCalendarThread = *new std::thread;
// Turns true only once the thread object is assigned and false only after the join, so a restart
// can't assign over a thread that is still joinable, which would end the program.
std::atomic<bool> gCalendarThreadStarted{false};
std::atomic<bool> gCalendarThreadExit{false};
// Set by the caret thread when it posts, cleared by Calendar_OnCaretEvent. While it is true,
// further ticks are dropped.
std::atomic<bool> gCaretEventWaiting{false};
std::atomic<int64_t> gCaretPasses{0};
std::mutex gCaretMutex;
std::condition_variable gCaretWake;

// Compares the program clock with a deadline instead of sleeping for the interval, so a manual
// clock drives the blinking too. The deadline is counted from the moment it was noticed: with 600
// ms and a start at 1000 it is 1600; noticed at 1640, the next is 2240. A big clock jump therefore
// gives one event, not a burst.
void Calendar_CaretThread(int64_t intervalMs) {
    int64_t next = clk::ElapsedMs() + intervalMs;
    while (!gCalendarThreadExit) {
        {
            // A manual clock moves in jumps that the tests make; look at it often then.
            std::unique_lock<std::mutex> lock(gCaretMutex);
            // Waits in real time whatever the program clock does; the predicate ends the wait as
            // soon as shutdown sets the flag.
            gCaretWake.wait_for(lock, std::chrono::milliseconds(clk::IsManual() ? 1 : 100),
                                [] { return gCalendarThreadExit.load(); });
        }
        if (gCalendarThreadExit) break;
        const int64_t now = clk::ElapsedMs();
        if (now >= next) {
            // One caret event in the queue is enough: more would only pile up behind a long dialog.
            if (!gCaretEventWaiting.exchange(true)) gui::PostEvent(CALENDAR_EVENT_CARET, -1, 0);
            // Moves on even when the post was dropped, so a busy queue delays the next try by a
            // whole interval.
            next = now + intervalMs;
        }
        // Counted after the clock was read and the event posted. After a clock jump the first step
        // may belong to a pass that read the old time; the second step proves a pass that saw the
        // new one.
        ++gCaretPasses;
    }
}

// The handlers get no arguments and read the current event instead, so the same functions serve
// all calendars. A taken-over canvas has scroll bar number 0, which is skipped.
void BindCalendarHandlers(int64_t canvas, int64_t scrollBar) {
    const int g = (int)canvas;
    gui::BindGadgetEvent(g, [] { Calendar_OnResize(); }, gui::ET_RESIZE);
    gui::BindGadgetEvent(g, [] { Calendar_OnMouseMove(); }, gui::ET_MOUSE_MOVE);
    gui::BindGadgetEvent(g, [] { Calendar_OnWheel(); }, gui::ET_MOUSE_WHEEL);
    gui::BindGadgetEvent(g, [] { Calendar_OnLeftDown(); }, gui::ET_LEFT_BUTTON_DOWN);
    gui::BindGadgetEvent(g, [] { Calendar_OnLeftUp(); }, gui::ET_LEFT_BUTTON_UP);
    gui::BindGadgetEvent(g, [] { Calendar_OnKeyDown(); }, gui::ET_KEY_DOWN);
    gui::BindGadgetEvent(g, [] { Calendar_OnInput(); }, gui::ET_INPUT);
    if (scrollBar > 0) gui::BindGadgetEvent((int)scrollBar, [] { Calendar_OnScrollBar(); });
}

}  // namespace

// Uses find, because the map's [] would add an empty record for an unknown number. The pointer
// stays valid while other calendars are added, until this record itself is erased.
CalendarData* Calendar_Find(int64_t gadget) {
    auto it = gCalendarMap.find(std::to_string(gadget));
    return it == gCalendarMap.end() ? nullptr : &it->second;
}

float Calendar_ScaleX(double value) {
    return value < 1 ? 0.0f : (float)DateGadgets_Scale(value, DateGadgets_DpiX());
}
float Calendar_ScaleY(double value) {
    return value < 1 ? 0.0f : (float)DateGadgets_Scale(value, DateGadgets_DpiY());
}
// -1 stands for "not set"; 0 is a colour of its own and is kept.
int64_t Calendar_OrDefault(int64_t value, int64_t fallback) { return value == -1 ? fallback : value; }
int64_t Calendar_BlendColor(int64_t a, int64_t b, double percent) { return DateGadgets_BlendColor(a, b, percent); }

// Falls back to the grid font when the wanted one is 0 or no longer exists. If neither is usable,
// the drawing font stays as it was.
int64_t Calendar_UseFont(const CalendarData& cal, int64_t font) {
    if (font > 0 && gui::IsFont((int)font)) gui::DrawingFont((int)font);
    else if (cal.GridFont > 0 && gui::IsFont((int)cal.GridFont)) gui::DrawingFont((int)cal.GridFont);
    return 0;
}

// ---------------------------------------------------------------- names

int64_t Calendar_LoadMonthNames(CalendarData& cal, const std::string& language) {
    static const char* const kAT[12] = {"Jänner", "Februar", "März", "April", "Mai", "Juni", "Juli",
                                        "August", "September", "Oktober", "November", "Dezember"};
    static const char* const kDE[12] = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli",
                                        "August", "September", "Oktober", "November", "Dezember"};
    static const char* const kES[12] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                        "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    static const char* const kFR[12] = {"Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet",
                                        "Août", "Septembre", "Octobre", "Novembre", "Décembre"};
    static const char* const kEN[12] = {"January", "February", "March", "April", "May", "June", "July",
                                        "August", "September", "October", "November", "December"};
    // English serves GB and US, and also an unknown language as long as no custom names are set.
    const char* const* table = kEN;
    if (language == "AT") table = kAT;
    else if (language == "DE") table = kDE;
    else if (language == "ES") table = kES;
    else if (language == "FR") table = kFR;
    else if (language != "GB" && language != "US" && !gCalendarCustomMonthNames.empty()) {
        // The custom table replaces all twelve names: a month missing in it becomes empty, not
        // English.
        for (int m = 1; m <= 12; ++m) {
            auto it = gCalendarCustomMonthNames.find(std::to_string(m));
            cal.MonthNames[std::to_string(m)] = it == gCalendarCustomMonthNames.end() ? "" : it->second;
        }
        return 0;
    }
    // Keys run from "1" to "12" while the table starts at 0: key "3" takes table[2], "March".
    for (int m = 1; m <= 12; ++m) cal.MonthNames[std::to_string(m)] = table[m - 1];
    return 0;
}

int64_t Calendar_LoadWeekdayNames(CalendarData& cal, const std::string& language) {
    static const char* const kDE[7] = {"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."};
    static const char* const kES[7] = {"Lun", "Mar", "Mié", "Jue", "Vie", "Sáb", "Dom"};
    static const char* const kFR[7] = {"Lu.", "Ma.", "Me.", "Je.", "Ve.", "Sa.", "Di."};
    static const char* const kEN[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const kFallback[7] = {"Mo.", "Tu.", "We.", "Th.", "Fr.", "Sa.", "Su."};
    // Unlike the months, an unknown language without custom names gets its own two-letter set
    // here, not the GB and US one. Key "1" is Monday in each table.
    const char* const* table = kFallback;
    if (language == "DE" || language == "AT") table = kDE;
    else if (language == "ES") table = kES;
    else if (language == "FR") table = kFR;
    else if (language == "GB" || language == "US") table = kEN;
    else if (!gCalendarCustomWeekdayNames.empty()) {
        for (int d = 1; d <= 7; ++d) {
            auto it = gCalendarCustomWeekdayNames.find(std::to_string(d));
            cal.WeekdayNames[std::to_string(d)] = it == gCalendarCustomWeekdayNames.end() ? "" : it->second;
        }
        return 0;
    }
    for (int d = 1; d <= 7; ++d) cal.WeekdayNames[std::to_string(d)] = table[d - 1];
    return 0;
}

// ---------------------------------------------------------------- the gadget

int64_t Calendar_Create(int64_t gadget, double x, double y, double width, double height, Date64 date,
                        int64_t flags, int64_t window) {
    if (width == -1) width = 210;
    if (height == -1) height = 160;
    const bool takeOver = flags & CALENDAR_FLAG_CANVAS;
    if (takeOver) {
        // Taking over needs an existing canvas, so -1 for a new number is refused together with
        // this flag.
        if (gadget < 0 || !gui::IsGadget((int)gadget) || gui::GadgetKindOf((int)gadget) != gui::GK_CANVAS) return 0;
    } else {
        // The container flag lets the scroll bar live inside the canvas; the keyboard flag lets it
        // receive the key and input events bound below.
        const int made = gui::CanvasGadget((int)gadget, (int)std::lround(x), (int)std::lround(y), (int)std::lround(width),
                                           (int)std::lround(height), gui::CANVAS_KEYBOARD | gui::CANVAS_CONTAINER);
        if (made == 0) return 0;
        // Only for -1 is the result the new number; otherwise it merely tells success and the
        // caller's number stays the key.
        if (gadget == -1) gadget = made;
    }
    CalendarData& cal = gCalendarMap[std::to_string(gadget)];
    // A number used before may still have a record here; this resets every field to its default.
    // The reference stays good, since map entries don't move.
    cal = CalendarData{};
    cal.CanvasGadget = gadget;

    // A taken-over canvas has no open list of children; its month list then goes without a scroll bar.
    if (!takeOver) {
        gui::OpenGadgetList((int)gadget);
        cal.ListScrollBar = gui::ScrollBarGadget(gui::ANY, 0, 0, 16, 0, 1, 12, 0, gui::SB_VERTICAL);
        if (cal.ListScrollBar > 0) {
            // Lets the owning calendar be found from the bar when the bar raises an event.
            gui::SetGadgetData((int)cal.ListScrollBar, gadget);
            gui::HideGadget((int)cal.ListScrollBar, true);
        }
    }
    cal.HostWindow = window == -1 ? gui::GetActiveWindow() : window;
    cal.GridFont = DateGadgets_DefaultFont();

    if (!gCalendarThreadStarted) Calendar_StartCaretThread(600);

    Calendar_LoadMonthNames(cal, gCalendarLanguage);
    Calendar_LoadWeekdayNames(cal, gCalendarLanguage);
    // Copies the texts, so the month names must be loaded before this, and loading them again
    // later doesn't change the list entries.
    for (int m = 1; m <= 12; ++m) cal.ListEntries.push_back({0, cal.MonthNames[std::to_string(m)]});
    // Closes the list opened above and so must keep the same condition.
    if (!takeOver) gui::CloseGadgetList();

    cal.CreateX = (float)x;
    cal.CreateY = (float)y;
    cal.CreateWidth = (float)width;
    cal.CreateHeight = (float)height;
    cal.ArrowMargin = std::lround(Calendar_ScaleY(8));
    if (date < 1) date = Date64_Make(-1, 0, 0, 0, 0, 0);
    cal.SelectedDate = date;
    Calendar_ShowMonthOf(cal, date);
    cal.CreateFlags = flags;
    cal.RedrawOnChange = 1;

    // Header and weekday colours are left at -1, which makes the drawing fall back to the general
    // colours set here.
    cal.ArrowColor = gui::RGB(105, 105, 105);
    cal.FocusTextColor = gui::RGB(255, 255, 255);
    cal.OtherMonthColor = gui::RGB(109, 109, 109);
    cal.TodayColor = gui::RGB(255, 0, 0);
    cal.DisabledFrontColor = gui::RGB(125, 114, 114);
    cal.DisabledBackColor = gui::RGB(202, 204, 204);
    cal.BackColor = DateGadgets_SystemColor(SYSCOLOR_WINDOW);
    cal.BorderColor = DateGadgets_SystemColor(SYSCOLOR_WINDOW_FRAME);
    cal.FocusColor = DateGadgets_SystemColor(SYSCOLOR_MENU_HIGHLIGHT);
    cal.FrontColor = DateGadgets_SystemColor(SYSCOLOR_WINDOW_TEXT);
    cal.GadgetBackColor = DateGadgets_SystemColor(SYSCOLOR_MENU);
    cal.GridColor = DateGadgets_SystemColor(SYSCOLOR_ACTIVE_BORDER);

    BindCalendarHandlers(gadget, cal.ListScrollBar);
    // Bound once for the whole program, because the handler walks all calendars. A second binding
    // would flip each caret twice per event and it would seem to stand still.
    static bool caretBound = false;
    if (!caretBound) {
        gui::BindEvent(CALENDAR_EVENT_CARET, [] { Calendar_OnCaretEvent(); });
        caretBound = true;
    }
    // The window's starting size is recorded before its size event is bound, next to the gadget's
    // own starting size stored above.
    if ((flags & CALENDAR_FLAG_RESIZE) && gui::IsWindow((int)cal.HostWindow)) {
        cal.HostWindowWidth = (float)gui::WindowWidth((int)cal.HostWindow);
        cal.HostWindowHeight = (float)gui::WindowHeight((int)cal.HostWindow);
        gui::BindEvent(gui::EVENT_SIZE_WINDOW, [] { Calendar_OnWindowSize(); }, (int)cal.HostWindow);
    }
    Calendar_Draw(cal);
    return gadget;
}

// Limits are only stored: the selected date isn't moved into them. The arrow margin comes in
// unscaled units, and a value below 1 becomes 0. The result is 0 in every case, also for an
// unknown calendar.
int64_t Calendar_SetAttribute(int64_t gadget, int64_t attribute, int64_t value) {
    CalendarData* cal = Calendar_Find(gadget);
    if (!cal) return 0;
    if (attribute == CALENDAR_MINIMUM) cal->MinDate = value;
    else if (attribute == CALENDAR_MAXIMUM) cal->MaxDate = value;
    else if (attribute == CALENDAR_ARROW_MARGIN) cal->ArrowMargin = std::lround(Calendar_ScaleX((double)value));
    if (cal->RedrawOnChange) Calendar_Draw(*cal);
    return 0;
}

Date64 Calendar_GetDate(int64_t gadget) {
    const CalendarData* cal = Calendar_Find(gadget);
    return cal ? cal->SelectedDate : 0;
}

// Takes the date as given, without testing it against the limits or replacing values below 1 as
// creation does, and turns the view to its month.
int64_t Calendar_SetDate(int64_t gadget, Date64 date) {
    CalendarData* cal = Calendar_Find(gadget);
    if (!cal) return 0;
    cal->SelectedDate = date;
    Calendar_ShowMonthOf(*cal, date);
    if (cal->RedrawOnChange) Calendar_Draw(*cal);
    return 0;
}

// Keeps the three fields in step; the drawing reads only the month and the year, so setting
// ShownDate alone would not change the picture.
void Calendar_ShowMonthOf(CalendarData& cal, Date64 date) {
    cal.ShownDate = date;
    cal.ShownMonth = Date64_Month(date);
    cal.ShownYear = Date64_Year(date);
}

// ---------------------------------------------------------------- caret thread

void Calendar_StartCaretThread(int64_t intervalMs) {
    if (gCalendarThreadStarted) return;
    // Both flags are reset before the thread exists. A leftover exit flag would end it at once,
    // and a leftover waiting flag, whose event may never be handled, would keep it from posting.
    gCalendarThreadExit = false;
    gCaretEventWaiting = false;
    gCalendarThread = std::thread(Calendar_CaretThread, intervalMs);
    gCalendarThreadStarted = true;
}

void Calendar_StopCaretThread() {
    if (!gCalendarThreadStarted) return;
    {
        std::lock_guard<std::mutex> lock(gCaretMutex);
        // Set under the mutex so it can't fall between the thread's test of the flag and its
        // sleep; the wake-up would then be missed and the join would last until the wait runs out.
        gCalendarThreadExit = true;
    }
    gCaretWake.notify_all();
    if (gCalendarThread.joinable()) gCalendarThread.join();
    gCalendarThreadStarted = false;
}

bool Calendar_CaretThreadRunning() { return gCalendarThreadStarted; }
int64_t Calendar_CaretThreadPasses() { return gCaretPasses; }

int64_t Calendar_OnCaretEvent() {
    // Cleared before the work, so a tick that falls due during the drawing can still be queued.
    gCaretEventWaiting = false;
    for (auto& [key, cal] : gCalendarMap) {
        if (!cal.EditActive || !gui::IsGadget((int)cal.CanvasGadget)) continue;
        cal.CaretVisible = cal.CaretVisible ? 0 : 1;
        if (!gui::StartDrawing(gui::CanvasOutput((int)cal.CanvasGadget))) continue;
        // Blinks without redrawing the year field: the hidden phase paints the same one-pixel
        // column in the caret's background colour.
        gui::Line((int)cal.CaretX, (int)cal.CaretY, 1, (int)cal.CaretHeight,
                  cal.CaretVisible ? cal.CaretColor : cal.CaretBackColor);
        gui::StopDrawing();
    }
    return 0;
}
