// The appointment window: the time choices, opening an appointment, saving with its refusals, deleting
// with the history of the action assignment, and the rights.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "activities/action_assignment.h"
#include "activities/activities.h"
#include "activities/date_field.h"
#include "activities/termin_window.h"
#include "addresses/addresses.h"
#include "tests/users/blocked_datenfeld.h"
#include "core/db.h"
#include "core/numbers/gadgets_termin_window.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "tests/users/user_database.h"
#include "widgets/block_toolbar.h"
#include "widgets/select_gadget.h"
#include "modal_steps.h"
#include "gui_input.h"
#include "platform/clock/clock.h"
#include "tests/core/second_workplace.h"

namespace {

// ---------------------------------------------------------------- time choices

class TimeChoices : public ::testing::Test {
protected:
    // Each test gets its own window and its own empty combo. Both ids are assigned on creation
    // through gui::ANY, so they are kept in the members for the tests and TearDown.
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 20, 20, 200, 100, "Zeit", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        combo = gui::ComboBoxGadget(gui::ANY, 10, 10, 90, 20);
    }
    void TearDown() override { gui::CloseWindow(window); }
    int window = -1;
    int combo = 0;
};

// The empty text matches no choice, so the list is filled but nothing is selected. Items run in
// half hours from midnight: item 19 is 19 / 2 = 9 hours and 19 % 2 * 30 = 30 minutes.
TEST_F(TimeChoices, FortyEightHalfHoursWithTheirTimesAsData) {
    FillTimeCombo(combo, "");
    ASSERT_EQ(gui::CountGadgetItems(combo), 48);
    EXPECT_EQ(gui::GetGadgetState(combo), -1);
    for (int item = 0; item < 48; ++item) {
        // The data is the time as an hhmm number, not minutes since midnight: item 19 gives 9 *
        // 100 + 30 = 930, and item 47 gives 2330.
        const int64_t hhmm = item / 2 * 100 + item % 2 * 30;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", item / 2, item % 2 * 30);
        EXPECT_EQ(gui::GetGadgetItemText(combo, item), text);
        EXPECT_EQ(gui::GetGadgetItemData(combo, item), hhmm);
    }
    // No selection has to read as -1 because 0 is a real choice, midnight.
    EXPECT_EQ(GetTimeChoice(combo), -1);
}

TEST_F(TimeChoices, SelectsOnlyATextAmongTheChoicesAndRefillsFromScratch) {
    struct Case {
        std::string text;
        int item;         // -1: nothing selected
        int64_t time;     // GetTimeChoice
    };
    // The first row holds the accepted texts. The second holds 09:15, a real time but not on a
    // half hour, 9:30 without its leading zero, 24:00, which is past the last choice 23:30, and
    // the empty text.
    const Case cases[] = {
        {"00:00", 0, 0}, {"09:30", 19, 930}, {"23:30", 47, 2330}, {"14:00", 28, 1400},
        {"09:15", -1, -1}, {"9:30", -1, -1}, {"24:00", -1, -1}, {"", -1, -1},
    };
    for (const Case& c : cases) {
        // 12:00 selects item 24 first, so a refill that kept the old state would show 24 where -1
        // is expected. A refill that appended instead of clearing would give 96 items instead of
        // 48.
        FillTimeCombo(combo, "12:00");   // a selection from before must not survive the refill
        FillTimeCombo(combo, c.text);
        EXPECT_EQ(gui::CountGadgetItems(combo), 48) << c.text;
        EXPECT_EQ(gui::GetGadgetState(combo), c.item) << c.text;
        EXPECT_EQ(GetTimeChoice(combo), c.time) << c.text;
    }
}

// The argument is an hhmm number, so 960 would be 9 hours and 60 minutes and yields an empty text,
// as do 2400 and negative values. 915 is accepted although the combo does not offer it: the
// function formats valid times, not only half hours.
TEST(TimeChoiceText, PadsHoursAndMinutesAndRefusesNoTimes) {
    EXPECT_EQ(TimeChoiceText(0), "00:00");
    EXPECT_EQ(TimeChoiceText(930), "09:30");
    EXPECT_EQ(TimeChoiceText(915), "09:15");
    EXPECT_EQ(TimeChoiceText(2359), "23:59");
    EXPECT_EQ(TimeChoiceText(2400), "");
    EXPECT_EQ(TimeChoiceText(960), "");
    EXPECT_EQ(TimeChoiceText(-30), "");
}


// ---------------------------------------------------------------- the window


constexpr int64_t kAdresse = 12;
// Applies when both days are the same and the end time is not later than the start. Equal times
// are refused too, as the case 09:00 to 09:00 below shows.
constexpr const char* kTimeOrder = "Der gewählte Zeitraum ist ungültig, da das Terminende zeitlich vor dem Beginn liegt!";
// Applies when the end day is before the first day, whatever the times say and also for a
// whole-day appointment.
constexpr const char* kDayOrder = "Der gewählte Zeitraum ist ungültig, da das End-Datum vor dem Beginn liegt!";

