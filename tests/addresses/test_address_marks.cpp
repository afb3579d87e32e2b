// Address marks: the mark chooser and the remark dialog, storing a mark with its history entry all
// or nothing, removing a mark, and the refusals (no address, no full right, address gone).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "addresses/address_marks_links.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/numbers/gadgets_address_links.h"
#include "core/numbers/gadgets_types.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "address_fixture.h"
#include "modal_steps.h"

namespace {

// Plays scripted window steps against the mark chooser and the remark dialog, then checks what
// reached the Kunden row, the address held in memory and the verlauf table. RunWithSteps takes the
// call under test and its steps; each step names the window title it acts in, because both dialogs
// use WIN_CHOOSER and only the title tells them apart. StoredMark and MemoryMark return the same
// text format, so one expected string serves both sides. User and rights are globals, which the
// fixture resets and single tests overwrite.
constexpr const char* kChooser = "Markierung auswählen";
constexpr const char* kRemark = "Adresse markieren";

class AddressMarks : public AddressBook {
protected:
    void SetUp() override {
        AddressBook::SetUp();
        gNutzerID = 0;
        gNutzerRechte.clear();
    }
    void TearDown() override {
        // These globals outlive the fixture, so a user or right left behind would leak into
        // whatever test runs next.
        gNutzerID = 0;
        gNutzerRechte.clear();
        AddressBook::TearDown();
    }
    // kundentagID and kundentagBemerkung of the row, "none" when the row is missing.
    static std::string StoredMark(int64_t adrID) {
        std::string mark = "none";
        // EXPECT, not ASSERT: a fatal assertion needs a function that returns void, and this one
        // returns the text.
        EXPECT_TRUE(DB_Query(gDB, "SELECT kundentagID, kundentagBemerkung FROM Kunden WHERE ID=?;", {adrID}));
        if (DB_NextRow(gDB)) mark = DB_GetText(gDB, 0) + "|" + DB_GetText(gDB, 1);
        DB_Finish(gDB);
        return mark;
    }
    static std::string MemoryMark(int64_t adrID) {
        // An address missing from memory gives "none", the same word StoredMark uses for a missing
        // row.
        const AdresseData* a = FindAdresse(adrID);
        return a ? std::to_string(a->kundentagID) + "|" + a->kundentagBemerkung : "none";
    }
    // Every history entry as "type adr proj addInt1 user |remark".
    static std::vector<std::string> History() {
        // The query has no ORDER BY, so the row order is up to the database. The tests here expect
        // no entry or exactly one; a test with several would need an order.
        std::vector<std::string> rows;
        EXPECT_TRUE(DB_Query(gDB, "SELECT verlauf_typID, adrID, projID, addInt1, userID, bemerkung FROM verlauf;"));
        while (DB_NextRow(gDB)) {
            std::string row;
            for (int c = 0; c < 5; ++c) row += DB_GetText(gDB, c) + " ";
            rows.push_back(row + "|" + DB_GetText(gDB, 5));
        }
        DB_Finish(gDB);
        return rows;
    }
    // Selects the chooser row with that item data and takes it the given way.
    static Step ChooseRow(int64_t markID, bool doubleClick = false) {
        // Captured by value, because the step runs long after ChooseRow has returned.
        return InWindow(WIN_CHOOSER, kChooser, 1, [=] {
            const int list = GAD_MARKIERUNG_CHOOSER_LIST;
            // Looks the row up by mark ID, not by position. If no row carries the ID, the
            // selection stays as it was and the click still follows.
            for (int row = 0; row < gui::CountGadgetItems(list); ++row)
                if (gui::GetGadgetItemData(list, row) == markID) gui::SetGadgetState(list, row);
            if (doubleClick) ClickGadget(WIN_CHOOSER, list, gui::ET_LEFT_DOUBLE_CLICK);
            else ClickGadget(WIN_CHOOSER, GAD_CHOOSER_UEBERNEHMEN);
        });
    }
    static Step TypeRemark(const std::string& text) {
        // The copy matters: text often refers to a temporary made from a literal, which is gone by
        // the time the step runs.
        return InWindow(WIN_CHOOSER, kRemark, 1, [=] {
            gui::SetGadgetText(GAD_MARK_BEMERKUNG_TEXT, text);
            ClickGadget(WIN_CHOOSER, GAD_MARK_BEMERKUNG_UEBERNEHMEN);
        });
    }
};

TEST_F(AddressMarks, ChosenMarkIsStoredWithTheRemarkAsTypedAndOneHistoryEntry) {
    // ID order in the chooser: "Alt" (2) after "VIP" (1), although it sorts first by name.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Tags (bezeichnung, tag_file) VALUES ('Alt', '');"));
    // Must follow the insert, or the new mark would be missing from the three rows checked below.
    LoadMarkierungen();
    // This user number has to turn up again as the fifth value of the history entry.
    gNutzerID = 7;
    gNutzerRechte = SetRolleChar("", RECHT_ADRESSEN, "x");
    const int64_t result = RunWithSteps([] { return ChooseMarkierung(2, 1); },
        {InWindow(WIN_CHOOSER, kChooser, 1,
                  [] {
                      EXPECT_EQ(gui::WindowWidth(WIN_CHOOSER), 250);
                      EXPECT_EQ(gui::WindowHeight(WIN_CHOOSER), 300);
                      const int list = GAD_MARKIERUNG_CHOOSER_LIST;
                      EXPECT_EQ(gui::GetColumnTitle(list, 1), "Bezeichnung");
                      // A fatal failure leaves only this lambda, which keeps the loop from reading
                      // rows that do not exist.
                      ASSERT_EQ(gui::CountGadgetItems(list), 3);
                      const char* names[] = {"keine Auswahl", "VIP", "Alt"};
                      // The row number doubles as the expected mark ID: 0 for "keine Auswahl", 1
                      // for VIP and 2 for the mark inserted above.
                      for (int row = 0; row < 3; ++row) {
                          EXPECT_EQ(gui::GetGadgetItemText(list, row, 1), names[row]);
                          EXPECT_EQ(gui::GetGadgetItemData(list, row), row);
                      }
                      // Taking nothing does nothing: the chooser stays open.
                      gui::SetGadgetState(list, -1);
                      // The following step looks for the chooser's title again, so it only works
                      // if this click left the window open.
                      ClickGadget(WIN_CHOOSER, GAD_CHOOSER_UEBERNEHMEN);
                  }),
         ChooseRow(1),
         InWindow(WIN_CHOOSER, kRemark, 1,
                  [] {
                      EXPECT_EQ(gui::WindowWidth(WIN_CHOOSER), 270);
                      EXPECT_EQ(gui::WindowHeight(WIN_CHOOSER), 130);
                      EXPECT_EQ(gui::GetGadgetText(GAD_MARK_BEMERKUNG_NAME), "VIP");
                      EXPECT_EQ(gui::GetGadgetState(GAD_MARK_BEMERKUNG_ICON), gMarkierungen.at("1").image);
                  }),
         TypeRemark("  O'Neil's Ruf  ")});
    // The result follows the chosen mark: 1 for VIP here, 0 for "keine Auswahl" in the next test,
    // -1 where the user backs out or storing fails.
    EXPECT_EQ(result, 1);
    // The blanks around the remark are trimmed, while the apostrophe has to survive the way into
    // the database.
    EXPECT_EQ(StoredMark(2), "1|O'Neil's Ruf");
    EXPECT_EQ(MemoryMark(2), "1|O'Neil's Ruf");
    // Read as type -1, address 2, project 0, addInt1 1 (the mark's ID) and user 7. The blank
    // before the bar comes from the loop in History.
    EXPECT_EQ(History(), std::vector<std::string>{"-1 2 0 1 7 |O'Neil's Ruf"});
}

TEST_F(AddressMarks, RemovingClearsMarkAndRemarkWithoutHistory) {
    // Through the chooser's "keine Auswahl", taken by a double click, and directly.
    EXPECT_EQ(RunWithSteps([] { return ChooseMarkierung(4, 1); }, {ChooseRow(0, true)}), 0);
    EXPECT_EQ(StoredMark(4), "0|");
    EXPECT_EQ(MemoryMark(4), "0|");

    // Writes past the program straight into the table, so memory knows nothing of this mark; only
    // the stored row is compared afterwards.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Kunden SET kundentagID=1, kundentagBemerkung='x' WHERE ID=5;"));
    // MarkAdresse reports success as 1 even when the mark is 0, unlike the chooser, which hands
    // back the mark.
    EXPECT_EQ(MarkAdresse(5, 0), 1);
    EXPECT_EQ(StoredMark(5), "0|");
    EXPECT_TRUE(History().empty());
}

TEST_F(AddressMarks, NothingIsStoredUnlessTheMarkAndItsEntryAreWritten) {
    // One way of ending without a stored mark. An empty step list means that no window is expected
    // to open.
    struct Case {
        std::string name;
        // Gets the responder so that it can announce its message before the chooser is called.
        std::function<void(ScriptedResponder&)> setUp;
        int64_t adrID;
        std::vector<Step> steps;
        int64_t chooserResult;
    };
    const std::vector<Case> cases = {
        {"chooser closed", [](ScriptedResponder&) {}, 2,
         {InWindow(WIN_CHOOSER, kChooser, 1, [] { CloseBox(WIN_CHOOSER); })}, -1},
        {"chooser cancelled", [](ScriptedResponder&) {}, 2,
         {InWindow(WIN_CHOOSER, kChooser, 1, [] { ClickGadget(WIN_CHOOSER, GAD_CHOOSER_ABBRECHEN); })}, -1},
        {"remark cancelled", [](ScriptedResponder&) {}, 2,
         {ChooseRow(1), InWindow(WIN_CHOOSER, kRemark, 1, [] {
              gui::SetGadgetText(GAD_MARK_BEMERKUNG_TEXT, "nicht gespeichert");
              ClickGadget(WIN_CHOOSER, GAD_MARK_BEMERKUNG_ABBRECHEN);
          })}, -1},
        {"remark dialog closed", [](ScriptedResponder&) {}, 2,
         {ChooseRow(1), InWindow(WIN_CHOOSER, kRemark, 1, [] { CloseBox(WIN_CHOOSER); })}, -1},
        {"read-only user",
         [](ScriptedResponder& r) {
             gNutzerID = 2;
             // "r" grants reading only, where the storing test uses "x".
             gNutzerRechte = SetRolleChar("", RECHT_ADRESSEN, "r");
             r.ExpectMessage("Fehlende Berechtigung", "um Einträg anzulegen oder zu bearbeiten", gui::ID_OK,
                             gui::MB_ICONERROR);
         },
         2, {}, -1},
        {"user without the address module",
         [](ScriptedResponder& r) {
             gNutzerID = 2;
             // The user has a right, but for projects, so the address module itself is refused and
             // the message differs from the read-only one.
             gNutzerRechte = SetRolleChar("", RECHT_PROJEKTE, "x");
             r.ExpectMessage("Fehlende Berechtigung", "kein Berechtigung, dieses Modul zu nutzen", gui::ID_OK,
                             gui::MB_ICONERROR);
         },
         2, {}, -1},
        {"address no longer in the table",
         [](ScriptedResponder& r) {
             // Only the table loses the address; it stays in memory, so both dialogs still open
             // and the refusal comes when storing. The row is not put back, which works because
             // the later cases use address 2.
             ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Kunden WHERE ID=5;"));
             r.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gespeichert werden!\rDie Adresse [5]", gui::ID_OK,
                             gui::MB_ICONERROR);
         },
         5, {ChooseRow(1), TypeRemark("weg")}, -1},
        {"failing update",
         [](ScriptedResponder& r) {
             // RAISE(ABORT) makes each update of Kunden fail with this text, which the message box
             // then has to show after its first line.
             ASSERT_TRUE(DB_Update(gDB, "CREATE TEMP TRIGGER no_mark BEFORE UPDATE ON Kunden "
                                        "BEGIN SELECT RAISE(ABORT, 'Markieren gesperrt'); END;"));
             r.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gespeichert werden!\rMarkieren gesperrt",
                             gui::ID_OK, gui::MB_ICONERROR);
         },
         2, {ChooseRow(1), TypeRemark("gesperrt")}, -1},
        {"failing history entry",
         [](ScriptedResponder& r) {
             // Here the mark itself can be written and only its history entry fails. The unchanged
             // row below proves that the mark is taken back too.
             ASSERT_TRUE(DB_Update(gDB, "CREATE TEMP TRIGGER no_history BEFORE INSERT ON verlauf "
                                        "BEGIN SELECT RAISE(ABORT, 'Verlauf gesperrt'); END;"));
             r.ExpectMessage("DB Fehler", "Der Aktivitäten-Eintrag konnte nicht gespeichert werden!", gui::ID_OK,
                             gui::MB_ICONERROR);
         },
         2, {ChooseRow(1), TypeRemark("ohne Verlauf")}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before;
        {
            // The inner block ends this responder before the next case creates its own.
            ScriptedResponder responder;
            c.setUp(responder);
            // Read after setUp, so the deleted address has "none" as its baseline and not its
            // earlier mark.
            before = StoredMark(c.adrID);
            EXPECT_EQ(RunWithSteps([&] { return ChooseMarkierung(c.adrID, 1); }, c.steps), c.chooserResult);
        }
        EXPECT_FALSE(gui::IsWindow(WIN_CHOOSER));
        EXPECT_EQ(StoredMark(c.adrID), before);
        // Memory must not run ahead of the database: addresses 2 and 5 still show no mark after a
        // failed save.
        EXPECT_EQ(MemoryMark(c.adrID), "0|");
        EXPECT_TRUE(History().empty());
        // Undo the case's changes for the next one.
        gNutzerID = 0;
        gNutzerRechte.clear();
        // A trigger left in place would make the next case fail for the wrong reason. IF EXISTS
        // lets the cases without a trigger pass through here as well.
        DB_Update(gDB, "DROP TRIGGER IF EXISTS temp.no_mark;");
        DB_Update(gDB, "DROP TRIGGER IF EXISTS temp.no_history;");
    }
}

TEST_F(AddressMarks, ARowWithoutAnAddressIsRefusedWithAHint) {
    // "Markierung entfernen" and the mark items hand over the selected row's item data: 0 on a letter
    // group row.
    for (int64_t markID : {0, 1}) {
        SCOPED_TRACE(markID);
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Es wurde keine Adresse ausgewählt!", gui::ID_OK, gui::MB_ICONINFORMATION);
        EXPECT_EQ(MarkAdresse(0, markID), 0);
    }
    // The chooser opens no window for a record that was never saved.
    EXPECT_EQ(ChooseMarkierung(0, 1), -1);
    // A marked address keeps its mark, so the refused calls did not touch another row.
    EXPECT_EQ(StoredMark(4), "1|O'Neil's Ruf");
}

}  // namespace
