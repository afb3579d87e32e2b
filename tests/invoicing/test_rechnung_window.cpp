// The invoice window and the position dialog, driven headless: proposals, presets, locks, the
// position dialog's price and stock step, and saves that keep everything or nothing.
#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui_input.h"
#include "rechnung_fixture.h"
#include "scripted_responder.h"
#include "users/datenfelder.h"
#include "users/rights.h"

namespace {

class RechnungWindow : public RechnungDatabase {};

}  // namespace

TEST_F(RechnungWindow, NewInvoiceIsSavedWithItsPositionsStockCounterCostCentreAndDataField) {
    const int64_t feld = [] {
        EXPECT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                                   "VALUES ('Farbe', ?, ?, 0, '');",
                              {int64_t{DFREF_RECHNUNGEN}, int64_t{DFTYP_TEXT}}));
        return DB_LastInsertID(gDB);
    }();
    LoadDatenfelder(0);
    int result = -1;
    DriveModalSteps(
        [&result] { result = EditRechnung(0, 0, 0); },
        Join({{InInvoice("Neue Rechnung",
                         [] {
                             EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_NR), "R-007");
                             EXPECT_EQ(gui::GetGadgetColor(GAD_RECHNUNG_NR, gui::COLOR_BACK), gui::RGB(235, 203, 42));
                             EXPECT_EQ(WidgetOf(GAD_RECHNUNG_NR)->toolTip().toStdString(),
                                       "Die Rechnungsnummer wurde automatisch, auf Grund der Zählerdefinition, vergeben.");
                             EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_MWST), "19");
                             EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_STATUS), "offen");
                             EXPECT_EQ(clk::FormatDate("%dd.%mm.%yyyy", gui::GetGadgetState(GAD_RECHNUNG_DATUM)),
                                       "31.03.2027");
                             EXPECT_TRUE(gui::IsGadgetHidden(GAD_RECHNUNG_DELETE));
                             EXPECT_FALSE(gui::IsGadgetDisabled(GAD_RECHNUNG_DATENFELDER));
                         })},
              AddPositionSteps(0, "2,7"),
              {InInvoice("Neue Rechnung",
                         [] {
                             EXPECT_EQ(gui::GetGadgetItemText(GAD_RECHNUNG_POS_LIST, 0, 1), "G");
                             EXPECT_EQ(gui::GetGadgetItemText(GAD_RECHNUNG_POS_LIST, 0, 3), "27,00 €");
                             EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_NETTO), "27,00");
                             EXPECT_EQ(gui::GetGadgetText(GAD_RECHNUNG_BRUTTO), "32,13 €");
                             gui::SetGadgetText(GAD_RECHNUNG_KST, "Vertrieb Süd");
                             ASSERT_EQ(gDatenfeldPanelList.size(), 1u);
                             gui::SetGadgetText(gDatenfeldPanelList[0].fields.at(0).editor, "rot");
                             ClickGadget(WIN_RECHNUNG, GAD_RECHNUNG_SAVE);
                         })}}),
        CloseAll);
    EXPECT_EQ(result, 1);
    const std::string id = Value("SELECT ID FROM Rechnungen WHERE renr='R-007';");
    ASSERT_NE(id, "-");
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
    EXPECT_EQ(Stock(1), "8");
    EXPECT_EQ(Value("SELECT valueInt FROM Counter_data WHERE ID=1;"), "8");
    // The list was reloaded.
    EXPECT_NE(FindRechnung(TextToInt(id)), nullptr);
}
