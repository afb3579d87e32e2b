// The invoice window and the position dialog, driven headless: proposals, presets, locks, the
// position dialog's price and stock step, and saves that keep everything or nothing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "file_bytes.h"
#include "gui_input.h"
#include "invoicing/rechnung_window.h"
#include "platform/gui/gui_changes.h"
#include "platform/process/process.h"
#include "rechnung_fixture.h"
#include "scripted_responder.h"
#include "tests/core/second_workplace.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

namespace {

// Runs the invoice window and its position dialog without a user and then checks in the database
// what a save, a refusal, a cancel or a delete has left behind. The fixture starts with the one
// invoice RE-5 (ID 5), two goods items with 10 units each and a number counter at 7. EditRechnung
// blocks in its modal loop while the steps act on the windows in turn; message boxes are answered
// by a ScriptedResponder told beforehand what to expect. Goods are cached in gWareList, so a stock
// changed by SQL reaches the dialogs after LoadWareList.
class RechnungWindow : public RechnungDatabase {};

}  // namespace

TEST_F(RechnungWindow, AChangeFromAnotherWorkplaceIsNeverOverwrittenNorOneOfItsOwnSaves) {
    // The foreign statement touches the position table and not the invoice row, so a guard on the
    // invoice alone would miss it. The query at the end reads number, cost centre and position
    // names together, which shows whether either table was overwritten.
    AddPos(5, 1, 1);
    // Its positions are saved with it: a position changed elsewhere counts as well.
    const EditWindowCase invoice{dir_ + "/main.db",
                                 WIN_RECHNUNG,
                                 [] { EditRechnung(5, 0, 0); },
                                 GAD_RECHNUNG_SAVE,
                                 "UPDATE Rechnung_Pos SET bezeichnung='G groß' WHERE reID=5;",
                                 GAD_RECHNUNG_NR,
                                 "RE-5a",
                                 [] { return gui::GetGadgetItemText(GAD_RECHNUNG_POS_LIST, 0, 1); },
                                 "G groß",
                                 "SELECT renr || '|' || quote(kst) || '|' || "
                                 "(SELECT group_concat(bezeichnung) FROM Rechnung_Pos) FROM Rechnungen WHERE ID=5;",
                                 "RE-5|''|G groß",
                                 [] {
                                     // Saves the record just as it was loaded, without the window,
                                     // as a change made by this program itself.
                                     RechnungData record = *LoadRechnung(5);
                                     return SaveRechnung(5, record);
                                 }};
    ExpectOtherChangeKept(invoice);
    // quote() tells NULL from an empty text, and a bare NULL would turn the whole joined result
    // into NULL. The expected '' below means that the program's own save has replaced the NULL
    // with an empty text.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Rechnungen SET kst=NULL WHERE ID=5;"));
    ExpectOwnSavesQuiet(invoice, "RE-5a 2|''|G groß");
    EXPECT_EQ(Stock(1), "10") << "the stock follows the one position";
}

// The row guard compares every stored column of the invoice and its positions: a column left out of
// RechnungSavedRows would let a change made at another workplace be overwritten unnoticed.
TEST_F(RechnungWindow, TheRowGuardWatchesEveryStoredColumnOfTheInvoiceAndItsPositions) {
    const std::vector<GuardedRows>& guarded = RechnungSavedRows();
    // One entry guards the invoice row and the other its positions.
    ASSERT_EQ(guarded.size(), 2u);
    for (const GuardedRows& rows : guarded) {
        std::vector<std::string> stored;
        // Ordering by cid gives the columns as the table declares them, so the guard's list has to
        // match in order as well as in content.
        ASSERT_TRUE(DB_Query(gDB, "SELECT name FROM pragma_table_info(?) ORDER BY cid;", {std::string(rows.table)}));
        while (DB_NextRow(gDB))
            if (const std::string name = DB_GetText(gDB, 0); name != "ID" && name != rows.key) stored.push_back(name);
        DB_Finish(gDB);
        // A column added to either table makes this fail until the guard names it too. ID and the
        // key column are skipped above because they identify the rows.
        EXPECT_EQ(std::vector<std::string>(rows.columns.begin(), rows.columns.end()), stored) << rows.table;
    }
}

