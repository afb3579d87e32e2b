// Cost centres: registering names once without regard to case, the combo order and the chooser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/windows.h"
#include "invoicing/kostenstellen.h"
#include "invoicing_fixture.h"
#include "modal_steps.h"
#include "scripted_responder.h"

namespace {

// Registers cost centre names in a test database and checks what is stored, how a combo box lists
// it and what the chooser returns. Registering ignores case, whereas the chooser matches names
// exactly, and the tests hold both rules apart. The chooser is modal, so its clicks are prepared
// as steps and its answer is read after it has closed.
class Kostenstellen : public InvoicingDatabase {
protected:
    // Ordered by ID, which here gives the order of registration. DB_Finish ends the query, so that
    // later statements do not meet an open one.
    std::vector<std::string> Stored() {
        std::vector<std::string> names;
        EXPECT_TRUE(DB_Query(gDB, "SELECT bezeichnung FROM KST_data ORDER BY ID;"));
        while (DB_NextRow(gDB)) names.push_back(DB_GetText(gDB, 0));
        DB_Finish(gDB);
        return names;
    }
    int Choose(std::vector<std::string>& names, std::vector<Step> steps) {
        // Neither 1 (accepted) nor 0 (cancelled), so a chooser that gives no answer is not
        // mistaken for either.
        int result = -1;
        DriveModalSteps([&] { result = ChooseKostenstellen(names); }, steps, [] { ::CloseBox(WIN_CHOOSER); });
        EXPECT_FALSE(gui::IsWindow(WIN_CHOOSER));
        return result;
    }
};

TEST_F(Kostenstellen, RegistersEachNameOnceWithoutRegardToCase) {
    // The first spelling stays. "BÜRO " matches after trimming and only if Ü equals ü, which a
    // comparison limited to ASCII would miss. The apostrophe would end a quoted SQL text early.
    // Blank names are ignored.
    for (const char* name : {"Büro", "büro", "BÜRO ", "O'Neil", "O'Neil", "  ", "", " Lager "}) RegisterKostenstelle(name);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Büro", "O'Neil", "Lager"}));
}

TEST_F(Kostenstellen, CombosListTheNamesAscendingWithoutRegardToCase) {
    for (const char* name : {"gamma", "Beta", "alpha"}) RegisterKostenstelle(name);
    std::vector<KostenstelleData> list;
    LoadKostenstelleList(list);
    ASSERT_EQ(list.size(), 3u);
    gui::ComboBoxGadget(GAD_RECHNUNG_KST, 5, 540, 200, 20, gui::COMBO_EDITABLE);
    FillKostenstelleGadget(GAD_RECHNUNG_KST, list);
    ASSERT_EQ(gui::CountGadgetItems(GAD_RECHNUNG_KST), 3);
    // Sorting by character code would put "Beta" before "alpha".
    const char* expected[] = {"alpha", "Beta", "gamma"};
    for (int item = 0; item < 3; ++item) {
        EXPECT_EQ(gui::GetGadgetItemText(GAD_RECHNUNG_KST, item), expected[item]);
        // Each item carries its record's ID, so a chosen row leads back to the cost centre without
        // comparing names.
        EXPECT_EQ(gui::GetGadgetItemData(GAD_RECHNUNG_KST, item), list[item].ID);
    }
}

TEST_F(Kostenstellen, AFailingLoadSaysSoAndRegistersNothing) {
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE KST_data RENAME TO KST_alt;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Kostenstellen konnten nicht aus der Datenbank geladen werden!", 0);
    // The second message belongs to RegisterKostenstelle, which loads the known names before it
    // adds one.
    responder.ExpectMessage("DB Fehler", "Die Kostenstellen konnten nicht aus der Datenbank geladen werden!", 0);
    // Starts with an old entry to show that a failed load empties the list rather than leaving
    // outdated names in it.
    std::vector<KostenstelleData> list{{1, "alt"}};
    LoadKostenstelleList(list);
    EXPECT_TRUE(list.empty());
    RegisterKostenstelle("Neu");
}

TEST_F(Kostenstellen, TheChooserPrechecksExactNamesAndGivesTheCheckedOnes) {
    for (const char* name : {"Vertrieb", "Büro", "Lager"}) RegisterKostenstelle(name);
    // One exact match, one that differs in case and one that is not stored. The rows are sorted as
    // Büro, Lager, Vertrieb, so just row 1 starts checked. Accepting replaces the whole vector by
    // the checked rows, and "büro" and "Weg" drop out.
    std::vector<std::string> names{"Lager", "büro", "Weg"};
    const int list = GAD_KST_CHOOSER_LIST;
    auto checked = [list](int row) { return (gui::GetGadgetItemState(list, row) & gui::ITEM_CHECKED) != 0; };
    EXPECT_EQ(Choose(names, {InWindow(WIN_CHOOSER, "Kostenstelle(n) auswählen", 1,
                                      [&] {
                                          ASSERT_EQ(gui::CountGadgetItems(list), 3);
                                          EXPECT_EQ(gui::GetGadgetItemText(list, 0, 1), "Büro");
                                          EXPECT_FALSE(checked(0));   // another case is no match
                                          EXPECT_TRUE(checked(1));    // Lager
                                          gui::SetGadgetItemState(list, 2, gui::ITEM_CHECKED);
                                          ClickGadget(WIN_CHOOSER, GAD_KST_CHOOSER_OK);
                                      })}),
              1);
    EXPECT_EQ(names, (std::vector<std::string>{"Lager", "Vertrieb"}));

    std::vector<std::string> kept{"Lager"};
    EXPECT_EQ(Choose(kept, {InWindow(WIN_CHOOSER, "Kostenstelle(n) auswählen", 1,
                                     [&] {
                                         // Checked and then cancelled: the change must not reach
                                         // the caller's names.
                                         gui::SetGadgetItemState(list, 0, gui::ITEM_CHECKED);
                                         ClickGadget(WIN_CHOOSER, GAD_KST_CHOOSER_CANCEL);
                                     })}),
              0);
    EXPECT_EQ(kept, (std::vector<std::string>{"Lager"}));
    // The close box counts as cancelling.
    EXPECT_EQ(Choose(kept, {InWindow(WIN_CHOOSER, "Kostenstelle(n) auswählen", 1, [] { ::CloseBox(WIN_CHOOSER); })}),
              0);
    EXPECT_EQ(kept, (std::vector<std::string>{"Lager"}));
}

}  // namespace