// Fixture for the modal window on a real test database. Rows are put in with Store, the window is
// driven by a list of steps through Run, and the outcome is read back from the tables with Rows
// and Entries rather than from the window's memory.
class TerminWindow : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // setup would go on with a database that is not ready.
        if (HasFatalFailure()) return;
        // The module list is global and outlives a single test, so it is defined only when it is
        // still empty.
        if (gRechtModulList.empty()) DefineRechtModule();
        // The clock stands still at 14:47 on 24.12.2021. The defaults the tests expect follow from
        // it: both days 20211224, start 14:00 and end 14:30.
        clk::SetManual(0, clk::MakeDate(2021, 12, 24, 14, 47, 5));
        // User 0 with an empty rights string is the state in which the tests may save and delete.
        // LimitRights replaces both where a test is about refusals.
        gNutzerID = 0;
        gNutzerRechte.clear();
        gTerminList.clear();
        AdresseData adresse;
        adresse.ID = kAdresse;
        adresse.name = "Huber";
        adresse.vorname = "Anna";
        // The address exists only in the global list, not as a database row. That is enough for
        // the window to show its text and for the history to carry its ID.
        gAdressList = {adresse};
        // Every action writes: the address group's entries show which address an event carried.
        for (int64_t aaID = 1; aaID <= 12; ++aaID)
            ASSERT_TRUE(DB_Update(gDB, "INSERT INTO actionAssignment_verlaufTyp (aaID, verlaufTypID) VALUES (?, ?);",
                                  {aaID, 100 + aaID}));
        // Called after the assignments are in the table. Every action aaID is given history type
        // 100 + aaID, so a type in Entries names its action: 101 is action 1 and 110 is action 10.
        ActionAssignment_Init();
        ActionAssignment_ResetContext();
    }
    // All of this is global state that would leak into the next test. The clock goes back to real
    // time as well, and the base class takes down the database last.
    void TearDown() override {
        gNutzerID = 0;
        gNutzerRechte.clear();
        gTerminList.clear();
        gAdressList.clear();
        gDatenfeldDefList.clear();
        gDatenfeldWertList.clear();
        gDatenfeldRefUsed = {};
        ActionAssignment_ResetContext();
        clk::SetReal();
        InitScriptDatabase::TearDown();
    }

    // Runs the window; each step acts on a tick of 20 ms while the window's loop runs. A step that
    // waits 3 s in vain fails the test and closes the window.
    static int Run(int64_t terminID, int64_t presetDate, std::vector<TerminData>& list, std::vector<Step> steps) {
        // EditTermin returns only when the window has closed, so the steps have to act from inside
        // its loop. Its result is carried out through the captured variable: 1 after a save or a
        // delete, 0 otherwise.
        int result = 0;
        DriveModalSteps([&] { result = EditTermin(terminID, presetDate, list); }, steps, [] { CloseBox(WIN_TERMIN); });
        EXPECT_FALSE(gui::IsWindow(WIN_TERMIN));
        // The window sets the action context to the record it shows. An ID left behind would
        // attach later history entries to the wrong record, so every run checks that all three are
        // back at 0.
        EXPECT_EQ(gActionAdrID + gActionProjID + gActionTerminID, 0) << "the context is reset on closing";
        return result;
    }
    // Wraps an action that needs no waiting. A step returning true is finished, while one
    // returning false is asked again on a later tick; the steps written as plain lambdas use this
    // to wait for an effect. The action is captured by copy because the step runs long after this
    // call has returned.
    static Step Do(std::function<void()> action) {
        return [=] {
            action();
            return true;
        };
    }
    // The event is only queued, and the window's loop handles it afterwards. A check of the
    // click's effect therefore belongs in a following step, not in the same one.
    static Step Click(int gadget, int type = gui::ET_LEFT_CLICK) {
        return Do([=] { gui::PostEvent(gui::EVENT_GADGET, WIN_TERMIN, gadget, type); });
    }
    // A click on the button at the right end of a select field.
    static Step ClickFieldButton(int gadget, int type) {
        // The field tells a click on its button by the mouse position, which the short PostEvent
        // call used in Click does not pass. The event is therefore filled in by hand.
        return Do([=] {
            gui::Event event;
            event.kind = gui::EVENT_GADGET;
            event.window = WIN_TERMIN;
            event.gadget = gadget;
            event.type = type;
            event.mouseX = 290;
            event.mouseY = 10;
            gui::PostEventFull(event);
        });
    }
    // Selects the item by its text, as a user would pick it. A text that is not in the list fails
    // the test instead of silently leaving the previous selection in place.
    static void SetTime(int combo, const std::string& text) {
        for (int item = 0; item < gui::CountGadgetItems(combo); ++item)
            if (gui::GetGadgetItemText(combo, item) == text) {
                gui::SetGadgetState(combo, item);
                return;
            }
        ADD_FAILURE() << "no time choice " << text;
    }
    // Days are yyyymmdd numbers and times are texts from the combo, for example 20211224 and
    // "09:30". All four are set in a single step, so no click is handled between them.
    static Step Period(int64_t von, const std::string& zeitVon, int64_t bis, const std::string& zeitBis) {
        return Do([=] {
            SetDateField(GAD_TERMIN_DATUM_VON, von);
            SetTime(GAD_TERMIN_UHRZEIT_VON, zeitVon);
            SetDateField(GAD_TERMIN_DATUM_BIS, bis);
            SetTime(GAD_TERMIN_UHRZEIT_BIS, zeitBis);
        });
    }
    static Step Type(int gadget, const std::string& text) {
        return Do([=] { gui::SetGadgetText(gadget, text); });
    }

    // The appointment rows as "betreff|ort|bemerkung|von|bis|uhrzeit von|bis|isAufgabe|status|adresse|projekt".
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The columns are read by position, so a change to the column order of
        // Termine has to be followed here.
        EXPECT_TRUE(DB_Query(gDB, "SELECT * FROM Termine ORDER BY ID;"));
        while (DB_NextRow(gDB)) {
            std::string row = DB_GetText(gDB, 1) + "|" + DB_GetText(gDB, 2) + "|" + DB_GetText(gDB, 3);
            // Column 0, the ID, is left out; columns 4 to 11 are the eight numbers after the three
            // texts. Times appear without leading zeros, so 09:00 reads 900 and midnight reads 0.
            for (int column = 4; column <= 11; ++column) row += "|" + std::to_string(DB_GetInt(gDB, column));
            rows.push_back(row);
        }
        DB_Finish(gDB);
        return rows;
    }
    // The history entries as "type address project 'remark' addInt1 [links]", in the order written.
    static std::vector<std::string> Entries() {
        std::vector<std::string> entries;
        // GROUP_CONCAT gives NULL when an entry has no linked rows, and IFNULL turns that into an
        // empty text, shown as []. An entry linked to appointment 1 shows [Termine 1].
        EXPECT_TRUE(DB_Query(gDB, "SELECT v.verlauf_typID, v.adrID, v.projID, v.bemerkung, v.addInt1, "
                                  "IFNULL((SELECT GROUP_CONCAT(fTable || ' ' || fID) FROM verlauf_addData "
                                  "WHERE verlaufID=v.ID), '') FROM verlauf v ORDER BY v.ID;"));
        while (DB_NextRow(gDB))
            entries.push_back(std::to_string(DB_GetInt(gDB, 0)) + " " + std::to_string(DB_GetInt(gDB, 1)) + " " +
                              std::to_string(DB_GetInt(gDB, 2)) + " '" + DB_GetText(gDB, 3) + "' " +
                              std::to_string(DB_GetInt(gDB, 4)) + " [" + DB_GetText(gDB, 5) + "]");
        DB_Finish(gDB);
        return entries;
    }
    // A stored appointment and its record as the calendar's list holds it.
    static TerminData Store(const std::string& betreff, const std::string& ort, int64_t von, int64_t bis,
                            int64_t zeitVon, int64_t zeitBis, int64_t kundenID, int64_t projID = 0) {
        // Row and record have to agree field by field, including the fixed remark 'Notiz', because
        // the window is opened from the record while the save goes to the row.
        EXPECT_TRUE(DB_Update(gDB,
                              "INSERT INTO Termine (betreff, ort, bemerkung, datum_von, datum_bis, uhrzeit_von, "
                              "uhrzeit_bis, isAufgabe, aufgabeStatus, kundenID, projID) "
                              "VALUES (?, ?, 'Notiz', ?, ?, ?, ?, 0, 0, ?, ?);",
                              {betreff, ort, von, bis, zeitVon, zeitBis, kundenID, projID}));
        TerminData termin;
        // The database assigns the ID. In a test's fresh table the first stored appointment gets
        // 1, which several tests rely on when they name ID 1 directly.
        termin.ID = DB_LastInsertID(gDB);
        termin.betreff = betreff;
        termin.ort = ort;
        termin.bemerkung = "Notiz";
        termin.datum_von = von;
        termin.datum_bis = bis;
        termin.uhrzeit_von = zeitVon;
        termin.uhrzeit_bis = zeitBis;
        termin.kundenID = kundenID;
        termin.projID = projID;
        return termin;
    }
    static void LimitRights(char termine, char adressen) {
        // A user other than 0 is needed for the rights string to matter. The string starts with
        // 'x' for all 19 roles and then only the two named ones are replaced, so every other right
        // stays granted. The tests use 'r' for reading only and '-' for no right.
        gNutzerID = 5;
        gNutzerRechte = SetRolleChar(SetRolleChar(std::string(19, 'x'), RECHT_TERMINE, std::string(1, termine)),
                                     RECHT_ADRESSEN, std::string(1, adressen));
    }
};

