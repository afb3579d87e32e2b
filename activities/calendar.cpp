// The calendar's state and the loaders of appointment records, with the day arithmetic the views share.
#include "activities/calendar.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "core/db.h"
#include "core/iso_date.h"
#include "platform/clock/clock.h"

int64_t gCalendarDate = 0;
int gCalendarView = 0;
int64_t gCalendarSelectedDate = 0;
// Holds the result of the last LoadTermine. GroupTermineByDay returns positions in it, which lose
// their meaning once it is reloaded.
std::vector<TerminData> gTerminList;

namespace {

constexpr int64_t kDaySeconds = 86400;

// Rebuilding the date without its time gives midnight, so the division is exact and two times on
// one day share a number.
int64_t DayNumber(int64_t date) { return clk::MakeDate(clk::Year(date), clk::Month(date), clk::Day(date)) / kDaySeconds; }

// Measures the distance between two firsts of the month, which covers leap years: February 2024
// gives 29. December needs the first of January of the next year.
int DaysInMonth(int year, int month) {
    const int64_t first = clk::MakeDate(year, month, 1);
    const int64_t next = month == 12 ? clk::MakeDate(year + 1, 1, 1) : clk::MakeDate(year, month + 1, 1);
    return (int)((next - first) / kDaySeconds);
}

// Packs the day as the table stores it: 5 March 2024 becomes 20240305. Such numbers sort by date
// but must not be used for counting days.
int64_t IsoDay(int64_t date) { return clk::Year(date) * 10000LL + clk::Month(date) * 100LL + clk::Day(date); }

// A Termine row without markAdrItemID; the integers as the 32-bit values they are stored as.
void ReadTerminRow(DbRows& rows, TerminData& t) {
    // The cast restores the sign: a column read as 4294967295 becomes -1.
    auto int32 = [&rows](DbName column) -> int64_t { return static_cast<int32_t>(rows.Int(column)); };
    t.ID = rows.Int("ID");
    t.betreff = rows.Text("betreff");
    t.ort = rows.Text("ort");
    t.bemerkung = rows.Text("bemerkung");
    t.datum_von = int32("datum_von");
    t.datum_bis = int32("datum_bis");
    t.uhrzeit_von = int32("uhrzeit_von");
    t.uhrzeit_bis = int32("uhrzeit_bis");
    t.isAufgabe = int32("isAufgabe");
    t.aufgabeStatus = int32("aufgabeStatus");
    t.kundenID = int32("kundenID");
    t.projID = int32("projID");
    t.dateText = mISODate_ToText(t.datum_von);
}

// Runs the query and appends its rows to list; false (after the box) when it failed.
bool QueryTermine(const std::string& sql, const DbParams& params, std::vector<TerminData>& list) {
    // Rows read before a failure stay in the list, so false does not mean that it is unchanged.
    DbRows rows(gDB, sql, params);
    while (rows.Next()) {
        TerminData t;
        ReadTerminRow(rows, t);
        list.push_back(std::move(t));
    }
    if (rows.Failed()) DB_ShowError("Die Termine konnten nicht geladen werden!");
    return !rows.Failed();
}

// 930 reads 9:30, 30 reads 0:30.
std::string PeriodTime(int64_t t) {
    // The last two digits are the minutes: 1430 gives 14:30. Below 100 there is no hour digit, and
    // 5 is padded to 0:05.
    if (t >= 100) {
        std::string digits = std::to_string(t);
        return digits.substr(0, digits.size() - 2) + ":" + digits.substr(digits.size() - 2);
    }
    std::string minutes = std::to_string(t);
    if (minutes.size() < 2) minutes.insert(0, 1, '0');
    return "0:" + minutes;
}

}  // namespace

// Lands one second past midnight for any time of the day, so results for different days differ by
// whole multiples of 86400.
int64_t CalendarDay(int64_t date) { return DayNumber(date) * kDaySeconds + 1; }

int64_t CalendarWeekStart(int64_t date) {
    // The library counts from Sunday as 0; the shift turns Sunday into 6 and Wednesday from 3 into
    // 2, the days to go back to Monday.
    const int weekday = (clk::DayOfWeek(date) + 6) % 7;   // Monday 0 ... Sunday 6
    return CalendarDay(date) - weekday * kDaySeconds;
}

// Counts in months since year 0 and cuts the day to the target month's length, keeping the time.
// 31 January 2024 plus 1 gives index 24289, so year 2024, month 2 and day 29.
int64_t CalendarAddMonths(int64_t date, int months) {
    int64_t index = clk::Year(date) * 12LL + (clk::Month(date) - 1) + months;
    // Plain division rounds towards zero; subtracting 11 first rounds a negative index down, so -1
    // gives year -1 and month 12.
    const int year = (int)(index >= 0 ? index / 12 : (index - 11) / 12);
    const int month = (int)(index - year * 12LL) + 1;
    const int day = std::min(clk::Day(date), DaysInMonth(year, month));
    return clk::MakeDate(year, month, day, clk::Hour(date), clk::Minute(date), clk::Second(date));
}

