/*
 * Runs two modal address choosers, one that returns a single ID and one that edits a list of
 * ticked IDs. Both open the same window with the same list and search gadgets, and each works on
 * its own copy of gAdressList, so searching changes only the copy. The single chooser rebuilds its
 * list from gAdressPickList with the matching rows. The multi chooser marks records as hidden and
 * keeps the ticks by ID outside the list, so they must be read back before each rebuild. Its
 * caller's IDs change only when the choice is taken.
 */
#include "addresses/address_choosers.h"

#include <cstdint>
#include <list>
#include <string>
#include <unordered_set>

#include "addresses/addresses.h"
#include "core/helpers.h"
#include "core/list_sort.h"
#include "core/numbers/gadgets_address_choosers.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/gui/gui_modal.h"

// While this is -1 the fill and refill functions of the single chooser return without touching a
// gadget.
int gAdressPickListGadget = -1;

namespace {

// The single chooser writes this into the search field as real text and has to compare against it;
// the multi chooser shows it only as a cue banner, so there it is never part of the search.
const std::string kPlaceholder = "Suchen ...";
// The alternating row backgrounds of the program's lists.

// The ID the open single chooser was opened with; its row is selected again after every refill.
int64_t gPickCurrentID = 0;

// The search field's text as a search: the placeholder counts as empty.
std::string PickSearchText() {
    const std::string text = gui::GetGadgetText(GAD_ADRESSE_CHOOSER_SUCHE);
    return text == kPlaceholder ? "" : text;
}

// The cells of a chooser row: the first column holds the icon or the check box, then name, address,
// type and e-mail.
gui::ListCells RowCells(const AdresseData& a) {
    // A record with name "Muster" and vorname "Eva" shows as "Muster, Eva"; without a vorname the
    // comma is left out too.
    std::string name = a.name;
    if (!a.vorname.empty()) name += ", " + a.vorname;
    return {"", name, a.anschrift + ", " + a.plz + " " + a.ort, a.typeName, a.email};
}

// Lowers the field itself but not the search, so lowerSearch must already be in lower case or
// capitals in it would never match.
bool Contains(const std::string& lowerField, const std::string& lowerSearch) {
    return LowerText(lowerField).find(lowerSearch) != std::string::npos;
}

// One field containing the whole search is enough; words are not split, so "eva muster" does not
// find name "Muster" with vorname "Eva". FillAdressPickList lowers the search beforehand.
bool MatchesPickSearch(const AdresseData& a, const std::string& search) {
    if (search.empty()) return true;
    // The customer number is not among the fields this chooser searches.
    for (const std::string* field : {&a.name, &a.vorname, &a.anschrift, &a.anrede, &a.ort, &a.plz, &a.email,
                                     &a.typeName, &a.fax, &a.telefon, &a.web, &a.land})
        if (Contains(*field, search)) return true;
    return false;
}

// Expects the search trimmed and in lower case, as FilterAdressMultiPick passes it.
bool MatchesMultiSearch(const AdresseData& a, const std::string& search) {
    if (search.empty()) return true;
    for (const std::string* field : {&a.anrede, &a.anschrift, &a.email, &a.fax, &a.kundennr, &a.typeName, &a.land,
                                     &a.name, &a.ort, &a.plz, &a.telefon, &a.vorname, &a.web})
        if (Contains(*field, search)) return true;
    return false;
}

// Column 0 already exists from ListIconGadget, 26 wide and untitled, so the titles start at column
// 1 and line up with the cells of RowCells.
void AddListColumns(int list, const int (&widths)[4]) {
    const char* titles[] = {"Name", "Anschrift", "Typ", "E-Mail"};
    for (int column = 0; column < 4; ++column) gui::AddGadgetColumn(list, column + 1, titles[column], widths[column]);
}

// Takes the tick state of the rows now shown into ticked, so a refill by the search keeps what the
// user ticked or unticked; the ticks of hidden addresses stay as they are.
void RememberTicks(std::list<int64_t>& ticked) {
    std::unordered_set<int64_t> set(ticked.begin(), ticked.end());
    const int count = gui::CountGadgetItems(GAD_ADRESSE_CHOOSER_LIST);
    for (int row = 0; row < count; ++row) {
        const int64_t id = gui::GetGadgetItemData(GAD_ADRESSE_CHOOSER_LIST, row);
        // The state is a set of flags, so the check mark is tested as one bit and a selected row
        // does not confuse the result.
        if (gui::GetGadgetItemState(GAD_ADRESSE_CHOOSER_LIST, row) & gui::ITEM_CHECKED)
            set.insert(id);
        else
            set.erase(id);
    }
    // The set removes duplicates but loses the order; ChooseAdressen restores the list's order at
    // the end.
    ticked.assign(set.begin(), set.end());
}

}  // namespace

