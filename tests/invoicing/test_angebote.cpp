// Quotes: the list with captions, sort and search, the line money, the quote window's save with its
// counter and transaction, the position dialog, letters from a quote, the placeholders and the
// invoice made from a quote. The quote's table in a letter is tested with the letters.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/db.h"
#include "core/numbers/gadgets_quotes.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "invoicing/angebote.h"
#include "invoicing/counters.h"
#include "invoicing/waren.h"
#include "invoicing_fixture.h"
#include "modal_steps.h"
#include "tests/core/second_workplace.h"
#include "platform/text/text.h"
#include "scoped_locale.h"
#include "gui_input.h"
#include "scripted_responder.h"
#include "users/rights.h"

namespace {

// Fixture for the quote tests: on top of the invoicing database it gives each test empty quote,
// position and goods lists and a list gadget laid out like the quote list. A test stores rows with
// the Add helpers, drives the windows with steps built by InQuote, InPosition, NewPosition and
// MakeInvoice, and then reads the outcome from the database with Number and Text or from the list
// with Column. The lists, the user, the rights and the record kinds are globals, so SetUp and
// TearDown reset them between tests.
class Angebote : public InvoicingDatabase {
protected:
    void SetUp() override {
        InvoicingDatabase::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the set-up would go on although the database may not be there.
        if (HasFatalFailure()) return;
        gAngebotList.clear();
        gAngebotPosList.clear();
        gWareList.clear();
        // One test swaps functions in this global registry for its own lambdas; TearDown puts the
        // copy back so that later tests don't run into them.
        savedRecordKinds_ = gRecordKinds;
        // Static, so it outlives the fixture object. A title left by an earlier test could
        // otherwise make OpenedInvoice succeed although no invoice window came up.
        sOpenedInvoiceTitle.clear();
        gui::UseGadgetList(WIN_TEST);
        gui::ListIconGadget(GAD_ANGEBOT_LIST, 5, 540, 1180, 50, "", 26, gui::LI_FULL_ROW_SELECT);
        // Column 0 is the untitled one, 26 wide, made with the gadget, so the captions start at 1.
        // The tests count the same way: 1 is the number, 6 the net, 7 the VAT, 8 the gross, 10 the
        // status.
        int column = 1;
        for (const char* title :
             {"Nummer", "Bezeichnung", "Datum", "Adresse", "Projekt", "Netto", "MwSt", "Brutto", "Positionen", "Status"})
            gui::AddGadgetColumn(GAD_ANGEBOT_LIST, column++, title, 100);
    }
    void TearDown() override {
        gRecordKinds = savedRecordKinds_;
        gAngebotList.clear();
        gAngebotPosList.clear();
        gWareList.clear();
        // Done here and not only at the end of a test, because a failed ASSERT leaves the test
        // body early and the restricted user would stay set for the next test.
        gNutzerID = 0;
        gNutzerRechte.clear();
        InvoicingDatabase::TearDown();
    }
    // Stores a counter whose next number is made from the pattern, the value and the digits:
    // "A-%Z%", 7 and 3 propose A-007. The last argument ties it to quotes or to invoices. Without
    // such a row a converted quote gets an invoice with an empty number.
    void AddCounter(const std::string& pattern, int64_t value, int64_t zeros, int64_t isFor) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Counter_data (bezeichnung, placeholder, valueInt, preZeros, isFor) "
                                   "VALUES ('Zähler', ?, ?, ?, ?);",
                              {pattern, value, zeros, isFor}));
    }
    // Gives -1 when the query has no row, which keeps "no such record" apart from a stored 0.
    // COUNT and MAX without a GROUP BY return a row even for an empty table. DB_Finish ends the
    // query before the next one starts on the same connection.
    int64_t Number(const std::string& sql, const DbParams& params = {}) {
        int64_t n = -1;
        EXPECT_TRUE(DB_Query(gDB, sql, params)) << DB_ErrorText();
        if (DB_NextRow(gDB)) n = DB_GetInt(gDB, 0);
        DB_Finish(gDB);
        return n;
    }
    // Gives an empty string both for no row and for an empty value, so a test that expects "" has
    // to make sure of the row by other means.
    std::string Text(const std::string& sql) {
        std::string text;
        EXPECT_TRUE(DB_Query(gDB, sql)) << DB_ErrorText();
        if (DB_NextRow(gDB)) text = DB_GetText(gDB, 0);
        DB_Finish(gDB);
        return text;
    }
    // Reads the shown cells from top to bottom, so a comparison with a list of values checks the
    // order and the number of rows along with the texts.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> cells;
        for (int row = 0; row < gui::CountGadgetItems(GAD_ANGEBOT_LIST); ++row)
            cells.push_back(gui::GetGadgetItemText(GAD_ANGEBOT_LIST, row, column));
        return cells;
    }
    // The quote window is the outermost modal window, hence depth 1; the position dialog runs on
    // top of it at depth 2. The title tells a new quote ("Neues Angebot") from a stored one
    // ("Angebot bearbeiten").
    static Step InQuote(const std::string& title, std::function<void()> action) {
        return InWindow(WIN_ANGEBOT, title, 1, std::move(action));
    }
    static Step InPosition(std::function<void()> action) {
        return InWindow(WIN_ANGEBOT_POS, "Angebotsposition", 2, std::move(action));
    }
    // Closes from the inside out, the position dialog before the quote it belongs to. The invoice
    // window exists only in tests that convert a quote in the window, so it is asked for first.
    static void CloseAll() {
        CloseBox(WIN_ANGEBOT_POS);
        CloseBox(WIN_ANGEBOT);
        if (gui::IsWindow(WIN_RECHNUNG)) CloseBox(WIN_RECHNUNG);
    }
    // The quote's button, then the invoice window that opens once the quote's window closed: its title
    // is noted and it is closed.
    static std::vector<Step> MakeInvoice(const std::string& title) {
        return {InQuote(title, [] { ClickGadget(WIN_ANGEBOT, GAD_ANG_RECHNUNG); }), [] {
                    // The step reports false as long as the quote window still stands or the
                    // invoice window isn't up. Both have to hold, since the invoice opens only
                    // after the quote window has closed and the loop depth is back at 1.
                    if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(WIN_RECHNUNG) || gui::IsWindow(WIN_ANGEBOT))
                        return false;
                    // Kept in a static member because the window is gone by the time the test body
                    // goes on and calls OpenedInvoice.
                    sOpenedInvoiceTitle = gui::GetWindowTitle(WIN_RECHNUNG);
                    CloseBox(WIN_RECHNUNG);
                    return true;
                }};
    }
    // The newest invoice when the window opened it, else 0.
    int64_t OpenedInvoice() {
        // Compares the noted title with the number of the invoice that has the highest ID. Without
        // an invoice counter that number is empty and the title expected is just "Rechnung: ". The
        // test for newest > 0 comes first, so an empty table gives 0.
        const int64_t newest = Number("SELECT MAX(ID) FROM Rechnungen;");
        const std::string renr = Text("SELECT renr FROM Rechnungen WHERE ID=(SELECT MAX(ID) FROM Rechnungen);");
        return newest > 0 && sOpenedInvoiceTitle == "Rechnung: " + renr ? newest : 0;
    }
    // A new position through the dialog: double click with no row selected.
    static std::vector<Step> NewPosition(const std::string& title, const std::string& name, const std::string& anzahl,
                                         const std::string& unit, const std::string& rate = "19") {
        // The steps run only after this function has returned, so the second one captures the
        // texts by value; references to the parameters would dangle by then.
        return {InQuote(title,
                        [] {
                            // Clears the selection first: with a row selected the same double
                            // click would open that position for editing instead of a new one.
                            gui::SetGadgetState(GAD_ANG_POS_LIST, -1);
                            ClickGadget(WIN_ANGEBOT, GAD_ANG_POS_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                        }),
                InPosition([=] {
                    gui::SetGadgetText(GAD_AP_BEZEICHNUNG, name);
                    gui::SetGadgetText(GAD_AP_ANZAHL, anzahl);
                    gui::SetGadgetText(GAD_AP_EP_NETTO, unit);
                    gui::SetGadgetText(GAD_AP_EP_MWST, rate);
                    ClickGadget(WIN_ANGEBOT_POS, GAD_AP_UEBERNEHMEN);
                })};
    }
    // Strings groups of steps together in the order given. This lets a test mix the ready-made
    // groups from NewPosition and MakeInvoice with single steps written in place.
    static std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
        std::vector<Step> all;
        for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    // Static because MakeInvoice is static and its lambda has no fixture object to write to.
    static inline std::string sOpenedInvoiceTitle;
    RecordKindRegistry savedRecordKinds_{};
};

