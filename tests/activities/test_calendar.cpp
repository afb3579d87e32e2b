// Appointments on the calendar page: the load window and the other loaders, the month and week
// views with their cells, bars and hit tests, the canvas events and the list view.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "activities/action_assignment.h"
#include "activities/activities.h"
#include "activities/calendar.h"
#include "activities/date_field.h"
#include "activities/popups.h"
#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "core/numbers/gadgets_termin_window.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "gui_wait.h"
#include "modal_steps.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "tests/users/user_database.h"

namespace {

// Base of the tests here: each one starts with an empty gTerminList, the month view, no selected
// day and a clock held at 15.03.2021 10:00. The loaders and views work on these globals, so a test
// that leaves them changed does not affect the next one.
class Calendar : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so it has to be
        // asked for here before the database is used.
        if (HasFatalFailure()) return;
        // Must come before gCalendarDate is read from clk::Now(); today's cell colour depends on
        // the same clock.
        clk::SetManual(0, clk::MakeDate(2021, 3, 15, 10, 0, 0));
        gTerminList.clear();
        gCalendarDate = clk::Now();
        gCalendarView = CALENDAR_VIEW_MONTH;
        // 0 stands for no selected day.
        gCalendarSelectedDate = 0;
    }
    void TearDown() override {
        gTerminList.clear();
        // The held clock is global and would otherwise carry over into tests that run later in the
        // same program.
        clk::SetReal();
        InitScriptDatabase::TearDown();
    }
    // One appointment (or task) row written directly; returns its ID.
    static int64_t AddTermin(int64_t von, int64_t bis, int64_t zeitVon, int64_t zeitBis,
                             const std::string& betreff = "T", int64_t kunde = 0, int64_t projekt = 0,
                             int64_t isAufgabe = 0) {
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. The bound values follow the SQL columns, so isAufgabe comes before kunde although
        // it is the last parameter.
        EXPECT_TRUE(DB_Update(gDB, "INSERT INTO Termine (betreff, ort, bemerkung, datum_von, datum_bis, uhrzeit_von, "
                                   "uhrzeit_bis, isAufgabe, aufgabeStatus, kundenID, projID, markAdrItemID) "
                                   "VALUES (?, 'Ort', 'Bem', ?, ?, ?, ?, ?, 0, ?, ?, 0);",
                              {betreff, von, bis, zeitVon, zeitBis, isAufgabe, kunde, projekt}));
        return DB_LastInsertID(gDB);
    }
    static std::vector<int64_t> IDsOf(const std::vector<TerminData>& list) {
        std::vector<int64_t> ids;
        for (const TerminData& t : list) ids.push_back(t.ID);
        return ids;
    }
};

// ---------------------------------------------------------------- loaders

TEST_F(Calendar, LoadWindowRunsFromThePreviousMonthToTheEndOfTheMonthGrid) {
    // The upper bound is the 42nd day of the month grid. January 2021 begins on a Friday, so its
    // grid starts on Monday 28.12.2020 and ends 41 days later on 07.02.2021; the lower bound is
    // 01.12.2020.
    struct Case {
        int64_t date;
        int64_t first, last;
    } cases[] = {
        {clk::MakeDate(2021, 3, 15, 10, 0, 0), 20210201, 20210411},
        {clk::MakeDate(2021, 1, 31, 23, 59, 0), 20201201, 20210207},
        {clk::MakeDate(2021, 8, 1), 20210701, 20210905},   // the grid starts on Monday 26.07.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(clk::FormatDate("%dd.%mm.%yyyy", c.date));
        // The windows of the cases overlap, so rows of one case would turn up in the next.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Termine;"));
        int64_t first = 0, last = 0;
        TermineLoadWindow(c.date, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        // Rows on each bound are read, a day outside on either side and a task inside are not.
        const int64_t before = mISODate_Add(c.first, ISODATE_UNIT_DAY, -1);
        const int64_t after = mISODate_Add(c.last, ISODATE_UNIT_DAY, 1);
        // Starts a day early but ends on the first day of the window and still must not be loaded:
        // the start day decides, not an overlap. The row for the last day is the counterpart,
        // starting inside and ending outside.
        AddTermin(before, c.first, 900, 1000);
        const int64_t onFirst = AddTermin(c.first, c.first, 900, 1000);
        const int64_t onLast = AddTermin(c.last, after, 900, 1000);
        AddTermin(after, after, 900, 1000);
        // Has the same start day as a row that is loaded, so only isAufgabe can keep it out.
        AddTermin(c.first, c.first, 0, 0, "Aufgabe", 0, 0, 1);
        LoadTermine(c.date);
        // Comparing whole vectors checks the order as well as the choice of rows.
        EXPECT_EQ(IDsOf(gTerminList), (std::vector<int64_t>{onFirst, onLast}));
        // -1 takes the calendar's date; a reload replaces the list.
        gCalendarDate = c.date;
        LoadTermine(-1);
        EXPECT_EQ(IDsOf(gTerminList), (std::vector<int64_t>{onFirst, onLast}));
    }
}

TEST_F(Calendar, LoadedRecordsCarryTheRowAndNoBar) {
    // Without column names the values depend on the column order of the table. The start time is
    // stored as the text '0930' and has to arrive as the number 930.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Termine VALUES (41, 'Besprechung', 'Büro', 'Notiz', 20210305, 20210306, "
                               "'0930', 1715, 0, 1, 12, 7, 3);"));
    gTerminList.push_back(TerminData{});
    // A leftover record with a bar: after the load there must be one record, and its coordinates
    // must be zero.
    gTerminList.back().x2 = 50;
    LoadTermine(-1);
    ASSERT_EQ(gTerminList.size(), 1u);
    const TerminData& t = gTerminList[0];
    EXPECT_EQ(t.ID, 41);
    EXPECT_EQ(t.betreff, "Besprechung");
    EXPECT_EQ(t.ort, "Büro");
    EXPECT_EQ(t.bemerkung, "Notiz");
    EXPECT_EQ(std::vector<int64_t>({t.datum_von, t.datum_bis, t.uhrzeit_von, t.uhrzeit_bis, t.isAufgabe,
                                    t.aufgabeStatus, t.kundenID, t.projID}),
              std::vector<int64_t>({20210305, 20210306, 930, 1715, 0, 1, 12, 7}));
    // Built from the first day alone, although this appointment runs until the 6th.
    EXPECT_EQ(t.dateText, "05.03.2021");
    EXPECT_EQ(std::vector<int32_t>({t.x1, t.y1, t.x2, t.y2}), std::vector<int32_t>({0, 0, 0, 0}));
}

