// The addresses of a project: loading and showing them, the assignment through the multi chooser, and
// replacing the links all or nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "address_fixture.h"
#include "addresses/addresses.h"
#include "addresses/project_addresses.h"
#include "core/db.h"
#include "core/numbers/gadgets_address_choosers.h"
#include "core/numbers/gadgets_project_window.h"
#include "core/numbers/windows.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"

namespace {

// Checks how the addresses linked to a project are loaded into its list, chosen in the multi
// chooser and written back. Link prepares rows in LinkTbl_ProjKunden, Assign runs the chooser with
// scripted steps, and Links or LinkedIds read the table again. What the list shows comes from
// gProjektAdressList, so a load has to precede each fill. The window number belongs to a plain
// test window that carries the project's address list.
constexpr int WIN_TEST = 901;
constexpr int64_t kProj = 7;
constexpr int kList = GAD_ADRESSE_CHOOSER_LIST;

class ProjectAddresses : public AddressBook {
protected:
    void SetUp() override {
        AddressBook::SetUp();
        // Stops here if the base SetUp failed fatally, since that only ended the base function.
        if (HasFatalFailure()) return;
        gui::OpenWindow(WIN_TEST, 0, 0, 700, 300, "Projekt", gui::WF_TITLEBAR);
        gui::ListIconGadget(GAD_PROJEKT_ADRESSEN_LIST, 5, 5, 690, 290, "", 26, 0);
        // Column 0 already exists with the gadget, so the titles start at 1.
        int column = 1;
        for (const char* title : {"Name", "Anschrift", "Typ", "E-Mail"})
            gui::AddGadgetColumn(GAD_PROJEKT_ADRESSEN_LIST, column++, title, 100);
    }
    void TearDown() override {
        if (gui::IsWindow(WIN_TEST)) gui::CloseWindow(WIN_TEST);
        gProjektAdressList.clear();
        AddressBook::TearDown();
    }
    static void Link(const std::vector<int64_t>& ids) {
        // Inserted one by one in the given order, which the tests treat as the link order.
        for (int64_t id : ids)
            ASSERT_TRUE(DB_Update(gDB, "INSERT INTO LinkTbl_ProjKunden (projID, kundenID) VALUES (?, ?);", {kProj, id}));
    }
    // "rowID:kundenID" of the project's links in row order.
    static std::vector<std::string> Links() {
        std::vector<std::string> links;
        // The row ID is read along with the address, so links that were deleted and written anew
        // can be noticed even if the addresses are the same.
        EXPECT_TRUE(DB_Query(gDB, "SELECT ID, kundenID FROM LinkTbl_ProjKunden WHERE projID=? ORDER BY ID;", {kProj}));
        while (DB_NextRow(gDB)) links.push_back(DB_GetText(gDB, 0) + ":" + DB_GetText(gDB, 1));
        DB_Finish(gDB);
        return links;
    }
    static std::vector<int64_t> LinkedIds() {
        std::vector<int64_t> ids;
        // Takes what follows the colon: "12:5" gives 5.
        for (const std::string& l : Links()) ids.push_back(std::stoll(l.substr(l.find(':') + 1)));
        return ids;
    }
    // The pane's rows, columns 1 to 4 joined by "|".
    static std::vector<std::string> PaneRows() {
        std::vector<std::string> rows;
        for (int row = 0; row < gui::CountGadgetItems(GAD_PROJEKT_ADRESSEN_LIST); ++row) {
            std::string text;
            for (int c = 1; c <= 4; ++c) text += (c > 1 ? "|" : "") + gui::GetGadgetItemText(GAD_PROJEKT_ADRESSEN_LIST, row, c);
            // The address ID follows after "#", so a row is tied to its record and not only to its
            // text.
            rows.push_back(text + "#" + std::to_string(gui::GetGadgetItemData(GAD_PROJEKT_ADRESSEN_LIST, row)));
        }
        return rows;
    }
    static Step InChooser(std::function<void()> action) {
        return InWindow(WIN_ADRESSE_CHOOSER, "Adresse auswählen", 1, std::move(action));
    }
    static void SetTick(int64_t id, bool ticked) {
        // Finds the row by address ID, since the position depends on sorting and search. An
        // address that is not listed is skipped without an error.
        for (int row = 0; row < gui::CountGadgetItems(kList); ++row)
            if (gui::GetGadgetItemData(kList, row) == id)
                gui::SetGadgetItemState(kList, row, ticked ? gui::ITEM_CHECKED : 0);
    }
    static void Assign(const std::vector<Step>& steps) {
        RunWithSteps([] { return AssignProjektAdressen(kProj); }, steps);
    }
    // Covers the whole test and announces no message; the failing insert below brings its own
    // responder.
    ScriptedResponder noMessages_;
};

TEST_F(ProjectAddresses, PaneShowsLinkedAddressesInLinkOrderAndSkipsDeletedOnes) {
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Kunden SET email='anna@example.org' WHERE ID=1;"));
    // 99 is no known address and must be left out, while the others keep the order 2, 1, 3 and are
    // not sorted by name.
    Link({2, 99, 1, 3});
    LoadProjektAdressen(kProj);
    FillProjektAdressTab();
    // Street, postcode and town are joined as "street, postcode town", so an address with none of
    // them shows only the comma and two blanks.
    EXPECT_EQ(PaneRows(), (std::vector<std::string>{
                              "Bauer|,  ||#2",
                              "Albers, Anna|Hauptstr. 1, 10115 Berlin|Kunde|anna@example.org#1",
                              "Arndt, Ben|,  ||#3",
                          }));
}

TEST_F(ProjectAddresses, TakenTicksReplaceTheLinksInChooserOrder) {
    // The existing link is unticked below, which shows that taking the ticks replaces the links
    // and does not just add to them.
    Link({5});
    // Ticked in the order 4, 2, 1, yet stored as 1, 2, 4, because the chooser's row order counts
    // and not the order of ticking.
    Assign({InChooser([] {
                SetTick(5, false);
                SetTick(4, true);
                SetTick(2, true);
                SetTick(1, true);
            }),
            InChooser([] { ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRESSE_CHOOSER_UEBERNEHMEN); })});
    // The chooser lists by name: Albers, Arndt, Bauer, Zander, Öztürk.
    EXPECT_EQ(LinkedIds(), (std::vector<int64_t>{1, 2, 4}));
    LoadProjektAdressen(kProj);
    FillProjektAdressTab();
    EXPECT_EQ(gui::CountGadgetItems(GAD_PROJEKT_ADRESSEN_LIST), 3);
}