TEST_F(Angebote, LineMoneyRoundsTheNetHalfToEvenAndTakesTheOneVatRule) {
    struct Case {
        double anzahl;
        int64_t unit, rate, net, vat, gross;
    };
    // The last two cases show the net going to the even cent: 2.5 x 1 gives 2 and 3.5 x 1 gives 4.
    // VAT rounds the half away from zero instead: 19 % of -150 is -28.5 and gives -29, where half
    // to even would give -28. The 199.5 of the second case becomes 200 under both rules, so the
    // negative case is the one that tells them apart.
    const Case cases[] = {
        {1.5, 1000, 19, 1500, 285, 1785}, {1, 1050, 19, 1050, 200, 1250}, {1, 99, 19, 99, 19, 118},
        {1, -150, 19, -150, -29, -179},   {2.5, 1, 0, 2, 0, 2},             {3.5, 1, 0, 4, 0, 4},
    };
    for (const Case& c : cases) {
        AngebotPosData p;
        p.anzahl = c.anzahl;
        p.epnetto = c.unit;
        p.epmwst = c.rate;
        CalcAngebotPosition(p);
        EXPECT_EQ(p.gpnetto, c.net) << c.anzahl << " x " << c.unit;
        EXPECT_EQ(p.gpmwst, c.vat) << c.anzahl << " x " << c.unit;
        EXPECT_EQ(p.gpbrutto, c.gross) << c.anzahl << " x " << c.unit;
    }
}

TEST_F(Angebote, TheListCaptionsSortsAndSearches) {
    AddQuote(1, "A-007", "Umbau", 20270301, 10000, ANGEBOT_BESTAETIGT);
    AddQuote(2, "A-008", "Anbau", 20270210, 500);
    LoadAngebotList();
    FillAngebotList(GAD_ANGEBOT_LIST);
    // A-008 stands first although its date is the earlier one: the order after loading follows the
    // ID downwards, not the date.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"A-008", "A-007"}));
    EXPECT_EQ(Column(10), (std::vector<std::string>{"Angebot", "Angebot bestätigt"}));
    // Row 1 is A-007 with its 10000 cents, so this checks the euro formatting along with the place
    // of the row.
    EXPECT_EQ(Column(6)[1], "100,00 €");
    // The second argument chooses the length of the caption: 0 gives number and title, 1 adds the
    // date. An ID without a quote, such as 99 or 0, gives an empty caption.
    EXPECT_EQ(GetAngebotCaption(1, 0), "A-007 | Umbau");
    EXPECT_EQ(GetAngebotCaption(1, 1), "A-007 | Umbau | 01.03.2027");
    EXPECT_EQ(GetAngebotCaption(99, 0), "");
    EXPECT_EQ(FindAngebot(99), nullptr);
    EXPECT_EQ(GetAngebotCaption(0, 1), "");
    // Sorting by the net column turns the order round: 100,00 € now comes before 5,00 €.
    SortAngebotList(GAD_ANGEBOT_LIST, 6, 1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"A-007", "A-008"}));
    // The word occurs only in the status caption of A-007, so the search covers that column too.
    // In both calls the result is one less than the rows shown: one row gives 0, two rows give 1.
    // An empty search brings all rows back.
    EXPECT_EQ(FilterAngebotList("bestätigt"), 0);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"A-007"}));
    EXPECT_EQ(FilterAngebotList(""), 1);
    EXPECT_EQ(Column(1).size(), 2u);
    // A quote stored later is found and loaded on its own.
    AddQuote(3, "A-009", "Neu", 20270303);
    // The list isn't loaded again after the insert, so the caption can only come from a lookup
    // that fetches a missing quote from the database.
    EXPECT_EQ(GetAngebotCaption(3, 0), "A-009 | Neu");
}

TEST_F(Angebote, EveryRowShowsItsQuoteNewestFirstWithTheNamesOfTheAddressListAsItIsNow) {
    AddProject(5, "Neubau");
    struct Quote {
        int64_t id;
        const char *nummer, *titel;
        int64_t date, adrID, projID, netto, mwst, brutto, positionen, status;
    };
    // Each quote takes a different way to its address: 77 isn't in the address list, 2 is a
    // person, 1 a firm and 0 means none. The last one has the status 7, for which there is no
    // caption, and the third has negative amounts.
    const Quote quotes[] = {
        {1, "A-1", "Umbau", 20270301, 77, 0, 10000, 1900, 11900, 3, ANGEBOT_OFFEN},
        {2, "A-2", "Dach", 20261231, 2, 5, 123456, 23457, 146913, 12, ANGEBOT_BESTAETIGT},
        {3, "A-3", "Fenster", 20270105, 1, 0, -5000, -950, -5950, 0, ANGEBOT_ABGELEHNT},
        {4, "A-4", "", 20270202, 0, 0, 5, 1, 6, 1, 7},
    };
    for (const Quote& q : quotes)
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Angebote VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                              {q.id, q.titel, q.nummer, q.date, q.adrID, q.projID, q.netto, q.mwst, q.brutto,
                               q.positionen, q.status}))
            << DB_ErrorText();
    // The rows expected, highest ID first. They aren't in the order of the dates: A-2 from 2026
    // stands above A-1 from 2027. An address that can't be found shows a text with its ID, while 0
    // leaves the cell empty, and so does a status without a caption.
    std::vector<std::vector<std::string>> rows = {
        {"A-4", "", "02.02.2027", "", "", "0,05 €", "0,01 €", "0,06 €", "1", ""},
        {"A-3", "Fenster", "05.01.2027", "Firma Bau GmbH", "", "-50,00 €", "-9,50 €", "-59,50 €", "0",
         "Angebot abgelehnt"},
        {"A-2", "Dach", "31.12.2026", "Meier, Anna", "Neubau", "1234,56 €", "234,57 €", "1469,13 €", "12",
         "Angebot bestätigt"},
        {"A-1", "Umbau", "01.03.2027", "Adresse [77] konnte nicht gefunden werden", "", "100,00 €", "19,00 €",
         "119,00 €", "3", "Angebot"},
    };
    AddAddress(2, "Meier", "Anna");
    AdresseData firm;
    firm.ID = 1;
    // With this form of address the name is shown as "Firma Bau GmbH", without the comma that a
    // person's surname and first name get.
    firm.anrede = "Firma";
    firm.name = "Bau GmbH";
    gAdressList.push_back(firm);
    // The changes build on each other: the renamed person stays renamed in the third round. Each
    // entry brings the address list and, where needed, the expected rows up to date.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"as loaded", [] {}},
        {"sorted again in place, a name changed",
         [&rows] {
             // Reversing keeps the size of the list but moves each entry to another place. A
             // lookup that remembered the places from the first load would now show the wrong
             // name. After the reversal the person stands at index 1, behind the firm.
             std::reverse(gAdressList.begin(), gAdressList.end());
             gAdressList[1].vorname = "Berta";
             rows[2][3] = "Meier, Berta";
         }},
        {"one far-off ID among the few, as after an import", [this] { AddAddress(9000000, "Weit"); }},
    };
    for (const auto& [change, apply] : changes) {
        apply();
        LoadAngebotList();
        FillAngebotList(GAD_ANGEBOT_LIST);
        ASSERT_EQ(gui::CountGadgetItems(GAD_ANGEBOT_LIST), 4) << change;
        for (int row = 0; row < 4; ++row) {
            std::vector<std::string> shown;
            for (int column = 1; column <= 10; ++column)
                shown.push_back(gui::GetGadgetItemText(GAD_ANGEBOT_LIST, row, column));
            EXPECT_EQ(shown, rows[row]) << change << ", row " << row;
            // The data of a row is the ID of its quote, and with the IDs 4 to 1 from the top that
            // is 4 - row.
            EXPECT_EQ(gui::GetGadgetItemData(GAD_ANGEBOT_LIST, row), 4 - row);
            EXPECT_EQ(gui::GetGadgetItemColor(GAD_ANGEBOT_LIST, row, gui::COLOR_BACK), gui::NO_COLOR);
            EXPECT_EQ(gui::GetGadgetItemColor(GAD_ANGEBOT_LIST, row, gui::COLOR_FRONT), gui::NO_COLOR);
        }
    }
}