TEST_F(Calendar, AppointmentsOfAnAddressOrProjectGoIntoTheCallersList) {
    const int64_t a7 = AddTermin(20200101, 20200101, 900, 1000, "alt", 7, 0);
    const int64_t a7p3 = AddTermin(20230101, 20230101, 900, 1000, "a7p3", 7, 3);
    const int64_t a8p3 = AddTermin(20230101, 20230101, 900, 1000, "a8p3", 8, 3);
    // The task has 0 as its first day and a real last day; it appears only in the case with kind
    // 1.
    const int64_t task7 = AddTermin(0, 20230101, 0, 0, "Aufgabe", 7, 0, 1);
    const int64_t shown = AddTermin(20210310, 20210310, 900, 1000, "im Kalender");
    // A kunde or projekt of 0 does not filter, and when both are given both must match: 7 with 3
    // leaves only a7p3. The value first is the earliest start day, so 20210101 drops the 2020 row
    // and keeps the one of 2023.
    struct Case {
        int64_t kunde, projekt, first, kind;
        std::vector<int64_t> ids;
    } cases[] = {
        {7, 0, 0, 0, {a7, a7p3}},
        {7, 0, 20210101, 0, {a7p3}},
        {0, 3, 0, 0, {a7p3, a8p3}},
        {7, 3, 0, 0, {a7p3}},
        {0, 0, 0, 0, {a7, a7p3, a8p3, shown}},
        {7, 0, 0, 1, {task7}},
    };
    // Fills the calendar's own list with the one appointment inside the window of March 2021, to
    // be compared after the other loader has run.
    LoadTermine(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kunde << "/" << c.projekt << "/" << c.first << "/" << c.kind);
        std::vector<TerminData> list(2);   // replaced, not appended to
        LoadTermineByAdresseProjekt(c.kunde, c.projekt, c.first, c.kind, list);
        EXPECT_EQ(IDsOf(list), c.ids);
    }
    // Loading into a caller's list must leave the list the calendar draws from untouched.
    EXPECT_EQ(IDsOf(gTerminList), (std::vector<int64_t>{shown}));
}

TEST_F(Calendar, LoadTerminWritesThePeriodText) {
    // The second date appears only when the days differ, the second time only when it is later
    // than the first. So 900 to 900 gives one time, and 1800 to 900 on the next day gives just
    // 18:00. Hours have no leading zero: 30 becomes 0:30.
    struct Case {
        int64_t von, bis, zeitVon, zeitBis;
        std::string period;
    } cases[] = {
        {20211224, 20211224, 0, 0, "24.12.2021 (0:00)"},
        {20211224, 20211226, 900, 1730, "24.12.2021 - 26.12.2021 (9:00 - 17:30)"},
        {20211224, 20211224, 900, 900, "24.12.2021 (9:00)"},
        {20211224, 20211224, 30, 1400, "24.12.2021 (0:30 - 14:00)"},
        {20211224, 20211225, 1800, 900, "24.12.2021 - 25.12.2021 (18:00)"},
    };
    for (const Case& c : cases) {
        // Only the ID is set; all that is checked below has to come from the row.
        TerminData t;
        t.ID = AddTermin(c.von, c.bis, c.zeitVon, c.zeitBis, "Feier");
        LoadTermin(t);
        EXPECT_EQ(t.periodText, c.period);
        EXPECT_EQ(t.betreff, "Feier");
        EXPECT_EQ(t.datum_bis, c.bis);
    }
    // No row, or no ID: the record stays as it was.
    TerminData missing;
    missing.ID = 999;
    missing.betreff = "bleibt";
    missing.periodText = "alt";
    LoadTermin(missing);
    EXPECT_EQ(missing.betreff, "bleibt");
    EXPECT_EQ(missing.periodText, "alt");
    TerminData none;
    none.periodText = "alt";
    LoadTermin(none);
    EXPECT_EQ(none.periodText, "alt");
}

