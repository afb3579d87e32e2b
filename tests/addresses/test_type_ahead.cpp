/*
 * Checks how typed characters select a row in the address or project list, and how the column
 * filter hides addresses. TypeAheadSearch takes one character at a time, keeps the prefix in
 * gTypeAheadBuffer and works on the list that has the focus. For the filter, AddressFilter_Open
 * sets list and column, and AddressFilter_OnChange then turns the typed text into hidden flags on
 * gAdressList. The tests fill records and gadgets separately, linked only by the ID in each row's
 * data, so the two can differ on purpose.
 */
#include <gtest/gtest.h>

#include "addresses/addresses.h"
#include "addresses/address_filter.h"
#include "addresses/projects.h"
#include "addresses/type_ahead.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"

namespace {

AdresseData Address(int64_t id, const std::string& name, int isChildOnly = 0) {
    AdresseData a;
    a.ID = id;
    a.name = name;
    a.isChildOnly = isChildOnly;
    return a;
}

// The main address and project lists, each row carrying its record's ID.
class TypeAheadTest : public testing::Test {
protected:
    void SetUp() override {
        // The child-only address comes before "MÜHLE" and also starts with "mü", so a search that
        // did not skip it would stop there.
        gAdressList = {Address(1, "Abel"), Address(2, "Mühle Kind", 1), Address(3, "MÜHLE"), Address(4, "Mühlenbau"),
                       Address(5, "Zander")};
        gProjektList = {{11, "Umbau"}, {12, "Umzug"}};
        gTypeAheadBuffer.clear();
        gui::OpenWindow(WIN_MAIN, 0, 0, 600, 400, "Main", gui::WF_TITLEBAR);
        Fill(GAD_ADRESSE_LIST, {1, 3, 4, 5});   // the child-only address is not listed
        Fill(GAD_PROJEKT_LIST, {11, 12});
        gui::StringGadget(GAD_FILTER_TEXT, 0, 300, 100, 20, "");
        // The focus decides which list is searched, so it is set before any character is sent.
        gui::SetActiveGadget(GAD_ADRESSE_LIST);
        gui::ProcessPendingInput(0);   // shown, as the main loop's wait does
        gui::FlushWindowEvents();
    }
    void TearDown() override {
        gui::CloseWindow(WIN_MAIN);
        gui::FlushWindowEvents();
        gAdressList.clear();
        gProjektList.clear();
        gTypeAheadBuffer.clear();
    }
    void Fill(int list, const std::vector<int64_t>& ids) {
        gui::ListIconGadget(list, 0, list == GAD_ADRESSE_LIST ? 0 : 150, 300, 140, "", 26);
        gui::AddGadgetColumn(list, 1, "Name", 100);
        for (size_t i = 0; i < ids.size(); ++i) {
            // The visible cell holds the ID, not the name. A match by name can therefore only come
            // from the records, and the row is found through its data.
            gui::AddGadgetRow(list, -1, {"", std::to_string(ids[i])});
            gui::SetGadgetItemData(list, (int)i, ids[i]);
        }
    }
    int64_t SelectedID(int list) {
        const int64_t row = gui::GetGadgetState(list);
        return row < 0 ? 0 : gui::GetGadgetItemData(list, (int)row);
    }
};

TEST_F(TypeAheadTest, TypedPrefixSelectsTheFirstListedMatchInAnyCase) {
    ASSERT_EQ(gui::GetActiveGadget(), GAD_ADRESSE_LIST);
    TypeAheadSearch('M');
    // Passed as one code point; the buffer stores it in lower case as two UTF-8 bytes.
    TypeAheadSearch(U'Ü');
    EXPECT_EQ(gTypeAheadBuffer, "mü");
    EXPECT_EQ(SelectedID(GAD_ADRESSE_LIST), 3) << "the child-only address is skipped";
    // The character stays in the buffer although nothing matches, so the first of the two
    // deletions below only removes this x.
    TypeAheadSearch('x');
    EXPECT_EQ(SelectedID(GAD_ADRESSE_LIST), 3) << "no match keeps the selection";
    TypeAheadSearch(8);
    TypeAheadSearch(16);   // Ctrl+P shortens like Backspace, by a whole character
    EXPECT_EQ(gTypeAheadBuffer, "m");
    TypeAheadSearch(8);
    EXPECT_EQ(gTypeAheadBuffer, "");
    EXPECT_EQ(SelectedID(GAD_ADRESSE_LIST), 1) << "the empty prefix matches the first address";
    TypeAheadSearch(8);
    EXPECT_EQ(gTypeAheadBuffer, "");

    TypeAheadSearch('z');
    EXPECT_EQ(SelectedID(GAD_ADRESSE_LIST), 5);
    // Return empties the buffer in one go.
    TypeAheadSearch(13);
    EXPECT_EQ(gTypeAheadBuffer, "");
}

TEST_F(TypeAheadTest, ProjectsAndOtherGadgets) {
    gui::SetActiveGadget(GAD_PROJEKT_LIST);
    // "u" and "um" still match Umbau (11) first; only the z moves the selection on to Umzug (12).
    for (char c : std::string("umz")) TypeAheadSearch(c);
    EXPECT_EQ(SelectedID(GAD_PROJEKT_LIST), 12);

    gui::SetActiveGadget(GAD_FILTER_TEXT);
    TypeAheadSearch('a');
    EXPECT_EQ(gTypeAheadBuffer, "umz") << "nothing is appended outside the two lists";
    TypeAheadSearch(8);
    EXPECT_EQ(gTypeAheadBuffer, "um") << "a shortening stays";
    // The address list had no selection before and gets none from keys typed elsewhere.
    EXPECT_EQ(SelectedID(GAD_ADRESSE_LIST), 0);
}

TEST_F(TypeAheadTest, AnAddressTheListDoesNotShowSelectsNothing) {
    // The search stops at Aal, the first matching record, and finds no row for it. It does not go
    // on to Abel, which is listed and would match too.
    gAdressList.insert(gAdressList.begin(), Address(9, "Aal"));   // hidden by a filter: not in the list
    TypeAheadSearch('a');
    EXPECT_EQ(SelectedID(GAD_ADRESSE_LIST), 0);
}

// The column filter window, as the main window builds it (hidden).
class AddressFilterTest : public TypeAheadTest {
protected:
    void SetUp() override {
        TypeAheadTest::SetUp();
        for (auto [column, title] : {std::pair{2, "Anschrift"}, {3, "Typ"}, {4, "E-Mail"}})
            gui::AddGadgetColumn(GAD_ADRESSE_LIST, column, title, 100);
        // The base fixture has already put a field with this number into the main window. It is
        // removed so that the number belongs to the filter window's own field.
        gui::FreeGadget(GAD_FILTER_TEXT);
        gui::OpenWindow(WIN_ADDRESS_FILTER, 10, 20, 200, 30, "Filter",
                        gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_INVISIBLE, WIN_MAIN);
        gui::StringGadget(GAD_FILTER_TEXT, 5, 5, 190, 20, "");
        gAdressList[0].anschrift = "Hauptstraße 1";
        gAdressList[2].ort = "Bremen";
        gAdressList[3].plz = "28195";
        gAdressList[3].ort = "BREMERHAVEN";
        gAdressList[4].typeName = "Lieferant";
        gAdressList[4].email = "or@zander.de";
    }
    void TearDown() override {
        // The filter window belongs to the main window, so it is closed first.
        gui::CloseWindow(WIN_ADDRESS_FILTER);
        TypeAheadTest::TearDown();
    }
    // Calls the change handler directly, so the tests do not depend on an event from the field.
    void TypeFilter(const std::string& text) {
        gui::SetGadgetText(GAD_FILTER_TEXT, text);
        AddressFilter_OnChange();
    }
    // One flag per record in record order, so position 0 is the address with ID 1.
    std::vector<int> Hidden() {
        std::vector<int> flags;
        for (const AdresseData& a : gAdressList) flags.push_back(a.hidden);
        return flags;
    }
};

TEST_F(AddressFilterTest, FiltersByTheFieldsOfTheClickedColumn) {
    AddressFilter_Open(GAD_ADRESSE_LIST, 2);
    EXPECT_FALSE(gui::IsWindowHidden(WIN_ADDRESS_FILTER));
    EXPECT_EQ(gui::GetWindowTitle(WIN_ADDRESS_FILTER), "Filter: Anschrift");
    TypeFilter(" OR ");   // not in the e-mail address: only street, postcode and town count
    EXPECT_EQ(Hidden(), (std::vector<int>{1, 1, 1, 1, 1}));
    TypeFilter("BRE");
    EXPECT_EQ(Hidden(), (std::vector<int>{1, 1, 0, 0, 1}));

    AddressFilter_Open(GAD_ADRESSE_LIST, 4);   // retitled, rows stay until the text changes
    EXPECT_EQ(gui::GetWindowTitle(WIN_ADDRESS_FILTER), "Filter: E-Mail");
    EXPECT_EQ(Hidden(), (std::vector<int>{1, 1, 0, 0, 1}));
    TypeFilter("or");
    EXPECT_EQ(Hidden(), (std::vector<int>{1, 1, 1, 1, 0}));

    AddressFilter_Open(GAD_ADRESSE_LIST, 1);
    // Matches addresses 2, 3 and 4: unlike the typed search, the filter does not skip child-only
    // addresses.
    TypeFilter("mühle");
    EXPECT_EQ(Hidden(), (std::vector<int>{1, 0, 0, 0, 1}));
}

TEST_F(AddressFilterTest, ClearingOrClosingShowsEveryAddressAgain) {
    // The filter owns the flag once text is typed: clearing it shows this address again as well,
    // instead of bringing back the earlier state.
    gAdressList[0].hidden = 1;   // hidden by the search window
    AddressFilter_Open(GAD_ADRESSE_LIST, 3);
    TypeFilter("liefer");
    EXPECT_EQ(Hidden(), (std::vector<int>{1, 1, 1, 1, 0}));
    TypeFilter("   ");
    EXPECT_EQ(Hidden(), (std::vector<int>{0, 0, 0, 0, 0}));

    TypeFilter("liefer");
    AddressFilter_Close();
    EXPECT_EQ(Hidden(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(gui::IsWindowHidden(WIN_ADDRESS_FILTER));
    EXPECT_EQ(gui::GetGadgetText(GAD_FILTER_TEXT), "");
}

TEST_F(AddressFilterTest, OtherColumnsAndListsChangeNoFlag) {
    // A column of -1 names no field, so the title ends after the colon and typing hides nothing.
    AddressFilter_Open(GAD_ADRESSE_LIST, -1);
    EXPECT_EQ(gui::GetWindowTitle(WIN_ADDRESS_FILTER), "Filter: ");
    TypeFilter("x");
    EXPECT_EQ(Hidden(), (std::vector<int>{0, 0, 0, 0, 0}));

    gui::HideWindow(WIN_ADDRESS_FILTER, true);
    AddressFilter_Open(GAD_PROJEKT_LIST, 1);
    EXPECT_TRUE(gui::IsWindowHidden(WIN_ADDRESS_FILTER)) << "only the address list opens the window";
    // The list number is stored even though the window stays hidden, and the change handler then
    // leaves the addresses alone: "abel" would otherwise hide four of them.
    EXPECT_EQ(gui::GetWindowData(WIN_ADDRESS_FILTER), GAD_PROJEKT_LIST);
    TypeFilter("abel");
    EXPECT_EQ(Hidden(), (std::vector<int>{0, 0, 0, 0, 0}));
}

}  // namespace