TEST_F(Angebote, DeletingTakesThePositionsAlongAndNeedsTheFullRight) {
    AddQuote(1, "A-1", "Umbau", 20270301);
    AddPosition(1, "Tisch", 1, 1000, 19);
    gNutzerID = 5;
    // Puts an "r" in the 18th place of the rights and nothing in the others. That isn't enough for
    // deleting, which has to end with the message and the result 0.
    gNutzerRechte = std::string(17, '-') + "r";
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK);
        EXPECT_EQ(DeleteAngebot(1), 0);
    }
    // With user 0 the same call gets as far as the question, so it was the user's right that
    // stopped the first attempt.
    gNutzerID = 0;
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen bestätigen", "endgültig gelöscht", gui::ID_YES);
    EXPECT_EQ(DeleteAngebot(1), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Angebote;"), 0);
    // The position has to go with its quote, otherwise it would stay behind with the ID of a quote
    // that no longer exists.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Angebote_data;"), 0);
}

TEST_F(Angebote, ANewQuoteTakesTheProposalAndAdvancesTheCounterOnlyWhenKept) {
    AddCounter("A-%Z%", 7, 3, ZAEHLER_ANGEBOT);
    // The order of the rounds matters. The first keeps the proposed A-007 and moves the counter to
    // 8, so the second is offered A-008; it types a number of its own instead, and the counter
    // must stay at 8.
    for (const bool keep : {true, false}) {
        DriveModalSteps(
            [] { EditAngebot(0); },
            Join({NewPosition("Neues Angebot", "Tisch", "1,5", "10,00"),
                  NewPosition("Neues Angebot", "Titel", "1", "99,00"),
                  {InQuote("Neues Angebot",
                           [keep] {
                               // The first save advanced the counter.
                               EXPECT_EQ(gui::GetGadgetText(GAD_ANG_NUMMER), keep ? "A-007" : "A-008");
                               // The number field has this background while it still holds the
                               // counter's proposal.
                               EXPECT_EQ(gui::GetGadgetColor(GAD_ANG_NUMMER, gui::COLOR_BACK), gui::RGB(235, 203, 42));
                               // 1,5 x 10,00 and 1 x 99,00 make 114,00 net; 19 % of that is 21,66,
                               // which gives 135,66 gross.
                               EXPECT_EQ(gui::GetGadgetText(GAD_ANG_BRUTTO), "135,66 €");
                               // The second position becomes a title row: totals leave it out.
                               gui::SetGadgetState(GAD_ANG_POS_LIST, 1);
                               ClickGadget(WIN_ANGEBOT, GAD_ANG_POS_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                           }),
                   InPosition([] {
                       gui::SetGadgetState(GAD_AP_TITEL, 1);
                       ClickGadget(WIN_ANGEBOT_POS, GAD_AP_UEBERNEHMEN);
                   }),
                   InQuote("Neues Angebot", [keep] {
                       // Only the 1,5 x 10,00 are left once the second row is a title, although
                       // that row still has its price of 99,00.
                       EXPECT_EQ(gui::GetGadgetText(GAD_ANG_NETTO), "15,00 €");
                       gui::SetGadgetText(GAD_ANG_TITEL, "Umbau");
                       if (!keep) gui::SetGadgetText(GAD_ANG_NUMMER, "A-eigen");
                       ClickGadget(WIN_ANGEBOT, GAD_ANG_SPEICHERN);
                   })}}),
            CloseAll);
    }
    EXPECT_EQ(Number("SELECT valueInt FROM Counter_data;"), 8);
    EXPECT_EQ(Text("SELECT nummer FROM Angebote ORDER BY ID LIMIT 1;"), "A-007");
    EXPECT_EQ(Number("SELECT netto FROM Angebote ORDER BY ID LIMIT 1;"), 1500);
    EXPECT_EQ(Number("SELECT mwst FROM Angebote ORDER BY ID LIMIT 1;"), 285);
    // Counts one position because title rows aren't counted, whereas the table below holds four
    // rows: both rounds stored their title row as well.
    EXPECT_EQ(Number("SELECT positionen FROM Angebote ORDER BY ID LIMIT 1;"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Angebote_data;"), 4);
    // The comma typed in the dialog has become a number in the database, which SQLite gives back
    // with a point.
    EXPECT_EQ(Text("SELECT anzahl FROM Angebote_data ORDER BY ID LIMIT 1;"), "1.5");
    ASSERT_FALSE(gAngebotList.empty());
    // The test doesn't load the list itself, so the save must have brought it up to date, with the
    // newest quote in front.
    EXPECT_EQ(gAngebotList[0].nummer, "A-eigen");
}

TEST_F(Angebote, AFailingPositionWritesNothingAndKeepsTheWindowOpen) {
    AddCounter("A-%Z%", 7, 3, ZAEHLER_ANGEBOT);
    // Lets the first two positions through and stops at the third. The failure thus comes in the
    // middle of the save, when there are already rows to take back.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER kaputt BEFORE INSERT ON Angebote_data WHEN NEW.bezeichnung='Drei' "
                               "BEGIN SELECT RAISE(ABORT, 'Platte voll'); END;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Position: 3 Platte voll", gui::ID_OK);
    DriveModalSteps(
        [] { EditAngebot(0); },
        Join({NewPosition("Neues Angebot", "Eins", "1", "1,00"), NewPosition("Neues Angebot", "Zwei", "1", "1,00"),
              {InQuote("Neues Angebot",
                       [] {
                           // Written out instead of using NewPosition, because this position also
                           // needs its number "3", which the error message has to name.
                           gui::SetGadgetState(GAD_ANG_POS_LIST, -1);
                           ClickGadget(WIN_ANGEBOT, GAD_ANG_POS_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                       }),
               InPosition([] {
                   gui::SetGadgetText(GAD_AP_POS, "3");
                   gui::SetGadgetText(GAD_AP_BEZEICHNUNG, "Drei");
                   ClickGadget(WIN_ANGEBOT_POS, GAD_AP_UEBERNEHMEN);
               }),
               InQuote("Neues Angebot",
                       [] {
                           // This save runs into the trigger. The next step finds the window under
                           // the same title and cancels it, which is only possible if the failed
                           // save left it open.
                           gui::SetGadgetText(GAD_ANG_TITEL, "Umbau");
                           ClickGadget(WIN_ANGEBOT, GAD_ANG_SPEICHERN);
                       }),
               InQuote("Neues Angebot", [] { ClickGadget(WIN_ANGEBOT, GAD_ANG_ABBRECHEN); })}}),
        CloseAll);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Angebote;"), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Angebote_data;"), 0);
    // The counter is part of the same transaction as the rows: A-007 wasn't used, so it has to be
    // offered again.
    EXPECT_EQ(Number("SELECT valueInt FROM Counter_data;"), 7);
}

TEST_F(Angebote, ThePositionDialogRefusesJunkAndItsDeleteTakesEffectOnSave) {
    AddQuote(1, "A-1", "Umbau", 20270301);
    AddPosition(1, "Tisch", 1, 1000, 19);
    AddPosition(1, "Stuhl", 2, 500, 19);
    ScriptedResponder responder;
    // The two messages are expected in this order: the quantity is checked in the first attempt,
    // the price in the second, after the quantity has been put right.
    responder.ExpectMessage("Hinweis", "Bitte geben Sie eine gültige Anzahl mit höchstens drei Nachkommastellen ein!",
                            gui::ID_OK);
    responder.ExpectMessage("Hinweis", "Bitte geben Sie einen gültigen Betrag ein!", gui::ID_OK);
    DriveModalSteps([] { EditAngebot(1); },
                    {InQuote("Angebot bearbeiten",
                             [] {
                                 gui::SetGadgetState(GAD_ANG_POS_LIST, 0);
                                 ClickGadget(WIN_ANGEBOT, GAD_ANG_POS_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                             }),
                     InPosition([] {
                         // The dialog shows the quantity with three decimals and a point, while
                         // the gross unit price is worked out from the stored net: 10,00 plus 19 %
                         // is 11,90.
                         EXPECT_EQ(gui::GetGadgetText(GAD_AP_ANZAHL), "1.000");
                         EXPECT_EQ(gui::GetGadgetText(GAD_AP_EP_BRUTTO), "11,90");
                         // A refused entry leaves the dialog open, so the following step goes on
                         // in the same one without another double click.
                         gui::SetGadgetText(GAD_AP_ANZAHL, "zwei");
                         ClickGadget(WIN_ANGEBOT_POS, GAD_AP_UEBERNEHMEN);
                     }),
                     InPosition([] {
                         gui::SetGadgetText(GAD_AP_ANZAHL, "2");
                         gui::SetGadgetText(GAD_AP_EP_NETTO, "zwölf");
                         ClickGadget(WIN_ANGEBOT_POS, GAD_AP_UEBERNEHMEN);
                     }),
                     InPosition([] { ClickGadget(WIN_ANGEBOT_POS, GAD_AP_LOESCHEN); }),
                     InQuote("Angebot bearbeiten",
                             [] {
                                 // The window already counts without the deleted row: what remains
                                 // is 2 x 5,00 = 10,00. The row leaves the table only through the
                                 // save that follows.
                                 EXPECT_EQ(gui::CountGadgetItems(GAD_ANG_POS_LIST), 1);
                                 EXPECT_EQ(gui::GetGadgetText(GAD_ANG_NETTO), "10,00 €");
                                 ClickGadget(WIN_ANGEBOT, GAD_ANG_SPEICHERN);
                             })},
                    CloseAll);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Angebote_data;"), 1);
    EXPECT_EQ(Text("SELECT bezeichnung FROM Angebote_data;"), "Stuhl");
    EXPECT_EQ(Number("SELECT netto FROM Angebote;"), 1000);
}

TEST_F(Angebote, AConfirmedQuoteLocksItsPositions) {
    AddQuote(1, "A-1", "Umbau", 20270301, 0, ANGEBOT_BESTAETIGT);
    AddPosition(1, "Tisch", 1, 1000, 19);
    ScriptedResponder responder;
    // The double click brings up this message and no dialog. The next step therefore finds the
    // quote window at depth 1 again and can cancel it.
    responder.ExpectMessage("Hinweis", "Status 'bestätigt'", gui::ID_OK);
    DriveModalSteps([] { EditAngebot(1); },
                    {InQuote("Angebot bearbeiten",
                             [] {
                                 gui::SetGadgetState(GAD_ANG_POS_LIST, 0);
                                 ClickGadget(WIN_ANGEBOT, GAD_ANG_POS_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                             }),
                     InQuote("Angebot bearbeiten", [] { ClickGadget(WIN_ANGEBOT, GAD_ANG_ABBRECHEN); })},
                    CloseAll);
}

// Positions the letter's table writer reads, in a list of its own.
std::vector<std::string> gLetterPositions;

TEST_F(Angebote, ALetterFromAnUnsavedQuoteUsesTheStoredPositionsWhenNotSaved) {
    AddQuote(1, "A-1", "Umbau", 20270301);
    AddPosition(1, "Tisch", 1, 1000, 19);
    // This list lives outside the fixture and isn't reset by SetUp, so the test empties it before
    // use.
    gLetterPositions.clear();
    gRecordKinds.chooseVorlage = []() { return int64_t{5}; };
    // Stands in for writing the letter. It captures nothing and therefore hands its result over
    // through the global list. It loads the positions by the quote's ID into a list of its own and
    // leaves gAngebotPosList, which the open window works on, untouched.
    gRecordKinds.writeLetter = [](int64_t vorlage, const LetterPresets& presets) {
        EXPECT_EQ(vorlage, 5);
        EXPECT_EQ(presets.angebotID, 1);
        std::vector<AngebotPosData> own;
        LoadAngebotPositions(presets.angebotID, own);
        for (const AngebotPosData& p : own) gLetterPositions.push_back(p.bezeichnung);
        return 0;
    };
    ScriptedResponder responder;
    // With the answer "no" the letter has to do with what is stored, which is the table without
    // the new chair.
    responder.ExpectMessage("Angebot speichern?", "Das Angebot wurde geändert.", gui::ID_NO);
    DriveModalSteps([] { EditAngebot(1); },
                    Join({NewPosition("Angebot bearbeiten", "Stuhl", "1", "5,00"),
                          {InQuote("Angebot bearbeiten", [] { ClickGadget(WIN_ANGEBOT, GAD_ANG_SCHREIBEN); }),
                           InQuote("Angebot bearbeiten", [] {
                               // The unsaved position is still in the window after the letter: the
                               // table has one row, the window two.
                               EXPECT_EQ(gAngebotPosList.size(), 2u);
                               EXPECT_EQ(gui::CountGadgetItems(GAD_ANG_POS_LIST), 2);
                               ClickGadget(WIN_ANGEBOT, GAD_ANG_ABBRECHEN);
                           })}}),
                    CloseAll);
    EXPECT_EQ(gLetterPositions, std::vector<std::string>{"Tisch"});
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Angebote_data;"), 1);
}

TEST_F(Angebote, PlaceholdersOfQuotesAndPositions) {
    AngebotData a;
    a.titel = "Umbau";
    a.nummer = "A-7";
    a.bruttoText = "11,90 €";
    EXPECT_EQ(ReplaceAngebotPlatzhalter("{{Ang.Nummer}}: {{Ang.Bezeichnung}} {{Ang.Brutto}} {{Ang.Nummer}}", &a),
              "A-7: Umbau 11,90 € A-7");
    // Without a quote the placeholder stays in the text as it is and isn't replaced by an empty
    // string.
    EXPECT_EQ(ReplaceAngebotPlatzhalter("{{Ang.Nummer}}", nullptr), "{{Ang.Nummer}}");
    struct Case {
        double anzahl;
        const char* text;
        const char* expected;
    };
    // Menge rounds to whole units with the half going to the even number: 2.5 gives 2, 3.5 gives
    // 4. Menge1 and Menge2 keep one and two decimals, so 1.25 gives 1.2, again to the even digit.
    // Anzahl has three. These numbers use a point, the money a comma.
    const Case cases[] = {
        {2.5, "{{Ang.Pos.Menge}}", "2"},           {3.5, "{{Ang.Pos.Menge}}", "4"},
        {1.5, "{{Ang.Pos.Anzahl}}", "1.500"},      {1.25, "{{Ang.Pos.Menge1}}|{{Ang.Pos.Menge}}", "1.2|1"},
        {1.5, "{{Ang.Pos.Menge2}} {{Ang.Pos.GPNetto}}", "1.50 15,00"},
    };
    // Runs through several locales because formatting that follows the C locale would write 1,500
    // instead of 1.500 where the decimal sign is a comma.
    for (const char* name : kTestLocales) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        // If the locale can't be set, the texts would be checked under another one and the round
        // would prove nothing, so the test fails by name instead.
        ASSERT_TRUE(locale.Active()) << name << " is not generated on this machine";
        for (const Case& c : cases) {
            AngebotPosData p;
            p.anzahl = c.anzahl;
            p.epnetto = 1000;
            CalcAngebotPosition(p);
            EXPECT_EQ(ReplaceAngebotPosPlatzhalter(c.text, &p), c.expected) << c.text;
        }
    }
}

TEST_F(Angebote, TheConversionCarriesPricedPositionsBooksStockAndAdvancesTheCounter) {
    AddCounter("R-%Z%", 7, 3, ZAEHLER_RECHNUNG);
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Waren VALUES (3, 'Tisch', 1000, 19, 10, '', 0);"));
    AddQuote(1, "A-1", "Umbau", 20270301, 2700, ANGEBOT_OFFEN, 4);
    // A title row with a price and another rate. It must neither become an invoice position nor
    // count as a second rate, which would have the conversion refused.
    AddPosition(1, "Kapitel", 1, 5000, 7, 1);
    // The quotation marks in the name would break an SQL statement put together from text. The 2.7
    // units refer to the goods with ID 3, of which 10 are in stock.
    AddPosition(1, "O'Neil's Tisch", 2.7, 1000, 19, 0, 3);
    const int64_t id = CreateRechnungFromAngebot(1);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Text("SELECT renr FROM Rechnungen;"), "R-007");
    EXPECT_EQ(Number("SELECT netto_cent FROM Rechnungen;"), 2700);
    EXPECT_EQ(Number("SELECT mwst FROM Rechnungen;"), 19);
    EXPECT_EQ(Number("SELECT adrID FROM Rechnungen;"), 4);
    // The invoice has a date of its own; the quote's is 20270301.
    EXPECT_EQ(Number("SELECT re_datum FROM Rechnungen;"), 20270331);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Rechnung_Pos WHERE reID=?;", {id}), 1);
    EXPECT_EQ(Text("SELECT bezeichnung FROM Rechnung_Pos;"), "O'Neil's Tisch");
    EXPECT_EQ(Text("SELECT menge FROM Rechnung_Pos;"), "2.7");
    // The invoice position stores the net of the whole line, 2.7 x 1000 = 2700, and not the unit
    // price.
    EXPECT_EQ(Number("SELECT netto_cent FROM Rechnung_Pos;"), 2700);
    // Stock moves in whole units: the position keeps its 2.7, but only 2 are taken from the 10,
    // which leaves 8.
    EXPECT_EQ(Number("SELECT menge FROM Waren WHERE ID=3;"), 8);
    EXPECT_EQ(Number("SELECT valueInt FROM Counter_data;"), 8);
}

TEST_F(Angebote, TheConversionOfOnePositionAtNineteenPercentKeepsTheRate) {
    // 19 % of 150 cents is 28.5, rounded to 29. A rate worked back from those amounts would be
    // 19.33 %, so the invoice has to take it from the position.
    AddQuote(1, "A-1", "Klein", 20270301, 150);
    AddPosition(1, "Schraube", 1, 150, 19);
    AddQuote(2, "A-2", "Zwei", 20270301, 2000);
    AddPosition(2, "Tisch", 2, 1000, 19);
    EXPECT_GT(CreateRechnungFromAngebot(1), 0);
    EXPECT_GT(CreateRechnungFromAngebot(2), 0);
    EXPECT_EQ(Number("SELECT mwst FROM Rechnungen WHERE netto_cent=150;"), 19);
    EXPECT_EQ(Number("SELECT mwst FROM Rechnungen WHERE netto_cent=2000;"), 19);
    // There is no invoice counter in this test, and the conversion goes through with an empty
    // number instead of being refused. The two results above 0 show that the rows exist.
    EXPECT_EQ(Text("SELECT renr FROM Rechnungen LIMIT 1;"), "");
    ASSERT_TRUE(DB_Query(gDB, "SELECT menge FROM Rechnung_Pos WHERE netto_cent=2000;")) << DB_ErrorText();
    ASSERT_TRUE(DB_NextRow(gDB));
    // Read as a number and formatted, so the check doesn't depend on whether the database gives
    // the quantity back as 2 or 2.0.
    EXPECT_EQ(txt::FormatFixed(DB_GetDouble(gDB, 0), 2), "2.00");
    DB_Finish(gDB);
}

TEST_F(Angebote, TheConversionIsRefusedWithoutWritingAnything) {
    AddCounter("R-%Z%", 7, 3, ZAEHLER_RECHNUNG);
    // Two priced positions at 7 % and 19 %: the invoice has one rate for the whole, so such a
    // quote can't be converted.
    AddQuote(1, "A-1", "Gemischt", 20270301, 2000);
    AddPosition(1, "Buch", 1, 1000, 7);
    AddPosition(1, "Tisch", 1, 1000, 19);
    AddQuote(2, "A-2", "Einfach", 20270301, 1000);
    AddPosition(2, "Tisch", 1, 1000, 19);
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "unterschiedlichen Steuersätzen", gui::ID_OK);
    EXPECT_EQ(CreateRechnungFromAngebot(1), 0);
    responder.ExpectMessage("Fehler", "Die Instanz des Angebotes konnte nicht initialisiert werden!", gui::ID_OK);
    EXPECT_EQ(CreateRechnungFromAngebot(9), 0);

    gNutzerID = 5;
    // Only the seventh place is an "r", and the eleven after it are "x". That one place is enough
    // to refuse the conversion.
    gNutzerRechte = "------r" + std::string(11, 'x');
    responder.ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK);
    EXPECT_EQ(CreateRechnungFromAngebot(2), 0);
    gNutzerID = 0;

    // Differs from the proposed R-007 only in the case of the letter and is still taken as the
    // same number.
    AddInvoice(50, "r-007", 20270301);
    responder.ExpectMessage("Fehler", "Die vom Zähler vorgeschlagene Rechnungsnummer [R-007] ist bereits vergeben!",
                            gui::ID_OK);
    EXPECT_EQ(CreateRechnungFromAngebot(2), 0);
    // The number has to be free again, or the next call would stop at the same message and never
    // reach the trigger.
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Rechnungen;"));

    // A position can only be stored once its invoice has an ID, so this failure comes after the
    // invoice row was written. The count of 0 below shows that this row was taken back.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER kaputt BEFORE INSERT ON Rechnung_Pos "
                               "BEGIN SELECT RAISE(ABORT, 'Platte voll'); END;"));
    responder.ExpectMessage("DB Fehler", "Die Angebotsposition [Tisch] konnte nicht", gui::ID_OK);
    EXPECT_EQ(CreateRechnungFromAngebot(2), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Rechnungen;"), 0);
    // None of the refusals, early or late, may use up a number.
    EXPECT_EQ(Number("SELECT valueInt FROM Counter_data;"), 7);
}