TEST_F(Calendar, FailedLoadsReportAndKeepWhatTheyHave) {
    AddTermin(20210310, 20210310, 900, 1000);
    // With the table gone under its name each of the three loaders runs into a database error.
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Termine RENAME TO Termine_weg;"));
    // The messages are listed in the order of the calls below: the calendar's list, the caller's
    // list, the single appointment.
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Termine konnten nicht geladen werden!\r", gui::ID_OK, gui::MB_ICONERROR)
        .ExpectMessage("DB Fehler", "Die Termine konnten nicht geladen werden!\r", gui::ID_OK, gui::MB_ICONERROR)
        .ExpectMessage("DB Fehler", "Der Termin [ID:5] konnten nicht geladen werden!\r", gui::ID_OK, gui::MB_ICONERROR);
    // Filled beforehand, so an empty list afterwards shows that a failed load drops the old
    // records. A failed LoadTermin, by contrast, leaves its record as it was.
    gTerminList.resize(3);
    LoadTermine(-1);
    EXPECT_TRUE(gTerminList.empty());
    std::vector<TerminData> list(2);
    LoadTermineByAdresseProjekt(7, 0, 0, 0, list);
    EXPECT_TRUE(list.empty());
    TerminData t;
    t.ID = 5;
    t.betreff = "bleibt";
    LoadTermin(t);
    EXPECT_EQ(t.betreff, "bleibt");
    // Nothing pending means that all three messages really appeared.
    EXPECT_EQ(responder.Pending(), 0u);
}

TEST_F(Calendar, FindTerminTakesTheLastRecordWithTheID) {
    // ID 4 stands at index 0 and 2, and index 2 is expected. The result points into the vector, so
    // it is valid only until the vector reallocates or the element is removed.
    std::vector<TerminData> list(3);
    list[0].ID = 4;
    list[1].ID = 5;
    list[2].ID = 4;
    EXPECT_EQ(FindTermin(4, list), &list[2]);
    EXPECT_EQ(FindTermin(5, list), &list[1]);
    EXPECT_EQ(FindTermin(6, list), nullptr);
    std::vector<TerminData> empty;
    EXPECT_EQ(FindTermin(4, empty), nullptr);
}

// ---------------------------------------------------------------- views and events

constexpr int64_t kWhite = gui::RGB(255, 255, 255);
constexpr int64_t kShownMonth = gui::RGB(235, 235, 255);
constexpr int64_t kToday = gui::RGB(175, 175, 225);
constexpr int64_t kSelected = gui::RGB(200, 200, 225);
constexpr int64_t kBarInner = gui::RGB(255, 225, 225);
constexpr int64_t kWeekLine = gui::RGB(150, 150, 200);

// What the appointment window showed: the appointment (0 for a new one) and its first day (yyyymmdd).
struct EditCall {
    int64_t id, day;
    // Lets EXPECT_EQ compare whole vectors of calls.
    bool operator==(const EditCall&) const = default;
};
// Global because the step that fills it runs inside the modal loop, while the test reads it after
// the loop has ended.
std::vector<EditCall> gEditCalls;
int gEditResult = 0;   // 1: the window saves, else it is cancelled

// Returns a step that can be tried repeatedly: false means the window is not up yet, true that it
// has been answered.
Step AnswerTerminWindow() {
    return [] {
        if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(WIN_TERMIN)) return false;
        // Read before the click, because saving or cancelling ends the window and its fields with
        // it.
        gEditCalls.push_back({gActionTerminID, GetDateField(GAD_TERMIN_DATUM_VON)});
        ClickGadget(WIN_TERMIN, gEditResult == 1 ? GAD_TERMIN_SPEICHERN : GAD_TERMIN_ABBRECHEN);
        return true;
    };
}