// Spans from the first of the previous month to the last cell of the month grid. For any day in
// March 2024, first is 20240201, and the grid starts on Monday, 26 February.
void TermineLoadWindow(int64_t date, int64_t& first, int64_t& last) {
    const int64_t previous = CalendarAddMonths(date, -1);
    first = clk::Year(previous) * 10000LL + clk::Month(previous) * 100LL + 1;
    const int64_t gridStart = CalendarWeekStart(clk::MakeDate(clk::Year(date), clk::Month(date), 1));
    last = IsoDay(gridStart + (CALENDAR_MONTH_CELLS - 1) * kDaySeconds);
}

int LoadTermine(int64_t date) {
    if (date == -1) date = gCalendarDate;
    gTerminList.clear();
    int64_t first = 0, last = 0;
    TermineLoadWindow(date, first, last);
    QueryTermine("SELECT * FROM Termine WHERE datum_von>=? AND datum_von<=? AND isAufgabe=0;", {first, last},
                 gTerminList);
    return 0;
}

// Each optional condition adds its text and its value together, because the placeholders are
// filled by position.
int LoadTermineByAdresseProjekt(int64_t kundenID, int64_t projID, int64_t firstDay, int64_t isAufgabe,
                                std::vector<TerminData>& list) {
    list.clear();
    std::string sql = "SELECT * FROM Termine WHERE datum_von>=? AND isAufgabe=? ";
    DbParams params{firstDay, isAufgabe};
    if (kundenID > 0) {
        sql += "AND kundenID=? ";
        params.emplace_back(kundenID);
    }
    if (projID > 0) {
        sql += "AND projID=? ";
        params.emplace_back(projID);
    }
    QueryTermine(sql + ";", params, list);
    return 0;
}

int LoadTermin(TerminData& termin) {
    if (termin.ID <= 0) return 0;
    const int64_t id = termin.ID;
    DbRows rows(gDB, "SELECT * FROM Termine WHERE ID=?;", {id});
    // Reading into a separate record leaves termin untouched when the query fails or finds
    // nothing. The result is 0 in every case, so it does not tell whether a row was found.
    TerminData row;
    const bool found = rows.Next();
    if (found) ReadTerminRow(rows, row);
    if (rows.Failed()) {
        DB_ShowError("Der Termin [ID:" + std::to_string(id) + "] konnten nicht geladen werden!");
        return 0;
    }
    if (!found) return 0;
    termin.betreff = row.betreff;
    termin.ort = row.ort;
    termin.bemerkung = row.bemerkung;
    termin.datum_von = row.datum_von;
    termin.datum_bis = row.datum_bis;
    termin.uhrzeit_von = row.uhrzeit_von;
    termin.uhrzeit_bis = row.uhrzeit_bis;
    termin.isAufgabe = row.isAufgabe;
    termin.aufgabeStatus = row.aufgabeStatus;
    termin.kundenID = row.kundenID;
    termin.projID = row.projID;
    termin.dateText = row.dateText;
    termin.periodText = termin.dateText;
    // The end date appears only if it differs from the start, and the end time only if it is later
    // than the start time: 930 and 1100 give (9:30 - 11:00).
    if (termin.datum_bis != termin.datum_von) termin.periodText += " - " + mISODate_ToText(termin.datum_bis);
    termin.periodText += " (" + PeriodTime(termin.uhrzeit_von);
    if (termin.uhrzeit_bis > termin.uhrzeit_von) termin.periodText += " - " + PeriodTime(termin.uhrzeit_bis);
    termin.periodText += ")";
    return 0;
}

// Returns one group per day, empty ones included, with positions in gTerminList in list order. An
// appointment is filed under its start day only; one starting outside the range is left out.
std::vector<std::vector<size_t>> GroupTermineByDay(int64_t firstDay, int days) {
    std::vector<int64_t> keys(days);
    for (int i = 0; i < days; ++i) keys[i] = IsoDay(firstDay + i * kDaySeconds);
    std::vector<std::vector<size_t>> groups(days);
    for (size_t n = 0; n < gTerminList.size(); ++n) {
        // The binary search needs ascending keys, which consecutive days give even across a
        // month's end: 20240229 is followed by 20240301.
        const auto it = std::lower_bound(keys.begin(), keys.end(), gTerminList[n].datum_von);
        if (it != keys.end() && *it == gTerminList[n].datum_von) groups[it - keys.begin()].push_back(n);
    }
    return groups;
}

// With all corners at 0, GetTerminAt skips the record until it is given a new bar.
void ClearTerminBars() {
    for (TerminData& t : gTerminList) t.x1 = t.y1 = t.x2 = t.y2 = 0;
}

// The edges count as hits. Where bars overlap, the last one in the list wins, and 0 means that
// none was hit.
int64_t GetTerminAt(int64_t x, int64_t y) {
    int64_t id = 0;
    for (const TerminData& t : gTerminList) {
        // A drawn bar is never flat; a cleared or fresh record (all 0) is not on the canvas.
        if (t.y1 >= t.y2) continue;
        if (t.x1 <= x && x <= t.x2 && t.y1 <= y && y <= t.y2) id = t.ID;
    }
    return id;
}

// Of several records with that ID the last is returned. The pointer goes into the caller's list
// and holds only until that list is refilled or grows.
TerminData* FindTermin(int64_t terminID, std::vector<TerminData>& list) {
    TerminData* found = nullptr;
    for (TerminData& t : list)
        if (t.ID == terminID) found = &t;
    return found;
}