TEST_F(RechnungWindow, NewInvoiceIsSavedWithItsPositionsStockCounterCostCentreAndDataField) {
    // The definition has to exist before LoadDatenfelder, which the window's data field panel
    // depends on. The new ID is read right after the insert, before another insert can replace it.
    const int64_t feld = [] {
        EXPECT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                                   "VALUES ('Farbe', ?, ?, 0, '');",
                              {int64_t{DFREF_RECHNUNGEN}, int64_t{DFTYP_TEXT}}));
        return DB_LastInsertID(gDB);
    }();
    LoadDatenfelder(0);
    // Starts at -1, so a result that was never set differs from both a cancel (0) and a save (1).
    int result = -1;
    DriveModalSteps(
        [&result] { result = EditRechnung(0, 0, 0); },
        Join({{InInvoice("Neue Rechnung",
                         [] {
                             // The number comes from the counter, which stands at 7; the
                             // background colour and the tooltip mark it as a proposal.
                             EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_NR), "R-007");
                             EXPECT_EQ(gui::GetGadgetColor(GAD_RECHNUNG_NR, gui::COLOR_BACK), gui::RGB(235, 203, 42));
                             EXPECT_EQ(WidgetOf(GAD_RECHNUNG_NR)->toolTip().toStdString(),
                                       "Die Rechnungsnummer wurde automatisch, auf Grund der Zählerdefinition, vergeben.");
                             EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_MWST), "19");
                             EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_STATUS), "offen");
                             EXPECT_EQ(clk::FormatDate("%dd.%mm.%yyyy", gui::GetGadgetState(GAD_RECHNUNG_DATUM)),
                                       "31.03.2027");
                             // There is no stored record yet that could be deleted.
                             EXPECT_TRUE(gui::IsGadgetHidden(GAD_RECHNUNG_DELETE));
                             EXPECT_FALSE(gui::IsGadgetDisabled(GAD_RECHNUNG_DATENFELDER));
                             // Without positions the net may be typed by hand; once there is one,
                             // the field becomes read-only, as checked further down.
                             EXPECT_FALSE(qobject_cast<QLineEdit*>(WidgetOf(GAD_RECHNUNG_NETTO))->isReadOnly());
                             // Fatal, since the steps index the first panel.
                             ASSERT_EQ(gDatenfeldPanelList.size(), 1u);
                             EXPECT_TRUE(gui::IsWindowHidden(gDatenfeldPanelList[0].window));
                             ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_DATENFELDER);
                         }),
               InInvoice("Neue Rechnung",
                         [] {
                             EXPECT_FALSE(gui::IsWindowHidden(gDatenfeldPanelList[0].window));
                             // Closing the panel keeps it and its editors alive, which is why the
                             // value can still be set below while it is hidden.
                             CloseBox(gDatenfeldPanelList[0].window);   // hides it again
                         }),
               InInvoice("Neue Rechnung",
                         [] { EXPECT_TRUE(gui::IsWindowHidden(gDatenfeldPanelList[0].window)); })},
              AddPositionSteps(0, "2,7"),
              {InInvoice("Neue Rechnung",
                         [] {
                             EXPECT_EQ(gui::GetGadgetItemText(GAD_RECHNUNG_POS_LIST, 0, 1), "G");
                             // 2.7 units at 10,00 make 27,00, and with 19 % tax 32,13.
                             EXPECT_EQ(gui::GetGadgetItemText(GAD_RECHNUNG_POS_LIST, 0, 3), "27,00 €");
                             EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_NETTO), "27,00");
                             EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_BRUTTO), "32,13 €");
                             // The stored net is the positions' sum: the field only shows it.
                             EXPECT_TRUE(qobject_cast<QLineEdit*>(WidgetOf(GAD_RECHNUNG_NETTO))->isReadOnly());
                             // This cost centre is not on file yet; the save also has to add it to
                             // KST_data.
                             gui::SetGadgetText(GAD_RECHNUNG_KST, "Vertrieb Süd");
                             ASSERT_EQ(gDatenfeldPanelList.size(), 1u);
                             gui::SetGadgetText(gDatenfeldPanelList[0].fields.at(0).editor, "rot");
                             ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                         })}}),
        CloseAll);
    EXPECT_EQ(result, 1);
    const std::string id = Value("SELECT ID FROM Rechnungen WHERE renr='R-007';");
    ASSERT_NE(id, "-");
    // The record holds the sum of its positions in cents, their number and the status 0 for open.
    EXPECT_EQ(Value("SELECT netto_cent || '|' || mwst || '|' || positionen || '|' || status || '|' || kst || '|' || "
                    "re_datum FROM Rechnungen WHERE ID=?;",
                    {TextToInt(id)}),
              "2700|19|1|0|Vertrieb Süd|20270331");
    EXPECT_EQ(Value("SELECT warenID || '|' || bezeichnung || '|' || menge || '|' || netto_cent FROM Rechnung_Pos "
                    "WHERE reID=?;",
                    {TextToInt(id)}),
              "1|G|2.7|2700");
    EXPECT_EQ(Value("SELECT dfValue FROM datenfelder_data WHERE dfID=? AND fID=?;", {feld, TextToInt(id)}), "rot");
    EXPECT_EQ(Value("SELECT bezeichnung FROM KST_data;"), "Vertrieb Süd");
    // Stock moves in whole units, so 2.7 takes 2 of the 10.
    EXPECT_EQ(Stock(1), "8");
    // The proposed number was used unchanged, so the counter moves on to 8.
    EXPECT_EQ(Value("SELECT valueInt FROM Counter_data WHERE ID=1;"), "8");
    // The list was reloaded.
    EXPECT_NE(FindRechnung(TextToInt(id)), nullptr);
}

TEST_F(RechnungWindow, StockFollowsQuantityAndGoodsChangesOfSavedPositions) {
    AddPos(5, 1, 2.7, 2700);
    // AddPos writes just the position row. The stock is lowered here by the 2 whole units that 2.7
    // would have taken, as if the invoice had been saved through the window.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Waren SET menge=8 WHERE ID=1;"));
    LoadWareList();
    // Opens invoice 5 and its first position, runs the given change, confirms the dialog in a step
    // of its own and saves. Keeping the change and the OK apart lets the dialog react to the input
    // in between.
    auto reopen = [this](std::function<void()> inDialog) {
        DriveModalSteps([] { EXPECT_EQ(EditRechnung(5, 0, 0), 1); },
                        {InInvoice("Rechnung: RE-5", [] { OpenPosition(0); }), InPosition(inDialog),
                         InPosition([] { ClickGadget(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_OK); }),
                         InInvoice("Rechnung: RE-5", [] { ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE); })},
                        CloseAll);
    };
    reopen([] {
        // Filling the dialog changes nothing: the stored amount stays.
        EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_WARE), "G");
        EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_MENGE), "2.70");
        EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_NETTO), "27,00");
        Type(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_MENGE, "5");
    });
    // The position held 2 whole units and now holds 5, so just the difference of 3 is taken from
    // the 8.
    EXPECT_EQ(Stock(1), "5");
    EXPECT_EQ(Value("SELECT netto_cent FROM Rechnungen WHERE ID=5;"), "5000");
    // Changes the goods item and keeps the quantity of 5: the first item gets its 5 back and the
    // second one gives 5.
    reopen([] { PickWare(1); });
    EXPECT_EQ(Stock(1), "10");
    EXPECT_EQ(Stock(2), "5");
    EXPECT_EQ(Value("SELECT warenID || '|' || menge FROM Rechnung_Pos WHERE reID=5;"), "2|5.0");
    // The reload replaces the list; appending to it would give four entries.
    EXPECT_EQ(gWareList.size(), 2u);
    EXPECT_EQ(FindWare(2)->menge, 5);   // the goods list was reloaded
}

TEST_F(RechnungWindow, PositionDialogPricesGoodsAndWarnsOfShortStock) {
    // A price of 12,50 and a stock of 3 let the quantity 2,5 pass and make 5 too many.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Waren SET netto_cent=1250, menge=3 WHERE ID=1;"));
    LoadWareList();
    ScriptedResponder responder;
    // The warning is expected once, for the quantity of 5; neither choosing the goods nor typing
    // 2,5 may raise it.
    responder.ExpectMessage("Hinweis", "Für diese Ware sind nicht mehr genügend Einheiten vorhanden!\r\rAktuell noch verfügbar: 3",
                            gui::ID_OK, gui::MB_OK | gui::MB_ICONINFORMATION);
    DriveModalSteps([] { EXPECT_EQ(EditRechnung(0, 0, 0), 0); },
                    {InInvoice("Neue Rechnung", [] { OpenPosition(-1); }),
                     InPosition([] {
                         EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_MENGE), "1");
                         EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_MWST), "19");
                         EXPECT_TRUE(gui::IsGadgetHidden(GAD_RECHNUNG_POS_DELETE));
                         PickWare(0);
                     }),
                     InPosition([] { Type(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_MENGE, "2,5"); }),
                     InPosition([] {
                         // 2,5 times 12,50 is 31,25; the gross of 37.1875 is rounded to 37,19.
                         EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_NETTO), "31,25");
                         EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_BRUTTO), "37,19 €");
                         Type(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_MENGE, "5");
                     }),
                     InPosition([] {
                         // After the warning the quantity is lowered to the 3 that are left, and
                         // the net follows: 3 times 12,50 is 37,50.
                         EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_MENGE), "3");
                         EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_NETTO), "37,50");
                         // Other text than a goods name is free text.
                         Type(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_WARE, "G extra");
                         Type(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_NETTO, "10,05");
                     }),
                     InPosition([] { ClickGadget(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_OK); }),
                     InInvoice("Neue Rechnung",
                               [] {
                                   ASSERT_EQ(gRechnungPosList.size(), 1u);
                                   // The changed name cuts the link to the goods item, and -1
                                   // marks a free-text position. Quantity and the typed net stay
                                   // as they were.
                                   EXPECT_EQ(gRechnungPosList[0].warenID, -1);
                                   EXPECT_EQ(gRechnungPosList[0].bezeichnung, "G extra");
                                   EXPECT_EQ(gRechnungPosList[0].menge, 3.0);
                                   EXPECT_EQ(gui::GetGadgetItemText(GAD_RECHNUNG_POS_LIST, 0, 5), "11,96 €");
                                   ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_CANCEL);
                               })},
                    CloseAll);
    // Cancel leaves the one invoice of the fixture and adds none.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnungen;"), "1");
}