int FillAdressPickList(const std::string& search, int64_t selectID) {
    const int list = gAdressPickListGadget;
    if (list < 0 || !gui::IsGadget(list)) return 0;
    const std::string lowerSearch = LowerText(search);
    gui::ClearGadgetItems(list);
    int shown = 0;
    // Stays -1, meaning no selection, when selectID is 0 or its address is filtered out.
    int selectRow = -1;
    for (const AdresseData& a : gAdressPickList) {
        if (!MatchesPickSearch(a, lowerSearch)) continue;
        const int row = gui::AddGadgetRow(list, -1, RowCells(a));
        gui::SetGadgetItemData(list, row, a.ID);
        // Colours follow the count of shown rows, not the position in gAdressPickList: if records
        // 0, 3 and 4 match, they get colours 0, 1 and 0.
        gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, gRowColors[shown % 2]);
        if (selectRow < 0 && selectID > 0 && a.ID == selectID) selectRow = row;
        ++shown;
    }
    gui::SetGadgetState(list, selectRow);
    return 0;
}

// Takes no arguments, so the ID comes from gPickCurrentID, which ChooseAdresse sets before it
// registers the list header for sorting.
void RefillAdressPickList() {
    if (gAdressPickListGadget < 0 || !gui::IsGadget(gAdressPickListGadget)) return;
    FillAdressPickList(PickSearchText(), gPickCurrentID);
}

