// Goods: the list with its sorts, groups and search, the dialog with its checked input, the guarded
// delete, the chooser and the stored stock.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/windows.h"
#include "tests/users/blocked_datenfeld.h"
#include "gui_input.h"
#include "invoicing/waren.h"
#include "invoicing_fixture.h"
#include "modal_steps.h"
#include "tests/core/second_workplace.h"
#include "scripted_responder.h"
#include "platform/gui/gui.h"
#include "users/datenfelder.h"
#include "users/rights.h"

namespace {

// Drives the goods functions against a test database and a list gadget, with dialogs and message
// boxes answered by scripted steps. A test usually writes rows with AddWare, has LoadWareList read
// them into the global gWareList, and then checks the gadget, the dialog fields or the stored
// rows. The database and gWareList are separate states, so a row added by SQL shows in the list
// only after a load. Further globals, such as the user's rights and the data field lists, are
// changed by single tests, which put them back or clear them at their end.
class Waren : public InvoicingDatabase {
protected:
    void SetUp() override {
        InvoicingDatabase::SetUp();
        // A fatal failure in the base SetUp only ends that function, so without this check the
        // gadgets would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        gWareList.clear();
        gui::UseGadgetList(WIN_TEST);
        // The list gadget brings column 0, untitled and narrow. The loop below therefore starts at
        // 1, which makes 2 the quantity, 4 the rate and 5 the gross in the tests.
        gui::ListIconGadget(GAD_WARE_LIST, 5, 540, 1180, 50, "", 26, gui::LI_FULL_ROW_SELECT);
        int column = 1;
        for (const char* title : {"Bezeichnung", "Menge", "Netto", "MwSt", "Brutto", "Beschreibung"})
            gui::AddGadgetColumn(GAD_WARE_LIST, column++, title, 100);
    }
    void TearDown() override {
        gWareList.clear();
        InvoicingDatabase::TearDown();
    }
    // Writes to the database only, with net in cents, rate in percent and -1 as the quantity of
    // goods without stock. The assertion ends just this helper, so a test goes on after a failed
    // insert.
    void AddWare(int64_t id, const std::string& name, int64_t net, int64_t rate, int64_t menge,
                 const std::string& text = "") {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Waren VALUES (?, ?, ?, ?, ?, ?, 0);", {id, name, net, rate, menge, text}));
    }
    int64_t CountWaren() {
        // EXPECT is used because the ASSERT macros cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(DB_Query(gDB, "SELECT COUNT(*) FROM Waren;"));
        EXPECT_TRUE(DB_NextRow(gDB));
        const int64_t n = DB_GetInt(gDB, 0);
        DB_Finish(gDB);
        return n;
    }
    std::string Cell(int row, int column) { return gui::GetGadgetItemText(GAD_WARE_LIST, row, column); }
    // Reads the cells from the gadget and not from gWareList, so it gives the order and the
    // heading rows that the user sees.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> cells;
        for (int row = 0; row < gui::CountGadgetItems(GAD_WARE_LIST); ++row) cells.push_back(Cell(row, column));
        return cells;
    }
    // Sets the text and posts the change event itself. The event is only queued here, so what the
    // dialog makes of it is checked in a later step.
    static void Type(int gadget, const std::string& text) {
        gui::SetGadgetText(gadget, text);
        gui::PostEvent(gui::EVENT_GADGET, WIN_WARE, gadget, gui::ET_CHANGE);
    }
};

TEST_F(Waren, ListsGoodsWithTheirGrossAndSortsTheGrossByAmount) {
    AddWare(1, "Schraube", 1250, 19, 25, "klein");
    AddWare(2, "Beratung", 10000, 19, -1, "Stunde");
    AddWare(3, "Mutter", 2000, 0, 3);
    AddWare(4, "apfel", 5, 19, 12);
    LoadWareList();
    FillWareList(GAD_WARE_LIST);
    // Capitals sort before small letters, which puts "apfel" last; the order of the IDs would
    // start with "Schraube".
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Beratung", "Mutter", "Schraube", "apfel"}));   // as stored
    // 1250 cents at 19 % give 237.5 cents of VAT, rounded to 238, so the gross is 1488 cents.
    EXPECT_EQ(Cell(2, 5), "14,88 €");
    EXPECT_EQ(Cell(2, 4), "19 %");
    EXPECT_EQ(Cell(0, 2), "-1");
    EXPECT_EQ(Cell(3, 5), "0,06 €");   // 0,95 ct of VAT round to 1
    SortWareList(GAD_WARE_LIST, 5, 0);
    // Sorted as text, "119,00 €" would stand before "14,88 €"; this order comes only from
    // comparing the amounts.
    EXPECT_EQ(Column(5), (std::vector<std::string>{"0,06 €", "14,88 €", "20,00 €", "119,00 €"}));
    SortWareList(GAD_WARE_LIST, 0, 1);   // the untitled column changes nothing
    EXPECT_EQ(gWareSortColumn, 5);

    gMarkListWCapital = 1;
    SortWareList(GAD_WARE_LIST, 2, 0);
    // With the marking on, a heading with the first character stands above each group. The rows
    // still follow the number (-1, 3, 12, 25), so heading "3" comes before heading "1".
    EXPECT_EQ(Column(2), (std::vector<std::string>{"-", "-1", "3", "3", "1", "12", "2", "25"}));
    // A heading row carries 0 as its item data, which tells it from a row of goods.
    EXPECT_EQ(gui::GetGadgetItemData(GAD_WARE_LIST, 0), 0);
}