TEST_F(TerminWindow, NewAppointmentStartsAtTheCurrentHourAndSavesWithItsAddress) {
    // No message is scripted, so this run is meant to pass without any message box.
    ScriptedResponder responder;
    std::vector<TerminData> none;
    const int result = Run(0, 0, none,
                           {Do([] {
                                EXPECT_EQ(gui::GetWindowTitle(WIN_TERMIN), "Neuer Termin");
                                EXPECT_EQ(gui::WindowWidth(WIN_TERMIN), 470);
                                EXPECT_EQ(gui::WindowHeight(WIN_TERMIN), 495);
                                EXPECT_TRUE(gui::IsGadgetHidden(GAD_TERMIN_LOESCHEN));
                                EXPECT_EQ(GetDateField(GAD_TERMIN_DATUM_VON), 20211224);
                                EXPECT_EQ(GetDateField(GAD_TERMIN_DATUM_BIS), 20211224);
                                // The current time 14:47 is cut down to the full hour for the
                                // start, and the end is set half an hour later.
                                EXPECT_EQ(gui::GetGadgetText(GAD_TERMIN_UHRZEIT_VON), "14:00");
                                EXPECT_EQ(gui::GetGadgetText(GAD_TERMIN_UHRZEIT_BIS), "14:30");
                                EXPECT_EQ(gui::CountGadgetItems(GAD_TERMIN_UHRZEIT_BIS), 48);
                                EXPECT_EQ(SelectGadget_GetText(GAD_TERMIN_ADRESSE), "Adresse auswählen ...");
                                EXPECT_EQ(SelectGadget_GetText(GAD_TERMIN_PROJEKT), "Projekt auswählen ...");
                                // as the address chooser leaves it
                                SelectGadget_SetValue(GAD_TERMIN_ADRESSE, kAdresse);
                            }),
                            Type(GAD_TERMIN_BETREFF, "  O'Brien  "), Type(GAD_TERMIN_ORT, "Büro 'Süd'"),
                            Type(GAD_TERMIN_BEMERKUNG, "Jahresgespräch"), Click(GAD_TERMIN_SPEICHERN)});
    EXPECT_EQ(result, 1);
    // The blanks around the subject are trimmed on saving, while the apostrophes arrive unchanged.
    // The last two numbers are the address 12 and no project.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"O'Brien|Büro 'Süd'|Jahresgespräch|20211224|20211224|1400|1430|0|0|12|0"}));
    // One save writes two entries: action 1 for the address and action 10 for the new appointment.
    // Only the second carries the appointment's ID, both in addInt1 and as a link to its row.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"101 12 0 '' 0 []", "110 12 0 'Neuer Termin' 1 [Termine 1]"}));

    // Read back through the calendar's list, the texts are as typed.
    LoadTermine(clk::MakeDate(2021, 12, 24, 0, 0, 1));
    ASSERT_EQ(gTerminList.size(), 1u);
    // The second run opens the saved row by ID 1 from the reloaded list, so the texts have gone
    // through the database and back.
    Run(1, 0, gTerminList,
        {Do([] {
             EXPECT_EQ(gui::GetWindowTitle(WIN_TERMIN), "Termin: O'Brien - Büro 'Süd'");
             EXPECT_EQ(gui::GetGadgetText(GAD_TERMIN_BETREFF), "O'Brien");
             EXPECT_EQ(gui::GetGadgetText(GAD_TERMIN_UHRZEIT_VON), "14:00");
             EXPECT_EQ(gui::GetGadgetText(GAD_TERMIN_UHRZEIT_BIS), "14:30");
         }),
         Click(GAD_TERMIN_ABBRECHEN)});
}