TEST_F(Angebote, TheWindowTurnsTheQuoteIntoAnInvoiceAndOpensIt) {
    AddQuote(1, "A-1", "Umbau", 20270301, 1000);
    AddPosition(1, "Tisch", 1, 1000, 19);
    // Nothing was changed in the window, so the button converts at once without asking whether to
    // save.
    DriveModalSteps([] { EditAngebot(1); }, MakeInvoice("Angebot bearbeiten"), CloseAll);
    EXPECT_FALSE(gui::IsWindow(WIN_ANGEBOT));
    EXPECT_GT(OpenedInvoice(), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Rechnungen;"), 1);
}

TEST_F(Angebote, ChangesSavedFirstGoIntoTheInvoice) {
    AddQuote(1, "A-1", "Umbau", 20270301, 1000);
    AddPosition(1, "Tisch", 1, 1000, 19);
    ScriptedResponder responder;
    // The answer "yes" stores the new position before the conversion reads the quote. The invoice
    // therefore has both positions and 10,00 + 2 x 5,00 = 20,00 net.
    responder.ExpectMessage("Angebot speichern?", "Das Angebot wurde geändert.", gui::ID_YES);
    DriveModalSteps([] { EditAngebot(1); },
                    Join({NewPosition("Angebot bearbeiten", "Stuhl", "2", "5,00"), MakeInvoice("Angebot bearbeiten")}),
                    CloseAll);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Angebote_data;"), 2);
    EXPECT_EQ(Number("SELECT netto FROM Angebote;"), 2000);
    EXPECT_EQ(Number("SELECT netto_cent FROM Rechnungen;"), 2000);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Rechnung_Pos;"), 2);
    EXPECT_GT(OpenedInvoice(), 0);
}

TEST_F(Angebote, AQuoteAndItsInvoiceAgreeToTheCent) {
    // 2 x 12,25 + 1 x 0,50 = 25,00 net; 19 % of that is 4,75 (the line VATs 4,66 + 0,10 would make 4,76).
    // 1 x 0,50 twice = 1,00 net and 0,19 VAT (the line VATs would make 0,20).
    struct Case {
        std::vector<std::pair<std::string, std::string>> lines;   // quantity, unit net
        const char *netto, *mwst, *brutto;
    };
    const Case cases[] = {{{{"2", "12,25"}, {"1", "0,50"}}, "25,00 €", "4,75 €", "29,75 €"},
                          {{{"1", "0,50"}, {"1", "0,50"}}, "1,00 €", "0,19 €", "1,19 €"}};
    for (const Case& c : cases) {
        std::vector<std::vector<Step>> parts;
        for (const auto& [anzahl, unit] : c.lines) parts.push_back(NewPosition("Neues Angebot", "Teil", anzahl, unit));
        parts.push_back({InQuote("Neues Angebot", [&c] {
            EXPECT_EQ(gui::GetGadgetText(GAD_ANG_NETTO), c.netto);
            EXPECT_EQ(gui::GetGadgetText(GAD_ANG_MWST), c.mwst);
            EXPECT_EQ(gui::GetGadgetText(GAD_ANG_BRUTTO), c.brutto);
            gui::SetGadgetText(GAD_ANG_TITEL, "Umbau");
            ClickGadget(WIN_ANGEBOT, GAD_ANG_SPEICHERN);
        })});
        DriveModalSteps([] { EditAngebot(0); }, Join(parts), CloseAll);
        // The quotes of earlier rounds are still in the table, so the one just saved is the one
        // with the highest ID. For the same reason it is row 0 in the list below.
        const int64_t id = Number("SELECT MAX(ID) FROM Angebote;");
        ASSERT_GT(id, 0);
        // The list and the placeholders (a letter's quote table fills its footer from them) show the
        // window's figures.
        LoadAngebotList();
        FillAngebotList(GAD_ANGEBOT_LIST);
        EXPECT_EQ(Column(7)[0], c.mwst);
        EXPECT_EQ(Column(8)[0], c.brutto);
        // The window, the list, the placeholders and the invoice are all held against the same
        // texts, so a place that adds up the lines' VAT on its own would be off by a cent here.
        EXPECT_EQ(ReplaceAngebotPlatzhalter("{{Ang.Netto}}|{{Ang.MwSt}}|{{Ang.Brutto}}", FindAngebot(id)),
                  std::string(c.netto) + "|" + c.mwst + "|" + c.brutto);
        // The invoice made in the window.
        DriveModalSteps([id] { EditAngebot(id); }, MakeInvoice("Angebot bearbeiten"), CloseAll);
        const int64_t opened = OpenedInvoice();
        ASSERT_GT(opened, 0);
        // Looks up the invoice the window opened, whose formatted amounts must match the quote's.
        const RechnungData* rechnung = FindRechnung(opened);
        ASSERT_NE(rechnung, nullptr);
        EXPECT_EQ(rechnung->nettoText, c.netto);
        EXPECT_EQ(rechnung->bruttoText, c.brutto);
    }
}

TEST_F(Angebote, TheVatOfAQuoteIsTakenOnTheNetOfEachRate) {
    struct Line {
        double anzahl;
        int64_t unit, rate, title;
    };
    struct Case {
        std::vector<Line> lines;
        int64_t netto, mwst, brutto, positionen;
    };
    const Case cases[] = {
        // 10,00 at 7 % and 10,00 at 19 %: 0,70 + 1,90.
        {{{1, 1000, 7, 0}, {1, 1000, 19, 0}}, 2000, 260, 2260, 2},
        // A priced title row counts for nothing; 1,05 at 19 % is 0,1995 €, a half cent and more: 0,20.
        {{{1, 5000, 19, 1}, {1, 105, 19, 0}}, 105, 20, 125, 1},
        // A credit rounds away from zero as well.
        {{{1, -105, 19, 0}}, -105, -20, -125, 1},
        // Three lines of 0,35 at 19 %: 0,0665 each would round to 0,07 three times (0,21); on their net of
        // 1,05 it is 0,1995 €: 0,20.
        {{{1, 35, 19, 0}, {1, 35, 19, 0}, {1, 35, 19, 0}}, 105, 20, 125, 3},
        {{}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<AngebotPosData> list;
        for (const Line& line : c.lines) {
            // The reference is good only until the list grows again; each round fills its element
            // completely before the next one is added.
            AngebotPosData& p = list.emplace_back();
            // All lines belong to quote 4. The sum takes the ID and leaves other quotes' lines
            // out, so the same list gives no positions for quote 5.
            p.angebotID = 4;
            p.anzahl = line.anzahl;
            p.epnetto = line.unit;
            p.epmwst = line.rate;
            p.isTitle = line.title;
            CalcAngebotPosition(p);
        }
        const AngebotSummen sums = SumAngebotPositions(list, 4);
        EXPECT_EQ(sums.netto, c.netto);
        EXPECT_EQ(sums.mwst, c.mwst);
        EXPECT_EQ(sums.brutto, c.brutto);
        EXPECT_EQ(sums.positionen, c.positionen);
        EXPECT_EQ(SumAngebotPositions(list, 5).positionen, 0);   // another quote's positions
    }
}

// A quote stored while the VAT was still added up from its lines shows the window's figure in the list
// once the totals are mended; the mending runs once per database.
TEST_F(Angebote, StoredTotalsOfOlderQuotesFollowTheRuleOnce) {
    // Three lines of 0,35 at 19 %: the lines' 0,07 each made 0,21 and 1,26; on the net it is 0,20 and 1,25.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Angebote (ID, titel, nummer, datumISO, adrID, projID, netto, mwst, brutto, "
                               "positionen, status) VALUES (1, 'Alt', 'A-1', 20240105, 0, 0, 105, 21, 126, 3, 0), "
                               "(2, 'Leer', 'A-2', 20240106, 0, 0, 0, 0, 0, 0, 0);"));
    // The rows have the old line figures, 35 net and 7 VAT each, and together they make the 21 in
    // the quote's row.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Angebote_data (angebotID, pos, bezeichnung, angebotstext, warenID, anzahl, "
                                   "epnetto, epmwst, epbrutto, gpnetto, gpmwst, gpbrutto, isTitle, inAuftrag) "
                                   "VALUES (1, '', 'Schraube', '', 0, 1, 35, 19, 42, 35, 7, 42, 0, 0);"));
    // Works the totals out again from the stored positions: 19 % of 105 is 19.95, which gives 20,
    // and 125 gross. The net was right and stays.
    ASSERT_TRUE(MendAngebotSummen());
    EXPECT_EQ(Number("SELECT mwst FROM Angebote WHERE ID=1;"), 20);
    EXPECT_EQ(Number("SELECT brutto FROM Angebote WHERE ID=1;"), 125);
    EXPECT_EQ(Number("SELECT netto FROM Angebote WHERE ID=1;"), 105);
    LoadAngebotList();
    FillAngebotList(GAD_ANGEBOT_LIST);
    // Quote 2 stands first and has no positions; its totals stay at zero.
    EXPECT_EQ(Column(7), (std::vector<std::string>{"0,00 €", "0,20 €"}));
    EXPECT_EQ(Column(8), (std::vector<std::string>{"0,00 €", "1,25 €"}));
    // Once done, later starts leave the rows alone.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Angebote SET mwst=21, brutto=126 WHERE ID=1;"));
    // The old figures were put back by hand just before. That they survive shows that the second
    // call noticed the work was done; otherwise the VAT would be 20 again.
    ASSERT_TRUE(MendAngebotSummen());
    EXPECT_EQ(Number("SELECT mwst FROM Angebote WHERE ID=1;"), 21);
}