TEST_F(Waren, SearchesTextsAmountsAndNumbers) {
    AddWare(1, "Schraube", 1000, 19, 25);
    AddWare(2, "Beratung", 1000, 7, -1, "Stunde");
    AddWare(3, "Kabel 19m", 1000, 7, 4);
    LoadWareList();
    EXPECT_EQ(FilterWareList("19"), 0);
    // "Kabel 19m" has the 19 in its name and "Schraube" as its rate, while "Beratung" with 7 %, -1
    // and 10,70 € has it nowhere.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Kabel 19m", "Schraube"}));
    FilterWareList("-1");
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Beratung"}));
    // The search ignores case and covers the description, where "Stunde" is stored with a capital.
    FilterWareList("stunde");
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Beratung"}));
    // An empty search lifts the filter and returns 1, where the search for "19" returned 0.
    EXPECT_EQ(FilterWareList(""), 1);
    EXPECT_EQ(Column(1).size(), 3u);
}

TEST_F(Waren, TheDialogShowsTheGrossAndSavesCheckedNumbers) {
    // ID 0 opens the dialog for new goods, which start without stock (-1), at 19 % and with an
    // empty gross.
    DriveModalSteps([] { EditWare(0); },
                    {InWindow(WIN_WARE, "Neue Ware anlegen", 1,
                              [] {
                                  EXPECT_EQ(gui::GetGadgetText(GAD_WARE_MENGE), "-1");
                                  EXPECT_EQ(gui::GetGadgetText(GAD_WARE_MWST), "19");
                                  EXPECT_EQ(gui::GetGadgetText(GAD_WARE_BRUTTO), "");
                                  gui::SetGadgetText(GAD_WARE_BEZEICHNUNG, "O'Neil-Kabel");
                                  // The net goes through Type because the gross is worked out on
                                  // the change event; a plain SetGadgetText is enough for the
                                  // name.
                                  Type(GAD_WARE_NETTO, "12,50");
                              }),
                     [] {
                         EXPECT_EQ(gui::GetGadgetText(GAD_WARE_BRUTTO), "14,88 €");
                         // Spaces around the number are accepted: " 5 " is stored as 5.
                         gui::SetGadgetText(GAD_WARE_MENGE, " 5 ");
                         ClickGadget(WIN_WARE, GAD_WARE_SAVE);
                         return true;
                     }},
                    [] { CloseBox(WIN_WARE); });
    // No load is called here, so the save itself must have brought gWareList up to date.
    ASSERT_EQ(gWareList.size(), 1u);
    const WareData& w = gWareList[0];
    EXPECT_EQ(w.bezeichnung, "O'Neil-Kabel");
    EXPECT_EQ(w.netto_cent, 1250);
    EXPECT_EQ(w.mwst, 19);
    EXPECT_EQ(w.menge, 5);
    EXPECT_EQ(GetWareMenge(w.ID), 5.0);
}