// The canvas and the list of the appointment page in a window of their own, with the fonts and
// month names the start-up provides.
class CalendarPage : public Calendar {
protected:
    void SetUp() override {
        Calendar::SetUp();
        if (HasFatalFailure()) return;
        // Fonts, like the popup menu below, are created only if a previous test has not already
        // done so.
        if (!gui::IsFont(FONT_8)) gui::LoadFont(FONT_8, "Verdana", 8);
        if (!gui::IsFont(FONT_7)) gui::LoadFont(FONT_7, "Verdana", 7);
        if (!gui::IsFont(FONT_36_BOLD)) gui::LoadFont(FONT_36_BOLD, "Verdana", 36, gui::FONT_BOLD);
        // Entry 0 is empty so that the month number 1 to 12 can be used as the index.
        const char* names[13] = {"", "Januar", "Februar", "März", "April", "Mai", "Juni", "Juli",
                                 "August", "September", "Oktober", "November", "Dezember"};
        for (int m = 0; m < 13; ++m) gMonthNames[m] = names[m];
        if (!gui::IsMenu(POPUP_TERMINE)) BuildPopup(TerminePopup());
        window_ = gui::OpenWindow(gui::ANY, 0, 0, 800, 760, "Termine", gui::WF_TITLEBAR);
        // Fatal, because the gadgets created next need this window.
        ASSERT_GT(window_, 0);
        ASSERT_EQ(gui::ListIconGadget(GAD_TERMIN_LIST, 0, 0, 700, 500, "", 26), GAD_TERMIN_LIST);
        // Six columns are added to the one the gadget is created with, so a row has seven texts,
        // the first being column 0.
        for (const char* title : {"Von", "Bis", "Betreff", "Ort", "Adresse", "Projekt"})
            gui::AddGadgetColumn(GAD_TERMIN_LIST, -1, title, 100);
        // The page starts with the canvas in view; ShowTerminListView is what swaps the two.
        gui::HideGadget(GAD_TERMIN_LIST, true);
        MakeCanvas(700, 500);
        gEditCalls.clear();
        gEditResult = 0;
    }
    void TearDown() override {
        // window_ is still 0 if SetUp gave up before opening it.
        if (window_ > 0) gui::CloseWindow(window_);
        Calendar::TearDown();
    }
    // Also called in the middle of a test to get a canvas of another size under the same gadget
    // ID. The cells and bars follow the new size only after the next DrawTerminMonth.
    void MakeCanvas(int w, int h) {
        gui::UseGadgetList(window_);
        ASSERT_EQ(gui::CanvasGadget(GAD_CALENDAR, 0, 0, w, h, gui::CANVAS_KEYBOARD), GAD_CALENDAR);
    }
    // Puts a record into gTerminList only, not into the database, so a reload would drop it. The
    // returned reference may become invalid with the next Add, since the vector can reallocate.
    static TerminData& Add(int64_t id, int64_t von, int64_t zeitVon, int64_t zeitBis, const std::string& betreff = "A") {
        TerminData t;
        t.ID = id;
        t.betreff = betreff;
        t.datum_von = t.datum_bis = von;
        t.uhrzeit_von = zeitVon;
        t.uhrzeit_bis = zeitBis;
        gTerminList.push_back(t);
        return gTerminList.back();
    }
    // Reads one drawn pixel; -1 reports that drawing on the canvas could not be started.
    // StopDrawing has to run before returning, hence the local variable.
    static int64_t Pixel(int x, int y) {
        if (!gui::StartDrawing(gui::CanvasOutput(GAD_CALENDAR))) return -1;
        const int64_t colour = gui::Point(x, y);
        gui::StopDrawing();
        return colour;
    }
    // Shows the time too, because the cells hold one second past midnight, which keeps a real day
    // apart from the 0 for none.
    static std::string DayText(int64_t day) { return clk::FormatDate("%dd.%mm.%yyyy %hh:%ii:%ss", day); }
    // The canvas event as the main window's loop hands it over.
    static void Fire(int type, int x, int y, int wheel = 0) {
        // Events left from building the window or from earlier clicks would otherwise be picked up
        // first.
        gui::FlushWindowEvents();
        gui::Event ev;
        ev.kind = gui::EVENT_GADGET;
        ev.window = gui::GadgetWindow(GAD_CALENDAR);
        ev.gadget = GAD_CALENDAR;
        ev.type = type;
        ev.mouseX = x;
        ev.mouseY = y;
        ev.wheelDelta = wheel;
        gui::PostEventFull(ev);
        // OnTerminCanvasEvent takes no arguments and works on the current event, so the posted one
        // must have been fetched before the call. The type is compared as well, as the canvas may
        // have sent other events.
        ASSERT_TRUE(WaitForEvent("the calendar's mouse event", [&](int kind) {
            return kind != gui::EVENT_NONE && gui::EventGadget() == GAD_CALENDAR && gui::EventType() == type;
        }));
        OnTerminCanvasEvent();
    }
    // A row the next reload reads (on the 1st, out of the way of clicks): shows whether an event reloaded.
    static int64_t AddProbe() {
        const int64_t first = clk::Year(gCalendarDate) * 10000LL + clk::Month(gCalendarDate) * 100LL + 1;
        return AddTermin(first, first, 2300, 2330, "neu");
    }
    static bool Holds(int64_t id) { return FindTermin(id, gTerminList) != nullptr; }
    int window_ = 0;
};

TEST_F(CalendarPage, MonthGridCellsAndHitTest) {
    struct Case {
        int64_t shown;
        std::string firstDay, lastDay;
    } cases[] = {
        {clk::MakeDate(2021, 3, 15, 10, 0, 0), "01.03.2021", "11.04.2021"},
        {clk::MakeDate(2021, 8, 20), "26.07.2021", "05.09.2021"},
        {clk::MakeDate(2021, 2, 1), "01.02.2021", "14.03.2021"},
    };
    for (const Case& c : cases) {
        gCalendarDate = c.shown;
        // The return value tells the view that was drawn: 0 for the month, 1 for the week.
        EXPECT_EQ(DrawTerminMonth(GAD_CALENDAR), 0);
        // The month cells count from 1 to 42, row by row; index 0 stays unused, as checked below.
        EXPECT_EQ(DayText(gCalendarMonthCells[1].cellDay), c.firstDay + " 00:00:01");
        EXPECT_EQ(DayText(gCalendarMonthCells[42].cellDay), c.lastDay + " 00:00:01");
    }
    // 700 x 500: cells of 100 x 83, a white strip of 2 px below the last row.
    const CalendarCellData& first = gCalendarMonthCells[1];
    EXPECT_EQ(std::vector<int64_t>({first.x1, first.y1, first.x2, first.y2}), std::vector<int64_t>({0, 0, 100, 83}));
    const CalendarCellData& last = gCalendarMonthCells[42];
    EXPECT_EQ(std::vector<int64_t>({last.x1, last.y1, last.x2, last.y2}), std::vector<int64_t>({600, 415, 700, 498}));
    EXPECT_EQ(gCalendarMonthCells[0].cellDay, 0);
    struct Hit {
        int x, y, cell;
    } hits[] = {{0, 0, 1}, {99, 82, 1}, {100, 82, 2}, {50, 83, 8}, {699, 497, 42}, {50, 499, 0}, {700, 10, 0}};
    // The right and bottom edges belong to the next cell: x = 99 is cell 1, x = 100 is cell 2, and
    // y = 83 starts the second row with cell 8. The strip below 498 and x = 700 give 0.
    for (const Hit& h : hits) EXPECT_EQ(GetCalendarCellAt(h.x, h.y), h.cell) << h.x << "," << h.y;
    // February 2021: rows 5 and 6 are March, left white.
    EXPECT_EQ(Pixel(50, 60), kShownMonth);
    EXPECT_EQ(Pixel(50, 4 * 83 + 60), kWhite);
}

