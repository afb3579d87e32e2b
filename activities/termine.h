// Appointments and tasks: both are rows of Termine (isAufgabe 0 or 1). The in-memory lists, the
// calendar's state, and the records; the operations are in the table of activities/activities.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int CALENDAR_VIEW_MONTH = 0;
constexpr int CALENDAR_VIEW_WEEK = 1;
constexpr int CALENDAR_VIEW_LIST = 3;

extern int64_t gCalendarDate;           // date value (clk seconds) of the day the calendar shows
extern int gCalendarView;               // CALENDAR_VIEW_*
extern int64_t gCalendarSelectedDate;   // day value of the clicked day, 0 = none
extern int gAufgabeSortColumn;

// One appointment: the row's columns 0 to 11, then the bar of the last drawing and display texts.
struct TerminData {
    int64_t ID = 0;
    std::string betreff, ort, bemerkung;
    int64_t datum_von = 0, datum_bis = 0;       // yyyymmdd
    int64_t uhrzeit_von = 0, uhrzeit_bis = 0;   // hhmm; both 0 = whole day
    int64_t isAufgabe = 0;
    int64_t aufgabeStatus = 0;                  // 0 open, 1 done
    int64_t kundenID = 0, projID = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;     // bar in the last drawing; none when not drawn
    std::string dateText;                       // datum_von as dd.mm.yyyy
    std::string adrName, projName;              // written by the window of open appointments
    std::string periodText;                     // written by LoadTermin
};

// One task.
struct AufgabeData {
    int64_t ID = 0;
    std::string betreff;
    std::string bemerkung;
    int64_t datum_bis = 0;     // due day yyyymmdd, 0 = none
    int64_t uhrzeit_bis = 0;   // due time hhmm
    int64_t aufgabeStatus = 0;
    int64_t kundenID = 0, projID = 0;
    int64_t markAdrItemID = 0;
    std::string adrName, projName;
    int64_t hidden = 0;        // 1 = left out by the search of the task page
    std::string dueText;       // "dd.mm.yyyy hh:mm", "-" without a due day
};

extern std::vector<TerminData> gTerminList;     // the appointments of the calendar's load window
extern std::vector<AufgabeData> gAufgabenList;  // every task