TEST_F(Waren, WrongInputIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* net;
        const char* menge;
        const char* rate;
        const char* message;
    };
    // Each case spoils one field and leaves the others valid, so the message can come only from
    // that field. An empty quantity is refused and not taken as 0 or -1.
    const Case cases[] = {
        {"10", "1,5", "19", "Bitte geben Sie als Menge eine ganze Zahl ein (-1 = ohne Bestand)!"},
        {"10", "3", "150", "Bitte geben Sie einen MwSt-Satz von 0 bis 100 ein!"},
        {"zwölf", "3", "19", "Bitte geben Sie einen gültigen Betrag ein!"},
        {"10", "", "19", "Bitte geben Sie als Menge eine ganze Zahl ein (-1 = ohne Bestand)!"},
    };
    // SaveWare reads its values from the gadgets of WIN_WARE, so a bare window with the input
    // gadgets replaces the modal dialog.
    gui::OpenWindow(WIN_WARE, 0, 0, 370, 375, "Ware", gui::WF_INVISIBLE);
    for (int gadget : {GAD_WARE_BEZEICHNUNG, GAD_WARE_MENGE, GAD_WARE_NETTO, GAD_WARE_MWST})
        gui::StringGadget(gadget, 0, 0, 10, 10, "");
    gui::EditorGadget(GAD_WARE_BESCHREIBUNG, 0, 0, 10, 10);
    for (const Case& c : cases) {
        gui::SetGadgetText(GAD_WARE_BEZEICHNUNG, "Kabel");
        gui::SetGadgetText(GAD_WARE_NETTO, c.net);
        gui::SetGadgetText(GAD_WARE_MENGE, c.menge);
        gui::SetGadgetText(GAD_WARE_MWST, c.rate);
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlerhafte Eingabe", c.message, gui::ID_OK, gui::MB_OK | gui::MB_ICONWARNING);
        EXPECT_EQ(SaveWare(0), 0) << c.message;
    }
    // A name of spaces counts as missing. The quantity is still empty from the last case, so the
    // expected message also shows that the name is reported ahead of it.
    gui::SetGadgetText(GAD_WARE_BEZEICHNUNG, "   ");
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlerhafte Eingabe", "Bitte geben Sie eine gültige Bezeichnung ein!", gui::ID_OK);
        EXPECT_EQ(SaveWare(0), 0);
    }
    gui::CloseWindow(WIN_WARE);
    EXPECT_EQ(CountWaren(), 0);
}

// The stock booked by an invoice at another workplace is no typed value to overwrite.
TEST_F(Waren, AChangeFromAnotherWorkplaceIsNeverOverwrittenNorOneOfItsOwnSaves) {
    AddWare(1, "Kabel", 1000, 19, 10);
    LoadWareList();
    // The other workplace sets the stock to 3 while a new name is typed here. "Kabel|3|''" means
    // that the foreign stock stays and the typed name is not stored.
    const EditWindowCase ware{dir_ + "/main.db",
                              WIN_WARE,
                              [] { EditWare(1); },
                              GAD_WARE_SAVE,
                              "UPDATE Waren SET menge=3 WHERE ID=1;",
                              GAD_WARE_BEZEICHNUNG,
                              "Kabel 3x1,5",
                              [] { return gui::GetGadgetText(GAD_WARE_MENGE); },
                              "3",
                              "SELECT bezeichnung || '|' || menge || '|' || quote(beschreibung) FROM Waren WHERE ID=1;",
                              "Kabel|3|''",
                              [] { return SaveWare(1); }};
    ExpectOtherChangeKept(ware);
    // A NULL description looks the same as an empty one in the dialog, so it must not pass for a
    // change made elsewhere. quote() in the case's query tells the two apart, and after the own
    // saves the column holds ''.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Waren SET beschreibung=NULL WHERE ID=1;"));
    LoadWareList();
    ExpectOwnSavesQuiet(ware, "Kabel 3x1,5 2|3|''");
}

TEST_F(Waren, SavingGoodsThatAreGoneWritesNothingAndKeepsTheDialog) {
    AddWare(1, "Kabel", 1000, 19, 3);
    LoadWareList();
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler",
                            "Der Eintrag konnte nicht gespeichert werden!\rDer Datensatz ist nicht mehr vorhanden.",
                            gui::ID_OK);
    SaveWithTheRowGone([] { EditWare(1); }, WIN_WARE, "Ware: Kabel", "DELETE FROM Waren;", GAD_WARE_SAVE);
    // The save must not bring the deleted row back as a new one.
    EXPECT_EQ(CountWaren(), 0);
}