TEST_F(CalendarPage, MonthColoursTodaySelectionAndOtherMonths) {
    // Today is put outside the shown month of June, to see that it is coloured even among the
    // white days of July.
    clk::SetManual(0, clk::MakeDate(2021, 7, 3, 16, 45, 0));
    gCalendarDate = clk::MakeDate(2021, 6, 10);
    DrawTerminMonth(GAD_CALENDAR);
    // 31.05. is cell 1; 03.07. sits in row 5, column 6; 04.07. next to it.
    auto colourOf = [](int cell) {
        const CalendarCellData& c = gCalendarMonthCells[cell];
        return Pixel((int)c.x1 + 10, (int)c.y2 - 10);
    };
    EXPECT_EQ(DayText(gCalendarMonthCells[34].cellDay), "03.07.2021 00:00:01");
    EXPECT_EQ(colourOf(34), kToday);
    EXPECT_EQ(colourOf(35), kWhite);
    EXPECT_EQ(colourOf(1), kWhite);
    EXPECT_EQ(colourOf(2), kShownMonth);
    // The selection wins over today.
    gCalendarSelectedDate = gCalendarMonthCells[34].cellDay;
    DrawTerminMonth(GAD_CALENDAR);
    EXPECT_EQ(colourOf(34), kSelected);
}

TEST_F(CalendarPage, MonthBarsStackInListOrderAndRunOverTheCellBelow) {
    gCalendarDate = clk::MakeDate(2021, 3, 15);
    Add(1, 20210310, 900, 1000);
    Add(2, 20210311, 900, 1000);
    Add(3, 20210310, 1400, 1500);
    // Comes after an appointment of another day in the list, yet takes the second place on the
    // 10th: places are counted per day.
    Add(4, 20210310, 800, 900);
    // The earliest time of the day but third in the list, so it is drawn third; the drawing does
    // not sort.
    Add(5, 20210310, 0, 0);
    Add(6, 20210501, 900, 1000);   // not in the grid
    DrawTerminMonth(GAD_CALENDAR);
    const CalendarCellData& cell = gCalendarMonthCells[10];   // Wednesday 10.03.
    ASSERT_EQ(cell.x1, 200);
    ASSERT_EQ(cell.y1, 83);
    std::vector<std::pair<int64_t, std::vector<int32_t>>> bars;
    for (const TerminData& t : gTerminList) bars.push_back({t.ID, {t.x1, t.y1, t.x2, t.y2}});
    // The first bar starts 20 px below the cell's top and 2 px in from its sides, is 15 px high,
    // and the next follows 17 px lower. The fourth bar of the 10th thus lies at 83 + 20 + 3 * 17 =
    // 154 and ends at 169, past the cell's bottom at 166.
    EXPECT_EQ(bars, (std::vector<std::pair<int64_t, std::vector<int32_t>>>{
                        {1, {202, 103, 298, 118}},
                        {2, {302, 103, 398, 118}},
                        {3, {202, 120, 298, 135}},
                        {4, {202, 137, 298, 152}},
                        {5, {202, 154, 298, 169}},   // reaches y1 + 86, into the next row
                        {6, {0, 0, 0, 0}}}));
    EXPECT_EQ(Pixel(292, 160), kBarInner);
    // The lower right corner still counts as the bar, unlike the edges of cells.
    EXPECT_EQ(GetTerminAt(298, 169), 5);
    EXPECT_EQ(GetTerminAt(250, 119), 0);   // between two bars
    // Appointment 6 was not drawn and has only zeros as coordinates; that must not make it a hit
    // at the origin.
    EXPECT_EQ(GetTerminAt(0, 0), 0);
}

