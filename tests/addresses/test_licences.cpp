// Licence records: the list of the open address, the dialog with its F4 code, the code generator,
// and deleting and moving a licence with the rights they need.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "address_fixture.h"
#include "addresses/licences.h"
#include "core/db.h"
#include "core/numbers/gadgets_address_panes.h"
#include "core/numbers/gadgets_address_window.h"
#include "core/numbers/windows.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "modal_steps.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "platform/gui/gui_qt.h"

namespace {

// Runs the licence functions against three stored licences, two of address 5 and one of address 4,
// and an invisible address window that holds the licence list. Loading fills gKundenLizenzList and
// filling copies it into the list gadget, so the load has to come first. Tests then open the
// dialog through RunWithSteps or call delete and move directly, and compare the table (Stored,
// Count) with the visible rows (ListRows). The user, the rights and the loaded list are globals,
// so they are reset around each test.
class Licences : public AddressBook {
protected:
    void SetUp() override {
        AddressBook::SetUp();
        // A fatal failure in the base SetUp leaves only that function; without this check the rest
        // would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // The module list is global and stays filled after a test, so it is built only when empty.
        if (gRechtModulList.empty()) DefineRechtModule();
        gNutzerID = 0;
        gNutzerRechte.clear();
        // The values are picked for the list test: a remark with a line break, 20261399 with month
        // 13 and day 99, and a licence of another address that must not appear.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Lizenzen (ID, kundenID, produkt, liz_code, expire_date, isActive, "
                                   "isTestlizenz, bemerkung) VALUES "
                                   "(1, 5, 'Kasse', 'ABC', 20260315, 1, 0, 'Zeile 1\nZeile 2'), "
                                   "(2, 5, 'Lager', 'XYZ', 20261399, 0, 1, ''), "
                                   "(3, 4, 'Kasse', 'QQQ', 20260101, 1, 0, '');"));
        gui::OpenWindow(WIN_ADRESSE, 0, 0, 600, 300, "Adresse", gui::WF_TITLEBAR | gui::WF_INVISIBLE);
        gui::ListIconGadget(GAD_ADRESSE_LIZENZ_LIST, 0, 0, 600, 300, "", 26);
        // Column 0 comes with the gadget itself; these are columns 1 to 5, the ones ListRows
        // reads.
        for (int column = 1; column <= 5; ++column) gui::AddGadgetColumn(GAD_ADRESSE_LIZENZ_LIST, column, "", 80);
        LoadKundenLizenzen(5);
        FillKundenLizenzList();
    }
    void TearDown() override {
        // Guarded because SetUp may have stopped before the window was opened.
        if (gui::IsWindow(WIN_ADRESSE)) gui::CloseWindow(WIN_ADRESSE);
        gNutzerID = 0;
        gNutzerRechte.clear();
        gKundenLizenzList.clear();
        AddressBook::TearDown();
    }
    static void ReadOnlyUser() {
        gNutzerID = 2;
        gNutzerRechte = SetRolleChar("", RECHT_ADRESSEN, "r");
    }
    static std::string Stored() {
        std::string text;
        // The fixed order makes two snapshots comparable as plain text. Licence 3 reads
        // "3|4|Kasse|QQQ|20260101|1|0|;", with an empty remark before the semicolon.
        EXPECT_TRUE(DB_Query(gDB, "SELECT ID, kundenID, produkt, liz_code, expire_date, isActive, isTestlizenz, "
                                  "bemerkung FROM Lizenzen ORDER BY ID;"));
        while (DB_NextRow(gDB)) {
            for (int column = 0; column < 8; ++column) text += DB_GetText(gDB, column) + (column < 7 ? "|" : ";");
        }
        DB_Finish(gDB);
        return text;
    }
    static std::vector<std::string> ListRows() {
        std::vector<std::string> rows;
        for (int row = 0; row < gui::CountGadgetItems(GAD_ADRESSE_LIZENZ_LIST); ++row) {
            // Each row's text starts with the licence ID kept as item data, which is not one of
            // the columns read here.
            std::string text = std::to_string(gui::GetGadgetItemData(GAD_ADRESSE_LIZENZ_LIST, row));
            for (int column = 1; column <= 5; ++column) text += "|" + gui::GetGadgetItemText(GAD_ADRESSE_LIZENZ_LIST, row, column);
            rows.push_back(text);
        }
        return rows;
    }
    static Step InDialog(const std::string& title, std::function<void()> action) {
        return InWindow(WIN_LIZENZ, title, 1, std::move(action));
    }
    // Lives as long as the test and announces no message. Tests that expect one create a second
    // responder of their own.
    ScriptedResponder unexpected_;
};