// The quote's date that is no date is refused by name; nothing is stored until it is mended.
TEST_F(Angebote, ARefusedDateStoresNothing) {
    ScriptedResponder responder;
    // 2027 isn't a leap year, so 29.02. has the right form but is no date. The message names the
    // field and repeats what was typed.
    responder.ExpectMessage("Ungültiges Datum", "Im Feld \"Angebotsdatum\" steht kein gültiges Datum: 29.02.2027",
                            gui::ID_OK);
    DriveModalSteps([] { EditAngebot(0); },
                    Join({NewPosition("Neues Angebot", "Tisch", "1", "10,00"),
                          {InQuote("Neues Angebot",
                                   [] {
                                       gui::SetGadgetText(GAD_ANG_TITEL, "Umbau");
                                       TypeIntoDate(GAD_ANG_DATUM, "29.02.2027");
                                       ClickGadget(WIN_ANGEBOT, GAD_ANG_SPEICHERN);
                                   }),
                           [&] {
                               // Waits until the message has been answered. Before that the
                               // refusal isn't over, and the checks below would look at the window
                               // too early.
                               if (responder.Pending() != 0) return false;
                               // Reads the input line of the Qt widget itself, to see that the
                               // field still shows what was typed and not a date put in its place.
                               EXPECT_EQ(WidgetOf(GAD_ANG_DATUM)->findChild<QLineEdit*>()->text().toStdString(),
                                         "29.02.2027");
                               EXPECT_EQ(Number("SELECT COUNT(*) FROM Angebote;"), 0);
                               TypeIntoDate(GAD_ANG_DATUM, "28.02.2027");
                               ClickGadget(WIN_ANGEBOT, GAD_ANG_SPEICHERN);
                               return true;
                           }}}),
                    CloseAll);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Angebote;"), 1);
    EXPECT_EQ(Number("SELECT datumISO FROM Angebote;"), 20270228);
}