TEST_F(Waren, GoodsNamedByInvoicePositionsOrAnUnreadableCountAreKept) {
    AddWare(1, "Schraube", 100, 19, 3);
    AddWare(2, "Mutter", 100, 19, 3);
    // Two positions on different invoices name goods 1 and none names goods 2, so the refusal
    // counts 2 and only goods 2 gets as far as the confirmation.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Rechnung_Pos (reID, warenID, bezeichnung, menge, netto_cent, mwst) "
                               "VALUES (1, 1, 'a', 1, 100, 19), (2, 1, 'b', 1, 100, 19);"));
    LoadWareList();
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Löschen nicht möglich", "da diese in [2] Rechnungsposition(en) gelistet ist.", gui::ID_OK);
        EXPECT_EQ(DeleteWare(1), 0);
        responder.ExpectMessage("Löschen bestätigen", "Soll die gewählte Ware gelöscht werden?", gui::ID_NO);
        EXPECT_EQ(DeleteWare(2), 0);
    }
    EXPECT_EQ(CountWaren(), 2);
    // Without the table the positions cannot be counted. A failed count must not pass for zero, or
    // goods still in use could be deleted.
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Rechnung_Pos RENAME TO Pos_alt;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "", gui::ID_OK);
        EXPECT_EQ(DeleteWare(2), 0);
    }
    EXPECT_EQ(CountWaren(), 2);
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Pos_alt RENAME TO Rechnung_Pos;"));
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES);
    EXPECT_EQ(DeleteWare(2), 1);
    EXPECT_EQ(CountWaren(), 1);
    // Found through the list in memory, so deleting has to update that list as well as the table.
    EXPECT_EQ(FindWare(2), nullptr);
}

TEST_F(Waren, ReadOnlyUsersSeeTheGoodsWithoutSavingAndOthersSeeNothing) {
    AddWare(1, "Schraube", 1250, 19, 3);
    LoadWareList();
    // The user and the rights are globals that outlive the test, so they are saved here and put
    // back at the end.
    const int64_t savedUser = gNutzerID;
    const std::string savedRights = gNutzerRechte;
    gNutzerID = 5;
    // The sixth place of the rights string decides about goods: "r" allows looking, and "-"
    // refuses the dialog altogether.
    gNutzerRechte = "-----r";
    DriveModalSteps([] { EditWare(1); },
                    {InWindow(WIN_WARE, "Ware: Schraube", 1,
                              [] {
                                  EXPECT_TRUE(gui::IsGadgetDisabled(GAD_WARE_SAVE));
                                  EXPECT_EQ(gui::GetGadgetText(GAD_WARE_NETTO), "12,50");
                                  EXPECT_EQ(gui::GetGadgetText(GAD_WARE_BRUTTO), "14,88 €");
                                  ClickGadget(WIN_WARE, GAD_WARE_CANCEL);
                              })},
                    [] { CloseBox(WIN_WARE); });
    gNutzerRechte = "------";
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK);
        EXPECT_EQ(EditWare(1), 0);
        EXPECT_FALSE(gui::IsWindow(WIN_WARE));
    }
    gNutzerID = savedUser;
    gNutzerRechte = savedRights;
}

TEST_F(Waren, StockIsStoredRoundedHalfToEven) {
    AddWare(1, "Schraube", 100, 19, 3);
    // 2.5 and 3.5 both lie halfway and go to the even neighbour, 2 and 4; rounding halves up would
    // store 3 for the first.
    const std::pair<double, double> cases[] = {{2.5, 2}, {3.5, 4}, {-1, -1}, {7.4, 7}};
    for (auto [given, stored] : cases) {
        EXPECT_EQ(SetWareMenge(1, given), 1);
        EXPECT_EQ(GetWareMenge(1), stored) << given;
    }
    EXPECT_EQ(SetWareMenge(0, 5), 0);
    // Unknown IDs give -1, the same value as goods without stock, so a caller cannot tell the two
    // apart by the result.
    EXPECT_EQ(GetWareMenge(0), -1);
    EXPECT_EQ(GetWareMenge(99), -1);
}

TEST_F(Waren, TheChooserPreselectsAndGivesTheChosenGoods) {
    AddWare(1, "Schraube", 100, 19, 3);
    AddWare(2, "Mutter", 100, 19, 3);
    LoadWareList();
    int64_t chosen = 0;
    DriveModalSteps([&] { chosen = ChooseWare(1); },
                    {InWindow(WIN_CHOOSER, "Ware auswählen", 1,
                              [] {
                                  // The list is sorted by name: "Mutter" (ID 2) is row 0 and
                                  // "Schraube" (ID 1) row 1, so the passed ID 1 selects row 1.
                                  EXPECT_EQ(gui::GetGadgetState(GAD_WARE_CHOOSER_LIST), 1);
                                  gui::SetGadgetState(GAD_WARE_CHOOSER_LIST, 0);
                                  ClickGadget(WIN_CHOOSER, GAD_WARE_CHOOSER_OK);
                              })},
                    [] { CloseBox(WIN_CHOOSER); });
    EXPECT_EQ(chosen, 2);
    DriveModalSteps([&] { chosen = ChooseWare(1); },
                    {InWindow(WIN_CHOOSER, "Ware auswählen", 1,
                              [] {
                                  gui::SetGadgetState(GAD_WARE_CHOOSER_LIST, 0);
                                  CloseBox(WIN_CHOOSER);
                              })},
                    [] { CloseBox(WIN_CHOOSER); });
    // Closing the window returns the ID passed in, although row 0 with ID 2 was selected by then.
    EXPECT_EQ(chosen, 1);
}

