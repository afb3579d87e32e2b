// The address choosers, driven through their own event loops: "Eine Adresse auswählen" (one address,
// no child-only addresses, placeholder in the search field, header sort refills) and "Adresse
// auswählen" (check boxes, ticks kept by ID across searches).
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "address_fixture.h"
#include "addresses/address_choosers.h"
#include "addresses/addresses.h"
#include "core/list_sort.h"
#include "core/numbers/gadgets_address_choosers.h"
#include "core/numbers/windows.h"
#include "gui_input.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "scripted_responder.h"
#include "modal_steps.h"

namespace {

constexpr int kList = GAD_ADRESSE_CHOOSER_LIST;
constexpr int kSearch = GAD_ADRESSE_CHOOSER_SUCHE;


Step Do(std::function<void()> action) {
    return [action] {
        action();
        return true;
    };
}
Step Click(int gadget, int type = gui::ET_LEFT_CLICK) {
    return Do([=] { gui::PostEvent(gui::EVENT_GADGET, WIN_ADRESSE_CHOOSER, gadget, type); });
}
// Typing into the search field: its text changes and the field reports the change.
Step Type(const std::string& text) {
    return Do([=] { gui::SetGadgetText(kSearch, text); });
}
Step CloseBox() {
    return Do([] { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_ADRESSE_CHOOSER, 0); });
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int row = 0; row < gui::CountGadgetItems(kList); ++row) names.push_back(gui::GetGadgetItemText(kList, row, 1));
    return names;
}
std::vector<int64_t> TickedIDs() {
    std::vector<int64_t> ids;
    for (int row = 0; row < gui::CountGadgetItems(kList); ++row)
        if (gui::GetGadgetItemState(kList, row) & gui::ITEM_CHECKED) ids.push_back(gui::GetGadgetItemData(kList, row));
    return ids;
}
int64_t SelectedID() {
    const int row = (int)gui::GetGadgetState(kList);
    return row < 0 ? -1 : gui::GetGadgetItemData(kList, row);
}
void SetTick(int64_t id, bool ticked) {
    for (int row = 0; row < gui::CountGadgetItems(kList); ++row)
        if (gui::GetGadgetItemData(kList, row) == id) gui::SetGadgetItemState(kList, row, ticked ? gui::ITEM_CHECKED : 0);
}
void SelectID(int64_t id) {
    for (int row = 0; row < gui::CountGadgetItems(kList); ++row)
        if (gui::GetGadgetItemData(kList, row) == id) gui::SetGadgetState(kList, row);
}

class AddressChoosers : public AddressBook {
protected:
    // A message box nobody expects fails the test instead of waiting for a click.
    ScriptedResponder noMessages_;
    // Runs a chooser and its steps from inside its loop, one step per 20 ms tick. A chooser still open
    // 3 s after the last step (or while a step waits in vain) is closed and the test fails.
    template <class Open>
    static auto Run(std::vector<Step> steps, Open open) {
        decltype(open()) result{};
        DriveModalSteps([&] { result = open(); }, steps, [] { ::CloseBox(WIN_ADRESSE_CHOOSER); });
        EXPECT_FALSE(gui::IsWindow(WIN_ADRESSE_CHOOSER));
        return result;
    }
    static int64_t Single(int64_t current, std::vector<Step> steps) {
        return Run(std::move(steps), [&] { return ChooseAdresse(current, -1); });
    }
    static int Multi(std::list<int64_t>& ids, std::vector<Step> steps) {
        return Run(std::move(steps), [&] { return ChooseAdressen(ids, 0); });
    }
};

struct LayoutCase {
    std::string title;
    int width;
    std::vector<int> columnWidths;   // 0 (the untitled one), Name, Anschrift, Typ, E-Mail
    int searchWidth;
    int takeX;
    std::function<void(Step)> open;
};