TEST_F(Angebote, QuantitiesKeepThreeDecimalsFromTheDialogToTheReopenedWindow) {
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte geben Sie eine gültige Anzahl mit höchstens drei Nachkommastellen ein!",
                            gui::ID_OK);
    DriveModalSteps([] { EditAngebot(0); },
                    Join({{InQuote("Neues Angebot",
                                   [] {
                                       gui::SetGadgetState(GAD_ANG_POS_LIST, -1);
                                       ClickGadget(WIN_ANGEBOT, GAD_ANG_POS_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                                   }),
                           InPosition([] {
                               gui::SetGadgetText(GAD_AP_BEZEICHNUNG, "Kabel");
                               // Four decimals are one too many and are refused instead of
                               // rounded. Name and price stay in the open dialog, so the next step
                               // types only the quantity again.
                               gui::SetGadgetText(GAD_AP_ANZAHL, "0,3333");
                               gui::SetGadgetText(GAD_AP_EP_NETTO, "90,00");
                               ClickGadget(WIN_ANGEBOT_POS, GAD_AP_UEBERNEHMEN);
                           }),
                           InPosition([] {
                               gui::SetGadgetText(GAD_AP_ANZAHL, "0,333");
                               ClickGadget(WIN_ANGEBOT_POS, GAD_AP_UEBERNEHMEN);
                           }),
                           // 0,333 x 90,00 = 29,97; 19 % of it 5,6943: 5,69.
                           InQuote("Neues Angebot",
                                   [] {
                                       EXPECT_EQ(gui::GetGadgetText(GAD_ANG_NETTO), "29,97 €");
                                       EXPECT_EQ(gui::GetGadgetText(GAD_ANG_BRUTTO), "35,66 €");
                                       gui::SetGadgetText(GAD_ANG_TITEL, "Kabel");
                                       ClickGadget(WIN_ANGEBOT, GAD_ANG_SPEICHERN);
                                   })}}),
                    CloseAll);
    EXPECT_EQ(Number("SELECT gpnetto FROM Angebote_data;"), 2997);
    EXPECT_EQ(Number("SELECT netto FROM Angebote;"), 2997);
    EXPECT_EQ(Number("SELECT brutto FROM Angebote;"), 3566);
    const int64_t id = Number("SELECT ID FROM Angebote;");
    DriveModalSteps([id] { EditAngebot(id); },
                    {InQuote("Angebot bearbeiten",
                             [] {
                                 // Cut to two decimals on the way, the quantity would be 0,33 and
                                 // the net 29,70, so this figure shows that the third one was
                                 // stored and read back.
                                 EXPECT_EQ(gui::GetGadgetText(GAD_ANG_NETTO), "29,97 €");
                                 ClickGadget(WIN_ANGEBOT, GAD_ANG_ABBRECHEN);
                             })},
                    CloseAll);
    // An invoice position keeps two decimals, so the third one is not dropped on the way.
    responder.ExpectMessage("Hinweis", "Die Anzahl der Position [Kabel] hat mehr als zwei Nachkommastellen.",
                            gui::ID_OK);
    EXPECT_EQ(CreateRechnungFromAngebot(id), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Rechnungen;"), 0);
}

TEST_F(Angebote, AChangeFromAnotherWorkplaceIsNeverOverwrittenNorOneOfItsOwnSaves) {
    AddQuote(1, "A-1", "Dach", 20270301, 2000);
    AddPosition(1, "Ziegel", 2, 1000, 19);
    // Describes the case for the shared checks: how to open and save the window, what the other
    // workplace writes, which field is changed here, and what the window and the database must
    // show afterwards. The query puts title, number and positions into one text, so a single
    // comparison covers the quote and its lines.
    EditWindowCase quote{dir_ + "/main.db",
                         WIN_ANGEBOT,
                         [] { EditAngebot(1); },
                         GAD_ANG_SPEICHERN,
                         "UPDATE Angebote SET nummer='A-1b' WHERE ID=1;",
                         GAD_ANG_TITEL,
                         "Dach neu",
                         [] { return gui::GetGadgetText(GAD_ANG_NUMMER); },
                         "A-1b",
                         "SELECT titel || '|' || nummer || '|' || (SELECT group_concat(bezeichnung) FROM Angebote_data) "
                         "FROM Angebote WHERE ID=1;",
                         "Dach|A-1b|Ziegel",
                         [] { return SaveAngebot(1, 0, "") == 1 ? 1 : 0; }};
    // The stored text still begins with "Dach": the title typed here wasn't saved over the other
    // workplace's new number.
    ExpectOtherChangeKept(quote);
    // Its positions are saved with it: a position changed elsewhere counts as well.
    quote.otherWrite = "UPDATE Angebote_data SET bezeichnung='Firstziegel' WHERE angebotID=1;";
    // The check now looks at the name in the first row of the position list, since the other
    // change is no longer in the quote's own row.
    quote.shown = [] { return gui::GetGadgetItemText(GAD_ANG_POS_LIST, 0, 2); };
    quote.otherShown = "Firstziegel";
    quote.storedAfterOther = "Dach|A-1b|Firstziegel";
    ExpectOtherChangeKept(quote);
    // A save before a letter keeps the window open; the saves after it compare with it.
    ExpectOwnSavesQuiet(quote, "Dach neu 2|A-1b|Firstziegel");
}

TEST_F(Angebote, SavingAQuoteThatIsGoneWritesNothingAndKeepsTheWindow) {
    // A dashboard pin can open a quote that was deleted meanwhile.
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler",
                            "Das Angebot konnte nicht gespeichert werden!\r\rDer Datensatz ist nicht mehr vorhanden.",
                            gui::ID_OK);
    // There is no quote 7, yet the window opens with the title for editing. Only the save finds
    // that the record is missing.
    DriveModalSteps([] { EditAngebot(7); },
                    Join({NewPosition("Angebot bearbeiten", "Tisch", "1", "10,00"),
                          {InQuote("Angebot bearbeiten",
                                   [] {
                                       gui::SetGadgetText(GAD_ANG_TITEL, "Umbau");
                                       ClickGadget(WIN_ANGEBOT, GAD_ANG_SPEICHERN);
                                   }),
                           InQuote("Angebot bearbeiten", [] {
                               // The title and the position typed are still there after the failed
                               // save.
                               EXPECT_EQ(gui::GetGadgetText(GAD_ANG_TITEL), "Umbau");
                               EXPECT_EQ(gui::CountGadgetItems(GAD_ANG_POS_LIST), 1);
                               ClickGadget(WIN_ANGEBOT, GAD_ANG_ABBRECHEN);
                           })}}),
                    CloseAll);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Angebote;"), 0);
    // The position isn't stored either, as it would belong to a quote that doesn't exist.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Angebote_data;"), 0);
}