// A data field that cannot be written takes the new goods with it; the dialog stays open as typed.
TEST_F(Waren, AFailingDataFieldKeepsTheDialogOpenAndStoresNothing) {
    AddBlockedDatenfeld("Lager", DFREF_WAREN, DFTYP_TEXT);
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", kDatenfeldGesperrt, gui::ID_OK, gui::MB_ICONERROR);
    DriveModalSteps([] { EditWare(0); },
                    {InWindow(WIN_WARE, "Neue Ware anlegen", 1,
                              [] {
                                  ASSERT_EQ(gDatenfeldPanelList.size(), 1u);
                                  // The editor's gadget number is known only once the dialog has
                                  // built its panel, so it is read from the panel list.
                                  gui::SetGadgetText(gDatenfeldPanelList[0].fields.at(0).editor, "Halle 2");
                                  gui::SetGadgetText(GAD_WARE_BEZEICHNUNG, "Kabel");
                                  gui::SetGadgetText(GAD_WARE_NETTO, "10");
                                  ClickGadget(WIN_WARE, GAD_WARE_SAVE);
                              }),
                     [&] {
                         // Returning false leaves the step undone while the error message is still
                         // unanswered, so the checks below see the state after the failed save.
                         if (responder.Pending() != 0) return false;
                         EXPECT_TRUE(gui::IsWindow(WIN_WARE));
                         EXPECT_EQ(gui::GetGadgetText(gDatenfeldPanelList.at(0).fields.at(0).editor), "Halle 2");
                         // The goods row must not stay behind without its data field, or the
                         // second save would add the goods twice.
                         EXPECT_EQ(CountWaren(), 0);
                         EXPECT_TRUE(UnblockDatenfelder());
                         ClickGadget(WIN_WARE, GAD_WARE_SAVE);
                         return true;
                     }},
                    [] { CloseBox(WIN_WARE); });
    ASSERT_EQ(gWareList.size(), 1u);
    EXPECT_EQ(GetDatenfeldValue(DFREF_WAREN, "Lager", gWareList[0].ID), "Halle 2");
    gDatenfeldDefList.clear();
    gDatenfeldWertList.clear();
    gDatenfeldPanelList.clear();
}

}  // namespace

// The tabs show the description or the own fields, each on its page: neither lies over the other, and
// building the pages opens and closes each list it uses.
TEST_F(Waren, TheTabsShowTheDescriptionOrTheOwnFields) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                               "VALUES ('Lager', ?, ?, 0, '');",
                          {static_cast<int64_t>(DFREF_WAREN), static_cast<int64_t>(DFTYP_TEXT)}));
    LoadDatenfelder(0);
    const int misuseBefore = gui::MisuseCount();
    // isVisibleTo asks whether the widget would show if its window did, so the result depends on
    // the chosen tab and not on the window being on screen.
    auto shown = [](int gadget) { return WidgetOf(gadget)->isVisibleTo(WidgetOf(gadget)->window()); };
    // Looked up on each call, because the panel list is filled only when the dialog opens.
    auto fieldEditor = [] { return gDatenfeldPanelList.at(0).fields.at(0).editor; };
    DriveModalSteps([] { EditWare(0); },
                    {InWindow(WIN_WARE, "Neue Ware anlegen", 1,
                              [&] {
                                  EXPECT_TRUE(shown(GAD_WARE_BESCHREIBUNG));
                                  EXPECT_FALSE(shown(fieldEditor()));
                                  ClickGadget(WIN_WARE, GAD_WARE_TAB_FELDER);
                              }),
                     InWindow(WIN_WARE, "Neue Ware anlegen", 1,
                              [&] {
                                  EXPECT_FALSE(shown(GAD_WARE_BESCHREIBUNG));
                                  EXPECT_TRUE(shown(fieldEditor()));
                                  ClickGadget(WIN_WARE, GAD_WARE_CANCEL);
                              })},
                    [] { CloseBox(WIN_WARE); });
    // Compared with the count taken before the dialog, so misuse from earlier tests does not fail
    // this one.
    EXPECT_EQ(gui::MisuseCount(), misuseBefore) << gui::LastMisuse();
}