int64_t Count(const std::string& sql, const DbParams& params = {}) {
    EXPECT_TRUE(DB_Query(gDB, sql, params));
    // -1 marks a query without a row, so it cannot be mistaken for a count of 0. Some tests also
    // read a single kundenID this way.
    const int64_t value = DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : -1;
    DB_Finish(gDB);
    return value;
}

bool OnlyCodeCharacters(const std::string& code) {
    // Letters and 1 to 9 pass, 0 does not. An empty code passes too, so callers check the length
    // separately.
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '1' && c <= '9'))) return false;
    return true;
}

TEST_F(Licences, ListShowsTheAddressesLicencesWithRemarkOnOneLineAndABadDateAsStored) {
    // 20260315 turns into 15.03.2026, while 20261399 is no date and stays as stored. The test flag
    // shows as "-" or "ja", and the line break in the remark becomes a blank.
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"1|Kasse|ABC|15.03.2026|-|Zeile 1 Zeile 2", "2|Lager|XYZ|20261399|ja|"}));
    ASSERT_NE(FindKundenLizenz(2), nullptr);
    EXPECT_EQ(FindKundenLizenz(3), nullptr) << "another address's licence";
    // Loading for address 0 must empty the list, not leave the licences of address 5 in it.
    LoadKundenLizenzen(0);
    EXPECT_TRUE(gKundenLizenzList.empty());
}

TEST_F(Licences, OneMonthLaterKeepsTheDayOrTakesTheMonthsLastDay) {
    // January 31 becomes February 28 or, in the leap year 2024, February 29. December 15 also
    // moves the year on, and March 31 falls back to April 30.
    const std::vector<std::pair<int64_t, int64_t>> cases = {
        {20250131, 20250228}, {20240131, 20240229}, {20250315, 20250415}, {20251215, 20260115}, {20250331, 20250430},
    };
    for (const auto& [from, to] : cases) EXPECT_EQ(OneMonthLater(from), to) << from;
}

TEST_F(Licences, GeneratedCodesUseTheAlphabetAndAreRedrawnWhileTaken) {
    // Length 0 gives an empty code.
    EXPECT_EQ(MakeKundenLizenzCode(0), "");
    // Codes are drawn at random, so one draw would say little about the alphabet.
    for (int i = 0; i < 20; ++i) {
        const std::string code = MakeKundenLizenzCode(16);
        EXPECT_EQ(code.size(), 16u);
        EXPECT_TRUE(OnlyCodeCharacters(code)) << code;
    }
    // Every one-character code but "q" is stored: the draw repeats until it hits the free one.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789";
    // The alphabet has 26 + 26 + 9 = 61 characters, so 60 codes are taken and one stays free. The
    // three-letter codes from SetUp cannot collide with them.
    for (char c : alphabet) {
        if (c == 'q') continue;
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Lizenzen (kundenID, produkt, liz_code) VALUES (1, 'p', ?);",
                                  {std::string(1, c)}));
    }
    // Making a code does not store it, so "q" is still free on each round. "Q" is taken, so the
    // check for a free code has to tell upper from lower case.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(MakeKundenLizenzCode(1), "q");
    EXPECT_EQ(IsKundenLizenzCodeFree("q"), 1);
    EXPECT_EQ(IsKundenLizenzCodeFree("ABC"), 0);
}

// F4 as the window system delivers it to the focused field of the dialog.
void SendF4(QEvent::Type type, bool repeat = false) {
    QWidget* dialog = gui::QtWidgetOfWindow(WIN_LIZENZ);
    // A repeat ignores type; only the plain call tells press from release.
    if (repeat) SendKeyRepeat(dialog, Qt::Key_F4);
    else SendKey(dialog, type, Qt::Key_F4, "");
}