TEST_F(AddressChoosers, WindowsHaveTheirSizesColumnsAndButtons) {
    const std::vector<LayoutCase> cases = {
        {"Eine Adresse auswählen", 800, {26, 220, 220, 100, 180}, 400, 590,
         [](Step check) { Single(0, {check, CloseBox()}); }},
        {"Adresse auswählen", 640, {26, 200, 200, 100, 160}, 300, 430,
         [](Step check) {
             std::list<int64_t> ids;
             Multi(ids, {check, CloseBox()});
         }},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.title);
        c.open(Do([&] {
            EXPECT_EQ(gui::GetWindowTitle(WIN_ADRESSE_CHOOSER), c.title);
            EXPECT_EQ(gui::WindowWidth(WIN_ADRESSE_CHOOSER), c.width);
            EXPECT_EQ(gui::WindowHeight(WIN_ADRESSE_CHOOSER), 480);
            EXPECT_EQ(gui::GadgetWidth(kList), c.width - 10);
            EXPECT_EQ(gui::GadgetHeight(kList), 440);
            const char* titles[] = {"", "Name", "Anschrift", "Typ", "E-Mail"};
            ASSERT_EQ(gui::CountGadgetColumns(kList), 5);
            for (int column = 0; column < 5; ++column) {
                EXPECT_EQ(gui::GetColumnTitle(kList, column), titles[column]);
                EXPECT_EQ(gui::GetColumnWidth(kList, column), c.columnWidths[column]);
            }
            EXPECT_EQ(gui::GadgetY(kSearch), 452);
            EXPECT_EQ(gui::GadgetWidth(kSearch), c.searchWidth);
            EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_CHOOSER_UEBERNEHMEN), "Übernehmen");
            EXPECT_EQ(gui::GadgetX(GAD_ADRESSE_CHOOSER_UEBERNEHMEN), c.takeX);
            EXPECT_EQ(gui::GetGadgetText(GAD_ADRESSE_CHOOSER_ABBRECHEN), "Abbrechen");
            EXPECT_EQ(gui::GadgetX(GAD_ADRESSE_CHOOSER_ABBRECHEN), c.takeX + 105);
        }));
    }
}

TEST_F(AddressChoosers, SingleOpensOnTheCurrentAddressSearchNarrowsAndCancelKeepsIt) {
    const int64_t chosen = Single(4, {
        Do([] {
            // Arndt is child-only and not offered; the rows alternate their background.
            EXPECT_EQ(Names(), (std::vector<std::string>{"Albers, Anna", "Bauer", "Zander", "Öztürk"}));
            EXPECT_EQ(gui::GetGadgetItemText(kList, 0, 2), "Hauptstr. 1, 10115 Berlin");
            EXPECT_EQ(gui::GetGadgetItemText(kList, 0, 3), "Kunde");
            EXPECT_EQ(gui::GetGadgetItemText(kList, 1, 2), ",  ");
            EXPECT_EQ(gui::GetGadgetItemColor(kList, 0, gui::COLOR_BACK), gui::RGB(255, 255, 255));
            EXPECT_EQ(gui::GetGadgetItemColor(kList, 1, gui::COLOR_BACK), gui::RGB(245, 245, 255));
            EXPECT_EQ(gui::GetGadgetItemColor(kList, 2, gui::COLOR_BACK), gui::RGB(255, 255, 255));
            EXPECT_EQ(SelectedID(), 4);
            EXPECT_EQ(gui::GetGadgetText(kSearch), "Suchen ...");
            // The header sort finds the chooser's list while it is open.
            EXPECT_EQ(gAdressPickListGadget, kList);
            EXPECT_NE(ListHeader_Find(kList), nullptr);
        }),
        Type("zan"),
        Do([] {
            EXPECT_EQ(Names(), (std::vector<std::string>{"Zander"}));
            EXPECT_EQ(SelectedID(), 4);
        }),
        Type("ZAN"),   // the search ignores case
        Do([] { EXPECT_EQ(Names(), (std::vector<std::string>{"Zander"})); }),
        Type("r"),
        Do([] {
            EXPECT_EQ(Names(), (std::vector<std::string>{"Albers, Anna", "Bauer", "Zander", "Öztürk"}));
            EXPECT_EQ(gui::GetGadgetItemColor(kList, 3, gui::COLOR_BACK), gui::RGB(245, 245, 255));
            SelectID(2);
        }),
        Click(GAD_ADRESSE_CHOOSER_ABBRECHEN),
    });
    EXPECT_EQ(chosen, 4) << "cancel gives back the address it was opened with";
    EXPECT_EQ(gAdressPickListGadget, -1);
    EXPECT_EQ(ListHeader_Find(kList), nullptr);

    EXPECT_EQ(Single(0, {Do([] { EXPECT_EQ(SelectedID(), -1); }), CloseBox()}), 0);
}

