// Appointments on the calendar page: the load window and the other loaders, the month and week
// views with their cells, bars and hit tests, the canvas events and the list view.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/calendar.h"
#include "core/db.h"
#include "core/iso_date.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/user_database.h"

namespace {

class Calendar : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        if (HasFatalFailure()) return;
        clk::SetManual(0, clk::MakeDate(2021, 3, 15, 10, 0, 0));
        gTerminList.clear();
        gCalendarDate = clk::Now();
        gCalendarView = CALENDAR_VIEW_MONTH;
        gCalendarSelectedDate = 0;
    }
    void TearDown() override {
        gTerminList.clear();
        clk::SetReal();
        InitScriptDatabase::TearDown();
    }
    // One appointment (or task) row written directly; returns its ID.
    static int64_t AddTermin(int64_t von, int64_t bis, int64_t zeitVon, int64_t zeitBis,
                             const std::string& betreff = "T", int64_t kunde = 0, int64_t projekt = 0,
                             int64_t isAufgabe = 0) {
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
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Termine;"));
        int64_t first = 0, last = 0;
        TermineLoadWindow(c.date, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        // Rows on each bound are read, a day outside on either side and a task inside are not.
        const int64_t before = mISODate_Add(c.first, ISODATE_UNIT_DAY, -1);
        const int64_t after = mISODate_Add(c.last, ISODATE_UNIT_DAY, 1);
        AddTermin(before, c.first, 900, 1000);
        const int64_t onFirst = AddTermin(c.first, c.first, 900, 1000);
        const int64_t onLast = AddTermin(c.last, after, 900, 1000);
        AddTermin(after, after, 900, 1000);
        AddTermin(c.first, c.first, 0, 0, "Aufgabe", 0, 0, 1);
        LoadTermine(c.date);
        EXPECT_EQ(IDsOf(gTerminList), (std::vector<int64_t>{onFirst, onLast}));
        // -1 takes the calendar's date; a reload replaces the list.
        gCalendarDate = c.date;
        LoadTermine(-1);
        EXPECT_EQ(IDsOf(gTerminList), (std::vector<int64_t>{onFirst, onLast}));
    }
}

TEST_F(Calendar, LoadedRecordsCarryTheRowAndNoBar) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Termine VALUES (41, 'Besprechung', 'Büro', 'Notiz', 20210305, 20210306, "
                               "'0930', 1715, 0, 1, 12, 7, 3);"));
    gTerminList.push_back(TerminData{});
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
    EXPECT_EQ(t.dateText, "05.03.2021");
    EXPECT_EQ(std::vector<int32_t>({t.x1, t.y1, t.x2, t.y2}), std::vector<int32_t>({0, 0, 0, 0}));
}

TEST_F(Calendar, AppointmentsOfAnAddressOrProjectGoIntoTheCallersList) {
    const int64_t a7 = AddTermin(20200101, 20200101, 900, 1000, "alt", 7, 0);
    const int64_t a7p3 = AddTermin(20230101, 20230101, 900, 1000, "a7p3", 7, 3);
    const int64_t a8p3 = AddTermin(20230101, 20230101, 900, 1000, "a8p3", 8, 3);
    const int64_t task7 = AddTermin(0, 20230101, 0, 0, "Aufgabe", 7, 0, 1);
    const int64_t shown = AddTermin(20210310, 20210310, 900, 1000, "im Kalender");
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
    LoadTermine(-1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kunde << "/" << c.projekt << "/" << c.first << "/" << c.kind);
        std::vector<TerminData> list(2);   // replaced, not appended to
        LoadTermineByAdresseProjekt(c.kunde, c.projekt, c.first, c.kind, list);
        EXPECT_EQ(IDsOf(list), c.ids);
    }
    EXPECT_EQ(IDsOf(gTerminList), (std::vector<int64_t>{shown}));
}

TEST_F(Calendar, LoadTerminWritesThePeriodText) {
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
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Termine RENAME TO Termine_weg;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Termine konnten nicht geladen werden!\r", gui::ID_OK, gui::MB_ICONERROR)
        .ExpectMessage("DB Fehler", "Die Termine konnten nicht geladen werden!\r", gui::ID_OK, gui::MB_ICONERROR)
        .ExpectMessage("DB Fehler", "Der Termin [ID:5] konnten nicht geladen werden!\r", gui::ID_OK, gui::MB_ICONERROR);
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
    EXPECT_EQ(responder.Pending(), 0u);
}

TEST_F(Calendar, FindTerminTakesTheLastRecordWithTheID) {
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

}  // namespace