TEST_F(Licences, NewLicenceStartsAMonthAheadTakesAnF4CodeAndStoresTrimmedTexts) {
    const int64_t now = clk::Now();
    // Builds the date as a number, year * 10000 + month * 100 + day: January 31, 2025 gives
    // 20250131, and the month ahead is 20250228.
    const int64_t due = OneMonthLater(clk::Year(now) * 10000 + clk::Month(now) * 100 + clk::Day(now));
    // Filled by one step and read by later ones and by the checks after the dialog, hence captured
    // by reference. It outlives the steps because RunWithSteps returns first.
    std::string drawn;
    const int64_t result = RunWithSteps(
        [] { return EditKundenLizenz(0, 5); },
        {InDialog("Neue Lizenz",
                  [due] {
                      // The date gadget holds a point in time, so it is broken down to the same
                      // number form before comparing.
                      const int64_t shown = gui::GetGadgetState(GAD_LIZENZ_DATUM);
                      EXPECT_EQ(clk::Year(shown) * 10000 + clk::Month(shown) * 100 + clk::Day(shown), due);
                      EXPECT_EQ(gui::GetGadgetState(GAD_LIZENZ_TEST), 0);
                      EXPECT_EQ(gui::GetGadgetState(GAD_LIZENZ_AKTIV), 0);
                      // The focus decides whether F4 draws a code, so this round starts in the
                      // wrong field on purpose.
                      gui::SetActiveGadget(GAD_LIZENZ_PRODUKT);
                      SendF4(QEvent::KeyPress);
                      SendF4(QEvent::KeyRelease);
                  }),
         InDialog("Neue Lizenz",
                  [] {
                      // Checked one step later, when the dialog has had its turn to handle the
                      // key.
                      EXPECT_EQ(gui::GetGadgetText(GAD_LIZENZ_CODE), "") << "F4 in the product field does nothing";
                      gui::SetActiveGadget(GAD_LIZENZ_CODE);
                      // No release follows here: the key counts as held until the next step has
                      // sent its repeats.
                      SendF4(QEvent::KeyPress);
                  }),
         InDialog("Neue Lizenz",
                  [&drawn] {
                      drawn = gui::GetGadgetText(GAD_LIZENZ_CODE);
                      SendF4(QEvent::KeyPress, true);   // held down: the window system repeats it
                      SendF4(QEvent::KeyPress, true);
                      SendF4(QEvent::KeyRelease);
                  }),
         InDialog("Neue Lizenz",
                  [&drawn] {
                      EXPECT_EQ(gui::GetGadgetText(GAD_LIZENZ_CODE), drawn) << "holding F4 draws one code";
                      // The blanks around product and remark must be gone in the stored row, which
                      // the query below compares exactly.
                      gui::SetGadgetText(GAD_LIZENZ_PRODUKT, "  Kasse Pro ");
                      gui::SetGadgetText(GAD_LIZENZ_BEMERKUNG, " O'Neil ");
                      gui::SetGadgetState(GAD_LIZENZ_TEST, 1);
                      ClickGadget(WIN_LIZENZ, GAD_LIZENZ_SPEICHERN);
                  })});
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(gui::IsWindow(WIN_LIZENZ));
    EXPECT_EQ(drawn.size(), 16u);
    EXPECT_TRUE(OnlyCodeCharacters(drawn)) << drawn;
    // One match proves all fields at once: the drawn code, the proposed date, the untouched active
    // flag as 0 and the ticked test flag as 1. The doubled apostrophe is SQL's way of writing one.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Lizenzen WHERE kundenID=5 AND produkt='Kasse Pro' AND liz_code=? AND "
                    "expire_date=? AND isActive=0 AND isTestlizenz=1 AND bemerkung='O''Neil';",
                    {drawn, due}),
              1);
    // Two licences from SetUp plus the new one.
    EXPECT_EQ(ListRows().size(), 3u) << "the list is refilled after saving";
}