// A new free-text position through the dialog with its line net and rate ("" keeps the rate the dialog
// starts with).
std::vector<Step> FreePositionSteps(const std::string& text, const std::string& netto, const std::string& rate) {
    return {[] {
                // Answers false unless the invoice window is the single modal one. That lets two
                // of these step lists be joined: the second starts once the dialog of the first
                // has closed, whatever the window's title.
                if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(WIN_RECHNUNG)) return false;
                OpenPosition(-1);
                return true;
            },
            InPosition([=] {
                // The texts are captured by value, since this step runs after the function has
                // returned and its parameters are gone.
                gui::SetGadgetText(GAD_RECHNUNG_POS_WARE, text);
                gui::SetGadgetText(GAD_RECHNUNG_POS_NETTO, netto);
                if (!rate.empty()) gui::SetGadgetText(GAD_RECHNUNG_POS_MWST, rate);
                ClickGadget(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_OK);
            })};
}

TEST_F(RechnungWindow, AnInvoiceHasOneRateAndItsPositionsStartWithIt) {
    ScriptedResponder responder;
    // The message names the position by its place in the list and by its text, so the second one,
    // with 7 %, is reported against the invoice's 19 %.
    responder.ExpectMessage("Hinweis",
                            "Die Position 2 [Buch] trägt einen MwSt-Satz von 7 %, die Rechnung einen von 19 %.",
                            gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
    int result = -1;
    DriveModalSteps(
        [&result] { result = EditRechnung(0, 0, 0); },
        Join({FreePositionSteps("Beratung", "100,00", ""), FreePositionSteps("Buch", "100,00", "7"),
              {InInvoice("Neue Rechnung",
                         [] {
                             // The line shows its own gross; the invoice's is its net at its one rate.
                             EXPECT_EQ(gui::GetGadgetItemText(GAD_RECHNUNG_POS_LIST, 1, 5), "107,00 €");
                             // The net sum of 200,00 is taxed at the invoice's 19 %, which makes
                             // 238,00. Adding up the line amounts would give 119,00 + 107,00 =
                             // 226,00.
                             EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_BRUTTO), "238,00 €");
                             ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                         }),
               InInvoice("Neue Rechnung",
                         [this] {
                             // The refused save has stored no invoice and has not used up the
                             // number.
                             EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnungen;"), "1");
                             EXPECT_EQ(Value("SELECT valueInt FROM Counter_data;"), "7");
                             // A new rate on the invoice does not reach into existing positions,
                             // so the first one still has its 19 and has to be changed in its
                             // dialog.
                             gui::SetGadgetText(GAD_RECHNUNG_MWST, "7");
                             OpenPosition(0);
                         }),
               InPosition([] {
                   EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_MWST), "19");   // its own
                   gui::SetGadgetText(GAD_RECHNUNG_POS_MWST, "7");
                   ClickGadget(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_OK);
               }),
               InInvoice("Neue Rechnung", [] { OpenPosition(-1); }),
               InPosition([] {
                   // A new position starts with the rate the invoice has at this moment, no longer
                   // with 19.
                   EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_MWST), "7");
                   // Leaving by the close box adds nothing, so the invoice keeps its two
                   // positions.
                   CloseBox(WIN_RECHNUNG_POS);
               }),
               InInvoice("Neue Rechnung",
                         [] {
                             // Both positions now match the invoice: 200,00 plus 7 % is 214,00.
                             EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_BRUTTO), "214,00 €");
                             ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                         })}}),
        CloseAll);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Value("SELECT netto_cent || '|' || mwst FROM Rechnungen WHERE renr='R-007';"), "20000|7");
    EXPECT_EQ(Value("SELECT group_concat(mwst, ',') FROM Rechnung_Pos;"), "7,7");
    const RechnungData* saved = FindRechnung(TextToInt(Value("SELECT ID FROM Rechnungen WHERE renr='R-007';")));
    // The saved invoice has to be found through the list functions with the same gross amount that
    // the window showed.
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->bruttoText, "214,00 €");
}

TEST_F(RechnungWindow, TheStockWarningCountsEveryPositionOfTheGoodsAndTheReversalGivesBackWhatWasTaken) {
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Waren SET menge=3 WHERE ID=1;"));
    LoadWareList();
    // The first position takes the 3, so the second has none left: when the goods are chosen (1) and
    // when 3 are typed.
    const char* const none =
        "Für diese Ware sind nicht mehr genügend Einheiten vorhanden!\r\rAktuell noch verfügbar: 0";
    ScriptedResponder responder;
    // Two warnings are expected in a row, one on choosing the goods and one on typing the
    // quantity; both count the first position although it is not saved yet.
    responder.ExpectMessage("Hinweis", none, gui::ID_OK, gui::MB_OK | gui::MB_ICONINFORMATION)
        .ExpectMessage("Hinweis", none, gui::ID_OK, gui::MB_OK | gui::MB_ICONINFORMATION);
    DriveModalSteps([] { EXPECT_EQ(EditRechnung(0, 0, 0), 1); },
                    Join({AddPositionSteps(0, "3"),
                          {InInvoice("Neue Rechnung", [] { OpenPosition(-1); }), InPosition([] { PickWare(0); }),
                           InPosition([] { Type(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_MENGE, "3"); }),
                           InPosition([] {
                               // With nothing left the quantity drops to 0, and a position with 0
                               // can still be confirmed and saved.
                               EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_MENGE), "0");
                               ClickGadget(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_OK);
                           }),
                           InInvoice("Neue Rechnung", [] { ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE); })}}),
                    CloseAll);
    // The two positions together take 3 + 0 units.
    EXPECT_EQ(Stock(1), "0");
    const int64_t id = TextToInt(Value("SELECT ID FROM Rechnungen WHERE renr='R-007';"));
    // Marked paid in the window, then deleted with the goods booked back: the 3 that were taken.
    DriveModalSteps([id] { EXPECT_EQ(EditRechnung(id, 0, 0), 1); },
                    {InInvoice("Rechnung: R-007",
                               [] {
                                   // Picks the entry by its status value rather than by its place
                                   // in the list.
                                   SelectItemByData(GAD_RECHNUNG_STATUS, RECHNUNG_BEZAHLT);
                                   ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                               })},
                    CloseAll);
    // A save that changes just the status must not book the goods a second time.
    EXPECT_EQ(Stock(1), "0");
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES).ExpectMessage("Waren gefunden", "", gui::ID_YES);
    EXPECT_EQ(DeleteRechnung(id), 1);
    // The deletion adds up the stored quantities, 3 and 0, so exactly the units taken come back.
    EXPECT_EQ(Stock(1), "3");
}