TEST_F(CalendarPage, WeekBarsAndColumns) {
    // 50 px for the times leave 700 px, or 100 for each of the seven days. The 48 half-hour rows
    // are 14 px high and start at y = 10.
    MakeCanvas(750, 700);
    clk::SetManual(0, clk::MakeDate(2021, 3, 16, 8, 0, 0));
    gCalendarDate = clk::MakeDate(2021, 3, 17, 12, 0, 0);   // Wednesday: the week of 15 to 21 March
    gCalendarView = CALENDAR_VIEW_WEEK;
    // y is 10 + 14 * row with two rows per hour: 09:30 is row 19, so 10 + 266 = 276, and until
    // 11:00 it covers three rows or 42 px. An appointment without a later end still gets one row,
    // and the last row, 47, starts at 668.
    struct Case {
        int64_t von, zeitVon, zeitBis;
        int y, height;
    } cases[] = {
        {20210315, 900, 1000, 262, 28},
        {20210316, 930, 1100, 276, 42},
        {20210317, 1000, 1030, 290, 14},
        {20210318, 0, 0, 10, 14},          // whole day
        {20210319, 1800, 900, 514, 14},    // ends at 09:00 next day
        {20210320, 2400, 2400, 668, 14},   // a start past 23:59 stays on the last row
        {20210321, -30, 100, 10, 42},
        {20210321, 2330, 9999, 668, 14},   // never past the table
        {20210321, 915, 1015, 262, 28},    // another minute than 30 starts on the full hour
    };
    for (size_t i = 0; i < std::size(cases); ++i) Add((int64_t)i + 1, cases[i].von, cases[i].zeitVon, cases[i].zeitBis);
    Add(99, 20210322, 900, 1000);   // the next Monday
    EXPECT_EQ(DrawTerminMonth(GAD_CALENDAR), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TerminData& t = gTerminList[i];
        // Plain subtraction of yyyymmdd values works here because all the days lie in the same
        // month.
        const int column = (int)(t.datum_von - 20210315);
        SCOPED_TRACE(testing::Message() << t.datum_von << " " << t.uhrzeit_von << "-" << t.uhrzeit_bis);
        EXPECT_EQ(t.x1, 50 + column * 100);
        EXPECT_EQ(t.x2, 50 + column * 100 + 96);
        EXPECT_EQ(t.y1, cases[i].y);
        EXPECT_EQ(t.y2 - t.y1, cases[i].height);
        // Tested on the bottom edge, which belongs to the bar.
        EXPECT_EQ(GetTerminAt(t.x1 + 50, t.y2), t.ID);
    }
    // The appointment of the next Monday gets no bar, although it is in the list.
    EXPECT_EQ(gTerminList.back().y2, 0);
    // Columns from x = 50, 100 px wide, the last ending at 750; row 47 ends at 682.
    std::vector<std::string> days;
    // 0 comes back for the time column and from x = 750 on, where no day is hit.
    for (int x : {30, 50, 149, 150, 749, 750}) days.push_back(GetCalendarWeekDayAt(x) ? DayText(GetCalendarWeekDayAt(x)) : "-");
    EXPECT_EQ(days, (std::vector<std::string>{"-", "15.03.2021 00:00:01", "15.03.2021 00:00:01", "16.03.2021 00:00:01",
                                              "21.03.2021 00:00:01", "-"}));
    EXPECT_EQ(gCalendarWeekCells[47][6].y2, 682);
    EXPECT_EQ(gCalendarWeekCells[47][6].x2, 750);
    // Row 5 holds no day; the days are read from row 0 in the tests below.
    EXPECT_EQ(gCalendarWeekCells[5][3].cellDay, 0);
    // Drawn: the 08:00 and 17:00 lines, today's column over them, the inside of a bar.
    EXPECT_EQ(Pixel(45, 233), kWeekLine);
    EXPECT_EQ(Pixel(745, 485), kWeekLine);
    EXPECT_EQ(Pixel(245, 233), kToday);   // Tuesday 16.03. is today
    EXPECT_EQ(Pixel(140, 280), kBarInner);
    EXPECT_EQ(Pixel(140, 300), kWhite);
    // Selecting today replaces today's colour in the week view too.
    gCalendarSelectedDate = clk::MakeDate(2021, 3, 16, 0, 0, 1);
    DrawTerminMonth(GAD_CALENDAR);
    EXPECT_EQ(Pixel(245, 233), kSelected);
}