TEST_F(Licences, SaveRefusesBlankProductAndCodeAndTheDialogStays) {
    ScriptedResponder responder;
    // Each save attempt below leaves just one field blank, so the two messages arrive in this
    // order and each belongs to one check.
    responder.ExpectMessage("Hinweis", "Bitte geben Sie ein Produkt ein!", gui::ID_OK, gui::MB_ICONINFORMATION)
        .ExpectMessage("Hinweis", "Bitte geben Sie ein Lizenzcode ein!", gui::ID_OK, gui::MB_ICONINFORMATION);
    const std::string before = Stored();
    RunWithSteps([] { return EditKundenLizenz(1, 5); },
                 {InDialog("Lizenz: ABC [Kasse]",
                           [] {
                               EXPECT_EQ(gui::GetGadgetState(GAD_LIZENZ_AKTIV), 1);
                               // Blanks alone count as no product.
                               gui::SetGadgetText(GAD_LIZENZ_PRODUKT, "   ");
                               ClickGadget(WIN_LIZENZ, GAD_LIZENZ_SPEICHERN);
                           }),
                  InDialog("Lizenz: ABC [Kasse]",
                           [] {
                               // The product is put back first, so that this attempt is refused
                               // for the code and not for the product again.
                               gui::SetGadgetText(GAD_LIZENZ_PRODUKT, "Kasse");
                               gui::SetGadgetText(GAD_LIZENZ_CODE, " ");
                               ClickGadget(WIN_LIZENZ, GAD_LIZENZ_SPEICHERN);
                           }),
                  InDialog("Lizenz: ABC [Kasse]", [] { ClickGadget(WIN_LIZENZ, GAD_LIZENZ_ABBRECHEN); })});
    EXPECT_EQ(Stored(), before);
}

TEST_F(Licences, ReadOnlyUserMayOpenButNotSaveDeleteOrMove) {
    ReadOnlyUser();
    const std::string before = Stored();
    RunWithSteps([] { return EditKundenLizenz(1, 5); },
                 {InDialog("Lizenz: ABC [Kasse]", [] {
                     // The dialog still opens for reading; only saving is switched off.
                     EXPECT_TRUE(gui::IsGadgetDisabled(GAD_LIZENZ_SPEICHERN));
                     // Called directly because the button is disabled. The function has to check
                     // the right itself and report 0 without a message.
                     EXPECT_EQ(SaveKundenLizenz(1, 5), 0) << "refused silently";
                     CloseBox(WIN_LIZENZ);
                 })});
    ScriptedResponder responder;
    // One message for the delete and one for the move, in contrast to the silent refusal of the
    // save.
    responder.ExpectMessage("Fehlende Berechtigung", "um Einträg anzulegen", gui::ID_OK)
        .ExpectMessage("Fehlende Berechtigung", "um Einträg anzulegen", gui::ID_OK);
    DeleteKundenLizenz(1, 5);
    MoveKundenLizenz(1, 5, 2);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(ListRows().size(), 2u);
}

TEST_F(Licences, DeleteAsksFirstAndMoveLeavesTheListUnlessTheTargetDiffers) {
    {
        ScriptedResponder responder;
        // The answers are used up in order, No, Cancel and then Yes, and only the last may delete.
        responder.ExpectMessage("Lizenz löschen?", "Soll die gewählte Lizenz gelöscht werden?", gui::ID_NO,
                                gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION)
            .ExpectMessage("Lizenz löschen?", "", gui::ID_CANCEL)
            .ExpectMessage("Lizenz löschen?", "", gui::ID_YES);
        DeleteKundenLizenz(1, 5);
        DeleteKundenLizenz(1, 5);
        // Taken after two refused prompts; the third call then removes the row.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Lizenzen WHERE ID=1;"), 1);
        DeleteKundenLizenz(1, 5);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Lizenzen WHERE ID=1;"), 0);
        EXPECT_EQ(ListRows(), std::vector<std::string>{"2|Lager|XYZ|20261399|ja|"});
    }
    // The target is the address the licence already has, so nothing may change.
    MoveKundenLizenz(2, 5, 5);
    EXPECT_EQ(Count("SELECT kundenID FROM Lizenzen WHERE ID=2;"), 5);
    MoveKundenLizenz(2, 5, 4);
    EXPECT_EQ(Count("SELECT kundenID FROM Lizenzen WHERE ID=2;"), 4);
    // Licence 1 was deleted above and licence 2 now belongs to address 4, so address 5 has none
    // left.
    EXPECT_TRUE(ListRows().empty()) << "the moved licence leaves the list";
}

}  // namespace