TEST_F(RechnungWindow, ASaveThatWouldTakeMoreThanTheStockHasWritesNothing) {
    // Another program on the same file sold 8 of the 10 while the dialog showed them all.
    ScriptedResponder responder;
    // The text names the goods item, unlike the warning in the dialog, because the save checks the
    // whole invoice at once.
    responder.ExpectMessage("Hinweis", "Für die Ware [G] sind nicht mehr genügend Einheiten vorhanden!\r\r"
                                       "Aktuell noch verfügbar: 2",
                            gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
    DriveModalSteps([] { EXPECT_EQ(EditRechnung(0, 0, 0), 0); },
                    Join({AddPositionSteps(0, "3"),
                          {InInvoice("Neue Rechnung",
                                     [] {
                                         // The stock changes in the database alone and gWareList
                                         // is not reloaded, so the dialog has accepted 3 on the
                                         // strength of 10. The save has to look at the stored
                                         // stock again.
                                         ASSERT_TRUE(DB_Update(gDB, "UPDATE Waren SET menge=2 WHERE ID=1;"));
                                         ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                                     }),
                           InInvoice("Neue Rechnung", [] { ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_CANCEL); })}}),
                    CloseAll);
    // Still the 2 set above: the refused save has booked nothing, nor left an invoice or a
    // position behind.
    EXPECT_EQ(Stock(1), "2");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnungen;"), "1");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnung_Pos;"), "0");
}

TEST_F(RechnungWindow, BadInputIsRefusedAndKeepsTheWindow) {
    ScriptedResponder responder;
    const char* const badMenge = "Bitte geben Sie eine gültige Menge mit höchstens zwei Nachkommastellen ein!";
    // The messages are expected in the order of the steps below: two quantities, an amount and a
    // rate in the dialog, then positions, number and rate in the invoice window.
    responder.ExpectMessage("Fehlerhafte Eingabe", badMenge, gui::ID_OK)
        .ExpectMessage("Fehlerhafte Eingabe", badMenge, gui::ID_OK)
        .ExpectMessage("Fehlerhafte Eingabe", "Bitte geben Sie einen gültigen Betrag ein!", gui::ID_OK)
        .ExpectMessage("Fehlerhafte Eingabe", "Bitte geben Sie einen MwSt-Satz von 0 bis 100 ein!", gui::ID_OK)
        .ExpectMessage("Hinweis", "Es befinden sich keine Positionen in dieser Rechnung!", gui::ID_OK)
        .ExpectMessage("Fehlerhafte Eingabe", "Bitte geben Sie eine Rechnungsnummer ein!", gui::ID_OK)
        .ExpectMessage("Fehlerhafte Eingabe", "Bitte geben Sie einen MwSt-Satz von 0 bis 100 ein!", gui::ID_OK);
    DriveModalSteps([] { EXPECT_EQ(EditRechnung(0, 0, 0), 0); },
                    {InInvoice("Neue Rechnung", [] { OpenPosition(-1); }),
                     InPosition([] {
                         gui::SetGadgetText(GAD_RECHNUNG_POS_MENGE, "zwei");
                         ClickGadget(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_OK);
                     }),
                     // A position keeps two decimals, so no more are taken.
                     InPosition([] {
                         gui::SetGadgetText(GAD_RECHNUNG_POS_MENGE, "0,333");
                         ClickGadget(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_OK);
                     }),
                     InPosition([] {
                         // The quantity is valid now, so the check moves on to the amount. One
                         // field is put right per step, which brings each check to the front in
                         // turn.
                         gui::SetGadgetText(GAD_RECHNUNG_POS_MENGE, "2");
                         gui::SetGadgetText(GAD_RECHNUNG_POS_NETTO, "zwölf");
                         ClickGadget(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_OK);
                     }),
                     InPosition([] {
                         gui::SetGadgetText(GAD_RECHNUNG_POS_NETTO, "12");
                         // 101 lies just above the highest rate allowed.
                         gui::SetGadgetText(GAD_RECHNUNG_POS_MWST, "101");
                         ClickGadget(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_OK);
                     }),
                     InPosition([] { CloseBox(WIN_RECHNUNG_POS); }),
                     InInvoice("Neue Rechnung",
                               [] {
                                   // None of the refused confirmations may have put the position
                                   // into the list.
                                   EXPECT_TRUE(gRechnungPosList.empty());
                                   ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                               }),
                     InInvoice("Neue Rechnung",
                               [] {
                                   // Puts a free-text position straight into the list, so the next
                                   // save passes the check for positions and reaches the number.
                                   // Two blanks count as no number.
                                   gRechnungPosList.push_back({0, 99, -1, "frei", 1, 100, 19, 0});
                                   gui::SetGadgetText(GAD_RECHNUNG_NR, "  ");
                                   ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                               }),
                     InInvoice("Neue Rechnung",
                               [] {
                                   // With positions and number in order, the invoice's own rate is
                                   // the last thing left to refuse.
                                   gui::SetGadgetText(GAD_RECHNUNG_NR, "R-1");
                                   gui::SetGadgetText(GAD_RECHNUNG_MWST, "150");
                                   ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                               }),
                     InInvoice("Neue Rechnung", [] { ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_CANCEL); })},
                    CloseAll);
    // Six refused inputs and the empty invoice later, the tables are as the fixture left them.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnungen;"), "1");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnung_Pos;"), "0");
}