TEST_F(Angebote, AQuoteTurnsIntoAnInvoiceOnlyWithTheStockItTakesAndItsReversalGivesThatBack) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Waren VALUES (3, 'Tisch', 1000, 19, 3, '', 0);"));
    AddQuote(1, "A-1", "Umbau", 20270301, 5000);
    AddPosition(1, "Tisch", 5, 1000, 19, 0, 3);
    AddQuote(2, "A-2", "Umbau", 20270301, 3000);
    AddPosition(2, "Tisch", 3, 1000, 19, 0, 3);
    ScriptedResponder responder;
    // The first quote wants 5 of the 3 tables in stock. The message names what is left, and
    // neither the invoice nor the stock is touched.
    responder.ExpectMessage("Hinweis",
                            "Für die Ware [Tisch] sind nicht mehr genügend Einheiten vorhanden!\r\r"
                            "Aktuell noch verfügbar: 3",
                            gui::ID_OK);
    EXPECT_EQ(CreateRechnungFromAngebot(1), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Rechnungen;"), 0);
    EXPECT_EQ(Number("SELECT menge FROM Waren WHERE ID=3;"), 3);
    // Exactly the 3 in stock may be taken, which brings it down to 0.
    const int64_t id = CreateRechnungFromAngebot(2);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Number("SELECT menge FROM Waren WHERE ID=3;"), 0);
    // The status is changed directly in the database, so the invoice list has to be loaded again
    // before the deletion can see it there.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Rechnungen SET status=? WHERE ID=?;", {RECHNUNG_BEZAHLT, id}));
    LoadRechnungList();
    // Two questions follow each other: whether to delete the invoice, then whether its goods go
    // back. The second "yes" raises the stock from 0 to 3 again.
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES).ExpectMessage("Waren gefunden", "", gui::ID_YES);
    EXPECT_EQ(DeleteRechnung(id), 1);
    EXPECT_EQ(Number("SELECT menge FROM Waren WHERE ID=3;"), 3);
}