TEST_F(TerminWindow, PresetDayGoesIntoBothDays) {
    ScriptedResponder responder;
    std::vector<TerminData> none;
    // The preset is a timestamp, while the fields hold yyyymmdd numbers. It takes the place of the
    // clock's 24.12.2021 in both fields.
    Run(0, clk::MakeDate(2022, 2, 28, 0, 0, 1), none, {Do([] {
            EXPECT_EQ(GetDateField(GAD_TERMIN_DATUM_VON), 20220228);
            EXPECT_EQ(GetDateField(GAD_TERMIN_DATUM_BIS), 20220228);
        }),
        Click(GAD_TERMIN_ABBRECHEN)});
    // Cancelling a new appointment leaves no row behind.
    EXPECT_TRUE(Rows().empty());
}

TEST_F(TerminWindow, PeriodsAreRefusedOrStored) {
    struct Case {
        int64_t von;
        std::string zeitVon;
        int64_t bis;
        std::string zeitBis;
        bool ganztaegig;
        std::string refusal;   // "" = stored
        std::string times;     // stored "von|bis"
    };
    // Times are compared only within a single day: 10:00 to 09:00 is refused on the same day but
    // stored when the end is on the next day. Days are always compared, even for a whole day.
    const Case cases[] = {
        {20211224, "09:00", 20211224, "09:00", false, kTimeOrder, ""},
        {20211224, "10:00", 20211224, "09:30", false, kTimeOrder, ""},
        {20211224, "10:00", 20211225, "09:00", false, "", "1000|900"},
        {20211225, "09:00", 20211224, "10:00", false, kDayOrder, ""},
        {20211224, "00:00", 20211224, "23:30", false, "", "0|2330"},
        // a whole day has no times: their order does not matter and both store 0
        {20211224, "10:00", 20211224, "09:30", true, "", "0|0"},
        {20211225, "09:00", 20211224, "10:00", true, kDayOrder, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zeitVon + " " + c.zeitBis + (c.ganztaegig ? " ganztägig" : ""));
        // Each case starts with an empty table, so the row check sees only what this case stored.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Termine;"));
        ScriptedResponder responder;
        // The message is scripted only for refused cases; the stored ones expect none.
        if (!c.refusal.empty())
            responder.ExpectMessage("Ungültiger Zeitraum", c.refusal, gui::ID_OK, gui::MB_OK | gui::MB_ICONWARNING);
        std::vector<Step> steps = {Type(GAD_TERMIN_BETREFF, "Besprechung"), Period(c.von, c.zeitVon, c.bis, c.zeitBis)};
        if (c.ganztaegig) {
            // Setting the state does not run the window's handler, so the click event has to
            // follow it. The next step then waits until both time combos are disabled before
            // saving.
            steps.push_back(Do([] { gui::SetGadgetState(GAD_TERMIN_GANZTAEGIG, 1); }));
            steps.push_back(Click(GAD_TERMIN_GANZTAEGIG));
            steps.push_back([] { return gui::IsGadgetDisabled(GAD_TERMIN_UHRZEIT_VON) && gui::IsGadgetDisabled(GAD_TERMIN_UHRZEIT_BIS); });
        }
        steps.push_back(Click(GAD_TERMIN_SPEICHERN));
        // a refusal keeps the window open with its input
        if (!c.refusal.empty()) {
            // A refused save must not close the window. The subject being still there shows that
            // the input was kept, and the run then has to be ended by cancelling.
            steps.push_back([] { return gui::GetGadgetText(GAD_TERMIN_BETREFF) == "Besprechung"; });
            steps.push_back(Click(GAD_TERMIN_ABBRECHEN));
        }
        std::vector<TerminData> none;
        const int result = Run(0, 0, none, steps);
        if (c.refusal.empty()) {
            EXPECT_EQ(result, 1);
            // The two empty texts after the subject are place and remark. The trailing zeros are
            // no task, open status, no address and no project.
            EXPECT_EQ(Rows(), (std::vector<std::string>{"Besprechung|||" + std::to_string(c.von) + "|" +
                                                        std::to_string(c.bis) + "|" + c.times + "|0|0|0|0"}));
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(Rows().empty());
        }
    }
    // The history is never cleared between the cases, so this one check covers them all.
    EXPECT_TRUE(Entries().empty()) << "no address or project: no history";
}

// Ticking disables the time combos but must not lose their selection: after unticking, the default
// times 14:00 and 14:30 are stored and not 0. The empty subject shows that a save does not require
// one.
TEST_F(TerminWindow, WholeDayCanBeUntickedAgain) {
    ScriptedResponder responder;
    std::vector<TerminData> none;
    Run(0, 0, none,
        {Do([] { gui::SetGadgetState(GAD_TERMIN_GANZTAEGIG, 1); }), Click(GAD_TERMIN_GANZTAEGIG),
         [] { return gui::IsGadgetDisabled(GAD_TERMIN_UHRZEIT_VON); },
         Do([] { gui::SetGadgetState(GAD_TERMIN_GANZTAEGIG, 0); }), Click(GAD_TERMIN_GANZTAEGIG),
         [] { return !gui::IsGadgetDisabled(GAD_TERMIN_UHRZEIT_VON) && !gui::IsGadgetDisabled(GAD_TERMIN_UHRZEIT_BIS); },
         Click(GAD_TERMIN_SPEICHERN)});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"||" "|20211224|20211224|1400|1430|0|0|0|0"}));
}