TEST_F(RechnungWindow, FailedSaveKeepsNothingNotEvenTheImportedFileAndARetrySavesOnce) {
    const std::string file = dir_ + "/rechnung.pdf";
    std::ofstream(file) << "%PDF-1.3 Rechnung";
    // The trigger makes SQLite refuse each new position with this text, which the error message
    // has to pass on. It strikes in the middle of the save, when other parts may already be
    // written.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER kaputt BEFORE INSERT ON Rechnung_Pos BEGIN SELECT RAISE(ABORT, "
                               "'Platte voll'); END;"));
    ScriptedResponder responder;
    // Answers the file dialog with the file written above.
    responder.ExpectOpenFile("Rechnungsdatei auswählen", file)
        .ExpectMessage("DB Fehler", "Beim Speichern der Rechnungsposition ist folgender Fehler aufgetreten:\rPlatte voll",
                       gui::ID_OK);
    // Counts the files below the archive folder. The folder may not exist yet, and the iterator
    // would throw on a missing one, hence the check first.
    auto archived = [this] {
        int files = 0;
        if (std::filesystem::exists(dir_ + "/Archiv"))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_ + "/Archiv"))
                files += entry.is_regular_file() ? 1 : 0;
        return files;
    };
    int result = -1;
    DriveModalSteps(
        [&result] { result = EditRechnung(0, 0, 0); },
        Join({AddPositionSteps(-1, "1", "Beratung"),
              {InInvoice("Neue Rechnung", [] { ClickCanvasAt(WIN_RECHNUNG, GAD_RECHNUNG_DOKUMENT, 310, gui::ET_LEFT_CLICK); }),
               InInvoice("Neue Rechnung",
                         [] {
                             // The chosen file is shown by name at this point; whether it has been
                             // archived is checked after the saves.
                             EXPECT_EQ(SelectGadget_GetText(GAD_RECHNUNG_DOKUMENT), "rechnung.pdf");
                             ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                         }),
               InInvoice("Neue Rechnung",
                         [&] {
                             // The failed save must have undone the invoice row, the archive
                             // record, the counter and the copied file together.
                             EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnungen;"), "1");
                             EXPECT_EQ(Value("SELECT COUNT(*) FROM Dok_Archiv;"), "0");
                             EXPECT_EQ(Value("SELECT valueInt FROM Counter_data;"), "7");
                             EXPECT_EQ(archived(), 0);
                             // The same window is saved again without typing anything anew, so
                             // position and chosen file have to have outlived the failure.
                             ASSERT_TRUE(DB_Update(gDB, "DROP TRIGGER kaputt;"));
                             ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                         })}}),
        CloseAll);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnungen WHERE renr='R-007';"), "1");
    const std::string archivID = Value("SELECT ID FROM Dok_Archiv;");
    // The invoice has to point to the document imported by the second try.
    EXPECT_EQ(Value("SELECT archivID FROM Rechnungen WHERE renr='R-007';"), archivID);
    // Two tries, one file: the copy made for the failed save was removed and not left beside the
    // new one.
    EXPECT_EQ(archived(), 1);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnung_Pos;"), "1");
}

TEST_F(RechnungWindow, AFailedDataFieldWriteUndoesTheWholeSaveAndAFailureAfterItKeepsTheFieldForTheRetry) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                               "VALUES ('Farbe', ?, ?, 0, '');",
                          {int64_t{DFREF_RECHNUNGEN}, int64_t{DFTYP_TEXT}}));
    const int64_t feld = DB_LastInsertID(gDB);
    LoadDatenfelder(0);
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER kaputt BEFORE INSERT ON datenfelder_data BEGIN SELECT RAISE(ABORT, "
                               "'Platte voll'); END;"));
    ScriptedResponder responder;
    // The order of the messages shows the order of the writes: the data field fails first, and a
    // position can fail once the data field has gone through.
    responder
        .ExpectMessage("DB Fehler", "Der Eintrag für das Datenfeld konnte nicht gespeichert werden!\r\rPlatte voll",
                       gui::ID_OK)
        .ExpectMessage("DB Fehler", "Beim Speichern der Rechnungsposition ist folgender Fehler aufgetreten:\rPlatte voll",
                       gui::ID_OK);
    // After a failed save: nothing stored, the window as typed; then the next trigger (or none) and a retry.
    auto failedThenRetry = [this](const std::string& nextTrigger) {
        // First the database, which has to look untouched after either failure; then the window,
        // which has to show what was typed.
        EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnungen;"), "1");
        EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnung_Pos;"), "0");
        EXPECT_EQ(Value("SELECT COUNT(*) FROM datenfelder_data;"), "0");
        EXPECT_EQ(Value("SELECT COUNT(*) FROM KST_data;"), "0");
        EXPECT_EQ(Value("SELECT valueInt FROM Counter_data WHERE ID=1;"), "7");
        EXPECT_EQ(Stock(1), "10");
        EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_NR), "R-007");
        EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_KST), "Vertrieb Süd");
        EXPECT_EQ(gui::GetGadgetItemText(GAD_RECHNUNG_POS_LIST, 0, 1), "G");
        ASSERT_EQ(gDatenfeldPanelList.size(), 1u);
        EXPECT_EQ(gui::GetGadgetText(gDatenfeldPanelList[0].fields.at(0).editor), "rot");
        // Both triggers have the same name, so the old one has to go before the next can be
        // created.
        ASSERT_TRUE(DB_Update(gDB, "DROP TRIGGER kaputt;"));
        if (!nextTrigger.empty()) {
            ASSERT_TRUE(DB_Update(gDB, nextTrigger));
        }
        // Starts the next try from within the step that checked the last one.
        ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
    };
    int result = -1;
    DriveModalSteps(
        [&result] { result = EditRechnung(0, 0, 0); },
        Join({AddPositionSteps(0, "2"),
              {InInvoice("Neue Rechnung",
                         [] {
                             gui::SetGadgetText(GAD_RECHNUNG_KST, "Vertrieb Süd");
                             ASSERT_EQ(gDatenfeldPanelList.size(), 1u);
                             gui::SetGadgetText(gDatenfeldPanelList[0].fields.at(0).editor, "rot");
                             ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                         }),
               // Then the data field is written and a later step fails.
               InInvoice("Neue Rechnung",
                         [&] {
                             // Now the data field is written and the position fails, so the
                             // field's row is rolled back with the rest. If the window took the
                             // value as saved at that point, the third try would leave it out.
                             failedThenRetry("CREATE TRIGGER kaputt BEFORE INSERT ON Rechnung_Pos BEGIN "
                                             "SELECT RAISE(ABORT, 'Platte voll'); END;");
                         }),
               InInvoice("Neue Rechnung", [&] { failedThenRetry(""); })}}),
        CloseAll);
    EXPECT_EQ(result, 1);
    const std::string id = Value("SELECT ID FROM Rechnungen WHERE renr='R-007';");
    ASSERT_NE(id, "-");
    // The value has arrived with the third try, although it had been written and undone before.
    EXPECT_EQ(Value("SELECT dfValue FROM datenfelder_data WHERE dfID=? AND fID=?;", {feld, TextToInt(id)}), "rot");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnung_Pos WHERE reID=?;", {TextToInt(id)}), "1");
    // Three tries book the 2 units once and advance the counter once.
    EXPECT_EQ(Stock(1), "8");
    EXPECT_EQ(Value("SELECT valueInt FROM Counter_data WHERE ID=1;"), "8");
}