TEST_F(AddressChoosers, SingleTakesOnlyASelectedRowAndHintsOtherwise) {
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte wählen Sie eine Adresse aus!", gui::ID_OK, gui::MB_ICONINFORMATION)
        .ExpectMessage("Hinweis", "Bitte wählen Sie eine Adresse aus!", gui::ID_OK, gui::MB_ICONINFORMATION);
    int64_t chosen = Single(0, {
        Click(GAD_ADRESSE_CHOOSER_UEBERNEHMEN),
        Click(kList, gui::ET_LEFT_DOUBLE_CLICK),
        Do([] { EXPECT_TRUE(gui::IsWindow(WIN_ADRESSE_CHOOSER)) << "the hint leaves the chooser open"; }),
        Do([] { SelectID(5); }),
        Click(GAD_ADRESSE_CHOOSER_UEBERNEHMEN),
    });
    EXPECT_EQ(chosen, 5);
    EXPECT_EQ(responder.Pending(), 0u);

    chosen = Single(4, {Do([] { SelectID(1); }), Click(kList, gui::ET_LEFT_DOUBLE_CLICK)});
    EXPECT_EQ(chosen, 1);
}

struct SearchCase {
    std::string search;
    std::vector<std::string> single;   // names the single chooser shows
    std::vector<std::string> multi;    // and the multi chooser
};

// By keys: Down and Return take a row as a double click does; Escape, from the list or the search
// field, leaves the chooser as "Abbrechen" does, keeping the address it opened on.
TEST_F(AddressChoosers, SingleTakesARowByReturnAndEscapeKeepsTheCurrentAddress) {
    auto keys = [](int focus, const std::vector<KeyStroke>& strokes) {
        return Do([focus, strokes] {
            gui::SetActiveGadget(focus);
            PressKeys(gui::QtWidgetOfWindow(WIN_ADRESSE_CHOOSER), strokes);
        });
    };
    const KeyStroke escape{Qt::Key_Escape, "\x1b"};
    EXPECT_EQ(Single(4, {keys(kList, {{Qt::Key_Down, ""}, kReturnKey})}), 5) << "Zander, then Öztürk";
    EXPECT_EQ(Single(4, {Do([] { SelectID(5); }), keys(kList, {escape})}), 4);
    EXPECT_EQ(Single(4, {Do([] { SelectID(5); }), keys(kSearch, {escape})}), 4);
}