TEST_F(ProjectAddresses, CancelledChooserWritesNothing) {
    Link({2, 5});
    const std::vector<std::string> before = Links();
    // The tick is set before closing, so there is a pending change that must be dropped.
    Assign({InChooser([] { SetTick(1, true); }), InChooser([] { CloseBox(WIN_ADRESSE_CHOOSER); })});
    EXPECT_EQ(Links(), before);
}

TEST_F(ProjectAddresses, TickedAddressHiddenBySearchKeepsItsLink) {
    Link({4});
    Assign({InChooser([] {
                gui::SetGadgetText(GAD_ADRESSE_CHOOSER_SUCHE, "bau");
            }),
            InChooser([] {
                // Checked in a step of its own after the search text was set; only Bauer, address
                // 2, matches "bau".
                ASSERT_EQ(gui::CountGadgetItems(kList), 1);   // Zander is hidden
                SetTick(2, true);
            }),
            InChooser([] { ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRESSE_CHOOSER_UEBERNEHMEN); })});
    // Address 4 was ticked from its link and hidden when the choice was taken; it has to stay
    // linked next to the new one.
    EXPECT_EQ(LinkedIds(), (std::vector<int64_t>{2, 4}));
}

TEST_F(ProjectAddresses, FailingInsertKeepsTheOldLinks) {
    Link({1, 2});
    const std::vector<std::string> before = Links();
    // Refuses only address 5. With {3, 5}, address 3 can go in first, so the old links survive
    // only if that insert and the removal before it are undone.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER refuse_5 BEFORE INSERT ON LinkTbl_ProjKunden WHEN NEW.kundenID=5 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gespeichert werden.", gui::ID_OK);
    EXPECT_FALSE(SaveProjektAdressen(kProj, {3, 5}));
    EXPECT_EQ(Links(), before);
    // The trigger is still in place, but it does not concern address 3. This also shows that a new
    // save works after the failed one.
    EXPECT_TRUE(SaveProjektAdressen(kProj, {3}));
    EXPECT_EQ(LinkedIds(), (std::vector<int64_t>{3}));
}

}  // namespace