TEST_F(TerminWindow, ExistingAppointmentShowsItsRecordAndKeepsATimeThatIsNoChoice) {
    const TerminData termin = Store("Messe", "Halle 3", 20211227, 20211228, 915, 1730, kAdresse);
    // A second row that the save must leave alone. It is checked again at the end.
    Store("Andere", "", 20211227, 20211227, 800, 900, 0);
    std::vector<TerminData> list = {termin};   // a list of its own, not the calendar's
    ScriptedResponder responder;
    // The preset day is a week later than the record, so it would show up in the date fields if it
    // were used for an existing appointment.
    const int result = Run(termin.ID, clk::MakeDate(2022, 1, 3, 0, 0, 1), list,
                           {Do([] {
                                EXPECT_EQ(gui::GetWindowTitle(WIN_TERMIN), "Termin: Messe - Halle 3");
                                EXPECT_FALSE(gui::IsGadgetHidden(GAD_TERMIN_LOESCHEN));
                                EXPECT_EQ(gui::GetGadgetText(GAD_TERMIN_BEMERKUNG), "Notiz");
                                EXPECT_EQ(GetDateField(GAD_TERMIN_DATUM_VON), 20211227) << "the record wins over the preset day";
                                EXPECT_EQ(GetDateField(GAD_TERMIN_DATUM_BIS), 20211228);
                                EXPECT_EQ(gui::GetGadgetState(GAD_TERMIN_UHRZEIT_VON), -1) << "09:15 is no choice";
                                EXPECT_EQ(gui::GetGadgetText(GAD_TERMIN_UHRZEIT_BIS), "17:30");
                                EXPECT_EQ(gui::GetGadgetState(GAD_TERMIN_GANZTAEGIG), 0);
                                EXPECT_EQ(SelectGadget_GetValue(GAD_TERMIN_ADRESSE), kAdresse);
                                EXPECT_EQ(SelectGadget_GetText(GAD_TERMIN_ADRESSE), GetAdresseText(kAdresse, ADRESSE_TEXT_FULL));
                                EXPECT_EQ(gActionTerminID, 1);
                            }),
                            Type(GAD_TERMIN_BETREFF, "Messe Stuttgart"), Click(GAD_TERMIN_ERLEDIGT),
                            Do([] { gui::SetGadgetState(GAD_TERMIN_ERLEDIGT, 1); }), Click(GAD_TERMIN_SPEICHERN)});
    EXPECT_EQ(result, 1);
    // 09:15 is stored as 915 again although the combo had nothing selected, so a missing choice
    // keeps the record's time. The 1 after isAufgabe is the status set by the ticked box.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Messe Stuttgart|Halle 3|Notiz|20211227|20211228|915|1730|0|1|12|0",
                                                "Andere||Notiz|20211227|20211227|800|900|0|0|0|0"}));
    // A change writes actions 2 and 11, in place of actions 1 and 10 for a new appointment.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"102 12 0 '' 0 []", "111 12 0 'Terminänderung' 1 [Termine 1]"}));
}

TEST_F(TerminWindow, WholeDayAppointmentOpensTickedAndARightClickClearsTheAddress) {
    // Both times are 0, which is how a whole day is stored, so the window has to open with the box
    // ticked and the times disabled.
    const TerminData termin = Store("Urlaub", "", 20211224, 20211224, 0, 0, kAdresse);
    std::vector<TerminData> list = {termin};
    ScriptedResponder responder;
    Run(termin.ID, 0, list,
        {Do([] {
             EXPECT_EQ(gui::GetGadgetState(GAD_TERMIN_GANZTAEGIG), 1);
             EXPECT_TRUE(gui::IsGadgetDisabled(GAD_TERMIN_UHRZEIT_VON));
             EXPECT_TRUE(gui::IsGadgetDisabled(GAD_TERMIN_UHRZEIT_BIS));
         }),
         ClickFieldButton(GAD_TERMIN_ADRESSE, gui::ET_RIGHT_CLICK),
         [] { return SelectGadget_GetText(GAD_TERMIN_ADRESSE) == "Adresse auswählen ..."; },
         Click(GAD_TERMIN_SPEICHERN)});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Urlaub||Notiz|20211224|20211224|0|0|0|0|0|0"}));
    // The history follows the address as saved, not the one the record had when it was opened, so
    // removing address 12 leaves nothing to write an entry for.
    EXPECT_TRUE(Entries().empty()) << "neither address nor project";
}

TEST_F(TerminWindow, AChangeFromAnotherWorkplaceIsNeverOverwrittenNorOneOfItsOwnSaves) {
    const TerminData termin = Store("Messe", "Halle 3", 20211227, 20211227, 900, 1000, kAdresse);
    std::vector<TerminData> list = {termin};
    // Describes the window to the shared checks: how to open it, which row another workplace
    // changes, what the user types meanwhile, and how the row is read back. quote() makes a NULL
    // remark visible; joined directly, it would turn the whole text into NULL.
    const EditWindowCase appointment{dir_ + "/main.db",
                                     WIN_TERMIN,
                                     [&list] { EditTermin(1, 0, list); },
                                     GAD_TERMIN_SPEICHERN,
                                     "UPDATE Termine SET ort='Halle 5' WHERE ID=1;",
                                     GAD_TERMIN_BETREFF,
                                     "Messe Stuttgart",
                                     [] { return gui::GetGadgetText(GAD_TERMIN_ORT); },
                                     "Halle 5",
                                     "SELECT betreff || '|' || ort || '|' || quote(bemerkung) FROM Termine WHERE ID=1;",
                                     "Messe|Halle 5|'Notiz'",
                                     [] { return SaveTermin(1); }};
    // Afterwards the row still has the other workplace's 'Halle 5' and the old subject 'Messe':
    // the save made from outdated values wrote nothing at all.
    ExpectOtherChangeKept(appointment);
    // The window shows a NULL remark as an empty text. Saving turns it into '', and that
    // difference must not be taken for someone else's change when the window saves its own row.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Termine SET bemerkung=NULL WHERE ID=1;"));
    ExpectOwnSavesQuiet(appointment, "Messe Stuttgart 2|Halle 5|''");
}