// With no row selected the list still has Qt's current row on its first row as it takes the focus:
// Down selects that first row, not the one after it, also in a list a search left with one row, and
// Return takes it.
TEST_F(AddressChoosers, SingleTakesTheFirstRowByDownAndReturnWhenNoneIsSelected) {
    struct Case {
        std::string search;
        std::vector<std::string> names;
        int64_t expected;
    };
    const Case cases[] = {{"", {"Albers, Anna", "Bauer", "Zander", "Öztürk"}, 1}, {"bau", {"Bauer"}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("search \"" + c.search + "\"");
        std::vector<Step> steps;
        if (!c.search.empty()) steps.push_back(Type(c.search));
        steps.push_back(Do([&c] {
            EXPECT_EQ(Names(), c.names);
            EXPECT_EQ(SelectedID(), -1);
            gui::SetActiveGadget(kList);
            PressKeys(gui::QtWidgetOfWindow(WIN_ADRESSE_CHOOSER), {{Qt::Key_Down, ""}, kReturnKey});
        }));
        EXPECT_EQ(Single(0, steps), c.expected);
    }
}

TEST_F(AddressChoosers, SearchFieldsOfTheTwoChoosers) {
    FindAdresse(2)->kundennr = "K-4711";
    FindAdresse(5)->telefon = "0711 2345";
    const std::vector<std::string> allSingle = {"Albers, Anna", "Bauer", "Zander", "Öztürk"};
    const std::vector<std::string> allMulti = {"Albers, Anna", "Arndt, Ben", "Bauer", "Zander", "Öztürk"};
    const std::vector<SearchCase> cases = {
        {"4711", {}, {"Bauer"}},                       // the customer number only in the multi chooser
        {"arndt", {}, {"Arndt, Ben"}},                 // child-only only in the multi chooser
        {"kunde", {"Albers, Anna"}, {"Albers, Anna"}}, // the type name
        {"berlin", {"Albers, Anna"}, {"Albers, Anna"}},
        {"ÖZT", {"Öztürk"}, {"Öztürk"}},               // umlauts lower-cased too
        {"2345", {"Öztürk"}, {"Öztürk"}},
        {"  zander ", {}, {"Zander"}},                 // only the multi chooser trims
        {"Suchen ...", allSingle, {}},                 // the single chooser's placeholder is no search
        {"", allSingle, allMulti},
    };
    std::vector<Step> single, multi;
    for (const SearchCase& c : cases) {
        single.push_back(Type(c.search));
        single.push_back(Do([&c] { EXPECT_EQ(Names(), c.single) << "single, \"" << c.search << "\""; }));
        multi.push_back(Type(c.search));
        multi.push_back(Do([&c] { EXPECT_EQ(Names(), c.multi) << "multi, \"" << c.search << "\""; }));
    }
    single.push_back(CloseBox());
    multi.push_back(CloseBox());
    Single(0, single);
    std::list<int64_t> ids;
    Multi(ids, multi);
}

TEST_F(AddressChoosers, SinglePlaceholderLeavesOnFocusAndComesBackWithoutLosingTheClickedRow) {
    const int64_t chosen = Single(4, {
        Do([] { gui::SetActiveGadget(kSearch); }),
        [] { return gui::GetGadgetText(kSearch).empty(); },
        Do([] {
            EXPECT_EQ(Names().size(), 4u);
            // The user clicks Bauer: the list takes the focus and the row is selected.
            SelectID(2);
            gui::SetActiveGadget(kList);
        }),
        [] { return gui::GetGadgetText(kSearch) == "Suchen ..."; },
        Do([] {}),   // one more tick for whatever the placeholder's return set off
        Do([] {
            EXPECT_EQ(Names().size(), 4u);
            EXPECT_EQ(SelectedID(), 2) << "the returning placeholder must not refill the list";
        }),
        Do([] { gui::SetActiveGadget(kSearch); }),
        Type("bau"),
        Do([] {
            SelectID(2);
            gui::SetActiveGadget(kList);
        }),
        Do([] {
            EXPECT_EQ(gui::GetGadgetText(kSearch), "bau") << "a search text stays when the field is left";
            EXPECT_EQ(Names(), (std::vector<std::string>{"Bauer"}));
        }),
        Click(GAD_ADRESSE_CHOOSER_UEBERNEHMEN),
    });
    EXPECT_EQ(chosen, 2);
}

TEST_F(AddressChoosers, RefillAfterASortKeepsTheSearchAndTheOpeningAddress) {
    Single(4, {
        Type("a"),
        Do([] {
            EXPECT_EQ(Names(), (std::vector<std::string>{"Albers, Anna", "Bauer", "Zander"}));
            // What the header sort does to the pick list before it asks for the refill.
            std::reverse(gAdressPickList.begin(), gAdressPickList.end());
            SelectID(1);
            RefillAdressPickList();
            EXPECT_EQ(Names(), (std::vector<std::string>{"Zander", "Bauer", "Albers, Anna"}));
            EXPECT_EQ(SelectedID(), 4);
        }),
        Type("Suchen ..."),
        Do([] {
            RefillAdressPickList();
            EXPECT_EQ(Names(), (std::vector<std::string>{"Öztürk", "Zander", "Bauer", "Albers, Anna"}));
        }),
        CloseBox(),
    });
}

struct MultiCase {
    std::string name;
    std::list<int64_t> in;
    std::vector<Step> steps;
    int result;
    std::list<int64_t> out;
};

TEST_F(AddressChoosers, MultiKeepsTicksByIdAcrossSearchesAndReturnsThemInListOrder) {
    const std::vector<MultiCase> cases = {
        {"a ticked address hidden by the search is taken too",
         {5},
         {Do([] {
              EXPECT_EQ(Names(), (std::vector<std::string>{"Albers, Anna", "Arndt, Ben", "Bauer", "Zander", "Öztürk"}));
              EXPECT_EQ(TickedIDs(), (std::vector<int64_t>{5}));
          }),
          Type("zan"), Do([] { SetTick(4, true); }), Click(GAD_ADRESSE_CHOOSER_UEBERNEHMEN)},
         1,
         {4, 5}},
        {"ticks and unticks survive the search, the result follows the list",
         {5, 2},
         {Do([] {
              SetTick(1, true);
              SetTick(5, false);
          }),
          Type("bau"), Do([] { SetTick(2, false); }), Type("arn"), Do([] { SetTick(3, true); }), Type(""),
          Do([] { EXPECT_EQ(TickedIDs(), (std::vector<int64_t>{1, 3})) << "the refill shows the remembered ticks"; }),
          Click(GAD_ADRESSE_CHOOSER_UEBERNEHMEN)},
         1,
         {1, 3}},
        {"cancel leaves the list as it came",
         {5, 99},
         {Do([] { SetTick(1, true); }), Type("alb"), Click(GAD_ADRESSE_CHOOSER_ABBRECHEN)},
         0,
         {5, 99}},
        {"the close box cancels", {}, {Do([] { SetTick(1, true); }), CloseBox()}, 0, {}},
    };
    for (const MultiCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::list<int64_t> ids = c.in;
        EXPECT_EQ(Multi(ids, c.steps), c.result);
        EXPECT_EQ(ids, c.out);
    }
}

}  // namespace