TEST_F(RechnungWindow, PositionsDeletedInTheDialogGoOnlyWithTheSave) {
    AddPos(5, 1, 2);
    AddPos(5, -1, 1, 500, "Beratung");
    // Matches the stock to the 2 units of the position, which AddPos does not book itself.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Waren SET menge=8 WHERE ID=1;"));
    LoadWareList();
    // Cancel comes first, because the save removes the position that both rounds need.
    for (const bool save : {false, true}) {
        DriveModalSteps([] { EditRechnung(5, 0, 0); },
                        {InInvoice("Rechnung: RE-5", [] { OpenPosition(0); }),
                         InPosition([] {
                             EXPECT_FALSE(gui::IsGadgetHidden(GAD_RECHNUNG_POS_DELETE));
                             ClickGadget(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_DELETE);
                         }),
                         InInvoice("Rechnung: RE-5",
                                   [this, save] {
                                       // The window has dropped the position and shows the
                                       // remaining 5,00 as net, while the table still holds both
                                       // rows until the save.
                                       EXPECT_EQ(gui::CountGadgetItems(GAD_RECHNUNG_POS_LIST), 1);
                                       EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_NETTO), "5,00");
                                       EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnung_Pos;"), "2");
                                       ClickGadget(WIN_RECHNUNG, save ? GAD_RECHNUNG_SAVE : GAD_RECHNUNG_CANCEL);
                                   })},
                        CloseAll);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnung_Pos;"), save ? "1" : "2");
        // The save gives the 2 units back; Cancel leaves the stock at 8.
        EXPECT_EQ(Stock(1), save ? "10" : "8");
    }
    // The invoice's own net and position count have to follow the deletion.
    EXPECT_EQ(Value("SELECT netto_cent || '|' || positionen FROM Rechnungen WHERE ID=5;"), "500|1");
}

TEST_F(RechnungWindow, TwoPositionsMadeInOneMillisecondKeepTheirOwnKeys) {
    DriveModalSteps([] { EditRechnung(0, 0, 0); },
                    Join({AddPositionSteps(-1, "1", "Erste"), AddPositionSteps(-1, "2", "Zweite"),
                          {InInvoice("Neue Rechnung",
                                     [] {
                                         // Positions not yet stored have no database ID, so they
                                         // carry a negative key made by the program as row data.
                                         const int64_t first = gui::GetGadgetItemData(GAD_RECHNUNG_POS_LIST, 0);
                                         const int64_t second = gui::GetGadgetItemData(GAD_RECHNUNG_POS_LIST, 1);
                                         EXPECT_LT(first, 0);
                                         EXPECT_NE(first, second);
                                         // With equal keys this could open the first position, and
                                         // the deletion in the next step could hit the wrong one
                                         // or both.
                                         OpenPosition(1);
                                     }),
                           InPosition([] {
                               EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_WARE), "Zweite");
                               EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_POS_MENGE), "2.00");
                               ClickGadget(WIN_RECHNUNG_POS, GAD_RECHNUNG_POS_DELETE);
                           }),
                           InInvoice("Neue Rechnung",
                                     [] {
                                         // Just the second position is gone.
                                         ASSERT_EQ(gRechnungPosList.size(), 1u);
                                         EXPECT_EQ(gRechnungPosList[0].bezeichnung, "Erste");
                                         ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_CANCEL);
                                     })}}),
                    CloseAll);
}

// Saves the invoice (0 = a new one) with that number after adding one free-text position.
std::vector<Step> SaveWithNumber(const std::string& title, const std::string& number, bool addPosition) {
    // A retry in the same window passes false, because the position added before is still in the
    // list.
    std::vector<Step> steps = addPosition ? AddPositionSteps(-1, "1", "Beratung") : std::vector<Step>{};
    steps.push_back(InInvoice(title, [number] {
        gui::SetGadgetText(GAD_RECHNUNG_NR, number);
        ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
    }));
    return steps;
}

TEST_F(RechnungWindow, NumbersMustBeUniqueWithoutRegardToCaseAndTheCounterAdvancesOnTheExactProposal) {
    {
        ScriptedResponder responder;
        // The first refusal comes from "re-5", which differs from the stored RE-5 by case alone.
        // The second comes from a query that cannot run.
        responder.ExpectMessage("Hinweis", "Es ist bereits eine Rechnung mit der angegebenen Rechnungsnummer hinterlegt.",
                                gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR)
            .ExpectMessage("DB Fehler", "Die Rechnungsnummer konnte nicht geprüft werden!", gui::ID_OK);
        DriveModalSteps([] { EXPECT_EQ(EditRechnung(0, 0, 0), 1); },
                        Join({SaveWithNumber("Neue Rechnung", "re-5", true),
                              {InInvoice("Neue Rechnung",
                                         [] {
                                             // With the table renamed the query for the number
                                             // fails; the save has to stop there and must not take
                                             // the number as free. The next step gives the table
                                             // its name back.
                                             ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Rechnungen RENAME TO R_alt;"));
                                             ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                                         }),
                               InInvoice("Neue Rechnung",
                                         [] { ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE R_alt RENAME TO Rechnungen;")); })},
                              SaveWithNumber("Neue Rechnung", " R-007 ", false)}),
                        CloseAll);
    }
    // The number was typed as " R-007 ". Its blanks are trimmed, so it equals the proposal and
    // moves the counter from 7 to 8.
    EXPECT_EQ(Value("SELECT valueInt FROM Counter_data;"), "8");
    DriveModalSteps([] { EXPECT_EQ(EditRechnung(0, 0, 0), 1); },
                    Join({{InInvoice("Neue Rechnung",
                                     [] { EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_NR), "R-008"); })},
                          SaveWithNumber("Neue Rechnung", "r-008", true)}),
                    CloseAll);
    // "r-008" is stored as typed but is not exactly the proposed R-008, so the counter stays.
    EXPECT_EQ(Value("SELECT valueInt FROM Counter_data;"), "8");
    // An invoice without positions is refused, so invoice 5 needs one before it can be saved.
    AddPos(5, -1, 1);
    // The new spelling matches the invoice's own number, which must not count as taken by another
    // one.
    DriveModalSteps([] { EXPECT_EQ(EditRechnung(5, 0, 0), 1); }, SaveWithNumber("Rechnung: RE-5", "re-5", false),
                    CloseAll);
    EXPECT_EQ(Value("SELECT renr FROM Rechnungen WHERE ID=5;"), "re-5");
    EXPECT_EQ(Value("SELECT group_concat(renr, ',') FROM (SELECT renr FROM Rechnungen ORDER BY ID);"),
              "re-5,R-007,r-008");
}

TEST_F(RechnungWindow, AnInvoiceGoneMeanwhileIsNeitherOpenedNorWritten) {
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Die Instanz der Rechnung konnte nicht geöffnet werden!", gui::ID_OK);
        // An unknown ID ends with a message and the result 0 before a window appears.
        EXPECT_EQ(EditRechnung(99, 0, 0), 0);
        EXPECT_FALSE(gui::IsWindow(WIN_RECHNUNG));
    }
    AddPos(5, 1, 2);
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Der Datensatz ist nicht mehr vorhanden.", gui::ID_OK);
    DriveModalSteps([] { EXPECT_EQ(EditRechnung(5, 0, 0), 0); },
                    {InInvoice("Rechnung: RE-5",
                               [] {
                                   // The record vanishes while its window is open. The save has to
                                   // notice and must not write it anew.
                                   ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Rechnungen WHERE ID=5;"));
                                   ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                               }),
                     InInvoice("Rechnung: RE-5", [] { ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_CANCEL); })},
                    CloseAll);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnungen;"), "0");
    // The position of 2 units was added without booking, so 10 shows that the refused save has not
    // moved the stock.
    EXPECT_EQ(Stock(1), "10");
}