TEST_F(TerminWindow, RowDeletedMeanwhileIsNeitherWrittenNorRecreated) {
    const TerminData termin = Store("Messe", "Halle 3", 20211227, 20211227, 900, 1000, kAdresse);
    std::vector<TerminData> list = {termin};
    ScriptedResponder responder;
    // An UPDATE that matches no row is not an SQL error, so the window has to notice the missing
    // row itself and say so.
    responder.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gespeichert werden!\rDer Termin ist nicht mehr vorhanden.",
                            gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
    // The row is removed while the window is already open. The step after the save waits until the
    // message has been answered, and only then is the window cancelled.
    const int result = Run(termin.ID, 0, list,
                           {Do([] { ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Termine;")); }),
                            Click(GAD_TERMIN_SPEICHERN),
                            [&] { return responder.Pending() == 0; },
                            Click(GAD_TERMIN_ABBRECHEN)});
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Entries().empty());
}

TEST_F(TerminWindow, RecordMissingFromTheListOpensAsNewAndSavingInserts) {
    // The row does exist in the database; it is only missing from the list the window is opened
    // with.
    const TerminData other = Store("Fremd", "", 20211220, 20211220, 800, 900, 0);
    std::vector<TerminData> list;   // the list does not hold it
    ScriptedResponder responder;
    // The message comes up while the window is opening, before the first step runs. After it the
    // window behaves as for ID 0: it has the title of a new appointment and no delete button.
    responder.ExpectMessage("Fehler", "Der Termin [ID:" + std::to_string(other.ID) + "] konnten nicht initialisiert werden!\r",
                            gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
    const int result = Run(other.ID, 0, list,
                           {Do([] {
                                EXPECT_EQ(gui::GetWindowTitle(WIN_TERMIN), "Neuer Termin");
                                EXPECT_TRUE(gui::IsGadgetHidden(GAD_TERMIN_LOESCHEN));
                                EXPECT_EQ(gui::GetGadgetText(GAD_TERMIN_BETREFF), "");
                                SelectGadget_SetValue(GAD_TERMIN_ADRESSE, kAdresse);
                            }),
                            Type(GAD_TERMIN_BETREFF, "Neu"), Click(GAD_TERMIN_SPEICHERN)});
    EXPECT_EQ(result, 1);
    // The requested row stays as it was and the input goes into a second row. Saving must not
    // write to the ID that could not be loaded.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Fremd||Notiz|20211220|20211220|800|900|0|0|0|0",
                                                "Neu|||20211224|20211224|1400|1430|0|0|12|0"}));
    // The new row has ID 2, so the link points to it and not to the requested appointment 1.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"101 12 0 '' 0 []", "110 12 0 'Neuer Termin' 2 [Termine 2]"}));
}

