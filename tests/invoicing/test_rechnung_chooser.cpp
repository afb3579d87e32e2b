// The invoice pick list and caption that letters and dunning letters show.
#include <gtest/gtest.h>

#include <string>

#include "core/numbers/gadgets_rechnung.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/windows.h"
#include "invoicing/rechnung_services.h"
#include "invoicing_fixture.h"
#include "modal_steps.h"

namespace {

// Checks the modal window in which an invoice is picked, and the one-line caption of an invoice.
// The records go into the test database first; ChooseRechnung then runs its modal loop while the
// steps given to DriveModalSteps act on the open window one after the other. The ID of the chosen
// invoice comes back as the result, or 0 when the window is closed without a choice.
class RechnungChooser : public InvoicingDatabase {
protected:
    std::string Cell(int row, int column) { return gui::GetGadgetItemText(GAD_CHOOSER_NUTZER_LIST, row, column); }
    int ChooserRows() { return gui::CountGadgetItems(GAD_CHOOSER_NUTZER_LIST); }
};

TEST_F(RechnungChooser, ListsTheNewestOldestFirstWithTheListsGrossAndTakesTheChoice) {
    AddAddress(3, "Beispiel GmbH");
    AddInvoice(1, "RE-1", 20210503, 1005, 19, 0, 0, 5);
    AddInvoice(2, "RE-2", 20210601, -1005, 19, 3, 0, RECHNUNG_GEMAHNT);
    // The dates run in the order 3, 1, 2, so the list cannot pass by simply following the IDs.
    AddInvoice(3, "RE-3", 20210401, 10000, 0, 3, 0, RECHNUNG_BEZAHLT);
    int64_t chosen = 0;
    DriveModalSteps([&chosen] { chosen = ChooseRechnung(2); },
                    {InWindow(WIN_CHOOSER, "Rechnung auswählen", 1,
                              [this] {
                                  ASSERT_EQ(ChooserRows(), 3);
                                  EXPECT_EQ(Cell(0, 0), "RE-3");   // oldest on top
                                  EXPECT_EQ(Cell(1, 0), "RE-1");
                                  EXPECT_EQ(Cell(1, 1), "03.05.2021");
                                  EXPECT_EQ(Cell(1, 2), "") << "no address, as in the invoice list";
                                  EXPECT_EQ(Cell(1, 3), "10,05 €");
                                  EXPECT_EQ(Cell(1, 4), "19");
                                  // 19 % of 10,05 is 1.9095, rounded to 1,91, which gives 11,96.
                                  // The credit of -10,05 below rounds the same way to -11,96.
                                  EXPECT_EQ(Cell(1, 5), "11,96 €");
                                  // The status 5 has no text in the list, so its number is shown.
                                  EXPECT_EQ(Cell(1, 6), "5");
                                  EXPECT_EQ(Cell(2, 2), "Beispiel GmbH");
                                  EXPECT_EQ(Cell(2, 5), "-11,96 €");
                                  EXPECT_EQ(Cell(2, 6), "gemahnt");
                                  EXPECT_EQ(Cell(0, 5), "100,00 €");
                                  EXPECT_EQ(Cell(0, 6), "bezahlt");
                                  EXPECT_EQ(gui::GetGadgetState(GAD_CHOOSER_NUTZER_LIST), 2);   // preselected
                                  // The search ignores case, so "re-1" leaves RE-1 alone in the
                                  // list. The change event is sent explicitly after the text is
                                  // set.
                                  gui::SetGadgetText(GAD_RECHNUNG_CHOOSER_SUCHE, "re-1");
                                  ClickGadget(WIN_CHOOSER, GAD_RECHNUNG_CHOOSER_SUCHE, gui::ET_CHANGE);
                              }),
                     InWindow(WIN_CHOOSER, "Rechnung auswählen", 1,
                              [this] {
                                  ASSERT_EQ(ChooserRows(), 1);
                                  // Row 0 is now RE-1, whereas it was RE-3 in the full list. The
                                  // result of 1 therefore shows that the choice follows the
                                  // filtered row and neither the old position nor the preselected
                                  // invoice 2.
                                  gui::SetGadgetState(GAD_CHOOSER_NUTZER_LIST, 0);
                                  ClickGadget(WIN_CHOOSER, GAD_CHOOSER_UEBERNEHMEN);
                              })},
                    [] { CloseBox(WIN_CHOOSER); });
    EXPECT_EQ(chosen, 1);
    DriveModalSteps([&chosen] { chosen = ChooseRechnung(0); },
                    {InWindow(WIN_CHOOSER, "Rechnung auswählen", 1,
                              [] {
                                  ClickGadget(WIN_CHOOSER, GAD_CHOOSER_UEBERNEHMEN);   // no row: stays open
                              }),
                     InWindow(WIN_CHOOSER, "Rechnung auswählen", 1, [] { CloseBox(WIN_CHOOSER); })},
                    [] { CloseBox(WIN_CHOOSER); });
    EXPECT_EQ(chosen, 0);
}

TEST_F(RechnungChooser, CaptionJoinsNumberDateGrossAndAddress) {
    AddAddress(3, "Beispiel GmbH");
    AddInvoice(7, "RE-2021-007", 20210503, 10000, 19, 3);
    // With 1 as second argument the gross amount is included: 100,00 plus 19 % is 119,00. With 0
    // it is left out together with its separator.
    EXPECT_EQ(GetRechnungCaption(7, 1), "RE-2021-007 | 03.05.2021 | 119,00 € | Beispiel GmbH");
    EXPECT_EQ(GetRechnungCaption(7, 0), "RE-2021-007 | 03.05.2021 | Beispiel GmbH");
    // An unknown ID yields a message text with 0 as second argument and an empty caption with 2.
    EXPECT_EQ(GetRechnungCaption(8, 0), "Datensatz nicht gefunden!");
    EXPECT_EQ(GetRechnungCaption(8, 2), "");
}

}  // namespace