TEST_F(RechnungWindow, DeletingAPaidInvoiceAsksAboutTheStockFirstAndRestocksWholeUnits) {
    AddInvoice(6, "RE-6", 20270301, 500, 19, 0, 0, RECHNUNG_BEZAHLT);
    // Two positions of the same goods item: their 2 and 3 units have to come back together, 10 + 5
    // = 15.
    AddPos(6, 1, 2);
    AddPos(6, 1, 3);
    AddInvoice(7, "RE-7", 20270301, 500, 19, 0, 0, RECHNUNG_BEZAHLT);
    // 2.7 units return as 2, the same whole units that a sale takes, so the stock becomes 12.
    AddPos(7, 2, 2.7);
    AddPos(5, 2, 4);   // open: never restocked
    LoadRechnungList();
    ScriptedResponder responder;
    // Two questions in a row: the deletion first, then the return of the goods to stock.
    responder.ExpectMessage("Löschen bestätigen", "Soll die gewählte Rechnung endgültig gelöscht werden?", gui::ID_YES,
                            gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION)
        .ExpectMessage("Waren gefunden", "Sollen diese Waren in das 'Lager' zurückgebucht werden?", gui::ID_YES,
                       gui::MB_YESNO | gui::MB_ICONQUESTION);
    EXPECT_EQ(DeleteRechnung(6), 1);
    EXPECT_EQ(Stock(1), "15");
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES).ExpectMessage("Waren gefunden", "", gui::ID_YES);
    EXPECT_EQ(DeleteRechnung(7), 1);
    EXPECT_EQ(Stock(2), "12");
    // The invoice is open, so no question about the goods is expected and its 4 units do not
    // change the stock.
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES);
    EXPECT_EQ(DeleteRechnung(5), 1);
    EXPECT_EQ(Stock(2), "12");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnungen;"), "0");
    // The positions go with their invoices and leave no orphans behind.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnung_Pos;"), "0");
    // No, the popup on a dunning row, and Cancel delete nothing.
    AddInvoice(8, "RE-8", 20270301);
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_CANCEL);
    EXPECT_EQ(DeleteRechnung(8), 0);
    // A negative ID is the row data of a dunning letter; it is turned down without asking, as no
    // message is expected here.
    EXPECT_EQ(DeleteRechnung(-3), 0);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnungen;"), "1");
}

TEST_F(RechnungWindow, AFailingPositionsDeleteKeepsTheInvoiceAndItsStock) {
    AddInvoice(6, "RE-6", 20270301, 500, 19, 0, 0, RECHNUNG_BEZAHLT);
    AddPos(6, 1, 2);
    // Lets both questions be answered with yes and then blocks the deletion of the positions.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER kaputt BEFORE DELETE ON Rechnung_Pos BEGIN SELECT RAISE(ABORT, "
                               "'gesperrt'); END;"));
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES)
        .ExpectMessage("Waren gefunden", "", gui::ID_YES)
        .ExpectMessage("DB Fehler", "Fehler beim Löschen der Rechnungs-Positionen!\rgesperrt", gui::ID_OK);
    EXPECT_EQ(DeleteRechnung(6), 0);
    // Invoice, position and stock belong to one unit of work: 10 and not 12 means that the 2 units
    // were not booked back either.
    EXPECT_EQ(Value("SELECT renr FROM Rechnungen WHERE ID=6;"), "RE-6");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnung_Pos;"), "1");
    EXPECT_EQ(Stock(1), "10");
}