TEST_F(TerminWindow, DeleteWritesItsHistoryOnlyWhenTheRowGoes) {
    struct Case {
        const char* name;
        int answer;
        bool blocked;          // a trigger makes the DELETE fail
        bool goneBefore;       // someone else deleted the row meanwhile
        std::string message;   // expected failure text, "" = none
        bool deleted;
    };
    // Only a confirmed delete that really removes a row counts as deleted. The last case ends with
    // an empty table as well, but the row was removed by someone else, so no history may be
    // written for it.
    const Case cases[] = {
        {"yes", gui::ID_YES, false, false, "", true},
        {"no", gui::ID_NO, false, false, "", false},
        {"cancel", gui::ID_CANCEL, false, false, "", false},
        {"delete fails", gui::ID_YES, true, false, "Der Eintrag konnte nicht gelöscht werden!\r", false},
        {"deleted meanwhile", gui::ID_YES, false, true,
         "Der Eintrag konnte nicht gelöscht werden!\rDer Termin ist nicht mehr vorhanden.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trigger has to go first: left over from the case where the delete fails, it would
        // also block the DELETE that empties the table for the next case.
        ASSERT_TRUE(DB_Update(gDB, "DROP TRIGGER IF EXISTS keep_termine;"));
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Termine;"));
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM verlauf;"));
        if (c.blocked) {
            // RAISE(ABORT) makes the statement fail and leaves the row in place, which stands for
            // a database error during the delete.
            ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER keep_termine BEFORE DELETE ON Termine "
                                       "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
        }
        const TerminData termin = Store("Messe", "Halle 3", 20211227, 20211227, 900, 1000, kAdresse, 0);
        // The calendar's list holds a stale copy without the address: the shown record counts.
        TerminData stale = termin;
        stale.kundenID = 0;
        // If the address were taken from this list instead of the shown record, it would be 0 and
        // the expected entries for address 12 would be missing.
        gTerminList = {stale};
        std::vector<TerminData> list = {termin};
        ScriptedResponder responder;
        responder.ExpectMessage("Löschen bestätigen", "Soll dieser Termin entgültig gelöscht werden?", c.answer,
                                gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
        // Scripted after the question because the failure message appears only once the question
        // has been answered with yes.
        if (!c.message.empty()) responder.ExpectMessage("DB Fehler", c.message, gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
        std::vector<Step> steps;
        // Runs as a step, so the row disappears after the window has loaded it and not before.
        if (c.goneBefore) steps.push_back(Do([] { ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Termine;")); }));
        steps.push_back(Click(GAD_TERMIN_LOESCHEN));
        // Only a successful delete closes the window by itself. In the other cases the step waits
        // until every scripted box has been answered, then cancels.
        if (!c.deleted) {
            steps.push_back([&] { return responder.Pending() == 0; });
            steps.push_back(Click(GAD_TERMIN_ABBRECHEN));
        }
        const int result = Run(termin.ID, 0, list, steps);
        EXPECT_EQ(result, c.deleted ? 1 : 0);
        // The table is also empty when the row was removed beforehand, although this window
        // deleted nothing.
        EXPECT_EQ(Rows().size(), c.deleted || c.goneBefore ? 0u : 1u);
        // These are actions 3 and 12. The entry for the deleted appointment has neither ID nor
        // link, since there is no longer a row to point to.
        const std::vector<std::string> entries = {"103 12 0 '' 0 []", "112 12 0 'Termin gelöscht' 0 []"};
        EXPECT_EQ(Entries(), c.deleted ? entries : std::vector<std::string>{});
    }
}

TEST_F(TerminWindow, ReadOnlyRightShowsTheAppointmentButNeitherSavesNorDeletes) {
    const TerminData termin = Store("Messe", "Halle 3", 20211227, 20211227, 900, 1000, kAdresse);
    std::vector<TerminData> list = {termin};
    // Appointments may be read but not changed, and addresses are not accessible at all. Projects
    // keep their right, which is why their field stays enabled below.
    LimitRights('r', '-');
    ScriptedResponder responder;
    // This message comes from the direct SaveTermin call in the step, because the disabled buttons
    // are never clicked.
    responder.ExpectMessage("Fehlende Berechtigung", "Sie haben nicht die entsprechende Berechtigung", gui::ID_OK);
    const int result = Run(termin.ID, 0, list,
                           {Do([] {
                                EXPECT_TRUE(gui::IsGadgetDisabled(GAD_TERMIN_SPEICHERN));
                                EXPECT_TRUE(gui::IsGadgetDisabled(GAD_TERMIN_LOESCHEN));
                                EXPECT_TRUE(gui::IsGadgetDisabled(GAD_TERMIN_ADRESSE)) << "no address right";
                                EXPECT_FALSE(gui::IsGadgetDisabled(GAD_TERMIN_PROJEKT));
                                gui::SetGadgetText(GAD_TERMIN_BETREFF, "geändert");
                                EXPECT_EQ(SaveTermin(1), 0);   // asks the right again
                            }),
                            Click(GAD_TERMIN_ABBRECHEN)});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Messe|Halle 3|Notiz|20211227|20211227|900|1000|0|0|12|0"}));
}

TEST_F(TerminWindow, WithoutTheRightNothingOpens) {
    LimitRights('-', 'x');
    ScriptedResponder responder;
    responder.ExpectMessage("Fehlende Berechtigung", "Sie haben kein Berechtigung, dieses Modul zu nutzen!", gui::ID_OK);
    // Any value other than 0 will do: it shows that the refusal comes before the window touches or
    // resets the context.
    gActionAdrID = 3;
    std::vector<TerminData> none;
    // Called directly and not through Run, because no window loop starts that could run steps, and
    // Run would demand that the context is 0 afterwards.
    EXPECT_EQ(EditTermin(0, 0, none), 0);
    EXPECT_FALSE(gui::IsWindow(WIN_TERMIN));
    EXPECT_EQ(gActionAdrID, 3) << "the context is left alone";
}

TEST_F(TerminWindow, OwnFieldsPageSavesTheValuesOfTheNewAppointment) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                               "VALUES ('Raum', ?, ?, 0, '');",
                          {static_cast<int64_t>(DFREF_TERMINE), static_cast<int64_t>(DFTYP_TEXT)}));
    // The definition was inserted behind the program's back, so it has to be loaded before the
    // window opens; otherwise the window would not offer a page for it.
    LoadDatenfelder(0);
    ASSERT_EQ(gDatenfeldRefUsed[DFREF_TERMINE], 1);
    ScriptedResponder responder;
    std::vector<TerminData> none;
    const int result = Run(0, 0, none,
                           {Do([] {
                                EXPECT_FALSE(gui::IsGadgetHidden(GAD_TERMIN_PAGE_BEMERKUNG));
                                EXPECT_TRUE(gui::IsGadgetHidden(GAD_TERMIN_PAGE_FELDER));
                                ASSERT_EQ(gDatenfeldPanelList.size(), 1u);
                                ASSERT_EQ(gDatenfeldPanelList[0].fields.size(), 1u);
                                // The editor is filled while its page is still hidden. The value
                                // must survive switching the tabs and be saved even though the
                                // remark page is in front at the end.
                                gui::SetGadgetText(gDatenfeldPanelList[0].fields[0].editor, "A 1.04");
                            }),
                            Click(GAD_TERMIN_TAB_FELDER),
                            [] { return gui::IsGadgetHidden(GAD_TERMIN_PAGE_BEMERKUNG) && !gui::IsGadgetHidden(GAD_TERMIN_PAGE_FELDER); },
                            Click(GAD_TERMIN_TAB_BEMERKUNG),
                            [] { return !gui::IsGadgetHidden(GAD_TERMIN_PAGE_BEMERKUNG); },
                            Click(GAD_TERMIN_SPEICHERN)});
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(gDatenfeldPanelList.empty()) << "freed with the window";
    // The tabs are a block toolbar registered under their gadget ID. An entry left behind would be
    // found again by the next window that uses the same ID.
    EXPECT_TRUE(BlockToolbar_Find(GAD_TERMIN_TABS) == nullptr);
    // The value is looked up under appointment ID 1, which did not exist when it was typed. The
    // save therefore has to insert the appointment first and then use its new ID for the field
    // values.
    EXPECT_EQ(GetDatenfeldValue(DFREF_TERMINE, "Raum", 1), "A 1.04") << "values reloaded after the save";
}

// A data field that cannot be written takes the new appointment with it; the window stays open as
// typed, and the retry stores both.
TEST_F(TerminWindow, AFailingDataFieldKeepsTheWindowOpenAndStoresNothing) {
    // The field can be loaded and shown, but writing its value fails until UnblockDatenfelder is
    // called.
    AddBlockedDatenfeld("Raum", DFREF_TERMINE, DFTYP_TEXT);
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", kDatenfeldGesperrt, gui::ID_OK, gui::MB_ICONERROR);
    std::vector<TerminData> none;
    const int result = Run(0, 0, none,
                           {Do([] {
                                ASSERT_EQ(gDatenfeldPanelList.size(), 1u);
                                gui::SetGadgetText(gDatenfeldPanelList[0].fields.at(0).editor, "A 1.04");
                                gui::SetGadgetText(GAD_TERMIN_BETREFF, "Besprechung");
                            }),
                            Click(GAD_TERMIN_SPEICHERN),
                            [&responder] {
                                // Waits until the failure message has been answered; returning
                                // false has the step asked again on a later tick.
                                if (responder.Pending() != 0) return false;
                                EXPECT_TRUE(gui::IsWindow(WIN_TERMIN));
                                EXPECT_EQ(gui::GetGadgetText(GAD_TERMIN_BETREFF), "Besprechung");
                                EXPECT_EQ(gui::GetGadgetText(gDatenfeldPanelList.at(0).fields.at(0).editor), "A 1.04");
                                // The appointment itself could have been inserted, so an empty
                                // table shows that it was taken back together with the failed
                                // field value.
                                EXPECT_TRUE(Rows().empty());
                                // Lifted only after the checks, so that the second click on save
                                // goes through with the input unchanged.
                                EXPECT_TRUE(UnblockDatenfelder());
                                return true;
                            },
                            Click(GAD_TERMIN_SPEICHERN)});
    EXPECT_EQ(result, 1);
    // Exactly one row: the failed first attempt has not left a second one behind.
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(GetDatenfeldValue(DFREF_TERMINE, "Raum", 1), "A 1.04");
}

// A date typed that is no date is refused by name, in the appointment's own fields and in a data
// field of kind date, and the window keeps what was typed: nothing is stored until it is mended.
TEST_F(TerminWindow, ARefusedDateIsNamedAndNothingIsStored) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                               "VALUES ('Nachfassen am', ?, ?, 0, '');",
                          {static_cast<int64_t>(DFREF_TERMINE), static_cast<int64_t>(DFTYP_DATUM)}));
    LoadDatenfelder(0);
    ScriptedResponder responder;
    // The two refusals are scripted in the order in which they have to come: first the
    // appointment's own start date, then the data field once the start has been mended.
    responder.ExpectMessage("Ungültiges Datum", "Im Feld \"Beginn\" steht kein gültiges Datum: 30.02.2024", gui::ID_OK);
    responder.ExpectMessage("Ungültiges Datum", "Im Feld \"Nachfassen am\" steht kein gültiges Datum: 31.04.2024",
                            gui::ID_OK);
    // A function and not a stored ID, because the panel and its editor exist only while the window
    // is open.
    const auto field = [] { return gDatenfeldPanelList.at(0).fields.at(0).editor; };
    std::vector<TerminData> none;
    const int result = Run(0, 0, none,
                           {Do([] {
                                gui::SetGadgetText(GAD_TERMIN_BETREFF, "Besprechung");
                                TypeIntoDate(GAD_TERMIN_DATUM_VON, "30.02.2024");
                            }),
                            Click(GAD_TERMIN_SPEICHERN),
                            [&] {
                                // One of the two messages is still pending, so the first refusal
                                // has been answered and the second has not happened yet.
                                if (responder.Pending() != 1) return false;
                                EXPECT_TRUE(gui::IsWindow(WIN_TERMIN));
                                // The text is read from the line edit itself, because the question
                                // is what the user still sees and not which date the field would
                                // report.
                                EXPECT_EQ(WidgetOf(GAD_TERMIN_DATUM_VON)->findChild<QLineEdit*>()->text().toStdString(),
                                          "30.02.2024");
                                EXPECT_TRUE(Rows().empty());
                                TypeIntoDate(GAD_TERMIN_DATUM_VON, "01.03.2024");
                                // The end has to move too: its default 24.12.2021 is before
                                // 01.03.2024, and the save would be refused for the order of the
                                // days before the data field's date is the only thing wrong.
                                TypeIntoDate(GAD_TERMIN_DATUM_BIS, "01.03.2024");
                                // A valid date is set first so that the field counts as filled.
                                // The text typed next is then refused, since April has only 30
                                // days.
                                gui::SetGadgetState(field(), clk::MakeDate(2024, 4, 1));   // ticked
                                TypeIntoDate(field(), "31.04.2024");
                                return true;
                            },
                            Click(GAD_TERMIN_SPEICHERN),
                            [&] {
                                if (responder.Pending() != 0) return false;
                                EXPECT_TRUE(gui::IsWindow(WIN_TERMIN));
                                EXPECT_TRUE(Rows().empty()) << "the appointment goes with its refused field";
                                TypeIntoDate(field(), "30.04.2024");
                                return true;
                            },
                            Click(GAD_TERMIN_SPEICHERN)});
    EXPECT_EQ(result, 1);
    // Only the dates were changed, so the times are still the defaults taken from the fixed clock,
    // 14:00 and 14:30.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Besprechung|||20240301|20240301|1400|1430|0|0|0|0"}));
    // The value of a date field reads back as the text dd.mm.yyyy, unlike the appointment's own
    // days, which are stored as yyyymmdd numbers.
    EXPECT_EQ(GetDatenfeldValue(DFREF_TERMINE, "Nachfassen am", 1), "30.04.2024");
}

}  // namespace