TEST_F(CalendarPage, GridsHoldConsecutiveDaysAcrossSummerTime) {
    const char* saved = std::getenv("TZ");
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string previous = saved ? saved : "";
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C library take over the new TZ value; it is needed again after the old one is put
    // back.
    tzset();
    // In 2021 Berlin changed its clocks on 28.03. and 31.10., giving one day of 23 and one of 25
    // hours. A grid built by adding 24 hours would be off by an hour from there on, and in October
    // would show a date twice.
    for (int month : {3, 10}) {
        gCalendarView = CALENDAR_VIEW_MONTH;
        gCalendarDate = clk::MakeDate(2021, month, 20, 12, 0, 0);
        DrawTerminMonth(GAD_CALENDAR);
        // The expected days are counted as calendar dates, so they do not depend on the clock
        // change themselves.
        int64_t expected = mISODate_FromDate(gCalendarMonthCells[1].cellDay);
        for (int i = 1; i <= 42; ++i) {
            EXPECT_EQ(mISODate_FromDate(gCalendarMonthCells[i].cellDay), expected) << "cell " << i;
            // Hour 0 and second 1 add up to 1; a shift to 23:00:01 or 01:00:01 would give 24 or 2.
            EXPECT_EQ(clk::Second(gCalendarMonthCells[i].cellDay) + clk::Hour(gCalendarMonthCells[i].cellDay), 1);
            expected = mISODate_Add(expected, ISODATE_UNIT_DAY, 1);
        }
        // The week with the change: Monday to Sunday, each day once.
        gCalendarView = CALENDAR_VIEW_WEEK;
        // Both dates are Sundays, so they must fall at the end of the week that began six days
        // earlier, on 22.03. or 25.10.
        gCalendarDate = clk::MakeDate(2021, month, month == 3 ? 28 : 31, 12, 0, 0);
        DrawTerminMonth(GAD_CALENDAR);
        std::vector<std::string> week;
        for (int k = 0; k < 7; ++k) week.push_back(clk::FormatDate("%dd.%mm. %hh:%ii:%ss", gCalendarWeekCells[0][k].cellDay));
        std::vector<std::string> expectedWeek;
        for (int d = 0; d < 7; ++d)
            expectedWeek.push_back(std::to_string((month == 3 ? 22 : 25) + d) + "." + (month == 3 ? "03" : "10") + ". 00:00:01");
        EXPECT_EQ(week, expectedWeek);
    }
    if (saved) setenv("TZ", previous.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(CalendarPage, BarsOfAnEarlierDrawingAreNeverHit) {
    gCalendarDate = clk::MakeDate(2021, 3, 15);
    Add(7, 20210302, 900, 1000);
    Add(8, 20210316, 900, 1000);
    EXPECT_EQ(GetTerminAt(0, 0), 0);   // loaded, not drawn
    DrawTerminMonth(GAD_CALENDAR);
    // A copy, not a reference: the next drawing changes the coordinates in the list, and the old
    // place is what has to be clicked.
    const TerminData a = gTerminList[0];
    ASSERT_EQ(GetTerminAt(a.x1 + 5, a.y1 + 5), 7);
    // The week of 15.03. does not show A; the view changes without a reload.
    gCalendarView = CALENDAR_VIEW_WEEK;
    DrawTerminMonth(GAD_CALENDAR);
    // Drawing the week must take back the month's bar of an appointment it does not show, or a
    // click there would open something invisible.
    EXPECT_EQ(GetTerminAt(a.x1 + 5, a.y1 + 5), 0);
    EXPECT_EQ(GetTerminAt(0, 0), 0);
    EXPECT_EQ(GetTerminAt(gTerminList[1].x1 + 5, gTerminList[1].y1 + 5), 8);
}

TEST_F(CalendarPage, MonthClicksSelectAndReload) {
    gCalendarDate = clk::MakeDate(2021, 3, 15);
    LoadTermine(-1);
    DrawTerminMonth(GAD_CALENDAR);
    // Added after the load, so it can reach the list only through the click.
    const int64_t probe = AddProbe();
    Fire(gui::ET_LEFT_CLICK, 250, 100);   // Wednesday 10.03.
    EXPECT_EQ(DayText(gCalendarSelectedDate), "10.03.2021 00:00:01");
    EXPECT_TRUE(Holds(probe));
    // A pixel in the upper left of the cell of the 10th, showing that the click also redrew the
    // canvas.
    EXPECT_EQ(Pixel(210, 90), kSelected);
    // Every click reloads, also on the selected day; the white rest clears the selection.
    const int64_t probe2 = AddProbe();
    Fire(gui::ET_LEFT_CLICK, 250, 100);
    EXPECT_TRUE(Holds(probe2));
    // y = 499 is below the last row, which ends at 498.
    Fire(gui::ET_LEFT_CLICK, 50, 499);
    EXPECT_EQ(gCalendarSelectedDate, 0);
    EXPECT_EQ(Pixel(210, 90), kShownMonth);
}

TEST_F(CalendarPage, WeekClicksReloadOnlyForAnotherDay) {
    MakeCanvas(750, 700);
    gCalendarView = CALENDAR_VIEW_WEEK;
    gCalendarDate = clk::MakeDate(2021, 3, 17);
    LoadTermine(-1);
    DrawTerminMonth(GAD_CALENDAR);
    const int64_t probe = AddProbe();
    Fire(gui::ET_LEFT_CLICK, 30, 300);   // time column
    EXPECT_EQ(gCalendarSelectedDate, 0);
    EXPECT_FALSE(Holds(probe));
    // x = 160 lies in Tuesday's column, which runs from 150 to 249.
    Fire(gui::ET_LEFT_CLICK, 160, 600);
    EXPECT_EQ(DayText(gCalendarSelectedDate), "16.03.2021 00:00:01");
    EXPECT_TRUE(Holds(probe));
    const int64_t probe2 = AddProbe();
    // Still Tuesday's column, though above the first row at y = 10: the day is found from x alone.
    // As it is already selected, nothing is reloaded.
    Fire(gui::ET_LEFT_CLICK, 249, 5);
    EXPECT_FALSE(Holds(probe2));
}

TEST_F(CalendarPage, DoubleClicksOpenTheBarOrANewAppointmentOnTheDay) {
    gCalendarDate = clk::MakeDate(2021, 3, 10);   // the week of 08.03. to 14.03.
    const int64_t id = AddTermin(20210310, 20210310, 900, 1000, "Bar");
    // In the month the bar lies at y 103 to 118, so y = 110 opens it, while y = 160 is free space
    // in the same cell and starts a new appointment on the 10th. In the week, x = 300, y = 270 is
    // Wednesday's 09:00 bar and x = 650 is Sunday. A reload is expected only where a window opened
    // and was saved.
    struct Case {
        int view;
        int x, y;
        int result;
        std::vector<EditCall> calls;
        bool reload;
    } cases[] = {
        {CALENDAR_VIEW_MONTH, 250, 110, 0, {{id, 20210310}}, false},
        {CALENDAR_VIEW_MONTH, 250, 160, 1, {{0, 20210310}}, true},
        {CALENDAR_VIEW_MONTH, 50, 499, 1, {}, false},
        {CALENDAR_VIEW_WEEK, 300, 270, 1, {{id, 20210310}}, true},
        {CALENDAR_VIEW_WEEK, 650, 100, 0, {{0, 20210314}}, false},
        {CALENDAR_VIEW_WEEK, 20, 270, 1, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << " " << c.x << "," << c.y);
        // The click positions of the cases hold only for these canvas sizes.
        MakeCanvas(c.view == CALENDAR_VIEW_WEEK ? 750 : 700, c.view == CALENDAR_VIEW_WEEK ? 700 : 500);
        gCalendarView = c.view;
        LoadTermine(-1);
        DrawTerminMonth(GAD_CALENDAR);
        gEditCalls.clear();
        gEditResult = c.result;
        const int64_t probe = AddProbe();
        // Where no window may open there is nothing for the step to answer, so the event is fired
        // directly.
        if (c.calls.empty())
            Fire(gui::ET_LEFT_DOUBLE_CLICK, c.x, c.y);
        else
            DriveModalSteps([&c] { Fire(gui::ET_LEFT_DOUBLE_CLICK, c.x, c.y); }, {AnswerTerminWindow()},
                            [] { CloseBox(WIN_TERMIN); });
        EXPECT_EQ(gEditCalls, c.calls);
        EXPECT_EQ(Holds(probe), c.reload);
        // A new appointment saved here must not lie under the next case's clicks.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Termine WHERE ID<>?;", {id}));
    }
}

TEST_F(CalendarPage, RightClickOpensThePopupAndTheWheelPagesMonthsAndWeeks) {
    Fire(gui::ET_RIGHT_CLICK, 10, 10);
    EXPECT_EQ(gui::LastDisplayedMenu(), POPUP_TERMINE);

    // Paging on from the 31st lands on 28.02., the last day there is, and the later months keep
    // the 28 instead of going back to 31.
    gCalendarDate = clk::MakeDate(2021, 1, 31, 10, 0, 0);
    std::vector<std::string> months;
    // A negative value pages forward, a positive one back. Only the sign counts: the 2 moves a
    // single month.
    for (int wheel : {-1, -1, -1, 1, 2}) {
        Fire(gui::ET_MOUSE_WHEEL, 100, 100, wheel);
        months.push_back(clk::FormatDate("%dd.%mm.%yyyy %hh:%ii", gCalendarDate));
    }
    EXPECT_EQ(months, (std::vector<std::string>{"28.02.2021 10:00", "28.03.2021 10:00", "28.04.2021 10:00",
                                                "28.03.2021 10:00", "28.02.2021 10:00"}));
    // The reload follows the shown month.
    const int64_t later = AddTermin(20210405, 20210405, 900, 1000);
    Fire(gui::ET_MOUSE_WHEEL, 100, 100, -1);
    EXPECT_TRUE(Holds(later));

    MakeCanvas(750, 700);
    gCalendarView = CALENDAR_VIEW_WEEK;
    // Paging has to move by calendar days: where the local zone has the change, adding 7 * 24
    // hours to 22.03. 09:00 would give 10:00 on the 29th.
    gCalendarDate = clk::MakeDate(2021, 3, 22, 9, 0, 0);   // a Monday; summer time starts on the 28th
    std::vector<std::string> weeks;
    for (int wheel : {-1, -1, 1}) {
        Fire(gui::ET_MOUSE_WHEEL, 100, 100, wheel);
        weeks.push_back(clk::FormatDate("%dd.%mm.%yyyy %hh:%ii", gCalendarDate) + " " +
                        clk::FormatDate("%dd.%mm.", gCalendarWeekCells[0][0].cellDay));
    }
    EXPECT_EQ(weeks, (std::vector<std::string>{"29.03.2021 09:00 29.03.", "05.04.2021 09:00 05.04.",
                                               "29.03.2021 09:00 29.03."}));
}

TEST_F(CalendarPage, ListViewShowsTheLoadWindowInPlaceOfTheCanvas) {
    gAdressList.push_back(AdresseData{});
    gAdressList.back().ID = 12;
    gAdressList.back().name = "Muster";
    gAdressList.back().vorname = "Max";
    // The project list and its loaded mark are global, so both are kept here and put back at the
    // end.
    const std::vector<ProjektData> savedProjekte = gProjektList;
    const int savedLoaded = gProjekteLoaded;
    gProjektList.assign(1, ProjektData{});
    gProjektList[0].ID = 3;
    gProjektList[0].name = "Umbau";
    gProjekteLoaded = 1;
    gCalendarDate = clk::MakeDate(2021, 3, 15);
    const int64_t a = AddTermin(20210310, 20210311, 930, 1700, "Messe", 12, 3);
    // AddTermin writes the same place into each row, so one of its own is set here to tell the
    // rows apart.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Termine SET ort='Halle 2' WHERE ID=?;", {a}));
    // Lies in the month before the shown one, which is still part of the load window, and has
    // neither address nor project, so those two columns stay blank.
    const int64_t b = AddTermin(20210224, 20210224, 0, 0, "Feiertag");
    // One day after the window's end on 11.04., so it must not be listed.
    AddTermin(20210412, 20210412, 900, 1000, "danach");

    ShowTerminListView();
    EXPECT_EQ(gCalendarView, CALENDAR_VIEW_LIST);
    EXPECT_TRUE(gui::IsGadgetHidden(GAD_CALENDAR));
    EXPECT_TRUE(gui::IsGadgetDisabled(GAD_CALENDAR));
    EXPECT_FALSE(gui::IsGadgetHidden(GAD_TERMIN_LIST));
    std::vector<std::vector<std::string>> rows;
    std::vector<int64_t> data;
    for (int row = 0; row < gui::CountGadgetItems(GAD_TERMIN_LIST); ++row) {
        rows.emplace_back();
        for (int column = 0; column < 7; ++column) rows.back().push_back(gui::GetGadgetItemText(GAD_TERMIN_LIST, row, column));
        // The item data carries the appointment's ID, which ties a row to its record.
        data.push_back(gui::GetGadgetItemData(GAD_TERMIN_LIST, row));
    }
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"", "10.03.2021 09:30", "11.03.2021 17:00", "Messe", "Halle 2", "Muster, Max", "Umbau"},
                        {"", "24.02.2021 00:00", "24.02.2021 00:00", "Feiertag", "Ort", "", ""}}));
    EXPECT_EQ(data, (std::vector<int64_t>{a, b}));
    // Shown again, it reloads.
    const int64_t probe = AddProbe();
    ShowTerminListView();
    // The two rows from before and the probe of 01.03.
    EXPECT_EQ(gui::CountGadgetItems(GAD_TERMIN_LIST), 3);
    EXPECT_TRUE(Holds(probe));
    gAdressList.pop_back();
    gProjektList = savedProjekte;
    gProjekteLoaded = savedLoaded;
}

}  // namespace