// If the window cannot be opened, currentID comes back and the caller keeps its present choice.
int64_t ChooseAdresse(int64_t currentID, int parentWindow) {
    const int list = GAD_ADRESSE_CHOOSER_LIST;
    const int search = GAD_ADRESSE_CHOOSER_SUCHE;
    if (!gui::OpenWindow(WIN_ADRESSE_CHOOSER, gui::IGNORE, gui::IGNORE, 800, 480, "Eine Adresse auswählen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_TOOL | gui::WF_SCREEN_CENTERED,
                         gui::IsWindow(parentWindow) ? parentWindow : DialogOwnerWindow()))
        return currentID;
    gui::ListIconGadget(list, 5, 5, 790, 440, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    AddListColumns(list, {220, 220, 100, 180});
    gui::StringGadget(search, 5, 452, 400, 20, kPlaceholder);
    gui::ButtonGadget(GAD_ADRESSE_CHOOSER_UEBERNEHMEN, 590, 450, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_ADRESSE_CHOOSER_ABBRECHEN, 695, 450, 100, 25, "Abbrechen");
    gPickCurrentID = currentID;
    // Must be set before the first fill, which would otherwise return at once and leave the list
    // empty.
    gAdressPickListGadget = list;
    ListHeader_Register(list, SortAdressList, nullptr);

    gAdressPickList.clear();
    // Addresses marked isChildOnly are not offered here, whereas the multi chooser takes over the
    // whole list.
    for (const AdresseData& a : gAdressList)
        if (a.isChildOnly == 0) gAdressPickList.push_back(a);
    FillAdressPickList("", currentID);
    gui::SetActiveGadget(list);

    // Only a change of the search itself refills: the placeholder coming back when the field
    // loses the focus must not throw away the row the user just clicked.
    std::string lastSearch;
    const int64_t result = gui::RunListChooser(
        {.window = WIN_ADRESSE_CHOOSER,
         .list = list,
         .takeButton = GAD_ADRESSE_CHOOSER_UEBERNEHMEN,
         .cancelButton = GAD_ADRESSE_CHOOSER_ABBRECHEN,
         .search = search,
         .refill =
             [&] {
                 const int type = gui::EventType();
                 if (type == gui::ET_FOCUS && gui::GetGadgetText(search) == kPlaceholder) {
                     gui::SetGadgetText(search, "");
                 } else if (type == gui::ET_LOST_FOCUS && gui::GetGadgetText(search).empty()) {
                     gui::SetGadgetText(search, kPlaceholder);
                 } else if (type == gui::ET_CHANGE) {
                     const std::string text = PickSearchText();
                     // After typing "mei" and deleting it, lastSearch is "". When the placeholder
                     // then returns on losing the focus, PickSearchText gives "" again, so the
                     // list and its selection stay.
                     if (text == lastSearch) return;
                     lastSearch = text;
                     FillAdressPickList(text, currentID);
                 }
             },
         .refillOnEveryEvent = true,
         .noRowHint = "Bitte wählen Sie eine Adresse aus!"},
        currentID);
    if (gui::IsWindow(WIN_ADRESSE_CHOOSER)) gui::CloseWindow(WIN_ADRESSE_CHOOSER);
    ListHeader_Unregister(list);
    // From here on a late RefillAdressPickList does nothing instead of filling a closed list.
    gAdressPickListGadget = -1;
    return result;
}

int FillAdressMultiPickList(int list, const std::list<int64_t>& ids) {
    if (!gui::IsGadget(list)) return 0;
    // A set makes the lookup for each row quick, and IDs without a shown row are simply passed
    // over.
    const std::unordered_set<int64_t> ticked(ids.begin(), ids.end());
    gui::ClearGadgetItems(list);
    for (const AdresseData& a : gAdressMultiPickList) {
        if (a.hidden) continue;
        const int row = gui::AddGadgetRow(list, -1, RowCells(a));
        gui::SetGadgetItemData(list, row, a.ID);
        if (ticked.count(a.ID)) gui::SetGadgetItemState(list, row, gui::ITEM_CHECKED);
    }
    return 0;
}

int FilterAdressMultiPick(const std::string& search, const std::list<int64_t>& ids) {
    const std::string lowerSearch = LowerText(TrimSpaces(search));
    // Sets the flag on every record, so each search starts afresh and an empty one shows all
    // addresses again.
    for (AdresseData& a : gAdressMultiPickList) a.hidden = MatchesMultiSearch(a, lowerSearch) ? 0 : 1;
    return FillAdressMultiPickList(GAD_ADRESSE_CHOOSER_LIST, ids);
}

int ChooseAdressen(std::list<int64_t>& ids, int) {
    const int list = GAD_ADRESSE_CHOOSER_LIST;
    const int search = GAD_ADRESSE_CHOOSER_SUCHE;
    const int parent = DialogOwnerWindow();
    if (!gui::OpenWindow(WIN_ADRESSE_CHOOSER, gui::IGNORE, gui::IGNORE, 640, 480, "Adresse auswählen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_TOOL | gui::WF_SCREEN_CENTERED, parent))
        return 0;
    gui::ListIconGadget(list, 5, 5, 630, 440, "", 26,
                        gui::LI_CHECKBOXES | gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES |
                            gui::LI_ALWAYS_SHOW_SELECTION);
    AddListColumns(list, {200, 200, 100, 160});
    gui::StringGadget(search, 5, 452, 300, 20, "");
    SetCueBanner(search, kPlaceholder);
    gui::ButtonGadget(GAD_ADRESSE_CHOOSER_UEBERNEHMEN, 430, 450, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_ADRESSE_CHOOSER_ABBRECHEN, 535, 450, 100, 25, "Abbrechen");
    gui::FlushWindowEvents();

    // The ticks live here, by ID, so that a search that hides a ticked address does not lose it.
    std::list<int64_t> ticked = ids;
    gAdressMultiPickList = gAdressList;
    // The empty search resets the hidden flags copied from gAdressList and does the first fill
    // with the caller's ticks.
    FilterAdressMultiPick("", ticked);

    // Stays 0 on cancel, and ids is then left as the caller passed it.
    int taken = 0;
    {
        bool done = false;
        gui::RunModalWindow(WIN_ADRESSE_CHOOSER, [&](int) {
            const int gadget = gui::EventGadget();
            if (gadget == GAD_ADRESSE_CHOOSER_ABBRECHEN) return false;
            if (gadget == GAD_ADRESSE_CHOOSER_UEBERNEHMEN) {
                // Picks up ticks made since the last search, which so far exist only in the list
                // gadget.
                RememberTicks(ticked);
                taken = 1;
                done = true;
            } else if (gadget == search && gui::EventType() == gui::ET_CHANGE) {
                // Must run before the filter, which clears the list and with it every tick not yet
                // remembered.
                RememberTicks(ticked);
                FilterAdressMultiPick(gui::GetGadgetText(search), ticked);
            }
            return !done;
        });
    }
    if (gui::IsWindow(WIN_ADRESSE_CHOOSER)) gui::CloseWindow(WIN_ADRESSE_CHOOSER);
    if (taken) {
        // Every ticked address in the list's order, also those the search hides at the moment.
        const std::unordered_set<int64_t> set(ticked.begin(), ticked.end());
        ids.clear();
        // Walks the records rather than the set, so each ID follows list order, and an ID without
        // a record in the list drops out.
        for (const AdresseData& a : gAdressMultiPickList)
            if (set.count(a.ID)) ids.push_back(a.ID);
    }
    return taken;
}