TEST_F(Angebote, TheChooserGivesTheChosenQuoteOrThePreselectedOne) {
    AddQuote(1, "A-1", "Umbau", 20270301);
    AddQuote(2, "A-2", "Anbau", 20270301);
    LoadAngebotList();
    int64_t chosen = 0;
    DriveModalSteps([&] { chosen = ChooseAngebot(1); },
                    {InWindow(WIN_CHOOSER, "Angebot auswählen", 1,
                              [] {
                                  // The list shows the highest ID first, so the preselected quote
                                  // 1 is in row 1. Choosing row 0 gives quote 2.
                                  EXPECT_EQ(gui::GetGadgetState(GAD_ANGEBOT_CHOOSER_LIST), 1);
                                  gui::SetGadgetState(GAD_ANGEBOT_CHOOSER_LIST, 0);
                                  ClickGadget(WIN_CHOOSER, GAD_ANGEBOT_CHOOSER_OK);
                              })},
                    [] { CloseBox(WIN_CHOOSER); });
    EXPECT_EQ(chosen, 2);
    DriveModalSteps([&] { chosen = ChooseAngebot(1); },
                    {InWindow(WIN_CHOOSER, "Angebot auswählen", 1, [] { CloseBox(WIN_CHOOSER); })},
                    [] { CloseBox(WIN_CHOOSER); });
    // Closing the window without OK gives the preselected quote. The variable still held 2 from
    // the first round, so the 1 really comes from this call.
    EXPECT_EQ(chosen, 1);
}

}  // namespace