TEST_F(RechnungWindow, PaidInvoicesOpenLockedAndReadOnlyUsersCanNeitherSaveNorEditPositions) {
    AddInvoice(6, "RE-6", 20270315, 1005, 7, 0, 0, RECHNUNG_BEZAHLT);
    AddPos(6, -1, 1, 1005, "Beratung");
    DriveModalSteps([] { EditRechnung(6, 0, 0); },
                    {InInvoice("Rechnung: RE-6",
                               [] {
                                   // A paid invoice locks what makes up the bill itself, including
                                   // the save button.
                                   for (int gadget : {GAD_RECHNUNG_NR, GAD_RECHNUNG_DATUM, GAD_RECHNUNG_MWST,
                                                      GAD_RECHNUNG_SAVE, GAD_RECHNUNG_ADRESSE, GAD_RECHNUNG_PROJEKT})
                                       EXPECT_TRUE(gui::IsGadgetDisabled(gadget)) << gadget;
                                   // Deleting, the cost centre, the status and the document stay
                                   // available.
                                   for (int gadget : {GAD_RECHNUNG_DELETE, GAD_RECHNUNG_KST, GAD_RECHNUNG_STATUS,
                                                      GAD_RECHNUNG_DOKUMENT})
                                       EXPECT_FALSE(gui::IsGadgetDisabled(gadget)) << gadget;
                                   EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_STATUS), "bezahlt");
                                   EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_MWST), "7");
                                   // 7 % of 10,05 is 0.7035, rounded to 0,70, which gives 10,75.
                                   EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_BRUTTO), "10,75 €");
                                   EXPECT_EQ(clk::FormatDate("%dd.%mm.%yyyy", gui::GetGadgetState(GAD_RECHNUNG_DATUM)),
                                             "15.03.2027");
                                   EXPECT_TRUE(gui::IsGadgetDisabled(GAD_RECHNUNG_DATENFELDER));
                                   // Opening a position of a locked invoice must do nothing; the
                                   // next step checks that no dialog has appeared.
                                   OpenPosition(0);
                               }),
                     InInvoice("Rechnung: RE-6",
                               [] {
                                   EXPECT_FALSE(gui::IsWindow(WIN_RECHNUNG_POS));
                                   ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_CANCEL);
                               })},
                    CloseAll);

    // User and rights are globals shared with the other tests, so they are kept here and put back
    // at the end.
    const int64_t savedUser = gNutzerID;
    const std::string savedRights = gNutzerRechte;
    gNutzerID = 5;
    // With an r in the last place the window still opens, but saving, deleting and editing
    // positions are barred.
    gNutzerRechte = "------r";
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "um Einträg anzulegen oder zu bearbeiten!", gui::ID_OK);
        DriveModalSteps([] { EditRechnung(5, 0, 0); },
                        {InInvoice("Rechnung: RE-5",
                                   [] {
                                       EXPECT_TRUE(gui::IsGadgetDisabled(GAD_RECHNUNG_SAVE));
                                       EXPECT_TRUE(gui::IsGadgetDisabled(GAD_RECHNUNG_DELETE));
                                       EXPECT_TRUE(gui::IsGadgetDisabled(GAD_RECHNUNG_ADRESSE));   // no address right
                                       // Asking for a new position brings the one message expected
                                       // above, and the dialog stays closed.
                                       OpenPosition(-1);
                                   }),
                         InInvoice("Rechnung: RE-5",
                                   [] {
                                       EXPECT_FALSE(gui::IsWindow(WIN_RECHNUNG_POS));
                                       ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_CANCEL);
                                   })},
                        CloseAll);
    }
    // Without the r the window does not open at all, and deleting is refused with a message of its
    // own.
    gNutzerRechte = "-------";
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "Sie haben kein Berechtigung, dieses Modul zu nutzen!", gui::ID_OK)
            .ExpectMessage("Fehlende Berechtigung", "Daten in diesem Modul zu löschen!", gui::ID_OK);
        EXPECT_EQ(EditRechnung(5, 0, 0), 0);
        EXPECT_EQ(DeleteRechnung(5), 0);
    }
    gNutzerID = savedUser;
    gNutzerRechte = savedRights;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Rechnungen;"), "2");
}

TEST_F(RechnungWindow, PresetsOfTheRecordWindowsFillTheNewInvoice) {
    // Without a counter there is nothing to propose: the number stays empty and lacks the colour
    // of a proposal.
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Counter_data;"));
    AddAddress(4, "Beispiel GmbH");
    AddProject(9, "Umbau Nord");
    ScriptedResponder responder;
    // The second argument presets the address and the third the project.
    DriveModalSteps([] { EditRechnung(0, 4, 9); },
                    {InInvoice("Neue Rechnung",
                               [] {
                                   EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_NR), "");
                                   EXPECT_NE(gui::GetGadgetColor(GAD_RECHNUNG_NR, gui::COLOR_BACK), gui::RGB(235, 203, 42));
                                   EXPECT_EQ(SelectGadget_GetValue(GAD_RECHNUNG_ADRESSE), 4);
                                   EXPECT_EQ(SelectGadget_GetText(GAD_RECHNUNG_ADRESSE), "Beispiel GmbH");
                                   EXPECT_EQ(SelectGadget_GetValue(GAD_RECHNUNG_PROJEKT), 9);
                                   EXPECT_EQ(SelectGadget_GetText(GAD_RECHNUNG_PROJEKT), "Umbau Nord");
                                   // A right click takes the chosen address away; the next step
                                   // finds the value 0 and the prompt text.
                                   ClickCanvasAt(WIN_RECHNUNG, GAD_RECHNUNG_ADRESSE, 310, gui::ET_RIGHT_CLICK);
                               }),
                     InInvoice("Neue Rechnung",
                               [&responder] {
                                   EXPECT_EQ(SelectGadget_GetValue(GAD_RECHNUNG_ADRESSE), 0);
                                   EXPECT_EQ(SelectGadget_GetText(GAD_RECHNUNG_ADRESSE), "Adresse auswählen ...");
                                   // The address taken away is the user's change: the close box asks.
                                   responder.ExpectMessage(gui::kSaveChangesTitle, "Die Rechnung wurde geändert.", gui::ID_NO);
                                   CloseBox(WIN_RECHNUNG);
                               })},
                    CloseAll);
    // Shows that the question was really asked; without this, closing silently would pass as well.
    EXPECT_EQ(responder.Pending(), 0u);
}

TEST_F(RechnungWindow, ALinkedDocumentOpensAndStaysLinked) {
    WriteBytes(dir_ + "/re-5.pdf", "%PDF-1.4 RE-5");
    // The document goes into the archive first, and its ID is then written to the invoice as the
    // link.
    const int64_t docID = ImportDokument(dir_ + "/re-5.pdf", 0, 0, 0, 0, 0, 0);
    ASSERT_GT(docID, 0);
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Rechnungen SET archivID=? WHERE ID=5;", {docID}));
    // Static, so the lambdas can use it without a capture, and therefore cleared, because it would
    // keep its contents if the test ran again in the same process.
    static std::vector<std::string> opened;
    opened.clear();
    // Takes the place of the program that would open the file and notes the file's content, so the
    // check compares the document itself and not just a path. The previous opener is returned and
    // restored at the end.
    const proc::DesktopOpener saved = proc::SetDesktopOpener([](const std::string& path) {
        opened.push_back(ReadBytes(path));
        return true;
    });
    DriveModalSteps([] { EditRechnung(5, 0, 0); },
                    {InInvoice("Rechnung: RE-5",
                               [] {
                                   EXPECT_EQ(SelectGadget_GetText(GAD_RECHNUNG_DOKUMENT), "re-5.pdf");
                                   // On the address a right click removes the choice; on a linked
                                   // document it must leave the link alone. The left click then
                                   // opens the document instead of asking for a file.
                                   ClickCanvasAt(WIN_RECHNUNG, GAD_RECHNUNG_DOKUMENT, 310, gui::ET_RIGHT_CLICK);
                                   ClickCanvasAt(WIN_RECHNUNG, GAD_RECHNUNG_DOKUMENT, 310, gui::ET_LEFT_CLICK);
                               }),
                     InInvoice("Rechnung: RE-5",
                               [] {
                                   EXPECT_EQ(opened, std::vector<std::string>{"%PDF-1.4 RE-5"});
                                   EXPECT_EQ(SelectGadget_GetText(GAD_RECHNUNG_DOKUMENT), "re-5.pdf");
                                   // Nothing has been changed, so the window closes without the
                                   // question about saving, for which no answer is prepared.
                                   CloseBox(WIN_RECHNUNG);
                               })},
                    CloseAll);
    // The opener is a global setting; left in place, it would take over the file openings of later
    // tests.
    proc::SetDesktopOpener(saved);
}
